#pragma once
#include <QModelIndex>
#include <QString>

class QAbstractItemView;

namespace sd::widgets {

class DataSource;

// Roles the dataset models answer besides Qt's own.
enum ModelRole {
    FieldNameRole = Qt::UserRole + 1, // cells and horizontal header: the field's name
    WidthRole,                        // horizontal header: the column's width in characters
};

// What grids, tree lists and footers need from a model over a dataset, whatever its shape.
class DataSetModel {
public:
    virtual ~DataSetModel() = default;
    virtual DataSource *dataSource() const = 0;
    // The dataset row an index shows, -1 for none.
    virtual int recordOf(const QModelIndex &index) const = 0;
    // The index showing a dataset row in the given column, invalid for none.
    virtual QModelIndex indexOfRecord(int record, int column = 0) const = 0;
    virtual QString fieldName(int column) const = 0;
    virtual int columnOf(const QString &field) const = 0;
    // True between the begin and end of an insertion, removal, reset or re-ordering, while
    // indexes and dataset rows do not correspond.
    virtual bool isChangingStructure() const = 0;

    // Keeps the view's current index and the dataset's current row on the same record, in both
    // directions. The view must already show this model.
    void bindView(QAbstractItemView *view);
};

} // namespace sd::widgets
