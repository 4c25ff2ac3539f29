/*
 * Sets up the program's look, sends the platform's message boxes to the dialog service, and runs
 * the start sequence in RunStockDesk. That sequence installs a login runner, logs in, opens the
 * database, fills the session, shows the main window and enters the event loop. The login runner
 * is a static hook on the security class, and each return of RunStockDesk clears it again. The
 * start-up stock alarm comes from a factory set beforehand with SetStockAlarmFactory or, when none
 * is set, from the stock module.
 */
#include "Startup.h"
#include "DMSystem.h"
#include "DmData.h"
#include "connect/FrmLogin.h"
#include "mainwindow/MainWindowSetup.h"
#include "schema/procedures/Procedures.h"
#include "report/Report.h"
#include "widgets/DataSource.h"
#include "services/AppInfo.h"
#include "stock/StockWindows.h"
#include "services/Global.h"
#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace sd::app {

namespace {
// Empty until SetStockAlarmFactory is called; RunStockDesk then falls back to the stock module's
// alarm window.
StockAlarmFactory g_stockAlarm;
}

void SetStockAlarmFactory(StockAlarmFactory factory)
{
    g_stockAlarm = std::move(factory);
}

bool LoadQtTranslation()
{
    // The static pointer makes later calls return true at once, without loading or installing a
    // second translator.
    static QTranslator *qt = nullptr;
    if (qt)
        return true;
    // Parented to qApp so it lives as long as the application; if loading fails it is deleted, and
    // the next call tries again.
    auto *translator = new QTranslator(qApp);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Tries the locale-based lookup in Qt's translations folder first, then the plain file name in
    // the same folder.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"), folder)
        && !translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    qt = translator;
    return true;
}

void ApplyProgramLook()
{
    QFont font;
    // Several families are given, so the first one that is installed is used; the application font
    // applies to every widget created afterwards.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC")});
    font.setPointSize(9);
    QApplication::setFont(font);
    // The result is ignored: without the translation, Qt's own dialogs keep their untranslated
    // texts.
    LoadQtTranslation();
}

void RoutePlatformMessages()
{
    report::hooks().showError = [](const QString &text) { services::Dialog().ShowError(text); };
    widgets::DataSource::setErrorHandler([](const QString &message, const QString &className) {
        services::Dialog().ShowError(message + QLatin1Char(' ') + className);
    });
    widgets::DataSource::setNoticeHandler([](const QString &text) { services::Dialog().ShowWarning(text); });
    report::hooks().askYesNoCancel = [](const QString &text) {
        const auto b = services::Dialog().Box(text, services::AppTitle(), QMessageBox::Question,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        // Yes gives 1 and No gives 0; any other answer, such as Cancel, gives -1.
        return b == QMessageBox::Yes ? 1 : b == QMessageBox::No ? 0 : -1;
    };
}

void FillSession()
{
    security::TVeltroADOSecurity &sec = DmData->VeltroADOSecurity1;
    forms::Session &s = DmData->session;
    // The session keeps pointers to the connection and the lookups object, not copies of them.
    s.connection = &DmData->cntRemote;
    s.lookups = DmData;
    s.userId = sec.UserID;
    s.userName = sec.UserName;
    s.loginDate = sec.SYSDATE;
    s.accountFullName = sec.FullName;
    // Reads the period and the company values through DmData, which is why RunStockDesk calls this
    // only after OpenDatabase.
    s.setCurrentPeriod(DmData->GetCurrentPeriod());
    s.companyName = DmData->GetAccInfoValue(QStringLiteral("DANWEINAME"));
    s.addressPhone = DmData->GetAccInfoValue(QStringLiteral("ADDRESSPHONE"));
    services::SetLoginUserName(s.userName);
}

int RunStockDesk(TStockDeskApplication &app, security::TVeltroADOSecurity::LoginRunner login)
{
    // Qt can add the display name to window titles; an empty one leaves titles as the windows set
    // them.
    QApplication::setApplicationDisplayName(QString());
    app.setApplicationName(QStringLiteral("StockDesk"));
    schema::registerProcedures();
    RoutePlatformMessages();

    // Both data modules live on this stack frame for the whole run, event loop included; the
    // session hooks below capture data by reference and rely on this.
    TDMSystem system;
    TDmData data;
    // Without a runner from the caller, the login window runs modally, and a login counts only
    // when that window is accepted.
    if (!login)
        login = [](security::TVeltroADOSecurity &sec) {
            connect::TFrmLogin window(&sec);
            window.start();
            return window.exec() == QDialog::Accepted;
        };
    security::TVeltroADOSecurity::setLoginRunner(login);

    try {
        // A refused or cancelled login ends the program with exit code 0, not as an error.
        if (!data.VeltroADOSecurity1.Login()) {
            security::TVeltroADOSecurity::setLoginRunner(nullptr);
            return 0;
        }
        data.OpenDatabase();
        FillSession();
    } catch (const std::exception &e) {
        // Start-up cannot go on: the error is shown and the program ends.
        TDMSystem::HandleException(e);
        security::TVeltroADOSecurity::setLoginRunner(nullptr);
        return 1;
    }

    // What the main window and its work windows see of the run; it outlives them.
    forms::Session &context = data.session;
    context.applySecurity = [&data](QWidget *window) { data.VeltroADOSecurity1.ApplySecurity(window); };
    context.refreshLookups = [&data] { data.RefreshLookups(); };
    context.changePassword = [&data] { data.VeltroADOSecurity1.ChangePassword(); };
    QWidget *main = mainwindow::ShowMainWindow(&context);
    // The stock alarm comes up at once over the main window when goods are outside their limits.
    const StockAlarmFactory alarmFactory =
        g_stockAlarm ? g_stockAlarm : StockAlarmFactory([&context](QWidget *m) { return stock::createStockAlarm(&context, m); });
    // The factory may return null, and then no alarm is shown.
    if (data.HasStockAlarm()) {
        if (QWidget *alarm = alarmFactory(main)) {
            alarm->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            alarm->show();
        }
    }
    // The event loop's result becomes the process exit code.
    const int rc = app.exec();
    security::TVeltroADOSecurity::setLoginRunner(nullptr);
    return rc;
}

} // namespace sd::app
