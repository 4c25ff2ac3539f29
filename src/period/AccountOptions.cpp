// The account options (FORMQLTSET): company details, bill-number format, lines per printed
// bill, per-store costing (shown only), the closing-day rule and two switches.
#include "PeriodWindows.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "forms/Lookups.h"
#include "services/Global.h"
#include "widgets/DBEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/DataSource.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sd::period {

using services::Dialog;

namespace {

// Puts two radio buttons in a titled box: side by side when twoColumns is true, one above the
// other otherwise. The QButtonGroup, owned by the box, makes the two buttons exclusive.
QGroupBox *radioGroup(QWidget *parent, const QString &name, const QString &title, QRadioButton *a, QRadioButton *b,
                      bool twoColumns)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(name);
    auto *grid = new QGridLayout(box);
    grid->addWidget(a, 0, 0);
    grid->addWidget(b, twoColumns ? 0 : 1, twoColumns ? 1 : 0);
    auto *group = new QButtonGroup(box);
    group->addButton(a);
    group->addButton(b);
    return box;
}

// The button is made without a parent; it is reparented when a layout places it into a widget.
QRadioButton *radio(const QString &name, const QString &text)
{
    auto *r = new QRadioButton(text);
    r->setObjectName(name);
    return r;
}

// The object name is "DBEdit" followed by the field, for example "DBEditBANK" for the BANK field.
widgets::DBEdit *edit(widgets::DataSource *source, const QString &field, QWidget *parent)
{
    auto *e = new widgets::DBEdit(source, field, parent);
    e->setObjectName(QStringLiteral("DBEdit") + field);
    return e;
}

} // namespace

