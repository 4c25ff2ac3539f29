/*
 * Builds the goods, client and vendor maintenance windows, each from one settings record: a
 * category or area tree on the left, and on the right tabbed edit pages over a read-only grid, all
 * bound to one record dataset. The base class owns the record dataset, the tree dataset and the
 * record-operations object, and routes every toolbar action through them. Each change of either
 * dataset's state re-runs stateChanged to enable buttons and edit controls. Choosing a tree node
 * re-reads the records of that node and everything below it through the closure table. The derived
 * classes add their edit controls and lookup lists in their constructors, then open those lists in
 * formShow after the base has opened its own datasets.
 */
#include "ClientGongGoods.h"
#include "forms/FormSingleTable.h"
#include "forms/Keys.h"
#include "forms/RecordUsage.h"
#include "db/DataSet.h"
#include "db/Gbk.h"
#include "report/Report.h"
#include "report/ReportPaths.h"
#include "services/DBOperation.h"
#include "services/Global.h"
#include "widgets/DBEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupCombo.h"
#include "widgets/DBTreeList.h"
#include "widgets/DataSource.h"
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd::masterdata {

using services::Dialog;

namespace {

// Makes a grid column: the field name is taken as Latin-1 and the caption as UTF-8 source text.
// The width defaults to 0 when none is given.
widgets::Column col(const char *field, const char *caption, int width = 0)
{
    return widgets::Column{QLatin1String(field), QString::fromUtf8(caption), width};
}

// Clients and vendors share one layout and both hang on the Area tree. They differ only in the
// table name, the captions, the spelling of some column fields, the print template and the filter
// settings.
GongGoodsSettings partner(bool client)
{
    GongGoodsSettings s;
    s.objectName = client ? QStringLiteral("FormClient") : QStringLiteral("FormVENDOR");
    s.caption = client ? QStringLiteral("客户资料") : QStringLiteral("供应商资料");
    s.sql = client ? QStringLiteral("select * from Client  ORDER BY CODE") : QStringLiteral("select * from VENDOR   order by code");
    s.treeTable = QStringLiteral("Area");
    s.treeBand = QStringLiteral("区域资料");
    s.treeCodeCaption = QStringLiteral("区域编码");
    s.treeNameCaption = QStringLiteral("区域名称");
    // The table name drives the subtree query, the update table and the key field. For example,
    // "VENDOR" gives the key field "VENDORID".
    const QString table = client ? QStringLiteral("CLIENT") : QStringLiteral("VENDOR");
    // Joins the area closure table to the record table. With :Area_no bound to a selected area,
    // this returns every client or vendor whose AREAID is that area or any area below it.
    s.nodeSql = QStringLiteral(" select G.* from Areatree T, ") + table
                + QStringLiteral(" G where (T.indirect_no=:Area_no) and (T.self_no=G.AreaID) order by Code");
    s.nodeParam = QStringLiteral("Area_no");
    s.nodeField = QStringLiteral("AREAID");
    s.nodeNameField = QStringLiteral("AREAName");
    s.nodeNameSize = 0;
    s.keyTable = table;
    s.keyField = table + QStringLiteral("ID");
    // Page captions, in tab order. The constructors address pages by index through
    // m_pageLayouts.at, so this list must reach the highest page index they use (here 2).
    s.pages = {QStringLiteral("基本联系信息"), QStringLiteral("其他联系信息"), QStringLiteral("帐号 银行")};
    if (client)
        s.gridColumns = {col("CODE", "客户编码", 10), col("NAME", "客户名称", 20), col("AREAName", "区域", 10),
                         col("CONTATOR", "联系人", 8), col("PHONE", "联系电话", 12), col("MOBILEPHONE", "手机", 12),
                         col("FAX", "传真", 12), col("ZIP", "邮政编码", 8), col("ADDRESS", "地址", 24),
                         col("EMAIL", "EMAIL", 14), col("URL", "网址", 14), col("BANK", "开户银行", 14),
                         col("BANKID", "银行帐号", 16), col("TAXID", "纳税号", 14)};
    else
        s.gridColumns = {col("CODE", "供应商编码", 10), col("NAME", "供应商名称", 20), col("AREAName", "所属区域", 10),
                         col("CONTATOR", "联系人", 8), col("PHONE", "联系电话", 12), col("mobilephone", "手机", 12),
                         col("fax", "传真", 12), col("zip", "邮政编码", 8), col("address", "地址", 24),
                         col("Email", "Email", 14), col("url", "公司网址", 14), col("bank", "开户银行", 14),
                         col("BankID", "银行帐号", 16), col("taxid", "纳税号", 14)};
    s.exportName = client ? QStringLiteral("客户资料") : QStringLiteral("供应商资料");
    s.printTemplate = client ? QStringLiteral("FrmClient.rtm") : QStringLiteral("FrmVendor.rtm");
    // findRecords does nothing while this is null.
    s.filter = client ? &clientFilterSettings() : &vendorFilterSettings();
    // The filter SQL ends in "where " so the condition built by the filter dialog is appended as
    // it is. The fallback is the unfiltered list, shown whenever filtering gives nothing.
    s.filterSql = client ? QStringLiteral("select * from Client where ") : QStringLiteral("select * from VENDOR where ");
    s.fallbackSql = client ? QStringLiteral("select * from Client") : QStringLiteral("select * from VENDOR");
    return s;
}

} // namespace

// Goods settings, built once by the lambda on the first call; a function-local static is
// initialised only once, even across threads. Goods hang on the Goodstype tree through LCODE and
// are keyed by GOODS.GoodsID.
const GongGoodsSettings &goodsSettings()
{
    static const GongGoodsSettings s = [] {
        GongGoodsSettings g;
        g.objectName = QStringLiteral("FormGOODS");
        g.caption = QStringLiteral("货品资料");
        g.sql = QStringLiteral("select * from Goods  order by code");
        g.treeTable = QStringLiteral("Goodstype");
        g.treeBand = QStringLiteral("货品类别资料");
        g.treeCodeCaption = QStringLiteral("类别编码");
        g.treeNameCaption = QStringLiteral("类别名称");
        g.nodeSql = QStringLiteral(" select G.* from GoodsTypetree T, GOODS G where (T.indirect_no=:GoodsType_no) and "
                                   "(T.self_no=G.LCODE) order by Code");
        g.nodeParam = QStringLiteral("GoodsType_no");
        g.nodeField = QStringLiteral("LCODE");
        g.nodeNameField = QStringLiteral("LNAME");
        g.nodeNameSize = 0;
        g.keyTable = QStringLiteral("GOODS");
        g.keyField = QStringLiteral("GoodsID");
        g.pages = {QStringLiteral("基本信息"), QStringLiteral("其他信息"), QStringLiteral("其他信息00")};
        // These captions also name the fields in checkBeforeSave's messages, and they give the
        // export headers. INF_COSTINGTYPENAME is a calculated field that TFormGOODS::calcRow
        // fills.
        g.gridColumns = {col("CODE", "货品编码", 14), col("NAME", "货品名称", 28), col("SPECname", "货品规格", 14),
                         col("UNIT", "单位", 6),      col("LNAME", "货品类别", 14), col("TOPQTY", "最高库存", 10),
                         col("DOWNQty", "最低库存", 10), col("INF_COSTINGTYPENAME", "成本价核算方法", 16)};
        g.exportName = QStringLiteral("货品资料");
        g.printTemplate = QStringLiteral("FrmGoods.rtm");
        g.filter = &goodsFilterSettings();
        g.filterSql = QStringLiteral("select * from Goods where ");
        g.fallbackSql = QStringLiteral("select * from Goods");
        return g;
    }();
    return s;
}

const GongGoodsSettings &clientSettings()
{
    // Built on first use, like the goods settings; client and vendor each keep one instance for
    // the program's lifetime.
    static const GongGoodsSettings s = partner(true);
    return s;
}

const GongGoodsSettings &vendorSettings()
{
    static const GongGoodsSettings s = partner(false);
    return s;
}

// True when the movement journal has a row for the goods. A missing connection or a failing query
// also gives true, so in doubt the costing method stays locked. Only a null scalar result counts
// as no movement.
bool GoodsHasMovements(db::Connection *connection, const QString &goodsId)
{
    if (!connection)
        return true;
    try {
        return !connection
                    ->scalar(QStringLiteral("Select GOODSID from  DETAILBILLFLOW  where GOODSID =   :Operator_no_Temp  "),
                             {{QStringLiteral("Operator_no_Temp"), goodsId}})
                    .isNull();
    } catch (const std::exception &) {
        return true;
    }
}

// ------------------------------------------------------------------------------ the base

TFormClientGongGoods::TFormClientGongGoods(forms::Session *context, const GongGoodsSettings &settings, QWidget *parent)
    : TFormRoot(context, parent), m_settings(settings)
{
    setObjectName(settings.objectName);
    setWindowTitle(settings.caption);

    // The record dataset: its SQL changes when a node is chosen or a search runs, while its update
    // table stays the record table.
    m_query = new db::DataSet(connection(), this);
    m_query->setObjectName(QStringLiteral("AQryGoods"));
    m_query->setSql(settings.sql);
    // The subtree query starts from the closure table; writes go to the record table.
    m_query->setUpdateTable(settings.keyTable);
    // The node-name column is calculated, not read from the database: calcRow fills it for each
    // row from m_nodeNames.
    if (!settings.nodeNameField.isEmpty())
        m_query->addCalculatedField(settings.nodeNameField, QMetaType::QString, settings.nodeNameSize);
    m_source = new widgets::DataSource(m_query, this);
    m_source->setObjectName(QStringLiteral("DataSource1"));
    m_source->setAutoEdit(false);

    m_tree = new db::DataSet(connection(), this);
    m_tree->setObjectName(QStringLiteral("AQryTree"));
    // Without a tree table, the tree dataset gets no SQL, and formShow never opens it.
    if (!settings.treeTable.isEmpty())
        m_tree->setSql(QStringLiteral("select * from ") + settings.treeTable + QStringLiteral(" order by LCODE"));
    m_tree->setReadOnly(true);
    m_treeSource = new widgets::DataSource(m_tree, this);
    m_treeSource->setObjectName(QStringLiteral("DataSourceTree"));
    m_treeSource->setAutoEdit(false);

    m_op = new services::TDBOperation(this);
    m_op->setObjectName(QStringLiteral("DBOperation1"));
    m_op->AConnection = connection();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setFrameShape(QFrame::StyledPanel);
    buildToolbar(bar);
    outer->addWidget(bar);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(splitter, 1);

    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 4, 4);
    auto *band = new QLabel(settings.treeBand, left);
    band->setObjectName(QStringLiteral("LabelBand"));
    band->setAlignment(Qt::AlignCenter);
    leftLayout->addWidget(band);
    // The tree list builds the hierarchy from LCODE and PREVNO. Rows whose parent is "0000" are
    // the top level, matching kTopLevel.
    m_treeList = new widgets::DBTreeList(m_treeSource, left);
    m_treeList->setObjectName(QStringLiteral("cxDBTreeList1"));
    m_treeList->setKeyField(QStringLiteral("LCODE"));
    m_treeList->setParentField(QStringLiteral("PREVNO"));
    m_treeList->setRootValue(QStringLiteral("0000"));
    m_treeList->setColumns({{QStringLiteral("LCODE"), settings.treeCodeCaption, 10}, {QStringLiteral("NAME"), settings.treeNameCaption, 14}});
    leftLayout->addWidget(m_treeList);
    // A click and a double-click both re-read the records for the current tree row.
    connect(m_treeList, &QAbstractItemView::clicked, this, [this] { nodeSelected(); });
    connect(m_treeList, &QAbstractItemView::doubleClicked, this, [this] { nodeSelected(); });

    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 4, 4, 4);
    m_pages = new QTabWidget(right);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // One grid layout per tab, stored in tab order so that a page index in addControl finds its
    // grid. Columns 1 and 3 stretch because they hold the controls; columns 0 and 2 hold their
    // labels.
    for (int i = 0; i < settings.pages.size(); ++i) {
        auto *page = new QWidget(m_pages);
        page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        auto *grid = new QGridLayout(page);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(6);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        m_pageLayouts << grid;
        m_pages->addTab(page, settings.pages.at(i));
    }
    rightLayout->addWidget(m_pages);
    m_grid = new widgets::DBGrid(m_source, right);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    m_grid->setColumns(settings.gridColumns);
    m_grid->setReadOnly(true);
    rightLayout->addWidget(m_grid, 1);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 4);
    splitter->setSizes({220, 780});
    // A window without a tree (employees) shows the pages over the grid alone.
    left->setVisible(!settings.treeTable.isEmpty());

    // These callbacks capture this; the destructor clears them again.
    m_query->afterInsert = [this](db::DataSet &) { afterInsert(); };
    m_query->calcFields = [this](db::DataSet &ds) { calcRow(ds); };
    // Each time the tree opens, the name map is rebuilt. formShow opens the tree before the
    // records, so the names exist by the time calcRow runs for the first row.
    m_tree->afterOpen = [this](db::DataSet &) { readNodeNames(); };
    connect(m_source, &widgets::DataSource::stateChanged, this, [this] { stateChanged(); });
    connect(m_treeSource, &widgets::DataSource::stateChanged, this, [this] { stateChanged(); });
    resize(1000, 620);
}

