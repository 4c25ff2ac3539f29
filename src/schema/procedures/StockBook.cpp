#include "StockBook.h"
#include <QSqlQuery>

namespace sd::schema::proc {

namespace {
const QString kAllStores = QStringLiteral("0000");
} // namespace

StockBook::StockBook(Connection &c, const QString &period, bool perStoreCosting)
    : m_c(c), m_period(period), m_perStore(perStoreCosting)
{
}

void StockBook::load(const QSet<QString> &goodsIds)
{
    QStringList todo;
    for (const QString &g : goodsIds)
        if (!m_loaded.contains(g))
            todo << g;
    const int chunk = 200;
    for (int from = 0; from < todo.size(); from += chunk) {
        const QStringList part = todo.mid(from, chunk);
        QStringList marks;
        QVariantMap p{{QStringLiteral("P"), m_period}};
        for (int i = 0; i < part.size(); ++i) {
            marks << QStringLiteral(":G%1").arg(i);
            p.insert(QStringLiteral("G%1").arg(i), part.at(i));
            m_loaded.insert(part.at(i));
            m_goods.insert(part.at(i), GoodsInfo());
        }
        const QString in = marks.join(QLatin1Char(','));
        // One statement for the goods, their balance rows and their cost rows (K = 0, 1, 2):
        // on the server engine every statement is a round trip of its own.
        QSqlQuery q = m_c.exec(QStringLiteral(
            "SELECT 0 AS K, GOODSID, NAME, CAST(NULL AS VARCHAR(20)), APRICE, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 "
            "FROM GOODS WHERE GOODSID IN (%1) "
            "UNION ALL SELECT 1, GOODSID, STOREID, HUOJIAID, QUANTITY, AMT, INQTY, INAMT, OUTQTY, OUTAMT, 0.0 "
            "FROM STOCKBALANCE WHERE YYYYMM = :P AND GOODSID IN (%1) "
            "UNION ALL SELECT 2, GOODSID, STOREID, CAST(NULL AS VARCHAR(20)), QUANTITY, AMT, APRICE, 0.0, 0.0, 0.0, 0.0 "
            "FROM COSTBALANCE WHERE YYYYMM = :P AND GOODSID IN (%1)").arg(in), p);
        while (q.next()) {
            const int kind = q.value(0).toInt();
            if (kind == 0) {
                GoodsInfo &g = m_goods[q.value(1).toString()];
                g.name = q.value(2).toString().trimmed();
                g.aprice = q.value(4).toDouble();
                g.exists = true;
            } else if (kind == 1) {
                Balance b;
                b.qty = q.value(4).toDouble();
                b.amt = q.value(5).toDouble();
                b.inQty = q.value(6).toDouble();
                b.inAmt = q.value(7).toDouble();
                b.outQty = q.value(8).toDouble();
                b.outAmt = q.value(9).toDouble();
                b.startQty = b.qty;
                m_bal.insert(BalanceKey{q.value(2).toString(), q.value(3).toString(), q.value(1).toString()}, b);
            } else {
                Cost c;
                c.qty = q.value(4).toDouble();
                c.amt = q.value(5).toDouble();
                c.aprice = q.value(6).toDouble();
                m_cost.insert(CostKey{q.value(1).toString(), q.value(2).toString()}, c);
            }
        }
    }
}

const StockBook::GoodsInfo &StockBook::goods(const QString &goodsId) const
{
    static const GoodsInfo none;
    auto it = m_goods.constFind(goodsId);
    return it == m_goods.constEnd() ? none : *it;
}

StockBook::Balance &StockBook::balance(const QString &store, const QString &shelf, const QString &goods)
{
    return m_bal[BalanceKey{store, shelf, goods}];
}

StockBook::Cost &StockBook::cost(const QString &goods, const QString &store)
{
    const CostKey k{goods, store};
    auto it = m_cost.find(k);
    if (it != m_cost.end())
        return *it;
    Cost c;
    c.aprice = goods.isEmpty() ? 0.0 : m_goods.value(goods).aprice; // a new row starts at the goods' average
    return *m_cost.insert(k, c);
}

StockBook::Cost &StockBook::costingLevel(const QString &goods, const QString &store)
{
    return cost(goods, m_perStore ? store : kAllStores);
}

void StockBook::issueCost(const QString &goods, const QString &store, double qty, double *price, double *amount)
{
    Cost &level = costingLevel(goods, store);
    *price = level.aprice;
    if (level.qty > 0 && isZero(level.qty - qty))
        *amount = round4(level.amt); // the last units carry what is left
    else
        *amount = round4(qty * level.aprice);
}

void StockBook::applyCostReceipt(Cost &c, bool costing, double qty, double amount, double price)
{
    Q_UNUSED(costing);
    if (c.qty <= 0.00005)
        c.aprice = price;
    else if (c.qty + qty > 0.00005)
        c.aprice = (c.amt + amount) / (c.qty + qty);
    c.qty = round4(c.qty + qty);
    c.amt = round4(c.amt + amount);
    c.dirty = true;
}

void StockBook::applyCostChange(Cost &c, double dq, double da)
{
    c.qty = round4(c.qty + dq);
    c.amt = round4(c.amt + da);
    if (c.qty > 0.00005)
        c.aprice = c.amt / c.qty;
    c.dirty = true;
}

void StockBook::receipt(const QString &store, const QString &shelf, const QString &goods, double qty, double amount, double price)
{
    Balance &b = balance(store, shelf, goods);
    b.qty = round4(b.qty + qty);
    b.amt = round4(b.amt + amount);
    b.inQty = round4(b.inQty + qty);
    b.inAmt = round4(b.inAmt + amount);
    b.dirty = true;
    applyCostReceipt(cost(goods, store), m_perStore, qty, amount, price);
    if (store != kAllStores)
        applyCostReceipt(cost(goods, kAllStores), !m_perStore, qty, amount, price);
}

void StockBook::issue(const QString &store, const QString &shelf, const QString &goods, double qty, double amount)
{
    Balance &b = balance(store, shelf, goods);
    b.qty = round4(b.qty - qty);
    b.amt = round4(b.amt - amount);
    b.outQty = round4(b.outQty + qty);
    b.outAmt = round4(b.outAmt + amount);
    b.dirty = true;
    for (const QString &s : {store, kAllStores}) {
        Cost &c = cost(goods, s);
        const bool costing = (s == kAllStores) != m_perStore;
        if (costing) {
            // Issues leave the costing average where it is.
            c.qty = round4(c.qty - qty);
            c.amt = round4(c.amt - amount);
            c.dirty = true;
        } else {
            applyCostChange(c, -qty, -amount);
        }
        if (store == kAllStores)
            break;
    }
}

void StockBook::removeReceipt(const QString &store, const QString &shelf, const QString &goods, double qty, double amount)
{
    Balance &b = balance(store, shelf, goods);
    b.qty = round4(b.qty - qty);
    b.amt = round4(b.amt - amount);
    b.inQty = round4(b.inQty - qty);
    b.inAmt = round4(b.inAmt - amount);
    b.dirty = true;
    applyCostChange(cost(goods, store), -qty, -amount);
    if (store != kAllStores)
        applyCostChange(cost(goods, kAllStores), -qty, -amount);
}

void StockBook::removeIssue(const QString &store, const QString &shelf, const QString &goods, double qty, double amount)
{
    Balance &b = balance(store, shelf, goods);
    b.qty = round4(b.qty + qty);
    b.amt = round4(b.amt + amount);
    b.outQty = round4(b.outQty - qty);
    b.outAmt = round4(b.outAmt - amount);
    b.dirty = true;
    applyCostChange(cost(goods, store), qty, amount);
    if (store != kAllStores)
        applyCostChange(cost(goods, kAllStores), qty, amount);
}

QStringList StockBook::goodsDrivenNegative() const
{
    QStringList out;
    for (auto it = m_bal.constBegin(); it != m_bal.constEnd(); ++it)
        if (it->dirty && it->qty < -0.00005 && it->qty < it->startQty - 0.00005)
            out << it.key().goods;
    out.sort();
    return out;
}

QString StockBook::goodsOutOfRange() const
{
    QStringList out;
    for (auto it = m_bal.constBegin(); it != m_bal.constEnd(); ++it)
        if (it->dirty && !(inRange(it->qty) && inRange(it->amt) && inRange(it->inQty) && inRange(it->inAmt)
                           && inRange(it->outQty) && inRange(it->outAmt)))
            out << it.key().goods;
    for (auto it = m_cost.constBegin(); it != m_cost.constEnd(); ++it)
        if (it->dirty && !(inRange(it->qty) && inRange(it->amt)))
            out << it.key().goods;
    out.sort();
    return out.isEmpty() ? QString() : out.first();
}

void StockBook::save()
{
    BatchStatement bal(m_c, QStringLiteral(
        "INSERT INTO STOCKBALANCE (YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT, INQTY, INAMT, OUTQTY, OUTAMT) VALUES "),
        QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        QStringLiteral(" ON CONFLICT (YYYYMM, STOREID, HUOJIAID, GOODSID) DO UPDATE SET QUANTITY = excluded.QUANTITY, "
                       "AMT = excluded.AMT, INQTY = excluded.INQTY, INAMT = excluded.INAMT, OUTQTY = excluded.OUTQTY, "
                       "OUTAMT = excluded.OUTAMT"));
    for (auto it = m_bal.begin(); it != m_bal.end(); ++it) {
        if (!it->dirty)
            continue;
        bal.addRow({m_period, it.key().store, it.key().shelf, it.key().goods,
                    it->qty, it->amt, it->inQty, it->inAmt, it->outQty, it->outAmt});
        it->dirty = false;
        it->startQty = it->qty;
    }
    bal.flush();
    BatchStatement cost(m_c, QStringLiteral("INSERT INTO COSTBALANCE (YYYYMM, GOODSID, STOREID, QUANTITY, AMT, APRICE) VALUES "),
                        QStringLiteral("(?, ?, ?, ?, ?, ?)"),
                        QStringLiteral(" ON CONFLICT (YYYYMM, GOODSID, STOREID) DO UPDATE SET QUANTITY = excluded.QUANTITY, "
                                       "AMT = excluded.AMT, APRICE = excluded.APRICE"));
    BatchStatement goods(m_c, QStringLiteral("UPDATE GOODS SET APRICE = V.column2 FROM (VALUES "),
                         QStringLiteral("(CAST(? AS VARCHAR(20)), CAST(? AS DOUBLE PRECISION))"),
                         QStringLiteral(") AS V WHERE GOODS.GOODSID = V.column1"));
    for (auto it = m_cost.begin(); it != m_cost.end(); ++it) {
        if (!it->dirty)
            continue;
        const QString g = it.key().goods;
        const QString s = it.key().store;
        cost.addRow({m_period, g, s, it->qty, it->amt, it->aprice});
        if (s == kAllStores && it->aprice != m_goods.value(g).aprice) {
            goods.addRow({g, it->aprice});
            m_goods[g].aprice = it->aprice;
        }
        it->dirty = false;
    }
    cost.flush();
    goods.flush();
}

} // namespace sd::schema::proc
