// Cost recalculation of the open period, each costing method on a small case worked by hand,
// per store and over all stores, on both engines.
#include "AccountFixture.h"
#include "schema/procedures/Procedures.h"
#include <QSqlQuery>
#include <QTest>

using namespace sdtest;

namespace {

const QString S1 = QStringLiteral("01"), S2 = QStringLiteral("02"), H1 = QStringLiteral("H1"), G = QStringLiteral("G1");

BillLine line(const QString &store, double qty, double price = 0, const QString &inStore = QString())
{
    BillLine l;
    l.goods = G;
    l.store = store;
    l.shelf = H1;
    l.quantity = qty;
    l.price = price;
    l.inStore = inStore;
    l.inShelf = inStore.isEmpty() ? QString() : H1;
    return l;
}

Account::Options options(bool perStore)
{
    Account::Options o;
    o.perStore = perStore;
    return o;
}

void masterData(Account &a, int costing)
{
    a.addStore(S1);
    a.addStore(S2);
    a.addShelf(H1);
    a.addGoods(G, QStringLiteral("螺丝钉"), QString(), costing);
}

QString bill(Account &a, const QString &type, const QList<BillLine> &lines, const QString &batch = QString())
{
    const QString id = a.makeBill(type, lines);
    if (!batch.isEmpty())
        a.db().execute(QStringLiteral("UPDATE %1 SET BATCHCODE = :C WHERE BILLID = :B").arg(Account::linesOf(type)),
                       {{QStringLiteral("C"), batch}, {QStringLiteral("B"), id}});
    if (a.tally(type, id).flag() != 2)
        qWarning("tally of %s refused", qPrintable(type));
    return id;
}

int recalculate(Account &a, const QString &period = QStringLiteral("202401"))
{
    return a.call(QStringLiteral("STORE_Calculate_Aprice;1"), {{QStringLiteral("@Curr_YYYYMM"), period}}).flag();
}

double linePrice(Account &a, const QString &type, const QString &billId)
{
    return a.db().scalar(QStringLiteral("SELECT APRICE FROM %1 WHERE BILLID = :B").arg(Account::linesOf(type)),
                         {{QStringLiteral("B"), billId}}).toDouble();
}

double goodsPrice(Account &a)
{
    return a.db().scalar(QStringLiteral("SELECT APRICE FROM GOODS WHERE GOODSID = :G"), {{QStringLiteral("G"), G}}).toDouble();
}

// The journal, the balances and the cost rows of the open period tell the same story.
void checkBooks(Account &a)
{
    sd::db::Connection &c = a.db();
    const QString p = c.scalar(QStringLiteral("SELECT optionvalue FROM ACCOPTIONS WHERE optionname = 'YYYYMM'")).toString();
    const QVariantMap pp{{QStringLiteral("P"), p}};
    const double journal = c.scalar(QStringLiteral("SELECT SUM(INOUTFLAG * AMT) FROM DETAILBILLFLOW WHERE YYYYMM = :P"), pp).toDouble()
                           + c.scalar(QStringLiteral("SELECT COALESCE(SUM(AMT - INAMT + OUTAMT), 0) FROM STOCKBALANCE WHERE YYYYMM = :P"), pp).toDouble();
    QVERIFY(qAbs(c.scalar(QStringLiteral("SELECT SUM(AMT) FROM STOCKBALANCE WHERE YYYYMM = :P"), pp).toDouble() - journal) < 0.0005);
    QVERIFY(qAbs(c.scalar(QStringLiteral("SELECT SUM(AMT) FROM COSTBALANCE WHERE YYYYMM = :P AND STOREID = '0000'"), pp).toDouble() - journal) < 0.0005);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM DETAILBILLFLOW F JOIN STORECKDBD D ON D.ITEMNO = F.ITEMNO "
                                     "WHERE F.BILLTABLE = 'STORECKDBM' AND YYYYMM = :P AND ABS(F.PRICE - D.APRICE) > 0.00001"), pp).toInt(), 0);
}

} // namespace

class TestCosting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { sdtest::addEngineRows(); }
    void initTestCase() { sd::schema::registerProcedures(); }
    void refusals();
    void movingAverage_data();
    void movingAverage();
    void rewritesWhatDiffersFromTheReplay_data();
    void rewritesWhatDiffersFromTheReplay();
    void monthlyAverage_data();
    void monthlyAverage();
    void monthlyAverageLeavesNoAmountBehind();
    void specificIdentification();
    void batchIssueLeavesTheAverageAtWhatRemains_data();
    void batchIssueLeavesTheAverageAtWhatRemains();
};

