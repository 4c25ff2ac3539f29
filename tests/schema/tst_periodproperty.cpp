// Random tallies and untallies with month-end closings, cancellations and cost recalculations at
// random points, from an account set started with initial stock. After every period step and
// every few bills: each balance row's receipts and issues are the journal rows of its key and
// period, each period's opening (the balance without them) equals the previous period's closing,
// the cost rows equal the balance sums, no period beyond the open one has rows, and where
// negative stock is not allowed no quantity is below zero.
#include "AccountFixture.h"
#include "schema/procedures/Procedures.h"
#include <QHash>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

using namespace sdtest;

class TestPeriodProperty : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { sdtest::addEngineRows(); }
    void initTestCase() { sd::schema::registerProcedures(); }
    void balancesEqualJournal_data();
    void balancesEqualJournal();
};

namespace {

// Joins the given columns with '|' into the same kind of key checkBalancesEqualJournal uses,
// period first.
QString key(const QSqlQuery &q, std::initializer_list<int> columns)
{
    QStringList parts;
    for (int c : columns)
        parts << q.value(c).toString();
    return parts.join(QLatin1Char('|'));
}

// Expects six-character YYYYMM: "202412" gives "202501" and "202403" gives "202404", with the
// month zero-padded.
QString nextPeriod(const QString &p)
{
    const int y = p.left(4).toInt(), m = p.mid(4).toInt();
    return m == 12 ? QString::number(y + 1) + QStringLiteral("01") : QStringLiteral("%1%2").arg(y).arg(m + 1, 2, 10, QLatin1Char('0'));
}

// The stock-table invariants, and those of the periods: no balance beyond the open period, and
// each opening equal to the previous period's closing.
void checkInvariants(Account &a, bool allowNegative, const QString &open, const QString &when)
{
    sd::db::Connection &c = a.db();
    // The returned sums are keyed with the period first; if that check already failed, the period
    // checks below are skipped so one fault is not reported many times.
    const QHash<QString, StockSums> balances = checkBalancesEqualJournal(a, allowNegative, when);
    if (QTest::currentTestFailed())
        return;
    // Plain string comparison is enough because every period has the same six-digit form.
    for (auto it = balances.constBegin(); it != balances.constEnd(); ++it)
        QVERIFY2(it.key().section(QLatin1Char('|'), 0, 0) <= open,
                 qPrintable(QStringLiteral("%1 beyond the open period %2 (%3)").arg(it.key(), open, when)));
    // Each opening (a balance row without the period's receipts and issues) is the previous
    // period's closing; month-end keeps no other copy of it.
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM GOODSINIT")).toInt(), 0);
    // A row's opening is its balance with the period's receipts taken off and issues added back.
    QSqlQuery q = c.exec(QStringLiteral("SELECT YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY - INQTY + OUTQTY, AMT - INAMT + OUTAMT "
                                        "FROM STOCKBALANCE"));
    QHash<QString, StockSums> openings;
    while (q.next())
        openings.insert(key(q, {0, 1, 2, 3}), {q.value(4).toDouble(), q.value(5).toDouble()});
    for (auto it = balances.constBegin(); it != balances.constEnd(); ++it) {
        const QString period = it.key().section(QLatin1Char('|'), 0, 0);
        // Keys with period "000000" are skipped, as is the open period, which has no later period
        // to compare with yet.
        if (period == QLatin1String("000000") || period >= open)
            continue;
        // Same store, shelf and goods key in the following period, e.g. "202411|01|H1|G1" looks up
        // "202412|01|H1|G1".
        const QString next = nextPeriod(period) + QLatin1Char('|') + it.key().section(QLatin1Char('|'), 1);
        const StockSums o = openings.value(next);
        // Differences under 0.0005, half a unit in the fourth decimal, are accepted.
        QVERIFY2(qAbs(o.qty - it->qty) < 0.0005 && qAbs(o.amt - it->amt) < 0.0005,
                 qPrintable(QStringLiteral("opening %1: %2/%3, closing %4/%5 (%6)").arg(next).arg(o.qty).arg(o.amt)
                                .arg(it->qty).arg(it->amt).arg(when)));
    }
}

} // namespace

void TestPeriodProperty::balancesEqualJournal_data()
{
    QTest::addColumn<bool>("perStore");
    QTest::addColumn<bool>("allowNegative");
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make every run replay the same sequence of actions.
    QTest::newRow("per store, negative allowed") << true << true << 7u;
    QTest::newRow("all stores, negative refused") << false << false << 19u;
}

