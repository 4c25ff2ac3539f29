/*
 * Holds the parts of EngineDriver shared by both engines. It picks the driver singleton by engine
 * or by the Provider item, and names a database's owner for messages. It turns a QSqlError into a
 * DbError through the subclass's classify, filling %1 with owner() and %2 with place(), then
 * appending the engine text on its own line. It also implements sqltext::rewrite.
 */
#include "EngineDriver.h"
#include "SqlText.h"
#include <QRegularExpression>

namespace sd::db {

const EngineDriver &EngineDriver::of(Engine engine)
{
    // Function-local statics are built on first use and live to program exit, so the returned
    // references never dangle.
    static const SqliteDriver sqlite;
    static const PostgresDriver postgres;
    if (engine == Engine::PostgreSQL)
        return postgres;
    return sqlite;
}

const EngineDriver &EngineDriver::of(const ConnectionString &items)
{
    // Matched case-insensitively after trimming; any other value, including a missing or empty
    // Provider, selects SQLite.
    const QString p = items.value(QStringLiteral("Provider")).trimmed();
    if (p.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0
        || p.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0)
        return of(Engine::PostgreSQL);
    return of(Engine::SQLite);
}

QString EngineDriver::withCatalog(const QString &serverItems, const QString &catalog)
{
    ConnectionString cs(serverItems);
    cs.set(QStringLiteral("Initial Catalog"), catalog);
    return cs.toString();
}

QString EngineDriver::owner(const ConnectionString &cs)
{
    const QString catalog = cs.value(QStringLiteral("Initial Catalog")).trimmed();
    // With no items at all the generic database word is used; with items but no catalog, as for
    // catalog "master", the catalogue is meant.
    if (catalog.isEmpty())
        return cs.items().isEmpty() ? QStringLiteral("数据库") : QStringLiteral("帐套目录");
    if (catalog.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("帐套目录");
    // The server's own database, through which databases are made and dropped.
    if (catalog.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("数据库服务器");
    // For example, catalog "001" gives 帐套“001”.
    return QStringLiteral("帐套“%1”").arg(catalog);
}

namespace {

// Fills %1 and %2 in one pass, so a value holding "%2" is left as it is.
QString fill(const QString &text, const QString &first, const QString &second)
{
    QString out;
    out.reserve(text.size() + first.size() + second.size());
    // For example, text "%1 at %2" with first "x%2" and second "y" gives "x%2 at y". A '%' before
    // any other character, or at the end, is copied as is.
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('%') && i + 1 < text.size()
            && (text.at(i + 1) == QLatin1Char('1') || text.at(i + 1) == QLatin1Char('2'))) {
            out += text.at(i + 1) == QLatin1Char('1') ? first : second;
            ++i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

} // namespace

DbError EngineDriver::error(const QSqlError &err, const ConnectionString &cs) const
{
    // Uses the engine's own wording when present, else the whole text; simplified() folds it onto
    // one line.
    QString text = err.databaseText().trimmed();
    if (text.isEmpty())
        text = err.text().trimmed();
    text = text.simplified();
    Known known = classify(err, text);
    // Only an error classify did not recognise is promoted, and only when QtSql flagged it as a
    // connection error.
    if (known.kind == ErrorKind::Other && known.text.isEmpty() && err.type() == QSqlError::ConnectionError)
        known.kind = ErrorKind::Connection;
    QString message = text;
    if (!known.text.isEmpty()) {
        // place() is asked only when cs has items; "?" stands in for %2 otherwise.
        QString where = cs.items().isEmpty() ? QString() : place(cs);
        if (where.isEmpty())
            where = QStringLiteral("?");
        message = fill(known.text, owner(cs), where) + QLatin1Char('\n') + text;
    }
    // engineText keeps the raw text even when the message is prefixed with the Chinese sentence.
    return DbError(known.kind, message, err.nativeErrorCode(), text);
}

DbError EngineDriver::openError(const QSqlError &err, const ConnectionString &cs) const
{
    const DbError e = error(err, cs);
    // While opening, any unrecognised error counts as a connection failure.
    if (e.kind() == ErrorKind::Other)
        return DbError(ErrorKind::Connection, e.message(), e.nativeCode(), e.engineText());
    return e;
}

QString sqltext::rewrite(const QString &sql, bool ilike)
{
    static const QRegularExpression isnull(QStringLiteral("\\bISNULL\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression like(QStringLiteral("\\bLIKE\\b"), QRegularExpression::CaseInsensitiveOption);
    // Cheap substring checks skip the regex pass for most statements; LIKE is looked for only when
    // ilike is asked.
    const bool needIsNull = sql.contains(QLatin1String("isnull"), Qt::CaseInsensitive);
    const bool needLike = ilike && sql.contains(QLatin1String("like"), Qt::CaseInsensitive);
    if (!needIsNull && !needLike)
        return sql;
    // In each part handed over, "ISNULL (" becomes "COALESCE(" and whole-word LIKE becomes ILIKE;
    // \b leaves words such as UNLIKE untouched.
    return mapOutsideLiterals(sql, [&](QString part) {
        if (needIsNull)
            part.replace(isnull, QStringLiteral("COALESCE("));
        if (needLike)
            part.replace(like, QStringLiteral("ILIKE"));
        return part;
    });
}

} // namespace sd::db
