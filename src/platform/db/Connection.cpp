#include "Connection.h"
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
#include <cmath>
#include <sqlite3.h>
#include <libpq-fe.h>

namespace sd::db {

namespace {

QAtomicInt g_connectionCounter;

// len(s): characters without trailing blanks, as the program's SQL expects.
void sqliteLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    int n = int(s.size());
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    sqlite3_result_int(ctx, int(s.left(n).toUcs4().size()));
}

QString strOf(double value, int length, int decimals)
{
    if (length <= 0)
        return {};
    const QString s = QString::number(value, 'f', qMax(0, decimals));
    if (s.size() > length)
        return QString(length, QLatin1Char('*'));
    return s.rightJustified(length, QLatin1Char(' '));
}

// str(n [, length [, decimals]]): the number right-justified in length (10) characters.
void sqliteStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int length = argc > 1 ? sqlite3_value_int(argv[1]) : 10;
    const int decimals = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
    const QByteArray out = strOf(sqlite3_value_double(argv[0]), length, decimals).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@'); }

// Applies fn to each stretch of text outside string literals and comments.
template <typename Fn> QString mapOutsideLiterals(const QString &sql, Fn fn)
{
    QString out;
    out.reserve(sql.size() + 16);
    QString chunk;
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            out += fn(chunk);
            chunk.clear();
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && sql.at(j + 1) == QLatin1Char('\'')) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            out += fn(chunk);
            chunk.clear();
            int j = int(sql.indexOf(QLatin1Char('\n'), i));
            if (j < 0) j = n - 1;
            out += sql.mid(i, j - i + 1);
            i = j;
        } else {
            chunk += c;
        }
    }
    out += fn(chunk);
    return out;
}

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
    const QString p = cs.value(QStringLiteral("Provider")).trimmed();
    if (p.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0
        || p.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0)
        return Engine::PostgreSQL;
    return Engine::SQLite;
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
    m_engine = engineOf(m_cs);
}

QString Connection::dataFolder() const
{
    return QDir::fromNativeSeparators(m_cs.value(QStringLiteral("Data Source")).trimmed());
}

QString Connection::databaseName() const
{
    QString catalog = m_cs.value(QStringLiteral("Initial Catalog")).trimmed();
    if (catalog.isEmpty())
        catalog = QStringLiteral("master");
    if (m_engine == Engine::PostgreSQL)
        return catalog;
    return QDir(dataFolder()).filePath(catalog + QStringLiteral(".db"));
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
    if (m_engine == Engine::SQLite) {
        const QString file = databaseName();
        if (mode == OpenMode::Existing && !QFileInfo::exists(file))
            throw DbError(ErrorKind::Connection, QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(file)));
        if (mode == OpenMode::CreateIfMissing)
            QDir().mkpath(QFileInfo(file).absolutePath());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
        if (!db.open()) {
            const QSqlError err = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw DbError(ErrorKind::Connection, err.text(), err.nativeErrorCode());
        }
        configureSqlite();
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        QString host = m_cs.value(QStringLiteral("Data Source")).trimmed();
        int port = 5432;
        const int colon = int(host.lastIndexOf(QLatin1Char(':')));
        if (colon > 0) {
            port = host.mid(colon + 1).toInt();
            host = host.left(colon);
        }
        if (host.isEmpty() || host == QLatin1String("."))
            host = QStringLiteral("127.0.0.1");
        db.setHostName(host);
        db.setPort(port);
        db.setDatabaseName(databaseName());
        db.setUserName(m_cs.value(QStringLiteral("User ID")));
        db.setPassword(m_cs.value(QStringLiteral("Password")));
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        if (!db.open()) {
            const QSqlError err = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw DbError(ErrorKind::Connection, err.text(), err.nativeErrorCode());
        }
        exec(QStringLiteral("SET client_min_messages TO warning"));
        if (databaseName().compare(QLatin1String("postgres"), Qt::CaseInsensitive) != 0)
            installDialectFunctions();
    }
}

// Forgets the engine's link without telling the datasets: their rows stay for the next link.
void Connection::dropLink()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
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
    if (m_engine == Engine::PostgreSQL) {
        PGconn *raw = handle.isValid() ? *static_cast<PGconn *const *>(handle.constData()) : nullptr;
        return !raw || PQstatus(raw) == CONNECTION_BAD;
    }
    if (DbError::fromSql(err, false).kind() != ErrorKind::Connection)
        return false;
    // An I/O or open failure of the embedded engine: the file (or the network folder holding
    // it) is gone, or the handle no longer reads.
    if (!QFileInfo::exists(databaseName()))
        return true;
    QSqlQuery probe(db);
    return !probe.exec(QStringLiteral("select count(*) from sqlite_master"));
}

