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
#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace sd::masterdata;
using namespace sd::forms;
using sd::db::DataSetState;

namespace {

// The buttons that must be enabled while browsing and disabled while a record is inserted or
// edited; checkToolbar tests each of them against the opposite of the save and cancel buttons.
const QStringList kBrowseButtons{"ToolButtonNEW", "ToolButtonEDIT", "ToolButtonDELETE", "ToolButtonREFRESH",
                                 "ToolButtonPRINT", "ToolButtonEXPORT", "ToolButtonPRINTFORMAT", "ToolButtonFIND",
                                 "ToolButtonCLOSE"};

// Finds a toolbar button by object name and clicks it; if the button is missing, QVERIFY2 records
// a failure that names it and returns from this helper before any click.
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
    // The session handed to every window; init fills it with the fixture's connection and two
    // callbacks that only record what the windows ask for.
    sd::forms::Session m_ctx;
    // Object names of the widgets passed to applySecurity, in call order.
    QStringList m_secured;
    // How many times a window asked the session to refresh its lookups.
    int m_lookupRefreshes = 0;

    sd::db::Connection *db() { return m_acc->db(); }
    // Runs a query expected to give one numeric cell, such as a count(*), and converts it with
    // toInt.
    int count(const QString &sql) { return db()->scalar(sql).toInt(); }

