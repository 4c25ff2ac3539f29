#include "Startup.h"
#include "DMSystem.h"
#include "DmData.h"
#include "connect/FrmLogin.h"
#include "mainwindow/MainWindowSetup.h"
#include "schema/procedures/Procedures.h"
#include "services/AppInfo.h"
#include "stock/StockWindows.h"

namespace sd::app {

namespace {
StockAlarmFactory g_stockAlarm;
}

void SetStockAlarmFactory(StockAlarmFactory factory)
{
    g_stockAlarm = std::move(factory);
}

void FillSession()
{
    security::TVeltroADOSecurity &sec = DmData->VeltroADOSecurity1;
    forms::Session &s = DmData->session;
    s.connection = &DmData->cntRemote;
    s.lookups = DmData;
    s.userId = sec.UserID;
    s.userName = sec.UserName;
    s.loginDate = sec.SYSDATE;
    s.accountFullName = sec.FullName;
    s.setCurrentPeriod(DmData->GetCurrentPeriod());
    s.companyName = DmData->GetAccInfoValue(QStringLiteral("DANWEINAME"));
    s.addressPhone = DmData->GetAccInfoValue(QStringLiteral("ADDRESSPHONE"));
    services::SetLoginUserName(s.userName);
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
    if (data.HasStockAlarm()) {
        if (QWidget *alarm = alarmFactory(main)) {
            alarm->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            alarm->show();
        }
    }
    const int rc = app.exec();
    security::TVeltroADOSecurity::setLoginRunner(nullptr);
    return rc;
}

} // namespace sd::app
