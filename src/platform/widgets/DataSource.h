#pragma once
#include "db/DataSet.h"
#include <QObject>
#include <QPointer>
#include <functional>

namespace sd::widgets {

// The link between one dataset and the controls that show it. Controls listen here rather
// than to the dataset, so a window can swap the dataset or switch automatic editing in one
// place.
//
// With autoEdit on (the default), a control that the operator types into puts the dataset
// into edit state. Maintenance windows switch it off: then controls accept input only while
// the dataset is already in edit or insert state (after "新增" or "修改").
class DataSource : public QObject {
    Q_OBJECT
public:
    // Shows an error that a control caught (the application installs its message box).
    using ErrorHandler = std::function<void(const QString &message, const QString &className)>;

    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(db::DataSet *dataSet, QObject *parent = nullptr);

    void setDataSet(db::DataSet *dataSet);
    db::DataSet *dataSet() const { return m_dataSet; }

    void setAutoEdit(bool on);
    bool autoEdit() const { return m_autoEdit; }

    db::DataSetState state() const;
    bool isOpen() const { return state() != db::DataSetState::Inactive; }
    bool isEditing() const;
    // Whether a control may change the current row now: the dataset is editing, or it is open,
    // writable and browsing with autoEdit on.
    bool canModify() const;
    // Makes sure the current row is being edited: true when it already is; otherwise, with
    // autoEdit on, starts an edit (an empty dataset gets a new row). Errors are reported
    // through the error handler. Returns whether the dataset is now editing.
    bool edit();

    static void setErrorHandler(ErrorHandler handler);
    // Shows a notice a control gives the operator (text over a field's size, ...); the
    // application installs its message box.
    using NoticeHandler = std::function<void(const QString &text)>;
    static void setNoticeHandler(NoticeHandler handler);
    static void notice(const QString &text);
    // Shows an error caught by a control; an Abort stays silent.
    static void reportError(const std::exception &error);

signals:
    void dataSetChanged();
    void autoEditChanged(bool on);
    void stateChanged();
    // A value of the current row changed; -1 when the whole row may differ (the cursor moved,
    // the dataset was opened, closed or re-read, an edit was cancelled).
    void dataChanged(int fieldIndex);
    void currentChanged(int row);
    void aboutToPost();

private:
    QPointer<db::DataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    bool m_autoEdit = true;
};

// For editors of one field. The field's position in the source's open dataset, -1 when none.
int boundFieldIndex(const DataSource *source, const QString &field);
// Connects an editor to its data source: refresh when its field or the whole row changes, when
// the dataset is replaced and when the source goes away. The connections end with the editor.
void watchBoundField(QObject *editor, DataSource *source, const std::function<int()> &fieldIndex,
                     const std::function<void()> &refresh);

} // namespace sd::widgets