// Breaks the links from the datasets and sources back to this form before the QObject base deletes
// them as children. Without this, their teardown could call stateChanged, calcRow or afterInsert
// on a form that is already partly destroyed.
TFormClientGongGoods::~TFormClientGongGoods()
{
    QObject::disconnect(m_source, nullptr, this, nullptr);
    QObject::disconnect(m_treeSource, nullptr, this, nullptr);
    m_query->afterInsert = nullptr;
    m_query->calcFields = nullptr;
    m_tree->afterOpen = nullptr;
}

// m_buttons maps object names to the toolbar's buttons. UpdateToolbarState dereferences button()
// for eleven names without a check, so buildRecordToolbar must create each of them.
void TFormClientGongGoods::buildToolbar(QWidget *bar)
{
    // The record toolbar of the maintenance windows, here without shortcuts.
    m_buttons = forms::buildRecordToolbar(bar, false);
    connect(button("ToolButtonNEW"), &QToolButton::clicked, this, &TFormClientGongGoods::newRecord);
    connect(button("ToolButtonEDIT"), &QToolButton::clicked, this, &TFormClientGongGoods::editRecord);
    connect(button("ToolButtonDELETE"), &QToolButton::clicked, this, &TFormClientGongGoods::deleteRecord);
    connect(button("ToolButtonCANCEL"), &QToolButton::clicked, this, &TFormClientGongGoods::cancelRecord);
    connect(button("ToolButtonSAVE"), &QToolButton::clicked, this, &TFormClientGongGoods::saveRecord);
    connect(button("ToolButtonREFRESH"), &QToolButton::clicked, this, &TFormClientGongGoods::refreshRecords);
    connect(button("ToolButtonPRINT"), &QToolButton::clicked, this, &TFormClientGongGoods::printRecords);
    connect(button("ToolButtonEXPORT"), &QToolButton::clicked, this, &TFormClientGongGoods::exportRecords);
    connect(button("ToolButtonPRINTFORMAT"), &QToolButton::clicked, this, &TFormClientGongGoods::designPrint);
    connect(button("ToolButtonFIND"), &QToolButton::clicked, this, &TFormClientGongGoods::findRecords);
    connect(button("ToolButtonCLOSE"), &QToolButton::clicked, this, &TFormClientGongGoods::closeWindow);
}