void TestPeriodProperty::balancesEqualJournal()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(bool, perStore);
    QFETCH(bool, allowNegative);
    QFETCH(quint32, seed);
    Account::Options o;
    o.perStore = perStore;
    o.allowNegative = allowNegative;
    o.started = false;
    o.period = QStringLiteral("199912");
    Account a(engine, o);
    const QStringList stores{QStringLiteral("01"), QStringLiteral("02")};
    const QStringList shelves{QStringLiteral("H1"), QStringLiteral("H2")};
    const QStringList goods{QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")};
    for (const QString &s : stores)
        a.addStore(s);
    for (const QString &h : shelves)
        a.addShelf(h);
    for (int i = 0; i < goods.size(); ++i)
        a.addGoods(goods.at(i), QStringLiteral("货品") + goods.at(i), QString(), i + 1); // every costing method

    QRandomGenerator rng(seed);
    auto pick = [&](const QStringList &l) { return l.at(int(rng.bounded(quint32(l.size())))); };
    // bounded(40) gives 0 to 39, so quantities run from 0.25 to 10 in steps of 0.25.
    auto quantity = [&] { return double(1 + rng.bounded(40u)) / 4.0; };
    // Prices run from 1/300 to 10, so averages rarely come out even.
    auto price = [&] { return double(1 + rng.bounded(3000u)) / 300.0; };
    auto makeLines = [&](const QString &type) {
        QList<BillLine> lines;
        const int n = 1 + int(rng.bounded(3u));
        for (int i = 0; i < n; ++i) {
            BillLine l;
            l.goods = pick(goods);
            l.store = pick(stores);
            l.shelf = pick(shelves);
            l.quantity = quantity();
            // Only QR and CS lines get a price; PD lines get a second random quantity there, and
            // QC and DB lines get none.
            if (type == QLatin1String("QR") || type == QLatin1String("CS"))
                l.price = price();
            else if (type == QLatin1String("PD"))
                l.price = quantity();
            if (type == QLatin1String("DB")) {
                // A transfer's target is picked on its own and may equal its source.
                l.inStore = pick(stores);
                l.inShelf = pick(shelves);
            }
            lines << l;
        }
        return lines;
    };
    // Three random initial-stock bills, dated in the set-up period 199912 and booked before the
    // start.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(a.tally(QStringLiteral("CS"), a.makeBill(QStringLiteral("CS"), makeLines(QStringLiteral("CS")), QString(),
                                                          QStringLiteral("1999-12-12"))).flag(), 2);
    QString open = QStringLiteral("202411");
    const QString first = open;
    QCOMPARE(a.call(QStringLiteral("SM_Data_START"), {{QStringLiteral("@START_YYYYMM"), open},
                                                      {QStringLiteral("@START_YYYYMMDD"), QStringLiteral("2024-11-01")}})
                 .value(QStringLiteral("@IsSuccess")).toInt(), 1);
    checkInvariants(a, allowNegative, open, QStringLiteral("start"));

    // The test's own record of each bill's type, id, period and whether it is booked, used to
    // predict what the procedures must do.
    struct Bill { QString type, id, period; bool tallied = false; };
    QList<Bill> bills;
    // QR and QC are listed twice, so each is picked twice as often as DB or PD.
    const QStringList types{QStringLiteral("QR"), QStringLiteral("QR"), QStringLiteral("QC"), QStringLiteral("QC"),
                            QStringLiteral("DB"), QStringLiteral("PD")};
    int closings = 0, cancellations = 0, recalculations = 0;
    for (int step = 0; step < 300; ++step) {
        // 0–49 makes a bill, 50–67 toggles one, 68–79 closes, 80–87 cancels and 88–99
        // recalculates; with no bills yet, 50–67 falls through to the closing.
        const quint32 action = rng.bounded(100u);
        const QString when = QStringLiteral("step %1 in %2").arg(step).arg(open);
        // Indices of the bills saved in the open period, taken before the action changes anything.
        QList<int> ofOpen;
        for (int i = 0; i < bills.size(); ++i)
            if (bills.at(i).period == open)
                ofOpen << i;
        if (action < 50) {
            Bill b{pick(types), QString(), open};
            // Dated on the 15th of the open month: "202411" gives "2024-11-15".
            b.id = a.makeBill(b.type, makeLines(b.type), open, QStringLiteral("%1-%2-15").arg(open.left(4), open.mid(4)));
            const int flag = a.tally(b.type, b.id).flag();
            // A refused tally, flag 0, is allowed; the bill is kept as untallied.
            QVERIFY(flag == 0 || flag == 2);
            b.tallied = flag == 2;
            bills << b;
        } else if (action < 68 && !bills.isEmpty()) {
            Bill &b = bills[int(rng.bounded(quint32(bills.size())))];
            // A fingerprint is only needed for bills of closed periods, whose toggle must change
            // nothing.
            const QString before = b.period == open ? QString() : a.fingerprint();
            const int flag = b.tallied ? a.untally(b.type, b.id).flag() : a.tally(b.type, b.id).flag();
            if (b.period != open) {
                QVERIFY2(flag != 2, qPrintable(when)); // bills of closed periods stay as they are
                QCOMPARE(a.fingerprint(), before);
            } else if (flag == 2) {
                b.tallied = !b.tallied;
            }
        } else if (action < 80) {
            // Untallied bills block the closing; half the time they are deleted first.
            bool untallied = false;
            for (int i : ofOpen)
                untallied = untallied || !bills.at(i).tallied;
            if (untallied && rng.bounded(2u)) {
                // Going backwards through the ascending indices keeps removeAt from shifting the
                // entries still to be visited.
                for (int i = int(ofOpen.size()) - 1; i >= 0; --i) {
                    const Bill b = bills.at(ofOpen.at(i));
                    if (b.tallied)
                        continue;
                    a.db().execute(QStringLiteral("DELETE FROM %1 WHERE BILLID = :B").arg(Account::linesOf(b.type)), {{QStringLiteral("B"), b.id}});
                    a.db().execute(QStringLiteral("DELETE FROM %1 WHERE BILLID = :B").arg(Account::headerOf(b.type)), {{QStringLiteral("B"), b.id}});
                    bills.removeAt(ofOpen.at(i));
                }
                // Only untallied bills were deleted, so nothing is left to block the closing.
                untallied = false;
            }
            const QString before = a.fingerprint();
            const int ok = a.call(QStringLiteral("SM_DataToNext"), {{QStringLiteral("@Current_YYYYMM"), open}}).value(QStringLiteral("@IsSuccess")).toInt();
            // The closing must succeed exactly when no untallied bill is left in the open period.
            QCOMPARE(ok, untallied ? 0 : 1);
            if (ok) {
                ++closings;
                // Now and then the closing is cancelled at once: everything is as it was.
                if (rng.bounded(3u) == 0) {
                    // After a closing, the open period is the next one, so that is the period
                    // handed to the cancellation.
                    QCOMPARE(a.call(QStringLiteral("SM_DataToNextDel"), {{QStringLiteral("@Current_YYYYMM"), nextPeriod(open)}})
                                 .value(QStringLiteral("@IsSuccess")).toString(), QStringLiteral("1"));
                    // The fingerprint must match the one taken before the closing.
                    QCOMPARE(a.fingerprint(), before);
                    ++cancellations;
                } else {
                    open = nextPeriod(open);
                }
            }
            checkInvariants(a, allowNegative, open, QStringLiteral("after closing, ") + when);
        } else if (action < 88) {
            const ProcResult r = a.call(QStringLiteral("SM_DataToNextDel"), {{QStringLiteral("@Current_YYYYMM"), open}});
            // Cancelling needs an open period with no bills of any state, and it must not be the
            // first period.
            const bool expected = ofOpen.isEmpty() && open != first;
            QCOMPARE(r.value(QStringLiteral("@IsSuccess")).toString(), expected ? QStringLiteral("1") : QStringLiteral("0"));
            if (expected) {
                const int y = open.left(4).toInt(), m = open.mid(4).toInt();
                // Steps the tracked period back one month: "202501" gives "202412".
                open = m == 1 ? QString::number(y - 1) + QStringLiteral("12") : QStringLiteral("%1%2").arg(y).arg(m - 1, 2, 10, QLatin1Char('0'));
                ++cancellations;
            }
            checkInvariants(a, allowNegative, open, QStringLiteral("after cancelling, ") + when);
        } else {
            QCOMPARE(a.call(QStringLiteral("STORE_Calculate_Aprice"), {{QStringLiteral("@Curr_YYYYMM"), open}}).flag(), 2);
            ++recalculations;
            const QString once = a.fingerprint();
            // One time in four the recalculation is repeated, and the second run must not change
            // anything.
            if (rng.bounded(4u) == 0) {
                QCOMPARE(a.call(QStringLiteral("STORE_Calculate_Aprice"), {{QStringLiteral("@Curr_YYYYMM"), open}}).flag(), 2);
                QCOMPARE(a.fingerprint(), once);
            }
        }
        // Stops at the first failure so the random walk does not pile up follow-on failures.
        if (QTest::currentTestFailed())
            return;
        // Full checks at steps 49, 99 and so on up to 299, in addition to those after each period
        // step.
        if (step % 50 == 49) {
            checkInvariants(a, allowNegative, open, when);
            if (QTest::currentTestFailed())
                return;
        }
    }
    qInfo("%d closings, %d cancellations, %d recalculations, open period %s", closings, cancellations, recalculations, qPrintable(open));
    checkInvariants(a, allowNegative, open, QStringLiteral("end"));
}

QTEST_GUILESS_MAIN(TestPeriodProperty)
#include "tst_periodproperty.moc"
