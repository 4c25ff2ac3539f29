// The main window: menu gates and their messages, administrator items, opening windows by name
// one instance at a time, the status bar, the exit question.
#include "support/AccountSetFixture.h"
#include "mainwindow/MainWindowSetup.h"
#include "forms/FormRoot.h"
#include "security/VeltroSecurity.h"
#include "services/Global.h"
#include "support/ScriptedDialogs.h"
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include "services/AppInfo.h"
#include "widgets/DBTreeList.h"

using namespace sd::mainwindow;
using namespace sd::forms;
using sd::forms::Session;

namespace {
// Shown when a start-page button's bill type is denied to the user.
const QString kNoRight = "您无此操作权限，请对本用户进行授权";
// Shown by handlers that check their own menu item's enabled state.
const QString kNoRightEnabled = "此用户无此操作权限，请修改权限设置或切换别的用户";
// Shown when a bill other than initial stock is opened before the account set is started.
const QString kNotStarted = "帐套未启用，只能输入仓库库存初始化单据";
}

class TstMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<sdtest::AccountFixture> m_acc;
    // Recreated in init for each test and bound to that test's connection; applySecurity hands
    // every shown window to it.
    std::unique_ptr<sd::security::TVeltroADOSecurity> m_security;
    // One session shared by every main window a test creates; mainWindow() rewrites its user, so a
    // later window changes the user seen by earlier ones.
    sd::forms::Session m_ctx;
    // Maps window names to factories; init rebuilds it, and one test empties it to reach the
    // not-available path.
    WindowRegistry m_registry;
    QStringList m_made; // windows the dummy factories made

    sd::db::Connection *db() { return m_acc->db(); }

    // A main window for an operator, shown (rights applied) with the real security component.
    std::unique_ptr<TFrmMain> mainWindow(const QString &user)
    {
        // The session and the security component both get the user, so the rights applied when the
        // window is shown match the session's operator.
        m_ctx.userId = user;
        m_security->UserID = user;
        auto w = std::make_unique<TFrmMain>(&m_ctx, &m_registry);
        w->show();
        return w;
    }
    // Sets CanAccess to 0 for the user on every function whose FrmMain control has the given name,
    // using bound parameters U and C.
    void deny(const QString &user, const QString &control)
    {
        db()->execute("update Security set CanAccess = 0 where UserId = :U and Function_Id in "
                      "(select Function_Id from FunctionM where Control_Owner = 'FrmMain' and Control_Name = :C)",
                      {{"U", user}, {"C", control}});
    }
    // Registers a factory that records the name in m_made and returns a bare widget named after
    // it, so tests see which window opened without building the real form.
    void addDummy(const QString &name, WindowKind kind)
    {
        m_registry.addWindow(name, kind, [this, name](QWidget *) {
            m_made << name;
            auto *w = new QWidget;
            w->setObjectName(name);
            return w;
        });
    }
    // Counts only MDI sub-windows; stay-on-top windows are top-level and do not count.
    int subWindows(TFrmMain &w) { return int(w.mdiArea()->subWindowList().size()); }
    // Lives as long as the test object, so the contact file it holds stays on disk between tests.
    QTemporaryDir m_contactDir;
    // Writes a Contact group with the three values and points the services at that file; empty
    // arguments give empty entries.
    void setContact(const QString &website, const QString &telephone, const QString &mail)
    {
        const QString file = m_contactDir.filePath("contact.ini");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QString("[Contact]\nWebsite=%1\nTelephone=%2\nEmail=%3\n").arg(website, telephone, mail).toUtf8());
        f.close();
        sd::services::SetContactFile(file);
    }
    // Saves a picture of a widget when STOCKDESK_SHOTS names a folder (to look at by eye).
    static void shot(QWidget *w, const QString &name)
    {
        const QString folder = qEnvironmentVariable("STOCKDESK_SHOTS");
        if (!folder.isEmpty())
            w->grab().save(QDir(folder).filePath(name + ".png"));
    }

