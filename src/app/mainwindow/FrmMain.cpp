/*
 * Builds the main window: a menu bar whose items are kept by name in m_items, bill buttons on the
 * multi-document area, and a ten-panel status bar. Items and buttons go through gate methods (item
 * right, account started, prerequisite table) and then openWindow. openWindow raises a window
 * already open under that name, or creates one from the registry as an MDI sub-window or a
 * top-level window tracked in m_topWindows. On first show, formShow runs the session's security
 * hook and sets the administrator items, and the gates later read the items' visible or enabled
 * state. While the frame exists, it is the global window opener.
 */
#include "FrmMain.h"
#include "db/Connection.h"
#include "schema/BillKinds.h"
#include "services/DialogService.h"
#include "services/Global.h"
#include "services/Help.h"
#include <QAction>
#include <QApplication>
#include <QSqlQuery>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QSysInfo>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd::mainwindow {

using services::Dialog;

// Shown when the registry has no window or command for a name, and when the session has no
// password hook.
QString notAvailableText()
{
    return QStringLiteral("此功能尚未提供，请等待以后的版本！");
}

namespace {

const QString kNoRight = QStringLiteral("您无此操作权限，请对本用户进行授权");
const QString kNoRightEnabled = QStringLiteral("此用户无此操作权限，请修改权限设置或切换别的用户");
const QString kNotStarted = QStringLiteral("帐套未启用，只能输入仓库库存初始化单据");
const QString kAreaEmpty = QStringLiteral("区域资料不能为空，先建立区域资料");
const QString kGoodsTypeEmpty = QStringLiteral("货品类别资料不能为空，先建立货品类别资料");

// The administrator's items (and their separator), enabled for operator "0001" only.
const char *const kAdminItems[] = {"N7", "N97", "N94", "N93", "N19", "N12", "N88", "N89", "N70", "N92", "N6"};

// What a plain menu item opens: a window by name, or a registered command.
struct Opens {
    // The menu item's object name, as used in m_items.
    const char *item;
    // The registry window name that the item opens.
    const char *window;
};
// Read by the opens helper in buildMenu; an item not listed here runs the registry command of its
// own name instead, e.g. N19, N37 and N70 are not listed, so they run the commands "N19", "N37"
// and "N70".
const Opens kWindowItems[] = {
    {"N21", "FormRKBILLCX"}, {"N28", "FormCKBILLCX"}, {"N36", "FormDBBILLCX"}, {"N62", "FormPDBILLCX"},
    {"N5", "FormRKHZTJB"}, {"N68", "FormRKHZTJBLCODE"}, {"N77", "FormRKMXB"},
    {"N63", "FormCKHZTJB"}, {"N69", "FormCKHZTJBLCODE"}, {"N79", "FormCKMXB"},
    {"N66", "FormDBHZTJB"}, {"N72", "FormDBHZTJBLCODE"}, {"N80", "FormDBMXB"},
    {"N67", "FormPDHZTJB"}, {"N71", "FormPDHZTJBLCODE"}, {"N82", "FormPDMXB"},
    {"N83", "FormSTOREHZB"}, {"N84", "FormSTOREMXB"}, {"N85", "FormSTOREHZBLCODE"},
    {"N4", "FormSTORELEDGER"}, {"N86", "FormSTORELEDGERHUOJIA"}, {"N65", "FormSTORELEDGERLCODE"},
    {"N30", "formAREA"}, {"N13", "FormGoodsType"}, {"N24", "FormUNIT"},
    {"N54", "FormRuKuType"}, {"N58", "FormChuKuType"}, {"N11", "FormHUOJIA"}, {"N16", "FormSTOREHUOJIA"},
    {"N35", "FormBUMEN"}, {"N39", "FormEMPTYPE"}, {"N34", "FormEMPLOY"},
    {"N97", "FormUSERSSecurity"}, {"N94", "FORMQLTSET"},
    {"N92", "FormUpgradeDB"}, {"N12", "FormDatainto"}, {"N2", "FrmSTORE_Calculate_Aprice"},
    {"N88", "FrmYueJie"}, {"N89", "FrmYueJieDEL"}, {"N95", "FORMFunction00"},
};

// Icons come from the current application style.
QIcon glyph(QStyle::StandardPixmap p)
{
    return QApplication::style()->standardIcon(p);
}

} // namespace

