/*
 * Builds the list of columns a grid shows and pairs each column with its dataset field index. The
 * columns come from the given columns, or from every visible field of the dataset when none are
 * given. resolve clears and rebuilds m_cols from scratch, so it must be called again whenever the
 * dataset's fields may have changed. fieldIndex, indexOf and columns only read the last resolved
 * list.
 */
#include "Columns.h"
#include "db/Gbk.h"

namespace sd::widgets {

namespace {

// An explicit display width wins. Numeric fields get 12. A sized field's size is clamped to 4..40,
// so size 60 gives 40 and size 2 gives 4. Anything else gets 12.
int defaultWidth(const db::Field &f)
{
    if (f.displayWidth > 0)
        return f.displayWidth;
    if (f.isNumeric())
        return 12;
    if (f.size > 0)
        return qBound(4, f.size, 40);
    return 12;
}

} // namespace

void ColumnSet::resolve(const db::DataSet *dataSet)
{
    m_cols.clear();
    const bool open = dataSet && dataSet->isOpen();
    if (m_given.isEmpty()) {
        if (!open)
            return;
        for (int i = 0; i < dataSet->fieldCount(); ++i) {
            const db::Field &f = dataSet->field(i);
            if (!f.visible)
                continue;
            Resolved r;
            r.column.field = f.name;
            r.column.caption = f.label();
            // The width is never narrower than the caption in GBK bytes. For example, a size-6
            // field with a five-character Chinese caption (10 bytes) gets width 10.
            r.column.width = qMax(defaultWidth(f), db::gbk::byteLength(r.column.caption));
            // A calculated field is never editable through the grid.
            r.column.readOnly = f.readOnly || f.calculated;
            r.fieldIndex = i;
            m_cols.append(r);
        }
        return;
    }
    // Given columns keep their order even when their field is missing; such columns get fieldIndex
    // -1, as do all columns while the dataset is closed.
    for (const Column &c : std::as_const(m_given)) {
        Resolved r;
        r.column = c;
        r.fieldIndex = open ? dataSet->fieldIndex(c.field) : -1;
        if (r.fieldIndex >= 0) {
            const db::Field &f = dataSet->field(r.fieldIndex);
            if (r.column.caption.isEmpty())
                r.column.caption = f.label();
            if (r.column.width <= 0)
                r.column.width = qMax(defaultWidth(f), db::gbk::byteLength(r.column.caption));
            // The dataset can only make a given column stricter, never editable again.
            r.column.readOnly = c.readOnly || f.readOnly || f.calculated;
        } else {
            if (r.column.caption.isEmpty())
                r.column.caption = c.field;
            if (r.column.width <= 0)
                r.column.width = qMax(10, db::gbk::byteLength(r.column.caption));
        }
        m_cols.append(r);
    }
}

int ColumnSet::fieldIndex(int column) const
{
    return column >= 0 && column < m_cols.size() ? m_cols.at(column).fieldIndex : -1;
}

int ColumnSet::indexOf(const QString &field) const
{
    for (int i = 0; i < m_cols.size(); ++i)
        if (m_cols.at(i).column.field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QList<Column> ColumnSet::columns() const
{
    QList<Column> out;
    for (const Resolved &r : m_cols)
        out.append(r.column);
    return out;
}

} // namespace sd::widgets
