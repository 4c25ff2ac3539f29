// Account start, month-end closing and its cancellation on both engines.
#include "AccountFixture.h"
#include "schema/procedures/Procedures.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <chrono>
#include <thread>

using namespace sdtest;
using sd::db::Connection;

namespace {

// The store, shelf and goods codes shared by every test in this file; the two stores also stand
// for the source and target of transfer lines.
const QString S1 = QStringLiteral("01"), S2 = QStringLiteral("02"), H1 = QStringLiteral("H1"), H2 = QStringLiteral("H2");
const QString G1 = QStringLiteral("G1"), G2 = QStringLiteral("G2");

// Registers two stores, two shelves and two goods, so bill lines can refer to S1/S2, H1/H2 and
// G1/G2.
void masterData(Account &a)
{
    a.addStore(S1);
    a.addStore(S2);
    a.addShelf(H1);
    a.addShelf(H2);
    a.addGoods(G1, QStringLiteral("螺丝钉"));
    a.addGoods(G2, QStringLiteral("螺母"));
}

// Every row of the balance tables, the options and the goods averages, as text.
QString dump(Account &a)
{
    // Doubles are printed with four decimals, so the same stored value gives the same text on both
    // engines; every value ends with '|' and every row with a newline.
    QString out;
    // Each query has an ORDER BY so rows come out in the same order every time; GOODS and
    // DETAILBILLFLOW are narrowed to the columns a period change is expected to touch or restore.
    for (const char *sql : {"SELECT * FROM GOODSINIT ORDER BY 1, 2, 3, 4", "SELECT * FROM STOCKBALANCE ORDER BY 1, 2, 3, 4",
                            "SELECT * FROM COSTBALANCE ORDER BY 1, 2, 3", "SELECT * FROM ACCOPTIONS ORDER BY 1",
                            "SELECT STATUS, STARTDATE FROM ACCINFO", "SELECT GOODSID, APRICE FROM GOODS ORDER BY 1",
                            "SELECT DETAILBILLFLOWID, YYYYMM, QUANTITY, AMT FROM DETAILBILLFLOW ORDER BY 1"}) {
        QSqlQuery q = a.db().exec(QString::fromLatin1(sql));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                out += (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 4) : v.toString()) + QLatin1Char('|');
            }
            out += QLatin1Char('\n');
        }
        // The "--" line closes each table, so an empty table still shows in the dump and rows
        // cannot slide from one table into the next.
        out += QStringLiteral("--\n");
    }
    return out;
}

// The default start date is the one start() later expects in ACCINFO.STARTDATE; @IsSuccess is
// passed in as 0 and read back from the result.
ProcResult startAccount(Account &a, const QString &period, const QString &date = QStringLiteral("2024-03-05"))
{
    return a.call(QStringLiteral("SM_Data_START;1"), {{QStringLiteral("@START_YYYYMM"), period},
                                                     {QStringLiteral("@START_YYYYMMDD"), date},
                                                     {QStringLiteral("@IsSuccess"), 0}});
}

// Returns @IsSuccess as an int, so 1 means the period was closed and 0 means it was refused.
int closePeriod(Account &a, const QString &period)
{
    return a.call(QStringLiteral("SM_DataToNext;1"), {{QStringLiteral("@Current_YYYYMM"), period}, {QStringLiteral("@IsSuccess"), 0}})
        .value(QStringLiteral("@IsSuccess")).toInt();
}

// Unlike closePeriod, @IsSuccess is passed as the text "0", and callers read the result back as
// text and compare it with "1" or "0".
ProcResult cancelClose(Account &a, const QString &period)
{
    return a.call(QStringLiteral("SM_DataToNextDel;1"), {{QStringLiteral("@Current_YYYYMM"), period},
                                                        {QStringLiteral("@IsSuccess"), QStringLiteral("0")}});
}

// The open period is the YYYYMM option in ACCOPTIONS, so every closing or cancellation should move
// it.
QString period(Account &a)
{
    return a.db().scalar(QStringLiteral("SELECT optionvalue FROM ACCOPTIONS WHERE optionname = 'YYYYMM'")).toString();
}

