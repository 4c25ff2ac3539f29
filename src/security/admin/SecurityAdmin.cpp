/*
 * Builds three administration windows over the operator, rights and function-catalogue tables.
 * TFormUSERS edits USERS. It takes the next code before an insert and writes it once the new row
 * is in edit state. After each save it calls INSERTTOSecurity, and it will not delete "0001".
 * TFormUSERSSecurity lists operators on the left and, through a dataset linked to that list, the
 * current operator's Security rows as a tree. Each bulk change runs an UPDATE against the database
 * and then reopens the rights dataset, going back to the same row when it can. TFORMFunction00
 * edits FunctionM through its own navigator, with edits and a tree that share one data source.
 */
#include "SecurityAdmin.h"
#include "db/DataSet.h"
#include "db/StoredProc.h"
#include "forms/Keys.h"
#include "services/ProcCalls.h"
#include "services/DBOperation.h"
#include "services/Global.h"
#include "widgets/DBEdit.h"
#include "widgets/DBTreeList.h"
#include "widgets/DataSource.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd::securityadmin {

using forms::SingleTableSettings;
using services::Dialog;

// ---------------------------------------------------------------- operators

static SingleTableSettings usersSettings()
{
    SingleTableSettings s;
    s.objectName = QStringLiteral("FormUSERS");
    s.caption = QStringLiteral("用户资料");
    s.sql = QStringLiteral("select * from USERS order by USERID");
    s.codeLabel = QStringLiteral("用户编码");
    s.nameLabel = QStringLiteral("用户名称");
    s.codeField = QStringLiteral("USERID");
    s.nameField = QStringLiteral("User_name");
    s.remarkField = QStringLiteral("Remark");
    s.listColumns = {{QStringLiteral("UserId"), QStringLiteral("用户编码"), 10},
                     {QStringLiteral("User_name"), QStringLiteral("用户名称"), 10}};
    s.exportColumns = {{QStringLiteral("UserId"), QStringLiteral("用户编码")}, {QStringLiteral("User_name"), QStringLiteral("用户名称")}};
    s.hiddenButtons = {QStringLiteral("ToolButtonPRINT"), QStringLiteral("ToolButtonEXPORT"),
                       QStringLiteral("ToolButtonPRINTFORMAT"), QStringLiteral("ToolButtonFIND")};
    return s;
}

// The code edit is read-only because beforeInsert supplies the code. Inside this constructor the
// call to stateChanged resolves to TFormUSERS's own override, so the code edit starts out
// disabled.
TFormUSERS::TFormUSERS(forms::Session *context, QWidget *parent) : TFormSingleTable(context, usersSettings(), parent)
{
    codeEdit()->setAlwaysReadOnly(true);
    remarkLabel()->hide();
    remarkEdit()->hide();
    stateChanged();
}

void TFormUSERS::stateChanged()
{
    // The base decides the enabled states first. The code edit is then disabled again in every
    // state, so the base cannot re-enable it.
    TFormSingleTable::stateChanged();
    codeEdit()->setEnabled(false);
}

bool TFormUSERS::beforeInsert()
{
    // The code is fetched before the insert starts and kept in m_nextCode, because the new row
    // exists only in afterInsert.
    m_nextCode = forms::NextFourDigitCode(connection(), QStringLiteral("USERS"), QStringLiteral("USERID"));
    return true;
}

void TFormUSERS::afterInsert()
{
    // The code is written only if the insert actually put the dataset into edit state; otherwise
    // m_nextCode stays unused until the next insert.
    if (dataSet()->isEditing())
        dataSet()->setValue(QStringLiteral("UserId"), m_nextCode);
}

void TFormUSERS::afterSave()
{
    // The new operator's rights rows; a failure leaves him without rows (he then sees every
    // control) and is not reported.
    services::CallProc(connection(), QStringLiteral("INSERTTOSecurity"), {{QStringLiteral("@USERID"), dataSet()->text(QStringLiteral("USERID"))}});
}

