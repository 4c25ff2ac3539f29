// The five bill windows as the operator uses them: what each kind shows and does, the stock
// question of outbound lines, transfer and stocktaking effects on stock and cost, the stocktake
// generator, the initial-stock gate and import, and the whole path of a new account set
// through the main window.
#include "app/DmData.h"
#include "bills/FormDoubleTable.h"
#include "bills/OwnBills.h"
#include "bills/PickDialogs.h"
#include "forms/Session.h"
#include "forms/WindowRegistry.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/MainWindowSetup.h"
#include "period/PeriodWindows.h"
#include "BillTestAccount.h"
#include "schema/AccountFixture.h"
#include "schema/BillKinds.h"
#include "report/Render.h"
#include "report/Report.h"
#include "services/Global.h"
#include "stock/StockWindows.h"
#include "support/ScriptedDialogs.h"
#include "widgets/DBDatePicker.h"
#include "widgets/DBGrid.h"
#include "widgets/DBPickBox.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace sd;
using bills::TStockPickDialog;

namespace {

QAction *action(QWidget *w, const char *name)
{
    return w->findChild<QAction *>(QLatin1String(name));
}

// Picture of a widget when STOCKDESK_SHOTS names a folder, to look at by eye.
void shot(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("STOCKDESK_SHOTS");
    if (!folder.isEmpty())
        QVERIFY(w->grab().save(QDir(folder).filePath(name + ".png")));
}

// Chooses a row of a shelf-stock list: the goods on a store's shelf.
bool chooseStock(QDialog &d, const QString &store, const QString &goods)
{
    auto *s = qobject_cast<TStockPickDialog *>(&d);
    if (!s)
        return false;
    db::DataSet *l = s->list();
    for (int r = 0; r < l->recordCount(); ++r)
        if (l->valueAt(r, l->fieldIndex("STOREID")).toString() == store
            && l->valueAt(r, l->fieldIndex("GOODSID")).toString() == goods) {
            l->moveTo(r);
            return true;
        }
    return false;
}

// Chooses the first shelf of a store in the store-and-shelf dialog.
bool chooseShelf(QDialog &d, const QString &store)
{
    auto *s = qobject_cast<bills::TDLGFormSTOREHUOJIA *>(&d);
    return s && s->stores()->locate("STOREID", store) && !s->list()->isEmpty();
}

void selectStore(QComboBox *list, const QString &store)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).left(4).trimmed() == store)
            list->setCurrentIndex(i);
}

} // namespace

class TstBillKinds : public QObject {
    Q_OBJECT
    services::TGlobal m_global;
    std::unique_ptr<sdtest::Account> m_acc;
    std::unique_ptr<app::TDmData> m_dm;

    db::Connection &db() { return m_acc->db(); }

    // A fresh account set with two stores of one shelf each and two goods, and the program's
    // data module connected to it as after a login.
    void makeAccount(bool started, const QString &period)
    {
        QFETCH_GLOBAL(QString, engine);
        sdtest::Account::Options o;
        o.started = started;
        o.period = period;
        m_acc = std::make_unique<sdtest::Account>(engine, o);
        sdtest::addMainStoreAndGoods(*m_acc);
        m_acc->addStore("02", "分仓库");
        m_acc->addShelf("H2", "B-01");
        db().execute("INSERT INTO STOREHUOJIA (STOREID, HUOJIAID) VALUES ('02', 'H2')");
        m_dm = sdtest::loggedInDataModule(*m_acc, period);
    }
    std::unique_ptr<bills::TFormDoubleTable> window(const QString &name)
    {
        std::unique_ptr<bills::TFormDoubleTable> w(
            bills::createBillWindow(*bills::billWindowSettings(name), &m_dm->session));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }
    // Stock received into a shelf through a tallied inbound bill.
    void receive(const QString &store, const QString &shelf, const QString &goods, double qty, double price)
    {
        QCOMPARE(m_acc->tally("QR", m_acc->makeBill("QR", {sdtest::line(goods, store, shelf, qty, price)})).flag(), 2);
    }

private slots:
    void initTestCase_data() { sdtest::addEngineRows(); }
    void initTestCase() { services::Global = &m_global; }
    void cleanupTestCase()
    {
        services::Global = nullptr;
        bills::SetModalDriver({});
    }
    void cleanup()
    {
        bills::SetModalDriver({});
        m_dm.reset();
        m_acc.reset();
    }

