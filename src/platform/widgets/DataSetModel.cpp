/*
 * Binds an item view to a DataSetModel so that the view's current index and the dataset's current
 * row stay on one record. CursorLink listens to the selection model's currentChanged and moves the
 * dataset. It also listens to the model's structure signals and to the data source's
 * currentChanged, and moves the view. m_syncing stops each direction from echoing back into the
 * other. Moves are skipped while the model is changing structure, because indexes and rows do not
 * match then.
 */
#include "DataSetModel.h"
#include "DataSource.h"
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>

namespace sd::widgets {

namespace {

// Follows a view's current index into the dataset's cursor and back. Lives as long as the
// selection model it watches.
class CursorLink : public QObject {
public:
    // Parented to the selection model, so a view that gets a new selection model drops this link
    // along with the old one.
    CursorLink(QAbstractItemView *view, DataSetModel *mapper)
        : QObject(view->selectionModel()), m_view(view), m_model(view->model()), m_mapper(mapper)
    {
        QItemSelectionModel *sel = view->selectionModel();
        connect(sel, &QItemSelectionModel::currentChanged, this, &CursorLink::viewMoved);
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
            watchSource();
            followDataSet();
        });
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &CursorLink::followDataSet);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &CursorLink::followDataSet);
        connect(m_model, &QAbstractItemModel::layoutChanged, this, &CursorLink::followDataSet);
        // The mapper is held only as a plain pointer, so it is cleared when the view's model is
        // destroyed, and every handler checks it.
        connect(m_model, &QObject::destroyed, this, [this] { m_mapper = nullptr; });
        watchSource();
        followDataSet();
    }

private:
    // The model may be switched to another data source; it resets when that happens.
    void watchSource()
    {
        DataSource *source = m_mapper ? m_mapper->dataSource() : nullptr;
        // Reconnects only when the source really changed, so a reset with the same source keeps
        // its single connection.
        if (source == m_source)
            return;
        disconnect(m_sourceConnection);
        m_source = source;
        if (source)
            m_sourceConnection = connect(source, &DataSource::currentChanged, this, &CursorLink::followDataSet);
    }

    db::DataSet *dataSet() const
    {
        return m_mapper && m_mapper->dataSource() ? m_mapper->dataSource()->dataSet() : nullptr;
    }

    void viewMoved(const QModelIndex &current)
    {
        db::DataSet *ds = dataSet();
        if (m_syncing || !ds || !ds->isOpen() || !m_mapper || m_mapper->isChangingStructure())
            return;
        const int record = m_mapper->recordOf(current);
        // A view move onto the row the dataset already has does nothing.
        if (record < 0 || record == ds->recNo())
            return;
        m_syncing = true;
        try {
            ds->moveTo(record); // posts a pending edit, which may fail
        } catch (const std::exception &e) {
            m_syncing = false;
            DataSource::reportError(e);
            // Put the view back after the mouse or key handling that moved it has finished.
            QTimer::singleShot(0, this, &CursorLink::followDataSet);
            return;
        }
        m_syncing = false;
        // The dataset may end on a different row from the one asked for; the view is then put back
        // on the dataset's row.
        if (ds->recNo() != record)
            QTimer::singleShot(0, this, &CursorLink::followDataSet);
    }

    void followDataSet()
    {
        if (m_syncing || !m_mapper || !m_view || m_mapper->isChangingStructure())
            return;
        QItemSelectionModel *sel = m_view->selectionModel();
        db::DataSet *ds = dataSet();
        // Stops when the view now shows another model.
        if (!sel || sel->model() != m_model)
            return;
        const int record = ds && ds->isOpen() ? ds->recNo() : -1;
        const QModelIndex current = sel->currentIndex();
        // Already on the right record: the current index, and so its column, is left alone.
        if (record >= 0 && m_mapper->recordOf(current) == record)
            return;
        // Keeps the column the operator was in when moving to another row.
        const int column = current.isValid() ? current.column() : 0;
        const QModelIndex target = record >= 0 ? m_mapper->indexOfRecord(record, column) : QModelIndex();
        m_syncing = true;
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (m_view->selectionBehavior() == QAbstractItemView::SelectRows)
            flags |= QItemSelectionModel::Rows;
        // With no open dataset or no current row, the view is left with no current index.
        if (target.isValid())
            sel->setCurrentIndex(target, flags);
        else
            sel->clearCurrentIndex();
        m_syncing = false;
    }

    QPointer<QAbstractItemView> m_view;
    QPointer<QAbstractItemModel> m_model;
    DataSetModel *m_mapper;
    QPointer<DataSource> m_source;
    QMetaObject::Connection m_sourceConnection;
    bool m_syncing = false;
};

} // namespace

void DataSetModel::bindView(QAbstractItemView *view)
{
    // A view without a selection model gets no link.
    if (view && view->selectionModel())
        new CursorLink(view, this);
}

} // namespace sd::widgets
