/*
 * A maintenance window for one table. A tree list and a hidden export grid sit on the left, code,
 * name and remark edits on the right, and a record toolbar above, all bound to one DataSet through
 * one DataSource. Toolbar actions go through TDBOperation, and every state change of the source
 * runs stateChanged, which switches buttons and edits between browse and edit. SingleTableSettings
 * supplies the SQL, fields, labels, key generation, print template and export columns. Saves are
 * checked for required and duplicate codes and deletes for records still in use; the dataset is
 * opened in formShow, after the rights, not in the constructor.
 */
#include "forms/FormSingleTable.h"
#include "forms/Keys.h"
#include "forms/RecordUsage.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "report/Report.h"
#include "report/ReportPaths.h"
#include "services/DBOperation.h"
#include "services/Global.h"
#include "widgets/DBEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/DBTreeList.h"
#include "widgets/DataSource.h"
#include "widgets/DataSetTreeModel.h"
#include <QCloseEvent>
#include <functional>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd::forms {

using services::Dialog;

namespace {

// One toolbar button: object name (also its key in the button map), UTF-8 caption, key sequence
// text (empty for none), standard icon, and whether a separator line goes before it.
struct ButtonDef {
    const char *name;
    const char *caption;
    const char *shortcut;
    QStyle::StandardPixmap icon;
    bool separatorBefore;
};
// The order here is the left-to-right toolbar order; the three separator flags split it into four
// groups: the edit actions, print/export/format, find, and close.
const ButtonDef kButtons[] = {
    {"ToolButtonNEW", "新增", "Ctrl+N", QStyle::SP_FileIcon, false},
    {"ToolButtonEDIT", "修改", "Ctrl+E", QStyle::SP_FileDialogContentsView, false},
    {"ToolButtonDELETE", "删除", "Ctrl+D", QStyle::SP_TrashIcon, false},
    {"ToolButtonCANCEL", "取消", "Ctrl+C", QStyle::SP_DialogCancelButton, false},
    {"ToolButtonSAVE", "保存", "Ctrl+S", QStyle::SP_DialogSaveButton, false},
    {"ToolButtonREFRESH", "刷新", "", QStyle::SP_BrowserReload, false},
    {"ToolButtonPRINT", "打印", "Ctrl+P", QStyle::SP_FileDialogDetailedView, true},
    {"ToolButtonEXPORT", "导出", "", QStyle::SP_DriveFDIcon, false},
    {"ToolButtonPRINTFORMAT", "打印格式", "", QStyle::SP_FileDialogListView, false},
    {"ToolButtonFIND", "查找", "", QStyle::SP_FileDialogStart, true},
    {"ToolButtonCLOSE", "关闭", "", QStyle::SP_DialogCloseButton, true},
};

const QString kDeleteQuestion = QStringLiteral("如果删除, 记录不能恢复,  是否继续?");

} // namespace

