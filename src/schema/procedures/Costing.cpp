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
#include "db/RowReader.h"
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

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
    for (const QString &g : std::as_const(todo)) {
        const int h = goodsHandle(g);
        m_loaded[h] = true;
        m_goods[h] = GoodsInfo();
    }
    // Few goods are read by key, in a list of up to 200; many goods by reading the period whole,
    // which costs less than long parameter lists. One statement reads the period's balance rows
    // (K = 1: the opening is what is left after taking the period's receipts and issues out), the
    // period's cost rows (2: what is stored, so that only changes are written) and the opening
    // cost rows (3: the cost rows of costPeriod); on the server engine every statement is a round
    // trip of its own. The cost rows of the two periods are read each on its own rather than
    // joined: a cost row of one period without one of the other needs nothing more, and two
    // plain range reads cost less than a look-up per row.
    QStringList marks;
    if (todo.size() <= 200) {
        for (const QString &g : std::as_const(todo))
            marks << Connection::quote(g);
    }
    auto in = [&](const char *alias) {
        return marks.isEmpty() ? QString()
                               : QStringLiteral(" AND %1.GOODSID IN (%2)").arg(QLatin1String(alias), marks.join(QLatin1Char(',')));
    };
    const QString none = QStringLiteral("CAST(NULL AS DOUBLE PRECISION)");
    const QString period = Connection::quote(m_period), opening = Connection::quote(costPeriod);
    // On the embedded engine the rows of the period come with their ROWID, which save() updates
    // them by.
    const bool rowids = !m_c.isPostgres();
    auto rowid = [&](const char *alias) {
        return rowids ? QStringLiteral("%1.ROWID").arg(QLatin1String(alias)) : QStringLiteral("0");
    };
    QString sql = QStringLiteral(
        "SELECT 1 AS K, B.GOODSID, B.STOREID, B.HUOJIAID, B.QUANTITY, B.AMT, B.INQTY, B.INAMT, B.OUTQTY, B.OUTAMT, %3 "
        "FROM STOCKBALANCE B WHERE B.YYYYMM = %1%2").arg(period, in("B"), rowid("B"));
    sql += QStringLiteral(" UNION ALL SELECT 2, S.GOODSID, S.STOREID, CAST(NULL AS VARCHAR(20)), S.QUANTITY, S.AMT, S.APRICE, "
                          "%2, %2, %2, %4 FROM COSTBALANCE S WHERE S.YYYYMM = %1%3").arg(period, none, in("S"), rowid("S"));
    if (!costPeriod.isEmpty())
        sql += QStringLiteral(" UNION ALL SELECT 3, O.GOODSID, O.STOREID, CAST(NULL AS VARCHAR(20)), O.QUANTITY, O.AMT, O.APRICE, "
                              "%2, %2, %2, 0 FROM COSTBALANCE O WHERE O.YYYYMM = %1%3").arg(opening, none, in("O"));
    // Values are read straight from the engine's result: the period's rows run to tens of
    // thousands, and a QVariant per value would cost more than reading them.
    sd::db::RowReader q(m_c, sql);
    // The goods wanted, by their id's UTF-8 text, so that a row's goods is found without making
    // a string of it; stores and shelves repeat from row to row (the balance rows come in key
    // order), so one equal to the row before's is not looked up again.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
    };
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> wantedByText;
    wantedByText.reserve(size_t(todo.size()));
    for (const QString &g : std::as_const(todo))
        wantedByText.emplace(g.toStdString(), goodsHandle(g));
    QByteArray lastStore, lastShelf;
    int lastStoreHandle = -1, lastShelfHandle = -1;
    auto storeOf = [&] {
        if (lastStoreHandle < 0 || q.text(2) != lastStore) {
            lastStore = q.text(2).toByteArray();
            lastStoreHandle = storeHandle(q.toString(2));
        }
        return lastStoreHandle;
    };
    auto shelfOf = [&] {
        if (lastShelfHandle < 0 || q.text(3) != lastShelf) {
            lastShelf = q.text(3).toByteArray();
            lastShelfHandle = shelfHandle(q.toString(3));
        }
        return lastShelfHandle;
    };
    while (q.next()) {
        // Rows of other goods are skipped without being kept.
        const QByteArrayView goodsText = q.text(1);
        auto gi = wantedByText.find(std::string_view(goodsText.data(), size_t(goodsText.size())));
        if (gi == wantedByText.end())
            continue;
        const int goods = gi->second;
        const int kind = q.toInt(0);
        if (kind == 1) {
            Balance &b = m_bal[BalanceKey{storeOf(), shelfOf(), goods}];
            b.stored = true;
            b.saved = {q.toDouble(4), q.toDouble(5), q.toDouble(6), q.toDouble(7), q.toDouble(8), q.toDouble(9)};
            b.qty = round4(b.saved.qty - b.saved.inQty + b.saved.outQty);
            b.amt = round4(b.saved.amt - b.saved.inAmt + b.saved.outAmt);
            b.startQty = b.qty;
            b.rowid = q.toLongLong(10);
        } else if (kind == 2) {
            m_storedCost.insert(costKey(goods, storeOf()),
                                {{q.toDouble(4), q.toDouble(5), q.toDouble(6)}, q.toLongLong(10)});
        } else {
            const int store = storeOf();
            Cost c;
            c.qty = q.toDouble(4);
            c.amt = q.toDouble(5);
            c.aprice = q.toDouble(6);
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
    qint64 rowid = 0;               // the embedded engine's own key of the journal row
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
    // The levels are settled in a fixed order: the last bits of a cost that rests on another
    // level's depend on the order of substitution, and a recalculation must give the same figures
    // every time it runs.
    QList<quint64> order = defined.values();
    std::sort(order.begin(), order.end());
    for (int round = 0; round < 200; ++round) {
        double change = 0;
        for (const quint64 key : std::as_const(order)) {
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
    book.setWritesGoodsAverage(false);
    QList<FlowRow> rows;
    QSet<QString> goodsIds;
    QStringList tables;                 // bill tables, as the journal names them (trimmed, upper case)
    QList<Kind> issueKind, receiptKind; // by table
    QHash<QString, int> tableIndex;     // as stored -> index into tables
    QList<QString> links;               // LINKFLOWID by row
    // The goods' row as read with the journal (by goods handle): GOODS.APRICE is written below
    // where it differs from the goods' all-stores average.
    struct StoredGoods {
        bool exists = false, priced = false;
        double aprice = 0;
    };
    QList<StoredGoods> storedGoods;
    bool anyBatch = false, anyLink = false;
    {
        // With each issue and stocktaking gain the unit cost its bill line holds, so that a line
        // already at its new cost is not written again.
        QString linePrice;
        for (const BillKind &k : billKinds())
            linePrice += QStringLiteral(" WHEN '%1' THEN (SELECT D.APRICE FROM %2 D WHERE D.ITEMNO = F.ITEMNO)")
                             .arg(QLatin1String(k.header), QLatin1String(k.lines));
        sd::db::RowReader q(c, QStringLiteral(
            "SELECT F.DETAILBILLFLOWID, F.BILLTABLE, F.BILLID, F.ITEMNO, F.GOODSID, F.STOREID, F.HUOJIAID, F.BATCHCODE, "
            "F.INOUTFLAG, F.QUANTITY, F.PRICE, F.AMT, F.LINKFLOWID, G.INF_COSTINGTYPEID, "
            "CASE WHEN F.INOUTFLAG < 0 OR F.BILLTABLE = 'STORECKPDM' THEN CASE F.BILLTABLE%1 END END, %3, "
            "CASE WHEN G.GOODSID IS NULL THEN 0 ELSE 1 END, G.APRICE "
            "FROM DETAILBILLFLOW F LEFT JOIN GOODS G ON G.GOODSID = F.GOODSID WHERE F.YYYYMM = %2 ORDER BY F.DETAILBILLFLOWID")
                                 .arg(linePrice, Connection::quote(period),
                                      c.isPostgres() ? QStringLiteral("0") : QStringLiteral("F.ROWID")));
        // Bill tables, bills, goods, stores and shelves repeat from row to row: a value equal to
        // the row before's is not looked up again.
        QByteArray lastTable, lastBill, lastGoods, lastStore, lastShelf;
        int lastTableIndex = -1, lastGoodsHandle = -1, lastStoreHandle = -1, lastShelfHandle = -1;
        QString billId;
        while (q.next()) {
            FlowRow r;
            r.id = q.toString(0);
            if (lastTableIndex < 0 || q.text(1) != lastTable) {
                const QString table = q.toString(1);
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
                lastTable = q.text(1).toByteArray();
                lastTableIndex = *ti;
            }
            r.table = lastTableIndex;
            if (billId.isNull() || q.text(2) != lastBill) {
                lastBill = q.text(2).toByteArray();
                billId = q.toString(2);
            }
            r.billId = billId;
            r.itemNo = q.toString(3);
            if (lastGoodsHandle < 0 || q.text(4) != lastGoods) {
                const QString goods = q.toString(4);
                lastGoods = q.text(4).toByteArray();
                lastGoodsHandle = book.goodsHandle(goods);
                goodsIds.insert(goods);
                if (lastGoodsHandle >= storedGoods.size())
                    storedGoods.resize(lastGoodsHandle + 1);
                StoredGoods &sg = storedGoods[lastGoodsHandle];
                sg.exists = q.toInt(16) != 0;
                sg.priced = q.isNumber(17);
                sg.aprice = q.toDouble(17);
            }
            r.goods = lastGoodsHandle;
            if (lastStoreHandle < 0 || q.text(5) != lastStore) {
                lastStore = q.text(5).toByteArray();
                lastStoreHandle = book.storeHandle(q.toString(5));
            }
            r.store = lastStoreHandle;
            if (lastShelfHandle < 0 || q.text(6) != lastShelf) {
                lastShelf = q.text(6).toByteArray();
                lastShelfHandle = book.shelfHandle(q.toString(6));
            }
            r.shelf = lastShelfHandle;
            if (!q.isNull(7))
                r.batch = q.toString(7).trimmed();
            r.inout = q.toInt(8);
            r.qty = q.toDouble(9);
            r.price = q.toDouble(10);
            r.amt = q.toDouble(11);
            links << q.toString(12);
            anyLink = anyLink || !links.last().isEmpty();
            r.method = q.isNull(13) ? 1 : q.toInt(13);
            r.kind = r.inout < 0 ? issueKind.at(r.table) : receiptKind.at(r.table);
            // What QtSql reads as a floating-point value (on the server engine a NULL too, which
            // reads as 0).
            if (q.isReal(14)) {
                r.lineKnown = true;
                r.linePrice = q.toDouble(14);
            }
            r.rowid = q.toLongLong(15);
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

    // The journal rows and bill lines whose cost changed. The embedded engine updates each row by
    // its own key (the journal row's ROWID, read with it: no look-up by DETAILBILLFLOWID); the
    // server engine gets each table's rows as column arrays in one statement.
    const bool server = c.isPostgres();
    std::unique_ptr<sd::db::RowStatement> flowRow;
    ColumnArrays flowArrays(3);
    QList<std::shared_ptr<BatchStatement>> lineRows(tables.size()); // by table, embedded engine
    QList<ColumnArrays> lineArrays(tables.size(), ColumnArrays(2));   // by table, server engine
    auto sendFlow = [&] {
        if (flowArrays.rows() == 0)
            return;
        c.executeSingle(QStringLiteral("UPDATE DETAILBILLFLOW SET PRICE = V.P, AMT = V.A FROM UNNEST(%1, %2, %3) AS V(I, P, A) "
                                       "WHERE DETAILBILLFLOW.DETAILBILLFLOWID = V.I")
                            .arg(flowArrays.literal(0, "VARCHAR(20)"), flowArrays.literal(1, "DOUBLE PRECISION"),
                                 flowArrays.literal(2, "DOUBLE PRECISION")));
        flowArrays.clear();
    };
    auto sendLines = [&](int table) {
        ColumnArrays &a = lineArrays[table];
        if (a.rows() == 0)
            return;
        const QLatin1String lines(billKindByHeader(tables.at(table))->lines);
        c.executeSingle(QStringLiteral("UPDATE %1 SET APRICE = V.P FROM UNNEST(%2, %3) AS V(I, P) WHERE %1.ITEMNO = V.I")
                            .arg(lines, a.literal(0, "VARCHAR(20)"), a.literal(1, "DOUBLE PRECISION")));
        a.clear();
    };
    const int perStatement = 5000;
    for (const FlowRow &r : std::as_const(rows)) {
        if (r.newPrice == r.price && r.newAmt == r.amt)
            continue;
        if (server) {
            flowArrays.add(0, r.id);
            flowArrays.add(1, r.newPrice);
            flowArrays.add(2, r.newAmt);
            flowArrays.endRow();
            if (flowArrays.rows() == perStatement)
                sendFlow();
        } else {
            if (!flowRow)
                flowRow = std::make_unique<sd::db::RowStatement>(c, QStringLiteral("UPDATE DETAILBILLFLOW SET PRICE = ?, AMT = ? WHERE ROWID = ?"));
            flowRow->run({r.newPrice, r.newAmt, r.rowid});
        }
        if ((r.kind != Kind::Issue && r.kind != Kind::Gain) || (r.lineKnown && r.linePrice == r.newPrice))
            continue;
        const BillKind *bt = billKindByHeader(tables.at(r.table));
        if (!bt)
            continue;
        if (server) {
            ColumnArrays &a = lineArrays[r.table];
            a.add(0, r.itemNo);
            a.add(1, r.newPrice);
            a.endRow();
            if (a.rows() == perStatement)
                sendLines(r.table);
            continue;
        }
        auto &upd = lineRows[r.table];
        if (!upd) {
            upd = std::make_shared<BatchStatement>(
                c, QStringLiteral("UPDATE %1 SET APRICE = V.column2 FROM (VALUES ").arg(QLatin1String(bt->lines)),
                QStringLiteral("(CAST(? AS VARCHAR(20)), CAST(? AS DOUBLE PRECISION))"),
                QStringLiteral(") AS V WHERE %1.ITEMNO = V.column1").arg(QLatin1String(bt->lines)), 500);
            upd->setRowStatement(QStringLiteral("UPDATE %1 SET APRICE = ?2 WHERE ITEMNO = ?1").arg(QLatin1String(bt->lines)));
        }
        upd->addRow({r.itemNo, r.newPrice});
    }
    sendFlow();
    for (int t = 0; t < tables.size(); ++t) {
        sendLines(t);
        if (lineRows.at(t))
            lineRows.at(t)->flush();
    }
    // GOODS.APRICE of every goods in the period's journal becomes its all-stores average, where
    // the goods exists and its stored average differs (or is none). Every such goods has its
    // all-stores cost row in the book: the replay booked its rows there.
    std::unique_ptr<sd::db::RowStatement> goodsRow;
    ColumnArrays goodsArrays(2);
    for (const QString &id : std::as_const(goodsIds)) {
        const int g = book.goodsHandle(id);
        const StoredGoods &sg = storedGoods.at(g);
        const double aprice = book.cost(g, StockBook::kAllStoresHandle).aprice;
        if (!sg.exists || (sg.priced && sg.aprice == aprice))
            continue;
        if (server) {
            goodsArrays.add(0, id);
            goodsArrays.add(1, aprice);
            goodsArrays.endRow();
            continue;
        }
        if (!goodsRow)
            goodsRow = std::make_unique<sd::db::RowStatement>(c, QStringLiteral("UPDATE GOODS SET APRICE = ? WHERE GOODSID = ?"));
        goodsRow->run({aprice, id});
    }
    if (goodsArrays.rows() > 0)
        c.executeSingle(QStringLiteral("UPDATE GOODS SET APRICE = V.P FROM UNNEST(%1, %2) AS V(I, P) WHERE GOODS.GOODSID = V.I")
                            .arg(goodsArrays.literal(0, "VARCHAR(20)"), goodsArrays.literal(1, "DOUBLE PRECISION")));
    answer(call, 2);
}

} // namespace

void registerCostingProcedures()
{
    sd::db::ProcedureRegistry::add(QStringLiteral("STORE_Calculate_Aprice"), procRecalculate);
}

} // namespace sd::schema::proc
