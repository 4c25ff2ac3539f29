/*
 * A date edit in which the minimum date, one day before the allowed range, marks a blank date and
 * shows as a space. value and setValue translate between that marker and a null QDate. m_updating
 * is held while the program sets the date, so changed ignores those changes. When the operator
 * changes the date, changed emits dateEdited, starts the data source's edit and writes the field.
 * If that fails, it shows the stored value again.
 */
#include "DBDatePicker.h"
#include "FieldText.h"
#include <QCalendarWidget>
#include <QEvent>

namespace sd::widgets {

DBDatePicker::DBDatePicker(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The day before the first allowed date stands for a blank date.
    setSpecialValueText(QStringLiteral(" "));
    // The allowed range 1900-01-02 to 2099-12-31 makes 1900-01-01 the blank marker.
    setAllowedRange(QDate(1900, 1, 2), QDate(2099, 12, 31));
    // The filter catches the calendar's Show event, handled in eventFilter.
    calendarWidget()->installEventFilter(this);
    connect(this, &QDateEdit::dateChanged, this, &DBDatePicker::changed);
}

void DBDatePicker::setDataSource(DataSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        watchBoundField(this, source, [this] { return fieldIndex(); }, [this] { refresh(); });
        connect(source, &DataSource::stateChanged, this, &DBDatePicker::updateReadOnly);
        connect(source, &DataSource::autoEditChanged, this, &DBDatePicker::updateReadOnly);
    }
    refresh();
}

void DBDatePicker::setDataField(const QString &field)
{
    m_field = field;
    refresh();
}

void DBDatePicker::setAllowedRange(const QDate &minimum, const QDate &maximum)
{
    // The shown value is read before the range moves, because moving the minimum moves the marker
    // and would change what the current date means.
    const QDate shown = value();
    // Narrowing the range can move the date and emit dateChanged; m_updating keeps that from being
    // written to the field.
    m_updating = true;
    setDateRange(minimum.addDays(-1), maximum);
    m_updating = false;
    // The previous date is shown again inside the new range, and a blank date stays blank.
    setValue(shown.isValid() ? qBound(minimum, shown, maximum) : shown);
}

QDate DBDatePicker::value() const
{
    const QDate d = date();
    // Only the marker date reads as blank; every other date is returned as it is.
    return d == minimumDate() ? QDate() : d;
}

void DBDatePicker::setValue(const QDate &date)
{
    // A valid date is clamped into the allowed part, so 1850-06-01 becomes the day after the
    // marker. A null date becomes the marker.
    const QDate target = date.isValid() ? qBound(minimumDate().addDays(1), date, maximumDate()) : minimumDate();
    // An unchanged date is skipped, so no dateChanged is emitted.
    if (this->date() == target)
        return;
    m_updating = true;
    setDate(target);
    m_updating = false;
}

int DBDatePicker::fieldIndex() const
{
    return boundFieldIndex(m_source, m_field);
}

void DBDatePicker::setAlwaysReadOnly(bool on)
{
    m_alwaysReadOnly = on;
    updateReadOnly();
}

void DBDatePicker::updateReadOnly()
{
    bool readOnly = m_alwaysReadOnly;
    if (m_source) {
        const int fi = fieldIndex();
        const db::DataSet *ds = m_source->dataSet();
        // The picker is read-only when the field is missing, when the source cannot modify the
        // row, or when the field is read-only or calculated.
        readOnly = readOnly || fi < 0 || !m_source->canModify() || ds->field(fi).readOnly || ds->field(fi).calculated;
    }
    setReadOnly(readOnly);
}

void DBDatePicker::refresh()
{
    if (m_source) {
        const int fi = fieldIndex();
        // A missing field shows blank.
        setValue(fi >= 0 ? toDate(m_source->dataSet()->value(fi)) : QDate());
    }
    updateReadOnly();
}

void DBDatePicker::changed(const QDate &)
{
    if (m_updating)
        return;
    // dateEdited is emitted even without a data source and before any write is tried.
    emit dateEdited(value());
    if (!m_source)
        return;
    db::DataSet *ds = m_source->dataSet();
    const int fi = fieldIndex();
    // If the field is missing or the edit cannot start, the stored value is shown again, undoing
    // the operator's change.
    if (fi < 0 || !m_source->edit()) {
        refresh();
        return;
    }
    try {
        // fromDate turns the date into the field's own type before it is stored.
        ds->setValue(fi, fromDate(value(), ds->field(fi).type));
    } catch (const std::exception &e) {
        DataSource::reportError(e);
        refresh();
    }
}

bool DBDatePicker::eventFilter(QObject *watched, QEvent *event)
{
    // A blank date opens the calendar on the current month rather than on the blank marker.
    if (watched == calendarWidget() && event->type() == QEvent::Show && !value().isValid()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace sd::widgets
