// Current stock, prices, the stock alarm, the stocktaking generator and the goods list.
#include "StockBook.h"
#include "GoodsFilter.h"
#include "db/RowReader.h"
#include <QSqlQuery>
#include <QMap>
#include <algorithm>
#include <functional>
#include <vector>

namespace sd::schema::proc {

GoodsFilter goodsFilter(const ProcedureCall &call, bool withCosting)
{
    GoodsFilter f;
    const QString lcode = textParam(call, QStringLiteral("@LCODE"));
    const QString code = call.in(QStringLiteral("@GOODSCODE")).toString();
    const QString name = call.in(QStringLiteral("@GOODSNAME")).toString();
    if (!noFilter(lcode)) {
        f.conditions << QStringLiteral("(G.LCODE = :FLC OR G.LCODE IN (SELECT self_no FROM GOODSTYPETREE WHERE indirect_no = :FLC))");
        f.params.insert(QStringLiteral("FLC"), lcode);
    }
    if (!noFilter(code)) {
        f.conditions << QStringLiteral("G.CODE LIKE :FGC ESCAPE '!'");
        f.params.insert(QStringLiteral("FGC"), containsPattern(code.trimmed()));
    }
    if (!noFilter(name)) {
        f.conditions << QStringLiteral("G.NAME LIKE :FGN ESCAPE '!'");
        f.params.insert(QStringLiteral("FGN"), containsPattern(name.trimmed()));
    }
    if (withCosting) {
        const int costing = call.in(QStringLiteral("@INF_COSTINGTYPEID")).toInt();
        if (costing > 0) {
            f.conditions << QStringLiteral("G.INF_COSTINGTYPEID = :FCT");
            f.params.insert(QStringLiteral("FCT"), costing);
        }
    }
    return f;
}

namespace {

const QString kAllStores = QStringLiteral("0000");

bool allStores(const QString &store)
{
    return store.isEmpty() || store == kAllStores || store == QStringLiteral("全部");
}

QString periodParam(ProcedureCall &call)
{
    const QString p = textParam(call, QStringLiteral("@YYYYMM"));
    return p.isEmpty() ? openPeriod(call.connection()) : p;
}

// Stock per goods of a period (one store or all), non-zero rows only, in GOODSID order, each
// handed to row.
void stockByGoods(Connection &c, const QString &period, const QString &store, const GoodsFilter &f,
                  const std::function<void(const QString &, double)> &row)
{
    QVariantMap p = f.params;
    p.insert(QStringLiteral("P"), period);
    QString sql = QStringLiteral("SELECT B.GOODSID, SUM(B.QUANTITY) FROM STOCKBALANCE B");
    if (f.any())
        sql += QStringLiteral(" JOIN GOODS G ON G.GOODSID = B.GOODSID");
    sql += QStringLiteral(" WHERE B.YYYYMM = :P");
    if (!allStores(store)) {
        sql += QStringLiteral(" AND B.STOREID = :S");
        p.insert(QStringLiteral("S"), store);
    }
    sql += f.sql() + QStringLiteral(" GROUP BY B.GOODSID");
    // A row per stocked goods, thousands of them: they are read straight from the engine's
    // result, without a QVariant per value, and put in order here, by the bytes of the goods id
    // as SQLite orders text (the server would sort by its language rules, slower and
    // differently).
    struct Stock {
        QByteArray goods;
        double qty;
    };
    std::vector<Stock> rows;
    {
        sd::db::RowReader q(c, sql, p);
        while (q.next()) {
            const double qty = round4(q.toDouble(1));
            if (!isZero(qty))
                rows.push_back({q.text(0).toByteArray(), qty});
        }
    }
    auto byGoods = [](const Stock &a, const Stock &b) { return a.goods < b.goods; };
    if (!std::is_sorted(rows.begin(), rows.end(), byGoods))
        std::sort(rows.begin(), rows.end(), byGoods);
    for (const Stock &r : rows)
        row(QString::fromUtf8(r.goods), r.qty);
}

struct ShelfStock {
    QString store, shelf, goods;
    double qty;
};

QList<ShelfStock> stockByShelf(Connection &c, const QString &period, const QString &store, const GoodsFilter &f)
{
    QVariantMap p = f.params;
    p.insert(QStringLiteral("P"), period);
    QString sql = QStringLiteral("SELECT B.STOREID, B.HUOJIAID, B.GOODSID, B.QUANTITY FROM STOCKBALANCE B");
    if (f.any())
        sql += QStringLiteral(" JOIN GOODS G ON G.GOODSID = B.GOODSID");
    sql += QStringLiteral(" WHERE B.YYYYMM = :P");
    if (!allStores(store)) {
        sql += QStringLiteral(" AND B.STOREID = :S");
        p.insert(QStringLiteral("S"), store);
    }
    sql += f.sql() + QStringLiteral(" ORDER BY B.STOREID, B.HUOJIAID, B.GOODSID");
    QList<ShelfStock> out;
    QSqlQuery q = c.exec(sql, p);
    while (q.next()) {
        const double qty = round4(q.value(3).toDouble());
        if (!isZero(qty))
            out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), qty});
    }
    return out;
}

