/*
 * Supplies new record keys: two helpers ask a stored procedure for a table's next key and use a
 * fixed first key when it returns an empty one; a third reads the greatest four-character code of
 * a column and returns the next.
 */
#include "forms/Keys.h"
#include "db/Connection.h"
#include "services/ProcCalls.h"

namespace sd::forms {

static QString callKeyProcedure(db::Connection *connection, const QString &procedure, const QString &tableName,
                                const QString &fallback)
{
    // The table name is passed as the @TABLENAME parameter, and only an empty keyValue selects the
    // fallback.
    const QString key = services::CallProc(connection, procedure, {{QStringLiteral("@TABLENAME"), tableName}}).keyValue();
    return key.isEmpty() ? fallback : key;
}

QString NextShortKey(db::Connection *connection, const QString &tableName)
{
    return callKeyProcedure(connection, QStringLiteral("GETKEYVALUE00"), tableName, QStringLiteral("01"));
}

QString NextKey(db::Connection *connection, const QString &tableName)
{
    return callKeyProcedure(connection, QStringLiteral("GETKEYVALUE"), tableName, QStringLiteral("00000001"));
}

QString NextFourDigitCode(db::Connection *connection, const QString &tableName, const QString &fieldName,
                          const QString &condition)
{
    if (!connection)
        return QString();
    try {
        const QVariant max = connection->scalar(QStringLiteral("Select Max(") + fieldName + QStringLiteral(") as maxid from ")
                                                + tableName + QStringLiteral(" where len(") + fieldName
                                                + QStringLiteral(" )=4 ") + condition);
        // An empty table, or one with no four-character code, makes Max return null, so the first
        // code is 0001.
        if (!max.isValid() || max.isNull())
            return QStringLiteral("0001");
        bool ok = false;
        // Spaces are trimmed before parsing, so a stored " 042" still reads as 42.
        const qint64 n = max.toString().trimmed().toLongLong(&ok);
        if (!ok || n < 0)
            return QString();
        // The value is padded to at least four digits, so 42 gives 0043.
        return QStringLiteral("%1").arg(n + 1, 4, 10, QLatin1Char('0'));
    } catch (...) {
        return QString();
    }
}

} // namespace sd::forms
