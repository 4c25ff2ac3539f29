// Build tool: makes the demonstration account set shipped under Nimbrel3000/DATA. The set is
// created by the account server's creation routine and filled the way the program fills one:
// keys from GETKEYVALUE, bill numbers from GET_BILL_NO, category and area trees through their
// procedures, stock only through tallied bills, and month-end closing through its procedure.
#include "db/Connection.h"
#include "db/StoredProc.h"
#include "schema/AccountSet.h"
#include "schema/BillWriter.h"
#include "schema/procedures/Procedures.h"
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

using sd::db::Connection;

namespace {

// Demo keeps the open account connection, a generator with a fixed seed, and the ids of the master
// data that masterData creates; month and run draw goods, stores, shelves, partners and people
// from these lists, so masterData must run before any bill is made.
struct Demo {
    explicit Demo(Connection &conn) : c(conn) {}
    Connection &c;
    // A fixed seed gives the same sequence of random draws on every run.
    QRandomGenerator rng{20260901};
    QStringList stores, shelves, goods, clients, vendors, depts, employees, inTypes, outTypes;
    // Maps each store id to its ten shelf ids, so a line's shelf is always chosen from the store
    // the line names.
    QHash<QString, QStringList> storeShelves;
    // Counts the leaf categories made so far; the count decides how many goods a leaf gets.
    int leafCount = 0;

    sd::schema::ProcResult call(const QString &name, const QVariantMap &params)
    {
        return sd::schema::callProcedure(c, name, params);
    }
    // Gets the next key for a table from GETKEYVALUE. Employees, shelves, goods, clients and
    // vendors take their keys this way.
    QString key(const QString &table) { return call("GETKEYVALUE", {{"@TABLENAME", table}}).keyValue(); }
    // Units, departments, types and stores take the two-character keys the windows give them
    // (a store key is read back from the first four characters of a selector entry).
    QString shortKey(const QString &table) { return call("GETKEYVALUE00", {{"@TABLENAME", table}}).keyValue(); }
    // Read on every call rather than kept, because each month-end closing moves the open month on
    // and onHand must read the open month's balances.
    QString period() { return c.scalar("select optionvalue from accoptions where optionname = 'YYYYMM'").toString(); }
    // Uniform in [0, n); n must be above zero.
    int pick(int n) { return int(rng.bounded(n)); }

    // Simple code tables: key, CODE and a name column.
    QStringList table(const QString &t, const QString &idCol, const QString &nameCol, const QStringList &names)
    {
        // Each name gets a new short key, used as both the id and CODE (":I" appears twice). The
        // ids come back in the order of names.
        QStringList ids;
        for (const QString &name : names) {
            const QString id = shortKey(t);
            c.execute(QStringLiteral("INSERT INTO %1 (%2, CODE, %3) VALUES (:I, :I, :N)").arg(t, idCol, nameCol),
                      {{"I", id}, {"N", name}});
            ids << id;
        }
        return ids;
    }

    // A tree node with a flat four-digit code, its parent in Prevno, its path code and closure rows.
    void node(const QString &t, const QString &code, const QString &name, const QString &parent, const QString &path)
    {
        // The row is inserted before the tree procedure runs, because the procedure is only given
        // the new code. GOODSTYPE gets its own tree procedure, and any other table gets the area
        // one.
        c.execute(QStringLiteral("INSERT INTO %1 (LCODE, NAME, Prevno, GOODSNOJS) VALUES (:L, :N, :P, :G)").arg(t),
                  {{"L", code}, {"N", name}, {"P", parent}, {"G", path}});
        call(t == "GOODSTYPE" ? "Bs_Update_GoodsTypeTree" : "Bs_Update_AREATree", {{"@LCODE", code}});
    }

