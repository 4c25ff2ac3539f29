#pragma once
#include "security/VeltroSecurity.h"
#include <functional>

class QWidget;

namespace sd::app {

class TStockDeskApplication;

// The program's main block: data modules, login, database, system information, main window,
// message loop. Returns the process exit code.
// The login normally runs the login window; tests hand in their own.
int RunStockDesk(TStockDeskApplication &app, security::TVeltroADOSecurity::LoginRunner login = {});

// The stock-alarm window (库存报警) shown over the main window at start when goods are outside
// their limits. The window that lists them registers its factory here; without one, start-up
// shows none.
using StockAlarmFactory = std::function<QWidget *(QWidget *mainWindow)>;
void SetStockAlarmFactory(StockAlarmFactory factory);

// Fills the session (who, business date, open period, company) from the security component
// and the account set.
void FillSession();

} // namespace sd::app
