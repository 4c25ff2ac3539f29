/*
 * Shared pieces of the period windows: the period text, the first period of an account start, and
 * the registry entries for the five windows. TPeriodWindow names and titles each window, deletes
 * it on close and ties its period label to the session's periodChanged signal. When it becomes a
 * top-level window it drops the system buttons. It gives the subclasses their labels and buttons.
 * It reads the account status and the stored period through the session's lookups when it has
 * them, and by direct SQL otherwise. rereadPeriod writes the stored period back into the session
 * after a procedure, and showError reports failures.
 */
#include "PeriodWindows.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "forms/Lookups.h"
#include "services/Global.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace sd::period {

QString periodText(const QString &period)
{
    // mid() returns only what is there, so "200405" gives "2004年05月", while a short or empty
    // period still gives the two characters with less or nothing around them.
    return period.mid(0, 4) + QStringLiteral("年") + period.mid(4, 2) + QStringLiteral("月");
}

QString startPeriod(int year, int month)
{
    const QString m = QString::number(month);
    // A one-digit month gets a leading zero, so 2004 and 12 give "200412" and 2004 and 5 give
    // "200405"; the year is written as it comes.
    return QString::number(year) + (m.size() == 1 ? QStringLiteral("0") : QString()) + m;
}

void registerPeriodWindows(forms::WindowRegistry &registry, forms::Session *ctx)
{
    using forms::WindowKind;
    // Each factory ignores the QWidget it is handed and builds its window with the captured
    // session and no parent.
    registry.addWindow(QStringLiteral("FrmYueJie"), WindowKind::StayOnTop,
                       [ctx](QWidget *) { return new TFrmYueJie(ctx); });
    registry.addWindow(QStringLiteral("FrmYueJieDel"), WindowKind::StayOnTop,
                       [ctx](QWidget *) { return new TFrmYueJieDel(ctx); });
    registry.addWindow(QStringLiteral("FrmSTORE_Calculate_Aprice"), WindowKind::StayOnTop,
                       [ctx](QWidget *) { return new TFrmSTORE_Calculate_Aprice(ctx); });
    registry.addWindow(QStringLiteral("FORMSTART"), WindowKind::StayOnTop,
                       [ctx](QWidget *) { return new TFORMSTART(ctx); });
    registry.addWindow(QStringLiteral("FORMQLTSET"), WindowKind::StayOnTop,
                       [ctx](QWidget *) { return new TFORMQLTSET(ctx); });
}

TPeriodWindow::TPeriodWindow(forms::Session *context, const QString &name, const QString &caption, QWidget *parent)
    : TFormRoot(context, parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    // Closing a period window deletes it, so every field and data set it holds is rebuilt when a
    // new one is made.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a session there is no connection, and the period label is only filled by the
    // explicit periodChanged calls.
    if (context)
        connect(context, &forms::Session::periodChanged, this, &TPeriodWindow::periodChanged);
}

bool TPeriodWindow::event(QEvent *event)
{
    // Whoever makes this a window of its own (the main window does, stay on top), it gets a
    // title but no close, minimise or maximise box: it is closed with its "关闭" button.
    if (event->type() == QEvent::ParentChange && isWindow() && !m_framing) {
        const Qt::WindowFlags wanted = (windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
                                     & ~(Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint);
        // When the flags already match, nothing is reset. The widget is not rebuilt on later
        // reparentings.
        if (wanted != windowFlags()) {
            m_framing = true;
            setWindowFlags(wanted);
            m_framing = false;
        }
    }
    return TFormRoot::event(event);
}

QLabel *TPeriodWindow::heading(const QString &text)
{
    auto *l = new QLabel(text, this);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel *TPeriodWindow::notice(const QString &text)
{
    auto *l = new QLabel(text, this);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: red;"));
    return l;
}

QWidget *TPeriodWindow::periodLine(const QString &title)
{
    auto *line = new QWidget(this);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto *t = new QLabel(title, line);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    // A window keeps a single period label; periodChanged writes into whichever label was made
    // last.
    m_period = new QLabel(line);
    m_period->setObjectName(QStringLiteral("LabelPeriod"));
    QFont pf = m_period->font();
    pf.setBold(true);
    m_period->setFont(pf);
    m_period->setStyleSheet(QStringLiteral("color: blue;"));
    row->addWidget(t);
    row->addWidget(m_period);
    row->addStretch(1);
    // From a subclass constructor this call reaches the subclass override, so
    // TFrmYueJie::periodChanged runs here while the window is still hidden.
    periodChanged();
    return line;
}

QPushButton *TPeriodWindow::button(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumWidth(90);
    return b;
}

void TPeriodWindow::periodChanged()
{
    // Windows built without periodLine, and windows without a session, are left as they are.
    if (m_period && context())
        m_period->setText(periodText(context()->currentPeriod()));
}

int TPeriodWindow::accountStatus()
{
    // The lookups take precedence. The direct query reads the STATUS of the ACCINFO row whose GUID
    // is '0001', and callers treat 0 as "not started".
    if (context() && context()->lookups)
        return context()->lookups->GetAccountStatus();
    return connection()->scalar(QStringLiteral("Select STATUS  from  ACCINFO   where GUID =  '0001'")).toInt();
}

QString TPeriodWindow::storedPeriod()
{
    if (context() && context()->lookups)
        return context()->lookups->GetCurrentPeriod();
    // The same fallback as accountStatus, reading the YYYYMM option from accoptions.
    return connection()->scalar(QStringLiteral("select optionvalue from accoptions where optionname = 'YYYYMM'")).toString();
}

void TPeriodWindow::rereadPeriod()
{
    try {
        // Trimmed, so a padded value such as "200406  " reaches the session as "200406".
        context()->setCurrentPeriod(storedPeriod().trimmed());
    } catch (const std::exception &e) {
        // The error is shown and not rethrown, so callers still go on to close the window.
        showError(e);
    }
}

void TPeriodWindow::showError(const std::exception &e)
{
    // Database errors show their message followed by their class name; any other exception shows
    // what() read as UTF-8.
    if (const auto *d = dynamic_cast<const db::DbError *>(&e))
        services::Dialog().ShowError(d->message() + QLatin1Char(' ') + d->className());
    else
        services::Dialog().ShowError(QString::fromUtf8(e.what()));
}

} // namespace sd::period
