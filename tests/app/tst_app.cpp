// Start-up, the data modules and the application-wide error handler.
#include "app/DMSystem.h"
#include "app/DmData.h"
#include "app/Startup.h"
#include "schema/AccountSet.h"
#include "schema/procedures/Procedures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDb.h"
#include <QLabel>
#include "support/AccountSetFixture.h"
#include "report/Report.h"
#include "services/AppInfo.h"
#include "widgets/DataSource.h"
#include <QtTest>
#include <functional>
#include <memory>

using namespace sd::app;
using sd::db::Connection;
using sd::db::DataSet;

namespace {

using AccountSet = sdtest::AccountFixture;

// The data module connected to a fresh account set, as after a login.
struct OpenData {
    // acct is declared before dm, so the account set exists before the constructor body connects
    // to it. dm is destroyed before acct.
    AccountSet acct;
    TDmData dm;
    explicit OpenData(const QString &engine) : acct(engine)
    {
        // Connects the data module the way a login does: the fixture's connection string is placed
        // in the security component, then the database is opened.
        dm.VeltroADOSecurity1.LinkStr = acct.connectionString();
        dm.OpenDatabase();
    }
    // Runs SQL on the data module's own connection, so changes are made through the same
    // connection the data module reads with.
    int exec(const QString &sql) { return dm.cntRemote.execute(sql); }
};

// Throws from its event handler on a User event, so a test can check that an exception escaping
// event delivery is caught and shown instead of ending the program.
class Thrower : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("库存数据出错");
        return QObject::event(e);
    }
};

} // namespace

