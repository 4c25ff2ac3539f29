/*
 * A login wizard built as one dialog over a stack of seven pages: server, account-set list, login,
 * new set, creation options, import question and import source. start() loads the link settings
 * and shows the server page. serverConfirm opens the catalogue on m_cntRemote and lists the sets.
 * selectAccount then reopens that same connection on the chosen set, lends it to the security
 * object and loads its users for loginConfirm. Creating, importing and deleting sets work through
 * a second connection, m_cntRemoteDel, opened by adminItems, and most of them end by calling
 * serverConfirm again to relist the catalogue.
 */
#include "FrmLogin.h"
#include <QApplication>
#include "AccountServer.h"
#include "FrmServerName.h"
#include "services/Help.h"
#include "LinkSettings.h"
#include "forms/WaitBox.h"
#include "security/VeltroSecurity.h"
#include "services/Global.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sd::connect {

using forms::WaitCursor;
using forms::WaitGuard;
using services::Dialog;

// ------------------------------------------------------------------------------------------

QString lastLoginUser()
{
    // The value lives in per-user settings under "ERP"/"Security". A key that was never written
    // reads back as an empty string.
    QSettings s(QSettings::UserScope, QStringLiteral("ERP"), QStringLiteral("Security"));
    return s.value(QStringLiteral("LastLoginUser/UserID")).toString();
}

void setLastLoginUser(const QString &code)
{
    QSettings s(QSettings::UserScope, QStringLiteral("ERP"), QStringLiteral("Security"));
    s.setValue(QStringLiteral("LastLoginUser/UserID"), code);
}

// The checks run in a fixed order and the first failure's message is returned: the code rules,
// then the name, then duplicates. The duplicate test compares the trimmed code case-sensitively,
// so with listed {"A01"} the code " A01 " is refused, while "a01" passes this check.
QString checkNewAccountSet(const QString &code, const QString &name, const QStringList &listed)
{
    const QString reason = checkAccountCode(code);
    if (!reason.isEmpty())
        return reason;
    if (name.trimmed().isEmpty())
        return QStringLiteral("帐套名称不能为空");
    if (listed.contains(code.trimmed()))
        return QStringLiteral("帐套编码已经存在，请重新输入帐套编码");
    return {};
}

// ------------------------------------------------------------------------------------------

namespace {

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QWidget *page(const QString &name)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    return w;
}

// The leading stretch pushes every button to the right edge, in the order given.
QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

