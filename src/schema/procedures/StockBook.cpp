/*
 * Keeps the stock balances and cost rows of one period in memory for a set of goods, books
 * receipts, issues and their reversals against them, and writes back only rows that differ from
 * what is stored. Ids are interned into dense integer handles, so balances are keyed by store,
 * shelf and goods handle and cost rows by one 64-bit number packing goods and store. Each goods
 * must go through load() before it is booked, because booking on a key that was never read starts
 * from an all-zero row. save() then clears the dirty marks, so a book can be booked and saved
 * again.
 */
#include "StockBook.h"
#include "db/RowReader.h"
#include <QSqlQuery>

namespace sd::schema::proc {

namespace {
// The all-stores id, interned first in the constructor so that it gets store handle 0.
const QString kAllStores = QStringLiteral("0000");
} // namespace

StockBook::StockBook(Connection &c, const QString &period, bool perStoreCosting)
    : m_c(c), m_period(period), m_perStore(perStoreCosting)
{
    // This must be the first store interned: kAllStoresHandle is the constant 0, and every booking
    // compares store handles with it.
    storeHandle(kAllStores); // kAllStoresHandle
}

// Returns the handle id already has, or appends id and gives it the next integer, so handles run
// 0, 1, 2 in order of first use and ids.at(h) gives the id back. An empty id is interned like any
// other.
int StockBook::intern(QHash<QString, int> &index, QStringList &ids, const QString &id)
{
    auto it = index.constFind(id);
    if (it != index.constEnd())
        return *it;
    const int h = int(ids.size());
    ids.append(id);
    index.insert(id, h);
    return h;
}

int StockBook::goodsHandle(const QString &goodsId)
{
    const int h = intern(m_goodsIndex, m_goodsIds, goodsId);
    // A new goods handle equals the current length of m_goods, so one GoodsInfo and one loaded
    // flag are appended, which keeps both lists indexed by handle. An existing handle is smaller
    // and appends nothing.
    if (h == m_goods.size()) {
        m_goods.append(GoodsInfo());
        m_loaded.append(false);
    }
    return h;
}

int StockBook::storeHandle(const QString &storeId)
{
    return intern(m_storeIndex, m_storeIds, storeId);
}

int StockBook::shelfHandle(const QString &shelfId)
{
    return intern(m_shelfIndex, m_shelfIds, shelfId);
}

void StockBook::load(const QSet<QString> &goodsIds)
{
    // Goods loaded before are skipped, so a second load() of the same goods keeps what was booked
    // on them in memory. goodsHandle() interns every id passed, even one that GOODS does not hold.
    QStringList todo;
    for (const QString &g : goodsIds)
        if (!m_loaded.at(goodsHandle(g)))
            todo << g;
    if (todo.isEmpty())
        return;
    todo.sort(); // the same goods give the same statement text
    for (const QString &id : todo) {
        const int g = goodsHandle(id);
        // Each goods is marked and reset before the query runs, so a goods with no GOODS row keeps
        // exists false and an empty name.
        m_loaded[g] = true;
        m_goods[g] = GoodsInfo();
    }
    // One statement for the goods, their balance rows and their cost rows (K = 0, 1, 2), the
    // goods given as one list whatever their number: on the server engine every statement is a
    // round trip of its own, and on the embedded engine the rows are read straight from the
    // engine's result. The embedded engine also gives each row's ROWID, so that save() updates a
    // changed row without looking it up by its key columns.
    const bool server = m_c.isPostgres();
    QString in;
    // On the server the ids go as one typed array literal compared with = ANY. On the embedded
    // engine they go as a quoted JSON text array that json_each unpacks.
    if (server) {
        ColumnArrays list(1);
        for (const QString &id : todo) {
            list.add(0, id);
            list.endRow();
        }
        in = QStringLiteral("= ANY(%1)").arg(list.literal(0, "VARCHAR"));
    } else {
        in = QStringLiteral("IN (SELECT value FROM json_each(%1))").arg(Connection::quote(jsonTextArray(todo)));
    }
    // The server gets a constant 0 in the ROWID column, so its rows keep rowid 0 and save() never
    // updates them by ROWID.
    const QString rowid = server ? QStringLiteral("0") : QStringLiteral("ROWID");
    const QString period = Connection::quote(m_period);
    // Column 0 tells the three kinds of row apart. Column 2 is NAME for goods and STOREID for the
    // other two kinds, column 3 is HUOJIAID only for balance rows, and column 10 is the row id.
    // The zero columns pad each branch to the eleven columns that UNION ALL needs.
    sd::db::RowReader q(m_c, QStringLiteral(
        "SELECT 0 AS K, GOODSID, NAME, CAST(NULL AS VARCHAR(20)), APRICE, 0.0, 0.0, 0.0, 0.0, 0.0, 0 "
        "FROM GOODS WHERE GOODSID %1 "
        "UNION ALL SELECT 1, GOODSID, STOREID, HUOJIAID, QUANTITY, AMT, INQTY, INAMT, OUTQTY, OUTAMT, %2 "
        "FROM STOCKBALANCE WHERE YYYYMM = %3 AND GOODSID %1 "
        "UNION ALL SELECT 2, GOODSID, STOREID, CAST(NULL AS VARCHAR(20)), QUANTITY, AMT, APRICE, 0.0, 0.0, 0.0, %2 "
        "FROM COSTBALANCE WHERE YYYYMM = %3 AND GOODSID %1").arg(in, rowid, period));
    while (q.next()) {
        const int kind = q.toInt(0);
        if (kind == 0) {
            GoodsInfo &g = m_goods[goodsHandle(q.toString(1))];
            g.name = q.toString(2).trimmed();
            g.aprice = q.toDouble(4);
            g.exists = true;
        } else if (kind == 1) {
            Balance b;
            b.qty = q.toDouble(4);
            b.amt = q.toDouble(5);
            b.inQty = q.toDouble(6);
            b.inAmt = q.toDouble(7);
            b.outQty = q.toDouble(8);
            b.outAmt = q.toDouble(9);
            // startQty keeps the quantity as loaded, which goodsDrivenNegative() compares with.
            // stored and saved record what the table holds, so save() can skip a row that ends
            // unchanged.
            b.startQty = b.qty;
            b.stored = true;
            b.saved = {b.qty, b.amt, b.inQty, b.inAmt, b.outQty, b.outAmt};
            b.rowid = q.toLongLong(10);
            // QHash::insert replaces any entry already held for the same store, shelf and goods
            // key.
            m_bal.insert(BalanceKey{storeHandle(q.toString(2)), shelfHandle(q.toString(3)), goodsHandle(q.toString(1))}, b);
        } else {
            Cost c;
            c.qty = q.toDouble(4);
            c.amt = q.toDouble(5);
            c.aprice = q.toDouble(6);
            c.stored = true;
            c.saved = {c.qty, c.amt, c.aprice};
            c.rowid = q.toLongLong(10);
            // costKey puts the goods handle in the upper 32 bits and the store handle in the lower
            // 32. For example, goods 3 at store 1 gives 0x0000000300000001.
            m_cost.insert(costKey(goodsHandle(q.toString(1)), storeHandle(q.toString(2))), c);
        }
    }
}

const StockBook::GoodsInfo &StockBook::goods(const QString &goodsId) const
{
    // An id that was never interned returns one shared default with exists false. No handle is
    // created, so this const look-up never grows the book.
    static const GoodsInfo none;
    auto it = m_goodsIndex.constFind(goodsId);
    return it == m_goodsIndex.constEnd() ? none : m_goods.at(*it);
}

StockBook::Balance &StockBook::balance(const QString &store, const QString &shelf, const QString &goods)
{
    return balance(storeHandle(store), shelfHandle(shelf), goodsHandle(goods));
}

StockBook::Balance &StockBook::balance(int store, int shelf, int goods)
{
    // operator[] creates an all-zero row that is neither stored nor dirty for a key that was never
    // loaded or booked.
    return m_bal[BalanceKey{store, shelf, goods}];
}

StockBook::Cost &StockBook::cost(const QString &goods, const QString &store)
{
    return cost(goodsHandle(goods), storeHandle(store));
}

StockBook::Cost &StockBook::cost(int goods, int store)
{
    // A missing cost row is created with zero quantity and amount and with the goods' current
    // average, so its first booking is priced from what GOODS.APRICE held. When the id behind the
    // goods handle is empty, the average starts at 0.
    const quint64 k = costKey(goods, store);
    auto it = m_cost.find(k);
    if (it != m_cost.end())
        return *it;
    Cost c;
    c.aprice = m_goodsIds.at(goods).isEmpty() ? 0.0 : m_goods.at(goods).aprice; // a new row starts at the goods' average
    return *m_cost.insert(k, c);
}

StockBook::Cost &StockBook::costingLevel(const QString &goods, const QString &store)
{
    return costingLevel(goodsHandle(goods), storeHandle(store));
}

void StockBook::issueCost(const QString &goods, const QString &store, double qty, double *price, double *amount)
{
    issueCost(goodsHandle(goods), storeHandle(store), qty, price, amount);
}

void StockBook::issueCost(int goods, int store, double qty, double *price, double *amount)
{
    // The price is always the level's average, and nothing is booked here: the caller passes the
    // amount on to issue().
    Cost &level = costingLevel(goods, store);
    *price = level.aprice;
    // This test compares with the level's own amount, which can differ from quantity times
    // average. Example: a level of 3 units worth 10 with an average of 3.3 gives an issue of 3 an
    // amount of 10.0000, not 9.9. An issue of 2 from the same level gives round4(2 × 3.3) = 6.6.
    if (level.qty > 0 && isZero(level.qty - qty))
        *amount = round4(level.amt); // the last units carry what is left
    else
        *amount = round4(qty * level.aprice);
}

void StockBook::applyCostReceipt(Cost &c, double qty, double amount, double price)
{
    // The average is worked out from values not yet rounded. Example: 10 units worth 20, receiving
    // 5 worth 20, gives (20 + 20) / 15 = 2.666…, which is kept unrounded. Example: a level of −2
    // receiving 5 at price 4 takes 4 as its average. A negative receipt that takes a positive
    // level to 0.00005 or below leaves the average as it was.
    if (c.qty <= 0.00005)
        c.aprice = price;
    else if (c.qty + qty > 0.00005)
        c.aprice = (c.amt + amount) / (c.qty + qty);
    // Only quantity and amount are rounded; the average keeps full precision.
    c.qty = round4(c.qty + qty);
    c.amt = round4(c.amt + amount);
    c.dirty = true;
}

void StockBook::applyCostChange(Cost &c, double dq, double da)
{
    // Unlike a receipt, the average here is taken after rounding. It stays as it was once the
    // quantity no longer stays above 0.00005, so emptying a level keeps its last average.
    c.qty = round4(c.qty + dq);
    c.amt = round4(c.amt + da);
    if (c.qty > 0.00005)
        c.aprice = c.amt / c.qty;
    c.dirty = true;
}

void StockBook::receipt(const QString &store, const QString &shelf, const QString &goods, double qty, double amount, double price)
{
    receipt(storeHandle(store), shelfHandle(shelf), goodsHandle(goods), qty, amount, price);
}

void StockBook::receipt(int store, int shelf, int goods, double qty, double amount, double price)
{
    // The balance also adds to its receipt totals (inQty, inAmt), which issue() never touches.
    Balance &b = balance(store, shelf, goods);
    b.qty = round4(b.qty + qty);
    b.amt = round4(b.amt + amount);
    b.inQty = round4(b.inQty + qty);
    b.inAmt = round4(b.inAmt + amount);
    b.dirty = true;
    applyCostReceipt(cost(goods, store), qty, amount, price);
    // Both cost rows take the receipt at the same price. When the store itself is the all-stores
    // row it is booked only once.
    if (store != kAllStoresHandle)
        applyCostReceipt(cost(goods, kAllStoresHandle), qty, amount, price);
}

void StockBook::issue(const QString &store, const QString &shelf, const QString &goods, double qty, double amount)
{
    issue(storeHandle(store), shelfHandle(shelf), goodsHandle(goods), qty, amount);
}

void StockBook::issue(int store, int shelf, int goods, double qty, double amount)
{
    Balance &b = balance(store, shelf, goods);
    b.qty = round4(b.qty - qty);
    b.amt = round4(b.amt - amount);
    b.outQty = round4(b.outQty + qty);
    b.outAmt = round4(b.outAmt + amount);
    b.dirty = true;
    // The loop visits the store's row, then the all-stores row.
    for (const int s : {store, int(kAllStoresHandle)}) {
        Cost &c = cost(goods, s);
        // costing is true for the costing level. With per-store costing, the store's row gives
        // (false != true) = true and the all-stores row gives (true != true) = false. Without it,
        // the store's row gives (false != false) = false and the all-stores row gives (true !=
        // false) = true. The costing level keeps its average; the other row follows amount /
        // quantity.
        const bool costing = (s == kAllStoresHandle) != m_perStore;
        if (costing) {
            // Issues leave the costing average where it is.
            c.qty = round4(c.qty - qty);
            c.amt = round4(c.amt - amount);
            c.dirty = true;
        } else {
            applyCostChange(c, -qty, -amount);
        }
        // When the store booked is the all-stores row, the second pass would book it twice, so the
        // loop stops after the first.
        if (store == kAllStoresHandle)
            break;
    }
}

void StockBook::removeReceipt(const QString &store, const QString &shelf, const QString &goods, double qty, double amount)
{
    // This reverses what receipt() booked, receipt totals included. The cost rows go through
    // applyCostChange(), so their average follows amount / quantity instead of returning to the
    // value it had before the receipt.
    const int s = storeHandle(store), g = goodsHandle(goods);
    Balance &b = balance(s, shelfHandle(shelf), g);
    b.qty = round4(b.qty - qty);
    b.amt = round4(b.amt - amount);
    b.inQty = round4(b.inQty - qty);
    b.inAmt = round4(b.inAmt - amount);
    b.dirty = true;
    applyCostChange(cost(g, s), -qty, -amount);
    if (s != kAllStoresHandle)
        applyCostChange(cost(g, kAllStoresHandle), -qty, -amount);
}

void StockBook::removeIssue(const QString &store, const QString &shelf, const QString &goods, double qty, double amount)
{
    // This adds an issue back: the balance regains quantity and amount, and the issue totals
    // shrink.
    const int s = storeHandle(store), g = goodsHandle(goods);
    Balance &b = balance(s, shelfHandle(shelf), g);
    b.qty = round4(b.qty + qty);
    b.amt = round4(b.amt + amount);
    b.outQty = round4(b.outQty - qty);
    b.outAmt = round4(b.outAmt - amount);
    b.dirty = true;
    // Both cost rows move by the same quantity and amount, and each re-derives its average from
    // them.
    applyCostChange(cost(g, s), qty, amount);
    if (s != kAllStoresHandle)
        applyCostChange(cost(g, kAllStoresHandle), qty, amount);
}

QStringList StockBook::goodsDrivenNegative() const
{
    QStringList out;
    // Only rows booked since load or the last save count. A row counts when it is below −0.00005
    // and more than 0.00005 below startQty. Example: a start of −2 that is still −2 is not
    // reported, while a start of 1 that is now −1 is. A goods is listed once for each row that
    // meets this.
    for (auto it = m_bal.constBegin(); it != m_bal.constEnd(); ++it)
        if (it->dirty && it->qty < -0.00005 && it->qty < it->startQty - 0.00005)
            out << m_goodsIds.at(it.key().goods);
    out.sort();
    return out;
}

QString StockBook::goodsOutOfRange() const
{
    QStringList out;
    // A balance row is checked in all six values, a cost row in quantity and amount only. Sorting
    // makes the returned goods the one with the lowest id.
    for (auto it = m_bal.constBegin(); it != m_bal.constEnd(); ++it)
        if (it->dirty && !(inRange(it->qty) && inRange(it->amt) && inRange(it->inQty) && inRange(it->inAmt)
                           && inRange(it->outQty) && inRange(it->outAmt)))
            out << m_goodsIds.at(it.key().goods);
    for (auto it = m_cost.constBegin(); it != m_cost.constEnd(); ++it)
        if (it->dirty && !(inRange(it->qty) && inRange(it->amt)))
            out << m_goodsIds.at(costGoods(it.key()));
    out.sort();
    return out.isEmpty() ? QString() : out.first();
}

void StockBook::save()
{
    // Rows are compared with what is stored: a recalculation that only corrects prices leaves
    // most balances as they are, and a row written with its own values changes nothing. Rows
    // that exist are updated by key on the embedded engine; the server engine gets the rows of
    // each table as column arrays, in one upsert per table (a few thousand rows a statement).
    const bool server = m_c.isPostgres();
    // Column arrays are sent whenever they reach this many rows, and once more after the loop for
    // what is left.
    const int perStatement = 5000;
    const QString period = Connection::quote(m_period);
    const QString balHead = QStringLiteral(
        "INSERT INTO STOCKBALANCE (YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT, INQTY, INAMT, OUTQTY, OUTAMT) VALUES ");
    const QString balRow = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString balTail = QStringLiteral(
        " ON CONFLICT (YYYYMM, STOREID, HUOJIAID, GOODSID) DO UPDATE SET QUANTITY = excluded.QUANTITY, "
        "AMT = excluded.AMT, INQTY = excluded.INQTY, INAMT = excluded.INAMT, OUTQTY = excluded.OUTQTY, "
        "OUTAMT = excluded.OUTAMT");
    // Both batches share the upsert text. balChanged also gets an UPDATE by key columns as its row
    // statement, for stored rows that carry no ROWID.
    BatchStatement balNew(m_c, balHead, balRow, balTail);
    BatchStatement balChanged(m_c, balHead, balRow, balTail);
    balChanged.setRowStatement(QStringLiteral(
        "UPDATE STOCKBALANCE SET QUANTITY = ?5, AMT = ?6, INQTY = ?7, INAMT = ?8, OUTQTY = ?9, OUTAMT = ?10 "
        "WHERE YYYYMM = ?1 AND STOREID = ?2 AND HUOJIAID = ?3 AND GOODSID = ?4"));
    std::unique_ptr<sd::db::RowStatement> balByRowid, costByRowid;
    // Nine arrays: store, shelf and goods ids, then the six values. The period goes into the
    // statement as a quoted literal.
    ColumnArrays balArrays(9);
    // One INSERT … SELECT FROM UNNEST per batch. WHERE TRUE closes the SELECT so that the ON
    // CONFLICT clause appended after it is not read as part of its FROM. Empty arrays send
    // nothing, and the arrays are cleared for the next batch.
    auto sendBalances = [&] {
        if (balArrays.rows() == 0)
            return;
        QStringList cols;
        for (int i = 0; i < 3; ++i)
            cols << balArrays.literal(i, "VARCHAR(20)");
        for (int i = 3; i < 9; ++i)
            cols << balArrays.literal(i, "DOUBLE PRECISION");
        m_c.executeSingle(QStringLiteral(
            "INSERT INTO STOCKBALANCE (YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT, INQTY, INAMT, OUTQTY, OUTAMT) "
            "SELECT %1, V.S, V.H, V.G, V.Q, V.A, V.IQ, V.IA, V.OQ, V.OA FROM UNNEST(%2) AS V(S, H, G, Q, A, IQ, IA, OQ, OA) "
            "WHERE TRUE").arg(period, cols.join(QStringLiteral(", "))) + balTail);
        balArrays.clear();
    };
    for (auto it = m_bal.begin(); it != m_bal.end(); ++it) {
        if (!it->dirty)
            continue;
        const StoredBalance now{it->qty, it->amt, it->inQty, it->inAmt, it->outQty, it->outAmt};
        const StoredBalance &was = it->saved;
        // A row never stored is always written. A stored row is written only when one of its six
        // values differs exactly from saved, so a dirty row that ends at the values it was read
        // with writes nothing.
        if (!it->stored || now.qty != was.qty || now.amt != was.amt || now.inQty != was.inQty || now.inAmt != was.inAmt
            || now.outQty != was.outQty || now.outAmt != was.outAmt) {
            if (server) {
                balArrays.add(0, m_storeIds.at(it.key().store));
                balArrays.add(1, m_shelfIds.at(it.key().shelf));
                balArrays.add(2, m_goodsIds.at(it.key().goods));
                balArrays.add(3, it->qty);
                balArrays.add(4, it->amt);
                balArrays.add(5, it->inQty);
                balArrays.add(6, it->inAmt);
                balArrays.add(7, it->outQty);
                balArrays.add(8, it->outAmt);
                balArrays.endRow();
                if (balArrays.rows() == perStatement)
                    sendBalances();
            } else if (it->stored && it->rowid > 0) {
                if (!balByRowid)
                    balByRowid = std::make_unique<sd::db::RowStatement>(m_c, QStringLiteral(
                        "UPDATE STOCKBALANCE SET QUANTITY = ?, AMT = ?, INQTY = ?, INAMT = ?, OUTQTY = ?, OUTAMT = ? WHERE ROWID = ?"));
                balByRowid->run({it->qty, it->amt, it->inQty, it->inAmt, it->outQty, it->outAmt, it->rowid});
            } else {
                (it->stored ? balChanged : balNew)
                    .addRow({m_period, m_storeIds.at(it.key().store), m_shelfIds.at(it.key().shelf), m_goodsIds.at(it.key().goods),
                             it->qty, it->amt, it->inQty, it->inAmt, it->outQty, it->outAmt});
            }
            // saved becomes what was just sent, so a second save() with no new bookings writes
            // nothing.
            it->stored = true;
            it->saved = now;
        }
        // Every dirty row, written or not, is cleared and gets a new startQty, so a later
        // goodsDrivenNegative() measures from this save.
        it->dirty = false;
        it->startQty = it->qty;
    }
    // Rows updated by key go out before new rows, and the server's column arrays go last.
    balChanged.flush();
    balNew.flush();
    sendBalances();
    const QString costHead = QStringLiteral("INSERT INTO COSTBALANCE (YYYYMM, GOODSID, STOREID, QUANTITY, AMT, APRICE) VALUES ");
    const QString costRow = QStringLiteral("(?, ?, ?, ?, ?, ?)");
    const QString costTail = QStringLiteral(" ON CONFLICT (YYYYMM, GOODSID, STOREID) DO UPDATE SET QUANTITY = excluded.QUANTITY, "
                                            "AMT = excluded.AMT, APRICE = excluded.APRICE");
    BatchStatement costNew(m_c, costHead, costRow, costTail);
    BatchStatement costChanged(m_c, costHead, costRow, costTail);
    costChanged.setRowStatement(QStringLiteral(
        "UPDATE COSTBALANCE SET QUANTITY = ?4, AMT = ?5, APRICE = ?6 WHERE YYYYMM = ?1 AND GOODSID = ?2 AND STOREID = ?3"));
    // This updates GOODS.APRICE from a VALUES list on the embedded engine. Its row statement
    // updates one goods by id.
    BatchStatement goods(m_c, QStringLiteral("UPDATE GOODS SET APRICE = V.column2 FROM (VALUES "),
                         QStringLiteral("(CAST(? AS VARCHAR(20)), CAST(? AS DOUBLE PRECISION))"),
                         QStringLiteral(") AS V WHERE GOODS.GOODSID = V.column1"));
    goods.setRowStatement(QStringLiteral("UPDATE GOODS SET APRICE = ?2 WHERE GOODSID = ?1"));
    ColumnArrays costArrays(5), goodsArrays(2);
    // The same upsert as sendBalances, over five arrays: goods, store, quantity, amount and
    // average.
    auto sendCosts = [&] {
        if (costArrays.rows() == 0)
            return;
        m_c.executeSingle(QStringLiteral(
            "INSERT INTO COSTBALANCE (YYYYMM, GOODSID, STOREID, QUANTITY, AMT, APRICE) "
            "SELECT %1, V.G, V.S, V.Q, V.A, V.P FROM UNNEST(%2, %3, %4, %5, %6) AS V(G, S, Q, A, P) WHERE TRUE")
                              .arg(period, costArrays.literal(0, "VARCHAR(20)"), costArrays.literal(1, "VARCHAR(20)"),
                                   costArrays.literal(2, "DOUBLE PRECISION"), costArrays.literal(3, "DOUBLE PRECISION"),
                                   costArrays.literal(4, "DOUBLE PRECISION"))
                          + costTail);
        costArrays.clear();
    };
    // Server only: one UPDATE … FROM UNNEST that sets each goods' APRICE.
    auto sendGoods = [&] {
        if (goodsArrays.rows() == 0)
            return;
        m_c.executeSingle(QStringLiteral("UPDATE GOODS SET APRICE = V.P FROM UNNEST(%1, %2) AS V(I, P) WHERE GOODS.GOODSID = V.I")
                              .arg(goodsArrays.literal(0, "VARCHAR(20)"), goodsArrays.literal(1, "DOUBLE PRECISION")));
        goodsArrays.clear();
    };
    for (auto it = m_cost.begin(); it != m_cost.end(); ++it) {
        if (!it->dirty)
            continue;
        const int g = costGoods(it.key()), s = costStore(it.key());
        // A cost row that is not marked stored may still have a row of the period when its goods
        // were loaded as they opened. It then takes that row's values and ROWID from m_storedCost,
        // so an unchanged row is skipped and a changed one is updated rather than inserted.
        if (!it->stored) {
            auto st = m_storedCost.constFind(it.key());
            if (st != m_storedCost.constEnd()) {
                it->stored = true;
                it->saved = st->values;
                it->rowid = st->rowid;
            }
        }
        const StoredCost now{it->qty, it->amt, it->aprice};
        if (!it->stored || now.qty != it->saved.qty || now.amt != it->saved.amt || now.aprice != it->saved.aprice) {
            if (server) {
                costArrays.add(0, m_goodsIds.at(g));
                costArrays.add(1, m_storeIds.at(s));
                costArrays.add(2, it->qty);
                costArrays.add(3, it->amt);
                costArrays.add(4, it->aprice);
                costArrays.endRow();
                if (costArrays.rows() == perStatement)
                    sendCosts();
            } else if (it->stored && it->rowid > 0) {
                if (!costByRowid)
                    costByRowid = std::make_unique<sd::db::RowStatement>(
                        m_c, QStringLiteral("UPDATE COSTBALANCE SET QUANTITY = ?, AMT = ?, APRICE = ? WHERE ROWID = ?"));
                costByRowid->run({it->qty, it->amt, it->aprice, it->rowid});
            } else {
                (it->stored ? costChanged : costNew).addRow({m_period, m_goodsIds.at(g), m_storeIds.at(s), it->qty, it->amt, it->aprice});
            }
            it->stored = true;
            it->saved = now;
        }
        // GOODS.APRICE follows the all-stores row only, and only while writing is on and that
        // row's average differs from the goods' average in memory. This is checked for every dirty
        // all-stores row, including one that was not written itself.
        if (m_writeGoods && s == kAllStoresHandle && it->aprice != m_goods.at(g).aprice) {
            if (server) {
                goodsArrays.add(0, m_goodsIds.at(g));
                goodsArrays.add(1, it->aprice);
                goodsArrays.endRow();
                if (goodsArrays.rows() == perStatement)
                    sendGoods();
            } else {
                goods.addRow({m_goodsIds.at(g), it->aprice});
            }
            // The goods' average in memory is updated too, so a later save() does not send it
            // again and new cost rows start from it.
            m_goods[g].aprice = it->aprice;
        }
        it->dirty = false;
    }
    // The order matches the balances: updates by key, then new rows, then the column arrays, and
    // GOODS last.
    costChanged.flush();
    costNew.flush();
    sendCosts();
    goods.flush();
    sendGoods();
}

} // namespace sd::schema::proc