// A set-up account set (period 199912) with tallied initial stock: G1 10 @ 3 in 01/H1 and
// 5 @ 4 in 02/H1, G2 4 @ 2.5 in 01/H2; then started with the given first period.
void startWithInitialStock(Account &a, const QString &first)
{
    masterData(a);
    const QString cs = a.makeBill(QStringLiteral("CS"), {line(G1, S1, H1, 10, 3), line(G1, S2, H1, 5, 4), line(G2, S1, H2, 4, 2.5)},
                                  QString(), QStringLiteral("1999-12-12"));
    // A flag of 2 is what every tally and untally here counts as booked; anything else counts as
    // refused.
    QCOMPARE(a.tally(QStringLiteral("CS"), cs).flag(), 2);
    QCOMPARE(startAccount(a, first).value(QStringLiteral("@IsSuccess")).toInt(), 1);
}

// Gives an account that is set up but not yet started, by default in period 199912 with per-store
// costing, so each test can run the start procedure itself.
Account::Options setUp(const QString &period = QStringLiteral("199912"), bool perStore = true)
{
    Account::Options o;
    o.started = false;
    o.period = period;
    o.perStore = perStore;
    return o;
}

} // namespace

class TestPeriod : public QObject {
    Q_OBJECT
private slots:
    // Each test reads the engine with QFETCH_GLOBAL, so every test runs once for each engine row
    // added here.
    void initTestCase_data() { sdtest::addEngineRows(); }
    // Registers the stored procedures once, before the first test calls SM_Data_START,
    // SM_DataToNext and the rest.
    void initTestCase() { sd::schema::registerProcedures(); }
    void start_data();
    void start();
    void closeRefusals_data();
    void closeRefusals();
    void closeCarriesBalancesForward();
    void closeThenCancelRestoresEverything();
    void cancelRefusals();
    void tallyRacingTheClosing_data();
    void tallyRacingTheClosing();
};

void TestPeriod::start_data()
{
    QTest::addColumn<QString>("setUpPeriod");
    // "untallied" saves the initial-stock bill without booking it; "none" saves no bill at all.
    QTest::addColumn<QString>("initial");      // none, tallied, untallied
    QTest::addColumn<bool>("alreadyStarted");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("success");
    // Only the first three rows should start the account; the others must be refused. "202413" has
    // no month 13, so that row must be refused too.
    QTest::newRow("without initial stock") << "199912" << "none" << false << "202403" << 1;
    QTest::newRow("with tallied initial stock") << "199912" << "tallied" << false << "202403" << 1;
    QTest::newRow("first period is the set-up period") << "202403" << "tallied" << false << "202403" << 1;
    QTest::newRow("untallied initial stock") << "199912" << "untallied" << false << "202403" << 0;
    QTest::newRow("already started") << "199912" << "tallied" << true << "202403" << 0;
    QTest::newRow("month 13") << "199912" << "tallied" << false << "202413" << 0;
}

