#pragma once
#include <QApplication>
#include <QObject>
#include <exception>

class QWidget;

namespace sd::app {

// The system data module: created first, it creates Global and frees it when destroyed, and
// holds the application-wide error handler and the shared printer set-up.
class TDMSystem : public QObject {
    Q_OBJECT
public:
    explicit TDMSystem(QObject *parent = nullptr);
    ~TDMSystem() override;

    // Shows an error that no window caught (error icon, application title, its message); the
    // program goes on.
    static void HandleException(const std::exception &e);
    static void HandleUnknownException();

    // PrinterSetupDialog1: the printer set-up shared by the windows.
    bool PrinterSetup(QWidget *parent);
};

extern TDMSystem *DMSystem;

// The application object: every exception that escapes an event handler or slot reaches the
// system data module's handler instead of ending the program.
class TStockDeskApplication : public QApplication {
    Q_OBJECT
public:
    TStockDeskApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace sd::app
