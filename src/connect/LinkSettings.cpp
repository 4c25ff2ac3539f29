/*
 * Locates the program folder and the settings database, turns connection text into a usable
 * connection string, and composes connection strings for the program's two login kinds.
 * resolveConnectionString expands a "FILE NAME=" data-link reference into the initstring it holds
 * and lets the engine driver rewrite the Data Source. LinkSettings opens the settings database
 * through that data-link file; load reads the SecurityFlag and then the matching link table into
 * rows, the composed settings string and the server, login and password fields, and save writes a
 * chosen login kind back into those tables. The compose functions join keyword=value items with
 * semicolons.
 */
#include "LinkSettings.h"
#include "db/DataSet.h"
#include "db/EngineDriver.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace sd::connect {

namespace {
// Set by setProgramDir; when non-empty it replaces the application folder in programDir.
QString g_programDir;

// Appends a '/' unless the text already ends with either separator; an empty folder stays empty,
// so paths built on it are relative.
QString withSlash(const QString &dir)
{
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))
        return dir;
    return dir + QLatin1Char('/');
}

const QString kFileName = QStringLiteral("FILE NAME=");
} // namespace

QString programDir()
{
    if (!g_programDir.isEmpty())
        return g_programDir;
    // Without an application object there is no folder to ask for, so an empty string is returned.
    if (!QCoreApplication::instance())
        return {};
    return withSlash(QCoreApplication::applicationDirPath());
}

void setProgramDir(const QString &dir)
{
    g_programDir = withSlash(dir);
}

QString settingsLinkString(const QString &dir)
{
    // Example: "/opt/app" gives "FILE NAME=/opt/app/StockLINK.UDL"; an empty dir gives a file name
    // relative to the working folder.
    return kFileName + withSlash(dir) + QStringLiteral("StockLINK.UDL");
}

QString defaultDataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString folder = QDir(base).filePath(QStringLiteral("data"));
    // The folder is created on every call, so the returned path exists whenever mkpath succeeds.
    QDir().mkpath(folder);
    return folder;
}

QString resolveConnectionString(const QString &text)
{
    QString cs = text;
    QString folder; // where a "." data source points
    // The keyword match ignores case and surrounding blanks, so " file name=x.udl" is also read as
    // a file reference.
    if (cs.trimmed().startsWith(kFileName, Qt::CaseInsensitive)) {
        const QString path = cs.trimmed().mid(kFileName.size()).trimmed();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw db::DbError(db::ErrorKind::Connection,
                              QStringLiteral("无法打开数据连接文件：%1").arg(QDir::toNativeSeparators(path)));
        // A data-link file: section line, comments, then the initstring.
        cs.clear();
        // Every usable line overwrites cs, so the last non-blank line that is neither a comment
        // nor a section header is the result; a file with no such line leaves cs empty.
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QString l = line.trimmed();
            if (l.isEmpty() || l.startsWith(QLatin1Char(';')) || l.startsWith(QLatin1Char('[')))
                continue;
            cs = l;
        }
        // The driver gets the data-link file's own folder to resolve the data source against; for
        // plain text the folder stays empty.
        folder = QFileInfo(path).absolutePath();
    }
    db::ConnectionString items(cs);
    const QString source = items.value(QStringLiteral("Data Source"));
    const QString resolved = db::EngineDriver::of(items).resolveDataSource(source, folder, defaultDataFolder);
    // When the driver leaves the data source unchanged, the text is returned as it was, keeping
    // its own item order and spelling instead of a reformatted string.
    if (resolved == source)
        return cs;
    items.set(QStringLiteral("Data Source"), resolved);
    return items.toString();
}

// ------------------------------------------------------------------------------------------

LinkSettings::LinkSettings(const QString &dir) : m_conn(std::make_unique<db::Connection>())
{
    const QString link = settingsLinkString(dir);
    // The first attempt swallows any error; the second, made only when the connection is still
    // closed, is not guarded, so a second failure propagates to the constructor's caller.
    try {
        m_conn->setConnectionString(resolveConnectionString(link));
        m_conn->open();
    } catch (const std::exception &) {
    }
    if (!m_conn->isOpen()) {
        m_conn->setConnectionString(resolveConnectionString(link));
        m_conn->open();
    }
}

LinkSettings::~LinkSettings() = default;

