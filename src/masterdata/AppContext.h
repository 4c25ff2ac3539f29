#pragma once
#include <QDate>
#include <QString>
#include <functional>

class QWidget;

namespace sd::db {
class Connection;
}

namespace sd::masterdata {

// What a work window needs from the running program: the account set's connection, who is
// logged in, the open period and business date, and the data module's services. Start-up owns
// one instance for the whole run and hands every window a pointer to it, so a period changed
// by month-end is seen everywhere at once.
struct AppContext {
    db::Connection *connection = nullptr;
    QString userId;         // "0001" is the administrator
    QString userName;
    QString currentPeriod;  // YYYYMM
    QDate loginDate;        // the business date chosen at login

    // Hides (or disables) the controls of a window the operator may not use. May throw; the
    // caller lets the error reach the application's handler.
    std::function<void(QWidget *window)> applySecurity;
    // Re-reads the data module's lookup datasets after master data changed.
    std::function<void()> refreshLookups;
    // Runs the change-password dialog.
    std::function<void()> changePassword;
};

} // namespace sd::masterdata