// Both the set list and the import-source list use this grid. It is read-only with single-row
// selection, so currentRow names exactly one set.
QTableWidget *catalogueGrid(const QString &name, QWidget *parent)
{
    auto *g = new QTableWidget(0, 2, parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels({QStringLiteral("帐套代码"), QStringLiteral("公司名称")});
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setDefaultSectionSize(22);
    // Column widths scale with the font: a '0' 7 px wide gives 16*7+8 = 120 px for the code and
    // 35*7+8 = 253 px for the name.
    const int ch = g->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    g->setColumnWidth(0, 16 * ch + 8);
    g->setColumnWidth(1, 35 * ch + 8);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace

// Both datasets are bound to m_cntRemote, so the catalogue query and the users query follow
// whichever database that connection is opened on. m_cntRemoteDel is kept apart for administrative
// work.
TFrmLogin::TFrmLogin(security::TVeltroADOSecurity *security, QWidget *parent)
    : QDialog(parent), m_security(security), m_cntRemote(std::make_unique<db::Connection>()),
      m_cntRemoteDel(std::make_unique<db::Connection>())
{
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("欢迎使用恒川系列软件"));
    m_qryZT = std::make_unique<db::DataSet>(m_cntRemote.get());
    m_qryZT->setObjectName(QStringLiteral("ADOQryZT"));
    m_users = std::make_unique<db::DataSet>(m_cntRemote.get());
    m_users->setObjectName(QStringLiteral("ADOUsers"));
    buildUi();
}

// The datasets close before their connection. The security object gets its earlier connection back
// only while it still points at m_cntRemote, so a connection assigned to it elsewhere is left
// alone.
TFrmLogin::~TFrmLogin()
{
    m_users->close();
    m_qryZT->close();
    m_settings.reset();
    m_cntRemote->close();
    m_cntRemoteDel->close();
    if (m_connectionBorrowed && m_security && m_security->DatabaseConnection == m_cntRemote.get())
        m_security->DatabaseConnection = m_previousConnection;
}

void TFrmLogin::buildUi()
{
    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("BannerQLT6400HV"));
    m_banner->setText(QStringLiteral("恒川库衡星6400货位版"));
    m_banner->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_banner->setMinimumHeight(56);
    m_banner->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-size: 18pt; font-weight: bold; padding-left: 18px;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0b3d91, stop:1 #4f8fd8); }"));
    // The banner stays hidden until start() decides whether it applies.
    m_banner->hide();

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    // Server page.
    m_server = page(QStringLiteral("TabSheet3"));
    {
        m_editServer = new QLineEdit(m_server);
        m_editServer->setObjectName(QStringLiteral("EditServer"));
        m_editServer->setReadOnly(true);
        auto *form = new QHBoxLayout;
        form->addWidget(new QLabel(QStringLiteral("服务器名称："), m_server));
        form->addWidget(m_editServer, 1);
        auto *ok = button(QStringLiteral("确认"), QStringLiteral("BtnServerOK"), m_server);
        // m_defaults records each page's default button, which showPage activates.
        m_defaults.insert(m_server, ok);
        auto *set = button(QStringLiteral("设置"), QStringLiteral("BtnServerSet"), m_server);
        auto *cancel = button(QStringLiteral("取消"), QStringLiteral("BtnServerCancel"), m_server);
        auto *help = button(QStringLiteral("帮助"), QStringLiteral("BtnServerHelp"), m_server);
        auto *v = new QVBoxLayout(m_server);
        v->addStretch();
        v->addLayout(form);
        v->addStretch();
        v->addLayout(buttonRow({ok, set, cancel, help}));
        connect(ok, &QPushButton::clicked, this, &TFrmLogin::serverConfirm);
        connect(set, &QPushButton::clicked, this, &TFrmLogin::serverSettings);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Without a security object, the help file is named after the product code.
        connect(help, &QPushButton::clicked, this, [this] {
            services::openHelp((m_security ? m_security->ProgName : productCode()) + QStringLiteral(".chm"));
        });
    }

    // Account-set list.
    m_list = page(QStringLiteral("TabSheet1"));
    {
        m_grid = catalogueGrid(QStringLiteral("DBGrid1"), m_list);
        m_btnSelect = button(QStringLiteral("选择帐套"), QStringLiteral("BtnSelect"), m_list);
        m_defaults.insert(m_list, m_btnSelect);
        auto *create = button(QStringLiteral("创建帐套"), QStringLiteral("BtnCreate"), m_list);
        m_btnDelete = button(QStringLiteral("删除帐套"), QStringLiteral("BtnDelete"), m_list);
        auto *quit = button(QStringLiteral("退出系统"), QStringLiteral("BtnQuit"), m_list);
        auto *v = new QVBoxLayout(m_list);
        v->addWidget(m_grid, 1);
        v->addLayout(buttonRow({m_btnSelect, create, m_btnDelete, quit}));
        connect(m_btnSelect, &QPushButton::clicked, this, &TFrmLogin::selectAccount);
        // A double click counts only while "选择帐套" is enabled, that is, while the catalogue is open
        // and not empty.
        connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
            if (m_btnSelect->isEnabled())
                selectAccount();
        });
        connect(create, &QPushButton::clicked, this, &TFrmLogin::newAccountSet);
        connect(m_btnDelete, &QPushButton::clicked, this, &TFrmLogin::deleteAccountSet);
        connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    }

    // Login page.
    m_login = page(QStringLiteral("TabSheet2"));
    {
        m_userBox = new QComboBox(m_login);
        m_userBox->setObjectName(QStringLiteral("edtUserId"));
        m_userBox->setEditable(true);
        // The user box is editable, but typed IDs are never added to its list; the list holds only
        // the rows of the Users table.
        m_userBox->setInsertPolicy(QComboBox::NoInsert);
        // A table view is used as the popup so the list can show the two columns, code and name,
        // with headers.
        auto *view = new QTableView(m_userBox);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->horizontalHeader()->setVisible(true);
        view->verticalHeader()->setVisible(false);
        view->horizontalHeader()->setStretchLastSection(true);
        m_userBox->setView(view);
        m_userBox->setModel(new QStandardItemModel(0, 2, m_userBox));
        m_password = new QLineEdit(m_login);
        m_password->setObjectName(QStringLiteral("edtPassWord"));
        m_password->setEchoMode(QLineEdit::Password);
        m_date = new QDateEdit(m_login);
        m_date->setObjectName(QStringLiteral("wwDBDateTimePicker1"));
        m_date->setCalendarPopup(true);
        m_date->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
        m_date->setDateRange(QDate(2003, 7, 1), QDate(2050, 7, 1));
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("用    户"), m_userBox);
        form->addRow(QStringLiteral("密    码"), m_password);
        form->addRow(QStringLiteral("请选择今天日期"), m_date);
        auto *ok = button(QStringLiteral("确认"), QStringLiteral("BtnLoginOK"), m_login);
        m_defaults.insert(m_login, ok);
        auto *cancel = button(QStringLiteral("取消"), QStringLiteral("BtnLoginCancel"), m_login);
        auto *help = button(QStringLiteral("帮助"), QStringLiteral("BtnLoginHelp"), m_login);
        auto *v = new QVBoxLayout(m_login);
        v->addStretch();
        v->addLayout(form);
        v->addStretch();
        v->addLayout(buttonRow({ok, cancel, help}));
        connect(ok, &QPushButton::clicked, this, &TFrmLogin::loginConfirm);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // The one help opener: the page, or one clear message when it cannot be shown.
        connect(help, &QPushButton::clicked, this, [this] {
            services::openHelp((m_security ? m_security->ProgName : productCode()) + QStringLiteral(".chm"));
        });
    }

    // New account set.
    m_newSet = page(QStringLiteral("TabSheet4"));
    {
        m_code = new QLineEdit(m_newSet);
        m_code->setObjectName(QStringLiteral("EditCode"));
        m_name = new QLineEdit(m_newSet);
        m_name->setObjectName(QStringLiteral("EditName"));
        m_demo = new QCheckBox(QStringLiteral("演示帐套"), m_newSet);
        m_demo->setObjectName(QStringLiteral("CheckBox1"));
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("帐套编码"), m_code);
        form->addRow(QStringLiteral("公司名称"), m_name);
        form->addRow(QString(), m_demo);
        auto *back = button(QStringLiteral("〈 上一步"), QStringLiteral("BtnNewBack"), m_newSet);
        auto *next = button(QStringLiteral("下一步 >"), QStringLiteral("BNext00"), m_newSet);
        m_defaults.insert(m_newSet, next);
        auto *cancel = button(QStringLiteral("取消"), QStringLiteral("BtnNewCancel"), m_newSet);
        auto *v = new QVBoxLayout(m_newSet);
        v->addWidget(new QLabel(QStringLiteral("请输入新建帐套的基本信息："), m_newSet));
        v->addLayout(form);
        v->addStretch();
        v->addLayout(buttonRow({back, next, cancel}));
        connect(back, &QPushButton::clicked, this, &TFrmLogin::newSetBack);
        connect(next, &QPushButton::clicked, this, &TFrmLogin::newSetNext);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(m_demo, &QCheckBox::toggled, this, &TFrmLogin::demoToggled);
    }

    // Creation options.
    m_options = page(QStringLiteral("TabSheet7"));
    {
        m_address = new QLineEdit(m_options);
        m_address->setObjectName(QStringLiteral("EditADDRESSPHONE"));
        m_bank = new QLineEdit(m_options);
        m_bank->setObjectName(QStringLiteral("EditBANK"));
        auto *group = new QGroupBox(QStringLiteral("仓库货品核算方式："), m_options);
        group->setObjectName(QStringLiteral("RadioGroup2"));
        m_perStore = new QRadioButton(QStringLiteral("使用分仓核算"), group);
        m_perStore->setChecked(true);
        m_oneCost = new QRadioButton(QStringLiteral("不使用分仓核算"), group);
        auto *gl = new QHBoxLayout(group);
        gl->addWidget(m_perStore);
        gl->addWidget(m_oneCost);
        m_negative = new QCheckBox(QStringLiteral("是否允许负库存时继续出库"), m_options);
        m_negative->setObjectName(QStringLiteral("wwCheckBox1"));
        m_negative->setChecked(true);
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("地址电话："), m_address);
        form->addRow(QStringLiteral("开户银行："), m_bank);
        auto *back = button(QStringLiteral("〈 上一步"), QStringLiteral("BtnOptionsBack"), m_options);
        auto *next = button(QStringLiteral("下一步 >"), QStringLiteral("BNext"), m_options);
        m_defaults.insert(m_options, next);
        auto *cancel = button(QStringLiteral("取消"), QStringLiteral("BtnOptionsCancel"), m_options);
        auto *v = new QVBoxLayout(m_options);
        v->addWidget(new QLabel(QStringLiteral("创建帐套选项"), m_options));
        v->addLayout(form);
        v->addWidget(group);
        v->addWidget(m_negative);
        v->addStretch();
        v->addLayout(buttonRow({back, next, cancel}));
        connect(back, &QPushButton::clicked, this, [this] { showPage(m_newSet); });
        connect(next, &QPushButton::clicked, this, &TFrmLogin::optionsNext);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }

    // Import question.
    m_importAsk = page(QStringLiteral("TabSheet5"));
    {
        auto *back = button(QStringLiteral("〈 上一步"), QStringLiteral("BtnAskBack"), m_importAsk);
        auto *next = button(QStringLiteral("下一步 >"), QStringLiteral("BtnAskNext"), m_importAsk);
        auto *finish = button(QStringLiteral("完成"), QStringLiteral("BtnAskFinish"), m_importAsk);
        m_defaults.insert(m_importAsk, finish);
        auto *v = new QVBoxLayout(m_importAsk);
        v->addStretch();
        v->addWidget(new QLabel(QStringLiteral("如果需要从其他帐套导入基础资料，"), m_importAsk));
        v->addWidget(new QLabel(QStringLiteral("请选择“下一步”，否则选择“完成”！"), m_importAsk));
        v->addStretch();
        v->addLayout(buttonRow({back, next, finish}));
        connect(next, &QPushButton::clicked, this, &TFrmLogin::importNext);
        connect(finish, &QPushButton::clicked, this, &TFrmLogin::importFinish);
    }

    // Import source.
    m_importSource = page(QStringLiteral("TabSheet6"));
    {
        m_importGrid = catalogueGrid(QStringLiteral("DBGrid2"), m_importSource);
        auto *select = button(QStringLiteral("选择帐套"), QStringLiteral("BtnImportSelect"), m_importSource);
        m_defaults.insert(m_importSource, select);
        auto *back = button(QStringLiteral("上一步"), QStringLiteral("BtnImportBack"), m_importSource);
        auto *cancel = button(QStringLiteral("取消导入"), QStringLiteral("BtnImportCancel"), m_importSource);
        auto *v = new QVBoxLayout(m_importSource);
        v->addWidget(new QLabel(QStringLiteral("引入基础资料"), m_importSource));
        v->addWidget(m_importGrid, 1);
        v->addLayout(buttonRow({select, back, cancel}));
        connect(select, &QPushButton::clicked, this, &TFrmLogin::importSelect);
        connect(back, &QPushButton::clicked, this, [this] { showPage(m_importAsk); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }

    // The order here does not matter for navigation, because showPage switches by widget and not
    // by index.
    for (QWidget *p : {m_server, m_list, m_login, m_newSet, m_options, m_importAsk, m_importSource})
        m_pages->addWidget(p);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(m_banner);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 0);
    body->addWidget(m_pages, 1);
    layout->addLayout(body, 1);
    resize(560, 380);
}

