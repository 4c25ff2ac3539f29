#pragma once
#include "Connection.h"
#include <QByteArrayView>

struct sqlite3_stmt;
struct pg_result;

namespace sd::db {

// The rows of one statement without parameters (its values written into the text by
// Connection::quote), read column by column straight from the engine's result: no QVariant is
// made per value, which for a read of tens of thousands of rows costs more than the engine's own
// work. The embedded engine steps the statement; the server engine runs it through the
// one-statement protocol and reads the whole result it returns. Either way a text holding a
// second statement is refused.
//
// The values read as QSqlQuery::value() would give them and QVariant would convert them:
// NULL reads as 0 and as a null string, a number stored as text reads as that text's number.
// The reader belongs to the connection's current link and must not outlive the caller's
// transaction; no other statement may run on the connection while the embedded engine's reader
// is open.
class RowReader {
public:
    RowReader(Connection &c, const QString &sql);
    // The same for a statement written with named placeholders (":NAME"), each written into the
    // text as Connection::quote(values[NAME]). A placeholder without a value is refused.
    RowReader(Connection &c, const QString &sql, const QVariantMap &values);
    // The text with its placeholders written as quoted values, as the constructor above runs it.
    static QString withValues(const QString &sql, const QVariantMap &values);
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    // Moves to the next row (the first on the first call); false after the last. Throws DbError.
    bool next();

    int columnCount() const { return m_columns; }
    bool isNull(int column) const;
    // A floating-point value: what QSqlQuery gives as a double (a NULL of a float column on the
    // server engine included), as against an integer or a text.
    bool isReal(int column) const;
    // A number (integer or floating-point) as against NULL or a text.
    bool isNumber(int column) const;
    double toDouble(int column) const;
    int toInt(int column) const { return int(toLongLong(column)); }
    qint64 toLongLong(int column) const;
    QString toString(int column) const;
    // The value as UTF-8 text, valid until the next call of next(); empty for NULL.
    QByteArrayView text(int column) const;

private:
    [[noreturn]] void failSqlite(int rc);
    Connection &m_c;
    bool m_postgres;
    sqlite3_stmt *m_stmt = nullptr;
    pg_result *m_res = nullptr;
    int m_row = -1, m_rows = 0, m_columns = 0;
};

} // namespace sd::db
