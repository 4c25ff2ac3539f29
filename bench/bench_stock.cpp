// Account-server benchmark, run by hand (never part of the test suite).
//
//   bench_stock [--engines sqlite,postgresql] [--goods N] [--history 100000,1000000] [--reps R]
//               [--dir <data folder>] [--pg "<server items>"]
//
// For each engine and each history size it makes an account set whose earlier periods hold that
// many journal rows (bulk-loaded, then verified with the invariant check), and measures, in
// interleaved repetitions, every measure beside its bare baseline on the same engine; it prints
// the medians and their ratios. Each repetition tallies bills of its own (made untimed), so no
// repetition finds its bill's rows already cached by the one before.
#include "BenchCommon.h"
#include "BenchHistory.h"
#include "db/Connection.h"
#include "db/StoredProc.h"
#include "schema/AccountSet.h"
#include "schema/BillWriter.h"
#include "schema/procedures/Common.h"
#include "schema/procedures/Procedures.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

using sd::db::Connection;

namespace {

using bench::median;
using bench::pad;
using bench::timeMs;

const sd::schema::BillKind &kInbound = *sd::schema::billKindByCode(QStringLiteral("QR"));
const sd::schema::BillKind &kOutbound = *sd::schema::billKindByCode(QStringLiteral("QC"));

struct Bench {
    Connection &c;
    int goods;
    qint64 nextBill = 1, nextItem = 1, nextFlow = 900000000000LL;
    QRandomGenerator rng{42};

    // A report procedure through the stored-procedure object, its result set counted.
    void callProc(const QString &name, const QVariantMap &params, int *rows = nullptr)
    {
        sd::db::StoredProc p(&c);
        p.setProcedureName(name);
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            p.setParam(it.key(), it.value());
        p.execProc();
        if (rows)
            *rows = p.result()->recordCount();
    }

    // A bill of n lines over distinct random goods, saved as the bill window would.
    QString makeBill(const sd::schema::BillKind &kind, int n, bool receipt)
    {
        sd::schema::BillHeader h;
        h.billId = h.code = QStringLiteral("B") + pad(nextBill++, 10);
        h.date = QStringLiteral("2024-01-15");
        h.period = QStringLiteral("202401");
        QList<sd::schema::BillLine> lines;
        lines.reserve(n);
        std::vector<int> pick(goods);
        for (int i = 0; i < goods; ++i)
            pick[i] = i;
        for (int i = 0; i < n; ++i) {
            const int j = i + int(rng.bounded(quint32(goods - i)));
            std::swap(pick[i], pick[j]);
            sd::schema::BillLine l;
            l.itemNo = QStringLiteral("S") + pad(nextItem++, 12);
            l.goods = QStringLiteral("G") + pad(pick[i], 6);
            l.store = rng.bounded(2u) ? QStringLiteral("01") : QStringLiteral("02");
            l.shelf = rng.bounded(2u) ? QStringLiteral("H1") : QStringLiteral("H2");
            l.quantity = receipt ? double(10 + rng.bounded(90u)) : double(1 + rng.bounded(3u));
            l.price = double(100 + rng.bounded(900u)) / 10.0;
            lines << l;
        }
        const sd::schema::BillResult r = sd::schema::BillWriter(c, kind).write(h, lines);
        if (!r.ok)
            throw std::runtime_error(r.reason().toStdString());
        return r.billId;
    }

    // Tallies (or untallies) a bill; commits, when given, counts the transactions it committed.
    int tally(const sd::schema::BillKind &kind, const QString &billId, bool undo = false, int *commits = nullptr)
    {
        int count = 0;
        auto conn = QObject::connect(&c, &Connection::transactionCommitted, [&] { ++count; });
        sd::schema::BillWriter w(c, kind);
        const int flag = (undo ? w.untally(billId) : w.tally(billId)).flag();
        QObject::disconnect(conn);
        if (commits)
            *commits = count;
        return flag;
    }

    qint64 journalRows() { return c.scalar(QStringLiteral("SELECT count(*) FROM DETAILBILLFLOW")).toLongLong(); }