QToolButton *TFormClientGongGoods::button(const QString &name) const
{
    // Returns null for a name that is not in the map.
    return m_buttons.value(name);
}

widgets::DBEdit *TFormClientGongGoods::edit(const QString &field) const
{
    // A linear search over the controls added through addControl; the field name matches
    // regardless of case. The first match wins, and null comes back when no edit shows that field.
    for (QWidget *w : m_controls)
        if (auto *e = qobject_cast<widgets::DBEdit *>(w))
            if (e->dataField().compare(field, Qt::CaseInsensitive) == 0)
                return e;
    return nullptr;
}

// Places controls two pairs to a row, by counting the items already in the grid. Each pair adds
// two items, so n is the number of pairs so far. For example, with 8 items n is 4, giving row 2,
// column 0; with 10 items n is 5, giving row 2, column 2. This holds only while addControl is the
// only code that adds items to these grids.
void TFormClientGongGoods::addControl(int page, const QString &label, QWidget *control)
{
    QGridLayout *grid = m_pageLayouts.at(page);
    // Two label/control pairs per line.
    const int n = grid->count() / 2;
    const int row = n / 2, column = (n % 2) * 2;
    auto *l = new QLabel(label, grid->parentWidget());
    l->setBuddy(control);
    grid->addWidget(l, row, column);
    grid->addWidget(control, row, column + 1);
    m_controls << control;
}

