#pragma once
#include "widgets/Columns.h"
#include "widgets/DataSetModel.h"
#include "widgets/DataSource.h"
#include <QAbstractItemModel>
#include <QPointer>
#include <vector>

namespace sd::widgets {

// A tree over the rows of a data source's dataset: each row is a node, placed under the row
// whose key field equals its parent field.
//
// A row goes to the top level when its parent field holds the root value, names no row
// (an orphan), names the row itself, or would close a cycle (A under B under A: the first row
// of the cycle met in dataset order goes to the top). So a tree whose key and parent fields are
// the same shows a flat list. When several rows share a key, children go under the first.
// Siblings keep dataset order unless a sort field is set. The tree is read-only.
class DataSetTreeModel : public QAbstractItemModel, public DataSetModel {
    Q_OBJECT
public:
    explicit DataSetTreeModel(DataSource *source = nullptr, QObject *parent = nullptr);
    ~DataSetTreeModel() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const override { return m_source; }
    db::DataSet *dataSet() const;

    void setKeyField(const QString &field);
    QString keyField() const { return m_keyField; }
    void setParentField(const QString &field);
    QString parentField() const { return m_parentField; }
    // The parent value of top-level rows; a NULL root also takes rows with an empty parent.
    void setRootValue(const QVariant &value);
    QVariant rootValue() const { return m_rootValue; }

    void setColumns(const QList<Column> &columns);
    void addColumn(const QString &field, const QString &caption = {}, int width = 0);
    QList<Column> columns() const { return m_columns.columns(); }
    void refreshColumns();
    int fieldIndex(int column) const { return m_columns.fieldIndex(column); }
    QString fieldName(int column) const override;
    int columnOf(const QString &field) const override { return m_columns.indexOf(field); }

    // Siblings ordered by a field (text compares in Chinese collation); empty for dataset order.
    void setSortField(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    QString sortField() const { return m_sortField; }
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int recordOf(const QModelIndex &index) const override;
    QModelIndex indexOfRecord(int record, int column = 0) const override;
    bool isChangingStructure() const override { return m_changing; }
    // The key of a row as text, as the tree compares keys.
    QString keyOf(int record) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void columnsChanged();

private:
    struct Node {
        int record = -1;
        Node *parent = nullptr;
        std::vector<Node *> children;
        int position = 0; // among its siblings
        QString key, parentKey, sortText;
    };

    void attach();
    void rebuild();
    void build();
    void sortChildren();
    void rowChanged(int row);
    QString valueText(int record, int fieldIndex) const;
    Node *nodeOf(const QModelIndex &index) const;
    const std::vector<Node *> &childrenOf(const Node *node) const;

    QPointer<DataSource> m_source;
    QPointer<db::DataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    ColumnSet m_columns;
    QString m_keyField, m_parentField, m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QVariant m_rootValue;
    std::vector<Node> m_nodes; // one per dataset row, in dataset order
    std::vector<Node *> m_top;
    bool m_changing = false;
};

} // namespace sd::widgets