    // The bare baseline of a tally: one transaction inserting the same journal rows, either one
    // prepared row at a time or in the multi-row statements the procedures use.
    double bareInsert(const QString &billId, bool batched)
    {
        if (batched)
            return bareInsertBatched(billId);
        QList<QVariantList> rows;
        QSqlQuery q = c.exec(QStringLiteral("SELECT GOODSID, STOREID, HUOJIAID, QUANTITY FROM STOREQTCKD WHERE BILLID = :B"),
                             {{QStringLiteral("B"), billId}});
        while (q.next())
            rows << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)};
        q.finish();
        const qint64 first = nextFlow;
        const double ms = timeMs([&] {
            c.beginTrans();
            QSqlQuery ins(c.database());
            ins.prepare(QStringLiteral(
                "INSERT INTO DETAILBILLFLOW (DETAILBILLFLOWID, YYYYMM, BILLTABLE, BILLID, BILLTYPE, BILLCODE, BILLDATE, ITEMNO, "
                "GOODSID, STOREID, HUOJIAID, BATCHCODE, INOUTFLAG, QUANTITY, PRICE, AMT, OTHERSTOREID, OTHERHUOJIAID, LINKFLOWID) "
                "VALUES (:ID, '202401', 'BARE', :B, 10, :B, '2024-01-15', :ID, :G, :S, :H, NULL, -1, :Q, 1, :Q, NULL, NULL, NULL)"));
            for (const QVariantList &r : rows) {
                ins.bindValue(QStringLiteral(":ID"), pad(nextFlow++, 12));
                ins.bindValue(QStringLiteral(":B"), billId);
                ins.bindValue(QStringLiteral(":G"), r.at(0));
                ins.bindValue(QStringLiteral(":S"), r.at(1));
                ins.bindValue(QStringLiteral(":H"), r.at(2));
                ins.bindValue(QStringLiteral(":Q"), r.at(3));
                if (!ins.exec())
                    throw sd::db::DbError::fromSql(ins.lastError(), c.isPostgres());
            }
            c.commit();
        });
        removeBare(first);
        return ms;
    }

    // Removes the bare rows by their keys (the primary key's range), untimed: a clean-up that
    // scanned the whole journal would warm the cache for the next measure.
    void removeBare(qint64 first)
    {
        c.execute(QStringLiteral("DELETE FROM DETAILBILLFLOW WHERE DETAILBILLFLOWID >= :A AND DETAILBILLFLOWID < :B"),
                  {{QStringLiteral("A"), pad(first, 12)}, {QStringLiteral("B"), pad(nextFlow, 12)}});
    }

    double bareInsertBatched(const QString &billId)
    {
        QList<QVariantList> rows;
        QSqlQuery q = c.exec(QStringLiteral("SELECT GOODSID, STOREID, HUOJIAID, QUANTITY FROM STOREQTCKD WHERE BILLID = :B"),
                             {{QStringLiteral("B"), billId}});
        while (q.next())
            rows << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)};
        q.finish();
        const qint64 first = nextFlow;
        const double ms = timeMs([&] {
            c.beginTrans();
            sd::schema::proc::BatchStatement ins(c, QStringLiteral(
                "INSERT INTO DETAILBILLFLOW (DETAILBILLFLOWID, YYYYMM, BILLTABLE, BILLID, BILLTYPE, BILLCODE, BILLDATE, ITEMNO, "
                "GOODSID, STOREID, HUOJIAID, BATCHCODE, INOUTFLAG, QUANTITY, PRICE, AMT, OTHERSTOREID, OTHERHUOJIAID, LINKFLOWID) VALUES "),
                QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (const QVariantList &r : rows) {
                const QString id = pad(nextFlow++, 12);
                ins.addRow({id, QStringLiteral("202401"), QStringLiteral("BARE"), billId, 10, billId, QStringLiteral("2024-01-15"), id,
                            r.at(0), r.at(1), r.at(2), QVariant(), -1, r.at(3), 1.0, r.at(3), QVariant(), QVariant(), QVariant()});
            }
            ins.flush();
            c.commit();
        });
        removeBare(first);
        return ms;
    }

    // On SQLite the pages that earlier steps (timed or not) left in the write-ahead log are
    // copied back into the database before a timed step: otherwise the commit that crosses the
    // log's limit pays for every step's pages, and which step that is depends on the order.
    void settle()
    {
        if (!c.isPostgres())
            c.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    }

    double queryMs(const QString &sql)
    {
        return timeMs([&] {
            // Every value fetched is read, as the procedure reads what it returns.
            QSqlQuery q = c.exec(sql, {{QStringLiteral("P"), QStringLiteral("202401")}});
            const int columns = q.record().count();
            double sink = 0;
            while (q.next())
                for (int i = 0; i < columns; ++i)
                    sink += q.value(i).typeId() == QMetaType::QString ? q.value(i).toString().size() : q.value(i).toDouble();
            if (sink == -1.5)
                std::puts("");
        });
    }
};

