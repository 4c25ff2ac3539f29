/*
 * Sets up what the program needs before any window exists: TDMSystem creates services::Global,
 * publishes itself through DMSystem and frees Global when destroyed. TStockDeskApplication wraps
 * each event delivery so that escaped exceptions reach the two static handlers and the event loop
 * goes on.
 */
#include "DMSystem.h"
#include "services/Global.h"
#include <QPageSetupDialog>
#include <QPrinter>

namespace sd::app {

TDMSystem *DMSystem = nullptr;

TDMSystem::TDMSystem(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMSystem"));
    services::Global = new services::TGlobal;
    DMSystem = this;
}

TDMSystem::~TDMSystem()
{
    delete services::Global;
    services::Global = nullptr;
    // Cleared only while it still points here, so a later instance's pointer is not wiped.
    if (DMSystem == this)
        DMSystem = nullptr;
}

void TDMSystem::HandleException(const std::exception &e)
{
    services::Dialog().ShowError(QString::fromUtf8(e.what()));
}

void TDMSystem::HandleUnknownException()
{
    services::Dialog().ShowError(QStringLiteral("未知错误"));
}

bool TDMSystem::PrinterSetup(QWidget *parent)
{
    // Static, so the page settings chosen last time are kept for the rest of the run and shared by
    // every caller.
    static QPrinter printer;
    QPageSetupDialog dlg(&printer, parent);
    return dlg.exec() == QDialog::Accepted;
}

TStockDeskApplication::TStockDeskApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TStockDeskApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        TDMSystem::HandleException(e);
    } catch (...) {
        TDMSystem::HandleUnknownException();
    }
    // Reached only after a handler ran: the event counts as not handled and the loop goes on.
    return false;
}

} // namespace sd::app
