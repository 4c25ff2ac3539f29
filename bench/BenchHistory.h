#pragma once
// The account sets the benchmarks measure on: goods, two stores with two shelves each, a history
// of earlier periods written set-based straight into the journal (with the open period's
// openings and cost rows computed from it), then an open month booked through the procedures.
// The bulk-loaded history is verified with the invariant check before anything is measured.
#include "BenchCommon.h"
#include "db/Connection.h"
#include "schema/AccountSet.h"
#include "schema/AccountSetStore.h"
#include "schema/BillWriter.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace bench {

inline const QString kPeriod = QStringLiteral("202401");

inline QString serverItems(const QString &engine, const QString &dir, const QString &pg)
{
    if (engine != QLatin1String("postgresql"))
        return QStringLiteral("Provider=SQLite;Data Source=") + dir;
    return pg.contains(QLatin1String("Provider")) ? pg : QStringLiteral("Provider=PostgreSQL;") + pg;
}

// A new account set `code` (an old one of that code is dropped first), started in 201901, with
// `history` journal rows spread over the 60 periods before 202401 and 202401 open with the
// closing of that history as its opening. Goods G000000.. with costing `costing`.
inline std::unique_ptr<sd::db::Connection> makeHistorySet(const QString &server, const QString &code, int goods, qint64 history,
                                                          int costing = 1)
{
    using sd::db::Connection;
    sd::schema::AccountSetOptions o;
    o.code = code;
    o.name = QStringLiteral("bench");
    // A set of this code left by an earlier run goes first, catalogue row and database.
    try {
        sd::schema::AccountSetStore(server).drop(code);
    } catch (const std::exception &) {
    }
    const sd::db::EngineDriver &driver = sd::db::EngineDriver::of(sd::db::ConnectionString(server));
    if (driver.databaseExists(server, code))
        driver.dropDatabase(server, code, true);
    sd::schema::createAccountSet(server, o);
    auto c = std::make_unique<Connection>(sd::schema::accountConnectionString(server, o.code));
    c->open();
    QElapsedTimer t;
    t.start();
    c->beginTrans();
    c->execute(QStringLiteral("UPDATE ACCINFO SET STATUS = 1, STARTDATE = '2019-01-01'"));
    c->execute(QStringLiteral("UPDATE ACCOPTIONS SET optionvalue = :P WHERE optionname = 'YYYYMM'"), {{QStringLiteral("P"), kPeriod}});
    c->execute(QStringLiteral("INSERT INTO ACCOPTIONS (optionname, optionvalue) VALUES ('STARTYYYYMM', '201901')"));
    c->execute(QStringLiteral("INSERT INTO STORE (STOREID, CODE, STORENAME) VALUES ('01', '01', '成品库'), ('02', '02', '原料库')"));
    c->execute(QStringLiteral("INSERT INTO HUOJIA (HUOJIAID, CODE) VALUES ('H1', 'H1'), ('H2', 'H2')"));
    for (int g = 0; g < goods; g += 500) {
        QStringList values;
        for (int i = g; i < qMin(goods, g + 500); ++i)
            values << QStringLiteral("('G%1', 'G%1', '货品%1', '个', %2, 10)").arg(pad(i, 6)).arg(costing);
        c->execute(QStringLiteral("INSERT INTO GOODS (GoodsID, CODE, NAME, UNIT, INF_COSTINGTYPEID, APRICE) VALUES ") + values.join(QLatin1Char(',')));
    }
    // The history: receipts and issues at 10 over 60 months (2019-01 .. 2023-12).
    const QString month = QStringLiteral("((S.N / 7) % 60)");
    const QString period = QStringLiteral("CAST(2019 + %1 / 12 AS VARCHAR(4)) || SUBSTR(CAST(101 + %1 % 12 AS VARCHAR(3)), 2)").arg(month);
    const QString date = c->isPostgres() ? QStringLiteral("CAST(%1 || '-' || SUBSTR(CAST(101 + %2 % 12 AS VARCHAR(3)), 2) || '-15' AS DATE)")
                                               .arg(QStringLiteral("CAST(2019 + %1 / 12 AS VARCHAR(4))").arg(month), month)
                                         : QStringLiteral("CAST(2019 + %1 / 12 AS VARCHAR(4)) || '-' || SUBSTR(CAST(101 + %1 % 12 AS VARCHAR(3)), 2) || '-15'")
                                               .arg(month);
    const QString series = c->isPostgres() ? QStringLiteral("SELECT generate_series(1, :H) AS N")
                                           : QStringLiteral("WITH RECURSIVE R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R WHERE N < :H) SELECT N FROM R");
    c->execute(QStringLiteral(
        "INSERT INTO DETAILBILLFLOW (DETAILBILLFLOWID, YYYYMM, BILLTABLE, BILLID, BILLTYPE, BILLCODE, BILLDATE, ITEMNO, GOODSID, "
        "STOREID, HUOJIAID, INOUTFLAG, QUANTITY, PRICE, AMT) "
        "SELECT CAST(100000000000 + S.N AS VARCHAR(20)), %1, 'STOREQTRKM', 'H' || CAST(S.N / 100 AS VARCHAR(20)), 9, 'HIST', %2, "
        "CAST(S.N AS VARCHAR(20)), 'G' || SUBSTR(CAST(1000000 + S.N % :G AS VARCHAR(8)), 2), "
        "CASE WHEN (S.N / 3) % 2 = 0 THEN '01' ELSE '02' END, CASE WHEN (S.N / 5) % 2 = 0 THEN 'H1' ELSE 'H2' END, "
        "CASE WHEN S.N % 3 = 0 THEN -1 ELSE 1 END, 1 + S.N % 5, 10, 10 * (1 + S.N % 5) FROM (%3) S").arg(period, date, series),
               {{QStringLiteral("H"), history}, {QStringLiteral("G"), goods}});
    c->execute(QStringLiteral("INSERT INTO KEYVALUETABLE (TABLENAME, KEYVALUE, KEYVALUE00) VALUES ('DETAILBILLFLOW', 200000000000, 0) "
                              "ON CONFLICT (TABLENAME) DO UPDATE SET KEYVALUE = excluded.KEYVALUE"));
    // The open period opens with the history's closing; 202312 holds the same cost rows.
    c->execute(QStringLiteral("INSERT INTO GOODSINIT (YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT) SELECT :P, STOREID, HUOJIAID, "
                              "GOODSID, SUM(INOUTFLAG * QUANTITY), SUM(INOUTFLAG * AMT) FROM DETAILBILLFLOW GROUP BY STOREID, HUOJIAID, GOODSID"),
               {{QStringLiteral("P"), kPeriod}});
    c->execute(QStringLiteral("INSERT INTO STOCKBALANCE (YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT, INQTY, INAMT, OUTQTY, OUTAMT) "
                              "SELECT YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT, 0, 0, 0, 0 FROM GOODSINIT"));
    for (const QString &p : {QStringLiteral("202312"), kPeriod}) {
        const QVariantMap pp{{QStringLiteral("P"), p}, {QStringLiteral("O"), kPeriod}};
        c->execute(QStringLiteral("INSERT INTO COSTBALANCE (YYYYMM, GOODSID, STOREID, QUANTITY, AMT, APRICE) SELECT :P, GOODSID, STOREID, "
                                  "SUM(QUANTITY), SUM(AMT), 10 FROM GOODSINIT WHERE YYYYMM = :O GROUP BY GOODSID, STOREID"), pp);
        c->execute(QStringLiteral("INSERT INTO COSTBALANCE (YYYYMM, GOODSID, STOREID, QUANTITY, AMT, APRICE) SELECT :P, GOODSID, '0000', "
                                  "SUM(QUANTITY), SUM(AMT), 10 FROM GOODSINIT WHERE YYYYMM = :O GROUP BY GOODSID"), pp);
    }
    c->commit();
    c->execute(QStringLiteral("ANALYZE"));
    std::fprintf(stderr, "  %s: %lld history rows bulk-loaded in %.1f s\n", qPrintable(code), history, t.elapsed() / 1000.0);
    return c;
}

