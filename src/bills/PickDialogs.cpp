/*
 * Builds the pick dialogs used while editing stock bills: flat code lists, a goods-category tree,
 * vendor and client lists filtered by area, a store-and-shelf master/detail view, and stock or
 * goods lists filled from stored procedures. It also builds a bill search dialog and a goods
 * import step, both of which turn the user's choices into SQL where-text. Each pick dialog browses
 * its rows in m_list through m_listSource. PickKey and the Pick*IntoLine functions run a dialog
 * through ExecModal, which a process-wide driver set by SetModalDriver can take over. On
 * acceptance, writeChoice copies fields from the list's current row into the caller's dataset.
 * NameMaps caches id-to-name tables per dialog, so calculated fields and rows built in memory can
 * show names without SQL joins.
 */
#include "PickDialogs.h"
#include "db/StoredProc.h"
#include "forms/Conditions.h"
#include "services/Global.h"
#include "widgets/DBGrid.h"
#include "widgets/DBTreeList.h"
#include "widgets/DataSource.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace sd::bills {

using db::DataSet;

namespace {
// Shared by every ExecModal call in the process. While it is empty, dialogs run their own exec
// loop.
ModalDriver g_driver;

// Maps a costing type id, as stored in GOODS.INF_COSTINGTYPEID, to the same names the costing
// combo box offers. Any other id, including 0 for "all", gives an empty string, so the name column
// stays blank.
QString costingName(int id)
{
    switch (id) {
    case 1: return QStringLiteral("移动加权法");
    case 2: return QStringLiteral("个别计价法");
    case 3: return QStringLiteral("全月一次加权平均法");
    default: return QString();
    }
}

// Runs a single-value lookup with the key bound to :K. A missing connection, an empty key or any
// thrown error all give an empty string, so callers simply show a blank name.
QString nameOf(db::Connection *c, const QString &sql, const QString &key)
{
    if (!c || key.isEmpty())
        return QString();
    try {
        return c->scalar(sql, {{QStringLiteral("K"), key}}).toString();
    } catch (const std::exception &) {
        return QString();
    }
}

// Opens a dataset, showing a failure as the dataset service does.
bool openList(DataSet &ds)
{
    services::TAccessDB db;
    // Closing first lets the same dataset be reopened after its SQL or parameters change. The bool
    // from Open lets callers stop when loading failed.
    if (ds.isOpen())
        ds.close();
    return db.Open(&ds);
}
} // namespace

// Replaces the shared driver for all later ExecModal calls. An empty function brings back the
// normal exec.
void SetModalDriver(ModalDriver driver)
{
    g_driver = std::move(driver);
}

// Every dialog in this file is shown through here, so a driver can answer dialogs without a user
// event loop. Its return value is compared with QDialog::Accepted exactly as exec's would be.
int ExecModal(QDialog &dialog)
{
    if (g_driver)
        return g_driver(dialog);
    return dialog.exec();
}

// Each table loads on its own, so a failing query leaves only that map empty or partly filled. A
// null connection returns all maps empty. The GOODS table is read only when withGoods is set,
// which only the stock dialog needs.
NameMaps NameMaps::read(db::Connection *c, bool withGoods)
{
    NameMaps m;
    if (!c)
        return m;
    // Column 0 becomes the key and column 1 the text. When an id repeats, the last row wins,
    // because QHash::insert replaces the existing value.
    const auto fill = [c](QHash<QString, QString> &into, const QString &sql) {
        try {
            for (QSqlQuery q = c->exec(sql); q.next();)
                into.insert(q.value(0).toString(), q.value(1).toString());
        } catch (const std::exception &) {
        }
    };
    fill(m.storeNames, QStringLiteral("select STOREID, STORENAME from STORE"));
    fill(m.shelfCodes, QStringLiteral("select HUOJIAID, CODE from HUOJIA"));
    fill(m.areaNames, QStringLiteral("select LCODE, NAME from AREA"));
    fill(m.goodsTypeNames, QStringLiteral("select LCODE, NAME from GOODSTYPE"));
    if (withGoods) {
        try {
            // The goods map is keyed by GoodsID. Its fields take code, name, spec, unit and
            // costing id in that order, and runFilter reads them back as code, name, model, unit
            // and costing.
            for (QSqlQuery q = c->exec(QStringLiteral("select GoodsID, CODE, NAME, SPECNAME, UNIT, INF_COSTINGTYPEID from GOODS")); q.next();)
                m.goods.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                                       q.value(4).toString(), q.value(5).toInt()});
        } catch (const std::exception &) {
        }
    }
    return m;
}

// ---------------------------------------------------------------- base

