#pragma once
#include "FrmMain.h"

namespace sd::mainwindow {

// Registers every work window the program has so far with its kind (MDI child or stay on top).
void registerWorkWindows(WindowRegistry &registry, forms::Session *context);

// Start-up's one call after the login: creates the main window for the logged-in operator with
// every registered work window, shows it maximised and returns it. The window frees itself
// when it is closed; the context must outlive it.
TFrmMain *ShowMainWindow(forms::Session *context);

} // namespace sd::mainwindow