void TFormUSERS::deleteRecord()
{
    // The check applies only to a real current row that is not being edited. The match is exact
    // text, so "0001" is refused while "0002" passes through to the base delete.
    if (dataSet()->isOpen() && !dataSet()->isEmpty() && !dataSet()->isEditing()
        && dataSet()->text(QStringLiteral("UserId")) == QLatin1String("0001")) {
        Dialog().ShowWarning(QStringLiteral("0001超级用户不能删除"));
        return;
    }
    TFormSingleTable::deleteRecord();
}

// ---------------------------------------------------------------- rights

namespace {

// Draws "是否授权" as a check box; a click on it ticks or clears the right.
class CheckDelegate : public QStyledItemDelegate {
public:
    // The delegate never writes to the model itself. m_toggle changes the value through the rights
    // dataset, so edit, post and cancel follow the dataset's rules.
    CheckDelegate(std::function<void()> toggle, QObject *parent) : QStyledItemDelegate(parent), m_toggle(std::move(toggle)) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The raw "1"/"0" text is removed so that only the background and selection are drawn; the
        // check indicator is then centred in the cell.
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QStyleOptionButton box;
        box.rect = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, opt.widget);
        box.rect.moveCenter(option.rect.center());
        box.state = QStyle::State_Enabled | (checked(index) ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
    }

    // The index and model are not used. A left-button release or the Space key calls
    // toggleCurrentRight, which acts on whichever rights row is current.
    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &) override
    {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_toggle();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
            m_toggle();
            return true;
        }
        return false;
    }

    static bool checked(const QModelIndex &index)
    {
        // Case and spaces are ignored, so " True " and "1" count as ticked, while "0", "", "yes"
        // and a null value count as clear.
        const QString t = index.data().toString().trimmed().toLower();
        return t == QLatin1String("1") || t == QLatin1String("true");
    }

private:
    std::function<void()> m_toggle;
};

struct Kind {
    const char *letter;
    const char *caption;
};
// Each letter becomes a check box named "CheckBox" plus the letter, and is passed to setKind as
// the CONTROL_TYPE to grant or clear.
const Kind kKinds[] = {{"E", "编辑"}, {"J", "记帐"}, {"C", "取消记帐"}, {"P", "打印"}, {"X", "打印格式"}, {"D", "导出数据"}};

} // namespace

// Every toolbar button that would add, delete, cancel or refresh an operator is hidden.
// UpdateToolbarState also disables Edit and Save, so the operator list is read-only on this form.
static SingleTableSettings rightsSettings()
{
    SingleTableSettings s;
    s.objectName = QStringLiteral("FormUSERSSecurity");
    s.caption = QStringLiteral("用户授权");
    s.sql = QStringLiteral(" select * from Users ORDER BY USERID");
    s.codeLabel = QStringLiteral("用户编码");
    s.nameLabel = QStringLiteral("用户名称");
    s.codeField = QStringLiteral("USERID");
    s.nameField = QStringLiteral("User_name");
    s.remarkField = QStringLiteral("Remark");
    s.listColumns = {{QStringLiteral("UserId"), QStringLiteral("用户编码"), 10},
                     {QStringLiteral("User_name"), QStringLiteral("用户名称"), 10}};
    s.hiddenButtons = {QStringLiteral("ToolButtonNEW"), QStringLiteral("ToolButtonDELETE"), QStringLiteral("ToolButtonCANCEL"),
                       QStringLiteral("ToolButtonREFRESH"), QStringLiteral("ToolButtonPRINT"), QStringLiteral("ToolButtonEXPORT"),
                       QStringLiteral("ToolButtonPRINTFORMAT"), QStringLiteral("ToolButtonFIND")};
    return s;
}

