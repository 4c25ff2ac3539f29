#pragma once
#include "ConnectionString.h"
#include "DbError.h"
#include "EngineDriver.h"
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantMap>
#include <QHash>
#include <memory>
#include <vector>

namespace sd::db {

// One database connection on one engine, chosen by the connection string:
//   Provider=SQLite;Data Source=<data folder>;Initial Catalog=<database>   -> <folder>/<database>.db
//   Provider=PostgreSQL;Data Source=<host[:port]>;Initial Catalog=<db>;User ID=..;Password=..
// Items the program does not use are kept and ignored. Identifiers are never quoted, so both
// engines treat table and column names without regard to case. What differs between the
// engines is asked of the engine's driver (driver()).
//
// Transactions follow simple rules: begin only when none is active, commit or roll back only
// when one is. Every statement goes through the dialect (translate()) so both engines run the
// program's SQL text, and through bound parameters so values never become SQL text.
class Connection : public QObject {
    Q_OBJECT
public:
    enum class OpenMode { Existing, CreateIfMissing };

    explicit Connection(QObject *parent = nullptr);
    explicit Connection(const QString &connectionString, QObject *parent = nullptr);
    ~Connection() override;

    void setConnectionString(const QString &text);
    QString connectionString() const { return m_cs.toString(); }
    const ConnectionString &items() const { return m_cs; }

    // Opens the connection; throws DbError (kind Connection) when the database cannot be reached.
    // With OpenMode::Existing an embedded database file that does not exist is an error.
    void open(OpenMode mode = OpenMode::Existing);
    void close();
    bool isOpen() const;

    // A lost link (server restarted, network gone, the embedded file's folder vanished) is
    // reported as a DbError of kind Connection with lostMessage(); the transaction it carried
    // is gone. The next statement reconnects first. A statement that failed this way is never
    // sent again, except a read outside a transaction, which is retried once on a new link.
    bool isLost() const { return m_lost; }
    static QString lostMessage();

    Engine engine() const { return m_driver->engine(); }
    bool isPostgres() const { return engine() == Engine::PostgreSQL; }
    const EngineDriver &driver() const { return *m_driver; }
    QSqlDatabase database() const;
    // SQLite: the database file; PostgreSQL: the database name.
    QString databaseName() const;
    // SQLite: the data folder.
    QString dataFolder() const;

    // Transactions.
    bool inTransaction() const { return m_inTransaction; }
    bool beginTrans();   // false, and nothing started, when one is already active
    // A read transaction: every statement until commit() sees the same committed data, and no
    // write lock is taken, so writers on other connections go on meanwhile. Only for work that
    // writes nothing (the engine may refuse a write in it).
    bool beginRead();
    bool commit();       // false when none is active; throws when the engine refuses
    bool rollback();     // false when none is active
    // A savepoint inside the active transaction, so one failing step can be undone alone.
    QString savepoint();
    void releaseSavepoint(const QString &name);
    void rollbackToSavepoint(const QString &name);

    // Statements. Parameters are named ":NAME" in the text and matched without regard to case;
    // a parameter named in the text but missing from params is bound as NULL.
    QSqlQuery exec(const QString &sql, const QVariantMap &params = {});
    int execute(const QString &sql, const QVariantMap &params = {}); // rows affected
    QVariant scalar(const QString &sql, const QVariantMap &params = {});
    // Runs a batch of several statements without parameters (DDL scripts).
    void executeBatch(const QString &sql);
    // The error of a statement that failed on this connection, naming its account set. A
    // prepared statement that failed inside a transaction is kept until the transaction ends:
    // PostgreSQL refuses to free it while the transaction is aborted.
    DbError failure(QSqlQuery &query);
    // Runs exactly one statement without parameters, whose values were written into the text by
    // quote(): the engine's one-statement protocol refuses a text holding a second statement
    // instead of running it. selectSingle returns the rows (numbers as qlonglong or double,
    // the rest as text), executeSingle the rows affected.
    QList<QVariantList> selectSingle(const QString &sql);
    int executeSingle(const QString &sql);

    // The dialect: rewrites the program's SQL for this engine.
    QString translate(const QString &sql) const;
    static QString translateFor(Engine engine, const QString &sql);

    // The one helper that turns a value into SQL text, for the rare statement that cannot bind:
    // a standard SQL literal (quotes doubled, backslashes as they are), which every connection
    // reads literally because open() sets standard_conforming_strings on PostgreSQL. Throws
    // DbError for a number that is not finite (it has no SQL literal on both engines) and for a
    // text holding the character U+0000 (no engine keeps it in a text).
    static QString quote(const QVariant &value);

    bool tableExists(const QString &table);
    QSet<QString> objectNames(); // every table and view, upper case
    QList<ColumnInfo> columns(const QString &table); // cached per table
    QStringList primaryKey(const QString &table);

    // Functions the program's SQL expects from the server (len, str, round of a float).
    void installDialectFunctions();

signals:
    void transactionCommitted();
    void transactionRolledBack();
    void aboutToClose();
    void connectionLost();

private:
    [[noreturn]] void fail(QSqlQuery &query);
    void releaseFailed();
    int runSingle(const QString &sql, QList<QVariantList> *rows);
    [[noreturn]] void fail(const QSqlError &err, const QString &sql) const;

    void openLink(OpenMode mode);
    void dropLink();
    void reconnect();
    void ensureLink();
    bool linkBroken(const QSqlError &err);
    void markLost();
    struct StatementText {
        QString text;      // as the engine runs it
        QStringList names; // its parameters, each once
        bool retrySafe = false;
        // For a statement kept on the link: the text with its placeholders numbered ($1, $2,
        // ...) in order, and the parameter each number stands for.
        QString keptText;
        QStringList keptOrder;
    };
    const StatementText &statementText(const QString &sql);
    bool runStatement(QSqlQuery &q, const StatementText &st, const QVariantMap &params);
    bool runKept(QSqlQuery &q, const StatementText &st, const QVariantMap &params);
    void forgetKept();

    bool m_opened = false; // open() succeeded and close() was not called since
    bool m_lost = false;

    ConnectionString m_cs;
    const EngineDriver *m_driver = &EngineDriver::of(Engine::SQLite);
    std::vector<std::unique_ptr<QSqlQuery>> m_failed;
    QString m_name;
    bool m_inTransaction = false;
    int m_savepointCounter = 0;
    QHash<QString, QList<ColumnInfo>> m_columnCache;
    QHash<QString, StatementText> m_textCache;
    StatementText m_longText;
    // Statements prepared on the current link, by their engine text (see keepsStatements()).
    bool m_keepStatements = false;
    QHash<QString, QString> m_kept;
    int m_keptCounter = 0;
};

// Engine of a connection string without opening it.
Engine engineOf(const ConnectionString &cs);

} // namespace sd::db