void TestPeriod::start()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, setUpPeriod);
    QFETCH(QString, initial);
    QFETCH(bool, alreadyStarted);
    QFETCH(QString, first);
    QFETCH(int, success);
    Account a(engine, setUp(setUpPeriod));
    masterData(a);
    // Only G1 lines here, 10 @ 3 in 01/H1 and 5 @ 4 in 02/H1, which is the same stock
    // startWithInitialStock gives G1.
    if (initial != QLatin1String("none")) {
        const QString cs = a.makeBill(QStringLiteral("CS"), {line(G1, S1, H1, 10, 3), line(G1, S2, H1, 5, 4)}, QString(),
                                      QStringLiteral("1999-12-12"));
        if (initial == QLatin1String("tallied"))
            QCOMPARE(a.tally(QStringLiteral("CS"), cs).flag(), 2);
    }
    // Setting STATUS to 1 directly marks the account as started without running the start
    // procedure, so the second start must be refused.
    if (alreadyStarted)
        a.db().execute(QStringLiteral("UPDATE ACCINFO SET STATUS = 1"));
    // Snapshot of every table the procedure may touch; after a refusal it must match exactly.
    const QString before = dump(a);
    const ProcResult r = startAccount(a, first);
    QCOMPARE(r.value(QStringLiteral("@IsSuccess")).toInt(), success);
    if (!success) {
        QCOMPARE(dump(a), before);
        return;
    }
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT STATUS FROM ACCINFO")).toInt(), 1);
    // Only the first ten characters are compared, so a time part stored with the date does not
    // matter.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT STARTDATE FROM ACCINFO")).toString().left(10), QStringLiteral("2024-03-05"));
    QCOMPARE(period(a), first);
    // With no initial stock, starting creates no balance rows at all.
    if (initial == QLatin1String("none")) {
        QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM STOCKBALANCE")).toInt(), 0);
        return;
    }
    // The initial stock is the first period's opening: balances without receipts, and the journal
    // of the first period is empty.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT (QUANTITY - INQTY + OUTQTY) * 1000 + AMT - INAMT + OUTAMT FROM STOCKBALANCE "
                                          "WHERE YYYYMM = :P AND STOREID = '02'"),
                           {{QStringLiteral("P"), first}}).toDouble(), 5020.0);
    QCOMPARE(a.qty(S1, H1, G1), 10.0);
    QCOMPARE(a.amount(S2, H1, G1), 20.0);
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT SUM(INQTY) FROM STOCKBALANCE WHERE YYYYMM = :P"), {{QStringLiteral("P"), first}}).toDouble(), 0.0);
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM DETAILBILLFLOW WHERE YYYYMM = :P"), {{QStringLiteral("P"), first}}).toInt(), 0);
    // Bills of the first period book at the initial stock's averages.
    const QString out = a.makeBill(QStringLiteral("QC"), {line(G1, S2, H1, 2)}, first, QStringLiteral("2024-03-06"));
    QCOMPARE(a.tally(QStringLiteral("QC"), out).flag(), 2);
    QCOMPARE(a.amount(S2, H1, G1), 12.0);
    // The initial-stock bills stay tallied and cannot be undone any more.
    const QString cs = a.db().scalar(QStringLiteral("SELECT BILLID FROM STORECSHM")).toString();
    // An untally of the initial-stock bill after starting must not come back as booked.
    QCOMPARE(a.untally(QStringLiteral("CS"), cs).flag() == 2, false);
}

void TestPeriod::closeRefusals_data()
{
    QTest::addColumn<QString>("kind");
    // Every row first tallies a QR bill in 202403. Then it either asks to close a period that is
    // not open, resets the account to not started, or leaves an untallied bill of the given type
    // in the open period.
    QTest::newRow("not the open period") << "period";
    QTest::newRow("not started") << "notstarted";
    QTest::newRow("untallied outbound bill") << "QC";
    QTest::newRow("untallied transfer") << "DB";
    QTest::newRow("untallied stocktaking") << "PD";
}

void TestPeriod::closeRefusals()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, kind);
    Account a(engine, setUp());
    startWithInitialStock(a, QStringLiteral("202403"));
    // A booked receipt in the open period, so the refusal is checked against a period that has
    // activity.
    const QString in = a.makeBill(QStringLiteral("QR"), {line(G1, S1, H1, 4, 6)}, QString(), QStringLiteral("2024-03-07"));
    QCOMPARE(a.tally(QStringLiteral("QR"), in).flag(), 2);
    QString p = QStringLiteral("202403");
    if (kind == QLatin1String("period"))
        p = QStringLiteral("202402");
    else if (kind == QLatin1String("notstarted"))
        a.db().execute(QStringLiteral("UPDATE ACCINFO SET STATUS = 0"));
    else
        a.makeBill(kind, {line(G1, S1, H1, 1, 1, S2, H2)}, QString(), QStringLiteral("2024-03-08"));
    const QString before = dump(a);
    QCOMPARE(closePeriod(a, p), 0);
    QCOMPARE(dump(a), before);
}

