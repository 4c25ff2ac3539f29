/*
 * Links widgets to a dataset: a DataSource relays its dataset's signals, decides whether widgets
 * may modify it, and starts edits. dataChanged(-1) stands for a change that may touch every field,
 * and watchBoundField() refreshes an editor on that or on its own field's index. Errors and
 * notices go to handlers kept in function-local statics, shared by every DataSource; with no
 * handler set they go to qWarning.
 */
#include "DataSource.h"
#include <QDebug>

namespace sd::widgets {

namespace {
DataSource::ErrorHandler &errorHandler()
{
    static DataSource::ErrorHandler handler;
    return handler;
}
} // namespace

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::DataSource(db::DataSet *dataSet, QObject *parent) : QObject(parent)
{
    setDataSet(dataSet);
}

void DataSource::setDataSet(db::DataSet *dataSet)
{
    // Setting the same dataset again emits nothing.
    if (m_dataSet == dataSet)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        using db::DataSet;
        m_connections << connect(dataSet, &DataSet::stateChanged, this, &DataSource::stateChanged);
        m_connections << connect(dataSet, &DataSet::dataChanged, this, &DataSource::dataChanged);
        // Moving to another row changes every bound value, so a whole-dataset dataChanged goes out
        // before currentChanged.
        m_connections << connect(dataSet, &DataSet::currentChanged, this, [this](int row) {
            emit dataChanged(-1);
            emit currentChanged(row);
        });
        m_connections << connect(dataSet, &DataSet::reset, this, [this] { emit dataChanged(-1); });
        m_connections << connect(dataSet, &DataSet::aboutToPost, this, &DataSource::aboutToPost);
        // When the dataset is destroyed its connections are already gone, so the list is emptied
        // and listeners are told, as on a dataset change, to drop their bindings.
        m_connections << connect(dataSet, &QObject::destroyed, this, [this] {
            m_connections.clear();
            emit dataSetChanged();
            emit stateChanged();
            emit dataChanged(-1);
        });
    }
    // Emitted even when the new dataset is null, so bound widgets clear themselves.
    emit dataSetChanged();
    emit stateChanged();
    emit dataChanged(-1);
}

void DataSource::setAutoEdit(bool on)
{
    if (m_autoEdit == on)
        return;
    m_autoEdit = on;
    emit autoEditChanged(on);
}

db::DataSetState DataSource::state() const
{
    return m_dataSet ? m_dataSet->state() : db::DataSetState::Inactive;
}

bool DataSource::isEditing() const
{
    return m_dataSet && m_dataSet->isEditing();
}

bool DataSource::canModify() const
{
    if (!m_dataSet || m_dataSet->isReadOnly())
        return false;
    if (m_dataSet->isEditing())
        return true;
    return m_autoEdit && m_dataSet->state() == db::DataSetState::Browse;
}

bool DataSource::edit()
{
    if (!m_dataSet)
        return false;
    if (m_dataSet->isEditing())
        return true;
    if (!canModify())
        return false;
    try {
        // An empty dataset has no row to edit, so a new row is appended instead.
        if (m_dataSet->isEmpty())
            m_dataSet->append();
        else
            m_dataSet->edit();
    } catch (const std::exception &e) {
        reportError(e);
        return false;
    }
    return m_dataSet && m_dataSet->isEditing();
}

namespace {
DataSource::NoticeHandler &noticeHandler()
{
    static DataSource::NoticeHandler handler;
    return handler;
}
} // namespace

void DataSource::setNoticeHandler(NoticeHandler handler)
{
    noticeHandler() = std::move(handler);
}

void DataSource::notice(const QString &text)
{
    if (noticeHandler())
        noticeHandler()(text);
    else
        qWarning().noquote() << text;
}

void DataSource::setErrorHandler(ErrorHandler handler)
{
    errorHandler() = std::move(handler);
}

void DataSource::reportError(const std::exception &error)
{
    // db::Abort is a silent cancel and never reaches a handler.
    if (dynamic_cast<const db::Abort *>(&error))
        return;
    QString message, className;
    if (const auto *db = dynamic_cast<const db::DbError *>(&error)) {
        message = db->message();
        className = db->className();
    } else {
        // Other exceptions give what() decoded in the local 8-bit encoding, with the class name
        // "Exception".
        message = QString::fromLocal8Bit(error.what());
        className = QStringLiteral("Exception");
    }
    if (errorHandler())
        errorHandler()(message, className);
    else
        qWarning().noquote() << message << className;
}

int boundFieldIndex(const DataSource *source, const QString &field)
{
    const db::DataSet *ds = source ? source->dataSet() : nullptr;
    return ds && ds->isOpen() ? ds->fieldIndex(field) : -1;
}

void watchBoundField(QObject *editor, DataSource *source, const std::function<int()> &fieldIndex,
                     const std::function<void()> &refresh)
{
    if (!source)
        return;
    // The editor is the connection context, so these connections end when it is destroyed.
    // fieldIndex is called on each change, so the editor follows its field across a reopen.
    QObject::connect(source, &DataSource::dataChanged, editor, [fieldIndex, refresh](int fi) {
        if (fi < 0 || fi == fieldIndex())
            refresh();
    });
    QObject::connect(source, &DataSource::dataSetChanged, editor, refresh);
    QObject::connect(source, &QObject::destroyed, editor, refresh);
}

} // namespace sd::widgets
