// Account start (FORMSTART).
#include "PeriodWindows.h"
#include "forms/WaitBox.h"
#include "services/Global.h"
#include "services/ProcCalls.h"
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sd::period {

using services::Dialog;

// Builds the notice, a year and month picker and the two buttons. The year is bounded to 2003–9999
// and the month to 1–12, so startPeriod always gets a four-digit year and a valid month.
TFORMSTART::TFORMSTART(forms::Session *context, QWidget *parent)
    : TPeriodWindow(context, QStringLiteral("FORMSTART"), QStringLiteral("启用帐套"), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("一、操作须知：")));
    layout->addWidget(notice(QStringLiteral("只有做好库存初始化后才能启用帐套！")));
    layout->addWidget(heading(QStringLiteral("二、请输入启用帐套的会计期间：")));
    auto *grid = new QGridLayout;
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("SpinEditYear"));
    m_year->setRange(2003, 9999);
    m_year->setSingleStep(1);
    m_month = new QSpinBox(this);
    m_month->setObjectName(QStringLiteral("SpinEditMonth"));
    m_month->setRange(1, 12);
    m_month->setSingleStep(1);
    auto *yearLabel = new QLabel(QStringLiteral("年份："), this);
    yearLabel->setBuddy(m_year);
    auto *monthLabel = new QLabel(QStringLiteral("月份："), this);
    monthLabel->setBuddy(m_month);
    grid->addWidget(yearLabel, 0, 0);
    grid->addWidget(m_year, 0, 1);
    grid->addWidget(monthLabel, 0, 2);
    grid->addWidget(m_month, 0, 3);
    // The empty stretching fifth column keeps the labels and spin boxes packed to the left.
    grid->setColumnStretch(4, 1);
    grid->setContentsMargins(24, 4, 0, 4);
    layout->addLayout(grid);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *run = button(QStringLiteral("BitBtnStart"), QStringLiteral("启用帐套"));
    QPushButton *close = button(QStringLiteral("BitBtnClose"), QStringLiteral("关闭"));
    buttons->addWidget(run);
    buttons->addWidget(close);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(run, &QPushButton::clicked, this, &TFORMSTART::startAccount);
    // Closing goes through TFormRoot::closeWindow; because of WA_DeleteOnClose the window is
    // destroyed afterwards.
    connect(close, &QPushButton::clicked, this, &TFormRoot::closeWindow);
    resize(400, 200);
}

void TFORMSTART::formShow()
{
    // The business date's year and month are proposed.
    const QDate date = context() ? context()->loginDate : QDate();
    if (date.isValid()) {
        // The date is sliced from its yyyyMMdd text: 17 May 2004 gives "20040517", so 2004 and 5.
        // A year below 2003 is clamped by the spin box, and an invalid date leaves the boxes as
        // they were.
        const QString d = date.toString(QStringLiteral("yyyyMMdd"));
        m_year->setValue(d.left(4).toInt());
        m_month->setValue(d.mid(4, 2).toInt());
    }
    m_year->setFocus();
    m_year->selectAll();
}

void TFORMSTART::startAccount()
{
    // The year and month boxes give the first period, for instance "200405".
    const QString first = startPeriod(m_year->value(), m_month->value());
    services::ProcResult r;
    {
        // The guard lives only inside this block, so the wait box is gone before any message below
        // appears.
        forms::WaitGuard wait(QStringLiteral("正在进行结帐数据，请稍候......"), this);
        r = services::CallProc(connection(), QStringLiteral("SM_Data_START"),
                               {{QStringLiteral("@START_YYYYMM"), first},
                                {QStringLiteral("@START_YYYYMMDD"), QDateTime(context()->loginDate, QTime(0, 0))},
                                {QStringLiteral("@IsSuccess"), 0}});
    }
    if (!r.isSuccess()) {
        QString text = QStringLiteral("不可知原因导致启用帐套失败，请查明后再来进行启用帐套！");
        // A reason is read only when the procedure actually ran; when the call itself failed, the
        // fixed text stands alone.
        const QString reason = r.called ? r.reason().trimmed() : QString();
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + reason;
        Dialog().ShowWarning(text);
        return;
    }
    Dialog().ShowWarning(QStringLiteral("启用帐套成功，将退出！"));
    // The period the procedure stored is pulled into the session before the window closes.
    rereadPeriod();
    closeWindow();
}

} // namespace sd::period