void TFrmLogin::showPage(QWidget *p)
{
    // Only the shown page's default button is made the default, so pressing Enter acts on the
    // visible page.
    m_pages->setCurrentWidget(p);
    // Enter presses the page's own default button, never one of a hidden page.
    if (QPushButton *b = m_defaults.value(p))
        b->setDefault(true);
}

QString TFrmLogin::currentPage() const
{
    // Gives the current page's object name, for example "TabSheet1" while the set list is shown.
    return m_pages->currentWidget()->objectName();
}

void TFrmLogin::start()
{
    m_date->setDate(QDate::currentDate());
    // The banner is shown only when the security object's ProgName equals the banner's object name
    // minus its six-letter "Banner" prefix.
    m_banner->setVisible(m_security && m_security->ProgName == m_banner->objectName().mid(6));
    loadSettings();
    showPage(m_server);
}

void TFrmLogin::loadSettings()
{
    // LinkSettings is created once and then reloaded on every call, so changes saved by the server
    // dialog take effect.
    if (!m_settings)
        m_settings = std::make_unique<LinkSettings>();
    m_settings->load();
    m_linkStr = m_settings->connectionString();
    m_editServer->setText(m_settings->serverName());
}

bool TFrmLogin::runServerDialog()
{
    TFrmServerName dlg(this);
    // The dialog starts with the stored values. On cancel nothing is saved; on OK the caller must
    // call loadSettings to see the new values.
    dlg.setValues(m_settings->serverName(), m_settings->loginName(), m_settings->password(), m_settings->integrated());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    m_settings->save(dlg.sqlLogin(), dlg.serverName(), dlg.userName(), dlg.password());
    return true;
}