struct Figures {
    std::map<QString, std::vector<double>> samples;
    void add(const QString &k, double ms) { samples[k].push_back(ms); }
    double med(const QString &k) const { auto it = samples.find(k); return it == samples.end() ? 0 : median(it->second); }
};

struct Bills {
    QString bill100, bill1000;
};

Bills prepareBills(Bench &b)
{
    return {b.makeBill(kOutbound, 100, false), b.makeBill(kOutbound, std::min(1000, b.goods), false)};
}

// One repetition of every measure, each beside its baseline, on bills of its own.
void measureOnce(Bench &b, Figures &f)
{
    const Bills bills = prepareBills(b);
    const QVariantMap ledgerParams{{QStringLiteral("@STOREID"), QStringLiteral("0000")}, {QStringLiteral("@YYYYMM"), QStringLiteral("202401")},
                                   {QStringLiteral("@LCODE"), QStringLiteral("GGGG")}, {QStringLiteral("@GOODSCODE"), QStringLiteral("GGGG")},
                                   {QStringLiteral("@GOODSNAME"), QStringLiteral("GGGG")}, {QStringLiteral("@INF_COSTINGTYPEID"), 0}};
    for (const auto &[bill, tag] : {std::pair{bills.bill100, QStringLiteral("100")}, std::pair{bills.bill1000, QStringLiteral("1000")}}) {
        b.settle();
        f.add(QStringLiteral("bare insert ") + tag, b.bareInsert(bill, false));
        b.settle();
        f.add(QStringLiteral("bare batched insert ") + tag, b.bareInsert(bill, true));
        int commits = 0;
        int flag = 0;
        b.settle();
        f.add(QStringLiteral("tally ") + tag, timeMs([&] { flag = b.tally(kOutbound, bill, false, &commits); }));
        if (flag != 2 || commits != 1)
            std::fprintf(stderr, "  tally flag %d, %d commits\n", flag, commits);
        f.add(QStringLiteral("commits per tally"), commits);
        b.settle();
        f.add(QStringLiteral("untally ") + tag, timeMs([&] { flag = b.tally(kOutbound, bill, true); }));
        if (flag != 2)
            std::fprintf(stderr, "  untally flag %d\n", flag);
    }
    int rows = 0;
    // Both sides read the period's balance rows warm: the untally just before may have pushed
    // them out of the page cache, and only the side timed first would pay for reading them again.
    b.queryMs(QStringLiteral("SELECT GOODSID, SUM(QUANTITY) FROM STOCKBALANCE WHERE YYYYMM = :P GROUP BY GOODSID"));
    f.add(QStringLiteral("STORELEDGER"), timeMs([&] { b.callProc(QStringLiteral("STORELEDGER"), ledgerParams, &rows); }));
    f.add(QStringLiteral("bare group balances"),
          b.queryMs(QStringLiteral("SELECT GOODSID, SUM(QUANTITY) FROM STOCKBALANCE WHERE YYYYMM = :P GROUP BY GOODSID")));
    f.add(QStringLiteral("bare group journal"),
          b.queryMs(QStringLiteral("SELECT GOODSID, SUM(QUANTITY * INOUTFLAG) FROM DETAILBILLFLOW GROUP BY GOODSID")));
}

