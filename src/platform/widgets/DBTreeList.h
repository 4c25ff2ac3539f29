#pragma once
#include "widgets/DataSetTreeModel.h"
#include "widgets/FooterBar.h"
#include <QHash>
#include <QSet>
#include <QTreeView>

namespace sd::widgets {


// A read-only tree list over a data source (key field, parent field, root value; see
// DataSetTreeModel), with the chosen columns, the current node following the dataset's cursor
// and the other way round, and a footer line whose cells can sum a field over all rows.
// Nodes keep their expanded state when the tree is rebuilt; new nodes come expanded unless
// setExpandNewNodes(false).
class DBTreeList : public WithFooter<QTreeView> {
    Q_OBJECT
public:
    explicit DBTreeList(QWidget *parent = nullptr);
    explicit DBTreeList(DataSource *source, QWidget *parent = nullptr);
    ~DBTreeList() override;

    void setDataSource(DataSource *source) { m_model->setDataSource(source); }
    DataSource *dataSource() const { return m_model->dataSource(); }
    DataSetTreeModel *treeModel() const { return m_model; }

    void setKeyField(const QString &field) { m_model->setKeyField(field); }
    void setParentField(const QString &field) { m_model->setParentField(field); }
    void setRootValue(const QVariant &value) { m_model->setRootValue(value); }
    void setColumns(const QList<Column> &columns) { m_model->setColumns(columns); }
    void addColumn(const QString &field, const QString &caption = {}, int width = 0)
    {
        m_model->addColumn(field, caption, width);
    }
    void setSortField(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    void setExpandNewNodes(bool on) { m_expandNew = on; }

    // Scrolls vertically only: a click on a node never moves the tree sideways, so the codes
    // at the left stay in view.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

private:
    void rememberExpanded();
    void restoreExpanded();
    void applyWidths();

    DataSetTreeModel *m_model;
    QSet<QString> m_known, m_expanded; // node keys seen, and those expanded
    QHash<QString, int> m_userWidths;
    bool m_expandNew = true;
    bool m_applyingWidths = false;
};

} // namespace sd::widgets
