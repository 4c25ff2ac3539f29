/*
 * Exposes a dataset as a flat table model: one row per dataset record and one column per
 * configured Column, with cell reads and writes going to the data source's current dataset.
 * Dataset signals for reset, inserted, removed and changed rows become the matching model
 * notifications. During an insertion or removal, datasetRow shifts row numbers so views read the
 * right records before they are told of the change. Lookups turn a column's stored key into a
 * list's display text through a cache that is rebuilt after the list changes. Edits pass through
 * canEdit and startEdit, which move the dataset's cursor and start an edit on the data source.
 */
#include "DataSetTableModel.h"
#include "FieldText.h"
#include <QHash>

namespace sd::widgets {

// One per lookup column; texts maps a key's edit text to the list's display text, and is rebuilt
// on the next read after dirty is set.
struct DataSetTableModel::Lookup {
    QPointer<db::DataSet> list;
    QString keyField, displayField;
    QHash<QString, QString> texts;
    bool dirty = true;
    QList<QMetaObject::Connection> connections;
};

namespace {

// Fields are joined with separator characters, so a change in any field, caption or width gives a
// different string.
QString columnsSignature(const QList<Column> &columns)
{
    QString s;
    for (const Column &c : columns)
        s += c.field + QLatin1Char('\x1f') + c.caption + QLatin1Char('\x1f') + QString::number(c.width)
            + QLatin1Char('\x1e');
    return s;
}

} // namespace

DataSetTableModel::DataSetTableModel(DataSource *source, QObject *parent) : QAbstractTableModel(parent)
{
    setDataSource(source);
}

DataSetTableModel::~DataSetTableModel()
{
    // Cuts the list connections first, because their lambdas point at Lookup objects that are
    // freed with m_lookups.
    for (auto &[name, lookup] : m_lookups)
        for (const auto &c : std::as_const(lookup->connections))
            disconnect(c);
}

db::DataSet *DataSetTableModel::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DataSetTableModel::setDataSource(DataSource *source)
{
    // Drops every connection from the old source, so only the new source's dataSetChanged attaches
    // again.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source)
        connect(source, &DataSource::dataSetChanged, this, &DataSetTableModel::attach);
    attach();
}

void DataSetTableModel::attach()
{
    // The old dataset's signals are cut, so rows of a dataset no longer shown never reach this
    // model.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet();
    if (db::DataSet *ds = m_dataSet) {
        using db::DataSet;
        m_connections << connect(ds, &DataSet::reset, this, &DataSetTableModel::resetFromDataSet);
        m_connections << connect(ds, &DataSet::rowInserted, this, &DataSetTableModel::rowInserted);
        m_connections << connect(ds, &DataSet::rowRemoved, this, &DataSetTableModel::rowRemoved);
        m_connections << connect(ds, &DataSet::rowChanged, this, &DataSetTableModel::rowChanged);
    }
    resetFromDataSet();
}

void DataSetTableModel::resetFromDataSet()
{
    const QString before = columnsSignature(m_columns.columns());
    // m_changing makes flags() and setData() refuse edits while rows and columns are replaced.
    m_changing = true;
    beginResetModel();
    db::DataSet *ds = m_dataSet;
    // A missing or closed dataset shows as zero rows.
    m_rowCount = ds && ds->isOpen() ? ds->recordCount() : 0;
    m_columns.resolve(ds);
    m_changing = false;
    endResetModel();
    // columnsChanged fires only when a field, caption or width actually changed, not on every
    // reset of the rows.
    if (columnsSignature(m_columns.columns()) != before)
        emit columnsChanged();
}

void DataSetTableModel::setColumns(const QList<Column> &columns)
{
    m_columns.setColumns(columns);
    resetFromDataSet();
}

void DataSetTableModel::addColumn(const QString &field, const QString &caption, int width)
{
    Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    m_columns.add(c);
    resetFromDataSet();
}

void DataSetTableModel::refreshColumns()
{
    resetFromDataSet();
}

QString DataSetTableModel::fieldName(int column) const
{
    return column >= 0 && column < m_columns.count() ? m_columns.at(column).field : QString();
}

void DataSetTableModel::rowInserted(int row)
{
    db::DataSet *ds = m_dataSet;
    // Any mismatch, such as a row past the end or a dataset that grew by more than one, falls back
    // to a full reset. Example: with 5 rows, an insert at row 2 is accepted only while the dataset
    // holds 6.
    if (!ds || row < 0 || row > m_rowCount || ds->recordCount() != m_rowCount + 1) {
        resetFromDataSet();
        return;
    }
    // The dataset holds the new row already; until the views have been told, rows from `row`
    // on are read one further down.
    m_changing = true;
    // Example: inserting at 2 into 5 rows, view row 2 reads dataset row 3 and view row 4 reads
    // dataset row 5 until the count is raised.
    m_insertedAt = row;
    beginInsertRows({}, row, row);
    m_insertedAt = -1;
    ++m_rowCount;
    m_changing = false;
    endInsertRows();
}

void DataSetTableModel::rowRemoved(int row)
{
    db::DataSet *ds = m_dataSet;
    // Accepted only when the row existed and the dataset shrank by exactly one; otherwise a full
    // reset.
    if (!ds || row < 0 || row >= m_rowCount || ds->recordCount() != m_rowCount - 1) {
        resetFromDataSet();
        return;
    }
    m_changing = true;
    // During the removal, the removed row reads as none and later rows shift down: removing row 2,
    // view row 3 reads dataset row 2.
    m_removedAt = row;
    beginRemoveRows({}, row, row);
    m_removedAt = -1;
    --m_rowCount;
    m_changing = false;
    endRemoveRows();
}

void DataSetTableModel::rowChanged(int row)
{
    if (row < 0 || row >= m_rowCount || m_columns.count() == 0)
        return;
    // The whole row is repainted, because which columns changed is not known.
    emit dataChanged(index(row, 0), index(row, m_columns.count() - 1));
}

bool DataSetTableModel::isCell(const QModelIndex &index) const
{
    // Rejects indexes of other models, child indexes, and positions past the current counts.
    return index.isValid() && index.model() == this && !index.parent().isValid() && index.row() < m_rowCount
        && index.column() < m_columns.count();
}

int DataSetTableModel::datasetRow(int row) const
{
    if (m_insertedAt >= 0 && row >= m_insertedAt)
        return row + 1;
    if (m_removedAt >= 0 && row >= m_removedAt)
        return row == m_removedAt ? -1 : row - 1;
    return row;
}

int DataSetTableModel::recordOf(const QModelIndex &index) const
{
    return isCell(index) ? datasetRow(index.row()) : -1;
}

QModelIndex DataSetTableModel::indexOfRecord(int record, int column) const
{
    if (record < 0 || record >= m_rowCount || m_columns.count() == 0)
        return {};
    // Example: column 9 with 4 columns maps to column 3, so a caller's column never falls outside
    // the table.
    return index(record, qBound(0, column, m_columns.count() - 1));
}

int DataSetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.count();
}

