/*
 * Reads the rows of one statement straight from the engine's C interface, choosing SQLite or
 * PostgreSQL once in the constructor from the connection's isPostgres flag. On SQLite the
 * constructor prepares the statement and next() steps it, finalizing it at the end or on failure.
 * On PostgreSQL the constructor runs the whole statement and next() only moves a row index over
 * the stored result. The value readers dispatch on the same flag, reading the current row and
 * turning text into numbers the way QVariant would; the destructor releases whichever statement or
 * result is still held.
 */
#include "RowReader.h"
#include "SqlText.h"
#include <QSqlDriver>
#include <QSqlError>
#include <charconv>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace sd::db {

namespace {

// Unwraps the sqlite3 pointer that the Qt driver keeps inside its handle QVariant; an invalid
// variant gives null, which failSqlite reports as a bare code.
sqlite3 *sqliteHandle(Connection &c)
{
    const QVariant handle = c.database().driver()->handle();
    return handle.isValid() ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr;
}

// The same for the libpq connection; a null here makes the constructor throw a connection error.
PGconn *pgHandle(Connection &c)
{
    const QVariant handle = c.database().driver()->handle();
    return handle.isValid() ? *static_cast<PGconn *const *>(handle.constData()) : nullptr;
}

// A text as QVariant(QString).toDouble() reads it: the whole text (blanks around it allowed) as
// a number, else 0.
double textNumber(QByteArrayView text)
{
    double d = 0;
    const char *end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, d);
    if (r.ec == std::errc() && r.ptr == end)
        return d;
    return QString::fromUtf8(text).toDouble();
}

} // namespace

RowReader::RowReader(Connection &c, const QString &sql) : m_c(c), m_postgres(c.isPostgres())
{
    if (!c.isOpen())
        throw DbError(ErrorKind::Connection, QStringLiteral("数据库连接没有打开"));
    // The text runs after the connection's translate, so the dialect rewrite happens here and not
    // in the caller.
    const QByteArray text = c.translate(sql).toUtf8();
    if (!m_postgres) {
        sqlite3 *raw = sqliteHandle(c);
        const char *tail = nullptr;
        // prepare_v2 compiles only the first statement of the text and points tail just past it.
        const int rc = sqlite3_prepare_v2(raw, text.constData(), int(text.size()), &m_stmt, &tail);
        // failSqlite finalizes the statement if prepare left one, then throws.
        if (rc != SQLITE_OK)
            failSqlite(rc);
        // Anything but blanks after the first statement would be silently skipped, so it is
        // refused; the statement is finalized first because a throwing constructor never runs the
        // destructor.
        if (tail && !QByteArrayView(tail, text.constData() + text.size() - tail).trimmed().isEmpty()) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw DbError(ErrorKind::Other, QStringLiteral("语句文本中只能有一条语句"));
        }
        // The column count is known from the prepared statement before the first step.
        m_columns = sqlite3_column_count(m_stmt);
        return;
    }
    PGconn *pg = pgHandle(c);
    if (!pg)
        throw DbError(ErrorKind::Connection, QStringLiteral("数据库连接没有打开"));
    // A streamed result still pending on the connection is discarded, as QPSQL itself does
    // before the next statement.
    while (PGresult *pending = PQgetResult(pg))
        PQclear(pending);
    // PQexecParams accepts a single statement only, so a second statement fails here; result
    // format 0 asks for text, so every value arrives as text.
    m_res = PQexecParams(pg, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    // A null result counts as a fatal error, and its message then comes from the connection.
    const ExecStatusType status = m_res ? PQresultStatus(m_res) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString message = QString::fromUtf8(m_res ? PQresultErrorMessage(m_res) : PQerrorMessage(pg)).trimmed();
        const QString code = m_res ? QString::fromLatin1(PQresultErrorField(m_res, PG_DIAG_SQLSTATE)) : QString();
        // Cleared before throwing, again because the destructor will not run.
        PQclear(m_res);
        m_res = nullptr;
        // A dropped link is reported as a connection error, anything else as a statement error,
        // with the SQLSTATE as the native code.
        const bool lost = PQstatus(pg) != CONNECTION_OK;
        throw DbError::fromSql(QSqlError(QString(), message, lost ? QSqlError::ConnectionError : QSqlError::StatementError, code),
                               true);
    }
    // A statement without rows leaves zero rows, so the first next() already returns false.
    m_rows = status == PGRES_TUPLES_OK ? PQntuples(m_res) : 0;
    m_columns = PQnfields(m_res);
}

RowReader::RowReader(Connection &c, const QString &sql, const QVariantMap &values) : RowReader(c, withValues(sql, values))
{
}