widgets::DBEdit *TFormClientGongGoods::addEdit(int page, const QString &label, const QString &field)
{
    // The edit is bound to the record source, and its object name is "DBEdit" plus the field in
    // upper case.
    auto *e = new widgets::DBEdit(m_source, field, m_pageLayouts.at(page)->parentWidget());
    e->setObjectName(QStringLiteral("DBEdit") + field.toUpper());
    addControl(page, label, e);
    return e;
}

widgets::DBLookupCombo *TFormClientGongGoods::addLookup(int page, const QString &label, const QString &field, db::DataSet *list,
                                                      const QString &keyField, const QString &displayField,
                                                      const QList<widgets::Column> &listColumns)
{
    // The combo writes the list's keyField value into field on the record, and shows displayField
    // from the list.
    auto *c = new widgets::DBLookupCombo(m_pageLayouts.at(page)->parentWidget());
    c->setObjectName(QStringLiteral("DBLookupCombo") + field.toUpper());
    c->setDataSource(m_source);
    c->setDataField(field);
    c->setListSource(list, keyField, displayField, listColumns);
    addControl(page, label, c);
    return c;
}

// Lists are read-only datasets collected in m_lists, and they are not opened here. The derived
// formShow opens each of them through lists().
db::DataSet *TFormClientGongGoods::addList(const QString &name, const QString &sql)
{
    auto *ds = new db::DataSet(connection(), this);
    ds->setObjectName(name);
    ds->setSql(sql);
    ds->setReadOnly(true);
    m_lists << ds;
    return ds;
}

void TFormClientGongGoods::formShow()
{
    // A stretch on the row after the last control pushes the controls to the top of each page. It
    // must come after the constructors have added all controls, or later controls would fall below
    // the stretch.
    for (int i = 0; i < m_pageLayouts.size(); ++i)
        m_pageLayouts.at(i)->setRowStretch(m_pageLayouts.at(i)->rowCount(), 1);
    // A failure to open is only written to the error log; the window still shows, with whatever
    // did open.
    if (!m_settings.treeTable.isEmpty() && !m_op->OpenDataSet(m_tree))
        services::WriteErrorLog(QStringLiteral("打开") + windowTitle() + QStringLiteral("出错!"));
    if (!m_op->OpenDataSet(m_query))
        services::WriteErrorLog(QStringLiteral("打开") + windowTitle() + QStringLiteral("出错!"));
    m_treeList->expandAll();
    stateChanged();
}

void TFormClientGongGoods::readNodeNames()
{
    // The grid shows each record's node name from the tree just read, so a category or area
    // made a moment ago is named too.
    m_nodeNames.clear();
    // If the tree has no LCODE or NAME column, the map stays empty and every node name comes out
    // empty.
    const int code = m_tree->fieldIndex(QStringLiteral("LCODE")), name = m_tree->fieldIndex(QStringLiteral("NAME"));
    if (code < 0 || name < 0)
        return;
    for (int r = 0; r < m_tree->recordCount(); ++r)
        m_nodeNames.insert(m_tree->valueAt(r, code).toString().trimmed(), m_tree->valueAt(r, name).toString());
}