void TestCosting::refusals()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    masterData(a, 1);
    bill(a, QStringLiteral("QR"), {line(S1, 2, 3)});
    const QString before = a.fingerprint();
    QCOMPARE(recalculate(a, QStringLiteral("202312")), 0);
    a.db().execute(QStringLiteral("UPDATE ACCINFO SET STATUS = 0"));
    QCOMPARE(recalculate(a), 0);
    QCOMPARE(a.fingerprint(), before);
}

void TestCosting::movingAverage_data()
{
    QTest::addColumn<bool>("perStore");
    QTest::newRow("per store") << true;
    QTest::newRow("all stores") << false;
}

// In 10 @ 10, in 10 @ 20 (avg 15), out 5 at 15, then the second receipt is untallied: the
// outbound bill keeps 15 until the recalculation replays it at 10. The transfer and the
// stocktaking gain that followed take the replayed average too.
void TestCosting::movingAverage()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(bool, perStore);
    Account a(engine, options(perStore));
    masterData(a, 1);
    bill(a, QStringLiteral("QR"), {line(S1, 10, 10)});
    const QString second = bill(a, QStringLiteral("QR"), {line(S1, 10, 20)});
    const QString out = bill(a, QStringLiteral("QC"), {line(S1, 5)});
    QCOMPARE(linePrice(a, QStringLiteral("QC"), out), 15.0);
    QCOMPARE(a.untally(QStringLiteral("QR"), second).flag(), 2);
    const QString move = bill(a, QStringLiteral("DB"), {line(S1, 2, 0, S2)});
    const QString count = a.makeBill(QStringLiteral("PD"), {line(S2, 3, 2)});
    QCOMPARE(a.tally(QStringLiteral("PD"), count).flag(), 2);

    QCOMPARE(recalculate(a), 2);
    QCOMPARE(linePrice(a, QStringLiteral("QC"), out), 10.0);
    QCOMPARE(linePrice(a, QStringLiteral("DB"), move), 10.0);
    QCOMPARE(linePrice(a, QStringLiteral("PD"), count), 10.0);
    QCOMPARE(a.qty(S1, H1, G), 3.0);
    QCOMPARE(a.amount(S1, H1, G), 30.0);
    QCOMPARE(a.amount(S2, H1, G), 30.0);
    QCOMPARE(goodsPrice(a), 10.0);
    checkBooks(a);
    // Again: nothing changes.
    const QString once = a.fingerprint();
    QCOMPARE(recalculate(a), 2);
    QCOMPARE(a.fingerprint(), once);

    // Next period: tallied in order, the books are already what a replay from the opening gives.
    a.db().execute(QStringLiteral("DELETE FROM STOREQTRKD WHERE BILLID = :B"), {{QStringLiteral("B"), second}});
    a.db().execute(QStringLiteral("DELETE FROM STOREQTRKM WHERE BILLID = :B"), {{QStringLiteral("B"), second}});
    QCOMPARE(a.call(QStringLiteral("SM_DataToNext"), {{QStringLiteral("@Current_YYYYMM"), QStringLiteral("202401")}})
                 .value(QStringLiteral("@IsSuccess")).toInt(), 1);
    bill(a, QStringLiteral("QR"), {line(S1, 5, 16)});
    bill(a, QStringLiteral("QC"), {line(S1, 1), line(S2, 4)});
    bill(a, QStringLiteral("DB"), {line(S2, 2, 0, S1)});
    const QString tallied = a.fingerprint();
    QCOMPARE(recalculate(a, QStringLiteral("202402")), 2);
    QCOMPARE(a.fingerprint(), tallied);
    checkBooks(a);
}

void TestCosting::rewritesWhatDiffersFromTheReplay_data()
{
    QTest::addColumn<bool>("perStore");
    QTest::newRow("per store") << true;
    QTest::newRow("all stores") << false;
}

