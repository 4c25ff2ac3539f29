#include "Connection.h"
#include "SqlText.h"
#include <QAtomicInt>
#include <QList>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace sd::db {

namespace {

QAtomicInt g_connectionCounter;

using sqltext::mapOutsideLiterals;

QStringList placeholderNames(const QString &sql)
{
    QStringList names;
    mapOutsideLiterals(sql, [&](const QString &part) {
        const int n = int(part.size());
        for (int i = 0; i < n; ++i) {
            if (part.at(i) != QLatin1Char(':'))
                continue;
            if (i > 0 && part.at(i - 1) == QLatin1Char(':'))
                continue;
            if (i + 1 < n && part.at(i + 1) == QLatin1Char(':')) { ++i; continue; }
            int j = i + 1;
            while (j < n && (part.at(j).isLetterOrNumber() || part.at(j) == QLatin1Char('_')))
                ++j;
            if (j > i + 1)
                names << part.mid(i + 1, j - i - 1);
            i = j - 1;
        }
        return part;
    });
    return names;
}

QVariant lookupParam(const QVariantMap &params, const QString &name)
{
    auto it = params.constFind(name);
    if (it != params.constEnd())
        return *it;
    for (auto i = params.constBegin(); i != params.constEnd(); ++i)
        if (i.key().compare(name, Qt::CaseInsensitive) == 0)
            return i.value();
    return QVariant();
}

} // namespace

Engine engineOf(const ConnectionString &cs)
{
    return EngineDriver::of(cs).engine();
}

Connection::Connection(QObject *parent) : QObject(parent)
{
    m_name = QStringLiteral("sdconn%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
}

Connection::Connection(const QString &connectionString, QObject *parent) : Connection(parent)
{
    setConnectionString(connectionString);
}

Connection::~Connection()
{
    close();
}

void Connection::setConnectionString(const QString &text)
{
    m_cs = ConnectionString(text);
    m_driver = &EngineDriver::of(m_cs);
}

QString Connection::dataFolder() const
{
    return QDir::fromNativeSeparators(m_cs.value(QStringLiteral("Data Source")).trimmed());
}

QString Connection::databaseName() const
{
    return m_driver->databaseName(m_cs);
}

void Connection::open(OpenMode mode)
{
    if (isOpen())
        return;
    m_columnCache.clear();
    m_inTransaction = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_driver->qtDriverName(), m_name);
        try {
            m_driver->prepareOpen(db, m_cs, mode == OpenMode::CreateIfMissing);
        } catch (...) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw;
        }
        if (!db.open()) {
            const QSqlError err = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw m_driver->openError(err, m_cs);
        }
    }
    try {
        m_driver->afterOpen(*this);
    } catch (...) {
        // A file that is no database opens, and fails at its first statement.
        close();
        throw;
    }
}

void Connection::installDialectFunctions()
{
    m_driver->installDialectFunctions(*this);
}

void Connection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    emit aboutToClose();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen() && m_inTransaction)
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        releaseFailed();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_inTransaction = false;
    m_columnCache.clear();
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::beginTrans()
{
    if (m_inTransaction || !isOpen())
        return false;
    exec(m_driver->beginStatement());
    m_inTransaction = true;
    m_savepointCounter = 0;
    return true;
}

bool Connection::commit()
{
    if (!m_inTransaction)
        return false;
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // A refused commit leaves the transaction to be rolled back by the caller.
        throw;
    }
    m_inTransaction = false;
    releaseFailed();
    emit transactionCommitted();
    return true;
}

bool Connection::rollback()
{
    if (!m_inTransaction)
        return false;
    m_inTransaction = false;
    try {
        exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError &) {
        // SQLite may already have rolled back by itself after an error; nothing is left to undo.
    }
    releaseFailed();
    emit transactionRolledBack();
    return true;
}

QString Connection::savepoint()
{
    const QString name = QStringLiteral("sdsp%1").arg(++m_savepointCounter);
    exec(QStringLiteral("SAVEPOINT ") + name);
    return name;
}

void Connection::releaseSavepoint(const QString &name)
{
    exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
}

void Connection::rollbackToSavepoint(const QString &name)
{
    exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
    exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
    releaseFailed();
}

DbError Connection::failure(QSqlQuery &query)
{
    const DbError e = m_driver->error(query.lastError(), m_cs);
    if (m_inTransaction) {
        // A second reference to the same result: the caller's query stays usable, and the
        // statement is freed only when the last reference goes, after the transaction.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        m_failed.push_back(std::make_unique<QSqlQuery>(query));
        QT_WARNING_POP
    }
    return e;
}

void Connection::fail(QSqlQuery &query)
{
    throw failure(query);
}

void Connection::releaseFailed()
{
    m_failed.clear();
}

QSqlQuery Connection::exec(const QString &sql, const QVariantMap &params)
{
    if (!isOpen())
        throw DbError(ErrorKind::Connection, QStringLiteral("数据库连接没有打开"));
    QSqlQuery q(database());
    // Results that stream row by row are lost on PostgreSQL when another statement runs on the
    // connection meanwhile; read them whole there, so callers may nest statements.
    q.setForwardOnly(m_driver->streamsResults());
    const QString text = translate(sql);
    const QStringList names = placeholderNames(text);
    if (names.isEmpty()) {
        if (!q.exec(text))
            fail(q);
        return q;
    }
    if (!q.prepare(text))
        fail(q);
    QStringList bound;
    for (const QString &name : names) {
        if (bound.contains(name))
            continue;
        bound << name;
        q.bindValue(QLatin1Char(':') + name, lookupParam(params, name));
    }
    if (!q.exec())
        fail(q);
    return q;
}

int Connection::execute(const QString &sql, const QVariantMap &params)
{
    QSqlQuery q = exec(sql, params);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QVariant Connection::scalar(const QString &sql, const QVariantMap &params)
{
    QSqlQuery q = exec(sql, params);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

void Connection::executeBatch(const QString &sql)
{
    if (!isOpen())
        throw DbError(ErrorKind::Connection, QStringLiteral("数据库连接没有打开"));
    m_driver->executeBatch(*this, sql);
}

QString Connection::translate(const QString &sql) const
{
    return m_driver->translate(sql);
}

QString Connection::translateFor(Engine engine, const QString &sql)
{
    return EngineDriver::of(engine).translate(sql);
}

QString Connection::quote(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double: case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDate:
        return QLatin1Char('\'') + value.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\'');
    default:
        break;
    }
    QString s = value.toString();
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

bool Connection::tableExists(const QString &table)
{
    return m_driver->tableExists(*this, table);
}

QSet<QString> Connection::objectNames()
{
    return m_driver->objectNames(*this);
}

QList<ColumnInfo> Connection::columns(const QString &table)
{
    const QString key = table.toUpper();
    auto it = m_columnCache.constFind(key);
    if (it != m_columnCache.constEnd())
        return *it;
    const QList<ColumnInfo> cols = m_driver->columns(*this, table);
    m_columnCache.insert(key, cols);
    return cols;
}

QStringList Connection::primaryKey(const QString &table)
{
    QStringList keys;
    for (const ColumnInfo &c : columns(table))
        if (c.primaryKey)
            keys << c.name;
    return keys;
}

} // namespace sd::db
