// Cost recalculation of the open period: STORE_Calculate_Aprice.
//
// The period is replayed from its opening (GOODSINIT and the previous period's cost rows) in
// tally order (DETAILBILLFLOWID) through the same StockBook the tally books with, so the moving
// average follows exactly the rules of tallying. What a row is worth depends on the goods'
// costing method (GOODS.INF_COSTINGTYPEID):
//   1 moving weighted average: an issue takes the costing level's average at that point;
//   2 specific identification: an issue with a BATCHCODE takes the average price of that batch's
//     priced receipts (inbound and initial stock, any store, up to this period); one without a
//     batch, or of a batch never received, falls back to the moving average;
//   3 monthly weighted average: every issue of a costing level takes one unit cost,
//     (opening amount + receipts amount) / (opening quantity + receipts quantity); receipts at
//     their price, transfers from another level at that level's unit cost (solved together),
//     stocktaking gains at the unit cost itself (so they drop out of the formula); a level whose
//     denominator is zero keeps its costs as booked.
// Receipts priced by their bill (inbound, initial stock) never change. A transfer's receipt takes
// its issue's new cost; a stocktaking gain the level's average (1, 2) or unit cost (3). The
// journal rows, the issue lines' APRICE, the balances, the cost rows and GOODS.APRICE are
// rewritten; only rows whose value changed are written, so a second run writes nothing.
#include "Period.h"
#include "StockBook.h"
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <memory>

