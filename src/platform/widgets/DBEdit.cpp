/*
 * A line edit bound to one field shows the field's display text while it lacks focus and the plain
 * edit text while it has focus. Typed text only marks an edit pending. commit writes it, and it is
 * called on Enter, on focus loss and on the source's aboutToPost. refresh is the one place that
 * picks the validator, rewrites the text under m_updating and clears the pending flag, so calling
 * it drops any typing. GbkLengthValidator limits text fields by GBK bytes and follows the edit's
 * text to tell keystrokes from pastes.
 */
#include "DBEdit.h"
#include "FieldText.h"
#include "db/Gbk.h"
#include <QTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

namespace sd::widgets {

GbkLengthValidator::GbkLengthValidator(int maxBytes, QObject *parent) : QValidator(parent), m_max(maxBytes)
{
    // Only a QLineEdit parent is followed. Otherwise m_last stays empty, and any refused input
    // longer than one character counts as a paste.
    if (auto *edit = qobject_cast<QLineEdit *>(parent)) {
        m_last = edit->text();
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_last = text; });
    }
}

QValidator::State GbkLengthValidator::validate(QString &input, int &) const
{
    // A limit of zero or below means unlimited.
    if (m_max <= 0 || db::gbk::byteLength(input) <= m_max)
        return Acceptable;
    // One character more is a keystroke at the limit: refused quietly. More at once is a paste
    // (or an input method's word), refused with a word to the operator.
    const auto *edit = qobject_cast<const QWidget *>(parent());
    // The size difference is counted in characters. If the last text was "abc", a refused "abcd"
    // is refused quietly, but a refused "abcdef" (3 more) is announced.
    if (!m_quiet && edit && edit->hasFocus() && input.size() - m_last.size() > 1)
        emit tooLong(input);
    // Invalid makes the line edit reject the change and keep its previous text.
    return Invalid;
}

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &DBEdit::typed);
}

DBEdit::DBEdit(DataSource *source, const QString &field, QWidget *parent) : DBEdit(parent)
{
    // The field is set before setDataSource, so the first refresh already finds it.
    m_field = field;
    setDataSource(source);
}

void DBEdit::setDataSource(DataSource *source)
{
    // All connections from the previous source to this edit are dropped.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    connectSource();
    refresh();
}

void DBEdit::setDataField(const QString &field)
{
    m_field = field;
    refresh();
}

void DBEdit::connectSource()
{
    if (!m_source)
        return;
    watchBoundField(this, m_source, [this] { return fieldIndex(); }, [this] { refresh(); });
    connect(m_source, &DataSource::stateChanged, this, &DBEdit::updateReadOnly);
    connect(m_source, &DataSource::autoEditChanged, this, &DBEdit::updateReadOnly);
    // Pending typing is committed before the dataset posts.
    connect(m_source, &DataSource::aboutToPost, this, &DBEdit::commit);
}

int DBEdit::fieldIndex() const
{
    return boundFieldIndex(m_source, m_field);
}

QString DBEdit::fieldCaption() const
{
    if (!m_caption.isEmpty())
        return m_caption;
    const int fi = fieldIndex();
    return fi >= 0 ? m_source->dataSet()->field(fi).displayLabel : QString();
}

int DBEdit::byteLimit() const
{
    // This is nonzero only while the length validator is the one installed; a numeric field's
    // validator yields 0.
    return m_lengthValidator && validator() == m_lengthValidator ? m_lengthValidator->maxBytes() : 0;
}

void DBEdit::setAlwaysReadOnly(bool on)
{
    m_alwaysReadOnly = on;
    updateReadOnly();
}

void DBEdit::updateReadOnly()
{
    bool readOnly = m_alwaysReadOnly;
    if (m_source) {
        const int fi = fieldIndex();
        const db::DataSet *ds = m_source->dataSet();
        readOnly = readOnly || fi < 0 || !m_source->canModify() || ds->field(fi).readOnly || ds->field(fi).calculated;
    }
    QLineEdit::setReadOnly(readOnly);
}

