/*
 * Keeps window factories and commands in two hashes keyed by the lower-cased name, so look-ups
 * ignore case while each Entry keeps the name as it was registered. The window opener and the bill
 * opener live in function-local statics and are called only once installed.
 */
#include "forms/WindowRegistry.h"

namespace sd::forms {

namespace {
WindowOpener &opener()
{
    static WindowOpener o;
    return o;
}
BillOpener &billOpener()
{
    static BillOpener o;
    return o;
}
} // namespace

void WindowRegistry::addWindow(const QString &name, WindowKind kind, Factory create)
{
    // Registering a name again, even in another case, replaces the earlier entry.
    m_windows.insert(name.toLower(), Entry{name, kind, std::move(create)});
}

void WindowRegistry::addCommand(const QString &name, Command command)
{
    m_commands.insert(name.toLower(), std::move(command));
}

const WindowRegistry::Entry *WindowRegistry::window(const QString &name) const
{
    auto it = m_windows.constFind(name.toLower());
    // The pointer points into the hash; a later addition may rehash and move the entry, so it is
    // for immediate use.
    return it == m_windows.constEnd() ? nullptr : &it.value();
}

const WindowRegistry::Command *WindowRegistry::command(const QString &name) const
{
    auto it = m_commands.constFind(name.toLower());
    return it == m_commands.constEnd() ? nullptr : &it.value();
}

QStringList WindowRegistry::windowNames() const
{
    QStringList names;
    for (const Entry &e : m_windows)
        names << e.name;
    // Hash order is arbitrary; sorting gives a stable list.
    names.sort(Qt::CaseInsensitive);
    return names;
}

void setWindowOpener(WindowOpener o)
{
    opener() = std::move(o);
}

QWidget *openWindow(const QString &name)
{
    // An empty std::function tests false, so without an installed opener the call is skipped.
    return opener() ? opener()(name) : nullptr;
}

void setBillOpener(BillOpener o)
{
    billOpener() = std::move(o);
}

QWidget *openBill(const QString &billId, int billType)
{
    return billOpener() ? billOpener()(billId, billType) : nullptr;
}

} // namespace sd::forms