void TestPeriod::closeCarriesBalancesForward()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine, setUp());
    // Starting in 202412 makes the closing cross a year boundary.
    startWithInitialStock(a, QStringLiteral("202412"));
    const QString in = a.makeBill(QStringLiteral("QR"), {line(G1, S1, H1, 10, 5), line(G2, S1, H2, 4, 3)}, QString(), QStringLiteral("2024-12-03"));
    const QString out = a.makeBill(QStringLiteral("QC"), {line(G1, S1, H1, 15), line(G2, S1, H2, 8)}, QString(), QStringLiteral("2024-12-04"));
    // A transfer of G1 5 from 02/H1 to 01/H2 with no price, which empties 02/H1.
    const QString move = a.makeBill(QStringLiteral("DB"), {line(G1, S2, H1, 5, 0, S1, H2)}, QString(), QStringLiteral("2024-12-05"));
    // Tallied in this order, so the 15 G1 issued from 01/H1 come after the 10 received: 10 initial
    // plus 10 received, minus 15, leaves 5.
    for (const auto &[type, id] : {std::pair{QStringLiteral("QR"), in}, {QStringLiteral("QC"), out}, {QStringLiteral("DB"), move}})
        QCOMPARE(a.tally(type, id).flag(), 2);

    QCOMPARE(closePeriod(a, QStringLiteral("202412")), 1);
    QCOMPARE(period(a), QStringLiteral("202501")); // December to January of the next year
    // The next period opens with the closing balances (zero rows left out) and the averages.
    const auto rows = [&](const QString &sql) {
        QStringList out;
        QSqlQuery q = a.db().exec(sql);
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString())
                       .arg(q.value(3).toDouble(), 0, 'f', 4).arg(q.value(4).toDouble(), 0, 'f', 4);
        return out;
    };
    // Zero rows are left out here but not in the query for 202501 below, so the comparison also
    // shows that closing carries no zero rows forward.
    const QStringList closing = rows(QStringLiteral("SELECT STOREID, HUOJIAID, GOODSID, QUANTITY, AMT FROM STOCKBALANCE WHERE YYYYMM = '202412' "
                                                    "AND (QUANTITY <> 0 OR AMT <> 0) ORDER BY 1, 2, 3"));
    QCOMPARE(closing.size(), 2); // G1 in 01/H1 and 01/H2 (the transfer); G1 02/H1 and G2 01/H2 emptied
    // The opening is kept once, in the balance rows.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM GOODSINIT")).toInt(), 0);
    QCOMPARE(rows(QStringLiteral("SELECT STOREID, HUOJIAID, GOODSID, QUANTITY, AMT FROM STOCKBALANCE WHERE YYYYMM = '202501' ORDER BY 1, 2, 3")), closing);
    // The new period starts with no receipts or issues; its rows hold only the opening.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT SUM(INQTY + OUTQTY + INAMT + OUTAMT) FROM STOCKBALANCE WHERE YYYYMM = '202501'")).toDouble(), 0.0);
    // Cost balances are copied unchanged, averages included, which is why the January issue below
    // books at 4.
    QCOMPARE(rows(QStringLiteral("SELECT GOODSID, STOREID, APRICE, QUANTITY, AMT FROM COSTBALANCE WHERE YYYYMM = '202501' ORDER BY 1, 2")),
             rows(QStringLiteral("SELECT GOODSID, STOREID, APRICE, QUANTITY, AMT FROM COSTBALANCE WHERE YYYYMM = '202412' ORDER BY 1, 2")));
    // G1 in 01: 10 @ 3 + 10 @ 5 = 20 @ 4, 15 out leave 5 @ 4; G2: 4 @ 2.5 + 4 @ 3, all out.
    QCOMPARE(a.qty(S1, H1, G1), 5.0);
    QCOMPARE(a.amount(S1, H1, G1), 20.0);
    QCOMPARE(a.qty(S1, H2, G2), 0.0);

    // The new period works at once: an outbound bill books at the carried average, and a second
    // closing moves one month further.
    const QString jan = a.makeBill(QStringLiteral("QC"), {line(G1, S1, H1, 1)}, QString(), QStringLiteral("2025-01-10"));
    QCOMPARE(a.tally(QStringLiteral("QC"), jan).flag(), 2);
    // G1 in store 01 was 20 @ 4 before the 15 issued, so the carried average is 4.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT APRICE FROM STOREQTCKD WHERE BILLID = :B"), {{QStringLiteral("B"), jan}}).toDouble(), 4.0);
    QCOMPARE(closePeriod(a, QStringLiteral("202501")), 1);
    QCOMPARE(period(a), QStringLiteral("202502"));
    // 5 carried in, minus the 1 issued in January, leaves 4 after the second closing.
    QCOMPARE(a.qty(S1, H1, G1), 4.0);
}