void TFrmLogin::serverSettings()
{
    if (runServerDialog()) {
        loadSettings();
        showPage(m_server);
    }
}

// This runs in two stages: first the server connection, then the catalogue query. A refused right
// keeps the user on the server page, and any other failure shows a message and offers the settings
// dialog again.
void TFrmLogin::serverConfirm()
{
    try {
        WaitCursor wait;
        // The wait cursor lives only inside this block, so it is gone before any message box
        // appears.
        openServer(*m_cntRemote, resolveConnectionString(m_linkStr));
    } catch (const db::DbError &e) {
        if (refusedRight(e))
            return;
        Dialog().ShowInfo(QStringLiteral("连接失败，请重新设置！"));
        serverSettings();
        showPage(m_server);
        return;
    } catch (const std::exception &) {
        Dialog().ShowInfo(QStringLiteral("连接失败，请重新设置！"));
        serverSettings();
        showPage(m_server);
        return;
    }
    try {
        m_qryZT->close();
        // A non-empty SoftFlagStr on the security object replaces the catalogue query of this
        // product.
        m_qryZT->setSql(m_security && !m_security->SoftFlagStr.isEmpty() ? m_security->SoftFlagStr : catalogueQuery());
        m_qryZT->open();
    } catch (const std::exception &e) {
        // An unreadable catalogue is no empty one: stay on the server page and say so.
        m_qryZT->close();
        if (const auto *dbe = dynamic_cast<const db::DbError *>(&e); dbe && refusedRight(*dbe))
            return;
        Dialog().ShowInfo(QStringLiteral("连接失败，请重新设置！"));
        if (runServerDialog())
            loadSettings();
        else
            Dialog().ShowWarning(QStringLiteral("没有连接上数据库服务器，不能列出帐套！"));
        showPage(m_server);
        return;
    }
    fillGrid(m_grid);
    enableListButtons();
    showPage(m_list);
    m_grid->setFocus();
}