// Issue costs disturbed everywhere they are kept (journal, issue lines, the balances' amounts
// and issues, the cost rows, the goods' average; each opening left as it was): the
// recalculation compares what it replays with what is stored and puts back every value, and a
// second run writes nothing new.
void TestCosting::rewritesWhatDiffersFromTheReplay()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(bool, perStore);
    Account a(engine, options(perStore));
    masterData(a, 1);
    bill(a, QStringLiteral("QR"), {line(S1, 10, 10), line(S2, 5, 12)});
    bill(a, QStringLiteral("QC"), {line(S1, 4)});
    bill(a, QStringLiteral("DB"), {line(S1, 2, 0, S2)});
    bill(a, QStringLiteral("QR"), {line(S1, 3, 13.5)});
    bill(a, QStringLiteral("QC"), {line(S2, 3), line(S1, 1)});
    const QString tallied = a.fingerprint(true);
    for (const char *sql : {"UPDATE DETAILBILLFLOW SET PRICE = PRICE + 1, AMT = AMT + 1 WHERE YYYYMM = :P AND INOUTFLAG < 0",
                            "UPDATE STOREQTCKD SET APRICE = APRICE + 1", "UPDATE STORECKDBD SET APRICE = APRICE + 1",
                            "UPDATE STOCKBALANCE SET AMT = AMT - 1, OUTAMT = OUTAMT + 1 WHERE YYYYMM = :P AND OUTQTY > 0",
                            "UPDATE COSTBALANCE SET AMT = AMT - 1, APRICE = APRICE + 1 WHERE YYYYMM = :P",
                            "UPDATE GOODS SET APRICE = APRICE + 1"})
        a.db().execute(QString::fromLatin1(sql), QString::fromLatin1(sql).contains(QLatin1String(":P"))
                                                     ? QVariantMap{{QStringLiteral("P"), QStringLiteral("202401")}}
                                                     : QVariantMap());
    QVERIFY(a.fingerprint(true) != tallied);
    QCOMPARE(recalculate(a), 2);
    QCOMPARE(a.fingerprint(true), tallied);
    checkBooks(a);
    QCOMPARE(recalculate(a), 2);
    QCOMPARE(a.fingerprint(true), tallied);
}

void TestCosting::monthlyAverage_data()
{
    QTest::addColumn<bool>("perStore");
    QTest::addColumn<double>("u01");
    QTest::addColumn<double>("u02");
    // Store 01: in 10 @ 10 and 10 @ 13: (100 + 130) / 20 = 11.5. Store 02: in 5 @ 20 plus 2
    // transferred from 01 at 11.5: (100 + 23) / 7. All stores: (100 + 130 + 100) / 25 = 13.2.
    QTest::newRow("per store") << true << 11.5 << 123.0 / 7.0;
    QTest::newRow("all stores") << false << 13.2 << 13.2;
}

void TestCosting::monthlyAverage()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(bool, perStore);
    QFETCH(double, u01);
    QFETCH(double, u02);
    Account a(engine, options(perStore));
    masterData(a, 3);
    bill(a, QStringLiteral("QR"), {line(S1, 10, 10)});
    const QString out1 = bill(a, QStringLiteral("QC"), {line(S1, 4)});
    bill(a, QStringLiteral("QR"), {line(S1, 10, 13), line(S2, 5, 20)});
    const QString out2 = bill(a, QStringLiteral("QC"), {line(S1, 6)});
    const QString move = bill(a, QStringLiteral("DB"), {line(S1, 2, 0, S2)});
    const QString out3 = bill(a, QStringLiteral("QC"), {line(S2, 3)});

    QCOMPARE(recalculate(a), 2);
    QVERIFY(qAbs(linePrice(a, QStringLiteral("QC"), out1) - u01) < 1e-9);
    QVERIFY(qAbs(linePrice(a, QStringLiteral("QC"), out2) - u01) < 1e-9);
    QVERIFY(qAbs(linePrice(a, QStringLiteral("DB"), move) - u01) < 1e-9);
    QVERIFY(qAbs(linePrice(a, QStringLiteral("QC"), out3) - u02) < 1e-9);
    // 01 keeps 8 units: 230 less 12 issued at its cost; 02 keeps 4: 100 + 2 in less 3 out.
    QVERIFY(qAbs(a.amount(S1, H1, G) - (230 - 12 * u01)) < 0.00005);
    QVERIFY(qAbs(a.amount(S2, H1, G) - (100 + std::round(2 * u01 * 10000) / 10000 - std::round(3 * u02 * 10000) / 10000)) < 0.00005);
    QVERIFY(qAbs(goodsPrice(a) - (a.amount(S1, H1, G) + a.amount(S2, H1, G)) / 12.0) < 1e-6);
    checkBooks(a);
    const QString once = a.fingerprint();
    QCOMPARE(recalculate(a), 2);
    QCOMPARE(a.fingerprint(), once);
}

