/*
 * Builds a throwaway account set for schema tests and checks the stock tables against the journal.
 * The Account constructor registers the procedures, creates the account set in the temporary
 * database and opens one connection, kept in m_conn, that every instance member then uses.
 * Master-data helpers insert rows directly, while bills go through a BillWriter built for the kind
 * found by type code. fingerprint dumps a fixed list of queries as text for before/after
 * comparison. checkBalancesEqualJournal rebuilds STOCKBALANCE and COSTBALANCE sums from
 * DETAILBILLFLOW and reports the first mismatch through QTest.
 */
#include "AccountFixture.h"
#include "schema/AccountSet.h"
#include "schema/procedures/Procedures.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace sdtest {

using sd::db::Connection;

Account::Account(const QString &engine) : Account(engine, Options()) {}

// Procedures are registered before the set is created, and the set's code is the temporary
// database's catalog name.
Account::Account(const QString &engine, const Options &o) : m_db(engine)
{
    sd::schema::registerProcedures();
    sd::schema::AccountSetOptions opt;
    opt.code = m_db.catalog();
    opt.name = QStringLiteral("测试公司");
    opt.perStoreCosting = o.perStore;
    opt.allowNegative = o.allowNegative;
    sd::schema::createAccountSet(m_db.serverItems(), opt);
    m_conn = std::make_unique<Connection>(m_db.connectionString());
    m_conn->open();
    // Only a started set gets STATUS 1 and a start date; the period below is written either way.
    if (o.started) {
        m_conn->execute(QStringLiteral("UPDATE ACCINFO SET STATUS = 1, STARTDATE = '2024-01-01'"));
    }
    // qty and amount read the current period from this option, so they see o.period unless a test
    // changes it.
    m_conn->execute(QStringLiteral("UPDATE ACCOPTIONS SET optionvalue = :P WHERE optionname = 'YYYYMM'"),
                    {{QStringLiteral("P"), o.period}});
}

Account::~Account()
{
    // Closes the connection in the destructor body, before the members and so before m_db are
    // destroyed.
    m_conn.reset();
}

// Static, so a test can run a procedure on a second Connection it opened itself.
ProcResult Account::callOn(Connection &c, const QString &name, const QVariantMap &params)
{
    return sd::schema::callProcedure(c, name, params);
}

ProcResult Account::call(const QString &name, const QVariantMap &params)
{
    return callOn(*m_conn, name, params);
}

void Account::addStore(const QString &id, const QString &name)
{
    m_conn->execute(QStringLiteral("INSERT INTO STORE (STOREID, CODE, STORENAME) VALUES (:I, :I, :N)"),
                    {{QStringLiteral("I"), id}, {QStringLiteral("N"), name.isEmpty() ? QStringLiteral("仓库") + id : name}});
}

void Account::addShelf(const QString &id, const QString &code)
{
    // An empty code falls back to the id.
    m_conn->execute(QStringLiteral("INSERT INTO HUOJIA (HUOJIAID, CODE) VALUES (:I, :C)"),
                    {{QStringLiteral("I"), id}, {QStringLiteral("C"), code.isEmpty() ? id : code}});
}

void Account::addGoods(const QString &id, const QString &name, const QString &lcode, int costing, double down,
                       double top, const QString &code)
{
    // The unit is fixed and APRICE starts at 0; costing goes to INF_COSTINGTYPEID, down and top to
    // the lower and upper quantity columns.
    m_conn->execute(QStringLiteral("INSERT INTO GOODS (GoodsID, CODE, NAME, LCODE, UNIT, INF_COSTINGTYPEID, DOWNQty, TOPQTY, APRICE) "
                                   "VALUES (:I, :C, :N, :L, '个', :T, :D, :U, 0)"),
                    {{QStringLiteral("I"), id}, {QStringLiteral("C"), code.isEmpty() ? id : code}, {QStringLiteral("N"), name},
                     {QStringLiteral("L"), lcode}, {QStringLiteral("T"), costing}, {QStringLiteral("D"), down},
                     {QStringLiteral("U"), top}});
}