bool TFrmLogin::refusedRight(const db::DbError &e)
{
    // The server answered but this login lacks a right: new settings would not help, the
    // administrator must grant it. The message names the right and the statement that grants it.
    if (e.kind() != db::ErrorKind::Permission)
        return false;
    Dialog().ShowWarning(e.message());
    showPage(m_server);
    return true;
}

// The grid is emptied first, so a closed query leaves an empty grid. Grid row r holds record r,
// which selectAccount and deleteAccountSet rely on when they move the query to currentRow. The
// query is left on its first record.
void TFrmLogin::fillGrid(QTableWidget *grid)
{
    grid->setRowCount(0);
    if (!m_qryZT->isOpen())
        return;
    grid->setRowCount(m_qryZT->recordCount());
    for (int r = 0; r < m_qryZT->recordCount(); ++r) {
        m_qryZT->moveTo(r);
        grid->setItem(r, 0, new QTableWidgetItem(m_qryZT->text(QStringLiteral("dbname"))));
        grid->setItem(r, 1, new QTableWidgetItem(m_qryZT->text(QStringLiteral("fullname"))));
    }
    if (m_qryZT->recordCount() > 0) {
        m_qryZT->first();
        grid->setCurrentCell(0, 0);
    }
}

void TFrmLogin::enableListButtons()
{
    // Selecting and deleting need the same thing: an open, non-empty catalogue.
    const bool any = m_qryZT->isOpen() && !m_qryZT->isEmpty();
    m_btnSelect->setEnabled(any);
    m_btnDelete->setEnabled(any);
}