void TFormClientGongGoods::calcRow(db::DataSet &row)
{
    // Forms without a node name field or a node field have nothing to calculate.
    if (m_settings.nodeNameField.isEmpty() || m_settings.nodeField.isEmpty())
        return;
    // Runs for every row at open (20,000 goods): the field positions are looked up once per
    // layout of the dataset.
    if (m_nodeIdx < 0 || m_nodeIdx >= row.fieldCount() || m_nodeNameIdx >= row.fieldCount()
        || row.field(m_nodeIdx).name.compare(m_settings.nodeField, Qt::CaseInsensitive) != 0) {
        m_nodeIdx = row.fieldIndex(m_settings.nodeField);
        m_nodeNameIdx = row.fieldIndex(m_settings.nodeNameField);
        if (m_nodeIdx < 0 || m_nodeNameIdx < 0)
            return;
    }
    // A code missing from the tree gets an empty name.
    row.setValue(m_nodeNameIdx, m_nodeNames.value(row.value(m_nodeIdx).toString().trimmed()));
}

void TFormClientGongGoods::UpdateToolbarState()
{
    // All navigation and output buttons work only in Browse state, and Save and Cancel only while
    // editing. Grid and tree are disabled during an edit, so the current record cannot change
    // under it.
    const bool browse = m_query->state() == db::DataSetState::Browse;
    const bool editing = m_query->isEditing();
    for (const char *name : {"ToolButtonNEW", "ToolButtonEDIT", "ToolButtonDELETE", "ToolButtonREFRESH", "ToolButtonPRINT",
                             "ToolButtonEXPORT", "ToolButtonPRINTFORMAT", "ToolButtonFIND", "ToolButtonCLOSE"})
        button(QLatin1String(name))->setEnabled(browse);
    button(QStringLiteral("ToolButtonSAVE"))->setEnabled(editing);
    button(QStringLiteral("ToolButtonCANCEL"))->setEnabled(editing);
    m_grid->setEnabled(!editing);
    // Choosing a node re-reads the records: not while one is being edited.
    m_treeList->setEnabled(!editing);
}

// Edit controls accept input only while a record is being inserted or edited.
void TFormClientGongGoods::stateChanged()
{
    UpdateToolbarState();
    const bool editing = m_query->isEditing();
    for (QWidget *w : m_controls)
        w->setEnabled(editing);
}

bool TFormClientGongGoods::requireOpen(const QString &what)
{
    // Warns with the action word (for example "新增") inserted in the message, and returns false so
    // the caller stops.
    if (m_query->isOpen())
        return true;
    Dialog().ShowWarning(QStringLiteral("单据数据资料表还没打开,不能") + what + QStringLiteral("单据记录！"));
    return false;
}

void TFormClientGongGoods::focusFirstEdit()
{
    // Goes to the first tab, then focuses CODE when it is enabled; otherwise the settings' second
    // focus field, otherwise NAME.
    m_pages->setCurrentIndex(0);
    widgets::DBEdit *code = edit(QStringLiteral("CODE"));
    widgets::DBEdit *name = edit(QStringLiteral("NAME"));
    widgets::DBEdit *second = edit(m_settings.secondFocusField);
    if (code && code->isEnabled())
        code->setFocus();
    else if (second)
        second->setFocus();
    else if (name)
        name->setFocus();
}

void TFormClientGongGoods::newRecord()
{
    // Also ignored while a record is already being edited.
    if (!requireOpen(QStringLiteral("新增")) || m_query->isEditing())
        return;
    // The dataset's afterInsert callback fills the key and code of the new row before focus moves
    // to the first edit.
    if (m_op->InsertRecord(m_query))
        focusFirstEdit();
}

void TFormClientGongGoods::afterInsert()
{
    // The next key from the key counter serves as both the record key and the initial code, and
    // the operator may overwrite the code before saving.
    const QString key = forms::NextKey(connection(), m_settings.keyTable);
    m_query->setValue(m_settings.keyField, key);
    m_query->setValue(QStringLiteral("CODE"), key);
    // The new record belongs to the node selected in the tree (before any click: the tree's
    // first row).
    if (!m_settings.nodeField.isEmpty() && m_tree->isOpen() && !m_tree->isEmpty())
        m_query->setValue(m_settings.nodeField, m_tree->text(QStringLiteral("LCODE")));
}

void TFormClientGongGoods::editRecord()
{
    if (!requireOpen(QStringLiteral("修改")) || m_query->isEmpty() || m_query->isEditing())
        return;
    if (m_op->EditRecord(m_query))
        focusFirstEdit();
}

// Asks for confirmation first, then checks usage, then deletes. The usage check runs only when the
// registry knows this table and the dataset has the registry's key column; a failing usage query
// cancels the delete.
void TFormClientGongGoods::deleteRecord()
{
    if (!requireOpen(QStringLiteral("删除")) || m_query->isEditing() || m_query->isEmpty())
        return;
    if (!Dialog().AskYesNo(QStringLiteral("如果删除, 记录不能恢复,  是否继续?")))
        return;
    // A record that stock or bills point at stays: deleting it would leave them pointing at nothing.
    if (const forms::UsedRecord *entry = forms::usedRecord(m_settings.keyTable);
        entry && m_query->fieldIndex(entry->keyColumn) >= 0) {
        try {
            const QStringList users = forms::recordUsers(*connection(), entry->table, m_query->value(entry->keyColumn));
            if (!users.isEmpty()) {
                Dialog().ShowWarning(forms::inUseMessage(m_query->text(QStringLiteral("NAME")).trimmed(), users));
                return;
            }
        } catch (const std::exception &e) {
            Dialog().ShowError(QString::fromUtf8(e.what()));
            return;
        }
    }
    m_op->DeleteRecord(m_query);
}