// The invariants of the stock tables, as the property tests state them: every balance row of the
// open period is its opening plus the period's signed journal rows (quantity and amount), every
// opening is the sum of the earlier journal, and every cost row is the sum of its balance rows.
// Returns a description of the first broken one, empty when all hold.
inline QString checkInvariants(sd::db::Connection &c)
{
    const QVariantMap p{{QStringLiteral("P"), kPeriod}};
    auto broken = [&](const QString &sql) { return c.scalar(sql, p).toLongLong(); };
    // Each check is one aggregate over the rows that must cancel out: no join, one pass.
    const qint64 balances = broken(QStringLiteral(
        "SELECT count(*) FROM (SELECT STOREID, HUOJIAID, GOODSID FROM ("
        "SELECT STOREID, HUOJIAID, GOODSID, QUANTITY AS Q, AMT AS A FROM GOODSINIT WHERE YYYYMM = :P "
        "UNION ALL SELECT STOREID, HUOJIAID, GOODSID, INOUTFLAG * QUANTITY, INOUTFLAG * AMT FROM DETAILBILLFLOW WHERE YYYYMM = :P "
        "UNION ALL SELECT STOREID, HUOJIAID, GOODSID, -QUANTITY, -AMT FROM STOCKBALANCE WHERE YYYYMM = :P) X "
        "GROUP BY STOREID, HUOJIAID, GOODSID HAVING abs(SUM(Q)) > 0.001 OR abs(SUM(A)) > 0.01) D"));
    if (balances)
        return QStringLiteral("%1 balance rows differ from opening + journal").arg(balances);
    const qint64 openings = broken(QStringLiteral(
        "SELECT count(*) FROM (SELECT STOREID, HUOJIAID, GOODSID FROM ("
        "SELECT STOREID, HUOJIAID, GOODSID, INOUTFLAG * QUANTITY AS Q FROM DETAILBILLFLOW WHERE YYYYMM < :P "
        "UNION ALL SELECT STOREID, HUOJIAID, GOODSID, -QUANTITY FROM GOODSINIT WHERE YYYYMM = :P) X "
        "GROUP BY STOREID, HUOJIAID, GOODSID HAVING abs(SUM(Q)) > 0.001) D"));
    if (openings)
        return QStringLiteral("%1 openings differ from the earlier journal").arg(openings);
    const qint64 costs = broken(QStringLiteral(
        "SELECT count(*) FROM (SELECT GOODSID, STOREID FROM ("
        "SELECT GOODSID, STOREID, QUANTITY AS Q FROM STOCKBALANCE WHERE YYYYMM = :P "
        "UNION ALL SELECT GOODSID, '0000', QUANTITY FROM STOCKBALANCE WHERE YYYYMM = :P "
        "UNION ALL SELECT GOODSID, STOREID, -QUANTITY FROM COSTBALANCE WHERE YYYYMM = :P) X "
        "GROUP BY GOODSID, STOREID HAVING abs(SUM(Q)) > 0.001) D"));
    if (costs)
        return QStringLiteral("%1 cost rows differ from their balance rows").arg(costs);
    return QString();
}

