#pragma once
#include "widgets/DataSource.h"
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

namespace sd::widgets {

// Accepts a text only while it fits in a column of maxBytes GBK bytes (a Chinese character
// takes two), so typing stops at the column's size and nothing is cut when it is saved.
// A refused change of more than one character (a paste) is announced by tooLong.
class GbkLengthValidator : public QValidator {
    Q_OBJECT
public:
    // parent: the line edit it validates (it follows the edit's text to tell a paste from a
    // keystroke).
    GbkLengthValidator(int maxBytes, QObject *parent = nullptr);
    void setMaxBytes(int maxBytes) { m_max = maxBytes; }
    int maxBytes() const { return m_max; }
    // While quiet, a refused text is not announced (the program itself is setting the text).
    void setQuiet(bool on) { m_quiet = on; }
    State validate(QString &input, int &pos) const override;

signals:
    void tooLong(const QString &refused) const;

private:
    int m_max;
    bool m_quiet = false;
    QString m_last; // the edit's text before the change being validated
};

// A line edit bound to one field of a data source's current row.
//
// It shows the field's display text, and its plain edit text while it has the focus. Typed
// text is written into the field on Enter, when the edit loses the focus, and when the dataset
// posts (so a toolbar's "保存" never loses the last keystrokes); Escape takes the typing back.
// The edit is read-only whenever the data source cannot change the row: with autoEdit off that
// is every state but edit and insert; with autoEdit on, the first keystroke starts the edit.
// Numeric fields accept only numbers; text fields with a size accept only as much as fits in
// that many GBK bytes (a paste that does not fit is refused with a notice naming the field).
// Without a data source it is a plain line edit.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    DBEdit(DataSource *source, const QString &field, QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setDataField(const QString &field);
    QString dataField() const { return m_field; }

    // The field's name in notices ("名称"); the field's display label when not set.
    void setFieldCaption(const QString &caption) { m_caption = caption; }
    QString fieldCaption() const;
    // The size in GBK bytes the edit limits typing to; 0 when unlimited.
    int byteLimit() const;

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
    GbkLengthValidator *m_lengthValidator = nullptr;
    QString m_caption;
    bool m_alwaysReadOnly = false;
    bool m_pending = false;
    bool m_updating = false;
};

} // namespace sd::widgets
