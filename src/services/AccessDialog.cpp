/*
 * Routes every message box of the program through messageBoxes() and fills an empty caption with
 * the application title. The Show helpers give one OK button with a warning, critical or
 * information icon. Both questions use the information icon with No as the default button.
 */
#include "AccessDialog.h"
#include "AppInfo.h"

namespace sd::services {

namespace {
QString captionOr(const QString &caption)
{
    return caption.isEmpty() ? AppTitle() : caption;
}
} // namespace

// A caption the caller gives is kept as it is; only an empty one becomes AppTitle().
QMessageBox::StandardButton TAccessDialog::Box(const QString &text, const QString &caption, QMessageBox::Icon icon,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    return messageBoxes().show({text, captionOr(caption), icon, buttons, defaultButton});
}

void TAccessDialog::ShowWarning(const QString &text, const QString &caption)
{
    Box(text, caption, QMessageBox::Warning, QMessageBox::Ok);
}

void TAccessDialog::ShowError(const QString &text, const QString &caption)
{
    Box(text, caption, QMessageBox::Critical, QMessageBox::Ok);
}

void TAccessDialog::ShowInfo(const QString &text, const QString &caption)
{
    Box(text, caption, QMessageBox::Information, QMessageBox::Ok);
}

bool TAccessDialog::AskYesNo(const QString &text, const QString &caption)
{
    return Box(text, caption, QMessageBox::Information, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

int TAccessDialog::AskYesNoCancel(const QString &text, const QString &caption)
{
    const auto b = Box(text, caption, QMessageBox::Information,
                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    if (b == QMessageBox::Yes)
        return 0;
    if (b == QMessageBox::No)
        return 1;
    // Any button other than Yes or No, such as Cancel, gives 2.
    return 2;
}

} // namespace sd::services