TPickDialog::TPickDialog(db::Connection *connection, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_list(connection), m_listSource(new widgets::DataSource(&m_list, this))
{
    // The list is only browsed: it is read-only and has no auto-edit, so moving through a grid
    // never starts an edit on m_list.
    m_list.setReadOnly(true);
    m_listSource->setAutoEdit(false);
}

// Every grid made here shares m_listSource, so the highlighted row is m_list's current record,
// which writeChoice reads later. Both a double-click and Enter (activated) accept the dialog with
// that row.
widgets::DBGrid *TPickDialog::makeGrid(const QList<QPair<QString, QString>> &columns)
{
    auto *grid = new widgets::DBGrid(m_listSource, this);
    grid->setReadOnly(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setTabKeyNavigation(false); // Tab goes on to the next list or button
    for (const auto &c : columns)
        grid->addColumn(c.first, c.second);
    connect(grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    connect(grid, &QAbstractItemView::activated, this, &QDialog::accept);
    return grid;
}

// Each dialog's accept button gets the same object name and simply accepts. What happens with the
// current row is left to whoever ran the dialog.
static QPushButton *okButton(QDialog *d, const QString &text = QStringLiteral("确定"))
{
    auto *b = new QPushButton(text, d);
    b->setObjectName(QStringLiteral("BitBtn1"));
    QObject::connect(b, &QPushButton::clicked, d, &QDialog::accept);
    return b;
}

// ---------------------------------------------------------------- simple lists

static const ListPick kListPicks[] = {
    {"Store", "DlgFrmStock", "请选择仓库", " SELECT * from STORE ORDER BY  CODE ", "STORENAME", "仓库名称", "STOREID"},
    {"RukuType", "DlgFrmRKLB", "请选择入库类别", " SELECT * from RUKUTYPE ORDER BY CODE", "NAME", "入库类别", "RUKUTYPEID"},
    {"ChukuType", "DlgFrmCKLB", "请选择出库类别", " SELECT * from CHUKUTYPE  ORDER BY CODE", "NAME", "出库类别", "CHUKUTYPEID"},
    {"Dept", "DlgFrmBUMEN", "请选择部门", " SELECT * from BUMEN  ORDER BY CODE", "BUMENNAME", "名称", "BUMENID"},
    {"Employee", "DlgFrmYewuyuan", "请选择业务员", " SELECT * from EMPLOY  ORDER BY CODE", "NAME", "业务员名称", "EMPID"},
};

// Case-insensitive lookup in kListPicks. It returns a pointer into the static table, which lives
// for the whole program, or nullptr. MakePickDialog and keyFieldOf use nullptr to fall through to
// the other kinds.
const ListPick *listPick(const QString &kind)
{
    for (const ListPick &p : kListPicks)
        if (kind.compare(QLatin1String(p.kind), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// Shows a single grid column named by pick.field, over the SQL from the table entry. If opening
// fails, the list stays closed, and writeChoice then treats the pick as no choice.
TDlgFrmList::TDlgFrmList(const ListPick &pick, db::Connection *connection, QWidget *parent)
    : TPickDialog(connection, parent), m_pick(pick)
{
    setObjectName(QLatin1String(pick.objectName));
    setWindowTitle(QString::fromUtf8(pick.caption));
    auto *grid = makeGrid({{QLatin1String(pick.field), QString::fromUtf8(pick.columnCaption)}});
    grid->setObjectName(QStringLiteral("wwDBGrid1"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(grid);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(okButton(this));
    lay->addLayout(row);
    resize(320, 360);
    m_list.setSql(QString::fromUtf8(pick.sql));
    openList(m_list);
}

// ---------------------------------------------------------------- goods categories

TDlgFrmGoodsType::TDlgFrmGoodsType(db::Connection *connection, QWidget *parent) : TPickDialog(connection, parent)
{
    setObjectName(QStringLiteral("DlgFrmGoodsType"));
    setWindowTitle(QStringLiteral("请选择货品类别"));
    m_tree = new widgets::DBTreeList(m_listSource, this);
    m_tree->setObjectName(QStringLiteral("dxDBTreeList1"));
    // The tree nests rows by LCODE under Prevno. Rows whose Prevno is "-1" are shown at the top
    // level.
    m_tree->setKeyField(QStringLiteral("LCODE"));
    m_tree->setParentField(QStringLiteral("Prevno"));
    m_tree->setRootValue(QStringLiteral("-1"));
    m_tree->addColumn(QStringLiteral("LCODE"), QStringLiteral("类别编码"));
    m_tree->addColumn(QStringLiteral("NAME"), QStringLiteral("类别名称"));
    m_tree->setHeaderHidden(false);
    // Only a double-click accepts here. The tree is not made by makeGrid, so Enter has no accept
    // connection.
    connect(m_tree, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    auto *lay = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("货品类别"), this);
    lay->addWidget(title);
    lay->addWidget(m_tree);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(okButton(this));
    lay->addLayout(row);
    resize(360, 420);
    m_list.setSql(QStringLiteral(" SELECT * from GoodsType  order by lcode  "));
    openList(m_list);
}

// ---------------------------------------------------------------- vendors and clients

TDlgFrmPartner::TDlgFrmPartner(const QString &table, db::Connection *connection, QWidget *parent)
    : TPickDialog(connection, parent), m_table(table.toUpper()), m_areas(connection),
      m_areaSource(new widgets::DataSource(&m_areas, this))
{
    // m_table was upper-cased in the initializer, so "vendor" in any case takes the vendor
    // captions. Any other table gets the client captions but is still queried by its own name.
    const bool vendor = m_table == QLatin1String("VENDOR");
    setObjectName(vendor ? QStringLiteral("DlgFrmVENDOR") : QStringLiteral("DlgFrmCLIENT"));
    setWindowTitle(vendor ? QStringLiteral("请选择供应商") : QStringLiteral("请选择客户"));
    // Goods are not loaded, because this dialog only needs areaNames.
    m_names = NameMaps::read(connection, false);
    m_areas.setReadOnly(true);
    m_areaSource->setAutoEdit(false);

    auto *tree = new widgets::DBTreeList(m_areaSource, this);
    tree->setObjectName(QStringLiteral("dxDBTreeList1"));
    tree->setKeyField(QStringLiteral("LCODE"));
    tree->setParentField(QStringLiteral("PREVNO"));
    tree->setRootValue(QStringLiteral("-1"));
    tree->addColumn(QStringLiteral("LCODE"), QStringLiteral("区域编码"));
    tree->addColumn(QStringLiteral("NAME"), QStringLiteral("区域名称"));
    // AREAName is a calculated string field of width 20. calcFields fills it for each record from
    // the area map, keyed by the record's AREAID text. An unknown area gives empty text.
    m_list.addCalculatedField(QStringLiteral("AREAName"), QMetaType::QString, 20);
    m_list.calcFields = [this](DataSet &d) {
        d.setValue(QStringLiteral("AREAName"), m_names.areaNames.value(d.text(QStringLiteral("AREAID"))));
    };
    auto *grid = makeGrid({{QStringLiteral("CODE"), vendor ? QStringLiteral("供应商编码") : QStringLiteral("客户编码")},
                           {QStringLiteral("NAME"), vendor ? QStringLiteral("供应商名称") : QStringLiteral("客户名称")},
                           {QStringLiteral("AREAName"), QStringLiteral("区域")}});
    grid->setObjectName(QStringLiteral("wwDBGrid1"));

    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Edit1"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit2"));
    auto *filterButton = new QPushButton(QStringLiteral("过滤"), this);
    filterButton->setObjectName(QStringLiteral("BitBtnFilter"));
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtnCancel"));
    connect(filterButton, &QPushButton::clicked, this, &TDlgFrmPartner::filter);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *lay = new QVBoxLayout(this);
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(vendor ? QStringLiteral("供应商编码") : QStringLiteral("客户编码"), this));
    filters->addWidget(m_code);
    filters->addWidget(new QLabel(vendor ? QStringLiteral("供应商名称") : QStringLiteral("客户名称"), this));
    filters->addWidget(m_name);
    filters->addWidget(filterButton);
    lay->addLayout(filters);
    auto *split = new QSplitter(this);
    auto *left = new QWidget(split);
    auto *leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(0, 0, 0, 0);
    leftLay->addWidget(new QLabel(QStringLiteral("区域资料"), left));
    leftLay->addWidget(tree);
    split->addWidget(left);
    split->addWidget(grid);
    split->setStretchFactor(1, 2);
    lay->addWidget(split, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton(this));
    buttons->addWidget(cancelButton);
    lay->addLayout(buttons);
    resize(720, 460);

    // Areas are opened before the partner list. The list then starts with every row of m_table
    // ordered by CODE.
    m_areas.setSql(QStringLiteral("select * from Area"));
    openList(m_areas);
    reopen(QStringLiteral("select * from ") + m_table + (vendor ? QStringLiteral("  ORDER BY CODE") : QStringLiteral(" ORDER BY CODE")));
    // A click or a double-click on an area reloads the grid with that area's partners. The code is
    // read from m_areas' current record, which the tree has just moved to.
    connect(tree, &QAbstractItemView::clicked, this, [this] { showArea(m_areas.text(QStringLiteral("LCODE"))); });
    connect(tree, &QAbstractItemView::doubleClicked, this, [this] { showArea(m_areas.text(QStringLiteral("LCODE"))); });
}

// Closes, sets the SQL, binds each parameter by name and reopens through openList, so a failure is
// reported by the dataset service. With an empty map, it just reruns the new SQL.
void TDlgFrmPartner::reopen(const QString &sql, const QVariantMap &params)
{
    m_list.close();
    m_list.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        m_list.setParam(it.key(), it.value());
    openList(m_list);
}

// When both boxes are blank, nothing is reopened and the grid keeps its rows. For example, code
// "01" alone binds TEXT to "%01%", which matches any CODE containing 01.
void TDlgFrmPartner::filter()
{
    // A name filter replaces a code filter; both match a part of the text.
    const QString code = m_code->text().trimmed();
    const QString name = m_name->text().trimmed();
    if (!code.isEmpty())
        reopen(QStringLiteral("select * from ") + m_table + QStringLiteral("  where CODE like :TEXT  order by CODE "),
               {{QStringLiteral("TEXT"), QLatin1Char('%') + code + QLatin1Char('%')}});
    if (!name.isEmpty())
        reopen(QStringLiteral("select * from ") + m_table + QStringLiteral("  where NAME like :TEXT  order by CODE "),
               {{QStringLiteral("TEXT"), QLatin1Char('%') + name + QLatin1Char('%')}});
}

// Lists the partners whose AreaID is a self_no in any Areatree row whose indirect_no is the
// clicked LCODE. A code with no such rows gives an empty list.
void TDlgFrmPartner::showArea(const QString &lcode)
{
    reopen(QStringLiteral(" select G.* from Areatree T, ") + m_table
               + QStringLiteral(" G where (T.indirect_no=:Area_no) and (T.self_no=G.AreaID) order by Code"),
           {{QStringLiteral("Area_no"), lcode}});
}

// ---------------------------------------------------------------- stores and shelves

TDLGFormSTOREHUOJIA::TDLGFormSTOREHUOJIA(db::Connection *connection, QWidget *parent)
    : TPickDialog(connection, parent), m_stores(connection)
{
    // The left grid shows stores from m_stores. The right grid shows m_list's shelves for the
    // current store, and its store name comes from a calculated field.
    setObjectName(QStringLiteral("DLGFormSTOREHUOJIA"));
    setWindowTitle(QStringLiteral("选择仓库和货架号"));
    m_names = NameMaps::read(connection, false);
    m_stores.setReadOnly(true);
    auto *storeSource = new widgets::DataSource(&m_stores, this);
    storeSource->setAutoEdit(false);
    auto *stores = new widgets::DBGrid(storeSource, this);
    stores->setObjectName(QStringLiteral("wwDBGrid1"));
    stores->setReadOnly(true);
    stores->setSelectionBehavior(QAbstractItemView::SelectRows);
    stores->setTabKeyNavigation(false);
    stores->addColumn(QStringLiteral("CODE"), QStringLiteral("仓库编码"));
    stores->addColumn(QStringLiteral("STORENAME"), QStringLiteral("仓库名称"));
    // VIEWSTOREHUOJIA rows give only STOREID, so STORENAME is filled per record from the store map
    // for the shelf grid's first column.
    m_list.addCalculatedField(QStringLiteral("STORENAME"), QMetaType::QString, 20);
    m_list.calcFields = [this](DataSet &d) {
        d.setValue(QStringLiteral("STORENAME"), m_names.storeNames.value(d.text(QStringLiteral("STOREID"))));
    };
    auto *shelves = makeGrid({{QStringLiteral("STORENAME"), QStringLiteral("仓库名称")}, {QStringLiteral("CODE"), QStringLiteral("货架号")}});
    shelves->setObjectName(QStringLiteral("wwDBGrid2"));
    auto *lay = new QVBoxLayout(this);
    auto *split = new QSplitter(this);
    split->addWidget(stores);
    split->addWidget(shelves);
    lay->addWidget(split, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(okButton(this));
    lay->addLayout(row);
    resize(600, 400);
    m_stores.setSql(QStringLiteral("select * from STORE  order by CODE"));
    m_list.setSql(QStringLiteral("select * from VIEWSTOREHUOJIA where STOREID=:STOREID  order by CODE "));
    // m_list is tied to m_stores by STOREID to feed :STOREID. The stores are opened first, so a
    // current store exists when the shelves open.
    m_list.setMaster(&m_stores, QStringLiteral("STOREID"));
    openList(m_stores);
    openList(m_list);
}

// ---------------------------------------------------------------- stock and goods lists

TStockPickDialog::TStockPickDialog(Mode mode, db::Connection *connection, const QString &period, QWidget *parent)
    : TPickDialog(connection, parent), m_mode(mode), m_period(period)
{
    // These arrays, and procs in runFilter, are indexed by mode, so their order must follow the
    // Mode enumeration.
    static const char *const names[] = {"DLGFormSTORELEDGERHUOJIA", "DLGFormSTOREGOODS", "DLGFormGOODSDR", "DLGFormSTORELEDGER"};
    static const char *const captions[] = {"当前库存表(货架号)", "选择货品", "选择货品资料和仓库", "生成盘点单"};
    setObjectName(QLatin1String(names[mode]));
    setWindowTitle(QString::fromUtf8(captions[mode]));
    // Goods are loaded because runFilter fills code, name, spec and unit from m_names.goods
    // instead of from the procedure.
    m_names = NameMaps::read(connection, true);

    m_storeList = new QComboBox(this);
    m_storeList->setObjectName(QStringLiteral("ComboBox1"));
    m_storeList->setMinimumContentsLength(14);
    // Only GoodsStock offers the "0000" all-stores item. Each item starts with the STOREID, and
    // runFilter reads back the first four characters trimmed. For example, "12    name" gives
    // "12".
    if (mode == GoodsStock)
        m_storeList->addItem(QStringLiteral("0000  全部仓库"));
    try {
        for (QSqlQuery q = connection->exec(QStringLiteral("select * from STORE   order by CODE")); q.next();)
            m_storeList->addItem(q.value(QStringLiteral("STOREID")).toString() + QStringLiteral("    ")
                                 + q.value(QStringLiteral("STORENAME")).toString());
    } catch (const std::exception &e) {
        // The error goes to the dataset service's handler. The combo keeps any stores added before
        // the failure.
        services::TAccessDB().HandleError(e);
    }
    // The costing combo exists only outside the shelf modes. Where it is absent, the layout and
    // runFilter test m_costing for null, and the costing filter stays 0.
    if (!byShelf()) {
        m_costing = new QComboBox(this);
        m_costing->setObjectName(QStringLiteral("ComboBox2"));
        // Each item begins with its id digit, which runFilter reads with left(1).toInt(). So "2
        // ..." filters on costing type 2, and 0 means no filter.
        m_costing->addItems({QStringLiteral("0   全部核算方式"), QStringLiteral("1   移动加权法"), QStringLiteral("2   个别计价法"),
                             QStringLiteral("3   全月一次加权平均法")});
    }
    m_lcodeCheck = new QCheckBox(QStringLiteral("货品类别"), this);
    m_lcodeCheck->setObjectName(QStringLiteral("CheckBox1"));
    auto *lcodeButton = new QToolButton(this);
    lcodeButton->setText(QStringLiteral(":::"));
    lcodeButton->setObjectName(QStringLiteral("SpeedButton1"));
    m_lcodeName = new QLineEdit(this);
    m_lcodeName->setReadOnly(true);
    m_lcodeName->setObjectName(QStringLiteral("Edit3"));
    m_codeCheck = new QCheckBox(QStringLiteral("货品编码"), this);
    m_codeCheck->setObjectName(QStringLiteral("CheckBox2"));
    m_codeEdit = new QLineEdit(this);
    m_codeEdit->setObjectName(QStringLiteral("Edit1"));
    m_nameCheck = new QCheckBox(QStringLiteral("货品名称"), this);
    m_nameCheck->setObjectName(QStringLiteral("CheckBox3"));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("Edit2"));
    connect(lcodeButton, &QToolButton::clicked, this, &TStockPickDialog::pickCategory);

    QList<QPair<QString, QString>> cols;
    // Shelf modes show store, shelf and quantity columns, and GoodsStock shows quantity per goods.
    // The remaining modes show goods master data with category and costing names, which match the
    // in-memory columns runFilter builds.
    if (byShelf())
        cols = {{"STORENAME", "仓库名称"}, {"HUOJIACODE", "货架号"}, {"GoodsCode", "货品编码"}, {"GOODSNAME", "货品名称"},
                {"SPECNAME", "规格"}, {"UNIT", "单位"}, {"EQTY", "数量"}};
    else if (mode == GoodsStock)
        cols = {{"GoodsCode", "货品编码"}, {"GOODSNAME", "货品名称"}, {"SPECNAME", "规格"}, {"UNIT", "单位"}, {"EQTY", "数量"}};
    else
        cols = {{"CODE", "货品编码"}, {"NAME", "名称"}, {"SPECNAME", "规格"}, {"UNIT", "单位"}, {"LNAME", "货品类别"},
                {"INF_COSTINGTYPENAME", "成本价核算方式"}};
    m_grid = makeGrid(cols);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    // The footer shows the EQTY total that runFilter computes for shelf modes.
    if (byShelf())
        m_grid->setFooterVisible(true);

    auto *filterButton = new QPushButton(QStringLiteral("过滤"), this);
    filterButton->setObjectName(QStringLiteral("BitBtnFilter"));
    connect(filterButton, &QPushButton::clicked, this, &TStockPickDialog::runFilter);
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtnCancel"));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *lay = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("选择仓库"), this), 0, 0);
    top->addWidget(m_storeList, 0, 1);
    if (m_costing) {
        top->addWidget(new QLabel(QStringLiteral("成本价核算方式"), this), 0, 2);
        top->addWidget(m_costing, 0, 3);
    }
    top->addWidget(m_lcodeCheck, 1, 0);
    auto *lc = new QHBoxLayout;
    lc->addWidget(lcodeButton);
    lc->addWidget(m_lcodeName);
    top->addLayout(lc, 1, 1);
    top->addWidget(m_codeCheck, 1, 2);
    top->addWidget(m_codeEdit, 1, 3);
    top->addWidget(m_nameCheck, 1, 4);
    top->addWidget(m_nameEdit, 1, 5);
    lay->addLayout(top);
    lay->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    if (mode == Stocktake) {
        // Generating needs a preview first, and takes the values of the last one.
        filterButton->setText(QStringLiteral("预览"));
        filterButton->setObjectName(QStringLiteral("BitBtnPreview"));
        // These remove the accept links made by makeGrid, so a double-click or Enter cannot close
        // the stocktake dialog.
        disconnect(m_grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
        disconnect(m_grid, &QAbstractItemView::activated, this, &QDialog::accept);
        m_generateButton = new QPushButton(QStringLiteral("生成"), this);
        m_generateButton->setObjectName(QStringLiteral("BitBtnCreate"));
        m_generateButton->setEnabled(false);
        // Enabling runs on every preview click, whether or not the preview query succeeded.
        connect(filterButton, &QPushButton::clicked, m_generateButton, [this] { m_generateButton->setEnabled(true); });
        connect(m_generateButton, &QPushButton::clicked, this, [this] { generate(); });
        cancelButton->setText(QStringLiteral("关闭"));
        cancelButton->setObjectName(QStringLiteral("BitBtnClose"));
        buttons->addWidget(filterButton);
        buttons->addWidget(m_generateButton);
        buttons->addStretch();
    } else {
        buttons->addWidget(filterButton);
        buttons->addStretch();
    }
    // Only GoodsStock and ShelfStock can add several rows one by one through addToBill.
    // GoodsImport gets a single accept button, and its caller reads the filter values instead of a
    // row.
    if (mode == GoodsStock || mode == ShelfStock) {
        auto *add = new QPushButton(mode == ShelfStock ? QStringLiteral("填加到单据") : QStringLiteral("添加到单据"), this);
        add->setObjectName(QStringLiteral("BitBtnAdd"));
        connect(add, &QPushButton::clicked, this, &TStockPickDialog::addToBill);
        buttons->addWidget(add);
        buttons->addWidget(okButton(this));
    } else if (mode == GoodsImport) {
        buttons->addWidget(okButton(this, QStringLiteral("全部添加到单据")));
    }
    buttons->addWidget(cancelButton);
    lay->addLayout(buttons);
    resize(byShelf() ? 820 : 720, 480);
    // Stocktake stays on top and lists nothing until a preview. Every other mode runs the filter
    // at once, so the list opens filled.
    if (mode == Stocktake)
        setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    else
        runFilter();
}

// m_lcode is the code runFilter sends. The name is only shown.
void TStockPickDialog::setCategory(const QString &lcode, const QString &name)
{
    m_lcode = lcode;
    m_lcodeName->setText(name);
}

void TStockPickDialog::pickCategory()
{
    // A scratch record receives the picked category, so no row of the caller is touched.
    DataSet scratch(m_connection);
    // SYSTEM's VENDORID column is used only as a holder for the picked code. Cached updates and
    // the final cancel discard the appended row.
    scratch.setSql(QStringLiteral("SELECT * from SYSTEM"));
    scratch.setUpdateMode(db::UpdateMode::Cached);
    if (!openList(scratch))
        return;
    scratch.append();
    // isEditing is checked as well, because writeChoice cancels the scratch edit when the category
    // list was empty.
    if (PickKey(QStringLiteral("GoodsType"), m_connection, scratch, QStringLiteral("VENDORID"), this) && scratch.isEditing()) {
        const QString lcode = scratch.text(QStringLiteral("VENDORID"));
        setCategory(lcode, m_names.goodsTypeNames.value(lcode));
    }
    scratch.cancel();
}

// Stores the filter into the public last* fields, which GoodsImportWhere reads after the dialog
// closes. It then calls the mode's procedure and rebuilds m_list in memory, joined with NameMaps.
// "GGGG" is passed for any filter that is unticked or blank. For example, a ticked category "0102"
// sends "0102", and an unticked one sends "GGGG". The code and name tests trim the text, but the
// sent value keeps it as typed.
void TStockPickDialog::runFilter()
{
    const QString gggg = QStringLiteral("GGGG");
    lastCategory = (m_lcodeCheck->isChecked() && !m_lcode.trimmed().isEmpty()) ? m_lcode : gggg;
    lastCode = (m_codeCheck->isChecked() && !m_codeEdit->text().trimmed().isEmpty()) ? m_codeEdit->text() : gggg;
    lastName = (m_nameCheck->isChecked() && !m_nameEdit->text().trimmed().isEmpty()) ? m_nameEdit->text() : gggg;
    lastStore = m_storeList->currentText().left(4).trimmed();
    lastCosting = m_costing ? m_costing->currentText().left(1).toInt() : 0;

    static const char *const procs[] = {"STORELEDGERHUOJIA", "STORELEDGER_GOODS", "GETGOODSSQL", "STORELEDGERHUOJIA"};
    QStringList columns;
    QList<QVariantList> rows;
    try {
        db::StoredProc p(m_connection);
        p.setProcedureName(QLatin1String(procs[m_mode]));
        p.setParam(QStringLiteral("@STOREID"), lastStore);
        // The GoodsImport procedure takes no period. The costing parameter is sent only in modes
        // that have the costing combo.
        if (m_mode != GoodsImport)
            p.setParam(QStringLiteral("@YYYYMM"), m_period);
        p.setParam(QStringLiteral("@LCODE"), lastCategory);
        p.setParam(QStringLiteral("@GOODSCODE"), lastCode);
        p.setParam(QStringLiteral("@GOODSNAME"), lastName);
        if (!byShelf())
            p.setParam(QStringLiteral("@INF_COSTINGTYPEID"), lastCosting);
        p.open();
        DataSet *r = p.result();
        // GOODSID is used by both branches to look up the goods map.
        const int fGoods = r->fieldIndex(QStringLiteral("GOODSID"));
        if (m_mode == GoodsImport) {
            // Code, name, category and costing ids come from the procedure. Spec and unit come
            // from the goods map, and the two names come from the type maps. Each row must list
            // its values in the same order as columns.
            columns = {"GoodsID", "CODE", "NAME", "SPECNAME", "UNIT", "LCODE", "LNAME", "INF_COSTINGTYPEID", "INF_COSTINGTYPENAME"};
            const int fc = r->fieldIndex(QStringLiteral("CODE")), fn = r->fieldIndex(QStringLiteral("NAME")),
                      fl = r->fieldIndex(QStringLiteral("LCODE")), ft = r->fieldIndex(QStringLiteral("INF_COSTINGTYPEID"));
            for (int i = 0; i < r->recordCount(); ++i) {
                const NameMaps::Goods g = m_names.goods.value(r->valueAt(i, fGoods).toString());
                const QString lcode = r->valueAt(i, fl).toString();
                const int costing = r->valueAt(i, ft).toInt();
                rows << QVariantList{r->valueAt(i, fGoods), r->valueAt(i, fc), r->valueAt(i, fn), g.model, g.unit, lcode,
                                     m_names.goodsTypeNames.value(lcode), costing, costingName(costing)};
            }
        } else {
            // A procedure may lack store or shelf columns (index -1). Empty ids become null
            // variants, so writeChoice copies NULL rather than an empty string into a bill line.
            columns = {"STOREID", "HUOJIAID", "GOODSID", "EQTY", "STORENAME", "HUOJIACODE", "GoodsCode", "GOODSNAME",
                       "SPECNAME", "UNIT", "INF_COSTINGTYPEID"};
            const int fs = r->fieldIndex(QStringLiteral("STOREID")), fh = r->fieldIndex(QStringLiteral("HUOJIAID")),
                      fq = r->fieldIndex(QStringLiteral("EQTY"));
            for (int i = 0; i < r->recordCount(); ++i) {
                const QString goods = r->valueAt(i, fGoods).toString();
                const NameMaps::Goods g = m_names.goods.value(goods);
                const QString store = fs >= 0 ? r->valueAt(i, fs).toString() : QString();
                const QString shelf = fh >= 0 ? r->valueAt(i, fh).toString() : QString();
                rows << QVariantList{store.isEmpty() ? QVariant() : QVariant(store), shelf.isEmpty() ? QVariant() : QVariant(shelf),
                                     goods, r->valueAt(i, fq).toDouble(), m_names.storeNames.value(store),
                                     m_names.shelfCodes.value(shelf), g.code, g.name, g.model, g.unit, g.costing};
            }
        }
    } catch (const std::exception &e) {
        services::TAccessDB().HandleError(e);
    }
    // After a failure, one GOODSID column with no rows still loads. The list is then empty, and
    // addToBill and writeChoice treat that as no choice.
    if (columns.isEmpty())
        columns = {"GOODSID"};
    m_list.loadRows(columns, rows);
    // The format shows up to four decimals without trailing zeros. For example, 3.5 shows as
    // "3.5".
    if (m_list.hasField(QStringLiteral("EQTY")))
        m_list.fieldByName(QStringLiteral("EQTY")).displayFormat = QStringLiteral("0.####");
    if (byShelf()) {
        double sum = 0;
        const int fq = m_list.fieldIndex(QStringLiteral("EQTY"));
        for (int i = 0; i < m_list.recordCount(); ++i)
            sum += m_list.valueAt(i, fq).toDouble();
        // Rounding to four places removes floating-point noise. For example, 0.1 + 0.2 sums to
        // 0.30000000000000004, which becomes 0.3 and shows as "0.3000".
        sum = std::round(sum * 10000.0) / 10000.0;
        m_grid->setFooterText(QStringLiteral("GOODSNAME"), QStringLiteral("     合       计"));
        m_grid->setFooterText(QStringLiteral("EQTY"), QString::number(sum, 'f', 4));
    }
}

// Copies the current list row into m_target while the dialog stays open. It starts an insert when
// the target is not already editing. It does nothing without a target, with a closed target or
// with an empty list. ShelfStock also copies shelf and store. When the post fails, no new line is
// started.
void TStockPickDialog::addToBill()
{
    DataSet *t = m_target;
    if (!t || !t->isOpen() || m_list.isEmpty())
        return;
    services::TAccessDB db;
    if (!t->isEditing() && !db.Insert(t))
        return;
    try {
        if (m_mode == ShelfStock) {
            t->setValue(QStringLiteral("HUOJIAID"), m_list.value(QStringLiteral("HUOJIAID")));
            t->setValue(QStringLiteral("STOREID"), m_list.value(QStringLiteral("STOREID")));
        }
        t->setValue(QStringLiteral("GOODSID"), m_list.value(QStringLiteral("GOODSID")));
    } catch (const std::exception &e) {
        db.HandleError(e);
        return;
    }
    // An empty line for the next choice.
    if (db.Post(t))
        db.Insert(t);
}

// ---------------------------------------------------------------- bill search

QString BillSearchWhere(const BillSearch &s)
{
    // Starts with an always-true clause so each ticked criterion can append its own " AND ..."
    // piece. With nothing ticked, the result is just that clause. The posting state is fixed text,
    // with no value taken from input.
    forms::Condition w(QStringLiteral("   where  1 = 1 "));
    if (s.byDate)
        w.date(QStringLiteral(" AND  BILLDATE >= "), s.from).date(QStringLiteral(" AND  BILLDATE <= "), s.to);
    if (s.byVendor)
        w.valueIfGiven(QStringLiteral(" AND VENDORID = "), s.vendorId);
    if (s.byClient)
        w.valueIfGiven(QStringLiteral(" AND CLIENTID = "), s.clientId);
    if (s.byDept)
        w.valueIfGiven(QStringLiteral(" AND BUMENID = "), s.deptId);
    if (s.byPaperNo)
        w.valueIfGiven(QStringLiteral(" AND OLDBILLCODE = "), s.paperNo);
    if (s.byEmployee)
        w.valueIfGiven(QStringLiteral(" AND EMPID = "), s.employeeId);
    if (s.byState)
        w.piece(s.tallied ? QStringLiteral(" AND  FLAGPOST =  1") : QStringLiteral(" AND  FLAGPOST =  0"));
    return w;
}

TDlgFrmSearchBILL::TDlgFrmSearchBILL(const QString &kind, db::Connection *connection, QWidget *parent)
    : QDialog(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("DlgFrmSearchBILL"));
    // Captions are keyed by the upper-cased kind. Unknown kinds get the generic search title.
    static const QHash<QString, QString> captions{{"QR", "查找其它入库单"}, {"QC", "查找其它出库单"},
                                                  {"DB", "查找仓库调拨单"}, {"PD", "查找盘点单"}};
    setWindowTitle(captions.value(kind.toUpper(), QStringLiteral("查找单据")));
    auto *grid = new QGridLayout(this);
    int row = 0;
    dateCheck = new QCheckBox(QStringLiteral("制单日期"), this);
    dateCheck->setObjectName(QStringLiteral("CheckBoxDate"));
    fromDate = new QDateEdit(QDate::currentDate(), this);
    toDate = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit *d : {fromDate, toDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    grid->addWidget(dateCheck, row, 0);
    grid->addWidget(fromDate, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), this), row, 2);
    grid->addWidget(toDate, row++, 3);
    stateCheck = new QCheckBox(QStringLiteral("单据状态"), this);
    stateCheck->setObjectName(QStringLiteral("CheckBoxState"));
    stateList = new QComboBox(this);
    stateList->addItems({QStringLiteral("未记帐"), QStringLiteral("已记帐")});
    grid->addWidget(stateCheck, row, 0);
    grid->addWidget(stateList, row++, 1);

    // Each row has a check box, a read-only name box and a picker button that is usable only while
    // the box is ticked. The button starts disabled and follows toggled. id is captured by
    // reference to a dialog member, so the picked key stays in the dialog for values().
    const auto pickRow = [&](const QString &caption, QCheckBox *&check, QLineEdit *&edit, const QString &pickKind, QString &id) {
        check = new QCheckBox(caption, this);
        edit = new QLineEdit(this);
        edit->setReadOnly(true);
        auto *button = new QToolButton(this);
        button->setText(QStringLiteral(":::"));
        grid->addWidget(check, row, 0);
        grid->addWidget(edit, row, 1, 1, 2);
        grid->addWidget(button, row++, 3, Qt::AlignLeft);
        connect(button, &QToolButton::clicked, this, [this, pickKind, &id, edit] { pickInto(pickKind, id, edit); });
        connect(check, &QCheckBox::toggled, button, &QWidget::setEnabled);
        button->setEnabled(false);
    };
    pickRow(QStringLiteral("供 应 商"), vendorCheck, vendorName, QStringLiteral("Vendor"), vendorId);
    pickRow(QStringLiteral("客    户"), clientCheck, clientName, QStringLiteral("Client"), clientId);
    pickRow(QStringLiteral("部    门"), deptCheck, deptName, QStringLiteral("Dept"), deptId);
    pickRow(QStringLiteral("业 务 员"), employeeCheck, employeeName, QStringLiteral("Employee"), employeeId);
    // Vendor is offered only for the QR kind, and client is never offered in this dialog.
    vendorCheck->setEnabled(kind.toUpper() == QLatin1String("QR"));
    clientCheck->setEnabled(false);
    paperCheck = new QCheckBox(QStringLiteral("原始单号"), this);
    paperEdit = new QLineEdit(this);
    paperEdit->setObjectName(QStringLiteral("EditOldBillCode"));
    grid->addWidget(paperCheck, row, 0);
    grid->addWidget(paperEdit, row++, 1, 1, 2);
    auto *find = new QPushButton(QStringLiteral("查 找"), this);
    find->setObjectName(QStringLiteral("BitBtn1"));
    find->setDefault(true);
    connect(find, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(find, row, 3);
}

// Uses the same scratch-row approach as pickCategory. CLIENTID holds client picks, and VENDORID
// holds every other kind, including departments and employees. The name query is looked up by the
// exact kind string that pickRow passes.
void TDlgFrmSearchBILL::pickInto(const QString &kind, QString &id, QLineEdit *nameEdit)
{
    DataSet scratch(m_connection);
    scratch.setSql(QStringLiteral("SELECT * from SYSTEM"));
    scratch.setUpdateMode(db::UpdateMode::Cached);
    if (!openList(scratch))
        return;
    scratch.append();
    const QString field = kind == QLatin1String("Client") ? QStringLiteral("CLIENTID") : QStringLiteral("VENDORID");
    if (PickKey(kind, m_connection, scratch, field, this) && scratch.isEditing()) {
        id = scratch.text(field);
        static const QHash<QString, QString> names{
            {"Vendor", "select NAME from VENDOR where VENDORID = :K"}, {"Client", "select NAME from CLIENT where CLIENTID = :K"},
            {"Dept", "select BUMENNAME from BUMEN where BUMENID = :K"}, {"Employee", "select NAME from EMPLOY where EMPID = :K"}};
        nameEdit->setText(nameOf(m_connection, names.value(kind), id));
    }
    scratch.cancel();
}

// Copies the widget state into a BillSearch. An id stays as last picked even if its box is later
// unticked; the by* flags decide whether it is used. The second state item means tallied.
BillSearch TDlgFrmSearchBILL::values() const
{
    BillSearch s;
    s.byDate = dateCheck->isChecked();
    s.from = fromDate->date();
    s.to = toDate->date();
    s.byState = stateCheck->isChecked();
    s.tallied = stateList->currentIndex() == 1;
    s.byVendor = vendorCheck->isChecked();
    s.byClient = clientCheck->isChecked();
    s.byDept = deptCheck->isChecked();
    s.byEmployee = employeeCheck->isChecked();
    s.byPaperNo = paperCheck->isChecked();
    s.vendorId = vendorId;
    s.clientId = clientId;
    s.deptId = deptId;
    s.employeeId = employeeId;
    s.paperNo = paperEdit->text();
    return s;
}

// ---------------------------------------------------------------- goods import

QString GoodsImportText(const GoodsImport &g)
{
    // The result carries the store followed by the conditions. For example, store "01" with only a
    // ticked category "0102" gives "01   where  1 = 1 " plus the category piece. A cancelled
    // dialog returns only "BB   ", and store "0000" starts with "BB   " and still gets conditions
    // appended.
    if (!g.ok)
        return QStringLiteral("BB   ");
    forms::Condition r(g.store != QLatin1String("0000") ? g.store + QStringLiteral("   where  1 = 1 ") : QStringLiteral("BB   "));
    const QString gggg = QStringLiteral("GGGG");
    // "GGGG" is runFilter's value for an unticked or blank filter, so no category piece is added.
    if (g.byCategory && g.category != gggg)
        r.value(QStringLiteral("  AND   GOODSID IN ( select G.GOODSID from GoodsTypetree T, GOODS G where T.indirect_no = "),
                g.category, QStringLiteral("  AND T.self_no=G.LCODE )"));
    if (g.byCode) {
        if (g.code != gggg)
            r.contains(QStringLiteral("  AND   GOODSID IN ( select  GOODSID from Goods   where  CODE LIKE   "), g.code, QStringLiteral("  )"));
        else
            r.piece(QStringLiteral("     "));
    }
    if (g.byName) {
        if (g.name != gggg)
            r.contains(QStringLiteral("  AND   GOODSID IN ( select  GOODSID from Goods   where  NAME LIKE   "), g.name, QStringLiteral("  )"));
        else
            r.piece(QStringLiteral("     "));
    }
    // The costing method is a number column: compared with a number, which every engine takes.
    r.piece(g.costing != 0 ? QStringLiteral("   AND  GOODSID IN ( select  GOODSID from Goods   where INF_COSTINGTYPEID =  ")
                                 + QString::number(g.costing) + QStringLiteral("  )")
                           : QStringLiteral("     "));
    return r;
}

// The GoodsImport mode ignores the period, so an empty one is passed. The filter values come from
// the last runFilter, not from the widgets now. A code box ticked after the last filter arrives as
// byCode with "GGGG", which adds only blanks.
QString GoodsImportWhere(db::Connection *connection, QWidget *parent)
{
    TStockPickDialog dlg(TStockPickDialog::GoodsImport, connection, QString(), parent);
    GoodsImport g;
    g.ok = ExecModal(dlg) == QDialog::Accepted;
    g.store = dlg.lastStore;
    g.byCategory = dlg.categoryCheck()->isChecked();
    g.byCode = dlg.codeCheck()->isChecked();
    g.byName = dlg.nameCheck()->isChecked();
    g.category = dlg.lastCategory;
    g.code = dlg.lastCode;
    g.name = dlg.lastName;
    g.costing = dlg.lastCosting;
    return GoodsImportText(g);
}

// Cancelling gives the all-bills clause, so the caller still gets valid where-text.
QString SearchBillWhere(const QString &kind, db::Connection *connection, QWidget *parent)
{
    TDlgFrmSearchBILL dlg(kind, connection, parent);
    if (ExecModal(dlg) != QDialog::Accepted)
        return QStringLiteral("   where  1 = 1 ");
    return BillSearchWhere(dlg.values());
}

// ---------------------------------------------------------------- pick operations

std::unique_ptr<TPickDialog> MakePickDialog(const QString &kind, db::Connection *connection, QWidget *parent)
{
    // Flat list kinds are tried first, then GoodsType, Vendor and Client, all case-insensitive.
    // Any other kind returns nullptr, which PickKey treats as no pick.
    if (const ListPick *pick = listPick(kind))
        return std::make_unique<TDlgFrmList>(*pick, connection, parent);
    if (kind.compare(QLatin1String("GoodsType"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TDlgFrmGoodsType>(connection, parent);
    if (kind.compare(QLatin1String("Vendor"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TDlgFrmPartner>(QStringLiteral("VENDOR"), connection, parent);
    if (kind.compare(QLatin1String("Client"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TDlgFrmPartner>(QStringLiteral("CLIENT"), connection, parent);
    return nullptr;
}

// Must agree with MakePickDialog. Every kind not matched above falls to CLIENTID. That is correct
// for Client, and PickKey stops before reaching here for unknown kinds.
static QString keyFieldOf(const QString &kind)
{
    if (const ListPick *pick = listPick(kind))
        return QLatin1String(pick->keyField);
    if (kind.compare(QLatin1String("GoodsType"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("LCODE");
    if (kind.compare(QLatin1String("Vendor"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("VENDORID");
    return QStringLiteral("CLIENTID");
}

// Writes the picked values into the target row; a NULL key (an empty list) cancels its edit.
static bool writeChoice(DataSet &target, const DataSet &list, const QList<QPair<QString, QString>> &fields,
                        const QString &keyField)
{
    // The key is read from the list's current row. A closed or empty list gives a null key, which
    // cancels the target's edit (undoing an insert the caller started) and returns false.
    // Otherwise, each pair copies a list field into a target field. Nothing is posted here, and
    // after an error the target stays in edit.
    services::TAccessDB db;
    const QVariant key = list.isOpen() && !list.isEmpty() ? list.value(keyField) : QVariant();
    if (key.isNull()) {
        db.Cancel(&target);
        return false;
    }
    if (!target.isEditing() && !db.Edit(&target))
        return false;
    try {
        for (const auto &f : fields)
            target.setValue(f.first, list.value(f.second));
    } catch (const std::exception &e) {
        db.HandleError(e);
        return false;
    }
    return true;
}

// Copies only the key. For example, kind "Dept" with field "BUMENID" writes the list's BUMENID
// into target BUMENID.
bool PickKey(const QString &kind, db::Connection *connection, DataSet &target, const QString &field, QWidget *parent)
{
    std::unique_ptr<TPickDialog> dlg = MakePickDialog(kind, connection, parent);
    if (!dlg || ExecModal(*dlg) != QDialog::Accepted)
        return false;
    const QString key = keyFieldOf(kind);
    return writeChoice(target, *dlg->list(), {{field, key}}, key);
}

// The target is given to the dialog so "add" can fill lines while it stays open. After OK, a line
// is inserted unless one is already being edited. After an add, that is usually the empty line
// addToBill started, so the final choice fills it.
bool PickGoodsIntoLine(db::Connection *connection, const QString &period, DataSet &lines, QWidget *parent)
{
    TStockPickDialog dlg(TStockPickDialog::GoodsStock, connection, period, parent);
    dlg.setTargetLines(&lines);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    services::TAccessDB db;
    if (!lines.isEditing() && !db.Insert(&lines))
        return false;
    return writeChoice(lines, *dlg.list(), {{QStringLiteral("GOODSID"), QStringLiteral("GOODSID")}}, QStringLiteral("GOODSID"));
}

// The shelf is the key, so an empty shelf list cancels. The target field names are parameters, so
// the same dialog can fill either the outgoing or the incoming columns of a line.
static bool pickShelf(db::Connection *connection, DataSet &lines, const QString &shelfField, const QString &storeField,
                      QWidget *parent)
{
    TDLGFormSTOREHUOJIA dlg(connection, parent);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    return writeChoice(lines, *dlg.list(), {{shelfField, QStringLiteral("HUOJIAID")}, {storeField, QStringLiteral("STOREID")}},
                       QStringLiteral("HUOJIAID"));
}

// Fills the line's outgoing shelf and store.
bool PickStoreShelfIntoLine(db::Connection *connection, DataSet &lines, QWidget *parent)
{
    return pickShelf(connection, lines, QStringLiteral("HUOJIAID"), QStringLiteral("STOREID"), parent);
}

// Fills the line's incoming shelf and store, for bills that move stock between stores.
bool PickInStoreShelfIntoLine(db::Connection *connection, DataSet &lines, QWidget *parent)
{
    return pickShelf(connection, lines, QStringLiteral("INHUOJIAID"), QStringLiteral("INSTOREID"), parent);
}

// Unlike PickGoodsIntoLine, no line is inserted here, so the caller's row must be editable.
// GOODSID is the key, so rows with a null shelf still count as a choice.
bool PickStockIntoLine(db::Connection *connection, const QString &period, DataSet &lines, QWidget *parent)
{
    TStockPickDialog dlg(TStockPickDialog::ShelfStock, connection, period, parent);
    dlg.setTargetLines(&lines);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    return writeChoice(lines, *dlg.list(),
                       {{QStringLiteral("HUOJIAID"), QStringLiteral("HUOJIAID")}, {QStringLiteral("GOODSID"), QStringLiteral("GOODSID")},
                        {QStringLiteral("STOREID"), QStringLiteral("STOREID")}},
                       QStringLiteral("GOODSID"));
}

} // namespace sd::bills
