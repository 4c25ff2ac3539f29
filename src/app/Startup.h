#pragma once

namespace sd::app {

class TStockDeskApplication;

// The program's main block: data modules, login, database, system information, main window,
// message loop. Returns the process exit code.
int RunStockDesk(TStockDeskApplication &app);

// Fills SystemInfo from the security component and the account set.
void FillSystemInfo();

} // namespace sd::app
