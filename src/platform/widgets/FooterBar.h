#pragma once
#include <QHash>
#include <QPointer>
#include <QAbstractItemModel>
#include <QMargins>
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


// A view (grid or tree list) with a footer line under its viewport. The view creates the bar
// in its constructor with setFooterBar(); the rest is the same for every view.
template <typename View> class WithFooter : public View {
public:
    using View::View;

    void setFooterVisible(bool visible)
    {
        m_footer->setVisible(visible);
        if (!visible) {
            const QMargins m = this->viewportMargins();
            this->setViewportMargins(m.left(), m.top(), m.right(), 0);
        }
        updateGeometries();
    }
    bool isFooterVisible() const { return m_footer && !m_footer->isHidden(); }
    FooterBar *footer() const { return m_footer; }
    void setFooterText(const QString &field, const QString &text) { m_footer->setText(field, text); }
    QString footerText(const QString &field) const { return m_footer->text(field); }
    void setFooterSum(const QString &field, const QString &format = {}) { m_footer->setSum(field, format); }
    double footerSum(const QString &field) const { return m_footer->sum(field); }
    void clearFooter() { m_footer->clear(); }

protected:
    void setFooterBar(FooterBar *bar, QAbstractItemModel *model, DataSetModel *columns)
    {
        m_footer = bar;
        m_footer->setModel(model, columns);
        m_footer->hide();
    }

    void updateGeometries() override
    {
        View::updateGeometries();
        if (!m_footer || m_footer->isHidden())
            return;
        const int h = m_footer->sizeHint().height();
        const QMargins m = this->viewportMargins();
        if (m.bottom() != h)
            this->setViewportMargins(m.left(), m.top(), m.right(), h);
        const QRect area = this->viewport()->geometry();
        m_footer->setGeometry(area.left(), area.bottom() + 1, area.width(), h);
        m_footer->raise();
    }

    FooterBar *m_footer = nullptr;
};

} // namespace sd::widgets
