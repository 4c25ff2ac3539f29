#include "AccountServer.h"
#include "db/DataSet.h"
#include "schema/AccountSet.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace sd::connect {

using db::Connection;
using db::ConnectionString;
using db::DbError;
using db::Engine;
using db::ErrorKind;

QString productCode()
{
    return QString::fromLatin1(schema::kProductCode);
}

QString catalogueQuery()
{
    return QStringLiteral("select * from Veltro   where SoftFlag = '") + productCode() + QLatin1Char('\'');
}

QString serverItemsOf(const QString &connectionString)
{
    ConnectionString cs(connectionString);
    cs.remove(QStringLiteral("Initial Catalog"));
    return cs.toString();
}

QString checkAccountCode(const QString &code)
{
    return schema::checkAccountCode(code);
}

static QString withCatalog(const QString &serverItems, const QString &catalog)
{
    ConnectionString cs(serverItems);
    cs.set(QStringLiteral("Initial Catalog"), catalog);
    return cs.toString();
}

static bool pgDatabaseExists(Connection &admin, const QString &name)
{
    return admin.scalar(QStringLiteral("select count(*) from pg_database where datname = :N"),
                        {{QStringLiteral("N"), name}}).toInt() > 0;
}

void openServer(Connection &c, const QString &connectionString)
{
    c.close();
    c.setConnectionString(connectionString);
    if (c.engine() == Engine::SQLite) {
        const QString folder = c.dataFolder();
        if (folder.isEmpty() || !QDir(folder).exists())
            throw DbError(ErrorKind::Connection,
                          QStringLiteral("数据文件夹不存在：%1").arg(QDir::toNativeSeparators(folder)));
        c.open(Connection::OpenMode::CreateIfMissing);
        return;
    }
    try {
        c.open();
        return;
    } catch (const DbError &) {
        // A new server has no catalogue database yet: make it, then try again.
        Connection admin(withCatalog(serverItemsOf(connectionString), QStringLiteral("postgres")));
        admin.open();
        const QString name = c.items().value(QStringLiteral("Initial Catalog")).trimmed();
        if (pgDatabaseExists(admin, name))
            throw;
        try {
            admin.execute(QStringLiteral("CREATE DATABASE \"%1\"").arg(QString(name).remove(QLatin1Char('"'))));
        } catch (const DbError &) {
            // Another workstation made it a moment ago.
            if (!pgDatabaseExists(admin, name))
                throw;
        }
    }
    c.open();
}

void openAccount(Connection &c, const QString &connectionString)
{
    c.close();
    c.setConnectionString(connectionString);
    c.open();
}

