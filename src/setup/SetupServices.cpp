/*
 * Implements the real launcher and message boxes behind the setup's service interfaces. The
 * launcher starts a program detached, with the given arguments and working folder, and passes the
 * show-window choice on Windows only. The message box runs a modal box with a single OK button
 * whose text is set here.
 */
#include "SetupServices.h"

#include <QMessageBox>
#include <QPushButton>
#include <QProcess>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace sd::setup {

bool SystemProcessLauncher::startDetached(const QString &program, const QString &workingFolder,
                                          ShowWindow show, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
#ifdef Q_OS_WIN
    const WORD showCommand = show == ShowWindow::Hidden ? SW_HIDE : SW_SHOWNORMAL;
    process.setCreateProcessArgumentsModifier(
        [showCommand](QProcess::CreateProcessArguments *args) {
            // Windows reads wShowWindow only when STARTF_USESHOWWINDOW is set in dwFlags, so both
            // lines are needed.
            args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
            args->startupInfo->wShowWindow = showCommand;
        });
#else
    Q_UNUSED(show);
#endif
    return process.startDetached();
}

void SystemMessageBoxes::show(QWidget *parent, Icon icon, const QString &caption,
                              const QString &text)
{
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::Information, caption, text,
                    QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

} // namespace sd::setup