// The codes are read from the grid's first column as displayed, without trimming.
QStringList TFrmLogin::listedCodes() const
{
    QStringList codes;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        codes << m_grid->item(r, 0)->text();
    return codes;
}

void TFrmLogin::setCurrentAccount(int row)
{
    m_grid->setCurrentCell(row, 0);
}

void TFrmLogin::setCurrentImportSource(int row)
{
    m_importGrid->setCurrentCell(row, 0);
}

// A row outside the catalogue's records is ignored, so a stale grid cannot move the query past its
// end.
void TFrmLogin::selectAccount()
{
    const int row = m_grid->currentRow();
    if (row < 0 || !m_qryZT->isOpen() || row >= m_qryZT->recordCount())
        return;
    m_qryZT->moveTo(row);
    const QString dbname = m_qryZT->text(QStringLiteral("dbname"));
    m_security->DbName = dbname;
    m_security->FullName = m_qryZT->text(QStringLiteral("fullname"));
    // The account connection string is composed from the stored settings rows and the chosen
    // dbname.
    const QString account = resolveConnectionString(composeAccountString(m_settings->rows(), dbname));
    m_users->close();
    WaitCursor wait;
    // The first failure is swallowed and the open is tried once more; an error from that second
    // attempt propagates.
    try {
        openAccount(*m_cntRemote, account);
    } catch (const std::exception &) {
    }
    if (!m_cntRemote->isOpen())
        openAccount(*m_cntRemote, account);
    // The original connection is remembered only on the first borrow. Without this, a second
    // selection would save m_cntRemote as the connection to restore.
    if (!m_connectionBorrowed) {
        m_previousConnection = m_security->DatabaseConnection;
        m_connectionBorrowed = true;
    }
    m_security->DatabaseConnection = m_cntRemote.get();
    m_users->setSql(QStringLiteral("Select * from Users "));
    m_users->open();
    // From here on, m_linkStr holds the account string, and later serverConfirm calls open with
    // it.
    m_linkStr = account;
    m_security->LinkStr = account;

    auto *model = static_cast<QStandardItemModel *>(m_userBox->model());
    // clear() also drops the header labels, so they are set again before the rows are filled.
    model->clear();
    model->setHorizontalHeaderLabels({QStringLiteral("用户代码"), QStringLiteral("用户名称")});
    for (m_users->first(); !m_users->eof(); m_users->next())
        model->appendRow({new QStandardItem(m_users->text(QStringLiteral("UserID"))),
                          new QStandardItem(m_users->text(QStringLiteral("User_Name")))});
    // No list row is preselected; the edit text starts as the last user who logged in on this
    // machine.
    m_userBox->setCurrentIndex(-1);
    m_userBox->setEditText(lastLoginUser());
    m_password->clear();
    showPage(m_login);
    m_userBox->setFocus();
    // Every account choice starts again with 3 attempts, which are handed to VerifyLogin.
    m_attempts = 3;
}

// Only Accepted and Terminated close the dialog. Any other result leaves the login page open for
// another try.
void TFrmLogin::loginConfirm()
{
    if (!m_users->isOpen())
        return;
    // The dialog's date picker cannot go below its range; the check below still guards it.
    const auto result = m_security->VerifyLogin(*m_users, m_userBox->currentText(), m_password->text(),
                                                m_date->date(), m_attempts);
    if (result == security::LoginResult::Accepted) {
        // The ID saved is the one the security object accepted, not the raw text typed in the box.
        setLastLoginUser(m_security->UserID);
        accept();
    } else if (result == security::LoginResult::Terminated) {
        reject();
    }
}

