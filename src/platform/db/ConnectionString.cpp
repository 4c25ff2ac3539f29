/*
 * Parses a text of semicolon-separated Name=Value items into an ordered list of pairs, finds and
 * edits items by name without regard to case, and writes them back as Name=Value joined by ";" in
 * their kept order.
 */
#include "ConnectionString.h"

namespace sd::db {

ConnectionString::ConnectionString(const QString &text)
{
    // Blank parts, such as the one after a trailing ";", are skipped. Names are trimmed but values
    // are not, so "Port= 5432 " yields the value " 5432 ".
    for (const QString &part : text.split(QLatin1Char(';'))) {
        if (part.trimmed().isEmpty())
            continue;
        const int eq = part.indexOf(QLatin1Char('='));
        // A part with no "=" keeps its name with a null value; toString later writes it back as
        // "Name=".
        if (eq < 0)
            m_items.append({part.trimmed(), QString()});
        else
            m_items.append({part.left(eq).trimmed(), part.mid(eq + 1)});
    }
}

QString ConnectionString::value(const QString &name) const
{
    // If a name occurs twice, only the first occurrence is read here and changed by set.
    for (const auto &it : m_items)
        if (it.first.compare(name, Qt::CaseInsensitive) == 0)
            return it.second;
    return {};
}

bool ConnectionString::contains(const QString &name) const
{
    for (const auto &it : m_items)
        if (it.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ConnectionString::set(const QString &name, const QString &value)
{
    for (auto &it : m_items)
        if (it.first.compare(name, Qt::CaseInsensitive) == 0) {
            it.second = value;
            return;
        }
    m_items.append({name, value});
}

void ConnectionString::remove(const QString &name)
{
    // Drops every item with that name, duplicates included.
    m_items.removeIf([&](const auto &it) { return it.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QString ConnectionString::toString() const
{
    QStringList parts;
    for (const auto &it : m_items)
        parts << it.first + QLatin1Char('=') + it.second;
    return parts.join(QLatin1Char(';'));
}

} // namespace sd::db
