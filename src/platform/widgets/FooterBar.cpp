/*
 * Draws a strip beneath an item view whose cells follow the header's sections and show, per field,
 * either a set text or a column sum. Entries are kept by upper-cased field name. Sums are read
 * from the dataset behind the DataSetModel and cached until a model signal, a new model, setSum or
 * clear marks the cache dirty. Painting walks the header in visual order, asks text() for each
 * column's field and right-aligns numeric fields.
 */
#include "FooterBar.h"
#include "DataSetModel.h"
#include "DataSource.h"
#include "format/NumberFormat.h"
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace sd::widgets {

FooterBar::FooterBar(QHeaderView *header, QWidget *parent) : QWidget(parent), m_header(header)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // Any change to section sizes, order, count or geometry, or a horizontal scroll, moves the
    // cells, so each one triggers a repaint.
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(parent))
        connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void FooterBar::setModel(QAbstractItemModel *model, DataSetModel *columns)
{
    // Only the previous model's connections to this bar are dropped; the header connections stay.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_columns = columns;
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &FooterBar::invalidate);
        connect(model, &QAbstractItemModel::rowsInserted, this, &FooterBar::invalidate);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &FooterBar::invalidate);
        connect(model, &QAbstractItemModel::dataChanged, this, &FooterBar::invalidate);
        connect(model, &QAbstractItemModel::layoutChanged, this, &FooterBar::invalidate);
        // When the model goes away the column map is dropped with it, so painting and sums stop
        // reading through it.
        connect(model, &QObject::destroyed, this, [this] { m_columns = nullptr; });
    }
    invalidate();
}

void FooterBar::invalidate()
{
    m_dirty = true;
    update();
}

const FooterBar::Entry *FooterBar::entry(const QString &field) const
{
    // The name is upper-cased the same way entries are stored, so "qty" and "QTY" name the same
    // cell.
    const auto it = m_entries.constFind(field.toUpper());
    return it == m_entries.constEnd() ? nullptr : &*it;
}

void FooterBar::setText(const QString &field, const QString &text)
{
    Entry &e = m_entries[field.toUpper()];
    e.text = text;
    // A text replaces any sum set for the same field; only a repaint is needed because no cached
    // sum changes.
    e.sum = false;
    update();
}

void FooterBar::setSum(const QString &field, const QString &format)
{
    Entry &e = m_entries[field.toUpper()];
    e.sum = true;
    e.format = format;
    invalidate();
}

void FooterBar::clear()
{
    m_entries.clear();
    invalidate();
}

double FooterBar::sum(const QString &field) const
{
    const QString name = field.toUpper();
    // The dirty flag empties the whole cache on the next read, so a burst of model signals costs
    // one recomputation per field.
    if (m_dirty) {
        m_sums.clear();
        m_dirty = false;
    }
    const auto cached = m_sums.constFind(name);
    if (cached != m_sums.constEnd())
        return *cached;
    double total = 0;
    const DataSource *source = m_columns ? m_columns->dataSource() : nullptr;
    const db::DataSet *ds = source ? source->dataSet() : nullptr;
    // A closed dataset, an unknown field or a missing source gives 0, which is cached like any
    // other total.
    const int fi = ds && ds->isOpen() ? ds->fieldIndex(field) : -1;
    if (fi >= 0)
        for (int r = 0; r < ds->recordCount(); ++r)
            total += ds->valueAt(r, fi).toDouble();
    m_sums.insert(name, total);
    return total;
}

QString FooterBar::text(const QString &field) const
{
    const Entry *e = entry(field);
    if (!e)
        return {};
    if (!e->sum)
        return e->text;
    QString format = e->format;
    // With no pattern given, the field's display format at the moment of drawing is used.
    if (format.isEmpty()) {
        const DataSource *source = m_columns ? m_columns->dataSource() : nullptr;
        const db::DataSet *ds = source ? source->dataSet() : nullptr;
        const int fi = ds ? ds->fieldIndex(field) : -1;
        if (fi >= 0)
            format = ds->field(fi).displayFormat;
    }
    return format::formatNumber(sum(field), format);
}

QRect FooterBar::cellRect(int column) const
{
    // Hidden or out-of-range columns give an empty rect, which paintEvent skips.
    if (column < 0 || column >= m_header->count() || m_header->isSectionHidden(column))
        return {};
    return QRect(m_header->sectionViewportPosition(column), 0, m_header->sectionSize(column), height());
}

QSize FooterBar::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 8);
}

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor line = palette().color(QPalette::Mid);
    p.setPen(line);
    p.drawLine(0, 0, width(), 0);
    if (!m_columns)
        return;
    const DataSource *source = m_columns->dataSource();
    const db::DataSet *ds = source ? source->dataSet() : nullptr;
    // Visual positions are mapped to logical columns, so moved sections paint where they are
    // shown.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        const QRect cell = cellRect(column);
        // Cells scrolled wholly outside the widget are skipped.
        if (!cell.isValid() || cell.right() < 0 || cell.left() > width())
            continue;
        p.setPen(line);
        p.drawLine(cell.right(), 0, cell.right(), height());
        const QString field = m_columns->fieldName(column);
        const QString shown = text(field);
        if (shown.isEmpty())
            continue;
        const int fi = ds ? ds->fieldIndex(field) : -1;
        const bool numeric = fi >= 0 && ds->field(fi).isNumeric();
        p.setPen(palette().color(QPalette::ButtonText));
        // Clipping to the cell, minus its right border line, keeps long text out of the next
        // column.
        p.setClipRect(cell.adjusted(0, 0, -1, 0));
        p.drawText(cell.adjusted(4, 1, -4, 0), Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
                   shown);
        p.setClipping(false);
    }
}

} // namespace sd::widgets
