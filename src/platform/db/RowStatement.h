#pragma once
#include "Connection.h"
#include <QVariantList>

struct sqlite3_stmt;

namespace sd::db {

// One statement with "?" placeholders, prepared once on the embedded engine and run once per row
// with the row's values bound: no text is built or parsed per row. Values bind as Connection::quote
// would write them (numbers as numbers, dates as 'YYYY-MM-DD' text, booleans as 1 and 0), and the
// same values are refused (a number that is not finite, a text holding U+0000).
//
// Only the embedded engine runs it (supported()); callers on the server engine send literal
// multi-row statements instead. The statement belongs to the connection's current link and must
// not outlive the caller's transaction.
class RowStatement {
public:
    static bool supported(const Connection &c) { return c.engine() == Engine::SQLite; }

    RowStatement(Connection &c, const QString &sql);
    ~RowStatement();
    RowStatement(const RowStatement &) = delete;
    RowStatement &operator=(const RowStatement &) = delete;

    int parameterCount() const { return m_params; }
    // Runs the statement for one row; returns the rows it changed. Throws DbError.
    int run(const QVariantList &values);
    // Same, for a statement that returns rows (INSERT ... RETURNING): the first row returned
    // lands in *returned (integers as qlonglong, reals as double, text as QString, NULL as a
    // null QVariant), or *returned is left empty when there is none.
    int run(const QVariantList &values, QVariantList *returned);

private:
    [[noreturn]] void fail(int rc);
    Connection &m_c;
    sqlite3_stmt *m_stmt = nullptr;
    int m_params = 0;
};

} // namespace sd::db
