// Random tally and untally steps over random bills; afterwards every balance row must equal its
// period's opening plus the journal rows of its key, the cost rows must equal the balance sums,
// and where negative stock is not allowed no quantity may be below zero.
#include "AccountFixture.h"
#include "schema/procedures/Procedures.h"
#include <QHash>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

using namespace sdtest;

class TestStockProperty : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { sdtest::addEngineRows(); }
    void initTestCase() { sd::schema::registerProcedures(); }
    void balancesEqualJournal_data();
    void balancesEqualJournal();
};

namespace {

struct Sums {
    double qty = 0, amt = 0, inQty = 0, outQty = 0;
};

bool near(double a, double b) { return qAbs(a - b) < 0.0005; }

void checkInvariants(Account &a, bool allowNegative, const QString &when)
{
    sd::db::Connection &c = a.db();
    QHash<QString, Sums> expected;
    QSqlQuery q = c.exec(QStringLiteral("SELECT YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT FROM GOODSINIT"));
    while (q.next()) {
        Sums &s = expected[QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join(QLatin1Char('|'))];
        s.qty += q.value(4).toDouble();
        s.amt += q.value(5).toDouble();
    }
    q = c.exec(QStringLiteral("SELECT YYYYMM, STOREID, HUOJIAID, GOODSID, INOUTFLAG, QUANTITY, AMT FROM DETAILBILLFLOW"));
    while (q.next()) {
        Sums &s = expected[QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join(QLatin1Char('|'))];
        const int dir = q.value(4).toInt();
        s.qty += dir * q.value(5).toDouble();
        s.amt += dir * q.value(6).toDouble();
        (dir > 0 ? s.inQty : s.outQty) += q.value(5).toDouble();
    }
    QHash<QString, Sums> costExpected;
    QSet<QString> seen;
    q = c.exec(QStringLiteral("SELECT YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT, INQTY, OUTQTY FROM STOCKBALANCE"));
    while (q.next()) {
        const QString key = QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join(QLatin1Char('|'));
        seen.insert(key);
        const Sums e = expected.value(key);
        const double qty = q.value(4).toDouble(), amt = q.value(5).toDouble();
        QVERIFY2(near(qty, e.qty) && near(amt, e.amt) && near(q.value(6).toDouble(), e.inQty) && near(q.value(7).toDouble(), e.outQty),
                 qPrintable(QStringLiteral("%1: balance %2/%3 in %4 out %5, journal %6/%7 in %8 out %9 (%10)").arg(key).arg(qty).arg(amt)
                                .arg(q.value(6).toDouble()).arg(q.value(7).toDouble()).arg(e.qty).arg(e.amt).arg(e.inQty).arg(e.outQty).arg(when)));
        if (!allowNegative)
            QVERIFY2(qty > -0.00005, qPrintable(QStringLiteral("%1 below zero: %2 (%3)").arg(key).arg(qty).arg(when)));
        for (const QString &store : {q.value(1).toString(), QStringLiteral("0000")}) {
            Sums &s = costExpected[QStringList{q.value(0).toString(), q.value(3).toString(), store}.join(QLatin1Char('|'))];
            s.qty += qty;
            s.amt += amt;
        }
    }
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QVERIFY2(seen.contains(it.key()) || (near(it->qty, 0) && near(it->amt, 0)),
                 qPrintable(QStringLiteral("journal rows without a balance row: %1 (%2)").arg(it.key(), when)));
    q = c.exec(QStringLiteral("SELECT YYYYMM, GOODSID, STOREID, QUANTITY, AMT FROM COSTBALANCE"));
    while (q.next()) {
        const QString key = QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}.join(QLatin1Char('|'));
        const Sums e = costExpected.value(key);
        QVERIFY2(near(q.value(3).toDouble(), e.qty) && near(q.value(4).toDouble(), e.amt),
                 qPrintable(QStringLiteral("cost row %1: %2/%3, balances %4/%5 (%6)").arg(key).arg(q.value(3).toDouble())
                                .arg(q.value(4).toDouble()).arg(e.qty).arg(e.amt).arg(when)));
    }
    // A tallied bill has its journal rows, an untallied one none.
    const int orphans = c.scalar(QStringLiteral(
        "SELECT count(*) FROM DETAILBILLFLOW F WHERE NOT EXISTS (SELECT 1 FROM VIEWBILL V WHERE V.BILLID = F.BILLID "
        "AND V.BILLTABLE = F.BILLTABLE AND V.FLAGPOST = 1)")).toInt();
    QCOMPARE(orphans, 0);
}

} // namespace

