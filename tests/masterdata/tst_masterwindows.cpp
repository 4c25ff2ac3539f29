// The goods, client, vendor, store, shelf, assignment and employee windows, and the filter
// dialog they share.
#include "support/AccountSetFixture.h"
#include "masterdata/CategoryTree.h"
#include "masterdata/ClientGongGoods.h"
#include "masterdata/Employ.h"
#include "masterdata/FilterDialog.h"
#include "masterdata/StoreShelf.h"
#include "db/DataSet.h"
#include "services/DBOperation.h"
#include "report/Report.h"
#include "support/ScriptedDialogs.h"
#include "widgets/DBEdit.h"
#include "widgets/DBLookupCombo.h"
#include "widgets/DBTreeList.h"
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace sd::masterdata;
using sd::db::DataSetState;

namespace {

// Drives the next filter dialog: fill runs on it, then the named button is clicked.
void scriptFilter(std::function<void(TFormFilter &)> fill, const char *buttonName)
{
    const QString name = QLatin1String(buttonName);
    TFormFilter::runHook() = [fill, name](TFormFilter &f) {
        if (fill)
            fill(f);
        f.button(name)->click();
        return f.result();
    };
}

QStringList column(sd::db::DataSet *ds, const QString &field)
{
    QStringList values;
    const int f = ds->fieldIndex(field);
    for (int r = 0; r < ds->recordCount(); ++r)
        values << ds->valueAt(r, f).toString();
    values.sort();
    return values;
}

} // namespace

class TstMasterWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<sdtest::AccountFixture> m_acc;
    sd::forms::Session m_ctx;
    QStringList m_secured;
    int m_refreshes = 0;

    sd::db::Connection *db() { return m_acc->db(); }
    int count(const QString &sql, const QVariantMap &p = {}) { return db()->scalar(sql, p).toInt(); }
    void exec(const QString &sql, const QVariantMap &p = {}) { db()->execute(sql, p); }

    // Categories 0001 > 0002 > 0003 and 0004 at the top; goods in 0002, 0003 and 0004.
    void seedGoods()
    {
        for (auto [code, parent, name] : {std::tuple{"0001", "0000", "食品"}, std::tuple{"0002", "0001", "饮料"},
                                          std::tuple{"0003", "0002", "果汁"}, std::tuple{"0004", "0000", "五金"}})
            exec("insert into GOODSTYPE (LCODE, NAME, Prevno) values (:C, :N, :P)", {{"C", code}, {"N", name}, {"P", parent}});
        for (auto [id, code, name, cat] : {std::tuple{"G1", "A01", "可乐", "0002"}, std::tuple{"G2", "A02", "橙汁", "0003"},
                                           std::tuple{"G3", "B01", "O'Neil 扳手", "0004"}})
            exec("insert into GOODS (GoodsID, CODE, NAME, LCODE, INF_COSTINGTYPEID) values (:I, :C, :N, :L, 1)",
                 {{"I", id}, {"C", code}, {"N", name}, {"L", cat}});
    }
    void rebuildGoodsTypes()
    {
        sd::db::DataSet rows(db());
        rows.setSql("select * from GoodsType order by LCODE");
        rows.open();
        sd::services::TDBOperation op;
        op.AConnection = db();
        sdtest::ScriptedMessageBoxes boxes;
        boxes.expect("树型结构维护成功");
        QVERIFY(RebuildGoodsTypeTree(db(), &rows, &op));
    }
    void selectNode(TFormClientGongGoods &w, const QString &code)
    {
        QVERIFY(w.treeDataSet()->locate("LCODE", code));
        w.nodeSelected();
    }

