// Cost recalculation of the open period: STORE_Calculate_Aprice.
//
// The period is replayed from its opening (the balances less the period's receipts and issues,
// and the previous period's cost rows) in tally order (DETAILBILLFLOWID) through the same
// StockBook the tally books with, so the moving average follows exactly the rules of tallying.
// What a row is worth depends on the goods' costing method (GOODS.INF_COSTINGTYPEID):
//   1 moving weighted average: an issue takes the costing level's average at that point;
//   2 specific identification: an issue with a BATCHCODE takes the average price of that batch's
//     priced receipts (inbound and initial stock, any store, up to this period); one without a
//     batch, or of a batch never received, falls back to the moving average; after the replay
//     the averages of a store with issues at their batch's price, and of all stores, become
//     amount / quantity, what the remaining units are worth;
//   3 monthly weighted average: every issue of a costing level takes one unit cost,
//     (opening amount + receipts amount) / (opening quantity + receipts quantity); receipts at
//     their price, transfers from another level at that level's unit cost (solved together),
//     stocktaking gains at the unit cost itself (so they drop out of the formula); a level whose
//     denominator is zero keeps its costs as booked.
// Receipts priced by their bill (inbound, initial stock) never change. A transfer's receipt takes
// its issue's new cost; a stocktaking gain the level's average (1, 2) or unit cost (3). The
// journal rows, the issue lines' APRICE, the balances, the cost rows and GOODS.APRICE are
// rewritten; only rows whose value changed are written (balances and cost rows are compared
// with what is stored), so a second run writes nothing.
#include "Period.h"
#include "StockBook.h"
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <memory>

