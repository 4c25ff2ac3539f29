// The inbound bill window and the pick and search dialogs, driven as the operator drives them.
#include "app/DmData.h"
#include "bills/FormDoubleTable.h"
#include "forms/Session.h"
#include "forms/WindowRegistry.h"
#include "bills/GoodsColumn.h"
#include "bills/PickDialogs.h"
#include "BillTestAccount.h"
#include "schema/AccountFixture.h"
#include "report/Report.h"
#include "report/Render.h"
#include "services/Global.h"
#include "support/ScriptedDialogs.h"
#include "widgets/DBGrid.h"
#include "widgets/DBPickBox.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace sd;
// Registers BillSearch with QMetaType so that QTest::addColumn and QFETCH in the searchTexts table
// can carry it inside a QVariant.
Q_DECLARE_METATYPE(sd::bills::BillSearch)
using sd::db::DataSet;

namespace {

// Types text the way an input method delivers it, one character a key event.
void typeText(QWidget *w, const QString &text)
{
    // Each character goes out as its own press and release with key code 0, so the receiver sees
    // only event text. The target is looked up again for every event because the first character
    // may open an editor that takes focus, and the rest must go to that editor rather than to w.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : w, &release);
    }
}

// findChild searches all descendants by objectName. The callers call trigger or isEnabled on the
// result without a check, so the names must match the ones the window gives its actions.
QAction *action(QWidget *w, const char *name)
{
    return w->findChild<QAction *>(QLatin1String(name));
}

} // namespace

// Qt Test runs each private slot as a test with init before it and cleanup after it. The rows from
// initTestCase_data make every test run once per engine row.
class TstBillWindow : public QObject {
    Q_OBJECT
    services::TGlobal m_global;
    // Rebuilt in init for every test, so no rows written by one test reach the next.
    std::unique_ptr<sdtest::Account> m_acc;
    // Built from m_acc, so cleanup resets it before the account.
    std::unique_ptr<app::TDmData> m_dm;