void Account::addCategory(const QString &lcode, const QString &name, const QString &parent)
{
    m_conn->execute(QStringLiteral("INSERT INTO GOODSTYPE (LCODE, NAME, Prevno) VALUES (:L, :N, :P)"),
                    {{QStringLiteral("L"), lcode}, {QStringLiteral("N"), name}, {QStringLiteral("P"), parent}});
}

const sd::schema::BillKind &Account::kind(const QString &typeCode)
{
    // An unknown code throws std::invalid_argument instead of yielding null, which headerOf and
    // linesOf rely on.
    const sd::schema::BillKind *k = sd::schema::billKindByCode(typeCode);
    if (!k)
        throw std::invalid_argument("no such bill type code: " + typeCode.toStdString());
    return *k;
}

QString Account::makeBill(const QString &typeCode, const QList<BillLine> &lines, const QString &period, const QString &date)
{
    sd::schema::BillHeader h;
    h.date = date;
    h.period = period;
    h.maker = QStringLiteral("测试员");
    // A new BillWriter is made per call; a failed write is raised as DbError carrying its reason,
    // so callers never have to check ok.
    const BillResult r = sd::schema::BillWriter(*m_conn, kind(typeCode)).write(h, lines);
    if (!r.ok)
        throw sd::db::DbError(sd::db::ErrorKind::Other, r.reason());
    return r.billId;
}

// Unlike makeBill, tally and untally hand back the result unchecked, so a test can assert on a
// refusal.
BillResult Account::tally(const QString &typeCode, const QString &billId)
{
    return sd::schema::BillWriter(*m_conn, kind(typeCode)).tally(billId);
}

BillResult Account::untally(const QString &typeCode, const QString &billId)
{
    return sd::schema::BillWriter(*m_conn, kind(typeCode)).untally(billId);
}

double Account::qty(const QString &store, const QString &shelf, const QString &goods)
{
    // The sub-select ties the lookup to the period currently stored in ACCOPTIONS.
    return m_conn->scalar(QStringLiteral("SELECT QUANTITY FROM STOCKBALANCE WHERE YYYYMM = (SELECT optionvalue FROM ACCOPTIONS "
                                         "WHERE optionname = 'YYYYMM') AND STOREID = :S AND HUOJIAID = :H AND GOODSID = :G"),
                          {{QStringLiteral("S"), store}, {QStringLiteral("H"), shelf}, {QStringLiteral("G"), goods}}).toDouble();
}

// Same key and period as qty, reading AMT instead.
double Account::amount(const QString &store, const QString &shelf, const QString &goods)
{
    return m_conn->scalar(QStringLiteral("SELECT AMT FROM STOCKBALANCE WHERE YYYYMM = (SELECT optionvalue FROM ACCOPTIONS "
                                         "WHERE optionname = 'YYYYMM') AND STOREID = :S AND HUOJIAID = :H AND GOODSID = :G"),
                          {{QStringLiteral("S"), store}, {QStringLiteral("H"), shelf}, {QStringLiteral("G"), goods}}).toDouble();
}

