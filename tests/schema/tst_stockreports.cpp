// Date-range stock summary and detail, the summary by category and the bill summaries by
// category, on both engines.
#include "AccountFixture.h"
#include "schema/procedures/Procedures.h"
#include <QMap>
#include <QSqlQuery>
#include <QTest>

using namespace sdtest;
using sd::db::Connection;

namespace {

// Store codes, shelf codes and goods codes shared by history() and every test below.
const QString S1 = QStringLiteral("01"), S2 = QStringLiteral("02"), H1 = QStringLiteral("H1"), H2 = QStringLiteral("H2");
const QString G1 = QStringLiteral("G1"), G2 = QStringLiteral("G2"), G3 = QStringLiteral("G3"), G4 = QStringLiteral("G4");

// Makes a bill with an optional period and date and requires the tally to return 2. A failed
// QCOMPARE here leaves only this helper, so the caller carries on.
void tallied(Account &a, const QString &type, const QList<BillLine> &lines, const QString &date, const QString &period = QString())
{
    const QString id = a.makeBill(type, lines, period, date);
    QCOMPARE(a.tally(type, id).flag(), 2);
}

// Categories 01 > 0101 > 010101 and 02; G1 in 0101, G2 in 010101, G3 in 02, G4 (never moved) in 01.
// Initial stock, start in 202403, a month of every bill type (one bill dated in April), the
// closing, and April with a bill dated in March.
void history(Account &a)
{
    a.addStore(S1);
    a.addStore(S2);
    a.addShelf(H1);
    a.addShelf(H2);
    a.addCategory(QStringLiteral("01"), QStringLiteral("五金"));
    a.addCategory(QStringLiteral("0101"), QStringLiteral("紧固件"), QStringLiteral("01"));
    a.addCategory(QStringLiteral("010101"), QStringLiteral("螺母类"), QStringLiteral("0101"));
    a.addCategory(QStringLiteral("02"), QStringLiteral("工具"));
    a.addGoods(G1, QStringLiteral("螺丝钉"), QStringLiteral("0101"));
    a.addGoods(G2, QStringLiteral("螺母"), QStringLiteral("010101"));
    a.addGoods(G3, QStringLiteral("扳手"), QStringLiteral("02"));
    a.addGoods(G4, QStringLiteral("钳子"), QStringLiteral("01"));
    // The initial-stock bill is dated before any period: G1 gets 10 @ 3 (amount 30) in 01 and G2
    // gets 4 @ 5 (20) in 02.
    tallied(a, QStringLiteral("CS"), {line(G1, S1, H1, 10, 3), line(G2, S2, H1, 4, 5)}, QStringLiteral("1999-12-12"));
    // Starts the books at 202403 from 2024-03-01; @IsSuccess must be 1.
    QCOMPARE(a.call(QStringLiteral("SM_Data_START"), {{QStringLiteral("@START_YYYYMM"), QStringLiteral("202403")},
                                                      {QStringLiteral("@START_YYYYMMDD"), QStringLiteral("2024-03-01")}})
                 .value(QStringLiteral("@IsSuccess")).toInt(), 1);
    // Receipt: G1 gains 10 @ 5 and G3 gains 6 @ 2, both in store 01.
    tallied(a, QStringLiteral("QR"), {line(G1, S1, H1, 10, 5), line(G3, S1, H2, 6, 2)}, QStringLiteral("2024-03-05"));
    // An issue line has no price, so it is costed at the running average.
    tallied(a, QStringLiteral("QC"), {line(G1, S1, H1, 5)}, QStringLiteral("2024-03-10"));
    // G1 moves from store 01 to store 02, while G2 only changes shelf inside store 02, which is a
    // transfer within one store.
    tallied(a, QStringLiteral("DB"), {line(G1, S1, H1, 3, 0, S2, H2), line(G2, S2, H1, 1, 0, S2, H2)}, QStringLiteral("2024-03-15"));
    // The stocktaking line counts 5 of G3; its price field carries the book quantity 6.
    const QString pd = a.makeBill(QStringLiteral("PD"), {line(G3, S1, H2, 5, 6)}, QString(), QStringLiteral("2024-03-20"));
    QCOMPARE(a.tally(QStringLiteral("PD"), pd).flag(), 2);
    // This receipt is dated 2024-04-01 but is tallied into the still-open period 202403.
    tallied(a, QStringLiteral("QR"), {line(G3, S1, H2, 2, 2.5)}, QStringLiteral("2024-04-01"));
    // Closes 202403 and opens 202404, so the following bills fall into April's period.
    QCOMPARE(a.call(QStringLiteral("SM_DataToNext"), {{QStringLiteral("@Current_YYYYMM"), QStringLiteral("202403")}})
                 .value(QStringLiteral("@IsSuccess")).toInt(), 1);
    tallied(a, QStringLiteral("QR"), {line(G2, S2, H1, 2, 8)}, QStringLiteral("2024-04-02"));
    // This issue lands in period 202404 but is dated in March, so date ranges and periods disagree
    // for it.
    tallied(a, QStringLiteral("QC"), {line(G1, S1, H1, 1)}, QStringLiteral("2024-03-31"));
}

// The fields are the opening, receipts and issues, each as quantity then amount.
struct Row {
    double bq = 0, ba = 0, iq = 0, ia = 0, oq = 0, oa = 0;
};

// Reads STOREYYYYMMDD;1 with the period fixed to 202404. Throughout these tests "GGGG" is the
// value that leaves a filter off. Column 0 is the goods, columns 1 to 6 fill a Row in order, and
// columns 7 and 8 hold the closing quantity and amount.
QMap<QString, Row> summary(Account &a, const QString &store, const QString &begin, const QString &end, int dbflag,
                           const QString &lcode = QStringLiteral("GGGG"))
{
    const ProcResult r = a.call(QStringLiteral("STOREYYYYMMDD;1"),
                                {{QStringLiteral("@STOREID"), store}, {QStringLiteral("@Begin_Date"), begin},
                                 {QStringLiteral("@End_date"), end}, {QStringLiteral("@YYYYMM"), QStringLiteral("202404")},
                                 {QStringLiteral("@DBFLAG"), dbflag}, {QStringLiteral("@LCODE"), lcode},
                                 {QStringLiteral("@GOODSCODE"), QStringLiteral("GGGG")}, {QStringLiteral("@GOODSNAME"), QStringLiteral("GGGG")},
                                 {QStringLiteral("@INF_COSTINGTYPEID"), 0}});
    QMap<QString, Row> out;
    for (const QVariantList &v : r.rows) {
        Row row{v[1].toDouble(), v[2].toDouble(), v[3].toDouble(), v[4].toDouble(), v[5].toDouble(), v[6].toDouble()};
        // The closing columns are the opening plus receipts less issues.
        if (qAbs(v[7].toDouble() - (row.bq + row.iq - row.oq)) > 0.0001 || qAbs(v[8].toDouble() - (row.ba + row.ia - row.oa)) > 0.0001)
            qWarning("closing does not add up for %s", qPrintable(v[0].toString()));
        // QMap keeps the goods sorted by key, so text() output has a stable order to compare.
        out.insert(v[0].toString(), row);
    }
    return out;
}

// The same figures straight from the journal by date, without periods: the first period's
// opening plus every journal row dated before the range.
QMap<QString, Row> fromJournal(Account &a, const QString &store, const QString &begin, const QString &end, bool withTransfers)
{
    QMap<QString, Row> out;
    // Store "0000" selects all stores.
    const bool all = store == QLatin1String("0000");
    // The 202403 opening is rebuilt per row as the balance less receipts plus issues, then summed
    // over the selected stores.
    QSqlQuery q = a.db().exec(QStringLiteral("SELECT GOODSID, STOREID, QUANTITY - INQTY + OUTQTY, AMT - INAMT + OUTAMT "
                                             "FROM STOCKBALANCE WHERE YYYYMM = '202403'"));
    while (q.next())
        if (all || q.value(1).toString() == store) {
            out[q.value(0).toString()].bq += q.value(2).toDouble();
            out[q.value(0).toString()].ba += q.value(3).toDouble();
        }
    // Only journal rows from period 202403 on are read; anything earlier is already inside that
    // opening.
    q = a.db().exec(QStringLiteral("SELECT GOODSID, STOREID, OTHERSTOREID, BILLTABLE, BILLDATE, INOUTFLAG, QUANTITY, AMT "
                                   "FROM DETAILBILLFLOW WHERE YYYYMM >= '202403'"));
    while (q.next()) {
        if (!all && q.value(1).toString() != store)
            continue;
        Row &r = out[q.value(0).toString()];
        // Dates are cut to yyyy-MM-dd, so string comparison with begin and end is chronological.
        const QString date = q.value(4).toString().left(10);
        // The sign of INOUTFLAG gives the direction: positive adds to receipts, otherwise the row
        // counts as an issue; for the opening it multiplies quantity and amount.
        const int dir = q.value(5).toInt();
        const double qty = q.value(6).toDouble(), amt = q.value(7).toDouble();
        // A row dated before the range folds into the opening whatever its period, so a bill
        // tallied into a later period but dated earlier still counts. Rows after end are ignored.
        if (date < begin) {
            r.bq += dir * qty;
            r.ba += dir * amt;
        } else if (date <= end) {
            // A transfer is internal when its other store is inside the selection: any transfer
            // when all stores are chosen, or a shelf move within the chosen store. Only these rows
            // are skipped when transfers are off; they still feed the opening.
            const bool inside = q.value(3).toString() == QLatin1String("STORECKDBM") && (all || q.value(2).toString() == store);
            if (inside && !withTransfers)
                continue;
            (dir > 0 ? r.iq : r.oq) += qty;
            (dir > 0 ? r.ia : r.oa) += amt;
        }
    }
    // Goods whose six figures are all within 0.00005 of zero are dropped, so a goods that never
    // moved, such as G4, is not expected.
    for (auto it = out.begin(); it != out.end();) {
        const Row &r = *it;
        if (qAbs(r.bq) + qAbs(r.ba) + qAbs(r.iq) + qAbs(r.ia) + qAbs(r.oq) + qAbs(r.oa) < 0.00005)
            it = out.erase(it);
        else
            ++it;
    }
    return out;
}

// Four decimals per figure, one line per goods, so float noise below that does not break the
// string comparison.
QString text(const QMap<QString, Row> &rows)
{
    QString s;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
        s += QStringLiteral("%1: %2 %3 | %4 %5 | %6 %7\n").arg(it.key()).arg(it->bq, 0, 'f', 4).arg(it->ba, 0, 'f', 4)
                 .arg(it->iq, 0, 'f', 4).arg(it->ia, 0, 'f', 4).arg(it->oq, 0, 'f', 4).arg(it->oa, 0, 'f', 4);
    return s;
}

// Passes the condition text unchanged as @INSQLSTRING.
ProcResult tree(Account &a, const QString &proc, const QString &condition)
{
    return a.call(proc, {{QStringLiteral("@INSQLSTRING"), condition}});
}

// The first cell is the code and the rest are numbers to two decimals; rows are joined with no
// trailing newline.
QString treeText(const ProcResult &r)
{
    QStringList out;
    for (const QVariantList &v : r.rows) {
        QStringList cells{v[0].toString()};
        for (int i = 1; i < v.size(); ++i)
            cells << QString::number(v[i].toDouble(), 'f', 2);
        out << cells.join(QLatin1Char(' '));
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

class TestStockReports : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { sdtest::addEngineRows(); }
    void initTestCase() { sd::schema::registerProcedures(); }
    void summaryAgreesWithJournal();
    void summaryHandValues();
    void detailRunsToSummaryClosing();
    void detailSelectsGoodsByPartOfText();
    void summaryByCategoryIsWhole();
    void billTrees();
};

// Every store selection, transfer flag and range, including ranges that cut across bills dated
// outside their period and ranges before the first period or after the open one.
void TestStockReports::summaryAgreesWithJournal()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine, Account::Options{true, true, false, QStringLiteral("199912")});
    history(a);
    // In order: all of March; a range crossing the April-dated bill of 202403; April; the single
    // day after the transfer; a year before the first period; months after the open one; all of
    // 2024.
    const QList<QPair<QString, QString>> ranges{
        {QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")}, {QStringLiteral("2024-03-11"), QStringLiteral("2024-04-01")},
        {QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30")}, {QStringLiteral("2024-03-16"), QStringLiteral("2024-03-16")},
        {QStringLiteral("2020-01-01"), QStringLiteral("2020-12-31")}, {QStringLiteral("2024-05-01"), QStringLiteral("2024-06-30")},
        {QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")}};
    // Three store selections, two transfer flags and seven ranges give 42 comparisons against the
    // journal.
    for (const QString &store : {QStringLiteral("0000"), S1, S2})
        for (int dbflag : {0, 1})
            for (const auto &range : ranges) {
                const QString expected = text(fromJournal(a, store, range.first, range.second, dbflag));
                const QString actual = text(summary(a, store, range.first, range.second, dbflag));
                QVERIFY2(actual == expected, qPrintable(QStringLiteral("store %1 dbflag %2 %3..%4\nactual:\n%5expected:\n%6")
                                                           .arg(store).arg(dbflag).arg(range.first, range.second, actual, expected)));
            }
    // One store plus the other give all stores; the closing over everything is today's stock.
    const auto all = summary(a, QStringLiteral("0000"), QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), 1);
    const auto one = summary(a, S1, QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), 1);
    const auto two = summary(a, S2, QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), 1);
    // value() returns an all-zero Row for goods absent from one store, so a goods held in only one
    // store still adds up.
    for (const QString &g : all.keys()) {
        QCOMPARE(all[g].bq, one.value(g).bq + two.value(g).bq);
        QCOMPARE(all[g].ia, one.value(g).ia + two.value(g).ia);
        QCOMPARE(all[g].oq, one.value(g).oq + two.value(g).oq);
        // 202404 is the open period, so its summed balance is the current stock, which the 2024
        // range fully covers.
        const double stock = a.db().scalar(QStringLiteral("SELECT SUM(QUANTITY) FROM STOCKBALANCE WHERE YYYYMM = '202404' AND GOODSID = :G"),
                                           {{QStringLiteral("G"), g}}).toDouble();
        QCOMPARE(all[g].bq + all[g].iq - all[g].oq, stock);
    }
}

// March in store 01, worked by hand: G1 opens 10 @ 3; +10 @ 5 (avg 4); -5 (20); -3 to 02 (12);
// G3 +6 @ 2, stocktaking loss 1 (2).
void TestStockReports::summaryHandValues()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine, Account::Options{true, true, false, QStringLiteral("199912")});
    history(a);
    const auto rows = summary(a, S1, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), 0);
    // G1 issues 9 = 5 issued + 3 transferred + 1 from the March-dated April bill, all at the
    // average 4, so 36. G3's loss is 1 at 2. The April-dated G3 receipt falls outside the range,
    // and G2 sits only in store 02.
    QCOMPARE(text(rows), QStringLiteral("G1: 10.0000 30.0000 | 10.0000 50.0000 | 9.0000 36.0000\n"
                                        "G3: 0.0000 0.0000 | 6.0000 12.0000 | 1.0000 2.0000\n"));
    // A category filter takes the category and what lies below it.
    a.call(QStringLiteral("Bs_Update_GoodsTypeTree"), {{QStringLiteral("@LCODE"), QStringLiteral("010101")}});
    a.call(QStringLiteral("Bs_Update_GoodsTypeTree"), {{QStringLiteral("@LCODE"), QStringLiteral("0101")}});
    QCOMPARE(summary(a, QStringLiteral("0000"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), 1, QStringLiteral("0101")).keys(),
             (QList<QString>{G1, G2}));
}