void DBEdit::refresh()
{
    // With no source, nothing is pending and only the always-read-only setting applies.
    if (!m_source) {
        m_pending = false;
        updateReadOnly();
        return;
    }
    const db::DataSet *ds = m_source->dataSet();
    const int fi = fieldIndex();
    QString shown;
    QValidator *validator = nullptr;
    if (fi >= 0) {
        const db::Field &field = ds->field(fi);
        // With focus the edit shows the raw edit text; without focus it shows the current record's
        // display text.
        shown = hasFocus() ? editText(ds->value(fi)) : ds->displayText(ds->recNo(), fi);
        if (field.isNumeric()) {
            // Every numeric type other than Double and Float counts as whole. One validator per
            // kind is created lazily and reused.
            const bool whole = field.type != QMetaType::Double && field.type != QMetaType::Float;
            QValidator *&cached = whole ? m_wholeValidator : m_decimalValidator;
            if (!cached)
                cached = numberValidator(field, this);
            validator = cached;
        } else if (field.size > 0 && !field.calculated) {
            if (!m_lengthValidator) {
                m_lengthValidator = new GbkLengthValidator(field.size, this);
                connect(m_lengthValidator, &GbkLengthValidator::tooLong, this, [this] {
                    // After the edit has put its text back.
                    QTimer::singleShot(0, this, [this] {
                        const QString name = fieldCaption();
                        DataSource::notice(
                            (name.isEmpty() ? QString() : QStringLiteral("“%1”").arg(name))
                            + QStringLiteral("最多能输入%1个字节（一个汉字占两个字节），粘贴的文字太长，没有粘贴。")
                                  .arg(byteLimit()));
                    });
                });
            }
            // The limit is updated on every refresh, since the bound field may have changed.
            m_lengthValidator->setMaxBytes(field.size);
            validator = m_lengthValidator;
        }
    }
    m_updating = true;
    if (validator != this->validator())
        setValidator(validator);
    // Quiet mode keeps a text set by the program here from being announced as a refused paste.
    if (m_lengthValidator)
        m_lengthValidator->setQuiet(true);
    if (text() != shown)
        setText(shown);
    if (m_lengthValidator)
        m_lengthValidator->setQuiet(false);
    m_updating = false;
    // The flag is cleared because the shown text now matches the field.
    m_pending = false;
    updateReadOnly();
}

void DBEdit::typed()
{
    if (m_updating || !m_source)
        return;
    if (!m_source->isEditing()) {
        // With autoEdit on, the first keystroke starts the edit. Starting it may re-show the
        // row (an empty dataset gets a new one), so keep what was typed.
        const QString typedText = text();
        const int cursor = cursorPosition();
        // If the edit cannot start, refresh drops what was typed.
        if (!m_source->edit()) {
            refresh();
            return;
        }
        if (text() != typedText) {
            m_updating = true;
            setText(typedText);
            setCursorPosition(cursor);
            m_updating = false;
        }
    }
    // The text stays pending until commit writes it or refresh drops it.
    m_pending = true;
}

bool DBEdit::commit()
{
    // With nothing pending there is nothing to write, which counts as success.
    if (!m_pending || !m_source)
        return true;
    db::DataSet *ds = m_source->dataSet();
    const int fi = fieldIndex();
    if (fi < 0) {
        refresh();
        return false;
    }
    // An invalid QVariant means the text did not convert to the field's type. The stored value is
    // shown again and false is returned.
    const QVariant value = valueFromText(text(), ds->field(fi));
    if (!value.isValid() || (!m_source->isEditing() && !m_source->edit())) {
        refresh();
        return false;
    }
    // The flag is cleared before writing, so a commit re-entered during setValue finds nothing
    // pending.
    m_pending = false;
    try {
        ds->setValue(fi, value);
    } catch (const std::exception &e) {
        DataSource::reportError(e);
        refresh();
        return false;
    }
    refresh();
    return true;
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Switching to the plain edit text is skipped while typing is pending, because refresh would
    // drop it.
    if (!m_pending && m_source)
        refresh(); // the plain edit text
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Losing focus to a popup, such as a context menu, keeps the typing pending.
    if (event->reason() == Qt::PopupFocusReason || !m_source)
        return;
    commit();
    // The edit no longer has focus, so refresh shows the display text.
    refresh(); // the display text
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    // Escape is consumed only when typing is pending. Otherwise it passes on to the base class.
    if (m_source && event->key() == Qt::Key_Escape && m_pending) {
        refresh();
        event->accept();
        return;
    }
    if (m_source && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        commit();
    QLineEdit::keyPressEvent(event);
}

} // namespace sd::widgets