// The result rows go straight from the query into the call's result (no list in between).
void procStoreLedger(ProcedureCall &call)
{
    call.setResultColumns({QStringLiteral("GOODSID"), QStringLiteral("EQTY")});
    stockByGoods(call.connection(), periodParam(call), textParam(call, QStringLiteral("@STOREID")), goodsFilter(call, true),
                 [&](const QString &goods, double qty) { call.addResultRow({goods, qty}); });
}

void procStoreLedgerShelf(ProcedureCall &call)
{
    const auto rows = stockByShelf(call.connection(), periodParam(call), textParam(call, QStringLiteral("@STOREID")),
                                   goodsFilter(call, false));
    call.setResultColumns({QStringLiteral("STOREID"), QStringLiteral("HUOJIAID"), QStringLiteral("GOODSID"), QStringLiteral("EQTY")});
    for (const auto &r : rows)
        call.addResultRow({r.store, r.shelf, r.goods, r.qty});
}

// Every category on the path of a stocked goods, each with its own goods' stock: the tree is
// whole and the rows add up to the total.
void procStoreLedgerCategory(ProcedureCall &call)
{
    Connection &c = call.connection();
    const QString period = periodParam(call);
    const QString store = textParam(call, QStringLiteral("@STOREID"));
    QVariantMap p{{QStringLiteral("P"), period}};
    QString sql = QStringLiteral("SELECT G.LCODE, SUM(B.QUANTITY) FROM STOCKBALANCE B JOIN GOODS G ON G.GOODSID = B.GOODSID "
                                 "WHERE B.YYYYMM = :P");
    if (!allStores(store)) {
        sql += QStringLiteral(" AND B.STOREID = :S");
        p.insert(QStringLiteral("S"), store);
    }
    sql += QStringLiteral(" GROUP BY G.LCODE, B.GOODSID");
    QMap<QString, double> own;
    {
        QSqlQuery q = c.exec(sql, p);
        while (q.next()) {
            const double qty = round4(q.value(1).toDouble());
            if (!isZero(qty))
                own[q.value(0).toString().trimmed()] += qty;
        }
    }
    QHash<QString, QString> parent;
    {
        QSqlQuery q = c.exec(QStringLiteral("SELECT LCODE, Prevno FROM GOODSTYPE"));
        while (q.next())
            parent.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    }
    QMap<QString, double> rows = own;
    for (auto it = own.constBegin(); it != own.constEnd(); ++it) {
        QSet<QString> seen{it.key()};
        QString cur = parent.value(it.key());
        while (parent.contains(cur) && !seen.contains(cur)) { // a parent cycle ends the walk
            seen.insert(cur);
            if (!rows.contains(cur))
                rows.insert(cur, 0.0);
            cur = parent.value(cur);
        }
    }
    call.setResultColumns({QStringLiteral("LCODE"), QStringLiteral("EQTY")});
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
        call.addResultRow({it.key(), round4(it.value())});
}

