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

// Loads Qt's own Chinese translation (qtbase_zh_CN), so file dialogs, the edit context menu and
// the other dialogs of Qt speak Chinese. Call before the first window; returns whether it loaded.
bool LoadQtTranslation();

// The program's look before the first window: its 9-point face, named explicitly so Chinese text
// never falls back to a Japanese variant of the CJK font, and Qt's own dialogs and menus ("另存为",
// the edit menu's 撤销/复制/粘贴) in Chinese.
void ApplyProgramLook();

// Points the message boxes of the platform (the report engine's errors and questions, the
// data-aware controls' errors and notices) at the program's dialog service: the application
// title as caption and Chinese buttons, as every other box of the program.
void RoutePlatformMessages();

// Fills the session (who, business date, open period, company) from the security component
// and the account set.
void FillSession();

} // namespace sd::app
