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

// Every test function runs once for each engine row that addEngineRows adds, and initTestCase
// registers the procedures before any row runs.
class TestStockProperty : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { sdtest::addEngineRows(); }
    void initTestCase() { sd::schema::registerProcedures(); }
    void balancesEqualJournal_data();
    void balancesEqualJournal();
};


// A fixed seed on each row makes both engines replay the same sequence of bills and steps. That
// makes a failure reproducible for that row.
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
    // bounded(40) gives 0 to 39, so quantities step in quarters; 1 gives 0.25 and 40 gives 10.
    auto quantity = [&] { return double(1 + rng.bounded(40u)) / 4.0; };           // 0.25 .. 10
    // The smallest price is 1/300, so line amounts rarely come out to whole cents and rounding is
    // exercised.
    auto price = [&] { return double(1 + rng.bounded(3000u)) / 300.0; };         // thirds and worse
    struct Bill { QString type, id; bool tallied = false; };
    QList<Bill> bills;
    // QR and QC appear twice, so each is picked with chance 1/3 and DB and PD each with 1/6.
    const QStringList types{QStringLiteral("QR"), QStringLiteral("QR"), QStringLiteral("QC"), QStringLiteral("QC"),
                            QStringLiteral("DB"), QStringLiteral("PD")};
    const int steps = 300;
    // done[0] counts new bills that tallied, done[1] later toggles that succeeded, and done[2] new
    // bills that were refused.
    int done[3] = {0, 0, 0};
    for (int step = 0; step < steps; ++step) {
        const quint32 action = rng.bounded(100u);
        // A new bill is made on 55 of every 100 actions, and always while the list is empty,
        // because the other branch indexes into bills.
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
                l.quantity = quantity();
                if (b.type == QLatin1String("QR"))
                    l.price = price();
                else if (b.type == QLatin1String("PD"))
                    l.price = quantity(); // the book quantity
                // Transfer lines get a random destination store and shelf, which can equal the
                // source.
                if (b.type == QLatin1String("DB")) {
                    l.inStore = pick(stores);
                    l.inShelf = pick(shelves);
                }
                lines << l;
            }
            b.id = a.makeBill(b.type, lines);
            const int flag = a.tally(b.type, b.id).flag();
            // Flag 2 means the step took effect and 0 means it was refused; any other value fails
            // the test.
            QVERIFY(flag == 0 || flag == 2);
            b.tallied = flag == 2;
            // A refused bill is still kept, untallied, so a later step can try to tally it again.
            ++done[flag == 2 ? 0 : 2];
            bills << b;
        } else {
            Bill &b = bills[int(rng.bounded(quint32(bills.size())))];
            // A tallied bill is untallied and an untallied one is tallied; its state flips only
            // when the call returns 2.
            const int flag = b.tallied ? a.untally(b.type, b.id).flag() : a.tally(b.type, b.id).flag();
            QVERIFY(flag == 0 || flag == 2);
            if (flag == 2) {
                b.tallied = !b.tallied;
                ++done[1];
            }
        }
        // The check runs after steps 100, 200 and 300. Returning on the first failure keeps later
        // steps from piling up errors.
        if (step % 100 == 99) {
            checkBalancesEqualJournal(a, allowNegative, QStringLiteral("step %1").arg(step + 1));
            if (QTest::currentTestFailed())
                return;
        }
    }
    qInfo("tallied %d new bills, %d later tally/untally steps, %d refusals", done[0], done[1], done[2]);
    // Untally everything still tallied, newest first: every quantity returns to zero.
    for (int i = int(bills.size()) - 1; i >= 0; --i)
        if (bills.at(i).tallied && a.untally(bills.at(i).type, bills.at(i).id).flag() == 2)
            bills[i].tallied = false;
    checkBalancesEqualJournal(a, allowNegative, QStringLiteral("after untallying"));
    // The check for all zeros runs only when negative stock is allowed. When it is refused, an
    // untally can itself be refused, so stock may stay behind.
    if (allowNegative)
        QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM STOCKBALANCE WHERE QUANTITY <> 0 OR AMT <> 0")).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestStockProperty)
#include "tst_stockproperty.moc"
