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
#include <QSqlField>
#include <QSqlRecord>
#include <cmath>
#include <libpq-fe.h>
#include <sqlite3.h>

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

// The text with each placeholder (as placeholderNames() finds them) replaced by $1, $2, ... in
// order; order receives the parameter of each number. A name used twice takes two numbers, as
// QtSql's own binding does, so the engine infers each one's type from its own place.
QString numberedPlaceholders(const QString &sql, QStringList *order)
{
    return mapOutsideLiterals(sql, [&](const QString &part) {
        QString out;
        const int n = int(part.size());
        out.reserve(n);
        for (int i = 0; i < n; ++i) {
            const QChar ch = part.at(i);
            if (ch != QLatin1Char(':') || (i > 0 && part.at(i - 1) == QLatin1Char(':'))) {
                out += ch;
                continue;
            }
            if (i + 1 < n && part.at(i + 1) == QLatin1Char(':')) {
                out += QLatin1String("::");
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < n && (part.at(j).isLetterOrNumber() || part.at(j) == QLatin1Char('_')))
                ++j;
            if (j == i + 1) {
                out += ch;
                continue;
            }
            order->append(part.mid(i + 1, j - i - 1));
            out += QLatin1Char('$') + QString::number(order->size());
            i = j - 1;
        }
        return out;
    });
}

// A value QtSql sends as NULL: besides a null variant, a null text, byte array or date.
bool boundAsNull(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDate: return !static_cast<const QDate *>(v.constData())->isValid();
    case QMetaType::QDateTime: return !static_cast<const QDateTime *>(v.constData())->isValid();
    case QMetaType::QTime: return !static_cast<const QTime *>(v.constData())->isValid();
    default: return false;
    }
}

// Statements that change nothing on the server and may be sent again on a new link.
bool isRetrySafe(const QString &sql)
{
    static const QRegularExpression head(QStringLiteral("^\\s*(select|set|show|begin|pragma)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression into(QStringLiteral("\\binto\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!head.match(sql).hasMatch())
        return false;
    bool writes = false;
    mapOutsideLiterals(sql, [&](const QString &part) {
        writes = writes || into.match(part).hasMatch();
        return part;
    });
    return !writes;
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
    m_textCache.clear();
    m_longText = StatementText();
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
    if (isOpen() && !m_lost)
        return;
    if (m_lost)
        dropLink();
    m_columnCache.clear();
    m_inTransaction = false;
    m_opened = false;
    m_lost = false;
    openLink(mode);
    m_opened = true;
}

void Connection::openLink(OpenMode mode)
{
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
    forgetKept();
    try {
        m_driver->afterOpen(*this);
        m_keepStatements = m_driver->keepsStatements(*this);
    } catch (...) {
        // A file that is no database opens, and fails at its first statement.
        dropLink();
        throw;
    }
}

// The statements kept on a link go with it.
void Connection::forgetKept()
{
    m_keepStatements = false;
    m_kept.clear();
}

// Forgets the engine's link without telling the datasets: their rows stay for the next link.
void Connection::dropLink()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        releaseFailed();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    forgetKept();
}

QString Connection::lostMessage()
{
    return QStringLiteral("与数据库服务器的连接已断开，请检查网络和数据库服务器后再操作。");
}

void Connection::markLost()
{
    if (m_lost)
        return;
    m_lost = true;
    const bool hadTransaction = m_inTransaction;
    m_inTransaction = false;
    if (hadTransaction)
        emit transactionRolledBack();
    emit connectionLost();
}

// A new link with the same settings, for the next statement after a loss.
void Connection::reconnect()
{
    dropLink();
    m_inTransaction = false;
    m_columnCache.clear();
    m_lost = false;
    try {
        openLink(OpenMode::Existing);
    } catch (const DbError &e) {
        dropLink();
        m_lost = true;
        throw DbError(ErrorKind::Connection, lostMessage() + QStringLiteral("\r重新连接失败：") + e.message(), e.nativeCode());
    }
}

// Before a statement: a link found closed under an open connection is lost; a lost link is
// replaced by a new one. A transaction cannot survive that, so its next statement fails.
void Connection::ensureLink()
{
    if (m_opened && !m_lost && !isOpen()) {
        const bool hadTransaction = m_inTransaction;
        markLost();
        if (hadTransaction)
            throw DbError(ErrorKind::Connection, lostMessage());
    }
    if (m_lost)
        reconnect();
    if (!isOpen())
        throw DbError(ErrorKind::Connection, QStringLiteral("数据库连接没有打开"));
}