void procGoodsQty(ProcedureCall &call)
{
    Connection &c = call.connection();
    const QString store = textParam(call, QStringLiteral("@STOREID"));
    QVariantMap p{{QStringLiteral("P"), periodParam(call)}, {QStringLiteral("G"), textParam(call, QStringLiteral("@GOODSID"))}};
    QString sql = QStringLiteral("SELECT SUM(QUANTITY) FROM STOCKBALANCE WHERE YYYYMM = :P AND GOODSID = :G");
    if (!allStores(store)) {
        sql += QStringLiteral(" AND STOREID = :S");
        p.insert(QStringLiteral("S"), store);
    }
    call.out(QStringLiteral("@EQTY"), round4(c.scalar(sql, p).toDouble()));
}

// The stock of many (store, goods) pairs of one period in one call, with the figures
// GETGOODSIDEQTY gives for each pair: the goods' quantity in the store, or in all stores for
// an empty store, "0000" or "全部"; 0 when it has none. @STOREID and @GOODSID are lists of the
// same length (pair i is their i-th items, trimmed); the result has one row per pair, in the
// order given: STOREID, GOODSID, EQTY. The balances are read a block of goods at a time, per
// store only when a pair names one, over all stores only when a pair asks for all.
void procGoodsQtyList(ProcedureCall &call)
{
    Connection &c = call.connection();
    const QVariantList stores = call.in(QStringLiteral("@STOREID")).toList();
    const QVariantList goods = call.in(QStringLiteral("@GOODSID")).toList();
    if (stores.size() != goods.size())
        throw DbError(ErrorKind::Other, QStringLiteral("仓库和货品的个数不一致"));
    const QString period = periodParam(call);
    struct Pair {
        QString store, goods;
        bool all;
    };
    QList<Pair> pairs;
    pairs.reserve(stores.size());
    QStringList goodsIds;
    QSet<QString> seen;
    bool anyStore = false, anyAll = false;
    for (int i = 0; i < stores.size(); ++i) {
        const QString s = stores.at(i).toString().trimmed(), g = goods.at(i).toString().trimmed();
        pairs.append({s, g, allStores(s)});
        (pairs.last().all ? anyAll : anyStore) = true;
        if (!seen.contains(g)) {
            seen.insert(g);
            goodsIds << g;
        }
    }
    // Sums as the engine adds them up, per store and goods and per goods over all stores: the
    // same rows summed by the same statement shape as GETGOODSIDEQTY.
    QHash<QString, double> byStore, byGoods;
    const auto storeKey = [](const QString &s, const QString &g) { return s + QChar(0) + g; };
    // The goods go into the statement as literals (Connection::quote): hundreds of bound
    // parameters cost the engines more than the read itself.
    constexpr int kBlock = 500;
    const QVariantMap p{{QStringLiteral("P"), period}};
    for (int from = 0; from < goodsIds.size(); from += kBlock) {
        QStringList literals;
        for (int i = from; i < qMin(from + kBlock, int(goodsIds.size())); ++i)
            literals << Connection::quote(goodsIds.at(i));
        const QString in = literals.join(QLatin1Char(','));
        if (anyStore) {
            QSqlQuery q = c.exec(QStringLiteral("SELECT STOREID, GOODSID, SUM(QUANTITY) FROM STOCKBALANCE "
                                                "WHERE YYYYMM = :P AND GOODSID IN (%1) GROUP BY STOREID, GOODSID").arg(in), p);
            while (q.next())
                byStore.insert(storeKey(q.value(0).toString(), q.value(1).toString()), round4(q.value(2).toDouble()));
        }
        if (anyAll) {
            QSqlQuery q = c.exec(QStringLiteral("SELECT GOODSID, SUM(QUANTITY) FROM STOCKBALANCE "
                                                "WHERE YYYYMM = :P AND GOODSID IN (%1) GROUP BY GOODSID").arg(in), p);
            while (q.next())
                byGoods.insert(q.value(0).toString(), round4(q.value(1).toDouble()));
        }
    }
    call.setResultColumns({QStringLiteral("STOREID"), QStringLiteral("GOODSID"), QStringLiteral("EQTY")});
    for (const Pair &pair : std::as_const(pairs)) {
        const double qty = pair.all ? byGoods.value(pair.goods, 0.0) : byStore.value(storeKey(pair.store, pair.goods), 0.0);
        call.addResultRow({pair.store, pair.goods, qty});
    }
}

