/*
 * Builds a read-only tree from a dataset's rows and serves it to Qt views. attach() follows the
 * data source's current dataset. A reset, insert or remove in that dataset, or a change of key,
 * parent, root, columns or source, calls rebuild(). rebuild() resets the model, creates one Node
 * per record in m_nodes, links the nodes by key and sorts siblings. Model indexes carry a Node
 * pointer, which stays valid until the next rebuild because m_nodes is only resized there.
 * setSortField() reorders siblings in place under a layout change, and rowChanged() rebuilds
 * whenever a row's key, parent or sort text could move it.
 */
#include "DataSetTreeModel.h"
#include "FieldText.h"
#include <QCollator>
#include <QHash>
#include <algorithm>

namespace sd::widgets {

DataSetTreeModel::DataSetTreeModel(DataSource *source, QObject *parent) : QAbstractItemModel(parent)
{
    setDataSource(source);
}

DataSetTreeModel::~DataSetTreeModel() = default;

db::DataSet *DataSetTreeModel::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DataSetTreeModel::setDataSource(DataSource *source)
{
    // Drops every connection from the old source to this model, including the dataSetChanged
    // hookup made below, so the old source can no longer call attach().
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source)
        connect(source, &DataSource::dataSetChanged, this, &DataSetTreeModel::attach);
    attach();
}

void DataSetTreeModel::attach()
{
    // Connections to the previous dataset go first; otherwise the old dataset could still rebuild
    // this tree.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet();
    if (db::DataSet *ds = m_dataSet) {
        using db::DataSet;
        // Inserts and removals rebuild the whole tree, since any row can change which rows hang
        // below it; only rowChanged() tries a cheaper path first.
        m_connections << connect(ds, &DataSet::reset, this, &DataSetTreeModel::rebuild);
        m_connections << connect(ds, &DataSet::rowInserted, this, &DataSetTreeModel::rebuild);
        m_connections << connect(ds, &DataSet::rowRemoved, this, &DataSetTreeModel::rebuild);
        m_connections << connect(ds, &DataSet::rowChanged, this, &DataSetTreeModel::rowChanged);
    }
    rebuild();
}

void DataSetTreeModel::setKeyField(const QString &field)
{
    m_keyField = field;
    rebuild();
}

void DataSetTreeModel::setParentField(const QString &field)
{
    m_parentField = field;
    rebuild();
}

void DataSetTreeModel::setRootValue(const QVariant &value)
{
    m_rootValue = value;
    rebuild();
}

void DataSetTreeModel::setColumns(const QList<Column> &columns)
{
    m_columns.setColumns(columns);
    rebuild();
}

void DataSetTreeModel::addColumn(const QString &field, const QString &caption, int width)
{
    Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    m_columns.add(c);
    rebuild();
}

void DataSetTreeModel::refreshColumns()
{
    rebuild();
}

QString DataSetTreeModel::fieldName(int column) const
{
    return column >= 0 && column < m_columns.count() ? m_columns.at(column).field : QString();
}

