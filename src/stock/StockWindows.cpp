/*
 * Builds the stock report windows from a fixed settings table, one entry per window, plus the
 * stock alarm list. A TFormStockReport reads its selection widgets into a StockSelection, and
 * stockParameters turns that into the parameter list for the window's StockProc. runReport opens
 * the stored procedure, and loadResult copies its rows into m_rows, joining goods, price, shelf or
 * category fields that are read once per run. updateTotals then fills the list footer and
 * m_totals, which printLabels reads, so printed totals reflect the last run. registerStockWindows
 * registers each table entry and the alarm command with the window registry.
 */
#include "StockWindows.h"
#include "db/Connection.h"
#include "db/Gbk.h"
#include "db/StoredProc.h"
#include "format/NumberFormat.h"
#include "forms/ExportGrid.h"
#include "forms/Lookups.h"
#include "forms/Session.h"
#include "forms/WindowRegistry.h"
#include "report/Report.h"
#include "report/ReportPaths.h"
#include "forms/PrintingWindows.h"
#include "services/Global.h"
#include "widgets/DBGrid.h"
#include "widgets/DBTreeList.h"
#include "widgets/DataSource.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace sd::stock {

namespace {

const QString Q = QStringLiteral("#,##0.####"); // quantities
const QString A = QStringLiteral("#,##0.00");   // amounts
const QString P = QStringLiteral("#,##0.00##"); // prices
// Caption placed in the GOODSNAME footer by updateTotals for the per-goods windows.
const QString kTotalCaption = QStringLiteral("     合       计");
// First combo entry for all stores. storeParameter reduces it to "0000", the same value
// storeCostingLevel falls back to when no run has happened.
const QString kAllStoresEntry = QStringLiteral("0000  全部仓库");

// Builds one column from UTF-8 literals. A null group becomes an empty string, which makes the
// list header and the export show the title alone.
StockColumn col(const char *field, const char *title, int width, const QString &format = {}, const char *group = nullptr)
{
    return StockColumn{QString::fromLatin1(field), QString::fromUtf8(title), width, format,
                       group ? QString::fromUtf8(group) : QString()};
}

// The goods description columns shared by the per-goods windows. loadResult fills these fields
// from GOODS, because the procedures return only the goods id.
QList<StockColumn> goodsColumns()
{
    return {col("GoodsCode", "货品编码", 10), col("GOODSNAME", "货品名称", 18), col("SPECNAME", "规格", 8),
            col("UNIT", "单位", 4)};
}

// Eight columns: a quantity and amount pair for each of the opening, in, out and closing balances.
// Each pair is grouped under the caption passed in, and the tree window passes spaced captions for
// display and plain ones for export.
QList<StockColumn> movementColumns(const char *opening, const char *in, const char *out, const char *closing)
{
    return {col("BQTY", "数量", 11, Q, opening),  col("BAMOUNT", "金额", 12, A, opening),
            col("INQTY", "数量", 11, Q, in),      col("INAMOUNT", "金额", 12, A, in),
            col("OUTQTY", "数量", 11, Q, out),    col("OUTAMOUNT", "金额", 12, A, out),
            col("EQTY", "数量", 11, Q, closing),  col("EAMOUNT", "金额", 12, A, closing)};
}

// Called once, by stockWindowSettings. The order of the entries is the order in which
// registerStockWindows registers the windows.
QList<StockWindowSettings> makeSettings()
{
    QList<StockWindowSettings> t;
    {
        StockWindowSettings s;
        s.objectName = QStringLiteral("FormSTORELEDGER");
        s.caption = QStringLiteral("当前库存表");
        s.procedure = QStringLiteral("STORELEDGER");
        s.proc = StockProc::Ledger;
        // Ledger shows the goods filters and the costing combo, but no dates. Its store combo
        // keeps the default StoreChoice from the header.
        s.goodsSelection = s.costing = true;
        s.columns = goodsColumns() + QList<StockColumn>{col("EQTY", "数量", 12, Q), col("Eprice", "成本价", 12, P),
                                                        col("EAMOUNT", "金额", 14, A)};
        s.printTemplate = QStringLiteral("FrmSTORELEDGER.rtm");
        s.exportName = QStringLiteral("当前库存余额");
        t << s;
    }
    {
        StockWindowSettings s;
        s.objectName = QStringLiteral("FormSTORELEDGERHUOJIA");
        s.caption = QStringLiteral("当前库存表(货架号)");
        s.procedure = QStringLiteral("STORELEDGERHUOJIA");
        s.proc = StockProc::LedgerShelf;
        s.goodsSelection = true;
        // The shelf ledger puts store and shelf names in front of the goods columns. loadResult
        // resolves both names from the STOREID and HUOJIAID fields of the result.
        s.columns = QList<StockColumn>{col("STORENAME", "仓库名称", 10), col("HUOJIACODE", "货架号", 12)} + goodsColumns()
                    + QList<StockColumn>{col("EQTY", "数量", 12, Q)};
        s.printTemplate = QStringLiteral("FormSTORELEDGERHUOJIA.rtm");
        s.exportName = QStringLiteral("当前库存余额");
        t << s;
    }
    {
        StockWindowSettings s;
        s.objectName = QStringLiteral("FormSTORELEDGERLCODE");
        s.caption = QStringLiteral("当前库存（货品类别）");
        s.procedure = QStringLiteral("STORELEDGERLCODE");
        s.proc = StockProc::LedgerCategory;
        s.tree = true;
        // The tree shows LCODE00 while the export writes LCODE. LCODE comes from the procedure and
        // is the tree key; LCODE00 is joined from the category view.
        s.columns = {col("LCODE00", "货品编码", 12), col("NAME", "货品名称", 30), col("UNIT", "单位", 6),
                     col("EQTY", "数量", 14, Q, "本   期   结   存")};
        s.exportColumns = {col("LCODE", "货品编码", 12), col("NAME", "货品名称", 30), col("UNIT", "单位", 6),
                           col("EQTY", "数量", 14, Q, "本期结存")};
        s.printTemplate = QStringLiteral("FrmSTORELEDGERLCODE.rtm");
        s.exportName = QStringLiteral("当前库存(货品类别)");
        t << s;
    }
    {
        StockWindowSettings s;
        s.objectName = QStringLiteral("FormSTOREHZB");
        s.caption = QStringLiteral("库存汇总表");
        s.procedure = QStringLiteral("STOREYYYYMMDD");
        s.proc = StockProc::Summary;
        s.store = StoreChoice::AllAndStoresIfPerStore;
        // The summary offers "all stores" plus each store, but fillStores enables the combo only
        // under per-store costing.
        s.goodsSelection = s.costing = s.dates = s.sameAmountTransfers = true;
        s.columns = goodsColumns() + movementColumns("上期结存", "本期收入", "本期发出", "本期结存");
        s.printTemplate = QStringLiteral("FrmSTOREHZB.rtm");
        s.exportName = QStringLiteral("库存汇总表");
        t << s;
    }
    {
        StockWindowSettings s;
        s.objectName = QStringLiteral("FormSTOREHZBLCODE");
        s.caption = QStringLiteral("库存货品类别汇总表");
        s.procedure = QStringLiteral("STOREYYYYMMDDLCODE");
        s.proc = StockProc::SummaryCategory;
        s.dates = s.sameAmountTransfers = s.tree = true;
        s.columns = QList<StockColumn>{col("LCODE00", "货品编码", 10), col("NAME", "货品名称", 24), col("UNIT", "单位", 5)}
                    + movementColumns("上   期   结   存", "本   期   收   入", "本   期   发   出", "本   期   结   存");
        s.exportColumns = QList<StockColumn>{col("LCODE", "货品编码", 10), col("NAME", "货品名称", 24), col("UNIT", "单位", 5)}
                          + movementColumns("上期结存", "本期收入", "本期发出", "本期结存");
        s.printTemplate = QStringLiteral("FrmSTOREHZBLCODE.rtm");
        s.exportName = QStringLiteral("库存货品类别汇总");
        t << s;
    }
    {
        StockWindowSettings s;
        s.objectName = QStringLiteral("FormSTOREMXB");
        s.caption = QStringLiteral("库存明细表");
        s.procedure = QStringLiteral("STOREINOUTMXBREP");
        s.proc = StockProc::Detail;
        // The detail list offers only real stores under per-store costing. Otherwise it offers a
        // single disabled all-stores entry.
        s.store = StoreChoice::StoresIfPerStore;
        s.goodsSelection = s.costing = s.dates = s.billButton = true;
        // Registered as an MDI child rather than a stay-on-top window.
        s.stayOnTop = false;
        s.columns = {col("BILLCODE", "单据号", 18), col("BILLDATE", "开单日期", 10), col("BILLTYPENAME", "业务类型", 10),
                     col("UNIT", "单位", 5),
                     col("INQTY", "数量", 10, Q, "本期收入"), col("INPRICE", "单价", 10, P, "本期收入"),
                     col("INAMOUNT", "金额", 11, A, "本期收入"), col("OUTQTY", "数量", 10, Q, "本期发出"),
                     col("OUTPRICE", "单价", 10, P, "本期发出"), col("OUTAMOUNT", "金额", 11, A, "本期发出"),
                     col("EQTY", "数量", 10, Q, "结存"), col("EPRICE", "单价", 10, P, "结存"),
                     col("EAMOUNT", "金额", 11, A, "结存")};
        s.printTemplate = QStringLiteral("FrmSTOREMXB.rtm");
        s.exportName = QStringLiteral("库存明细表");
        t << s;
    }
    return t;
}

// Passes the text on untrimmed when its box is ticked and the text is not blank after trimming;
// otherwise returns kNoSelection. For example, ticked with "  " gives kNoSelection, and ticked
// with " A1" passes " A1".
QString selectionValue(bool ticked, const QString &text)
{
    return ticked && !text.trimmed().isEmpty() ? text : kNoSelection;
}

// Reads the leading digit of a costing entry, so "2   ..." gives 2. An empty entry gives 0, and so
// does a non-digit first character, because QString::toInt returns 0 on failure.
int costingNumber(const QString &entry)
{
    return entry.isEmpty() ? 0 : entry.left(1).toInt();
}

// Rounds half away from zero at the given number of places. For example, 1.23456 at 4 places
// becomes 12345.6, then 12346, then 1.2346.
double roundTo(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

} // namespace

// Function-local static, built on first use. The pointers returned by stockWindowSettingsFor stay
// valid for the whole program run.
const QList<StockWindowSettings> &stockWindowSettings()
{
    static const QList<StockWindowSettings> table = makeSettings();
    return table;
}

// Case-insensitive match on the object name. Returns the first matching entry, or nullptr when
// none matches.
const StockWindowSettings *stockWindowSettingsFor(const QString &objectName)
{
    for (const StockWindowSettings &s : stockWindowSettings())
        if (s.objectName.compare(objectName, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// Keeps the part of the entry that db::gbk::cut returns for width 4, trimmed. That part is passed
// as @STOREID, so entries built by fillStores carry the store id at their front.
QString storeParameter(const QString &entry)
{
    return db::gbk::cut(entry, 4).trimmed();
}

// Each StockProc gets its own parameter names and order, matching its procedure; values it does
// not use are computed and dropped. The category is tested without trimming, because pickCategory
// already trims m_category.
QList<QPair<QString, QVariant>> stockParameters(const StockWindowSettings &s, const StockSelection &sel)
{
    const QString store = storeParameter(sel.storeEntry);
    const QString category = sel.categoryTicked && !sel.category.isEmpty() ? sel.category : kNoSelection;
    const QString code = selectionValue(sel.codeTicked, sel.code);
    const QString name = selectionValue(sel.nameTicked, sel.name);
    const int costing = costingNumber(sel.costingEntry);
    // Windows without date pickers leave both dates invalid, which converts to empty strings. Only
    // the procedures that take dates use them.
    const QString from = sel.from.toString(Qt::ISODate), to = sel.to.toString(Qt::ISODate);
    const int dbFlag = sel.sameAmountTransfers ? 1 : 0;
    using P = QPair<QString, QVariant>;
    switch (s.proc) {
    case StockProc::Ledger:
        return {P("@STOREID", store), P("@YYYYMM", sel.period), P("@LCODE", category), P("@GOODSCODE", code),
                P("@GOODSNAME", name), P("@INF_COSTINGTYPEID", costing)};
    case StockProc::LedgerShelf:
        return {P("@STOREID", store), P("@YYYYMM", sel.period), P("@LCODE", category), P("@GOODSCODE", code),
                P("@GOODSNAME", name)};
    case StockProc::LedgerCategory:
        return {P("@STOREID", store), P("@YYYYMM", sel.period)};
    case StockProc::Summary:
        return {P("@STOREID", store),  P("@Begin_Date", from), P("@End_date", to),   P("@YYYYMM", sel.period),
                P("@DBFLAG", dbFlag),  P("@LCODE", category),  P("@GOODSCODE", code), P("@GOODSNAME", name),
                P("@INF_COSTINGTYPEID", costing)};
    case StockProc::SummaryCategory:
        return {P("@STOREID", store), P("@Begin_Date", from), P("@End_date", to), P("@YYYYMM", sel.period),
                P("@DBFLAG", dbFlag)};
    case StockProc::Detail:
        return {P("@STOREID", store),  P("@Begin_Date", from),  P("@End_date", to),
                P("@LCODE", category), P("@GOODSCODE", code),   P("@GOODSNAME", name),
                P("@INF_COSTINGTYPEID", costing)};
    }
    // Reached only when proc holds a value outside the enum.
    return {};
}

// Adds the field over every record and rounds once at the end. For example, 0.1 + 0.2 sums to
// 0.30000000000000004 and rounds to 0.3 at 2 places. A closed data set or an unknown field gives
// 0.
double SumFieldRounded(const db::DataSet &rows, const QString &field, int decimals)
{
    if (!rows.isOpen())
        return 0;
    const int fi = rows.fieldIndex(field);
    if (fi < 0)
        return 0;
    double sum = 0;
    for (int r = 0; r < rows.recordCount(); ++r)
        sum += rows.valueAt(r, fi).toDouble();
    return roundTo(sum, decimals);
}

// ---------------------------------------------------------------- the report window

TFormStockReport::TFormStockReport(forms::Session *session, const StockWindowSettings &settings, QWidget *parent)
    : forms::TFormRoot(session, parent), m_settings(settings)
{
    setObjectName(settings.objectName);
    setWindowTitle(settings.caption);
    m_rows.setObjectName(QStringLiteral("ADOStoredProc1"));
    m_rows.setReadOnly(true);
    // Created before buildWindow, which hands m_source to the grid or tree.
    m_source = new widgets::DataSource(&m_rows, this);
    buildWindow();
    // Wide enough for every column of the window's list at 1280 x 800.
    const bool wide = settings.proc == StockProc::Summary || settings.proc == StockProc::SummaryCategory
                      || settings.proc == StockProc::Detail;
    // Summary, SummaryCategory and Detail get 1200 x 640, LedgerCategory 760 x 600, and the rest
    // 980 x 600.
    resize(wide ? QSize(1200, 640) : settings.proc == StockProc::LedgerCategory ? QSize(760, 600) : QSize(980, 600));
}

TFormStockReport::~TFormStockReport() = default;

// Returns nullptr for a name buildWindow did not add, such as ToolButtonBILL in a window without
// billButton.
QToolButton *TFormStockReport::button(const QString &name) const
{
    return m_buttons.value(name);
}

void TFormStockReport::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    // Toolbar.
    auto *bar = new QHBoxLayout;
    // Each button is stored in m_buttons under its object name, which is how button() finds it.
    auto add = [&](const char *name, const char *text, QStyle::StandardPixmap icon, auto slot) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(text));
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(64);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        m_buttons.insert(QLatin1String(name), b);
        return b;
    };
    add("ToolButtonCLOSE", "关闭", QStyle::SP_DialogCloseButton, &TFormStockReport::closeWindow);
    // F5 reruns the report, like the SUM button.
    add("ToolButtonSUM", "汇总", QStyle::SP_BrowserReload, &TFormStockReport::runReport)->setShortcut(Qt::Key_F5);
    if (m_settings.billButton)
        add("ToolButtonBILL", "单据", QStyle::SP_FileIcon, &TFormStockReport::openBillOfLine);
    add("ToolButtonPRINT", "打印", QStyle::SP_FileDialogDetailedView, &TFormStockReport::printReport);
    add("ToolButtonPrintStyle", "打印格式", QStyle::SP_FileDialogContentsView, &TFormStockReport::designReport);
    add("ToolButtonDataTo", "导出数据", QStyle::SP_DialogSaveButton, &TFormStockReport::exportRows);
    bar->addStretch();
    layout->addLayout(bar);

    auto *title = new QLabel(m_settings.caption, this);
    title->setObjectName(QStringLiteral("LabelTitle"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    // Selection panel.
    auto *panel = new QGridLayout;
    // col counts the cells used in row 0, so optional widgets pack to the left without gaps.
    int col = 0;
    auto label = [&](const char *text, int row, int column) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        panel->addWidget(l, row, column);
        return l;
    };
    label("选择仓库", 0, col++);
    m_store = new QComboBox(this);
    m_store->setObjectName(QStringLiteral("ComboBoxSTORE"));
    m_store->setMinimumWidth(160);
    panel->addWidget(m_store, 0, col++);
    if (m_settings.dates) {
        label("起始日期", 0, col++);
        m_from = new QDateEdit(QDate::currentDate(), this);
        m_from->setObjectName(QStringLiteral("DateBegin"));
        m_from->setCalendarPopup(true);
        m_from->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        panel->addWidget(m_from, 0, col++);
        label("终止日期", 0, col++);
        m_to = new QDateEdit(QDate::currentDate(), this);
        m_to->setObjectName(QStringLiteral("DateEnd"));
        m_to->setCalendarPopup(true);
        m_to->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        panel->addWidget(m_to, 0, col++);
    }
    if (m_settings.sameAmountTransfers) {
        m_dbFlag = new QCheckBox(QStringLiteral("含同价调拨"), this);
        m_dbFlag->setObjectName(QStringLiteral("CheckBoxDBFLAG"));
        m_dbFlag->setChecked(true);
        panel->addWidget(m_dbFlag, 0, col++);
    }
    if (m_settings.costing) {
        label("成本价核算方式", 0, col++);
        m_costing = new QComboBox(this);
        m_costing->setObjectName(QStringLiteral("ComboBoxCOSTING"));
        m_costing->addItems({QStringLiteral("0   全部核算方式"), QStringLiteral("1   移动加权法"), QStringLiteral("2   个别计价法"),
                             QStringLiteral("3   全月一次加权平均法")});
        panel->addWidget(m_costing, 0, col++);
    }
    if (m_settings.goodsSelection) {
        // The goods filters use row 1 with their own column counter.
        int c = 0;
        m_catBox = new QCheckBox(QStringLiteral("货品类别"), this);
        m_catBox->setObjectName(QStringLiteral("CheckBoxLCODE"));
        panel->addWidget(m_catBox, 1, c++);
        auto *catRow = new QHBoxLayout;
        m_catName = new QLineEdit(this);
        m_catName->setObjectName(QStringLiteral("EditLCODENAME"));
        // Read-only, because only pickCategory sets it, which keeps the shown name and m_category
        // in step.
        m_catName->setReadOnly(true);
        auto *pick = new QPushButton(QStringLiteral(":::"), this);
        pick->setObjectName(QStringLiteral("ButtonPickLCODE"));
        pick->setFixedWidth(30);
        connect(pick, &QPushButton::clicked, this, &TFormStockReport::pickCategory);
        catRow->addWidget(m_catName);
        catRow->addWidget(pick);
        panel->addLayout(catRow, 1, c++);
        m_codeBox = new QCheckBox(QStringLiteral("货品编码"), this);
        m_codeBox->setObjectName(QStringLiteral("CheckBoxCODE"));
        panel->addWidget(m_codeBox, 1, c++);
        m_code = new QLineEdit(this);
        m_code->setObjectName(QStringLiteral("EditCODE"));
        panel->addWidget(m_code, 1, c++);
        m_nameBox = new QCheckBox(QStringLiteral("货品名称"), this);
        m_nameBox->setObjectName(QStringLiteral("CheckBoxNAME"));
        panel->addWidget(m_nameBox, 1, c++);
        m_name = new QLineEdit(this);
        m_name->setObjectName(QStringLiteral("EditNAME"));
        panel->addWidget(m_name, 1, c++);
        // Typing a code or name ticks its box, as a clerk expects.
        connect(m_code, &QLineEdit::textEdited, this, [this] { m_codeBox->setChecked(true); });
        connect(m_name, &QLineEdit::textEdited, this, [this] { m_nameBox->setChecked(true); });
    }
    // Stretching the first unused column pushes every widget to the left.
    panel->setColumnStretch(panel->columnCount(), 1);
    layout->addLayout(panel);

    // Result list.
    QList<widgets::Column> columns;
    // A grouped column gets a two-line header: the group above the title.
    for (const StockColumn &c : m_settings.columns)
        columns << widgets::Column{c.field, c.group.isEmpty() ? c.title : c.group + QLatin1Char('\n') + c.title, c.width};
    if (m_settings.tree) {
        m_tree = new widgets::DBTreeList(m_source, this);
        m_tree->setObjectName(QStringLiteral("dxDBTreeList1"));
        // The tree is built from LCODE/PREVNO pairs that loadResult fills from the category view.
        // Rows whose PREVNO is null form the top level.
        m_tree->setKeyField(QStringLiteral("LCODE"));
        m_tree->setParentField(QStringLiteral("PREVNO"));
        m_tree->setRootValue(QVariant());
        m_tree->setColumns(columns);
        m_tree->setSortField(QStringLiteral("NAME"));
        m_tree->setFooterVisible(true);
        m_tree->header()->setDefaultAlignment(Qt::AlignCenter);
        layout->addWidget(m_tree, 1);
    } else {
        m_grid = new widgets::DBGrid(m_source, this);
        m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
        m_grid->setReadOnly(true);
        m_grid->setColumns(columns);
        // Detail shows no footer, and updateTotals writes none for it.
        m_grid->setFooterVisible(m_settings.proc != StockProc::Detail);
        m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        layout->addWidget(m_grid, 1);
        if (m_settings.billButton)
            connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { openBillOfLine(); });
    }
}

// Prefers the session's lookups; otherwise it reads ACCINFO directly. With no open connection it
// answers false, which means not per store.
bool TFormStockReport::perStoreCosting() const
{
    if (context() && context()->lookups)
        return context()->lookups->GetStoreCostingMode() == 1;
    if (!connection() || !connection()->isOpen())
        return false;
    return connection()->scalar(QStringLiteral("SELECT STOREHSFS FROM ACCINFO WHERE GUID = '0001'")).toInt() == 1;
}

void TFormStockReport::fillStores()
{
    // Cleared first, so every call rebuilds the list from STORE.
    m_store->clear();
    QStringList stores;
    if (connection() && connection()->isOpen()) {
        QSqlQuery q = connection()->exec(QStringLiteral("select STOREID, STOREname from STORE   order by CODE"));
        while (q.next())
            stores << q.value(0).toString().trimmed() + QStringLiteral("    ") + q.value(1).toString();
    }
    switch (m_settings.store) {
    case StoreChoice::AllAndStores:
        m_store->addItems(QStringList{kAllStoresEntry} + stores);
        break;
    case StoreChoice::AllAndStoresIfPerStore:
        m_store->addItems(QStringList{kAllStoresEntry} + stores);
        // When costing is not per store, the combo stays on the all-stores entry and cannot be
        // changed.
        m_store->setEnabled(perStoreCosting());
        break;
    case StoreChoice::StoresIfPerStore:
        if (perStoreCosting()) {
            m_store->addItems(stores);
        } else {
            m_store->addItem(QStringLiteral("全部仓库"));
            m_store->setEnabled(false);
        }
        break;
    }
    // Selects the first entry, or nothing when the combo is empty; then currentText is empty and
    // so is @STOREID.
    m_store->setCurrentIndex(m_store->count() > 0 ? 0 : -1);
}

void TFormStockReport::formShow()
{
    fillStores();
}

StockSelection TFormStockReport::selection() const
{
    StockSelection s;
    s.storeEntry = m_store->currentText();
    // The goods checkboxes and edits are created together, so m_catBox stands for the whole group.
    // Fields for widgets a window lacks keep the StockSelection defaults.
    if (m_catBox) {
        s.categoryTicked = m_catBox->isChecked();
        s.category = m_category;
        s.codeTicked = m_codeBox->isChecked();
        s.code = m_code->text();
        s.nameTicked = m_nameBox->isChecked();
        s.name = m_name->text();
    }
    if (m_costing)
        s.costingEntry = m_costing->currentText();
    if (m_from) {
        s.from = m_from->date();
        s.to = m_to->date();
    }
    // False in windows without the checkbox.
    s.sameAmountTransfers = m_dbFlag && m_dbFlag->isChecked();
    if (context())
        s.period = context()->currentPeriod();
    return s;
}

// Does nothing without a session context, lookups or a connection.
void TFormStockReport::pickCategory()
{
    if (!context() || !context()->lookups || !connection())
        return;
    // The pick writes into a scratch row of SYSTEM that is never saved.
    db::DataSet scratch(connection());
    scratch.setSql(QStringLiteral("SELECT * from SYSTEM"));
    scratch.open();
    // PickGoodsType needs a data set row to write into, so an empty row is appended before the
    // pick.
    scratch.append();
    if (context()->lookups->PickGoodsType(scratch, QStringLiteral("VENDORID"))) {
        m_category = scratch.text(QStringLiteral("VENDORID")).trimmed();
        m_catName->setText(context()->lookups->LookupGoodsTypeName(m_category));
        m_catBox->setChecked(true);
    }
    // Cancelling the appended row leaves SYSTEM unchanged whether or not a type was picked.
    if (scratch.isEditing())
        scratch.cancel();
}

void TFormStockReport::runReport()
{
    if (!connection())
        return;
    const StockSelection sel = selection();
    // Kept so storeCostingLevel can read the store used by this run.
    m_lastParams = stockParameters(m_settings, sel);
    db::StoredProc proc(connection());
    proc.setProcedureName(m_settings.procedure);
    for (const auto &[name, value] : m_lastParams)
        proc.setParam(name, value);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_rows.disableControls();
    // If opening or loading throws, controls and the wait cursor are restored before the exception
    // propagates. Totals are then not recalculated, and m_totals keeps the previous run's values.
    try {
        proc.open();
        loadResult(*proc.result());
    } catch (...) {
        m_rows.enableControls();
        QApplication::restoreOverrideCursor();
        throw;
    }
    m_rows.enableControls();
    updateTotals();
    QApplication::restoreOverrideCursor();
}

// Returns the @STOREID of the last run. Before any run, or for a parameter list without it,
// returns "0000".
QString TFormStockReport::storeCostingLevel() const
{
    for (const auto &[name, value] : m_lastParams)
        if (name == QLatin1String("@STOREID"))
            return value.toString();
    return QStringLiteral("0000");
}

// Copies the procedure's rows into the window's list and adds the display fields: the goods'
// code, name, model (规格) and unit, the shelf and store names, the category fields, and in
// the by-goods window the cost price and amount. Everything is read once per run (one query
// for the goods, one for the prices), so scrolling, printing and exporting cost nothing more.
void TFormStockReport::loadResult(db::DataSet &result)
{
    // Result names are uppercased up front so addColumn's contains() check ignores case. Added
    // names stay mixed-case until the loop below uppercases them.
    QStringList columns;
    for (int i = 0; i < result.fieldCount(); ++i)
        columns << result.field(i).name.toUpper();
    auto addColumn = [&](const QString &name) {
        if (!columns.contains(name.toUpper()))
            columns << name;
    };
    // The goods join needs the GOODSID field; without it, no goods columns are added or filled.
    const bool hasGoods = columns.contains(QStringLiteral("GOODSID"));
    const bool category = m_settings.proc == StockProc::LedgerCategory || m_settings.proc == StockProc::SummaryCategory;
    const bool shelf = m_settings.proc == StockProc::LedgerShelf;
    const bool prices = m_settings.proc == StockProc::Ledger;
    if (hasGoods && !category && m_settings.proc != StockProc::Detail)
        for (const char *c : {"GoodsCode", "GOODSNAME", "SPECNAME", "UNIT", "INF_COSTINGTYPEID"})
            addColumn(QLatin1String(c));
    if (shelf)
        for (const char *c : {"STORENAME", "HUOJIACODE"})
            addColumn(QLatin1String(c));
    if (prices)
        for (const char *c : {"Eprice", "EAMOUNT"})
            addColumn(QLatin1String(c));
    if (category)
        for (const char *c : {"LCODE00", "PREVNO", "NAME", "UNIT"})
            addColumn(QLatin1String(c));
    // Uppercases the name it looks up, so it finds columns both before and after they are
    // uppercased. Returns -1 when the column is absent.
    auto index = [&](const char *name) { return int(columns.indexOf(QString::fromLatin1(name).toUpper())); };
    // Column names compare without regard to case.
    for (QString &c : columns)
        c = c.toUpper();

    struct Goods {
        QVariant code, name, model, unit, costing;
    };
    QHash<QString, Goods> goods;
    QHash<QString, double> priceOf;
    QHash<QString, QString> storeNames, shelfCodes;
    struct Category {
        QVariant lcode00, prevno, name, unit;
    };
    QHash<QString, Category> categories;
    db::Connection *c = connection();
    // Same condition as the one that added the goods columns, so a non-empty goods map means those
    // columns exist.
    if (hasGoods && !category && m_settings.proc != StockProc::Detail) {
        QSqlQuery q = c->exec(QStringLiteral("SELECT GOODSID, CODE, NAME, SPECNAME, UNIT, INF_COSTINGTYPEID FROM GOODS"));
        while (q.next())
            goods.insert(q.value(0).toString().trimmed(), Goods{q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
    }
    if (prices) {
        db::StoredProc list(c);
        list.setProcedureName(QStringLiteral("GET_EPRICE_LIST"));
        // Uses the store from m_lastParams, which runReport sets just before calling loadResult.
        list.setParam(QStringLiteral("@STOREID"), storeCostingLevel());
        try {
            list.open();
            db::DataSet *r = list.result();
            for (int i = 0; i < r->recordCount(); ++i)
                priceOf.insert(r->valueAt(i, 0).toString().trimmed(), r->valueAt(i, 1).toDouble());
        } catch (const std::exception &) {
            // A price that cannot be read shows as 0, as a failed price look-up always has.
        }
    }
    if (shelf) {
        QSqlQuery s = c->exec(QStringLiteral("SELECT STOREID, STOREname FROM STORE"));
        while (s.next())
            storeNames.insert(s.value(0).toString().trimmed(), s.value(1).toString());
        QSqlQuery h = c->exec(QStringLiteral("SELECT HUOJIAID, CODE FROM HUOJIA"));
        while (h.next())
            shelfCodes.insert(h.value(0).toString().trimmed(), h.value(1).toString());
    }
    if (category) {
        QSqlQuery q = c->exec(QStringLiteral("SELECT LCODE, LCODE00, PREVNO, NAME, UNIT FROM VIEWGOODSTYPEGOODSTREE"));
        while (q.next())
            categories.insert(q.value(0).toString().trimmed(), Category{q.value(1), q.value(2), q.value(3), q.value(4)});
    }

    const int goodsIdx = index("GOODSID"), eqtyIdx = index("EQTY");
    QList<QVariantList> rows;
    rows.reserve(result.recordCount());
    for (int r = 0; r < result.recordCount(); ++r) {
        // The result's fields fill the first positions in their own order, because the column list
        // starts with them. Added columns start as null variants.
        QVariantList row(columns.size());
        for (int i = 0; i < result.fieldCount(); ++i)
            row[i] = result.valueAt(r, i);
        const QString goodsId = goodsIdx >= 0 ? row[goodsIdx].toString().trimmed() : QString();
        if (!goods.isEmpty()) {
            // An unknown goods id gives a default Goods, so its display fields become null.
            const Goods g = goods.value(goodsId);
            row[index("GOODSCODE")] = g.code;
            row[index("GOODSNAME")] = g.name;
            row[index("SPECNAME")] = g.model;
            row[index("UNIT")] = g.unit;
            row[index("INF_COSTINGTYPEID")] = g.costing;
        }
        if (prices) {
            const double price = priceOf.value(goodsId);
            row[index("EPRICE")] = price;
            // A goods id with no price gets 0, which makes the amount 0. For example, price 2.5
            // and EQTY 3 give 7.5, rounded at 4 places.
            row[index("EAMOUNT")] = roundTo(price * row[eqtyIdx].toDouble(), 4);
        }
        if (shelf) {
            row[index("STORENAME")] = storeNames.value(row[index("STOREID")].toString().trimmed());
            row[index("HUOJIACODE")] = shelfCodes.value(row[index("HUOJIAID")].toString().trimmed());
        }
        if (category) {
            // Rows whose LCODE is not in the category view get null code, parent, name and unit.
            const Category k = categories.value(row[index("LCODE")].toString().trimmed());
            row[index("LCODE00")] = k.lcode00;
            row[index("PREVNO")] = k.prevno;
            row[index("NAME")] = k.name;
            row[index("UNIT")] = k.unit;
        }
        rows << row;
    }
    // After loading, titles and formats are applied from both the list columns and the export
    // columns. Fields the rows lack are skipped.
    m_rows.loadRows(columns, rows);
    for (const StockColumn &sc : m_settings.columns + m_settings.exportColumns) {
        if (!m_rows.hasField(sc.field))
            continue;
        db::Field &f = m_rows.fieldByName(sc.field);
        f.displayLabel = sc.title;
        if (!sc.format.isEmpty())
            f.displayFormat = sc.format;
    }
}

// Reads the footer of whichever list the window built. Returns an empty string if neither exists.
QString TFormStockReport::footerText(const QString &field) const
{
    if (m_tree)
        return m_tree->footerText(field);
    return m_grid ? m_grid->footerText(field) : QString();
}

void TFormStockReport::updateTotals()
{
    // Cleared first, so a total the current window does not compute never carries over into
    // printLabels.
    m_totals.clear();
    switch (m_settings.proc) {
    case StockProc::Ledger:
    case StockProc::LedgerShelf: {
        m_grid->setFooterText(QStringLiteral("GOODSNAME"), kTotalCaption);
        // The quantity total is rounded at 4 places and shown with four decimals; for example, a
        // sum of 12.34567 shows 12.3457.
        const QString qty = format::formatNumber(SumFieldRounded(m_rows, QStringLiteral("EQTY"), 4), QStringLiteral("#,##0.0000"));
        m_grid->setFooterText(QStringLiteral("EQTY"), qty);
        m_totals.insert(QStringLiteral("EQTY"), qty);
        break;
    }
    case StockProc::Summary: {
        m_grid->setFooterText(QStringLiteral("GOODSNAME"), kTotalCaption);
        for (const char *f : {"BAMOUNT", "INAMOUNT", "OUTAMOUNT", "EAMOUNT"}) {
            const QString t = format::formatNumber(SumFieldRounded(m_rows, QLatin1String(f), 2), QStringLiteral("#,##0.00"));
            m_grid->setFooterText(QLatin1String(f), t);
            m_totals.insert(QLatin1String(f), t);
        }
        for (const char *f : {"BQTY", "INQTY", "OUTQTY", "EQTY"}) {
            // Quantities are rounded at 2 places but formatted with four, so a sum of 12.3456
            // shows as 12.3500.
            const QString t = format::formatNumber(SumFieldRounded(m_rows, QLatin1String(f), 2), QStringLiteral("#,##0.0000"));
            m_grid->setFooterText(QLatin1String(f), t);
            m_totals.insert(QLatin1String(f), t);
        }
        break;
    }
    case StockProc::LedgerCategory:
        // The tree computes its own footer sums; the text it shows is copied into m_totals for
        // printing.
        m_tree->setFooterSum(QStringLiteral("EQTY"), QStringLiteral("#,##0.0000"));
        m_totals.insert(QStringLiteral("EQTY"), m_tree->footerText(QStringLiteral("EQTY")));
        break;
    case StockProc::SummaryCategory:
        for (const char *f : {"BAMOUNT", "INAMOUNT", "OUTAMOUNT", "EAMOUNT"}) {
            m_tree->setFooterSum(QLatin1String(f), QStringLiteral("#,##0.00"));
            m_totals.insert(QLatin1String(f), m_tree->footerText(QLatin1String(f)));
        }
        break;
    case StockProc::Detail:
        break;
    }
}

// Keys are label names in the report template. Totals come from m_totals, so printing before any
// run leaves those labels empty.
QHash<QString, QString> TFormStockReport::printLabels() const
{
    QHash<QString, QString> l;
    const StockSelection sel = selection();
    l.insert(QStringLiteral("ppLabel13"), sel.storeEntry);
    if (m_settings.dates) {
        l.insert(QStringLiteral("ppLabel8"), sel.from.toString(Qt::ISODate));
        l.insert(QStringLiteral("ppLabel9"), sel.to.toString(Qt::ISODate));
    }
    if (m_costing)
        l.insert(QStringLiteral("ppLabel19"), sel.costingEntry);
    if (m_catBox) {
        // An unticked filter prints as blank, even when its edit holds text.
        l.insert(QStringLiteral("ppLabel20"), sel.categoryTicked ? m_catName->text() : QString());
        l.insert(QStringLiteral("ppLabel21"), sel.codeTicked ? sel.code : QString());
        l.insert(QStringLiteral("ppLabel22"), sel.nameTicked ? sel.name : QString());
    }
    switch (m_settings.proc) {
    case StockProc::Ledger:
    case StockProc::LedgerShelf:
    case StockProc::LedgerCategory:
        l.insert(QStringLiteral("ppLabel16"), m_totals.value(QStringLiteral("EQTY")));
        break;
    case StockProc::Summary: {
        // Prints a check mark when same-price transfers were included.
        l.insert(QStringLiteral("ppLabel23"), sel.sameAmountTransfers ? QStringLiteral("√") : QString());
        const char *fields[] = {"BQTY", "BAMOUNT", "INQTY", "INAMOUNT", "OUTQTY", "OUTAMOUNT", "EQTY", "EAMOUNT"};
        // Quantity and amount alternate from ppLabel30 onward: BQTY goes to ppLabel30, BAMOUNT to
        // ppLabel31, and so on up to EAMOUNT in ppLabel37.
        for (int i = 0; i < 8; ++i)
            l.insert(QStringLiteral("ppLabel%1").arg(30 + i), m_totals.value(QLatin1String(fields[i])));
        break;
    }
    case StockProc::SummaryCategory: {
        const char *fields[] = {"BAMOUNT", "INAMOUNT", "OUTAMOUNT", "EAMOUNT"};
        // Only amounts are printed here, into ppLabel31, 33, 35 and 37.
        for (int i = 0; i < 4; ++i)
            l.insert(QStringLiteral("ppLabel%1").arg(31 + 2 * i), m_totals.value(QLatin1String(fields[i])));
        break;
    }
    case StockProc::Detail:
        break;
    }
    return l;
}

void TFormStockReport::printReport()
{
    report::Report r(this);
    r.setData(&m_rows);
    // If the template fails to load, printing is dropped without a message from this method.
    if (!r.load(report::templatePath(m_settings.printTemplate)))
        return;
    const auto labels = printLabels();
    for (auto it = labels.begin(); it != labels.end(); ++it)
        r.setLabelText(it.key(), it.value());
    r.print();
}

void TFormStockReport::designReport()
{
    report::Report r(this);
    r.setData(&m_rows);
    // Opens the designer only when the template loads.
    if (r.load(report::templatePath(m_settings.printTemplate)))
        r.design();
}

void TFormStockReport::exportRows()
{
    QList<forms::ExportColumn> columns;
    // exportColumns, when present, replaces the list columns. Group and title are joined without a
    // line break, giving one-line export headers.
    for (const StockColumn &c : m_settings.exportColumns.isEmpty() ? m_settings.columns : m_settings.exportColumns)
        columns << forms::ExportColumn{c.field, c.group.isEmpty() ? c.title : c.group + c.title};
    forms::ExportGrid(this, &m_rows, columns, m_settings.exportName, forms::ExportDialogStyle::Report);
}

void TFormStockReport::openBillOfLine()
{
    // Works on the current record of m_rows, and only when the window has a bill button and rows
    // are loaded.
    if (!m_settings.billButton || !m_rows.isOpen() || m_rows.isEmpty())
        return;
    const int type = m_rows.value(QStringLiteral("BILLTYPE")).toInt();
    // Only bill types 5, 6, 9 and 10 open a bill; any other line is ignored.
    if (type != 5 && type != 6 && type != 9 && type != 10)
        return;
    forms::openBill(m_rows.text(QStringLiteral("BILLID")), type);
}

// ---------------------------------------------------------------- stock alarm

TDLGFormSTORELEDGER_BJ::TDLGFormSTORELEDGER_BJ(forms::Session *session, QWidget *parent)
    : forms::TFormRoot(session, parent)
{
    setObjectName(QStringLiteral("DLGFormSTORELEDGER_BJ"));
    setWindowTitle(QStringLiteral("库存报警"));
    m_rows.setObjectName(QStringLiteral("ADOStoredProc_BJ"));
    m_rows.setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("库存报警"), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    // The data source is parented to the window, so it is deleted along with it.
    m_grid = new widgets::DBGrid(new widgets::DataSource(&m_rows, this), this);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setReadOnly(true);
    m_grid->setColumns({{QStringLiteral("GoodsCode"), QStringLiteral("货品编码"), 10},
                        {QStringLiteral("GOODSNAME"), QStringLiteral("货品名称"), 26},
                        {QStringLiteral("SPECNAME"), QStringLiteral("规格"), 12},
                        {QStringLiteral("UNIT"), QStringLiteral("单位"), 5},
                        {QStringLiteral("EQTY"), QStringLiteral("当前库存"), 12},
                        {QStringLiteral("DOWNQTY"), QStringLiteral("最低库存"), 12},
                        {QStringLiteral("TOPQTY"), QStringLiteral("最高库存"), 12}});
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *print = new QPushButton(QStringLiteral("打印"), this);
    print->setObjectName(QStringLiteral("BitBtnPRINT"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("BitBtnCLOSE"));
    buttons->addWidget(print);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(print, &QPushButton::clicked, this, &TDLGFormSTORELEDGER_BJ::printList);
    connect(close, &QPushButton::clicked, this, [this] {
        // When hosted inside a separate QDialog, as the ShowStockAlarm command does, Close accepts
        // that dialog. Otherwise the window closes itself.
        if (auto *dlg = qobject_cast<QDialog *>(window()); dlg && dlg != static_cast<QWidget *>(this))
            dlg->accept();
        else
            closeWindow();
    });
    resize(860, 480);
}

void TDLGFormSTORELEDGER_BJ::formShow()
{
    refresh();
}

void TDLGFormSTORELEDGER_BJ::refresh()
{
    if (!connection())
        return;
    db::StoredProc proc(connection());
    proc.setProcedureName(QStringLiteral("STORELEDGER_BJ"));
    // Without a session context the period is sent as an empty string.
    proc.setParam(QStringLiteral("@YYYYMM"), context() ? context()->currentPeriod() : QString());
    m_rows.disableControls();
    try {
        proc.open();
    } catch (...) {
        m_rows.enableControls();
        throw;
    }
    db::DataSet *r = proc.result();
    QHash<QString, QVariantList> goods;
    QSqlQuery q = connection()->exec(QStringLiteral("SELECT GOODSID, CODE, NAME, SPECNAME, UNIT FROM GOODS"));
    while (q.next())
        goods.insert(q.value(0).toString().trimmed(), {q.value(1), q.value(2), q.value(3), q.value(4)});
    QList<QVariantList> rows;
    for (int i = 0; i < r->recordCount(); ++i) {
        // The first four result columns are taken as goods id, EQTY, DOWNQTY and TOPQTY, matching
        // the names passed to loadRows below.
        QVariantList row{r->valueAt(i, 0), r->valueAt(i, 1), r->valueAt(i, 2), r->valueAt(i, 3)};
        // Unknown goods get four null values, so every row still has the eight fields named below.
        row += goods.value(r->valueAt(i, 0).toString().trimmed(), QVariantList(4));
        rows << row;
    }
    m_rows.loadRows({QStringLiteral("GOODSID"), QStringLiteral("EQTY"), QStringLiteral("DOWNQTY"), QStringLiteral("TOPQTY"),
                     QStringLiteral("GoodsCode"), QStringLiteral("GOODSNAME"), QStringLiteral("SPECNAME"), QStringLiteral("UNIT")},
                    rows);
    for (const char *f : {"EQTY", "DOWNQTY", "TOPQTY"})
        m_rows.fieldByName(QLatin1String(f)).displayFormat = Q;
    m_rows.enableControls();
}

void TDLGFormSTORELEDGER_BJ::printList()
{
    // A layout of its own: title, a header row and one boxed line per goods (highest stock
    // before lowest, as the printed form has always shown it).
    report::Report r(this);
    r.setData(&m_rows);
    // If no printing window is registered under this name, no template is set before print().
    if (const templates::PrintingWindow *w = templates::printingWindow(QStringLiteral("DLGFormSTORELEDGER_BJ")))
        r.setTemplate(templates::defaultTemplate(*w));
    r.print();
}

// ---------------------------------------------------------------- registration

void registerStockWindows(forms::WindowRegistry &registry, forms::Session *session)
{
    for (const StockWindowSettings &s : stockWindowSettings()) {
        // Copied so each factory lambda owns its settings by value.
        const StockWindowSettings settings = s;
        registry.addWindow(settings.objectName, settings.stayOnTop ? forms::WindowKind::StayOnTop : forms::WindowKind::MdiChild,
                           [session, settings](QWidget *) { return new TFormStockReport(session, settings); });
    }
    // From the menu the alarm opens modally, whatever the list holds.
    registry.addCommand(QStringLiteral("ShowStockAlarm"), [session](QWidget *mainWindow) {
        // The title-only flags leave no close button in the title bar, so the alarm's own Close
        // button ends the dialog.
        QDialog dlg(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        dlg.setWindowTitle(QStringLiteral("库存报警"));
        auto *layout = new QVBoxLayout(&dlg);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new TDLGFormSTORELEDGER_BJ(session, &dlg));
        dlg.resize(860, 480);
        // exec blocks until the dialog is accepted or closed; the alarm widget is deleted with the
        // stack dialog.
        dlg.exec();
    });
}

QWidget *createStockAlarm(forms::Session *session, QWidget *mainWindow)
{
    auto *w = new TDLGFormSTORELEDGER_BJ(session, mainWindow);
    // A separate top-level window that stays on top. WA_DeleteOnClose frees it on close; it is
    // returned without being shown.
    w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}

} // namespace sd::stock
