/*
 * Converts between field values and the text controls show or type, reads dates from several text
 * forms and writes them back in the type their field stores, and sizes and restricts the editors
 * that use this text.
 */
#include "FieldText.h"
#include "format/NumberFormat.h"
#include <QDateTime>
#include <QFontMetrics>
#include <QRegularExpression>

namespace sd::widgets {

QString editText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return format::formatNumber(value.toDouble(), {}); // the plain text, no grouping
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

QVariant valueFromText(const QString &text, const db::Field &field)
{
    if (!field.isNumeric())
        return text;
    const QString t = text.trimmed();
    // A blank entry in a numeric field gives a null QVariant of the field's own type, so the
    // stored value is NULL rather than zero.
    if (t.isEmpty())
        return QVariant(QMetaType(field.type));
    bool ok = false;
    if (field.type == QMetaType::Double || field.type == QMetaType::Float) {
        const double d = t.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    // Whole-number fields parse as 64-bit integers, so "12.5" fails here and yields an invalid
    // QVariant.
    const qlonglong n = t.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

QDate toDate(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    QString s = value.toString().trimmed();
    s.replace(QLatin1Char('/'), QLatin1Char('-'));
    // The time part is cut at the first space or T, so "2024/5/1 08:00" becomes "2024-5-1"; a
    // separator at position 0 leaves the text whole.
    const int cut = int(s.indexOf(QRegularExpression(QStringLiteral("[ T]"))));
    if (cut > 0)
        s.truncate(cut);
    QDate d = QDate::fromString(s, QStringLiteral("yyyy-M-d"));
    // Only eight-character text gets the compact form, e.g. "20240501".
    if (!d.isValid() && s.size() == 8)
        d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
    return d;
}

QVariant fromDate(const QDate &date, int fieldType)
{
    // An invalid date becomes a null of the field's type, or a null string when the type is
    // unknown.
    if (!date.isValid())
        return QVariant(QMetaType(fieldType == QMetaType::UnknownType ? QMetaType::QString : fieldType));
    switch (fieldType) {
    case QMetaType::QDate:
        return date;
    case QMetaType::QDateTime:
        return QDateTime(date, QTime(0, 0));
    default:
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    }
}

int charsToPixels(const QFontMetrics &metrics, int chars)
{
    // Each character is the width of a digit zero, plus 8 pixels of margin: 10 characters at 7
    // pixels give 78.
    return chars * metrics.horizontalAdvance(QLatin1Char('0')) + 8;
}

} // namespace sd::widgets

#include <QRegularExpressionValidator>

namespace sd::widgets {

QValidator *numberValidator(const db::Field &field, QObject *parent)
{
    if (!field.isNumeric())
        return nullptr;
    const bool whole = field.type != QMetaType::Double && field.type != QMetaType::Float;
    // Whole-number fields accept an optional minus and digits; floating fields may add one point
    // and further digits. Partial text such as "-" also matches.
    const QRegularExpression re(whole ? QStringLiteral("-?\\d*") : QStringLiteral("-?\\d*(\\.\\d*)?"));
    return new QRegularExpressionValidator(re, parent);
}

} // namespace sd::widgets