// The open month: inbound and outbound bills of up to 1,000 lines, alternating, over the days of
// the month, tallied; every fifth a transfer. The same seed gives the same bills everywhere.
inline void bookMonth(sd::db::Connection &c, int goods, int rowsWanted)
{
    QRandomGenerator rng(7);
    qint64 item = 1;
    int rows = 0, bill = 0;
    while (rows < rowsWanted) {
        const int kind = bill % 5 == 4 ? 2 : bill % 2; // 0 inbound, 1 outbound, 2 transfer
        const sd::schema::BillKind &billKind = *sd::schema::billKindByCode(kind == 0 ? QStringLiteral("QR")
                                                                           : kind == 1 ? QStringLiteral("QC") : QStringLiteral("DB"));
        const int n = std::min(1000, std::min(goods, (rowsWanted - rows) / (kind == 2 ? 2 : 1) + 1));
        sd::schema::BillHeader h;
        h.billId = h.code = QStringLiteral("M") + pad(++bill, 8);
        h.date = QStringLiteral("2024-01-%1").arg(2 + bill % 27, 2, 10, QLatin1Char('0'));
        h.period = kPeriod;
        QList<sd::schema::BillLine> lines;
        lines.reserve(n);
        const int offset = int(rng.bounded(quint32(goods)));
        for (int i = 0; i < n; ++i) {
            sd::schema::BillLine l;
            l.itemNo = QStringLiteral("I") + pad(item++, 12);
            l.goods = QStringLiteral("G") + pad((offset + i) % goods, 6);
            l.store = rng.bounded(2u) ? QStringLiteral("01") : QStringLiteral("02");
            l.shelf = rng.bounded(2u) ? QStringLiteral("H1") : QStringLiteral("H2");
            l.quantity = kind == 0 ? double(5 + rng.bounded(20u)) : double(1 + rng.bounded(3u));
            l.price = double(80 + rng.bounded(60u)) / 8.0;
            if (kind == 2) {
                l.inStore = rng.bounded(2u) ? QStringLiteral("01") : QStringLiteral("02");
                l.inShelf = QStringLiteral("H1");
            }
            lines << l;
        }
        sd::schema::BillWriter writer(c, billKind);
        const sd::schema::BillResult written = writer.write(h, lines);
        if (!written.ok)
            throw std::runtime_error(written.reason().toStdString());
        if (!writer.tally(written.billId).ok)
            throw std::runtime_error("a bill of the month was refused");
        rows += kind == 2 ? 2 * n : n;
    }
}