private slots:
    void initTestCase_data() { sdtest::addEngineRows(); }
    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        m_acc = std::make_unique<sdtest::AccountFixture>(engine);
        m_ctx.connection = db();
        m_ctx.userId = "0001";
        m_ctx.accountFullName = "测试公司";
        m_secured.clear();
        m_refreshes = 0;
        m_ctx.applySecurity = [this](QWidget *w) { m_secured << w->objectName(); };
        m_ctx.refreshLookups = [this] { ++m_refreshes; };
    }
    void cleanup()
    {
        TFormFilter::runHook() = nullptr;
        m_acc.reset();
    }

    // The condition text from the defined rows: values are quoted by the data layer whatever
    // the operator typed or edited; anything that is not one comparison and one value, and a
    // row typed in by hand, gives no condition (the window then lists everything).
    void conditionText_data()
    {
        QTest::addColumn<QList<FilterRow>>("rows");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("where");
        const QString name = "name";
        QTest::newRow("contains") << QList<FilterRow>{{"货品名称", containsValueText("可乐"), name}} << true
                                  << "(name like '%可乐%')";
        QTest::newRow("quote is literal") << QList<FilterRow>{{"货品名称", containsValueText("O'Neil"), name}} << true
                                          << "(name like '%O''Neil%')";
        QTest::newRow("injection stays a value")
            << QList<FilterRow>{{"货品名称", containsValueText("x%') or (1=1) --"), name}} << true
            << "(name like '%x%'') or (1=1) --%')";
        QTest::newRow("two rows and an edited comparison")
            << QList<FilterRow>{{"货品编码", "= 'A01'", "CODE"}, {"最高库存", ">= 10", "topqty"}} << true
            << "(CODE = 'A01') and (topqty >= 10)";
        QTest::newRow("date range") << QList<FilterRow>{{"出生日期", ">= '1990-01-01'", "BIRTHDAY"},
                                                        {"出生日期 ", "<= '1990-12-31'", "BIRTHDAY"}}
                                    << true << "(BIRTHDAY >= '1990-01-01') and (BIRTHDAY <= '1990-12-31')";
        QTest::newRow("row typed by hand") << QList<FilterRow>{{"自定义", "= 'x'", QString()}} << false << QString();
        QTest::newRow("no comparison") << QList<FilterRow>{{"货品名称", "'x'", name}} << false << QString();
        QTest::newRow("bare words") << QList<FilterRow>{{"货品名称", "= x or 1=1", name}} << false << QString();
        QTest::newRow("no rows") << QList<FilterRow>{} << false << QString();
    }
    void conditionText()
    {
        QFETCH(QList<FilterRow>, rows);
        QFETCH(bool, ok);
        QFETCH(QString, where);
        QString built;
        QCOMPARE(BuildConditionText(rows, &built), ok);
        if (ok)
            QCOMPARE(built, where);
    }

    // The dialog: leaving a page adds its row, the same key replaces the value, a date range
    // gives two rows, a double click removes a row where the dialog allows it, "清除" empties.
    void filterDialogRows()
    {
        TFormFilter f(employFilterSettings());
        QCOMPARE(f.windowTitle(), QString("员工资料过滤"));
        QVERIFY(f.button("ButtonImport")->isVisibleTo(&f));
        f.setPageText(1, "张");
        f.selectItem(0);
        f.setPageText(1, "李");
        f.setPageDates(2, QDate(1990, 1, 1), QDate(1990, 12, 31));
        f.selectItem(3); // sex: no condition
        f.selectItem(4);
        // Leaving the first page empty still added its row.
        QList<FilterRow> rows = f.rows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0).key, QString("员工编码"));
        QCOMPARE(rows.at(0).value, QString("like '%%'"));
        QCOMPARE(rows.at(1).key, QString("员工名称"));
        QCOMPARE(rows.at(1).value, QString("like '%李%'"));
        QCOMPARE(rows.at(2).value, QString(">= '1990-01-01'"));
        QCOMPARE(rows.at(3).key, QString("出生日期 "));
        QCOMPARE(rows.at(3).value, QString("<= '1990-12-31'"));
        f.conditionList()->setCurrentCell(3, 0);
        emit f.conditionList()->cellDoubleClicked(3, 0);
        QCOMPARE(f.rows().size(), 3);
        f.button("ButtonClear")->click();
        QVERIFY(f.rows().isEmpty());

        TFormFilter goods(goodsFilterSettings());
        QVERIFY(!goods.button("ButtonImport")->isVisibleTo(&goods));
        QCOMPARE(goods.itemList()->count(), 9);
    }

    // Goods: the tree selects through GOODSTYPETREE (nothing before the tree maintenance ran),
    // new rows take the selected category, print fills the company title.
    void goodsCategorySelection()
    {
        seedGoods();
        sdtest::ScriptedMessageBoxes boxes;
        TFormGOODS w(&m_ctx);
        w.show();
        QCOMPARE(m_secured, QStringList{"FormGOODS"});
        QCOMPARE(w.dataSet()->recordCount(), 3);
        QCOMPARE(w.dataSet()->text("LNAME"), QString("饮料"));

        selectNode(w, "0001");
        QCOMPARE(w.dataSet()->recordCount(), 0); // closure rows not built yet
        rebuildGoodsTypes();
        selectNode(w, "0001");
        QCOMPARE(column(w.dataSet(), "CODE"), (QStringList{"A01", "A02"}));
        selectNode(w, "0003");
        QCOMPARE(column(w.dataSet(), "CODE"), QStringList{"A02"});

        // A new goods belongs to the selected category and is written to GOODS.
        w.button("ToolButtonNEW")->click();
        QCOMPARE(w.dataSet()->state(), DataSetState::Insert);
        QCOMPARE(w.dataSet()->text("LCODE"), QString("0003"));
        const QString id = w.dataSet()->text("GoodsID");
        QCOMPARE(w.dataSet()->text("CODE"), id);
        QVERIFY(!w.treeList()->isEnabled());
        w.dataSet()->setValue("NAME", "苹果汁");
        w.button("ToolButtonSAVE")->click();
        QCOMPARE(w.dataSet()->state(), DataSetState::Browse);
        QCOMPARE(db()->scalar("select LCODE from GOODS where GoodsID = :I", {{"I", id}}).toString(), QString("0003"));
        QVERIFY(w.treeList()->isEnabled());

        w.close();
        QCOMPARE(m_refreshes, 1);
    }

    // Before any click a new goods takes the tree's first category.
    void goodsNewBeforeAnyClick()
    {
        seedGoods();
        TFormGOODS w(&m_ctx);
        w.show();
        w.button("ToolButtonNEW")->click();
        QCOMPARE(w.dataSet()->text("LCODE"), QString("0001"));
        w.button("ToolButtonCANCEL")->click();
    }

    // A goods needs its name, and its code must not be another goods' code; nothing is saved
    // and the record stays in editing.
    void goodsRequiredAndDuplicateCode()
    {
        seedGoods();
        TFormGOODS w(&m_ctx);
        w.show();
        sdtest::ScriptedMessageBoxes boxes;
        w.button("ToolButtonNEW")->click();
        w.dataSet()->setValue("CODE", "Z99");
        w.dataSet()->setValue("NAME", "  ");
        boxes.expect("“货品名称”不能为空，请输入货品名称。");
        w.button("ToolButtonSAVE")->click();
        QVERIFY(w.dataSet()->isEditing());
        w.dataSet()->setValue("NAME", "新货品");
        w.dataSet()->setValue("CODE", "A01");
        boxes.expect("货品编码“A01”已经存在，请换一个货品编码。");
        w.button("ToolButtonSAVE")->click();
        QVERIFY(w.dataSet()->isEditing());
        QCOMPARE(count("select count(*) from GOODS where NAME = '新货品'"), 0);
        w.dataSet()->setValue("CODE", "Z99");
        w.button("ToolButtonSAVE")->click();
        QVERIFY(!w.dataSet()->isEditing());
        QCOMPARE(count("select count(*) from GOODS where CODE = 'Z99'"), 1);
        // Editing a goods keeps its own code.
        QVERIFY(w.dataSet()->locate("GoodsID", "G1"));
        w.button("ToolButtonEDIT")->click();
        w.button("ToolButtonSAVE")->click();
        QVERIFY(!w.dataSet()->isEditing());
        QVERIFY(boxes.allShown());
    }

    // Goods that stock rows point at are not deleted; goods nothing uses are.
    void goodsInUseIsNotDeleted()
    {
        seedGoods();
        exec("insert into DETAILBILLFLOW (DETAILBILLFLOWID, YYYYMM, BILLTABLE, BILLID, BILLTYPE, GOODSID, STOREID, HUOJIAID, "
             "INOUTFLAG, QUANTITY, PRICE, AMT) values ('F1', '202601', 'STOREQTRKM', 'B1', 9, 'G1', '01', 'H1', 1, 1, 1, 1)");
        TFormGOODS w(&m_ctx);
        w.show();
        sdtest::ScriptedMessageBoxes boxes;
        QVERIFY(w.dataSet()->locate("GoodsID", "G1"));
        boxes.expect("如果删除, 记录不能恢复,  是否继续?", QMessageBox::Yes);
        boxes.expect("“可乐”正被出入库记录使用，不能删除。\n要删除它，请先改掉或删除使用它的记录。");
        w.button("ToolButtonDELETE")->click();
        QCOMPARE(count("select count(*) from GOODS where GoodsID = 'G1'"), 1);
        QVERIFY(w.dataSet()->locate("GoodsID", "G2"));
        boxes.expect("如果删除, 记录不能恢复,  是否继续?", QMessageBox::Yes);
        w.button("ToolButtonDELETE")->click();
        QCOMPARE(count("select count(*) from GOODS where GoodsID = 'G2'"), 0);
        QVERIFY(boxes.allShown());
    }

    // The costing method is locked once the goods has a journal row; a new goods is free.
    void goodsCostingLock()
    {
        seedGoods();
        exec("insert into DETAILBILLFLOW (DETAILBILLFLOWID, YYYYMM, BILLTABLE, BILLID, BILLTYPE, GOODSID, STOREID, HUOJIAID, "
             "INOUTFLAG, QUANTITY, PRICE, AMT) values ('F1', '202601', 'STOREQTRKM', 'B1', 9, 'G1', '01', 'H1', 1, 1, 1, 1)");
        QVERIFY(GoodsHasMovements(db(), "G1"));
        QVERIFY(!GoodsHasMovements(db(), "G2"));
        TFormGOODS w(&m_ctx);
        w.show();
        QVERIFY(w.dataSet()->locate("GoodsID", "G1"));
        QVERIFY(!w.costingBox()->isEnabled());
        w.button("ToolButtonEDIT")->click();
        QVERIFY(w.unitBox()->isEnabled());
        QVERIFY(!w.costingBox()->isEnabled());
        w.button("ToolButtonCANCEL")->click();
        QVERIFY(w.dataSet()->locate("GoodsID", "G2"));
        w.button("ToolButtonEDIT")->click();
        QVERIFY(w.costingBox()->isEnabled());
        w.button("ToolButtonCANCEL")->click();
        w.button("ToolButtonNEW")->click();
        QVERIFY(w.costingBox()->isEnabled());
        w.button("ToolButtonCANCEL")->click();
    }

    // A unit name longer than GOODS.UNIT is offered cut to 6 GBK bytes, never inside a
    // character, and the box shows what was stored.
    void goodsUnitCut()
    {
        seedGoods();
        exec("insert into UNIT (UNITID, CODE, UNITNAME) values ('01', '01', '公斤每箱子')");
        exec("insert into UNIT (UNITID, CODE, UNITNAME) values ('02', '02', 'ab个cdef')");
        TFormGOODS w(&m_ctx);
        w.show();
        QCOMPARE(column(w.unitList(), "UNITNAME"), (QStringList{"ab个cd", "公斤每"}));
        QVERIFY(w.dataSet()->locate("GoodsID", "G1"));
        w.button("ToolButtonEDIT")->click();
        const int row = w.unitBox()->findText("公斤每");
        QVERIFY(row >= 0);
        w.unitBox()->setCurrentIndex(row);
        emit w.unitBox()->activated(row);
        w.button("ToolButtonSAVE")->click();
        QCOMPARE(db()->scalar("select UNIT from GOODS where GoodsID = 'G1'").toString(), QString("公斤每"));
        QCOMPARE(w.unitBox()->currentText(), QString("公斤每"));
    }

    // "查找": the condition built from the dialog lists the matches; a quote is searched for
    // literally; "取消" and a condition the database refuses lead to the full list.
    void goodsFilter()
    {
        seedGoods();
        TFormGOODS w(&m_ctx);
        w.show();
        selectNode(w, "0004"); // no closure rows: empty list before the search
        QCOMPARE(w.dataSet()->recordCount(), 0);

        scriptFilter([](TFormFilter &f) { f.setPageText(1, "O'Neil"); }, "ButtonFind");
        w.findRecords();
        QCOMPARE(column(w.dataSet(), "CODE"), QStringList{"B01"});

        scriptFilter([](TFormFilter &f) { f.setPageText(0, "a0"); }, "ButtonFind");
        w.findRecords();
        QCOMPARE(column(w.dataSet(), "CODE"), (QStringList{"A01", "A02"}));

        scriptFilter([](TFormFilter &f) { f.setPageText(1, "可乐"); }, "ButtonCancel");
        w.findRecords();
        QCOMPARE(w.dataSet()->recordCount(), 3);

        // A condition the database cannot run: the full list, no message.
        scriptFilter(
            [](TFormFilter &f) {
                f.addRow({"货品编码", "= 'A01'", "CODE"});
                f.addRow({"坏列", "= 'x'", "NOSUCHCOLUMN"});
            },
            "ButtonFind");
        sdtest::ScriptedMessageBoxes boxes;
        w.findRecords();
        QCOMPARE(w.dataSet()->recordCount(), 3);
        QVERIFY(boxes.allShown());
        // A new goods after a search still goes to GOODS.
        w.button("ToolButtonNEW")->click();
        w.dataSet()->setValue("NAME", "新货");
        w.button("ToolButtonSAVE")->click();
        QCOMPARE(count("select count(*) from GOODS"), 4);
    }

    // Clients and vendors: the area tree selects through AREATREE; a new partner takes the
    // selected area; the area filter compares codes, not names.
    void partnersByArea_data()
    {
        QTest::addColumn<bool>("client");
        QTest::newRow("client") << true;
        QTest::newRow("vendor") << false;
    }
    void partnersByArea()
    {
        QFETCH(bool, client);
        const QString table = client ? "CLIENT" : "VENDOR";
        exec("insert into AREA (LCODE, NAME, Prevno) values ('0001', '华东', '0000')");
        exec("insert into AREA (LCODE, NAME, Prevno) values ('0002', '上海', '0001')");
        exec("insert into AREA (LCODE, NAME, Prevno) values ('0003', '华北', '0000')");
        exec("insert into " + table + " (" + table + "ID, CODE, NAME, AREAID) values ('P1', 'P1', '申城商行', '0002')");
        exec("insert into " + table + " (" + table + "ID, CODE, NAME, AREAID) values ('P2', 'P2', '京华公司', '0003')");
        std::unique_ptr<TFormPartner> w;
        if (client)
            w = std::make_unique<TFormClient>(&m_ctx);
        else
            w = std::make_unique<TFormVENDOR>(&m_ctx);
        w->show();
        QCOMPARE(w->objectName(), client ? QString("FormClient") : QString("FormVENDOR"));
        QCOMPARE(w->dataSet()->recordCount(), 2);
        QCOMPARE(w->dataSet()->text("AREAName"), QString("上海"));
        selectNode(*w, "0001");
        QCOMPARE(w->dataSet()->recordCount(), 0);
        {
            sd::db::DataSet rows(db());
            rows.setSql("select * from AREA order by LCODE");
            rows.open();
            sd::services::TDBOperation op;
            op.AConnection = db();
            sdtest::ScriptedMessageBoxes boxes;
            boxes.expect("树型结构维护成功");
            QVERIFY(RebuildAreaTree(db(), &rows, &op));
        }
        selectNode(*w, "0001");
        QCOMPARE(column(w->dataSet(), "CODE"), QStringList{"P1"});

        w->button("ToolButtonNEW")->click();
        QCOMPARE(w->dataSet()->text("AREAID"), QString("0001"));
        w->dataSet()->setValue("NAME", "新伙伴");
        w->button("ToolButtonSAVE")->click();
        QCOMPARE(count("select count(*) from " + table + " where AREAID = '0001'"), 1);

        scriptFilter([](TFormFilter &f) { f.setPageText(2, "上海"); }, "ButtonFind");
        w->findRecords();
        QCOMPARE(w->dataSet()->recordCount(), 0);
        scriptFilter([](TFormFilter &f) { f.setPageText(2, "0002"); }, "ButtonFind");
        w->findRecords();
        QCOMPARE(column(w->dataSet(), "CODE"), QStringList{"P1"});
        scriptFilter({}, "ButtonCancel");
        w->findRecords();
        QCOMPARE(w->dataSet()->recordCount(), 3);
    }

    // Employees: the type name, a birthday range, the sex page adding nothing, cancel listing
    // everyone, and no lookup refresh on close.
    void employees()
    {
        exec("insert into EMPTYPE (EMPTYPEID, CODE, NAME) values ('01', '01', '仓管员')");
        exec("insert into EMPLOY (EMPID, CODE, NAME, EMPTYPEID, SEX, BIRTHDAY) values ('E1', 'E1', '张三', '01', '男', '1990-05-01')");
        exec("insert into EMPLOY (EMPID, CODE, NAME, EMPTYPEID, SEX, BIRTHDAY) values ('E2', 'E2', '李四', '01', '女', '1985-03-02')");
        TFormEMPLOY w(&m_ctx);
        w.show();
        QCOMPARE(w.dataSet()->recordCount(), 2);
        QVERIFY(w.dataSet()->locate("EMPID", "E1"));
        QCOMPARE(w.dataSet()->text("EMPTYPEName"), QString("仓管员"));
        QVERIFY(!w.typeBox()->isEnabled());

        w.button("ToolButtonNEW")->click();
        QCOMPARE(w.pageControl()->currentIndex(), 0);
        QVERIFY(w.typeBox()->isEnabled() && w.sexBox()->isEnabled());
        w.dataSet()->setValue("NAME", "王五");
        w.button("ToolButtonSAVE")->click();
        QCOMPARE(count("select count(*) from EMPLOY"), 3);

        scriptFilter(
            [](TFormFilter &f) {
                f.setPageDates(2, QDate(1990, 1, 1), QDate(1990, 12, 31));
                f.selectItem(3);
            },
            "ButtonFind");
        w.findRecords();
        QCOMPARE(column(w.dataSet(), "CODE"), QStringList{"E1"});
        scriptFilter({}, "ButtonCancel");
        w.findRecords();
        QCOMPARE(w.dataSet()->recordCount(), 3);
        w.close();
        QCOMPARE(m_refreshes, 0);
    }

    // "打印" prints the list with the account set's name in the title.
    void printWithCompanyTitle_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::newRow("goods") << "FormGOODS" << "货品资料";
        QTest::newRow("client") << "FormClient" << "客户资料";
        QTest::newRow("vendor") << "FormVENDOR" << "供应商资料";
        QTest::newRow("employ") << "FormEMPLOY" << "员工资料";
    }
    void printWithCompanyTitle()
    {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        seedGoods();
        exec("insert into AREA (LCODE, NAME, Prevno) values ('0001', '华东', '0000')");
        exec("insert into CLIENT (CLIENTID, CODE, NAME, AREAID) values ('C1', 'C1', '申城商行', '0001')");
        exec("insert into VENDOR (VENDORID, CODE, NAME, AREAID) values ('V1', 'V1', '申城商行', '0001')");
        exec("insert into EMPLOY (EMPID, CODE, NAME) values ('E1', 'E1', '申城商行')");
        QStringList texts, errors;
        sd::report::hooks().showError = [&](const QString &t) { errors << t; };
        sd::report::hooks().preview = [&](const sd::report::Document &doc, QWidget *) {
            for (const sd::report::Page &p : doc.pages)
                texts << p.texts();
        };
        std::unique_ptr<TFormClientGongGoods> w;
        if (window == "FormGOODS")
            w = std::make_unique<TFormGOODS>(&m_ctx);
        else if (window == "FormClient")
            w = std::make_unique<TFormClient>(&m_ctx);
        else if (window == "FormVENDOR")
            w = std::make_unique<TFormVENDOR>(&m_ctx);
        else
            w = std::make_unique<TFormEMPLOY>(&m_ctx);
        w->show();
        QCOMPARE(w->windowTitle(), caption);
        w->button("ToolButtonPRINT")->click();
        sd::report::resetHooks();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('|')));
        QVERIFY(texts.contains("测试公司"));
        QVERIFY(texts.contains(caption));
        QVERIFY(texts.contains(window == "FormGOODS" ? "可乐" : "申城商行"));
    }

    // After a save the store and shelf windows run their assignment procedure: a new store
    // gets every shelf, a new shelf goes into every store.
    void storeShelfProcedures()
    {
        sdtest::ScriptedMessageBoxes boxes;
        exec("insert into HUOJIA (HUOJIAID, CODE) values ('H1', 'A-01')");
        TFormSTORE stores(&m_ctx);
        stores.show();
        stores.button("ToolButtonNEW")->click();
        const QString store = stores.dataSet()->text("STOREID");
        stores.dataSet()->setValue("STORENAME", "一号库");
        stores.button("ToolButtonSAVE")->click();
        QCOMPARE(count("select count(*) from STOREHUOJIA where STOREID = :S and HUOJIAID = 'H1'", {{"S", store}}), 1);

        TFormHUOJIA shelves(&m_ctx);
        shelves.show();
        QVERIFY(shelves.nameEdit()->isHidden());
        shelves.button("ToolButtonNEW")->click();
        const QString shelf = shelves.dataSet()->text("HUOJIAID");
        QCOMPARE(shelf.size(), 8);
        shelves.dataSet()->setValue("CODE", "B-02");
        shelves.button("ToolButtonSAVE")->click();
        QCOMPARE(count("select count(*) from STOREHUOJIA where HUOJIAID = :H", {{"H", shelf}}), 1);
        QVERIFY(boxes.allShown());
    }

    // The assignment window: a new row belongs to the selected store; a pending row is written
    // when the operator moves to another store, dropped when it has no shelf or the window
    // closes; "删除一行" removes at once and does nothing on an empty list.
    void assignmentWindow()
    {
        sdtest::ScriptedMessageBoxes boxes;
        exec("insert into STORE (STOREID, CODE, STORENAME) values ('01', '01', '一号库')");
        exec("insert into STORE (STOREID, CODE, STORENAME) values ('02', '02', '二号库')");
        exec("insert into HUOJIA (HUOJIAID, CODE) values ('H1', 'A-01')");
        exec("insert into HUOJIA (HUOJIAID, CODE) values ('H2', 'A-02')");
        exec("insert into STOREHUOJIA (STOREID, HUOJIAID) values ('01', 'H1')");
        TFormSTOREHUOJIA w(&m_ctx);
        w.show();
        QCOMPARE(w.windowTitle(), QString("仓库与货架号对应关系"));
        QCOMPARE(w.stores()->text("STOREID"), QString("01"));
        QCOMPARE(w.assignments()->recordCount(), 1);
        QCOMPARE(w.assignments()->text("STORENAME"), QString("一号库"));

        // Store 02 has none: delete does nothing.
        w.selectStore(1);
        QCOMPARE(w.assignments()->recordCount(), 0);
        w.findChild<QPushButton *>("BitBtnDELETE")->click();

        // A new row takes the store, the shelf from the box, and is written on the move.
        w.findChild<QPushButton *>("BitBtnADD")->click();
        QCOMPARE(w.assignments()->state(), DataSetState::Insert);
        QCOMPARE(w.assignments()->text("STOREID"), QString("02"));
        w.assignments()->setValue("HUOJIAID", "H2");
        w.selectStore(0);
        QCOMPARE(count("select count(*) from STOREHUOJIA where STOREID = '02' and HUOJIAID = 'H2'"), 1);
        QCOMPARE(w.stores()->text("STOREID"), QString("01"));

        // A row without a shelf is dropped on the move.
        w.findChild<QPushButton *>("BitBtnADD")->click();
        w.selectStore(1);
        QCOMPARE(count("select count(*) from STOREHUOJIA"), 2);
        QCOMPARE(w.assignments()->recordCount(), 1);

        // Delete removes the current row at once.
        w.findChild<QPushButton *>("BitBtnDELETE")->click();
        QCOMPARE(count("select count(*) from STOREHUOJIA where STOREID = '02'"), 0);

        // A pending row is dropped when the window closes.
        w.findChild<QPushButton *>("BitBtnADD")->click();
        w.assignments()->setValue("HUOJIAID", "H1");
        w.close();
        QCOMPARE(count("select count(*) from STOREHUOJIA where STOREID = '02'"), 0);
        QVERIFY(boxes.allShown());
    }
};

QTEST_MAIN(TstMasterWindows)
#include "tst_masterwindows.moc"