void TFormClientGongGoods::cancelRecord()
{
    if (m_query->isEditing())
        m_op->CancelRecord(m_query);
}

void TFormClientGongGoods::saveRecord()
{
    // Posts only when the record passes checkBeforeSave.
    if (m_query->isEditing() && checkBeforeSave())
        m_op->PostRecord(m_query);
}

// A record needs its code and name, and its code must not be another record's: the same checks
// as every maintenance window, with the captions of this window's list.
bool TFormClientGongGoods::checkBeforeSave()
{
    // Edits that still hold typed text are written into the record first, so the checks see what
    // the operator typed.
    for (widgets::DBEdit *edit : findChildren<widgets::DBEdit *>())
        if (edit->hasPendingEdit())
            edit->commit();
    // A field's caption comes from the grid columns, matched regardless of case. A missing or
    // empty caption falls back to the generic word.
    auto caption = [&](const QString &field, const QString &fallback) {
        for (const widgets::Column &c : m_settings.gridColumns)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0 && !c.caption.isEmpty())
                return c.caption;
        return fallback;
    };
    const QString code = QStringLiteral("CODE"), name = QStringLiteral("NAME");
    // CODE and NAME are required only when the dataset has that field; the first empty one stops
    // the save.
    for (const QString &field : {code, name}) {
        if (m_query->fieldIndex(field) >= 0 && m_query->text(field).trimmed().isEmpty()) {
            Dialog().ShowWarning(forms::requiredMessage(caption(field, field == code ? QStringLiteral("编码")
                                                                                     : QStringLiteral("名称"))));
            return false;
        }
    }
    // Without a CODE field or a key table, no duplicate check runs.
    if (m_query->fieldIndex(code) < 0 || m_settings.keyTable.isEmpty())
        return true;
    // A new record has its key already (it comes from the key counter), so its own row never counts.
    const QString value = m_query->text(code).trimmed();
    try {
        // Looks for another row of the key table with the same trimmed code, leaving out the row
        // with this record's key. A failing query blocks the save and shows the error.
        if (forms::codeTaken(*connection(), m_settings.keyTable, code, value, m_settings.keyField,
                             m_query->value(m_settings.keyField))) {
            Dialog().ShowWarning(forms::duplicateCodeMessage(caption(code, QStringLiteral("编码")), value));
            return false;
        }
    } catch (const std::exception &e) {
        Dialog().ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TFormClientGongGoods::refreshRecords()
{
    // Refresh is skipped while editing, so a pending change is not lost.
    if (m_query->isOpen() && !m_query->isEditing())
        m_op->RefreshDataSet(m_query);
}

// Closes and reopens the record dataset with new SQL and parameters, with bound controls disabled
// and a wait cursor shown. Parameters are set after setSql.
void TFormClientGongGoods::reopenWith(const QString &sql, const QVariantMap &params)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_query->disableControls();
    m_query->close();
    m_query->setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        m_query->setParam(it.key(), it.value());
    m_op->OpenDataSet(m_query);
    m_query->enableControls();
    QApplication::restoreOverrideCursor();
}

void TFormClientGongGoods::nodeSelected()
{
    // Nothing happens without a tree row, or while a record is being edited.
    if (!m_tree->isOpen() || m_tree->isEmpty() || m_query->isEditing())
        return;
    // The tree's current LCODE fills the node parameter of the subtree query.
    reopenWith(m_settings.nodeSql, {{m_settings.nodeParam, m_tree->text(QStringLiteral("LCODE"))}});
}

void TFormClientGongGoods::findRecords()
{
    if (m_query->isEditing() || !m_settings.filter)
        return;
    // The filter dialog is built from the window's filter settings, and prepareFilter may adjust
    // it first. An empty result means nothing to filter on.
    const QString where = TFormFilter::BuildFilterWhere(*m_settings.filter, this, [this](TFormFilter &f) { prepareFilter(f); });
    // A cancelled dialog, a condition that cannot be built and one the database refuses all
    // lead to the full list, without a message.
    bool listed = false;
    if (!where.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_query->disableControls();
        m_query->close();
        m_query->setSql(m_settings.filterSql + where);
        try {
            // A refused condition throws here and is swallowed. Controls are re-enabled and the
            // cursor restored on both paths before the fallback.
            m_query->open();
            listed = true;
        } catch (const std::exception &) {
        }
        m_query->enableControls();
        QApplication::restoreOverrideCursor();
    }
    if (!listed)
        reopenWith(m_settings.fallbackSql, {});
}

void TFormClientGongGoods::printRecords()
{
    // Prints the records now in the dataset, so a node selection or search limits the printout. A
    // template that fails to load ends the call without printing.
    report::Report r(this);
    r.setData(m_query);
    if (!r.load(report::templatePath(m_settings.printTemplate)))
        return;
    // Label ppLabel1 shows the account's full name, or stays empty without a session.
    r.setLabelText(QStringLiteral("ppLabel1"), context() ? context()->accountFullName : QString());
    r.print();
}