void TestPeriod::closeThenCancelRestoresEverything()
{
    QFETCH_GLOBAL(QString, engine);
    // Per-store costing is off here, so the cost rows are kept across all stores.
    Account a(engine, setUp(QStringLiteral("199912"), false));
    startWithInitialStock(a, QStringLiteral("202403"));
    // This price gives averages that do not come out even, and after the round trip the dump must
    // still match to four decimals.
    const QString in = a.makeBill(QStringLiteral("QR"), {line(G1, S1, H1, 3, 7.3333)}, QString(), QStringLiteral("2024-03-03"));
    const QString out = a.makeBill(QStringLiteral("QC"), {line(G2, S1, H2, 4)}, QString(), QStringLiteral("2024-03-04"));
    QCOMPARE(a.tally(QStringLiteral("QR"), in).flag(), 2);
    QCOMPARE(a.tally(QStringLiteral("QC"), out).flag(), 2);
    const QString before = dump(a);
    // Two rounds show that after a cancellation the same periods can be closed and cancelled
    // again.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(closePeriod(a, QStringLiteral("202403")), 1);
        QCOMPARE(closePeriod(a, QStringLiteral("202404")), 1);
        QVERIFY(dump(a) != before);
        // Cancellation takes the period that is open now: after two closings that is 202405, which
        // goes back to 202404, and then 202404 goes back to 202403.
        for (const QString &p : {QStringLiteral("202405"), QStringLiteral("202404")}) {
            const ProcResult r = cancelClose(a, p);
            QCOMPARE(r.value(QStringLiteral("@IsSuccess")).toString(), QStringLiteral("1"));
        }
        QCOMPARE(period(a), QStringLiteral("202403"));
        QCOMPARE(dump(a), before);
    }
    // Back in the open period the bills can be untallied again.
    QCOMPARE(a.untally(QStringLiteral("QC"), out).flag(), 2);
}

void TestPeriod::cancelRefusals()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine, setUp());
    startWithInitialStock(a, QStringLiteral("202403"));
    // Each refusal must return "0", give exactly the expected message, keep the message to 60
    // characters and leave the dump unchanged.
    auto refused = [&](const QString &p, const QString &reason) {
        const QString before = dump(a);
        const ProcResult r = cancelClose(a, p);
        QCOMPARE(r.value(QStringLiteral("@IsSuccess")).toString(), QStringLiteral("0"));
        QCOMPARE(r.value(QStringLiteral("@RETURNSTRING")).toString(), reason);
        QVERIFY(reason.size() <= 60);
        QCOMPARE(dump(a), before);
    };
    // The open period is still the first one, which can never be cancelled.
    refused(QStringLiteral("202403"), QStringLiteral("当前会计期间202403是帐套的第一个会计期间，不能取消结帐"));
    QCOMPARE(closePeriod(a, QStringLiteral("202403")), 1);
    // After the closing 202404 is open, so asking to cancel 202403 is refused for naming the wrong
    // period.
    refused(QStringLiteral("202403"), QStringLiteral("会计期间202403不是当前会计期间202404，不能取消结帐"));
    // An untallied bill is enough to keep the period open.
    const QString bill = a.makeBill(QStringLiteral("QR"), {line(G1, S1, H1, 1, 1)}, QString(), QStringLiteral("2024-04-01"));
    refused(QStringLiteral("202404"), QStringLiteral("当前会计期间202404已有单据，不能取消结帐"));
    QCOMPARE(a.tally(QStringLiteral("QR"), bill).flag(), 2);
    // Tallying the bill does not help: a bill of any state in the open period blocks the
    // cancellation.
    refused(QStringLiteral("202404"), QStringLiteral("当前会计期间202404已有单据，不能取消结帐"));
}

void TestPeriod::tallyRacingTheClosing_data()
{
    QTest::addColumn<bool>("tallyFirst");
    QTest::newRow("tally holds the stock first") << true;
    QTest::newRow("closing holds the stock first") << false;
}

