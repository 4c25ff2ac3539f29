#pragma once
#include "DataSet.h"
#include <QMap>
#include <functional>

namespace sd::db {

// What a procedure sees when it runs: its connection (already inside the call's transaction),
// its parameters by name and the result set it may return.
class ProcedureCall {
public:
    explicit ProcedureCall(Connection &connection) : m_connection(connection) {}
    Connection &connection() { return m_connection; }

    // Parameter names match without regard to case and with or without the leading "@".
    QVariant in(const QString &name) const;
    bool has(const QString &name) const;
    void out(const QString &name, const QVariant &value);
    void setReturnValue(int value) { m_returnValue = value; }

    // The result set: column names, then rows of values in that order.
    void setResultColumns(const QStringList &columns) { m_columns = columns; }
    void addResultRow(const QVariantList &row) { m_rows.append(row); }

    // Filled by StoredProc.
    QVariantMap params;         // keys as given by the caller
    QVariantMap outputs;        // keys as given by the procedure
    int m_returnValue = 0;
    QStringList m_columns;
    QList<QVariantList> m_rows;

private:
    Connection &m_connection;
};

using ProcedureFn = std::function<void(ProcedureCall &)>;

// What a procedure does to the database. A procedure that only reads (the reports) runs in a
// read transaction: one consistent view of the data that never holds the write lock, so a
// report never makes another workstation's tally wait. A procedure that only reads and itself
// makes sure that what it reads belongs together (it reads in one statement, or it checks and
// reads again in a read transaction of its own when what it read changed in between) runs
// without a transaction of its own (ReadsWithoutTransaction), sparing the engine the begin and
// the commit.
enum class ProcAccess { Writes, ReadsOnly, ReadsWithoutTransaction };

// Server procedures are C++ functions registered by name. Names match without regard to case,
// and a name with the suffix ";1" is the same procedure.
class ProcedureRegistry {
public:
    static void add(const QString &name, ProcedureFn fn, ProcAccess access = ProcAccess::Writes);
    static bool contains(const QString &name);
    static ProcedureFn find(const QString &name);
    static ProcAccess access(const QString &name);
    static QStringList names();
    static QString canonical(const QString &name);
};

// A stored-procedure object: a procedure by name with input and output parameters and an
// optional result set that can be browsed like any dataset. The call runs in one transaction:
// its own (a read transaction for a procedure that only reads), or a savepoint inside the
// caller's.
class StoredProc : public QObject {
    Q_OBJECT
public:
    explicit StoredProc(Connection *connection = nullptr, QObject *parent = nullptr);

    void setConnection(Connection *connection) { m_connection = connection; m_result.setConnection(connection); }
    void setProcedureName(const QString &name) { m_name = name; }
    QString procedureName() const { return m_name; }

    void clearParams() { m_params.clear(); m_outputs.clear(); }
    void setParam(const QString &name, const QVariant &value);
    // Output parameter or, before the call, the input value.
    QVariant param(const QString &name) const;
    int returnValue() const { return m_returnValue; }
    const QVariantMap &outputs() const { return m_outputs; }

    // Runs the procedure; throws DbError on failure (nothing of it is kept then).
    void execProc();
    // Runs it and opens its result set.
    void open();
    void close();
    DataSet *result() { return &m_result; }

private:
    QPointer<Connection> m_connection;
    QString m_name;
    QVariantMap m_params;
    QVariantMap m_outputs;
    int m_returnValue = 0;
    DataSet m_result;
};

// A command: one statement, or a registered procedure named as its text, run once.
class Command {
public:
    explicit Command(Connection *connection = nullptr) : m_connection(connection) {}
    void setConnection(Connection *connection) { m_connection = connection; }
    void setCommandText(const QString &text) { m_text = text; }
    QString commandText() const { return m_text; }
    void setParam(const QString &name, const QVariant &value) { m_params.insert(name, value); }
    // Returns the rows affected (statements) or the procedure's return value.
    int execute();

private:
    Connection *m_connection;
    QString m_text;
    QVariantMap m_params;
};

} // namespace sd::db
