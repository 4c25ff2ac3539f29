// The bill engine: life cycle, save rules, tally and untally, the stock test, printing data,
// amounts, and two workstations saving and tallying at once; on every configured engine.
#include "schema/AccountFixture.h"
#include "db/StoredProc.h"
#include "services/DBOperation.h"
#include "services/Global.h"
#include "support/ScriptedDialogs.h"
#include <QMutex>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

using namespace sd::services;
using sd::db::Connection;
using sd::db::DataSet;

namespace {

// Describes one bill type for the rig: its code, its header and lines table names, and the
// direction its stock moves.
struct Kind {
    QString code, header, lines;
    int inout;
};

Kind kindOf(const QString &code)
{
    // QR and CS move stock in (+1); any other code, such as QC, moves it out (-1).
    const int inout = (code == QLatin1String("QR") || code == QLatin1String("CS")) ? 1 : -1;
    return {code, sdtest::Account::headerOf(code), sdtest::Account::linesOf(code), inout};
}

// One bill window's worth of engine: header and lines datasets in cached mode, the lines linked
// by BILLID and showing the goods name, the engine wired as the window wires it.
struct Rig {
    // Header and lines datasets on the rig's connection.
    DataSet master, detail;
    TDBOperation op;
    // Goods names are read once, at construction, so goods added later show an empty name.
    QHash<QString, QString> goodsNames;

    Rig(Connection &c, const Kind &k, const QString &period = QStringLiteral("202401"))
        : master(&c), detail(&c)
    {
        // Maps each GOODS row's code to its name.
        for (QSqlQuery q = c.exec(QStringLiteral("SELECT GOODSID, NAME FROM GOODS")); q.next();)
            goodsNames.insert(q.value(0).toString(), q.value(1).toString());
        // Cached mode holds edits in memory until the engine saves them, which is what lets a
        // refused save keep its rows.
        master.setUpdateMode(sd::db::UpdateMode::Cached);
        // Only bills of the given period are loaded, ordered by CODE, so in these tests the
        // earliest bill made is current when the rig opens.
        master.setSql(QStringLiteral("select * from %1 where YYYYMM = :P order by CODE").arg(k.header));
        master.setParam(QStringLiteral("P"), period);
        detail.setUpdateMode(sd::db::UpdateMode::Cached);
        detail.setSql(QStringLiteral("select * from %1 where BILLID = :BILLID order by ITEMNO").arg(k.lines));
        // The :BILLID parameter of the lines follows the current header's BILLID.
        detail.setMaster(&master, QStringLiteral("BILLID"));
        detail.addCalculatedField(QStringLiteral("GOODSNAME"));
        // Fills GOODSNAME from the cache for each line. The save and stock warnings name goods by
        // this field, so G1 shows as 螺丝.
        detail.calcFields = [this](DataSet &d) {
            d.setValue(QStringLiteral("GOODSNAME"), goodsNames.value(d.text(QStringLiteral("GOODSID"))));
        };
        // The engine works on these datasets and tables. USERNAME becomes MAKEMAN and POSTMAN,
        // LoginDate the new BILLDATE, and CURRYYYYMM the new YYYYMM.
        op.AConnection = &c;
        op.mDataSet = &master;
        op.dDataSet = &detail;
        op.MasterTableName = k.header;
        op.DetailTableName = k.lines;
        op.StrFlagDH = k.code;
        op.INOUTFLAG = k.inout;
        op.USERNAME = QStringLiteral("张三");
        op.CURRYYYYMM = period;
        op.LoginDate = QDate(2024, 1, 15);
        // Each insert into either dataset takes its keys and defaults from InitNewHeader or
        // InitNewLine.
        master.afterInsert = [this](DataSet &) { op.InitNewHeader(); };
        detail.afterInsert = [this](DataSet &) { op.InitNewLine(); };
        master.open();
        detail.open();
    }

    // Edits the current line. Empty strings leave goods, store and shelf as they are, while
    // quantity and price are always written, with price defaulting to 1.
    void setLine(const QString &goods, const QString &store, const QString &shelf, double qty, double price = 1)
    {
        if (!detail.isEditing())
            detail.edit();
        if (!goods.isEmpty())
            detail.setValue(QStringLiteral("GOODSID"), goods);
        if (!store.isEmpty())
            detail.setValue(QStringLiteral("STOREID"), store);
        if (!shelf.isEmpty())
            detail.setValue(QStringLiteral("HUOJIAID"), shelf);
        detail.setValue(QStringLiteral("QUANTITY"), qty);
        detail.setValue(QStringLiteral("PRICE"), price);
    }
    // A new bill with these lines (goods, store, shelf, quantity), not saved.
    void newBill(const QList<QStringList> &lines)
    {
        // NewBill already gives the bill one line, so AddLine is called only from the second entry
        // on.
        op.NewBill();
        bool first = true;
        for (const QStringList &l : lines) {
            if (!first)
                op.AddLine();
            first = false;
            // Missing list entries read as empty strings, and a missing quantity defaults to "1".
            setLine(l.value(0), l.value(1), l.value(2), l.value(3, QStringLiteral("1")).toDouble());
        }
    }
};

// Helper that returns a scalar query result as an int.
int count(Connection &c, const QString &sql, const QVariantMap &p = {})
{
    return c.scalar(sql, p).toInt();
}

} // namespace

class TstBillEngine : public QObject {
    Q_OBJECT
    TGlobal m_global;
    std::unique_ptr<sdtest::Account> m_acc;

    sdtest::Account &acc() { return *m_acc; }
    Connection &db() { return m_acc->db(); }

private slots:
    // Every test runs once for each configured engine.
    void initTestCase_data() { sdtest::addEngineRows(); }
    void initTestCase() { Global = &m_global; }
    void cleanupTestCase() { Global = nullptr; }