// The data sets are owned by unique_ptr members rather than by the window. Both use the session's
// connection, or none when there is no session.
TFORMQLTSET::TFORMQLTSET(forms::Session *context, QWidget *parent)
    : TPeriodWindow(context, QStringLiteral("FORMQLTSET"), QStringLiteral("帐套选项设置"), parent),
      m_info(std::make_unique<db::DataSet>(context ? context->connection : nullptr)),
      m_names(std::make_unique<db::DataSet>(context ? context->connection : nullptr))
{
    // The one ACCINFO row. Its key is read with it, so that a post finds the row again.
    m_info->setObjectName(QStringLiteral("ADOQuery1"));
    m_info->setSql(QStringLiteral("Select  GUID,status,DANWEINAME,NEGCLOSEOFF,YYYYMMFSDATE,YYYYMMFS,STOREHSFS,PRINTCOUNT,"
                                  "ADDRESSPHONE,bank,startdate,JISUANAPRICE from ACCINFO  where GUID = '0001' "));
    m_info->setUpdateTable(QStringLiteral("ACCINFO"));
    m_info->setKeyFields({QStringLiteral("GUID")});
    m_info->addCalculatedField(QStringLiteral("STATUSNAME"), QMetaType::QString, 10);
    // STATUSNAME is "已启用" for any nonzero STATUS and "未启用" for zero or null.
    m_info->calcFields = [](db::DataSet &ds) {
        ds.setValue(QStringLiteral("STATUSNAME"),
                    ds.value(QStringLiteral("STATUS")).toInt() != 0 ? QStringLiteral("已启用") : QStringLiteral("未启用"));
    };
    m_infoSource = new widgets::DataSource(m_info.get(), this);

    // The bill types with an example number in the chosen format.
    m_names->setObjectName(QStringLiteral("ADOQuery2"));
    m_names->setSql(QStringLiteral("select *  from billname  where billtypeid > 0 "));
    m_names->setReadOnly(true);
    m_names->addCalculatedField(QStringLiteral("FENGE"), QMetaType::QString, 6);
    m_names->addCalculatedField(QStringLiteral("起始编号"), QMetaType::QString, 8);
    m_names->addCalculatedField(QStringLiteral("CODEFS"), QMetaType::QString, 8);
    m_names->addCalculatedField(QStringLiteral("LIZI"), QMetaType::QString, 30);
    // The examples depend on which format button is checked at the moment the rows are calculated,
    // so the list is reopened to show a change. For a bill whose BILLFLAG is "A", year-month gives
    // "A-2004-07-0001" and year-month-day gives "A-2004-07-01-0001". The lambda reads m_yearMonth,
    // which is created further down; the rows are first calculated when formShow opens the list.
    m_names->calcFields = [this](db::DataSet &ds) {
        const bool yearMonth = m_yearMonth->isChecked();
        const QString flag = ds.text(QStringLiteral("BILLFLAG")).trimmed();
        ds.setValue(QStringLiteral("FENGE"), QStringLiteral("   -"));
        ds.setValue(QStringLiteral("起始编号"), QStringLiteral("0001"));
        ds.setValue(QStringLiteral("CODEFS"), yearMonth ? QStringLiteral("年月") : QStringLiteral("年月日"));
        ds.setValue(QStringLiteral("LIZI"), flag + (yearMonth ? QStringLiteral("-2004-07-0001") : QStringLiteral("-2004-07-01-0001")));
    };
    m_namesSource = new widgets::DataSource(m_names.get(), this);

    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_pages, 1);

    // 企业信息
    auto *company = new QWidget;
    company->setObjectName(QStringLiteral("TabSheet1"));
    auto *form = new QFormLayout(company);
    form->addRow(QStringLiteral("企业名称："), edit(m_infoSource, QStringLiteral("DANWEINAME"), company));
    form->addRow(QStringLiteral("地址电话："), edit(m_infoSource, QStringLiteral("ADDRESSPHONE"), company));
    form->addRow(QStringLiteral("开户银行："), edit(m_infoSource, QStringLiteral("BANK"), company));
    m_status = new QLabel(company);
    m_status->setObjectName(QStringLiteral("LabelSTATUSNAME"));
    QFont sf = m_status->font();
    sf.setBold(true);
    m_status->setFont(sf);
    m_status->setStyleSheet(QStringLiteral("color: blue;"));
    form->addRow(QStringLiteral("帐套状态："), m_status);
    widgets::DBEdit *start = edit(m_infoSource, QStringLiteral("STARTDATE"), company);
    // The start date is display only: it never takes input or focus.
    start->setAlwaysReadOnly(true);
    start->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("帐套启用时间："), start);
    m_pages->addTab(company, QStringLiteral("企业信息"));

    // 单据编号
    auto *numbers = new QWidget;
    numbers->setObjectName(QStringLiteral("TabSheet2"));
    auto *nl = new QVBoxLayout(numbers);
    auto *grid = new widgets::DBGrid(m_namesSource, numbers);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setColumns({{QStringLiteral("NAME"), QStringLiteral("单据类型"), 12},
                      {QStringLiteral("BILLFLAG"), QStringLiteral("单据代号"), 8},
                      {QStringLiteral("CODEFS"), QStringLiteral("编码方式"), 8},
                      {QStringLiteral("FENGE"), QStringLiteral("分隔符"), 6},
                      {QStringLiteral("起始编号"), QStringLiteral("起始编号"), 8},
                      {QStringLiteral("LIZI"), QStringLiteral("例子"), 20}});
    // Read-only: the format is chosen with the radio buttons below, not in the grid.
    grid->setReadOnly(true);
    nl->addWidget(grid, 1);
    m_yearMonth = radio(QStringLiteral("RadioButtonYYYYMM"), QStringLiteral("年月"));
    m_yearMonthDay = radio(QStringLiteral("RadioButtonYYYYMMDD"), QStringLiteral("年月日"));
    nl->addWidget(radioGroup(numbers, QStringLiteral("RadioGroupBILLNOFLAG"), QStringLiteral("编码方式："), m_yearMonth,
                             m_yearMonthDay, true));
    m_pages->addTab(numbers, QStringLiteral("单据编号"));

    // 其他选项
    auto *other = new QWidget;
    other->setObjectName(QStringLiteral("TabSheet3"));
    auto *ol = new QVBoxLayout(other);
    auto *lines = new QFormLayout;
    lines->addRow(QStringLiteral("单据打印行数："), edit(m_infoSource, QStringLiteral("PRINTCOUNT"), other));
    ol->addLayout(lines);
    m_perStore = radio(QStringLiteral("RadioButtonSTOREHSFS1"), QStringLiteral("使用分仓核算"));
    m_allStores = radio(QStringLiteral("RadioButtonSTOREHSFS0"), QStringLiteral("不使用分仓核算"));
    QGroupBox *costing = radioGroup(other, QStringLiteral("RadioGroupSTOREHSFS"), QStringLiteral("成本核算："), m_perStore,
                                    m_allStores, true);
    // Fixed when the account set was made: the stored costs depend on it.
    costing->setEnabled(false);
    ol->addWidget(costing);
    m_wholeMonth = radio(QStringLiteral("RadioButtonYYYYMMFS1"), QStringLiteral("整月结帐"));
    m_fixedDay = radio(QStringLiteral("RadioButtonYYYYMMFS0"), QStringLiteral("指定每月"));
    m_closingDay = new QSpinBox;
    m_closingDay->setObjectName(QStringLiteral("SpinEditYYYYMMFSDATE"));
    // The spin box allows days 1 to 31. Its value goes into YYYYMMFSDATE while the row is in edit.
    m_closingDay->setRange(1, 31);
    m_closingDay->setSingleStep(1);
    auto *closing = new QGroupBox(QStringLiteral("选择结帐日：（包含本日）"), other);
    closing->setObjectName(QStringLiteral("RadioGroupYYYYMMFS"));
    auto *cl = new QGridLayout(closing);
    cl->addWidget(m_wholeMonth, 0, 0, 1, 3);
    auto *dayRow = new QHBoxLayout;
    dayRow->addWidget(m_fixedDay);
    dayRow->addWidget(m_closingDay);
    dayRow->addWidget(new QLabel(QStringLiteral("为结帐日"), closing));
    dayRow->addStretch(1);
    cl->addLayout(dayRow, 1, 0, 1, 3);
    // The two closing-day buttons sit in different layouts, so they need a group of their own to
    // stay exclusive.
    auto *closingGroup = new QButtonGroup(closing);
    closingGroup->addButton(m_wholeMonth);
    closingGroup->addButton(m_fixedDay);
    ol->addWidget(closing);
    m_negative = new QCheckBox(QStringLiteral("是否允许负库存时继续出库"), other);
    m_negative->setObjectName(QStringLiteral("DBCheckBoxNEGCLOSEOFF"));
    m_remind = new QCheckBox(QStringLiteral("退出系统前提醒重算本期成本"), other);
    m_remind->setObjectName(QStringLiteral("DBCheckBoxJISUANAPRICE"));
    ol->addWidget(m_negative);
    ol->addWidget(m_remind);
    ol->addStretch(1);
    m_pages->addTab(other, QStringLiteral("其他选项"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *ok = button(QStringLiteral("BitBtnOK"), QStringLiteral("确定"));
    QPushButton *close = button(QStringLiteral("BitBtnClose"), QStringLiteral("关闭"));
    buttons->addWidget(ok);
    buttons->addWidget(close);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // The examples follow the chosen format; the day spin box follows the closing-day rule.
    connect(m_yearMonth, &QRadioButton::toggled, this, [this] {
        if (!m_loading)
            openBillNames();
    });
    // In the same way, m_wholeMonth covers both closing-day buttons. This handler runs even while
    // loading.
    connect(m_wholeMonth, &QRadioButton::toggled, this, [this] { applyClosingDayRule(); });
    // The value is written only while the row is in edit and not being loaded, so the values read
    // in loadOptionControls are not written back.
    connect(m_closingDay, &QSpinBox::valueChanged, this, [this](int day) {
        if (!m_loading && m_info->isEditing())
            m_info->setValue(QStringLiteral("YYYYMMFSDATE"), day);
    });
    // Each check box writes 1 when checked and 0 when not into its field, under the same
    // conditions as the spin box.
    auto bindCheck = [this](QCheckBox *box, const QString &field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (!m_loading && m_info->isEditing())
                m_info->setValue(field, on ? 1 : 0);
        });
    };
    bindCheck(m_negative, QStringLiteral("NEGCLOSEOFF"));
    bindCheck(m_remind, QStringLiteral("JISUANAPRICE"));
    // The status label follows the row whenever its data changes, and is blank when the row is
    // closed.
    connect(m_infoSource, &widgets::DataSource::dataChanged, this, [this] {
        m_status->setText(m_info->isOpen() ? m_info->text(QStringLiteral("STATUSNAME")) : QString());
    });
    connect(ok, &QPushButton::clicked, this, [this] { save(); });
    connect(close, &QPushButton::clicked, this, &TFormRoot::closeWindow);
    resize(640, 420);
}

