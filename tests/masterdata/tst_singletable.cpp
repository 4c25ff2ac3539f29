// The single-table maintenance windows: toolbar states, the record cycle, the simple lists,
// Enter handling, and the category windows on the same base.
#include "support/AccountSetFixture.h"
#include "masterdata/CategoryForms.h"
#include "masterdata/SimpleLists.h"
#include "db/DataSet.h"
#include "report/Report.h"
#include "services/Global.h"
#include "support/ScriptedDialogs.h"
#include "widgets/DBEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupCombo.h"
#include "widgets/DBTreeList.h"
#include "widgets/DataSource.h"
#include "forms/ExportGrid.h"
#include "forms/RecordUsage.h"
#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace sd::masterdata;
using namespace sd::forms;
using sd::db::DataSetState;

namespace {

const QStringList kBrowseButtons{"ToolButtonNEW", "ToolButtonEDIT", "ToolButtonDELETE", "ToolButtonREFRESH",
                                 "ToolButtonPRINT", "ToolButtonEXPORT", "ToolButtonPRINTFORMAT", "ToolButtonFIND",
                                 "ToolButtonCLOSE"};

void click(TFormSingleTable &w, const char *name)
{
    QToolButton *b = w.button(QLatin1String(name));
    QVERIFY2(b, name);
    b->click();
}

} // namespace

class TstSingleTable : public QObject {
    Q_OBJECT
    std::unique_ptr<sdtest::AccountFixture> m_acc;
    sd::forms::Session m_ctx;
    QStringList m_secured;
    int m_lookupRefreshes = 0;

    sd::db::Connection *db() { return m_acc->db(); }
    int count(const QString &sql) { return db()->scalar(sql).toInt(); }