// One workstation holds its transaction open while the other calls; the second waits for the
// stock lock and then sees the first one's outcome.
void TestPeriod::tallyRacingTheClosing()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(bool, tallyFirst);
    Account a(engine, setUp());
    startWithInitialStock(a, QStringLiteral("202403"));
    // A receipt of 6 G1 into 01/H1, saved but not tallied.
    const QString bill = a.makeBill(QStringLiteral("QR"), {line(G1, S1, H1, 6, 3)}, QString(), QStringLiteral("2024-03-09"));
    // The bill is saved untallied; the closing refuses untallied bills, so it is tallied on
    // workstation B while A closes.
    Connection b(a.connectionString());
    b.open();
    // Both are set to -1 so a result that never arrives cannot pass as 0 or 2.
    int tallyFlag = -1, closed = -1;
    QString error;
    auto tallyOnB = [&] {
        return Account::callOn(b, QStringLiteral("STORE_Tally"), {{QStringLiteral("@BILLID"), bill},
                                                                 {QStringLiteral("@TABLENAME"), QStringLiteral("STOREQTRKM")}}).flag();
    };
    auto closeOnA = [&] {
        // The closing opens its own connection inside the worker thread, so no connection is used
        // by two threads.
        Connection c(a.connectionString());
        c.open();
        return Account::callOn(c, QStringLiteral("SM_DataToNext"), {{QStringLiteral("@Current_YYYYMM"), QStringLiteral("202403")},
                                                                    {QStringLiteral("@IsSuccess"), 0}})
            .value(QStringLiteral("@IsSuccess")).toInt();
    };
    if (tallyFirst) {
        b.beginTrans();
        tallyFlag = tallyOnB();
        std::thread t([&] {
            // An exception escaping a std::thread would call std::terminate, so it is caught into
            // error and checked on the main thread after join.
            try { closed = closeOnA(); } catch (const std::exception &e) { error = QString::fromUtf8(e.what()); }
        });
        // The pause gives the closing time to reach the stock while B still holds its uncommitted
        // tally.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        b.commit();
        t.join();
        QCOMPARE(error, QString());
        QCOMPARE(tallyFlag, 2);
        QCOMPARE(closed, 1);
        // 10 initial plus the 6 received, carried into 202404.
        QCOMPARE(a.qty(S1, H1, G1), 16.0); // carried into 202404
    } else {
        // A removes the untallied bill and closes in one transaction it keeps open; B's tally of
        // that bill waits for the stock and then finds nothing it may book.
        Connection c(a.connectionString());
        c.open();
        c.beginTrans();
        // Lines are deleted before the header, within the transaction that then closes the period.
        c.execute(QStringLiteral("DELETE FROM STOREQTRKD WHERE BILLID = :B"), {{QStringLiteral("B"), bill}});
        c.execute(QStringLiteral("DELETE FROM STOREQTRKM WHERE BILLID = :B"), {{QStringLiteral("B"), bill}});
        closed = Account::callOn(c, QStringLiteral("SM_DataToNext"), {{QStringLiteral("@Current_YYYYMM"), QStringLiteral("202403")},
                                                                     {QStringLiteral("@IsSuccess"), 0}})
                     .value(QStringLiteral("@IsSuccess")).toInt();
        QCOMPARE(closed, 1);
        // Written by the worker and read only after join, which orders the write before the read.
        ProcResult r;
        std::thread t([&] {
            try {
                Connection other(a.connectionString());
                other.open();
                r = Account::callOn(other, QStringLiteral("STORE_Tally"), {{QStringLiteral("@BILLID"), bill},
                                                                       {QStringLiteral("@TABLENAME"), QStringLiteral("STOREQTRKM")}});
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Committing lets B's waiting tally go on, after the bill and the closing are both in
        // place.
        c.commit();
        t.join();
        QCOMPARE(error, QString());
        QCOMPARE(r.flag(), 0); // never half booked
        QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM DETAILBILLFLOW WHERE BILLTABLE = 'STOREQTRKM'")).toInt(), 0);
        // Only the initial 10 remain, and the journal has no STOREQTRKM rows.
        QCOMPARE(a.qty(S1, H1, G1), 10.0);
    }
}

QTEST_GUILESS_MAIN(TestPeriod)
#include "tst_period.moc"
