#pragma once
#include "Connection.h"
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVector>
#include <functional>

namespace sd::db {

enum class DataSetState { Inactive, Browse, Edit, Insert };
// Immediate: a post or delete writes its one row at once, by key.
// Cached: posts, inserts and deletes wait in the dataset until applyUpdates() sends them.
enum class UpdateMode { Immediate, Cached };

// Thrown by an event handler (before post, before delete, ...) to stop the operation silently.
class Abort : public std::exception {
public:
    const char *what() const noexcept override { return "aborted"; }
};

struct Field {
    QString name;              // column name (upper case on engines that fold identifiers)
    int type = QMetaType::QString; // QMetaType id of the values
    int size = 0;              // text size in GBK bytes, 0 when unsized
    QString displayLabel;      // caption in grids; the name when empty
    int displayWidth = 0;      // width in characters, 0 for a default
    QString displayFormat;     // number format like "0.00" or "#,##0.00"
    bool visible = true;
    bool readOnly = false;
    bool calculated = false;
    bool writable = false;     // a column of the update table
    bool key = false;
    QString label() const { return displayLabel.isEmpty() ? name : displayLabel; }
    bool isNumeric() const;
};

// A query dataset: SQL with named parameters, opened into an in-memory snapshot with a cursor.
class DataSet : public QObject {
    Q_OBJECT
public:
    using Bookmark = qint64;
    using Handler = std::function<void(DataSet &)>;
    enum LocateOption { NoOptions = 0, CaseInsensitive = 1, PartialKey = 2 };

    explicit DataSet(Connection *connection = nullptr, QObject *parent = nullptr);
    ~DataSet() override;

    void setConnection(Connection *connection);
    Connection *connection() const { return m_connection; }
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    const QVariantMap &params() const { return m_params; }

    // The table written by posts and deletes; taken from the first FROM of the SQL when not set.
    void setUpdateTable(const QString &table) { m_updateTable = table; }
    QString updateTable() const;
    // Key fields of the update table; its primary key when not set.
    void setKeyFields(const QStringList &fields) { m_keyFields = fields; }
    QStringList keyFields() const;
    void setUpdateMode(UpdateMode mode) { m_mode = mode; }
    UpdateMode updateMode() const { return m_mode; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // Calculated fields are declared before open and filled by the calcFields handler per row.
    void addCalculatedField(const QString &name, int type = QMetaType::QString, int size = 0);

    // Opening and closing.
    void open();
    void close();
    void refresh(); // re-reads, staying on the same key when it still exists
    // Opens the dataset on rows held in memory (procedure results, print data); writes to it
    // stay in memory.
    void loadRows(const QStringList &columns, const QList<QVariantList> &rows);
    bool isOpen() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }

    // Cursor.
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recNo() const { return m_current; } // 0-based, -1 when empty
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    bool locate(const QString &fields, const QVariant &values, int options = NoOptions);
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark bookmark);
    bool bookmarkValid(Bookmark bookmark) const;

    // Fields and values of the current row.
    int fieldCount() const { return int(m_fields.size()); }
    const Field &field(int index) const { return m_fields.at(index); }
    Field &field(int index) { return m_fields[index]; }
    Field &fieldByName(const QString &name); // throws when absent
    int fieldIndex(const QString &name) const; // -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QVariant value(const QString &name) const;
    QVariant value(int fieldIndex) const;
    QVariant valueAt(int row, int fieldIndex) const;
    QString text(const QString &name) const { return value(name).toString(); }
    QString displayText(int row, int fieldIndex) const;
    // Sets a value of the current row; the dataset must be editing (or inside calcFields for a
    // calculated field). Text is cut to the field's size in GBK bytes.
    void setValue(const QString &name, const QVariant &value);
    void setValue(int fieldIndex, const QVariant &value);

    // Editing.
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove(); // delete the current row