QVariant DataSetTableModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index))
        return {};
    const db::DataSet *ds = m_dataSet;
    const int fi = m_columns.fieldIndex(index.column());
    const int row = datasetRow(index.row());
    // The field name is answered even without a dataset, because it comes from the column list
    // alone.
    if (role == FieldNameRole)
        return m_columns.at(index.column()).field;
    // A missing dataset or field, or the removed row during a removal, gives an empty cell.
    if (!ds || fi < 0 || fi >= ds->fieldCount() || row < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QString &name = m_columns.at(index.column()).field;
        // A lookup column shows the list's text for the stored value instead of the value's own
        // text.
        if (hasLookup(name))
            return lookupText(name, ds->valueAt(row, fi));
        return ds->displayText(row, fi);
    }
    case Qt::EditRole:
        return ds->valueAt(row, fi);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(
            (ds->field(fi).isNumeric() && !hasLookup(m_columns.at(index.column()).field) ? Qt::AlignRight
                                                                                         : Qt::AlignLeft)
            | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The vertical header numbers rows from 1.
        if (role == Qt::DisplayRole && section >= 0 && section < m_rowCount)
            return section + 1;
        return {};
    }
    if (section < 0 || section >= m_columns.count())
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

bool DataSetTableModel::canEdit(int row, int column) const
{
    const db::DataSet *ds = m_dataSet;
    // The model's read-only flag, a missing source, and a read-only or closed dataset each forbid
    // editing.
    if (m_readOnly || !m_source || !ds || ds->isReadOnly() || !ds->isOpen())
        return false;
    if (m_columns.fieldIndex(column) < 0 || m_columns.at(column).readOnly)
        return false;
    if (ds->isEditing())
        return row == ds->recNo() || m_source->autoEdit();
    return m_source->autoEdit();
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex &index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // Not editable while the structure is changing, when rows and records may not match.
    if (!m_changing && canEdit(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || m_changing || !isCell(index) || !canEdit(index.row(), index.column()))
        return false;
    db::DataSet *ds = m_dataSet;
    const int fi = m_columns.fieldIndex(index.column());
    const int row = index.row();
    const db::Field &field = ds->field(fi);
    QVariant v = value;
    if (field.isNumeric() && v.typeId() == QMetaType::QString) {
        // Numeric fields take typed text through valueFromText; text it cannot read rejects the
        // edit and leaves the field unchanged.
        v = valueFromText(v.toString(), field);
        if (!v.isValid())
            return false;
    }
    // Closing an editor without a change must not start an edit.
    if (editText(ds->valueAt(row, fi)) == editText(v) && ds->valueAt(row, fi).isNull() == v.isNull())
        return true;
    // For a non-numeric field an empty text and a null both count as blank, so clearing an already
    // blank cell starts no edit.
    if (!field.isNumeric() && editText(ds->valueAt(row, fi)).isEmpty() && editText(v).isEmpty())
        return true;
    // Moves to the row and starts an edit first; if either step fails, nothing is written.
    if (!startEdit(index))
        return false;
    try {
        ds->setValue(fi, v);
    } catch (const std::exception &e) {
        DataSource::reportError(e);
        // A value the dataset rejects is reported and the call returns false.
        return false;
    }
    return true;
}

bool DataSetTableModel::startEdit(const QModelIndex &index)
{
    if (m_changing || !isCell(index) || !canEdit(index.row(), index.column()))
        return false;
    db::DataSet *ds = m_dataSet;
    try {
        if (ds->recNo() != index.row()) {
            ds->moveTo(index.row());
            // If the cursor did not land on the row, no edit is started there.
            if (ds->recNo() != index.row())
                return false;
        }
    } catch (const std::exception &e) {
        DataSource::reportError(e);
        return false;
    }
    // The data source decides whether the edit may begin.
    return m_source->edit();
}

DataSetTableModel::Lookup *DataSetTableModel::lookupFor(const QString &field) const
{
    // Keys are stored upper-case, so lookups match field names in any case.
    const auto it = m_lookups.find(field.toUpper());
    return it == m_lookups.end() ? nullptr : it->second.get();
}

void DataSetTableModel::setLookup(const QString &field, db::DataSet *list, const QString &keyField,
                                  const QString &displayField)
{
    const QString name = field.toUpper();
    if (Lookup *old = lookupFor(name))
        for (const auto &c : std::as_const(old->connections))
            disconnect(c);
    // Erasing frees the old Lookup, whose connections were cut just above.
    m_lookups.erase(name);
    // A null list only removes the lookup, and the column goes back to showing the value's own
    // text.
    if (list) {
        auto lookup = std::make_unique<Lookup>();
        lookup->list = list;
        lookup->keyField = keyField;
        lookup->displayField = displayField;
        Lookup *l = lookup.get();
        // Captures the Lookup by raw pointer; it lives in m_lookups until it is replaced or the
        // model is destroyed, and both paths cut these connections first.
        auto changed = [this, l, name] {
            l->dirty = true;
            // The column is looked up at the time the list changes, because the columns may have
            // been reset since.
            const int column = columnOf(name);
            if (column >= 0 && m_rowCount > 0)
                emit dataChanged(index(0, column), index(m_rowCount - 1, column), {Qt::DisplayRole});
        };
        using db::DataSet;
        l->connections << connect(list, &DataSet::reset, this, changed);
        l->connections << connect(list, &DataSet::rowInserted, this, changed);
        l->connections << connect(list, &DataSet::rowRemoved, this, changed);
        l->connections << connect(list, &DataSet::rowChanged, this, changed);
        m_lookups[name] = std::move(lookup);
    }
    const int column = columnOf(name);
    // Repaints the column right away, so the new lookup, or its removal, shows without waiting for
    // a change in the list.
    if (column >= 0 && m_rowCount > 0)
        emit dataChanged(index(0, column), index(m_rowCount - 1, column), {Qt::DisplayRole});
}

bool DataSetTableModel::hasLookup(const QString &field) const
{
    return lookupFor(field) != nullptr;
}

QString DataSetTableModel::lookupText(const QString &field, const QVariant &value) const
{
    Lookup *l = lookupFor(field);
    // With no lookup, or a list that is gone, the cell shows the value's own edit text.
    if (!l || !l->list)
        return editText(value);
    if (l->dirty) {
        l->texts.clear();
        const db::DataSet *list = l->list;
        const int k = list->isOpen() ? list->fieldIndex(l->keyField) : -1;
        const int d = list->isOpen() ? list->fieldIndex(l->displayField) : -1;
        // A closed list, or a missing key or display field, leaves the cache empty, so every value
        // shows as its own key text.
        if (k >= 0 && d >= 0)
            for (int r = list->recordCount() - 1; r >= 0; --r) // the first row wins
                l->texts.insert(editText(list->valueAt(r, k)), list->displayText(r, d));
        l->dirty = false;
    }
    const QString key = editText(value);
    const auto it = l->texts.constFind(key);
    // An unknown key shows as its key text rather than blank.
    return it != l->texts.constEnd() ? *it : key;
}

} // namespace sd::widgets
