// The embedded engine: one SQLite file per database in a data folder.
#include "Connection.h"
#include "EngineDriver.h"
#include "SqlText.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>

namespace sd::db {

namespace {

// Unwraps the sqlite3 pointer from the Qt driver's handle QVariant.
sqlite3 *rawHandle(Connection &c)
{
    const QVariant handle = c.database().driver()->handle();
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// len(s): characters without trailing blanks, as the program's SQL expects.
void sqliteLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL in gives NULL out.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    int n = int(s.size());
    // Only trailing spaces are dropped; a trailing tab still counts.
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    // toUcs4 counts code points, so a character outside the BMP counts once; 'ab  ' gives 2.
    sqlite3_result_int(ctx, int(s.left(n).toUcs4().size()));
}

QString strOf(double value, int length, int decimals)
{
    if (length <= 0)
        return {};
    // Negative decimals count as 0; 3.14159 with length 6 and decimals 2 gives "3.14" padded to "
    // 3.14".
    const QString s = QString::number(value, 'f', qMax(0, decimals));
    // A number too wide for its field becomes stars: 12345.6 with length 5 and decimals 1 is
    // "12345.6", 7 characters, so "*****".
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
    // With one argument, str(42) gives "42" padded to ten characters, eight spaces and then 42.
    const int length = argc > 1 ? sqlite3_value_int(argv[1]) : 10;
    const int decimals = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
    // The value is read as a double, so a text argument converts by SQLite's own rules.
    const QByteArray out = strOf(sqlite3_value_double(argv[0]), length, decimals).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

QString folderOf(const QString &serverItems)
{
    // The folder is the Data Source item, trimmed and with '/' separators.
    return QDir::fromNativeSeparators(ConnectionString(serverItems).value(QStringLiteral("Data Source")).trimmed());
}

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

} // namespace

QString SqliteDriver::fileOf(const QString &serverItems, const QString &code)
{
    // Each code gets its own file, e.g. code "001" is "001.db" in the data folder.
    return QDir(folderOf(serverItems)).filePath(code + QStringLiteral(".db"));
}

QStringList SqliteDriver::companionFiles(const QString &file)
{
    // WAL, shared-memory and rollback-journal files sit next to the database, and dropDatabase
    // removes them with it.
    return {file + QStringLiteral("-wal"), file + QStringLiteral("-shm"), file + QStringLiteral("-journal")};
}

QString SqliteDriver::databaseName(const ConnectionString &cs) const
{
    // With no Initial Catalog the database is "master.db".
    QString catalog = cs.value(QStringLiteral("Initial Catalog")).trimmed();
    if (catalog.isEmpty())
        catalog = QStringLiteral("master");
    return fileOf(cs.toString(), catalog);
}

QString SqliteDriver::place(const ConnectionString &cs) const
{
    return shown(databaseName(cs));
}

void SqliteDriver::prepareOpen(QSqlDatabase &db, const ConnectionString &cs, bool createIfMissing) const
{
    const QString file = databaseName(cs);
    // QSQLITE would make an empty file for a missing one, so a plain open checks for the file
    // first.
    if (!createIfMissing && !QFileInfo::exists(file))
        throw DbError(ErrorKind::Connection, QStringLiteral("%1的数据库文件不存在：%2").arg(owner(cs), shown(file)));
    // The folder must exist before SQLite can make the file in it.
    if (createIfMissing)
        QDir().mkpath(QFileInfo(file).absolutePath());
    db.setDatabaseName(file);
    // The driver waits up to 15 seconds on a locked file before failing.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
}

void SqliteDriver::afterOpen(Connection &c) const
{
    // Extended result codes carry values such as 2067 that classify() tells apart.
    if (sqlite3 *raw = rawHandle(c))
        sqlite3_extended_result_codes(raw, 1);
    // SQLite functions belong to one handle, so each new connection installs them again.
    installDialectFunctions(c);
    // A company's books must survive a power cut and a second workstation. The first statement
    // also reads the file's header, so a file that is no database is found here.
    c.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    c.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    c.exec(QStringLiteral("PRAGMA busy_timeout=15000"));
    // Years of journal rows: keep the hot index pages in memory (32 MB instead of 2 MB).
    c.exec(QStringLiteral("PRAGMA cache_size=-32768"));
    c.exec(QStringLiteral("PRAGMA case_sensitive_like=OFF"));
}

void SqliteDriver::installDialectFunctions(Connection &c) const
{
    sqlite3 *raw = rawHandle(c);
    if (!raw)
        return;
    // Deterministic lets SQLite fold repeated calls and use the function in indexes.
    sqlite3_create_function_v2(raw, "len", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqliteLen, nullptr, nullptr, nullptr);
    // One registration per argument count, 1 to 3, so str with four arguments is an unknown
    // function.
    for (int argc = 1; argc <= 3; ++argc)
        sqlite3_create_function_v2(raw, "str", argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqliteStr, nullptr, nullptr, nullptr);
}

QString SqliteDriver::beginStatement() const
{
    // Take the write lock at once, so two workstations never deadlock upgrading a read lock.
    return QStringLiteral("BEGIN IMMEDIATE");
}

QString SqliteDriver::beginReadStatement() const
{
    // A deferred transaction takes its snapshot at the first read and keeps it to the end; in
    // WAL mode a writer commits meanwhile without waiting for it.
    return QStringLiteral("BEGIN DEFERRED");
}

// No ILIKE here: SQLite's LIKE already ignores ASCII case.
QString SqliteDriver::translate(const QString &sql) const
{
    return sqltext::rewrite(sql, false);
}

void SqliteDriver::executeBatch(Connection &c, const QString &sql) const
{
    sqlite3 *raw = rawHandle(c);
    char *msg = nullptr;
    // sqlite3_exec runs every statement of the text in turn and stops at the first error; the
    // UTF-8 temporary lives until the call returns.
    const int rc = sqlite3_exec(raw, translate(sql).toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc == SQLITE_OK)
        return;
    const QString message = msg ? QString::fromUtf8(msg) : QStringLiteral("SQLite error %1").arg(rc);
    // The message is SQLite's allocation and must be freed with sqlite3_free.
    sqlite3_free(msg);
    const int ext = sqlite3_extended_errcode(raw);
    throw error(QSqlError(QString(), message, QSqlError::StatementError, QString::number(ext)), c.items());
}

void SqliteDriver::lockWriters(Connection &) const
{
    // Every writer's transaction starts with BEGIN IMMEDIATE, which already holds the one write
    // lock of the file.
}

QSet<QString> SqliteDriver::objectNames(Connection &c) const
{
    QSet<QString> names;
    // Names come back upper-cased so callers can compare them without regard to case.
    QSqlQuery q = c.exec(QStringLiteral("select upper(name) from sqlite_master where type in ('table', 'view')"));
    while (q.next())
        names.insert(q.value(0).toString());
    return names;
}

bool SqliteDriver::tableExists(Connection &c, const QString &table) const
{
    return c.scalar(QStringLiteral("select count(*) from sqlite_master where type in ('table','view') and lower(name) = lower(:T)"),
                    {{QStringLiteral("T"), table}}).toInt() > 0;
}

QList<ColumnInfo> SqliteDriver::columns(Connection &c, const QString &table) const
{
    // "VARCHAR(20)" gives type VARCHAR with size 20, "NUMERIC(12,2)" gives NUMERIC with size 12,
    // and "TEXT" gives TEXT with size 0.
    static const QRegularExpression sized(QStringLiteral("^\\s*([A-Za-z ]+)\\s*\\(\\s*(\\d+)"));
    for (QChar ch : table)
        if (!sqltext::isIdentChar(ch))
            throw DbError(ErrorKind::Syntax, QStringLiteral("非法的表名：%1").arg(table));
    QList<ColumnInfo> cols;
    QSqlQuery q = c.exec(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'));
    while (q.next()) {
        ColumnInfo col;
        // table_info rows hold the name at 1, the declared type at 2 and the key position at 5,
        // which is 0 for a column outside the key.
        col.name = q.value(1).toString();
        const QString decl = q.value(2).toString().toUpper();
        const auto m = sized.match(decl);
        col.type = m.hasMatch() ? m.captured(1).trimmed() : decl.trimmed();
        col.size = m.hasMatch() ? m.captured(2).toInt() : 0;
        // Every column of a composite key has a position above 0, so each is marked.
        col.primaryKey = q.value(5).toInt() > 0;
        cols << col;
    }
    return cols;
}

QString SqliteDriver::autoNumberKey() const
{
    return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

void SqliteDriver::checkServer(const QString &serverItems) const
{
    const QString folder = folderOf(serverItems);
    if (folder.isEmpty() || !QDir(folder).exists())
        throw DbError(ErrorKind::Connection, QStringLiteral("数据文件夹不存在：%1").arg(shown(folder)));
}

bool SqliteDriver::databaseExists(const QString &serverItems, const QString &code) const
{
    return QFileInfo::exists(fileOf(serverItems, code));
}

void SqliteDriver::createDatabase(const QString &serverItems, const QString &code) const
{
    // Creating runs in order: folder, refusal of an existing file, then an open that makes the
    // file.
    const QString folder = folderOf(serverItems);
    if (folder.isEmpty())
        throw DbError(ErrorKind::Connection, QStringLiteral("没有指定数据文件夹（Data Source）"));
    if (!QDir().mkpath(folder))
        throw DbError(ErrorKind::Connection, QStringLiteral("不能创建数据文件夹：%1").arg(shown(folder)));
    const QString file = fileOf(serverItems, code);
    if (QFileInfo::exists(file))
        throw DbError(ErrorKind::DuplicateKey, QStringLiteral("帐套“%1”的数据库文件已存在：%2").arg(code, shown(file)));
    // Opening a connection to the code's catalog with CreateIfMissing is what writes the file.
    Connection c(withCatalog(serverItems, code));
    c.open(Connection::OpenMode::CreateIfMissing);
}

void SqliteDriver::ensureDatabase(const QString &serverItems, const QString &code) const
{
    // Opening makes the file when it is missing; SQLite makes it once even when two
    // workstations open it at the same moment.
    Connection c(withCatalog(serverItems, code));
    c.open(Connection::OpenMode::CreateIfMissing);
}

void SqliteDriver::dropDatabase(const QString &serverItems, const QString &code, bool) const
{
    const QString file = fileOf(serverItems, code);
    // Each existing file is removed in turn; the first one that cannot be removed throws, and
    // files removed before it stay gone.
    for (const QString &f : QStringList{file} + companionFiles(file))
        if (QFileInfo::exists(f) && !QFile::remove(f))
            throw DbError(ErrorKind::Busy, QStringLiteral("不能删除帐套“%1”的数据库文件：%2").arg(code, shown(f)));
}

bool SqliteDriver::adoptFile(const QString &serverItems, const QString &code, const QString &source) const
{
    const QString target = fileOf(serverItems, code);
    // An existing target is refused, so the copy never overwrites a database.
    if (QFileInfo::exists(target))
        throw DbError(ErrorKind::DuplicateKey, QStringLiteral("帐套“%1”的数据库文件已存在：%2").arg(code, shown(target)));
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!QFile::copy(source, target))
        throw DbError(ErrorKind::Other, QStringLiteral("不能复制数据库文件到：%1").arg(shown(target)));
    // The shipped file may be read-only (installation media); the copy must take writes.
    QFile(target).setPermissions(QFile(target).permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    // Every failure throws, so the result is true whenever it returns.
    return true;
}

QString SqliteDriver::resolveDataSource(const QString &source, const QString &linkFolder,
                                        const std::function<QString()> &defaultFolder) const
{
    // "." means the link's folder when there is one; blank, a lone "." without one, or "(local)"
    // in any case means the default folder; any other text is the folder as given.
    const QString s = source.trimmed();
    if (s == QLatin1String(".") && !linkFolder.isEmpty())
        return linkFolder;
    if (s.isEmpty() || s == QLatin1String(".") || s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        return defaultFolder();
    return s;
}

EngineDriver::Known SqliteDriver::classify(const QSqlError &err, const QString &text) const
{
    // Extended result codes: 1555 primary key, 2067 unique, 1299 not null; the low byte is the
    // primary code (19 constraint, 26 not a database, 11 corrupt, 5/6 busy and locked, ...).
    const int n = err.nativeErrorCode().toInt();
    // The low byte is the primary code: 2067 is 0x813, 1555 is 0x613 and 1299 is 0x513, each
    // giving 19, so the specific checks must come before the generic constraint check.
    const int primary = n & 0xff;
    if (n == 1555 || n == 2067 || text.contains(QLatin1String("UNIQUE constraint failed")))
        return {ErrorKind::DuplicateKey, QStringLiteral("%1中已有编号相同的记录")};
    if (n == 1299 || text.contains(QLatin1String("NOT NULL constraint failed")))
        return {ErrorKind::Constraint, QStringLiteral("%1：必须填写的栏目没有内容")};
    if (primary == SQLITE_CONSTRAINT || text.contains(QLatin1String("constraint failed")))
        return {ErrorKind::Constraint, QStringLiteral("%1：数据不符合约束条件")};
    if (primary == SQLITE_NOTADB || text.contains(QLatin1String("file is not a database")))
        return {ErrorKind::Corrupt, QStringLiteral("文件“%2”不是数据库文件，不能作为%1使用")};
    if (primary == SQLITE_CORRUPT || text.contains(QLatin1String("malformed")))
        return {ErrorKind::Corrupt, QStringLiteral("%1的数据库文件“%2”已损坏，请用备份恢复")};
    // "no such table" is tested before the broader "no such", which also covers columns and
    // functions.
    if (text.contains(QLatin1String("no such table")))
        return {ErrorKind::Syntax, QStringLiteral("%1缺少表或视图")};
    if (text.contains(QLatin1String("syntax error")) || text.contains(QLatin1String("no such")))
        return {ErrorKind::Syntax, {}};
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return {ErrorKind::Busy, QStringLiteral("%1正被其他工作站使用，请稍后再试")};
    if (primary == SQLITE_READONLY)
        return {ErrorKind::Other, QStringLiteral("%1的数据库文件“%2”是只读的，不能写入")};
    if (primary == SQLITE_FULL)
        return {ErrorKind::Other, QStringLiteral("磁盘已满，不能写入%1的数据库文件“%2”")};
    if (primary == SQLITE_CANTOPEN)
        return {ErrorKind::Connection, QStringLiteral("不能打开%1的数据库文件“%2”")};
    if (primary == SQLITE_IOERR)
        return {ErrorKind::Connection, QStringLiteral("读写%1的数据库文件“%2”时出错")};
    // An empty result leaves the error without a known kind or message.
    return {};
}

} // namespace sd::db