void Connection::configureSqlite()
{
    QSqlDatabase db = database();
    QVariant handle = db.driver()->handle();
    sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.constData());
    if (raw) {
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_create_function_v2(raw, "len", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqliteLen, nullptr, nullptr, nullptr);
        for (int argc = 1; argc <= 3; ++argc)
            sqlite3_create_function_v2(raw, "str", argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqliteStr, nullptr, nullptr, nullptr);
    }
    // A company's books must survive a power cut and a second workstation.
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
    exec(QStringLiteral("PRAGMA busy_timeout=15000"));
    // Years of journal rows: keep the hot index pages in memory (32 MB instead of 2 MB).
    exec(QStringLiteral("PRAGMA cache_size=-32768"));
    exec(QStringLiteral("PRAGMA case_sensitive_like=OFF"));
}

void Connection::installDialectFunctions()
{
    if (m_engine != Engine::PostgreSQL)
        return;
    // Installed once per database; several workstations may open at once, so check first.
    const QVariant present = scalar(QStringLiteral(
        "select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
        "where n.nspname = 'public' and p.proname in ('len', 'str', 'round') "
        "and pg_get_function_identity_arguments(p.oid) in ('text', 'double precision', "
        "'double precision, integer', 'double precision, integer, integer')"));
    if (present.toInt() >= 5)
        return;
    static const char *const defs[] = {
        "CREATE OR REPLACE FUNCTION public.len(text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT AS "
        "$$ SELECT length(rtrim($1, ' ')) $$",
        "CREATE OR REPLACE FUNCTION public.str(double precision, integer, integer) RETURNS text LANGUAGE sql "
        "IMMUTABLE STRICT AS $$ SELECT CASE WHEN length(s) > $2 THEN repeat('*', $2) ELSE lpad(s, $2) END "
        "FROM (SELECT round($1::numeric, greatest($3, 0))::text AS s) t $$",
        "CREATE OR REPLACE FUNCTION public.str(double precision, integer) RETURNS text LANGUAGE sql "
        "IMMUTABLE STRICT AS $$ SELECT public.str($1, $2, 0) $$",
        "CREATE OR REPLACE FUNCTION public.str(double precision) RETURNS text LANGUAGE sql "
        "IMMUTABLE STRICT AS $$ SELECT public.str($1, 10, 0) $$",
        "CREATE OR REPLACE FUNCTION public.round(double precision, integer) RETURNS double precision "
        "LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT round($1::numeric, $2)::double precision $$",
    };
    for (const char *def : defs) {
        try {
            exec(QString::fromLatin1(def));
        } catch (const DbError &e) {
            // Another workstation may be creating the same function at this moment.
            if (!e.message().contains(QLatin1String("concurrently")))
                throw;
        }
    }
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
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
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
    // SQLite: take the write lock at once, so two workstations never deadlock upgrading a read.
    exec(m_engine == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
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
}

void Connection::fail(const QSqlError &err, const QString &sql)
{
    Q_UNUSED(sql);
    if (m_opened && linkBroken(err)) {
        markLost();
        const DbError cause = DbError::fromSql(err, m_engine == Engine::PostgreSQL);
        throw DbError(ErrorKind::Connection, lostMessage() + QStringLiteral("\r") + cause.message(), cause.nativeCode());
    }
    throw DbError::fromSql(err, m_engine == Engine::PostgreSQL);
}

// Sends one statement; false with q.lastError() set when the engine refuses it.
bool Connection::runStatement(QSqlQuery &q, const QString &text, const QVariantMap &params)
{
    // PostgreSQL forward-only results stream row by row and are lost when another statement
    // runs on the connection meanwhile; read them whole there, so callers may nest statements.
    q.setForwardOnly(m_engine == Engine::SQLite);
    const QStringList names = placeholderNames(text);
    if (names.isEmpty())
        return q.exec(text);
    if (!q.prepare(text))
        return false;
    QStringList bound;
    for (const QString &name : names) {
        if (bound.contains(name))
            continue;
        bound << name;
        q.bindValue(QLatin1Char(':') + name, lookupParam(params, name));
    }
    return q.exec();
}

QSqlQuery Connection::exec(const QString &sql, const QVariantMap &params)
{
    ensureLink();
    const QString text = translate(sql);
    const bool retrySafe = !m_inTransaction && isRetrySafe(text);
    {
        QSqlQuery q(database());
        if (runStatement(q, text, params))
            return q;
        const QSqlError err = q.lastError();
        if (!retrySafe || !m_opened || !linkBroken(err))
            fail(err, text);
    }
    // The link broke under a read outside a transaction: nothing was changed, so the same
    // read goes out once more on a new link.
    markLost();
    reconnect();
    QSqlQuery q(database());
    if (!runStatement(q, text, params))
        fail(q.lastError(), text);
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
    const QString text = translate(sql);
    if (m_engine == Engine::SQLite) {
        QVariant handle = database().driver()->handle();
        sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.constData());
        char *msg = nullptr;
        const int rc = sqlite3_exec(raw, text.toUtf8().constData(), nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) {
            const QString message = msg ? QString::fromUtf8(msg) : QStringLiteral("SQLite error %1").arg(rc);
            sqlite3_free(msg);
            const int ext = sqlite3_extended_errcode(raw);
            QSqlError err(QString(), message, QSqlError::StatementError, QString::number(ext));
            fail(err, text);
        }
        return;
    }
    QSqlQuery q(database());
    if (!q.exec(text))
        fail(q.lastError(), text);
}

