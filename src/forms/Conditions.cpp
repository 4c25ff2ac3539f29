/*
 * Implements Condition's appending steps: each one adds to the text and returns the same object so
 * calls can chain, and every operator-given value passes through the data layer's quoting.
 */
#include "Conditions.h"
#include "db/Connection.h"

namespace sd::forms {

QString quoted(const QVariant &value)
{
    return db::Connection::quote(value);
}

Condition &Condition::piece(const QString &fixed)
{
    m_text += fixed;
    return *this;
}

Condition &Condition::value(const QString &prefix, const QVariant &v, const QString &suffix)
{
    // A QDate value is turned into ISO text before quoting, so it reads the same as date() writes
    // it.
    m_text += prefix + quoted(v.typeId() == QMetaType::QDate ? QVariant(v.toDate().toString(Qt::ISODate)) : v) + suffix;
    return *this;
}

Condition &Condition::contains(const QString &prefix, const QString &text, const QString &suffix)
{
    m_text += prefix + quoted(QLatin1Char('%') + text + QLatin1Char('%')) + suffix;
    return *this;
}

Condition &Condition::date(const QString &prefix, const QDate &d, const QString &suffix)
{
    m_text += prefix + quoted(d.toString(Qt::ISODate)) + suffix;
    return *this;
}

Condition &Condition::valueIfGiven(const QString &prefix, const QString &text, const QString &suffix)
{
    if (!text.trimmed().isEmpty())
        value(prefix, text, suffix);
    return *this;
}

} // namespace sd::forms