    void masterData()
    {
        // The unit ids are not kept: goods store the unit's name, not its key.
        for (const char *u : {"个", "箱", "台", "米", "千克", "套", "卷", "把"})
            c.execute("INSERT INTO UNIT (UNITID, CODE, UNITNAME) VALUES (:I, :I, :N)", {{"I", shortKey("UNIT")}, {"N", QString::fromUtf8(u)}});
        depts = table("BUMEN", "BUMENID", "BUMENNAME", {"采购部", "销售部", "仓储部", "财务部"});
        const QStringList empTypes = table("EMPTYPE", "EMPTYPEID", "NAME", {"业务员", "仓管员", "采购员"});
        inTypes = table("RUKUTYPE", "RUKUTYPEID", "NAME", {"采购入库", "退货入库", "生产入库"});
        outTypes = table("CHUKUTYPE", "CHUKUTYPEID", "NAME", {"销售出库", "领用出库", "报损出库"});
        const QStringList people{"王建国", "李秀英", "张伟", "刘洋", "陈静", "杨帆", "赵磊", "黄敏"};
        // The code is the index plus one, in four digits. Type, department and sex cycle by index;
        // for example, i = 5 gives empTypes[2], depts[1] and the odd-index sex.
        for (int i = 0; i < people.size(); ++i) {
            const QString id = key("EMPLOY");
            c.execute("INSERT INTO EMPLOY (EMPID, CODE, NAME, EMPTYPEID, SEX, departmentid) VALUES (:I, :C, :N, :T, :S, :D)",
                      {{"I", id}, {"C", QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0'))}, {"N", people[i]},
                       {"T", empTypes[i % empTypes.size()]}, {"S", i % 2 ? "女" : "男"}, {"D", depts[i % depts.size()]}});
            employees << id;
        }

        // Stores and shelves: ten shelves to a store.
        const QStringList storeNames{"总部仓库", "东区分仓", "西区分仓"};
        // A shelf code is a letter for the store's position and a two-digit number, so the second
        // store's third shelf is "B-03". STOREHUOJIA links each shelf to its store.
        for (int s = 0; s < storeNames.size(); ++s) {
            const QString sid = shortKey("STORE");
            c.execute("INSERT INTO STORE (STOREID, CODE, STORENAME) VALUES (:I, :I, :N)", {{"I", sid}, {"N", storeNames[s]}});
            stores << sid;
            for (int h = 1; h <= 10; ++h) {
                const QString hid = key("HUOJIA");
                c.execute("INSERT INTO HUOJIA (HUOJIAID, CODE, HUOJIANAME) VALUES (:I, :C, :N)",
                          {{"I", hid}, {"C", QStringLiteral("%1-%2").arg(QChar('A' + s)).arg(h, 2, 10, QLatin1Char('0'))},
                           {"N", QStringLiteral("%1%2号货架").arg(storeNames[s].left(2)).arg(h)}});
                c.execute("INSERT INTO STOREHUOJIA (STOREID, HUOJIAID) VALUES (:S, :H)", {{"S", sid}, {"H", hid}});
                shelves << hid;
                storeShelves[sid] << hid;
            }
        }

        // Categories in three levels, goods on the leaves, the three costing methods in turn.
        const QList<QPair<QString, QStringList>> tops{
            {"五金工具", {"手动工具", "电动工具", "紧固件"}},
            {"电工电料", {"电线电缆", "开关插座", "照明灯具"}},
            {"劳保用品", {"防护手套", "安全鞋帽", "工作服装"}}};
        const QStringList grades{"标准型", "加强型"};
        const QStringList units{"个", "把", "台", "卷", "套", "箱"};
        // One counter serves all three category levels, so every category has its own four-digit
        // code. A path joins the codes down the tree: top 0001, middle 0002, leaf 0003 give
        // 000100020003.
        int code = 0, goodsNo = 0;
        auto four = [](int n) { return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); };
        for (const auto &[top, mids] : tops) {
            const QString t = four(++code);
            node("GOODSTYPE", t, top, "0000", t);
            for (const QString &mid : mids) {
                const QString m = four(++code);
                node("GOODSTYPE", m, mid, t, t + m);
                for (const QString &grade : grades) {
                    const QString l = four(++code);
                    node("GOODSTYPE", l, mid + grade, m, t + m + l);
                    ++leafCount;
                    // run reads goods[0] to goods[199] for the opening stock, so this split must
                    // keep at least 200 goods.
                    const int perLeaf = leafCount <= 2 ? 12 : 11; // 2 x 12 + 16 x 11 = 200
                    for (int k = 1; k <= perLeaf; ++k) {
                        const QString gid = key("GOODS");
                        ++goodsNo;
                        // The lower stock limit is 10 to 29 and the upper one 150 to 349. The
                        // costing type cycles 2, 3, 1 from the first goods on, and the store
                        // cycles by goodsNo.
                        const double down = 10 + pick(20), top = 150 + pick(200);
                        c.execute("INSERT INTO GOODS (GoodsID, CODE, NAME, LCODE, UNIT, SPECname, TOPQTY, DOWNQty, "
                                  "INF_COSTINGTYPEID, STOREID, APRICE) VALUES (:I, :C, :N, :L, :U, :S, :T, :D, :K, :ST, 0)",
                                  {{"I", gid}, {"C", QStringLiteral("HC%1").arg(goodsNo, 4, 10, QLatin1Char('0'))},
                                   {"N", QStringLiteral("%1%2号").arg(mid).arg(k)},
                                   {"L", l}, {"U", units[goodsNo % units.size()]},
                                   {"S", QStringLiteral("%1-%2").arg(grade.left(2)).arg(k * 5)},
                                   {"T", top}, {"D", down}, {"K", 1 + goodsNo % 3},
                                   {"ST", stores[goodsNo % stores.size()]}});
                        goods << gid;
                    }
                }
            }
        }

        // Areas in two levels; clients and vendors spread over them.
        const QList<QPair<QString, QStringList>> regions{{"华东", {"上海", "江苏", "浙江"}},
                                                         {"华南", {"广东", "福建"}},
                                                         {"华北", {"北京", "天津", "河北"}}};
        // The area codes have their own counter, starting again at 0001. Only the eight
        // second-level areas are kept as places for clients and vendors.
        QStringList leafAreas;
        int area = 0;
        for (const auto &[region, provinces] : regions) {
            const QString r = four(++area);
            node("AREA", r, region, "0000", r);
            for (const QString &p : provinces) {
                const QString a = four(++area);
                node("AREA", a, p, r, r + a);
                leafAreas << a;
            }
        }
        const QStringList trades{"五金", "机电", "建材", "电器", "贸易"};
        // Forty clients and forty vendors, keyed in turn. A vendor's area is offset by three, so
        // for i = 1 the client gets leafAreas[1] and the vendor leafAreas[4]. The phone of i = 2
        // is "022-5550074".
        for (int i = 1; i <= 40; ++i) {
            for (const char *kind : {"CLIENT", "VENDOR"}) {
                const bool client = QLatin1String(kind) == QLatin1String("CLIENT");
                const QString id = key(kind);
                const QString place = leafAreas[(i + (client ? 0 : 3)) % leafAreas.size()];
                const QString name = QStringLiteral("%1%2%3")
                                         .arg(QStringList{"恒达", "永兴", "华泰", "金鑫", "宏远", "联众", "盛世", "广源"}[i % 8])
                                         .arg(trades[i % trades.size()])
                                         .arg(client ? QStringLiteral("商行%1").arg(i) : QStringLiteral("制造厂%1").arg(i));
                // The table name also forms the id column, giving CLIENTID or VENDORID.
                c.execute(QStringLiteral("INSERT INTO %1 (%1ID, CODE, NAME, AREAID, CONTATOR, PHONE) VALUES (:I, :C, :N, :A, :P, :T)")
                              .arg(QLatin1String(kind)),
                          {{"I", id}, {"C", QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))}, {"N", name}, {"A", place},
                           {"P", people[i % people.size()].left(1) + QStringLiteral("经理")},
                           {"T", QStringLiteral("0%1-%2").arg(20 + i % 8).arg(5550000 + i * 37)}});
                (client ? clients : vendors) << id;
            }
        }
    }

    // Lines are spelled source, destination, quantity, price: the order the random choices are drawn in.
    struct Line {
        // inStore and inShelf are filled only for transfers. For stocktaking lines, price carries
        // the book quantity.
        QString goods, store, shelf, inStore, inShelf;
        double qty = 0, price = 0;
    };

    // Turns the lines into bill lines, then writes the bill and tallies it; it throws with the
    // bill type and reason if either step fails, and returns the bill id. The date clamp keeps
    // bills of the current month from lying ahead of today: a bill set for day 20 when today is
    // day 12 is dated day 12, and one set for day 2 stays on day 2.
    QString bill(const QString &type, QDate date, const QList<Line> &given, const sd::schema::BillHeader &head)
    {
        QList<sd::schema::BillLine> lines;
        for (const Line &l : given)
            lines << sd::schema::BillLine{l.goods, l.store, l.shelf, l.qty, l.price, l.inStore, l.inShelf, QString()};
        // The open month's bills are dated no later than today.
        date = qMax(QDate(date.year(), date.month(), 1), qMin(date, QDate::currentDate()));
        sd::schema::BillHeader h = head;
        h.date = date.toString(Qt::ISODate);
        h.maker = QStringLiteral("王建国");
        sd::schema::BillWriter writer(c, *sd::schema::billKindByCode(type));
        const sd::schema::BillResult written = writer.write(h, lines);
        if (!written.ok)
            throw std::runtime_error(QStringLiteral("%1 not written: %2").arg(type, written.reason()).toStdString());
        // Tallying comes after writing and needs the written bill's id; stock only moves through
        // tallied bills.
        const sd::schema::BillResult r = writer.tally(written.billId, QStringLiteral("王建国"));
        if (!r.ok)
            throw std::runtime_error(QStringLiteral("%1 %2 not tallied: %3").arg(type, written.code, r.reason()).toStdString());
        return written.billId;
    }

    // The balance on one shelf for the open month. A null result converts to 0, so goods never
    // stocked there count as none.
    double onHand(const QString &store, const QString &shelf, const QString &g)
    {
        return c.scalar("SELECT QUANTITY FROM STOCKBALANCE WHERE YYYYMM = :P AND STOREID = :S AND HUOJIAID = :H AND GOODSID = :G",
                        {{"P", period()}, {"S", store}, {"H", shelf}, {"G", g}}).toDouble();
    }

    // Each bill gets a department and an employee drawn at random. Vendor, client and memo stay
    // empty unless given.
    sd::schema::BillHeader head(const QString &vendor = {}, const QString &client = {}, const QString &memo = {})
    {
        sd::schema::BillHeader h;
        h.vendorId = vendor;
        h.clientId = client;
        h.deptId = depts[pick(depts.size())];
        h.employeeId = employees[pick(employees.size())];
        h.memo = memo;
        return h;
    }

    // A base price from the goods id's hash: 5 plus half of (hash mod 400), so from 5.0 to 204.5
    // in half steps, and the same for one goods throughout a run.
    double price(const QString &g) { return 5.0 + (qHash(g) % 400) / 2.0; }

    // One month of business: purchases, sales, transfers and a stocktaking at the month's end.
    void month(const QDate &first)
    {
        // Eight purchase bills of six lines each, on days 2, 5, up to 23. Quantities run from 20
        // to 79, and prices from 95% to 104% of the base price.
        for (int b = 0; b < 8; ++b) {
            QList<Line> lines;
            for (int k = 0; k < 6; ++k) {
                const QString g = goods[pick(goods.size())];
                const QString s = stores[pick(stores.size())];
                lines << Line{g, s, storeShelves[s][pick(10)], {}, {}, double(20 + pick(60)), price(g) * (0.95 + pick(10) / 100.0)};
            }
            bill("QR", first.addDays(1 + b * 3), lines, head(vendors[pick(vendors.size())], {}, "采购到货"));
        }
        // Ten sales bills on days 3, 5, up to 21. Each bill makes up to 40 tries to find five
        // lines with at least 4 on hand, and sells from 1 to half of that amount: 9 on hand gives
        // 1 to 4. A bill with no lines is skipped.
        for (int b = 0; b < 10; ++b) {
            QList<Line> lines;
            for (int tries = 0; tries < 40 && lines.size() < 5; ++tries) {
                const QString g = goods[pick(goods.size())];
                const QString s = stores[pick(stores.size())];
                const QString h = storeShelves[s][pick(10)];
                const double have = onHand(s, h, g);
                if (have >= 4)
                    lines << Line{g, s, h, {}, {}, double(1 + pick(int(have / 2))), price(g) * 1.3};
            }
            if (!lines.isEmpty())
                bill("QC", first.addDays(2 + b * 2), lines, head({}, clients[pick(clients.size())], "销售发货"));
        }
        for (int b = 0; b < 3; ++b) {
            QList<Line> lines;
            for (int tries = 0; tries < 40 && lines.size() < 3; ++tries) {
                const QString g = goods[pick(goods.size())];
                // to is always different from from: with three stores and from = 2, pick gives 0
                // or 1, so to is 0 or 1. This needs at least two stores.
                const int from = pick(stores.size()), to = (from + 1 + pick(stores.size() - 1)) % stores.size();
                const QString h = storeShelves[stores[from]][pick(10)];
                const double have = onHand(stores[from], h, g);
                // Moves from 1 to a third of the stock on hand: 10 on hand gives 1 to 3. The price
                // stays 0.
                if (have >= 4)
                    lines << Line{g, stores[from], h, stores[to], storeShelves[stores[to]][pick(10)], double(1 + pick(int(have / 3))), 0};
            }
            if (!lines.isEmpty())
                bill("DB", first.addDays(10 + b * 5), lines, head({}, {}, "调拨补货"));
        }
        // Stocktaking: the counted quantity beside the book quantity (kept in PRICE).
        QList<Line> counted;
        // At least 3 on hand keeps the counted quantity at 1 or more after the loss of 2. The bill
        // falls two days before the month's end, on day 28 of a 30-day month.
        for (int tries = 0; tries < 60 && counted.size() < 4; ++tries) {
            const QString g = goods[pick(goods.size())];
            const QString s = stores[pick(stores.size())];
            const QString h = storeShelves[s][pick(10)];
            const double have = onHand(s, h, g);
            if (have >= 3)
                counted << Line{g, s, h, {}, {}, have + (pick(2) ? 1 : -2), have};
        }
        if (!counted.isEmpty())
            bill("PD", first.addDays(first.daysInMonth() - 3), counted, head({}, {}, "月末盘点"));
    }

    // The order matters: master data first, then opening stock dated on the start day, then
    // starting the account set, then the months.
    void run(const QDate &start, int months)
    {
        masterData();
        // The opening stock, entered and tallied before the account set is started.
        for (int part = 0; part < 4; ++part) {
            QList<Line> lines;
            // Four bills of 50 goods. Each goods is stocked in two stores on the shelf given by
            // its index mod 10, so goods[7] goes to stores[1] and stores[2] on shelf index 7,
            // making 100 lines per bill.
            for (int i = part * 50; i < part * 50 + 50; ++i) {
                const QString g = goods[i];
                for (int s = 0; s < 2; ++s) {
                    const QString store = stores[(i + s) % stores.size()];
                    lines << Line{g, store, storeShelves[store][i % 10], {}, {}, double(30 + pick(120)), price(g)};
                }
            }
            bill("CS", start, lines, head({}, {}, "期初库存"));
        }
        if (!call("SM_Data_START", {{"@START_YYYYMM", start.toString("yyyyMM")},
                                    {"@START_YYYYMMDD", start.toString(Qt::ISODate)},
                                    {"@IsSuccess", 0}}).isSuccess())
            throw std::runtime_error("the account start was refused");
        QDate first = start;
        // Every month but the last is closed, so the last simulated month stays open. After a
        // closing, period() names the next month.
        for (int m = 0; m < months; ++m) {
            month(first);
            if (m == months - 1)
                break;
            if (!call("SM_DataToNext;1", {{"@Current_YYYYMM", period()}, {"@IsSuccess", 0}}).isSuccess())
                throw std::runtime_error("month-end closing refused");
            first = first.addMonths(1);
        }
    }
};

} // namespace

