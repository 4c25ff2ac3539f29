#include "AccountSet.h"
#include "codec/CipherString.h"
#include "db/Connection.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sd::schema {

using sd::db::Connection;
using sd::db::ConnectionString;
using sd::db::DbError;
using sd::db::Engine;

namespace {

const QLatin1String kEndMarker("----------ENDFLAG");

QStringList oneError(const QString &text) { return QStringList{text}; }

// Makes sure the catalogue database and its table exist, then writes this set's row.
void writeCatalogueRow(const QString &serverItems, Engine engine, const QString &code, const QString &name)
{
    if (engine == Engine::PostgreSQL) {
        Connection admin(accountConnectionString(serverItems, QStringLiteral("postgres")));
        admin.open();
        const bool present = admin.scalar(QStringLiteral("select count(*) from pg_database where datname = 'master'")).toInt() > 0;
        if (!present) {
            try {
                admin.execute(QStringLiteral("CREATE DATABASE master"));
            } catch (const DbError &e) {
                // Another workstation created it a moment ago.
                if (admin.scalar(QStringLiteral("select count(*) from pg_database where datname = 'master'")).toInt() == 0)
                    throw;
            }
        }
    }
    Connection master(accountConnectionString(serverItems, QStringLiteral("master")));
    master.open(Connection::OpenMode::CreateIfMissing);
    if (engine == Engine::PostgreSQL)
        master.execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS Veltro (\"order\" SERIAL PRIMARY KEY, dbname VARCHAR(50), "
            "fullname VARCHAR(50), SoftFlag VARCHAR(50))"));
    else
        master.execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS Veltro (\"order\" INTEGER PRIMARY KEY AUTOINCREMENT, dbname VARCHAR(50), "
            "fullname VARCHAR(50), SoftFlag VARCHAR(50))"));
    master.beginTrans();
    try {
        // The database was just replaced: an older row of this product for the same code is stale.
        master.execute(QStringLiteral("DELETE FROM Veltro WHERE dbname = :CODE AND SoftFlag = :FLAG"),
                       {{QStringLiteral("CODE"), code}, {QStringLiteral("FLAG"), QLatin1String(kProductCode)}});
        master.execute(QStringLiteral("INSERT INTO Veltro (dbname, fullname, SoftFlag) VALUES (:CODE, :NAME, :FLAG)"),
                       {{QStringLiteral("CODE"), code}, {QStringLiteral("NAME"), name},
                        {QStringLiteral("FLAG"), QLatin1String(kProductCode)}});
        master.commit();
    } catch (...) {
        master.rollback();
        throw;
    }
}

void dropExisting(const QString &serverItems, Engine engine, const QString &code)
{
    if (engine == Engine::PostgreSQL) {
        Connection admin(accountConnectionString(serverItems, QStringLiteral("postgres")));
        admin.open();
        // The code is checked to be a plain identifier; quoting keeps its letter case, so the
        // database is found under exactly the name the connection string gives.
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(code));
        admin.execute(QStringLiteral("CREATE DATABASE \"%1\"").arg(code));
        return;
    }
    const QString folder = QDir::fromNativeSeparators(ConnectionString(serverItems).value(QStringLiteral("Data Source")).trimmed());
    if (folder.isEmpty())
        throw AccountSetError(oneError(QStringLiteral("没有指定数据文件夹（Data Source）")));
    if (!QDir().mkpath(folder))
        throw AccountSetError(oneError(QStringLiteral("不能创建数据文件夹：%1").arg(QDir::toNativeSeparators(folder))));
    const QString file = QDir(folder).filePath(code + QStringLiteral(".db"));
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        const QString f = file + suffix;
        if (QFileInfo::exists(f) && !QFile::remove(f))
            throw AccountSetError(oneError(QStringLiteral("不能删除已有的帐套文件：%1").arg(QDir::toNativeSeparators(f))));
    }
}

} // namespace

AccountSetError::AccountSetError(const QStringList &errors)
    : std::runtime_error(errors.join(QLatin1Char('\n')).toStdString()), m_errors(errors)
{
}

QString defaultScriptPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ini/EncryptQLT6400.sql"));
}

QString accountConnectionString(const QString &serverItems, const QString &catalog)
{
    ConnectionString cs(serverItems);
    cs.set(QStringLiteral("Initial Catalog"), catalog);
    return cs.toString();
}