QString TFrmMain::helpFilePath()
{
    // The help pages ship as HTML under help/, named after the old help files.
    return services::helpPath(QStringLiteral("QLT6400HV.chm"));
}

QString TFrmMain::websiteAddress()
{
    return QStringLiteral("http://www.stockdesk.example.com");
}

QString TFrmMain::supportMailAddress()
{
    return QStringLiteral("support@stockdesk.example.com");
}

// The MDI area is created before buildStartPage, which places its title and buttons on the area's
// viewport.
TFrmMain::TFrmMain(forms::Session *context, const WindowRegistry *registry, QWidget *parent)
    : QMainWindow(parent), m_ctx(context), m_registry(registry)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(services::AppTitle());
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(m_mdi);
    buildMenu();
    buildStartPage();
    buildStatusBar();
    // The period panel follows month-end and account start the moment the session announces
    // the new period; families open each other's windows through this window.
    if (m_ctx)
        connect(m_ctx, &forms::Session::periodChanged, this, &TFrmMain::updatePeriodPanel);
    // Other windows open windows by name through this lambda; because it captures this, the
    // destructor resets it.
    forms::setWindowOpener([this](const QString &name) { return openWindow(name); });
}

TFrmMain::~TFrmMain()
{
    forms::setWindowOpener({});
}

// Null for a name that was never registered.
QAction *TFrmMain::item(const QString &name) const
{
    return m_items.value(name);
}

// Null for a name that is not a start-page button.
QToolButton *TFrmMain::startButton(const QString &name) const
{
    return m_buttons.value(name);
}

