/*
 * Runs server stored procedures as registered C++ functions. A process-wide table, guarded by one
 * mutex, maps each canonical upper-case name to a function and its access kind.
 * StoredProc::execProc looks the function up and hands it a ProcedureCall holding a copy of the
 * parameters. It runs the call inside its own transaction, a read transaction, a savepoint or
 * none, as the access kind and the connection's state decide, and copies outputs, return value and
 * rows back on success. Command::execute sends a text that names a registered procedure through
 * StoredProc and any other text to the connection.
 */
#include "StoredProc.h"
#include <QHash>
#include <QMutex>

namespace sd::db {

namespace {

// Trims the name and drops one leading "@", so " @Qty" and "qty" reduce to forms that findParam
// then compares without regard to case.
QString bare(const QString &name)
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char('@')))
        n.remove(0, 1);
    return n;
}

struct Entry {
    ProcedureFn fn;
    ProcAccess access = ProcAccess::Writes;
};

QHash<QString, Entry> &registry()
{
    // A function-local static is built on first use, so a call to add() made while another file's
    // statics are being initialised still finds it ready; registryLock works the same way for the
    // mutex.
    static QHash<QString, Entry> r;
    return r;
}

QMutex &registryLock()
{
    static QMutex m;
    return m;
}

// A linear scan in which the first key, in the map's order, whose bare form matches is the one
// returned.
template <typename Map> auto findParam(const Map &map, const QString &name)
{
    const QString want = bare(name);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        if (bare(it.key()).compare(want, Qt::CaseInsensitive) == 0)
            return it;
    return map.constEnd();
}

} // namespace

QVariant ProcedureCall::in(const QString &name) const
{
    auto it = findParam(params, name);
    return it == params.constEnd() ? QVariant() : it.value();
}

bool ProcedureCall::has(const QString &name) const
{
    return findParam(params, name) != params.constEnd();
}

void ProcedureCall::out(const QString &name, const QVariant &value)
{
    // Output keys always carry "@", so out("Total") and out("@Total") write the same entry.
    QString key = name.startsWith(QLatin1Char('@')) ? name : QLatin1Char('@') + name;
    outputs.insert(key, value);
}

QString ProcedureRegistry::canonical(const QString &name)
{
    // Example: " dbo.GetStock;1 " becomes "dbo.GetStock", then "GetStock", then "GETSTOCK".
    QString n = name.trimmed();
    const int semi = int(n.indexOf(QLatin1Char(';')));
    if (semi >= 0)
        n = n.left(semi);
    if (n.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        n = n.mid(4);
    return n.toUpper();
}

void ProcedureRegistry::add(const QString &name, ProcedureFn fn, ProcAccess access)
{
    QMutexLocker lock(&registryLock());
    registry().insert(canonical(name), Entry{std::move(fn), access});
}

bool ProcedureRegistry::contains(const QString &name)
{
    QMutexLocker lock(&registryLock());
    return registry().contains(canonical(name));
}

ProcedureFn ProcedureRegistry::find(const QString &name)
{
    QMutexLocker lock(&registryLock());
    // A missing name yields a default Entry, which means an empty function here and Writes from
    // access().
    return registry().value(canonical(name)).fn;
}

ProcAccess ProcedureRegistry::access(const QString &name)
{
    QMutexLocker lock(&registryLock());
    return registry().value(canonical(name)).access;
}

QStringList ProcedureRegistry::names()
{
    QMutexLocker lock(&registryLock());
    QStringList n = registry().keys();
    n.sort();
    return n;
}

StoredProc::StoredProc(Connection *connection, QObject *parent)
    : QObject(parent), m_connection(connection), m_result(connection)
{
    m_result.setReadOnly(true);
}

void StoredProc::setParam(const QString &name, const QVariant &value)
{
    // A key that matches loosely is removed first, so setting "@Qty" replaces "qty" instead of
    // sitting beside it.
    auto it = findParam(m_params, name);
    if (it != m_params.constEnd())
        m_params.remove(it.key());
    m_params.insert(name, value);
}

QVariant StoredProc::param(const QString &name) const
{
    // Outputs are searched first, so after a call an output shadows the input of the same name.
    auto o = findParam(m_outputs, name);
    if (o != m_outputs.constEnd())
        return o.value();
    auto i = findParam(m_params, name);
    return i == m_params.constEnd() ? QVariant() : i.value();
}

void StoredProc::execProc()
{
    if (!m_connection || !m_connection->isOpen())
        throw DbError(ErrorKind::Connection, QStringLiteral("数据库连接没有打开"));
    ProcedureFn fn = ProcedureRegistry::find(m_name);
    if (!fn)
        throw DbError(ErrorKind::Syntax, QStringLiteral("找不到存储过程：%1").arg(m_name));
    ProcedureCall call(*m_connection);
    call.params = m_params;
    Connection &c = *m_connection;
    const ProcAccess access = ProcedureRegistry::access(m_name);
    const bool outside = !c.inTransaction();
    // Inside the caller's transaction every call gets its savepoint.
    const bool own = outside && access != ProcAccess::ReadsWithoutTransaction;
    QString sp;
    // Outside a transaction, Writes begins one, ReadsOnly begins a read transaction and
    // ReadsWithoutTransaction runs without one. Inside the caller's transaction the access kind is
    // not consulted.
    if (own && access == ProcAccess::ReadsOnly)
        c.beginRead();
    else if (own)
        c.beginTrans();
    else if (!outside)
        sp = c.savepoint();
    try {
        fn(call);
        if (own)
            c.commit();
        else if (!outside)
            c.releaseSavepoint(sp);
    } catch (...) {
        // Rollback errors are swallowed so that the procedure's own exception is the one rethrown.
        try {
            if (own)
                c.rollback();
            else if (!outside)
                c.rollbackToSavepoint(sp);
        } catch (const DbError &) {
        }
        throw;
    }
    // Reached only on success, so a failed call leaves the earlier outputs, return value and rows
    // in place.
    m_outputs = call.outputs;
    m_returnValue = call.m_returnValue;
    m_result.close();
    m_result.loadRows(call.m_columns, call.m_rows);
}

int Command::execute()
{
    if (!m_connection)
        throw DbError(ErrorKind::Connection, QStringLiteral("数据库连接没有打开"));
    const QString name = m_text.trimmed();
    // A text containing a space is never taken as a procedure name; it goes to the connection as a
    // statement.
    if (!name.contains(QLatin1Char(' ')) && ProcedureRegistry::contains(name)) {
        StoredProc proc(m_connection);
        proc.setProcedureName(name);
        for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it)
            proc.setParam(it.key(), it.value());
        proc.execProc();
        return proc.returnValue();
    }
    return m_connection->execute(m_text, m_params);
}

void StoredProc::open()
{
    execProc();
}

void StoredProc::close()
{
    m_result.close();
}

} // namespace sd::db