// --------------------------------------------------------------------- account sets

QString TFrmLogin::newCode() const
{
    return m_code->text().trimmed();
}

// All the wizard's fields are cleared, including the address and bank on the options page.
void TFrmLogin::newAccountSet()
{
    // The page starts fresh each time: nothing of an earlier creation (a ticked demo set, its
    // code and name, disabled boxes) is left over.
    m_demo->setChecked(false);
    m_code->clear();
    m_name->clear();
    m_code->setEnabled(true);
    m_name->setEnabled(true);
    m_address->clear();
    m_bank->clear();
    showPage(m_newSet);
    m_code->setFocus();
}

void TFrmLogin::newSetBack()
{
    enableListButtons();
    showPage(m_list);
}

// With a program name "X" the box fills in the code "XDEMO" and the name "X演示帐套". Both fields stay
// disabled while ticked, so those values cannot be edited, and unticking clears them.
void TFrmLogin::demoToggled(bool checked)
{
    const QString prog = m_security ? m_security->ProgName : productCode();
    if (checked) {
        m_code->setText(prog + QStringLiteral("DEMO"));
        m_name->setText(prog + QStringLiteral("演示帐套"));
    } else {
        m_code->clear();
        m_name->clear();
    }
    m_code->setEnabled(!checked);
    m_name->setEnabled(!checked);
}

// Gives the server items (the connection without a catalogue) for AccountSetStore, after opening
// m_cntRemoteDel with administrative rights. An integrated login asks for no password, and its
// open errors propagate. Otherwise the Sa password is asked for, and nullopt comes back on cancel
// or when the connection does not open. forCreate chooses between the stored settings rows and the
// server name alone.
std::optional<QString> TFrmLogin::adminItems(bool forCreate)
{
    if (m_settings->integrated()) {
        const QString cs = resolveConnectionString(forCreate ? composeMasterFromRows(m_settings->rows())
                                                             : composeIntegratedString(m_editServer->text()));
        openServer(*m_cntRemoteDel, cs); // errors go to the caller
        return serverItemsOf(cs);
    }
    QString password;
    if (!security::InputPassword(QStringLiteral("请输入PostgreSQL服务器登录名Sa的密码"), QStringLiteral("Sa 密码  "), password))
        return std::nullopt;
    const QString cs = resolveConnectionString(composeSaString(m_editServer->text(), password));
    try {
        openServer(*m_cntRemoteDel, cs);
    } catch (const std::exception &) {
    }
    // Open errors were swallowed above; the connection state alone decides whether the password
    // was accepted.
    if (!m_cntRemoteDel->isOpen()) {
        Dialog().ShowWarning(QStringLiteral("Sa 的密码不正确，请重新设置或和数据库管理员联系！"));
        return std::nullopt;
    }
    return serverItemsOf(cs);
}

// A non-demo set goes on to the options page. The demonstration set is attached at once; its
// errors propagate, and on success the catalogue is listed again.
void TFrmLogin::newSetNext()
{
    const QString reason = checkNewAccountSet(m_code->text(), m_name->text(), listedCodes());
    if (!reason.isEmpty()) {
        Dialog().ShowWarning(reason);
        return;
    }
    if (!m_demo->isChecked()) {
        showPage(m_options);
        m_address->setFocus();
        return;
    }
    // The demonstration set.
    const auto items = adminItems(true);
    if (!items)
        return;
    attachDemoSet(*items, programDir(), newCode(), m_name->text().trimmed());
    Dialog().ShowInfo(QStringLiteral("创建演示帐套成功！"));
    m_lastCreated = newCode();
    // The code and admin items are kept for the import pages, which work on the set just made.
    m_lastAdminItems = *items;
    serverConfirm();
}