TFormSingleTable::TFormSingleTable(forms::Session *context, const SingleTableSettings &settings, QWidget *parent)
    : TFormRoot(context, parent), m_settings(settings)
{
    setObjectName(settings.objectName);
    setWindowTitle(settings.caption);

    m_query = new db::DataSet(connection(), this);
    m_query->setObjectName(QStringLiteral("AQryGoodsType"));
    m_query->setSql(settings.sql);
    m_source = new widgets::DataSource(m_query, this);
    m_source->setObjectName(QStringLiteral("DataSource1"));
    m_source->setAutoEdit(false);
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

    m_titlePanel = new QWidget(this);
    m_titlePanel->setObjectName(QStringLiteral("PanelTitle"));
    auto *titleLayout = new QHBoxLayout(m_titlePanel);
    auto *titleBox = new QVBoxLayout;
    auto *title = new QLabel(settings.caption, m_titlePanel);
    title->setObjectName(QStringLiteral("LabelTitle"));
    QFont tf = title->font();
    tf.setPointSize(tf.pointSize() + 9);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    // The underline has twice the caption's length plus 8 '=' characters; a 4-character caption
    // gives 16.
    auto *line = new QLabel(QString(2 * settings.caption.size() + 8, QLatin1Char('=')), m_titlePanel);
    line->setObjectName(QStringLiteral("LabelLine"));
    line->setAlignment(Qt::AlignCenter);
    titleBox->addWidget(title);
    titleBox->addWidget(line);
    titleLayout->addStretch();
    titleLayout->addLayout(titleBox);
    titleLayout->addStretch();
    outer->addWidget(m_titlePanel);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(splitter, 1);

    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 4, 4);
    m_list = new widgets::DBTreeList(m_source, left);
    m_list->setObjectName(QStringLiteral("cxDBTreeList1"));
    m_list->setKeyField(settings.codeField);
    m_list->setParentField(settings.codeField);
    m_list->setColumns(settings.listColumns);
    if (!settings.listSortField.isEmpty())
        m_list->setSortField(settings.listSortField);
    m_list->setRootIsDecorated(false);
    leftLayout->addWidget(m_list);
    // The grid behind the list: its columns are what the export writes.
    m_grid = new widgets::DBGrid(m_source, left);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    // Each export column becomes a grid column with the same field and title; the grid is
    // read-only and hidden.
    QList<widgets::Column> exportCols;
    for (const forms::ExportColumn &c : settings.exportColumns)
        exportCols.append(widgets::Column{c.field, c.title});
    m_grid->setColumns(exportCols);
    m_grid->setReadOnly(true);
    m_grid->hide();
    // Both a click and a double-click on the list run recordClicked for the current record.
    connect(m_list, &QAbstractItemView::clicked, this, [this] { recordClicked(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { recordClicked(); });

    m_editPanel = new QWidget(splitter);
    m_editPanel->setObjectName(QStringLiteral("PanelEdit"));
    auto *rightOuter = new QVBoxLayout(m_editPanel);
    m_editLayout = new QGridLayout;
    m_editLayout->setVerticalSpacing(12);
    rightOuter->addSpacing(20);
    rightOuter->addLayout(m_editLayout);
    rightOuter->addStretch();
    m_codeLabel = new QLabel(settings.codeLabel, m_editPanel);
    m_codeEdit = new widgets::DBEdit(m_source, settings.codeField, m_editPanel);
    m_codeEdit->setObjectName(QStringLiteral("DBEditCODE"));
    m_nameLabel = new QLabel(settings.nameLabel, m_editPanel);
    m_nameEdit = new widgets::DBEdit(m_source, settings.nameField, m_editPanel);
    m_nameEdit->setObjectName(QStringLiteral("DBEditNAME"));
    m_remarkLabel = new QLabel(QStringLiteral("备    注"), m_editPanel);
    m_remarkEdit = new widgets::DBEdit(m_source, settings.remarkField, m_editPanel);
    m_remarkEdit->setObjectName(QStringLiteral("DBEditREMARK"));
    // Notices of the edits (text too long for the column) name the field as its label does.
    m_codeEdit->setFieldCaption(plainLabel(settings.codeLabel));
    m_nameEdit->setFieldCaption(plainLabel(settings.nameLabel));
    m_remarkEdit->setFieldCaption(QStringLiteral("备注"));
    m_editLayout->addWidget(m_codeLabel, 0, 0);
    m_editLayout->addWidget(m_codeEdit, 0, 1);
    m_editLayout->addWidget(m_nameLabel, 1, 0);
    m_editLayout->addWidget(m_nameEdit, 1, 1);
    m_editLayout->addWidget(m_remarkLabel, 2, 0);
    m_editLayout->addWidget(m_remarkEdit, 2, 1);
    m_editLayout->setColumnStretch(1, 1);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    // A name in hiddenButtons with no matching button is ignored, because button() returns null
    // for it.
    for (const QString &name : settings.hiddenButtons)
        if (QToolButton *b = button(name))
            b->hide();
    // A separator goes with the buttons after it: none of them shown, no separator.
    QList<QFrame *> separators = bar->findChildren<QFrame *>(QStringLiteral("ToolSeparator"));
    // Each separator's group runs up to the next separator or to the trailing stretch, which has
    // no widget. isHidden is used because nothing is visible yet during construction. Hiding only
    // 查找 hides the separator before it, since 关闭 has its own separator.
    for (QFrame *sep : separators) {
        const int at = bar->layout()->indexOf(sep);
        bool any = false;
        for (int i = at + 1; i < bar->layout()->count(); ++i) {
            QWidget *w = bar->layout()->itemAt(i)->widget();
            if (!w || w->objectName() == QLatin1String("ToolSeparator"))
                break;
            any = any || !w->isHidden();
        }
        sep->setVisible(any);
    }

    // The dataset calls this after each insert so that a generated key is filled in; the
    // destructor clears it again.
    m_query->afterInsert = [this](db::DataSet &) { afterInsert(); };
    connect(m_source, &widgets::DataSource::stateChanged, this, [this] { stateChanged(); });
    // Room for the list's columns and the edit panel, whatever the main window does with it.
    splitter->setSizes({440, 320});
    setMinimumSize(640, 420);
    resize(800, 540);
    // Puts the buttons and edits in step with the dataset's present state, which is not yet open.
    stateChanged();
}

TFormSingleTable::~TFormSingleTable()
{
    // The dataset closes as the window goes; the window must not hear of it any more.
    QObject::disconnect(m_source, nullptr, this, nullptr);
    // The dataset is a child and is destroyed after this body, so its callback must not reach this
    // window any more.
    m_query->afterInsert = nullptr;
}

// Lays out the standard record toolbar in bar and returns the buttons keyed by object name. bar
// gets a new QHBoxLayout, so it must not have one already. A shortcut is set only when
// withShortcuts is true and the definition gives one.
QHash<QString, QToolButton *> buildRecordToolbar(QWidget *bar, bool withShortcuts)
{
    QHash<QString, QToolButton *> buttons;
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    for (const ButtonDef &d : kButtons) {
        if (d.separatorBefore) {
            auto *sep = new QFrame(bar);
            sep->setObjectName(QStringLiteral("ToolSeparator"));
            sep->setFrameShape(QFrame::VLine);
            sep->setFrameShadow(QFrame::Sunken);
            layout->addWidget(sep);
        }
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(d.name));
        b->setText(QString::fromUtf8(d.caption));
        b->setIcon(bar->style()->standardIcon(d.icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(48);
        if (withShortcuts && *d.shortcut)
            b->setShortcut(QKeySequence(QLatin1String(d.shortcut)));
        layout->addWidget(b);
        buttons.insert(b->objectName(), b);
    }
    // The stretch packs the buttons to the left and ends the separator scan in the constructor.
    layout->addStretch();
    return buttons;
}

void TFormSingleTable::buildToolbar(QWidget *bar)
{
    m_buttons = buildRecordToolbar(bar, true);
    connect(button("ToolButtonNEW"), &QToolButton::clicked, this, &TFormSingleTable::newRecord);
    connect(button("ToolButtonEDIT"), &QToolButton::clicked, this, &TFormSingleTable::editRecord);
    connect(button("ToolButtonDELETE"), &QToolButton::clicked, this, &TFormSingleTable::deleteRecord);
    connect(button("ToolButtonCANCEL"), &QToolButton::clicked, this, &TFormSingleTable::cancelRecord);
    connect(button("ToolButtonSAVE"), &QToolButton::clicked, this, &TFormSingleTable::saveRecord);
    connect(button("ToolButtonREFRESH"), &QToolButton::clicked, this, &TFormSingleTable::refreshRecords);
    connect(button("ToolButtonPRINT"), &QToolButton::clicked, this, &TFormSingleTable::printRecords);
    connect(button("ToolButtonEXPORT"), &QToolButton::clicked, this, &TFormSingleTable::exportRecords);
    connect(button("ToolButtonPRINTFORMAT"), &QToolButton::clicked, this, &TFormSingleTable::designPrint);
    connect(button("ToolButtonCLOSE"), &QToolButton::clicked, this, &TFormSingleTable::closeWindow);
    // "查找" has no operation behind it.
}

QToolButton *TFormSingleTable::button(const QString &name) const
{
    // Returns null for an unknown name.
    return m_buttons.value(name);
}

void TFormSingleTable::formShow()
{
    // A failed open is only logged, not shown; 刷新 can open it again later.
    if (!m_op->OpenDataSet(m_query))
        services::WriteErrorLog(QStringLiteral("打开") + windowTitle() + QStringLiteral("出错!"));
    stateChanged();
}

void TFormSingleTable::UpdateToolbarState()
{
    // Browse means open and not editing, which the data actions need. Save and Cancel need an edit
    // in progress. The list is locked during an edit so the current record cannot change under the
    // edits.
    const bool browse = m_query->state() == db::DataSetState::Browse;
    const bool editing = m_query->isEditing();
    for (const char *name : {"ToolButtonNEW", "ToolButtonEDIT", "ToolButtonDELETE", "ToolButtonPRINT",
                             "ToolButtonEXPORT", "ToolButtonPRINTFORMAT", "ToolButtonFIND"})
        button(QLatin1String(name))->setEnabled(browse);
    // A list that could not be read (database link lost) can still be read again or closed.
    button(QStringLiteral("ToolButtonREFRESH"))->setEnabled(!editing);
    button(QStringLiteral("ToolButtonCLOSE"))->setEnabled(!editing);
    button(QStringLiteral("ToolButtonSAVE"))->setEnabled(editing);
    button(QStringLiteral("ToolButtonCANCEL"))->setEnabled(editing);
    m_list->setEnabled(!editing);
}

void TFormSingleTable::stateChanged()
{
    UpdateToolbarState();
    const bool editing = m_query->isEditing();
    m_codeEdit->setEnabled(editing);
    m_remarkEdit->setEnabled(editing);
}

bool TFormSingleTable::requireOpen(const QString &what)
{
    // Returns whether the dataset is open; when it is not, it warns, putting the action's name
    // into the message.
    if (m_query->isOpen())
        return true;
    Dialog().ShowWarning(QStringLiteral("单据数据资料表还没打开,不能") + what + QStringLiteral("单据记录！"));
    return false;
}

void TFormSingleTable::focusFirstEdit()
{
    // Focus goes to the code edit only when it can be typed into; an always-read-only (generated)
    // code sends focus to the name edit.
    if (m_codeEdit->isEnabled() && m_codeEdit->isVisible() && !m_codeEdit->isAlwaysReadOnly())
        m_codeEdit->setFocus();
    else
        m_nameEdit->setFocus();
}

void TFormSingleTable::newRecord()
{
    // Ignored while a record is already in edit; beforeInsert returning false stops the insert.
    if (!requireOpen(QStringLiteral("新增")) || m_query->isEditing())
        return;
    if (!beforeInsert())
        return;
    if (m_op->InsertRecord(m_query))
        focusFirstEdit();
}

void TFormSingleTable::afterInsert()
{
    // With a generator, one new key from keyTable fills both the key field and the code field, so
    // a new record starts with its code equal to its key. Short uses NextShortKey; the other
    // generator uses NextKey.
    if (m_settings.keyGenerator == KeyGenerator::None)
        return;
    const QString key = m_settings.keyGenerator == KeyGenerator::Short ? NextShortKey(connection(), m_settings.keyTable)
                                                                    : NextKey(connection(), m_settings.keyTable);
    m_query->setValue(m_settings.keyField, key);
    m_query->setValue(m_settings.codeField, key);
}

void TFormSingleTable::editRecord()
{
    // Needs an open, non-empty dataset that is not already in edit.
    if (!requireOpen(QStringLiteral("修改")) || m_query->isEmpty() || m_query->isEditing())
        return;
    if (m_op->EditRecord(m_query))
        focusFirstEdit();
}

void TFormSingleTable::deleteRecord()
{
    if (!requireOpen(QStringLiteral("删除")) || m_query->isEditing() || m_query->isEmpty())
        return;
    // The usage check runs before the confirmation, so a record in use is refused without a
    // question.
    if (!checkBeforeDelete())
        return;
    if (!Dialog().AskYesNo(kDeleteQuestion))
        return;
    // A deletion the database refuses shows nothing; the record stays in the list.
    m_op->DeleteRecord(m_query);
}

void TFormSingleTable::cancelRecord()
{
    if (m_query->isEditing())
        m_op->CancelRecord(m_query);
}

void TFormSingleTable::saveRecord()
{
    if (!m_query->isEditing())
        return;
    // m_savingUnchanged skips the checks for recordClicked's re-save; afterSave runs only when the
    // post succeeds.
    if (!m_savingUnchanged && !checkBeforeSave())
        return;
    if (m_op->PostRecord(m_query))
        afterSave();
}

void TFormSingleTable::refreshRecords()
{
    if (m_query->isEditing())
        return;
    // An unopened dataset, such as one whose first open failed, is opened rather than refreshed.
    if (m_query->isOpen())
        m_op->RefreshDataSet(m_query);
    else
        m_op->OpenDataSet(m_query);
    stateChanged();
}

void TFormSingleTable::recordClicked()
{
    if (!m_query->isOpen() || m_query->isEmpty() || m_query->isEditing())
        return;
    // Saved as it is, to run the after-save steps: the checks of a changed record do not apply.
    if (m_op->EditRecord(m_query)) {
        // The flag is set only for this one saveRecord call and cleared right after it.
        m_savingUnchanged = true;
        saveRecord();
        m_savingUnchanged = false;
    }
}

QString TFormSingleTable::plainLabel(const QString &label)
{
    // Removes ASCII spaces and ideographic spaces (U+3000) that pad labels; "备    注" becomes "备注".
    QString text = label;
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x3000));
    return text;
}

