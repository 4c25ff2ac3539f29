// Month-end closing (FrmYueJie) and its cancellation (FrmYueJieDel).
#include "PeriodWindows.h"
#include "db/DataSet.h"
#include "forms/WaitBox.h"
#include "services/Global.h"
#include "services/ProcCalls.h"
#include "widgets/DBGrid.h"
#include "widgets/DataSource.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd::period {

using services::Dialog;

namespace {

// A refusal text, followed by the procedure's own reason when it gives one.
QString withReason(const QString &text, const services::ProcResult &r)
{
    // A blank or whitespace-only reason gives the text alone; otherwise "text\nreason".
    const QString reason = r.reason().trimmed();
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

} // namespace

// ---------------------------------------------------------------- month-end closing

TFrmYueJie::TFrmYueJie(forms::Session *context, QWidget *parent)
    : TPeriodWindow(context, QStringLiteral("FrmYueJie"), QStringLiteral("月 末 结 帐"), parent),
      m_bills(std::make_unique<db::DataSet>(context ? context->connection : nullptr))
{
    // The untallied bills of the period, with the state every one of them has.
    m_bills->setObjectName(QStringLiteral("ADOQuery1"));
    // Bills of the period whose FLAGPOST is 0 or NULL; DISTINCT folds repeated CODE/BILLDATE rows
    // of the view into one. The period is bound in loadBills.
    m_bills->setSql(QStringLiteral("Select  DISTINCT CODE,BILLDATE from VIEWBILL  where (yyyymm=:Operator_no_Temp) "
                                   "and ((FLAGPOST = 0) or (FLAGPOST is null))"));
    m_bills->setReadOnly(true);
    m_bills->addCalculatedField(QStringLiteral("STATE"), QMetaType::QString, 10);
    // Every row gets the same state because the query returns only untallied bills.
    m_bills->calcFields = [](db::DataSet &ds) { ds.setValue(QStringLiteral("STATE"), QStringLiteral("未记帐")); };
    // The data source is a Qt child of the window, while the data set is owned through m_bills;
    // the destructor has to detach the two.
    m_source = new widgets::DataSource(m_bills.get(), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("一、操作须知：")));
    layout->addWidget(notice(QStringLiteral("月末结帐是确认本会计期间内所数据准确无误、保证所")));
    layout->addWidget(notice(QStringLiteral("有单据都记帐。否则不能做月末结帐。")));
    // The override reached from here does not load the bills yet, because the window is not
    // visible during construction.
    layout->addWidget(periodLine(QStringLiteral("二、当前会计期间：")));
    layout->addWidget(heading(QStringLiteral("三、当前会计期间未记帐单据如下：")));
    m_grid = new widgets::DBGrid(m_source, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumns({{QStringLiteral("CODE"), QStringLiteral("单据号"), 20},
                        {QStringLiteral("BILLDATE"), QStringLiteral("制单日期"), 10},
                        {QStringLiteral("STATE"), QStringLiteral("单据状态"), 10}});
    m_grid->setReadOnly(true);
    // The grid takes all spare height.
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *run = button(QStringLiteral("BitBtnYueJie"), QStringLiteral("本月结帐"));
    QPushButton *close = button(QStringLiteral("BitBtnClose"), QStringLiteral("关闭"));
    buttons->addWidget(run);
    buttons->addWidget(close);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(run, &QPushButton::clicked, this, &TFrmYueJie::closePeriod);
    connect(close, &QPushButton::clicked, this, &TFormRoot::closeWindow);
    resize(440, 400);
}

TFrmYueJie::~TFrmYueJie()
{
    // m_bills is freed right after this body, while the data source, a Qt child, lives until the
    // base destructor; detaching it first keeps it from pointing at a destroyed data set.
    m_source->setDataSet(nullptr);
}

void TFrmYueJie::formShow()
{
    // The base version is called directly so a window that is already visible does not load the
    // bills twice.
    TPeriodWindow::periodChanged();
    loadBills();
}

void TFrmYueJie::periodChanged()
{
    TPeriodWindow::periodChanged();
    // A hidden window skips the query; formShow loads the bills when it appears.
    if (isVisible())
        loadBills();
}

void TFrmYueJie::loadBills()
{
    try {
        // The set is closed before the new period is bound. When opening throws, the error is
        // shown and the set stays closed, which closePeriod checks.
        m_bills->close();
        m_bills->setParam(QStringLiteral("Operator_no_Temp"), context()->currentPeriod());
        m_bills->open();
    } catch (const std::exception &e) {
        showError(e);
    }
}

void TFrmYueJie::closePeriod()
{
    try {
        if (accountStatus() == 0) {
            Dialog().ShowWarning(QStringLiteral("帐套未启用，不能做月结"));
            return;
        }
    } catch (const std::exception &e) {
        showError(e);
        return;
    }
    // The list is read again, so the refusal names the bills as they are now, not as they
    // were when the window opened.
    loadBills();
    // A closed set means loading failed and the error was already shown, so it returns silently.
    // An open, non-empty set is refused with a notice. Only an open, empty set goes on to the
    // closing.
    if (!m_bills->isOpen() || !m_bills->isEmpty()) {
        if (m_bills->isOpen())
            Dialog().ShowInfo(QStringLiteral("本会计期间还有未记帐的单据，现在不能结帐"));
        return;
    }
    services::ProcResult r;
    {
        forms::WaitGuard wait(QStringLiteral("正在进行数据结转工作，请稍候......"), this);
        // SM_DataToNext moves the data of the current period on. On success rereadPeriod brings
        // the next period into the session.
        r = services::CallProc(connection(), QStringLiteral("SM_DataToNext"),
                               {{QStringLiteral("@Current_YYYYMM"), context()->currentPeriod()},
                                {QStringLiteral("@IsSuccess"), 0}});
    }
    // Two failure texts: one when the call could not be made, and one with the "000" marker and
    // the procedure's reason when it ran and refused.
    if (!r.called) {
        Dialog().ShowWarning(QStringLiteral("不可知原因导致结转失败，请查明后再来进行结转数据！"));
        return;
    }
    if (!r.isSuccess()) {
        Dialog().ShowWarning(withReason(QStringLiteral("不可知原因导致结转失败000，请查明后再来进行结转数据！"), r));
        return;
    }
    Dialog().ShowWarning(QStringLiteral("结转数据完毕，将退出！"));
    rereadPeriod();
    closeWindow();
}

// ---------------------------------------------------------------- cancelling the closing

TFrmYueJieDel::TFrmYueJieDel(forms::Session *context, QWidget *parent)
    : TPeriodWindow(context, QStringLiteral("FrmYueJieDel"), QStringLiteral("取 消 月 末 结 帐"), parent)
{
    // Unlike the closing window, there is no account-status or bill check here; the procedure
    // alone decides.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("一、操作须知：")));
    layout->addWidget(notice(QStringLiteral("取消月末结帐是确认上一个会计期间内数据有误，才做取消结帐")));
    layout->addWidget(periodLine(QStringLiteral("二、当前会计期间：")));
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *run = button(QStringLiteral("BitBtnYueJieDel"), QStringLiteral("取消结帐"));
    QPushButton *close = button(QStringLiteral("BitBtnClose"), QStringLiteral("关闭"));
    buttons->addWidget(run);
    buttons->addWidget(close);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(run, &QPushButton::clicked, this, &TFrmYueJieDel::cancelClosing);
    connect(close, &QPushButton::clicked, this, &TFormRoot::closeWindow);
    resize(440, 190);
}

void TFrmYueJieDel::formShow()
{
    periodChanged();
}

void TFrmYueJieDel::cancelClosing()
{
    // The cancellation runs at the first click, without a confirmation.
    services::ProcResult r;
    {
        forms::WaitGuard wait(QStringLiteral("正在进行取消结帐数据，请稍候......"), this);
        // @IsSuccess is sent as the string "0" here, where the closing sends the integer 0.
        // @RETURNSTRING is sent as an empty string.
        r = services::CallProc(connection(), QStringLiteral("SM_DataToNextDel"),
                               {{QStringLiteral("@Current_YYYYMM"), context()->currentPeriod()},
                                {QStringLiteral("@RETURNSTRING"), QString()},
                                {QStringLiteral("@IsSuccess"), QStringLiteral("0")}});
    }
    if (!r.called) {
        Dialog().ShowWarning(QStringLiteral("不可知原因导致取消结转失败，请查明后再来进行取消结转数据！"));
        return;
    }
    if (!r.isSuccess()) {
        // The procedure says why; a refusal without a reason still gets a message.
        const QString reason = r.reason().trimmed();
        // The procedure's reason replaces the fixed text rather than being appended to it.
        Dialog().ShowWarning(reason.isEmpty() ? QStringLiteral("不可知原因导致取消结转失败，请查明后再来进行取消结转数据！") : reason);
        return;
    }
    Dialog().ShowWarning(QStringLiteral("取消结转数据完毕，将退出！"));
    rereadPeriod();
    closeWindow();
}

} // namespace sd::period
