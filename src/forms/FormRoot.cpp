/*
 * Base behaviour for work windows: an application-wide event filter turns Enter into
 * field-to-field movement. The first show centres a top-level window, runs the session's rights
 * hook, then calls formShow. The filter lives from constructor to destructor, so each live window
 * sees every key press in the application and must pick out its own.
 */
#include "forms/FormRoot.h"
#include "services/Global.h"
#include "widgets/DBGrid.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QScreen>

namespace sd::forms {

TFormRoot::TFormRoot(forms::Session *context, QWidget *parent) : QWidget(parent), m_ctx(context)
{
    // The window sees keys before its controls do.
    qApp->installEventFilter(this);
}

TFormRoot::~TFormRoot()
{
    qApp->removeEventFilter(this);
}

void TFormRoot::closeWindow()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TFormRoot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later shows skip the centring, the rights and formShow.
    if (m_shown)
        return;
    m_shown = true;
    // A window of its own opens in the middle of the screen.
    if (isWindow()) {
        if (QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    if (m_ctx && m_ctx->applySecurity) {
        try {
            // If the rights hook throws, the error is shown and formShow still runs.
            m_ctx->applySecurity(this);
        } catch (const std::exception &e) {
            services::Dialog().ShowError(QString::fromUtf8(e.what()));
        }
    }
    formShow();
}

bool TFormRoot::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter is accepted because the keypad flag is masked out; any other modifier
        // leaves the key alone.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            auto *w = qobject_cast<QWidget *>(watched);
            // The key must reach the focused widget itself, inside this window, so other windows'
            // filters let it pass.
            if (w && w == QApplication::focusWidget() && (w == this || isAncestorOf(w)) && w->window() == window())
                return handleEnter(w);
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TFormRoot::handleEnter(QWidget *focus)
{
    widgets::DBGrid *grid = nullptr;
    for (QWidget *w = focus; w && w != this; w = w->parentWidget())
        if ((grid = qobject_cast<widgets::DBGrid *>(w)))
            break;
    // Outside a data grid, Enter moves focus as Tab would and the key is consumed.
    if (!grid) {
        focusNextChild();
        return true;
    }
    // Inside a grid the pending edit is committed, then the cell moves to the next visible column
    // of the same row. Past the last visible column, or with no current cell, a Tab key event is
    // sent to the grid instead.
    grid->commitEditor();
    const QModelIndex current = grid->currentIndex();
    int next = current.isValid() ? current.column() + 1 : 0;
    while (next < grid->model()->columnCount() && grid->isColumnHidden(next))
        ++next;
    if (current.isValid() && next < grid->model()->columnCount()) {
        grid->setCurrentIndex(grid->model()->index(current.row(), next));
    } else {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &tab);
    }
    return true;
}

} // namespace sd::forms
