/*
 * Builds one master-detail bill window from a BillWindowSettings record: a header dataset and a
 * lines dataset linked by BILLID, their print copies, and lookup lists, all on the session's
 * connection. TFormDoubleTableROOT owns the datasets, lays out the header, grid, remark and footer
 * panels, and fills the derived name, amount and difference fields through calc callbacks.
 * TFormDoubleTable hands the datasets to a TDBOperation, which runs new, edit, save, tally,
 * navigation and printing, and wires the actions, toolbar, picks, barcode entry and grid keys to
 * it. Signals from the data sources and the operation drive headerStateChanged and updateFooter,
 * which keep auto-edit, colours, the posted label and the footer sums in step. Picks and finds act
 * only while a bill is being edited.
 */
#include "FormDoubleTable.h"
#include "GoodsColumn.h"
#include "PickDialogs.h"
#include "db/DbError.h"
#include "forms/ExportGrid.h"
#include "report/Report.h"
#include "report/ReportPaths.h"
#include "services/Global.h"
#include "widgets/DBDatePicker.h"
#include "widgets/DBEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/DBPickBox.h"
#include "widgets/DataSource.h"
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd::bills {

using db::DataSet;

// ---------------------------------------------------------------- layout and datasets

static QLabel *label(const QString &text, QWidget *parent)
{
    // Right-aligned, so each caption sits flush against the control in the next grid column.
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

TFormDoubleTableROOT::TFormDoubleTableROOT(const BillWindowSettings &settings, forms::Session *session, QWidget *parent)
    : forms::TFormRoot(session, parent), m_settings(settings), m_env(envFromSession(session))
{
    // All six datasets share the environment's connection, so a pick, a save and a print all see
    // the same data.
    for (DataSet *ds : {&qryMaster, &qryDetail, &LookGoodsADQry, &LookStoreADQry, &AQryMPrint, &AQryDPrint})
        ds->setConnection(m_env.connection);
    setObjectName(settings.window);
    setWindowTitle(settings.caption);
    setAttribute(Qt::WA_DeleteOnClose);

    qryMaster.setObjectName(QStringLiteral("qryMaster"));
    qryDetail.setObjectName(QStringLiteral("qryDetail"));
    LookGoodsADQry.setObjectName(QStringLiteral("LookGoodsADQry"));
    LookStoreADQry.setObjectName(QStringLiteral("LookStoreADQry"));
    AQryMPrint.setObjectName(QStringLiteral("AQryMPrint"));
    AQryDPrint.setObjectName(QStringLiteral("AQryDPrint"));
    // Both edited datasets use the cached update mode and write back to the header and lines
    // tables named in the settings.
    qryMaster.setUpdateMode(db::UpdateMode::Cached);
    qryDetail.setUpdateMode(db::UpdateMode::Cached);
    qryMaster.setUpdateTable(settings.header);
    qryDetail.setUpdateTable(settings.lines);
    // The lines follow the current header through BILLID, so moving to another bill reloads its
    // lines.
    qryDetail.setMaster(&qryMaster, QStringLiteral("BILLID"));
    LookGoodsADQry.setSql(QStringLiteral("select *  from goods order by code"));
    LookGoodsADQry.setReadOnly(true);
    LookStoreADQry.setSql(QStringLiteral("select *  from store order by Code"));
    LookStoreADQry.setReadOnly(true);
    AQryMPrint.setReadOnly(true);
    AQryDPrint.setReadOnly(true);

    // Derived fields of the header and the lines, and of their print copies.
    for (DataSet *m : {&qryMaster, &AQryMPrint}) {
        m->addCalculatedField(QStringLiteral("BUMENNAME"), QMetaType::QString, 20);
        m->addCalculatedField(QStringLiteral("VENDORName"), QMetaType::QString, 100);
        m->addCalculatedField(QStringLiteral("EMPNAME"), QMetaType::QString, 20);
        m->addCalculatedField(QStringLiteral("FLAGPOSTNAME"), QMetaType::QString, 10);
        m->addCalculatedField(QStringLiteral("CLIENTNAME"), QMetaType::QString, 100);
        // One callback serves both header datasets, so the print copy gets the same names as the
        // screen.
        m->calcFields = [this](DataSet &d) { headerCalc(d); };
    }
    for (DataSet *d : {&qryDetail, &AQryDPrint}) {
        d->addCalculatedField(QStringLiteral("GoodsCode"), QMetaType::QString, 15);
        d->addCalculatedField(QStringLiteral("GOODSNAME"), QMetaType::QString, 100);
        d->addCalculatedField(QStringLiteral("SPECNAME"), QMetaType::QString, 50);
        d->addCalculatedField(QStringLiteral("UNIT"), QMetaType::QString, 10);
        d->addCalculatedField(QStringLiteral("INF_COSTINGTYPEID"), QMetaType::LongLong);
        d->addCalculatedField(QStringLiteral("STORENAME"), QMetaType::QString, 20);
        d->addCalculatedField(QStringLiteral("HUOJIACODE"), QMetaType::QString, 50);
        d->addCalculatedField(QStringLiteral("AMT"), QMetaType::Double);
        // These two fields exist only for bills with a destination; lineCalc checks the same flag
        // before it fills them, so the two checks must change together.
        if (settings.destination) {
            d->addCalculatedField(QStringLiteral("INSTORENAME"), QMetaType::QString, 20);
            d->addCalculatedField(QStringLiteral("INHUOJIACODE"), QMetaType::QString, 50);
        }
        // YKQTY exists only for counting bills; lineCalc fills it under the same flag.
        if (settings.countDifference)
            d->addCalculatedField(QStringLiteral("YKQTY"), QMetaType::Double);
        d->calcFields = [this](DataSet &r) { lineCalc(r); };
    }

    dsMaster = new widgets::DataSource(&qryMaster, this);
    dsMaster->setObjectName(QStringLiteral("dsMaster"));
    dsDetail = new widgets::DataSource(&qryDetail, this);
    dsDetail->setObjectName(QStringLiteral("dsDetail"));
    // Auto-edit starts off; headerStateChanged turns it on only while the header is being edited,
    // so typing in a control cannot start an edit by itself.
    dsMaster->setAutoEdit(false);
    dsDetail->setAutoEdit(false);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The toolbar is a plain row of buttons, so that the rights can hide any of them.
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto *tl = new QHBoxLayout(ToolBar1);
    tl->setContentsMargins(4, 2, 4, 2);
    tl->setSpacing(2);
    // The stretch goes in first; toolButton and toolSeparator insert before the last item, so
    // buttons stay left-aligned in the order they are added.
    tl->addStretch();
    root->addWidget(ToolBar1);

    // Header panel.
    auto *head = new QFrame(this);
    head->setObjectName(QStringLiteral("Panel1"));
    head->setFrameShape(QFrame::StyledPanel);
    auto *hl = new QGridLayout(head);
    Label3 = new QLabel(settings.caption, head);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont big = Label3->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    Label3->setFont(big);
    Label3->setAlignment(Qt::AlignCenter);
    // The title spans the eight columns that the rows below share.
    hl->addWidget(Label3, 0, 0, 1, 8);

    wwDBDateTimePicker1 = new widgets::DBDatePicker(head);
    wwDBDateTimePicker1->setObjectName(QStringLiteral("wwDBDateTimePicker1"));
    wwDBDateTimePicker1->setDataSource(dsMaster);
    wwDBDateTimePicker1->setDataField(QStringLiteral("BILLDATE"));
    wwDBEdit1 = new widgets::DBEdit(head);
    wwDBEdit1->setObjectName(QStringLiteral("wwDBEdit1"));
    wwDBEdit1->setDataSource(dsMaster);
    wwDBEdit1->setDataField(QStringLiteral("CODE"));
    fcLabel4 = new QLabel(head);
    fcLabel4->setObjectName(QStringLiteral("fcLabel4"));
    QFont red = fcLabel4->font();
    red.setBold(true);
    fcLabel4->setFont(red);
    // Shows the posted label of the current bill; headerStateChanged and updateFooter set its
    // text.
    fcLabel4->setStyleSheet(QStringLiteral("color: red"));
    hl->addWidget(label(QStringLiteral("日期："), head), 1, 0);
    hl->addWidget(wwDBDateTimePicker1, 1, 1);
    hl->addWidget(label(QStringLiteral("单号："), head), 1, 2);
    hl->addWidget(wwDBEdit1, 1, 3);
    hl->addWidget(fcLabel4, 1, 4);
    wwDBEdit6 = new widgets::DBEdit(head);
    wwDBEdit6->setObjectName(QStringLiteral("wwDBEdit6"));
    wwDBEdit6->setDataSource(dsMaster);
    wwDBEdit6->setDataField(QStringLiteral("OLDBILLCODE"));
    Label6 = label(QStringLiteral("原始单号："), head);
    Label6->setObjectName(QStringLiteral("Label6"));
    hl->addWidget(Label6, 1, 5);
    hl->addWidget(wwDBEdit6, 1, 6);
    // The paper number row and the date's editability both follow the settings.
    Label6->setVisible(settings.showPaperNo);
    wwDBEdit6->setVisible(settings.showPaperNo);
    wwDBDateTimePicker1->setEnabled(settings.dateEditable);

    int col = 0;
    // Each pick takes a label column and a box column on row 2, so three picks fill columns 0 to
    // 5. The boxes are read-only, so their values come only from the pick handlers.
    // headerPickBoxes keeps the order of settings.headerPicks, and TFormDoubleTable pairs the two
    // lists by index.
    for (const auto &p : settings.headerPicks) {
        auto *box = new widgets::DBPickBox(head);
        box->setObjectName(p.objectName);
        box->setDataSource(dsMaster);
        box->setDataField(p.shownField);
        box->setAlwaysReadOnly(true);
        headerPickBoxes << box;
        hl->addWidget(label(p.label, head), 2, col);
        hl->addWidget(box, 2, col + 1);
        col += 2;
    }

    ButtonADD = new QPushButton(QStringLiteral("增加明细"), head);
    ButtonADD->setObjectName(QStringLiteral("ButtonADD"));
    ButtonDEL = new QPushButton(QStringLiteral("删除明细"), head);
    ButtonDEL->setObjectName(QStringLiteral("ButtonDEL"));
    ButtonFIND = new QPushButton(settings.findCaption, head);
    ButtonFIND->setObjectName(QStringLiteral("ButtonFIND"));
    Edit1 = new QLineEdit(head);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *buttons = new QHBoxLayout;
    m_buttonRow = buttons;
    buttons->addWidget(ButtonADD);
    buttons->addWidget(ButtonDEL);
    buttons->addWidget(ButtonFIND);
    buttons->addSpacing(24);
    LabelBarcode = new QLabel(QStringLiteral("条码输入处："), head);
    LabelBarcode->setObjectName(QStringLiteral("Label2"));
    buttons->addWidget(LabelBarcode);
    buttons->addWidget(Edit1, 1);
    LabelBarcode->setVisible(settings.showBarcode);
    Edit1->setVisible(settings.showBarcode);
    // Without the barcode edit, the stretch keeps the three buttons on the left.
    if (!settings.showBarcode)
        buttons->addStretch(1);
    hl->addLayout(buttons, 3, 0, 1, 8);
    // Only the odd columns (1, 3, 5, 7), which hold the edits, take extra width; the label columns
    // keep their natural size.
    for (int c = 1; c < 8; c += 2)
        hl->setColumnStretch(c, 1);
    root->addWidget(head);

    // Lines.
    wwDBGrid1 = new widgets::DBGrid(dsDetail, this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setFooterVisible(true);
    QList<widgets::Column> cols;
    for (const auto &c : settings.columns) {
        widgets::Column column{c.field, c.caption, c.width};
        // The field is upper-cased before matching, so a settings field "GoodsCode" still matches
        // "GOODSCODE" in the list below.
        const QString f = c.field.toUpper();
        // Derived values are shown only; the store columns open their picks.
        static const QStringList derived{"HUOJIACODE", "GOODSNAME", "SPECNAME", "UNIT", "AMT", "GOODSCODE", "INHUOJIACODE", "YKQTY"};
        if (derived.contains(f))
            column.readOnly = true;
        // The goods and price columns can also be locked per bill kind; the price column is
        // whichever field the settings name.
        if (f == QLatin1String("GOODSID") && settings.goodsReadOnly)
            column.readOnly = true;
        if (f == settings.priceField.toUpper() && settings.priceReadOnly)
            column.readOnly = true;
        cols << column;
    }
    wwDBGrid1->setColumns(cols);
    // The grid's stretch factor of 1 gives it all the spare height.
    root->addWidget(wwDBGrid1, 1);

    // Remark and footer panels.
    auto *remark = new QFrame(this);
    remark->setObjectName(QStringLiteral("Panel3"));
    auto *rl = new QHBoxLayout(remark);
    wwDBEdit2 = new widgets::DBEdit(remark);
    wwDBEdit2->setObjectName(QStringLiteral("wwDBEdit2"));
    wwDBEdit2->setDataSource(dsMaster);
    wwDBEdit2->setDataField(QStringLiteral("MEMO"));
    rl->addWidget(new QLabel(QStringLiteral("备注："), remark));
    rl->addWidget(wwDBEdit2, 1);
    root->addWidget(remark);

    auto *foot = new QFrame(this);
    foot->setObjectName(QStringLiteral("Panel2"));
    auto *fl = new QHBoxLayout(foot);
    wwDBEdit3 = new widgets::DBEdit(foot);
    wwDBEdit3->setObjectName(QStringLiteral("wwDBEdit3"));
    wwDBEdit3->setDataSource(dsMaster);
    wwDBEdit3->setDataField(QStringLiteral("MAKEMAN"));
    wwDBEdit3->setAlwaysReadOnly(true);
    wwDBComboDlg3 = new widgets::DBPickBox(foot);
    wwDBComboDlg3->setObjectName(QStringLiteral("wwDBComboDlg3"));
    wwDBComboDlg3->setDataSource(dsMaster);
    wwDBComboDlg3->setDataField(QStringLiteral("EMPNAME"));
    wwDBComboDlg3->setAlwaysReadOnly(true);
    wwDBEdit5 = new widgets::DBEdit(foot);
    wwDBEdit5->setObjectName(QStringLiteral("wwDBEdit5"));
    wwDBEdit5->setDataSource(dsMaster);
    wwDBEdit5->setDataField(QStringLiteral("POSTMAN"));
    wwDBEdit5->setAlwaysReadOnly(true);
    fl->addWidget(new QLabel(QStringLiteral("制单："), foot));
    fl->addWidget(wwDBEdit3);
    fl->addSpacing(20);
    fl->addWidget(new QLabel(settings.employeeLabel, foot));
    fl->addWidget(wwDBComboDlg3);
    fl->addSpacing(20);
    fl->addWidget(new QLabel(QStringLiteral("记帐："), foot));
    fl->addWidget(wwDBEdit5);
    fl->addStretch();
    root->addWidget(foot);

    resize(1180, 640);
}

TFormDoubleTableROOT::~TFormDoubleTableROOT()
{
    // The controls and data sources go before the datasets they show.
    dsMaster->disconnect(this);
    dsDetail->disconnect(this);
    // The child list is copied first, because deleting a child changes children().
    const QObjectList kids = children();
    for (QObject *o : kids)
        if (o->isWidgetType() || qobject_cast<widgets::DataSource *>(o))
            delete o;
    // The master link is cleared before the member datasets themselves are destroyed.
    qryDetail.setMaster(nullptr, QString());
}

// Text-only and unfocusable, so a click does not take focus from a cell being edited. The cast
// relies on ToolBar1's layout being the QHBoxLayout made in the constructor.
QToolButton *TFormDoubleTableROOT::toolButton(const QString &name, QAction *action)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(48);
    auto *l = static_cast<QHBoxLayout *>(ToolBar1->layout());
    l->insertWidget(l->count() - 1, b);
    return b;
}

void TFormDoubleTableROOT::toolSeparator()
{
    auto *line = new QFrame(ToolBar1);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *l = static_cast<QHBoxLayout *>(ToolBar1->layout());
    l->insertWidget(l->count() - 1, line);
}

// Names come from the environment's lookup, or stay empty when none is set. FLAGPOST equal to 1
// gives the posted text; any other value gives six spaces. The vendor and client lookups use the
// kinds given in the settings.
void TFormDoubleTableROOT::headerCalc(DataSet &m)
{
    const auto name = [this](const QString &kind, const QString &key) {
        return m_env.lookupName ? m_env.lookupName(kind, key) : QString();
    };
    m.setValue(QStringLiteral("BUMENNAME"), name(QStringLiteral("Dept"), m.text(QStringLiteral("BUMENID"))));
    m.setValue(QStringLiteral("EMPNAME"), name(QStringLiteral("Employee"), m.text(QStringLiteral("EMPID"))));
    m.setValue(QStringLiteral("FLAGPOSTNAME"),
               m.value(QStringLiteral("FLAGPOST")).toInt() == 1 ? QStringLiteral("已记帐") : QStringLiteral("      "));
    m.setValue(QStringLiteral("VENDORName"), name(m_settings.vendorNameKind, m.text(QStringLiteral("VENDORID"))));
    m.setValue(QStringLiteral("CLIENTNAME"), name(m_settings.clientNameKind, m.text(QStringLiteral("CLIENTID"))));
}

// Goods fields come from the environment's filler, and store and shelf names from the lookup. AMT
// is BillAmount of QUANTITY and the settings' price field.
void TFormDoubleTableROOT::lineCalc(DataSet &d)
{
    if (m_env.fillGoodsFields)
        m_env.fillGoodsFields(d);
    if (m_env.lookupName) {
        d.setValue(QStringLiteral("STORENAME"), m_env.lookupName(QStringLiteral("Store"), d.text(QStringLiteral("STOREID"))));
        d.setValue(QStringLiteral("HUOJIACODE"), m_env.lookupName(QStringLiteral("Shelf"), d.text(QStringLiteral("HUOJIAID"))));
    }
    const double quantity = d.value(QStringLiteral("QUANTITY")).toDouble();
    // A lines table without the price field passes a price of 0.0 to BillAmount.
    const double price = d.hasField(m_settings.priceField) ? d.value(m_settings.priceField).toDouble() : 0.0;
    d.setValue(QStringLiteral("AMT"), services::BillAmount(quantity, price));
    if (m_settings.destination && m_env.lookupName) {
        d.setValue(QStringLiteral("INSTORENAME"), m_env.lookupName(QStringLiteral("Store"), d.text(QStringLiteral("INSTOREID"))));
        d.setValue(QStringLiteral("INHUOJIACODE"), m_env.lookupName(QStringLiteral("Shelf"), d.text(QStringLiteral("INHUOJIAID"))));
    }
    // Counted minus book quantity, as it stands (not rounded).
    if (m_settings.countDifference)
        d.setValue(QStringLiteral("YKQTY"), quantity - d.value(QStringLiteral("PRICE")).toDouble());
}

// ---------------------------------------------------------------- the bill window

TFormDoubleTable::TFormDoubleTable(const BillWindowSettings &settings, forms::Session *session, QWidget *parent)
    : TFormDoubleTableROOT(settings, session, parent), DBOperation1(new services::TDBOperation(this))
{
    // The operation gets the datasets, tables, bill code, direction flag, type and user. Without
    // currentPeriod the period starts empty, and without printCount a page holds 10 lines.
    auto *op = DBOperation1;
    const BillEnv &env = m_env;
    op->AConnection = env.connection;
    op->mDataSet = &qryMaster;
    op->dDataSet = &qryDetail;
    op->MasterTableName = settings.header;
    op->DetailTableName = settings.lines;
    op->StrFlagDH = settings.code;
    op->INOUTFLAG = settings.inout;
    op->BillType = settings.billType;
    op->FORMCOM = this;
    op->USERNAME = env.userName;
    op->LoginDate = env.loginDate;
    op->CURRYYYYMM = env.currentPeriod ? env.currentPeriod() : QString();
    op->PrintCount = env.printCount ? env.printCount() : 10;
    op->ADOQryMPrint = &AQryMPrint;
    op->ADOQryDPrint = &AQryDPrint;
    // InitNewHeader runs first, so a fixed bill date from the settings overrides the date it sets;
    // that happens only while the header is still in editing.
    qryMaster.afterInsert = [this, op](DataSet &m) {
        op->InitNewHeader();
        if (m_settings.fixedBillDate.isValid() && m.isEditing())
            m.setValue(QStringLiteral("BILLDATE"), m_settings.fixedBillDate);
    };
    // The same order holds for lines: a default store from the settings overrides InitNewLine's
    // store.
    qryDetail.afterInsert = [this, op](DataSet &d) {
        op->InitNewLine();
        if (!m_settings.newLineStore.isEmpty() && d.isEditing())
            d.setValue(QStringLiteral("STOREID"), m_settings.newLineStore);
    };

    // WidgetWithChildrenShortcut makes a shortcut fire only while focus is inside this window, so
    // several open bill windows do not compete for the same keys. An empty run leaves the action
    // unconnected.
    const auto makeAction = [this](const char *name, const QString &text, const QKeySequence &key,
                                   std::function<void()> run) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        if (run)
            connect(a, &QAction::triggered, this, [run] { run(); });
        return a;
    };
    ActionNew = makeAction("ActionNew", QStringLiteral("新增"), QKeySequence(QStringLiteral("Ctrl+N")), [this] { newBill(); });
    ActionEdit = makeAction("ActionEdit", QStringLiteral("修改"), QKeySequence(QStringLiteral("Ctrl+E")), [this, op] {
        if (qryMaster.isEmpty()) {
            services::Dialog().ShowWarning(QStringLiteral("没有单据可以修改"));
            return;
        }
        op->EditBill();
    });
    ActionDelete = makeAction("ActionDelete", QStringLiteral("删除"), QKeySequence(QStringLiteral("Ctrl+D")), [op] { op->DeleteBill(); });
    ActionCancel = makeAction("ActionCancel", QStringLiteral("取消"), QKeySequence(QStringLiteral("Ctrl+C")), [op] { op->CancelBill(); });
    // The goods editor is committed first, so a value still being typed in the goods cell is saved
    // with the bill.
    ActionPost = makeAction("ActionPost", QStringLiteral("保存"), QKeySequence(QStringLiteral("Ctrl+S")), [this, op] {
        commitGoodsEditor(wwDBGrid1);
        op->SaveBill();
        // A refused or failed save keeps the bill in editing; there is nothing to re-read then.
        if (!op->NeedSaveFlag)
            op->RefreshBill();
    });
    ActionFirst = makeAction("ActionFirst", QStringLiteral("第一单"), QKeySequence(QStringLiteral("Ctrl+F5")), [op] { op->FirstBill(); });
    ActionPrior = makeAction("ActionPrior", QStringLiteral("前单"), QKeySequence(QStringLiteral("F6")), [op] { op->PriorBill(); });
    ActionNext = makeAction("ActionNext", QStringLiteral("后单"), QKeySequence(QStringLiteral("F7")), [op] { op->NextBill(); });
    ActionLast = makeAction("ActionLast", QStringLiteral("最后单"), QKeySequence(QStringLiteral("F8")), [op] { op->LastBill(); });
    // A bill whose FLAGPOST is 1 is refused before tallyBill is reached; the pending goods edit is
    // committed before tallying.
    ActionAccount = makeAction("ActionAccount", QStringLiteral("记帐"), QKeySequence(QStringLiteral("Ctrl+J")), [this] {
        if (qryMaster.isEmpty()) {
            services::Dialog().ShowWarning(QStringLiteral("没有单据可以记帐"));
            return;
        }
        if (qryMaster.value(QStringLiteral("FLAGPOST")).toInt() == 1) {
            services::Dialog().ShowWarning(QStringLiteral("此单据已经记帐，不能重复记帐"));
            return;
        }
        commitGoodsEditor(wwDBGrid1);
        tallyBill();
    });
    // Only the empty case is checked here; any check of the posted state is left to UntallyBill.
    ActionAccountCANCEL = makeAction("ActionAccountCANCEL", QStringLiteral("取消记帐"), QKeySequence(QStringLiteral("Ctrl+Q")), [this] {
        if (qryMaster.isEmpty()) {
            services::Dialog().ShowWarning(QStringLiteral("没有单据可以取消记帐"));
            return;
        }
        untallyBill();
    });
    ActionPrint = makeAction("ActionPrint", QStringLiteral("打印"), QKeySequence(QStringLiteral("Ctrl+P")), [this] { print(false); });
    // "关闭" has no handler of its own (the toolbar button closes the window); its shortcut is
    // left off so that Ctrl+X keeps cutting text in the edits.
    ActionClose = makeAction("ActionClose", QStringLiteral("关闭"), QKeySequence(), {});
    auto *printStyle = makeAction("ActionPrintStyle", QStringLiteral("打印格式"), QKeySequence(), [this] { print(true); });
    auto *searchAction = makeAction("ActionSearch", QStringLiteral("查找"), QKeySequence(), [this] { search(); });
    searchAction->setToolTip(QStringLiteral("单据查找"));
    auto *exportAction = makeAction("ActionDataTo", QStringLiteral("导出"), QKeySequence(), [this] { exportLines(); });
    // Inside an MDI area the subwindow is closed, so its frame goes with the form.
    auto *closeAction = makeAction("ActionCloseWindow", QStringLiteral("关闭"), QKeySequence(), [this] {
        if (auto *w = parentWidget(); w && w->inherits("QMdiSubWindow"))
            w->close();
        else
            close();
    });

    // Buttons appear in the order of these calls, each one placed before the toolbar's trailing
    // stretch.
    toolButton(QStringLiteral("ToolButton6"), ActionFirst);
    toolButton(QStringLiteral("ToolButton4"), ActionPrior);
    toolButton(QStringLiteral("ToolButton5"), ActionNext);
    toolButton(QStringLiteral("ToolButton8"), ActionLast);
    toolSeparator();
    toolButton(QStringLiteral("ToolButtonNEW"), ActionNew);
    toolButton(QStringLiteral("ToolButtonEDIT"), ActionEdit);
    toolButton(QStringLiteral("ToolButtonDELETE"), ActionDelete);
    toolButton(QStringLiteral("ToolButtonCANCEL"), ActionCancel);
    toolButton(QStringLiteral("ToolButtonPOST"), ActionPost);
    toolSeparator();
    toolButton(QStringLiteral("ToolButton1"), ActionAccount);
    toolButton(QStringLiteral("ToolButton2"), ActionAccountCANCEL);
    toolSeparator();
    toolButton(QStringLiteral("ToolButtonPRINT"), ActionPrint);
    toolButton(QStringLiteral("ToolButtonDataTo"), exportAction);
    toolButton(QStringLiteral("ToolButtonPrintStyle"), printStyle);
    toolButton(QStringLiteral("ToolButtonSearch"), searchAction);
    toolSeparator();
    toolButton(QStringLiteral("ToolButtonClose"), closeAction);

    connect(ButtonADD, &QPushButton::clicked, this, [this] {
        commitGoodsEditor(wwDBGrid1);
        addLine();
    });
    // The operation is the receiver context, so this connection ends when DBOperation1 is
    // destroyed.
    connect(ButtonDEL, &QPushButton::clicked, op, [this, op] {
        commitGoodsEditor(wwDBGrid1);
        op->DeleteLine();
    });
    connect(ButtonFIND, &QPushButton::clicked, this, &TFormDoubleTable::findGoods);

    // Header pick boxes and the employee box.
    for (int i = 0; i < headerPickBoxes.size(); ++i) {
        const auto p = settings.headerPicks.at(i);
        widgets::DBPickBox *box = headerPickBoxes.at(i);
        box->setHandler([this, p] { pickHeader(p); });
        if (p.onDoubleClick)
            connect(box, &widgets::DBPickBox::doubleClicked, this, [this, p] { pickHeader(p); });
    }
    // The employee box is not among the settings' picks, so its pick is built here and writes
    // EMPID.
    const BillWindowSettings::HeaderPick employee{QStringLiteral("wwDBComboDlg3"), settings.employeeLabel, QStringLiteral("EMPNAME"),
                                                  QStringLiteral("EMPID"), QStringLiteral("Employee"), false};
    wwDBComboDlg3->setHandler([this, employee] { pickHeader(employee); });
    // A click opens the pick only while the operation is editing; pickHeader also requires the
    // header to be in editing.
    connect(wwDBComboDlg3, &widgets::DBPickBox::clicked, this, [this, employee] {
        if (DBOperation1->isEditing())
            pickHeader(employee);
    });

    // The lines: goods column with its search, store column with its pick, footer.
    installGoodsColumn(wwDBGrid1, &LookGoodsADQry, settings.goodsReadOnly, [this] {
        if (m_env.defaultStoreFromGoods && qryDetail.isEditing())
            m_env.defaultStoreFromGoods(qryDetail);
    });
    wwDBGrid1->setPickColumn(QStringLiteral("STORENAME"), [this] { pickStoreForLine(); });
    if (settings.destination)
        wwDBGrid1->setPickColumn(QStringLiteral("INSTORENAME"), [this] { pickDestinationForLine(); });
    // Keys reach this window's event filter first (the window filters the application's events).
    if (session)
        connect(session, &forms::Session::periodChanged, op, [op](const QString &period) { op->CURRYYYYMM = period; });

    // Header state, footer, line editors.
    connect(dsMaster, &widgets::DataSource::stateChanged, this, &TFormDoubleTable::headerStateChanged);
    connect(op, &services::TDBOperation::billStateChanged, this, &TFormDoubleTable::headerStateChanged);
    connect(dsMaster, &widgets::DataSource::currentChanged, this, &TFormDoubleTable::updateFooter);
    // While either dataset is editing, the footer is left alone; it refreshes on the next change
    // of record or state.
    connect(dsMaster, &widgets::DataSource::dataChanged, this, [this] {
        if (!qryMaster.isEditing() && !qryDetail.isEditing())
            updateFooter();
    });
    // Barcode entry is possible only while the lines are being edited.
    connect(dsDetail, &widgets::DataSource::stateChanged, this, [this, op] {
        Edit1->setEnabled(qryDetail.isEditing());
        op->UpdateLineEditors();
    });
    connect(dsDetail, &widgets::DataSource::currentChanged, op, &services::TDBOperation::UpdateLineEditors);
    connect(dsDetail, &widgets::DataSource::dataChanged, op, [op](int) { op->UpdateLineEditors(); });

    // Base create: the lists, then the bills of the open period.
    services::TAccessDB db;
    db.Open(&LookGoodsADQry);
    db.Open(&LookStoreADQry);
    openBills();
}

// The goods cell gets focus only if NewBill actually left the bill in editing.
void TFormDoubleTable::newBill()
{
    DBOperation1->NewBill();
    if (DBOperation1->isEditing())
        focusGoodsCell();
}

void TFormDoubleTable::tallyBill()
{
    DBOperation1->TallyBill();
}

void TFormDoubleTable::untallyBill()
{
    DBOperation1->UntallyBill();
}

void TFormDoubleTable::addLine()
{
    DBOperation1->AddLine();
    focusGoodsCell();
}

// With no bill id, the allPeriods setting lists every bill and otherwise only those of the
// operation's period, ordered by CODE. With an id, only that bill is listed. The lines query binds
// BILLID from the current header through the master link. Controls stay disabled while both
// datasets reopen, and m_onlyBill remembers the id.
void TFormDoubleTable::openBills(const QString &billId)
{
    m_onlyBill = billId;
    services::TAccessDB db;
    qryMaster.disableControls();
    qryMaster.close();
    qryDetail.close();
    if (billId.isEmpty() && m_settings.allPeriods) {
        qryMaster.setSql(QStringLiteral(" select * from ") + m_settings.header + QStringLiteral(" ORDER BY CODE"));
    } else if (billId.isEmpty()) {
        qryMaster.setSql(QStringLiteral(" select * from ") + m_settings.header
                         + QStringLiteral(" where  YYYYMM = :YYYYMM ORDER BY CODE"));
        qryMaster.setParam(QStringLiteral("YYYYMM"), DBOperation1->CURRYYYYMM);
    } else {
        qryMaster.setSql(QStringLiteral(" select * from ") + m_settings.header + QStringLiteral(" where  BILLID = :BILLID"));
        qryMaster.setParam(QStringLiteral("BILLID"), billId);
    }
    qryDetail.setSql(QStringLiteral(" select * from ") + m_settings.lines + QStringLiteral(" where BILLID=:BILLID ORDER BY ITEMNO"));
    db.Open(&qryMaster);
    db.Open(&qryDetail);
    qryMaster.enableControls();
    DBOperation1->UpdateControlStates();
    updateFooter();
}

void TFormDoubleTable::formShow()
{
    updateFooter();
    // Falls back to the period already held when the environment gives no period function.
    DBOperation1->CURRYYYYMM = m_env.currentPeriod ? m_env.currentPeriod() : DBOperation1->CURRYYYYMM;
    DBOperation1->UpdateControlStates(); // after the rights: a hidden button's shortcut stays off
    headerStateChanged();
    wwDBGrid1->setFocus(); // the shortcuts work from the first key
}

// Auto-edit on both data sources follows the header's editing state, and the title turns red while
// editing and blue otherwise. The posted label stays empty for a closed or empty header.
void TFormDoubleTable::headerStateChanged()
{
    const bool e = qryMaster.isEditing();
    dsMaster->setAutoEdit(e);
    dsDetail->setAutoEdit(e);
    Label3->setStyleSheet(e ? QStringLiteral("color: red") : QStringLiteral("color: blue"));
    Edit1->setEnabled(qryDetail.isEditing());
    fcLabel4->setText(qryMaster.isOpen() && !qryMaster.isEmpty() ? qryMaster.text(QStringLiteral("FLAGPOSTNAME")) : QString());
    DBOperation1->UpdateLineEditors();
}

// QUANTITY is always summed. The posted label changes only while the header is open.
void TFormDoubleTable::updateFooter()
{
    wwDBGrid1->setFooterText(QStringLiteral("GOODSNAME"), QStringLiteral("      合     计"));
    // A bill without an amount column (the stocktaking bill keeps its book quantity in PRICE)
    // has no amount to sum or print.
    if (wwDBGrid1->tableModel()->columnOf(QStringLiteral("AMT")) >= 0)
        wwDBGrid1->setFooterSum(QStringLiteral("AMT"), QStringLiteral("#,##0.00"));
    wwDBGrid1->setFooterSum(QStringLiteral("QUANTITY"), QStringLiteral("#,##0.00"));
    if (qryMaster.isOpen())
        fcLabel4->setText(qryMaster.isEmpty() ? QString() : qryMaster.text(QStringLiteral("FLAGPOSTNAME")));
}

// PickKey writes only the key field of the header; headerCalc then fills the shown name from it.
void TFormDoubleTable::pickHeader(const BillWindowSettings::HeaderPick &p)
{
    if (!qryMaster.isEditing())
        return;
    PickKey(p.pickKind, m_env.connection, qryMaster, p.keyField, this);
}

// The settings choose between picking from stock for the current period and picking a store and
// shelf. Focus returns to the grid so keyboard entry goes on.
void TFormDoubleTable::pickStoreForLine()
{
    if (!DBOperation1->isEditing())
        return;
    if (m_settings.storeFromStock)
        PickStockIntoLine(m_env.connection, DBOperation1->CURRYYYYMM, qryDetail, this);
    else
        PickStoreShelfIntoLine(m_env.connection, qryDetail, this);
    wwDBGrid1->setFocus();
}

// Only bills with a destination have these columns to fill.
void TFormDoubleTable::pickDestinationForLine()
{
    if (!DBOperation1->isEditing() || !m_settings.destination)
        return;
    PickInStoreShelfIntoLine(m_env.connection, qryDetail, this);
    wwDBGrid1->setFocus();
}

// After the goods pick, the line's default store is set while it is still being edited, as it is
// for a choice made in the goods column.
void TFormDoubleTable::findGoods()
{
    if (!DBOperation1->isEditing())
        return;
    if (m_settings.findFromStock)
        PickStockIntoLine(m_env.connection, DBOperation1->CURRYYYYMM, qryDetail, this);
    else
        PickGoodsIntoLine(m_env.connection, DBOperation1->CURRYYYYMM, qryDetail, this);
    if (m_env.defaultStoreFromGoods && qryDetail.isEditing())
        m_env.defaultStoreFromGoods(qryDetail);
    wwDBGrid1->setFocus();
}

// Trims the code and does nothing for an empty code or closed lines. The goods editor is committed
// first, so a goods id just typed into the grid counts in the search. The first line with the same
// GOODSID gets one more in QUANTITY, so 3 becomes 4; otherwise a new line with QUANTITY 1 is
// added. NeedSaveFlag is set either way, and errors go to HandleError.
void TFormDoubleTable::scanBarcode(const QString &text)
{
    const QString code = text.trimmed();
    if (code.isEmpty() || !qryDetail.isOpen())
        return;
    const QString goodsId = m_env.goodsIdByCode ? m_env.goodsIdByCode(code) : QString();
    services::TAccessDB db;
    commitGoodsEditor(wwDBGrid1);
    int found = -1;
    const int fg = qryDetail.fieldIndex(QStringLiteral("GOODSID"));
    if (!goodsId.isEmpty())
        for (int r = 0; r < qryDetail.recordCount() && found < 0; ++r)
            if (qryDetail.valueAt(r, fg).toString() == goodsId)
                found = r;
    try {
        if (found >= 0) {
            if (qryDetail.recNo() != found)
                qryDetail.moveTo(found);
            if (!qryDetail.isEditing())
                qryDetail.edit();
            qryDetail.setValue(QStringLiteral("QUANTITY"), qryDetail.value(QStringLiteral("QUANTITY")).toDouble() + 1);
        } else {
            // A code of no goods gives a line without goods, which the save drops.
            if (!db.Insert(&qryDetail) && !(db.Post(&qryDetail) && db.Insert(&qryDetail)))
                return;
            qryDetail.setValue(QStringLiteral("GOODSID"), goodsId.isEmpty() ? QVariant() : QVariant(goodsId));
            qryDetail.setValue(QStringLiteral("QUANTITY"), 1);
            if (m_env.defaultStoreFromGoods)
                m_env.defaultStoreFromGoods(qryDetail);
        }
        DBOperation1->NeedSaveFlag = true;
    } catch (const std::exception &e) {
        db.HandleError(e);
    }
}

// A grid without a GOODSID column gives -1 here, and qMax moves the focus to column 0 instead.
// Without a current record only the grid's focus is set.
void TFormDoubleTable::focusGoodsCell()
{
    // The keyboard goes on where a new line wants its goods.
    const int goodsCol = wwDBGrid1->tableModel()->columnOf(QStringLiteral("GOODSID"));
    wwDBGrid1->setFocus();
    if (qryDetail.recNo() >= 0)
        wwDBGrid1->setCurrentIndex(wwDBGrid1->model()->index(qryDetail.recNo(), qMax(0, goodsCol)));
}

// Nothing happens unless the operation is editing.
void TFormDoubleTable::enterLastColumn()
{
    // Enter on the last column of the last line goes on to a new line.
    if (!DBOperation1->isEditing())
        return;
    DBOperation1->AddLine();
    focusGoodsCell();
}

// In the barcode edit, leaving with text still in it scans that text, so a typed code is not lost.
// Enter scans and is consumed. In the grid, F4 or Alt+Down on a store or shelf column opens the
// matching pick, and on a destination column only for bills with a destination. All other events
// go to the base filter.
bool TFormDoubleTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1) {
        if (event->type() == QEvent::FocusOut && !Edit1->text().trimmed().isEmpty()) {
            scanBarcode(Edit1->text());
            Edit1->clear();
        } else if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // A scanner ends each code with Enter: take it and stay for the next one.
                scanBarcode(Edit1->text());
                Edit1->clear();
                return true;
            }
        }
        return false;
    }
    if (watched == wwDBGrid1 && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const QModelIndex cur = wwDBGrid1->currentIndex();
        const QString field = wwDBGrid1->currentField().toUpper();
        if ((k->key() == Qt::Key_F4 || (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)))
            && (field == QLatin1String("STORENAME") || field == QLatin1String("HUOJIACODE"))) {
            pickStoreForLine();
            return true;
        }
        if ((k->key() == Qt::Key_F4 || (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier))) && m_settings.destination
            && (field == QLatin1String("INSTORENAME") || field == QLatin1String("INHUOJIACODE"))) {
            pickDestinationForLine();
            return true;
        }
        // Tab on the last visible column of the last row adds a line; hidden trailing columns are
        // skipped, so with six columns and column 5 hidden the last is 4.
        if (k->key() == Qt::Key_Tab && cur.isValid() && cur.row() == wwDBGrid1->model()->rowCount() - 1) {
            int last = wwDBGrid1->model()->columnCount() - 1;
            while (last > 0 && wwDBGrid1->isColumnHidden(last))
                --last;
            if (cur.column() == last) {
                enterLastColumn();
                return true;
            }
        }
    }
    return TFormDoubleTableROOT::eventFilter(watched, event);
}

