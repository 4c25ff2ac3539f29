#pragma once
#include "support/TestDb.h"
#include "db/Connection.h"
#include "db/StoredProc.h"
#include "schema/BillWriter.h"
#include <QHash>
#include <QVariantMap>
#include <memory>

// A fresh account set made by the real creation script, with helpers to make master data and
// bills the way the client does (keys and numbers from the server procedures).
namespace sdtest {

using sd::schema::BillLine;
using sd::schema::BillResult;
using sd::schema::ProcResult;

// A bill line; a transfer line names its destination store and shelf.
inline BillLine line(const QString &goods, const QString &store, const QString &shelf, double qty, double price = 0,
                     const QString &inStore = QString(), const QString &inShelf = QString())
{
    return BillLine{goods, store, shelf, qty, price, inStore, inShelf, QString()};
}

class Account {
public:
    struct Options {
        bool perStore = true;
        bool allowNegative = true;
        bool started = true;
        QString period = QStringLiteral("202401");
    };
    explicit Account(const QString &engine);
    Account(const QString &engine, const Options &options);
    ~Account();

    sd::db::Connection &db() { return *m_conn; }
    QString connectionString() const { return m_db.connectionString(); }
    QString serverItems() const { return m_db.serverItems(); }
    QString code() const { return m_db.catalog(); }

    ProcResult call(const QString &name, const QVariantMap &params = {});
    // Same, on a given connection (for other "workstations").
    static ProcResult callOn(sd::db::Connection &c, const QString &name, const QVariantMap &params = {});

    void addStore(const QString &id, const QString &name = QString());
    void addShelf(const QString &id, const QString &code = QString());
    void addGoods(const QString &id, const QString &name, const QString &lcode = QString(), int costing = 1,
                  double down = 0, double top = 0, const QString &code = QString());
    void addCategory(const QString &lcode, const QString &name, const QString &parent = QStringLiteral("0000"));

    // Saves a bill (header and lines) as the bill window would; returns its BILLID.
    QString makeBill(const QString &typeCode, const QList<BillLine> &lines, const QString &period = QString(),
                     const QString &date = QStringLiteral("2024-01-15"));
    static const sd::schema::BillKind &kind(const QString &typeCode);
    static QString headerOf(const QString &typeCode) { return kind(typeCode).headerTable(); }
    static QString linesOf(const QString &typeCode) { return kind(typeCode).linesTable(); }
    BillResult tally(const QString &typeCode, const QString &billId);
    BillResult untally(const QString &typeCode, const QString &billId);

    double qty(const QString &store, const QString &shelf, const QString &goods);
    double amount(const QString &store, const QString &shelf, const QString &goods);
    // Every row of the stock tables, the goods averages, the bills' flags and lines, as text:
    // equal fingerprints mean nothing changed.
    // withPrices adds the averages (GOODS.APRICE, COSTBALANCE.APRICE) and the lines' cost prices.
    QString fingerprint(bool withPrices = true);

private:
    TempDatabase m_db;
    std::unique_ptr<sd::db::Connection> m_conn;
};

// Quantity and amount of one stock-table row.
struct StockSums {
    double qty = 0, amt = 0;
};

// The invariants of the stock tables, checked as a test step (failures are reported with when):
// every balance row's receipts and issues (quantity and amount) are the journal rows of its key
// and period, so that it equals its opening (what it holds without them) plus the journal; every
// journal key has a balance row; every cost row equals the sum of its
// balance rows (per store and over all stores, "0000"); no journal row belongs to a bill that is
// not tallied; no quantity is below zero where negative stock is not allowed.
// Returns the balance rows by "period|store|shelf|goods".
QHash<QString, StockSums> checkBalancesEqualJournal(Account &a, bool allowNegative, const QString &when);

} // namespace sdtest
