/*
 * Writes a stock bill of one kind, the header row then its lines, and posts or unposts it through
 * stored procedures. Database errors come back in a BillResult instead of as exceptions. write()
 * runs its own transaction, or a savepoint when the connection is already in one, so a failed bill
 * undoes only its own rows. tally and untally share post(), which calls the procedure and then
 * records the operator.
 */
#include "BillWriter.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include <QSqlQuery>
#include <optional>

namespace sd::schema {

namespace {

QVariant textOrNull(const QString &text)
{
    // Empty text binds as NULL, so an unset goods, store or shelf column stores NULL rather than
    // an empty string.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

BillResult BillWriter::write(const BillHeader &h, const QList<BillLine> &lines)
{
    const QString header = m_kind.headerTable(), detail = m_kind.linesTable();
    BillResult r;
    // Decided before any statement runs, so a connection that is already in a transaction gets a
    // savepoint instead of a nested begin.
    const bool own = !m_c.inTransaction();
    QString savepoint;
    // Outlives the try block: a prepared statement is freed only after the rollback, since
    // PostgreSQL refuses to free it inside a failed transaction.
    std::optional<QSqlQuery> ins;
    try {
        // With no period in the header, the current one is read from the ACCOPTIONS option YYYYMM.
        const QString period = !h.period.isEmpty()
            ? h.period
            : m_c.scalar(QStringLiteral("SELECT optionvalue FROM ACCOPTIONS WHERE optionname = 'YYYYMM'")).toString().trimmed();
        if (own)
            m_c.beginTrans();
        else
            savepoint = m_c.savepoint();

        r.billId = h.billId;
        // Keys and numbers come from the procedures only when the header lacks them; GET_BILL_NO
        // gets the header table, the bill date and the kind's two-letter code, e.g. "QR" for other
        // inbound.
        if (r.billId.isEmpty())
            r.billId = callProcedure(m_c, QStringLiteral("GETKEYVALUE"), {{QStringLiteral("@TABLENAME"), header}}).keyValue();
        r.code = h.code;
        if (r.code.isEmpty())
            r.code = callProcedure(m_c, QStringLiteral("GET_BILL_NO"),
                                   {{QStringLiteral("@Table"), header}, {QStringLiteral("@sysdate"), h.date},
                                    {QStringLiteral("@INOUTFlag"), m_kind.typeCode()}})
                         .billNo();
        // If either is still empty after the calls, the bill fails through the same rollback as
        // any database error.
        if (r.billId.isEmpty() || r.code.isEmpty())
            throw db::DbError(db::ErrorKind::Other, QStringLiteral("没有正常取得单据号"));

        // The header: the columns that have a value; BILLTYPE and FLAGPOST come from the table.
        const std::pair<const char *, QString> values[] = {
            {"BILLID", r.billId}, {"CODE", r.code}, {"BILLDATE", h.date}, {"YYYYMM", period}, {"MAKEMAN", h.maker},
            {"VENDORID", h.vendorId}, {"CLIENTID", h.clientId}, {"BUMENID", h.deptId}, {"EMPID", h.employeeId},
            {"OLDBILLCODE", h.oldBillCode}, {"MEMO", h.memo},
        };
        QStringList columns, placeholders;
        QVariantMap params;
        // Empty values are left out entirely, so BILLTYPE, FLAGPOST and any empty field take the
        // table's defaults; with no vendor and no client, the insert names neither column.
        for (const auto &[column, value] : values) {
            if (value.isEmpty())
                continue;
            columns << QLatin1String(column);
            placeholders << QLatin1Char(':') + QLatin1String(column);
            params.insert(QLatin1String(column), value);
        }
        m_c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(header, columns.join(QStringLiteral(", ")),
                                                                          placeholders.join(QStringLiteral(", "))),
                    params);

        // One prepared line insert is reused for every line; a failed prepare fails the whole
        // bill.
        ins.emplace(m_c.database());
        if (!ins->prepare(m_c.translate(QStringLiteral(
                "INSERT INTO %1 (BILLID, ITEMNO, GOODSID, STOREID, HUOJIAID, QUANTITY, PRICE, INSTOREID, INHUOJIAID) "
                "VALUES (:B, :I, :G, :S, :H, :Q, :P, :IS, :IH)").arg(detail))))
            throw db::DbError::fromSql(ins->lastError(), m_c.isPostgres());
        for (const BillLine &l : lines) {
            QString item = l.itemNo;
            // A line without an item number gets a new key from the lines table's counter, one
            // procedure call per line.
            if (item.isEmpty())
                item = callProcedure(m_c, QStringLiteral("GETKEYVALUE"), {{QStringLiteral("@TABLENAME"), detail}}).keyValue();
            ins->bindValue(QStringLiteral(":B"), r.billId);
            ins->bindValue(QStringLiteral(":I"), item);
            ins->bindValue(QStringLiteral(":G"), textOrNull(l.goods));
            ins->bindValue(QStringLiteral(":S"), textOrNull(l.store));
            ins->bindValue(QStringLiteral(":H"), textOrNull(l.shelf));
            ins->bindValue(QStringLiteral(":Q"), l.quantity);
            ins->bindValue(QStringLiteral(":P"), l.price);
            ins->bindValue(QStringLiteral(":IS"), textOrNull(l.inStore));
            ins->bindValue(QStringLiteral(":IH"), textOrNull(l.inShelf));
            if (!ins->exec())
                throw db::DbError::fromSql(ins->lastError(), m_c.isPostgres());
        }
        // Own transaction committed, or the savepoint released so that the caller's transaction
        // carries the bill.
        if (own)
            m_c.commit();
        else
            m_c.releaseSavepoint(savepoint);
        r.ok = true;
    } catch (const db::DbError &e) {
        if (own) {
            m_c.rollback();
        } else if (!savepoint.isEmpty()) {
            try {
                m_c.rollbackToSavepoint(savepoint);
            } catch (const db::DbError &) {
                // The caller's transaction is lost anyway; the caller learns it from its commit.
            }
        }
        r.ok = false;
        r.called = false;
        r.error = e.message();
    }
    return r;
}

BillResult BillWriter::tally(const QString &billId, const QString &operatorName)
{
    return post(QStringLiteral("STORE_Tally"), billId, operatorName);
}

BillResult BillWriter::untally(const QString &billId, const QString &operatorName)
{
    return post(QStringLiteral("STORE_Tally_DEL"), billId, operatorName);
}

BillResult BillWriter::post(const QString &procedure, const QString &billId, const QString &operatorName)
{
    BillResult r;
    // Only the ProcResult part of r is assigned, so the fields BillResult adds stay at their
    // defaults until they are set below.
    static_cast<ProcResult &>(r) = tryProcedure(m_c, procedure, {{QStringLiteral("@BILLID"), billId},
                                                                 {QStringLiteral("@TABLENAME"), m_kind.headerTable()}});
    r.billId = billId;
    // Success means the procedure's flag is 2; any other flag leaves ok false and skips the
    // POSTMAN update.
    r.ok = r.flag() == 2;
    // The operator is recorded in a separate statement after the procedure, and its failure does
    // not turn ok false.
    if (r.ok && !operatorName.isEmpty()) {
        try {
            m_c.execute(QStringLiteral("UPDATE %1 SET POSTMAN = :P WHERE BILLID = :B").arg(m_kind.headerTable()),
                        {{QStringLiteral("P"), operatorName}, {QStringLiteral("B"), billId}});
        } catch (const db::DbError &) {
            // The stock has moved; only the operator's name is missing from the header.
        }
    }
    return r;
}

} // namespace sd::schema
