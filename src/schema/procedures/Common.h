#pragma once
#include "db/Connection.h"
#include "db/RowStatement.h"
#include "db/StoredProc.h"
#include "schema/BillKinds.h"
#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

// Shared pieces of the account-server procedures.
namespace sd::schema::proc {

using sd::db::Connection;
using sd::db::DbError;
using sd::db::ErrorKind;
using sd::db::ProcedureCall;

// Every stored quantity and amount is rounded to this many decimals, so that adding and then
// removing a movement gives back exactly the value before.
inline constexpr int kDecimals = 4;
double round4(double value);
inline bool isZero(double v) { return v > -0.00005 && v < 0.00005; }
// Quantities, prices and amounts, and the balances they add up to, stay below this size: a
// double keeps four decimals exact below 2^38 (about 2.7e11), and 1e11 leaves room for the sum
// of two values at the limit.
inline constexpr double kMaxValue = 1e11;
inline bool inRange(double v) { return v > -kMaxValue && v < kMaxValue; } // false for NaN and infinity
// A stored quantity or price read as a number: NULL is 0; a text (SQLite keeps what it cannot
// convert) is a number only when it reads as one.
enum class StoredNumber { Ok, NotANumber, OutOfRange };
StoredNumber storedNumber(const QVariant &value, double *out);

// A parameter as trimmed text, and whether a report filter is "not used".
QString textParam(const ProcedureCall &call, const QString &name);
bool noFilter(const QString &value);
// '%text%' for LIKE ... ESCAPE '!', with the wildcards of the text taken literally.
QString containsPattern(const QString &text);

// The open period (ACCOPTIONS YYYYMM).
QString openPeriod(Connection &c);

// Appended to an ORDER BY key of text: orders it by its bytes, as SQLite always does, instead of
// by the server's language rules, so that both engines give the same order (and the server
// sorts thousands of keys at a fraction of the cost).
QString byteOrder(const Connection &c);

// Serializes the stock writers of an account set: PostgreSQL takes a transaction-scoped
// advisory lock; on SQLite BEGIN IMMEDIATE already gives the writer the whole database.
void lockStock(Connection &c);

// Adds n to a named counter of KEYVALUETABLE (creating it at 0) and returns the new value,
// holding the counter row locked until the caller's transaction ends. Counter names are at most
// 60 GBK bytes (the size of KEYVALUETABLE.TABLENAME).
qint64 bumpCounter(Connection &c, const QString &name, qint64 n, bool shortKey = false);

// 8-digit key of a table (GETKEYVALUE).
QString nextKey(Connection &c, const QString &table);
// The date of a text "YYYY-MM-DD", optionally followed by a time of day ("HH:MM[:SS[.f]]"
// after a blank or "T"); an invalid date for anything else, e.g. "2024-01-15 xyz".
QDate dateOfText(const QString &text);
// Bill number for a header table, a 'YYYY-MM-DD' date and a type code (GET_BILL_NO).
QString nextBillNo(Connection &c, const QString &table, const QString &date, const QString &typeCode);

// The texts as a JSON array ("[\"a\",\"b\"]"), for a statement on the embedded engine that
// takes a list as one value through json_each().
QString jsonTextArray(const QStringList &texts);

// Cuts a reason text to 60 whole characters.
QString reason60(const QString &text);

// A prepared statement run many times: prepared once through the connection's dialect.
class Prepared {
public:
    Prepared(Connection &c, const QString &sql);
    Prepared &bind(const QString &name, const QVariant &value);
    QSqlQuery &exec();
    QSqlQuery &query() { return m_q; }

private:
    Connection &m_c;
    QSqlQuery m_q;
};

} // namespace sd::schema::proc

namespace sd::schema::proc {

// The values of many rows as one array per column, for a statement on the server engine that
// reads them with unnest(): one literal per column is parsed and planned at once, where a VALUES
// list costs the server a parse and plan of every row. Numbers are written as Connection::quote
// writes them (17 significant digits), so they arrive exactly. literal() gives the quoted array,
// cast to the given element type, e.g. CAST('{...}' AS DOUBLE PRECISION[]).
class ColumnArrays {
public:
    explicit ColumnArrays(int columns) : m_text(columns) {}
    void add(int column, const QString &text);
    void add(int column, double value);
    // Counts a row once its values are added.
    void endRow() { ++m_rows; }
    int rows() const { return m_rows; }
    QString literal(int column, const char *type) const;
    void clear();

private:
    QList<QString> m_text;
    int m_rows = 0;
};

} // namespace sd::schema::proc

namespace sd::schema::proc {

// Many rows in few statements. On the server engine: the head, then up to rowsPerStatement
// copies of the row template with each "?" replaced by a value quoted by Connection::quote, then
// the tail; rows are buffered and sent when a statement is full and on flush(). On the embedded
// engine, where a statement costs no round trip, the one-row statement (head, row template,
// tail) is prepared once and run for each row with its values bound: building and parsing the
// literal text cost more than the rows themselves.
class BatchStatement {
public:
    BatchStatement(Connection &c, const QString &head, const QString &rowTemplate, const QString &tail = QString(),
                   int rowsPerStatement = 100);
    ~BatchStatement();
    // On the embedded engine, runs this one-row statement (one "?" per value, or "?N" for the
    // N-th value) instead of head, row template and tail: a plain statement by key costs less
    // than a join with a one-row VALUES list. Set before the first row.
    void setRowStatement(const QString &sql) { m_rowSql = sql; }
    void addRow(const QVariantList &values);
    void flush();

private:
    void send();
    Connection &m_c;
    std::unique_ptr<sd::db::RowStatement> m_bound;
    QString m_head, m_row, m_tail, m_rowSql;
    QStringList m_parts;
    int m_perStatement;
    QString m_text;
    int m_pendingRows = 0;
};

} // namespace sd::schema::proc
