// Period benchmark, run by hand (never part of the test suite).
//
//   bench_period [--engines sqlite,postgresql] [--goods N] [--history 100000,1000000] [--month M]
//                [--reps R] [--dir <data folder>] [--pg "<server items>"] [--dump <file>]
//
// For each engine and each history size it makes an account set whose earlier periods hold that
// many journal rows (written set-based, with the open period's opening balances computed from
// them), then books one open month of about M journal rows through STORE_Tally (the same bills in
// every set). In interleaved repetitions it times, each beside its bare baseline on the same
// engine in the same run:
//   STOREYYYYMMDD over the month        / GROUP BY of the month's journal + read of the openings
//   STOREINOUTMXBREP for one goods      / index range scan of that goods' journal rows
//   SM_DataToNext (undone untimed)      / INSERT ... SELECT of the period's balance rows (and,
//                                         beside it, of its balance and cost rows: the rows the
//                                         month-end carries)
//   STORE_Calculate_Aprice, moving and monthly average (issue costs disturbed untimed first, so
//   every issue line is rewritten)      / ordered scan of the month's journal + set-based UPDATE
//                                         of its issue rows
// and prints medians, ratios and the growth from the smallest to the largest history.
// --dump <file> times nothing: on each set it runs the month-end and its cancellation and the
// recalculations (moving, monthly; all stores, then per store) and writes the stored state after
// each step (journal, balances, openings, cost rows, bill lines' costs, GOODS.APRICE) to the
// file, so that two builds can be compared value by value.
#include "BenchCommon.h"
#include "BenchHistory.h"
#include "db/Connection.h"
#include "db/StoredProc.h"
#include "schema/AccountSet.h"
#include "schema/BillWriter.h"
#include "schema/procedures/Procedures.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

using sd::db::Connection;

