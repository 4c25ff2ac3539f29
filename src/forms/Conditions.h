#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

namespace sd::forms {

// Builds the condition texts that the filter and search windows hand to the list queries and
// to the bill-summary procedures: fixed pieces written by the program, and values typed or
// picked by the operator, which are always quoted by the data layer, so a quote in a paper
// number or a goods code is searched for literally and can never end the text early.
// It is the only way a window composes such a text.
class Condition {
public:
    explicit Condition(const QString &start = {}) : m_text(start) {}

    // A piece of the program's own SQL, appended as it stands (never user text).
    Condition &piece(const QString &fixed);
    // prefix + the value as a quoted literal + suffix: " AND VENDORID = " + "'0001'".
    Condition &value(const QString &prefix, const QVariant &value, const QString &suffix = {});
    // prefix + a quoted "%text%" pattern + suffix, for the "contains" searches.
    Condition &contains(const QString &prefix, const QString &text, const QString &suffix = {});
    // A date as the procedures and queries expect it: 'YYYY-MM-DD'.
    Condition &date(const QString &prefix, const QDate &date, const QString &suffix = {});

    // Appends only when the trimmed value is not empty: the rule of every filter row
    // ("a ticked filter with an empty value adds nothing").
    Condition &valueIfGiven(const QString &prefix, const QString &text, const QString &suffix = {});

    const QString &text() const { return m_text; }
    operator QString() const { return m_text; }

private:
    QString m_text;
};

// The value as a quoted SQL literal, the way the data layer quotes it.
QString quoted(const QVariant &value);

} // namespace sd::forms