TFormUSERSSecurity::TFormUSERSSecurity(forms::Session *context, QWidget *parent)
    : TFormSingleTable(context, rightsSettings(), parent)
{
    // LOOK_Security: the function names.
    try {
        // Names are read once, when the form is built. If the query fails, the error is shown and
        // the map stays empty, so every Function_NAME is blank.
        QSqlQuery q = connection()->exec(QStringLiteral("select * from FunctionM "));
        while (q.next())
            m_functionNames.insert(q.value(QStringLiteral("Function_Id")).toString(),
                                   q.value(QStringLiteral("Function_Desc")).toString());
    } catch (const std::exception &e) {
        Dialog().ShowError(QString::fromUtf8(e.what()));
    }

    m_rights = new db::DataSet(connection(), this);
    m_rights->setObjectName(QStringLiteral("AQrySecurity"));
    m_rights->setSql(QStringLiteral(" select * from Security where USERID=:USERID ORDER BY Function_Id"));
    m_rights->addCalculatedField(QStringLiteral("Function_NAME"), QMetaType::QString, 50);
    // QHash::value returns an empty string for an unknown Function_Id, so a right with no
    // catalogue entry shows a blank name.
    m_rights->calcFields = [this](db::DataSet &ds) {
        ds.setValue(QStringLiteral("Function_NAME"), m_functionNames.value(ds.text(QStringLiteral("Function_Id"))));
    };
    // Every field except CanAccess (compared without case) is made read-only, so the check column
    // is the only thing a user can change in the tree.
    m_rights->afterOpen = [](db::DataSet &ds) {
        for (int i = 0; i < ds.fieldCount(); ++i)
            ds.field(i).readOnly = ds.field(i).name.compare(QLatin1String("CanAccess"), Qt::CaseInsensitive) != 0;
    };
    // Links the rights dataset to the operator list on USERID, so moving to another operator
    // changes which Security rows are shown.
    m_rights->setMaster(dataSet(), QStringLiteral("USERID"), QStringLiteral("USERID"), QStringLiteral("USERID"));
    m_rightsSource = new widgets::DataSource(m_rights, this);

    // The right side: the rights tree and the buttons, in place of the edit panel.
    editPanel()->hide();
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("PanelRights"));
    // The rights panel becomes another pane of the splitter that holds the hidden edit panel.
    static_cast<QSplitter *>(editPanel()->parentWidget())->addWidget(right);
    auto *rightLayout = new QVBoxLayout(right);
    m_tree = new widgets::DBTreeList(m_rightsSource, right);
    m_tree->setObjectName(QStringLiteral("cxDBTreeListSecurity"));
    m_tree->setKeyField(QStringLiteral("Function_Id"));
    m_tree->setParentField(QStringLiteral("Parent_Function_Id"));
    m_tree->setColumns({{QStringLiteral("Function_Id"), QStringLiteral("功能编码"), 10},
                        {QStringLiteral("Function_NAME"), QStringLiteral("功能名称"), 24},
                        {QStringLiteral("CanAccess"), QStringLiteral("是否授权"), 8}});
    // Column 2 is "CanAccess", the third column set just above.
    m_tree->setItemDelegateForColumn(2, new CheckDelegate([this] { toggleCurrentRight(); }, m_tree));
    rightLayout->addWidget(m_tree, 1);

    auto *buttons = new QHBoxLayout;
    m_selectAll = new QPushButton(QStringLiteral("全选"), right);
    m_selectAll->setObjectName(QStringLiteral("ButtonSelectAll"));
    m_clearAll = new QPushButton(QStringLiteral("全清"), right);
    m_clearAll->setObjectName(QStringLiteral("ButtonClearAll"));
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_clearAll);
    for (const Kind &k : kKinds) {
        auto *box = new QCheckBox(QString::fromUtf8(k.caption), right);
        const QString letter = QLatin1String(k.letter);
        box->setObjectName(QStringLiteral("CheckBox") + letter);
        // clicked carries the box's new state. The boxes are never set from the data, so each
        // click simply grants or clears that kind for the current operator.
        connect(box, &QCheckBox::clicked, this, [this, letter](bool on) { setKind(letter, on); });
        m_kinds.insert(letter, box);
        buttons->addWidget(box);
    }
    buttons->addStretch();
    rightLayout->addLayout(buttons);
    connect(m_selectAll, &QPushButton::clicked, this, &TFormUSERSSecurity::selectAll);
    connect(m_clearAll, &QPushButton::clicked, this, &TFormUSERSSecurity::clearAll);
    resize(860, 540);
    UpdateToolbarState();
}

