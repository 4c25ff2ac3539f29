#include "Startup.h"
#include "DMSystem.h"
#include "DmData.h"
#include "MainFrame.h"
#include "SystemInfo.h"
#include "connect/FrmLogin.h"
#include "schema/procedures/Procedures.h"
#include "services/AppInfo.h"

namespace sd::app {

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

    TFrmMain main;
    main.show();
    const int rc = app.exec();
    security::TVeltroADOSecurity::setLoginRunner(nullptr);
    return rc;
}

} // namespace sd::app
