#include "Startup.h"
#include "DMSystem.h"
#include "DmData.h"
#include "SystemInfo.h"
#include "connect/FrmLogin.h"
#include "mainwindow/MainWindowSetup.h"
#include "masterdata/AppContext.h"
#include "schema/procedures/Procedures.h"
#include "services/AppInfo.h"

namespace sd::app {

namespace {
StockAlarmFactory g_stockAlarm;
}

void SetStockAlarmFactory(StockAlarmFactory factory)
{
    g_stockAlarm = std::move(factory);
}

void FillSystemInfo()
{
    security::TVeltroADOSecurity &sec = DmData->VeltroADOSecurity1;
    SystemInfo.UserID = sec.UserID;
    SystemInfo.UserName = sec.UserName;
    SystemInfo.LoginDate = sec.SYSDATE;
    SystemInfo.AccountFullName = sec.FullName;
    SystemInfo.CurrentPeriod = DmData->GetCurrentPeriod();
    SystemInfo.CompanyName = DmData->GetAccInfoValue(QStringLiteral("DANWEINAME"));
    SystemInfo.AddressPhone = DmData->GetAccInfoValue(QStringLiteral("ADDRESSPHONE"));
    services::SetLoginUserName(SystemInfo.UserName);
}

int RunStockDesk(TStockDeskApplication &app, security::TVeltroADOSecurity::LoginRunner login)
{
    QApplication::setApplicationDisplayName(QString());
    app.setApplicationName(QStringLiteral("StockDesk"));
    schema::registerProcedures();

    TDMSystem system;
    TDmData data;
    if (!login)
        login = [](security::TVeltroADOSecurity &sec) {
            connect::TFrmLogin window(&sec);
            window.start();
            return window.exec() == QDialog::Accepted;
        };
    security::TVeltroADOSecurity::setLoginRunner(login);

    try {
        if (!data.VeltroADOSecurity1.Login()) {
            security::TVeltroADOSecurity::setLoginRunner(nullptr);
            return 0;
        }
        data.OpenDatabase();
        FillSystemInfo();
    } catch (const std::exception &e) {
        // Start-up cannot go on: the error is shown and the program ends.
        TDMSystem::HandleException(e);
        security::TVeltroADOSecurity::setLoginRunner(nullptr);
        return 1;
    }

    // What the main window and its work windows see of the run; it outlives them.
    masterdata::AppContext context;
    context.connection = &data.cntRemote;
    context.userId = SystemInfo.UserID;
    context.userName = SystemInfo.UserName;
    context.currentPeriod = SystemInfo.CurrentPeriod;
    context.loginDate = SystemInfo.LoginDate;
    context.applySecurity = [&data](QWidget *window) { data.VeltroADOSecurity1.ApplySecurity(window); };
    context.refreshLookups = [&data] { data.RefreshLookups(); };
    context.changePassword = [&data] { data.VeltroADOSecurity1.ChangePassword(); };
    QWidget *main = mainwindow::ShowMainWindow(&context);
    if (g_stockAlarm && data.HasStockAlarm()) {
        if (QWidget *alarm = g_stockAlarm(main)) {
            alarm->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            alarm->show();
        }
    }
    const int rc = app.exec();
    security::TVeltroADOSecurity::setLoginRunner(nullptr);
    return rc;
}

} // namespace sd::app
