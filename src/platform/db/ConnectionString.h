#pragma once
#include <QString>
#include <QList>
#include <QPair>

namespace sd::db {

// A connection string: items "Name=Value" separated by ";". Item names match without regard to
// case; the order and the items this program does not use are kept.
class ConnectionString {
public:
    ConnectionString() = default;
    explicit ConnectionString(const QString &text);

    QString value(const QString &name) const;
    bool contains(const QString &name) const;
    void set(const QString &name, const QString &value); // replaces in place or appends
    void remove(const QString &name);
    QString toString() const;
    const QList<QPair<QString, QString>> &items() const { return m_items; }

private:
    QList<QPair<QString, QString>> m_items;
};

} // namespace sd::db
