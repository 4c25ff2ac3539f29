/*
 * Shows a wait message in a frameless, stay-on-top dialog with a looping dot animation, and offers
 * two guards for blocking work. WaitGuard creates and shows a box and at its end closes and
 * deletes it; WaitCursor sets the application's override cursor and later restores it. Both make
 * Qt paint before the caller blocks, by processing pending events without user input.
 */
#include "forms/WaitBox.h"
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace sd::forms {

Tdlgbox::Tdlgbox(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("dlgbox"));
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Panel1"));
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    m_anim = new QLabel(frame);
    m_anim->setObjectName(QStringLiteral("Animate1"));
    m_anim->setFixedWidth(40);
    m_anim->setAlignment(Qt::AlignCenter);
    m_panel = new QLabel(QStringLiteral("正在准备数据......"), frame);
    m_panel->setObjectName(QStringLiteral("PanelCaption"));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 12, 16, 12);
    row->addWidget(m_anim);
    row->addWidget(m_panel, 1);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    setFixedSize(360, 64);
    // A small looping search animation: a dot running along a row.
    m_timer = new QTimer(this);
    // The timer fires only while events are processed, so during blocking work the dots move only
    // at processEvents calls; m_frame % 4 cycles through the four frames.
    connect(m_timer, &QTimer::timeout, this, [this] {
        static const char *frames[] = {"●○○", "○●○", "○○●", "○●○"};
        m_anim->setText(QString::fromUtf8(frames[m_frame++ % 4]));
    });
    m_timer->start(250);
    // The first frame is set at once, so the label is not blank until the first tick 250 ms later.
    m_anim->setText(QString::fromUtf8("●○○"));
}

void Tdlgbox::setMessage(const QString &text)
{
    m_panel->setText(text);
}

QString Tdlgbox::message() const
{
    return m_panel->text();
}

void Tdlgbox::showNow()
{
    // Centred on the primary screen's free area whatever the parent is; with no screen, Qt's own
    // placement stays.
    if (QScreen *s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    show();
    raise();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WaitGuard::WaitGuard(const QString &message, QWidget *parent) : m_box(new Tdlgbox(parent))
{
    m_box->setMessage(message);
    m_box->showNow();
}

WaitGuard::~WaitGuard()
{
    // The destructor also runs while an exception unwinds, so the box never outlives the work.
    m_box->close();
    delete m_box;
}

WaitCursor::WaitCursor()
{
    // Each WaitCursor pushes one override cursor and its destructor pops one, so nested guards
    // restore in the right order.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace sd::forms