QString RowReader::withValues(const QString &sql, const QVariantMap &values)
{
    // Placeholders are replaced only outside literals and comments, so ':X' inside quotes stays as
    // written.
    return sqltext::mapOutsideLiterals(sql, [&](const QString &part) {
        QString out;
        out.reserve(part.size() + 32);
        const int n = int(part.size());
        for (int i = 0; i < n; ++i) {
            const QChar ch = part.at(i);
            // ":NAME", but not a server cast ("::type") and not a name's own character before it.
            const bool mark = ch == QLatin1Char(':') && i + 1 < n && (part.at(i + 1).isLetter() || part.at(i + 1) == QLatin1Char('_'))
                              && (i == 0 || (part.at(i - 1) != QLatin1Char(':') && !sqltext::isIdentChar(part.at(i - 1))));
            if (!mark) {
                out += ch;
                continue;
            }
            // The name runs over letters, digits and '_': in "a=:ID1,b" the name is "ID1" and j
            // stops at ','. In "x=:T::text" only ":T" is taken, since each later ':' follows 'T'
            // or ':'.
            int j = i + 1;
            while (j < n && (part.at(j).isLetterOrNumber() || part.at(j) == QLatin1Char('_')))
                ++j;
            const QString name = part.mid(i + 1, j - i - 1);
            // The map lookup is case-sensitive, so ":Id" needs the key "Id".
            const auto it = values.constFind(name);
            if (it == values.constEnd())
                throw DbError(ErrorKind::Other, QStringLiteral("语句的参数 %1 没有值").arg(name));
            // i = j - 1 lets the loop's ++i land on the first character after the name.
            out += Connection::quote(it.value());
            i = j - 1;
        }
        return out;
    });
}

RowReader::~RowReader()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    if (m_res)
        PQclear(m_res);
}

// The extended code becomes the native error code, and the connection's driver builds the DbError
// from it; the statement is finalized so a failed read no longer holds the database.
void RowReader::failSqlite(int rc)
{
    sqlite3 *raw = sqliteHandle(m_c);
    const QString message = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("SQLite error %1").arg(rc);
    const int ext = raw ? sqlite3_extended_errcode(raw) : rc;
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    throw m_c.driver().error(QSqlError(QString(), message, QSqlError::StatementError, QString::number(ext)), m_c.items());
}

bool RowReader::next()
{
    // m_row starts at -1, so the first call moves to row 0.
    if (m_postgres)
        return ++m_row < m_rows;
    // Once the statement is finalized, every further call returns false.
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        failSqlite(rc);
    sqlite3_finalize(m_stmt); // done: the statement no longer holds the database
    m_stmt = nullptr;
    return false;
}

// Call the readers only after next() returned true; on PostgreSQL they read m_row, on SQLite the
// current step.
bool RowReader::isNull(int column) const
{
    if (m_postgres)
        return PQgetisnull(m_res, m_row, column);
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

bool RowReader::isReal(int column) const
{
    if (m_postgres) {
        const Oid type = PQftype(m_res, column);
        return type == 700 || type == 701 || type == 1700; // float4, float8, numeric
    }
    return sqlite3_column_type(m_stmt, column) == SQLITE_FLOAT;
}

bool RowReader::isNumber(int column) const
{
    if (m_postgres) {
        // The server's type belongs to the column, so NULL is checked per value first; SQLite's
        // type is per value, so NULL and text already give false.
        if (PQgetisnull(m_res, m_row, column))
            return false;
        const Oid type = PQftype(m_res, column);
        return type == 20 || type == 21 || type == 23 || type == 700 || type == 701 || type == 1700;
    }
    const int type = sqlite3_column_type(m_stmt, column);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

double RowReader::toDouble(int column) const
{
    if (m_postgres)
        return PQgetisnull(m_res, m_row, column) ? 0.0 : textNumber(text(column));
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return 0.0;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        // A number stored as text reads as that text's number, e.g. '3.5' reads 3.5.
        return textNumber(text(column));
    default:
        return sqlite3_column_double(m_stmt, column);
    }
}

qint64 RowReader::toLongLong(int column) const
{
    if (m_postgres) {
        if (PQgetisnull(m_res, m_row, column))
            return 0;
        // An integer text is parsed exactly, keeping 64-bit values a double would round; "12.6"
        // stops at '.' and goes through textNumber, then qRound64 gives 13.
        const QByteArrayView t = text(column);
        qint64 v = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        if (r.ec == std::errc() && r.ptr == t.data() + t.size())
            return v;
        return qRound64(textNumber(t));
    }
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_stmt, column);
    case SQLITE_FLOAT:
        return qRound64(sqlite3_column_double(m_stmt, column));
    default:
        // Text or blob must be an integer as a whole for QString::toLongLong, else it reads 0.
        return QString::fromUtf8(text(column)).toLongLong();
    }
}

QString RowReader::toString(int column) const
{
    if (isNull(column))
        return QString();
    return QString::fromUtf8(text(column));
}

QByteArrayView RowReader::text(int column) const
{
    // Values are text-format, so a number also reads as its digits; the view points into the
    // result and stays valid while the result is held.
    if (m_postgres)
        return QByteArrayView(PQgetvalue(m_res, m_row, column), PQgetlength(m_res, m_row, column));
    // sqlite3_column_text turns a number into text and returns null for NULL, which gives the
    // empty view.
    const char *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return t ? QByteArrayView(t, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

} // namespace sd::db
