/*
 * Runs a server procedure and reads back its answer. callProcedure sets each parameter on a
 * StoredProc, runs it, and copies the output parameters into a ProcResult, along with the column
 * names and every row when a result set is open. tryProcedure turns a DbError, or any other
 * std::exception, into a result with called false and the message. The accessors then read outputs
 * by name without regard to case, preferring the tally's "00" names over the plain ones.
 */
#include "ProcResult.h"
#include "db/StoredProc.h"

namespace sd::schema {

QVariant ProcResult::value(const QString &name) const
{
    // A linear scan with a case-insensitive compare; if two keys differ only in case, the first in
    // the map's key order wins.
    for (auto it = outputs.constBegin(); it != outputs.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return QVariant();
}

int ProcResult::flag() const
{
    if (!called)
        return kCallFailed;
    const QVariant tally = value(QStringLiteral("@flagreturn00"));
    // Once the tally output exists, its value wins, even 0. A result with neither output reads as
    // 0, since toInt of an invalid QVariant is 0.
    return tally.isValid() ? tally.toInt() : value(QStringLiteral("@flagreturn")).toInt();
}

QString ProcResult::reason() const
{
    if (!called)
        return error;
    const QVariant tally = value(QStringLiteral("@RETURNSTRING00"));
    return (tally.isValid() ? tally : value(QStringLiteral("@RETURNSTRING"))).toString();
}

bool ProcResult::isSuccess() const
{
    // False when the call failed or the output is missing.
    return called && value(QStringLiteral("@IsSuccess")).toInt() == 1;
}

QString ProcResult::keyValue() const
{
    return value(QStringLiteral("@R_KEYVALUE")).toString().trimmed();
}

QString ProcResult::billNo() const
{
    return value(QStringLiteral("@bill_no_selfd")).toString().trimmed();
}

ProcResult callProcedure(db::Connection &c, const QString &name, const QVariantMap &params)
{
    db::StoredProc p(&c);
    p.setProcedureName(name);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        p.setParam(it.key(), it.value());
    p.execProc();
    ProcResult r;
    r.outputs = p.outputs();
    db::DataSet *ds = p.result();
    // Only a procedure that returns a set leaves the data set open; otherwise columns and rows
    // stay empty.
    if (ds->isOpen()) {
        for (int i = 0; i < ds->fieldCount(); ++i)
            r.columns << ds->field(i).name;
        for (int row = 0; row < ds->recordCount(); ++row) {
            QVariantList values;
            values.reserve(ds->fieldCount());
            for (int i = 0; i < ds->fieldCount(); ++i)
                values << ds->valueAt(row, i);
            r.rows << values;
        }
    }
    return r;
}

ProcResult tryProcedure(db::Connection &c, const QString &name, const QVariantMap &params)
{
    try {
        return callProcedure(c, name, params);
    } catch (const db::DbError &e) {
        ProcResult r;
        r.called = false;
        r.error = e.message();
        return r;
    } catch (const std::exception &e) {
        ProcResult r;
        r.called = false;
        r.error = QString::fromLocal8Bit(e.what());
        return r;
    }
}

} // namespace sd::schema