void TFormClientGongGoods::designPrint()
{
    report::Report r(this);
    r.setData(m_query);
    if (r.load(report::templatePath(m_settings.printTemplate)))
        r.design();
}

void TFormClientGongGoods::exportRecords()
{
    // Exports the grid's fields under the grid's captions.
    QList<forms::ExportColumn> columns;
    for (const widgets::Column &c : m_settings.gridColumns)
        columns << forms::ExportColumn{c.field, c.caption};
    forms::ExportGrid(this, m_query, columns, m_settings.exportName);
}

void TFormClientGongGoods::closeEvent(QCloseEvent *event)
{
    // A pending edit is dropped without asking.
    if (m_query->isEditing())
        m_query->cancel();
    // Lookups elsewhere in the session are refreshed only for settings that ask for it. An error
    // is shown, but the window still closes.
    if (m_settings.refreshLookupsOnClose && context() && context()->refreshLookups) {
        try {
            context()->refreshLookups();
        } catch (const std::exception &e) {
            Dialog().ShowError(QString::fromUtf8(e.what()));
        }
    }
    event->accept();
}

// ------------------------------------------------------------------------------ goods

TFormGOODS::TFormGOODS(forms::Session *context, QWidget *parent) : TFormClientGongGoods(context, goodsSettings(), parent)
{
    // The costing name column is added before the dataset opens, and calcRow below fills it.
    dataSet()->addCalculatedField(QStringLiteral("INF_COSTINGTYPENAME"), QMetaType::QString, 0);
    m_categories = addList(QStringLiteral("AQryGoodsTypeList"), QStringLiteral("select LCODE, NAME from Goodstype order by LCODE"));
    // The unit list is not made through addList, so the lists() loop never opens it: readUnits
    // fills it from its own query instead.
    m_units = new db::DataSet(connection(), this);
    m_units->setObjectName(QStringLiteral("AQryUnit"));
    auto *costing = addList(QStringLiteral("AQryCosting"), QStringLiteral("select * from INF_COSTINGTYPE"));
    auto *stores = addList(QStringLiteral("AQryStore"), QStringLiteral("select *  from store order by Code"));

    widgets::DBEdit *code = addEdit(0, QStringLiteral("货品编码(条码)"), QStringLiteral("CODE"));
    code->setToolTip(QStringLiteral("可用扫描枪录入条码"));
    addEdit(0, QStringLiteral("货品名称"), QStringLiteral("NAME"));
    m_category = addLookup(0, QStringLiteral("货品类别"), QStringLiteral("LCODE"), m_categories, QStringLiteral("LCODE"),
                           QStringLiteral("NAME"), {{QStringLiteral("NAME"), QStringLiteral("类别名称")}});
    // Both the stored value and the shown text are the cut unit name, so the combo finds the
    // stored value again.
    m_unit = addLookup(0, QStringLiteral("单位"), QStringLiteral("UNIT"), m_units, QStringLiteral("UNITNAME"),
                       QStringLiteral("UNITNAME"),
                       {{QStringLiteral("UNITNAME"), QStringLiteral("单位")}, {QStringLiteral("FULLNAME"), QStringLiteral("计量单位名称")}});
    addEdit(0, QStringLiteral("规格"), QStringLiteral("SPECname"));
    addEdit(1, QStringLiteral("最高库存"), QStringLiteral("TOPQTY"));
    addEdit(1, QStringLiteral("最低库存"), QStringLiteral("DOWNQty"));
    m_costing = addLookup(1, QStringLiteral("成本核算方法"), QStringLiteral("INF_COSTINGTYPEID"), costing,
                          QStringLiteral("INF_COSTINGTYPEID"), QStringLiteral("NAME"), {});
    addEdit(1, QStringLiteral("备注"), QStringLiteral("MEMO"));
    m_store = addLookup(1, QStringLiteral("默认仓库"), QStringLiteral("STOREID"), stores, QStringLiteral("STOREID"),
                        QStringLiteral("StoreNAME"), {{QStringLiteral("StoreNAME"), QStringLiteral("仓库名称")}});
    addEdit(2, QStringLiteral("有效天数"), QStringLiteral("VALIDDAY"));

    // A code read by a scanner must find the goods again: no blanks around it.
    dataSet()->beforePost = [](db::DataSet &ds) {
        // The field is written only when trimming changes it.
        const QString c = ds.text(QStringLiteral("CODE"));
        if (c != c.trimmed())
            ds.setValue(QStringLiteral("CODE"), c.trimmed());
    };
    // Runs once the controls exist, so they start disabled.
    stateChanged();
}