// Gives a field's text as keys are compared: editText() with trailing spaces dropped, so a key
// "A01  " matches a parent value "A01". Returns empty when there is no dataset or the field index
// is -1, which build() treats as no key or no parent.
QString DataSetTreeModel::valueText(int record, int fieldIndex) const
{
    const db::DataSet *ds = m_dataSet;
    if (!ds || fieldIndex < 0)
        return {};
    QString s = editText(ds->valueAt(record, fieldIndex));
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

void DataSetTreeModel::rebuild()
{
    // The columns are flattened into one string before and after resolving, joined with unit and
    // record separators, so columnsChanged fires only when a field, caption or width really
    // differs.
    QString before;
    for (const Column &c : m_columns.columns())
        before += c.field + QLatin1Char('\x1f') + c.caption + QLatin1Char('\x1f') + QString::number(c.width) + QLatin1Char('\x1e');
    // m_changing stays true while columns resolve and nodes are rebuilt, so isChangingStructure()
    // reports the reset to code called during it.
    m_changing = true;
    beginResetModel();
    m_columns.resolve(m_dataSet);
    build();
    m_changing = false;
    endResetModel();
    QString after;
    for (const Column &c : m_columns.columns())
        after += c.field + QLatin1Char('\x1f') + c.caption + QLatin1Char('\x1f') + QString::number(c.width) + QLatin1Char('\x1e');
    if (after != before)
        emit columnsChanged();
}

void DataSetTreeModel::build()
{
    // A closed or missing dataset leaves an empty tree.
    m_top.clear();
    m_nodes.clear();
    const db::DataSet *ds = m_dataSet;
    if (!ds || !ds->isOpen())
        return;
    const int n = ds->recordCount();
    const int ki = ds->fieldIndex(m_keyField);
    const int pi = ds->fieldIndex(m_parentField);
    const int si = m_sortField.isEmpty() ? -1 : ds->fieldIndex(m_sortField);
    // Makes fresh nodes, one per record: node r is record r, which indexOfRecord(), keyOf() and
    // rowChanged() rely on. Only the first row with a given non-empty key enters byKey, so
    // children of a duplicated key go under that first row.
    m_nodes.resize(size_t(n));
    QHash<QString, int> byKey;
    for (int r = 0; r < n; ++r) {
        Node &node = m_nodes[size_t(r)];
        node.record = r;
        node.key = valueText(r, ki);
        node.parentKey = valueText(r, pi);
        node.sortText = si >= 0 ? valueText(r, si) : QString();
        if (ki >= 0 && !node.key.isEmpty() && !byKey.contains(node.key))
            byKey.insert(node.key, r);
    }

    // Each row's parent row, -1 for the top level.
    const bool nullRoot = m_rootValue.isNull() || !m_rootValue.isValid();
    // The root value is trimmed at both ends, while parent texts only lose their trailing spaces.
    const QString rootText = nullRoot ? QString() : editText(m_rootValue).trimmed();
    std::vector<int> parentOf(size_t(n), -1);
    // A list whose key and parent fields are one field is flat, whatever its values: a
    // duplicate code must not hang one row under another.
    if (ki >= 0 && pi >= 0 && ki != pi) {
        for (int r = 0; r < n; ++r) {
            const QString &pk = m_nodes[size_t(r)].parentKey;
            // An empty parent always goes to the top, whatever the root, and so does a parent
            // equal to the root text. A parent naming no key gets -1 from byKey (an orphan), and a
            // row naming itself is also kept at the top.
            if (pk.isEmpty() || (!nullRoot && pk == rootText))
                continue;
            const int p = byKey.value(pk, -1);
            parentOf[size_t(r)] = p == r ? -1 : p;
        }
    }
    // Break cycles: the row of each cycle that comes first in the dataset goes to the top.
    std::vector<char> state(size_t(n), 0); // 0 unseen, 1 on the current path, 2 done
    std::vector<int> path;
    // Walks up from each unseen row, marking the path. Reaching a row marked 1 means the walk came
    // back onto its own path, which is a cycle. Example: parents 0→2, 2→1, 1→0; the walk from 0
    // visits 0, 2, 1 and returns to 0, so row 0 loses its parent and the result is 0 > 1 > 2.
    // Reaching -1 or a done row ends the walk with no cycle.
    for (int r = 0; r < n; ++r) {
        if (state[size_t(r)] != 0)
            continue;
        path.clear();
        int cur = r;
        while (cur >= 0 && state[size_t(cur)] == 0) {
            state[size_t(cur)] = 1;
            path.push_back(cur);
            cur = parentOf[size_t(cur)];
        }
        if (cur >= 0 && state[size_t(cur)] == 1) {
            const auto start = std::find(path.begin(), path.end(), cur);
            // Only the looping part of the path counts. Example: row 3 points into the loop 4↔5;
            // the walk 3, 4, 5 returns to 4, the smaller of {4, 5} goes to the top, and row 3
            // stays under 4. Each walk meets at most one cycle, since every row has one parent.
            const int first = *std::min_element(start, path.end());
            parentOf[size_t(first)] = -1;
        }
        // Marked done so that later walks stop here instead of reporting a false cycle.
        for (int p : path)
            state[size_t(p)] = 2;
    }

    // Linking in record order leaves every child list in dataset order before sorting.
    for (int r = 0; r < n; ++r) {
        Node &node = m_nodes[size_t(r)];
        const int p = parentOf[size_t(r)];
        if (p < 0) {
            m_top.push_back(&node);
        } else {
            node.parent = &m_nodes[size_t(p)];
            node.parent->children.push_back(&node);
        }
    }
    sortChildren();
}

// Sorts the top list and every child list, then stores each node's position, which index() and
// parent() depend on. Without a sort field, or with one the dataset lacks, the lists return to
// record order.
void DataSetTreeModel::sortChildren()
{
    const db::DataSet *ds = m_dataSet;
    const int si = ds && !m_sortField.isEmpty() ? ds->fieldIndex(m_sortField) : -1;
    auto number = [](const Node *n) { return n->sortText.toDouble(); };
    auto place = [](std::vector<Node *> &list) {
        for (size_t i = 0; i < list.size(); ++i)
            list[i]->position = int(i);
    };
    std::vector<std::vector<Node *> *> lists{&m_top};
    for (Node &node : m_nodes)
        lists.push_back(&node.children);
    if (si < 0) {
        for (auto *list : lists) {
            std::sort(list->begin(), list->end(), [](const Node *a, const Node *b) { return a->record < b->record; });
            place(*list);
        }
        return;
    }
    const bool numeric = ds->field(si).isNumeric();
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    for (auto *list : lists) {
        std::sort(list->begin(), list->end(), [&](const Node *a, const Node *b) {
            int c = 0;
            if (numeric) {
                const double x = number(a), y = number(b);
                c = x < y ? -1 : (x > y ? 1 : 0);
            } else {
                c = collator.compare(a->sortText, b->sortText);
            }
            if (descending)
                c = -c;
            // Descending flips only the field comparison. Ties always fall back to ascending
            // record order, which keeps the ordering strict and the result repeatable.
            return c != 0 ? c < 0 : a->record < b->record;
        });
        place(*list);
    }
}

void DataSetTreeModel::setSortField(const QString &field, Qt::SortOrder order)
{
    // Sorting only reorders siblings, so Node addresses stay put. Persistent indexes are saved as
    // (node, column) before the sort and rebuilt at each node's new position after it, so views
    // keep their selection and current item.
    m_changing = true;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<QPair<Node *, int>> nodes;
    for (const QModelIndex &i : before)
        nodes.append({nodeOf(i), i.column()});
    m_sortField = field;
    m_sortOrder = order;
    const db::DataSet *ds = m_dataSet;
    const int si = ds && !field.isEmpty() ? ds->fieldIndex(field) : -1;
    // Sort texts are refreshed for every node, because build() filled them only for the previous
    // sort field.
    for (Node &node : m_nodes)
        node.sortText = si >= 0 ? valueText(node.record, si) : QString();
    sortChildren();
    QModelIndexList after;
    for (const auto &[node, column] : std::as_const(nodes))
        after.append(node ? createIndex(node->position, column, node) : QModelIndex());
    changePersistentIndexList(before, after);
    m_changing = false;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void DataSetTreeModel::sort(int column, Qt::SortOrder order)
{
    // A column out of range gives an empty field name, which restores dataset order.
    setSortField(fieldName(column), order);
}

void DataSetTreeModel::rowChanged(int row)
{
    const db::DataSet *ds = m_dataSet;
    // A row with no matching node means the tree is out of step with the dataset, so it is
    // rebuilt.
    if (!ds || row < 0 || size_t(row) >= m_nodes.size()) {
        rebuild();
        return;
    }
    Node &node = m_nodes[size_t(row)];
    const int si = m_sortField.isEmpty() ? -1 : ds->fieldIndex(m_sortField);
    // A change to the key, parent or sort text can move this row or its children. Only a change to
    // other fields is sent as dataChanged over the row's cells.
    if (valueText(row, ds->fieldIndex(m_keyField)) != node.key
        || valueText(row, ds->fieldIndex(m_parentField)) != node.parentKey
        || (si >= 0 && valueText(row, si) != node.sortText)) {
        rebuild(); // the row moves in the tree
        return;
    }
    if (m_columns.count() > 0)
        emit dataChanged(createIndex(node.position, 0, &node),
                         createIndex(node.position, m_columns.count() - 1, &node));
}

QString DataSetTreeModel::keyOf(int record) const
{
    return record >= 0 && size_t(record) < m_nodes.size() ? m_nodes[size_t(record)].key : QString();
}

DataSetTreeModel::Node *DataSetTreeModel::nodeOf(const QModelIndex &index) const
{
    // Indexes from another model are refused, since their internal pointer is not a Node of this
    // tree.
    return index.isValid() && index.model() == this ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

const std::vector<DataSetTreeModel::Node *> &DataSetTreeModel::childrenOf(const Node *node) const
{
    return node ? node->children : m_top;
}

int DataSetTreeModel::recordOf(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node ? node->record : -1;
}

QModelIndex DataSetTreeModel::indexOfRecord(int record, int column) const
{
    if (record < 0 || size_t(record) >= m_nodes.size() || m_columns.count() == 0)
        return {};
    const Node &node = m_nodes[size_t(record)];
    // The column is clamped: with 3 columns, column 7 gives column 2 and -1 gives column 0.
    return createIndex(node.position, qBound(0, column, m_columns.count() - 1), const_cast<Node *>(&node));
}

QModelIndex DataSetTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 has children, matching the column-0 indexes that parent() creates.
    if (row < 0 || column < 0 || column >= m_columns.count() || (parent.isValid() && parent.column() != 0))
        return {};
    const auto &kids = childrenOf(nodeOf(parent));
    if (size_t(row) >= kids.size())
        return {};
    return createIndex(row, column, kids[size_t(row)]);
}

QModelIndex DataSetTreeModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeOf(child);
    if (!node || !node->parent)
        return {};
    return createIndex(node->parent->position, 0, node->parent);
}

int DataSetTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(childrenOf(nodeOf(parent)).size());
}

int DataSetTreeModel::columnCount(const QModelIndex &) const
{
    return m_columns.count();
}

QVariant DataSetTreeModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    const db::DataSet *ds = m_dataSet;
    if (!node || !ds)
        return {};
    const int fi = m_columns.fieldIndex(index.column());
    // FieldNameRole is answered before the field check, so a column whose field the dataset lacks
    // still reports its name.
    if (role == FieldNameRole)
        return m_columns.at(index.column()).field;
    if (fi < 0 || fi >= ds->fieldCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return ds->displayText(node->record, fi);
    case Qt::EditRole:
        return ds->valueAt(node->record, fi);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::Alignment((ds->field(fi).isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant DataSetTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_columns.at(section).caption;
    case FieldNameRole:
        return m_columns.at(section).field;
    case WidthRole:
        return m_columns.at(section).width;
    default:
        return {};
    }
}

Qt::ItemFlags DataSetTreeModel::flags(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    if (!node)
        return Qt::NoItemFlags;
    // There is no ItemIsEditable, so the tree never accepts edits. Leaves are flagged so that
    // views draw no expand marker.
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (node->children.empty())
        f |= Qt::ItemNeverHasChildren;
    return f;
}

} // namespace sd::widgets
