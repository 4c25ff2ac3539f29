#pragma once
#include "forms/Session.h"
#include <QWidget>

namespace sd::forms {

// The base of every work window: Enter moves on as Tab does (in a data grid it moves to the
// next column), and the operator's rights are applied when the window is first shown.
class TFormRoot : public QWidget {
    Q_OBJECT
public:
    explicit TFormRoot(forms::Session *context, QWidget *parent = nullptr);
    ~TFormRoot() override;

    forms::Session *context() const { return m_ctx; }
    db::Connection *connection() const { return m_ctx ? m_ctx->connection : nullptr; }

    // Closes the window (its multi-document frame too, when it has one).
    void closeWindow();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Runs once, when the window is first shown, after the rights.
    virtual void formShow() {}
    // Handles Enter for the focused widget; true when it was consumed.
    bool handleEnter(QWidget *focus);

private:
    forms::Session *m_ctx;
    bool m_shown = false;
};

} // namespace sd::forms
