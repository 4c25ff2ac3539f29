/*
 * Wraps one prepared SQLite statement that run() resets, rebinds and steps once per row of values.
 * The constructor refuses a connection that is not SQLite or not open, prepares the translated
 * text and records its placeholder count, which every run must match. Any failure in prepare, bind
 * or step goes through fail(), which resets the statement and throws through the connection's
 * driver, so the same statement can run again afterwards. The destructor finalizes it.
 */
#include "RowStatement.h"
#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <cmath>
#include <sqlite3.h>

namespace sd::db {

namespace {

sqlite3 *rawHandle(Connection &c)
{
    const QVariant handle = c.database().driver()->handle();
    return handle.isValid() ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr;
}

} // namespace

RowStatement::RowStatement(Connection &c, const QString &sql) : m_c(c)
{
    if (!supported(c) || !c.isOpen())
        throw DbError(ErrorKind::Connection, QStringLiteral("数据库连接没有打开"));
    sqlite3 *raw = rawHandle(c);
    const QByteArray text = c.translate(sql).toUtf8();
    // With no tail pointer asked for, only the first statement of the text is prepared.
    const int rc = sqlite3_prepare_v2(raw, text.constData(), int(text.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    m_params = sqlite3_bind_parameter_count(m_stmt);
}

RowStatement::~RowStatement()
{
    sqlite3_finalize(m_stmt);
}

// Reset rather than finalize, so the object stays usable for the next row.
void RowStatement::fail(int rc)
{
    sqlite3 *raw = rawHandle(m_c);
    const QString message = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("SQLite error %1").arg(rc);
    const int ext = raw ? sqlite3_extended_errcode(raw) : rc;
    if (m_stmt)
        sqlite3_reset(m_stmt);
    throw m_c.driver().error(QSqlError(QString(), message, QSqlError::StatementError, QString::number(ext)), m_c.items());
}

int RowStatement::run(const QVariantList &values)
{
    return run(values, nullptr);
}

int RowStatement::run(const QVariantList &values, QVariantList *returned)
{
    // Cleared first so a row from an earlier run never stays in the output.
    if (returned)
        returned->clear();
    if (values.size() != m_params)
        throw DbError(ErrorKind::Other, QStringLiteral("语句的值个数不对：%1").arg(values.size()));
    // Reset ends the previous run before rebinding; every parameter is then bound anew, so no
    // value carries over.
    sqlite3_reset(m_stmt);
    for (int i = 0; i < m_params; ++i) {
        const QVariant &v = values.at(i);
        // SQLite numbers its parameters from 1.
        const int at = i + 1;
        int rc = SQLITE_OK;
        // Both a null and an invalid QVariant bind as SQL NULL.
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(m_stmt, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(m_stmt, at, v.toLongLong());
                break;
            case QMetaType::Double: case QMetaType::Float: {
                const double d = v.toDouble();
                // NaN and infinity are refused before binding, e.g. 1.0/0.0 throws.
                if (!std::isfinite(d))
                    throw DbError(ErrorKind::Other, QStringLiteral("数值不是有限的数：%1").arg(d));
                rc = sqlite3_bind_double(m_stmt, at, d);
                break;
            }
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(m_stmt, at, v.toBool() ? 1 : 0);
                break;
            default: {
                QString s;
                // Dates bind as 'yyyy-MM-dd' text and date-times as 'yyyy-MM-dd HH:mm:ss' without
                // milliseconds; every other type binds as its toString() text.
                if (v.typeId() == QMetaType::QDate)
                    s = v.toDate().toString(Qt::ISODate);
                else if (v.typeId() == QMetaType::QDateTime)
                    s = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                else
                    s = v.toString();
                if (s.contains(QChar(0)))
                    throw DbError(ErrorKind::Other, QStringLiteral("文本中含有字符U+0000，不能写入数据库"));
                const QByteArray utf8 = s.toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 ends with this block.
                rc = sqlite3_bind_text(m_stmt, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(rc);
    }
    int rc;
    bool first = true;
    // Stepping goes on to SQLITE_DONE even after the first row, so a RETURNING of several rows
    // runs fully while only its first row is kept.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        if (!returned || !first)
            continue;
        first = false;
        const int columns = sqlite3_column_count(m_stmt);
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_INTEGER:
                returned->append(qlonglong(sqlite3_column_int64(m_stmt, i)));
                break;
            case SQLITE_FLOAT:
                returned->append(sqlite3_column_double(m_stmt, i));
                break;
            case SQLITE_NULL:
                returned->append(QVariant());
                break;
            case SQLITE_BLOB:
                returned->append(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, i)), sqlite3_column_bytes(m_stmt, i)));
                break;
            default:
                returned->append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i)),
                                                   sqlite3_column_bytes(m_stmt, i)));
            }
        }
    }
    if (rc != SQLITE_DONE)
        fail(rc);
    // Read before the reset: the count of rows changed by the latest INSERT, UPDATE or DELETE on
    // this connection.
    const int changed = sqlite3_changes(rawHandle(m_c));
    // Resetting after a successful run leaves the statement inactive between rows.
    sqlite3_reset(m_stmt);
    return changed;
}

} // namespace sd::db