    // Every kind of the bill-kind table has its window, and what the window shows follows the
    // kind and its own settings.
    void kindSettings()
    {
        makeAccount(true, "202401");
        struct Expect {
            const char *code;
            QStringList columns;  // grid fields in order
            QStringList readOnly; // of those, the read-only ones besides the derived names
            QStringList boxes;    // header pick boxes
            QString employee, find;
            bool paperNo, barcode, date;
        };
        const QList<Expect> expected{
            {"QR", {"STORENAME", "HUOJIACODE", "GOODSID", "GOODSNAME", "SPECNAME", "UNIT", "QUANTITY", "PRICE", "AMT", "MEMO"},
             {}, {"wwDBComboDlg1", "wwDBComboDlg5", "wwDBComboDlg2"}, "业务员：", "货品查找", true, true, true},
            {"QC", {"STORENAME", "HUOJIACODE", "GOODSID", "GOODSNAME", "SPECNAME", "UNIT", "QUANTITY", "APRICE", "AMT", "MEMO"},
             {"GOODSID", "APRICE"}, {"wwDBComboDlg1", "wwDBComboDlg5", "wwDBComboDlg2"}, "业务员：", "货品查找", true, true, true},
            {"DB", {"STORENAME", "HUOJIACODE", "GOODSID", "GOODSNAME", "SPECNAME", "UNIT", "INSTORENAME", "INHUOJIACODE",
                    "QUANTITY", "APRICE", "AMT", "MEMO"},
             {"APRICE"}, {}, "经手人：", "货品查找", true, true, true},
            {"PD", {"STORENAME", "HUOJIACODE", "GOODSID", "GOODSNAME", "SPECNAME", "UNIT", "QUANTITY", "PRICE", "YKQTY", "MEMO"},
             {}, {"wwDBComboDlg2"}, "业务员：", "货品查找", true, false, true},
            {"CS", {"STORENAME", "HUOJIACODE", "GOODSID", "GOODSNAME", "SPECNAME", "UNIT", "QUANTITY", "PRICE", "AMT", "MEMO"},
             {}, {}, "经手人：", "从货品资料导入单据", false, true, false},
        };
        QCOMPARE(qsizetype(expected.size()), qsizetype(schema::billKinds().size()));
        for (const Expect &e : expected) {
            const schema::BillKind &k = *schema::billKindByCode(e.code);
            const bills::BillWindowSettings *s = bills::billWindowSettings(k.windowName());
            QVERIFY2(s, e.code);
            QCOMPARE(s->header, k.headerTable());
            QCOMPARE(s->lines, k.linesTable());
            QCOMPARE(s->code, k.typeCode());
            QCOMPARE(s->billType, k.billType);
            QCOMPARE(s->inout, k.inout);
            QCOMPARE(s->templateFile, k.templateFileName());
            QCOMPARE(s->priceField, QString::fromLatin1(k.priceColumn));

            auto w = window(k.windowName());
            QCOMPARE(w->objectName(), k.windowName());
            QCOMPARE(w->Label3->text(), k.captionText());
            QCOMPARE(w->DBOperation1->MasterTableName, k.headerTable());
            QCOMPARE(w->DBOperation1->StrFlagDH, k.typeCode());
            QCOMPARE(w->DBOperation1->INOUTFLAG, k.inout);
            QStringList fields;
            for (const widgets::Column &c : w->wwDBGrid1->tableModel()->columns()) {
                fields << c.field.toUpper();
                if (e.readOnly.contains(c.field.toUpper()))
                    QVERIFY2(c.readOnly, qPrintable(c.field));
            }
            QCOMPARE(fields, e.columns);
            QStringList boxes;
            for (widgets::DBPickBox *b : w->headerPickBoxes)
                boxes << b->objectName();
            QCOMPARE(boxes, e.boxes);
            QCOMPARE(w->ButtonFIND->text(), e.find);
            QCOMPARE(w->wwDBEdit6->isVisibleTo(w.get()), e.paperNo);
            QCOMPARE(w->Edit1->isVisibleTo(w.get()), e.barcode);
            QCOMPARE(w->wwDBDateTimePicker1->isEnabled(), e.date);
            bool employeeLabel = false;
            for (QLabel *l : w->findChildren<QLabel *>())
                employeeLabel = employeeLabel || l->text() == e.employee;
            QVERIFY2(employeeLabel, e.code);
            QCOMPARE(bool(w->findChild<QPushButton *>("ButtonCREAT")), QLatin1String(e.code) == QLatin1String("PD"));
        }
    }