void procEPrice(ProcedureCall &call)
{
    Connection &c = call.connection();
    const QString goods = textParam(call, QStringLiteral("@GOODSID"));
    const QString store = textParam(call, QStringLiteral("@STOREID"));
    const bool perStore = c.scalar(QStringLiteral("SELECT STOREHSFS FROM ACCINFO WHERE GUID = '0001'")).toInt() != 0;
    const QString level = (allStores(store) || !perStore) ? kAllStores : store;
    QSqlQuery q = c.exec(QStringLiteral("SELECT APRICE FROM COSTBALANCE WHERE YYYYMM = :P AND GOODSID = :G AND STOREID = :S"),
                         {{QStringLiteral("P"), openPeriod(c)}, {QStringLiteral("G"), goods}, {QStringLiteral("S"), level}});
    double price = 0;
    if (q.next())
        price = q.value(0).toDouble();
    else
        price = c.scalar(QStringLiteral("SELECT APRICE FROM GOODS WHERE GOODSID = :G"), {{QStringLiteral("G"), goods}}).toDouble();
    call.out(QStringLiteral("@EPRICE"), price);
}

// The cost prices of every goods at one costing level in one call, with the same figures as
// GET_EPRICE: the level's average of the open period, or the goods' price when the level has
// no cost row. The balance windows read them with the rows instead of one call per row.
void procEPriceList(ProcedureCall &call)
{
    Connection &c = call.connection();
    const QString store = textParam(call, QStringLiteral("@STOREID"));
    const bool perStore = c.scalar(QStringLiteral("SELECT STOREHSFS FROM ACCINFO WHERE GUID = '0001'")).toInt() != 0;
    const QString level = (allStores(store) || !perStore) ? kAllStores : store;
    QSqlQuery q = c.exec(QStringLiteral("SELECT G.GOODSID, CASE WHEN C.GOODSID IS NULL THEN G.APRICE ELSE C.APRICE END "
                                        "FROM GOODS G LEFT JOIN COSTBALANCE C ON C.GOODSID = G.GOODSID "
                                        "AND C.YYYYMM = :P AND C.STOREID = :S"),
                         {{QStringLiteral("P"), openPeriod(c)}, {QStringLiteral("S"), level}});
    call.setResultColumns({QStringLiteral("GOODSID"), QStringLiteral("EPRICE")});
    while (q.next())
        call.addResultRow({q.value(0), q.value(1).toDouble()});
}

void procStockAlarm(ProcedureCall &call)
{
    Connection &c = call.connection();
    QHash<QString, double> stock;
    {
        QSqlQuery q = c.exec(QStringLiteral("SELECT GOODSID, SUM(QUANTITY) FROM STOCKBALANCE WHERE YYYYMM = :P GROUP BY GOODSID"),
                             {{QStringLiteral("P"), periodParam(call)}});
        while (q.next())
            stock.insert(q.value(0).toString(), round4(q.value(1).toDouble()));
    }
    call.setResultColumns({QStringLiteral("GOODSID"), QStringLiteral("EQTY"), QStringLiteral("DOWNQTY"), QStringLiteral("TOPQTY")});
    QSqlQuery q = c.exec(QStringLiteral("SELECT GOODSID, DOWNQTY, TOPQTY FROM GOODS WHERE DOWNQTY > 0 OR TOPQTY > 0 ORDER BY GOODSID"));
    while (q.next()) {
        const QString g = q.value(0).toString();
        const double down = q.value(1).toDouble(), top = q.value(2).toDouble();
        const double qty = stock.value(g);
        if ((down > 0 && qty < down - 0.00005) || (top > 0 && qty > top + 0.00005))
            call.addResultRow({g, qty, down, top});
    }
}

