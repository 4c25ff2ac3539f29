/*
 * Defines the store and shelf list windows and the window that assigns shelves to stores. The two
 * lists are single-table windows built from fixed settings; after each successful save they call a
 * stored procedure with the saved key. The assignment window holds three data sets: the stores,
 * the current store's assignments linked to it as a detail, and the shelves used for lookups.
 * Every click or navigation key in its grids first goes through settlePending(), which writes,
 * drops or keeps the pending assignment row. An application-wide event filter turns Enter into a
 * move to the next field.
 */
#include "StoreShelf.h"
#include "db/DataSet.h"
#include "services/Global.h"
#include "services/ProcCalls.h"
#include "widgets/DBEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupCombo.h"
#include "widgets/DataSource.h"
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace sd::masterdata {

using services::Dialog;

// The lambda builds the settings once, on the first call; every call returns a reference to that
// same object.
const forms::SingleTableSettings &storeSettings()
{
    static const forms::SingleTableSettings s = [] {
        forms::SingleTableSettings t;
        t.objectName = QStringLiteral("FormSTORE");
        t.caption = QStringLiteral("仓库资料");
        t.sql = QStringLiteral("SELECT * FROM STORE ORDER BY CODE");
        t.codeLabel = QStringLiteral("仓库编码");
        t.nameLabel = QStringLiteral("仓库名称");
        t.nameField = QStringLiteral("STORENAME");
        t.listColumns = {{QStringLiteral("CODE"), QStringLiteral("仓库编码")},
                         {QStringLiteral("STORENAME"), QStringLiteral("仓库名称")},
                         {QStringLiteral("REMARK"), QStringLiteral("备   注")}};
        t.exportColumns = {{QStringLiteral("STOREID"), QStringLiteral("仓库编码")},
                           {QStringLiteral("STORENAME"), QStringLiteral("仓库名称")},
                           {QStringLiteral("REMARK"), QStringLiteral("备注")}};
        t.keyGenerator = forms::KeyGenerator::Short;
        t.keyTable = QStringLiteral("STORE");
        t.keyField = QStringLiteral("STOREID");
        t.printTemplate = QStringLiteral("FrmSTORE.rtm");
        t.exportName = QStringLiteral("仓库资料");
        t.hiddenButtons = {QStringLiteral("ToolButtonFIND")};
        return t;
    }();
    return s;
}

// Built the same way as the store settings, but with no name label and with long key generation.
// The code is the only column that identifies a shelf.
const forms::SingleTableSettings &shelfSettings()
{
    static const forms::SingleTableSettings s = [] {
        forms::SingleTableSettings t;
        t.objectName = QStringLiteral("FormHUOJIA");
        t.caption = QStringLiteral("货架号资料");
        t.sql = QStringLiteral("SELECT * FROM HUOJIA ORDER BY CODE");
        t.codeLabel = QStringLiteral("货架号");
        t.nameField = QStringLiteral("HUOJIANAME");
        t.listColumns = {{QStringLiteral("CODE"), QStringLiteral("货架号")}, {QStringLiteral("REMARK"), QStringLiteral("备注")}};
        t.exportColumns = {{QStringLiteral("CODE"), QStringLiteral("编码")}, {QStringLiteral("REMARK"), QStringLiteral("备     注")}};
        t.keyGenerator = forms::KeyGenerator::Long;
        t.keyTable = QStringLiteral("HUOJIA");
        t.keyField = QStringLiteral("HUOJIAID");
        t.printTemplate = QStringLiteral("FrmHUOJIA.rtm");
        t.exportName = QStringLiteral("货架号资料");
        t.hiddenButtons = {QStringLiteral("ToolButtonFIND")};
        return t;
    }();
    return s;
}

TFormStoreShelfList::TFormStoreShelfList(forms::Session *context, const forms::SingleTableSettings &settings,
                                         const QString &procedure, const QString &parameter, QWidget *parent)
    : TFormSingleTable(context, settings, parent), m_procedure(procedure), m_parameter(parameter)
{
}

// Returns at once when the record is not in edit, so the procedure runs only after a save has
// actually taken place.
void TFormStoreShelfList::saveRecord()
{
    if (!dataSet()->isEditing())
        return;
    TFormSingleTable::saveRecord();
    if (dataSet()->isEditing())
        return; // the save failed and was shown; the record stays in edit
    // For the store window, saving a store whose STOREID is 12 calls the procedure with @STOREID =
    // "12". A failed call is only reported; the saved record stays saved.
    const services::ProcResult r = services::CallProc(
        connection(), m_procedure, {{QStringLiteral("@") + m_parameter, dataSet()->text(settings().keyField)}});
    if (!r.called)
        Dialog().ShowError(r.error);
}

TFormSTORE::TFormSTORE(forms::Session *context, QWidget *parent)
    : TFormStoreShelfList(context, storeSettings(), QStringLiteral("PRO_STORE_ins_StoreHUOJIA"), QStringLiteral("STOREID"), parent)
{
}

TFormHUOJIA::TFormHUOJIA(forms::Session *context, QWidget *parent)
    : TFormStoreShelfList(context, shelfSettings(), QStringLiteral("PRO_HUOJIA_ins_StoreHUOJIA"), QStringLiteral("HUOJIAID"), parent)
{
    // The shelf number is its code; the name column is not used.
    nameLabel()->hide();
    nameEdit()->hide();
    // Kept read-only even when the window switches to editing, so the hidden field never takes
    // input.
    nameEdit()->setAlwaysReadOnly(true);
}

// ------------------------------------------------------------------------------ assignments

TFormSTOREHUOJIA::TFormSTOREHUOJIA(forms::Session *context, QWidget *parent) : QWidget(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("FormSTOREHUOJIA"));
    setWindowTitle(QStringLiteral("仓库与货架号对应关系"));
    // Without a session, the data sets get no connection.
    db::Connection *c = context ? context->connection : nullptr;

    m_stores = new db::DataSet(c, this);
    m_stores->setObjectName(QStringLiteral("ADOQuery1"));
    // The store list is only browsed. Rows are added and removed in the assignment list alone.
    m_stores->setReadOnly(true);
    m_storeSource = new widgets::DataSource(m_stores, this);

    m_assign = new db::DataSet(c, this);
    m_assign->setObjectName(QStringLiteral("ADOQuery2"));
    // The :STOREID parameter is filled from the current store by the master link set below.
    m_assign->setSql(QStringLiteral("select * from STOREHUOJIA where STOREID=:STOREID  order by HUOJIAID "));
    m_assign->addCalculatedField(QStringLiteral("STORENAME"), QMetaType::QString, 0);
    m_assign->addCalculatedField(QStringLiteral("CODE"), QMetaType::QString, 50);
    // For each assignment row, this scans every loaded store and shelf for the row's keys and
    // fills STORENAME and CODE. When nothing matches, the field stays empty; when several records
    // match, the last one wins. It reads m_stores and m_shelves at the moment it runs, not when it
    // is assigned.
    m_assign->calcFields = [this](db::DataSet &row) {
        const QString store = row.text(QStringLiteral("STOREID")), shelf = row.text(QStringLiteral("HUOJIAID"));
        QString name, code;
        const int sid = m_stores->fieldIndex(QStringLiteral("STOREID")), sname = m_stores->fieldIndex(QStringLiteral("STORENAME"));
        for (int r = 0; sid >= 0 && r < m_stores->recordCount(); ++r)
            if (m_stores->valueAt(r, sid).toString() == store)
                name = m_stores->valueAt(r, sname).toString();
        const int hid = m_shelves->fieldIndex(QStringLiteral("HUOJIAID")), hcode = m_shelves->fieldIndex(QStringLiteral("CODE"));
        for (int r = 0; hid >= 0 && r < m_shelves->recordCount(); ++r)
            if (m_shelves->valueAt(r, hid).toString() == shelf)
                code = m_shelves->valueAt(r, hcode).toString();
        row.setValue(QStringLiteral("STORENAME"), name);
        row.setValue(QStringLiteral("CODE"), code);
    };
    // The list of the selected store: its parameter follows the store list, and a new row
    // takes the store's key from that link.
    m_assign->setMaster(m_stores, QStringLiteral("STOREID"), QStringLiteral("STOREID"), QStringLiteral("STOREID"));
    m_assignSource = new widgets::DataSource(m_assign, this);

    // Opened in showEvent before the stores, so the shelf codes are already loaded when the first
    // store's assignments are calculated.
    m_shelves = new db::DataSet(c, this);
    m_shelves->setObjectName(QStringLiteral("ADOQuery3"));
    m_shelves->setSql(QStringLiteral("select *  from HUOJIA   order by code"));
    m_shelves->setReadOnly(true);

    auto *outer = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    outer->addLayout(lists, 1);
    m_storeGrid = new widgets::DBGrid(m_storeSource, this);
    m_storeGrid->setObjectName(QStringLiteral("wwDBGrid1"));
    m_storeGrid->setColumns({{QStringLiteral("CODE"), QStringLiteral("仓库编码"), 10},
                             {QStringLiteral("STORENAME"), QStringLiteral("仓库名称"), 20}});
    m_storeGrid->setReadOnly(true);
    lists->addWidget(m_storeGrid, 1);

    auto *right = new QVBoxLayout;
    m_assignGrid = new widgets::DBGrid(m_assignSource, this);
    m_assignGrid->setObjectName(QStringLiteral("wwDBGrid2"));
    m_assignGrid->setColumns({{QStringLiteral("STORENAME"), QStringLiteral("仓库名称"), 16},
                              {QStringLiteral("HUOJIAID"), QStringLiteral("货架号"), 20}});
    // The HUOJIAID column shows the shelf's CODE from m_shelves instead of the key.
    m_assignGrid->setLookupColumn(QStringLiteral("HUOJIAID"), m_shelves, QStringLiteral("HUOJIAID"), QStringLiteral("CODE"),
                                  {{QStringLiteral("CODE"), QStringLiteral("货架号")}});
    // Both grids are read-only. The only field an operator changes is HUOJIAID, and that goes
    // through the shelf box below.
    m_assignGrid->setReadOnly(true);
    right->addWidget(m_assignGrid, 1);
    auto *boxLine = new QHBoxLayout;
    auto *boxLabel = new QLabel(QStringLiteral("货架号"), this);
    m_shelfBox = new widgets::DBLookupCombo(this);
    m_shelfBox->setObjectName(QStringLiteral("wwDBLookupCombo1"));
    // The box edits HUOJIAID of the current assignment row and offers the shelves by their code.
    m_shelfBox->setDataSource(m_assignSource);
    m_shelfBox->setDataField(QStringLiteral("HUOJIAID"));
    m_shelfBox->setListSource(m_shelves, QStringLiteral("HUOJIAID"), QStringLiteral("CODE"),
                              {{QStringLiteral("CODE"), QStringLiteral("货架号")}});
    m_shelfBox->setDropDownOnEnter(true);
    boxLabel->setBuddy(m_shelfBox);
    boxLine->addWidget(boxLabel);
    boxLine->addWidget(m_shelfBox, 1);
    right->addLayout(boxLine);
    lists->addLayout(right, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto addButton = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(addButton("BitBtnADD", "增加一行"), &QPushButton::clicked, this, &TFormSTOREHUOJIA::addRow);
    connect(addButton("BitBtnDELETE", "删除一行"), &QPushButton::clicked, this, &TFormSTOREHUOJIA::deleteRow);
    connect(addButton("BitBtnCLOSE", "关闭"), &QPushButton::clicked, this, &QWidget::close);
    outer->addLayout(buttons);

    // Moving in either list first settles the pending assignment row.
    for (QWidget *w : {static_cast<QWidget *>(m_storeGrid), m_storeGrid->viewport(), static_cast<QWidget *>(m_assignGrid),
                       m_assignGrid->viewport()})
        w->installEventFilter(this);
    // Enter moves on as Tab does, anywhere in the window.
    qApp->installEventFilter(this);
    resize(640, 460);
}

// Removes the application-wide filter so no more events reach this window. It also clears the
// calculation and the master link before the child data sets are deleted, so neither can call back
// into members that are being destroyed.
TFormSTOREHUOJIA::~TFormSTOREHUOJIA()
{
    qApp->removeEventFilter(this);
    m_assign->calcFields = nullptr;
    m_assign->setMaster(nullptr, {});
}

void TFormSTOREHUOJIA::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centering, security and opening happen on the first show only; later shows leave the data
    // sets as they are.
    if (m_shown)
        return;
    m_shown = true;
    // The window is centered on its screen only when it is shown as a top-level window.
    if (isWindow())
        if (QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    // Its add and delete buttons can be denied to an operator like any other window's.
    if (m_ctx && m_ctx->applySecurity) {
        try {
            m_ctx->applySecurity(this);
        } catch (const std::exception &e) {
            Dialog().ShowError(QString::fromUtf8(e.what()));
        }
    }
    try {
        // The shelf list is closed first, so that open() reads the shelves again even when the
        // list was already open.
        m_shelves->close();
        m_shelves->open();
        m_stores->setSql(QStringLiteral("select * from STORE  order by CODE"));
        m_stores->open(); // the assignment list follows the first store
    } catch (const std::exception &e) {
        Dialog().ShowError(QString::fromUtf8(e.what()));
    }
}

bool TFormSTOREHUOJIA::settlePending()
{
    if (!m_assign->isEditing())
        return true;
    // A row whose shelf is empty or only spaces is cancelled rather than posted, and it counts as
    // settled.
    if (m_assign->text(QStringLiteral("HUOJIAID")).trimmed().isEmpty()) {
        m_assign->cancel();
        return true;
    }
    try {
        m_assign->post();
        return true;
    } catch (const db::Abort &) {
        return false;
    } catch (const std::exception &e) {
        Dialog().ShowError(QString::fromUtf8(e.what()));
        return false;
    }
}

void TFormSTOREHUOJIA::addRow()
{
    // A new row takes its STOREID from the current store. Adding therefore needs at least one
    // store and an open assignment list.
    if (!m_stores->isOpen() || m_stores->isEmpty() || !m_assign->isOpen())
        return;
    // The pending row is settled first; if the database refused it, no second row is started.
    if (!settlePending())
        return;
    try {
        m_assign->insert();
    } catch (const std::exception &e) {
        Dialog().ShowError(QString::fromUtf8(e.what()));
        return;
    }
    // Focus moves to the shelf box, which holds the new row's only editable value.
    m_shelfBox->setFocus();
}

void TFormSTOREHUOJIA::deleteRow()
{
    if (!m_assign->isOpen() || m_assign->isEmpty())
        return;
    // A row still being inserted exists only in the data set, so cancelling it is the whole
    // delete.
    if (m_assign->state() == db::DataSetState::Insert) {
        m_assign->cancel();
        return;
    }
    try {
        // Pending changes to an existing row are dropped before the row is removed from the
        // database.
        if (m_assign->isEditing())
            m_assign->cancel();
        m_assign->remove();
    } catch (const std::exception &e) {
        Dialog().ShowError(QString::fromUtf8(e.what()));
    }
}

void TFormSTOREHUOJIA::selectStore(int row)
{
    // If the pending row was refused, the selection stays where it is.
    if (settlePending())
        m_stores->moveTo(row);
}

void TFormSTOREHUOJIA::selectAssignment(int row)
{
    if (settlePending())
        m_assign->moveTo(row);
}

void TFormSTOREHUOJIA::closeEvent(QCloseEvent *event)
{
    // A row still pending is dropped without a question.
    if (m_assign->isEditing())
        m_assign->cancel();
    event->accept();
}

bool TFormSTOREHUOJIA::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *w = qobject_cast<QWidget *>(watched);
        // The filter sees key presses from the whole application. Only the focused widget of this
        // window reacts, and push buttons keep Enter so it still presses them. Returning true
        // consumes the key.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && w && w == QApplication::focusWidget()
            && isAncestorOf(w) && !(qobject_cast<QPushButton *>(w))) {
            focusNextChild();
            return true;
        }
    }
    // Mouse events arrive at the viewports and key events at the grids themselves, so all four
    // objects are tested.
    const bool inGrids = watched == m_storeGrid || watched == m_storeGrid->viewport() || watched == m_assignGrid
                         || watched == m_assignGrid->viewport();
    // When the pending row cannot be written, the click is swallowed, so the grid does not move
    // away from that row.
    if (inGrids && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        if (!settlePending())
            return true;
    }
    if (inGrids && type == QEvent::KeyPress) {
        // Keys that would change the current row settle the pending row first, as clicks do. Other
        // keys pass through unchanged.
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            if (!settlePending())
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sd::masterdata
