#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace sd::forms {

class Session;

// How a work window shows itself: inside the main window's multi-document area, or as a
// separate window that stays on top of the main window.
enum class WindowKind { MdiChild, StayOnTop };

// The factories of the work windows, by window name (compared without regard to case), and the
// commands that are not windows (backup, restore, the stock alarm ...). The main window opens
// everything through here; a name nobody registered tells the operator the function is not
// available. Families register their windows here and open each other's windows by name, so no
// family includes another.
class WindowRegistry {
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;
    using Command = std::function<void(QWidget *mainWindow)>;

    struct Entry {
        QString name;
        WindowKind kind = WindowKind::MdiChild;
        Factory create;
    };

    void addWindow(const QString &name, WindowKind kind, Factory create);
    void addCommand(const QString &name, Command command);

    const Entry *window(const QString &name) const;
    const Command *command(const QString &name) const;
    // The names of every registered window as they were registered, sorted; for tools that walk
    // all windows (the help screenshots) without a list of their own.
    QStringList windowNames() const;

private:
    QHash<QString, Entry> m_windows;   // key: lower-case name
    QHash<QString, Command> m_commands;
};

// Opens a registered window by name the way the main window does (one instance, brought to
// the front when open, rights checked). The main window installs the opener; without one
// (tests, a window used alone) nothing opens and nullptr comes back.
using WindowOpener = std::function<QWidget *(const QString &name)>;
void setWindowOpener(WindowOpener opener);
QWidget *openWindow(const QString &name);

// Opens the bill window of a bill type (BILLTYPE: 5 transfer, 6 stocktaking, 9 inbound, 10
// outbound, 11 initial stock) showing one bill, for the report rows that lead to their bill. The
// bills family installs the opener when it registers; without one nothing opens.
using BillOpener = std::function<QWidget *(const QString &billId, int billType)>;
void setBillOpener(BillOpener opener);
QWidget *openBill(const QString &billId, int billType);

} // namespace sd::forms
