#pragma once
#include <QDate>
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace sd::db {
class Connection;
}

namespace sd::forms {

class Lookups;

// The one holder of what a work window needs from the running program: the account set's
// connection, who is logged in, the business date, the open period and the data module's
// services. Start-up owns one instance for the whole run and hands every window a pointer to
// it. The open period changes only through setCurrentPeriod, which announces the change, so
// the status bar and every open window follow month-end and account start at once.
class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(QObject *parent = nullptr) : QObject(parent) {}

    db::Connection *connection = nullptr;
    QString userId;          // "0001" is the administrator
    QString userName;
    QDate loginDate;         // the business date chosen at login
    QString accountFullName; // the account set's full name in the catalogue
    QString companyName;     // ACCINFO.DANWEINAME
    QString addressPhone;    // ACCINFO.ADDRESSPHONE

    // Name look-ups and pick dialogs of the data module; nullptr in tests that need none.
    Lookups *lookups = nullptr;

    // Hides (or disables) the controls of a window the operator may not use. May throw; the
    // caller lets the error reach the application's handler.
    std::function<void(QWidget *window)> applySecurity;
    // Re-reads the data module's lookup datasets after master data changed.
    std::function<void()> refreshLookups;
    // Runs the change-password dialog.
    std::function<void()> changePassword;

    // The open period, YYYYMM.
    QString currentPeriod() const { return m_period; }
    void setCurrentPeriod(const QString &period)
    {
        if (period == m_period)
            return;
        m_period = period;
        emit periodChanged(period);
    }

signals:
    void periodChanged(const QString &period);

private:
    QString m_period;
};

} // namespace sd::forms
