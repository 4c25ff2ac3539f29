#pragma once
#include "ConnectionString.h"
#include "DbError.h"
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace sd::db {

class Connection;

enum class Engine { SQLite, PostgreSQL };

struct ColumnInfo {
    QString name;     // as the engine reports it (upper case in this program's tables)
    QString type;     // declared type, upper case ("VARCHAR", "INTEGER", ...)
    int size = 0;     // declared text size in GBK bytes, 0 when unsized
    bool primaryKey = false;
};

// Everything that differs between the two engines lives in one driver per engine; the rest of
// the program asks the driver instead of testing which engine it runs on.
//
// "Server items" are connection items without Initial Catalog: for SQLite the data folder
// (Data Source), for PostgreSQL the server, user and password. A database on a server is named
// by a code: SQLite keeps it in the file <data folder>/<code>.db, PostgreSQL as the database
// <code> (quoted, so its letter case is kept).
class EngineDriver {
public:
    virtual ~EngineDriver() = default;

    static const EngineDriver &of(Engine engine);
    static const EngineDriver &of(const ConnectionString &items);

    virtual Engine engine() const = 0;

    // ----- where a database lives
    // SQLite: the database file; PostgreSQL: the database name.
    virtual QString databaseName(const ConnectionString &cs) const = 0;
    // How messages name the place of a database: the file, or the database on its server.
    virtual QString place(const ConnectionString &cs) const = 0;

    // ----- opening
    // Checks what must hold before opening and fills the QtSql connection's settings. Throws
    // DbError (kind Connection) when an embedded file is missing and may not be created.
    virtual QString qtDriverName() const = 0;
    virtual void prepareOpen(QSqlDatabase &db, const ConnectionString &cs, bool createIfMissing) const = 0;
    // Session settings and the functions the program's SQL expects, right after opening.
    virtual void afterOpen(Connection &c) const = 0;
    // Functions the program's SQL expects from the server (len, str, round of a float).
    virtual void installDialectFunctions(Connection &c) const = 0;
    // Lets every workstation login of the server use the open database (an account set or the
    // catalogue). Only the database's owner can; for others, and on an engine without logins,
    // it does nothing. Without always, a database that was shared once is left as it is.
    virtual void shareWithUsers(Connection &, bool always = false) const { (void)always; }

    // ----- statements
    // The statement that starts a transaction.
    virtual QString beginStatement() const = 0;
    // The statement that starts a read transaction (one snapshot, no write lock).
    virtual QString beginReadStatement() const = 0;
    // Whether results may stream row by row (false: read whole, so callers can nest statements).
    virtual bool streamsResults() const = 0;
    // Asked once a link is open: whether statements with parameters stay prepared on the link
    // for their next use (Connection keeps them by text), so a statement run again costs one
    // exchange with the engine instead of prepare, execute and free.
    virtual bool keepsStatements(Connection &) const { return false; }
    // Whether the engine reports unquoted identifiers in lower case.
    virtual bool reportsLowerCaseNames() const = 0;
    // The dialect: the program's SQL text as this engine runs it.
    virtual QString translate(const QString &sql) const = 0;
    // Runs a script of several statements without parameters.
    virtual void executeBatch(Connection &c, const QString &sql) const = 0;
    // Takes the lock every writer of stock holds until its transaction ends.
    virtual void lockWriters(Connection &c) const = 0;

    // ----- what a database holds
    // Names of every table and view, upper case.
    virtual QSet<QString> objectNames(Connection &c) const = 0;
    virtual bool tableExists(Connection &c, const QString &table) const = 0;
    virtual QList<ColumnInfo> columns(Connection &c, const QString &table) const = 0;
    // The column type of a key that numbers itself.
    virtual QString autoNumberKey() const = 0;

    // ----- errors
    // A DbError for an engine error: its kind, and for the kinds the program knows a Chinese
    // sentence naming the account set (or file) with the engine's own text after it.
    // cs names the database the statement ran on; it may be empty.
    DbError error(const QSqlError &err, const ConnectionString &cs = {}) const;
    // The same for an error met while opening.
    DbError openError(const QSqlError &err, const ConnectionString &cs) const;

    // ----- databases on a server (server items as above)
    // Checks what must exist before a server is used at all (the embedded engine's data
    // folder); throws DbError (kind Connection).
    virtual void checkServer(const QString &serverItems) const = 0;
    virtual bool databaseExists(const QString &serverItems, const QString &code) const = 0;
    // Makes an empty database; an existing one is an error.
    virtual void createDatabase(const QString &serverItems, const QString &code) const = 0;
    // Makes the database when it is missing, also when another workstation makes it meanwhile.
    virtual void ensureDatabase(const QString &serverItems, const QString &code) const = 0;
    // Drops a database; one already gone is no error. With force, sessions still connected to
    // it are ended (only for a database being replaced, never for one being deleted).
    virtual void dropDatabase(const QString &serverItems, const QString &code, bool force = false) const = 0;
    // Takes over a database file made elsewhere (the demonstration set) under code. Returns
    // false when the engine cannot use the file as it is; the caller then copies its rows.
    virtual bool adoptFile(const QString &serverItems, const QString &code, const QString &file) const = 0;
    // The Data Source the settings give, resolved: for the embedded engine "(local)", "." or
    // empty mean defaultFolder ("." with a data-link file: the file's folder).
    virtual QString resolveDataSource(const QString &source, const QString &linkFolder,
                                      const std::function<QString()> &defaultFolder) const = 0;

    // How messages name the database of a connection: the account set by its code (帐套“CODE”),
    // the catalogue and the server's own database by what they are.
    static QString owner(const ConnectionString &cs);
    // A connection string for one database on a server.
    static QString withCatalog(const QString &serverItems, const QString &catalog);

protected:
    // One known kind of engine error: kind and Chinese text ("%1" the account set,
    // "%2" the place of the database).
    struct Known {
        ErrorKind kind = ErrorKind::Other;
        QString text;
    };
    virtual Known classify(const QSqlError &err, const QString &engineText) const = 0;
};

class SqliteDriver final : public EngineDriver {
public:
    Engine engine() const override { return Engine::SQLite; }
    QString databaseName(const ConnectionString &cs) const override;
    QString place(const ConnectionString &cs) const override;
    QString qtDriverName() const override { return QStringLiteral("QSQLITE"); }
    void prepareOpen(QSqlDatabase &db, const ConnectionString &cs, bool createIfMissing) const override;
    void afterOpen(Connection &c) const override;
    void installDialectFunctions(Connection &c) const override;
    QString beginStatement() const override;
    QString beginReadStatement() const override;
    bool streamsResults() const override { return true; }
    bool reportsLowerCaseNames() const override { return false; }
    QString translate(const QString &sql) const override;
    void executeBatch(Connection &c, const QString &sql) const override;
    void lockWriters(Connection &c) const override;
    QSet<QString> objectNames(Connection &c) const override;
    bool tableExists(Connection &c, const QString &table) const override;
    QList<ColumnInfo> columns(Connection &c, const QString &table) const override;
    QString autoNumberKey() const override;
    void checkServer(const QString &serverItems) const override;
    bool databaseExists(const QString &serverItems, const QString &code) const override;
    void createDatabase(const QString &serverItems, const QString &code) const override;
    void ensureDatabase(const QString &serverItems, const QString &code) const override;
    void dropDatabase(const QString &serverItems, const QString &code, bool force) const override;
    bool adoptFile(const QString &serverItems, const QString &code, const QString &file) const override;
    QString resolveDataSource(const QString &source, const QString &linkFolder,
                              const std::function<QString()> &defaultFolder) const override;

    // <data folder>/<code>.db, and the files SQLite keeps beside it.
    static QString fileOf(const QString &serverItems, const QString &code);
    static QStringList companionFiles(const QString &file);

protected:
    Known classify(const QSqlError &err, const QString &engineText) const override;
};

class PostgresDriver final : public EngineDriver {
public:
    // The group role account sets and the catalogue grant their use to: every login that is a
    // member may work in every account set; creating and dropping sets stays with their owner.
    static QString usersRole() { return QStringLiteral("StockDeskUsers"); }
    Engine engine() const override { return Engine::PostgreSQL; }
    QString databaseName(const ConnectionString &cs) const override;
    QString place(const ConnectionString &cs) const override;
    QString qtDriverName() const override { return QStringLiteral("QPSQL"); }
    void prepareOpen(QSqlDatabase &db, const ConnectionString &cs, bool createIfMissing) const override;
    void afterOpen(Connection &c) const override;
    void installDialectFunctions(Connection &c) const override;
    void shareWithUsers(Connection &c, bool always = false) const override;
    // Has the server refresh the planner's statistics of the stock tables after every few
    // thousand changed rows (owner only; others leave the set as it is).
    void keepStatisticsCurrent(Connection &c) const;
    QString beginStatement() const override;
    QString beginReadStatement() const override;
    bool streamsResults() const override { return false; }
    bool keepsStatements(Connection &c) const override;
    bool reportsLowerCaseNames() const override { return true; }
    QString translate(const QString &sql) const override;
    void executeBatch(Connection &c, const QString &sql) const override;
    void lockWriters(Connection &c) const override;
    QSet<QString> objectNames(Connection &c) const override;
    bool tableExists(Connection &c, const QString &table) const override;
    QList<ColumnInfo> columns(Connection &c, const QString &table) const override;
    QString autoNumberKey() const override;
    void checkServer(const QString &serverItems) const override;
    bool databaseExists(const QString &serverItems, const QString &code) const override;
    void createDatabase(const QString &serverItems, const QString &code) const override;
    void ensureDatabase(const QString &serverItems, const QString &code) const override;
    void dropDatabase(const QString &serverItems, const QString &code, bool force) const override;
    bool adoptFile(const QString &serverItems, const QString &code, const QString &file) const override;
    QString resolveDataSource(const QString &source, const QString &linkFolder,
                              const std::function<QString()> &defaultFolder) const override;

protected:
    Known classify(const QSqlError &err, const QString &engineText) const override;
};

} // namespace sd::db
