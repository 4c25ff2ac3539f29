#pragma once
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace sd::db {
class Connection;
}

// What a server procedure answered, read by the names the procedures give their outputs, so that
// no caller spells them again. The procedures report refusals through these outputs, not errors:
// a tally answers 2 (done), 1 (already tallied, or for an untally: not tallied or not of the
// open period) or 0 (refused, with a reason text); the period procedures answer @IsSuccess 1.
namespace sd::schema {

// The flag a caller takes when the call itself failed (the procedure did not run to its end).
inline constexpr int kCallFailed = 5;

struct ProcResult {
    bool called = true;       // false: the call failed; error holds the engine's message
    QString error;
    QVariantMap outputs;      // output parameters, keys as the procedure names them
    QStringList columns;      // the result set, when the procedure returns one
    QList<QVariantList> rows;

    // An output by name, without regard to case; invalid when the procedure gave none.
    QVariant value(const QString &name) const;
    // @flagreturn00 (tally), else @flagreturn (untally, cost recalculation); kCallFailed when the
    // call failed.
    int flag() const;
    // @RETURNSTRING00 (tally, untally), else @RETURNSTRING (period procedures); the engine's
    // message when the call failed.
    QString reason() const;
    // @IsSuccess = 1 (period and account procedures).
    bool isSuccess() const;
    // @R_KEYVALUE (GETKEYVALUE, GETKEYVALUE00), trimmed.
    QString keyValue() const;
    // @bill_no_selfd (GET_BILL_NO), trimmed.
    QString billNo() const;
};

// Runs a procedure by name with its parameters on the connection (in its own transaction, or a
// savepoint inside the caller's). callProcedure throws the engine's DbError when the call fails;
// tryProcedure returns the failure as a result (called false, flag() kCallFailed).
ProcResult callProcedure(db::Connection &c, const QString &name, const QVariantMap &params = {});
ProcResult tryProcedure(db::Connection &c, const QString &name, const QVariantMap &params = {});

} // namespace sd::schema