    // A fresh account for each test, with store 01, shelf H1, goods G1 and G2, and no stock.
    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        m_acc = std::make_unique<sdtest::Account>(engine);
        acc().addStore(QStringLiteral("01"), QStringLiteral("主仓库"));
        acc().addShelf(QStringLiteral("H1"));
        acc().addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"));
        acc().addGoods(QStringLiteral("G2"), QStringLiteral("螺母"));
    }
    void cleanup() { m_acc.reset(); }

    // A new bill: its flags, header keys and defaults, and first line, then a cancel.
    void newBillTakesKeysNumberAndDefaults()
    {
        sdtest::ScriptedMessageBoxes boxes;
        Rig r(db(), kindOf(QStringLiteral("QR")));
        r.op.NewBill();
        QVERIFY(r.op.NeedSaveFlag);
        QVERIFY(r.op.NewMasterFlag);
        // The header is left in editing with one line ready.
        QCOMPARE(r.master.state(), sd::db::DataSetState::Edit);
        QCOMPARE(r.detail.recordCount(), 1);
        QVERIFY(!r.master.text("BILLID").isEmpty());
        QCOMPARE(r.master.text("YYYYMM"), QString("202401"));
        // The bill number starts with the bill code.
        QVERIFY2(r.master.text("CODE").startsWith("QR"), qPrintable(r.master.text("CODE")));
        QCOMPARE(r.master.value("BILLDATE").toDate(), QDate(2024, 1, 15));
        QCOMPARE(r.master.text("MAKEMAN"), QString("张三"));
        QCOMPARE(r.detail.text("BILLID"), r.master.text("BILLID"));
        QVERIFY(!r.detail.text("ITEMNO").isEmpty());

        // Cancelling the new bill removes it: nothing reaches the database.
        r.op.CancelBill();
        QVERIFY(!r.op.NeedSaveFlag);
        QVERIFY(!r.op.NewMasterFlag);
        QVERIFY(r.master.isEmpty());
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKM"), 0);
    }

    // The save rules: empty lines dropped, a line without store or shelf refused by name, a bill
    // without lines refused; a refused save keeps the bill in editing and writes nothing.
    void saveRules_data()
    {
        QTest::addColumn<QList<QStringList>>("lines");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("savedLines");
        // savedLines -1 means the save must be refused; any other value is the number of lines
        // that must be written.
        QTest::newRow("only an empty line") << QList<QStringList>{{"", "", "", "0"}}
                                            << "单据明细不能为空，不能保存单据，请重新修改单据保存或取消单据" << -1;
        QTest::newRow("missing shelf") << QList<QStringList>{{"G1", "01", "", "2"}} << "货品:螺丝的仓库或货架号不能为空！" << -1;
        QTest::newRow("missing store") << QList<QStringList>{{"G1", "", "H1", "2"}} << "货品:螺丝的仓库或货架号不能为空！" << -1;
        // Lines without goods are dropped even when they carry a store, so two of the four lines
        // remain.
        QTest::newRow("empty line dropped")
            << QList<QStringList>{{"", "", "", "0"}, {"G1", "01", "H1", "2"}, {"", "01", "", "0"}, {"G2", "01", "H1", "3"}}
            << "" << 2;
    }
    void saveRules()
    {
        QFETCH(QList<QStringList>, lines);
        QFETCH(QString, warning);
        QFETCH(int, savedLines);
        sdtest::ScriptedMessageBoxes boxes;
        // A warning is expected only for the rows that are refused.
        if (!warning.isEmpty())
            boxes.expect(warning);
        Rig r(db(), kindOf(QStringLiteral("QR")));
        r.newBill(lines);
        r.op.SaveBill();
        QVERIFY(boxes.allShown());
        // A refused save keeps NeedSaveFlag set and the bill in editing, and writes neither header
        // nor lines.
        if (savedLines < 0) {
            QVERIFY(r.op.NeedSaveFlag);
            QVERIFY(r.op.isEditing());
            QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKM"), 0);
            QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKD"), 0);
            return;
        }
        // A saved bill clears both flags, leaves editing, and is written with MAKEMAN taken from
        // USERNAME.
        QVERIFY(!r.op.NeedSaveFlag);
        QVERIFY(!r.op.NewMasterFlag);
        QVERIFY(!r.op.isEditing());
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKM"), 1);
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKD WHERE BILLID = :B", {{"B", r.master.text("BILLID")}}), savedLines);
        QCOMPARE(db().scalar("SELECT MAKEMAN FROM STOREQTRKM").toString(), QString("张三"));
    }

    // An inbound bill from entry to stock and back: save, tally, the refusals of a tallied
    // bill, untally, edit again, delete.
    void inboundBillLifeCycle()
    {
        sdtest::ScriptedMessageBoxes boxes;
        Rig r(db(), kindOf(QStringLiteral("QR")));
        r.newBill({{"G1", "01", "H1", "5"}, {"G2", "01", "H1", "2"}});
        r.op.SaveBill();
        // BILLID stays the same through the whole cycle.
        const QString billId = r.master.text("BILLID");
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKD WHERE BILLID = :B", {{"B", billId}}), 2);

        boxes.expect("本次记帐成功");
        // Tally writes FLAGPOST and POSTMAN and adds each inbound quantity to stock, so G1 in
        // 01/H1 becomes 5.
        r.op.TallyBill();
        QCOMPARE(r.master.value("FLAGPOST").toInt(), 1);
        QCOMPARE(db().scalar("SELECT POSTMAN FROM STOREQTRKM WHERE BILLID = :B", {{"B", billId}}).toString(), QString("张三"));
        QCOMPARE(acc().qty("01", "H1", "G1"), 5.0);
        QVERIFY(!r.op.NeedSaveFlag);

        // Once the bill is tallied, tally, edit and delete each refuse with a message, and edit
        // leaves the bill out of editing.
        boxes.expect("此单据已经记帐，不能重复记帐");
        r.op.TallyBill();
        boxes.expect("此单据已经记帐不能修改！");
        r.op.EditBill();
        QVERIFY(!r.op.isEditing());
        boxes.expect("此单据已经记帐不能删除！");
        r.op.DeleteBill();

        boxes.expect("本次取消记帐成功");
        // Untally brings G1 back to 0, and a second untally is refused.
        r.op.UntallyBill();
        QCOMPARE(r.master.value("FLAGPOST").toInt(), 0);
        QCOMPARE(acc().qty("01", "H1", "G1"), 0.0);
        boxes.expect("已经取消记帐（或者不是本会计期间的单据，不能取消记帐） ");
        r.op.UntallyBill();

        // Editing a saved bill: a line changed, one added; saved together.
        r.op.EditBill();
        QVERIFY(r.op.isEditing());
        // The first line's quantity goes from 5 to 7. With the G2 line of 2 and the new line of 1,
        // the total is 7 + 2 + 1 = 10 over 3 lines.
        r.detail.first();
        r.setLine("", "", "", 7);
        r.op.AddLine();
        r.setLine("G1", "01", "H1", 1);
        r.op.SaveBill();
        QVERIFY(!r.op.NeedSaveFlag);
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKD WHERE BILLID = :B", {{"B", billId}}), 3);
        QCOMPARE(db().scalar("SELECT SUM(QUANTITY) FROM STOREQTRKD WHERE BILLID = :B", {{"B", billId}}).toDouble(), 10.0);

        // Deleting asks first; No keeps the bill, Yes removes header and lines.
        boxes.expect("确定删除当前单据吗！", QMessageBox::No);
        r.op.DeleteBill();
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKM"), 1);
        boxes.expect("确定删除当前单据吗！", QMessageBox::Yes);
        r.op.DeleteBill();
        QVERIFY(!r.op.NeedSaveFlag);
        // After the delete, no deleted bill number is left pending.
        QVERIFY(r.op.CurrentDeleteBillNo.isEmpty());
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKM"), 0);
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKD"), 0);
        QVERIFY(boxes.allShown());
    }

    // A bill being created and deleted at once leaves nothing behind, and the bill next to it
    // keeps its lines.
    void deleteBillBeingCreated()
    {
        sdtest::ScriptedMessageBoxes boxes;
        // The rig opens on this saved bill, then a new bill is started beside it.
        const QString other = acc().makeBill("QR", {sdtest::line("G1", "01", "H1", 1)});
        Rig r(db(), kindOf(QStringLiteral("QR")));
        r.newBill({{"G1", "01", "H1", "5"}});
        boxes.expect("确定删除当前单据吗！", QMessageBox::Yes);
        // Yes on the new, unsaved bill removes it without touching the database, and the saved
        // bill becomes current again with its line.
        r.op.DeleteBill();
        QVERIFY(!r.op.NeedSaveFlag);
        QVERIFY(!r.op.isEditing());
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKM"), 1);
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKD WHERE BILLID = :B", {{"B", other}}), 1);
        QCOMPARE(r.master.text("BILLID"), other);
    }

    // Leaving a modified bill asks to save: Yes saves, No drops every cached change (also lines
    // already posted), Cancel stays where it was.
    void askSaveChangesOnNavigation()
    {
        sdtest::ScriptedMessageBoxes boxes;
        // Two saved bills; ordered by CODE, the first is current when the rig opens.
        const QString first = acc().makeBill("QR", {sdtest::line("G1", "01", "H1", 1)}, QString(), "2024-01-10");
        const QString second = acc().makeBill("QR", {sdtest::line("G2", "01", "H1", 2)}, QString(), "2024-01-11");
        Rig r(db(), kindOf(QStringLiteral("QR")));
        QCOMPARE(r.master.text("BILLID"), first);

        // The first line's quantity becomes 9 and a second line is added.
        r.op.EditBill();
        r.setLine("", "", "", 9);
        r.op.AddLine();
        r.setLine("G2", "01", "H1", 4);
        // Cancel stays on the first bill, with the changes still in editing.
        boxes.expect("当前数据资料已被修改，是否需要保存？", QMessageBox::Cancel);
        r.op.NextBill();
        QCOMPARE(r.master.text("BILLID"), first);
        QVERIFY(r.op.NeedSaveFlag);
        QVERIFY(r.op.isEditing());

        // No drops the quantity 9 and the added line, so going back shows only the original line
        // of 1, as in the database.
        boxes.expect("当前数据资料已被修改，是否需要保存？", QMessageBox::No);
        r.op.NextBill();
        QCOMPARE(r.master.text("BILLID"), second);
        r.op.PriorBill();
        QCOMPARE(r.detail.recordCount(), 1);
        QCOMPARE(r.detail.value("QUANTITY").toDouble(), 1.0);
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKD WHERE BILLID = :B", {{"B", first}}), 1);

        r.op.EditBill();
        r.setLine("", "", "", 9);
        // Yes saves the quantity 9 before moving to the last bill.
        boxes.expect("当前数据资料已被修改，是否需要保存？", QMessageBox::Yes);
        r.op.LastBill();
        QCOMPARE(r.master.text("BILLID"), second);
        QCOMPARE(db().scalar("SELECT QUANTITY FROM STOREQTRKD WHERE BILLID = :B", {{"B", first}}).toDouble(), 9.0);
        QVERIFY(boxes.allShown());
    }

    // The stock test of outbound bills: each line against the stock of its store; equal passes,
    // one more asks; No stops the tally; a failing stock procedure asks for every line.
    void stockTest_data()
    {
        // The quantities are the outbound lines of G1 in 01/H1, where the stock is 5.
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<bool>("failingProcedure");
        QTest::addColumn<QList<int>>("answers"); // one per question: 1 Yes, 0 No
        QTest::addColumn<bool>("tallied");
        QTest::newRow("equal to the stock") << QList<double>{5} << false << QList<int>{} << true;
        QTest::newRow("one more, No") << QList<double>{6} << false << QList<int>{0} << false;
        QTest::newRow("one more, Yes") << QList<double>{6} << false << QList<int>{1} << true;
        // Two lines of 3 each pass, because each is tested against 5 on its own, not as a sum of
        // 6.
        QTest::newRow("lines tested alone") << QList<double>{3, 3} << false << QList<int>{} << true;
        // When the stock procedure fails, every line is asked about, hence one answer for each
        // line.
        QTest::newRow("procedure fails") << QList<double>{1, 1} << true << QList<int>{1, 1} << true;
        QTest::newRow("procedure fails, No") << QList<double>{1, 1} << true << QList<int>{1, 0} << false;
    }
    void stockTest()
    {
        QFETCH(QList<double>, quantities);
        QFETCH(bool, failingProcedure);
        QFETCH(QList<int>, answers);
        QFETCH(bool, tallied);
        sdtest::ScriptedMessageBoxes boxes;
        // A stock of 5 is tallied in first, and flag() of that tally is expected to be 2.
        QCOMPARE(acc().tally("QR", acc().makeBill("QR", {sdtest::line("G1", "01", "H1", 5)})).flag(), 2);
        QList<sdtest::BillLine> lines;
        for (double q : quantities)
            lines << sdtest::line("G1", "01", "H1", q);
        // The outbound bill is the only QC bill, so it is current when the rig opens.
        const QString billId = acc().makeBill("QC", lines);
        Rig r(db(), kindOf(QStringLiteral("QC")));
        QCOMPARE(r.master.text("BILLID"), billId);

        // The registry entry is replaced only for the failing rows and is put back right after the
        // tally.
        const sd::db::ProcedureFn original = sd::db::ProcedureRegistry::find("GETGOODSIDEQTY_LIST");
        if (failingProcedure)
            sd::db::ProcedureRegistry::add("GETGOODSIDEQTY_LIST", [](sd::db::ProcedureCall &) {
                throw sd::db::DbError(sd::db::ErrorKind::Other, "no stock table");
            });
        // Answers are queued in order, one for each expected question.
        for (int a : answers)
            boxes.expect("货品:螺丝不够出库的！是否继续记帐?", a ? QMessageBox::Yes : QMessageBox::No);
        if (tallied)
            boxes.expect("本次记帐成功");
        r.op.TallyBill();
        sd::db::ProcedureRegistry::add("GETGOODSIDEQTY_LIST", original);
        QVERIFY(boxes.allShown());
        // The cached header and the database must agree on FLAGPOST.
        QCOMPARE(r.master.value("FLAGPOST").toInt(), tallied ? 1 : 0);
        QCOMPARE(db().scalar("SELECT FLAGPOST FROM STOREQTCKM WHERE BILLID = :B", {{"B", billId}}).toInt(), tallied ? 1 : 0);
    }

    // The stock of many pairs in one call gives, pair by pair, the figure GETGOODSIDEQTY gives:
    // one store, all stores ("0000", "全部", empty), untrimmed text, goods without stock or
    // unknown, a pair given twice, the open period by default and a period without balances.
    void stockListGivesTheSingleFigures()
    {
        // Store 02 and goods G3 give pairs with stock in a second store and goods with no stock at
        // all.
        acc().addStore(QStringLiteral("02"), QStringLiteral("二仓"));
        acc().addGoods(QStringLiteral("G3"), QStringLiteral("垫片"));
        // After both tallies, G1 holds 5 - 1.5 = 3.5 in 01 and 3.25 in 02, and G2 holds 2.5 in 01.
        QCOMPARE(acc().tally("QR", acc().makeBill("QR", {sdtest::line("G1", "01", "H1", 5), sdtest::line("G1", "02", "H1", 3.25),
                                                         sdtest::line("G2", "01", "H1", 2.5)})).flag(), 2);
        QCOMPARE(acc().tally("QC", acc().makeBill("QC", {sdtest::line("G1", "01", "H1", 1.5)})).flag(), 2);
        // The pairs include the all-stores spellings, padded text, a store 03 and a goods code
        // that do not exist, and 01/G1 twice.
        const QList<QStringList> pairs{{"01", "G1"}, {"02", "G1"}, {"0000", "G1"}, {"全部", "G1"}, {"", "G1"},
                                       {" 01 ", " G1 "}, {"01", "G2"}, {"02", "G2"}, {"01", "G3"}, {"01", "NOPE"},
                                       {"03", "G1"}, {"01", "G1"}, {"", "G3"}};
        // The empty period takes the open one, and 202312 has no balances.
        for (const QString period : {QStringLiteral("202401"), QString(), QStringLiteral("202312")}) {
            // The list procedure takes stores and goods as two parallel lists, matched index by
            // index.
            QVariantList stores, goods;
            for (const QStringList &p : pairs) {
                stores << p[0];
                goods << p[1];
            }
            sd::db::StoredProc list(&db());
            list.setProcedureName("GETGOODSIDEQTY_LIST");
            list.setParam("@STOREID", stores);
            list.setParam("@GOODSID", goods);
            list.setParam("@YYYYMM", period);
            list.execProc();
            // There is one result row for each pair, in the given order, duplicates and unknowns
            // included.
            QCOMPARE(list.result()->recordCount(), int(pairs.size()));
            for (int i = 0; i < pairs.size(); ++i) {
                sd::db::StoredProc one(&db());
                one.setProcedureName("GETGOODSIDEQTY");
                one.setParam("@STOREID", pairs[i][0]);
                one.setParam("@GOODSID", pairs[i][1]);
                one.setParam("@YYYYMM", period);
                one.execProc();
                // Row i must exactly equal the @EQTY output of the single call for pair i.
                const double got = list.result()->valueAt(i, list.result()->fieldIndex("EQTY")).toDouble();
                QVERIFY2(got == one.param("@EQTY").toDouble(),
                         qPrintable(QStringLiteral("%1 %2 period '%3': %4 against %5").arg(pairs[i][0], pairs[i][1], period)
                                        .arg(got).arg(one.param("@EQTY").toDouble())));
            }
        }
        // G1 in 01 is still 5 - 1.5 = 3.5 after all these calls.
        QCOMPARE(acc().qty("01", "H1", "G1"), 3.5);
    }

    // The stock test asks, line by line and in order, exactly the questions the lines' own
    // GETGOODSIDEQTY figures call for: several stores and goods, lines not added up, a line of
    // the same goods twice, an unsaved line without store (all stores).
    void stockTestAsksWhatTheSingleFiguresAsk()
    {
        sdtest::ScriptedMessageBoxes boxes;
        acc().addStore(QStringLiteral("02"), QStringLiteral("二仓"));
        // Stock after the tally: G1 has 5 in 01 and 3 in 02, G2 has 2 in 01, and there is no G2 in
        // 02.
        QCOMPARE(acc().tally("QR", acc().makeBill("QR", {sdtest::line("G1", "01", "H1", 5), sdtest::line("G1", "02", "H1", 3),
                                                         sdtest::line("G2", "01", "H1", 2)})).flag(), 2);
        // Six saved outbound lines, including G1 twice in 01 (6 and 5) and a G2 line of 2.0001
        // against a stock of 2.
        acc().makeBill("QC", {sdtest::line("G1", "01", "H1", 6), sdtest::line("G1", "02", "H1", 3),
                              sdtest::line("G2", "01", "H1", 2), sdtest::line("G2", "02", "H1", 1),
                              sdtest::line("G1", "01", "H1", 5), sdtest::line("G2", "01", "H1", 2.0001)});
        Rig r(db(), kindOf(QStringLiteral("QC")));
        r.op.EditBill();
        r.op.AddLine();
        // Two unsaved lines without a store, which GETGOODSIDEQTY reads as all stores: G1 then has
        // 5 + 3 = 8 and G2 has 2.
        r.setLine("G1", "", "H1", 9);
        r.op.AddLine();
        r.setLine("G2", "", "H1", 2);
        // Posting the last line puts it in the count: 6 saved lines plus 2 new ones make 8.
        r.detail.post();
        QCOMPARE(r.detail.recordCount(), 8);

        int questions = 0;
        // The expected questions come line by line from the single-pair figures, with a 1e-9
        // tolerance. Each is scripted with Yes and names the goods by GOODSNAME.
        for (int row = 0; row < r.detail.recordCount(); ++row) {
            const auto at = [&](const char *f) { return r.detail.valueAt(row, r.detail.fieldIndex(QLatin1String(f))); };
            sd::db::StoredProc one(&db());
            one.setProcedureName("GETGOODSIDEQTY");
            one.setParam("@STOREID", at("STOREID").toString());
            one.setParam("@GOODSID", at("GOODSID").toString());
            one.setParam("@YYYYMM", r.op.CURRYYYYMM);
            one.execProc();
            if (at("QUANTITY").toDouble() > one.param("@EQTY").toDouble() + 1e-9) {
                boxes.expect("货品:" + at("GOODSNAME").toString() + "不够出库的！是否继续记帐?", QMessageBox::Yes);
                ++questions;
            }
        }
        QCOMPARE(questions, 4); // G1 6 > 5 in 01, G2 1 > 0 in 02, G2 2.0001 > 2, G1 9 > 8 in all stores
        // The save question is scripted after the stock questions, so TallyBill is expected to
        // test the cached lines, unsaved ones included, before asking to save. Cancel then leaves
        // the bill untallied and still to be saved.
        boxes.expect("当前数据资料已被修改，是否需要保存？", QMessageBox::Cancel);
        r.op.TallyBill();
        QVERIFY(boxes.allShown());
        QVERIFY(r.op.NeedSaveFlag);
        QCOMPARE(r.master.value("FLAGPOST").toInt(), 0);
    }

    // New lines take keys reserved in growing blocks: unique and ascending in the order the
    // lines were added, from few calls, stored as given; a failing call gives "00000001".
    void lineKeysComeInBlocks()
    {
        sdtest::ScriptedMessageBoxes boxes;
        // GETKEYVALUE is wrapped to count its calls, and the scope guard puts the original back
        // even if a check fails.
        const sd::db::ProcedureFn original = sd::db::ProcedureRegistry::find("GETKEYVALUE");
        auto restore = qScopeGuard([&] { sd::db::ProcedureRegistry::add("GETKEYVALUE", original); });
        int calls = 0;
        sd::db::ProcedureRegistry::add("GETKEYVALUE", [&](sd::db::ProcedureCall &c) {
            ++calls;
            original(c);
        });
        Rig r(db(), kindOf(QStringLiteral("QR")));
        // Forty lines of the same goods, all unsaved.
        r.newBill(QList<QStringList>(40, {"G1", "01", "H1", "1"}));
        QStringList keys;
        for (int row = 0; row < r.detail.recordCount(); ++row)
            keys << r.detail.valueAt(row, r.detail.fieldIndex("ITEMNO")).toString();
        QCOMPARE(keys.size(), 40);
        // Keys must ascend in the order the lines were added.
        for (int i = 1; i < keys.size(); ++i)
            QVERIFY2(keys[i - 1] < keys[i], qPrintable(keys[i - 1] + " " + keys[i]));
        // Blocks of 1 + 8 + 64 = 73 keys cover the 40 lines, so with the header's key there are at
        // most four calls.
        QVERIFY2(calls <= 4, qPrintable(QString::number(calls))); // the header's key and blocks of 1, 8, 64
        r.op.SaveBill();
        QVERIFY(!r.op.NeedSaveFlag);
        QStringList stored;
        for (QSqlQuery q = db().exec("SELECT ITEMNO FROM STOREQTRKD WHERE BILLID = :B ORDER BY ITEMNO",
                                     {{"B", r.master.text("BILLID")}});
             q.next();)
            stored << q.value(0).toString();
        // Saving stores the cached keys unchanged and in the same order.
        QCOMPARE(stored, keys);

        // With the key procedure failing, a new line falls back to 00000001 and no message box is
        // shown.
        sd::db::ProcedureRegistry::add("GETKEYVALUE", [](sd::db::ProcedureCall &) {
            throw sd::db::DbError(sd::db::ErrorKind::Connection, "服务器没有响应");
        });
        r.op.EditBill();
        r.op.AddLine();
        QCOMPARE(r.detail.text("ITEMNO"), QString("00000001"));
        r.op.CancelBill();
        QVERIFY(boxes.allShown());
    }

    // GETKEYVALUE with @COUNT: a block of that many keys of the table's own counter, the first
    // given, the next plain call after the block; a count out of range is refused and takes none.
    void keyBlockFromTheCounter_data()
    {
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<bool>("ok");
        QTest::newRow("one") << QVariant(1) << true;
        QTest::newRow("several") << QVariant(37) << true;
        // Text with blanks is accepted after trimming, as a count of 5.
        QTest::newRow("as text") << QVariant(" 5 ") << true;
        // Counts from 1 to 10000 are accepted, and anything outside is refused.
        QTest::newRow("largest") << QVariant(10000) << true;
        QTest::newRow("zero") << QVariant(0) << false;
        QTest::newRow("negative") << QVariant(-3) << false;
        QTest::newRow("too many") << QVariant(10001) << false;
        QTest::newRow("not a number") << QVariant("x") << false;
    }
    void keyBlockFromTheCounter()
    {
        QFETCH(QVariant, count);
        QFETCH(bool, ok);
        // A plain call on STOREQTCKD returns the counter's next key.
        const auto key = [&] { return acc().call("GETKEYVALUE", {{"@TABLENAME", "STOREQTCKD"}}).keyValue(); };
        const qint64 before = key().toLongLong();
        // The lowercase name with a trailing blank must reach the same counter, because the next
        // plain key is checked against before.
        const sdtest::ProcResult r = sd::schema::tryProcedure(db(), "GETKEYVALUE", {{"@TABLENAME", "storeqtckd "}, {"@COUNT", count}});
        QCOMPARE(r.called, ok);
        // A refused call takes no keys, so n is 0.
        const qint64 n = ok ? count.toString().trimmed().toLongLong() : 0;
        if (ok) {
            // The block starts right after before and is padded to eight digits. With before 41
            // and count 37, keys 42 to 78 are taken and 00000042 is returned, and the next plain
            // call gives 79, which is before + n + 1.
            QCOMPARE(r.keyValue(), QStringLiteral("%1").arg(before + 1, 8, 10, QLatin1Char('0')));
            QCOMPARE(r.value("@R_KEYCOUNT").toLongLong(), n);
        }
        QCOMPARE(key().toLongLong(), before + n + 1);
    }

    // Keys left over in a block are dropped when the bill is saved or cancelled: a line added
    // later to a bill that another workstation wrote meanwhile sorts after its existing lines.
    void leftoverLineKeysAreDropped_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    void leftoverLineKeysAreDropped()
    {
        QFETCH(bool, save);
        sdtest::ScriptedMessageBoxes boxes;
        Rig r(db(), kindOf(QStringLiteral("QR")));
        r.newBill({{"G1", "01", "H1", "1"}, {"G2", "01", "H1", "1"}}); // blocks of 1 and 8: seven keys left
        if (save)
            r.op.SaveBill();
        else
            r.op.CancelBill();
        QVERIFY(!r.op.NeedSaveFlag);

        // Another bill, written outside the rig, and its largest line key.
        const QString other = acc().makeBill("QR", {sdtest::line("G1", "01", "H1", 2), sdtest::line("G2", "01", "H1", 3)});
        const QString last = db().scalar("SELECT MAX(ITEMNO) FROM STOREQTRKD WHERE BILLID = :B", {{"B", other}}).toString();
        // Refresh brings that bill into the cache.
        r.op.RefreshBill();
        QVERIFY(r.master.locate("BILLID", other));
        r.op.EditBill();
        r.detail.last();
        r.op.AddLine();
        r.setLine("G1", "01", "H1", 4);
        const QString added = r.detail.text("ITEMNO");
        // The added key must sort after the existing ones; a key left over from the earlier block
        // would sort before them.
        QVERIFY2(added > last, qPrintable(added + " after " + last));
        r.op.SaveBill();
        QVERIFY(!r.op.NeedSaveFlag);
        QCOMPARE(db().scalar("SELECT MAX(ITEMNO) FROM STOREQTRKD WHERE BILLID = :B", {{"B", other}}).toString(), added);
        QVERIFY(boxes.allShown());
    }

    // Tallying a bill with unsaved changes asks to save first; Cancel tallies nothing and keeps
    // the edits, a refused save tallies nothing either, Yes saves and tallies.
    void tallyWithUnsavedChanges()
    {
        sdtest::ScriptedMessageBoxes boxes;
        const QString billId = acc().makeBill("QR", {sdtest::line("G1", "01", "H1", 1)});
        Rig r(db(), kindOf(QStringLiteral("QR")));
        r.op.EditBill();
        // The first line's quantity changes from 1 to 4 without saving.
        r.setLine("", "", "", 4);
        boxes.expect("当前数据资料已被修改，是否需要保存？", QMessageBox::Cancel);
        r.op.TallyBill();
        // Cancel keeps the bill in editing with the cached 4, and nothing is tallied.
        QVERIFY(r.op.isEditing());
        QCOMPARE(r.detail.value("QUANTITY").toDouble(), 4.0);
        QCOMPARE(db().scalar("SELECT FLAGPOST FROM STOREQTRKM WHERE BILLID = :B", {{"B", billId}}).toInt(), 0);

        // Clearing the shelf makes the save fail, so Yes is followed by the missing-shelf warning
        // and no tally takes place.
        r.detail.edit();
        r.detail.setValue("HUOJIAID", QVariant());
        boxes.expect("当前数据资料已被修改，是否需要保存？", QMessageBox::Yes);
        boxes.expect("货品:螺丝的仓库或货架号不能为空！");
        r.op.TallyBill();
        QVERIFY(r.op.NeedSaveFlag);
        QCOMPARE(db().scalar("SELECT FLAGPOST FROM STOREQTRKM WHERE BILLID = :B", {{"B", billId}}).toInt(), 0);

        // With the shelf restored, Yes saves the 4 and tallies it into stock.
        r.setLine("", "", "H1", 4);
        boxes.expect("当前数据资料已被修改，是否需要保存？", QMessageBox::Yes);
        boxes.expect("本次记帐成功");
        r.op.TallyBill();
        QCOMPARE(acc().qty("01", "H1", "G1"), 4.0);
        QVERIFY(boxes.allShown());
    }

    // A refused tally shows the procedure's reason; a procedure that cannot be called shows
    // its error and changes nothing.
    void tallyRefusedOrFailing()
    {
        sdtest::ScriptedMessageBoxes boxes;
        // A bill of period 202312, browsed by a rig set to that period.
        acc().makeBill("QR", {sdtest::line("G1", "01", "H1", 1)}, "202312", "2023-12-20");
        Rig r(db(), kindOf(QStringLiteral("QR")), "202312");
        // The procedure refuses because the bill's period is not the open one, and its message is
        // shown as it was given.
        boxes.expect("单据不属于当前会计期间202401，不能记帐");
        r.op.TallyBill();

        const sd::db::ProcedureFn original = sd::db::ProcedureRegistry::find("STORE_Tally");
        // The tally procedure throws a connection error.
        sd::db::ProcedureRegistry::add("STORE_Tally", [](sd::db::ProcedureCall &) {
            throw sd::db::DbError(sd::db::ErrorKind::Connection, "服务器没有响应");
        });
        // The box ends with the error text followed by the name of its kind.
        boxes.expectEnding("服务器没有响应 EConnectionError");
        r.op.TallyBill();
        sd::db::ProcedureRegistry::add("STORE_Tally", original);
        // FLAGPOST is unchanged.
        QCOMPARE(r.master.value("FLAGPOST").toInt(), 0);
        QVERIFY(boxes.allShown());
    }

    // A save that fails keeps everything: the bill stays in editing with its rows cached, the
    // save can be tried again, and cancelling drops the bill. A duplicate key is sent three
    // more times silently, then the operator is asked.
    void failedSaveKeepsTheBill()
    {
        sdtest::ScriptedMessageBoxes boxes;
        const QString other = acc().makeBill("QR", {sdtest::line("G1", "01", "H1", 1)});
        // A line key that the other bill already uses.
        const QString takenItem = db().scalar("SELECT ITEMNO FROM STOREQTRKD WHERE BILLID = :B", {{"B", other}}).toString();
        Rig r(db(), kindOf(QStringLiteral("QR")));
        r.newBill({{"G1", "01", "H1", "5"}, {"G2", "01", "H1", "6"}});
        const QString billId = r.master.text("BILLID");
        r.detail.edit();
        // The current line, the second one, takes that key, so inserting the lines hits a
        // duplicate.
        r.detail.setValue("ITEMNO", takenItem);
        r.detail.post();

        // Each round shows the duplicate error and then the question. Retry runs another round,
        // and Cancel stops.
        boxes.expectEnding(" EDuplicateKeyError");
        boxes.expect("此单据号已被其他用户站用，是否继续存盘", QMessageBox::Retry);
        boxes.expectEnding(" EDuplicateKeyError");
        boxes.expect("此单据号已被其他用户站用，是否继续存盘", QMessageBox::Cancel);
        r.op.SaveBill();
        QVERIFY(boxes.allShown());
        // The question has its own caption and offers only Retry and Cancel.
        QCOMPARE(boxes.shown[1].caption, QString("多用户操作"));
        QCOMPARE(boxes.shown[1].buttons, QMessageBox::Retry | QMessageBox::Cancel);
        // After the failed save the bill is still new and in editing, with both lines cached, and
        // none of it is in the database.
        QVERIFY(r.op.NeedSaveFlag);
        QVERIFY(r.op.NewMasterFlag);
        QVERIFY(r.op.isEditing());
        QCOMPARE(r.master.text("BILLID"), billId);
        QCOMPARE(r.detail.recordCount(), 2);
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKM WHERE BILLID = :B", {{"B", billId}}), 0);

        // Mended, the same save goes through.
        r.detail.edit();
        // A fresh key from the engine replaces the duplicate, and the same save then writes both
        // lines.
        r.detail.setValue("ITEMNO", r.op.NextKey("STOREQTRKD"));
        r.op.SaveBill();
        QVERIFY(!r.op.NeedSaveFlag);
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKD WHERE BILLID = :B", {{"B", billId}}), 2);
    }

    // Printing data: the lines of the bill, then blank lines that fill the last page.
    void printFillsTheLastPage_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("printCount");
        QTest::addColumn<int>("rows");
        // Blank rows fill up to the next multiple of PrintCount: 23 lines at 10 a page become 30,
        // and 20 stay 20. A PrintCount of zero or below adds no rows.
        QTest::newRow("23 lines, 10 a page") << 23 << 10 << 30;
        QTest::newRow("20 lines, 10 a page") << 20 << 10 << 20;
        QTest::newRow("3 lines, 0 a page") << 3 << 0 << 3;
        QTest::newRow("3 lines, -2 a page") << 3 << -2 << 3;
    }
    void printFillsTheLastPage()
    {
        QFETCH(int, lines);
        QFETCH(int, printCount);
        QFETCH(int, rows);
        sdtest::ScriptedMessageBoxes boxes;
        QList<sdtest::BillLine> ls;
        for (int i = 0; i < lines; ++i)
            ls << sdtest::line(i % 2 ? "G1" : "G2", "01", "H1", i + 1, 0.5);
        const QString billId = acc().makeBill("QR", ls);
        Rig r(db(), kindOf(QStringLiteral("QR")));
        DataSet mp(&db()), dp(&db());
        // The engine fills these two print datasets, and PrintLines returns the lines together
        // with the filler rows.
        r.op.ADOQryMPrint = &mp;
        r.op.ADOQryDPrint = &dp;
        r.op.PrintCount = printCount;
        QVERIFY(r.op.PreparePrint());
        DataSet *p = r.op.PrintLines();
        QCOMPARE(p->recordCount(), rows);
        QCOMPARE(mp.text("BILLID"), billId);
        for (int i = 0; i < rows; ++i) {
            QCOMPARE(p->valueAt(i, p->fieldIndex("BILLID")).toString(), billId);
            const QString item = p->valueAt(i, p->fieldIndex("ITEMNO")).toString();
            if (i < lines) {
                QCOMPARE(p->valueAt(i, p->fieldIndex("QUANTITY")).toDouble(), double(i + 1));
                QVERIFY(!item.trimmed().isEmpty());
            } else {
                // Filler rows carry the bill's BILLID, an ITEMNO of two blanks and a NULL GoodsID.
                QCOMPARE(item, QString("  "));
                QVERIFY(p->valueAt(i, p->fieldIndex("GoodsID")).isNull());
            }
        }
    }

    void amountRounding_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount");
        // The rows match rounding to two decimals with ties going to the even digit: 0.375 becomes
        // 0.38, 0.625 becomes 0.62, 0.005 becomes 0 and 1.005 becomes 1.00, with negatives treated
        // the same way.
        QTest::newRow("3 x 0.125") << 3.0 << 0.125 << 0.38;
        QTest::newRow("5 x 0.125") << 5.0 << 0.125 << 0.62;
        QTest::newRow("1 x 0.005") << 1.0 << 0.005 << 0.0;
        QTest::newRow("1 x 0.015") << 1.0 << 0.015 << 0.02;
        QTest::newRow("3 x 0.335") << 3.0 << 0.335 << 1.0;
        QTest::newRow("-3 x 0.125") << -3.0 << 0.125 << -0.38;
        QTest::newRow("2.5 x 3.3") << 2.5 << 3.3 << 8.25;
    }
    void amountRounding()
    {
        QFETCH(double, qty);
        QFETCH(double, price);
        QFETCH(double, amount);
        QCOMPARE(BillAmount(qty, price), amount);
    }

    // Two workstations on one account set, each entering, saving and tallying bills at the same
    // moment: every bill arrives whole, with its own number, and every tally counts.
    void twoWorkstationsAtOnce()
    {
        const QString cs = acc().connectionString();
        constexpr int perStation = 6;
        std::atomic<int> failures{0};
        QStringList problems;
        QMutex problemsLock;
        // Message boxes from both threads: only the tally notice is expected.
        struct Boxes : MessageBoxService {
            std::atomic<int> *failures;
            QStringList *problems;
            QMutex *lock;
            // Shared by both threads. Any text other than the tally notice is recorded under the
            // mutex and counted as a failure, and every box answers Ok.
            QMessageBox::StandardButton show(const MessageBoxRequest &r) override
            {
                if (r.text != QStringLiteral("本次记帐成功")) {
                    QMutexLocker l(lock);
                    problems->append(r.text);
                    ++*failures;
                }
                return QMessageBox::Ok;
            }
        } boxes;
        boxes.failures = &failures;
        boxes.problems = &problems;
        boxes.lock = &problemsLock;
        // Installed before the threads start and removed only after both have finished.
        setMessageBoxService(&boxes);
        // Each station opens its own connection and rig and enters six two-line bills, saving and
        // tallying each one. A refused save counts as a failure, and that bill is cancelled.
        auto station = [&](int n) {
            Connection c(cs);
            c.open();
            Rig r(c, kindOf(QStringLiteral("QR")));
            r.op.USERNAME = QStringLiteral("站%1").arg(n);
            for (int i = 0; i < perStation; ++i) {
                r.newBill({{"G1", "01", "H1", "1"}, {"G2", "01", "H1", "2"}});
                r.op.SaveBill();
                if (r.op.NeedSaveFlag) {
                    ++failures;
                    r.op.CancelBill();
                    continue;
                }
                r.op.TallyBill();
            }
        };
        // QThread::create passes n, so the stations save as users 站1 and 站2.
        QThread *a = QThread::create(station, 1);
        QThread *b = QThread::create(station, 2);
        a->start();
        b->start();
        // Waits up to 600000 ms for each thread.
        QVERIFY(a->wait(600000));
        QVERIFY(b->wait(600000));
        delete a;
        delete b;
        setMessageBoxService(nullptr);
        QVERIFY2(failures == 0, qPrintable(problems.join(" | ")));
        // With six bills per station this gives 12 tallied bills with 12 distinct codes, 24 lines,
        // G1 stock of 12 and G2 stock of 24, and every bill has a POSTMAN.
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKM WHERE FLAGPOST = 1"), 2 * perStation);
        QCOMPARE(count(db(), "SELECT COUNT(DISTINCT CODE) FROM STOREQTRKM"), 2 * perStation);
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKD"), 4 * perStation);
        QCOMPARE(acc().qty("01", "H1", "G1"), double(2 * perStation));
        QCOMPARE(acc().qty("01", "H1", "G2"), double(4 * perStation));
        QCOMPARE(count(db(), "SELECT COUNT(*) FROM STOREQTRKM WHERE POSTMAN IS NULL"), 0);
    }
};

QTEST_MAIN(TstBillEngine)
#include "tst_billengine.moc"