QString Account::fingerprint(bool withPrices)
{
    // ORDER BY on each query keeps the text stable across runs; balance rows whose figures are all
    // zero are left out.
    static const char *const queries[] = {
        "SELECT * FROM DETAILBILLFLOW ORDER BY DETAILBILLFLOWID",
        "SELECT YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT, INQTY, INAMT, OUTQTY, OUTAMT FROM STOCKBALANCE "
        "WHERE QUANTITY <> 0 OR AMT <> 0 OR INQTY <> 0 OR OUTQTY <> 0 OR INAMT <> 0 OR OUTAMT <> 0 ORDER BY 1, 2, 3, 4",
        "SELECT YYYYMM, GOODSID, STOREID, QUANTITY, AMT FROM COSTBALANCE WHERE QUANTITY <> 0 OR AMT <> 0 ORDER BY 1, 2, 3",
        "SELECT BILLID, FLAGPOST FROM VIEWBILL ORDER BY BILLTABLE, BILLID",
        "SELECT ITEMNO, QUANTITY, PRICE, DETAILBILLFLOWID, REDETAILBILLFLOWID FROM STOREQTCKD ORDER BY ITEMNO",
        "SELECT ITEMNO, DETAILBILLFLOWID, REDETAILBILLFLOWID FROM STORECKDBD ORDER BY ITEMNO",
        "SELECT ITEMNO, DETAILBILLFLOWID FROM STOREQTRKD ORDER BY ITEMNO",
    };
    QStringList sqls;
    for (const char *sql : queries)
        sqls << QString::fromLatin1(sql);
    // withPrices appends the average and cost-price queries after the fixed ones.
    if (withPrices)
        sqls << QStringLiteral("SELECT GOODSID, APRICE FROM GOODS ORDER BY GOODSID")
             << QStringLiteral("SELECT YYYYMM, GOODSID, STOREID, APRICE FROM COSTBALANCE ORDER BY 1, 2, 3")
             << QStringLiteral("SELECT ITEMNO, APRICE FROM STOREQTCKD ORDER BY ITEMNO")
             << QStringLiteral("SELECT ITEMNO, APRICE FROM STORECKDBD ORDER BY ITEMNO");
    QString out;
    for (const QString &sql : sqls) {
        QSqlQuery q = m_conn->exec(sql);
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // Doubles are printed with four decimals, so 1.23456 becomes "1.2346"; every
                // field, including the last, is followed by '|'.
                out += (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 4) : v.toString()) + QLatin1Char('|');
            }
            out += QLatin1Char('\n');
        }
        // "--" ends each query's rows, so a row moving from one table to the next still changes
        // the text.
        out += QStringLiteral("--\n");
    }
    return out;
}

namespace {

// Tolerance for money and quantity sums: 10.0004 matches 10, 10.0006 does not.
bool near(double a, double b) { return qAbs(a - b) < 0.0005; }

// Joins the given columns with '|', e.g. columns 0 to 3 of ("202401","01","A1","G1") give
// "202401|01|A1|G1".
QString keyOf(const QSqlQuery &q, std::initializer_list<int> columns)
{
    QStringList parts;
    for (int c : columns)
        parts << q.value(c).toString();
    return parts.join(QLatin1Char('|'));
}

} // namespace

