// Cost recalculation of the open period (FrmSTORE_Calculate_Aprice).
#include "PeriodWindows.h"
#include "forms/WaitBox.h"
#include "services/Global.h"
#include "services/ProcCalls.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd::period {

using services::Dialog;

TFrmSTORE_Calculate_Aprice::TFrmSTORE_Calculate_Aprice(forms::Session *context, QWidget *parent)
    : TPeriodWindow(context, QStringLiteral("FrmSTORE_Calculate_Aprice"), QStringLiteral("重算本期成本"), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("一、操作须知：")));
    // Plain char literals, so each line is converted from UTF-8. The six lines form three numbered
    // notes, each split over two labels.
    for (const char *line : {"1、重算本期成本是重新回填销售出库单、领料单、报损", "单、其它出库单、盘点单、调拨单的成本价。",
                             "2、在本会计期间月结前一定执行“重算本期成本”功能", "模块，以保证本期所有单据的成本价准确。",
                             "3、重算本期成本可能要花上几分钟到几十分钟的时间，", "具体的时间要视本期业务量的大小。你确认需要重新计算吗？"})
        layout->addWidget(notice(QString::fromUtf8(line)));
    layout->addWidget(periodLine(QStringLiteral("二、当前会计期间：")));
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *run = button(QStringLiteral("BitBtnCalculate"), QStringLiteral("执行重算"));
    QPushButton *close = button(QStringLiteral("BitBtnClose"), QStringLiteral("关闭"));
    buttons->addWidget(run);
    buttons->addWidget(close);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(run, &QPushButton::clicked, this, &TFrmSTORE_Calculate_Aprice::recalculate);
    connect(close, &QPushButton::clicked, this, &TFormRoot::closeWindow);
    resize(460, 280);
}

void TFrmSTORE_Calculate_Aprice::formShow()
{
    // Refreshes the period label each time the window is shown.
    periodChanged();
}

void TFrmSTORE_Calculate_Aprice::recalculate()
{
    // accountStatus may throw on a database error; the error is shown and nothing is recalculated.
    try {
        if (accountStatus() == 0) {
            Dialog().ShowWarning(QStringLiteral("帐套未启用，不能做重算本期成本"));
            return;
        }
    } catch (const std::exception &e) {
        showError(e);
        return;
    }
    services::ProcResult r;
    {
        forms::WaitGuard wait(QStringLiteral("正在进行重算本期成本工作，请稍候......"), this);
        // The procedure runs for the session's current period, the one shown in the period label.
        r = services::CallProc(connection(), QStringLiteral("STORE_Calculate_Aprice"),
                               {{QStringLiteral("@Curr_YYYYMM"), context()->currentPeriod()}});
    }
    // The procedure could not be run at all, so there is no reason to add.
    if (!r.called) {
        Dialog().ShowWarning(QStringLiteral("不可知原因导致重算本期成本失败，请查明后再来进行重算本期成本！"));
        return;
    }
    // Here success means a flag of 2, not the isSuccess() test the other period windows use.
    if (r.flag() != 2) {
        QString text = QStringLiteral("不可知原因导致重算本期成本失败000，请查明后再来进行重算本期成本！");
        const QString reason = r.reason().trimmed();
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + reason;
        Dialog().ShowWarning(text);
        return;
    }
    // The session is marked only after a successful run. A failed or refused recalculation leaves
    // it unchanged.
    context()->costsRecalculated = true;
    Dialog().ShowWarning(QStringLiteral("重算本期成本完毕，将退出！"));
    rereadPeriod();
    closeWindow();
}

} // namespace sd::period
