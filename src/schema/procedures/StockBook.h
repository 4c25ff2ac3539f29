#pragma once
#include "Common.h"
#include <QHash>
#include <QSet>

namespace sd::schema::proc {

// Keys of the stock rows, kept as their parts: ids may hold any character.
struct BalanceKey {
    QString store, shelf, goods;
    friend bool operator==(const BalanceKey &a, const BalanceKey &b)
    {
        return a.store == b.store && a.shelf == b.shelf && a.goods == b.goods;
    }
};
inline size_t qHash(const BalanceKey &k, size_t seed = 0) { return qHashMulti(seed, k.store, k.shelf, k.goods); }

struct CostKey {
    QString goods, store;
    friend bool operator==(const CostKey &a, const CostKey &b) { return a.goods == b.goods && a.store == b.store; }
    friend bool operator!=(const CostKey &a, const CostKey &b) { return !(a == b); }
};
inline size_t qHash(const CostKey &k, size_t seed = 0) { return qHashMulti(seed, k.goods, k.store); }

// The stock rows of one period that a booking touches, held in memory while a procedure works
// on them and written back by save(). The caller holds lockStock() for the whole transaction.
//
// Balance rows (STOCKBALANCE) are kept per store, shelf and goods; cost rows (COSTBALANCE) per
// goods and store and per goods over all stores (store "0000"). The costing level is the store
// row when ACCINFO.STOREHSFS is 1, else the all-stores row; its APRICE is the moving weighted
// average issues are booked at:
//   - a receipt while the level's quantity is at or below zero sets the average to the
//     receipt's price, otherwise the average becomes (amount + receipt amount) / (quantity +
//     receipt quantity);
//   - an issue takes quantity x average, except that an issue which empties the level takes the
//     level's whole remaining amount, so a quantity of zero carries an amount of zero;
//   - the other level (not used for costing) follows its amount / quantity whenever its
//     quantity is above zero; GOODS.APRICE is the all-stores average.
// Quantities and amounts are rounded to 4 decimals at every step.
class StockBook {
public:
    struct Balance {
        double qty = 0, amt = 0, inQty = 0, inAmt = 0, outQty = 0, outAmt = 0;
        double startQty = 0;
        bool dirty = false;
    };
    struct Cost {
        double qty = 0, amt = 0, aprice = 0;
        bool dirty = false;
    };
    struct GoodsInfo {
        QString name;
        double aprice = 0;
        bool exists = false;
    };

    StockBook(Connection &c, const QString &period, bool perStoreCosting);

    // Loads the rows of these goods (balances, cost rows, GOODS name and average).
    void load(const QSet<QString> &goodsIds);
    const GoodsInfo &goods(const QString &goodsId) const;

    Balance &balance(const QString &store, const QString &shelf, const QString &goods);
    Cost &cost(const QString &goods, const QString &store);
    // The row whose average issues of this goods from this store are booked at.
    Cost &costingLevel(const QString &goods, const QString &store);

    // Unit cost and amount of an issue of qty from the store's costing level, before booking.
    void issueCost(const QString &goods, const QString &store, double qty, double *price, double *amount);

    void receipt(const QString &store, const QString &shelf, const QString &goods, double qty, double amount, double price);
    void issue(const QString &store, const QString &shelf, const QString &goods, double qty, double amount);
    // The reverse of receipt() and issue(), for untallying.
    void removeReceipt(const QString &store, const QString &shelf, const QString &goods, double qty, double amount);
    void removeIssue(const QString &store, const QString &shelf, const QString &goods, double qty, double amount);

    // Balance rows that went below zero and lower than they were when loaded.
    QStringList goodsDrivenNegative() const;
    // The first goods (by id) with a changed balance or cost row beyond kMaxValue; empty if none.
    QString goodsOutOfRange() const;

    void save();

    // For the cost recalculation (defined with it, in Costing.cpp): loads these goods as the
    // period opened instead of as they stand: balances from GOODSINIT, cost rows and goods
    // averages from the closing cost rows of costPeriod (none when it is empty).
    void loadOpening(const QSet<QString> &goodsIds, const QString &costPeriod);
    // Sets the goods' average (what GOODS.APRICE holds between tallies) to its all-stores cost
    // row, as a tally starting now would read it; new cost rows of the goods start from it.
    void refreshGoodsAverage(const QString &goods);
    // Sets the average of the goods' store row and all-stores row to amount / quantity (when the
    // quantity is above zero): after issues booked at a price of their own (a batch's), so the
    // average is what the remaining units are worth.
    void followAmount(const QString &goods, const QString &store);

private:
    void applyCostReceipt(Cost &c, bool costing, double qty, double amount, double price);
    void applyCostChange(Cost &c, double dq, double da);

    Connection &m_c;
    QString m_period;
    bool m_perStore;
    QHash<BalanceKey, Balance> m_bal;
    QHash<CostKey, Cost> m_cost;
    QHash<QString, GoodsInfo> m_goods;
    QSet<QString> m_loaded;
};

} // namespace sd::schema::proc