QHash<QString, StockSums> checkBalancesEqualJournal(Account &a, bool allowNegative, const QString &when)
{
    // A period's receipts and issues are the journal's; its opening is what the balance holds
    // without them (the property tests check it against the previous period's closing).
    struct Expected {
        double inQty = 0, inAmt = 0, outQty = 0, outAmt = 0;
    };
    Connection &c = a.db();
    QHash<QString, Expected> expected;
    QSqlQuery q = c.exec(QStringLiteral("SELECT YYYYMM, STOREID, HUOJIAID, GOODSID, INOUTFLAG, QUANTITY, AMT FROM DETAILBILLFLOW"));
    while (q.next()) {
        // operator[] creates a zeroed entry the first time a key is seen.
        Expected &e = expected[keyOf(q, {0, 1, 2, 3})];
        // A positive INOUTFLAG counts as a receipt; zero or negative counts as an issue.
        const bool in = q.value(4).toInt() > 0;
        (in ? e.inQty : e.outQty) += q.value(5).toDouble();
        (in ? e.inAmt : e.outAmt) += q.value(6).toDouble();
    }
    QHash<QString, StockSums> balances, costExpected;
    q = c.exec(QStringLiteral("SELECT YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT, INQTY, OUTQTY, INAMT, OUTAMT FROM STOCKBALANCE"));
    while (q.next()) {
        const QString key = keyOf(q, {0, 1, 2, 3});
        // A balance key without journal rows gets a zeroed Expected, so its receipts and issues
        // must be zero.
        const Expected e = expected.value(key);
        const double qty = q.value(4).toDouble(), amt = q.value(5).toDouble();
        balances.insert(key, {qty, amt});
        // Columns 6 to 9 are INQTY, OUTQTY, INAMT, OUTAMT; on the first failure the function
        // returns the balances gathered so far.
        if (!QTest::qVerify(near(q.value(6).toDouble(), e.inQty) && near(q.value(7).toDouble(), e.outQty)
                                && near(q.value(8).toDouble(), e.inAmt) && near(q.value(9).toDouble(), e.outAmt),
                            "balance = opening + journal",
                            qPrintable(QStringLiteral("%1: balance in %2/%3 out %4/%5, journal in %6/%7 out %8/%9 (%10)")
                                           .arg(key).arg(q.value(6).toDouble()).arg(q.value(8).toDouble()).arg(q.value(7).toDouble())
                                           .arg(q.value(9).toDouble()).arg(e.inQty).arg(e.inAmt).arg(e.outQty).arg(e.outAmt).arg(when)),
                            __FILE__, __LINE__))
            return balances;
        // Quantities down to -0.00005 still pass as zero.
        if (!allowNegative
            && !QTest::qVerify(qty > -0.00005, "no negative stock",
                               qPrintable(QStringLiteral("%1 below zero: %2 (%3)").arg(key).arg(qty).arg(when)), __FILE__, __LINE__))
            return balances;
        // Each balance row counts once for its store and once for "0000": rows of 3 in store 01
        // and 2 in store 02 for goods G1 give 202401|G1|01 = 3, 202401|G1|02 = 2 and
        // 202401|G1|0000 = 5.
        for (const QString &store : {q.value(1).toString(), QStringLiteral("0000")}) {
            StockSums &s = costExpected[keyOf(q, {0, 3}) + QLatin1Char('|') + store];
            s.qty += qty;
            s.amt += amt;
        }
    }
    // A journal key with no balance row passes only when its receipts cancel its issues.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        if (!QTest::qVerify(balances.contains(it.key()) || (near(it->inQty, it->outQty) && near(it->inAmt, it->outAmt)),
                            "every key has a balance row",
                            qPrintable(QStringLiteral("journal rows without a balance row: %1 (%2)").arg(it.key(), when)),
                            __FILE__, __LINE__))
            return balances;
    // Only existing cost rows are compared; the key is period|goods|store, matching how
    // costExpected was built.
    q = c.exec(QStringLiteral("SELECT YYYYMM, GOODSID, STOREID, QUANTITY, AMT FROM COSTBALANCE"));
    while (q.next()) {
        const QString key = keyOf(q, {0, 1, 2});
        const StockSums e = costExpected.value(key);
        if (!QTest::qVerify(near(q.value(3).toDouble(), e.qty) && near(q.value(4).toDouble(), e.amt), "cost = sum of balances",
                            qPrintable(QStringLiteral("cost row %1: %2/%3, balances %4/%5 (%6)").arg(key).arg(q.value(3).toDouble())
                                           .arg(q.value(4).toDouble()).arg(e.qty).arg(e.amt).arg(when)),
                            __FILE__, __LINE__))
            return balances;
    }
    // A tallied bill has its journal rows, an untallied one none.
    const int orphans = c.scalar(QStringLiteral(
        "SELECT count(*) FROM DETAILBILLFLOW F WHERE NOT EXISTS (SELECT 1 FROM VIEWBILL V WHERE V.BILLID = F.BILLID "
        "AND V.BILLTABLE = F.BILLTABLE AND V.FLAGPOST = 1)")).toInt();
    // The last check, so its result needs no early return.
    QTest::qVerify(orphans == 0, "no journal rows of untallied bills", qPrintable(QStringLiteral("%1 (%2)").arg(orphans).arg(when)),
                   __FILE__, __LINE__);
    return balances;
}

} // namespace sdtest
