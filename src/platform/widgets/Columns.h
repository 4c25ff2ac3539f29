#pragma once
#include "db/DataSet.h"
#include <QList>
#include <QString>

namespace sd::widgets {

// One column of a grid or tree list: the field it shows, its caption and its width in
// characters. An empty caption takes the field's display label, a zero width the field's
// display width (or a default from its size).
struct Column {
    QString field;
    QString caption;
    int width = 0;
    bool readOnly = false;
};

// The columns a model shows: the ones given, or every visible field of the dataset when none
// are given. Resolved against the dataset's fields whenever they may have changed (open).
class ColumnSet {
public:
    void setColumns(const QList<Column> &columns) { m_given = columns; }
    void add(const Column &column) { m_given.append(column); }
    const QList<Column> &given() const { return m_given; }

    void resolve(const db::DataSet *dataSet);
    int count() const { return int(m_cols.size()); }
    const Column &at(int column) const { return m_cols.at(column).column; }
    // The dataset's index of the column's field, -1 when the dataset has no such field.
    int fieldIndex(int column) const;
    int indexOf(const QString &field) const;
    QList<Column> columns() const;

private:
    struct Resolved {
        Column column;
        int fieldIndex = -1;
    };
    QList<Column> m_given;
    QList<Resolved> m_cols;
};

} // namespace sd::widgets
