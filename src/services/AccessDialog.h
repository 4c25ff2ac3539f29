#pragma once
#include "DialogService.h"

namespace sd::services {

// The program's message boxes: its fixed caption (the application title unless one is given),
// its icons, and questions that default to No.
class TAccessDialog {
public:
    void ShowWarning(const QString &text, const QString &caption = {});
    void ShowError(const QString &text, const QString &caption = {});
    void ShowInfo(const QString &text, const QString &caption = {});
    bool AskYesNo(const QString &text, const QString &caption = {});
    // 0 Yes, 1 No, 2 Cancel.
    int AskYesNoCancel(const QString &text, const QString &caption = {});
    // A plain box with the given buttons, for the few places that need others.
    QMessageBox::StandardButton Box(const QString &text, const QString &caption, QMessageBox::Icon icon,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
};

} // namespace sd::services
