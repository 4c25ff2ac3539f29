#pragma once
#include "BillKinds.h"
#include "ProcResult.h"
#include <QList>
#include <QString>

namespace sd::db {
class Connection;
}

// Writes a bill (header and lines) and tallies or untallies it without a window, through the
// same procedures the bill windows use: the bill key from GETKEYVALUE with the header table, the
// number from GET_BILL_NO, a line key from GETKEYVALUE with the lines table, STORE_Tally and
// STORE_Tally_DEL. Used by the demonstration-set maker, the tests and the benchmarks.
namespace sd::schema {

// Header values. Empty texts are left out of the row (NULL, or the table's default).
struct BillHeader {
    QString billId;      // empty: a new key from GETKEYVALUE
    QString code;        // empty: a new number from GET_BILL_NO for the date
    QString date;        // BILLDATE, 'YYYY-MM-DD'
    QString period;      // YYYYMM; empty: the open period of the account set
    QString maker;       // MAKEMAN
    QString vendorId, clientId, deptId, employeeId, oldBillCode, memo;
};

// One line. A transfer line names its destination in inStore and inShelf.
struct BillLine {
    QString goods, store, shelf;
    double quantity = 0;
    double price = 0;    // PRICE (the stocktaking bill: the book quantity)
    QString inStore, inShelf;
    QString itemNo;      // empty: a new key from GETKEYVALUE
};

// What became of a write, a tally or an untally. ok: the bill was written, or the procedure
// answered 2. flag() and reason() are the tally procedure's answer (2 done; 1 already tallied, or
// for an untally not tallied or not of the open period; 0 refused with a reason text); when the
// write or the call failed, flag() is kCallFailed and reason() the engine's message.
struct BillResult : ProcResult {
    bool ok = false;
    QString billId, code;
};

class BillWriter {
public:
    BillWriter(db::Connection &c, const BillKind &kind) : m_c(c), m_kind(kind) {}

    const BillKind &kind() const { return m_kind; }

    // Saves header and lines in one transaction (a savepoint when the caller has one open), or
    // nothing at all. The values are written as given: lines without goods, store or shelf are
    // kept, and it is the tally that refuses them.
    BillResult write(const BillHeader &header, const QList<BillLine> &lines);

    // STORE_Tally / STORE_Tally_DEL of a saved bill. On success the operator, when given, is
    // written into POSTMAN, as the bill window does.
    BillResult tally(const QString &billId, const QString &operatorName = QString());
    BillResult untally(const QString &billId, const QString &operatorName = QString());

private:
    BillResult post(const QString &procedure, const QString &billId, const QString &operatorName);

    db::Connection &m_c;
    BillKind m_kind;
};

} // namespace sd::schema
