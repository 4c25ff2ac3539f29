#pragma once
#include <QHash>
#include <QPointer>
#include <QWidget>

class QAbstractItemModel;
class QHeaderView;

namespace sd::widgets {

class DataSetModel;

// The footer line under a grid or tree list. Each cell sits under its column (following
// resizes, moves and horizontal scrolling) and shows either a text the window set or the sum
// of the column's field over all rows of the dataset, kept up to date as rows change.
// Cells are named by field, so they survive column changes and re-opens.
class FooterBar : public QWidget {
    Q_OBJECT
public:
    FooterBar(QHeaderView *header, QWidget *parent);

    void setModel(QAbstractItemModel *model, DataSetModel *columns);

    void setText(const QString &field, const QString &text);
    // The text the cell of `field` shows: the text set, or the formatted sum.
    QString text(const QString &field) const;
    // The cell of `field` shows the sum of the field over all rows, in `format` ("#,##0.00";
    // empty: the field's display format).
    void setSum(const QString &field, const QString &format = {});
    double sum(const QString &field) const;
    void clear();

    // Where the cell under a model column is, in this widget's coordinates.
    QRect cellRect(int column) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Entry {
        QString text;
        bool sum = false;
        QString format;
    };
    void invalidate();
    const Entry *entry(const QString &field) const;

    QHeaderView *m_header;
    QPointer<QAbstractItemModel> m_model;
    DataSetModel *m_columns = nullptr;
    QHash<QString, Entry> m_entries; // by upper-case field name
    mutable QHash<QString, double> m_sums;
    mutable bool m_dirty = true;
};

} // namespace sd::widgets