void TestStockReports::detailRunsToSummaryClosing()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine, Account::Options{true, true, false, QStringLiteral("199912")});
    history(a);
    // Both "0000" and the text store value stand for all stores here; the summary is taken with
    // "0000" for both.
    for (const QString &store : {QStringLiteral("全部"), QStringLiteral("0000"), S1, S2}) {
        const QString begin = QStringLiteral("2024-03-08"), end = QStringLiteral("2024-04-30");
        // Column use in this test: 1 goods, 3 date, 4 row label, 6 and 8 receipt quantity and
        // amount, 9 and 11 issue quantity and amount, 12 and 14 running balance, 15 must not be
        // empty.
        const ProcResult r = a.call(QStringLiteral("STOREINOUTMXBREP;1"),
                                    {{QStringLiteral("@STOREID"), store}, {QStringLiteral("@Begin_Date"), begin},
                                     {QStringLiteral("@End_date"), end}, {QStringLiteral("@LCODE"), QStringLiteral("GGGG")},
                                     {QStringLiteral("@GOODSCODE"), QStringLiteral("GGGG")}, {QStringLiteral("@GOODSNAME"), QStringLiteral("GGGG")},
                                     {QStringLiteral("@INF_COSTINGTYPEID"), 0}});
        QCOMPARE(r.columns.size(), 17);
        // Transfers are counted (dbflag 1), since the detail lists every movement row.
        const auto sums = summary(a, store == QStringLiteral("全部") ? QStringLiteral("0000") : store, begin, end, 1);
        QMap<QString, QPair<double, double>> last;
        QString goods;
        double qty = 0, amt = 0;
        for (const QVariantList &v : r.rows) {
            if (v[1].toString() != goods) {
                // A new goods starts with its opening row.
                goods = v[1].toString();
                QCOMPARE(v[4].toString(), QStringLiteral("上期结存"));
                QCOMPARE(v[12].toDouble(), sums.value(goods).bq);
                qty = v[12].toDouble();
                amt = v[14].toDouble();
            } else {
                // Each later row must carry the opening plus receipts less issues up to that row,
                // within 0.00005.
                qty += v[6].toDouble() - v[9].toDouble();
                amt += v[8].toDouble() - v[11].toDouble();
                QVERIFY(qAbs(v[12].toDouble() - qty) < 0.00005 && qAbs(v[14].toDouble() - amt) < 0.00005);
                QVERIFY(!v[15].toString().isEmpty());
                QVERIFY(v[3].toDate() >= QDate(2024, 3, 8) && v[3].toDate() <= QDate(2024, 4, 30));
            }
            last[goods] = {v[12].toDouble(), v[14].toDouble()};
        }
        // The detail must list exactly the summary's goods, and each goods' last balance must
        // equal the summary closing.
        QCOMPARE(last.keys(), sums.keys());
        for (auto it = sums.constBegin(); it != sums.constEnd(); ++it) {
            QCOMPARE(last[it.key()].first, it->bq + it->iq - it->oq);
            QVERIFY(qAbs(last[it.key()].second - (it->ba + it->ia - it->oa)) < 0.00005);
        }
    }
    // One goods by code: its rows only, in date and tally order; the March-dated April bill sorts
    // before April's.
    const ProcResult g1 = a.call(QStringLiteral("STOREINOUTMXBREP"),
                                 {{QStringLiteral("@STOREID"), S1}, {QStringLiteral("@Begin_Date"), QStringLiteral("2024-03-01")},
                                  {QStringLiteral("@End_date"), QStringLiteral("2024-04-30")}, {QStringLiteral("@LCODE"), QStringLiteral("GGGG")},
                                  {QStringLiteral("@GOODSCODE"), G1}, {QStringLiteral("@GOODSNAME"), QStringLiteral("GGGG")},
                                  {QStringLiteral("@INF_COSTINGTYPEID"), 0}});
    QStringList lines;
    for (const QVariantList &v : g1.rows)
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(v[4].toString()).arg(v[6].toDouble()).arg(v[9].toDouble())
                     .arg(v[10].toDouble()).arg(v[12].toDouble()).arg(v[13].toDouble());
    // G1 in store 01: opening 10 @ 3, receipt 10 brings 20 at average 4, then issues of 5, 3
    // (transfer) and 1 at 4 leave 15, 12 and 11. The third number is the issue price and the last
    // the unit price.
    QCOMPARE(lines, (QStringList{QStringLiteral("上期结存 0 0 0 10 3"), QStringLiteral("入库单 10 0 0 20 4"),
                                 QStringLiteral("出库单 0 5 4 15 4"), QStringLiteral("仓库调拨单 0 3 4 12 4"),
                                 QStringLiteral("出库单 0 1 4 11 4")}));
}