// Members are destroyed after this body runs and before the base destructor deletes the child data
// sources. The sources are therefore detached first from the data sets that are about to be freed.
TFORMQLTSET::~TFORMQLTSET()
{
    m_infoSource->setDataSet(nullptr);
    m_namesSource->setDataSet(nullptr);
}

void TFORMQLTSET::formShow()
{
    try {
        m_info->open();
        // Without the ACCINFO row, the controls stay unset and the examples are never opened.
        if (m_info->isEmpty())
            return;
        // The row goes into edit at once, so the spin box and check boxes can write into it.
        m_info->edit();
        // The number format comes from the session's lookups, or straight from accoptions when
        // there are none. A value of "1" selects year-month; anything else selects year-month-day.
        QString flag = context() && context()->lookups
                           ? context()->lookups->GetBillNoFlag()
                           : connection()->scalar(QStringLiteral("select optionvalue from accoptions where optionname = 'BILLNOFLAG'")).toString();
        m_loading = true;
        (flag.trimmed() == QLatin1String("1") ? m_yearMonth : m_yearMonthDay)->setChecked(true);
        m_loading = false;
        openBillNames();
        loadOptionControls();
    } catch (const std::exception &e) {
        // Reset here as well, so that a failure between the two assignments does not leave the
        // handlers switched off.
        m_loading = false;
        showError(e);
    }
}