    // Outbound lines are tested against the stock of their store: equal passes, one more asks,
    // and No stops the tally.
    void outboundStockQuestion_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<int>("answer"); // 0: no question expected
        QTest::addColumn<int>("flagPost");
        QTest::newRow("equal") << 5.0 << 0 << 1;
        QTest::newRow("one more, no") << 6.0 << int(QMessageBox::No) << 0;
        QTest::newRow("one more, yes") << 6.0 << int(QMessageBox::Yes) << 1;
    }
    void outboundStockQuestion()
    {
        QFETCH(double, quantity);
        QFETCH(int, answer);
        QFETCH(int, flagPost);
        makeAccount(true, "202401");
        receive("01", "H1", "G1", 5, 2);
        sdtest::ScriptedMessageBoxes boxes;
        auto w = window("FormQTCKBILL");
        // The goods come with their store and shelf from the stock dialog.
        w->DBOperation1->NewBill();
        bills::SetModalDriver([](QDialog &d) { return chooseStock(d, "01", "G1") ? int(QDialog::Accepted) : int(QDialog::Rejected); });
        w->ButtonFIND->click();
        QCOMPARE(w->qryDetail.text("GOODSID"), QString("G1"));
        QCOMPARE(w->qryDetail.text("HUOJIAID"), QString("H1"));
        QCOMPARE(w->qryDetail.value("AMT").toDouble(), 0.0); // no cost until the server books one
        w->qryDetail.setValue("QUANTITY", quantity);
        action(w.get(), "ActionPost")->trigger();
        QVERIFY(!w->DBOperation1->NeedSaveFlag);
        if (answer)
            boxes.expect("货品:螺丝不够出库的！是否继续记帐?", QMessageBox::StandardButton(answer));
        if (flagPost)
            boxes.expect("本次记帐成功");
        action(w.get(), "ActionAccount")->trigger();
        QVERIFY(boxes.allShown());
        QCOMPARE(db().scalar("SELECT FLAGPOST FROM STOREQTCKM").toInt(), flagPost);
        if (flagPost) {
            QCOMPARE(w->qryDetail.value("APRICE").toDouble(), 2.0); // the cost the server booked
            QCOMPARE(w->qryDetail.value("AMT").toDouble(), quantity * 2);
        }
    }

    // A transfer line starts at store "000000": without a picked source the save refuses it.
    void transferNeedsItsSource()
    {
        makeAccount(true, "202401");
        sdtest::ScriptedMessageBoxes boxes;
        auto w = window("FormCKDBBILL");
        action(w.get(), "ActionNew")->trigger();
        QCOMPARE(w->qryDetail.text("STOREID"), QString("000000"));
        w->qryDetail.setValue("GOODSID", "G1");
        w->qryDetail.setValue("QUANTITY", 1);
        boxes.expect("货品:螺丝的仓库或货架号不能为空！");
        action(w.get(), "ActionPost")->trigger();
        QVERIFY(w->DBOperation1->NeedSaveFlag);
        QVERIFY(boxes.allShown());
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM STORECKDBM").toInt(), 0);

        // F4 in the destination column picks the destination store and shelf.
        bills::SetModalDriver([](QDialog &d) { return chooseShelf(d, "02") ? int(QDialog::Accepted) : int(QDialog::Rejected); });
        w->wwDBGrid1->setFocus();
        w->wwDBGrid1->setCurrentField("INSTORENAME");
        QTest::keyClick(w->wwDBGrid1, Qt::Key_F4);
        QCOMPARE(w->qryDetail.text("INSTOREID"), QString("02"));
        QCOMPARE(w->qryDetail.text("INHUOJIACODE"), QString("B-01"));
        QCOMPARE(w->qryDetail.text("STOREID"), QString("000000")); // the source is still to be picked
    }

    // The generator: "生成" only after a preview, with the previewed filters even when they
    // changed since; "关闭" creates nothing; new bills cannot be typed.
    void stocktakeGenerator()
    {
        makeAccount(true, "202401");
        receive("01", "H1", "G1", 10, 2.5);
        receive("01", "H1", "G2", 3, 1);
        receive("02", "H2", "G2", 7, 1);
        sdtest::ScriptedMessageBoxes boxes;
        auto owned = window("FormCKPDBILL");
        auto *w = qobject_cast<bills::TFormCKPDBILL *>(owned.get());
        QVERIFY(w);
        boxes.expect("仓库盘点单只能自动生成，不能通过新增按钮填写单据");
        action(w, "ActionNew")->trigger();
        QVERIFY(!w->DBOperation1->isEditing());

        bills::SetModalDriver([](QDialog &d) { return int(QDialog::Rejected); }); // "关闭"
        w->ButtonCREAT->click();
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM STORECKPDM").toInt(), 0);

        bool disabledBefore = false;
        bills::SetModalDriver([&](QDialog &d) {
            auto *g = qobject_cast<bills::TDLGFormSTORELEDGER *>(&d);
            if (!g)
                return int(QDialog::Rejected);
            disabledBefore = !g->generateButton()->isEnabled();
            selectStore(g->storeList(), "01");
            g->findChild<QPushButton *>("BitBtnPreview")->click();
            if (g->list()->recordCount() != 2)
                return int(QDialog::Rejected);
            // A filter changed after the preview does not count.
            g->codeCheck()->setChecked(true);
            g->codeEdit()->setText("1001");
            selectStore(g->storeList(), "02");
            g->generateButton()->click();
            return g->result();
        });
        w->ButtonCREAT->click();
        QVERIFY(disabledBefore);
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM STORECKPDM").toInt(), 1);
        QCOMPARE(w->qryMaster.recordCount(), 1);
        QCOMPARE(w->qryDetail.recordCount(), 2);
        QVERIFY(w->qryDetail.locate("GOODSID", "G1"));
        QCOMPARE(w->qryDetail.text("STOREID"), QString("01"));
        QCOMPARE(w->qryDetail.value("PRICE").toDouble(), 10.0); // book quantity

        // Counted 8 against a book of 10: -2, booked out at the goods' cost.
        action(w, "ActionEdit")->trigger();
        w->qryDetail.edit();
        w->qryDetail.setValue("QUANTITY", 8);
        QCOMPARE(w->qryDetail.value("YKQTY").toDouble(), -2.0);
        action(w, "ActionPost")->trigger();
        boxes.expect("本次记帐成功"); // no stock question for a stocktaking bill
        action(w, "ActionAccount")->trigger();
        QVERIFY(boxes.allShown());
        QCOMPARE(m_acc->qty("01", "H1", "G1"), 8.0);
        QCOMPARE(m_acc->amount("01", "H1", "G1"), 20.0);
        QCOMPARE(m_acc->qty("01", "H1", "G2"), 3.0);

        // A preview of an empty store generates nothing and says so.
        db().execute("INSERT INTO STORE (STOREID, CODE, STORENAME) VALUES ('03', '03', '空仓库')");
        bills::SetModalDriver([&](QDialog &d) {
            auto *g = qobject_cast<bills::TDLGFormSTORELEDGER *>(&d);
            selectStore(g->storeList(), "03");
            g->findChild<QPushButton *>("BitBtnPreview")->click();
            g->generateButton()->click();
            return g->result();
        });
        boxes.expect("所选仓库没有库存，没有生成盘点单");
        w->ButtonCREAT->click();
        QVERIFY(boxes.allShown());
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM STORECKPDM").toInt(), 1);
    }

    // The initial-stock bill: fixed date, import from the goods list with the store split off,
    // and no new bill, tally or untally once the account set is started.
    void initialStockGateAndImport()
    {
        makeAccount(false, "199912");
        sdtest::ScriptedMessageBoxes boxes;
        auto owned = window("FormCSHBILL");
        auto *w = qobject_cast<bills::TFormCSHBILL *>(owned.get());
        QVERIFY(w);
        action(w, "ActionNew")->trigger();
        QCOMPARE(w->qryMaster.value("BILLDATE").toDate(), QDate(1999, 12, 12));
        QVERIFY2(w->qryMaster.text("CODE").contains("2024"), qPrintable(w->qryMaster.text("CODE"))); // business date

        // A filter that matches no goods adds nothing.
        bills::SetModalDriver([](QDialog &d) {
            auto *s = qobject_cast<TStockPickDialog *>(&d);
            selectStore(s->storeList(), "02");
            s->codeCheck()->setChecked(true);
            s->codeEdit()->setText("no such");
            s->runFilter();
            return int(QDialog::Accepted);
        });
        const int before = w->qryDetail.recordCount();
        w->ButtonFIND->click();
        QCOMPARE(w->qryDetail.recordCount(), before);
        // Every goods into store 02, without shelf, quantity or price.
        bills::SetModalDriver([](QDialog &d) {
            auto *s = qobject_cast<TStockPickDialog *>(&d);
            selectStore(s->storeList(), "02");
            s->runFilter();
            return int(QDialog::Accepted);
        });
        w->ButtonFIND->click();
        QCOMPARE(w->qryDetail.recordCount(), before + 2);
        QStringList goods;
        for (int r = 0; r < w->qryDetail.recordCount(); ++r) {
            if (w->qryDetail.valueAt(r, w->qryDetail.fieldIndex("GOODSID")).toString().isEmpty())
                continue;
            goods << w->qryDetail.valueAt(r, w->qryDetail.fieldIndex("GOODSID")).toString();
            QCOMPARE(w->qryDetail.valueAt(r, w->qryDetail.fieldIndex("STOREID")).toString(), QString("02"));
            QVERIFY(w->qryDetail.valueAt(r, w->qryDetail.fieldIndex("HUOJIAID")).isNull());
        }
        QCOMPARE(goods, QStringList({"G1", "G2"}));
        // The shelves are completed before the save.
        for (int r = 0; r < w->qryDetail.recordCount(); ++r) {
            w->qryDetail.moveTo(r);
            if (w->qryDetail.text("GOODSID").isEmpty())
                continue;
            w->qryDetail.edit();
            w->qryDetail.setValue("HUOJIAID", "H2");
            w->qryDetail.setValue("QUANTITY", 4);
            w->qryDetail.setValue("PRICE", 1.5);
        }
        action(w, "ActionPost")->trigger();
        QVERIFY(!w->DBOperation1->NeedSaveFlag);
        QCOMPARE(db().scalar("SELECT BILLDATE FROM STORECSHM").toDate(), QDate(1999, 12, 12));
        boxes.expect("本次记帐成功");
        action(w, "ActionAccount")->trigger();
        QCOMPARE(m_acc->qty("02", "H2", "G2"), 4.0);

        // Started: new, tally and untally are refused; browsing and printing go on.
        db().execute("UPDATE ACCINFO SET STATUS = 1");
        const QString gate = "帐套已经启用，不能再输入仓库库存初始化单据";
        boxes.expect(gate);
        action(w, "ActionNew")->trigger();
        QVERIFY(!w->DBOperation1->isEditing());
        boxes.expect(gate);
        action(w, "ActionAccountCANCEL")->trigger();
        QCOMPARE(db().scalar("SELECT FLAGPOST FROM STORECSHM").toInt(), 1);
        db().execute("UPDATE STORECSHM SET FLAGPOST = 0");
        w->search(); // lists every initial-stock bill again, no dialog
        QCOMPARE(w->qryMaster.recordCount(), 1);
        boxes.expect(gate);
        action(w, "ActionAccount")->trigger();
        action(w, "ActionEdit")->trigger();
        QVERIFY(w->DBOperation1->isEditing());
        action(w, "ActionCancel")->trigger();
        QVERIFY(w->DBOperation1->PreparePrint());
        QVERIFY(boxes.allShown());
    }

    // Each kind prints through its own template, with its own derived values on the lines.
    void printing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("inbound") << "QR" << "Goodsname" << QVariant("螺丝");
        QTest::newRow("outbound") << "QC" << "Goodsname" << QVariant("螺丝");
        QTest::newRow("transfer") << "DB" << "INSTORENAME" << QVariant("分仓库");
        QTest::newRow("stocktaking") << "PD" << "YKQTY" << QVariant(-2.0);
        QTest::newRow("initial stock") << "CS" << "HUOJIACODE" << QVariant("A-01");
    }
    void printing()
    {
        QFETCH(QString, code);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        makeAccount(true, "202401");
        sdtest::ScriptedMessageBoxes boxes;
        m_acc->makeBill(code, {sdtest::line("G1", "01", "H1", 8, 10, "02", "H2")});
        auto w = window(schema::billKindByCode(code)->windowName());
        QCOMPARE(w->qryMaster.recordCount(), 1);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("bill.pdf");
        report::hooks().showError = [](const QString &text) { QFAIL(qPrintable(text)); };
        report::hooks().preview = [pdf](const report::Document &doc, QWidget *) {
            QString error;
            QVERIFY2(report::exportPdf(doc, pdf, &error), qPrintable(error));
        };
        action(w.get(), "ActionPrint")->trigger();
        report::resetHooks();
        QVERIFY(QFileInfo(pdf).size() > 1000);
        if (qEnvironmentVariableIsSet("STOCKDESK_SHOTS"))
            QFile::copy(pdf, QDir(qEnvironmentVariable("STOCKDESK_SHOTS")).filePath("print-" + code + ".pdf"));
        db::DataSet *lines = w->DBOperation1->PrintLines();
        QVERIFY(lines->recordCount() >= 1);
        lines->moveTo(0);
        QCOMPARE(lines->value(field), value);
        // The stocktaking bill has no amount: its PRICE is the book quantity.
        QCOMPARE(w->wwDBGrid1->footerText("AMT").isEmpty(), code == "PD");

        // 导出 writes the lines with the grid's captions, under the bill's kind and number.
        sdtest::ScriptedFileDialogs files;
        const QString html = dir.filePath("bill.html");
        files.answers << html;
        action(w.get(), "ActionDataTo")->trigger();
        QFile out(html);
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(out.readAll());
        QVERIFY2(text.contains(QStringLiteral("螺丝")) && text.contains(w->settings().columns.first().caption), qPrintable(text));
        QVERIFY(files.proposed.value(0).startsWith(w->settings().caption + w->qryMaster.text("CODE").trimmed()));
        QVERIFY(boxes.allShown());
    }

    // A new account set as a new user meets it, through the main window: initial stock, start
    // the set, receive, issue, transfer between stores and shelves, count stock with a
    // difference; each bill tallied and in the server's current stock.
    void newUserWalk()
    {
        makeAccount(false, "199912");
        sdtest::ScriptedMessageBoxes boxes;
        mainwindow::WindowRegistry registry;
        mainwindow::registerWorkWindows(registry, &m_dm->session);
        mainwindow::TFrmMain main(&m_dm->session, &registry);
        main.resize(1280, 800);
        main.show();
        const auto open = [&](const char *window, const std::function<void()> &command) {
            command();
            auto *w = qobject_cast<bills::TFormDoubleTable *>(main.findWindow(QLatin1String(window)));
            if (w) {
                if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
                    sub->showMaximized();
                QTest::qWait(20);
            }
            return w;
        };
        const auto pickShelfFor = [&](bills::TFormDoubleTable *w, const QString &store, bool destination = false) {
            bills::SetModalDriver([store](QDialog &d) { return chooseShelf(d, store) ? int(QDialog::Accepted) : int(QDialog::Rejected); });
            destination ? w->pickDestinationForLine() : w->pickStoreForLine();
        };
        const auto postAndTally = [&](bills::TFormDoubleTable *w) {
            action(w, "ActionPost")->trigger();
            QVERIFY(!w->DBOperation1->NeedSaveFlag);
            boxes.expect("本次记帐成功");
            action(w, "ActionAccount")->trigger();
            QVERIFY(boxes.allShown());
            QCOMPARE(w->fcLabel4->text(), QString("已记帐"));
        };

        // Not started: the everyday bills wait for the start.
        boxes.expect("帐套未启用，只能输入仓库库存初始化单据");
        main.startButton("SpeedButton8")->click();
        QVERIFY(boxes.allShown());

        // Initial stock: every goods into the main store from the goods list, then shelves,
        // quantities and prices.
        auto *cs = open("FormCSHBILL", [&] { main.item("N22")->trigger(); });
        QVERIFY(cs);
        action(cs, "ActionNew")->trigger();
        bills::SetModalDriver([](QDialog &d) {
            auto *s = qobject_cast<TStockPickDialog *>(&d);
            selectStore(s->storeList(), "01");
            s->runFilter();
            return int(QDialog::Accepted);
        });
        cs->ButtonFIND->click();
        const QHash<QString, QPair<double, double>> opening{{"G1", {10, 2.5}}, {"G2", {20, 0.4}}};
        for (int r = 0; r < cs->qryDetail.recordCount(); ++r) {
            cs->qryDetail.moveTo(r);
            const QString g = cs->qryDetail.text("GOODSID");
            if (g.isEmpty())
                continue;
            pickShelfFor(cs, "01");
            cs->qryDetail.setValue("QUANTITY", opening.value(g).first);
            cs->qryDetail.setValue("PRICE", opening.value(g).second);
        }
        shot(&main, "bill-initial-stock");
        postAndTally(cs);
        QCOMPARE(cs->wwDBGrid1->footerText("AMT"), QString("33.00"));

        // Start the set in January 2024.
        main.item("N93")->trigger();
        auto *start = qobject_cast<period::TFORMSTART *>(main.findWindow("FORMSTART"));
        QVERIFY(start);
        start->yearBox()->setValue(2024);
        start->monthBox()->setValue(1);
        boxes.expect("启用帐套成功，将退出！");
        start->startAccount();
        QVERIFY(boxes.allShown());
        QCOMPARE(m_dm->session.currentPeriod(), QString("202401"));
        boxes.expect("帐套已经启用，不能再输入仓库库存初始化单据");
        action(cs, "ActionNew")->trigger();
        QVERIFY(boxes.allShown());

        // Receive 5 screws by their barcode onto A-01 at 3.00.
        auto *rk = open("FormQTRKBILL", [&] { main.startButton("SpeedButton8")->click(); });
        QVERIFY(rk);
        action(rk, "ActionNew")->trigger();
        for (int i = 0; i < 5; ++i)
            rk->scanBarcode("1001");
        pickShelfFor(rk, "01");
        rk->qryDetail.setValue("PRICE", 3.0);
        QCOMPARE(rk->qryDetail.value("AMT").toDouble(), 15.0);
        shot(&main, "bill-inbound");
        postAndTally(rk);
        QCOMPARE(m_acc->qty("01", "H1", "G1"), 15.0);

        // Issue 5 nuts from the shelf stock.
        auto *ck = open("FormQTCKBILL", [&] { main.startButton("SpeedButton6")->click(); });
        QVERIFY(ck);
        action(ck, "ActionNew")->trigger();
        bills::SetModalDriver([](QDialog &d) { return chooseStock(d, "01", "G2") ? int(QDialog::Accepted) : int(QDialog::Rejected); });
        ck->ButtonFIND->click();
        ck->qryDetail.setValue("QUANTITY", 5);
        shot(&main, "bill-outbound");
        postAndTally(ck);
        QCOMPARE(ck->qryDetail.value("AMT").toDouble(), 2.0);

        // Transfer 6 screws from A-01 of the main store to B-01 of the branch: they leave at the
        // store's average cost (40 / 15) and arrive with it.
        auto *db_ = open("FormCKDBBILL", [&] { main.item("N61")->trigger(); });
        QVERIFY(db_);
        action(db_, "ActionNew")->trigger();
        bills::SetModalDriver([](QDialog &d) { return chooseStock(d, "01", "G1") ? int(QDialog::Accepted) : int(QDialog::Rejected); });
        db_->pickStoreForLine();
        pickShelfFor(db_, "02", true);
        db_->qryDetail.setValue("QUANTITY", 6);
        QCOMPARE(db_->qryDetail.text("INSTORENAME"), QString("分仓库"));
        QCOMPARE(db_->qryDetail.text("INHUOJIACODE"), QString("B-01"));
        shot(&main, "bill-transfer");
        postAndTally(db_);
        QCOMPARE(m_acc->qty("01", "H1", "G1"), 9.0);
        QCOMPARE(m_acc->qty("02", "H2", "G1"), 6.0);
        QCOMPARE(m_acc->amount("02", "H2", "G1"), 16.0);
        QCOMPARE(m_acc->amount("01", "H1", "G1"), 24.0);
        QCOMPARE(db_->qryDetail.value("AMT").toDouble(), 16.0);

        // Count the main store: two nuts missing.
        auto *pd = qobject_cast<bills::TFormCKPDBILL *>(open("FormCKPDBILL", [&] { main.startButton("SpeedButton1")->click(); }));
        QVERIFY(pd);
        bills::SetModalDriver([&](QDialog &d) {
            auto *g = qobject_cast<bills::TDLGFormSTORELEDGER *>(&d);
            selectStore(g->storeList(), "01");
            g->findChild<QPushButton *>("BitBtnPreview")->click();
            shot(g, "bill-stocktake-generator");
            g->generateButton()->click();
            return g->result();
        });
        pd->ButtonCREAT->click();
        QCOMPARE(pd->qryDetail.recordCount(), 2);
        action(pd, "ActionEdit")->trigger();
        QVERIFY(pd->qryDetail.locate("GOODSID", "G2"));
        pd->qryDetail.edit();
        pd->qryDetail.setValue("QUANTITY", 13);
        QCOMPARE(pd->qryDetail.value("YKQTY").toDouble(), -2.0);
        shot(&main, "bill-stocktaking");
        postAndTally(pd);

        // The server's current stock per shelf.
        const auto stock = m_acc->call("STORELEDGERHUOJIA", {{"@STOREID", "0000"}, {"@YYYYMM", "202401"}, {"@LCODE", "GGGG"},
                                                             {"@GOODSCODE", "GGGG"}, {"@GOODSNAME", "GGGG"}});
        QHash<QString, double> byShelf;
        const auto col = [&](const char *name) { return stock.columns.indexOf(QString::fromLatin1(name), 0); };
        QVERIFY(col("STOREID") >= 0 && col("HUOJIAID") >= 0 && col("GOODSID") >= 0 && col("EQTY") >= 0);
        for (const QVariantList &row : stock.rows)
            byShelf.insert(row.at(col("STOREID")).toString() + "/" + row.at(col("HUOJIAID")).toString() + "/"
                               + row.at(col("GOODSID")).toString(),
                           row.at(col("EQTY")).toDouble());
        QCOMPARE(byShelf.value("01/H1/G1"), 9.0);
        QCOMPARE(byShelf.value("01/H1/G2"), 13.0);
        QCOMPARE(byShelf.value("02/H2/G1"), 6.0);
        QCOMPARE(m_acc->amount("01", "H1", "G2"), 5.2);

        // And in the stock window of the main menu.
        for (QMdiSubWindow *s : main.mdiArea()->subWindowList())
            s->close();
        main.item("N86")->trigger();
        auto *ledger = qobject_cast<stock::TFormStockReport *>(main.findWindow("FormSTORELEDGERHUOJIA"));
        QVERIFY(ledger);
        ledger->runReport();
        QHash<QString, double> shown;
        db::DataSet *rows = ledger->rows();
        for (int r = 0; r < rows->recordCount(); ++r)
            shown.insert(rows->valueAt(r, rows->fieldIndex("HUOJIACODE")).toString() + "/"
                             + rows->valueAt(r, rows->fieldIndex("GOODSNAME")).toString(),
                         rows->valueAt(r, rows->fieldIndex("EQTY")).toDouble());
        QCOMPARE(shown.value("A-01/螺丝"), 9.0);
        QCOMPARE(shown.value("A-01/螺母"), 13.0);
        QCOMPARE(shown.value("B-01/螺丝"), 6.0);
        shot(&main, "stock-by-shelf");
        shot(ledger->window(), "stock-by-shelf-window");
        ledger->close();
        for (QMdiSubWindow *s : main.mdiArea()->subWindowList())
            s->close();
    }
};

QTEST_MAIN(TstBillKinds)
#include "tst_billkinds.moc"