void TestStockProperty::balancesEqualJournal_data()
{
    QTest::addColumn<bool>("perStore");
    QTest::addColumn<bool>("allowNegative");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("per store, negative allowed") << true << true << 11u;
    QTest::newRow("all stores, negative refused") << false << false << 23u;
}

void TestStockProperty::balancesEqualJournal()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(bool, perStore);
    QFETCH(bool, allowNegative);
    QFETCH(quint32, seed);
    Account::Options o;
    o.perStore = perStore;
    o.allowNegative = allowNegative;
    Account a(engine, o);
    const QStringList stores{QStringLiteral("01"), QStringLiteral("02")};
    const QStringList shelves{QStringLiteral("H1"), QStringLiteral("H2")};
    const QStringList goods{QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")};
    for (const QString &s : stores)
        a.addStore(s);
    for (const QString &h : shelves)
        a.addShelf(h);
    for (const QString &g : goods)
        a.addGoods(g, QStringLiteral("货品") + g);

    QRandomGenerator rng(seed);
    auto pick = [&](const QStringList &l) { return l.at(int(rng.bounded(quint32(l.size())))); };
    auto quantity = [&] { return double(1 + rng.bounded(40u)) / 4.0; };           // 0.25 .. 10
    auto price = [&] { return double(1 + rng.bounded(3000u)) / 300.0; };         // thirds and worse
    struct Bill { QString type, id; bool tallied = false; };
    QList<Bill> bills;
    const QStringList types{QStringLiteral("QR"), QStringLiteral("QR"), QStringLiteral("QC"), QStringLiteral("QC"),
                            QStringLiteral("DB"), QStringLiteral("PD")};
    const int steps = 300;
    int done[3] = {0, 0, 0};
    for (int step = 0; step < steps; ++step) {
        const quint32 action = rng.bounded(100u);
        if (action < 55 || bills.isEmpty()) {
            Bill b;
            b.type = pick(types);
            QList<BillLine> lines;
            const int n = 1 + int(rng.bounded(4u));
            for (int i = 0; i < n; ++i) {
                BillLine l;
                l.goods = pick(goods);
                l.store = pick(stores);
                l.shelf = pick(shelves);
                l.qty = quantity();
                if (b.type == QLatin1String("QR"))
                    l.price = price();
                else if (b.type == QLatin1String("PD"))
                    l.price = quantity(); // the book quantity
                if (b.type == QLatin1String("DB")) {
                    l.inStore = pick(stores);
                    l.inShelf = pick(shelves);
                }
                lines << l;
            }
            b.id = a.makeBill(b.type, lines);
            const int flag = a.tally(b.type, b.id).flag();
            QVERIFY(flag == 0 || flag == 2);
            b.tallied = flag == 2;
            ++done[flag == 2 ? 0 : 2];
            bills << b;
        } else {
            Bill &b = bills[int(rng.bounded(quint32(bills.size())))];
            const int flag = b.tallied ? a.untally(b.type, b.id).flag() : a.tally(b.type, b.id).flag();
            QVERIFY(flag == 0 || flag == 2);
            if (flag == 2) {
                b.tallied = !b.tallied;
                ++done[1];
            }
        }
        if (step % 100 == 99) {
            checkInvariants(a, allowNegative, QStringLiteral("step %1").arg(step + 1));
            if (QTest::currentTestFailed())
                return;
        }
    }
    qInfo("tallied %d new bills, %d later tally/untally steps, %d refusals", done[0], done[1], done[2]);
    // Untally everything still tallied, newest first: every quantity returns to zero.
    for (int i = int(bills.size()) - 1; i >= 0; --i)
        if (bills.at(i).tallied && a.untally(bills.at(i).type, bills.at(i).id).flag() == 2)
            bills[i].tallied = false;
    checkInvariants(a, allowNegative, QStringLiteral("after untallying"));
    if (allowNegative)
        QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM STOCKBALANCE WHERE QUANTITY <> 0 OR AMT <> 0")).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestStockProperty)
#include "tst_stockproperty.moc"
