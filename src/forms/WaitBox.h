#pragma once
#include <QDialog>

class QLabel;
class QTimer;

namespace sd::forms {

// Tdlgbox: a borderless, stay-on-top box in the middle of the screen telling the operator to
// wait while long database work blocks the window.
class Tdlgbox : public QDialog {
    Q_OBJECT
public:
    explicit Tdlgbox(QWidget *parent = nullptr);
    void setMessage(const QString &text);
    QString message() const;
    // Shows the box and paints it at once, before the caller blocks.
    void showNow();

private:
    QLabel *m_panel;
    QLabel *m_anim;
    QTimer *m_timer;
    int m_frame = 0;
};

// Shows a wait box for the lifetime of the guard, closed also when the work throws.
class WaitGuard {
public:
    explicit WaitGuard(const QString &message, QWidget *parent = nullptr);
    ~WaitGuard();

private:
    Tdlgbox *m_box;
};

// The wait cursor for the lifetime of the guard: a connection attempt (a server that does not
// answer takes a few seconds) never leaves the window looking frozen.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace sd::forms
