#pragma once
#include "widgets/Columns.h"
#include "widgets/DataSetModel.h"
#include "widgets/DataSource.h"
#include <QAbstractTableModel>
#include <QPointer>
#include <map>
#include <memory>

namespace sd::widgets {

// A table over the rows of a data source's dataset: one row per dataset row, one column per
// chosen field (or per visible field when none are chosen).
//
// Cells show the field's display text (its display format applied) or, for a column with a
// lookup, the text the lookup list gives for the value. Edits go through the data source:
// a cell is editable while its row is being edited, or, with autoEdit on, whenever the dataset
// is browsing; setData() then starts the edit.
class DataSetTableModel : public QAbstractTableModel, public DataSetModel {
    Q_OBJECT
public:
    explicit DataSetTableModel(DataSource *source = nullptr, QObject *parent = nullptr);
    ~DataSetTableModel() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const override { return m_source; }
    db::DataSet *dataSet() const;

    // The columns to show; an empty list shows every visible field.
    void setColumns(const QList<Column> &columns);
    void addColumn(const QString &field, const QString &caption = {}, int width = 0);
    // The columns as shown, captions and widths filled in.
    QList<Column> columns() const { return m_columns.columns(); }
    // Re-reads captions, widths and visibility after the fields were changed.
    void refreshColumns();
    int fieldIndex(int column) const { return m_columns.fieldIndex(column); }
    QString fieldName(int column) const override;
    int columnOf(const QString &field) const override { return m_columns.indexOf(field); }

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // The column of `field` shows the `displayField` of the row of `list` whose `keyField`
    // holds the cell's value; values the list does not hold are shown as they are.
    void setLookup(const QString &field, db::DataSet *list, const QString &keyField,
                   const QString &displayField);
    bool hasLookup(const QString &field) const;
    QString lookupText(const QString &field, const QVariant &value) const;

    // Makes the row of an editable cell the current one and starts its edit, as the first
    // keystroke in a cell editor does. False when the cell cannot be edited now.
    bool startEdit(const QModelIndex &index);

    int recordOf(const QModelIndex &index) const override;
    QModelIndex indexOfRecord(int record, int column = 0) const override;
    bool isChangingStructure() const override { return m_changing; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The set of columns, their captions or widths changed (after an open or setColumns).
    void columnsChanged();

private:
    struct Lookup;
    void attach();
    void resetFromDataSet();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    bool canEdit(int row, int column) const;
    bool isCell(const QModelIndex &index) const;
    int datasetRow(int row) const;
    Lookup *lookupFor(const QString &field) const;

    QPointer<DataSource> m_source;
    QPointer<db::DataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    ColumnSet m_columns;
    std::map<QString, std::unique_ptr<Lookup>> m_lookups; // by upper-case field name
    int m_rowCount = 0;
    bool m_readOnly = false;
    bool m_changing = false;
    int m_insertedAt = -1, m_removedAt = -1;
};

} // namespace sd::widgets