// Expects the creation script and the output path. It exits with 2 on wrong arguments, 1 on any
// failure and 0 when the file is written. The set is built in a temporary folder and only then
// copied out.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: sd_make_demo <EncryptQLT6400.sql> <out/QLT6400HVDEMO.db>\n");
        return 2;
    }
    const QString script = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir work;
    try {
        // The procedures must be registered before the account set is created or any procedure is
        // called.
        sd::schema::registerProcedures();
        const QString server = QStringLiteral("Provider=SQLite;Data Source=") + work.path();
        sd::schema::AccountSetOptions o;
        o.code = QStringLiteral("QLT6400HVDEMO");
        o.name = QStringLiteral("恒川演示商贸有限公司");
        o.address = QStringLiteral("上海市浦东新区张江路88号 021-58880000");
        o.bank = QStringLiteral("工商银行张江支行 1001-2345-6789");
        sd::schema::createAccountSet(server, o, script);
        {
            Connection c(sd::schema::accountConnectionString(server, o.code));
            c.open();
            Demo demo(c);
            const QDate today = QDate::currentDate();
            // Four months ending with the current one; without the month-end procedure, the
            // current month alone.
            const int months = sd::db::ProcedureRegistry::contains("SM_DataToNext") ? 4 : 1;
            demo.run(QDate(today.year(), today.month(), 1).addMonths(1 - months), months);
            c.execute("UPDATE DanWei SET 单位名称 = :N WHERE 单位编码 = '0001'", {{"N", o.name}});
        }
        QDir().mkpath(QFileInfo(out).absolutePath());
        // QFile::copy does not overwrite, so an earlier output is removed first.
        QFile::remove(out);
        if (!QFile::copy(QDir(work.path()).filePath(o.code + ".db"), out))
            throw std::runtime_error("cannot write the demonstration set");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "sd_make_demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