QString Connection::translate(const QString &sql) const
{
    return translateFor(m_engine, sql);
}

QString Connection::translateFor(Engine engine, const QString &sql)
{
    static const QRegularExpression isnull(QStringLiteral("\\bISNULL\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression like(QStringLiteral("\\bLIKE\\b"), QRegularExpression::CaseInsensitiveOption);
    const bool needIsNull = sql.contains(QLatin1String("isnull"), Qt::CaseInsensitive);
    const bool needLike = engine == Engine::PostgreSQL && sql.contains(QLatin1String("like"), Qt::CaseInsensitive);
    if (!needIsNull && !needLike)
        return sql;
    return mapOutsideLiterals(sql, [&](QString part) {
        if (needIsNull)
            part.replace(isnull, QStringLiteral("COALESCE("));
        // LIKE ignores the case of ASCII letters on both engines (SQLite does so by itself).
        if (needLike)
            part.replace(like, QStringLiteral("ILIKE"));
        return part;
    });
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
    if (m_engine == Engine::SQLite)
        return scalar(QStringLiteral("select count(*) from sqlite_master where type in ('table','view') and lower(name) = lower(:T)"),
                      {{QStringLiteral("T"), table}}).toInt() > 0;
    return scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema = current_schema() "
                                 "and table_name = lower(:T)"),
                  {{QStringLiteral("T"), table}}).toInt() > 0;
}

QList<ColumnInfo> Connection::columns(const QString &table)
{
    const QString key = table.toUpper();
    auto it = m_columnCache.constFind(key);
    if (it != m_columnCache.constEnd())
        return *it;
    QList<ColumnInfo> cols;
    static const QRegularExpression sized(QStringLiteral("^\\s*([A-Za-z ]+)\\s*\\(\\s*(\\d+)"));
    if (m_engine == Engine::SQLite) {
        for (QChar c : table)
            if (!isIdentChar(c))
                throw DbError(ErrorKind::Syntax, QStringLiteral("非法的表名：%1").arg(table));
        QSqlQuery q = exec(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'));
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(1).toString();
            const QString decl = q.value(2).toString().toUpper();
            const auto m = sized.match(decl);
            c.type = m.hasMatch() ? m.captured(1).trimmed() : decl.trimmed();
            c.size = m.hasMatch() ? m.captured(2).toInt() : 0;
            c.primaryKey = q.value(5).toInt() > 0;
            cols << c;
        }
    } else {
        QSqlQuery q = exec(QStringLiteral(
            "select c.column_name, upper(c.data_type), coalesce(c.character_maximum_length, 0), "
            "case when exists (select 1 from information_schema.table_constraints tc "
            "  join information_schema.key_column_usage k on k.constraint_name = tc.constraint_name "
            "   and k.table_schema = tc.table_schema and k.table_name = tc.table_name "
            "  where tc.constraint_type = 'PRIMARY KEY' and tc.table_schema = c.table_schema "
            "   and tc.table_name = c.table_name and k.column_name = c.column_name) then 1 else 0 end "
            "from information_schema.columns c where c.table_schema = current_schema() "
            "and c.table_name = lower(:T) order by c.ordinal_position"),
            {{QStringLiteral("T"), table}});
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(0).toString().toUpper();
            c.type = q.value(1).toString();
            c.size = q.value(2).toInt();
            c.primaryKey = q.value(3).toInt() > 0;
            cols << c;
        }
    }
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
