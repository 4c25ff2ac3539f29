#pragma once
#include "db/DataSet.h"
#include <QDate>
#include <QString>
#include <QVariant>

class QFontMetrics;

namespace sd::widgets {

// The plain text a control edits for a value: numbers without grouping, dates as yyyy-MM-dd.
QString editText(const QVariant &value);
// Turns typed text into a value for the field: empty numbers are NULL; a number that does not
// parse gives an invalid QVariant.
QVariant valueFromText(const QString &text, const db::Field &field);

// Dates arrive as QDate, QDateTime or text ("2024-05-01", "2024-05-01 08:00:00", "2024/5/1").
QDate toDate(const QVariant &value);
// The value to store for a date in a field of the given type: text fields get "yyyy-MM-dd".
QVariant fromDate(const QDate &date, int fieldType);

// Pixels for a width given in characters (a Chinese character counts as two).
int charsToPixels(const QFontMetrics &metrics, int chars);

} // namespace sd::widgets

class QObject;
class QValidator;
namespace sd::widgets {
// A validator that lets only numbers be typed into a numeric field; nullptr for other fields.
QValidator *numberValidator(const db::Field &field, QObject *parent);
} // namespace sd::widgets