// True when the failure means the link itself is gone, not that the statement was refused.
bool Connection::linkBroken(const QSqlError &err)
{
    if (!QSqlDatabase::contains(m_name))
        return true;
    QSqlDatabase db = database();
    if (!db.isOpen())
        return true;
    const QVariant handle = db.driver()->handle();
    if (engine() == Engine::PostgreSQL) {
        PGconn *raw = handle.isValid() ? *static_cast<PGconn *const *>(handle.constData()) : nullptr;
        return !raw || PQstatus(raw) == CONNECTION_BAD;
    }
    if (m_driver->error(err).kind() != ErrorKind::Connection)
        return false;
    // An I/O or open failure of the embedded engine: the file (or the network folder holding
    // it) is gone, or the handle no longer reads.
    if (!QFileInfo::exists(databaseName()))
        return true;
    QSqlQuery probe(db);
    return !probe.exec(QStringLiteral("select count(*) from sqlite_master"));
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
    forgetKept();
    m_inTransaction = false;
    m_opened = false;
    m_lost = false;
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

bool Connection::beginRead()
{
    if (m_inTransaction || !isOpen())
        return false;
    exec(m_driver->beginReadStatement());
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
    } catch (const DbError &e) {
        // A refused commit leaves the transaction to be rolled back by the caller. A commit
        // that lost its link has an unknown outcome: it is reported as failed and never sent
        // again; the user re-opens the data to see what the server kept.
        if (m_lost)
            throw DbError(ErrorKind::Connection,
                          QStringLiteral("与数据库服务器的连接已断开，保存失败！\r请重新打开数据，核对后再保存。"),
                          e.nativeCode());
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
    if (m_opened && linkBroken(query.lastError())) {
        const DbError cause = m_driver->error(query.lastError(), m_cs);
        markLost();
        throw DbError(ErrorKind::Connection, lostMessage() + QStringLiteral("\r") + cause.message(), cause.nativeCode());
    }
    throw failure(query);
}

void Connection::releaseFailed()
{
    m_failed.clear();
}

// The engine's text of a statement, its parameter names and whether it may be sent again, worked
// out once per text: the procedures run the same few texts over and over. Long texts (scripts,
// literal batches) are seldom run twice and are not kept.
const Connection::StatementText &Connection::statementText(const QString &sql)
{
    if (sql.size() <= 4000) {
        auto it = m_textCache.constFind(sql);
        if (it != m_textCache.constEnd())
            return *it;
    }
    StatementText t;
    t.text = translate(sql);
    t.names = placeholderNames(t.text);
    t.names.removeDuplicates();
    t.retrySafe = isRetrySafe(t.text);
    if (!t.names.isEmpty() && m_driver->engine() == Engine::PostgreSQL)
        t.keptText = numberedPlaceholders(t.text, &t.keptOrder);
    if (sql.size() > 4000) {
        m_longText = t;
        return m_longText;
    }
    if (m_textCache.size() >= 500)
        m_textCache.clear();
    return *m_textCache.insert(sql, t);
}

// Sends one statement; false with q.lastError() set when the engine refuses it.
bool Connection::runStatement(QSqlQuery &q, const StatementText &st, const QVariantMap &params)
{
    // Results that stream row by row are lost on PostgreSQL when another statement runs on the
    // connection meanwhile; read them whole there, so callers may nest statements.
    q.setForwardOnly(m_driver->streamsResults());
    const QString &text = st.text;
    const QStringList &names = st.names;
    if (names.isEmpty())
        return q.exec(text);
    if (m_keepStatements && !st.keptText.isEmpty())
        return runKept(q, st, params);
    if (!q.prepare(text))
        return false;
    for (const QString &name : names)
        q.bindValue(QLatin1Char(':') + name, lookupParam(params, name));
    return q.exec();
}

// A statement kept on the link: prepared the first time its text runs, then only executed. The
// values go into EXECUTE as the engine's driver writes them, exactly as a statement prepared by
// QtSql sends its bound values. Kept statements are not freed when a transaction ends (the
// engine keeps them across transactions, committed or not) but with their link, or all at once
// when many texts have been kept.
bool Connection::runKept(QSqlQuery &q, const StatementText &st, const QVariantMap &params)
{
    QString id = m_kept.value(st.text);
    if (id.isEmpty()) {
        if (m_kept.size() >= 200) {
            QSqlQuery drop(database());
            if (drop.exec(QStringLiteral("DEALLOCATE ALL")))
                m_kept.clear();
        }
        id = QStringLiteral("sdstmt%1").arg(++m_keptCounter);
        if (!q.exec(QStringLiteral("PREPARE ") + id + QStringLiteral(" AS ") + st.keptText))
            return false;
        m_kept.insert(st.text, id);
    }
    QString call = QStringLiteral("EXECUTE ") + id;
    if (!st.keptOrder.isEmpty()) {
        const QSqlDriver *driver = database().driver();
        QSqlField f;
        call += QLatin1String(" (");
        for (int i = 0; i < st.keptOrder.size(); ++i) {
            const QVariant v = lookupParam(params, st.keptOrder.at(i));
            f.setMetaType(v.metaType());
            if (boundAsNull(v))
                f.clear();
            else
                f.setValue(v);
            if (i > 0)
                call += QLatin1String(", ");
            call += driver->formatValue(f);
        }
        call += QLatin1Char(')');
    }
    if (q.exec(call))
        return true;
    // A kept plan whose result columns changed under it (a table altered since) is refused
    // each time: prepare the text afresh on its next run.
    if (q.lastError().nativeErrorCode() == QLatin1String("0A000"))
        m_kept.remove(st.text);
    return false;
}

QSqlQuery Connection::exec(const QString &sql, const QVariantMap &params)
{
    ensureLink();
    const StatementText st = statementText(sql);
    const bool retrySafe = !m_inTransaction && st.retrySafe;
    {
        QSqlQuery q(database());
        if (runStatement(q, st, params))
            return q;
        if (!retrySafe || !m_opened || !linkBroken(q.lastError()))
            fail(q);
    }
    // The link broke under a read outside a transaction: nothing was changed, so the same
    // read goes out once more on a new link.
    markLost();
    reconnect();
    QSqlQuery q(database());
    if (!runStatement(q, st, params))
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
    ensureLink();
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
    case QMetaType::Double: case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            throw DbError(ErrorKind::Other, QStringLiteral("数值不是有限的数：%1").arg(d));
        return QString::number(d, 'g', 17);
    }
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
    if (s.contains(QChar(0)))
        throw DbError(ErrorKind::Other, QStringLiteral("文本中含有字符U+0000，不能写入数据库"));
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

void Connection::fail(const QSqlError &err, const QString &sql) const
{
    Q_UNUSED(sql);
    throw m_driver->error(err, m_cs);
}

QList<QVariantList> Connection::selectSingle(const QString &sql)
{
    QList<QVariantList> rows;
    runSingle(sql, &rows);
    return rows;
}

int Connection::executeSingle(const QString &sql)
{
    return runSingle(sql, nullptr);
}

// SQLite: QSQLITE prepares the text and refuses one that holds more than one statement.
// PostgreSQL: the extended query protocol (PQexecParams) takes exactly one statement, where the
// simple protocol behind an unprepared QSqlQuery would run every statement of the text.
int Connection::runSingle(const QString &sql, QList<QVariantList> *rows)
{
    if (!isOpen())
        throw DbError(ErrorKind::Connection, QStringLiteral("数据库连接没有打开"));
    const QString text = translate(sql);
    if (engine() == Engine::SQLite) {
        QSqlQuery q(database());
        q.setForwardOnly(true);
        if (!q.exec(text))
            fail(q.lastError(), text);
        if (!rows)
            return q.numRowsAffected();
        const int columns = q.record().count();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            rows->append(row);
        }
        return int(rows->size());
    }
    const QVariant handle = database().driver()->handle();
    PGconn *pg = handle.isValid() ? *static_cast<PGconn *const *>(handle.constData()) : nullptr;
    if (!pg)
        throw DbError(ErrorKind::Connection, QStringLiteral("数据库连接没有打开"));
    // A streamed result still pending on the connection is discarded, as QPSQL itself does
    // before the next statement.
    while (PGresult *pending = PQgetResult(pg))
        PQclear(pending);
    PGresult *res = PQexecParams(pg, text.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString message = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(pg)).trimmed();
        const QString code = res ? QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QString();
        PQclear(res);
        const bool lost = PQstatus(pg) != CONNECTION_OK;
        throw DbError::fromSql(QSqlError(QString(), message, lost ? QSqlError::ConnectionError : QSqlError::StatementError, code),
                               true);
    }
    int n = 0;
    if (status == PGRES_TUPLES_OK) {
        n = PQntuples(res);
        if (rows) {
            const int columns = PQnfields(res);
            for (int r = 0; r < n; ++r) {
                QVariantList row;
                for (int i = 0; i < columns; ++i) {
                    if (PQgetisnull(res, r, i)) {
                        row << QVariant();
                        continue;
                    }
                    const QString v = QString::fromUtf8(PQgetvalue(res, r, i));
                    switch (PQftype(res, i)) {
                    case 20: case 21: case 23: // int8, int2, int4
                        row << v.toLongLong();
                        break;
                    case 700: case 701: case 1700: // float4, float8, numeric
                        row << v.toDouble();
                        break;
                    default:
                        row << v;
                    }
                }
                rows->append(row);
            }
        }
    } else {
        n = QByteArray(PQcmdTuples(res)).toInt();
    }
    PQclear(res);
    return n;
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