TFormUSERSSecurity::~TFormUSERSSecurity()
{
    // m_rights is a child, and it is deleted only after this object's members are gone. Clearing
    // the callbacks keeps calcFields from reaching m_functionNames after it has been destroyed.
    m_rights->calcFields = nullptr;
    m_rights->afterOpen = nullptr;
}

void TFormUSERSSecurity::UpdateToolbarState()
{
    TFormSingleTable::UpdateToolbarState();
    // Edit and Save stay disabled whatever the base enabled.
    button(QStringLiteral("ToolButtonEDIT"))->setEnabled(false);
    button(QStringLiteral("ToolButtonSAVE"))->setEnabled(false);
}

void TFormUSERSSecurity::formShow()
{
    // Updates to bound controls are held off while the base opens the operators. Afterwards the
    // rights are opened for the current operator if the master link has not opened them already.
    dataSet()->disableControls();
    m_rights->disableControls();
    TFormSingleTable::formShow();
    m_rights->enableControls();
    dataSet()->enableControls();
    if (!m_rights->isOpen() && dataSet()->isOpen()) {
        m_rights->setParam(QStringLiteral("USERID"), currentUser());
        operation()->OpenDataSet(m_rights);
    }
}

QString TFormUSERSSecurity::currentUser() const
{
    // When the operator list is closed this returns an empty USERID, so any query built from it
    // matches only rows with an empty USERID.
    return dataSet()->isOpen() ? dataSet()->text(QStringLiteral("USERID")) : QString();
}

void TFormUSERSSecurity::run(const QString &sql, const QVariantMap &params)
{
    // With no current operator nothing runs. A pending check-box edit is posted first so that the
    // reopen below does not drop it.
    if (!dataSet()->isOpen() || dataSet()->isEmpty())
        return;
    try {
        if (m_rights->isEditing())
            m_rights->post();
        connection()->execute(sql, params);
    } catch (const std::exception &e) {
        Dialog().ShowError(QString::fromUtf8(e.what()));
    }
    // The rights are reopened even after an error, so the tree shows what the database actually
    // holds.
    reopenRights();
}

void TFormUSERSSecurity::reopenRights()
{
    // The bookmark is 0 when the dataset is closed. bookmarkValid decides after the reopen whether
    // the same row can be returned to.
    const auto mark = m_rights->isOpen() ? m_rights->bookmark() : 0;
    m_rights->close();
    m_rights->setParam(QStringLiteral("USERID"), currentUser());
    operation()->OpenDataSet(m_rights);
    if (m_rights->bookmarkValid(mark))
        m_rights->gotoBookmark(mark);
}

void TFormUSERSSecurity::selectAll()
{
    run(QStringLiteral("update Security  set CanAccess = 1  where userid = :USERID"), {{QStringLiteral("USERID"), currentUser()}});
}

void TFormUSERSSecurity::clearAll()
{
    run(QStringLiteral("update Security  set CanAccess = 0  where userid = :USERID"), {{QStringLiteral("USERID"), currentUser()}});
}

