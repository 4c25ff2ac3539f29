/*
 * Lays out a DBEdit and a "..." tool button side by side with no margins. The button calls pick(),
 * which runs the handler and then emits buttonClicked; the handler stores its choice with
 * setFieldValue. An event filter on the edit turns its mouse clicks into clicked and
 * doubleClicked.
 */
#include "DBPickBox.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>

namespace sd::widgets {

DBPickBox::DBPickBox(QWidget *parent) : QWidget(parent), m_edit(new DBEdit(this)), m_button(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
    m_button->setText(QStringLiteral("..."));
    // The button takes no focus, so tabbing and focus through the proxy land on the edit.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    setFocusProxy(m_edit);
    setSizePolicy(m_edit->sizePolicy());
    m_edit->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, &DBPickBox::pick);
}

void DBPickBox::pick()
{
    if (m_handler)
        m_handler();
    emit buttonClicked();
}

bool DBPickBox::setFieldValue(const QVariant &value)
{
    DataSource *source = m_edit->dataSource();
    if (!source) {
        m_edit->setText(value.toString());
        return true;
    }
    db::DataSet *ds = source->dataSet();
    const int fi = ds && ds->isOpen() ? ds->fieldIndex(m_edit->dataField()) : -1;
    // Nothing is written when the field is missing, when the edit is always read-only, or when the
    // data source refuses to start an edit.
    if (fi < 0 || m_edit->isAlwaysReadOnly() || !source->edit())
        return false;
    try {
        ds->setValue(fi, value);
    } catch (const std::exception &e) {
        DataSource::reportError(e);
        return false;
    }
    // Redisplays the field, so the edit shows the value as the dataset stores it.
    m_edit->refresh();
    return true;
}

QString DBPickBox::text() const
{
    return m_edit->text();
}

void DBPickBox::setText(const QString &text)
{
    m_edit->setText(text);
}

bool DBPickBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        // A release counts as a click only inside the edit, so a press dragged off the edit is not
        // a click.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_edit->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
            emit clicked();
        else if (event->type() == QEvent::MouseButtonDblClick)
            emit doubleClicked();
    }
    // The base filter consumes nothing, so the edit still handles every mouse event itself.
    return QWidget::eventFilter(watched, event);
}

} // namespace sd::widgets