    // Cached updates.
    bool hasPendingUpdates() const;
    // Sends the cached changes in the order they were made. Inside a caller's transaction the
    // cache is cleared when that transaction commits and kept when it rolls back, so a failed
    // save can be tried again; outside one, the changes are sent in a transaction of their own.
    void applyUpdates();
    void cancelUpdates();
    void commitUpdates();

    // Display updates.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // Master-detail: this dataset re-opens with parameter paramName = master's masterField
    // whenever the master moves to a row with another value; new rows take that value in
    // detailField.
    void setMaster(DataSet *master, const QString &masterField, const QString &paramName = {},
                   const QString &detailField = {});
    DataSet *master() const { return m_master; }

    // Events, named as the windows know them.
    Handler afterOpen, afterInsert, beforeEdit, beforePost, afterPost, afterCancel, beforeDelete,
        afterDelete, afterScroll, calcFields, onNewRecord;

signals:
    void stateChanged();
    void dataChanged(int fieldIndex); // a value of the current row; -1 for the whole row
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    void reset();                     // opened, closed or re-read
    void currentChanged(int row);
    // A post begins: data-aware controls write the edits they still hold into the row.
    void aboutToPost();

private:
    struct Row {
        QVector<QVariant> values;
        QVector<QVariant> original;
        enum Status { Unchanged, Modified, Inserted } status = Unchanged;
        qint64 id = 0;
        qint64 changeSeq = 0;
    };

    void requireOpen(const char *what) const;
    void setState(DataSetState s);
    void setCurrent(int row, bool scrolled = true);
    void calcRow(int row);
    void newRow(int position);
    void writeRow(Row &row, bool inserting);
    void deleteRow(const Row &row);
    // How the new rows that set one set of columns are inserted (insertRows).
    struct InsertShape {
        QString table;
        QVector<int> keys;   // key fields (-1 for a key missing from the dataset)
        QVector<int> cols;   // the columns set
        QVector<int> empty;  // writable columns left empty
        bool readBack = false;
        QStringList back;    // RETURNING columns: the keys, then the empty columns
        QString head, tail, sql;
    };
    QVector<int> insertColumns(const Row &row) const;
    void insertRows(const QVector<int> &rows);
    void shapeFor(InsertShape &shape, const QVector<int> &cols) const;
    void insertTogether(const InsertShape &shape, const QVector<int> &rows);
    void sendCached();
    QVariantMap keyValues(const Row &row, bool original) const;
    QString keyWhere(const QStringList &keys, QVariantMap &params, const Row &row) const;
    QString originalWhere(const QVector<int> &columns, QVariantMap &params, const Row &row) const;
    void readDefaults(Row &row);
    void linkFromMaster();
    void notifyScroll();
    void emitReset();

    QPointer<Connection> m_connection;
    QString m_sql;
    QVariantMap m_params;
    QString m_updateTable;
    QStringList m_keyFields;
    UpdateMode m_mode = UpdateMode::Immediate;
    bool m_readOnly = false;
    bool m_inMemory = false;
    QVector<Field> m_fields;
    QHash<QString, int> m_fieldIndex; // upper-case name -> index
    mutable QHash<QString, int> m_fieldAlias; // a name as asked for -> index (-1 when absent)
    void indexFields();
    QVector<Field> m_calcDefs;
    QVector<Row> m_rows;
    QVector<Row> m_deleted;
    Row m_editBackup;
    int m_current = -1;
    int m_calcRow = -1;
    bool m_eof = true;
    bool m_bof = true;
    DataSetState m_state = DataSetState::Inactive;
    qint64 m_nextId = 1;
    qint64 m_changeSeq = 0;
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    bool m_awaitingCommit = false;
    QPointer<DataSet> m_master;
    QString m_masterField, m_linkParam, m_detailField;
    QVariant m_linkedValue;
    bool m_linkPending = false;
    QMetaObject::Connection m_commitConn, m_rollbackConn;
    QList<QMetaObject::Connection> m_masterConns;
};

} // namespace sd::db