void TFormUSERSSecurity::setKind(const QString &letter, bool granted)
{
    const QVariantMap params{{QStringLiteral("USERID"), currentUser()}, {QStringLiteral("KIND"), letter}};
    if (granted)
        // The main-menu rows ("H") come with it, so the menu leading to the function shows.
        run(QStringLiteral("update Security  set CanAccess = 1  where userid = :USERID "
                           " and (CONTROL_TYPE = :KIND or CONTROL_TYPE = 'H')"),
            params);
    else
        run(QStringLiteral("update Security  set CanAccess = 0  where CONTROL_TYPE = :KIND  and  userid = :USERID"), params);
}

void TFormUSERSSecurity::toggleCurrentRight()
{
    // This needs a current row. If the dataset is not already editing, it enters edit first; a
    // refused edit leaves the value unchanged.
    if (!m_rights->isOpen() || m_rights->isEmpty())
        return;
    if (!m_rights->isEditing() && !operation()->EditRecord(m_rights))
        return;
    // The value flips: 0 becomes 1, and any other number becomes 0. If the post fails, the change
    // is cancelled so the row does not stay in edit.
    const bool on = m_rights->value(QStringLiteral("CanAccess")).toInt() != 0;
    m_rights->setValue(QStringLiteral("CanAccess"), on ? 0 : 1);
    if (!operation()->PostRecord(m_rights))
        operation()->CancelRecord(m_rights);
}

void TFormUSERSSecurity::closeEvent(QCloseEvent *event)
{
    // A pending check-box edit is posted before closing; the outcome does not stop the close.
    if (m_rights->isEditing())
        operation()->PostRecord(m_rights);
    TFormSingleTable::closeEvent(event);
}

// ---------------------------------------------------------------- function codes