void TFrmMain::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    // Each item is registered in m_items under its object name; the gates and formShow reach items
    // only through that table.
    auto addItem = [this](QMenu *menu, const char *name, const QString &caption, std::function<void()> handler) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [handler] { handler(); });
        m_items.insert(QLatin1String(name), a);
        return a;
    };
    // A submenu is registered by its menu action, so disabling or hiding that action affects the
    // whole submenu; the QMenu itself gets the name with "Menu" appended.
    auto addMenu = [this](QMenu *parentMenu, const char *name, const QString &caption) {
        QMenu *m = parentMenu->addMenu(caption);
        m->setObjectName(QLatin1String(name) + QStringLiteral("Menu"));
        m->menuAction()->setObjectName(QLatin1String(name));
        m_items.insert(QLatin1String(name), m->menuAction());
        return m;
    };
    // Top menus are not put into m_items, so no gate or formShow can reach them by name.
    auto topMenu = [bar](const char *name, const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    // Resolves the item at build time: a kWindowItems entry opens its window, and any other item
    // becomes a registry command named after the item.
    auto opens = [this](const char *item) -> std::function<void()> {
        for (const Opens &o : kWindowItems)
            if (qstrcmp(o.item, item) == 0) {
                const QString window = QLatin1String(o.window);
                return [this, window] { openWindow(window); };
            }
        const QString command = QLatin1String(item);
        return [this, command] { runCommand(command); };
    };

    // 填制业务单据
    QMenu *bills = topMenu("MenuBills", QStringLiteral("【填制业务单据 】"));
    // Only kinds flagged needsStartedAccount get an item here; each runs through billCommand,
    // which checks the right and the account status before opening.
    for (const schema::BillKind &k : schema::billKinds())
        if (k.needsStartedAccount)
            addItem(bills, k.menuItem, k.captionText(), [this, &k] { billCommand(k.menuItemName(), k.windowName()); });

    // 业务单据查询
    QMenu *queries = topMenu("MenuQueries", QStringLiteral("【业务单据查询 】"));
    addItem(queries, "N21", QStringLiteral("入库开单查询"), opens("N21"));
    addItem(queries, "N28", QStringLiteral("出库开单查询"), opens("N28"));
    addItem(queries, "N36", QStringLiteral("调拨开单查询"), opens("N36"));
    addItem(queries, "N62", QStringLiteral("盘点开单查询"), opens("N62"));

    // 统计报表查询
    QMenu *reports = topMenu("MenuReports", QStringLiteral("【统计报表查询 】"));
    // Each group makes one submenu with a summary, a category summary and a detail report,
    // captioned from the prefix: e.g. the first row gives 入库开单汇总表 as N5, 入库开单类别汇总表 as N68 and
    // 入库开单明细表 as N77.
    struct ReportGroup {
        const char *menu;
        const char *caption;
        const char *sum, *cat, *detail;
        const char *prefix;
    };
    const ReportGroup groups[] = {{"N73", "入库开单报表", "N5", "N68", "N77", "入库"},
                                  {"N74", "出库开单报表", "N63", "N69", "N79", "出库"},
                                  {"N75", "调拨开单报表", "N66", "N72", "N80", "调拨"},
                                  {"N76", "盘点开单报表", "N67", "N71", "N82", "盘点"}};
    for (const ReportGroup &g : groups) {
        QMenu *m = addMenu(reports, g.menu, QString::fromUtf8(g.caption));
        const QString p = QString::fromUtf8(g.prefix);
        addItem(m, g.sum, p + QStringLiteral("开单汇总表"), opens(g.sum));
        addItem(m, g.cat, p + QStringLiteral("开单类别汇总表"), opens(g.cat));
        addItem(m, g.detail, p + QStringLiteral("开单明细表"), opens(g.detail));
    }
    addItem(reports, "N83", QStringLiteral("库存汇总表"), opens("N83"));
    addItem(reports, "N84", QStringLiteral("库存明细表"), opens("N84"));
    addItem(reports, "N85", QStringLiteral("库存货品类别汇总表"), opens("N85"));
    addItem(reports, "N4", QStringLiteral("当前库存余额"), opens("N4"));
    addItem(reports, "N86", QStringLiteral("当前库存余额(货架号)"), opens("N86"));
    addItem(reports, "N65", QStringLiteral("当前库存余额（货品类别）"), opens("N65"));
    // Not a window: it runs the registry command ShowStockAlarm.
    addItem(reports, "N3", QStringLiteral("库存报警查询"), [this] { runCommand(QStringLiteral("ShowStockAlarm")); });

    // 基础资料
    QMenu *base = topMenu("MenuBase", QStringLiteral("【 基 础 资 料 】"));
    QMenu *partners = addMenu(base, "N46", QStringLiteral("往来单位"));
    addItem(partners, "N30", QStringLiteral("区域资料"), opens("N30"));
    // Vendors and clients open only once the AREA query returns at least one row; otherwise only
    // the warning is shown.
    addItem(partners, "N31", QStringLiteral("供应商资料"),
            [this] { prerequisiteCommand(QStringLiteral(" select *  from AREA "), kAreaEmpty, QStringLiteral("FormVENDOR")); });
    addItem(partners, "N32", QStringLiteral("客户资料"),
            [this] { prerequisiteCommand(QStringLiteral(" select *  from AREA "), kAreaEmpty, QStringLiteral("FormClient")); });
    QMenu *goods = addMenu(base, "N9", QStringLiteral("货    品"));
    addItem(goods, "N13", QStringLiteral("货品类别资料"), opens("N13"));
    addItem(goods, "N24", QStringLiteral("计量单位"), opens("N24"));
    // Goods open only once at least one goods type exists.
    addItem(goods, "N23", QStringLiteral("货品资料"), [this] {
        prerequisiteCommand(QStringLiteral(" select *  from goodstype "), kGoodsTypeEmpty, QStringLiteral("FormGOODS"));
    });
    QMenu *stores = addMenu(base, "N14", QStringLiteral("仓    库"));
    addItem(stores, "N10", QStringLiteral("仓库资料"), [this] {
        // Checks the item's own enabled state before opening, as operatorsCommand does for N7.
        if (!itemEnabled(QStringLiteral("N10"))) {
            Dialog().ShowWarning(kNoRightEnabled);
            return;
        }
        openWindow(QStringLiteral("FormSTORE"));
    });
    addItem(stores, "N54", QStringLiteral("入库类别资料"), opens("N54"));
    addItem(stores, "N58", QStringLiteral("出库类别资料"), opens("N58"));
    addItem(stores, "N11", QStringLiteral("货架号资料"), opens("N11"));
    addItem(stores, "N16", QStringLiteral("仓库与货架号对应关系"), opens("N16"));
    QMenu *people = addMenu(base, "N33", QStringLiteral("部门员工"));
    addItem(people, "N35", QStringLiteral("部门资料"), opens("N35"));
    addItem(people, "N39", QStringLiteral("员工类型"), opens("N39"));
    addItem(people, "N34", QStringLiteral("员工资料"), opens("N34"));

    // 系统管理
    QMenu *system = topMenu("MenuSystem", QStringLiteral("【 系 统 管 理 】"));
    addItem(system, "N7", QStringLiteral("操作员资料"), [this] { operatorsCommand(); });
    addItem(system, "N97", QStringLiteral("操作员授权"), opens("N97"));
    // Without a password hook in the session, the not-available warning is shown instead.
    addItem(system, "N8", QStringLiteral("操作员密码设置"), [this] {
        if (m_ctx && m_ctx->changePassword)
            m_ctx->changePassword();
        else
            Dialog().ShowWarning(notAvailableText());
    });
    // The separator is registered as N6, so formShow enables or disables it together with the
    // administrator items.
    QAction *sep = system->addSeparator();
    sep->setObjectName(QStringLiteral("N6"));
    m_items.insert(QStringLiteral("N6"), sep);
    // Dereferenced without a check, so the code CS must be a known bill kind.
    const schema::BillKind &initialStock = *schema::billKindByCode(QStringLiteral("CS"));
    // Opens directly, without billCommand's account check, so this bill can be entered before the
    // account set is started.
    addItem(system, initialStock.menuItem, initialStock.captionText(), [this, &initialStock] { openWindow(initialStock.windowName()); });
    addItem(system, "N94", QStringLiteral("帐套选项"), opens("N94"));
    addItem(system, "N93", QStringLiteral("启用帐套"), [this] { startAccountCommand(); });
    QMenu *accounts = addMenu(system, "N90", QStringLiteral("帐套管理"));
    addItem(accounts, "N19", QStringLiteral("系统数据重建"), opens("N19"));
    addItem(accounts, "N37", QStringLiteral("数据备份"), opens("N37"));
    addItem(accounts, "N70", QStringLiteral("数据恢复"), opens("N70"));
    addItem(accounts, "N92", QStringLiteral("升级补丁"), opens("N92"));
    addItem(system, "N12", QStringLiteral("基础资料导入"), opens("N12"));
    system->addSeparator();
    addItem(system, "N2", QStringLiteral("重算本期成本"), opens("N2"));
    addItem(system, "N88", QStringLiteral("月末结帐"), opens("N88"));
    addItem(system, "N89", QStringLiteral("取消结帐"), opens("N89"));
    // Wired like the other items but hidden; being hidden also makes itemVisible report false for
    // N95.
    addItem(system, "N95", QStringLiteral("功能编码维护"), opens("N95"))->setVisible(false);

    // 帮助
    QMenu *help = topMenu("MenuHelp", QStringLiteral("【 帮 助 】"));
    addItem(help, "N64", QStringLiteral("帮    助"), [this] { helpCommand(); });
    addItem(help, "N38", QStringLiteral("恒川软件网站"), [this] { openUrl(QUrl(websiteAddress())); });
    addItem(help, "N52", QStringLiteral("电子邮件"),
            [this] { openUrl(QUrl(QStringLiteral("mailto:") + supportMailAddress())); });
    addItem(help, "N48", QStringLiteral("关于..."), [this] {
        // A new About window on each click, deleted when it is closed; it is not tracked, so
        // several can be open at once.
        auto *about = new TFrmAbout(this);
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->show();
    });

    // An action placed straight on the menu bar; closing the frame still passes through
    // closeEvent's confirmation.
    QAction *exit = bar->addAction(QStringLiteral("【退出系统】"));
    exit->setObjectName(QStringLiteral("N29"));
    m_items.insert(QStringLiteral("N29"), exit);
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

void TFrmMain::buildStartPage()
{
    // Image1: the start-page picture behind the work windows, drawn to the area's size.
    QLinearGradient g(0, 0, 0, 1);
    // ObjectMode makes the 0..1 coordinates relative to the painted area, so the gradient runs
    // from top to bottom at any size.
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, QColor(0x2b, 0x5d, 0x8c));
    g.setColorAt(1, QColor(0xc8, 0xdc, 0xee));
    m_mdi->setBackground(QBrush(g));
    // A child of the viewport, so the work windows are drawn over it.
    auto *image = new QLabel(services::AppTitle(), m_mdi->viewport());
    image->setObjectName(QStringLiteral("Image1"));
    QFont tf = image->font();
    tf.setPointSize(26);
    tf.setBold(true);
    image->setFont(tf);
    image->setStyleSheet(QStringLiteral("color: rgba(255,255,255,200); background: transparent;"));
    // Clicks pass through the title to the area beneath.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    image->move(150, 20);
    image->adjustSize();
    image->lower();

    // One button per everyday bill kind; it shares the kind's menu command and its gates.
    struct Button {
        const char *name;
        const char *kind;
        QPoint pos;
        QStyle::StandardPixmap icon;
    };
    // Positions are fixed viewport coordinates, not a layout, so the buttons do not move when the
    // area is resized.
    const Button buttons[] = {
        {"SpeedButton8", "QR", {191, 114}, QStyle::SP_ArrowDown},
        {"SpeedButton6", "QC", {494, 113}, QStyle::SP_ArrowUp},
        {"SpeedButton7", "DB", {190, 337}, QStyle::SP_BrowserReload},
        {"SpeedButton1", "PD", {495, 334}, QStyle::SP_FileDialogDetailedView},
    };
    for (const Button &b : buttons) {
        // Dereferenced without a check, so each of these codes must be a known bill kind.
        const schema::BillKind &kind = *schema::billKindByCode(QLatin1String(b.kind));
        auto *button = new QToolButton(m_mdi->viewport());
        button->setObjectName(QLatin1String(b.name));
        button->setText(kind.captionText());
        button->setIcon(glyph(b.icon));
        button->setIconSize(QSize(40, 40));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setGeometry(QRect(b.pos, QSize(100, 83)));
        button->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 11pt; }"
                                             "QToolButton:hover { background: rgba(255,255,255,60); }"));
        const QString item = kind.menuItemName(), window = kind.windowName();
        // Runs the same billCommand as the kind's menu item, so the visibility of that menu item
        // also decides the button's right.
        connect(button, &QToolButton::clicked, this, [this, item, window] { billCommand(item, window); });
        m_buttons.insert(button->objectName(), button);
        button->lower();
    }
}

void TFrmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("fcStatusBar1"));
    struct Panel {
        const char *name;
        int width;
        bool glyph;
        const char *hint;
        QStyle::StandardPixmap icon;
    };
    // Each glyph panel shows only an icon with a tooltip, and the panel after it carries the
    // value: index 3 the user name, 5 the host name, 7 the period and 9 the business date. Object
    // names do not follow index order.
    const Panel panels[10] = {
        {"Panel0", 20, true, "提示区域：", QStyle::SP_MessageBoxInformation},
        {"Panel1", 120, false, "", QStyle::SP_CustomBase},
        {"Panel2", 20, true, "操作员：", QStyle::SP_DirHomeIcon},
        {"Panel3", 80, false, "", QStyle::SP_CustomBase},
        {"Panel6", 23, true, "服务器", QStyle::SP_DriveNetIcon},
        {"Panel7", 100, false, "", QStyle::SP_CustomBase},
        {"Panel8", 22, true, "登陆部门", QStyle::SP_DirIcon},
        {"Panel9", 160, false, "", QStyle::SP_CustomBase},
        {"Panel4", 25, true, "日期/时间：", QStyle::SP_FileDialogInfoView},
        {"Panel5", 150, false, "", QStyle::SP_CustomBase},
    };
    for (int i = 0; i < 10; ++i) {
        auto *label = new QLabel(bar);
        label->setObjectName(QLatin1String(panels[i].name));
        label->setFixedWidth(panels[i].width);
        if (panels[i].glyph) {
            label->setPixmap(glyph(panels[i].icon).pixmap(16, 16));
            label->setAlignment(Qt::AlignCenter);
            label->setToolTip(QString::fromUtf8(panels[i].hint));
        }
        m_panels[i] = label;
        // Only Panel1 gets a stretch factor, so it takes all the spare width.
        bar->addPermanentWidget(label, i == 1 ? 1 : 0);
    }
    // setFixedWidth above fixed both bounds at 120, so the hint panel's maximum is released here
    // to let it grow.
    m_panels[1]->setWordWrap(true);
    m_panels[1]->setMinimumWidth(120);
    m_panels[1]->setMaximumWidth(QWIDGETSIZE_MAX);
    m_panels[5]->setText(QSysInfo::machineHostName());
}