void LinkSettings::load()
{
    m_rows.clear();
    m_linkStr.clear();
    m_serverName.clear();
    m_loginName.clear();
    m_password.clear();
    {
        db::DataSet q(m_conn.get());
        q.setSql(QStringLiteral("select * from SETDBLINK order by id"));
        q.open();
        // Only the first row by id is read; an empty table counts as flag 0.
        m_flag = q.isEmpty() ? 0 : q.value(QStringLiteral("SecurityFlag")).toInt();
        q.close();
    }
    // Unlike the flag query above, a failure reading the link table is caught, leaving no rows and
    // an empty settings string.
    try {
        db::DataSet q(m_conn.get());
        q.setSql(m_flag == 1 ? QStringLiteral("select * from DBLINK20040928 order by id")
                             : QStringLiteral("select * from DBLINK order by id"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            m_rows.append({q.text(QStringLiteral("ID")), q.text(QStringLiteral("C1")), q.text(QStringLiteral("C2"))});
    } catch (const std::exception &) {
        m_rows.clear(); // the string stays empty; connecting with it fails later
    }
    m_linkStr = composeSettingsString(m_rows);
    // The first row is taken as it is; roles are noted from the second row on.
    for (int i = 1; i < m_rows.size(); ++i) {
        const LinkRow &r = m_rows.at(i);
        // Later rows with the same id overwrite earlier ones. Under flag 1 only row 0005 is read
        // and login and password stay empty; otherwise 0006 is the server, 0004 the login and 0002
        // the password.
        if (m_flag == 1) {
            if (r.id == QLatin1String("0005"))
                m_serverName = r.value;
        } else if (r.id == QLatin1String("0006")) {
            m_serverName = r.value;
        } else if (r.id == QLatin1String("0004")) {
            m_loginName = r.value;
        } else if (r.id == QLatin1String("0002")) {
            m_password = r.value;
        }
    }
}

bool LinkSettings::save(bool sqlLogin, const QString &server, const QString &user, const QString &password)
{
    // Values are trimmed before the emptiness checks, so a server of only blanks is refused; the
    // password may be empty.
    const QString s = server.trimmed(), u = user.trimmed(), p = password.trimmed();
    if (sqlLogin) {
        // Returning false here happens before any write, so the tables are left unchanged.
        if (s.isEmpty() || u.isEmpty())
            return false;
        // The SQL option writes flag 0 and the rows that load reads under that flag; the in-memory
        // fields are refreshed only by the next load.
        m_conn->execute(QStringLiteral("UPDATE SETDBLINK SET SecurityFlag = 0"));
        const QString sql = QStringLiteral("UPDATE DBLINK SET C2 = :V WHERE ID = :ID");
        m_conn->execute(sql, {{QStringLiteral("V"), s}, {QStringLiteral("ID"), QStringLiteral("0006")}});
        m_conn->execute(sql, {{QStringLiteral("V"), u}, {QStringLiteral("ID"), QStringLiteral("0004")}});
        m_conn->execute(sql, {{QStringLiteral("V"), p}, {QStringLiteral("ID"), QStringLiteral("0002")}});
    } else {
        if (s.isEmpty())
            return false;
        // The integrated option writes flag 1 and only the server row 0005 of the other table,
        // leaving the SQL rows as they were.
        m_conn->execute(QStringLiteral("UPDATE SETDBLINK SET SecurityFlag = 1"));
        m_conn->execute(QStringLiteral("UPDATE DBLINK20040928 SET C2 = :V WHERE ID = '0005'"), {{QStringLiteral("V"), s}});
    }
    return true;
}

// ------------------------------------------------------------------------------------------

static QString item(const QString &keyword, const QString &value)
{
    return keyword + QLatin1Char('=') + value;
}

// Example: rows with keyword and value Provider/SQLite and Data Source/x give
// "Provider=SQLite;Data Source=x"; no rows give an empty string.
QString composeSettingsString(const QList<LinkRow> &rows)
{
    QStringList parts;
    for (const LinkRow &r : rows)
        parts << item(r.keyword, r.value);
    return parts.join(QLatin1Char(';'));
}

QString composeAccountString(const QList<LinkRow> &rows, const QString &catalog)
{
    QStringList parts;
    for (int i = 0; i < rows.size(); ++i) {
        const LinkRow &r = rows.at(i);
        // The first item is never replaced; every later Initial Catalog item takes the given
        // catalog, so catalog "acc01" turns "Initial Catalog=master" into "Initial Catalog=acc01".
        if (i > 0 && r.keyword == QLatin1String("Initial Catalog"))
            parts << item(QStringLiteral("Initial Catalog"), catalog);
        else
            parts << item(r.keyword, r.value);
    }
    return parts.join(QLatin1Char(';'));
}

static QString sqlServerString(const QString &server, const QString &user, const QString &password)
{
    // Builds a fixed list of items in this order, with Initial Catalog always "master" and the
    // server trimmed; user and password go in as passed.
    return QStringList{item(QStringLiteral("Provider"), QStringLiteral("PostgreSQL")),
                       item(QStringLiteral("Password"), password),
                       item(QStringLiteral("Persist Security Info"), QStringLiteral("True")),
                       item(QStringLiteral("User ID"), user),
                       item(QStringLiteral("Initial Catalog"), QStringLiteral("master")),
                       item(QStringLiteral("Data Source"), server.trimmed()),
                       QStringLiteral("Use Procedure for Prepare=1"),
                       QStringLiteral("Auto Translate=True"),
                       QStringLiteral("Packet Size=4096"),
                       QStringLiteral("Workstation ID= "),
                       QStringLiteral("Use Encryption for Data=False"),
                       QStringLiteral("Tag with column collation when possible=False")}
        .join(QLatin1Char(';'));
}

QString composeSqlLoginString(const QString &server, const QString &user, const QString &password)
{
    return sqlServerString(server, user.trimmed(), password.trimmed());
}

QString composeSaString(const QString &server, const QString &password)
{
    // The administrator is always the "Sa" login; its password goes in as typed.
    return sqlServerString(server, QStringLiteral("Sa"), password);
}

QString composeIntegratedString(const QString &server)
{
    // Only the server varies; it becomes the trimmed Data Source beside fixed provider, security
    // and catalog items.
    return QStringList{item(QStringLiteral("Provider"), QStringLiteral("SQLite")),
                       item(QStringLiteral("Integrated Security"), QStringLiteral("SSPI")),
                       item(QStringLiteral("Persist Security Info"), QStringLiteral("False")),
                       item(QStringLiteral("Initial Catalog"), QStringLiteral("master")),
                       item(QStringLiteral("Data Source"), server.trimmed())}
        .join(QLatin1Char(';'));
}

QString composeMasterFromRows(const QList<LinkRow> &rows)
{
    QStringList parts;
    for (const LinkRow &r : rows)
        parts << item(r.keyword, r.id == QLatin1String("0004") ? QStringLiteral("master") : r.value);
    return parts.join(QLatin1Char(';'));
}

} // namespace sd::connect