// On PostgreSQL the account set has the server refresh the journal's statistics after every few
// thousand changed rows; the month just booked is measured once that has happened, as it has on a
// working set a minute after its bills were tallied. Waits at most three minutes.
inline void awaitStatistics(sd::db::Connection &c, const QDateTime &since)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 180000) {
        const QVariant last = c.scalar(QStringLiteral("SELECT last_autoanalyze FROM pg_stat_user_tables WHERE relname = 'detailbillflow'"));
        if (last.toDateTime().toUTC() > since) {
            std::fprintf(stderr, "  the server refreshed the journal's statistics %.0f s after the month was booked\n", t.elapsed() / 1000.0);
            return;
        }
        QThread::msleep(2000);
    }
    std::fprintf(stderr, "  WARNING: the server did not refresh the journal's statistics within three minutes\n");
}

// Makes the set, books the month and checks the invariants; throws when one does not hold.
inline std::unique_ptr<sd::db::Connection> makeCheckedSet(const QString &server, const QString &code, int goods, qint64 history,
                                                          int month)
{
    auto c = makeHistorySet(server, code, goods, history);
    if (month > 0) {
        const QDateTime booked = QDateTime::currentDateTimeUtc();
        bookMonth(*c, goods, month);
        if (c->isPostgres())
            awaitStatistics(*c, booked);
    }
    QElapsedTimer t;
    t.start();
    const QString fault = checkInvariants(*c);
    if (!fault.isEmpty())
        throw std::runtime_error(("invariant check of " + code + ": " + fault).toStdString());
    std::fprintf(stderr, "  %s: invariants hold (checked in %.1f s)\n", qPrintable(code), t.elapsed() / 1000.0);
    return c;
}

} // namespace bench