void TFrmLogin::optionsNext()
{
    // The same check runs again before any server work, because the user may have gone back and
    // changed the code or name.
    const QString reason = checkNewAccountSet(m_code->text(), m_name->text(), listedCodes());
    if (!reason.isEmpty()) {
        Dialog().ShowWarning(reason);
        return;
    }
    const auto items = adminItems(true);
    if (!items) {
        showPage(m_newSet);
        return;
    }
    NewAccountSet set;
    set.code = newCode();
    set.name = m_name->text();
    set.address = m_address->text();
    set.bank = m_bank->text();
    set.perStoreCosting = m_perStore->isChecked();
    set.allowNegative = m_negative->isChecked();
    QString failure;
    {
        // The wait box ends with this scope, before either result message is shown.
        WaitGuard wait(QStringLiteral("正在进行创建帐套工作，请稍候......"), this);
        try {
            createAccountSet(*items, set);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    if (!failure.isEmpty()) {
        // A failed creation is reported and never listed.
        Dialog().ShowError(QStringLiteral("创建\"") + set.code + QStringLiteral("\"帐套失败！\n") + failure);
        return;
    }
    Dialog().ShowInfo(QStringLiteral("创建\"") + set.code + QStringLiteral("\"帐套成功！"));
    m_lastCreated = set.code;
    m_lastAdminItems = *items;
    showPage(m_importAsk);
}

// The catalogue is queried again with its current SQL so that it includes the new set. If
// reopening fails, the query stays closed and fillGrid leaves the source list empty.
void TFrmLogin::importNext()
{
    // The source list shows the catalogue as it is now, but for the new set itself.
    try {
        m_qryZT->close();
        m_qryZT->open();
    } catch (const std::exception &) {
    }
    fillGrid(m_importGrid);
    // The set just made is no source of its own data.
    for (int r = m_importGrid->rowCount() - 1; r >= 0; --r)
        if (m_importGrid->item(r, 0)->text().trimmed().compare(m_lastCreated.trimmed(), Qt::CaseInsensitive) == 0)
            m_importGrid->removeRow(r);
    if (m_importGrid->rowCount() > 0)
        m_importGrid->setCurrentCell(0, 0);
    showPage(m_importSource);
}

void TFrmLogin::importFinish()
{
    serverConfirm();
}

// The source code is read from the grid and not from m_qryZT, because removing the new set's row
// means grid rows no longer line up with query records.
void TFrmLogin::importSelect()
{
    const int row = m_importGrid->currentRow();
    if (row < 0 || row >= m_importGrid->rowCount())
        return;
    const QString source = m_importGrid->item(row, 0)->text();
    // A failing table stops the import; its error reaches the application's handler.
    schema::AccountSetStore(m_lastAdminItems).importBaseData(source, m_lastCreated);
    Dialog().ShowInfo(QStringLiteral("引入基础资料成功！"));
    serverConfirm();
}

// Deleting asks for confirmation, then admin items, then drops the set. Answering No only relists
// the catalogue, while cancelling the password prompt leaves the page as it is.
void TFrmLogin::deleteAccountSet()
{
    if (!m_qryZT->isOpen() || m_qryZT->isEmpty()) {
        Dialog().ShowInfo(QStringLiteral("没有可删除的帐套！"));
        return;
    }
    // With no grid selection, the first set is the one offered for deletion.
    const int row = qMax(0, m_grid->currentRow());
    m_qryZT->moveTo(row);
    const QString dbname = m_qryZT->text(QStringLiteral("dbname"));
    if (!Dialog().AskYesNo(QStringLiteral("帐套删除后不能用了!,现在把\"") + dbname + QStringLiteral("\"帐套删除吗？"))) {
        serverConfirm();
        return;
    }
    const auto items = adminItems(false);
    if (!items)
        return;
    // The override cursor is restored on both the refused path and the success path, before any
    // message box.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        schema::AccountSetStore(*items).drop(dbname);
    } catch (const db::DbError &e) {
        // A set still open on another workstation is refused before anything is dropped.
        QApplication::restoreOverrideCursor();
        Dialog().ShowWarning(e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    Dialog().ShowInfo(QStringLiteral("成功删除\"") + dbname + QStringLiteral("\"帐套！"));
    serverConfirm();
}

} // namespace sd::connect