    // Valid only between init and cleanup, while m_acc exists.
    db::Connection &db() { return m_acc->db(); }
    // The window is returned in a unique_ptr. WA_DeleteOnClose is turned off so that close(), as
    // in closingDiscards, does not delete the widget while the pointer still owns it.
    std::unique_ptr<bills::TFormDoubleTable> openWindow()
    {
        auto w = std::make_unique<bills::TFormDoubleTable>(bills::InboundBillSettings(), &m_dm->session);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }

private slots:
    // Global data rows: each test, together with init, runs once for every row, and init reads the
    // row's "engine" column.
    void initTestCase_data() { sdtest::addEngineRows(); }
    void initTestCase()
    {
        services::Global = &m_global;
        // Any error that the report code would show to the user instead records a failure with
        // that text.
        report::hooks().showError = [](const QString &text) { QFAIL(qPrintable(text)); };
    }
    void cleanupTestCase()
    {
        // Clears both process-wide hooks so that neither outlives the objects of this test case.
        services::Global = nullptr;
        bills::SetModalDriver({});
    }
    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        // A fresh account on the engine of the current row. The tests below rely on what the next
        // line adds: goods G1 and G2 with codes 1001 and 1002, store 01 and shelf H1 with code
        // A-01.
        m_acc = std::make_unique<sdtest::Account>(engine);
        sdtest::addMainStoreAndGoods(*m_acc);
        // The data module of the program, connected as after a login.
        m_dm = sdtest::loggedInDataModule(*m_acc, QStringLiteral("202401"));
        forms::Session &s = m_dm->session;
        s.addressPhone = QStringLiteral("上海 021-1234");
    }
    void cleanup()
    {
        // Cleared before the data module goes, so a driver from one test never answers dialogs in
        // the next.
        bills::SetModalDriver({});
        m_dm.reset();
        m_acc.reset();
    }

    // With no bill in the period, edit, tally and untally warn; new works.
    void emptyPeriodWarnings()
    {
        // Each expect queues a message text, and allShown checks that every queued box did appear.
        // Each expect is placed before the action that shows that box.
        sdtest::ScriptedMessageBoxes boxes;
        auto w = openWindow();
        // The same object name is checked again when the window is opened through the registry in
        // openBillFromReport.
        QCOMPARE(w->objectName(), QString("FormQTRKBILL"));
        boxes.expect("没有单据可以修改");
        action(w.get(), "ActionEdit")->trigger();
        boxes.expect("没有单据可以记帐");
        action(w.get(), "ActionAccount")->trigger();
        boxes.expect("没有单据可以取消记帐");
        action(w.get(), "ActionAccountCANCEL")->trigger();
        action(w.get(), "ActionNew")->trigger();
        // After New, Post is enabled, while New is disabled on both the tool button and its
        // action; the action follows the button.
        QVERIFY(w->DBOperation1->isEditing());
        QVERIFY(w->findChild<QToolButton *>("ToolButtonPOST")->isEnabled());
        QVERIFY(!w->findChild<QToolButton *>("ToolButtonNEW")->isEnabled());
        QVERIFY(!action(w.get(), "ActionNew")->isEnabled());
        QVERIFY(boxes.allShown());
    }

    // A button the rights hid stays out of reach: its shortcut does nothing either.
    void rightsHideButtonsAndShortcuts()
    {
        sdtest::ScriptedMessageBoxes boxes;
        auto w = openWindow();
        // Hiding the button alone is not enough. UpdateControlStates recomputes the action from
        // the button, and only then is the Ctrl+N shortcut dead.
        w->findChild<QToolButton *>("ToolButtonNEW")->setVisible(false); // as the rights do
        w->DBOperation1->UpdateControlStates();
        QVERIFY(!action(w.get(), "ActionNew")->isEnabled());
        w->wwDBGrid1->setFocus();
        QTest::keyClick(w->wwDBGrid1, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(!w->DBOperation1->isEditing());
        // Hiding one button leaves the others' actions untouched.
        QVERIFY(action(w.get(), "ActionSearch")->isEnabled());
    }

    // A bill typed in the grid: goods by code, then the shelf from the store-and-shelf dialog;
    // amount to the even cent; saved and tallied.
    void enterSaveTally()
    {
        sdtest::ScriptedMessageBoxes boxes;
        auto w = openWindow();
        for (widgets::DBPickBox *b : w->headerPickBoxes)
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        action(w.get(), "ActionNew")->trigger();
        for (widgets::DBPickBox *b : w->headerPickBoxes) // the header's picks follow its editing
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        widgets::DBGrid *grid = w->wwDBGrid1;
        // Columns are found by field name, so reordering the grid does not break the test.
        const int goodsCol = grid->tableModel()->columnOf("GOODSID");
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, goodsCol));
        // F2 opens the lookup editor in the goods cell. The editor is found by its object name.
        QTest::keyClick(grid, Qt::Key_F2);
        QLineEdit *editor = grid->findChild<QLineEdit *>("wwDBLookupCombo1");
        QVERIFY(editor);
        QTest::keyClicks(editor, "1001");
        // The commit resolves the typed code 1001 to goods G1 and fills the name and the goods'
        // default store into the line.
        bills::commitGoodsEditor(grid);
        QCOMPARE(w->qryDetail.text("GOODSID"), QString("G1"));
        QCOMPARE(w->qryDetail.text("GOODSNAME"), QString("螺丝"));
        QCOMPARE(w->qryDetail.text("STOREID"), QString("01")); // the goods' default store

        // While a driver is set, each modal dialog is handed to it in place of the user, and its
        // return value is the dialog's result. Any dialog but the store-and-shelf one is rejected
        // here.
        bills::SetModalDriver([](QDialog &d) {
            if (d.objectName() != QLatin1String("DLGFormSTOREHUOJIA"))
                return int(QDialog::Rejected);
            return int(QDialog::Accepted); // the first store's first shelf
        });
        // Writes the chosen shelf's id and code into the current detail line.
        w->pickStoreForLine();
        QCOMPARE(w->qryDetail.text("HUOJIAID"), QString("H1"));
        QCOMPARE(w->qryDetail.text("HUOJIACODE"), QString("A-01"));
        w->qryDetail.setValue("QUANTITY", 3);
        w->qryDetail.setValue("PRICE", 0.125);
        // 3 × 0.125 = 0.375, which rounds to 0.38. keyboardOnly shows 5 × 0.125 = 0.625 rounding
        // to 0.62, so a half cent goes to the even digit.
        QCOMPARE(w->qryDetail.value("AMT").toDouble(), 0.38);

        // Screenshots are taken only when the variable names a folder, with one file name per
        // engine.
        if (qEnvironmentVariableIsSet("STOCKDESK_SHOTS"))
            w->grab().save(QDir(qEnvironmentVariable("STOCKDESK_SHOTS"))
                               .filePath(m_dm->cntRemote.isPostgres() ? "billwindow-postgresql.png" : "billwindow-sqlite.png"));
        // After Post the save flag is clear and the header picks are disabled again, as they were
        // before New.
        action(w.get(), "ActionPost")->trigger();
        QVERIFY(!w->DBOperation1->NeedSaveFlag);
        for (widgets::DBPickBox *b : w->headerPickBoxes)
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        // The AMT footer sums the column; the GOODSNAME footer carries the label.
        QCOMPARE(grid->footerText("AMT"), QString("0.38"));
        QCOMPARE(grid->footerText("GOODSNAME"), QString("      合     计"));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM STOREQTRKD").toInt(), 1);

        boxes.expect("本次记帐成功");
        action(w.get(), "ActionAccount")->trigger();
        QCOMPARE(w->fcLabel4->text(), QString("已记帐"));
        // Tallying a bill twice only warns and leaves it as it is.
        boxes.expect("此单据已经记帐，不能重复记帐");
        action(w.get(), "ActionAccount")->trigger();
        QVERIFY(boxes.allShown());
    }

    // The keyboard alone: Ctrl+N, the goods searched by name in its cell, Enter from cell to
    // cell, F4 for the shelf, quantity and price, Enter past the last column for a new line,
    // Ctrl+S, Ctrl+J.
    void keyboardOnly()
    {
        sdtest::ScriptedMessageBoxes boxes;
        auto w = openWindow();
        QApplication::setActiveWindow(w.get());
        // Shortcuts and the completer popup need an active window; qWaitForWindowActive returns
        // false if activation does not come in time.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->wwDBGrid1->setFocus();
        // The key goes to whatever has focus, as a user's would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(w->DBOperation1->isEditing());
        widgets::DBGrid *grid = w->wwDBGrid1;
        QCOMPARE(grid->currentField().toUpper(), QString("GOODSID"));

        // Typing a part of the name offers the goods; Down and Enter choose it.
        typeText(grid, QStringLiteral("螺母"));
        auto *editor = grid->findChild<QLineEdit *>("wwDBLookupCombo1");
        QVERIFY(editor);
        QAbstractItemView *popup = editor->completer()->popup();
        // The popup appears asynchronously, so QTRY polls until it is visible or the timeout
        // passes.
        QTRY_VERIFY(popup->isVisible());
        // Exactly one goods name contains the typed text.
        QCOMPARE(popup->model()->rowCount(), 1);
        QTest::keyClick(popup, Qt::Key_Return); // the only goods offered, and on to the next cell
        QTRY_COMPARE(w->qryDetail.text("GOODSID"), QString("G2"));
        QCOMPARE(w->qryDetail.text("STORENAME"), QString("主仓库"));
        // Choosing the goods moves the cursor on to the next cell, GOODSNAME.
        QTRY_COMPARE(grid->currentField().toUpper(), QString("GOODSNAME"));

        // Back to the shelf column: F4 opens the store-and-shelf pick.
        bills::SetModalDriver([](QDialog &d) {
            return d.objectName() == QLatin1String("DLGFormSTOREHUOJIA") ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        // F4 opens the pick only on the shelf column, so the cursor is moved there first.
        grid->setCurrentField("HUOJIACODE");
        QTest::keyClick(grid, Qt::Key_F4);
        QCOMPARE(w->qryDetail.text("HUOJIAID"), QString("H1"));

        grid->setCurrentField("QUANTITY");
        typeText(grid, "5");
        // Return commits the quantity and moves to PRICE.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(grid->currentField().toUpper(), QString("PRICE"));
        typeText(grid, "0.125");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w->qryDetail.value("QUANTITY").toDouble(), 5.0);
        QCOMPARE(w->qryDetail.value("PRICE").toDouble(), 0.125);
        QCOMPARE(w->qryDetail.value("AMT").toDouble(), 0.62);
        // Return walks AMT and then MEMO. Past MEMO it appends a new line and goes back to its
        // GOODSID.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // AMT
        QCOMPARE(grid->currentField().toUpper(), QString("MEMO"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // past the last column
        QCOMPARE(w->qryDetail.recordCount(), 2);
        QCOMPARE(grid->currentField().toUpper(), QString("GOODSID"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!w->DBOperation1->NeedSaveFlag);
        // The second line, appended by Return and never filled, is not saved.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM STOREQTRKD").toInt(), 1); // the empty line dropped
        boxes.expect("本次记帐成功");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_J, Qt::ControlModifier);
        // FLAGPOST is read straight from the table to prove that Ctrl+J tallied the bill.
        QCOMPARE(db().scalar("SELECT FLAGPOST FROM STOREQTRKM").toInt(), 1);
        QVERIFY(boxes.allShown());
    }

    // The same code scanned three times gives one line of quantity 3; a code of no goods gives a
    // line that the save drops.
    void barcodeScanning()
    {
        sdtest::ScriptedMessageBoxes boxes;
        auto w = openWindow();
        action(w.get(), "ActionNew")->trigger();
        // The scan field is enabled once a bill is being edited.
        QVERIFY(w->Edit1->isEnabled());
        for (int i = 0; i < 3; ++i) {
            w->Edit1->setFocus();
            QTest::keyClicks(w->Edit1, "1002");
            // Each Return takes the scanned code. A repeated code raises the quantity of the
            // existing line instead of adding a line.
            QTest::keyClick(w->Edit1, Qt::Key_Return);
        }
        QTest::keyClicks(w->Edit1, "nothing");
        QTest::keyClick(w->Edit1, Qt::Key_Return);
        // The field is emptied even for a code that matches no goods.
        QVERIFY(w->Edit1->text().isEmpty());
        int found = 0;
        for (int r = 0; r < w->qryDetail.recordCount(); ++r)
            if (w->qryDetail.valueAt(r, w->qryDetail.fieldIndex("GOODSID")).toString() == "G2") {
                ++found;
                QCOMPARE(w->qryDetail.valueAt(r, w->qryDetail.fieldIndex("QUANTITY")).toDouble(), 3.0);
                QCOMPARE(w->qryDetail.valueAt(r, w->qryDetail.fieldIndex("STOREID")).toString(), QString("01"));
            }
        // Exactly one G2 line exists; it has all three scans and the goods' default store.
        QCOMPARE(found, 1);
    }

    // Printing: the bill's lines and blank lines to fill the page, through the template, to PDF.
    void printToPdf()
    {
        sdtest::ScriptedMessageBoxes boxes;
        QList<sdtest::BillLine> lines;
        for (int i = 0; i < 3; ++i)
            lines << sdtest::line("G1", "01", "H1", i + 1, 2.5);
        m_acc->makeBill("QR", lines);
        // With PrintCount at 10, the print lines are the 3 bill lines plus 7 blank lines, which
        // gives the 10 records checked below.
        db().execute("UPDATE ACCINFO SET PrintCount = 10");
        auto w = openWindow();
        QTemporaryDir dir;
        const QString pdf = dir.filePath("bill.pdf");
        // The preview hook is replaced so that printing exports to the PDF path and opens no
        // window.
        report::hooks().preview = [pdf](const report::Document &doc, QWidget *) {
            QString error;
            QVERIFY2(report::exportPdf(doc, pdf, &error), qPrintable(error));
        };
        action(w.get(), "ActionPrint")->trigger();
        // Reset at once so that later tests get no PDF export.
        report::hooks().preview = {};
        // A size over 1000 bytes is taken as evidence that the pages were rendered.
        QVERIFY(QFileInfo(pdf).size() > 1000);
        QCOMPARE(w->DBOperation1->PrintLines()->recordCount(), 10);
        QVERIFY(boxes.allShown());
    }

    // The search: nothing ticked lists every bill of the type; a paper number with a quote is
    // found as typed.
    void searchBills()
    {
        sdtest::ScriptedMessageBoxes boxes;
        // Bill a lies in period 202312 and b in the logged-in period. The window opens on that
        // period, so only b is listed at first.
        const QString a = m_acc->makeBill("QR", {sdtest::line("G1", "01", "H1", 1)}, "202312", "2023-12-01");
        const QString b = m_acc->makeBill("QR", {sdtest::line("G1", "01", "H1", 1)});
        // The doubled quote in the SQL literal stores O'Neil 7.
        db().execute("UPDATE STOREQTRKM SET OLDBILLCODE = 'O''Neil 7' WHERE BILLID = :B", {{"B", b}});
        auto w = openWindow();
        QCOMPARE(w->qryMaster.recordCount(), 1);

        // Even a cancelled search dialog reloads the list with no criteria, which gives both bills
        // across periods.
        bills::SetModalDriver([](QDialog &) { return int(QDialog::Rejected); });
        w->search();
        QCOMPARE(w->qryMaster.recordCount(), 2);

        bills::SetModalDriver([](QDialog &d) {
            auto *s = qobject_cast<bills::TDlgFrmSearchBILL *>(&d);
            s->paperCheck->setChecked(true);
            // The quote in the typed text must be escaped by the search for b to match.
            s->paperEdit->setText("O'Neil 7");
            return int(QDialog::Accepted);
        });
        w->search();
        QCOMPARE(w->qryMaster.recordCount(), 1);
        QCOMPARE(w->qryMaster.text("BILLID"), b);

        // A vendor picked through the search dialog's own scratch row.
        db().execute("INSERT INTO VENDOR (VENDORID, CODE, NAME) VALUES ('V9', 'V9', '南方')");
        db().execute("UPDATE STOREQTRKM SET VENDORID = 'V9' WHERE BILLID = :B", {{"B", a}});
        // The driver is re-entered: the vendor button opens the vendor dialog modally, the same
        // driver accepts it, and the search dialog is accepted only if the picked name came back.
        bills::SetModalDriver([](QDialog &d) {
            if (auto *s = qobject_cast<bills::TDlgFrmSearchBILL *>(&d)) {
                s->vendorCheck->setChecked(true);
                const auto buttons = s->findChildren<QToolButton *>();
                // The first QToolButton child is taken to be the vendor's button.
                buttons.first()->click(); // the vendor's ":::"
                if (s->vendorName->text() != QStringLiteral("南方"))
                    return int(QDialog::Rejected);
                return int(QDialog::Accepted);
            }
            return d.objectName() == QLatin1String("DlgFrmVENDOR") ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        w->search();
        QCOMPARE(w->qryMaster.recordCount(), 1);
        QCOMPARE(w->qryMaster.text("BILLID"), a);
        // The vendor pick works through a scratch row in SYSTEM, which must not be written to the
        // table.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM SYSTEM").toInt(), 0); // the scratch row never lands
    }

    // A report row opens the bill window on its bill alone; an open window stays as it is.
    void openBillFromReport()
    {
        sdtest::ScriptedMessageBoxes boxes;
        const QString a = m_acc->makeBill("QR", {sdtest::line("G1", "01", "H1", 1)});
        const QString b = m_acc->makeBill("QR", {sdtest::line("G2", "01", "H1", 2)});
        forms::WindowRegistry registry;
        bills::RegisterBillWindows(registry, &m_dm->session);
        QPointer<QWidget> open;
        // The opener creates the window on the first call and returns that same window afterwards.
        // QPointer becomes null if the window is deleted.
        forms::setWindowOpener([&](const QString &name) -> QWidget * {
            if (!open) {
                open = registry.window(name)->create(nullptr);
                open->show();
            }
            return open;
        });
        // For this bill, a second argument of 9 returns the inbound window, filtered to bill b
        // alone.
        auto *w = qobject_cast<bills::TFormDoubleTable *>(forms::openBill(b, 9));
        QVERIFY(w);
        QCOMPARE(w->objectName(), QString("FormQTRKBILL"));
        QCOMPARE(w->qryMaster.recordCount(), 1);
        QCOMPARE(w->qryMaster.text("BILLID"), b);
        QCOMPARE(w->qryDetail.text("GOODSID"), QString("G2"));
        // The window holds only b, so NextBill stays on b.
        w->DBOperation1->NextBill();
        QCOMPARE(w->qryMaster.text("BILLID"), b);
        // Opening a second bill while the window is open returns the same window and leaves it on
        // b.
        QCOMPARE(forms::openBill(a, 9), static_cast<QWidget *>(w));
        QCOMPARE(w->qryMaster.text("BILLID"), b);
        // With 7 as the second argument, no window is returned.
        QVERIFY(!forms::openBill(a, 7));
        // The opener lambda captures registry and open by reference, so it is cleared before they
        // go out of scope.
        delete open.data();
        forms::setWindowOpener({});
        forms::setBillOpener({});
    }

    // Closing in the middle of a new bill drops it without a question.
    void closingDiscards()
    {
        sdtest::ScriptedMessageBoxes boxes;
        auto w = openWindow();
        action(w.get(), "ActionNew")->trigger();
        // A detail value is set without a save, and the close then drops the bill with no prompt.
        w->qryDetail.setValue("GOODSID", "G1");
        w->close();
        w.reset();
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM STOREQTRKM").toInt(), 0);
        QVERIFY(boxes.shown.isEmpty());
    }

    void searchTexts_data()
    {
        QTest::addColumn<bills::BillSearch>("search");
        QTest::addColumn<QString>("where");
        bills::BillSearch none;
        // With nothing ticked, only the fixed 1 = 1 condition remains, so every bill passes.
        QTest::newRow("nothing ticked") << none << "   where  1 = 1 ";
        bills::BillSearch all;
        all.byDate = true;
        all.from = QDate(2024, 1, 1);
        all.to = QDate(2024, 1, 31);
        all.byVendor = all.byDept = all.byPaperNo = all.byEmployee = all.byState = true;
        all.vendorId = "V1";
        all.deptId = "D'1";
        // The whole text stays one literal because each quote is doubled: X' becomes X''.
        all.paperNo = "X' OR '1'='1";
        all.employeeId = "E1";
        all.tallied = true;
        QTest::newRow("everything, quotes inside")
            << all
            << "   where  1 = 1  AND  BILLDATE >= '2024-01-01' AND  BILLDATE <= '2024-01-31' AND VENDORID = 'V1'"
               " AND BUMENID = 'D''1' AND OLDBILLCODE = 'X'' OR ''1''=''1' AND EMPID = 'E1' AND  FLAGPOST =  1";
        bills::BillSearch blank;
        blank.byVendor = true;
        blank.byState = true;
        // A ticked vendor with an empty id adds nothing. A ticked state with tallied false gives
        // FLAGPOST = 0.
        QTest::newRow("ticked but empty") << blank << "   where  1 = 1  AND  FLAGPOST =  0";
    }
    void searchTexts()
    {
        QFETCH(bills::BillSearch, search);
        QFETCH(QString, where);
        QCOMPARE(bills::BillSearchWhere(search), where);
        // The text is valid SQL on the engine.
        db().scalar("select count(*) from STOREQTRKM " + bills::BillSearchWhere(search));
    }

    void goodsImportTexts()
    {
        bills::GoodsImport g;
        // A default GoodsImport gives this fixed text.
        QCOMPARE(bills::GoodsImportText(g), QString("BB   "));
        g.ok = true;
        g.store = "01";
        g.byCode = true;
        g.code = "a'b";
        g.byName = true;
        g.name = "GGGG";
        g.costing = 2;
        const QString text = bills::GoodsImportText(g);
        // The first two characters are the store code. The code goes into a LIKE pattern with its
        // quote doubled, and costing 2 becomes the INF_COSTINGTYPEID test.
        QCOMPARE(text, QString("01   where  1 = 1   AND   GOODSID IN ( select  GOODSID from Goods   where  CODE LIKE   '%a''b%'  )"
                               "        AND  GOODSID IN ( select  GOODSID from Goods   where INF_COSTINGTYPEID =  2  )"));
        // mid(2) drops the store code, leaving the where clause to run against GOODS.
        db().scalar("select count(*) from GOODS " + text.mid(2));
    }

    // A pick over an empty list cancels the caller's edit; a pick writes the key.
    void pickOperations()
    {
        sdtest::ScriptedMessageBoxes boxes;
        DataSet target(&db());
        target.setSql("select * from STOREQTRKM");
        target.setUpdateMode(db::UpdateMode::Cached);
        target.open();
        // Every dialog is accepted, including the pick over an empty list.
        bills::SetModalDriver([](QDialog &) { return int(QDialog::Accepted); });
        target.append();
        // With BUMEN empty there is nothing to pick: PickKey returns false and cancels the
        // appended row.
        QVERIFY(!bills::PickKey("Dept", &db(), target, "BUMENID"));
        QVERIFY(!target.isEditing());
        db().execute("INSERT INTO BUMEN (BUMENID, CODE, BUMENNAME) VALUES ('B1', '01', '采购部')");
        target.append();
        // With one department, the accepted dialog's current row writes B1 into the field.
        QVERIFY(bills::PickKey("Dept", &db(), target, "BUMENID"));
        QCOMPARE(target.text("BUMENID"), QString("B1"));

        // The vendor dialog with both filters lists by name only.
        db().execute("INSERT INTO VENDOR (VENDORID, CODE, NAME) VALUES ('V1', 'A1', '东方'), ('V2', 'B2', '西方')");
        bills::TDlgFrmPartner dlg("VENDOR", &db());
        QCOMPARE(dlg.list()->recordCount(), 2);
        dlg.codeEdit()->setText("A1");
        dlg.nameEdit()->setText("西");
        dlg.filter();
        // The code A1 matches only V1 and the name part matches only V2, yet V2 is listed, so the
        // name filter wins.
        QCOMPARE(dlg.list()->recordCount(), 1);
        QCOMPARE(dlg.list()->text("VENDORID"), QString("V2"));
    }

    // The goods-stock pick reads current balances: "添加到单据" copies the goods and leaves an
    // empty line for the next choice.
    void stockPicks()
    {
        sdtest::ScriptedMessageBoxes boxes;
        // The tally must return flag 2 before balances are read. It books 4 of G1 and 6 of G2 on
        // shelf H1, which makes the two stock rows below.
        QCOMPARE(m_acc->tally("QR", m_acc->makeBill("QR", {sdtest::line("G1", "01", "H1", 4), sdtest::line("G2", "01", "H1", 6)})).flag(), 2);
        auto w = openWindow();
        // A new bill has to be open for addToBill to add lines to it.
        w->DBOperation1->NewBill();
        bills::TStockPickDialog shelf(bills::TStockPickDialog::ShelfStock, &db(), "202401");
        QCOMPARE(shelf.list()->recordCount(), 2);
        QCOMPARE(shelf.list()->text("HUOJIACODE"), QString("A-01"));
        shelf.codeCheck()->setChecked(true);
        shelf.codeEdit()->setText("1002");
        // The code filter for 1002 leaves only G2's row.
        shelf.runFilter();
        QCOMPARE(shelf.list()->recordCount(), 1);
        QCOMPARE(shelf.list()->text("GOODSNAME"), QString("螺母"));
        shelf.setTargetLines(&w->qryDetail);
        const int before = w->qryDetail.recordCount();
        // Adds one line for G2 and leaves an empty appended line in edit mode.
        shelf.addToBill();
        QCOMPARE(w->qryDetail.recordCount(), before + 1);
        QVERIFY(w->qryDetail.isEditing()); // the empty line for the next choice
        QVERIFY(w->qryDetail.text("GOODSID").isEmpty());
        // locate moves the current row to the added G2 line, so the shelf check reads that line.
        QVERIFY(w->qryDetail.locate("GOODSID", "G2"));
        QCOMPARE(w->qryDetail.text("HUOJIAID"), QString("H1"));

        bills::TStockPickDialog goods(bills::TStockPickDialog::GoodsStock, &db(), "202401");
        // The goods-stock store list starts with an all-stores entry of code 0000, which is also
        // lastStore at first.
        QCOMPARE(goods.storeList()->itemText(0), QString("0000  全部仓库"));
        QCOMPARE(goods.list()->recordCount(), 2);
        QCOMPARE(goods.lastStore, QString("0000"));
    }
};

// QTEST_MAIN supplies main with an application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstBillWindow)
#include "tst_billwindow.moc"