namespace sd::schema::proc {

void StockBook::loadOpening(const QSet<QString> &goodsIds, const QString &costPeriod)
{
    QStringList todo;
    for (const QString &g : goodsIds) {
        const int h = goodsHandle(g);
        if (!m_loaded.at(h))
            todo << g;
    }
    if (todo.isEmpty())
        return;
    QList<bool> wanted(m_goods.size(), false);
    for (const QString &g : std::as_const(todo)) {
        const int h = goodsHandle(g);
        m_loaded[h] = true;
        m_goods[h] = GoodsInfo();
        wanted[h] = true;
    }
    // Few goods are read by key, in a list of up to 200; many goods by reading the period whole,
    // which costs less than long parameter lists. One statement reads the period's balance rows
    // (K = 1: the opening is what is left after taking the period's receipts and issues out), the
    // period's cost rows with the opening cost rows (2) and opening cost rows without a cost row of
    // the period (3): on the server engine every statement is a round trip of its own. Opening
    // cost values are NULL where there is no opening row, stored ones where there is no row of
    // the period.
    QStringList marks;
    QVariantMap p{{QStringLiteral("P"), m_period}, {QStringLiteral("C"), costPeriod}};
    if (todo.size() <= 200) {
        for (int i = 0; i < todo.size(); ++i) {
            marks << QStringLiteral(":G%1").arg(i);
            p.insert(QStringLiteral("G%1").arg(i), todo.at(i));
        }
    }
    auto in = [&](const char *alias) {
        return marks.isEmpty() ? QString()
                               : QStringLiteral(" AND %1.GOODSID IN (%2)").arg(QLatin1String(alias), marks.join(QLatin1Char(',')));
    };
    const QString none = QStringLiteral("CAST(NULL AS DOUBLE PRECISION)");
    QString sql = QStringLiteral(
        "SELECT 1 AS K, B.GOODSID, B.STOREID, B.HUOJIAID, B.QUANTITY, B.AMT, B.INQTY, B.INAMT, B.OUTQTY, B.OUTAMT "
        "FROM STOCKBALANCE B WHERE B.YYYYMM = :P%1").arg(in("B"));
    if (costPeriod.isEmpty())
        sql += QStringLiteral(" UNION ALL SELECT 2, S.GOODSID, S.STOREID, CAST(NULL AS VARCHAR(20)), %2, %2, %2, "
                              "S.QUANTITY, S.AMT, S.APRICE FROM COSTBALANCE S WHERE S.YYYYMM = :P%1")
                   .arg(in("S"), none);
    else
        sql += QStringLiteral(
                   " UNION ALL SELECT 2, S.GOODSID, S.STOREID, CAST(NULL AS VARCHAR(20)), O.QUANTITY, O.AMT, O.APRICE, "
                   "S.QUANTITY, S.AMT, S.APRICE FROM COSTBALANCE S LEFT JOIN COSTBALANCE O ON O.YYYYMM = :C "
                   "AND O.GOODSID = S.GOODSID AND O.STOREID = S.STOREID WHERE S.YYYYMM = :P%1 "
                   "UNION ALL SELECT 3, O.GOODSID, O.STOREID, CAST(NULL AS VARCHAR(20)), O.QUANTITY, O.AMT, O.APRICE, "
                   "%3, %3, %3 FROM COSTBALANCE O WHERE O.YYYYMM = :C%2 AND NOT EXISTS (SELECT 1 FROM COSTBALANCE S "
                   "WHERE S.YYYYMM = :P AND S.GOODSID = O.GOODSID AND S.STOREID = O.STOREID)")
                   .arg(in("S"), in("O"), none);
    QSqlQuery q = m_c.exec(sql, p);
    while (q.next()) {
        // Rows of other goods are skipped without being kept.
        auto gi = m_goodsIndex.constFind(q.value(1).toString());
        if (gi == m_goodsIndex.constEnd() || *gi >= wanted.size() || !wanted.at(*gi))
            continue;
        const int goods = *gi;
        const int kind = q.value(0).toInt();
        if (kind == 1) {
            Balance &b = m_bal[BalanceKey{storeHandle(q.value(2).toString()), shelfHandle(q.value(3).toString()), goods}];
            b.stored = true;
            b.saved = {q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toDouble(), q.value(7).toDouble(),
                       q.value(8).toDouble(), q.value(9).toDouble()};
            b.qty = round4(b.saved.qty - b.saved.inQty + b.saved.outQty);
            b.amt = round4(b.saved.amt - b.saved.inAmt + b.saved.outAmt);
            b.startQty = b.qty;
        } else {
            const QVariant openQty = q.value(4);
            const int store = storeHandle(q.value(2).toString());
            if (kind == 2)
                m_storedCost.insert(costKey(goods, store), {q.value(7).toDouble(), q.value(8).toDouble(), q.value(9).toDouble()});
            if (openQty.isNull())
                continue;
            Cost c;
            c.qty = openQty.toDouble();
            c.amt = q.value(5).toDouble();
            c.aprice = q.value(6).toDouble();
            m_cost.insert(costKey(goods, store), c);
            if (store == kAllStoresHandle)
                m_goods[goods].aprice = c.aprice;
        }
    }
}

void StockBook::refreshGoodsAverage(int goods)
{
    auto it = m_cost.constFind(costKey(goods, kAllStoresHandle));
    if (it != m_cost.constEnd())
        m_goods[goods].aprice = it->aprice;
}

void StockBook::followAmount(int goods, int store)
{
    for (const int s : {store, int(kAllStoresHandle)}) {
        Cost &c = cost(goods, s);
        if (c.qty > 0.00005 && c.aprice != c.amt / c.qty) {
            c.aprice = c.amt / c.qty;
            c.dirty = true;
        }
    }
}

namespace {

enum class Kind { PricedReceipt, Issue, TransferIn, Gain };

struct FlowRow {
    QString id, billId, itemNo, batch;
    int table = 0;                  // index into the period's bill tables
    int goods = 0, store = 0, shelf = 0; // StockBook handles
    int inout = 0, method = 1;
    int source = -1;                // the row LINKFLOWID names, if any
    double qty = 0, price = 0, amt = 0;
    Kind kind = Kind::PricedReceipt;
    double newPrice = 0, newAmt = 0;
    bool lineKnown = false;         // the APRICE of the bill line, when it was found
    double linePrice = 0;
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

// A costing level: the goods with its store when costing is per store, else with all stores.
quint64 levelKey(int goods, int store, bool perStore)
{
    return (quint64(quint32(goods)) << 32) | quint32(perStore ? store : StockBook::kAllStoresHandle);
}

// One unit cost per costing level of the goods costed by monthly average (keyed by levelKey).
// Transfers between two levels make the costs depend on each other; they are solved by repeated
// substitution, which settles fast because every level's own stock and receipts weigh in its
// denominator.
QHash<quint64, double> monthlyCosts(const QList<FlowRow> &rows, StockBook &book, bool perStore)
{
    struct Level {
        double amount = 0, qty = 0;            // opening plus priced receipts
        double inQty = 0;                      // transfers in from other levels
        QList<QPair<quint64, double>> inflow;  // source level, quantity (source costed monthly)
        double fixedInflow = 0;                // transfers in from levels that keep their costs
    };
    QHash<quint64, Level> levels;
    auto level = [&](int goods, int store) -> Level & {
        const quint64 key = levelKey(goods, store, perStore);
        auto it = levels.find(key);
        if (it == levels.end()) {
            Level l;
            const StockBook::Cost &open = book.costingLevel(goods, store);
            l.amount = open.amt;
            l.qty = open.qty;
            it = levels.insert(key, l);
        }
        return *it;
    };
    auto monthlySource = [&](const FlowRow &r) -> const FlowRow * {
        return r.source >= 0 && rows.at(r.source).method == 3 ? &rows.at(r.source) : nullptr;
    };
    for (const FlowRow &r : rows) {
        if (r.method != 3)
            continue;
        Level &l = level(r.goods, r.store);
        if (r.kind == Kind::PricedReceipt) {
            l.amount += r.amt;
            l.qty += r.qty;
        } else if (r.kind == Kind::TransferIn) {
            const FlowRow *source = monthlySource(r);
            if (!source || levelKey(r.goods, source->store, perStore) == levelKey(r.goods, r.store, perStore))
                continue; // within the level: in and out cancel
            l.inQty += r.qty;
            l.inflow.append({levelKey(r.goods, source->store, perStore), r.qty});
            level(r.goods, source->store);
        }
    }
    QHash<quint64, double> cost;
    QSet<quint64> defined;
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
        const FlowRow *source = monthlySource(r);
        if (source && levelKey(r.goods, source->store, perStore) != levelKey(r.goods, r.store, perStore)
            && !defined.contains(levelKey(r.goods, source->store, perStore)))
            levels[levelKey(r.goods, r.store, perStore)].fixedInflow += source->amt;
    }
    for (int round = 0; round < 200; ++round) {
        double change = 0;
        for (const quint64 key : std::as_const(defined)) {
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

    StockBook book(c, period, perStore);
    QList<FlowRow> rows;
    QSet<QString> goodsIds;
    QStringList tables;                 // bill tables, as the journal names them (trimmed, upper case)
    QList<Kind> issueKind, receiptKind; // by table
    QHash<QString, int> tableIndex;     // as stored -> index into tables
    QList<QString> links;               // LINKFLOWID by row
    bool anyBatch = false, anyLink = false;
    {
        // With each issue and stocktaking gain the unit cost its bill line holds, so that a line
        // already at its new cost is not written again.
        QString linePrice;
        for (const BillKind &k : billKinds())
            linePrice += QStringLiteral(" WHEN '%1' THEN (SELECT D.APRICE FROM %2 D WHERE D.ITEMNO = F.ITEMNO)")
                             .arg(QLatin1String(k.header), QLatin1String(k.lines));
        QSqlQuery q = c.exec(QStringLiteral(
            "SELECT F.DETAILBILLFLOWID, F.BILLTABLE, F.BILLID, F.ITEMNO, F.GOODSID, F.STOREID, F.HUOJIAID, F.BATCHCODE, "
            "F.INOUTFLAG, F.QUANTITY, F.PRICE, F.AMT, F.LINKFLOWID, G.INF_COSTINGTYPEID, "
            "CASE WHEN F.INOUTFLAG < 0 OR F.BILLTABLE = 'STORECKPDM' THEN CASE F.BILLTABLE%1 END END "
            "FROM DETAILBILLFLOW F LEFT JOIN GOODS G ON G.GOODSID = F.GOODSID WHERE F.YYYYMM = :P ORDER BY F.DETAILBILLFLOWID")
                                 .arg(linePrice),
            {{QStringLiteral("P"), period}});
        QString lastGoods;
        int lastGoodsHandle = -1;
        while (q.next()) {
            FlowRow r;
            r.id = q.value(0).toString();
            const QString table = q.value(1).toString();
            auto ti = tableIndex.constFind(table);
            if (ti == tableIndex.constEnd()) {
                const QString name = table.trimmed().toUpper();
                int at = int(tables.indexOf(name));
                if (at < 0) {
                    at = int(tables.size());
                    tables << name;
                    issueKind << kindOf(name, -1);
                    receiptKind << kindOf(name, 1);
                }
                ti = tableIndex.insert(table, at);
            }
            r.table = *ti;
            r.billId = q.value(2).toString();
            r.itemNo = q.value(3).toString();
            const QString goods = q.value(4).toString();
            if (lastGoodsHandle < 0 || goods != lastGoods) {
                lastGoods = goods;
                lastGoodsHandle = book.goodsHandle(goods);
                goodsIds.insert(goods);
            }
            r.goods = lastGoodsHandle;
            r.store = book.storeHandle(q.value(5).toString());
            r.shelf = book.shelfHandle(q.value(6).toString());
            r.batch = q.value(7).toString().trimmed();
            r.inout = q.value(8).toInt();
            r.qty = q.value(9).toDouble();
            r.price = q.value(10).toDouble();
            r.amt = q.value(11).toDouble();
            const QVariant link = q.value(12);
            links << (link.isNull() ? QString() : link.toString());
            anyLink = anyLink || !links.last().isEmpty();
            r.method = q.value(13).isNull() ? 1 : q.value(13).toInt();
            r.kind = r.inout < 0 ? issueKind.at(r.table) : receiptKind.at(r.table);
            const QVariant line = q.value(14);
            if (line.typeId() == QMetaType::Double) {
                r.lineKnown = true;
                r.linePrice = line.toDouble();
            }
            rows << r;
            anyBatch = anyBatch || (r.method == 2 && !r.batch.isEmpty());
        }
    }
    if (anyLink) {
        QHash<QString, int> byId;
        byId.reserve(rows.size());
        for (int i = 0; i < rows.size(); ++i)
            byId.insert(rows.at(i).id, i);
        for (int i = 0; i < rows.size(); ++i)
            if (!links.at(i).isEmpty())
                rows[i].source = byId.value(links.at(i), -1);
    }

    book.loadOpening(goodsIds, costOpeningPeriod(c, period));

    QHash<QPair<int, QString>, double> batchPrice; // (goods, batch)
    if (anyBatch) {
        QSqlQuery q = c.exec(QStringLiteral(
            "SELECT F.GOODSID, F.BATCHCODE, SUM(F.AMT), SUM(F.QUANTITY) FROM DETAILBILLFLOW F JOIN GOODS G ON G.GOODSID = F.GOODSID "
            "WHERE G.INF_COSTINGTYPEID = 2 AND F.INOUTFLAG > 0 AND F.BILLTABLE IN ('STOREQTRKM', 'STORECSHM') "
            "AND F.BATCHCODE IS NOT NULL AND F.YYYYMM <= :P GROUP BY F.GOODSID, F.BATCHCODE"),
            {{QStringLiteral("P"), period}});
        while (q.next()) {
            const double qty = q.value(3).toDouble();
            if (!isZero(qty))
                batchPrice.insert({book.goodsHandle(q.value(0).toString()), q.value(1).toString().trimmed()}, q.value(2).toDouble() / qty);
        }
    }
    const QHash<quint64, double> monthly = monthlyCosts(rows, book, perStore);
    auto monthlyCost = [&](const FlowRow &r, double *u) {
        auto it = monthly.constFind(levelKey(r.goods, r.store, perStore));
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

    // The replay, bill by bill as the tallies ran. A goods' average is read again at the first
    // row of each bill that has it, as the bill's tally read GOODS.APRICE.
    QSet<quint64> batchIssued;                    // goods and store of the issues at their batch's price
    QList<int> billOfGoods(book.goodsCount(), -1); // by goods handle: the last bill it was seen in
    int billSeq = -1;
    for (int i = 0; i < rows.size(); ++i) {
        FlowRow &r = rows[i];
        if (i == 0 || r.table != rows.at(i - 1).table || r.billId != rows.at(i - 1).billId)
            ++billSeq;
        if (billOfGoods.at(r.goods) != billSeq) {
            billOfGoods[r.goods] = billSeq;
            book.refreshGoodsAverage(r.goods);
        }
        double price = r.price, amt = r.amt, u = 0;
        switch (r.kind) {
        case Kind::PricedReceipt:
            book.receipt(r.store, r.shelf, r.goods, r.qty, amt, price);
            break;
        case Kind::Issue: {
            bool ownPrice = false;
            if (r.method == 3) {
                if (monthlyCost(r, &u)) {
                    price = u;
                    amt = issueAmount(r, u);
                }
            } else if (r.method == 2 && !r.batch.isEmpty() && batchPrice.contains({r.goods, r.batch})) {
                price = batchPrice.value({r.goods, r.batch});
                amt = issueAmount(r, price);
                ownPrice = true;
            } else {
                book.issueCost(r.goods, r.store, r.qty, &price, &amt);
            }
            book.issue(r.store, r.shelf, r.goods, r.qty, amt);
            if (ownPrice)
                batchIssued.insert(levelKey(r.goods, r.store, true));
            break;
        }
        case Kind::TransferIn: {
            // The issue of the transfer was replayed before its receipt.
            if (r.source >= 0 && r.source <= i) {
                price = rows.at(r.source).newPrice;
                amt = rows.at(r.source).newAmt;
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
    // Issues at their batch's price leave the remaining units worth amount / quantity, which the
    // averages then say, as the monthly average's unit cost does for its goods below.
    for (const quint64 k : std::as_const(batchIssued))
        book.followAmount(int(k >> 32), int(quint32(k)));
    // A level costed by monthly average carries its unit cost on into the next tallies.
    for (auto it = monthly.constBegin(); it != monthly.constEnd(); ++it) {
        StockBook::Cost &level = book.cost(int(it.key() >> 32), int(quint32(it.key())));
        if (level.aprice != *it) {
            level.aprice = *it;
            level.dirty = true;
        }
    }
    book.save();

    BatchStatement flow(c, QStringLiteral("UPDATE DETAILBILLFLOW SET PRICE = V.column2, AMT = V.column3 FROM (VALUES "),
                        QStringLiteral("(CAST(? AS VARCHAR(20)), CAST(? AS DOUBLE PRECISION), CAST(? AS DOUBLE PRECISION))"),
                        QStringLiteral(") AS V WHERE DETAILBILLFLOW.DETAILBILLFLOWID = V.column1"), 500);
    flow.setRowStatement(QStringLiteral("UPDATE DETAILBILLFLOW SET PRICE = ?2, AMT = ?3 WHERE DETAILBILLFLOWID = ?1"));
    QList<std::shared_ptr<BatchStatement>> lineUpdates(tables.size()); // by table
    for (const FlowRow &r : std::as_const(rows)) {
        if (r.newPrice == r.price && r.newAmt == r.amt)
            continue;
        flow.addRow({r.id, r.newPrice, r.newAmt});
        if ((r.kind != Kind::Issue && r.kind != Kind::Gain) || (r.lineKnown && r.linePrice == r.newPrice))
            continue;
        const BillKind *bt = billKindByHeader(tables.at(r.table));
        if (!bt)
            continue;
        auto &upd = lineUpdates[r.table];
        if (!upd) {
            upd = std::make_shared<BatchStatement>(
                c, QStringLiteral("UPDATE %1 SET APRICE = V.column2 FROM (VALUES ").arg(QLatin1String(bt->lines)),
                QStringLiteral("(CAST(? AS VARCHAR(20)), CAST(? AS DOUBLE PRECISION))"),
                QStringLiteral(") AS V WHERE %1.ITEMNO = V.column1").arg(QLatin1String(bt->lines)), 500);
            upd->setRowStatement(QStringLiteral("UPDATE %1 SET APRICE = ?2 WHERE ITEMNO = ?1").arg(QLatin1String(bt->lines)));
        }
        upd->addRow({r.itemNo, r.newPrice});
    }
    flow.flush();
    for (const auto &upd : std::as_const(lineUpdates))
        if (upd)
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