// In 1 @ 10 and 2 @ 10.5: a unit cost of 31 / 3. Three issues of one unit at 10.3333 would leave
// 0.0001 behind no stock; the last one takes what is left.
void TestCosting::monthlyAverageLeavesNoAmountBehind()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    masterData(a, 3);
    bill(a, QStringLiteral("QR"), {line(S1, 1, 10), line(S1, 2, 10.5)});
    for (int i = 0; i < 3; ++i)
        bill(a, QStringLiteral("QC"), {line(S1, 1)});
    QCOMPARE(recalculate(a), 2);
    QCOMPARE(a.qty(S1, H1, G), 0.0);
    QCOMPARE(a.amount(S1, H1, G), 0.0);
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT MAX(AMT) FROM DETAILBILLFLOW WHERE INOUTFLAG < 0")).toDouble(), 10.3334);
    checkBooks(a);
}

// Batch A in at 10, batch B in at 20 (moving average 15). An issue of batch B costs 20; one
// without a batch and one of a batch never received cost the moving average.
void TestCosting::specificIdentification()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    masterData(a, 2);
    bill(a, QStringLiteral("QR"), {line(S1, 10, 10)}, QStringLiteral("A"));
    bill(a, QStringLiteral("QR"), {line(S1, 10, 20)}, QStringLiteral("B"));
    const QString batchB = bill(a, QStringLiteral("QC"), {line(S1, 4)}, QStringLiteral("B"));
    const QString none = bill(a, QStringLiteral("QC"), {line(S1, 2)});
    const QString unknown = bill(a, QStringLiteral("QC"), {line(S1, 1)}, QStringLiteral("Z"));
    QCOMPARE(linePrice(a, QStringLiteral("QC"), batchB), 15.0);
    QCOMPARE(recalculate(a), 2);
    QCOMPARE(linePrice(a, QStringLiteral("QC"), batchB), 20.0);
    QCOMPARE(linePrice(a, QStringLiteral("QC"), none), 15.0);
    QCOMPARE(linePrice(a, QStringLiteral("QC"), unknown), 15.0);
    QCOMPARE(a.qty(S1, H1, G), 13.0);
    QCOMPARE(a.amount(S1, H1, G), 300.0 - 80.0 - 30.0 - 15.0);
    checkBooks(a);
    const QString once = a.fingerprint();
    QCOMPARE(recalculate(a), 2);
    QCOMPARE(a.fingerprint(), once);
}

void TestCosting::batchIssueLeavesTheAverageAtWhatRemains_data()
{
    QTest::addColumn<bool>("perStore");
    QTest::newRow("per store") << true;
    QTest::newRow("all stores") << false;
}

// Batch A in at 5, batch B in at 9: 20 units at an average of 7. Ten units of batch A go out,
// tallied at 7; the recalculation prices them at 5, so the 10 left are worth 90: the average of
// both costing levels, and the price the next issue takes, is 9.
void TestCosting::batchIssueLeavesTheAverageAtWhatRemains()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(bool, perStore);
    Account a(engine, options(perStore));
    masterData(a, 2);
    bill(a, QStringLiteral("QR"), {line(S1, 10, 5)}, QStringLiteral("A"));
    bill(a, QStringLiteral("QR"), {line(S1, 10, 9)}, QStringLiteral("B"));
    const QString out = bill(a, QStringLiteral("QC"), {line(S1, 10)}, QStringLiteral("A"));
    QCOMPARE(linePrice(a, QStringLiteral("QC"), out), 7.0);
    QCOMPARE(recalculate(a), 2);
    QCOMPARE(linePrice(a, QStringLiteral("QC"), out), 5.0);
    QCOMPARE(a.amount(S1, H1, G), 90.0);
    auto price = [&](const QString &store) {
        return a.call(QStringLiteral("GET_EPRICE"), {{QStringLiteral("@GOODSID"), G}, {QStringLiteral("@STOREID"), store}})
            .value(QStringLiteral("@EPRICE")).toDouble();
    };
    QCOMPARE(price(S1), 9.0);
    QCOMPARE(price(QStringLiteral("0000")), 9.0);
    QCOMPARE(goodsPrice(a), 9.0);
    checkBooks(a);
    const QString once = a.fingerprint();
    QCOMPARE(recalculate(a), 2);
    QCOMPARE(a.fingerprint(), once);
    // The next issue without a batch takes the average of what remains.
    const QString next = bill(a, QStringLiteral("QC"), {line(S1, 2)});
    QCOMPARE(linePrice(a, QStringLiteral("QC"), next), 9.0);
}

QTEST_GUILESS_MAIN(TestCosting)
#include "tst_costing.moc"
