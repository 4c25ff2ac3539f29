#pragma once
#include "security/VeltroSecurity.h"

namespace sd::app {

class TStockDeskApplication;

// The program's main block: data modules, login, database, system information, main window,
// message loop. Returns the process exit code.
// The login normally runs the login window; tests hand in their own.
int RunStockDesk(TStockDeskApplication &app, security::TVeltroADOSecurity::LoginRunner login = {});

// Fills SystemInfo from the security component and the account set.
void FillSystemInfo();

} // namespace sd::app