void procCreateStocktaking(ProcedureCall &call)
{
    // No stock lock: the bill is created untallied from one consistent read of the balances,
    // and its keys and number come from their counters like any bill's.
    Connection &c = call.connection();
    const QString period = periodParam(call);
    const QString date = textParam(call, QStringLiteral("@sysdate"));
    const auto rows = stockByShelf(c, period, textParam(call, QStringLiteral("@STOREID")), goodsFilter(call, true));
    call.out(QStringLiteral("@BILLID"), QVariant());
    call.out(QStringLiteral("@CODE"), QVariant());
    if (rows.isEmpty())
        return;
    const QString billId = nextKey(c, QStringLiteral("STORECKPDM"));
    const QString code = nextBillNo(c, QStringLiteral("STORECKPDM"), date, QStringLiteral("PD"));
    c.execute(QStringLiteral("INSERT INTO STORECKPDM (BILLID, CODE, BILLDATE, YYYYMM, BILLTYPE, FLAGPOST, MAKEMAN) "
                             "VALUES (:B, :C, :D, :P, 6, 0, :M)"),
              {{QStringLiteral("B"), billId}, {QStringLiteral("C"), code}, {QStringLiteral("D"), date.left(10)},
               {QStringLiteral("P"), period}, {QStringLiteral("M"), call.in(QStringLiteral("@MAKEMAN")).toString()}});
    const qint64 last = bumpCounter(c, QStringLiteral("STORECKPDD"), rows.size());
    qint64 item = last - rows.size() + 1;
    // The counted quantity starts at the book quantity: an untouched line books nothing.
    Prepared ins(c, QStringLiteral("INSERT INTO STORECKPDD (BILLID, ITEMNO, GOODSID, STOREID, HUOJIAID, QUANTITY, PRICE) "
                                   "VALUES (:B, :I, :G, :S, :H, :Q, :Q)"));
    for (const ShelfStock &r : rows) {
        ins.bind(QStringLiteral("B"), billId)
            .bind(QStringLiteral("I"), QStringLiteral("%1").arg(item++, 8, 10, QLatin1Char('0')))
            .bind(QStringLiteral("G"), r.goods).bind(QStringLiteral("S"), r.store).bind(QStringLiteral("H"), r.shelf)
            .bind(QStringLiteral("Q"), r.qty)
            .exec();
    }
    call.out(QStringLiteral("@BILLID"), billId);
    call.out(QStringLiteral("@CODE"), code);
}

void procGoodsList(ProcedureCall &call)
{
    const GoodsFilter f = goodsFilter(call, true);
    QSqlQuery q = call.connection().exec(
        QStringLiteral("SELECT G.GoodsID, G.CODE, G.NAME, G.LCODE, G.INF_COSTINGTYPEID FROM GOODS G WHERE 1 = 1")
            + f.sql() + QStringLiteral(" ORDER BY G.CODE, G.GoodsID"), f.params);
    call.setResultColumns({QStringLiteral("GoodsID"), QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("LCODE"),
                           QStringLiteral("INF_COSTINGTYPEID")});
    while (q.next())
        call.addResultRow({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)});
}

} // namespace

void registerStockProcedures()
{
    using sd::db::ProcedureRegistry;
    // The reports and look-ups only read: they run in a read transaction, never holding the
    // write lock a tally needs.
    constexpr auto kReads = sd::db::ProcAccess::ReadsOnly;
    ProcedureRegistry::add(QStringLiteral("STORELEDGER"), procStoreLedger, kReads);
    ProcedureRegistry::add(QStringLiteral("STORELEDGER_GOODS"), procStoreLedger, kReads);
    ProcedureRegistry::add(QStringLiteral("STORELEDGERHUOJIA"), procStoreLedgerShelf, kReads);
    ProcedureRegistry::add(QStringLiteral("STORELEDGERLCODE"), procStoreLedgerCategory, kReads);
    ProcedureRegistry::add(QStringLiteral("GETGOODSIDEQTY"), procGoodsQty, kReads);
    ProcedureRegistry::add(QStringLiteral("GETGOODSIDEQTY_LIST"), procGoodsQtyList, kReads);
    ProcedureRegistry::add(QStringLiteral("GET_EPRICE"), procEPrice, kReads);
    ProcedureRegistry::add(QStringLiteral("GET_EPRICE_LIST"), procEPriceList, kReads);
    ProcedureRegistry::add(QStringLiteral("STORELEDGER_BJ"), procStockAlarm, kReads);
    ProcedureRegistry::add(QStringLiteral("STORELEDGER_CRAET_PD"), procCreateStocktaking);
    ProcedureRegistry::add(QStringLiteral("GETGOODSSQL"), procGoodsList, kReads);
}

} // namespace sd::schema::proc