void ensureCatalogue(Connection &master)
{
    if (master.tableExists(QStringLiteral("Veltro")))
        return;
    try {
        // The layout the account server's creation routine gives the catalogue.
        master.execute(master.isPostgres()
                           ? QStringLiteral("CREATE TABLE IF NOT EXISTS Veltro (\"order\" SERIAL PRIMARY KEY, "
                                            "dbname VARCHAR(50), fullname VARCHAR(50), SoftFlag VARCHAR(50))")
                           : QStringLiteral("CREATE TABLE IF NOT EXISTS Veltro (\"order\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                                            "dbname VARCHAR(50), fullname VARCHAR(50), SoftFlag VARCHAR(50))"));
    } catch (const DbError &) {
        // Two workstations making it at once: one of them wins.
        if (!master.tableExists(QStringLiteral("Veltro")))
            throw;
    }
}

namespace {
QString g_scriptPath;
}

void setCreationScriptPath(const QString &path)
{
    g_scriptPath = path;
}

void createAccountSet(const QString &serverItems, const NewAccountSet &set, const QString &scriptPath)
{
    schema::AccountSetOptions o;
    o.code = set.code;
    o.name = set.name;
    o.address = set.address;
    o.bank = set.bank;
    o.perStoreCosting = set.perStoreCosting;
    o.allowNegative = set.allowNegative;
    schema::createAccountSet(serverItemsOf(serverItems), o, scriptPath.isEmpty() ? g_scriptPath : scriptPath);
}

void insertCatalogueRow(const QString &serverItems, const QString &dbname, const QString &fullname)
{
    Connection master;
    openServer(master, withCatalog(serverItemsOf(serverItems), QStringLiteral("master")));
    ensureCatalogue(master);
    master.execute(QStringLiteral("INSERT INTO Veltro (dbname, fullname, SoftFlag) VALUES (:D, :F, :S)"),
                   {{QStringLiteral("D"), dbname}, {QStringLiteral("F"), fullname}, {QStringLiteral("S"), productCode()}});
}

void removeCatalogueRow(Connection &master, const QString &dbname)
{
    master.execute(QStringLiteral("DELETE FROM Veltro WHERE dbname = :D AND SoftFlag = :S"),
                   {{QStringLiteral("D"), dbname}, {QStringLiteral("S"), productCode()}});
}

static QString sqliteFile(const QString &serverItems, const QString &dbname)
{
    const QString folder = QDir::fromNativeSeparators(ConnectionString(serverItems).value(QStringLiteral("Data Source")).trimmed());
    return QDir(folder).filePath(dbname + QStringLiteral(".db"));
}

void dropAccountSet(const QString &serverItems, const QString &dbname)
{
    if (db::engineOf(ConnectionString(serverItems)) == Engine::PostgreSQL) {
        Connection admin(withCatalog(serverItemsOf(serverItems), QStringLiteral("postgres")));
        admin.open();
        // A database already gone leaves only its catalogue row to remove.
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(QString(dbname).remove(QLatin1Char('"'))));
        return;
    }
    const QString file = sqliteFile(serverItems, dbname);
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        if (QFileInfo::exists(file + suffix) && !QFile::remove(file + suffix))
            throw DbError(ErrorKind::Other, QStringLiteral("不能删除数据库文件：%1").arg(QDir::toNativeSeparators(file + suffix)));
}

QString demoFile(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("Nimbrel3000/DATA/") + productCode() + QStringLiteral("DEMO.db"));
}

// Copies every row of table from one connection to another, by column name, in one
// transaction of the target.
// With replaceKey, a target row with the same key is replaced instead of refused.
static void copyRows(Connection &from, Connection &to, const QString &table, const QString &replaceKey = {})
{
    QSqlQuery q = from.exec(QStringLiteral("SELECT * FROM ") + table);
    const QSqlRecord rec = q.record();
    QStringList names, marks;
    for (int i = 0; i < rec.count(); ++i) {
        names << rec.fieldName(i);
        marks << QStringLiteral(":P%1").arg(i);
    }
    const QString insert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QLatin1Char(','))
                           + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    to.beginTrans();
    try {
        while (q.next()) {
            QVariantMap params;
            for (int i = 0; i < rec.count(); ++i)
                params.insert(QStringLiteral("P%1").arg(i), q.value(i));
            if (!replaceKey.isEmpty())
                to.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + replaceKey + QStringLiteral(" = :K"),
                           {{QStringLiteral("K"), q.value(rec.indexOf(replaceKey))}});
            to.execute(insert, params);
        }
        to.commit();
    } catch (...) {
        to.rollback();
        throw;
    }
}