bool TFrmMain::event(QEvent *event)
{
    // Panel1 shows the current hint of menus and controls.
    if (event->type() == QEvent::StatusTip) {
        // The tip goes to Panel1, and the event is consumed so QMainWindow does not also show it
        // as a temporary message.
        if (m_panels[1])
            m_panels[1]->setText(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

QString TFrmMain::periodPanelText(const QString &period)
{
    // Expects YYYYMM: e.g. "200405" gives 会计期间：2004年05月; a shorter string just yields shorter or
    // empty parts.
    return QStringLiteral("会计期间：") + period.mid(0, 4) + QStringLiteral("年") + period.mid(4, 2) + QStringLiteral("月");
}

QString TFrmMain::businessDatePanelText(const QDate &date)
{
    // Formats the date as yyyyMMdd and cuts it apart: e.g. 9 May 2004 becomes "20040509", then
    // 业务日期：2004年05月09日. An invalid date gives an empty string, and so empty parts.
    const QString d = date.toString(QStringLiteral("yyyyMMdd"));
    return QStringLiteral("业务日期：") + d.mid(0, 4) + QStringLiteral("年") + d.mid(4, 2) + QStringLiteral("月") + d.mid(6, 2)
         + QStringLiteral("日");
}

// Connected to periodChanged in the constructor and also called by formShow for the first value.
void TFrmMain::updatePeriodPanel()
{
    if (m_ctx)
        m_panels[7]->setText(periodPanelText(m_ctx->currentPeriod()));
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // formShow runs on the first show only, so hiding and showing the frame again does not reapply
    // security.
    if (!m_shown) {
        m_shown = true;
        formShow();
    }
}

void TFrmMain::formShow()
{
    // A security error is shown and start-up carries on with the menus as they are.
    if (m_ctx && m_ctx->applySecurity) {
        try {
            m_ctx->applySecurity(this);
        } catch (const std::exception &e) {
            Dialog().ShowError(QString::fromUtf8(e.what()));
        }
    }
    // Runs after the security hook, so whatever the hook set, these items end up enabled for 0001
    // only and disabled for everyone else, including when there is no session.
    const bool admin = m_ctx && m_ctx->userId == QLatin1String("0001");
    for (const char *name : kAdminItems)
        if (QAction *a = item(QLatin1String(name)))
            a->setEnabled(admin);
    if (m_ctx) {
        m_panels[3]->setText(m_ctx->userName);
        updatePeriodPanel();
        m_panels[9]->setText(businessDatePanelText(m_ctx->loginDate));
    }
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // No is the default button, and only an explicit Yes accepts the close.
    const auto answer = Dialog().Box(QStringLiteral("确定要退出系统吗？"), services::AppTitle(), QMessageBox::Question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    event->accept();
}

// ---------------------------------------------------------------- gates

bool TFrmMain::itemVisible(const QString &name)
{
    QAction *a = item(name);
    // An unknown name counts as not visible, so a gate on a misspelt item always refuses.
    return a && a->isVisible();
}

bool TFrmMain::itemEnabled(const QString &name)
{
    QAction *a = item(name);
    // An unknown name counts as not enabled.
    return a && a->isEnabled();
}

bool TFrmMain::accountStarted(bool *ok)
{
    *ok = false;
    try {
        const QVariant status = m_ctx->connection->scalar(
            QStringLiteral("Select STATUS  from  ACCINFO   where GUID =  '0001'"));
        *ok = true;
        return status.toInt() == 1;
    } catch (const std::exception &e) {
        Dialog().ShowError(QString::fromUtf8(e.what()));
        return false;
    }
}

bool TFrmMain::tableEmpty(const QString &sql, bool *ok)
{
    *ok = false;
    try {
        QSqlQuery q = m_ctx->connection->exec(sql);
        const bool empty = !q.next();
        *ok = true;
        return empty;
    } catch (const std::exception &e) {
        Dialog().ShowError(QString::fromUtf8(e.what()));
        return false;
    }
}

void TFrmMain::billCommand(const QString &itemName, const QString &window)
{
    // Checks in order: the item's visibility as the right, then the account status; a failed
    // status query ends the command after its error message.
    if (!itemVisible(itemName)) {
        Dialog().ShowWarning(kNoRight);
        return;
    }
    bool ok = false;
    const bool started = accountStarted(&ok);
    if (!ok)
        return;
    if (!started) {
        Dialog().ShowWarning(kNotStarted);
        return;
    }
    openWindow(window);
}

void TFrmMain::prerequisiteCommand(const QString &sql, const QString &warning, const QString &window)
{
    bool ok = false;
    const bool empty = tableEmpty(sql, &ok);
    if (!ok)
        return;
    if (empty) {
        Dialog().ShowWarning(warning);
        return;
    }
    openWindow(window);
}

// Uses openNewWindow rather than openWindow, so each call creates another operators window even
// when one is already open.
void TFrmMain::operatorsCommand()
{
    if (!itemEnabled(QStringLiteral("N7"))) {
        Dialog().ShowWarning(kNoRightEnabled);
        return;
    }
    openNewWindow(QStringLiteral("FormUSERS"));
}

// The reverse of billCommand's check: FORMSTART opens only while the account set is not yet
// started.
void TFrmMain::startAccountCommand()
{
    bool ok = false;
    const bool started = accountStarted(&ok);
    if (!ok)
        return;
    if (started) {
        Dialog().ShowWarning(QStringLiteral("帐套已经启用"));
        return;
    }
    openWindow(QStringLiteral("FORMSTART"));
}

void TFrmMain::helpCommand()
{
    services::openHelp(QStringLiteral("QLT6400HV.chm"));
}

void TFrmMain::openUrl(const QUrl &url)
{
    // Whether the address opens is left to the file service; a refusal shows a warning naming the
    // address.
    if (!services::files().openUrl(url))
        Dialog().ShowWarning(QStringLiteral("不能打开：") + url.toString());
}

// ---------------------------------------------------------------- opening windows

QWidget *TFrmMain::findWindow(const QString &name) const
{
    // Sub-windows are searched before top-level windows, and names compare without regard to case,
    // so FORMSTART and FormStart find the same window.
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (sub->widget() && sub->widget()->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return sub->widget();
    // Entries whose window has been deleted are null and are skipped.
    for (const QPointer<QWidget> &w : m_topWindows)
        if (w && w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QWidget *TFrmMain::openWindow(const QString &name)
{
    // At most one window per name: an open one, even a hidden one, is shown, activated and
    // returned instead of creating another.
    if (QWidget *open = findWindow(name)) {
        auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget());
        if (sub) {
            if (!sub->isVisible())
                sub->show();
            m_mdi->setActiveSubWindow(sub);
        } else {
            if (!open->isVisible())
                open->show();
            open->raise();
            open->activateWindow();
        }
        return open;
    }
    return openNewWindow(name);
}

QWidget *TFrmMain::openNewWindow(const QString &name)
{
    const WindowRegistry::Entry *entry = m_registry ? m_registry->window(name) : nullptr;
    // A name with no registry, no entry or no create function gives the not-available warning and
    // null.
    if (!entry || !entry->create) {
        Dialog().ShowWarning(notAvailableText());
        return nullptr;
    }
    return present(*entry);
}

QWidget *TFrmMain::present(const WindowRegistry::Entry &entry)
{
    QWidget *w = nullptr;
    // An exception from create is reported and yields null, and a null window is returned with no
    // message.
    try {
        w = entry.create(this);
    } catch (const std::exception &e) {
        Dialog().ShowError(services::MessageText(3) + QStringLiteral(" ") + QString::fromUtf8(e.what()));
        return nullptr;
    }
    if (!w)
        return nullptr;
    // The registry name is used when the window set none, so findWindow can find it again.
    if (w->objectName().isEmpty())
        w->setObjectName(entry.name);
    if (entry.kind == WindowKind::MdiChild) {
        // The sub-window frees itself, and the work window with it, when it is closed.
        QMdiSubWindow *sub = m_mdi->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(windowIcon());
        w->show();
        sub->show();
        m_mdi->setActiveSubWindow(sub);
    } else {
        // Any other kind becomes an own window of the frame, kept on top; deleted entries are
        // dropped from m_topWindows before the new one is added, so the list does not grow with
        // closed windows.
        w->setParent(this, Qt::Window | Qt::WindowStaysOnTopHint);
        w->setAttribute(Qt::WA_DeleteOnClose);
        m_topWindows.removeAll(nullptr);
        m_topWindows.append(w);
        w->show();
    }
    return w;
}

void TFrmMain::runCommand(const QString &name)
{
    // A missing or empty command gives the not-available warning; an exception from the command is
    // shown, not passed on.
    const WindowRegistry::Command *command = m_registry ? m_registry->command(name) : nullptr;
    if (!command || !*command) {
        Dialog().ShowWarning(notAvailableText());
        return;
    }
    try {
        (*command)(this);
    } catch (const std::exception &e) {
        Dialog().ShowError(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- About

TFrmAbout::TFrmAbout(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(services::AppTitle(), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    // The build date shown is the executable file's modification time.
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    auto *version = new QLabel(QStringLiteral("StockDesk 仓库管理系统（货位版）") + buildDateText(exe.lastModified()), this);
    version->setObjectName(QStringLiteral("LabelVersion"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    auto *site = new QLabel(QStringLiteral("网站：") + TFrmMain::websiteAddress() + QStringLiteral("\n电子邮件：")
                                + TFrmMain::supportMailAddress(),
                            this);
    site->setAlignment(Qt::AlignCenter);
    layout->addWidget(site);
    auto *ok = new QToolButton(this);
    ok->setText(QStringLiteral("确定"));
    connect(ok, &QToolButton::clicked, this, &QWidget::close);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    resize(420, 200);
}

// Format yyyyMMddHH:mm in brackets, with no space between day and hour: e.g. 9 May 2004 14:30
// gives " [2004050914:30]".
QString TFrmAbout::buildDateText(const QDateTime &fileTime)
{
    return QStringLiteral(" [") + fileTime.toString(QStringLiteral("yyyyMMddHH:mm")) + QStringLiteral("]");
}

} // namespace sd::mainwindow