// The goods of the detail: a part of the code or the name in any case of its letters, the
// characters %, _ and ! taken as they are, category and costing conditions on top.
void TestStockReports::detailSelectsGoodsByPartOfText()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine, Account::Options{true, true, false, QStringLiteral("199912")});
    history(a);
    // The codes get %, _ and ! so that matching can be checked to take them literally; G2 also
    // gets costing type 3.
    a.db().execute(QStringLiteral("UPDATE GOODS SET CODE = 'AB-1%x' WHERE GOODSID = 'G1'"));
    a.db().execute(QStringLiteral("UPDATE GOODS SET CODE = 'ab_2', INF_COSTINGTYPEID = 3 WHERE GOODSID = 'G2'"));
    a.db().execute(QStringLiteral("UPDATE GOODS SET CODE = 'X!3' WHERE GOODSID = 'G3'"));
    a.call(QStringLiteral("Bs_Update_GoodsTypeTree"), {{QStringLiteral("@LCODE"), QStringLiteral("010101")}});
    a.call(QStringLiteral("Bs_Update_GoodsTypeTree"), {{QStringLiteral("@LCODE"), QStringLiteral("0101")}});
    const QString none = QStringLiteral("GGGG");
    // Traces: "ab" matches "AB-1%x" and "ab_2" in either case. Padding spaces are ignored. "b%"
    // matches nothing because % is literal. "x" matches G1's x and G3's X. Code and name must both
    // match. Costing 1 leaves out G2 with type 3. Empty filters give every goods that moved.
    const struct {
        QString code, name, lcode;
        int costing;
        QStringList goods;
    } cases[] = {
        {QStringLiteral("ab"), none, none, 0, {G1, G2}},
        {QStringLiteral(" aB "), none, none, 0, {G1, G2}},
        {QStringLiteral("b-1"), none, none, 0, {G1}},
        {QStringLiteral("1%"), none, none, 0, {G1}},
        {QStringLiteral("b%"), none, none, 0, {}},
        {QStringLiteral("_"), none, none, 0, {G2}},
        {QStringLiteral("!3"), none, none, 0, {G3}},
        {QStringLiteral("x"), none, none, 0, {G1, G3}},
        {none, QStringLiteral("螺"), none, 0, {G1, G2}},
        {QStringLiteral("a"), QStringLiteral("母"), none, 0, {G2}},
        {QStringLiteral("ab"), none, QStringLiteral("010101"), 0, {G2}},
        {QStringLiteral("ab"), none, QStringLiteral("0101"), 1, {G1}},
        {QStringLiteral("zz"), none, none, 0, {}},
        {QString(), QString(), QString(), 0, {G1, G2, G3}},
    };
    for (const auto &t : cases) {
        const ProcResult r = a.call(QStringLiteral("STOREINOUTMXBREP"),
                                    {{QStringLiteral("@STOREID"), QStringLiteral("0000")}, {QStringLiteral("@Begin_Date"), QStringLiteral("2024-03-01")},
                                     {QStringLiteral("@End_date"), QStringLiteral("2024-04-30")}, {QStringLiteral("@LCODE"), t.lcode},
                                     {QStringLiteral("@GOODSCODE"), t.code}, {QStringLiteral("@GOODSNAME"), t.name},
                                     {QStringLiteral("@INF_COSTINGTYPEID"), t.costing}});
        // Goods are collected in order of first appearance, so the expected lists also check their
        // order.
        QStringList goods;
        for (const QVariantList &v : r.rows)
            if (!goods.contains(v[1].toString()))
                goods << v[1].toString();
        QVERIFY2(goods == t.goods, qPrintable(QStringLiteral("code '%1' name '%2' category '%3': %4")
                                                  .arg(t.code, t.name, t.lcode, goods.join(QLatin1Char(',')))));
    }
}