class TstApp : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all test slots, so every data module below finds the procedures registered.
    void initTestCase() { sd::schema::registerProcedures(); }

    // Qt's own dialogs and the edit menu speak Chinese once start-up loaded Qt's translation.
    void qtSpeaksChinese()
    {
        // Qt's translation must load first. Then each sample string from Qt's own contexts must
        // come back changed and contain at least one character in the CJK Unified Ideographs
        // block, 0x4E00 to 0x9FFF.
        QVERIFY(LoadQtTranslation());
        for (const auto &[context, text] : {std::pair{"QFileDialog", "Save As"}, std::pair{"QFileDialog", "File &name:"},
                                            std::pair{"QLineEdit", "&Undo"}, std::pair{"QLineEdit", "&Paste"}}) {
            const QString shown = QCoreApplication::translate(context, text);
            QVERIFY2(shown != QLatin1String(text), text);
            bool chinese = false;
            for (const QChar c : shown)
                chinese = chinese || (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff);
            QVERIFY2(chinese, qPrintable(shown));
        }
    }

    // The report engine's boxes and the controls' notices go through the dialog service: the
    // application title and Chinese buttons, like every other box.
    void platformBoxesGoThroughTheDialogService()
    {
        // Installs the routing of report-engine and control messages to the dialog service. The
        // hooks are reset at the end of the test so later tests see the defaults.
        RoutePlatformMessages();
        sdtest::ScriptedMessageBoxes boxes;
        boxes.expect("找不到报表模板：x.rtm");
        sd::report::showError("找不到报表模板：x.rtm");
        QCOMPARE(boxes.shown.last().caption, sd::services::AppTitle());
        QCOMPARE(boxes.shown.last().icon, QMessageBox::Critical);
        boxes.expect("报表模板已经修改，是否保存？", QMessageBox::No);
        // The scripted No answer comes back from askYesNoCancel as 0.
        QCOMPARE(sd::report::askYesNoCancel("报表模板已经修改，是否保存？"), 0);
        QCOMPARE(boxes.shown.last().caption, sd::services::AppTitle());
        boxes.expect("太长了");
        sd::widgets::DataSource::notice("太长了");
        QCOMPARE(boxes.shown.last().icon, QMessageBox::Warning);
        QVERIFY(boxes.allShown());
        sd::report::resetHooks();
        sd::widgets::DataSource::setErrorHandler({});
        sd::widgets::DataSource::setNoticeHandler({});
    }

    // Adds one row per database engine, so the test runs once against each engine.
    void accessors_data() { sdtest::addEngineRows(); }
    void accessors()
    {
        QFETCH(QString, engine);
        OpenData d(engine);
        TDmData &dm = d.dm;
        QCOMPARE(dm.GetAccInfoValue("DANWEINAME"), QStringLiteral("测试公司"));
        QCOMPARE(dm.GetAccInfoValue("ADDRESSPHONE"), QStringLiteral("上海市 021-1234"));
        // An unknown name yields two blanks rather than an empty string, and the lookup is
        // case-sensitive: "danweiname" does not find DANWEINAME.
        QCOMPARE(dm.GetAccInfoValue("Other"), QStringLiteral("  "));
        QCOMPARE(dm.GetAccInfoValue("danweiname"), QStringLiteral("  ")); // names match exactly
        // cGroupID and cGroupName read the tax-number and bank columns of unit 0001, so updating
        // that row changes what they return.
        d.exec("UPDATE DanWei SET 税务登记号 = 'TAX-1', 开户银行及帐号 = '工行 001' WHERE 单位编码 = '0001'");
        QCOMPARE(dm.GetAccInfoValue("cGroupID"), QStringLiteral("TAX-1"));
        QCOMPARE(dm.GetAccInfoValue("cGroupName"), QStringLiteral("工行 001"));
        QCOMPARE(dm.GetPrintCount(), 5);
        QCOMPARE(dm.GetAccountStatus(), 0);
        QCOMPARE(dm.GetStoreCostingMode(), 1);
        const QString period = dm.cntRemote.scalar("select optionvalue from ACCOPTIONS where optionname = 'YYYYMM'").toString();
        QVERIFY(!period.isEmpty());
        QCOMPARE(dm.GetCurrentPeriod(), period);
        QCOMPARE(dm.GetBillNoFlag(),
                 dm.cntRemote.scalar("select optionvalue from ACCOPTIONS where optionname = 'BILLNOFLAG'").toString());
        QCOMPARE(dm.GetDataVersion(), QStringLiteral("2.5"));
        // With VERSION set to NULL, the data version falls back to "1.8".
        d.exec("UPDATE ACCINFO SET VERSION = NULL");
        QCOMPARE(dm.GetDataVersion(), QStringLiteral("1.8"));
        d.exec("DELETE FROM ACCOPTIONS WHERE optionname = 'YYYYMM'");
        // A missing YYYYMM option gives an empty string, unlike GetAccInfoValue's two blanks.
        QCOMPARE(dm.GetCurrentPeriod(), QString()); // no row: empty, not the two blanks
        // None of the accessors leaves qryTemp open.
        QVERIFY(!dm.qryTemp.isOpen());
    }

    void lookups_data() { sdtest::addEngineRows(); }
    void lookups()
    {
        QFETCH(QString, engine);
        OpenData d(engine);
        TDmData &dm = d.dm;
        d.exec("INSERT INTO STORE (STOREID, CODE, STORENAME) VALUES ('S1', '0001', '一号仓')");
        d.exec("INSERT INTO VENDOR (VENDORID, CODE, NAME) VALUES ('V1', '0001', '华东供应商')");
        d.exec("INSERT INTO CLIENT (CLIENTID, CODE, NAME) VALUES ('C1', '0001', '华南客户')");
        d.exec("INSERT INTO GOODSTYPE (LCODE, NAME, Prevno) VALUES ('0001', '五金', '0000')");
        d.exec("INSERT INTO EMPLOY (EMPID, CODE, NAME) VALUES ('E1', '0001', '李四')");
        d.exec("INSERT INTO EMPTYPE (EMPTYPEID, CODE, NAME) VALUES ('T1', '01', '业务员')");
        d.exec("INSERT INTO AREA (LCODE, NAME, Prevno) VALUES ('0001', '华东', '0000')");
        d.exec("INSERT INTO RUKUTYPE (RUKUTYPEID, CODE, NAME) VALUES ('R1', '01', '采购入库')");
        d.exec("INSERT INTO CHUKUTYPE (CHUKUTYPEID, CODE, NAME) VALUES ('K1', '01', '销售出库')");
        d.exec("INSERT INTO BUMEN (BUMENID, CODE, BUMENNAME) VALUES ('B1', '01', '销售部')");
        d.exec("INSERT INTO HUOJIA (HUOJIAID, CODE, HUOJIANAME) VALUES ('H1', 'A-01', '一排')");
        d.exec("INSERT INTO GOODS (GoodsID, CODE, NAME, LCODE, UNIT, SPECname, INF_COSTINGTYPEID, STOREID) "
               "VALUES ('G1', 'LS-01', '螺丝', '0001', '个', 'M6', 2, 'S1')");
        // The movement-type lookups are read once and kept; the others are re-read each time.
        dm.RefreshLookups();
        // The movement-type lists were read when the data module opened, before the inserts, so R1
        // is still unknown. Closing both lists makes the next refresh read them again.
        QCOMPARE(dm.LookupRukuTypeName("R1"), QString());
        dm.Look_RKLB.close();
        dm.Look_CKLB.close();
        dm.RefreshLookups();

        // Each case pairs a lookup with a known key and its expected text. The loop checks the
        // hit, an absent key, and the key lower-cased with "x" appended, so neither a prefix match
        // nor a case-insensitive match may answer.
        const QList<std::tuple<QString, std::function<QString(const QString &)>, QString, QString>> cases = {
            {"store", [&](const QString &k) { return dm.LookupStoreName(k); }, "S1", "一号仓"},
            {"vendor", [&](const QString &k) { return dm.LookupVendorName(k); }, "V1", "华东供应商"},
            {"client", [&](const QString &k) { return dm.LookupClientName(k); }, "C1", "华南客户"},
            {"category", [&](const QString &k) { return dm.LookupGoodsTypeName(k); }, "0001", "五金"},
            {"employee", [&](const QString &k) { return dm.LookupEmployeeName(k); }, "E1", "李四"},
            {"employee type", [&](const QString &k) { return dm.LookupEmpTypeName(k); }, "01", "业务员"},
            {"area", [&](const QString &k) { return dm.LookupAreaName(k); }, "0001", "华东"},
            {"inbound type", [&](const QString &k) { return dm.LookupRukuTypeName(k); }, "R1", "采购入库"},
            {"outbound type", [&](const QString &k) { return dm.LookupChukuTypeName(k); }, "K1", "销售出库"},
            {"department", [&](const QString &k) { return dm.LookupDeptName(k); }, "B1", "销售部"},
            {"shelf", [&](const QString &k) { return dm.LookupShelfCode(k); }, "H1", "A-01"},
            {"goods by code", [&](const QString &k) { return dm.LookupGoodsIDByCode(k); }, "LS-01", "G1"},
        };
        for (const auto &[what, fn, key, expected] : cases) {
            QVERIFY2(fn(key) == expected, qPrintable(what));
            QVERIFY2(fn("absent").isEmpty(), qPrintable(what));
            QVERIFY2(fn(key.toLower() + "x").isEmpty(), qPrintable(what));
        }
        // Rows added after the last refresh are not seen until the next one.
        d.exec("INSERT INTO STORE (STOREID, CODE, STORENAME) VALUES ('S2', '0002', '二号仓')");
        QCOMPARE(dm.LookupStoreName("S2"), QString());
        dm.RefreshLookups();
        QCOMPARE(dm.LookupStoreName("S2"), QStringLiteral("二号仓"));
        // Re-read lists answer with their new rows also when they keep their length.
        d.exec("UPDATE STORE SET STOREID = 'S3', STORENAME = '三号仓' WHERE STOREID = 'S2'");
        dm.RefreshLookups();
        QCOMPARE(dm.LookupStoreName("S3"), QStringLiteral("三号仓"));
        QCOMPARE(dm.LookupStoreName("S2"), QString());
        QCOMPARE(dm.LookupStoreName("S1"), QStringLiteral("一号仓"));

        // The calculated category name of the goods-by-category query.
        d.exec("INSERT INTO GOODSTYPETREE (indirect_no, self_no) VALUES ('0001', '0001')");
        dm.AqryGoods0.setParam("LCODE", "0001");
        dm.AqryGoods0.open();
        QCOMPARE(dm.AqryGoods0.recordCount(), 1);
        QCOMPARE(dm.AqryGoods0.text("LNAME"), QStringLiteral("五金"));
        QCOMPARE(dm.AqryGoods0.fieldByName("GOODSID").label(), QStringLiteral("货品编码"));

        // Goods fields and the default store of a bill line.
        DataSet line;
        // Three bill lines: known goods with a blank store, known goods with a store already
        // entered (S9), and unknown goods.
        line.loadRows({"GoodsID", "STOREID", "goodsCODE", "goodsname", "unit", "SPECNAME", "INF_COSTINGTYPEID"},
                      {{"G1", "", "", "", "", "", 0}, {"G1", "S9", "", "", "", "", 0}, {"absent", "", "", "", "", "", 0}});
        // Each fill runs inside edit/post on the current row, the way a bill line editor calls
        // these helpers.
        line.first();
        line.edit();
        dm.FillGoodsFields(line);
        dm.DefaultStoreFromGoods(line);
        line.post();
        QCOMPARE(line.text("goodsCODE"), QStringLiteral("LS-01"));
        QCOMPARE(line.text("goodsname"), QStringLiteral("螺丝"));
        QCOMPARE(line.text("unit"), QStringLiteral("个"));
        QCOMPARE(line.text("SPECNAME"), QStringLiteral("M6"));
        QCOMPARE(line.value("INF_COSTINGTYPEID").toInt(), 2);
        QCOMPARE(line.text("STOREID"), QStringLiteral("S1"));
        line.next();
        line.edit();
        dm.DefaultStoreFromGoods(line); // a store the user entered stays
        line.post();
        QCOMPARE(line.text("STOREID"), QStringLiteral("S9"));
        line.next();
        line.edit();
        dm.FillGoodsFields(line); // unknown goods: the row is left alone
        dm.DefaultStoreFromGoods(line);
        line.post();
        QCOMPARE(line.text("goodsname"), QString());
        QCOMPARE(line.text("STOREID"), QString());

        // Category fields from the category view, opened on first use.
        DataSet row;
        // The second row's category 9999 does not exist, so its name must stay empty after the
        // fill.
        row.loadRows({"LCODE", "LCODE00", "PREVNO", "name"}, {{"0001", "", "", ""}, {"9999", "", "", ""}});
        row.first();
        row.edit();
        dm.FillGoodsTypeFields(row);
        row.post();
        QVERIFY(dm.Look_goodsTYPE00.isOpen());
        QCOMPARE(row.text("LCODE00"), QStringLiteral("0001"));
        QCOMPARE(row.text("PREVNO"), QStringLiteral("0000"));
        QCOMPARE(row.text("name"), QStringLiteral("五金"));
        row.next();
        row.edit();
        dm.FillGoodsTypeFields(row);
        row.post();
        QCOMPARE(row.text("name"), QString());
    }

    void pickOperations()
    {
        // A dialog answering from the test's script and counting its frees.
        QString log;
        bool ok = true;
        QVariant key = "S1";
        int freed = 0;
        // FakePick holds references to the test's log and free counter, but copies ok and key when
        // constructed. Changing those test variables therefore affects only dialogs created
        // afterwards. Its destructor counts frees.
        struct FakePick : sd::forms::PickDialog {
            QString &log;
            bool ok;
            QVariant key;
            int &freed;
            FakePick(QString &l, bool o, QVariant k, int &f) : log(l), ok(o), key(std::move(k)), freed(f) {}
            ~FakePick() override { ++freed; }
            bool exec(const QString &caption, const QString &sql) override
            {
                log += caption + "|" + sql;
                return ok;
            }
            QVariant currentValue(const QString &field) const override
            {
                log += "|" + field;
                return key;
            }
        };
        // The factory restarts the log with the dialog kind and ":". exec then appends caption|sql
        // and currentValue appends |field, so each pick leaves one comparable trace.
        sd::forms::setPickDialogFactory([&](const QString &kind) -> std::unique_ptr<sd::forms::PickDialog> {
            log = kind + ":";
            return std::make_unique<FakePick>(log, ok, key, freed);
        });
        TDmData dm;
        DataSet sys;
        // A dataset with the two fields and no rows. append gives it a row in edit state for the
        // picks to write into.
        sys.loadRows({"VENDORID", "CLIENTID"}, {});
        sys.append();
        QVERIFY(dm.PickStore(sys, "VENDORID"));
        // The expected trace pins the kind, the caption, the exact SQL including its spacing, and
        // the key field read, STOREID, whose value goes into the target field VENDORID.
        QCOMPARE(log, QStringLiteral("Store:请选择仓库| SELECT * from STORE ORDER BY  CODE |STOREID"));
        QCOMPARE(sys.text("VENDORID"), QStringLiteral("S1"));

        key = "V9";
        QVERIFY(dm.PickVendor(sys, "VENDORID"));
        QCOMPARE(log, QStringLiteral("Vendor:请选择供应商|select * from VENDOR  ORDER BY CODE|VENDORID"));
        QCOMPARE(sys.text("VENDORID"), QStringLiteral("V9"));

        // A cancelled pick returns false and leaves the row in edit state with its earlier value.
        ok = false; // cancelled: nothing changes
        QVERIFY(!dm.PickClient(sys, "CLIENTID"));
        QVERIFY(sys.isEditing());
        QCOMPARE(sys.text("VENDORID"), QStringLiteral("V9"));

        // An accepted pick with a null key counts as an empty list: it returns false and cancels
        // the pending edit.
        ok = true; // an empty list: the pending edit is given up
        key = QVariant();
        QVERIFY(!dm.PickGoodsType(sys, "CLIENTID"));
        QVERIFY(!sys.isEditing());
        // Each of the four picks created exactly one dialog, and each dialog was freed.
        QCOMPARE(freed, 4);
        sd::forms::setPickDialogFactory({});
    }

    void isQueryEmptyKeepsTheDataSetOpen()
    {
        OpenData d("sqlite");
        const QString none = "select * from STORE where STOREID = 'none'";
        // IsQueryEmpty runs its SQL on AqryPublic and leaves it open, so callers can read the rows
        // afterwards; the fixture's ACCINFO has exactly one row.
        QVERIFY(d.dm.IsQueryEmpty(none));
        QVERIFY(d.dm.AqryPublic.isOpen());
        QCOMPARE(d.dm.AqryPublic.sql(), none);
        QVERIFY(!d.dm.IsQueryEmpty("select * from ACCINFO"));
        QCOMPARE(d.dm.AqryPublic.recordCount(), 1);
    }

    void stockAlarmWithoutGoods()
    {
        if (!sd::db::ProcedureRegistry::contains("STORELEDGER_BJ"))
            QSKIP("the stock-alarm procedure is not in the account server yet");
        OpenData d("sqlite");
        // The session period is taken from the account set first, because the alarm check works on
        // the open period.
        d.dm.session.setCurrentPeriod(d.dm.GetCurrentPeriod());
        QVERIFY(!d.dm.HasStockAlarm());
    }

    void escapedErrorsAreShownAndTheProgramGoesOn()
    {
        sdtest::ScriptedMessageBoxes boxes;
        boxes.expect(QStringLiteral("库存数据出错"));
        Thrower t;
        QEvent e(QEvent::User);
        // sendEvent delivers synchronously, so the thrown exception passes through the
        // application's dispatch right here. It must produce exactly one critical box with the
        // fixed caption, and the test goes on.
        QCoreApplication::sendEvent(&t, &e);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().icon, QMessageBox::Critical);
        QCOMPARE(boxes.shown.first().caption, QStringLiteral("【恒川库衡星6400货位版】"));
    }

    void cancelledLoginEndsTheProgram()
    {
        bool connectionOpen = true;
        // The login callback returns false, as a cancelled login would. It also records whether
        // the connection was already open at that moment; it must not have been.
        const int rc = RunStockDesk(*static_cast<TStockDeskApplication *>(qApp), [&](sd::security::TVeltroADOSecurity &) {
            connectionOpen = DmData->cntRemote.isOpen();
            return false;
        });
        // A cancelled login exits with 0, clears the global data module and leaves no main window
        // behind.
        QCOMPARE(rc, 0);
        QVERIFY(!connectionOpen);
        QVERIFY(!DmData);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != QLatin1String("FrmMain"));
    }

    void loginFillsTheSessionAndShowsTheMainWindow()
    {
        AccountSet acct("sqlite");
        sdtest::ScriptedMessageBoxes boxes;
        boxes.expect(QStringLiteral("确定要退出系统吗？"), QMessageBox::Yes);
        QString period, panelPeriod, panelDate, panelUser, userId, company, address, fullName;
        QDate loginDate;
        // Runs on the first turn of the event loop started by RunStockDesk. It reads the status
        // panels and the session from the visible main window, then closes it. Closing raises the
        // scripted exit question, answered Yes, which ends RunStockDesk.
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("FrmMain") && w->isVisible()) {
                    panelUser = w->findChild<QLabel *>("Panel3")->text();
                    panelPeriod = w->findChild<QLabel *>("Panel9")->text();
                    panelDate = w->findChild<QLabel *>("Panel5")->text();
                    const sd::forms::Session &s = DmData->session;
                    period = s.currentPeriod();
                    userId = s.userId;
                    company = s.companyName;
                    address = s.addressPhone;
                    fullName = s.accountFullName;
                    loginDate = s.loginDate;
                    w->close();
                }
        });
        // Fills the security component as the login dialog would. The session and the panels must
        // then reflect these values.
        const int rc = RunStockDesk(*static_cast<TStockDeskApplication *>(qApp), [&](sd::security::TVeltroADOSecurity &sec) {
            sec.LinkStr = acct.connectionString();
            sec.UserID = "0001";
            sec.UserName = "系统管理员";
            sec.SYSDATE = QDate(2024, 5, 9);
            sec.FullName = "测试公司全称";
            return true;
        });
        QCOMPARE(rc, 0);
        QCOMPARE(userId, QStringLiteral("0001"));
        QCOMPARE(company, QStringLiteral("测试公司"));
        QCOMPARE(address, QStringLiteral("上海市 021-1234"));
        QCOMPARE(fullName, QStringLiteral("测试公司全称"));
        QCOMPARE(loginDate, QDate(2024, 5, 9));
        QCOMPARE(period.size(), 6);
        QCOMPARE(panelUser, QStringLiteral("系统管理员"));
        // The period YYYYMM is split into year and month. For example, 202405 is shown as
        // 会计期间：2024年05月.
        QCOMPARE(panelPeriod, QStringLiteral("会计期间：") + period.left(4) + "年" + period.mid(4) + "月");
        // The business date is shown with a zero-padded month and day, for example 2024年05月09日.
        QCOMPARE(panelDate, QStringLiteral("业务日期：2024年05月09日"));
        QVERIFY(boxes.allShown());
    }

    void stockAlarmWindowAtStart()
    {
        AccountSet acct("sqlite");
        Connection c(acct.connectionString());
        c.open();
        int created = 0;
        bool onTop = false;
        // Replaces the real alarm window with a plain one. The factory counts creations and gives
        // the window the object name the timer searches for.
        SetStockAlarmFactory([&](QWidget *main) {
            ++created;
            auto *w = new QWidget(main, Qt::Window);
            w->setObjectName("DLGFormSTORELEDGER_BJ");
            w->setAttribute(Qt::WA_DeleteOnClose);
            return w;
        });
        // Each run is a full start-up: on the first loop turn it records whether the alarm window
        // stays on top, then closes the main window to end the run.
        auto run = [&] {
            sdtest::ScriptedMessageBoxes boxes;
            boxes.expect(QStringLiteral("确定要退出系统吗？"), QMessageBox::Yes);
            QTimer::singleShot(0, [&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->objectName() == QLatin1String("DLGFormSTORELEDGER_BJ") && w->isVisible())
                        onTop = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->objectName() == QLatin1String("FrmMain") && w->isVisible())
                        w->close();
            });
            return RunStockDesk(*static_cast<TStockDeskApplication *>(qApp), [&](sd::security::TVeltroADOSecurity &sec) {
                sec.LinkStr = acct.connectionString();
                sec.UserID = "0001";
                sec.SYSDATE = QDate::currentDate();
                return true;
            });
        };
        QCOMPARE(run(), 0);
        QCOMPARE(created, 0); // nothing outside its limits
        // A goods row with DOWNQty 10 and no stock movements makes the second start-up create the
        // alarm window, shown on top of the main window.
        c.execute("INSERT INTO GOODS (GoodsID, CODE, NAME, DOWNQty) VALUES ('G1', 'G1', '螺丝', 10)");
        QCOMPARE(run(), 0);
        QCOMPARE(created, 1);
        QVERIFY(onTop);
        SetStockAlarmFactory({});
    }

    void unreachableAccountSetStopsStartUp()
    {
        sdtest::ScriptedMessageBoxes boxes;
        boxes.expectEnding(QString());
        QTemporaryDir dir;
        const int rc = RunStockDesk(*static_cast<TStockDeskApplication *>(qApp), [&](sd::security::TVeltroADOSecurity &sec) {
            // The data source is an empty temporary directory and the catalog is never created, so
            // opening fails. Start-up must then stop with exit code 1 after a single critical box.
            sec.LinkStr = "Provider=SQLite;Data Source=" + dir.path() + ";Initial Catalog=gone";
            return true;
        });
        QCOMPARE(rc, 1);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().icon, QMessageBox::Critical);
    }
};

int main(int argc, char *argv[])
{
    // The test binary uses the real application class, so the start-up tests can cast qApp to it
    // and the exception handling under test is the real one.
    TStockDeskApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstApp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app.moc"
