#pragma once
#include "Common.h"
#include <QHash>
#include <QSet>

namespace sd::schema::proc {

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
    // The values of a row as they are stored, to write back only what changed.
    struct StoredBalance {
        double qty = 0, amt = 0, inQty = 0, inAmt = 0, outQty = 0, outAmt = 0;
    };
    struct StoredCost {
        double qty = 0, amt = 0, aprice = 0;
    };
    // A stored row's ROWID on the embedded engine, when the row was read with it (0 otherwise): a
    // changed row is then updated by it, without a look-up by its key columns.
    struct Balance {
        double qty = 0, amt = 0, inQty = 0, inAmt = 0, outQty = 0, outAmt = 0;
        double startQty = 0;
        bool dirty = false;
        bool stored = false; // a row of the period exists with the values in saved
        StoredBalance saved;
        qint64 rowid = 0;
    };
    struct Cost {
        double qty = 0, amt = 0, aprice = 0;
        bool dirty = false;
        bool stored = false;
        StoredCost saved;
        qint64 rowid = 0;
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

    // Ids are held as small integers (handles) while the book works; the handle of an id is the
    // same for the whole life of the book. The all-stores row ("0000") is store handle 0.
    int goodsHandle(const QString &goodsId);
    int storeHandle(const QString &storeId);
    int shelfHandle(const QString &shelfId);
    static constexpr int kAllStoresHandle = 0;
    int goodsCount() const { return int(m_goods.size()); }

    Balance &balance(const QString &store, const QString &shelf, const QString &goods);
    Balance &balance(int store, int shelf, int goods);
    Cost &cost(const QString &goods, const QString &store);
    Cost &cost(int goods, int store);
    // The row whose average issues of this goods from this store are booked at.
    Cost &costingLevel(const QString &goods, const QString &store);
    Cost &costingLevel(int goods, int store) { return cost(goods, m_perStore ? store : kAllStoresHandle); }

    // Unit cost and amount of an issue of qty from the store's costing level, before booking.
    void issueCost(const QString &goods, const QString &store, double qty, double *price, double *amount);
    void issueCost(int goods, int store, double qty, double *price, double *amount);

    void receipt(const QString &store, const QString &shelf, const QString &goods, double qty, double amount, double price);
    void receipt(int store, int shelf, int goods, double qty, double amount, double price);
    void issue(const QString &store, const QString &shelf, const QString &goods, double qty, double amount);
    void issue(int store, int shelf, int goods, double qty, double amount);
    // The reverse of receipt() and issue(), for untallying.
    void removeReceipt(const QString &store, const QString &shelf, const QString &goods, double qty, double amount);
    void removeIssue(const QString &store, const QString &shelf, const QString &goods, double qty, double amount);

    // Balance rows that went below zero and lower than they were when loaded.
    QStringList goodsDrivenNegative() const;
    // The first goods (by id) with a changed balance or cost row beyond kMaxValue; empty if none.
    QString goodsOutOfRange() const;

    // Writes the rows changed since loading (or since the last save) whose values differ from
    // what is stored, and GOODS.APRICE where the all-stores average moved.
    void save();
    // Whether save() writes GOODS.APRICE where the all-stores average moved (it does unless told
    // otherwise: the cost recalculation writes it itself, comparing with what is stored).
    void setWritesGoodsAverage(bool on) { m_writeGoods = on; }

    // For the cost recalculation (defined with it, in Costing.cpp): loads these goods as the
    // period opened instead of as they stand: balances as they stand less the period's receipts
    // and issues, cost rows and goods averages from the closing cost rows of costPeriod (none when
    // it is empty); goods names are not read. The period's stored rows are kept too, so that
    // save() writes only what the recalculation changed.
    void loadOpening(const QSet<QString> &goodsIds, const QString &costPeriod);
    // Sets the goods' average (what GOODS.APRICE holds between tallies) to its all-stores cost
    // row, as a tally starting now would read it; new cost rows of the goods start from it.
    void refreshGoodsAverage(int goods);
    // Sets the average of the goods' store row and all-stores row to amount / quantity (when the
    // quantity is above zero): after issues booked at a price of their own (a batch's), so the
    // average is what the remaining units are worth.
    void followAmount(int goods, int store);

private:
    struct BalanceKey {
        int store, shelf, goods;
        friend bool operator==(const BalanceKey &a, const BalanceKey &b)
        {
            return a.store == b.store && a.shelf == b.shelf && a.goods == b.goods;
        }
        friend size_t qHash(const BalanceKey &k, size_t seed = 0) { return qHashMulti(seed, k.store, k.shelf, k.goods); }
    };
    static quint64 costKey(int goods, int store) { return (quint64(quint32(goods)) << 32) | quint32(store); }
    static int costGoods(quint64 key) { return int(key >> 32); }
    static int costStore(quint64 key) { return int(quint32(key)); }
    static int intern(QHash<QString, int> &index, QStringList &ids, const QString &id);

    void applyCostReceipt(Cost &c, double qty, double amount, double price);
    void applyCostChange(Cost &c, double dq, double da);

    Connection &m_c;
    QString m_period;
    bool m_perStore;
    bool m_writeGoods = true;
    QHash<QString, int> m_goodsIndex, m_storeIndex, m_shelfIndex;
    QStringList m_goodsIds, m_storeIds, m_shelfIds;
    QList<GoodsInfo> m_goods;     // by goods handle
    QList<bool> m_loaded;          // by goods handle
    QHash<BalanceKey, Balance> m_bal;
    QHash<quint64, Cost> m_cost;
    // The period's stored cost rows of goods loaded as they opened: the cost rows themselves
    // start from the previous period's, and are made only when the replay reaches them.
    struct StoredCostRow {
        StoredCost values;
        qint64 rowid = 0;
    };
    QHash<quint64, StoredCostRow> m_storedCost;
};

} // namespace sd::schema::proc