    // Browse buttons and the record list are enabled exactly when save and cancel are disabled.
    // The code edit must be enabled only when editing, visible and not permanently read-only, so a
    // window whose code edit is always read-only keeps it disabled even in insert state.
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
    // Every test function runs once per engine row the fixture adds; init reads the current row
    // with QFETCH_GLOBAL.
    void initTestCase_data() { sdtest::addEngineRows(); }
    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        // A new account set for each test function and data row, so a list table starts empty; the
        // counts of 1 and then 0 in simpleListCycle rely on that.
        m_acc = std::make_unique<sdtest::AccountFixture>(engine);
        // The members outlive each test function, so the recorders are cleared here.
        m_secured.clear();
        m_lookupRefreshes = 0;
        m_ctx.connection = db();
        m_ctx.userId = "0001";
        // Security is not applied for real; the lambda records the asking widget's name so the
        // test can check which window asked and how often.
        m_ctx.applySecurity = [this](QWidget *w) { m_secured << w->objectName(); };
        m_ctx.refreshLookups = [this] { ++m_lookupRefreshes; };
    }
    void cleanup() { m_acc.reset(); }

    void simpleListCycle_data()
    {
        QTest::addColumn<QString>("window");
        // One data row per configured simple list, named after its window's object name, so the
        // whole cycle runs on each list.
        for (const SingleTableSettings &s : simpleListSettings())
            QTest::newRow(qPrintable(s.objectName)) << s.objectName;
    }
    void simpleListCycle()
    {
        QFETCH(QString, window);
        // Dereferenced without a check, because the row names come from simpleListSettings and the
        // lookup uses the same names.
        const SingleTableSettings &settings = *simpleListSettingsFor(window);
        sdtest::ScriptedMessageBoxes boxes;
        TFormSimpleList w(&m_ctx, settings);
        w.show();
        // The window is made active so that QApplication::focusWidget reports the code edit after
        // NEW.
        QApplication::setActiveWindow(&w);
        // Showing the window made exactly one security call, with the window's own object name.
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
        // The key field and CODE start out equal; only CODE is changed afterwards, so the later
        // lookup by key still finds the row.
        const QString key = w.dataSet()->text(settings.keyField);
        QCOMPARE(key.size(), 2);
        QCOMPARE(w.dataSet()->text("CODE"), key);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.codeEdit()));
        w.dataSet()->setValue("CODE", "A1");
        w.dataSet()->setValue(settings.nameField, "第一");
        click(w, "ToolButtonSAVE");
        QCOMPARE(w.dataSet()->state(), DataSetState::Browse);
        checkToolbar(w, false);
        // The settings may name the table in any case; it is uppercased before it is spliced into
        // the SQL, while the key is passed as the bound parameter :K.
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
        // No message box is scripted for these two calls, and the record must still be in Browse
        // after both.
        w.recordClicked();
        QCOMPARE(w.dataSet()->state(), DataSetState::Browse);

        // Delete asks; No keeps the record, Yes removes it.
        boxes.expect("如果删除, 记录不能恢复,  是否继续?", QMessageBox::No);
        click(w, "ToolButtonDELETE");
        // The confirmation defaults to No, so a plain Enter on the box keeps the record.
        QCOMPARE(boxes.shown.last().defaultButton, QMessageBox::No);
        QCOMPARE(count("select count(*) from " + table), 1);
        boxes.expect("如果删除, 记录不能恢复,  是否继续?", QMessageBox::Yes);
        click(w, "ToolButtonDELETE");
        QCOMPARE(count("select count(*) from " + table), 0);
        // Once the last row is removed the data set is empty, and the next delete must not ask.
        QVERIFY(w.dataSet()->isEmpty());

        // On an empty list delete asks nothing and a click does nothing.
        click(w, "ToolButtonDELETE");
        w.recordClicked();
        // Every box scripted so far must have been shown; nothing was scripted for the delete on
        // the empty list.
        QVERIFY(boxes.allShown());

        // Closing refreshes the data module's lookups.
        w.close();
        // Closing the window called the refreshLookups callback once; the lambda set up in init
        // counts the calls.
        QCOMPARE(m_lookupRefreshes, 1);
    }

    void failuresAreShownAndStateKept()
    {
        sdtest::ScriptedMessageBoxes boxes;
        // UNIT keeps its key in UNITID and its name in UNITNAME, the fields the checks below read.
        TFormSimpleList w(&m_ctx, *simpleListSettingsFor("FormUNIT"));
        w.show();
        // The first key GETKEYVALUE00 gives is taken already: the save fails with the database's
        // message and the record stays in insert state with what was typed.
        db()->execute("insert into UNIT (UNITID, CODE, UNITNAME) values ('01', '01', '箱')");
        click(w, "ToolButtonNEW");
        QCOMPARE(w.dataSet()->text("UNITID"), QString("01"));
        w.dataSet()->setValue("UNITNAME", "件");
        // expectEnding matches only the end of the text, so the database's wording before the
        // error class name may differ from engine to engine.
        boxes.expectEnding(" EDuplicateKeyError");
        click(w, "ToolButtonSAVE");
        // A database error is shown with the Critical icon, unlike the Warning of the refusals in
        // tableThatCannotOpen.
        QCOMPARE(boxes.shown.last().icon, QMessageBox::Critical);
        QCOMPARE(w.dataSet()->state(), DataSetState::Insert);
        QCOMPARE(w.dataSet()->text("UNITNAME"), QString("件"));
        // Cancel drops the failed insert, so REFRESH below finds only the row inserted by SQL.
        click(w, "ToolButtonCANCEL");

        // A deletion the database refuses (the row went away meanwhile) shows nothing.
        click(w, "ToolButtonREFRESH");
        QCOMPARE(w.dataSet()->recordCount(), 1);
        // The row is deleted behind the window's back, so the data set still holds a row the
        // database no longer has.
        db()->execute("delete from UNIT");
        boxes.expect("如果删除, 记录不能恢复,  是否继续?", QMessageBox::Yes);
        click(w, "ToolButtonDELETE");
        // After the confirmation the refused deletion leaves the row in the data set and shows no
        // error box.
        QCOMPARE(w.dataSet()->recordCount(), 1);
        QVERIFY(boxes.allShown());

        // Closing while inserting discards the record without asking.
        click(w, "ToolButtonNEW");
        // The '01' row was already removed by SQL, so after the close discards the new record
        // without asking, the table must be empty.
        w.close();
        QCOMPARE(count("select count(*) from UNIT"), 0);
    }

    void tableThatCannotOpen()
    {
        sdtest::ScriptedMessageBoxes boxes;
        // The settings are copied before the table is dropped.
        SingleTableSettings settings = *simpleListSettingsFor("FormBUMEN");
        // With the table gone, the window's open query fails.
        db()->execute("drop table BUMEN");
        TFormSimpleList w(&m_ctx, settings);
        // The error box is scripted before show and after construction, because the window opens
        // its data set when it is shown.
        boxes.expectEnding(" ESqlSyntaxError");
        w.show();
        QVERIFY(!w.dataSet()->isOpen());
        boxes.expect("单据数据资料表还没打开,不能新增单据记录！");
        boxes.expect("单据数据资料表还没打开,不能修改单据记录！");
        boxes.expect("单据数据资料表还没打开,不能删除单据记录！");
        // Each action checks the closed data set first and warns; the calls run in the order new,
        // edit, delete, the same order as the scripted texts.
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
        // The hooks capture local variables by reference, so the error box and the preview are
        // counted here instead of being shown.
        sd::report::hooks().showError = [&](const QString &t) { errors << t; };
        sd::report::hooks().preview = [&](const sd::report::Document &, QWidget *) { ++previews; };
        TFormSimpleList w(&m_ctx, *simpleListSettingsFor("FormUNIT"));
        w.show();
        click(w, "ToolButtonPRINT");
        // The hooks are reset before the checks, so a failed check cannot leave them pointing at
        // this function's locals.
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
        // The text is typed into the edit widget and does not go through the data set, so the
        // Return key has to write it into UNITNAME.
        w.nameEdit()->setFocus();
        w.nameEdit()->insert("盒");
        // Return commits the edit and moves focus to the remark edit; the check after it shows
        // that no newline was added to the text.
        QTest::keyClick(w.nameEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.remarkEdit()));
        QCOMPARE(w.dataSet()->text("UNITNAME"), QString("盒")); // written, no character added
        click(w, "ToolButtonCANCEL");

        // In a data grid Enter moves one column right; in the last column it acts as Tab.
        TFormRoot root(&m_ctx);
        sd::db::DataSet rows;
        // Two columns and two rows: Enter at (0,0) goes to (0,1), and Enter in the last column
        // goes on to (1,0).
        rows.loadRows({"A", "B"}, {{"1", "2"}, {"3", "4"}});
        sd::widgets::DataSource src(&rows);
        auto *grid = new sd::widgets::DBGrid(&src, &root);
        grid->setReadOnly(true);
        root.show();
        QApplication::setActiveWindow(&root);
        grid->setFocus();
        // The cursor starts in the first cell.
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
        // TFormAREA is held through a TFormGoodsType pointer, so both data rows go through the
        // same checks on the same base.
        std::unique_ptr<TFormGoodsType> w(area ? new TFormAREA(&m_ctx) : new TFormGoodsType(&m_ctx));
        w->show();
        // The two object names differ in case: "formAREA" against "FormGoodsType".
        QCOMPARE(w->objectName(), area ? QString("formAREA") : QString("FormGoodsType"));
        QVERIFY(w->button("ToolButtonPRINT")->isHidden());
        QVERIFY(w->remarkEdit()->isHidden());
        // The parent lookup is disabled while browsing and enabled while inserting, as the loop
        // checks.
        QVERIFY(!w->parentLookup()->isEnabled());

        // Three nodes: 0001, 0002 under 0001, 0003 under 0002.
        for (int i = 1; i <= 3; ++i) {
            w->newRecord();
            QCOMPARE(w->dataSet()->text("LCODE"), QString("000%1").arg(i));
            QCOMPARE(w->dataSet()->text("Prevno"), QString("0000"));
            QVERIFY(w->parentLookup()->isEnabled());
            // Unlike the simple lists, the code edit stays disabled during insert, so the
            // handed-out LCODE cannot be changed.
            QVERIFY(!w->codeEdit()->isEnabled());
            w->dataSet()->setValue("NAME", QString("节点%1").arg(i));
            if (i > 1)
                w->dataSet()->setValue("Prevno", QString("000%1").arg(i - 1));
            w->saveRecord();
            QCOMPARE(w->dataSet()->state(), DataSetState::Browse);
            QCOMPARE(w->parentList()->recordCount(), i); // the new node can be a parent at once
        }
        // Only 0001 keeps Prevno 0000, so the tree shows one root row.
        QCOMPARE(w->recordList()->model()->rowCount(), 1); // one top-level node

        // A node's own descendant (or itself) is refused as its parent.
        QVERIFY(w->dataSet()->locate("LCODE", "0001"));
        w->editRecord();
        w->dataSet()->setValue("Prevno", "0003");
        boxes.expect("上级不能是本身或其下级！请重新输入上级编号!");
        w->saveRecord();
        // The refused save keeps the record in Edit, so the parent can be corrected.
        QCOMPARE(w->dataSet()->state(), DataSetState::Edit);
        w->cancelRecord();
        // After cancel, the database still holds 0001 as a top-level node.
        QCOMPARE(db()->scalar("select Prevno from " + table + " where LCODE = '0001'").toString(), QString("0000"));

        // The tree maintenance writes path codes and closure rows.
        boxes.expect("树型结构维护成功");
        w->maintenanceButton()->click();
        // The path code joins the LCODEs from the root down: 0001, then 0002, then 0003.
        QCOMPARE(db()->scalar("select GOODSNOJS from " + table + " where LCODE = '0003'").toString(),
                 QString("000100020003"));
        // The number of rows that name 0001 as indirect_no equals the three nodes of the chain.
        QCOMPARE(count("select count(*) from " + table + "TREE where indirect_no = '0001'"), 3);
        QVERIFY(boxes.allShown());
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot once for each engine row from
// initTestCase_data.
QTEST_MAIN(TstSingleTable)
#include "tst_singletable.moc"