private slots:
    void initTestCase_data() { sdtest::addEngineRows(); }
    // Each test gets a new account set for the current engine row, a new security component, a
    // reset session and a freshly built registry. The dummies replace or add the listed windows
    // after the real work windows are registered.
    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        m_acc = std::make_unique<sdtest::AccountFixture>(engine);
        m_security = std::make_unique<sd::security::TVeltroADOSecurity>();
        m_security->DatabaseConnection = db();
        m_security->ProgName = "QLT6400HV";
        m_security->LinkStr = db()->connectionString();
        m_ctx.userId.clear();
        m_ctx.connection = db();
        m_ctx.userName = "系统管理员";
        m_ctx.setCurrentPeriod("200405");
        m_ctx.loginDate = QDate(2004, 5, 9);
        m_ctx.applySecurity = [this](QWidget *w) { m_security->ApplySecurity(w); };
        m_registry = WindowRegistry();
        registerWorkWindows(m_registry, &m_ctx);
        for (const char *n : {"FormQTRKBILL", "FormQTCKBILL", "FormCKDBBILL", "FormCKPDBILL", "FormCSHBILL", "FormVENDOR",
                              "FormClient", "FormGOODS", "FormSTORE", "FormRKBILLCX"})
            addDummy(n, WindowKind::MdiChild);
        for (const char *n : {"FormSTOREHZB", "FORMSTART"})
            addDummy(n, WindowKind::StayOnTop);
        // Clearing m_made here means only windows opened by the test itself are counted.
        m_made.clear();
        setContact("www.hengchuan.cn", "010-62345678", "support@hengchuan.cn");
        // User 0002 gets a Security row with access for every function in FunctionM, so any
        // refusal in a test comes from deny() or from the user not being 0001, not from a missing
        // row.
        db()->execute("insert into Users (UserID, User_Name) values ('0002', '李四')");
        db()->execute("insert into Security (UserId, Function_Id, CanAccess, Parent_Function_Id, CONTROL_TYPE) "
                      "select '0002', Function_Id, 1, Parent_Function_Id, Control_Type from FunctionM");
    }
    // The security component is released before the account fixture because it points at the
    // fixture's connection.
    void cleanup()
    {
        m_security.reset();
        m_acc.reset();
    }

    // Checks every named menu item exists, sample captions, the hidden N95, a start button's exact
    // geometry, and the status panels built from the session.
    void menuAndStatusBar()
    {
        auto w = mainWindow("0001");
        QCOMPARE(w->objectName(), QString("FrmMain"));
        QCOMPARE(w->windowTitle(), QString("【恒川库衡星6400货位版】"));
        for (const char *n : {"N53", "N55", "N61", "N41", "N21", "N28", "N36", "N62", "N5", "N68", "N77", "N63", "N69", "N79",
                              "N66", "N72", "N80", "N67", "N71", "N82", "N83", "N84", "N85", "N4", "N86", "N65", "N3", "N30",
                              "N31", "N32", "N13", "N24", "N23", "N10", "N54", "N58", "N11", "N16", "N35", "N39", "N34", "N7",
                              "N97", "N8", "N22", "N94", "N93", "N19", "N37", "N70", "N92", "N12", "N2", "N88", "N89", "N95",
                              "N64", "N38", "N52", "N48", "N29", "N73", "N74", "N75", "N76", "N46", "N9", "N14", "N33", "N90",
                              "N6"})
            QVERIFY2(w->item(n), n);
        QCOMPARE(w->item("N53")->text(), QString("入库单"));
        QCOMPARE(w->item("N65")->text(), QString("当前库存余额（货品类别）"));
        QVERIFY(!w->item("N95")->isVisible());
        QCOMPARE(w->startButton("SpeedButton7")->text(), QString("仓库调拨单"));
        QCOMPARE(w->startButton("SpeedButton7")->geometry(), QRect(190, 337, 100, 83));
        QCOMPARE(w->findChild<QLabel *>("Panel3")->text(), QString("系统管理员"));
        // Period 200405 is shown as year and month, here 2004 and 05.
        QCOMPARE(w->findChild<QLabel *>("Panel9")->text(), QString("会计期间：2004年05月"));
        QCOMPARE(w->findChild<QLabel *>("Panel5")->text(), QString("业务日期：2004年05月09日"));
        // Changing the session period does not refresh the panel by itself; updatePeriodPanel()
        // must be called.
        m_ctx.setCurrentPeriod("200406");
        w->updatePeriodPanel();
        QCOMPARE(w->findChild<QLabel *>("Panel9")->text(), QString("会计期间：2004年06月"));
        // 9 May 2004 08:05 becomes a leading space and the bracketed text 2004050908:05, date and
        // hour run together.
        QCOMPARE(TFrmAbout::buildDateText(QDateTime(QDate(2004, 5, 9), QTime(8, 5))), QString(" [2004050908:05]"));
    }

    // User 0002 holds access to every function in Security, yet the administrator items are
    // disabled for it while enabled for 0001, so these items follow the user rather than the
    // rights table. N37 and N2 stay enabled for 0002.
    void administratorItems()
    {
        const char *admin[] = {"N7", "N97", "N94", "N93", "N19", "N12", "N88", "N89", "N70", "N92", "N6"};
        auto a = mainWindow("0001");
        for (const char *n : admin)
            QVERIFY2(a->item(n)->isEnabled(), n);
        auto b = mainWindow("0002");
        for (const char *n : admin)
            QVERIFY2(!b->item(n)->isEnabled(), n);
        QVERIFY(b->item("N37")->isEnabled());
        QVERIFY(b->item("N2")->isEnabled());
        // The operators and stores handlers test their item's enabled state themselves (a disabled
        // action cannot be triggered, so the handler is run directly).
        sdtest::ScriptedMessageBoxes boxes;
        boxes.expect(kNoRightEnabled);
        // Emitting triggered() reaches the handler even though the action is disabled, showing
        // that the handler itself refuses.
        emit b->item("N7")->triggered();
        // N10 is disabled by hand to drive the same enabled-state check in the stores handler.
        b->item("N10")->setEnabled(false);
        boxes.expect(kNoRightEnabled);
        emit b->item("N10")->triggered();
        // Neither refusal may create a window or an MDI child.
        QVERIFY(m_made.isEmpty());
        QCOMPARE(subWindows(*b), 0);
        QCOMPARE(boxes.shown[0].icon, QMessageBox::Warning);
    }

    // Denied items are hidden, not just disabled, while N55 stays visible. On a new account set
    // only the initial stock bill (FormCSHBILL) opens; other bills refuse with kNotStarted.
    void rightsAndAccountGates()
    {
        deny("0002", "N53"); // 入库单
        deny("0002", "N10"); // 仓库资料
        sdtest::ScriptedMessageBoxes boxes;
        auto w = mainWindow("0002");
        QVERIFY(!w->item("N53")->isVisible());
        QVERIFY(w->item("N55")->isVisible());
        QVERIFY(!w->item("N10")->isVisible());

        // The start-page button of a denied bill type refuses.
        boxes.expect(kNoRight);
        w->startButton("SpeedButton8")->click();
        // A new account set: the other bills refuse, the initial stock opens.
        boxes.expect(kNotStarted);
        w->startButton("SpeedButton6")->click();
        boxes.expect(kNotStarted);
        w->item("N41")->trigger();
        QCOMPARE(subWindows(*w), 0);
        w->item("N22")->trigger();
        QCOMPARE(m_made, QStringList{"FormCSHBILL"});

        // Started: bills open, "启用帐套" refuses.
        db()->execute("update ACCINFO set STATUS = 1 where GUID = '0001'");
        w->startButton("SpeedButton6")->click();
        QVERIFY(w->findWindow("FormQTCKBILL"));
        // A second main window for 0001 also switches the shared session to that user.
        auto admin = mainWindow("0001");
        boxes.expect("帐套已经启用");
        admin->item("N93")->trigger();
        // Back at status 0, the start-account item opens FORMSTART instead of refusing.
        db()->execute("update ACCINFO set STATUS = 0 where GUID = '0001'");
        admin->item("N93")->trigger();
        QVERIFY(admin->findWindow("FORMSTART"));
        QVERIFY(boxes.allShown());
        // Every message box here carries the main window title as its caption.
        for (const auto &b : boxes.shown)
            QCOMPARE(b.caption, QString("【恒川库衡星6400货位版】"));
    }

    // Vendors (N31) and clients (N32) need at least one AREA row and goods (N23) a GOODSTYPE row;
    // until then each refuses. Once both rows exist, the three dummies open in trigger order.
    void masterDataPrerequisites()
    {
        sdtest::ScriptedMessageBoxes boxes;
        auto w = mainWindow("0001");
        boxes.expect("区域资料不能为空，先建立区域资料");
        w->item("N31")->trigger();
        boxes.expect("区域资料不能为空，先建立区域资料");
        w->item("N32")->trigger();
        boxes.expect("货品类别资料不能为空，先建立货品类别资料");
        w->item("N23")->trigger();
        QVERIFY(m_made.isEmpty());
        db()->execute("insert into AREA (LCODE, NAME, Prevno) values ('0001', '华东', '0000')");
        db()->execute("insert into GOODSTYPE (LCODE, NAME, Prevno) values ('0001', '五金', '0000')");
        w->item("N31")->trigger();
        w->item("N32")->trigger();
        w->item("N23")->trigger();
        QCOMPARE(m_made, (QStringList{"FormVENDOR", "FormClient", "FormGOODS"}));
        QVERIFY(boxes.allShown());
    }

    // Work windows open maximised in the work area, showing their list and edits; closing one
    // leaves no lighter patch on the start page; the About box is centred with its picture.
    void lookOfTheWorkArea()
    {
        sdtest::ScriptedMessageBoxes boxes;
        auto w = mainWindow("0001");
        w->resize(1024, 700);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        shot(w.get(), "01-start-page");
        QWidget *viewport = w->mdiArea()->viewport();
        // A patch repainted alone (a closed window's place, a hovered button) looks as the whole.
        QImage whole(viewport->size(), QImage::Format_ARGB32);
        viewport->render(&whole);
        QImage patch(viewport->size(), QImage::Format_ARGB32);
        patch.fill(Qt::black);
        viewport->render(&patch, QPoint(300, 250), QRegion(300, 250, 200, 150));
        QCOMPARE(patch.pixelColor(400, 260), whole.pixelColor(400, 260));
        QCOMPARE(patch.pixelColor(400, 390), whole.pixelColor(400, 390));

        // N24 opens the real FormUNIT window, not a dummy; it sits in a maximised sub-window, and
        // its size is polled because layout settles after events.
        w->item("N24")->trigger();
        QWidget *unit = w->findWindow("FormUNIT");
        QVERIFY(unit);
        auto *sub = qobject_cast<QMdiSubWindow *>(unit->parentWidget());
        QVERIFY(sub->isMaximized());
        QTRY_VERIFY(unit->width() >= 640 && unit->height() >= 420);
        shot(w.get(), "02-unit-window");
        w->item("N30")->trigger();
        QTRY_VERIFY(w->findWindow("formAREA"));
        QVERIFY(qobject_cast<QMdiSubWindow *>(w->findWindow("formAREA")->parentWidget())->isMaximized());
        shot(w.get(), "03-area-window");
        w->item("N97")->trigger();
        QWidget *rights = w->findWindow("FormUSERSSecurity");
        QVERIFY(rights);
        // Lets the rights window fill its tree before the column width is measured.
        QApplication::processEvents();
        auto *tree = rights->findChild<sd::widgets::DBTreeList *>("cxDBTreeListSecurity");
        QVERIFY(tree);
        // The function codes are not cut: the column is as wide as what it holds.
        QVERIFY(tree->columnWidth(0) >= static_cast<QAbstractItemView *>(tree)->sizeHintForColumn(0));
        shot(w.get(), "04-rights-window");
        // Closing is completed later, so the count is polled until the MDI area is empty.
        for (QMdiSubWindow *s : w->mdiArea()->subWindowList())
            s->close();
        QTRY_COMPARE(subWindows(*w), 0);
        shot(w.get(), "05-after-close");

        // The About box is found as a child of the main window; its frame centre must be within 40
        // pixels (Manhattan distance) of the main window's centre, and the message prints the
        // actual centre.
        w->item("N48")->trigger();
        auto *about = w->findChild<TFrmAbout *>();
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        auto *picture = about->findChild<QLabel *>("ImageProduct");
        QVERIFY(picture && !picture->pixmap().isNull());
        const QPoint mainCentre = w->mapToGlobal(w->rect().center());
        QVERIFY2((about->frameGeometry().center() - mainCentre).manhattanLength() < 40,
                 qPrintable(QString("%1,%2").arg(about->frameGeometry().center().x()).arg(about->frameGeometry().center().y())));
        // The contact label shows the website written by setContact in init.
        QVERIFY(about->findChild<QLabel *>("LabelContact")->text().contains("www.hengchuan.cn"));
        shot(about, "06-about");
        about->close();
        QVERIFY(boxes.allShown());
    }

    // Contact details nobody filled in are offered nowhere.
    void unknownContactIsNotShown()
    {
        setContact({}, {}, {});
        auto w = mainWindow("0001");
        QVERIFY(!w->item("N38")->isVisible());
        QVERIFY(!w->item("N52")->isVisible());
        w->item("N48")->trigger();
        auto *about = w->findChild<TFrmAbout *>();
        QVERIFY(about);
        // isVisibleTo checks the label's own visibility within the dialog, independent of whether
        // the dialog itself is on screen.
        QVERIFY(!about->findChild<QLabel *>("LabelContact")->isVisibleTo(about));
        about->close();
    }

    // Window names are matched without regard to case, and triggering an open window again reuses
    // it.
    void oneInstanceAtATime()
    {
        sdtest::ScriptedMessageBoxes boxes;
        auto w = mainWindow("0001");
        w->item("N24")->trigger();
        QWidget *first = w->findWindow("formunit"); // names compare without regard to case
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QString("计量单位"));
        w->item("N24")->trigger();
        QCOMPARE(subWindows(*w), 1);
        QCOMPARE(w->findWindow("FormUNIT"), first);
        // After closing, a fresh instance.
        QPointer<QWidget> gone = first;
        // closeWindow() deletes the window later, so the guarded pointer is polled until it turns
        // null.
        static_cast<sd::forms::TFormRoot *>(first)->closeWindow();
        QTRY_VERIFY(!gone);
        QCOMPARE(subWindows(*w), 0);
        w->item("N24")->trigger();
        QVERIFY(w->findWindow("FormUNIT"));
        QCOMPARE(subWindows(*w), 1);

        // Stay-on-top windows: one instance too, not in the MDI area.
        w->item("N83")->trigger();
        w->item("N83")->trigger();
        QCOMPARE(m_made, QStringList{"FormSTOREHZB"});
        QVERIFY(w->findWindow("FormSTOREHZB")->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(subWindows(*w), 1);

        // The operators window opens a new instance each time.
        w->item("N7")->trigger();
        w->item("N7")->trigger();
        // One FormUNIT plus two operators windows gives 3.
        QCOMPARE(subWindows(*w), 3);

        // The base-data import opens as a child of the main window (administrator).
        w->item("N12")->trigger();
        QVERIFY(w->findWindow("formDatainto"));
        // The import window adds a fourth MDI child.
        QCOMPARE(subWindows(*w), 4);

        // A function whose window is not in the program says so.
        m_registry = WindowRegistry();
        boxes.expect(notAvailableText());
        w->item("N30")->trigger();
        QVERIFY(boxes.allShown());
    }

    void helpAndExit()
    {
        sdtest::ScriptedMessageBoxes boxes;
        // Overriding openUrl records the URLs instead of launching anything; the website and mail
        // items give two, the second a mailto.
        struct Opener : sdtest::ScriptedFileDialogs {
            QList<QUrl> opened;
            bool openUrl(const QUrl &url) override { opened << url; return true; }
        } files;
        QList<QUrl> &opened = files.opened;
        auto w = mainWindow("0001");
        w->item("N38")->trigger();
        w->item("N52")->trigger();
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[1].scheme(), QString("mailto"));
        // Help opens the shipped page, or says it is missing.
        if (QFileInfo::exists(TFrmMain::helpFilePath())) {
            w->item("N64")->trigger();
            QCOMPARE(opened.last(), QUrl::fromLocalFile(TFrmMain::helpFilePath()));
        } else {
            boxes.expect("找不到帮助文件：" + QDir::toNativeSeparators(TFrmMain::helpFilePath()));
            w->item("N64")->trigger();
        }

        // close() asks first: No makes close() return false and keeps the window, with a question
        // icon and No as the default button; Yes lets it close.
        boxes.expect("确定要退出系统吗？", QMessageBox::No);
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(boxes.shown.last().icon, QMessageBox::Question);
        QCOMPARE(boxes.shown.last().defaultButton, QMessageBox::No);
        boxes.expect("确定要退出系统吗？", QMessageBox::Yes);
        QVERIFY(w->close());
    }
};

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