void attachDemoSet(const QString &serverItems, const QString &programDir, const QString &code, const QString &name)
{
    const QString source = demoFile(programDir);
    if (!QFileInfo::exists(source))
        throw DbError(ErrorKind::NotFound, QStringLiteral("演示帐套文件不存在：%1").arg(QDir::toNativeSeparators(source)));
    const QString items = serverItemsOf(serverItems);
    if (db::engineOf(ConnectionString(items)) == Engine::SQLite) {
        const QString target = sqliteFile(items, code);
        if (QFileInfo::exists(target))
            throw DbError(ErrorKind::DuplicateKey, QStringLiteral("数据库 '%1' 已存在").arg(code));
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target))
            throw DbError(ErrorKind::Other, QStringLiteral("不能复制演示帐套文件到：%1").arg(QDir::toNativeSeparators(target)));
        QFile(target).setPermissions(QFile(target).permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    } else {
        {
            Connection admin(withCatalog(items, QStringLiteral("postgres")));
            admin.open();
            if (pgDatabaseExists(admin, code))
                throw DbError(ErrorKind::DuplicateKey, QStringLiteral("数据库 '%1' 已存在").arg(code));
        }
        // The server gets an empty set made by the creation routine, then the demonstration
        // rows table by table.
        NewAccountSet set;
        set.code = code;
        set.name = name;
        createAccountSet(items, set, QString());
        Connection demo(QStringLiteral("Provider=SQLite;Data Source=") + QFileInfo(source).absolutePath()
                        + QStringLiteral(";Initial Catalog=") + QFileInfo(source).completeBaseName());
        demo.open();
        Connection target(withCatalog(items, code));
        target.open();
        QSqlQuery tables = demo.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        for (const QString &t : names) {
            target.execute(QStringLiteral("DELETE FROM ") + t);
            copyRows(demo, target, t);
        }
        // The creation routine listed the set already; the row below replaces it.
        Connection master(withCatalog(items, QStringLiteral("master")));
        master.open();
        removeCatalogueRow(master, code);
    }
    insertCatalogueRow(items, code, name);
}

QStringList importTables()
{
    return {QStringLiteral("AREA"),     QStringLiteral("VENDOR"),      QStringLiteral("CLIENT"),
            QStringLiteral("goodstype"), QStringLiteral("goods"),      QStringLiteral("UNIT"),
            QStringLiteral("STORE"),    QStringLiteral("RUKUTYPE"),    QStringLiteral("CHUKUTYPE"),
            QStringLiteral("BUMEN"),    QStringLiteral("EMPTYPE"),     QStringLiteral("EMPLOY"),
            QStringLiteral("KEYVALUETABLE"), QStringLiteral("AREATREE"), QStringLiteral("GOODSTYPETREE"),
            QStringLiteral("HUOJIA"),   QStringLiteral("STOREHUOJIA")};
}

QStringList importBaseData(const QString &serverItems, const QString &source, const QString &target)
{
    const QString items = serverItemsOf(serverItems);
    QStringList done;
    Connection to(withCatalog(items, target));
    to.open();
    if (to.engine() == Engine::SQLite) {
        const QString file = sqliteFile(items, source);
        if (!QFileInfo::exists(file))
            throw ImportError(importTables().first(), QStringLiteral("数据库 '%1' 不存在").arg(source));
        to.execute(QStringLiteral("ATTACH DATABASE ") + Connection::quote(file) + QStringLiteral(" AS SRC"));
        for (const QString &t : importTables()) {
            try {
                // One table at a time: a failing table leaves nothing of itself behind.
                to.beginTrans();
                // A new set already counts its own function codes; the source's counters win.
                if (t == QLatin1String("KEYVALUETABLE"))
                    to.execute(QStringLiteral("DELETE FROM KEYVALUETABLE WHERE TABLENAME IN (SELECT TABLENAME FROM SRC.KEYVALUETABLE)"));
                to.execute(QStringLiteral("INSERT INTO  ") + t + QStringLiteral(" SELECT * FROM  SRC.") + t + QLatin1Char(' '));
                to.commit();
            } catch (const DbError &e) {
                to.rollback();
                to.execute(QStringLiteral("DETACH DATABASE SRC"));
                throw ImportError(t, e.message());
            }
            done << t;
        }
        to.execute(QStringLiteral("DETACH DATABASE SRC"));
        return done;
    }
    Connection from(withCatalog(items, source));
    from.open();
    for (const QString &t : importTables()) {
        try {
            copyRows(from, to, t, t == QLatin1String("KEYVALUETABLE") ? QStringLiteral("TABLENAME") : QString());
        } catch (const DbError &e) {
            throw ImportError(t, e.message());
        }
        done << t;
    }
    return done;
}

} // namespace sd::connect
