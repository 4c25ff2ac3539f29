// Build tool: takes the pictures of the help pages from the real windows. It starts the program
// the way a user does, offscreen on a 1280 x 800 screen: the login window attaches the
// demonstration set and logs in as the administrator, then the main window opens every window
// the window registry knows, one after the other, and each is saved with QWidget::grab as
// <window name>.png. Because the registry is walked, a window that is registered later gets its
// picture without a change here. Nothing outside the temporary folder is touched: the user's
// settings and data folders point there while the tool runs.
//
//   sd_helpshots <program folder> <picture folder>
#include "DMSystem.h"
#include "DmData.h"
#include "Startup.h"
#include "connect/FrmLogin.h"
#include "connect/FrmServerName.h"
#include "connect/LinkSettings.h"
#include "db/Connection.h"
#include "forms/WindowRegistry.h"
#include "mainwindow/MainWindowSetup.h"
#include "schema/BillKinds.h"
#include "security/FrmPassword.h"
#include "bills/PickDialogs.h"
#include "report/DesignerWindow.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "services/DialogService.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>

namespace {

QString g_out;
QStringList g_made;
QStringList g_failed;

void note(const QString &text)
{
    std::fprintf(stderr, "helpshots: %s\n", qPrintable(text));
}

// Lets layouts, queued calls and first paints happen before a picture is taken.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void shoot(QWidget *w, const QString &name)
{
    settle();
    // Lower-case file names: windows are found by name without regard to case, files are not.
    const QString file = QDir(g_out).filePath(name.toLower() + QStringLiteral(".png"));
    if (w->grab().save(file))
        g_made << name;
    else
        g_failed << name;
}

// Every box a window raises while the pictures are taken is answered at once with its default
// (or OK) and written to the log, so nothing waits for a person.
class AnsweringBoxes : public sd::services::MessageBoxService {
public:
    QMessageBox::StandardButton show(const sd::services::MessageBoxRequest &r) override
    {
        note(QStringLiteral("box: ") + QString(r.text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        if (r.defaultButton != QMessageBox::NoButton)
            return r.defaultButton;
        return r.buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
    }
};

// File dialogs and the desktop viewer are never opened.
class NoFiles : public sd::services::FileService {
public:
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool openUrl(const QUrl &) override { return false; }
};

// A modal window that some code path opened with exec() would stop the run: it is closed.
void closeStrayModals()
{
    if (QWidget *modal = QApplication::activeModalWidget()) {
        note(QStringLiteral("closing a modal window: ") + modal->objectName() + QLatin1Char(' ') + modal->windowTitle());
        modal->close();
    }
}

// The login as a user makes it on a fresh installation: the server page, the server dialog,
// the demonstration set ticked on the creation page, the list, the login page.
bool loginWithPictures(sd::security::TVeltroADOSecurity &sec)
{
    using sd::connect::TFrmLogin;
    TFrmLogin window(&sec);
    window.start();
    window.show();
    shoot(&window, QStringLiteral("FrmLogin-server"));
    {
        sd::connect::TFrmServerName dialog(&window);
        dialog.setValues(QStringLiteral("(local)"), QStringLiteral("Sa"), QString(), true);
        dialog.show();
        shoot(&dialog, QStringLiteral("FrmServerName"));
    }
    // A new set of one's own: its code and name, then the options page.
    window.newAccountSet();
    if (auto *code = window.findChild<QLineEdit *>(QStringLiteral("EditCode")))
        code->setText(QStringLiteral("ZB2026"));
    if (auto *name = window.findChild<QLineEdit *>(QStringLiteral("EditName")))
        name->setText(QStringLiteral("恒川演示商贸有限公司"));
    window.newSetNext();
    if (auto *address = window.findChild<QLineEdit *>(QStringLiteral("EditADDRESSPHONE")))
        address->setText(QStringLiteral("上海市浦东新区张江路88号 021-58880000"));
    shoot(&window, QStringLiteral("FrmLogin-options"));
    window.newSetBack();
    window.newAccountSet();
    if (auto *demo = window.findChild<QCheckBox *>(QStringLiteral("CheckBox1")))
        demo->setChecked(true);
    shoot(&window, QStringLiteral("FrmLogin-newset"));
    window.newSetNext(); // attaches the demonstration set and lists it
    if (window.listedCodes().isEmpty()) {
        note(QStringLiteral("the demonstration set could not be attached"));
        return false;
    }
    shoot(&window, QStringLiteral("FrmLogin-list"));
    window.setCurrentAccount(0);
    window.selectAccount();
    if (auto *user = window.findChild<QComboBox *>(QStringLiteral("edtUserId")))
        user->setEditText(QStringLiteral("0001"));
    shoot(&window, QStringLiteral("FrmLogin"));
    window.loginConfirm();
    return window.result() == QDialog::Accepted;
}

// The newest bill of a bill window's kind in the demonstration set, so its picture shows lines.
QString newestBill(const sd::schema::BillKind &kind)
{
    try {
        return sd::app::DmData->cntRemote
            .scalar(QStringLiteral("select max(BILLID) from %1").arg(kind.headerTable()))
            .toString();
    } catch (const std::exception &) {
        return {};
    }
}

// Query, report and stock windows open empty until the operator asks; the picture shows them
// after "查询" or "汇总" over the whole demonstration set (no condition ticked).
void showRows(QWidget *w)
{
    settle();
    for (QToolButton *b : w->findChildren<QToolButton *>())
        if ((b->text() == QStringLiteral("查询") || b->text() == QStringLiteral("汇总")) && b->isEnabled() && b->isVisible()) {
            b->click();
            return;
        }
}

// The print preview and the report designer are modal; the report hooks show them just long
// enough for their pictures. The inbound bill's "打印" and "打印格式" open them on a real bill.
void printAndDesign(QWidget *billWindow)
{
    auto &hooks = sd::report::hooks();
    const auto savedPreview = hooks.preview;
    const auto savedDesign = hooks.design;
    hooks.preview = [](const sd::report::Document &doc, QWidget *parent) {
        sd::report::PreviewWindow w(doc, parent);
        w.resize(1024, 740);
        w.show();
        shoot(&w, QStringLiteral("PreviewWindow"));
    };
    hooks.design = [](const QString &path, sd::report::Template &t, const sd::report::ReportData &data, QWidget *parent) {
        sd::report::DesignerWindow w(path, t, data, parent);
        w.resize(1200, 760);
        w.show();
        shoot(&w, QStringLiteral("DesignerWindow"));
        return false;
    };
    for (const char *action : {"ActionPrint", "ActionPrintStyle"})
        if (auto *a = billWindow->findChild<QAction *>(QLatin1String(action)))
            a->trigger();
    hooks.preview = savedPreview;
    hooks.design = savedDesign;
}

QWidget *frameOf(QWidget *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        return sub;
    return w;
}

void shootEverything()
{
    sd::mainwindow::TFrmMain *main = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FrmMain") && w->isVisible())
            main = qobject_cast<sd::mainwindow::TFrmMain *>(w);
    if (!main) { // not up yet
        QTimer::singleShot(20, &shootEverything);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // The stock alarm opens over the main window at start when goods are outside their limits.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible() && !w->objectName().isEmpty()) {
            shoot(w, w->objectName());
            w->close();
        }
    shoot(main, QStringLiteral("FrmMain"));

    sd::forms::WindowRegistry registry;
    sd::mainwindow::registerWorkWindows(registry, &sd::app::DmData->session);
    for (const QString &name : registry.windowNames()) {
        QWidget *w = nullptr;
        if (const sd::schema::BillKind *kind = sd::schema::billKindByWindow(name)) {
            const QString bill = newestBill(*kind);
            if (!bill.isEmpty())
                w = sd::forms::openBill(bill, kind->billType);
        }
        if (!w)
            w = main->openWindow(name);
        if (!w) {
            g_failed << name;
            continue;
        }
        QPointer<QWidget> window(w);
        showRows(w);
        shoot(frameOf(w), name);
        if (name.compare(QStringLiteral("FormQTRKBILL"), Qt::CaseInsensitive) == 0)
            printAndDesign(w);
        if (window)
            frameOf(window)->close();
        settle();
    }

    // The pick and search dialogs that the bill windows open from their boxes and buttons.
    {
        using namespace sd::bills;
        sd::db::Connection *c = &sd::app::DmData->cntRemote;
        const QString period = sd::app::DmData->session.currentPeriod();
        QList<QDialog *> dialogs;
        for (const char *kind : {"Store", "RukuType", "ChukuType", "Dept", "Employee", "GoodsType", "Vendor", "Client"})
            dialogs << MakePickDialog(QString::fromLatin1(kind), c, main).release();
        dialogs << new TDLGFormSTOREHUOJIA(c, main);
        for (auto mode : {TStockPickDialog::ShelfStock, TStockPickDialog::GoodsStock, TStockPickDialog::GoodsImport}) {
            auto *d = new TStockPickDialog(mode, c, period, main);
            d->runFilter();
            dialogs << d;
        }
        dialogs << new TDlgFrmSearchBILL(QStringLiteral("QR"), c, main);
        for (QDialog *d : dialogs) {
            if (!d)
                continue;
            d->show();
            shoot(d, d->objectName());
            delete d;
        }
    }

    // The windows the main window makes without the registry: About and the password dialog.
    {
        sd::mainwindow::TFrmAbout about;
        about.show();
        shoot(&about, QStringLiteral("FrmAbout"));
    }
    {
        sd::security::TFrmPassword password(&sd::app::DmData->VeltroADOSecurity1, main);
        password.show();
        shoot(&password, QStringLiteral("FrmPassword"));
    }
    note(QStringLiteral("%1 pictures in %2 ms").arg(g_made.size()).arg(clock.elapsed()));
    QCoreApplication::exit(g_failed.isEmpty() ? 0 : 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sd_helpshots <program folder> <picture folder>\n");
        return 64;
    }
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // A 1280 x 800 screen without a display; the user's folders point into the temporary folder.
    const QString screens = home.filePath(QStringLiteral("screen.json"));
    {
        QFile f(screens);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(R"({"screens":[{"name":"shots","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96}]})");
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(screens));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));

    // The offscreen screen says so for every window it sizes; that line says nothing here.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (!text.contains(QLatin1String("propagateSizeHints")))
            previous(type, context, text);
    });

    sd::app::TStockDeskApplication app(argc, argv);
    sd::app::ApplyProgramLook();

    const QString programDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    g_out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QDir().mkpath(g_out);
    sd::connect::setProgramDir(programDir);
    sd::connect::setSettingsDir(home.filePath(QStringLiteral("config/StockDesk")));
    QDir().mkpath(home.filePath(QStringLiteral("config/StockDesk")));
    for (const char *f : {"StockLINK.db", "StockLINK.UDL"})
        QFile::copy(QDir(programDir).filePath(QLatin1String(f)), home.filePath(QStringLiteral("config/StockDesk/") + QLatin1String(f)));

    AnsweringBoxes boxes;
    NoFiles files;
    sd::services::setMessageBoxService(&boxes);
    sd::services::setFileService(&files);

    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, &closeStrayModals);
    watchdog.start(500);
    // However the run goes, it ends: the build must never hang on it.
    QTimer::singleShot(120000, [] {
        note(QStringLiteral("gave up after two minutes"));
        std::_Exit(3);
    });

    QTimer::singleShot(0, &shootEverything);
    const int rc = sd::app::RunStockDesk(app, &loginWithPictures);
    if (!g_failed.isEmpty())
        note(QStringLiteral("no picture of: ") + g_failed.join(QStringLiteral(", ")));
    std::fflush(stderr);
    // The windows still open belong to the run that just ended; leave without tearing them down.
    std::_Exit(rc);
}