    void checkToolbar(TFormSingleTable &w, bool editing)
    {
        for (const QString &b : kBrowseButtons)
            QVERIFY2(w.button(b)->isEnabled() == !editing, qPrintable(b));
        QCOMPARE(w.button("ToolButtonSAVE")->isEnabled(), editing);
        QCOMPARE(w.button("ToolButtonCANCEL")->isEnabled(), editing);
        QCOMPARE(w.recordList()->isEnabled(), !editing);
        QCOMPARE(w.codeEdit()->isEnabled(), editing && w.codeEdit()->isVisible() && !w.codeEdit()->isAlwaysReadOnly());
    }

private slots:
    void initTestCase_data() { sdtest::addEngineRows(); }
    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        m_acc = std::make_unique<sdtest::AccountFixture>(engine);
        m_secured.clear();
        m_lookupRefreshes = 0;
        m_ctx.connection = db();
        m_ctx.userId = "0001";
        m_ctx.applySecurity = [this](QWidget *w) { m_secured << w->objectName(); };
        m_ctx.refreshLookups = [this] { ++m_lookupRefreshes; };
    }
    void cleanup() { m_acc.reset(); }

    void simpleListCycle_data()
    {
        QTest::addColumn<QString>("window");
        for (const SingleTableSettings &s : simpleListSettings())
            QTest::newRow(qPrintable(s.objectName)) << s.objectName;
    }
    void simpleListCycle()
    {
        QFETCH(QString, window);
        const SingleTableSettings &settings = *simpleListSettingsFor(window);
        sdtest::ScriptedMessageBoxes boxes;
        TFormSimpleList w(&m_ctx, settings);
        w.show();
        QApplication::setActiveWindow(&w);
        QCOMPARE(m_secured, QStringList{window});
        QCOMPARE(w.windowTitle(), settings.caption);
        QVERIFY(w.dataSet()->isOpen());
        checkToolbar(w, false);
        for (const QString &hidden : settings.hiddenButtons)
            QVERIFY(w.button(hidden)->isHidden());

        // New: key and code from GETKEYVALUE00, the operator may change the code, the key stays.
        click(w, "ToolButtonNEW");
        QCOMPARE(w.dataSet()->state(), DataSetState::Insert);
        checkToolbar(w, true);
        const QString key = w.dataSet()->text(settings.keyField);
        QCOMPARE(key.size(), 2);
        QCOMPARE(w.dataSet()->text("CODE"), key);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.codeEdit()));
        w.dataSet()->setValue("CODE", "A1");
        w.dataSet()->setValue(settings.nameField, "第一");
        click(w, "ToolButtonSAVE");
        QCOMPARE(w.dataSet()->state(), DataSetState::Browse);
        checkToolbar(w, false);
        const QString table = settings.keyTable.toUpper();
        QCOMPARE(db()->scalar("select CODE from " + table + " where " + settings.keyField + " = :K", {{"K", key}}).toString(),
                 QString("A1"));

        // Edit then cancel: nothing written.
        click(w, "ToolButtonEDIT");
        QCOMPARE(w.dataSet()->state(), DataSetState::Edit);
        w.dataSet()->setValue(settings.nameField, "改过");
        click(w, "ToolButtonCANCEL");
        QCOMPARE(w.dataSet()->text(settings.nameField), QString("第一"));

        // Save while browsing does nothing; a click saves the record unchanged.
        click(w, "ToolButtonSAVE");
        w.recordClicked();
        QCOMPARE(w.dataSet()->state(), DataSetState::Browse);

        // Delete asks; No keeps the record, Yes removes it.
        boxes.expect("如果删除, 记录不能恢复,  是否继续?", QMessageBox::No);
        click(w, "ToolButtonDELETE");
        QCOMPARE(boxes.shown.last().defaultButton, QMessageBox::No);
        QCOMPARE(count("select count(*) from " + table), 1);
        boxes.expect("如果删除, 记录不能恢复,  是否继续?", QMessageBox::Yes);
        click(w, "ToolButtonDELETE");
        QCOMPARE(count("select count(*) from " + table), 0);
        QVERIFY(w.dataSet()->isEmpty());

        // On an empty list delete asks nothing and a click does nothing.
        click(w, "ToolButtonDELETE");
        w.recordClicked();
        QVERIFY(boxes.allShown());

        // Closing refreshes the data module's lookups.
        w.close();
        QCOMPARE(m_lookupRefreshes, 1);
    }

    void failuresAreShownAndStateKept()
    {
        sdtest::ScriptedMessageBoxes boxes;
        TFormSimpleList w(&m_ctx, *simpleListSettingsFor("FormUNIT"));
        w.show();
        // The first key GETKEYVALUE00 gives is taken already: the save fails with the database's
        // message and the record stays in insert state with what was typed.
        db()->execute("insert into UNIT (UNITID, CODE, UNITNAME) values ('01', '01', '箱')");
        click(w, "ToolButtonNEW");
        QCOMPARE(w.dataSet()->text("UNITID"), QString("01"));
        w.dataSet()->setValue("UNITNAME", "件");
        // The code the window proposes is taken: said before the database is asked.
        boxes.expect("编码“01”已经存在，请换一个编码。");
        click(w, "ToolButtonSAVE");
        QCOMPARE(boxes.shown.last().icon, QMessageBox::Warning);
        QCOMPARE(w.dataSet()->state(), DataSetState::Insert);
        w.dataSet()->setValue("CODE", "02");
        boxes.expectEnding(" EDuplicateKeyError");
        click(w, "ToolButtonSAVE");
        QCOMPARE(boxes.shown.last().icon, QMessageBox::Critical);
        QCOMPARE(w.dataSet()->state(), DataSetState::Insert);
        QCOMPARE(w.dataSet()->text("UNITNAME"), QString("件"));
        click(w, "ToolButtonCANCEL");

        // A deletion the database refuses (the row went away meanwhile) shows nothing.
        click(w, "ToolButtonREFRESH");
        QCOMPARE(w.dataSet()->recordCount(), 1);
        db()->execute("delete from UNIT");
        boxes.expect("如果删除, 记录不能恢复,  是否继续?", QMessageBox::Yes);
        click(w, "ToolButtonDELETE");
        QCOMPARE(w.dataSet()->recordCount(), 1);
        QVERIFY(boxes.allShown());

        // Closing while inserting discards the record without asking.
        click(w, "ToolButtonNEW");
        w.close();
        QCOMPARE(count("select count(*) from UNIT"), 0);
    }

    // A record without a name, or with another record's code, is refused with a message naming
    // the field; the record stays in its editing state with what was typed.
    void requiredAndDuplicateChecks_data()
    {
        QTest::addColumn<QString>("window");
        for (const SingleTableSettings &s : simpleListSettings())
            QTest::newRow(qPrintable(s.objectName)) << s.objectName;
    }
    void requiredAndDuplicateChecks()
    {
        QFETCH(QString, window);
        const SingleTableSettings &settings = *simpleListSettingsFor(window);
        const QString codeLabel = QString(settings.codeLabel).remove(' ');
        const QString nameLabel = QString(settings.nameLabel).remove(' ');
        sdtest::ScriptedMessageBoxes boxes;
        TFormSimpleList w(&m_ctx, settings);
        w.show();
        const QString table = settings.keyTable.toUpper();
        db()->execute("insert into " + table + " (" + settings.keyField + ", CODE, " + settings.nameField
                      + ") values ('90', 'X1', '已有')");
        click(w, "ToolButtonREFRESH");

        click(w, "ToolButtonNEW");
        w.dataSet()->setValue("CODE", "N1");
        w.dataSet()->setValue(settings.nameField, "   ");
        boxes.expect(QString("“%1”不能为空，请输入%1。").arg(nameLabel));
        click(w, "ToolButtonSAVE");
        QCOMPARE(w.dataSet()->state(), DataSetState::Insert);
        w.dataSet()->setValue(settings.nameField, "新的");
        w.dataSet()->setValue("CODE", "");
        boxes.expect(QString("“%1”不能为空，请输入%1。").arg(codeLabel));
        click(w, "ToolButtonSAVE");
        QCOMPARE(w.dataSet()->state(), DataSetState::Insert);
        w.dataSet()->setValue("CODE", "X1");
        boxes.expect(QString("%1“X1”已经存在，请换一个%1。").arg(codeLabel));
        click(w, "ToolButtonSAVE");
        QCOMPARE(w.dataSet()->state(), DataSetState::Insert);
        QCOMPARE(count("select count(*) from " + table), 1);
        w.dataSet()->setValue("CODE", "X2");
        click(w, "ToolButtonSAVE");
        QCOMPARE(w.dataSet()->state(), DataSetState::Browse);
        QCOMPARE(count("select count(*) from " + table), 2);

        // Editing a record keeps its own code; taking the other's is refused.
        QVERIFY(w.dataSet()->locate("CODE", "X1"));
        click(w, "ToolButtonEDIT");
        w.dataSet()->setValue(settings.nameField, "改名");
        click(w, "ToolButtonSAVE");
        QCOMPARE(w.dataSet()->state(), DataSetState::Browse);
        click(w, "ToolButtonEDIT");
        w.dataSet()->setValue("CODE", "X2");
        boxes.expect(QString("%1“X2”已经存在，请换一个%1。").arg(codeLabel));
        click(w, "ToolButtonSAVE");
        QCOMPARE(w.dataSet()->state(), DataSetState::Edit);
        click(w, "ToolButtonCANCEL");
        QVERIFY(boxes.allShown());
    }

    // Rows that share a code (made before these checks, or by another program) stay a flat list:
    // no row is drawn as the child of another.
    void flatListIsNeverATree()
    {
        db()->execute("insert into UNIT (UNITID, CODE, UNITNAME) values ('01', '01', '箱')");
        db()->execute("insert into UNIT (UNITID, CODE, UNITNAME) values ('02', '01', '件')");
        db()->execute("insert into UNIT (UNITID, CODE, UNITNAME) values ('03', '02', '个')");
        TFormSimpleList w(&m_ctx, *simpleListSettingsFor("FormUNIT"));
        w.show();
        const QAbstractItemModel *m = w.recordList()->model();
        QCOMPARE(m->rowCount(), 3);
        for (int r = 0; r < 3; ++r)
            QCOMPARE(m->rowCount(m->index(r, 0)), 0);
    }

    // A record that others use is not deleted; the message says what uses it. Table of
    // (record, user) cases: the window, the rows that make the case, the record to delete and
    // what the message names (empty: nothing uses it, the delete goes ahead).
    void deleteInUseIsRefused_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("users");
        const QString unit = "insert into UNIT (UNITID, CODE, UNITNAME) values ('01', '01', '千克')";
        const QString area = "insert into AREA (LCODE, NAME, Prevno) values ('0001', '华东', '0000')";
        const QString type = "insert into GOODSTYPE (LCODE, NAME, Prevno) values ('0001', '五金', '0000')";
        QTest::newRow("unit used by goods")
            << "FormUNIT"
            << QStringList{unit, "insert into GOODS (GoodsID, CODE, NAME, UNIT) values ('G1', '0013', '螺丝', '千克')"}
            << "UNITID" << "01" << "千克" << "货品";
        QTest::newRow("unit used by nothing") << "FormUNIT" << QStringList{unit} << "UNITID" << "01" << "千克" << "";
        QTest::newRow("area used by a client")
            << "formAREA" << QStringList{area, "insert into CLIENT (CLIENTID, CODE, NAME, AREAID) values ('C1', 'C1', '甲', '0001')"}
            << "LCODE" << "0001" << "华东" << "客户";
        QTest::newRow("area used by a vendor")
            << "formAREA" << QStringList{area, "insert into VENDOR (VENDORID, CODE, NAME, AREAID) values ('V1', 'V1', '乙', '0001')"}
            << "LCODE" << "0001" << "华东" << "供应商";
        QTest::newRow("area used by a client and a vendor")
            << "formAREA"
            << QStringList{area, "insert into CLIENT (CLIENTID, CODE, NAME, AREAID) values ('C1', 'C1', '甲', '0001')",
                           "insert into VENDOR (VENDORID, CODE, NAME, AREAID) values ('V1', 'V1', '乙', '0001')"}
            << "LCODE" << "0001" << "华东" << "客户、供应商";
        QTest::newRow("area with a sub-area")
            << "formAREA" << QStringList{area, "insert into AREA (LCODE, NAME, Prevno) values ('0002', '上海', '0001')"}
            << "LCODE" << "0001" << "华东" << "下级区域";
        QTest::newRow("area used by nothing") << "formAREA" << QStringList{area} << "LCODE" << "0001" << "华东" << "";
        QTest::newRow("category used by goods")
            << "FormGoodsType"
            << QStringList{type, "insert into GOODS (GoodsID, CODE, NAME, LCODE) values ('G1', '0013', '螺丝', '0001')"}
            << "LCODE" << "0001" << "五金" << "货品";
        QTest::newRow("category with a sub-category")
            << "FormGoodsType" << QStringList{type, "insert into GOODSTYPE (LCODE, NAME, Prevno) values ('0002', '螺丝', '0001')"}
            << "LCODE" << "0001" << "五金" << "下级类别";
        QTest::newRow("department used by an employee")
            << "FormBUMEN"
            << QStringList{"insert into BUMEN (BUMENID, CODE, BUMENNAME) values ('01', '01', '仓储部')",
                           "insert into EMPLOY (EMPID, CODE, NAME, departmentid) values ('E1', 'E1', '张三', '01')"}
            << "BUMENID" << "01" << "仓储部" << "员工";
        QTest::newRow("employee type used by an employee")
            << "FormEMPTYPE"
            << QStringList{"insert into EMPTYPE (EMPTYPEID, CODE, NAME) values ('01', '01', '正式')",
                           "insert into EMPLOY (EMPID, CODE, NAME, EMPTYPEID) values ('E1', 'E1', '张三', '01')"}
            << "EMPTYPEID" << "01" << "正式" << "员工";
    }
    void deleteInUseIsRefused()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, setup);
        QFETCH(QString, keyField);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, users);
        for (const QString &sql : setup)
            db()->execute(sql);
        sdtest::ScriptedMessageBoxes boxes;
        std::unique_ptr<TFormSingleTable> w;
        if (window == "formAREA")
            w.reset(new TFormAREA(&m_ctx));
        else if (window == "FormGoodsType")
            w.reset(new TFormGoodsType(&m_ctx));
        else
            w.reset(new TFormSimpleList(&m_ctx, *simpleListSettingsFor(window)));
        w->show();
        QVERIFY(w->dataSet()->locate(keyField, key));
        const QString table = w->settings().table.isEmpty() ? w->settings().keyTable : w->settings().table;
        const QString countSql = "select count(*) from " + table + " where " + keyField + " = '" + key + "'";
        if (users.isEmpty()) {
            boxes.expect("如果删除, 记录不能恢复,  是否继续?", QMessageBox::Yes);
            w->deleteRecord();
            QCOMPARE(count(countSql), 0);
        } else {
            boxes.expect(QString("“%1”正被%2使用，不能删除。\n要删除它，请先改掉或删除使用它的记录。").arg(name, users));
            w->deleteRecord();
            QCOMPARE(boxes.shown.last().icon, QMessageBox::Warning);
            QCOMPARE(count(countSql), 1);
        }
        QVERIFY(boxes.allShown());
    }

    // Stores and shelves with stock: the same table answers for the windows that maintain them.
    void storesAndShelvesWithStock()
    {
        db()->execute("insert into STORE (STOREID, CODE, STORENAME) values ('S1', 'S1', '一号仓')");
        db()->execute("insert into HUOJIA (HUOJIAID, CODE, HUOJIANAME) values ('H1', 'H1', 'A架')");
        db()->execute("insert into HUOJIA (HUOJIAID, CODE, HUOJIANAME) values ('H2', 'H2', 'B架')");
        QCOMPARE(recordUsers(*db(), "STORE", "S1"), QStringList());
        db()->execute("insert into STOCKBALANCE (YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY) values ('202612', 'S1', 'H1', 'G1', 5)");
        db()->execute("insert into STOREHUOJIA (STOREID, HUOJIAID) values ('S1', 'H2')");
        QCOMPARE(recordUsers(*db(), "STORE", "S1"), QStringList({"库存", "仓库货架设置"}));
        QCOMPARE(recordUsers(*db(), "huojia", "H1"), QStringList({"库存"}));
        QCOMPARE(recordUsers(*db(), "HUOJIA", "H2"), QStringList({"仓库货架设置"}));
        QCOMPARE(inUseMessage("一号仓", {"库存", "仓库货架设置"}),
                 QString("“一号仓”正被库存、仓库货架设置使用，不能删除。\n要删除它，请先改掉或删除使用它的记录。"));
    }

    // Print and export follow the list's order (units by name), also for a row just added.
    void printAndExportFollowTheList()
    {
        db()->execute("insert into UNIT (UNITID, CODE, UNITNAME) values ('91', '01', 'b箱')");
        db()->execute("insert into UNIT (UNITID, CODE, UNITNAME) values ('92', '02', 'c件')");
        sdtest::ScriptedMessageBoxes boxes;
        TFormSimpleList w(&m_ctx, *simpleListSettingsFor("FormUNIT"));
        w.show();
        click(w, "ToolButtonNEW");
        w.dataSet()->setValue("CODE", "09");
        w.dataSet()->setValue("UNITNAME", "a个");
        click(w, "ToolButtonSAVE");
        QStringList shown;
        for (int r : w.displayOrder())
            shown << w.dataSet()->valueAt(r, w.dataSet()->fieldIndex("UNITNAME")).toString();
        QCOMPARE(shown, QStringList({"a个", "b箱", "c件"}));
        const QString html = QString::fromUtf8(
            htmlDocument(*w.dataSet(), w.settings().exportColumns, {}, w.displayOrder()));
        QVERIFY(html.indexOf("a个") < html.indexOf("b箱"));
        QVERIFY(html.indexOf("b箱") < html.indexOf("c件"));
        // The print runs with the same order.
        sd::report::hooks().preview = [&](const sd::report::Document &, QWidget *) {};
        sd::report::hooks().showError = [&](const QString &) {};
        click(w, "ToolButtonPRINT");
        sd::report::resetHooks();
    }

    // Typing stops at the column's size in GBK bytes (a Chinese character is two), never half a
    // character; a paste that does not fit is refused with a message naming the field.
    void editsStopAtTheColumnSize()
    {
        QStringList notices;
        sd::widgets::DataSource::setNoticeHandler([&](const QString &t) { notices << t; });
        sdtest::ScriptedMessageBoxes boxes;
        TFormSimpleList w(&m_ctx, *simpleListSettingsFor("FormUNIT"));
        w.show();
        QApplication::setActiveWindow(&w);
        click(w, "ToolButtonNEW");
        auto *name = w.nameEdit(); // UNITNAME: 20 bytes
        QCOMPARE(name->byteLimit(), 20);
        name->setFocus();
        QVERIFY(name->hasFocus());
        // Typing: one character at a time, as the keyboard (and an input method) gives them.
        auto type = [name](const QString &text) {
            for (const QChar c : text)
                name->insert(QString(c));
        };
        type("华东地区华东地区华东地区华东地区华东");
        QCOMPARE(name->text(), QString("华东地区华东地区华东"));
        name->clear();
        type("A华东地区华东地区华东");
        QCOMPARE(name->text(), QString("A华东地区华东地区华")); // 19 bytes: the next character would be cut in half
        type("BC");
        QCOMPARE(name->text(), QString("A华东地区华东地区华B"));
        QVERIFY(notices.isEmpty());
        name->clear();
        // A paste inserts the clipboard's text at once: 33 characters, as the area name met.
        name->insert(QString(33, QChar(0x533a)));
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices[0], QString("“名称”最多能输入20个字节（一个汉字占两个字节），粘贴的文字太长，没有粘贴。"));
        QVERIFY(name->text().isEmpty());
        name->insert("短名");
        QCOMPARE(name->text(), QString("短名"));
        click(w, "ToolButtonSAVE");
        QCOMPARE(db()->scalar("select UNITNAME from UNIT").toString(), QString("短名"));
        sd::widgets::DataSource::setNoticeHandler({});
    }

    void tableThatCannotOpen()
    {
        sdtest::ScriptedMessageBoxes boxes;
        SingleTableSettings settings = *simpleListSettingsFor("FormBUMEN");
        db()->execute("drop table BUMEN");
        TFormSimpleList w(&m_ctx, settings);
        boxes.expectEnding(" ESqlSyntaxError");
        w.show();
        QVERIFY(!w.dataSet()->isOpen());
        boxes.expect("单据数据资料表还没打开,不能新增单据记录！");
        boxes.expect("单据数据资料表还没打开,不能修改单据记录！");
        boxes.expect("单据数据资料表还没打开,不能删除单据记录！");
        w.newRecord();
        w.editRecord();
        w.deleteRecord();
        QCOMPARE(boxes.shown.last().icon, QMessageBox::Warning);
        QVERIFY(boxes.allShown());
    }

    // The print buttons hand the list to the report engine with the window's template.
    void printingGoesToTheReportEngine()
    {
        QStringList errors;
        int previews = 0;
        sd::report::hooks().showError = [&](const QString &t) { errors << t; };
        sd::report::hooks().preview = [&](const sd::report::Document &, QWidget *) { ++previews; };
        TFormSimpleList w(&m_ctx, *simpleListSettingsFor("FormUNIT"));
        w.show();
        click(w, "ToolButtonPRINT");
        sd::report::resetHooks();
        // Either the shipped template printed, or the engine said which file it could not find.
        QVERIFY2(previews == 1 || (errors.size() == 1 && errors[0].contains("Frmunit.rtm", Qt::CaseInsensitive)),
                 qPrintable(errors.join('|')));
    }

    void enterMovesOn()
    {
        sdtest::ScriptedMessageBoxes boxes;
        TFormSimpleList w(&m_ctx, *simpleListSettingsFor("FormUNIT"));
        w.show();
        QApplication::setActiveWindow(&w);
        click(w, "ToolButtonNEW");
        w.nameEdit()->setFocus();
        w.nameEdit()->insert("盒");
        QTest::keyClick(w.nameEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.remarkEdit()));
        QCOMPARE(w.dataSet()->text("UNITNAME"), QString("盒")); // written, no character added
        click(w, "ToolButtonCANCEL");

        // In a data grid Enter moves one column right; in the last column it acts as Tab.
        TFormRoot root(&m_ctx);
        sd::db::DataSet rows;
        rows.loadRows({"A", "B"}, {{"1", "2"}, {"3", "4"}});
        sd::widgets::DataSource src(&rows);
        auto *grid = new sd::widgets::DBGrid(&src, &root);
        grid->setReadOnly(true);
        root.show();
        QApplication::setActiveWindow(&root);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex().column(), 1);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(grid->currentIndex().column(), 0);
    }

    void categoryWindows_data()
    {
        QTest::addColumn<bool>("area");
        QTest::newRow("goods categories") << false;
        QTest::newRow("areas") << true;
    }
    void categoryWindows()
    {
        QFETCH(bool, area);
        const QString table = area ? "AREA" : "GOODSTYPE";
        sdtest::ScriptedMessageBoxes boxes;
        std::unique_ptr<TFormGoodsType> w(area ? new TFormAREA(&m_ctx) : new TFormGoodsType(&m_ctx));
        w->show();
        QCOMPARE(w->objectName(), area ? QString("formAREA") : QString("FormGoodsType"));
        QVERIFY(w->button("ToolButtonPRINT")->isHidden());
        QVERIFY(w->remarkEdit()->isHidden());
        QVERIFY(!w->parentLookup()->isEnabled());

        // Three nodes: 0001, 0002 under 0001, 0003 under 0002.
        for (int i = 1; i <= 3; ++i) {
            w->newRecord();
            QCOMPARE(w->dataSet()->text("LCODE"), QString("000%1").arg(i));
            QCOMPARE(w->dataSet()->text("Prevno"), QString("0000"));
            QVERIFY(w->parentLookup()->isEnabled());
            QVERIFY(!w->codeEdit()->isEnabled());
            w->dataSet()->setValue("NAME", QString("节点%1").arg(i));
            if (i > 1)
                w->dataSet()->setValue("Prevno", QString("000%1").arg(i - 1));
            w->saveRecord();
            QCOMPARE(w->dataSet()->state(), DataSetState::Browse);
            QCOMPARE(w->parentList()->recordCount(), i); // the new node can be a parent at once
        }
        QCOMPARE(w->recordList()->model()->rowCount(), 1); // one top-level node

        // A node's own descendant (or itself) is refused as its parent.
        QVERIFY(w->dataSet()->locate("LCODE", "0001"));
        w->editRecord();
        w->dataSet()->setValue("Prevno", "0003");
        boxes.expect("上级不能是本身或其下级！请重新输入上级编号!");
        w->saveRecord();
        QCOMPARE(w->dataSet()->state(), DataSetState::Edit);
        w->cancelRecord();
        QCOMPARE(db()->scalar("select Prevno from " + table + " where LCODE = '0001'").toString(), QString("0000"));

        // The tree maintenance writes path codes and closure rows.
        boxes.expect("树型结构维护成功");
        w->maintenanceButton()->click();
        QCOMPARE(db()->scalar("select GOODSNOJS from " + table + " where LCODE = '0003'").toString(),
                 QString("000100020003"));
        QCOMPARE(count("select count(*) from " + table + "TREE where indirect_no = '0001'"), 3);
        QVERIFY(boxes.allShown());
    }
};

QTEST_MAIN(TstSingleTable)
#include "tst_singletable.moc"
