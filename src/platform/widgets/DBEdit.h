#pragma once
#include "widgets/DataSource.h"
#include <QLineEdit>
#include <QPointer>

namespace sd::widgets {

// A line edit bound to one field of a data source's current row.
//
// It shows the field's display text, and its plain edit text while it has the focus. Typed
// text is written into the field on Enter, when the edit loses the focus, and when the dataset
// posts (so a toolbar's "保存" never loses the last keystrokes); Escape takes the typing back.
// The edit is read-only whenever the data source cannot change the row: with autoEdit off that
// is every state but edit and insert; with autoEdit on, the first keystroke starts the edit.
// Numeric fields accept only numbers. Without a data source it is a plain line edit.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    DBEdit(DataSource *source, const QString &field, QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setDataField(const QString &field);
    QString dataField() const { return m_field; }

    // Keeps the edit read-only whatever the dataset's state.
    void setAlwaysReadOnly(bool on);
    bool isAlwaysReadOnly() const { return m_alwaysReadOnly; }

    // Whether typed text waits to be written into the field.
    bool hasPendingEdit() const { return m_pending; }
    // Writes typed text into the field now; false when it could not be written (the field's
    // value is shown again).
    bool commit();
    // Shows the field's value again, dropping typed text.
    void refresh();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void connectSource();
    void updateReadOnly();
    void typed();
    int fieldIndex() const;

    QPointer<DataSource> m_source;
    QString m_field;
    QValidator *m_wholeValidator = nullptr;
    QValidator *m_decimalValidator = nullptr;
    bool m_alwaysReadOnly = false;
    bool m_pending = false;
    bool m_updating = false;
};

} // namespace sd::widgets
