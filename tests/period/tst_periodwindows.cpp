// The period windows on a fresh account set: account start, month-end closing and its
// cancellation, cost recalculation, the account options, their refusals and messages, the wait
// box during the calls, the rights of their buttons and the reminder before leaving.
#include "support/AccountSetFixture.h"
#include "support/ScriptedDialogs.h"
#include "db/DataSet.h"
#include "db/StoredProc.h"
#include "forms/Lookups.h"
#include "forms/WaitBox.h"
#include "mainwindow/MainWindowSetup.h"
#include "period/PeriodWindows.h"
#include "schema/BillWriter.h"
#include "security/VeltroSecurity.h"
#include "widgets/DBEdit.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

using namespace sd::period;
using sd::forms::Session;
using sd::mainwindow::TFrmMain;

namespace {

// The account values of the data module, read from the account set; the look-ups and picks
// are not used by the period windows.
class AccountValues : public sd::forms::Lookups {
public:
    // Holds only the connection; each getter queries the database again, so a value written by a
    // window is seen on the next call.
    explicit AccountValues(sd::db::Connection *c) : m_c(c) {}
    // Returns the first cell as text; the numeric getters convert it with toInt, which gives 0 for
    // an empty or non-numeric result.
    QString value(const QString &sql) { return m_c->scalar(sql).toString(); }
    // The lookups the period windows don't use return an empty string, and the picks below return
    // false.
    QString LookupStoreName(const QString &) override { return {}; }
    QString LookupVendorName(const QString &) override { return {}; }
    QString LookupClientName(const QString &) override { return {}; }
    QString LookupGoodsTypeName(const QString &) override { return {}; }
    QString LookupEmployeeName(const QString &) override { return {}; }
    QString LookupEmpTypeName(const QString &) override { return {}; }
    QString LookupAreaName(const QString &) override { return {}; }
    QString LookupRukuTypeName(const QString &) override { return {}; }
    QString LookupChukuTypeName(const QString &) override { return {}; }
    QString LookupDeptName(const QString &) override { return {}; }
    QString LookupShelfCode(const QString &) override { return {}; }
    QString LookupGoodsIDByCode(const QString &) override { return {}; }
    void FillGoodsFields(sd::db::DataSet &) override {}
    void FillGoodsTypeFields(sd::db::DataSet &) override {}
    void DefaultStoreFromGoods(sd::db::DataSet &) override {}
    bool HasStockAlarm() override { return false; }
    bool PickStore(sd::db::DataSet &, const QString &) override { return false; }
    bool PickRukuType(sd::db::DataSet &, const QString &) override { return false; }
    bool PickChukuType(sd::db::DataSet &, const QString &) override { return false; }
    bool PickGoodsType(sd::db::DataSet &, const QString &) override { return false; }
    bool PickVendor(sd::db::DataSet &, const QString &) override { return false; }
    bool PickClient(sd::db::DataSet &, const QString &) override { return false; }
    // The account values come from the ACCINFO row with GUID '0001' and from accoptions, read on
    // every call.
    int GetPrintCount() override { return value("select PRINTCOUNT from ACCINFO where GUID = '0001'").toInt(); }
    int GetAccountStatus() override { return value("Select STATUS  from  ACCINFO   where GUID =  '0001'").toInt(); }
    int GetStoreCostingMode() override { return value("select STOREHSFS from ACCINFO where GUID = '0001'").toInt(); }
    // The period is stored as YYYYMM text, for example "199912" in a fresh set and "200405" after
    // the start.
    QString GetCurrentPeriod() override { return value("select optionvalue from accoptions where optionname = 'YYYYMM'"); }
    QString GetBillNoFlag() override { return value("select optionvalue from accoptions where optionname = 'BILLNOFLAG'"); }
    QString GetDataVersion() override { return "1.8"; }
    QString GetAccInfoValue(const QString &) override { return {}; }

private:
    sd::db::Connection *m_c;
};

// Replaces a server procedure for the lifetime of the guard.
class ProcedureSwap {
public:
    ProcedureSwap(const QString &name, sd::db::ProcedureFn fn) : m_name(name), m_real(sd::db::ProcedureRegistry::find(name))
    {
        sd::db::ProcedureRegistry::add(name, std::move(fn));
    }
    // The swap is undone in reverse order of construction. In refusals, refuseClose stored
    // closeSwap's counting lambda and puts it back first; closeSwap then restores the procedure it
    // replaced.
    ~ProcedureSwap() { sd::db::ProcedureRegistry::add(m_name, m_real); }
    // The procedure that was registered under the name before the swap.
    sd::db::ProcedureFn real() const { return m_real; }

private:
    QString m_name;
    sd::db::ProcedureFn m_real;
};

// A missing button ends the whole run with qFatal, not only the current test.
QPushButton *buttonOf(QWidget *w, const char *name)
{
    auto *b = w->findChild<QPushButton *>(name);
    if (!b)
        qFatal("no button %s", name);
    return b;
}

// Runs pending deleteLater requests, so a window that closed itself is destroyed before the
// QPointer is checked.
void gone(QPointer<QWidget> &w)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.isNull());
}

} // namespace

class TstPeriodWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<sdtest::AccountFixture> m_acc;
    // The session points to these values, and the values and the security object use the fixture's
    // connection; cleanup resets them in the reverse of that order.
    std::unique_ptr<AccountValues> m_values;
    std::unique_ptr<sd::security::TVeltroADOSecurity> m_security;
    std::unique_ptr<Session> m_ctx;
    // Maps window names to factories; init rebuilds it for each test with the current session.
    sd::forms::WindowRegistry m_registry;

    sd::db::Connection *db() { return m_acc->db(); }
    // The period as stored in the database, as opposed to the session's currentPeriod; several
    // tests compare the two.
    QString stored() { return m_values->GetCurrentPeriod(); }

    // Store '01', shelf 'H1' and goods 'G1' are the only master data; every bill line written by
    // bill() refers to them.
    void master()
    {
        db()->execute("INSERT INTO STORE (STOREID, CODE, STORENAME) VALUES ('01', '01', '主仓库')");
        db()->execute("INSERT INTO HUOJIA (HUOJIAID, CODE) VALUES ('H1', 'A-01')");
        db()->execute("INSERT INTO GOODS (GoodsID, CODE, NAME, LCODE, UNIT, INF_COSTINGTYPEID, DOWNQty, TOPQTY, APRICE) "
                      "VALUES ('G1', 'G1', '螺丝', '', '个', 1, 0, 0, 0)");
    }
    // Writes a bill of the open period (or the set-up period); tallied when asked.
    QString bill(const QString &code, double qty, double price, bool tally, const QString &date = "2004-05-10")
    {
        sd::schema::BillHeader h;
        h.date = date;
        h.maker = "测试员";
        sd::schema::BillWriter writer(*db(), *sd::schema::billKindByCode(code));
        // One line of goods G1 in store 01 on shelf H1, with the given quantity and price.
        const sd::schema::BillResult r = writer.write(h, {sd::schema::BillLine{"G1", "01", "H1", qty, price, {}, {}, {}}});
        // Later steps depend on the bill, so a failed write ends the run.
        if (!r.ok)
            qFatal("bill not written: %s", qPrintable(r.reason()));
        // Tallying runs only when asked; the bill id is returned so that a test can tally the bill
        // later, as newAccountSetThroughTheMenu does with the outbound bill.
        if (tally && !writer.tally(r.billId).ok)
            qFatal("bill not tallied");
        return r.billId;
    }
    // Starts the set by calling the procedure directly, then copies the stored period into the
    // session, so that windows created afterwards see 200405.
    void start(const QString &period)
    {
        const auto r = sd::schema::callProcedure(*db(), "SM_Data_START",
                                                 {{"@START_YYYYMM", period}, {"@START_YYYYMMDD", "2004-05-09"}, {"@IsSuccess", 0}});
        QVERIFY(r.isSuccess());
        m_ctx->setCurrentPeriod(stored());
    }
    // Windows made here have no parent and delete nothing themselves; cleanup deletes every
    // top-level TPeriodWindow.
    template <typename W> W *show()
    {
        auto *w = new W(m_ctx.get());
        w->show();
        return w;
    }
    std::unique_ptr<TFrmMain> mainWindow()
    {
        auto w = std::make_unique<TFrmMain>(m_ctx.get(), &m_registry);
        w->show();
        return w;
    }
    // Panel9 is the status bar label with the period, for example "会计期间：2004年05月".
    QString panel(TFrmMain &w) { return w.findChild<QLabel *>("Panel9")->text(); }
    // Screenshots are written only when the environment variable names a directory; otherwise
    // nothing is saved and the test does not depend on them.
    void shot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("STOCKDESK_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        w->grab().save(dir + "/" + name + ".png");
    }
    // The main window at 1280x800 with a period window over its middle, as the operator sees it.
    void shotOver(QWidget *main, QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("STOCKDESK_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QPixmap screen = main->grab();
        QPainter p(&screen);
        const QPixmap top = w->grab();
        // The window is centred on the capture: a 400x300 window over a 1280x800 main window is
        // drawn at (440, 250).
        p.drawPixmap((screen.width() - top.width()) / 2, (screen.height() - top.height()) / 2, top);
        p.end();
        screen.save(dir + "/" + name + ".png");
    }

private slots:
    void initTestCase_data() { sdtest::addEngineRows(); }
    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        m_acc = std::make_unique<sdtest::AccountFixture>(engine);
        m_values = std::make_unique<AccountValues>(db());
        m_security = std::make_unique<sd::security::TVeltroADOSecurity>();
        m_security->DatabaseConnection = db();
        // The program name and user id are given to the security object; buttonRights later
        // changes UserID to switch the operator whose rights apply.
        m_security->ProgName = "QLT6400HV";
        m_security->LinkStr = db()->connectionString();
        m_security->UserID = "0001";
        m_ctx = std::make_unique<Session>();
        m_ctx->connection = db();
        m_ctx->lookups = m_values.get();
        m_ctx->userId = "0001";
        m_ctx->userName = "系统管理员";
        m_ctx->loginDate = QDate(2004, 5, 9);
        // The session starts from the stored period, which is "199912" in a fresh set, as the
        // checks show.
        m_ctx->setCurrentPeriod(stored());
        // Rights are applied by the security object for its UserID at the moment a window asks.
        m_ctx->applySecurity = [this](QWidget *w) { m_security->ApplySecurity(w); };
        // The registry is emptied before registering again, so no factory bound to the previous
        // test's session is kept.
        m_registry = sd::forms::WindowRegistry();
        sd::mainwindow::registerWorkWindows(m_registry, m_ctx.get());
        master();
    }
    void cleanup()
    {
        // Windows from show<>() have no owner and are deleted here, before the session they point
        // to is reset.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TPeriodWindow *>(w))
                delete w;
        m_ctx.reset();
        m_security.reset();
        m_values.reset();
        m_acc.reset();
    }

    void periodTexts_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("period");
        // The month is padded to two digits: (2004, 1) gives "200401", which periodText splits
        // after four characters into "2004年01月".
        QTest::newRow("December") << 2004 << 12 << "200412";
        QTest::newRow("January") << 2004 << 1 << "200401";
        QTest::newRow("last year") << 9999 << 9 << "999909";
    }
    void periodTexts()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, period);
        QCOMPARE(startPeriod(year, month), period);
        QCOMPARE(periodText(period), period.left(4) + "年" + period.mid(4) + "月");
    }

    // A new user's first month: initial stock, start, bills, closing refused then done, the
    // closing cancelled and done again, costs recalculated; the status bar and an open window
    // follow every step.
    void newAccountSetThroughTheMenu()
    {
        sdtest::ScriptedMessageBoxes boxes;
        auto main = mainWindow();
        main->resize(1280, 800);
        // Before the start, a fresh set shows the stored period 199912.
        QCOMPARE(panel(*main), QString("会计期间：1999年12月"));
        boxes.expect("帐套未启用，只能输入仓库库存初始化单据");
        // Before the set is started, menu item N53 warns instead of opening normally.
        main->item("N53")->trigger();

        // A tallied initial-stock bill dated before the start day; refusals shows that an
        // untallied one makes the start fail.
        bill("CS", 100, 2, true, "2004-05-01");
        main->item("N93")->trigger();
        auto *startWin = qobject_cast<TFORMSTART *>(main->findWindow("FORMSTART"));
        QVERIFY(startWin);
        QVERIFY(startWin->isWindow());
        // The start window has no close button in its title bar.
        QVERIFY(!(startWin->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(startWin->windowTitle(), QString("启用帐套"));
        // The year and month boxes start from the login date, 2004-05-09.
        QCOMPARE(startWin->yearBox()->value(), 2004);
        QCOMPARE(startWin->monthBox()->value(), 5);
        // 1999 is below the box's range and is clamped to 2003.
        startWin->yearBox()->setValue(1999);
        QCOMPARE(startWin->yearBox()->value(), 2003);
        startWin->yearBox()->setValue(2004);
        shotOver(main.get(), startWin, "formstart");
        QPointer<QWidget> open(startWin);
        boxes.expect("启用帐套成功，将退出！");
        // A successful start closes the window itself, which gone() then checks.
        buttonOf(startWin, "BitBtnStart")->click();
        gone(open);
        QCOMPARE(m_ctx->currentPeriod(), QString("200405"));
        QCOMPARE(panel(*main), QString("会计期间：2004年05月"));
        // Triggering N93 again after the start only reports that the set is already started.
        boxes.expect("帐套已经启用");
        main->item("N93")->trigger();

        // Bills of May; the cost window stays open while the period moves.
        bill("QR", 10, 3, true);
        // The outbound bill is left untallied, so the first closing attempt is refused.
        const QString outbound = bill("QC", 5, 0, false);
        // The cost window stays open through the rest of the test, to show that its label follows
        // each period change.
        main->item("N2")->trigger();
        auto *costs = qobject_cast<TFrmSTORE_Calculate_Aprice *>(main->findWindow("FrmSTORE_Calculate_Aprice"));
        QVERIFY(costs);
        QCOMPARE(costs->periodLabel()->text(), QString("2004年05月"));

        main->item("N88")->trigger();
        auto *close = qobject_cast<TFrmYueJie *>(main->findWindow("FrmYueJie"));
        QVERIFY(close);
        // The closing window lists the period's untallied bills, here the single outbound bill.
        QCOMPARE(close->unpostedBills()->recordCount(), 1);
        QCOMPARE(close->unpostedBills()->text("STATE"), QString("未记帐"));
        shotOver(main.get(), close, "frmyuejie-refused");
        boxes.expect("本会计期间还有未记帐的单据，现在不能结帐");
        buttonOf(close, "BitBtnYueJie")->click();
        QCOMPARE(stored(), QString("200405"));
        // The bill is tallied outside the window, and then the same open window is asked again.
        QVERIFY(sd::schema::BillWriter(*db(), *sd::schema::billKindByCode("QC")).tally(outbound).ok);
        open = close;
        boxes.expect("结转数据完毕，将退出！");
        buttonOf(close, "BitBtnYueJie")->click();
        gone(open);
        // Closing moves the period one month on, 200405 to 200406, in the database, the status bar
        // and the open cost window.
        QCOMPARE(stored(), QString("200406"));
        QCOMPARE(panel(*main), QString("会计期间：2004年06月"));
        QCOMPARE(costs->periodLabel()->text(), QString("2004年06月"));
        shot(main.get(), "main-200406");

        main->item("N89")->trigger();
        // The window is looked up as "FrmYueJieDEL", while its object name is "FrmYueJieDel".
        auto *cancel = qobject_cast<TFrmYueJieDel *>(main->findWindow("FrmYueJieDEL"));
        QVERIFY(cancel);
        QCOMPARE(cancel->objectName(), QString("FrmYueJieDel"));
        QCOMPARE(cancel->periodLabel()->text(), QString("2004年06月"));
        shotOver(main.get(), cancel, "frmyuejiedel");
        open = cancel;
        boxes.expect("取消结转数据完毕，将退出！");
        buttonOf(cancel, "BitBtnYueJieDel")->click();
        gone(open);
        // The cancellation moves the period back to 200405.
        QCOMPARE(panel(*main), QString("会计期间：2004年05月"));
        QCOMPARE(costs->periodLabel()->text(), QString("2004年05月"));

        main->item("N88")->trigger();
        close = qobject_cast<TFrmYueJie *>(main->findWindow("FrmYueJie"));
        // The outbound bill was tallied, so this time the list of untallied bills is empty.
        QCOMPARE(close->unpostedBills()->recordCount(), 0);
        open = close;
        boxes.expect("结转数据完毕，将退出！");
        buttonOf(close, "BitBtnYueJie")->click();
        gone(open);
        QCOMPARE(panel(*main), QString("会计期间：2004年06月"));

        shotOver(main.get(), costs, "frmstore-calculate-aprice");
        open = costs;
        boxes.expect("重算本期成本完毕，将退出！");
        buttonOf(costs, "BitBtnCalculate")->click();
        gone(open);
        // The session flag set here is the one exitReminder checks before it asks about the
        // recalculation.
        QVERIFY(m_ctx->costsRecalculated);
        QCOMPARE(panel(*main), QString("会计期间：2004年06月"));
        QVERIFY(boxes.allShown());
    }

    // Refusals before any call, and answers of the procedures: the window stays open, the
    // period stays where it was.
    void refusals()
    {
        sdtest::ScriptedMessageBoxes boxes;
        // Not started: closing and recalculation refuse without calling their procedure.
        int calls = 0;
        ProcedureSwap closeSwap("SM_DataToNext", [&](sd::db::ProcedureCall &) { ++calls; });
        ProcedureSwap costSwap("STORE_Calculate_Aprice", [&](sd::db::ProcedureCall &) { ++calls; });
        auto *close = show<TFrmYueJie>();
        boxes.expect("帐套未启用，不能做月结");
        buttonOf(close, "BitBtnYueJie")->click();
        auto *costs = show<TFrmSTORE_Calculate_Aprice>();
        boxes.expect("帐套未启用，不能做重算本期成本");
        buttonOf(costs, "BitBtnCalculate")->click();
        QCOMPARE(calls, 0);

        // An untallied initial-stock bill: the start procedure refuses.
        const QString initial = bill("CS", 10, 1, false, "2004-05-01");
        auto *startWin = show<TFORMSTART>();
        boxes.expect("不可知原因导致启用帐套失败，请查明后再来进行启用帐套！");
        buttonOf(startWin, "BitBtnStart")->click();
        QVERIFY(startWin->isVisible());
        // The failed start leaves the session at 199912 and keeps the window open.
        QCOMPARE(m_ctx->currentPeriod(), QString("199912"));
        QVERIFY(sd::schema::BillWriter(*db(), *sd::schema::billKindByCode("CS")).tally(initial).ok);
        start("200405");

        // The cancellation shows the procedure's own reason (first period of the set).
        const QString reason =
            sd::schema::callProcedure(*db(), "SM_DataToNextDel", {{"@Current_YYYYMM", "200405"}, {"@IsSuccess", "0"}}).reason();
        QVERIFY(!reason.isEmpty());
        auto *cancel = show<TFrmYueJieDel>();
        boxes.expect(reason);
        buttonOf(cancel, "BitBtnYueJieDel")->click();
        QVERIFY(cancel->isVisible());
        QCOMPARE(stored(), QString("200405"));

        // The closing procedure refuses; the recalculation answers 1, which is no success.
        ProcedureSwap refuseClose("SM_DataToNext", [](sd::db::ProcedureCall &c) { c.out("@IsSuccess", 0); });
        boxes.expect("不可知原因导致结转失败000，请查明后再来进行结转数据！");
        buttonOf(close, "BitBtnYueJie")->click();
        ProcedureSwap answerOne("STORE_Calculate_Aprice", [](sd::db::ProcedureCall &c) { c.out("@flagreturn", 1); });
        boxes.expect("不可知原因导致重算本期成本失败000，请查明后再来进行重算本期成本！");
        buttonOf(costs, "BitBtnCalculate")->click();
        // A @flagreturn of 1 counts as a failure, so the flag stays unset.
        QVERIFY(!m_ctx->costsRecalculated);
        QVERIFY(close->isVisible() && costs->isVisible());
        QCOMPARE(m_ctx->currentPeriod(), QString("200405"));
        QVERIFY(boxes.allShown());
    }

    // A call that fails (the server raises) gets its own message, for each window.
    void failedCalls_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("start") << "FORMSTART" << "SM_Data_START" << "BitBtnStart"
                               << "不可知原因导致启用帐套失败，请查明后再来进行启用帐套！";
        QTest::newRow("close") << "FrmYueJie" << "SM_DataToNext" << "BitBtnYueJie"
                               << "不可知原因导致结转失败，请查明后再来进行结转数据！";
        QTest::newRow("cancel") << "FrmYueJieDel" << "SM_DataToNextDel" << "BitBtnYueJieDel"
                                << "不可知原因导致取消结转失败，请查明后再来进行取消结转数据！";
        QTest::newRow("costs") << "FrmSTORE_Calculate_Aprice" << "STORE_Calculate_Aprice" << "BitBtnCalculate"
                               << "不可知原因导致重算本期成本失败，请查明后再来进行重算本期成本！";
    }
    void failedCalls()
    {
        QFETCH(QString, window);
        QFETCH(QString, procedure);
        QFETCH(QString, button);
        QFETCH(QString, message);
        // The other windows need a started set; the start window itself runs on the unstarted one.
        if (window != "FORMSTART") {
            bill("CS", 10, 1, true, "2004-05-01");
            start("200405");
        }
        QStringList waits;
        ProcedureSwap swap(procedure, [&](sd::db::ProcedureCall &) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<sd::forms::Tdlgbox *>(w); box && box->isVisible())
                    waits << box->message();
            throw std::runtime_error("connection lost");
        });
        sdtest::ScriptedMessageBoxes boxes;
        // Made through the registry with no parent, in the same way as the menu would make it.
        QWidget *w = m_registry.window(window)->create(nullptr);
        w->show();
        boxes.expect(message);
        buttonOf(w, qPrintable(button))->click();
        QVERIFY(w->isVisible());
        // Exactly one wait box was visible during the call, and after the throw none is visible
        // any more.
        QCOMPARE(waits.size(), 1);
        QVERIFY2(waits.first().endsWith("请稍候......"), qPrintable(waits.first()));
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<sd::forms::Tdlgbox *>(t))
                QVERIFY(!box->isVisible());
        // A failed start leaves 199912; the other windows leave the started period 200405.
        const QString expectedPeriod = window == "FORMSTART" ? "199912" : "200405";
        QCOMPARE(m_ctx->currentPeriod(), expectedPeriod);
        QCOMPARE(stored(), expectedPeriod);
    }

    // The options: read, changed on every page, stored, and read back the next time.
    void optionsRoundTrip()
    {
        sdtest::ScriptedMessageBoxes boxes;
        auto *w = show<TFORMQLTSET>();
        QCOMPARE(w->windowTitle(), QString("帐套选项设置"));
        auto *yearMonth = w->findChild<QRadioButton *>("RadioButtonYYYYMM");
        auto *yearMonthDay = w->findChild<QRadioButton *>("RadioButtonYYYYMMDD");
        auto *fixedDay = w->findChild<QRadioButton *>("RadioButtonYYYYMMFS0");
        auto *wholeMonth = w->findChild<QRadioButton *>("RadioButtonYYYYMMFS1");
        auto *day = w->findChild<QSpinBox *>("SpinEditYYYYMMFSDATE");
        // Returns the sample bill number for a bill type, or a text naming the missing type, so
        // that a QCOMPARE failure shows which type was not found.
        auto example = [&w](const QString &flag) -> QString {
            if (!w->billNames()->locate("BILLFLAG", flag))
                return "no bill type " + flag;
            return w->billNames()->text("LIZI");
        };
        QVERIFY(yearMonth->isChecked());
        QCOMPARE(example("QR"), QString("QR-2004-07-0001"));
        QCOMPARE(w->billNames()->text("CODEFS"), QString("年月"));
        QCOMPARE(w->findChild<QLabel *>("LabelSTATUSNAME")->text(), QString("未启用"));
        QVERIFY(w->findChild<QRadioButton *>("RadioButtonSTOREHSFS1")->isChecked());
        // The costing mode is shown but disabled, so the save below leaves STOREHSFS at 1.
        QVERIFY(!w->findChild<QRadioButton *>("RadioButtonSTOREHSFS1")->isEnabled());
        QVERIFY(wholeMonth->isChecked());
        QVERIFY(!day->isEnabled());
        QCOMPARE(day->value(), 25);

        auto *name = w->findChild<sd::widgets::DBEdit *>("DBEditDANWEINAME");
        name->setFocus();
        name->setText("新公司");
        // setText does not emit textEdited, so it is emitted here so that the edit marks the field
        // as changed before commit.
        emit name->textEdited(name->text());
        QVERIFY(name->commit());
        yearMonthDay->setChecked(true);
        // The year-month-day scheme adds the day to every sample: PD-2004-07-01-0001.
        QCOMPARE(example("PD"), QString("PD-2004-07-01-0001"));
        QCOMPARE(w->billNames()->text("CODEFS"), QString("年月日"));
        fixedDay->setChecked(true);
        QVERIFY(day->isEnabled());
        day->setValue(10);
        w->findChild<QCheckBox *>("DBCheckBoxNEGCLOSEOFF")->setChecked(false);
        w->findChild<QCheckBox *>("DBCheckBoxJISUANAPRICE")->setChecked(true);
        // The three pages are visited only to take screenshots.
        for (int page = 0; page < 3; ++page) {
            w->findChild<QTabWidget *>("PageControl1")->setCurrentIndex(page);
            shot(w, QString("formqltset-%1").arg(page + 1));
        }
        QPointer<QWidget> open(w);
        boxes.expect("重新启动软件后帐套参数生效");
        // save shows the restart notice and closes the window.
        QVERIFY(w->save());
        gone(open);
        // With the year-month-day scheme chosen, the stored BILLNOFLAG is "0".
        QCOMPARE(m_values->GetBillNoFlag(), QString("0"));
        QCOMPARE(m_values->value("select DANWEINAME from ACCINFO where GUID = '0001'"), QString("新公司"));
        QCOMPARE(m_values->value("select YYYYMMFS from ACCINFO where GUID = '0001'").toInt(), 0);
        QCOMPARE(m_values->value("select YYYYMMFSDATE from ACCINFO where GUID = '0001'").toInt(), 10);
        QCOMPARE(m_values->value("select NEGCLOSEOFF from ACCINFO where GUID = '0001'").toInt(), 0);
        QCOMPARE(m_values->value("select JISUANAPRICE from ACCINFO where GUID = '0001'").toInt(), 1);
        QCOMPARE(m_values->value("select STOREHSFS from ACCINFO where GUID = '0001'").toInt(), 1);
        // Saving the options does not start the set; the status stays 0.
        QCOMPARE(m_values->GetAccountStatus(), 0);

        // Read back; the whole-month rule keeps the stored day; "关闭" drops what was typed.
        w = show<TFORMQLTSET>();
        QVERIFY(w->findChild<QRadioButton *>("RadioButtonYYYYMMDD")->isChecked());
        QCOMPARE(example("QR"), QString("QR-2004-07-01-0001"));
        QVERIFY(w->findChild<QRadioButton *>("RadioButtonYYYYMMFS0")->isChecked());
        QCOMPARE(w->findChild<QSpinBox *>("SpinEditYYYYMMFSDATE")->value(), 10);
        QVERIFY(w->findChild<QCheckBox *>("DBCheckBoxJISUANAPRICE")->isChecked());
        // The whole-month rule disables the day box, but the save below keeps the stored day 10.
        w->findChild<QRadioButton *>("RadioButtonYYYYMMFS1")->setChecked(true);
        QVERIFY(!w->findChild<QSpinBox *>("SpinEditYYYYMMFSDATE")->isEnabled());
        boxes.expect("重新启动软件后帐套参数生效");
        QVERIFY(w->save());
        QCOMPARE(m_values->value("select YYYYMMFS from ACCINFO where GUID = '0001'").toInt(), 1);
        QCOMPARE(m_values->value("select YYYYMMFSDATE from ACCINFO where GUID = '0001'").toInt(), 10);
        w = show<TFORMQLTSET>();
        name = w->findChild<sd::widgets::DBEdit *>("DBEditDANWEINAME");
        name->setFocus();
        name->setText("不要保存");
        emit name->textEdited(name->text());
        QVERIFY(name->commit());
        // BitBtnClose drops the committed edit, so the name saved earlier stays in the database.
        buttonOf(w, "BitBtnClose")->click();
        QCOMPARE(m_values->value("select DANWEINAME from ACCINFO where GUID = '0001'"), QString("新公司"));
        QVERIFY(boxes.allShown());
    }

    // Every protectable control of a period window names a button the window has, and denying
    // it hides the button for that operator.
    void buttonRights()
    {
        const QStringList windows{"FrmYueJie", "FrmYueJieDel", "FrmSTORE_Calculate_Aprice", "FORMSTART", "FORMQLTSET"};
        for (const QString &name : windows) {
            sd::db::DataSet rows(db());
            // FunctionM lists the protectable controls of each owner window, together with their
            // parent function.
            rows.setSql("select Control_Name, Parent_Function_Id from FunctionM where Control_Owner = :O");
            rows.setParam("O", name);
            rows.open();
            QVERIFY2(rows.recordCount() >= 1, qPrintable(name));
            std::unique_ptr<QWidget> w(m_registry.window(name)->create(nullptr));
            for (rows.first(); !rows.eof(); rows.next()) {
                QVERIFY2(w->findChild<QPushButton *>(rows.text("Control_Name")), qPrintable(name + rows.text("Control_Name")));
                QVERIFY(!rows.text("Parent_Function_Id").isEmpty());
            }
        }
        // The five menu items that open the period windows are registered for FrmMain.
        QCOMPARE(m_values->value("select count(*) from FunctionM where Control_Owner = 'FrmMain' "
                                 "and Control_Name in ('N2', 'N88', 'N89', 'N93', 'N94')").toInt(), 5);
        // The key counter for FUNCTIONM must not be below the highest id, so that the next id it
        // hands out does not collide.
        QVERIFY(m_values->value("select KEYVALUE from KEYVALUETABLE where TABLENAME = 'FUNCTIONM'").toInt()
                >= m_values->value("select max(Function_Id) from FunctionM").toInt());

        db()->execute("insert into Users (UserID, User_Name) values ('0002', '李四')");
        // User 0002 gets every FunctionM row with access granted; the update below then denies
        // only the closing button.
        db()->execute("insert into Security (UserId, Function_Id, CanAccess, Parent_Function_Id, CONTROL_TYPE) "
                      "select '0002', Function_Id, 1, Parent_Function_Id, Control_Type from FunctionM");
        db()->execute("update Security set CanAccess = 0 where UserId = '0002' and Function_Id in "
                      "(select Function_Id from FunctionM where Control_Owner = 'FrmYueJie' and Control_Name = 'BitBtnYueJie')");
        m_security->UserID = "0002";
        auto *close = show<TFrmYueJie>();
        // The denied button is hidden, while the close button of the same window stays visible.
        QVERIFY(!buttonOf(close, "BitBtnYueJie")->isVisible());
        QVERIFY(buttonOf(close, "BitBtnClose")->isVisible());
        // Back as user 0001, the button of another window is visible again.
        m_security->UserID = "0001";
        auto *again = show<TFrmYueJieDel>();
        QVERIFY(buttonOf(again, "BitBtnYueJieDel")->isVisible());
    }

    // With "退出系统前提醒重算本期成本" set when the program started, leaving asks for the
    // recalculation and stays to do it; once done, leaving asks no more.
    void exitReminder()
    {
        bill("CS", 10, 1, true, "2004-05-01");
        start("200405");
        // The option is set after the start and before mainWindow() builds the main window.
        db()->execute("update ACCINFO set JISUANAPRICE = 1 where GUID = '0001'");
        sdtest::ScriptedMessageBoxes boxes;
        auto main = mainWindow();
        boxes.expect("确定要退出系统吗？", QMessageBox::Yes);
        boxes.expect("退出系统前是否重算本期成本？", QMessageBox::Yes);
        // Yes to both questions refuses the close and leaves the cost window open for the
        // recalculation.
        QVERIFY(!main->close());
        auto *costs = main->findWindow("FrmSTORE_Calculate_Aprice");
        QVERIFY(costs && costs->isVisible());
        boxes.expect("重算本期成本完毕，将退出！");
        buttonOf(costs, "BitBtnCalculate")->click();
        boxes.expect("确定要退出系统吗？", QMessageBox::Yes);
        // After the recalculation, leaving asks only for the exit confirmation.
        QVERIFY(main->close());
        QVERIFY(boxes.allShown());

        // Answered No: the program ends without recalculating.
        m_ctx->costsRecalculated = false;
        auto second = mainWindow();
        boxes.expect("确定要退出系统吗？", QMessageBox::Yes);
        boxes.expect("退出系统前是否重算本期成本？", QMessageBox::No);
        // Answering No lets the close go ahead without a recalculation.
        QVERIFY(second->close());
        QVERIFY(boxes.allShown());
    }
};

QTEST_MAIN(TstPeriodWindows)
#include "tst_periodwindows.moc"