void TFORMQLTSET::loadOptionControls()
{
    // While m_loading is set, setting the controls writes nothing back into the row.
    m_loading = true;
    (m_info->value(QStringLiteral("STOREHSFS")).toInt() == 1 ? m_perStore : m_allStores)->setChecked(true);
    (m_info->value(QStringLiteral("YYYYMMFS")).toInt() == 1 ? m_wholeMonth : m_fixedDay)->setChecked(true);
    const QVariant day = m_info->value(QStringLiteral("YYYYMMFSDATE"));
    // A null closing day shows as 25.
    m_closingDay->setValue(day.isNull() ? 25 : day.toInt());
    m_negative->setChecked(m_info->value(QStringLiteral("NEGCLOSEOFF")).toInt() != 0);
    m_remind->setChecked(m_info->value(QStringLiteral("JISUANAPRICE")).toInt() != 0);
    m_status->setText(m_info->text(QStringLiteral("STATUSNAME")));
    m_loading = false;
    // Called directly because setChecked on a button that is already checked emits no toggled
    // signal.
    applyClosingDayRule();
}

void TFORMQLTSET::openBillNames()
{
    try {
        m_names->close();
        m_names->open();
    } catch (const std::exception &e) {
        showError(e);
    }
}

void TFORMQLTSET::applyClosingDayRule()
{
    m_closingDay->setEnabled(m_fixedDay->isChecked());
}

bool TFORMQLTSET::save()
{
    if (!m_info->isOpen() || m_info->isEmpty())
        return false;
    db::Connection *c = connection();
    try {
        // Edit is entered again when the row is no longer in edit, and the row is then posted.
        if (!m_info->isEditing())
            m_info->edit();
        m_info->post();
    } catch (const std::exception &e) {
        showError(e);
        return false;
    }
    // The radio choices are not fields of the row, so three direct updates write them after the
    // post. If one of the updates fails, the posted row is not undone, and the window stays open.
    try {
        // BILLNOFLAG "1" means year-month, the same value that formShow reads back.
        c->execute(QStringLiteral("update accoptions  set  optionvalue = :V where optionname ='BILLNOFLAG'"),
                   {{QStringLiteral("V"), m_yearMonth->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}});
        // The costing group is disabled, so this writes the choice exactly as it was loaded.
        c->execute(QStringLiteral("update ACCINFO  set  STOREHSFS = :V where GUID = '0001'"),
                   {{QStringLiteral("V"), m_perStore->isChecked() ? 1 : 0}});
        c->execute(QStringLiteral("update ACCINFO  set  YYYYMMFS = :V where GUID = '0001'"),
                   {{QStringLiteral("V"), m_wholeMonth->isChecked() ? 1 : 0}});
    } catch (const std::exception &e) {
        showError(e);
        return false;
    }
    // Shown only on success, before the window closes.
    Dialog().ShowWarning(QStringLiteral("重新启动软件后帐套参数生效"));
    closeWindow();
    return true;
}

void TFORMQLTSET::closeEvent(QCloseEvent *event)
{
    // "关闭" leaves the row unsaved: what was typed is dropped.
    if (m_info->isEditing())
        m_info->cancel();
    TPeriodWindow::closeEvent(event);
}

} // namespace sd::period
