/*
 * Defines the bill report windows from one table: each Member describes a window's SQL pieces,
 * filters, extra looked-up columns, footer totals and export, and TFormBillReport builds its
 * toolbar, filter panel and result grid or category tree from that description. Running builds a
 * condition from the ticked filters and dates. It then either opens the member's SELECT or, for
 * category summaries, calls a stored procedure and loads its rows joined with category names.
 * Totals are summed after each run, and printing copies the ticked filters and those totals into
 * the report's labels.
 */
#include "reports/BillReports.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "db/StoredProc.h"
#include "format/NumberFormat.h"
#include "forms/Conditions.h"
#include "forms/Lookups.h"
#include "forms/PrintingWindows.h"
#include "forms/WindowRegistry.h"
#include "report/Report.h"
#include "report/ReportPaths.h"
#include "schema/BillKinds.h"
#include "services/Global.h"
#include "widgets/DBGrid.h"
#include "widgets/DBTreeList.h"
#include "widgets/DataSource.h"
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace sd::reports {

using services::Dialog;

namespace {

const QString kQty = QStringLiteral("#,##0.0000"); // quantity footers: thousands, four decimals
const QString kAmt = QStringLiteral("#,##0.00");   // amount footers: thousands, two decimals

// Builders for the filter rows of the table. Each prefix ends where conditionText appends the
// chosen key, and label names the report label that receives the chosen name when printing.
Filter store(const char *caption = "仓  库", const char *label = "ppLabel13")
{
    return {.caption = QString::fromUtf8(caption), .prefix = QStringLiteral(" AND STOREID = "), .pick = Pick::Store,
            .label = QLatin1String(label)};
}
Filter inStore(const char *prefix = " AND INSTOREID = ")
{
    return {.caption = QStringLiteral("调入仓库"), .prefix = QLatin1String(prefix), .pick = Pick::Store,
            .label = QStringLiteral("ppLabel15")};
}
Filter dept(const char *label = "ppLabel24")
{
    return {.caption = QStringLiteral("部门"), .prefix = QStringLiteral(" AND BUMENID = "), .pick = Pick::Dept,
            .label = QLatin1String(label)};
}
Filter vendor()
{
    return {.caption = QStringLiteral("供应商"), .prefix = QStringLiteral(" AND VENDORID = "), .pick = Pick::Vendor,
            .label = QStringLiteral("ppLabel15")};
}
Filter client(const char *caption = "客户")
{
    return {.caption = QString::fromUtf8(caption), .prefix = QStringLiteral(" AND CLIENTID = "), .pick = Pick::Client,
            .label = QStringLiteral("ppLabel15")};
}
Filter employee(const char *caption = "业务员")
{
    return {.caption = QString::fromUtf8(caption), .prefix = QStringLiteral(" AND EMPID = "), .pick = Pick::Employee,
            .label = QStringLiteral("ppLabel6")};
}
// The inbound bill keeps its inbound type in CLIENTID, the outbound bill its outbound type in VENDORID.
Filter rukuType(const char *label)
{
    return {.caption = QStringLiteral("入库类别"), .prefix = QStringLiteral(" AND CLIENTID = "), .pick = Pick::RukuType,
            .label = QLatin1String(label), .showsId = true};
}
Filter chukuType(const char *label)
{
    return {.caption = QStringLiteral("出库类别"), .prefix = QStringLiteral(" AND VENDORID = "), .pick = Pick::ChukuType,
            .label = QLatin1String(label), .showsId = true};
}
Filter paperNumber()
{
    // A free-typed filter with no pick list and no report label; its text goes into the condition
    // like a picked key.
    return {.caption = QStringLiteral("原始单号"), .prefix = QStringLiteral(" AND OLDBILLCODE = "), .pick = Pick::Text};
}
// The prefix leaves a subquery open; conditionText closes it with ")" after the typed shelf code.
Filter shelf()
{
    return {.caption = QStringLiteral("货架号"),
            .prefix = QStringLiteral(" AND HUOJIAID in (select huojiaid from huojia where code like "),
            .pick = Pick::Shelf};
}

// Builds a QStringList from UTF-8 literals, one entry per SQL line.
QStringList lines(std::initializer_list<const char *> texts)
{
    QStringList l;
    for (const char *t : texts)
        l << QString::fromUtf8(t);
    return l;
}

QVector<Member> makeMembers()
{
    QVector<Member> t;
    // Each condition start opens the WHERE clause of its family; dates and ticked filters are
    // appended after it.
    const QString inbound = QStringLiteral("  where  BILLTYPE  = 9"), outbound = QStringLiteral("  where  (BILLTYPE  = 10  OR BILLTYPE  = 3)"),
                  transfer = QStringLiteral("  where  BILLTYPE  = 5"), stocktaking = QStringLiteral("  where  BILLTYPE  = 6");
    // The columns shared by every bill query, placed between its first select line and its FROM
    // line.
    const QString second = QStringLiteral("BUMENID,EMPID,POSTMAN,OLDBILLCODE,MAKEMAN,FLAGPOST,MEMO ");
    const QStringList byCodeDate{QStringLiteral(" ORDER BY CODE,BILLDATE")};
    const QStringList byGoods{QStringLiteral(" ORDER BY GOODSID")};
    const QStringList grouped{QStringLiteral(" GROUP BY GOODSID"), QStringLiteral(" ORDER BY GOODSID")};
    const QStringList partyNames{QStringLiteral("VENDORNAME"), QStringLiteral("BUMENNAME"), QStringLiteral("EMPNAME")};
    const QString notRun = QStringLiteral("请先进行汇总！"), notRunPlain = QStringLiteral("请先进行汇总");
    // Each total names the summed field, its footer pattern, and whether the sum is rounded to
    // cents after summing.
    const Total qtyRounded{QStringLiteral("QUANTITY"), kQty, true}, amt{QStringLiteral("AMT"), kAmt, false},
        qtyPlain{QStringLiteral("QUANTITY"), kQty, false}, bookRounded{QStringLiteral("PRICE"), kQty, true};

    // Bill queries: one row per bill.
    auto query = [&](const char *window, const char *caption, int type, const QString &start, const char *first,
                     const char *view, QVector<Filter> filters, QStringList names, QStringList end, const char *exportName,
                     const QString &message) {
        // Query members select the member's first line, the shared columns and the FROM line in
        // that order, export as HTML and run under the caption 查询.
        return Member{.window = QLatin1String(window), .family = Family::Query, .caption = QString::fromUtf8(caption),
                      .billType = type, .conditionStart = start,
                      .selectLines = {QLatin1String(first), second, QLatin1String(view)}, .endLines = end,
                      .filters = filters, .names = names, .exportName = QString::fromUtf8(exportName),
                      .exportAs = forms::ExportFormat::Html, .notRunMessage = message, .runCaption = QStringLiteral("查询")};
    };
    // The bill queries list the looked-up name columns in names; fillCalculated fills each from
    // its id column.
    t << query("FormRKBILLCX", "入库开单查询", 9, inbound, "SELECT DISTINCT BILLID,BILLTYPE, CODE,BILLDATE, VENDORID,",
               " From VIEWRUKUBILL", {store(), dept(), vendor(), employee(), rukuType("ppLabel26")}, partyNames, byCodeDate,
               "入库开单查询", notRun);
    // This query window filters on BILLTYPE = 10 alone, while the outbound detail and summary
    // windows use the outbound condition that also takes BILLTYPE = 3.
    t << query("FormCKBILLCX", "出库开单查询", 10, QStringLiteral("  where  BILLTYPE  = 10"),
               "SELECT DISTINCT BILLID,BILLTYPE,CODE,BILLDATE, CLIENTID,", " From VIEWCHUKUBILL",
               {store(), dept(), client(), employee(), chukuType("ppLabel26")},
               {QStringLiteral("CLIENTNAME"), QStringLiteral("BUMENNAME"), QStringLiteral("EMPNAME")}, byCodeDate,
               "出库开单查询", notRun);
    // The stores of a transfer are on its lines, so lines with other stores would list the bill
    // once per pair: it is grouped to one row, showing the first pair among the matching lines.
    t << query("FormDBBILLCX", "调拨开单查询表", 5, transfer,
               "SELECT BILLID,BILLTYPE,CODE,BILLDATE,MIN(STOREID) AS STOREID,MIN(INSTOREID) AS INSTOREID,", " From VIEWCKDB",
               {store("调出仓库"), inStore(), employee("经手人")},
               {QStringLiteral("STORENAME"), QStringLiteral("INSTORENAME"), QStringLiteral("EMPNAME")},
               {QStringLiteral(" GROUP BY BILLID,BILLTYPE,CODE,BILLDATE,BUMENID,EMPID,POSTMAN,OLDBILLCODE,MAKEMAN,FLAGPOST,MEMO"),
                QStringLiteral(" ORDER BY CODE")},
               "调拨开单查询", notRunPlain);
    // The stocktaking query reuses partyNames, so VENDORNAME is looked up from the VENDORID it
    // selects; its department filter reports into ppLabel15.
    t << query("FormPDBILLCX", "盘点开单查询", 6, stocktaking, "SELECT DISTINCT BILLID,BILLTYPE,CODE,BILLDATE, VENDORID,",
               " From VIEWCKPD", {store(), dept("ppLabel15"), employee()}, partyNames, byCodeDate, "盘点开单查询", notRun);

    // Detail lists: one row per bill line.
    auto detail = [&](const char *window, const char *caption, int type, const QString &start, QStringList select,
                      QVector<Filter> filters, bool storeAndShelf, QVector<Total> totals, const char *exportName,
                      const QString &message) {
        // Detail members sort by goods, export as SYLK, and get the goods name columns looked up
        // for every row.
        return Member{.window = QLatin1String(window), .family = Family::Detail, .caption = QString::fromUtf8(caption),
                      .billType = type, .conditionStart = start, .selectLines = select, .endLines = byGoods,
                      .filters = filters, .goodsFields = true, .storeAndShelf = storeAndShelf, .totals = totals,
                      .exportName = QString::fromUtf8(exportName), .exportAs = forms::ExportFormat::Sylk,
                      .notRunMessage = message, .runCaption = QStringLiteral("查询")};
    };
    // The inbound detail sums its qty alias with rounding to cents; the other details sum
    // quantity. Only these two detail members also look up store names and shelf codes.
    t << detail("FormRKMXB", "入库开单明细表", 9, inbound,
                lines({"SELECT goodsid,BILLDATE,CODE,HUOJIAID,STOREID,", " quantity as qty ,price  ",
                       " , Round(quantity*price,2) AS   Amt", " From VIEWRUKUBILL"}),
                {store(), dept(), vendor(), employee(), rukuType("ppLabel21"), paperNumber(), shelf()}, true,
                {{QStringLiteral("qty"), kQty, true}, amt}, "入库开单明细", notRun);
    t << detail("FormCKMXB", "出库开单明细表", 10, outbound,
                lines({"SELECT goodsid,BILLDATE,CODE,HUOJIAID,STOREID,", " quantity ,aprice ",
                       " , Round(quantity*Aprice,2) AS   Amt", " From VIEWCHUKUBILL00"}),
                {store(), dept(), client(), employee(), chukuType("ppLabel21"), paperNumber(), shelf()}, true,
                {qtyRounded, amt}, "出库开单明细", notRunPlain);
    t << detail("FormDBMXB", "调拨开单明细表", 5, transfer,
                lines({"SELECT goodsid,BILLDATE,CODE,", " quantity  ", " , Round(quantity*Aprice,2) AS   Amt",
                       " From VIEWCKDBBILL00"}),
                {store("调出仓库"), inStore(" AND  INSTOREID = "), employee(), paperNumber()}, false, {qtyRounded, amt},
                "调拨开单明细", QStringLiteral("请先进行查询！"));
    // Stocktaking lines select price beside quantity and derive YKQTY as quantity minus price; Amt
    // prices that difference at aprice, rounded to cents.
    t << detail("FormPDMXB", "盘点开单明细表", 6, stocktaking,
                lines({"SELECT goodsid,BILLDATE,CODE,", " quantity ,price ,quantity-price  as YKQTY   ",
                       " , Round((quantity-price)*aprice,2) AS   Amt", " From VIEWCKPDBILL00"}),
                {store(), dept("ppLabel15"), employee(), paperNumber()}, false,
                {qtyRounded, bookRounded, {QStringLiteral("YKQTY"), kQty, true}, amt}, "盘点开单明细", notRun);

    // Summaries by goods.
    auto goods = [&](const char *window, const char *caption, int type, const QString &start, QStringList select,
                     QVector<Filter> filters, QVector<Total> totals, const char *exportName, forms::ExportFormat format,
                     const QString &message) {
        // Goods summaries group by GOODSID before ordering, and the grid footer of GOODSNAME
        // carries the total caption.
        return Member{.window = QLatin1String(window), .family = Family::GoodsSummary, .caption = QString::fromUtf8(caption),
                      .billType = type, .conditionStart = start, .selectLines = select, .endLines = grouped,
                      .filters = filters, .goodsFields = true, .totals = totals,
                      .totalCaptionField = QStringLiteral("GOODSNAME"), .exportName = QString::fromUtf8(exportName),
                      .exportAs = format, .notRunMessage = message, .runCaption = QStringLiteral("汇总")};
    };
    t << goods("FormRKHZTJB", "入库开单汇总表", 9, inbound,
               lines({"SELECT goodsid,", " sum(quantity) AS  quantity", " , sum(Round(quantity*price,2)) AS   Amt",
                      " From VIEWRUKUBILL"}),
               {store(), dept(), vendor(), employee(), rukuType("ppLabel21"), paperNumber()}, {qtyPlain, amt},
               "入库开单汇总", forms::ExportFormat::Html, notRun);
    t << goods("FormCKHZTJB", "出库开单汇总表", 10, outbound,
               lines({"SELECT goodsid,", " sum(quantity) AS  quantity", " , sum(Round(quantity*Aprice,2)) AS   Amt",
                      " From VIEWCHUKUBILL00"}),
               {store(), dept(), client("客 户"), employee(), chukuType("ppLabel21"), paperNumber()}, {qtyPlain, amt},
               "出库开单汇总", forms::ExportFormat::Html, notRunPlain);
    t << goods("FormDBHZTJB", "调拨开单汇总表", 5, transfer,
               lines({"SELECT goodsid,", " sum(quantity) AS  quantity", " , sum(Round(quantity*Aprice,2)) AS   Amt",
                      " From VIEWCKDBBILL00"}),
               {store("调出仓库"), inStore(), employee("经手人"), paperNumber()}, {qtyPlain, amt}, "调拨开单汇总",
               forms::ExportFormat::Sylk, notRunPlain);
    // The stocktaking summary also sums price, and its PRICE total is rounded to cents while the
    // quantity total is not.
    t << goods("FormPDHZTJB", "盘点开单汇总表", 6, stocktaking,
               lines({"SELECT goodsid,", " sum(price) AS  price,", " sum(quantity) AS  quantity",
                      " ,sum(quantity-price) AS YKQTY", " , sum(Round((quantity-price)*Aprice,2)) AS   Amt",
                      " From VIEWCKPDBILL00"}),
               {store(), dept("ppLabel15"), employee(), paperNumber()}, {qtyPlain, bookRounded, amt}, "盘点开单汇总",
               forms::ExportFormat::Sylk, notRunPlain);

    // Summaries by goods category, computed by the bill-tree procedures.
    auto category = [&](const char *window, const char *caption, int type, const char *procedure, const char *start,
                        QVector<Filter> filters, const char *exportName, forms::ExportFormat format) {
        // Category members have no select lines: their condition, starting with AND, is handed to
        // the stored procedure as a fragment. They set no not-run message, so printing does not
        // check that a run happened.
        return Member{.window = QLatin1String(window), .family = Family::CategorySummary,
                      .caption = QString::fromUtf8(caption), .billType = type, .conditionStart = QLatin1String(start),
                      .procedure = QLatin1String(procedure), .filters = filters,
                      .totals = {qtyPlain, amt}, .exportName = QString::fromUtf8(exportName), .exportAs = format,
                      .runCaption = QStringLiteral("汇总")};
    };
    t << category("FormRKHZTJBLCODE", "入库开单类别汇总表", 9, "RUKUBILLTREE", "  and  BILLTYPE  = 9",
                  {store(), dept(), vendor(), employee(), rukuType("ppLabel21")}, "入库开单类别汇总",
                  forms::ExportFormat::Html);
    t << category("FormCKHZTJBLCODE", "出库开单类别汇总表", 10, "CHUKUBILLTREE", "  AND  (BILLTYPE  = 10  OR BILLTYPE  = 3)",
                  {store(), dept(), client("客 户"), employee(), chukuType("ppLabel21")}, "出库开单类别汇总",
                  forms::ExportFormat::Html);
    t << category("FormDBHZTJBLCODE", "调拨开单类别汇总表", 5, "CKDBBILLTREE", "  AND  BILLTYPE  = 5",
                  {store("调出仓库"), inStore(), employee()}, "调拨开单类别汇总", forms::ExportFormat::Sylk);
    t << category("FormPDHZTJBLCODE", "盘点开单类别汇总表", 6, "CKPDBILLTREE", "  and  BILLTYPE  = 6",
                  {store(), dept("ppLabel15"), employee()}, "盘点开单类别汇总", forms::ExportFormat::Sylk);
    return t;
}

// std::round rounds halves away from zero: 10.006 becomes 1000.6, then 1001, then 10.01.
double roundCents(double v)
{
    return std::round(v * 100.0) / 100.0;
}

} // namespace

const templates::PrintingWindow &Member::settings() const
{
    // The catalogue entry named by the member's window; the returned pointer is dereferenced as it
    // comes.
    return *templates::printingWindow(window);
}

const QVector<Member> &billReportMembers()
{
    // Built once on the first call and kept for the program's life, so pointers handed out by
    // billReportMember stay valid.
    static const QVector<Member> members = makeMembers();
    return members;
}

const Member *billReportMember(const QString &window)
{
    // Window names match without regard to case; the first match wins and nullptr means no such
    // report.
    for (const Member &m : billReportMembers())
        if (m.window.compare(window, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

QString conditionText(const Member &m, const QHash<int, QString> &values, bool dates, const QDate &from, const QDate &to)
{
    // The text starts with the member's condition start, then the date range when asked, then each
    // usable filter in table order.
    forms::Condition c(m.conditionStart);
    if (dates)
        c.date(QStringLiteral(" AND  BILLDATE >= "), from).date(QStringLiteral(" AND  BILLDATE <= "), to);
    for (int i = 0; i < m.filters.size(); ++i) {
        // values holds only ticked filters, keyed by their index in m.filters.
        if (!values.contains(i))
            continue;
        const Filter &f = m.filters[i];
        const QString v = values.value(i).trimmed();
        if (v.isEmpty())
            continue; // a ticked filter with nothing chosen adds nothing
        // Shelf codes go through contains with ")" as the closing text, ending the subquery its
        // prefix opened.
        if (f.pick == Pick::Shelf)
            c.contains(f.prefix, v, QStringLiteral(")"));
        else
            c.value(f.prefix, v);
    }
    return c.text();
}

QString queryText(const Member &m, const QString &condition)
{
    // Joins select lines, the condition and end lines with newlines, e.g. the inbound query ends
    // with the condition line and then " ORDER BY CODE,BILLDATE".
    return (m.selectLines + QStringList{condition} + m.endLines).join(QLatin1Char('\n'));
}

TFormBillReport::TFormBillReport(forms::Session *context, const Member &member, QWidget *parent)
    : TFormRoot(context, parent), m_member(member)
{
    setObjectName(member.window);
    setWindowTitle(member.caption);
    const templates::PrintingWindow &settings = member.settings();

    // The rows every view, total, print and export read; opened by run() or filled by
    // runCategories().
    m_rows = new db::DataSet(connection(), this);
    m_rows->setObjectName(QStringLiteral("AQrySum"));
    m_rows->setReadOnly(true);
    // The names looked up for every fetched row.
    auto declare = [this](const QString &name, int type = QMetaType::QString, int size = 20) {
        // Each call adds a calculated column, text of 20 characters unless a type and size are
        // given.
        m_rows->addCalculatedField(name, type, size);
    };
    // Query rows get a name column for each party id plus the posted-state text.
    if (member.family == Family::Query) {
        for (const QString &n : member.names)
            declare(n);
        declare(QStringLiteral("FLAGPOSTNAME"));
    }
    if (member.goodsFields) {
        declare(QStringLiteral("GoodsCode"));
        declare(QStringLiteral("GOODSNAME"), QMetaType::QString, 100);
        declare(QStringLiteral("SPECNAME"), QMetaType::QString, 50);
        declare(QStringLiteral("UNIT"));
        declare(QStringLiteral("INF_COSTINGTYPEID"), QMetaType::Int, 0);
    }
    if (member.storeAndShelf) {
        declare(QStringLiteral("STORENAME"));
        declare(QStringLiteral("HUOJIACODE"), QMetaType::QString, 50);
    }
    m_source = new widgets::DataSource(m_rows, this);
    m_source->setObjectName(QStringLiteral("DataSource1"));
    // With autoEdit off, the read-only grid can never put the dataset into edit state.
    m_source->setAutoEdit(false);
    m_report = new report::Report(this);
    m_report->setObjectName(QStringLiteral("ppReport1"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The toolbar.
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    barLayout->setSpacing(1);
    // A toolbar entry: object name, caption, shortcut text, standard icon and the slot it calls.
    struct ButtonDef {
        const char *name;
        QString caption;
        const char *shortcut;
        QStyle::StandardPixmap icon;
        void (TFormBillReport::*slot)();
    };
    QList<ButtonDef> defs{
        {"ToolButtonCLOSE", QStringLiteral("关闭"), "Esc", QStyle::SP_DialogCloseButton, &TFormBillReport::closeWindow},
        {"ToolButtonQUERY", member.runCaption, "F5", QStyle::SP_BrowserReload, &TFormBillReport::run},
        {"ToolButtonPRINT", QStringLiteral("打印"), "Ctrl+P", QStyle::SP_FileDialogDetailedView, &TFormBillReport::printReport},
        {"ToolButtonPRINTFORMAT", QStringLiteral("打印格式"), "", QStyle::SP_FileDialogListView, &TFormBillReport::designReport},
        {"ToolButtonEXPORT", QStringLiteral("导出数据"), "Ctrl+S", QStyle::SP_DriveFDIcon, &TFormBillReport::exportRows}};
    // Only query windows can open the bill behind a row.
    if (member.family == Family::Query)
        defs << ButtonDef{"ToolButtonBILL", QStringLiteral("单据"), "Ctrl+O", QStyle::SP_FileIcon, &TFormBillReport::openBill};
    for (const ButtonDef &d : defs) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(d.name));
        b->setText(d.caption);
        b->setIcon(style()->standardIcon(d.icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        // An empty shortcut string leaves the button without a key.
        if (*d.shortcut)
            b->setShortcut(QKeySequence(QLatin1String(d.shortcut)));
        const auto slot = d.slot;
        // The member-function pointer is copied into the lambda, so each button calls its own slot
        // on this window.
        connect(b, &QToolButton::clicked, this, [this, slot] { (this->*slot)(); });
        barLayout->addWidget(b);
        m_buttons.insert(QLatin1String(d.name), b);
    }
    barLayout->addStretch();
    outer->addWidget(bar);

    auto *title = new QLabel(member.caption, this);
    title->setObjectName(QStringLiteral("LabelTitle"));
    QFont tf = title->font();
    // The title is 8 points larger than the default font, and bold.
    tf.setPointSize(tf.pointSize() + 8);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    outer->addWidget(title);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelFilter"));
    panel->setFrameShape(QFrame::StyledPanel);
    buildFilters(panel);
    outer->addWidget(panel);

    // The result: a grid, or a tree of categories with the flat grid behind it for the export.
    QList<widgets::Column> columns;
    // Columns, titles and widths come from the printing catalogue entry of this window.
    for (const templates::Column &c : settings.grid())
        columns.append(widgets::Column{c.field, c.title, c.width});
    m_grid = new widgets::DBGrid(m_source, this);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    m_grid->setColumns(columns);
    m_grid->setReadOnly(true);
    m_grid->setAlternatingRowColors(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Category rows form a tree keyed by LCODE with PREVNO as parent; rows whose parent is "-1"
    // are roots, and sibling rows sort by NAME. The flat grid stays built but hidden.
    if (member.family == Family::CategorySummary) {
        m_tree = new widgets::DBTreeList(m_source, this);
        m_tree->setObjectName(QStringLiteral("cxDBTreeList1"));
        m_tree->setKeyField(QStringLiteral("LCODE"));
        m_tree->setParentField(QStringLiteral("PREVNO"));
        m_tree->setRootValue(QStringLiteral("-1"));
        m_tree->setColumns(columns);
        m_tree->setSortField(QStringLiteral("NAME"));
        m_tree->setAlternatingRowColors(true);
        m_tree->setFooterVisible(true);
        outer->addWidget(m_tree, 1);
        m_grid->hide();
    } else {
        // Windows without totals show no footer line.
        m_grid->setFooterVisible(!member.totals.isEmpty());
        outer->addWidget(m_grid, 1);
        // A double-click opens the bill of that row.
        if (member.family == Family::Query)
            connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { openBill(); });
    }

    // The callback is set only after everything it reads has been built.
    m_rows->calcFields = [this](db::DataSet &row) { fillCalculated(row); };
    // Only category summaries may print before a run; the other windows enable printing after
    // their first successful run.
    m_buttons.value(QStringLiteral("ToolButtonPRINT"))->setEnabled(member.family == Family::CategorySummary);
    resize(1200, 660);
}

TFormBillReport::~TFormBillReport()
{
    // The dataset and source are children that outlive this body, so the row callback into
    // fillCalculated and the source's signals to this window are cut first.
    m_rows->calcFields = nullptr;
    QObject::disconnect(m_source, nullptr, this, nullptr);
}

void TFormBillReport::buildFilters(QWidget *panel)
{
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    m_dateCheck = new QCheckBox(QStringLiteral("制单日期"), panel);
    m_dateCheck->setObjectName(QStringLiteral("CheckBoxDATE"));
    m_from = new QDateEdit(QDate::currentDate(), panel);
    m_from->setObjectName(QStringLiteral("DateTimePicker1"));
    m_to = new QDateEdit(QDate::currentDate(), panel);
    m_to->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit *d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auto *dates = new QHBoxLayout;
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("到"), panel));
    dates->addWidget(m_to);
    dates->addStretch();
    grid->addWidget(m_dateCheck, 0, 0);
    grid->addLayout(dates, 0, 1, 1, 3);

    // Two filter rows to a line after the dates: check box, (key), name, ":::".
    for (int i = 0; i < m_member.filters.size(); ++i) {
        const Filter &f = m_member.filters[i];
        const int line = 1 + i / 2, col = (i % 2) * 4;
        // Controls are named after the column they filter: CheckBoxSTOREID, EditNameSTOREID ...
        const QString tag = f.prefix.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty).toUpper();
        // The tag is the second word of the prefix with empty sections skipped: " AND  INSTOREID =
        // " gives INSTOREID, the shelf prefix gives HUOJIAID.
        FilterUi ui;
        ui.check = new QCheckBox(f.caption, panel);
        ui.check->setObjectName(QStringLiteral("CheckBox%1").arg(tag));
        ui.edit = new QLineEdit(panel);
        ui.edit->setObjectName(QStringLiteral("Edit%1").arg(tag));
        auto *value = new QHBoxLayout;
        value->setSpacing(2);
        // Typed filters get one editable box; picked filters get a read-only key box, a read-only
        // name box and a pick button.
        if (f.pick == Pick::Text || f.pick == Pick::Shelf) {
            value->addWidget(ui.edit, 1);
        } else {
            ui.edit->setReadOnly(true);
            ui.edit->setMaximumWidth(60);
            // The key box is shown only where the filter asks for it, as the two type filters do.
            ui.edit->setVisible(f.showsId);
            ui.name = new QLineEdit(panel);
            ui.name->setObjectName(QStringLiteral("EditName%1").arg(tag));
            ui.name->setReadOnly(true);
            ui.button = new QToolButton(panel);
            ui.button->setObjectName(QStringLiteral("Button%1").arg(tag));
            ui.button->setText(QStringLiteral(":::"));
            // The filter index is captured, so each button picks for its own row.
            connect(ui.button, &QToolButton::clicked, this, [this, i] { pickFilter(i); });
            value->addWidget(ui.edit);
            value->addWidget(ui.name, 1);
            value->addWidget(ui.button);
        }
        grid->addWidget(ui.check, line, col);
        grid->addLayout(value, line, col + 1, 1, 3);
        // Kept by filter index, the same index conditionText and printReport use for
        // m_member.filters.
        m_rows_ui.insert(i, ui);
    }
    // Columns 1 and 5 hold the name boxes of the two filters on a line and take the spare width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);
}

QString TFormBillReport::lookupName(Pick pick, const QString &key) const
{
    forms::Lookups *l = context() ? context()->lookups : nullptr;
    // Without lookups, or with a blank key, the name stays empty.
    if (!l || key.trimmed().isEmpty())
        return QString();
    switch (pick) {
    case Pick::Store: return l->LookupStoreName(key);
    case Pick::Dept: return l->LookupDeptName(key);
    case Pick::Vendor: return l->LookupVendorName(key);
    case Pick::Client: return l->LookupClientName(key);
    case Pick::Employee: return l->LookupEmployeeName(key);
    case Pick::RukuType: return l->LookupRukuTypeName(key);
    case Pick::ChukuType: return l->LookupChukuTypeName(key);
    // Typed filters have no name to look up.
    case Pick::Text:
    case Pick::Shelf: break;
    }
    return QString();
}

void TFormBillReport::setFilterValue(int index, const QString &key)
{
    // A copy of the stored controls; an unknown index yields one with no edit, and nothing is set.
    const FilterUi ui = m_rows_ui.value(index);
    if (!ui.edit)
        return;
    ui.edit->setText(key);
    if (ui.name)
        ui.name->setText(lookupName(m_member.filters[index].pick, key));
}

void TFormBillReport::pickFilter(int index)
{
    struct PickList {
        Pick pick;
        const char *kind, *caption, *sql, *key;
    };
    static const PickList lists[] = {
        {Pick::Store, "Store", "请选择仓库", " SELECT * from STORE ORDER BY  CODE ", "STOREID"},
        {Pick::Dept, "Dept", "请选择部门", " SELECT * from BUMEN  ORDER BY CODE", "BUMENID"},
        {Pick::Vendor, "Vendor", "请选择供应商", "select * from VENDOR  ORDER BY CODE", "VENDORID"},
        {Pick::Client, "Client", "请选择客户", "select * from CLIENT ORDER BY CODE", "CLIENTID"},
        {Pick::Employee, "Employee", "请选择业务员", " SELECT * from EMPLOY  ORDER BY CODE", "EMPID"},
        {Pick::RukuType, "RukuType", "请选择入库类别", " SELECT * from RUKUTYPE ORDER BY CODE", "RUKUTYPEID"},
        {Pick::ChukuType, "ChukuType", "请选择出库类别", " SELECT * from CHUKUTYPE  ORDER BY CODE", "CHUKUTYPEID"}};
    const Filter &f = m_member.filters[index];
    // The pick list is chosen by the filter's kind; typed filters have no list and nothing
    // happens.
    for (const PickList &p : lists) {
        if (p.pick != f.pick)
            continue;
        // Cancelling leaves both edits empty.
        setFilterValue(index, QString());
        std::unique_ptr<forms::PickDialog> dlg = forms::makePickDialog(QLatin1String(p.kind));
        // With no dialog for this kind, a warning is shown and the filter stays cleared.
        if (!dlg) {
            Dialog().ShowWarning(QStringLiteral("此功能尚未提供，请等待以后的版本！"));
            return;
        }
        // On acceptance the key column of the list, e.g. STOREID for stores, fills the key box and
        // its name is looked up.
        if (dlg->exec(QString::fromUtf8(p.caption), QString::fromUtf8(p.sql)))
            setFilterValue(index, dlg->currentValue(QLatin1String(p.key)).toString());
        return;
    }
}

QString TFormBillReport::currentCondition() const
{
    QHash<int, QString> values;
    // The key box holds the value for picked filters as well as typed ones.
    for (auto it = m_rows_ui.cbegin(); it != m_rows_ui.cend(); ++it)
        if (it->check->isChecked())
            values.insert(it.key(), it->edit->text());
    // The date range applies only while its check box is ticked.
    return conditionText(m_member, values, m_dateCheck->isChecked(), m_from->date(), m_to->date());
}

void TFormBillReport::fillCalculated(db::DataSet &row)
{
    forms::Lookups *l = context() ? context()->lookups : nullptr;
    if (m_member.family == Family::Query) {
        // FLAGPOST 1 shows 已记帐, anything else 未记帐; this is set even when no lookups are available.
        row.setValue(QStringLiteral("FLAGPOSTNAME"),
                     row.value(QStringLiteral("FLAGPOST")).toInt() == 1 ? QStringLiteral("已记帐") : QStringLiteral("未记帐"));
        if (!l)
            return;
        // Each name column reads the id column its upper-cased name stands for; names outside this
        // list stay empty.
        for (const QString &name : m_member.names) {
            const QString n = name.toUpper();
            if (n == QLatin1String("VENDORNAME"))
                row.setValue(name, l->LookupVendorName(row.text(QStringLiteral("VENDORID"))));
            else if (n == QLatin1String("CLIENTNAME"))
                row.setValue(name, l->LookupClientName(row.text(QStringLiteral("CLIENTID"))));
            else if (n == QLatin1String("STORENAME"))
                row.setValue(name, l->LookupStoreName(row.text(QStringLiteral("STOREID"))));
            else if (n == QLatin1String("INSTORENAME"))
                row.setValue(name, l->LookupStoreName(row.text(QStringLiteral("INSTOREID"))));
            else if (n == QLatin1String("BUMENNAME"))
                row.setValue(name, l->LookupDeptName(row.text(QStringLiteral("BUMENID"))));
            else if (n == QLatin1String("EMPNAME"))
                row.setValue(name, l->LookupEmployeeName(row.text(QStringLiteral("EMPID"))));
        }
        return;
    }
    if (!l)
        return;
    // Goods name, code, spec, unit and costing type come from the lookups for the row's goods.
    if (m_member.goodsFields)
        l->FillGoodsFields(row);
    if (m_member.storeAndShelf) {
        row.setValue(QStringLiteral("STORENAME"), l->LookupStoreName(row.text(QStringLiteral("STOREID"))));
        row.setValue(QStringLiteral("HUOJIACODE"), l->LookupShelfCode(row.text(QStringLiteral("HUOJIAID"))));
    }
}

void TFormBillReport::run()
{
    const QString condition = currentCondition();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Clearing the run flag and totals first means a failed run leaves no stale totals and, where
    // a not-run message is set, printing refuses.
    m_ran = false;
    m_totals.clear();
    try {
        if (m_member.family == Family::CategorySummary) {
            runCategories(condition);
        } else {
            // The query text is only changed on a closed dataset.
            m_rows->close();
            m_rows->setSql(queryText(m_member, condition));
            m_rows->open();
        }
        m_ran = true;
    } catch (const db::DbError &e) {
        QApplication::restoreOverrideCursor();
        m_rows->close();
        Dialog().ShowError(e.message() + QLatin1Char(' ') + e.className());
        return;
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        m_rows->close();
        Dialog().ShowError(QString::fromUtf8(e.what()));
        return;
    }
    // Numbers show in the formats of the catalogue's columns.
    for (const templates::Column &c : m_member.settings().grid()) {
        // Only fields present in the result and with a catalogue format get one.
        const int fi = m_rows->fieldIndex(c.field);
        if (fi >= 0 && !c.format.isEmpty())
            m_rows->field(fi).displayFormat = c.format;
    }
    // Totals are summed from the rows just fetched; the cursor is restored after them.
    computeTotals();
    QApplication::restoreOverrideCursor();
    m_buttons.value(QStringLiteral("ToolButtonPRINT"))->setEnabled(true);
}

void TFormBillReport::runCategories(const QString &condition)
{
    // The tree is disabled while the procedure runs; on failure it is enabled again and the error
    // rethrown for run() to report.
    if (m_tree)
        m_tree->setEnabled(false);
    m_rows->close();
    // The condition goes whole to the procedure, however long it is.
    db::StoredProc proc(connection());
    // The procedure gets the whole condition in @INSQLSTRING and returns the totals by category
    // code.
    proc.setProcedureName(m_member.procedure);
    proc.setParam(QStringLiteral("@INSQLSTRING"), condition);
    try {
        proc.open();
    } catch (...) {
        if (m_tree)
            m_tree->setEnabled(true);
        throw;
    }
    // Category rows with their parent, name, unit and display code.
    db::DataSet types(connection());
    types.setSql(QStringLiteral("SELECT LCODE, LCODE00, PREVNO, NAME, unit FROM VIEWGOODSTYPEGOODSTREE"));
    types.open();
    // Category code, trimmed, to its display code, parent, name and unit.
    QHash<QString, QVariantList> byCode;
    for (int r = 0; r < types.recordCount(); ++r)
        byCode.insert(types.valueAt(r, 0).toString().trimmed(),
                      {types.valueAt(r, 1), types.valueAt(r, 2), types.valueAt(r, 3), types.valueAt(r, 4)});
    const db::DataSet &res = *proc.result();
    QStringList columns{QStringLiteral("LCODE"), QStringLiteral("QUANTITY"), QStringLiteral("AMT"), QStringLiteral("PRICE"),
                        QStringLiteral("LCODE00"), QStringLiteral("PREVNO"), QStringLiteral("NAME"), QStringLiteral("UNIT")};
    // PRICE may be absent from the result; its column then loads as 0.0.
    const int lcode = res.fieldIndex(QStringLiteral("LCODE")), qty = res.fieldIndex(QStringLiteral("QUANTITY")),
              amount = res.fieldIndex(QStringLiteral("AMT")), book = res.fieldIndex(QStringLiteral("PRICE"));
    QList<QVariantList> rows;
    for (int r = 0; r < res.recordCount(); ++r) {
        const QString code = res.valueAt(r, lcode).toString().trimmed();
        // A code missing from the category view shows as its own display code, with no parent,
        // name or unit.
        const QVariantList names = byCode.value(code, {code, QString(), QString(), QString()});
        rows << QVariantList{code, res.valueAt(r, qty).toDouble(), res.valueAt(r, amount).toDouble(),
                             book >= 0 ? res.valueAt(r, book).toDouble() : 0.0, names[0], names[1], names[2], names[3]};
    }
    // The dataset is filled with these eight columns in this order, one row per procedure row.
    m_rows->loadRows(columns, rows);
    if (m_tree)
        m_tree->setEnabled(true);
}

void TFormBillReport::computeTotals()
{
    m_grid->clearFooter();
    if (m_tree)
        m_tree->clearFooter();
    // With no open rows the footers stay empty.
    if (!m_rows->isOpen())
        return;
    // One pass over all rows, the cursor left where it is.
    for (const Total &t : m_member.totals) {
        // Totals whose field is absent from the result are skipped and get no entry in m_totals.
        const int fi = m_rows->fieldIndex(t.field);
        if (fi < 0)
            continue;
        double sum = 0;
        for (int r = 0; r < m_rows->recordCount(); ++r)
            sum += m_rows->valueAt(r, fi).toDouble();
        // Rounding is applied to the finished sum, not to each row.
        if (t.roundFirst)
            sum = roundCents(sum);
        // Kept upper-cased so printReport can check template columns by name.
        m_totals.insert(t.field.toUpper(), sum);
        const QString text = format::formatNumber(sum, t.pattern);
        // Totals go to the tree's footer when the window has one, otherwise to the grid's.
        if (m_tree)
            m_tree->setFooterText(t.field, text);
        else
            m_grid->setFooterText(t.field, text);
    }
    // The total caption is always written into the grid footer.
    if (!m_member.totalCaptionField.isEmpty())
        m_grid->setFooterText(m_member.totalCaptionField, QStringLiteral("     合       计"));
}

QString TFormBillReport::footerText(const QString &field) const
{
    // Reads the footer of whichever view received the totals.
    return m_tree ? m_tree->footerText(field) : m_grid->footerText(field);
}

bool TFormBillReport::loadReport()
{
    // The report reads this window's rows; returns false when the catalogue template does not
    // load.
    m_report->setData(m_rows);
    return m_report->load(report::templatePath(m_member.settings().file));
}

void TFormBillReport::printReport()
{
    // Members with a not-run message print only after a successful run and while the rows are
    // open.
    if (!m_member.notRunMessage.isEmpty() && (!m_ran || !m_rows->isOpen())) {
        Dialog().Box(m_member.notRunMessage, services::AppTitle(), QMessageBox::NoIcon, QMessageBox::Ok);
        return;
    }
    if (!loadReport())
        return;
    const templates::PrintingWindow &settings = m_member.settings();
    // The type caption: hidden on the bill queries, shown where the window has a type filter.
    for (const Filter &f : m_member.filters) {
        // Only the two type filters carry a caption to show or hide.
        if (f.pick != Pick::RukuType && f.pick != Pick::ChukuType)
            continue;
        // Query windows hide both the type caption and value; other windows show the caption.
        if (const templates::ValueLabel *v = settings.label(f.label)) {
            const bool show = m_member.family != Family::Query;
            if (!v->captionName.isEmpty())
                m_report->setLabelVisible(v->captionName, show);
            if (!show)
                m_report->setLabelVisible(v->valueName, false);
        }
    }
    // Filters ticked at the time of printing; the others keep the template's text.
    if (m_dateCheck->isChecked()) {
        // The printed range uses ISO dates, e.g. 2024-05-01.
        m_report->setLabelText(QStringLiteral("ppLabel8"), m_from->date().toString(Qt::ISODate));
        m_report->setLabelText(QStringLiteral("ppLabel9"), m_to->date().toString(Qt::ISODate));
    }
    for (int i = 0; i < m_member.filters.size(); ++i) {
        const Filter &f = m_member.filters[i];
        const FilterUi ui = m_rows_ui.value(i);
        // Filters without a report label, unticked ones and typed ones, which have no name box,
        // leave the template's text.
        if (f.label.isEmpty() || !ui.check->isChecked() || !ui.name)
            continue;
        // Query windows skip the type filters, whose labels were hidden above.
        if (m_member.family == Family::Query && (f.pick == Pick::RukuType || f.pick == Pick::ChukuType))
            continue;
        m_report->setLabelText(f.label, ui.name->text());
    }
    // Totals under their columns.
    for (const templates::ValueLabel &t : settings.totals)
        if (!t.underColumn.isEmpty() && m_totals.contains(t.underColumn.toUpper()))
            m_report->setLabelText(t.valueName, footerText(t.underColumn));
    // Template total labels under a column summed in the last run get that column's footer text
    // before printing.
    m_report->print();
}

void TFormBillReport::designReport()
{
    if (loadReport())
        m_report->design();
}

void TFormBillReport::exportRows()
{
    QList<forms::ExportColumn> columns;
    for (const templates::Column &c : m_member.settings().grid())
        columns.append(forms::ExportColumn{c.field, c.exportTitleOrTitle()});
    // The cursor position is saved so it can be restored after the export walks the rows.
    const db::DataSet::Bookmark at = m_rows->isOpen() ? m_rows->bookmark() : 0;
    // A closed dataset is passed as null.
    forms::ExportGrid(this, m_rows->isOpen() ? m_rows : nullptr, columns, m_member.exportName,
                      forms::ExportDialogStyle::Report, m_member.exportAs);
    // The saved position is restored only if the bookmark still refers to a row.
    if (m_rows->isOpen() && m_rows->bookmarkValid(at))
        m_rows->gotoBookmark(at);
}

void TFormBillReport::openBill()
{
    // Only query windows, with an open dataset and a current row, open a bill.
    if (m_member.family != Family::Query || !m_rows->isOpen() || m_rows->isEmpty())
        return;
    // The bill window of the row's type on this one bill; one already open is only brought up.
    forms::openBill(m_rows->text(QStringLiteral("BILLID")), m_rows->value(QStringLiteral("BILLTYPE")).toInt());
}

} // namespace sd::reports