// SearchBillWhere returns the clause placed between the table and ORDER BY. No period filter is
// added, so the result covers whatever periods the clause allows. The lines reopen under the new
// header set.
void TFormDoubleTable::search()
{
    const QString where = SearchBillWhere(m_settings.code, m_env.connection, this);
    DBOperation1->MasterTableName = m_settings.header;
    DBOperation1->DetailTableName = m_settings.lines;
    services::TAccessDB db;
    qryMaster.close();
    qryDetail.close();
    qryMaster.setSql(QStringLiteral(" select * from ") + m_settings.header + QLatin1Char(' ') + where + QStringLiteral(" ORDER BY CODE "));
    db.Open(&qryMaster);
    db.Open(&qryDetail);
    DBOperation1->UpdateControlStates();
    updateFooter();
}

// Writes the lines of the bill on screen, with the columns the grid shows, to a spreadsheet
// file named after the bill (its number, or the kind when it has none yet).
void TFormDoubleTable::exportLines()
{
    // Refuses when there is no bill or no line to write.
    if (qryMaster.isEmpty() || qryDetail.isEmpty()) {
        services::Dialog().ShowWarning(QStringLiteral("没有单据明细可以导出"));
        return;
    }
    commitGoodsEditor(wwDBGrid1);
    QList<forms::ExportColumn> columns;
    for (const auto &c : settings().columns)
        columns << forms::ExportColumn{c.field, c.caption};
    const QString number = qryMaster.text(QStringLiteral("CODE")).trimmed();
    forms::ExportGrid(this, &qryDetail, columns, settings().caption + number);
}

// With design set, the template opens in the report designer instead of printing. PreparePrint
// fills the print datasets and can stop the print. A page holds at least one line, so a PrintCount
// of 0 gives 1. A template that fails to load stops the print without a message.
void TFormDoubleTable::print(bool design)
{
    commitGoodsEditor(wwDBGrid1);
    if (!DBOperation1->PreparePrint())
        return;
    report::Report r(this);
    r.setBillData(&AQryMPrint, DBOperation1->PrintLines());
    r.setLinesPerPage(qMax(1, DBOperation1->PrintCount));
    if (!r.load(report::templatePath(m_settings.templateFile)))
        return;
    r.setLabelText(QStringLiteral("ppLabel14"), m_env.companyName);
    r.setLabelText(QStringLiteral("ppLabel16"), m_env.addressPhone);
    // The totals printed come from the grid's footer text as it is shown, so they match the
    // screen.
    r.setLabelText(QStringLiteral("ppLabel8"), wwDBGrid1->footerText(QStringLiteral("QUANTITY")));
    r.setLabelText(QStringLiteral("ppLabel12"), wwDBGrid1->footerText(QStringLiteral("AMT")));
    if (design)
        r.design();
    else
        r.print();
}

} // namespace sd::bills