TFORMFunction00::TFORMFunction00(forms::Session *context, QWidget *parent) : TFormRoot(context, parent)
{
    setObjectName(QStringLiteral("FORMFunction00"));
    setWindowTitle(QStringLiteral("功能编码维护"));
    m_functions = new db::DataSet(connection(), this);
    m_functions->setObjectName(QStringLiteral("AQryFunctionM"));
    m_functions->setSql(QStringLiteral("Select * from FunctionM"));
    m_functions->afterInsert = [this](db::DataSet &ds) {
        // A new catalogue row gets its Function_Id from NextKey on FunctionM and a default
        // Program_Name. The id field is made read-only on open, so users never type it.
        ds.setValue(QStringLiteral("Function_Id"), forms::NextKey(connection(), QStringLiteral("FunctionM")));
        ds.setValue(QStringLiteral("Program_Name"), QStringLiteral("QLT2005PRO"));
    };
    m_functions->afterOpen = [](db::DataSet &ds) {
        if (ds.hasField(QStringLiteral("Function_Id")))
            ds.fieldByName(QStringLiteral("Function_Id")).readOnly = true;
    };
    m_source = new widgets::DataSource(m_functions, this);
    // This TDBOperation is bound to the form's connection, and every navigator button goes through
    // it.
    m_op = new services::TDBOperation(this);
    m_op->AConnection = connection();

    auto *layout = new QVBoxLayout(this);
    // The navigator.
    auto *nav = new QHBoxLayout;
    struct NavButton {
        const char *name, *caption;
        std::function<void()> run;
    };
    const NavButton buttons[] = {
        {"NavFirst", "首记录", [this] { m_op->FirstRecord(m_functions); }},
        {"NavPrior", "上一条", [this] { m_op->PriorRecord(m_functions); }},
        {"NavNext", "下一条", [this] { m_op->NextRecord(m_functions); }},
        {"NavLast", "末记录", [this] { m_op->LastRecord(m_functions); }},
        {"NavInsert", "插入", [this] { m_op->InsertRecord(m_functions); }},
        {"NavDelete", "删除",
         [this] {
             // Deleting needs a current row and a Yes answer; Insert, Edit, Post and Cancel run
             // without asking.
             if (m_functions->isOpen() && !m_functions->isEmpty() && Dialog().AskYesNo(QStringLiteral("删除记录吗?")))
                 m_op->DeleteRecord(m_functions);
         }},
        {"NavEdit", "编辑", [this] { m_op->EditRecord(m_functions); }},
        {"NavPost", "保存", [this] { m_op->PostRecord(m_functions); }},
        {"NavCancel", "取消", [this] { m_op->CancelRecord(m_functions); }},
    };
    for (const NavButton &b : buttons) {
        auto *tb = new QToolButton(this);
        tb->setObjectName(QLatin1String(b.name));
        tb->setText(QString::fromUtf8(b.caption));
        // The callable is copied into the connection, because the buttons array is local and
        // disappears when the constructor returns.
        const auto run = b.run;
        connect(tb, &QToolButton::clicked, this, [run] { run(); });
        nav->addWidget(tb);
        m_nav.insert(tb->objectName(), tb);
    }
    nav->addStretch();
    layout->addLayout(nav);

    auto *middle = new QHBoxLayout;
    auto *form = new QFormLayout;
    // Each edit is bound to one FunctionM field through m_source, so it follows the same current
    // row as the tree.
    auto addEdit = [&](const char *name, const QString &label, const char *field) {
        auto *e = new widgets::DBEdit(m_source, QLatin1String(field), this);
        e->setObjectName(QLatin1String(name));
        form->addRow(label, e);
        return e;
    };
    addEdit("DBEditControl_Owner", QStringLiteral("Control_Owner"), "Control_Owner");
    addEdit("DBEditControl_Name", QStringLiteral("Control_Name"), "Control_Name");
    addEdit("DBEditFunction_Desc", QStringLiteral("功能名称"), "Function_Desc");
    addEdit("DBEditProgram_Name", QStringLiteral("系统代号"), "Program_Name");
    addEdit("DBEditParent", QStringLiteral("上级功能编码"), "Parent_Function_Id");
    addEdit("DBEditControl_Type", QStringLiteral("功能类型"), "Control_Type");
    middle->addLayout(form, 1);
    auto *legend = new QVBoxLayout;
    // The letters match the kinds on the rights form. "H" appears only here, since it is granted
    // together with any kind.
    for (const char *t : {"E  代表编辑", "J  代表记帐", "C  代表取消记帐", "P  代表打印", "X  代表打印格式", "D  代表导出数据",
                          "H  代表主菜单"})
        legend->addWidget(new QLabel(QString::fromUtf8(t), this));
    middle->addLayout(legend);
    layout->addLayout(middle);

    m_tree = new widgets::DBTreeList(m_source, this);
    m_tree->setObjectName(QStringLiteral("cxDBTreeList1"));
    m_tree->setKeyField(QStringLiteral("Function_Id"));
    m_tree->setParentField(QStringLiteral("Parent_Function_Id"));
    m_tree->setSortField(QStringLiteral("Function_Id"));
    m_tree->setColumns({{QStringLiteral("Function_Id"), QStringLiteral("Function_Id")},
                        {QStringLiteral("Program_Name"), QStringLiteral("Program_Name")},
                        {QStringLiteral("Function_Desc"), QStringLiteral("Function_Desc")},
                        {QStringLiteral("Control_Owner"), QStringLiteral("Control_Owner")},
                        {QStringLiteral("Control_Name"), QStringLiteral("Control_Name")},
                        {QStringLiteral("Parent_Function_Id"), QStringLiteral("Parent_Function_Id")},
                        {QStringLiteral("Control_Type"), QStringLiteral("Control_Type")}});
    layout->addWidget(m_tree, 1);
    resize(900, 560);
}

TFORMFunction00::~TFORMFunction00()
{
    // The afterInsert callback captures this and uses connection(), so it is cleared before the
    // dataset is closed and later deleted as a child.
    m_functions->afterInsert = nullptr;
    m_functions->afterOpen = nullptr;
    m_functions->close();
}

void TFORMFunction00::formShow()
{
    // The catalogue is opened when the form is shown, not in the constructor.
    m_op->OpenDataSet(m_functions);
}

} // namespace sd::securityadmin