namespace {

using bench::kPeriod;

using bench::median;
using bench::pad;
using bench::timeMs;

// The result set is counted, not copied, so that the timed calls measure the procedure.
sd::schema::ProcResult callProc(Connection &c, const QString &name, const QVariantMap &params, int *rows = nullptr)
{
    sd::db::StoredProc p(&c);
    p.setProcedureName(name);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        p.setParam(it.key(), it.value());
    p.execProc();
    if (rows)
        *rows = p.result()->isOpen() ? p.result()->recordCount() : 0;
    sd::schema::ProcResult r;
    r.outputs = p.outputs();
    return r;
}

// Every value fetched is read, as a procedure reads what it uses.
int readAll(Connection &c, const QString &sql, const QVariantMap &params = {})
{
    QSqlQuery q = c.exec(sql, params);
    const int columns = q.record().count();
    int n = 0;
    double sink = 0;
    while (q.next()) {
        ++n;
        for (int i = 0; i < columns; ++i)
            sink += q.value(i).typeId() == QMetaType::QString ? q.value(i).toString().size() : q.value(i).toDouble();
    }
    return sink == -1.5 ? -1 : n;
}

struct Figures {
    std::map<QString, std::vector<double>> samples;
    void add(const QString &k, double ms) { samples[k].push_back(ms); }
    double med(const QString &k) const { auto it = samples.find(k); return it == samples.end() ? 0 : median(it->second); }
};

// Disturbs the costs of the month's issue rows (untimed), so that a recalculation has every issue
// line to rewrite.
void disturb(Connection &c)
{
    c.execute(QStringLiteral("UPDATE DETAILBILLFLOW SET PRICE = PRICE + 1, AMT = AMT + 1 WHERE YYYYMM = :P AND INOUTFLAG < 0"),
              {{QStringLiteral("P"), kPeriod}});
}

void measureOnce(Connection &c, const QString &oneGoods, Figures &f)
{
    const QVariantMap pp{{QStringLiteral("P"), kPeriod}};
    int rows = 0;
    // 4. the stock summary over the month.
    f.add(QStringLiteral("STOREYYYYMMDD"), timeMs([&] {
        callProc(c, QStringLiteral("STOREYYYYMMDD"),
                 {{QStringLiteral("@STOREID"), QStringLiteral("0000")}, {QStringLiteral("@Begin_Date"), QStringLiteral("2024-01-01")},
                  {QStringLiteral("@End_date"), QStringLiteral("2024-01-31")}, {QStringLiteral("@YYYYMM"), kPeriod},
                  {QStringLiteral("@DBFLAG"), 1}, {QStringLiteral("@LCODE"), QStringLiteral("GGGG")},
                  {QStringLiteral("@GOODSCODE"), QStringLiteral("GGGG")}, {QStringLiteral("@GOODSNAME"), QStringLiteral("GGGG")},
                  {QStringLiteral("@INF_COSTINGTYPEID"), 0}}, &rows);
    }));
    f.add(QStringLiteral("bare month group+openings"), timeMs([&] {
        readAll(c, QStringLiteral("SELECT GOODSID, SUM(CASE WHEN INOUTFLAG > 0 THEN QUANTITY ELSE 0 END), SUM(CASE WHEN INOUTFLAG > 0 THEN AMT ELSE 0 END), "
                                  "SUM(CASE WHEN INOUTFLAG < 0 THEN QUANTITY ELSE 0 END), SUM(CASE WHEN INOUTFLAG < 0 THEN AMT ELSE 0 END) "
                                  "FROM DETAILBILLFLOW WHERE YYYYMM = :P GROUP BY GOODSID"), pp);
        readAll(c, QStringLiteral("SELECT GOODSID, QUANTITY - INQTY + OUTQTY, AMT - INAMT + OUTAMT FROM STOCKBALANCE WHERE YYYYMM = :P"), pp);
    }));
    // 5. the stock detail of one goods.
    f.add(QStringLiteral("STOREINOUTMXBREP 1 goods"), timeMs([&] {
        callProc(c, QStringLiteral("STOREINOUTMXBREP"),
                 {{QStringLiteral("@STOREID"), QStringLiteral("0000")}, {QStringLiteral("@Begin_Date"), QStringLiteral("2024-01-01")},
                  {QStringLiteral("@End_date"), QStringLiteral("2024-01-31")}, {QStringLiteral("@LCODE"), QStringLiteral("GGGG")},
                  {QStringLiteral("@GOODSCODE"), oneGoods}, {QStringLiteral("@GOODSNAME"), QStringLiteral("GGGG")},
                  {QStringLiteral("@INF_COSTINGTYPEID"), 0}}, &rows);
    }));
    // The bare side computes the opening too: the goods' openings of the period (its balance
    // rows less their receipts and issues, as the procedures read them), then its rows of the
    // range in date order.
    f.add(QStringLiteral("bare goods opening+range"), timeMs([&] {
        const QVariantMap gp{{QStringLiteral("G"), oneGoods}, {QStringLiteral("P"), kPeriod}};
        readAll(c, QStringLiteral("SELECT SUM(QUANTITY - INQTY + OUTQTY), SUM(AMT - INAMT + OUTAMT) FROM STOCKBALANCE WHERE GOODSID = :G AND YYYYMM = :P"), gp);
        readAll(c, QStringLiteral("SELECT * FROM DETAILBILLFLOW WHERE GOODSID = :G AND YYYYMM = :P ORDER BY BILLDATE, DETAILBILLFLOWID"), gp);
    }));
    // 6. month-end, undone untimed.
    f.add(QStringLiteral("SM_DataToNext"), timeMs([&] {
        if (!callProc(c, QStringLiteral("SM_DataToNext"), {{QStringLiteral("@Current_YYYYMM"), kPeriod}}).isSuccess())
            throw std::runtime_error("month-end refused");
    }));
    if (!callProc(c, QStringLiteral("SM_DataToNextDel"), {{QStringLiteral("@Current_YYYYMM"), QStringLiteral("202402")}}).isSuccess())
        throw std::runtime_error("cancelling the month-end refused");
    f.add(QStringLiteral("bare INSERT SELECT balances"), timeMs([&] {
        c.beginTrans();
        c.execute(QStringLiteral("INSERT INTO GOODSINIT (YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT) "
                                 "SELECT '999999', STOREID, HUOJIAID, GOODSID, QUANTITY, AMT FROM STOCKBALANCE WHERE YYYYMM = :P"), pp);
        c.commit();
    }));
    c.execute(QStringLiteral("DELETE FROM GOODSINIT WHERE YYYYMM = '999999'"));
    // The month-end carries the cost rows as well: the same copy with as many rows again as
    // the period has cost rows (into the same table, under a period of their own).
    f.add(QStringLiteral("bare INSERT SELECT balances+costs"), timeMs([&] {
        c.beginTrans();
        c.execute(QStringLiteral("INSERT INTO GOODSINIT (YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT) "
                                 "SELECT '999999', STOREID, HUOJIAID, GOODSID, QUANTITY, AMT FROM STOCKBALANCE WHERE YYYYMM = :P"), pp);
        c.execute(QStringLiteral("INSERT INTO GOODSINIT (YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT) "
                                 "SELECT '999998', STOREID, '', GOODSID, QUANTITY, AMT FROM COSTBALANCE WHERE YYYYMM = :P"), pp);
        c.commit();
    }));
    c.execute(QStringLiteral("DELETE FROM GOODSINIT WHERE YYYYMM IN ('999998', '999999')"));
    // 7. cost recalculation, moving and monthly average, against a scan plus a set-based update.
    for (int method : {1, 3}) {
        c.execute(QStringLiteral("UPDATE GOODS SET INF_COSTINGTYPEID = :M"), {{QStringLiteral("M"), method}});
        disturb(c);
        f.add(method == 1 ? QStringLiteral("recalc moving") : QStringLiteral("recalc monthly"), timeMs([&] {
            if (callProc(c, QStringLiteral("STORE_Calculate_Aprice"), {{QStringLiteral("@Curr_YYYYMM"), kPeriod}}).flag() != 2)
                throw std::runtime_error("recalculation refused");
        }));
    }
    c.execute(QStringLiteral("UPDATE GOODS SET INF_COSTINGTYPEID = 1"));
    f.add(QStringLiteral("bare scan+update"), timeMs([&] {
        c.beginTrans();
        readAll(c, QStringLiteral("SELECT * FROM DETAILBILLFLOW WHERE YYYYMM = :P ORDER BY DETAILBILLFLOWID"), pp);
        c.execute(QStringLiteral("UPDATE DETAILBILLFLOW SET PRICE = PRICE + 0, AMT = AMT + 0 WHERE YYYYMM = :P AND INOUTFLAG < 0"), pp);
        c.commit();
    }));
}

// The stored state the period procedures write, every value exactly (doubles to 17 digits).
void dumpState(Connection &c, QTextStream &out, const QString &label)
{
    out << "## " << label << '\n';
    const QStringList sqls{
        QStringLiteral("SELECT DETAILBILLFLOWID, PRICE, AMT FROM DETAILBILLFLOW WHERE YYYYMM >= :P ORDER BY 1"),
        QStringLiteral("SELECT YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT, INQTY, INAMT, OUTQTY, OUTAMT FROM STOCKBALANCE "
                       "WHERE YYYYMM >= :P ORDER BY 1, 2, 3, 4"),
        QStringLiteral("SELECT YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT FROM GOODSINIT WHERE YYYYMM >= :P ORDER BY 1, 2, 3, 4"),
        QStringLiteral("SELECT YYYYMM, GOODSID, STOREID, QUANTITY, AMT, APRICE FROM COSTBALANCE WHERE YYYYMM >= :P ORDER BY 1, 2, 3"),
        QStringLiteral("SELECT GOODSID, APRICE FROM GOODS ORDER BY 1"),
        QStringLiteral("SELECT ITEMNO, APRICE FROM STOREQTCKD ORDER BY 1"),
        QStringLiteral("SELECT ITEMNO, APRICE FROM STORECKDBD ORDER BY 1"),
        QStringLiteral("SELECT ITEMNO, APRICE FROM STORECKPDD ORDER BY 1"),
        QStringLiteral("SELECT optionvalue FROM ACCOPTIONS WHERE optionname = 'YYYYMM'"),
    };
    for (const QString &sql : sqls) {
        out << "# " << sql.section(QLatin1Char(' '), 0, 3) << '\n';
        QSqlQuery q = c.exec(sql, {{QStringLiteral("P"), kPeriod}});
        const int columns = q.record().count();
        while (q.next()) {
            for (int i = 0; i < columns; ++i) {
                const QVariant v = q.value(i);
                if (i)
                    out << '|';
                if (v.isNull())
                    out << "NULL";
                else if (v.typeId() == QMetaType::Double)
                    out << QString::number(v.toDouble(), 'g', 17);
                else
                    out << v.toString();
            }
            out << '\n';
        }
    }
}

void runDump(Connection &c, QTextStream &out, const QString &engine)
{
    dumpState(c, out, engine + QStringLiteral(" as booked"));
    if (!callProc(c, QStringLiteral("SM_DataToNext"), {{QStringLiteral("@Current_YYYYMM"), kPeriod}}).isSuccess())
        throw std::runtime_error("month-end refused");
    dumpState(c, out, engine + QStringLiteral(" month-end"));
    if (!callProc(c, QStringLiteral("SM_DataToNextDel"), {{QStringLiteral("@Current_YYYYMM"), QStringLiteral("202402")}}).isSuccess())
        throw std::runtime_error("cancelling the month-end refused");
    dumpState(c, out, engine + QStringLiteral(" month-end cancelled"));
    for (int perStore : {0, 1}) {
        c.execute(QStringLiteral("UPDATE ACCINFO SET STOREHSFS = :S WHERE GUID = '0001'"), {{QStringLiteral("S"), perStore}});
        for (int method : {1, 3, 2}) {
            c.execute(QStringLiteral("UPDATE GOODS SET INF_COSTINGTYPEID = :M"), {{QStringLiteral("M"), method}});
            // Every third goods keeps the moving average, so that both kinds meet in one run.
            c.execute(QStringLiteral("UPDATE GOODS SET INF_COSTINGTYPEID = 1 WHERE GOODSID LIKE '%3'"));
            disturb(c);
            if (callProc(c, QStringLiteral("STORE_Calculate_Aprice"), {{QStringLiteral("@Curr_YYYYMM"), kPeriod}}).flag() != 2)
                throw std::runtime_error("recalculation refused");
            dumpState(c, out, engine + QStringLiteral(" recalculated, method %1, per store %2").arg(method).arg(perStore));
        }
    }
    if (!callProc(c, QStringLiteral("SM_DataToNext"), {{QStringLiteral("@Current_YYYYMM"), kPeriod}}).isSuccess())
        throw std::runtime_error("month-end refused");
    dumpState(c, out, engine + QStringLiteral(" month-end after the recalculations"));
}

struct Set {
    qint64 history;
    std::unique_ptr<Connection> c;
    Figures f;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    sd::schema::registerProcedures();
    bench::Options opt;
    opt.reps = 5;
    opt.parse(app.arguments());
    const QStringList engines = opt.engines;
    const int goods = opt.goods, reps = opt.reps, month = opt.month;
    const QList<qint64> history = opt.history;
    QString dir = opt.dir;
    const QString pg = opt.pg;
    QTemporaryDir tmp;
    if (dir.isEmpty())
        dir = tmp.path();
    const QString oneGoods = QStringLiteral("G") + pad(goods / 2, 6);
    const int dumpAt = int(app.arguments().indexOf(QStringLiteral("--dump")));
    const QString dumpFile = dumpAt > 0 && dumpAt + 1 < app.arguments().size() ? app.arguments().at(dumpAt + 1) : QString();
    try {
        for (const QString &engine : engines) {
            const QString server = bench::serverItems(engine, dir, pg);
            std::vector<Set> sets;
            for (qint64 h : history) {
                Set s;
                s.history = h;
                QElapsedTimer fill;
                fill.start();
                s.c = bench::makeCheckedSet(server, QStringLiteral("benchperiod%1").arg(h), goods, h, month);
                std::fprintf(stderr, "%s: %lld history rows and the month booked in %.0f s\n", qPrintable(engine), h, fill.elapsed() / 1000.0);
                sets.push_back(std::move(s));
            }
            if (!dumpFile.isEmpty()) {
                QFile f(dumpFile);
                if (!f.open(QIODevice::Append | QIODevice::Text))
                    throw std::runtime_error("cannot write the dump file");
                QTextStream out(&f);
                for (Set &s : sets)
                    runDump(*s.c, out, engine);
                continue;
            }
            for (int r = 0; r < reps; ++r)
                for (Set &s : sets)
                    measureOnce(*s.c, oneGoods, s.f);
            std::printf("== %s: %d goods, 2 stores x 2 shelves, %d interleaved repetitions\n", qPrintable(engine), goods, reps);
            for (Set &s : sets) {
                const Figures &f = s.f;
                std::printf("-- earlier history %lld journal rows; the month %lld journal rows, %lld balance rows\n", s.history,
                            s.c->scalar(QStringLiteral("SELECT count(*) FROM DETAILBILLFLOW WHERE YYYYMM = :P"), {{QStringLiteral("P"), kPeriod}}).toLongLong(),
                            s.c->scalar(QStringLiteral("SELECT count(*) FROM STOCKBALANCE WHERE YYYYMM = :P"), {{QStringLiteral("P"), kPeriod}}).toLongLong());
                for (const auto &[k, v] : f.samples)
                    std::printf("   %-30s median %9.2f ms\n", qPrintable(k), median(v));
                auto ratio = [&](const char *what, const char *a, const char *b, const char *goal) {
                    const double d = f.med(QLatin1String(b));
                    std::printf("   %-48s %7.2f   (goal %s)\n", what, d > 0 ? f.med(QLatin1String(a)) / d : 0.0, goal);
                };
                ratio("4 STOREYYYYMMDD / bare group + openings", "STOREYYYYMMDD", "bare month group+openings", "<= 2");
                ratio("5 STOREINOUTMXBREP one goods / bare opening + range", "STOREINOUTMXBREP 1 goods", "bare goods opening+range", "<= 2");
                ratio("6 SM_DataToNext / bare INSERT ... SELECT", "SM_DataToNext", "bare INSERT SELECT balances", "<= 2");
                ratio("6 SM_DataToNext / bare copy of balances + cost rows", "SM_DataToNext", "bare INSERT SELECT balances+costs",
                      "none; the rows it carries");
                ratio("7 recalc moving / bare scan + update", "recalc moving", "bare scan+update", "<= 5");
                ratio("7 recalc monthly / bare scan + update", "recalc monthly", "bare scan+update", "<= 3");
            }
            if (sets.size() >= 2) {
                const Figures &lo = sets.front().f, &hi = sets.back().f;
                std::printf("-- growth from %lld to %lld earlier journal rows (same run, interleaved; goal <= 1.2)\n",
                            sets.front().history, sets.back().history);
                for (const char *k : {"STOREYYYYMMDD", "STOREINOUTMXBREP 1 goods", "SM_DataToNext", "recalc moving", "recalc monthly",
                                      "bare month group+openings", "bare goods opening+range", "bare scan+update"})
                    std::printf("   %-30s x %.2f\n", k, lo.med(QLatin1String(k)) > 0 ? hi.med(QLatin1String(k)) / lo.med(QLatin1String(k)) : 0.0);
            }
            std::fflush(stdout);
        }
    } catch (const sd::schema::AccountSetError &e) {
        std::fprintf(stderr, "bench_period: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_period: %s\n", e.what());
        return 1;
    }
    return 0;
}