void TFormGOODS::readUnits()
{
    // GOODS.UNIT holds 6 bytes: the list offers each unit name cut to them (never inside a
    // character), beside the full name, so what is stored is what the box shows.
    QList<QVariantList> rows;
    // In GBK, a Chinese character takes two bytes, so at most three of them fit the cut name. A
    // failing query shows the error and loads the rows read so far, which may be none.
    try {
        QSqlQuery q = connection()->exec(QStringLiteral("select * from UNIT"));
        while (q.next()) {
            const QString name = q.value(QStringLiteral("UNITNAME")).toString();
            rows.append({db::gbk::cut(name, 6), name});
        }
    } catch (const std::exception &e) {
        Dialog().ShowError(QString::fromUtf8(e.what()));
    }
    m_units->loadRows({QStringLiteral("UNITNAME"), QStringLiteral("FULLNAME")}, rows);
}

void TFormGOODS::formShow()
{
    // The base opens the tree and records first. The units and lists follow, and the final
    // stateChanged sets the costing lock for the current row.
    TFormClientGongGoods::formShow();
    readUnits();
    for (db::DataSet *ds : lists())
        operation()->OpenDataSet(ds);
    stateChanged();
}

void TFormGOODS::calcRow(db::DataSet &row)
{
    TFormClientGongGoods::calcRow(row);
    // Index 0 stays empty, so a null or zero id shows no name.
    static const QString names[] = {QString(), QStringLiteral("移动加权平均法"), QStringLiteral("个别计价法"),
                                    QStringLiteral("全月一次加权平均法")};
    // Positions are cached and checked again as in the base calcRow.
    if (m_costIdx < 0 || m_costIdx >= row.fieldCount() || m_costNameIdx >= row.fieldCount()
        || row.field(m_costIdx).name.compare(QLatin1String("INF_COSTINGTYPEID"), Qt::CaseInsensitive) != 0) {
        m_costIdx = row.fieldIndex(QStringLiteral("INF_COSTINGTYPEID"));
        m_costNameIdx = row.fieldIndex(QStringLiteral("INF_COSTINGTYPENAME"));
        if (m_costIdx < 0 || m_costNameIdx < 0)
            return;
    }
    const QVariant v = row.value(m_costIdx);
    const int id = v.isNull() ? 0 : v.toInt();
    // For example, an id of 2 shows "个别计价法", while any id outside 1–3 shows an empty name.
    row.setValue(m_costNameIdx, id >= 1 && id <= 3 ? names[id] : QString());
}

void TFormGOODS::stateChanged()
{
    TFormClientGongGoods::stateChanged();
    // Guards calls that come before the constructor has created the costing combo.
    if (!m_costing)
        return;
    const bool editing = dataSet()->isEditing();
    // Once the goods has a row in the movement journal its costing method stays.
    m_costing->setEnabled(editing
                          && (dataSet()->state() == db::DataSetState::Insert
                              || !GoodsHasMovements(connection(), dataSet()->text(QStringLiteral("GoodsID")))));
}

// ------------------------------------------------------------------------------ clients, vendors

TFormPartner::TFormPartner(forms::Session *context, const GongGoodsSettings &settings, QWidget *parent)
    : TFormClientGongGoods(context, settings, parent)
{
    // Only the key table "CLIENT" gets client captions; any other table gets the vendor ones.
    const bool client = settings.keyTable == QLatin1String("CLIENT");
    // Read-only area list for the area combo, opened in formShow together with the other lists.
    m_areas = addList(QStringLiteral("AQryAreaList"), QStringLiteral("select LCODE, NAME from Area order by LCODE"));
    addEdit(0, client ? QStringLiteral("客户编码") : QStringLiteral("供应商编码"), QStringLiteral("CODE"));
    addEdit(0, client ? QStringLiteral("客户名称") : QStringLiteral("供应商名称"), QStringLiteral("NAME"));
    m_area = addLookup(0, QStringLiteral("所属区域"), QStringLiteral("AREAID"), m_areas, QStringLiteral("LCODE"),
                       QStringLiteral("NAME"), {{QStringLiteral("NAME"), QStringLiteral("区域名称")}});
    addEdit(0, QStringLiteral("联系电话"), QStringLiteral("PHONE"));
    addEdit(0, QStringLiteral("联系人"), QStringLiteral("CONTATOR"));
    addEdit(0, QStringLiteral("手机号码"), QStringLiteral("MOBILEPHONE"));
    addEdit(1, QStringLiteral("邮编"), QStringLiteral("zip"));
    addEdit(1, QStringLiteral("地址"), QStringLiteral("address"));
    addEdit(1, QStringLiteral("传真"), QStringLiteral("fax"));
    addEdit(1, QStringLiteral("E-mail"), QStringLiteral("Email"));
    addEdit(1, QStringLiteral("网址"), QStringLiteral("url"));
    addEdit(2, QStringLiteral("开户银行"), QStringLiteral("bank"));
    addEdit(2, QStringLiteral("银行帐号"), QStringLiteral("BANKID"));
    addEdit(2, QStringLiteral("纳税号"), QStringLiteral("TAXID"));
    stateChanged();
}

void TFormPartner::formShow()
{
    // The base opens the tree and records, then the area list opens; stateChanged finally sets the
    // controls for the resulting state.
    TFormClientGongGoods::formShow();
    for (db::DataSet *ds : lists())
        operation()->OpenDataSet(ds);
    stateChanged();
}

} // namespace sd::masterdata
