/*
 * Builds the goods-category and area windows on top of the single-table editor. A CategorySettings
 * value chooses the table, the captions and whether the list sorts its codes. The constructor
 * arranges the record list as a tree on Prevno, adds a parent lookup fed by a second, read-only
 * dataset, and adds the tree-maintenance button. New rows get a generated code and start at the
 * top level. A proposed parent is checked against cycles before each post, and the parent list is
 * read again after each post.
 */
#include "CategoryForms.h"
#include "forms/Keys.h"
#include "db/DataSet.h"
#include "services/DBOperation.h"
#include "services/Global.h"
#include "widgets/DBEdit.h"
#include "widgets/DBLookupCombo.h"
#include "widgets/DBTreeList.h"
#include "widgets/DataSource.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd::masterdata {

const CategorySettings &goodsTypeSettings()
{
    // The values follow CategorySettings' field order: objectName, caption, the code, name and
    // parent labels, the two list-column captions, the lookup list's caption, sortCodes, tree.
    static const CategorySettings s{QStringLiteral("FormGoodsType"), QStringLiteral("货品类别"), QStringLiteral("货品类别编码"),
                                QStringLiteral("货品类别名称"), QStringLiteral("上级货品类别"), QStringLiteral("类别编码"),
                                QStringLiteral("类别名称"), QStringLiteral("类别名称"), false, &goodsTypeTree()};
    return s;
}

const CategorySettings &areaSettings()
{
    // The only difference in behaviour from goods categories is that sortCodes is true, which sets
    // the list's sort field.
    static const CategorySettings s{QStringLiteral("formAREA"), QStringLiteral("区域资料"), QStringLiteral("区域编码"),
                                QStringLiteral("区域名称"), QStringLiteral("上级区域"), QStringLiteral("区域编码"),
                                QStringLiteral("区域名称"), QStringLiteral("区域名称"), true, &areaTree()};
    return s;
}

static SingleTableSettings tableSettings(const CategorySettings &c)
{
    SingleTableSettings s;
    s.objectName = c.objectName;
    s.caption = c.caption;
    // Both the list and the parent lookup read every row of the tree's table, ordered by LCODE.
    s.sql = QStringLiteral("select * from ") + c.tree->table + QStringLiteral(" order by LCODE");
    s.codeLabel = c.codeLabel;
    s.nameLabel = c.nameLabel;
    s.codeField = QStringLiteral("LCODE");
    s.nameField = QStringLiteral("NAME");
    s.listColumns = {{QStringLiteral("LCODE"), c.codeCaption}, {QStringLiteral("NAME"), c.nameCaption}};
    if (c.sortCodes)
        s.listSortField = QStringLiteral("LCODE");
    // The export captions are the same for both windows, unlike the list captions.
    s.exportColumns = {{QStringLiteral("LCODE"), QStringLiteral("类别编码")}, {QStringLiteral("NAME"), QStringLiteral("类别名称")}};
    s.exportName = c.caption;
    s.hiddenButtons = {QStringLiteral("ToolButtonPRINT"), QStringLiteral("ToolButtonPRINTFORMAT"), QStringLiteral("ToolButtonFIND")};
    return s;
}