// Each category with its own goods; ancestors present; rows add up to the all-goods totals.
void TestStockReports::summaryByCategoryIsWhole()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine, Account::Options{true, true, false, QStringLiteral("199912")});
    history(a);
    for (int dbflag : {0, 1}) {
        // The category summary; its first column must be LCODE, followed by eight figures.
        const ProcResult r = a.call(QStringLiteral("STOREYYYYMMDDLCODE;1"),
                                    {{QStringLiteral("@STOREID"), QStringLiteral("0000")}, {QStringLiteral("@Begin_Date"), QStringLiteral("2024-03-01")},
                                     {QStringLiteral("@End_date"), QStringLiteral("2024-03-31")}, {QStringLiteral("@YYYYMM"), QStringLiteral("202404")},
                                     {QStringLiteral("@DBFLAG"), dbflag}});
        QCOMPARE(r.columns.first(), QStringLiteral("LCODE"));
        QStringList codes;
        // From their use below, figures 0, 3, 4 and 7 are the opening quantity, receipt amount,
        // issue quantity and closing amount.
        double sums[8] = {};
        for (const QVariantList &v : r.rows) {
            codes << v[0].toString();
            for (int i = 0; i < 8; ++i)
                sums[i] += v[i + 1].toDouble();
        }
        // All four categories appear in code order, including 01, which has only the never-moved
        // G4.
        QCOMPARE(codes, (QStringList{QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010101"), QStringLiteral("02")}));
        const auto goods = summary(a, QStringLiteral("0000"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), dbflag);
        Row total;
        for (const Row &g : goods) {
            total.bq += g.bq; total.ba += g.ba; total.iq += g.iq; total.ia += g.ia; total.oq += g.oq; total.oa += g.oa;
        }
        // Each goods is counted once, in its own category only; adding it again into ancestors
        // would make these sums exceed the goods totals.
        QCOMPARE(sums[0], total.bq);
        QCOMPARE(sums[3], total.ia);
        QCOMPARE(sums[4], total.oq);
        QCOMPARE(sums[7], total.ba + total.ia - total.oa);
        QCOMPARE(r.rows[0][1].toDouble(), 0.0); // 01 has no goods of its own in stock
    }
}

void TestStockReports::billTrees()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine, Account::Options{true, true, false, QStringLiteral("199912")});
    history(a);
    // Two lines of 1 @ 0.125 in April: each rounds to 0.13, so the category holds 0.26, not 0.25.
    tallied(a, QStringLiteral("QR"), {line(G2, S2, H1, 1, 0.125), line(G2, S2, H1, 1, 0.125)}, QStringLiteral("2024-04-03"));
    // Untallied bills count too (the summaries total what was entered).
    a.makeBill(QStringLiteral("QR"), {line(G3, S1, H1, 1, 1)}, QString(), QStringLiteral("2024-04-04"));

    // The condition begins with "and", so it is appended to the procedure's own filter. Type 9
    // bills give: G1 10 @ 5; G3 6 @ 2 plus 2 @ 2.5 plus the untallied 1 @ 1, making 9 and 18; G2 2
    // @ 8 plus 0.13 twice, making 16.26.
    const QString inbound = QStringLiteral("  and  BILLTYPE  = 9");
    QCOMPARE(treeText(tree(a, QStringLiteral("RUKUBILLTREE;1"), inbound)),
             QStringLiteral("01 0.00 0.00\n0101 10.00 50.00\n010101 4.00 16.26\n02 9.00 18.00"));
    // From 2024-04-02 in store 02 only G2 remains; 01 and 0101 still appear with zeros as its
    // ancestors and 02 is absent.
    const QString april = inbound + QStringLiteral(" AND BILLDATE >= '2024-04-02' AND BILLDATE <= '2024-04-30' AND STOREID = ")
                          + Connection::quote(S2);
    QCOMPARE(treeText(tree(a, QStringLiteral("RUKUBILLTREE"), april)), QStringLiteral("01 0.00 0.00\n0101 0.00 0.00\n010101 4.00 16.26"));
    // A condition far longer than the old parameter size is taken whole: the last piece still filters.
    QString longer = inbound;
    // Each piece added is an extra condition, and the result must match the April one, proving the
    // final store filter was not cut off.
    while (longer.size() < 400)
        longer += QStringLiteral(" AND OLDBILLCODE IS NULL");
    QCOMPARE(treeText(tree(a, QStringLiteral("RUKUBILLTREE"), longer + QStringLiteral(" AND STOREID = '02'"))),
             QStringLiteral("01 0.00 0.00\n0101 0.00 0.00\n010101 4.00 16.26"));
    // Quoted values stay values, quotes included.
    QCOMPARE(tree(a, QStringLiteral("RUKUBILLTREE"), inbound + QStringLiteral(" AND MEMO = ") + Connection::quote(QStringLiteral("x' OR '1'='1"))).rows.size(), 0);

    // Issue types 10 or 3: G1 issues 5 and 1 at the average 4 give 6 and 24.
    QCOMPARE(treeText(tree(a, QStringLiteral("CHUKUBILLTREE"), QStringLiteral("  AND  (BILLTYPE  = 10  OR BILLTYPE  = 3)"))),
             QStringLiteral("01 0.00 0.00\n0101 6.00 24.00"));
    // Transfers of type 5: G1 3 at 4 gives 12 and G2 1 at 5 gives 5.
    QCOMPARE(treeText(tree(a, QStringLiteral("CKDBBILLTREE"), QStringLiteral("  AND  BILLTYPE  = 5"))),
             QStringLiteral("01 0.00 0.00\n0101 3.00 12.00\n010101 1.00 5.00"));
    // Stocktaking: counted 5, book 6, the loss valued at the average 2.
    const ProcResult pd = tree(a, QStringLiteral("CKPDBILLTREE"), QStringLiteral("  and  BILLTYPE  = 6"));
    // The fourth column, named PRICE, holds the book quantity that the bill line carried in its
    // price field.
    QCOMPARE(pd.columns, (QStringList{QStringLiteral("LCODE"), QStringLiteral("QUANTITY"), QStringLiteral("AMT"), QStringLiteral("PRICE")}));
    QCOMPARE(treeText(pd), QStringLiteral("02 5.00 -2.00 6.00"));
    // No condition at all: every bill of the view.
    QCOMPARE(treeText(tree(a, QStringLiteral("CKPDBILLTREE"), QString())), QStringLiteral("02 5.00 -2.00 6.00"));
}

QTEST_GUILESS_MAIN(TestStockReports)
#include "tst_stockreports.moc"
