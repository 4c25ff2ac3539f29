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

int RunStockDesk(TStockDeskApplication &app)
{
    QApplication::setApplicationDisplayName(QString());
    app.setApplicationName(QStringLiteral("StockDesk"));
    schema::registerProcedures();

    TDMSystem system;
    TDmData data;
    security::TVeltroADOSecurity::setLoginRunner([](security::TVeltroADOSecurity &sec) {
        connect::TFrmLogin login(&sec);
        login.start();
        return login.exec() == QDialog::Accepted;
    });

    try {
        if (!data.VeltroADOSecurity1.Login())
            return 0;
        data.OpenDatabase();
        FillSystemInfo();
    } catch (const std::exception &e) {
        // Start-up cannot go on: the error is shown and the program ends.
        TDMSystem::HandleException(e);
        return 1;
    }

    TFrmMain main;
    main.show();
    const int rc = app.exec();
    security::TVeltroADOSecurity::setLoginRunner(nullptr);
    return rc;
}

} // namespace sd::app