TFormGoodsType::TFormGoodsType(forms::Session *context, const CategorySettings &settings, QWidget *parent)
    : TFormSingleTable(context, tableSettings(settings), parent), m_cat(settings)
{
    // The record list is arranged by Prevno, with kTopLevel as its root value.
    recordList()->setParentField(QStringLiteral("Prevno"));
    recordList()->setRootValue(kTopLevel);
    recordList()->setRootIsDecorated(true);
    // The band label is added only if the list's parent widget has a layout. The cast assumes that
    // layout is a QVBoxLayout.
    if (QLayout *left = recordList()->parentWidget()->layout()) {
        auto *band = new QLabel(settings.caption, recordList()->parentWidget());
        band->setObjectName(QStringLiteral("LabelBand"));
        band->setAlignment(Qt::AlignCenter);
        static_cast<QVBoxLayout *>(left)->insertWidget(0, band);
    }

    // Codes come from beforeInsert, so the operator never types one.
    codeEdit()->setAlwaysReadOnly(true);
    remarkLabel()->hide();
    remarkEdit()->hide();

    // A separate dataset feeds the lookup list, so browsing parents does not move the row being
    // edited. It is opened in formShow, not here.
    m_parents = new db::DataSet(connection(), this);
    m_parents->setObjectName(QStringLiteral("TableGoodsType"));
    m_parents->setSql(QStringLiteral("select LCODE, NAME from ") + settings.tree->table + QStringLiteral(" order by LCODE"));
    m_parents->setReadOnly(true);
    auto *parentLabel = new QLabel(settings.parentLabel, editPanel());
    m_lookup = new widgets::DBLookupCombo(editPanel());
    m_lookup->setObjectName(QStringLiteral("DBLookupComboPrevno"));
    m_lookup->setDataSource(dataSource());
    m_lookup->setDataField(QStringLiteral("Prevno"));
    m_lookup->setListSource(m_parents, QStringLiteral("LCODE"), QStringLiteral("NAME"),
                            {{QStringLiteral("LCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), settings.listNameCaption}});
    editLayout()->addWidget(parentLabel, 2, 0);
    editLayout()->addWidget(m_lookup, 2, 1);

    m_maintain = new QPushButton(QStringLiteral("树型结构维护"), titlePanel());
    m_maintain->setObjectName(QStringLiteral("ButtonTreeMaintenance"));
    titlePanel()->layout()->addWidget(m_maintain);
    connect(m_maintain, &QPushButton::clicked, this, [this] { rebuildTree(); });

    // After every save the parent list is read again, so a new node can be chosen at once.
    dataSet()->afterPost = [this](db::DataSet &) { reopenParents(); };
    // The parent at the start of an edit is remembered, so beforePost can tell whether it changed.
    dataSet()->beforeEdit = [this](db::DataSet &ds) { m_prevAtEdit = ds.text(QStringLiteral("Prevno")); };
    // A node's parent may not be the node itself or one of its descendants: the tree would
    // lose the node and the path walk would go round in circles.
    dataSet()->beforePost = [this](db::DataSet &ds) {
        const QString prev = ds.text(QStringLiteral("Prevno"));
        // Editing only the name of an existing node skips the check and its read of the whole
        // table. Inserts are always checked.
        if (ds.state() == db::DataSetState::Edit && prev == m_prevAtEdit)
            return;
        if (IsOwnDescendant(connection(), *m_cat.tree, ds.text(QStringLiteral("LCODE")), prev)) {
            services::Dialog().ShowWarning(QStringLiteral("上级不能是本身或其下级！") + services::MessageText(12));
            throw db::Abort();
        }
    };
    // Called once here, so the lookup and the button match the dataset's state before the first
    // change.
    stateChanged();
}

// The callbacks capture this. Clearing them stops the dataset, which the base class tears down
// later, from calling into a destroyed form.
TFormGoodsType::~TFormGoodsType()
{
    dataSet()->afterPost = nullptr;
    dataSet()->beforeEdit = nullptr;
    dataSet()->beforePost = nullptr;
}

void TFormGoodsType::formShow()
{
    TFormSingleTable::formShow();
    // The parent list opens after the base form has opened its own data.
    operation()->OpenDataSet(m_parents);
}

void TFormGoodsType::reopenParents()
{
    // Closing and reopening runs the query again, so codes posted since the last read appear in
    // the lookup.
    m_parents->close();
    operation()->OpenDataSet(m_parents);
}

bool TFormGoodsType::beforeInsert()
{
    // The code is computed before the row exists, and afterInsert writes it into the new row.
    m_nextCode = forms::NextFourDigitCode(connection(), m_cat.tree->table, QStringLiteral("LCODE"), QStringLiteral(" "));
    return true;
}

void TFormGoodsType::afterInsert()
{
    // Only an actual insert gets the generated code and the top-level parent.
    if (dataSet()->state() != db::DataSetState::Insert)
        return;
    dataSet()->setValue(QStringLiteral("LCODE"), m_nextCode);
    dataSet()->setValue(QStringLiteral("Prevno"), kTopLevel);
}

void TFormGoodsType::stateChanged()
{
    TFormSingleTable::stateChanged();
    const bool editing = dataSet()->isEditing();
    // The code field stays disabled in every state; only the lookup and the button follow editing.
    codeEdit()->setEnabled(false);
    if (m_lookup)
        m_lookup->setEnabled(editing);
    if (m_maintain)
        m_maintain->setEnabled(!editing);
}

// Refuses and returns false while the dataset is closed or a row is being edited. The bookmark
// restores the operator's position after RebuildTree has refreshed and walked every row.
bool TFormGoodsType::rebuildTree()
{
    if (!dataSet()->isOpen() || dataSet()->isEditing())
        return false;
    const auto bookmark = dataSet()->bookmark();
    const bool ok = RebuildTree(connection(), *m_cat.tree, dataSet(), operation());
    if (dataSet()->bookmarkValid(bookmark))
        dataSet()->gotoBookmark(bookmark);
    return ok;
}

} // namespace sd::masterdata