QString checkAccountCode(const QString &rawCode)
{
    const QString code = rawCode.trimmed();
    if (code.isEmpty())
        return QStringLiteral("帐套编码不能为空");
    const QChar first = code.at(0);
    if (!((first >= QLatin1Char('A') && first <= QLatin1Char('Z')) || (first >= QLatin1Char('a') && first <= QLatin1Char('z'))))
        return QStringLiteral("帐套编码必须以a..Z或A...Z字母开头");
    // The code becomes a database and file name: only letters, digits and "_" may follow.
    for (QChar c : code)
        if (!(c.isDigit() && c.unicode() < 128) && !((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            && c != QLatin1Char('_'))
            return QStringLiteral("帐套编码只能包含字母、数字和下划线");
    if (code.size() > 50)
        return QStringLiteral("帐套编码不能超过50个字符");
    if (code.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0
        || code.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0
        || code.startsWith(QLatin1String("template"), Qt::CaseInsensitive))
        return QStringLiteral("帐套编码不能使用系统数据库的名称");
    return QString();
}

QStringList readCreationScript(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AccountSetError(oneError(QStringLiteral("不能读取建帐脚本文件：%1").arg(QDir::toNativeSeparators(path))));
    const QList<QByteArray> raw = file.readAll().split('\n');
    const QByteArray key = sd::codec::scriptKey();
    QStringList batches;
    QString command;
    bool first = true;
    for (int i = 0; i < raw.size(); ++i) {
        QByteArray line = raw.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        if (i == raw.size() - 1 && line.isEmpty())
            break;
        QString text;
        try {
            text = line.trimmed().isEmpty() ? QString() : sd::codec::cipherString(QString::fromLatin1(line.trimmed()), key, false);
        } catch (const std::exception &e) {
            throw AccountSetError(oneError(QStringLiteral("建帐脚本第%1行不能解密：%2").arg(i + 1).arg(QString::fromUtf8(e.what()))));
        }
        if (first) {
            command = text;
            first = false;
        } else if (text.contains(kEndMarker)) {
            batches << command;
            command = QStringLiteral(" ");
        } else {
            command += QStringLiteral("\r\n") + text;
        }
    }
    return batches;
}

void createAccountSet(const QString &serverItems, const AccountSetOptions &options, const QString &scriptPath)
{
    const QString code = options.code.trimmed();
    const QString name = options.name.trimmed();
    const QString reason = checkAccountCode(code);
    if (!reason.isEmpty())
        throw AccountSetError(oneError(reason));
    if (name.isEmpty())
        throw AccountSetError(oneError(QStringLiteral("帐套名称不能为空")));
    const QStringList batches = readCreationScript(scriptPath.isEmpty() ? defaultScriptPath() : scriptPath);

    ConnectionString server(serverItems);
    server.remove(QStringLiteral("Initial Catalog"));
    const QString items = server.toString();
    const Engine engine = sd::db::engineOf(server);

    try {
        dropExisting(items, engine, code);
        Connection db(accountConnectionString(items, code));
        db.open(Connection::OpenMode::CreateIfMissing);
        // The whole script and the header row in one transaction: a failure leaves an empty
        // database, never a half-built one.
        db.beginTrans();
        try {
            for (int i = 0; i < batches.size(); ++i) {
                if (batches.at(i).trimmed().isEmpty())
                    continue;
                try {
                    db.executeBatch(batches.at(i));
                } catch (const DbError &e) {
                    throw AccountSetError(oneError(QStringLiteral("建帐脚本第%1段执行失败：%2").arg(i + 1).arg(e.message())));
                }
            }
            db.execute(QStringLiteral(
                "INSERT INTO ACCINFO (GUID, DANWEINAME, BANK, STATUS, ADDRESSPHONE, PRINTCOUNT, STOREHSFS, "
                "YYYYMMFS, YYYYMMFSDATE, NEGCLOSEOFF, JISUANAPRICE, VERSION) VALUES ('0001', :NAME, :BANK, 0, "
                ":ADDR, 5, :HSFS, 1, 25, :NEG, 0, '2.4')"),
                {{QStringLiteral("NAME"), options.name}, {QStringLiteral("BANK"), options.bank},
                 {QStringLiteral("ADDR"), options.address}, {QStringLiteral("HSFS"), options.perStoreCosting ? 1 : 0},
                 {QStringLiteral("NEG"), options.allowNegative ? 1 : 0}});
            db.commit();
        } catch (...) {
            db.rollback();
            throw;
        }
        db.close();
        writeCatalogueRow(items, engine, code, name);
    } catch (const AccountSetError &) {
        throw;
    } catch (const DbError &e) {
        throw AccountSetError(oneError(e.message()));
    }
}

} // namespace sd::schema
