/*
 * Shows a DataSetTreeModel in a tree view with single-row selection, no editing and a footer bar.
 * Before each model reset, the expanded state of every node with children is saved by key; after
 * the reset it is put back, with unseen nodes following m_expandNew, and the column widths are
 * applied again. Widths the operator dragged are kept by upper-case field name and take priority
 * over the model's widths in characters.
 */
#include "DBTreeList.h"
#include "FieldText.h"
#include "FooterBar.h"
#include <QHeaderView>
#include <QScrollBar>

namespace sd::widgets {

DBTreeList::DBTreeList(QWidget *parent) : DBTreeList(nullptr, parent) {}

DBTreeList::DBTreeList(DataSource *source, QWidget *parent)
    : WithFooter<QTreeView>(parent), m_model(new DataSetTreeModel(nullptr, this))
{
    setModel(m_model);
    // Ties the view's current row to the dataset's cursor in both directions.
    m_model->bindView(this);
    setFooterBar(new FooterBar(header(), this), m_model, m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(false);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &DBTreeList::rememberExpanded);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        restoreExpanded();
        applyWidths();
    });
    // Expanding shows deeper rows, whose indentation can need a wider first column.
    connect(this, &QTreeView::expanded, this, &DBTreeList::applyWidths);
    connect(m_model, &DataSetTreeModel::columnsChanged, this, &DBTreeList::applyWidths);
    // Only resizes made by the operator are recorded; applyWidths sets m_applyingWidths around its
    // own resizes.
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!m_applyingWidths)
            m_userWidths.insert(m_model->fieldName(column).toUpper(), size);
    });
    setDataSource(source);
}

DBTreeList::~DBTreeList() = default;

void DBTreeList::setSortField(const QString &field, Qt::SortOrder order)
{
    m_model->setSortField(field, order);
}

void DBTreeList::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QScrollBar *bar = horizontalScrollBar();
    const int x = bar->value();
    WithFooter<QTreeView>::scrollTo(index, hint);
    // Restores the horizontal position after the base scroll, so only the vertical part of the
    // scroll remains.
    bar->setValue(x);
}

void DBTreeList::rememberExpanded()
{
    // Nodes under a collapsed parent keep their state too.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex child = m_model->index(r, 0, parent);
            const QString key = m_model->keyOf(m_model->recordOf(child));
            if (key.isEmpty() || m_model->rowCount(child) == 0)
                continue; // only a node with children has an expanded state
            // A key in m_known but not in m_expanded means collapsed, which is not the same as a
            // key never seen.
            m_known.insert(key);
            if (isExpanded(child))
                m_expanded.insert(key);
            else
                m_expanded.remove(key);
            walk(child);
        }
    };
    walk({});
}

void DBTreeList::restoreExpanded()
{
    const db::DataSet *ds = m_model->dataSet();
    const int n = ds && ds->isOpen() ? ds->recordCount() : 0;
    for (int r = 0; r < n; ++r) {
        const QModelIndex index = m_model->indexOfRecord(r);
        if (!index.isValid() || m_model->rowCount(index) == 0)
            continue;
        const QString key = m_model->keyOf(r);
        // Example: with setExpandNewNodes(false), a node first seen in this reset stays collapsed,
        // while a node the operator had expanded is expanded again.
        const bool expand = m_known.contains(key) ? m_expanded.contains(key) : m_expandNew;
        setExpanded(index, expand);
    }
}

void DBTreeList::applyWidths()
{
    m_applyingWidths = true;
    const QList<Column> columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        // Example: a CODE column dragged to 150 pixels is set to exactly 150, with no indentation
        // added and no minimum applied.
        const int user = m_userWidths.value(columns[i].field.toUpper(), -1);
        int px = user > 0 ? user : charsToPixels(fontMetrics(), columns[i].width);
        if (i == 0 && user <= 0)
            px += indentation(); // room for the branch lines
        // Never narrower than what the column holds, so codes are not cut to "000000…" (the
        // contents of a deep node include its indentation).
        if (user <= 0)
            px = qMax(px, qMax(sizeHintForColumn(i), header()->sectionSizeHint(i)));
        header()->resizeSection(i, px);
    }
    m_applyingWidths = false;
}

} // namespace sd::widgets