namespace sd::schema::proc {

namespace {
// The key layout of StockBook's maps (StockBook.cpp).
const QChar kKeySep(0x1f);
const QString kAllStoresKey = QStringLiteral("0000");
} // namespace

void StockBook::loadOpening(const QSet<QString> &goodsIds, const QString &costPeriod)
{
    QSet<QString> todo;
    for (const QString &g : goodsIds)
        if (!m_loaded.contains(g))
            todo.insert(g);
    if (todo.isEmpty())
        return;
    // Few goods are read by key, in lists of up to 200; many goods by reading the period whole,
    // which costs less than long parameter lists.
    QList<QStringList> parts;
    if (todo.size() <= 200)
        parts << QStringList(todo.begin(), todo.end());
    else
        parts << QStringList();
    for (const QString &g : std::as_const(todo)) {
        m_loaded.insert(g);
        m_goods.insert(g, GoodsInfo());
    }
    for (const QStringList &part : std::as_const(parts)) {
        QStringList marks;
        QVariantMap p{{QStringLiteral("P"), m_period}, {QStringLiteral("C"), costPeriod}};
        for (int i = 0; i < part.size(); ++i) {
            marks << QStringLiteral(":G%1").arg(i);
            p.insert(QStringLiteral("G%1").arg(i), part.at(i));
        }
        const QString in = part.isEmpty() ? QString() : QStringLiteral(" AND GOODSID IN (%1)").arg(marks.join(QLatin1Char(',')));
        QSqlQuery q = m_c.exec(QStringLiteral("SELECT GOODSID, NAME FROM GOODS WHERE 1 = 1") + in, p);
        while (q.next()) {
            const QString goods = q.value(0).toString();
            if (!todo.contains(goods))
                continue;
            GoodsInfo &g = m_goods[goods];
            g.name = q.value(1).toString().trimmed();
            g.exists = true;
        }
        q = m_c.exec(QStringLiteral("SELECT STOREID, HUOJIAID, GOODSID, QUANTITY, AMT FROM GOODSINIT WHERE YYYYMM = :P") + in, p);
        while (q.next()) {
            if (!todo.contains(q.value(2).toString()))
                continue;
            Balance b;
            b.qty = q.value(3).toDouble();
            b.amt = q.value(4).toDouble();
            b.startQty = b.qty;
            m_bal.insert(key3(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()), b);
        }
        if (costPeriod.isEmpty())
            continue;
        q = m_c.exec(QStringLiteral("SELECT GOODSID, STOREID, QUANTITY, AMT, APRICE FROM COSTBALANCE WHERE YYYYMM = :C") + in, p);
        while (q.next()) {
            const QString goods = q.value(0).toString(), store = q.value(1).toString();
            if (!todo.contains(goods))
                continue;
            Cost c;
            c.qty = q.value(2).toDouble();
            c.amt = q.value(3).toDouble();
            c.aprice = q.value(4).toDouble();
            m_cost.insert(goods + kKeySep + store, c);
            if (store == kAllStoresKey)
                m_goods[goods].aprice = c.aprice;
        }
    }
}

void StockBook::refreshGoodsAverage(const QString &goods)
{
    auto it = m_cost.constFind(goods + kKeySep + kAllStoresKey);
    if (it != m_cost.constEnd())
        m_goods[goods].aprice = it->aprice;
}

namespace {

enum class Kind { PricedReceipt, Issue, TransferIn, Gain };

struct FlowRow {
    QString id, table, billId, itemNo, goods, store, shelf, batch, link, otherStore;
    int inout = 0, method = 1;
    double qty = 0, price = 0, amt = 0;
    Kind kind = Kind::PricedReceipt;
    double newPrice = 0, newAmt = 0;
};

Kind kindOf(const QString &table, int inout)
{
    if (table == QLatin1String("STORECKDBM"))
        return inout < 0 ? Kind::Issue : Kind::TransferIn;
    if (table == QLatin1String("STORECKPDM"))
        return inout < 0 ? Kind::Issue : Kind::Gain;
    return inout < 0 ? Kind::Issue : Kind::PricedReceipt;
}

void answer(ProcedureCall &call, int flag)
{
    call.out(QStringLiteral("@flagreturn"), flag);
    call.setReturnValue(flag);
}

// One unit cost per costing level of the goods costed by monthly average. Levels are stores when
// costing is per store, else the goods as a whole ("0000"). Transfers between two levels make
// the costs depend on each other; they are solved by repeated substitution, which settles fast
// because every level's own stock and receipts weigh in its denominator.
QHash<QString, double> monthlyCosts(const QList<FlowRow> &rows, StockBook &book, bool perStore)
{
    struct Level {
        QString goods, store;
        double amount = 0, qty = 0;            // opening plus priced receipts
        double inQty = 0;                      // transfers in from other levels
        QList<QPair<QString, double>> inflow;  // source level, quantity (source costed monthly)
        double fixedInflow = 0;                // transfers in from levels that keep their costs
    };
    QHash<QString, Level> levels;
    auto levelKey = [&](const QString &goods, const QString &store) {
        return goods + kKeySep + (perStore ? store : kAllStoresKey);
    };
    auto level = [&](const QString &goods, const QString &store) -> Level & {
        const QString key = levelKey(goods, store);
        auto it = levels.find(key);
        if (it == levels.end()) {
            Level l;
            l.goods = goods;
            l.store = perStore ? store : kAllStoresKey;
            const StockBook::Cost &open = book.costingLevel(goods, store);
            l.amount = open.amt;
            l.qty = open.qty;
            it = levels.insert(key, l);
        }
        return *it;
    };
    QHash<QString, const FlowRow *> byId;
    for (const FlowRow &r : rows)
        if (r.method == 3)
            byId.insert(r.id, &r);
    for (const FlowRow &r : rows) {
        if (r.method != 3)
            continue;
        Level &l = level(r.goods, r.store);
        if (r.kind == Kind::PricedReceipt) {
            l.amount += r.amt;
            l.qty += r.qty;
        } else if (r.kind == Kind::TransferIn) {
            const FlowRow *source = byId.value(r.link);
            if (!source || levelKey(r.goods, source->store) == levelKey(r.goods, r.store))
                continue; // within the level: in and out cancel
            l.inQty += r.qty;
            l.inflow.append({levelKey(r.goods, source->store), r.qty});
            level(r.goods, source->store);
        }
    }
    QHash<QString, double> cost;
    QSet<QString> defined;
    for (auto it = levels.constBegin(); it != levels.constEnd(); ++it) {
        const double denominator = it->qty + it->inQty;
        if (!isZero(denominator)) {
            defined.insert(it.key());
            cost.insert(it.key(), isZero(it->qty) ? 0.0 : it->amount / it->qty);
        }
    }
    // Transfers out of a level without a unit cost come in at the value they were booked at.
    for (auto it = levels.begin(); it != levels.end(); ++it) {
        for (int i = int(it->inflow.size()) - 1; i >= 0; --i)
            if (!defined.contains(it->inflow.at(i).first))
                it->inflow.removeAt(i);
    }
    for (const FlowRow &r : rows) {
        if (r.method != 3 || r.kind != Kind::TransferIn)
            continue;
        const FlowRow *source = byId.value(r.link);
        if (source && levelKey(r.goods, source->store) != levelKey(r.goods, r.store) && !defined.contains(levelKey(r.goods, source->store)))
            levels[levelKey(r.goods, r.store)].fixedInflow += source->amt;
    }
    for (int round = 0; round < 200; ++round) {
        double change = 0;
        for (const QString &key : defined) {
            const Level &l = levels[key];
            double amount = l.amount + l.fixedInflow;
            for (const auto &in : l.inflow)
                amount += in.second * cost.value(in.first);
            const double u = amount / (l.qty + l.inQty);
            change = qMax(change, qAbs(u - cost.value(key)));
            cost[key] = u;
        }
        if (change < 1e-12)
            break;
    }
    return cost;
}

// STORE_Calculate_Aprice: @Curr_YYYYMM the open period; @flagreturn 2 when done, 0 when the
// period is not the open one or the account set is not started.
void procRecalculate(ProcedureCall &call)
{
    Connection &c = call.connection();
    lockStock(c);
    const QString period = textParam(call, QStringLiteral("@Curr_YYYYMM"));
    if (period.isEmpty() || period != openPeriod(c)
        || c.scalar(QStringLiteral("SELECT STATUS FROM ACCINFO WHERE GUID = '0001'")).toInt() != 1)
        return answer(call, 0);
    const bool perStore = c.scalar(QStringLiteral("SELECT STOREHSFS FROM ACCINFO WHERE GUID = '0001'")).toInt() != 0;

    QList<FlowRow> rows;
    QSet<QString> goodsIds;
    bool anyBatch = false;
    {
        QSqlQuery q = c.exec(QStringLiteral(
            "SELECT F.DETAILBILLFLOWID, F.BILLTABLE, F.BILLID, F.ITEMNO, F.GOODSID, F.STOREID, F.HUOJIAID, F.BATCHCODE, "
            "F.INOUTFLAG, F.QUANTITY, F.PRICE, F.AMT, F.LINKFLOWID, F.OTHERSTOREID, G.INF_COSTINGTYPEID "
            "FROM DETAILBILLFLOW F LEFT JOIN GOODS G ON G.GOODSID = F.GOODSID WHERE F.YYYYMM = :P ORDER BY F.DETAILBILLFLOWID"),
            {{QStringLiteral("P"), period}});
        while (q.next()) {
            FlowRow r;
            r.id = q.value(0).toString();
            r.table = q.value(1).toString().trimmed().toUpper();
            r.billId = q.value(2).toString();
            r.itemNo = q.value(3).toString();
            r.goods = q.value(4).toString();
            r.store = q.value(5).toString();
            r.shelf = q.value(6).toString();
            r.batch = q.value(7).toString().trimmed();
            r.inout = q.value(8).toInt();
            r.qty = q.value(9).toDouble();
            r.price = q.value(10).toDouble();
            r.amt = q.value(11).toDouble();
            r.link = q.value(12).toString();
            r.otherStore = q.value(13).toString();
            r.method = q.value(14).isNull() ? 1 : q.value(14).toInt();
            r.kind = kindOf(r.table, r.inout);
            rows << r;
            goodsIds.insert(r.goods);
            anyBatch = anyBatch || (r.method == 2 && !r.batch.isEmpty());
        }
    }

    StockBook book(c, period, perStore);
    book.loadOpening(goodsIds, costOpeningPeriod(c, period));

    QHash<QString, double> batchPrice; // goods \x1f batch
    if (anyBatch) {
        QSqlQuery q = c.exec(QStringLiteral(
            "SELECT F.GOODSID, F.BATCHCODE, SUM(F.AMT), SUM(F.QUANTITY) FROM DETAILBILLFLOW F JOIN GOODS G ON G.GOODSID = F.GOODSID "
            "WHERE G.INF_COSTINGTYPEID = 2 AND F.INOUTFLAG > 0 AND F.BILLTABLE IN ('STOREQTRKM', 'STORECSHM') "
            "AND F.BATCHCODE IS NOT NULL AND F.YYYYMM <= :P GROUP BY F.GOODSID, F.BATCHCODE"),
            {{QStringLiteral("P"), period}});
        while (q.next()) {
            const double qty = q.value(3).toDouble();
            if (!isZero(qty))
                batchPrice.insert(q.value(0).toString() + kKeySep + q.value(1).toString().trimmed(), q.value(2).toDouble() / qty);
        }
    }
    const QHash<QString, double> monthly = monthlyCosts(rows, book, perStore);
    auto monthlyCost = [&](const FlowRow &r, double *u) {
        auto it = monthly.constFind(r.goods + kKeySep + (perStore ? r.store : kAllStoresKey));
        if (it == monthly.constEnd())
            return false;
        *u = *it;
        return true;
    };

    // An issue at a given unit cost; as in tallying, the issue that empties its costing level
    // takes what is left of the level's amount, so no amount stays behind a quantity of zero.
    auto issueAmount = [&](const FlowRow &r, double unitCost) {
        const StockBook::Cost &level = book.costingLevel(r.goods, r.store);
        return level.qty > 0 && isZero(level.qty - r.qty) ? round4(level.amt) : round4(r.qty * unitCost);
    };

    // The replay, bill by bill as the tallies ran.
    QHash<QString, int> index; // DETAILBILLFLOWID -> row
    QString bill;
    QSet<QString> goodsOfBill;
    for (int i = 0; i < rows.size(); ++i) {
        FlowRow &r = rows[i];
        index.insert(r.id, i);
        if (r.table + r.billId != bill) {
            bill = r.table + r.billId;
            goodsOfBill.clear();
        }
        if (!goodsOfBill.contains(r.goods)) {
            goodsOfBill.insert(r.goods);
            book.refreshGoodsAverage(r.goods);
        }
        double price = r.price, amt = r.amt, u = 0;
        switch (r.kind) {
        case Kind::PricedReceipt:
            book.receipt(r.store, r.shelf, r.goods, r.qty, amt, price);
            break;
        case Kind::Issue:
            if (r.method == 3) {
                if (monthlyCost(r, &u)) {
                    price = u;
                    amt = issueAmount(r, u);
                }
            } else if (r.method == 2 && batchPrice.contains(r.goods + kKeySep + r.batch) && !r.batch.isEmpty()) {
                price = batchPrice.value(r.goods + kKeySep + r.batch);
                amt = issueAmount(r, price);
            } else {
                book.issueCost(r.goods, r.store, r.qty, &price, &amt);
            }
            book.issue(r.store, r.shelf, r.goods, r.qty, amt);
            break;
        case Kind::TransferIn: {
            const int source = index.value(r.link, -1);
            if (source >= 0) {
                price = rows.at(source).newPrice;
                amt = rows.at(source).newAmt;
            }
            book.receipt(r.store, r.shelf, r.goods, r.qty, amt, price);
            break;
        }
        case Kind::Gain:
            price = r.method == 3 && monthlyCost(r, &u) ? u : book.costingLevel(r.goods, r.store).aprice;
            amt = round4(r.qty * price);
            book.receipt(r.store, r.shelf, r.goods, r.qty, amt, price);
            break;
        }
        r.newPrice = price;
        r.newAmt = amt;
    }
    // A level costed by monthly average carries its unit cost on into the next tallies.
    for (auto it = monthly.constBegin(); it != monthly.constEnd(); ++it) {
        StockBook::Cost &level = book.cost(it.key().section(kKeySep, 0, 0), it.key().section(kKeySep, 1, 1));
        if (level.aprice != *it) {
            level.aprice = *it;
            level.dirty = true;
        }
    }
    book.save();

    BatchStatement flow(c, QStringLiteral("UPDATE DETAILBILLFLOW SET PRICE = V.column2, AMT = V.column3 FROM (VALUES "),
                        QStringLiteral("(CAST(? AS VARCHAR(20)), CAST(? AS DOUBLE PRECISION), CAST(? AS DOUBLE PRECISION))"),
                        QStringLiteral(") AS V WHERE DETAILBILLFLOW.DETAILBILLFLOWID = V.column1"), 500);
    QHash<QString, std::shared_ptr<BatchStatement>> lineUpdates;
    for (const FlowRow &r : rows) {
        if (r.newPrice == r.price && r.newAmt == r.amt)
            continue;
        flow.addRow({r.id, r.newPrice, r.newAmt});
        if (r.kind != Kind::Issue && r.kind != Kind::Gain)
            continue;
        const BillKind *bt = billKindByHeader(r.table);
        if (!bt)
            continue;
        auto &upd = lineUpdates[r.table];
        if (!upd)
            upd = std::make_shared<BatchStatement>(
                c, QStringLiteral("UPDATE %1 SET APRICE = V.column2 FROM (VALUES ").arg(QLatin1String(bt->lines)),
                QStringLiteral("(CAST(? AS VARCHAR(20)), CAST(? AS DOUBLE PRECISION))"),
                QStringLiteral(") AS V WHERE %1.ITEMNO = V.column1").arg(QLatin1String(bt->lines)), 500);
        upd->addRow({r.itemNo, r.newPrice});
    }
    flow.flush();
    for (const auto &upd : std::as_const(lineUpdates))
        upd->flush();
    c.execute(QStringLiteral("UPDATE GOODS SET APRICE = C.APRICE FROM COSTBALANCE C WHERE C.YYYYMM = :P AND C.STOREID = '0000' "
                             "AND C.GOODSID = GOODS.GOODSID AND (GOODS.APRICE IS NULL OR GOODS.APRICE <> C.APRICE) "
                             "AND EXISTS (SELECT 1 FROM DETAILBILLFLOW F WHERE F.GOODSID = GOODS.GOODSID AND F.YYYYMM = :P)"),
              {{QStringLiteral("P"), period}});
    answer(call, 2);
}

} // namespace

void registerCostingProcedures()
{
    sd::db::ProcedureRegistry::add(QStringLiteral("STORE_Calculate_Aprice"), procRecalculate);
}

} // namespace sd::schema::proc