// An account set of its own for one history size.
struct Set {
    qint64 history;
    std::unique_ptr<Connection> c;
    std::unique_ptr<Bench> b;
    Figures f;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    sd::schema::registerProcedures();
    bench::Options opt;
    opt.parse(app.arguments());
    const QStringList engines = opt.engines;
    const int goods = opt.goods, reps = opt.reps;
    const QList<qint64> history = opt.history;
    QString dir = opt.dir;
    const QString pg = opt.pg;
    QTemporaryDir tmp;
    if (dir.isEmpty())
        dir = tmp.path();
    try {
        for (const QString &engine : engines) {
            const QString server = bench::serverItems(engine, dir, pg);
            // One account set per history size, bulk-loaded and checked, then measured in
            // interleaved repetitions so that every size sees the same machine conditions.
            std::vector<Set> sets;
            for (qint64 h : history) {
                Set s;
                s.history = h;
                s.c = bench::makeCheckedSet(server, QStringLiteral("benchstock%1").arg(h), goods, h, opt.month);
                s.b = std::make_unique<Bench>(Bench{*s.c, goods});
                sets.push_back(std::move(s));
            }
            for (int r = 0; r < reps; ++r)
                for (Set &s : sets)
                    measureOnce(*s.b, s.f);
            std::printf("== %s: %d goods, 2 stores x 2 shelves, %d interleaved repetitions\n", qPrintable(engine), goods, reps);
            for (Set &s : sets) {
                const Figures &f = s.f;
                std::printf("-- history %lld journal rows, %lld balance rows\n", s.b->journalRows(),
                            s.c->scalar(QStringLiteral("SELECT count(*) FROM STOCKBALANCE")).toLongLong());
                for (const auto &[k, v] : f.samples)
                    std::printf("   %-22s median %9.2f ms\n", qPrintable(k), median(v));
                auto ratio = [&](const char *what, double a, double b2, const char *goal) {
                    std::printf("   %-44s %7.2f   (goal %s)\n", what, b2 > 0 ? a / b2 : 0.0, goal);
                };
                ratio("tally(100) / bare insert(100)", f.med(QStringLiteral("tally 100")), f.med(QStringLiteral("bare insert 100")), "<= 3");
                ratio("tally(1000) / bare insert(1000)", f.med(QStringLiteral("tally 1000")), f.med(QStringLiteral("bare insert 1000")), "<= 3");
                ratio("tally(100) / bare batched insert(100)", f.med(QStringLiteral("tally 100")), f.med(QStringLiteral("bare batched insert 100")), "<= 3");
                ratio("tally(1000) / bare batched insert(1000)", f.med(QStringLiteral("tally 1000")), f.med(QStringLiteral("bare batched insert 1000")), "<= 3");
                ratio("tally(1000) / tally(100)", f.med(QStringLiteral("tally 1000")), f.med(QStringLiteral("tally 100")), "<= 12");
                ratio("untally(100) / tally(100)", f.med(QStringLiteral("untally 100")), f.med(QStringLiteral("tally 100")), "<= 1.5");
                ratio("untally(1000) / tally(1000)", f.med(QStringLiteral("untally 1000")), f.med(QStringLiteral("tally 1000")), "<= 1.5");
                ratio("STORELEDGER / bare GROUP BY balances", f.med(QStringLiteral("STORELEDGER")), f.med(QStringLiteral("bare group balances")), "<= 1.5");
                ratio("STORELEDGER / bare GROUP BY journal", f.med(QStringLiteral("STORELEDGER")), f.med(QStringLiteral("bare group journal")), "<= 0.2");
                std::printf("   commits per tally: %.0f\n", f.med(QStringLiteral("commits per tally")));
            }
            if (sets.size() >= 2) {
                const Figures &lo = sets.front().f, &hi = sets.back().f;
                std::printf("-- growth from %lld to %lld journal rows (same run, interleaved)\n", sets.front().history, sets.back().history);
                for (const char *k : {"untally 100", "untally 1000", "tally 100", "tally 1000", "STORELEDGER", "bare insert 1000",
                                      "bare group balances"})
                    std::printf("   %-22s x %.2f\n", k, lo.med(QLatin1String(k)) > 0 ? hi.med(QLatin1String(k)) / lo.med(QLatin1String(k)) : 0.0);
                std::printf("   (goal <= 1.2 for untally and STORELEDGER)\n");
            }
            std::fflush(stdout);
        }
    } catch (const sd::schema::AccountSetError &e) {
        std::fprintf(stderr, "bench_stock: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_stock: %s\n", e.what());
        return 1;
    }
    return 0;
}