QString TFormSingleTable::tableName() const
{
    // Falls back to keyTable when table is empty; an empty result skips the duplicate-code check.
    return m_settings.table.isEmpty() ? m_settings.keyTable : m_settings.table;
}

QVector<int> TFormSingleTable::displayOrder() const
{
    // Walks the list's tree depth-first, parent before children, to collect record numbers in
    // on-screen order. Items with no record (negative) are skipped, but their children are still
    // walked. Printing and export use this order, not the dataset's.
    QVector<int> order;
    const widgets::DataSetTreeModel *model = m_list->treeModel();
    // std::function lets the lambda call itself for each child.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex child = model->index(r, 0, parent);
            const int record = model->recordOf(child);
            if (record >= 0)
                order << record;
            walk(child);
        }
    };
    walk({});
    return order;
}

bool TFormSingleTable::checkBeforeSave()
{
    // What the operator typed is in the record before it is looked at.
    for (widgets::DBEdit *edit : findChildren<widgets::DBEdit *>())
        if (edit->hasPendingEdit())
            edit->commit();
    struct Required {
        widgets::DBEdit *edit;
        QString field, label;
    };
    const Required required[] = {{m_codeEdit, m_settings.codeField, plainLabel(m_settings.codeLabel)},
                                 {m_nameEdit, m_settings.nameField, plainLabel(m_settings.nameLabel)}};
    for (const Required &r : required) {
        // A required field is skipped when its name is empty, the dataset lacks it, or its edit is
        // hidden; a value of only spaces counts as missing.
        if (r.field.isEmpty() || m_query->fieldIndex(r.field) < 0 || r.edit->isHidden())
            continue;
        if (m_query->value(r.field).toString().trimmed().isEmpty()) {
            Dialog().ShowWarning(requiredMessage(r.label));
            if (r.edit->isEnabled() && !r.edit->isReadOnly())
                r.edit->setFocus();
            return false;
        }
    }
    // A code the operator types must not be another record's code. Generated codes (an edit
    // that is always read-only) are left to the key of the table.
    const QString table = tableName();
    // There is no duplicate check without a table name, for an always-read-only code edit, or when
    // the dataset has no code field.
    if (table.isEmpty() || m_codeEdit->isAlwaysReadOnly() || m_query->fieldIndex(m_settings.codeField) < 0)
        return true;
    const QString code = m_query->value(m_settings.codeField).toString().trimmed();
    // An edited record is in the table already: its own row does not count. A new one is not.
    const bool inserting = m_query->state() == db::DataSetState::Insert;
    // keyed means a separate key field exists in the dataset and differs from the code field,
    // ignoring case.
    const bool keyed = !m_settings.keyField.isEmpty() && m_query->fieldIndex(m_settings.keyField) >= 0
                       && m_settings.keyField.compare(m_settings.codeField, Qt::CaseInsensitive) != 0;
    if (!keyed && !inserting)
        return true; // the code is the key: unchanged by an edit of this window
    try {
        // A new record passes no key, so every row is compared; an edit passes its key field and
        // value.
        if (codeTaken(*connection(), table, m_settings.codeField, code, inserting ? QString() : m_settings.keyField,
                      inserting ? QVariant() : m_query->value(m_settings.keyField))) {
            Dialog().ShowWarning(duplicateCodeMessage(plainLabel(m_settings.codeLabel), code));
            if (m_codeEdit->isEnabled())
                m_codeEdit->setFocus();
            return false;
        }
    } catch (const std::exception &e) {
        // A failing lookup blocks the save, so the code is never saved unchecked.
        Dialog().ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool TFormSingleTable::checkBeforeDelete()
{
    // With no usage entry for the table, or a key column the dataset lacks, the delete may go
    // ahead.
    const UsedRecord *entry = usedRecord(tableName());
    if (!entry || m_query->fieldIndex(entry->keyColumn) < 0)
        return true;
    try {
        const QStringList users = recordUsers(*connection(), entry->table, m_query->value(entry->keyColumn));
        if (users.isEmpty())
            return true;
        // The record is named by its trimmed name field, or by its code when that is empty. Any
        // user found blocks the delete, and so does a lookup error.
        QString name = m_settings.nameField.isEmpty() ? QString() : m_query->text(m_settings.nameField).trimmed();
        if (name.isEmpty())
            name = m_query->text(m_settings.codeField);
        Dialog().ShowWarning(inUseMessage(name, users));
    } catch (const std::exception &e) {
        Dialog().ShowError(QString::fromUtf8(e.what()));
    }
    return false;
}

void TFormSingleTable::printRecords()
{
    report::Report r(this);
    r.setData(m_query);
    r.setRowOrder(displayOrder());
    // Printing and design use the same template and the list's display order; if the template does
    // not load, nothing further happens.
    if (r.load(report::templatePath(m_settings.printTemplate)))
        r.print();
}

void TFormSingleTable::designPrint()
{
    report::Report r(this);
    r.setData(m_query);
    r.setRowOrder(displayOrder());
    if (r.load(report::templatePath(m_settings.printTemplate)))
        r.design();
}

void TFormSingleTable::exportRecords()
{
    forms::ExportGrid(this, m_query, m_settings.exportColumns, m_settings.exportName, ExportDialogStyle::List,
                      ExportFormat::Sylk, displayOrder());
}

void TFormSingleTable::closeEvent(QCloseEvent *event)
{
    // Closing with a record in edit discards its changes without asking.
    if (m_query->isEditing())
        m_query->cancel();
    // refreshLookups runs on every close; if it throws, the error is shown and the close is still
    // accepted.
    if (context() && context()->refreshLookups) {
        try {
            context()->refreshLookups();
        } catch (const std::exception &e) {
            Dialog().ShowError(QString::fromUtf8(e.what()));
        }
    }
    event->accept();
}

} // namespace sd::forms
