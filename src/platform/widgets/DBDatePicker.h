#pragma once
#include "widgets/DataSource.h"
#include <QDateEdit>
#include <QPointer>

namespace sd::widgets {

// A date edit with a calendar drop-down, bound to one field of a data source. It reads dates
// stored as dates or as text, and writes text fields as "yyyy-MM-dd". A NULL date shows blank.
// A date the operator picks or types is written at once; like DBEdit it accepts input only
// when the data source can change the row. Without a data source it is a plain date edit
// that can also be blank.
class DBDatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DBDatePicker(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setDataField(const QString &field);
    QString dataField() const { return m_field; }

    // The dates the operator may choose (a blank date is kept apart from them).
    void setAllowedRange(const QDate &minimum, const QDate &maximum);
    // The date shown, a null QDate when blank.
    QDate value() const;
    // Shows a date (null for blank) without writing it.
    void setValue(const QDate &date);

    void setAlwaysReadOnly(bool on);
    bool isAlwaysReadOnly() const { return m_alwaysReadOnly; }

    void refresh();

signals:
    // The operator changed the date (typing, arrows or the calendar).
    void dateEdited(const QDate &date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void changed(const QDate &date);
    void updateReadOnly();
    int fieldIndex() const;

    QPointer<DataSource> m_source;
    QString m_field;
    bool m_alwaysReadOnly = false;
    bool m_updating = false;
};

} // namespace sd::widgets
