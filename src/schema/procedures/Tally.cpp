// Tallying and untallying bills: STORE_Tally, STORE_Tally_DEL.
#include "StockBook.h"
#include "db/Gbk.h"
#include <QSqlQuery>

namespace sd::schema::proc {

namespace {

// One bill line as read. Quantity and price stay as stored values until storedNumber() checks
// them, and rowid is read only on the embedded engine, where the line is later updated by it.
struct Line {
    QString itemNo, goods, store, shelf, inStore, inShelf, batch;
    QVariant storedQty, storedPrice;
    double qty = 0, price = 0;
    qint64 rowid = 0; // embedded engine
};

// One DETAILBILLFLOW row, to be written by tallying or undone by untallying. inout is +1 for a
// receipt and −1 for an issue. A transfer line gives a pair of rows whose other* fields name each
// other's store and shelf, and whose link holds the other's id once ids are given out.
struct Flow {
    QString id, itemNo, goods, store, shelf, otherStore, otherShelf, batch, link;
    int inout = 0;
    double qty = 0, price = 0, amt = 0;
};

// These defaults stand when ACCINFO has no row: status 0, which the procedures treat as not
// enabled, negative stock allowed, and per-store costing.
struct AccountState {
    int status = 0;
    bool allowNegative = true;
    bool perStore = true;
};

// "货品<name><tail>", the name shortened so that the whole text stays within 60 characters.
QString goodsReason(const QString &name, const QString &tail)
{
    // room is 60, less 2 for the prefix, less the tail's length as characterLength() gives it.
    // When the tail alone uses that up, qMax keeps room at 0 and the name is left out.
    const int room = 60 - 2 - sd::db::gbk::characterLength(tail);
    return QStringLiteral("货品") + sd::db::gbk::cutCharacters(name, qMax(0, room)) + tail;
}

// Callers return this result at once. They pass 0 for a refusal, 1 when the bill is already in the
// requested state (and, when untallying, for a bill of another period), and 2 for success.
void answer(ProcedureCall &call, const QString &flagName, int flag, const QString &text)
{
    call.out(QStringLiteral("@RETURNSTRING00"), reason60(text));
    call.out(flagName, flag);
    call.setReturnValue(flag);
}

// found is false when no bill row has the id; acc and openPeriod are filled either way.
struct Header {
    bool found = false;
    int flagPost = 0;
    QString period, code, date;
    int billType = 0;
    AccountState acc;   // ACCINFO
    QString openPeriod; // ACCOPTIONS YYYYMM
};

// The bill's header, the account set's state and its open period, in one statement (on the
// server engine each statement is a round trip). The account set's row and the period are read
// as they would be alone: no ACCINFO row leaves the defaults, no period reads as empty.
Header readHeader(Connection &c, const BillKind &bt, const QString &billId)
{
    // The one-row table X makes the query return exactly one row even when neither the bill nor
    // the account row exists. A NULL BILLID then means there is no bill, and a NULL GUID means
    // there is no account row.
    Header h;
    QSqlQuery q = c.exec(QStringLiteral("SELECT H.BILLID, H.FLAGPOST, H.YYYYMM, H.CODE, H.BILLDATE, H.BILLTYPE, "
                                        "A.GUID, A.STATUS, A.NEGCLOSEOFF, A.STOREHSFS, "
                                        "(SELECT optionvalue FROM ACCOPTIONS WHERE optionname = 'YYYYMM') "
                                        "FROM (SELECT 1 AS ONE) AS X LEFT JOIN %1 AS H ON H.BILLID = :B "
                                        "LEFT JOIN ACCINFO AS A ON A.GUID = '0001'")
                             .arg(QLatin1String(bt.header)),
                         {{QStringLiteral("B"), billId}});
    if (!q.next())
        return h;
    if (!q.value(0).isNull()) {
        h.found = true;
        h.flagPost = q.value(1).toInt();
        h.period = q.value(2).toString().trimmed();
        h.code = q.value(3).toString();
        h.date = q.value(4).toString().left(10);
        // A NULL BILLTYPE falls back to the bill kind's own type. BILLDATE is cut to its first 10
        // characters.
        h.billType = q.value(5).isNull() ? bt.billType : q.value(5).toInt();
    }
    if (!q.value(6).isNull()) {
        h.acc.status = q.value(7).toInt();
        h.acc.allowNegative = q.value(8).toInt() != 0;
        h.acc.perStore = q.value(9).toInt() != 0;
    }
    // With no YYYYMM option the open period is empty, and it then matches only a bill whose own
    // period trims to empty.
    h.openPeriod = q.value(10).toString().trimmed();
    return h;
}

// Rows per statement of the column-array writes on the server engine.
constexpr int kRowsPerStatement = 5000;

// The bill is checked and booked in memory first. Then the journal rows, balances and cost rows,
// the lines and finally the header flag are written, in that order. Every refusal returns before
// the first write.
void procTally(ProcedureCall &call)
{
    Connection &c = call.connection();
    const QString flagName = QStringLiteral("@flagreturn00");
    const QString billId = textParam(call, QStringLiteral("@BILLID"));
    const BillKind *bt = billKindByHeader(textParam(call, QStringLiteral("@TABLENAME")));
    if (!bt)
        return answer(call, flagName, 0, QStringLiteral("单据表名不正确，不能记帐"));
    // The stock lock is taken before the header is read, and StockBook requires it to be held for
    // the rest of the transaction.
    lockStock(c);
    const Header h = readHeader(c, *bt, billId);
    if (!h.found)
        return answer(call, flagName, 0, QStringLiteral("单据不存在，不能记帐"));
    if (h.flagPost == 1)
        return answer(call, flagName, 1, QStringLiteral("该单据已经记帐"));
    const AccountState &acc = h.acc;
    // Initial stock bills (CS) can be tallied only while the account set's status is not 1. Every
    // other kind can be tallied only once the status is 1.
    const bool initial = QLatin1String(bt->code) == QLatin1String("CS");
    if (initial && acc.status == 1)
        return answer(call, flagName, 0, QStringLiteral("帐套已经启用，不能再记帐库存初始化单据"));
    if (!initial && acc.status != 1)
        return answer(call, flagName, 0, QStringLiteral("帐套还没有启用，不能记帐"));
    const QString &period = h.openPeriod;
    // The bill's period must be the open period exactly.
    if (h.period != period)
        return answer(call, flagName, 0, QStringLiteral("单据不属于当前会计期间%1，不能记帐").arg(period));

    // The lines, checked before anything is booked.
    QList<Line> lines;
    QSet<QString> goodsIds;
    const bool server = c.isPostgres();
    {
        // On the embedded engine with each line's ROWID, by which its journal links are written.
        QSqlQuery q = c.exec(QStringLiteral("SELECT ITEMNO, GOODSID, STOREID, HUOJIAID, INSTOREID, INHUOJIAID, BATCHCODE, "
                                            "QUANTITY, PRICE%2 FROM %1 WHERE BILLID = :B ORDER BY ITEMNO")
                                 .arg(QLatin1String(bt->lines), server ? QString() : QStringLiteral(", ROWID")),
                             {{QStringLiteral("B"), billId}});
        // ORDER BY ITEMNO sets the booking order, so an issue on a later line is costed after the
        // receipts on earlier lines of the same goods.
        while (q.next()) {
            Line l;
            l.itemNo = q.value(0).toString();
            l.goods = q.value(1).toString().trimmed();
            l.store = q.value(2).toString().trimmed();
            l.shelf = q.value(3).toString().trimmed();
            l.inStore = q.value(4).toString().trimmed();
            l.inShelf = q.value(5).toString().trimmed();
            l.batch = q.value(6).toString().trimmed();
            l.storedQty = q.value(7);
            l.storedPrice = q.value(8);
            if (!server)
                l.rowid = q.value(9).toLongLong();
            lines << l;
            // Lines without goods stay out of the load set; the check loop below refuses such a
            // line by its 1-based row number.
            if (!l.goods.isEmpty())
                goodsIds.insert(l.goods);
        }
    }
    if (lines.isEmpty())
        return answer(call, flagName, 0, QStringLiteral("单据没有明细，不能记帐"));
    StockBook book(c, period, acc.perStore);
    // Loading comes before the checks, because the goods' existence and names come from the loaded
    // GOODS rows.
    book.load(goodsIds);
    const bool transfer = QLatin1String(bt->code) == QLatin1String("DB");
    const bool stocktaking = QLatin1String(bt->code) == QLatin1String("PD");
    for (int i = 0; i < lines.size(); ++i) {
        Line &l = lines[i];
        if (l.goods.isEmpty())
            return answer(call, flagName, 0, QStringLiteral("第%1行没有货品，不能记帐").arg(i + 1));
        const auto &g = book.goods(l.goods);
        if (!g.exists)
            return answer(call, flagName, 0, goodsReason(l.goods, QStringLiteral("在货品资料中不存在，不能记帐")));
        if (l.store.isEmpty())
            return answer(call, flagName, 0, goodsReason(g.name, QStringLiteral("没有指定仓库，不能记帐")));
        if (l.shelf.isEmpty())
            return answer(call, flagName, 0, goodsReason(g.name, QStringLiteral("没有指定货架号，不能记帐")));
        if (transfer && (l.inStore.isEmpty() || l.inShelf.isEmpty()))
            return answer(call, flagName, 0, goodsReason(g.name, QStringLiteral("没有指定调入仓库或货架号，不能记帐")));
        // Numbers: what is not a number, or too large to keep four decimals exact, is refused.
        // Stocktaking lines hold the book quantity in PRICE.
        const QString priceName = stocktaking ? QStringLiteral("帐面数量") : QStringLiteral("单价");
        switch (storedNumber(l.storedQty, &l.qty)) {
        case StoredNumber::NotANumber:
            return answer(call, flagName, 0, goodsReason(g.name, QStringLiteral("的数量不是数字，不能记帐")));
        case StoredNumber::OutOfRange:
            return answer(call, flagName, 0, goodsReason(g.name, QStringLiteral("的数量超出范围，不能记帐")));
        case StoredNumber::Ok:
            break;
        }
        switch (storedNumber(l.storedPrice, &l.price)) {
        case StoredNumber::NotANumber:
            return answer(call, flagName, 0, goodsReason(g.name, QStringLiteral("的%1不是数字，不能记帐").arg(priceName)));
        case StoredNumber::OutOfRange:
            return answer(call, flagName, 0, goodsReason(g.name, QStringLiteral("的%1超出范围，不能记帐").arg(priceName)));
        case StoredNumber::Ok:
            break;
        }
        // Only the quantity is rounded here; the price stays as stored. For receipts, the amount
        // round4(qty × price) must be in range as well.
        l.qty = round4(l.qty);
        if (bt->inout > 0 && !inRange(round4(l.qty * l.price)))
            return answer(call, flagName, 0, goodsReason(g.name, QStringLiteral("的金额超出范围，不能记帐")));
        // A stocktaking count may be zero but not negative. Every other line needs a quantity
        // above zero.
        if (stocktaking ? l.qty < 0 : l.qty <= 0)
            return answer(call, flagName, 0, goodsReason(g.name, stocktaking ? QStringLiteral("的实盘数量小于零，不能记帐")
                                                                            : QStringLiteral("的数量必须大于零，不能记帐")));
    }

    // Book every line in order, in memory first: a refusal leaves the database untouched.
    QList<Flow> flows;
    // linePrice is filled for issue and stocktaking lines. lineMain holds each line's first flow,
    // and lineSecond holds only a transfer's receiving flow.
    QHash<QString, double> linePrice;   // ITEMNO -> cost price written into APRICE
    QHash<QString, int> lineMain, lineSecond; // ITEMNO -> index in flows
    for (const Line &l : lines) {
        const QString name = book.goods(l.goods).name;
        // Appends one flow for the current line and returns its index in flows.
        auto addFlow = [&](int inout, const QString &store, const QString &shelf, double qty, double price, double amt) {
            Flow f;
            f.itemNo = l.itemNo;
            f.goods = l.goods;
            f.store = store;
            f.shelf = shelf;
            f.batch = l.batch;
            f.inout = inout;
            f.qty = qty;
            f.price = price;
            f.amt = amt;
            flows << f;
            return int(flows.size() - 1);
        };
        // The issue is priced from the costing level before it is booked. When negative stock is
        // not allowed and the store and shelf balance ends below −0.00005, this returns −1. The
        // caller then refuses, and the book is dropped without being saved.
        auto doIssue = [&](double qty, double *price) -> int {
            double amt = 0;
            book.issueCost(l.goods, l.store, qty, price, &amt);
            book.issue(l.store, l.shelf, l.goods, qty, amt);
            if (!acc.allowNegative && book.balance(l.store, l.shelf, l.goods).qty < -0.00005)
                return -1;
            return addFlow(-1, l.store, l.shelf, qty, *price, amt);
        };
        if (bt->inout > 0) {
            // Example: 3 units at 1.23456 give an amount of round4(3.70368) = 3.7037.
            const double amt = round4(l.qty * l.price);
            book.receipt(l.store, l.shelf, l.goods, l.qty, amt, l.price);
            lineMain.insert(l.itemNo, addFlow(+1, l.store, l.shelf, l.qty, l.price, amt));
        } else if (stocktaking) {
            // diff is the counted quantity less the book quantity held in PRICE. Example: counting
            // 8 against a book quantity of 10 gives −2, an issue of 2 at the costing average.
            // Counting 12 gives a receipt of 2 at the current average. Counting 10 books nothing
            // and adds no flow, but the average still goes into linePrice.
            const double diff = round4(l.qty - l.price);
            double price = book.costingLevel(l.goods, l.store).aprice;
            if (diff > 0) {
                const double amt = round4(diff * price);
                book.receipt(l.store, l.shelf, l.goods, diff, amt, price);
                lineMain.insert(l.itemNo, addFlow(+1, l.store, l.shelf, diff, price, amt));
            } else if (diff < 0) {
                const int idx = doIssue(-diff, &price);
                if (idx < 0)
                    return answer(call, flagName, 0, goodsReason(name, QStringLiteral("库存不足，不能记帐")));
                lineMain.insert(l.itemNo, idx);
            }
            linePrice.insert(l.itemNo, price);
        } else {
            double price = 0;
            const int idx = doIssue(l.qty, &price);
            if (idx < 0)
                return answer(call, flagName, 0, goodsReason(name, QStringLiteral("库存不足，不能出库")));
            lineMain.insert(l.itemNo, idx);
            linePrice.insert(l.itemNo, price);
            if (transfer) {
                // The destination receives the goods at the cost they left the source with.
                const double amt = flows.at(idx).amt;
                book.receipt(l.inStore, l.inShelf, l.goods, l.qty, amt, price);
                const int in = addFlow(+1, l.inStore, l.inShelf, l.qty, price, amt);
                flows[idx].otherStore = l.inStore;
                flows[idx].otherShelf = l.inShelf;
                flows[in].otherStore = l.store;
                flows[in].otherShelf = l.shelf;
                lineSecond.insert(l.itemNo, in);
            }
        }
    }

    // The balances the bill leads to must stay within the range too.
    const QString beyond = book.goodsOutOfRange();
    // The name comes from the loaded GOODS row of the lowest goods id found out of range.
    if (!beyond.isEmpty())
        return answer(call, flagName, 0, goodsReason(book.goods(beyond).name, QStringLiteral("的库存数量或金额超出范围，不能记帐")));

    // Write: journal rows numbered in tally order, balances, lines, header.
    if (!flows.isEmpty()) {
        // bumpCounter() returns the last id of a block of flows.size() ids. Example: 1005 for 3
        // flows gives 1003, 1004 and 1005, written as 000000001003 and so on, in flow order.
        const qint64 last = bumpCounter(c, QStringLiteral("DETAILBILLFLOW"), flows.size());
        const qint64 first = last - flows.size() + 1;
        for (int i = 0; i < flows.size(); ++i)
            flows[i].id = QStringLiteral("%1").arg(first + i, 12, 10, QLatin1Char('0'));
        // Each transfer line's two flows point at each other's id.
        for (auto it = lineSecond.constBegin(); it != lineSecond.constEnd(); ++it) {
            const int a = lineMain.value(it.key()), b = it.value();
            flows[a].link = flows[b].id;
            flows[b].link = flows[a].id;
        }
        // An empty bill date is written as NULL.
        const QVariant date = h.date.isEmpty() ? QVariant() : QVariant(h.date);
        if (server) {
            // The rows as column arrays, a few thousand to a statement: one statement where a
            // multi-row VALUES list takes one per hundred rows. An empty text stands for NULL.
            const QString fixed = QStringLiteral("%1, %2, %3, %4, %5, CAST(%6 AS DATE)")
                                      .arg(Connection::quote(period), Connection::quote(QLatin1String(bt->header)),
                                           Connection::quote(billId), Connection::quote(h.billType), Connection::quote(h.code),
                                           Connection::quote(date));
            // The values that are the same in every row go into fixed as literals. The 13 arrays
            // follow the order of the V columns, with inout sent as a number into the SMALLINT
            // array.
            ColumnArrays a(13);
            auto send = [&] {
                if (a.rows() == 0)
                    return;
                QStringList cols;
                for (int i = 0; i < 6; ++i)
                    cols << a.literal(i, "VARCHAR");
                cols << a.literal(6, "SMALLINT");
                for (int i = 7; i < 10; ++i)
                    cols << a.literal(i, "DOUBLE PRECISION");
                for (int i = 10; i < 13; ++i)
                    cols << a.literal(i, "VARCHAR");
                c.executeSingle(QStringLiteral(
                    "INSERT INTO DETAILBILLFLOW (DETAILBILLFLOWID, YYYYMM, BILLTABLE, BILLID, BILLTYPE, BILLCODE, BILLDATE, ITEMNO, "
                    "GOODSID, STOREID, HUOJIAID, BATCHCODE, INOUTFLAG, QUANTITY, PRICE, AMT, OTHERSTOREID, OTHERHUOJIAID, LINKFLOWID) "
                    "SELECT V.I, %1, V.N, V.G, V.S, V.H, NULLIF(V.B, ''), V.F, V.Q, V.P, V.A, NULLIF(V.OS, ''), NULLIF(V.OH, ''), "
                    "NULLIF(V.L, '') FROM UNNEST(%2) AS V(I, N, G, S, H, B, F, Q, P, A, OS, OH, L)")
                                    .arg(fixed, cols.join(QStringLiteral(", "))));
                a.clear();
            };
            for (const Flow &f : flows) {
                a.add(0, f.id);
                a.add(1, f.itemNo);
                a.add(2, f.goods);
                a.add(3, f.store);
                a.add(4, f.shelf);
                a.add(5, f.batch);
                a.add(6, double(f.inout));
                a.add(7, f.qty);
                a.add(8, f.price);
                a.add(9, f.amt);
                a.add(10, f.otherStore);
                a.add(11, f.otherShelf);
                a.add(12, f.link);
                a.endRow();
                if (a.rows() == kRowsPerStatement)
                    send();
            }
            send();
        } else {
            // Embedded engine: one prepared insert is run for each flow, and empty texts are
            // turned into NULL by orNull.
            sd::db::RowStatement ins(c, QStringLiteral(
                "INSERT INTO DETAILBILLFLOW (DETAILBILLFLOWID, YYYYMM, BILLTABLE, BILLID, BILLTYPE, BILLCODE, BILLDATE, ITEMNO, "
                "GOODSID, STOREID, HUOJIAID, BATCHCODE, INOUTFLAG, QUANTITY, PRICE, AMT, OTHERSTOREID, OTHERHUOJIAID, LINKFLOWID) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            auto orNull = [](const QString &v) { return v.isEmpty() ? QVariant() : QVariant(v); };
            for (const Flow &f : flows)
                ins.run({f.id, period, QLatin1String(bt->header), billId, h.billType, h.code, date, f.itemNo, f.goods, f.store,
                         f.shelf, orNull(f.batch), f.inout, f.qty, f.price, f.amt, orNull(f.otherStore), orNull(f.otherShelf),
                         orNull(f.link)});
        }
    }
    // Balances and cost rows are written after the journal and before the lines.
    book.save();
    {
        // The lines learn their journal rows and, when they issue, the cost they were booked at.
        const bool withPrice = bt->inout < 0;
        // Gives an empty id when the line has no flow in that index. This happens for a
        // stocktaking line whose count equals its book quantity, and for every line that is not a
        // transfer when looking in lineSecond.
        auto flowId = [&](const QHash<QString, int> &index, const Line &l) {
            const int i = index.value(l.itemNo, -1);
            return i >= 0 ? flows.at(i).id : QString();
        };
        if (server) {
            // The bill's own lines are found by its key, not by a scan of every bill's lines.
            ColumnArrays a(4);
            auto send = [&] {
                if (a.rows() == 0)
                    return;
                // Lines are matched by ITEMNO within this BILLID, and NULLIF turns empty ids into
                // NULL. The price array and its column P are added only when withPrice is true.
                c.executeSingle(QStringLiteral("UPDATE %1 SET %2DETAILBILLFLOWID = NULLIF(V.A, ''), REDETAILBILLFLOWID = NULLIF(V.B, '') "
                                               "FROM UNNEST(%3, %4, %5%6) AS V(I, A, B%7) WHERE %1.ITEMNO = V.I AND %1.BILLID = %8")
                                    .arg(QLatin1String(bt->lines), withPrice ? QStringLiteral("APRICE = V.P, ") : QString(),
                                         a.literal(0, "VARCHAR"), a.literal(1, "VARCHAR"), a.literal(2, "VARCHAR"),
                                         withPrice ? QStringLiteral(", ") + a.literal(3, "DOUBLE PRECISION") : QString(),
                                         withPrice ? QStringLiteral(", P") : QString(), Connection::quote(billId)));
                a.clear();
            };
            for (const Line &l : lines) {
                a.add(0, l.itemNo);
                a.add(1, flowId(lineMain, l));
                a.add(2, flowId(lineSecond, l));
                // A line without a recorded price gets 0 from linePrice.value().
                if (withPrice)
                    a.add(3, linePrice.value(l.itemNo));
                a.endRow();
                if (a.rows() == kRowsPerStatement)
                    send();
            }
            send();
        } else {
            // Embedded engine: each line is updated by the ROWID read earlier. The APRICE
            // placeholder, when present, comes first because it comes first in SET, followed by
            // the two flow ids and the ROWID.
            sd::db::RowStatement upd(c, QStringLiteral("UPDATE %1 SET %2DETAILBILLFLOWID = ?, REDETAILBILLFLOWID = ? WHERE ROWID = ?")
                                            .arg(QLatin1String(bt->lines), withPrice ? QStringLiteral("APRICE = ?, ") : QString()));
            auto orNull = [](const QString &v) { return v.isEmpty() ? QVariant() : QVariant(v); };
            for (const Line &l : lines) {
                QVariantList row;
                if (withPrice)
                    row << linePrice.value(l.itemNo);
                row << orNull(flowId(lineMain, l)) << orNull(flowId(lineSecond, l)) << l.rowid;
                upd.run(row);
            }
        }
    }
    // The header is marked tallied only after everything else is written, and the call answers 2.
    c.execute(QStringLiteral("UPDATE %1 SET FLAGPOST = 1 WHERE BILLID = :B").arg(QLatin1String(bt->header)),
              {{QStringLiteral("B"), billId}});
    answer(call, flagName, 2, QString());
}

// Reverses a tallied bill from its journal rows rather than its lines. Each row's recorded
// quantity and amount are taken back out of the book, then the journal rows are deleted, the line
// links are cleared and FLAGPOST goes back to 0. The flag goes out under @flagreturn, not
// @flagreturn00.
void procUntally(ProcedureCall &call)
{
    Connection &c = call.connection();
    const QString flagName = QStringLiteral("@flagreturn");
    const QString billId = textParam(call, QStringLiteral("@BILLID"));
    const BillKind *bt = billKindByHeader(textParam(call, QStringLiteral("@TABLENAME")));
    if (!bt)
        return answer(call, flagName, 0, QStringLiteral("单据表名不正确，不能取消记帐"));
    lockStock(c);
    const Header h = readHeader(c, *bt, billId);
    if (!h.found)
        return answer(call, flagName, 0, QStringLiteral("单据不存在，不能取消记帐"));
    // A bill that is not tallied answers 1, and so does a bill of another period below.
    if (h.flagPost != 1)
        return answer(call, flagName, 1, QStringLiteral("该单据还没有记帐"));
    const QString &period = h.openPeriod;
    if (h.period != period)
        return answer(call, flagName, 1, QStringLiteral("单据不属于当前会计期间%1，不能取消记帐").arg(period));
    const AccountState &acc = h.acc;
    // Initial stock bills cannot be untallied once the account set is enabled. Other kinds get no
    // status check here.
    if (QLatin1String(bt->code) == QLatin1String("CS") && acc.status == 1)
        return answer(call, flagName, 0, QStringLiteral("帐套已经启用，不能取消记帐库存初始化单据"));

    QList<Flow> flows;
    QSet<QString> goodsIds;
    {
        // DESC undoes the flows last-first, the reverse of the order they were numbered in when
        // tallied.
        QSqlQuery q = c.exec(QStringLiteral("SELECT GOODSID, STOREID, HUOJIAID, INOUTFLAG, QUANTITY, AMT FROM DETAILBILLFLOW "
                                            "WHERE BILLID = :B AND BILLTABLE = :T ORDER BY DETAILBILLFLOWID DESC"),
                             {{QStringLiteral("B"), billId}, {QStringLiteral("T"), QLatin1String(bt->header)}});
        while (q.next()) {
            Flow f;
            f.goods = q.value(0).toString();
            f.store = q.value(1).toString();
            f.shelf = q.value(2).toString();
            f.inout = q.value(3).toInt();
            f.qty = q.value(4).toDouble();
            f.amt = q.value(5).toDouble();
            flows << f;
            goodsIds.insert(f.goods);
        }
    }
    StockBook book(c, period, acc.perStore);
    book.load(goodsIds);
    // Receipts are removed and issues added back with the amounts recorded in the journal, so the
    // balances move back by exactly what the bill moved.
    for (const Flow &f : flows) {
        if (f.inout > 0)
            book.removeReceipt(f.store, f.shelf, f.goods, f.qty, f.amt);
        else
            book.removeIssue(f.store, f.shelf, f.goods, f.qty, f.amt);
    }
    // This is checked only when negative stock is not allowed, and only rows pushed lower than
    // they were before untallying count. The message names the lowest goods id found, by its GOODS
    // name when that row exists and by its id otherwise.
    if (!acc.allowNegative) {
        const QStringList negative = book.goodsDrivenNegative();
        if (!negative.isEmpty()) {
            const auto &g = book.goods(negative.first());
            return answer(call, flagName, 0, goodsReason(g.exists ? g.name : negative.first(),
                                                         QStringLiteral("取消记帐后库存将小于零，不能取消记帐")));
        }
    }
    // The book is saved before the journal rows are deleted; a refusal above returns before any
    // write.
    book.save();
    c.execute(QStringLiteral("DELETE FROM DETAILBILLFLOW WHERE BILLID = :B AND BILLTABLE = :T"),
              {{QStringLiteral("B"), billId}, {QStringLiteral("T"), QLatin1String(bt->header)}});
    // Every line of the bill loses both journal links, and the header then goes back to untallied.
    c.execute(QStringLiteral("UPDATE %1 SET DETAILBILLFLOWID = NULL, REDETAILBILLFLOWID = NULL WHERE BILLID = :B")
                  .arg(QLatin1String(bt->lines)),
              {{QStringLiteral("B"), billId}});
    c.execute(QStringLiteral("UPDATE %1 SET FLAGPOST = 0 WHERE BILLID = :B").arg(QLatin1String(bt->header)),
              {{QStringLiteral("B"), billId}});
    answer(call, flagName, 2, QString());
}

} // namespace

// Makes both procedures callable by name through the registry.
void registerTallyProcedures()
{
    sd::db::ProcedureRegistry::add(QStringLiteral("STORE_Tally"), procTally);
    sd::db::ProcedureRegistry::add(QStringLiteral("STORE_Tally_DEL"), procUntally);
}

} // namespace sd::schema::proc
