/*
 * Backs up, restores, rebuilds and upgrades one account set, on either a SQLite file or a
 * PostgreSQL server, and picks the path by the engine of the server string. SQLite work calls the
 * sqlite3 page-copy interface directly. A backup copies the live file into a .part file that is
 * then moved over the target, and a restore copies the backup into a scratch file, checks it, and
 * only then copies it over the live file. PostgreSQL work runs the pg_dump and pg_restore client
 * tools of a matching major version; a restore fills a scratch database, checks it, ends this
 * program's own sessions and swaps database names. Rebuild and upgrade run all their statements in
 * one transaction that is rolled back on any failure.
 */
#include "Maintenance.h"
#include "AccountSet.h"
#include "AccountSetStore.h"
#include "BillKinds.h"
#include "db/Connection.h"
#include "db/EngineDriver.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QVersionNumber>
#include <sqlite3.h>

namespace sd::schema {

using db::Connection;
using db::ConnectionString;
using db::DbError;
using db::EngineDriver;
using Kind = MaintenanceError::Kind;

namespace {

// Shown when a PostgreSQL restore finds a session that is not one of this program's own, or when
// the set cannot be renamed aside because sessions stay.
const QString kInUse = QStringLiteral("数据库正在使用中，造成数据恢复失败。可能是由于其他用户没有退出，请确认推出然后重试！");
// A line holding this text anywhere ends one batch of the upgrade script; the marker line itself
// belongs to no batch.
const QString kEndMarker = QStringLiteral("----------ENDFLAG");

// Paths in messages use the platform's separators.
QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

MaintenanceError failed(const QString &text) { return MaintenanceError(Kind::Failed, text); }
// Every bad-backup message starts by saying the backup cannot be used and the set was not changed,
// so callers can show it as it is.
MaintenanceError badBackup(const QString &text)
{
    return MaintenanceError(Kind::BadBackup, QStringLiteral("备份文件不能使用，帐套没有改变：") + text);
}

// Deletes the file and every companion file the SQLite driver names for it, so a scratch or part
// file left by an earlier run brings no stale journal into a new one.
void removeWithCompanions(const QString &file)
{
    for (const QString &f : QStringList{file} + db::SqliteDriver::companionFiles(file))
        QFile::remove(f);
}

// Replaces target by the finished file part (on the same folder, so the rename is cheap).
void putInPlace(const QString &part, const QString &target)
{
    // QFile::rename does not overwrite, so an existing target is removed first; if that fails, the
    // part is dropped and the old target stays.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(part);
        throw failed(QStringLiteral("不能替换文件：%1").arg(shown(target)));
    }
    // At this point the old target is already gone, so a failed rename leaves no target, and the
    // part is removed too.
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        throw failed(QStringLiteral("不能写入文件：%1").arg(shown(target)));
    }
}

// The version of a set as numbers; "2.4" < "2.5".
QVersionNumber versionOf(const QString &text) { return QVersionNumber::fromString(text.trimmed()); }

// Checks an open account-set database: every table and view, a readable version this program
// knows. Returns the reason it cannot be used, empty when it can.
QString unusableReason(Connection &c)
{
    // Every table and view the store expects must be present; the reason lists the missing names.
    const QStringList missing = AccountSetStore::missingObjects(c);
    if (!missing.isEmpty())
        return QStringLiteral("缺少表或视图：%1").arg(missing.join(QStringLiteral("、")));
    QSqlQuery q = c.exec(QStringLiteral("SELECT VERSION FROM ACCINFO WHERE GUID = '0001'"));
    if (!q.next())
        return QStringLiteral("没有帐套信息（ACCINFO）");
    // A NULL VERSION counts as 1.8, as it does in dataVersion.
    const QString version = q.value(0).isNull() ? QStringLiteral("1.8") : q.value(0).toString().trimmed();
    const QVersionNumber v = versionOf(version);
    // QVersionNumber compares part by part as numbers, so 2.10 is newer than 2.9. Text that does
    // not parse gives a null version and is refused, and so is any version newer than
    // kDataVersion.
    if (v.isNull() || v > versionOf(QString::fromLatin1(kDataVersion)))
        return QStringLiteral("帐套版本“%1”不能识别").arg(version);
    return {};
}

// ----------------------------------------------------------------------------- SQLite

class RawSqlite {
public:
    // Opens the file with the given sqlite3 flags, or throws a failed error naming the file.
    // sqlite3_open_v2 can return a handle even when it fails, so the message is read from that
    // handle and the handle is closed before the throw. The 15 s busy timeout makes later
    // statements wait for other writers instead of failing at once.
    RawSqlite(const QString &file, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_h, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString text = m_h ? QString::fromUtf8(sqlite3_errmsg(m_h)) : QStringLiteral("SQLite error %1").arg(rc);
            sqlite3_close_v2(m_h);
            m_h = nullptr;
            throw failed(QStringLiteral("不能打开文件 %1：%2").arg(shown(file), text));
        }
        sqlite3_busy_timeout(m_h, 15000);
    }
    ~RawSqlite() { close(); }
    // Can be called before the destructor: the handle is cleared, so the destructor's own call
    // closes nothing twice.
    void close()
    {
        if (m_h)
            sqlite3_close_v2(m_h);
        m_h = nullptr;
    }
    sqlite3 *handle() const { return m_h; }
    QString lastError() const { return QString::fromUtf8(sqlite3_errmsg(m_h)); }
    // Runs statements; returns the SQLite code and fills text with the first value of the last
    // row any of them returned.
    int exec(const char *sql, QString *text = nullptr)
    {
        auto cb = [](void *out, int n, char **values, char **) -> int {
            if (out && n > 0 && values[0])
                *static_cast<QString *>(out) = QString::fromUtf8(values[0]);
            return 0;
        };
        return sqlite3_exec(m_h, sql, cb, text, nullptr);
    }

private:
    sqlite3 *m_h = nullptr;
};

// Copies every page of from into to in one pass: a consistent copy of from, written to to in
// one transaction (a failure leaves to as it was). Returns the SQLite code.
int copyPages(RawSqlite &from, RawSqlite &to)
{
    // A null backup object means init failed, and the error code is then read from the destination
    // connection.
    sqlite3_backup *b = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!b)
        return sqlite3_errcode(to.handle());
    int rc;
    int waits = 0;
    do {
        // A page count of -1 asks for all remaining pages in one step. Busy or locked steps are
        // retried every 100 ms, at most 150 times (about 15 s), and after that the busy code is
        // returned. OK means pages remain, so the loop steps again.
        rc = sqlite3_backup_step(b, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++waits > 150)
                break;
            QThread::msleep(100);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // finish must run in every case to release the backup object. Its code counts only when the
    // copy reached DONE; otherwise the failing step code is returned.
    const int finish = sqlite3_backup_finish(b);
    return rc == SQLITE_DONE ? finish : rc;
}

// Extended result codes keep the primary code in the low byte, so extended busy and locked codes
// count as well.
bool busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

void sqliteBackup(const QString &server, const QString &code, const QString &target)
{
    // fileOf names the live database file of the set on this server.
    const QString live = db::SqliteDriver::fileOf(server, code);
    if (!QFileInfo::exists(live))
        throw failed(QStringLiteral("帐套“%1”的数据库文件不存在：%2").arg(code, shown(live)));
    // The copy is built in target.part and moved over the target only when it is complete, so a
    // failed backup never replaces an earlier file at that path.
    const QString part = target + QStringLiteral(".part");
    removeWithCompanions(part);
    {
        RawSqlite from(live, SQLITE_OPEN_READONLY);
        RawSqlite to(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        const int rc = copyPages(from, to);
        // A backup is one plain file: no write-ahead log beside it.
        if (rc == SQLITE_OK)
            to.exec("PRAGMA journal_mode=DELETE");
        // A busy code means another workstation held the set for the whole wait, and that case
        // gets its own message. The part and its companions are removed only after the handle is
        // closed.
        if (rc != SQLITE_OK) {
            const QString text = busy(rc) ? QStringLiteral("帐套正被其他工作站写入，请稍后再试") : to.lastError();
            to.close();
            removeWithCompanions(part);
            throw failed(text);
        }
    }
    putInPlace(part, target);
}

// Reads n bytes starting at at as one big-endian unsigned number, the byte order of the SQLite
// file header.
quint32 bigEndian(const QByteArray &b, int at, int n)
{
    quint32 v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// A database file holds whole pages, as many as its header says: SQLite itself reads a cut-off
// file as if the missing bytes were zeros, so a truncated backup is found here. Returns the
// reason the file is incomplete, empty when it is whole.
QString truncation(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    // The SQLite header is the first 100 bytes and starts with the text SQLite format 3.
    const QByteArray head = f.read(100);
    if (head.size() < 100 || !head.startsWith("SQLite format 3"))
        return QStringLiteral("不是备份文件");
    // Offset 16 holds the page size, where 1 stands for 65536. Example: with page size 4096, a
    // file of 8192 bytes passes this check and a file of 8000 bytes does not.
    quint32 pageSize = bigEndian(head, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    const qint64 size = f.size();
    if (pageSize < 512 || size % pageSize != 0)
        return QStringLiteral("文件不完整");
    // The page count in the header counts when the file was last written by a SQLite that keeps it.
    if (bigEndian(head, 24, 4) == bigEndian(head, 92, 4) && qint64(bigEndian(head, 28, 4)) * pageSize != size)
        return QStringLiteral("文件不完整");
    return {};
}

void sqliteRestore(const QString &server, const QString &code, const QString &file)
{
    // A cut-off backup is refused before anything is copied.
    const QString cut = truncation(file);
    if (!cut.isEmpty())
        throw badBackup(QStringLiteral("%1（%2）").arg(cut, shown(file)));
    const QString live = db::SqliteDriver::fileOf(server, code);
    if (!QFileInfo::exists(live))
        throw failed(QStringLiteral("帐套“%1”的数据库文件不存在：%2").arg(code, shown(live)));
    // The scratch file is the set's file under the code with __restore appended, so it lies beside
    // the live file on the same server.
    const QString scratchCode = code + QStringLiteral("__restore");
    const QString scratch = db::SqliteDriver::fileOf(server, scratchCode);
    removeWithCompanions(scratch);
    // The guard removes the scratch file on every exit, success included. The step 2 handles are
    // declared after it, so they are destroyed and closed before it runs.
    auto cleanup = qScopeGuard([&] { removeWithCompanions(scratch); });

    // 1. The backup into a new file beside the set, and its check.
    {
        RawSqlite from(file, SQLITE_OPEN_READONLY);
        RawSqlite to(scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        const int rc = copyPages(from, to);
        if (rc != SQLITE_OK)
            throw badBackup(QStringLiteral("%1（%2）").arg(to.lastError(), shown(file)));
        QString verdict;
        // Any text other than ok, or a failing call, marks the backup as damaged or incomplete.
        const int check = to.exec("PRAGMA integrity_check", &verdict);
        if (check != SQLITE_OK || verdict != QLatin1String("ok"))
            throw badBackup(QStringLiteral("文件已损坏或不完整：%1（%2）")
                                .arg(check != SQLITE_OK ? to.lastError() : verdict, shown(file)));
    }
    try {
        // The scratch copy is opened through the program's own connection under the scratch code,
        // and a connection error also counts as a bad backup.
        Connection c(EngineDriver::withCatalog(server, scratchCode));
        c.open();
        const QString reason = unusableReason(c);
        if (!reason.isEmpty())
            throw badBackup(reason);
    } catch (const DbError &e) {
        throw badBackup(e.message());
    }

    // 2. The checked copy takes the set's place in one write transaction of the live file.
    RawSqlite from(scratch, SQLITE_OPEN_READONLY);
    // The live file is opened without the create flag, so a live file removed in the meantime
    // makes the open fail instead of starting an empty set. A busy result means others kept the
    // set locked for the whole wait, and it is reported as in use.
    RawSqlite to(live, SQLITE_OPEN_READWRITE);
    const int rc = copyPages(from, to);
    if (rc != SQLITE_OK)
        throw MaintenanceError(busy(rc) ? Kind::InUse : Kind::Failed,
                               busy(rc) ? QStringLiteral("恢复失败，数据正在使用中！") : to.lastError());
}

// ----------------------------------------------------------------------------- PostgreSQL

struct PgServer {
    QString host, port, user, password;
};

// Reads host, port and login from the server string. Data Source may carry a port after its last
// colon: db1:5433 gives host db1 and port 5433, and without a colon the port is 5432. An empty
// host or . becomes 127.0.0.1.
PgServer pgServer(const QString &serverItems)
{
    const ConnectionString cs(serverItems);
    PgServer s;
    QString host = cs.value(QStringLiteral("Data Source")).trimmed();
    s.port = QStringLiteral("5432");
    const int colon = int(host.lastIndexOf(QLatin1Char(':')));
    if (colon > 0) {
        s.port = host.mid(colon + 1);
        host = host.left(colon);
    }
    s.host = host.isEmpty() || host == QLatin1String(".") ? QStringLiteral("127.0.0.1") : host;
    s.user = cs.value(QStringLiteral("User ID"));
    s.password = cs.value(QStringLiteral("Password"));
    return s;
}

// Removes any double quotes from the name and wraps it in double quotes, so ab"c becomes "abc".
QString quotedName(const QString &name) { return QLatin1Char('"') + QString(name).remove(QLatin1Char('"')) + QLatin1Char('"'); }

// The server string with the postgres database as catalog, for statements about other databases.
QString adminString(const QString &server) { return EngineDriver::withCatalog(server, QStringLiteral("postgres")); }

// "pg_dump (PostgreSQL) 15.5 (Ubuntu ...)" -> 15
int majorOf(const QString &versionOutput)
{
    // Takes the number right after a closing parenthesis, as in the example, and otherwise the
    // first number anywhere. It returns 0 when there is no number, which is below any server
    // major.
    QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\)\\s*(\\d+)")).match(versionOutput);
    if (!m.hasMatch())
        m = QRegularExpression(QStringLiteral("(\\d+)")).match(versionOutput);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The client tool of the server's major version (or newer): STOCKDESK_PG_BIN, the server's
// installation folders, then PATH.
QString findTool(const QString &server, const QString &tool)
{
    // server_version_num holds the major times 10000, so 150005 gives 15.
    int serverMajor = 0;
    try {
        Connection admin(adminString(server));
        admin.open();
        serverMajor = admin.scalar(QStringLiteral("SELECT current_setting('server_version_num')")).toInt() / 10000;
    } catch (const DbError &e) {
        throw failed(e.message());
    }
    QStringList dirs;
    const QString env = qEnvironmentVariable("STOCKDESK_PG_BIN");
    if (!env.isEmpty())
        dirs << env.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    // Each folder follows a common package layout for the server's major version.
    dirs << QStringLiteral("/usr/lib/postgresql/%1/bin").arg(serverMajor) << QStringLiteral("/usr/pgsql-%1/bin").arg(serverMajor)
         << QStringLiteral("/opt/homebrew/opt/postgresql@%1/bin").arg(serverMajor)
         << QStringLiteral("C:/Program Files/PostgreSQL/%1/bin").arg(serverMajor);
    QStringList candidates;
    for (const QString &d : std::as_const(dirs)) {
        const QString p = QStandardPaths::findExecutable(tool, {d});
        if (!p.isEmpty())
            candidates << p;
    }
    const QString onPath = QStandardPaths::findExecutable(tool);
    if (!onPath.isEmpty())
        candidates << onPath;
    // seen records each candidate that answered --version, with the major it reported, for the
    // error message. A candidate that does not finish within 15 s is skipped and not listed.
    QStringList seen;
    for (const QString &p : std::as_const(candidates)) {
        QProcess v;
        v.start(p, {QStringLiteral("--version")});
        if (!v.waitForFinished(15000))
            continue;
        const int major = majorOf(QString::fromLocal8Bit(v.readAllStandardOutput()).trimmed());
        seen << QStringLiteral("%1（%2）").arg(shown(p)).arg(major);
        if (major >= serverMajor)
            return p;
    }
    throw MaintenanceError(Kind::ToolsMissing,
                           QStringLiteral("找不到 PostgreSQL %1 的客户端工具 %2，不能备份或恢复。请安装服务器版本的客户端工具，"
                                          "或用环境变量 STOCKDESK_PG_BIN 指定其文件夹。%3")
                               .arg(serverMajor)
                               .arg(tool, seen.isEmpty() ? QStringLiteral("没有找到任何版本。")
                                                         : QStringLiteral("只找到：%1。").arg(seen.join(QStringLiteral("、")))));
}

// Runs a client tool against the server; returns its error text, empty on success.
QString runTool(const QString &server, const QString &program, QStringList args)
{
    const PgServer s = pgServer(server);
    // --no-password keeps the tool from prompting; the password reaches it through PGPASSWORD in
    // the child's environment.
    args.prepend(QStringLiteral("--no-password"));
    args << QStringLiteral("--host") << s.host << QStringLiteral("--port") << s.port;
    if (!s.user.isEmpty())
        args << QStringLiteral("--username") << s.user;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), s.password);
    // Connection attempts give up after 10 s, and messages come back as UTF-8.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    // Only the start is bounded, at 30 s; a running dump or restore is waited for without limit.
    if (!p.waitForStarted(30000))
        return QStringLiteral("不能运行 %1：%2").arg(shown(program), p.errorString());
    p.waitForFinished(-1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    // After a crash or a nonzero exit code, stderr is returned; when stderr is empty, a message
    // with the program's file name and exit code is returned instead.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return err.isEmpty() ? QStringLiteral("%1 失败（退出码 %2）").arg(QFileInfo(program).fileName()).arg(p.exitCode()) : err;
    return {};
}

// One backend on the set: its process id, and a display text made of the pid, user@client address
// and application name.
struct Session {
    qint64 pid;
    QString text;
};

QList<Session> pgSessionsNow(Connection &admin, const QString &code)
{
    QList<Session> list;
    // The querying backend itself is left out of the list.
    QSqlQuery q = admin.exec(QStringLiteral(
        "SELECT pid, COALESCE(usename, ''), COALESCE(application_name, ''), COALESCE(host(client_addr), 'local') "
        "FROM pg_stat_activity WHERE datname = :D AND pid <> pg_backend_pid()"),
        {{QStringLiteral("D"), code}});
    while (q.next())
        list << Session{q.value(0).toLongLong(), QStringLiteral("%1 %2@%3 %4")
                                                     .arg(q.value(0).toString(), q.value(1).toString(), q.value(3).toString(),
                                                          q.value(2).toString()).trimmed()};
    return list;
}

// The sessions on the set other than own. A session that is just ending (a backup a moment ago)
// stays listed for a few milliseconds: others are looked at again for up to two seconds.
QList<Session> pgSessions(Connection &admin, const QString &code, const QList<qint64> &own)
{
    // Looks up to 21 times, 100 ms apart (about two seconds). The last list is returned as it is,
    // own sessions included, and callers filter it.
    for (int attempt = 0;; ++attempt) {
        const QList<Session> all = pgSessionsNow(admin, code);
        bool others = false;
        for (const Session &s : all)
            others = others || !own.contains(s.pid);
        if (!others || attempt >= 20)
            return all;
        QThread::msleep(100);
    }
}

// Dumps the set in pg_dump's custom format into target.part and then moves the part over the
// target. A failed dump removes the part and leaves any earlier file at the target.
void pgBackup(const QString &server, const QString &code, const QString &target)
{
    const QString tool = findTool(server, QStringLiteral("pg_dump"));
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    const QString err = runTool(server, tool, {QStringLiteral("--format=custom"), QStringLiteral("--file"), part,
                                               QStringLiteral("--dbname"), code});
    if (!err.isEmpty()) {
        QFile::remove(part);
        throw failed(err);
    }
    putInPlace(part, target);
}

// Renames a database; sessions just ended may take a moment to leave. False when sessions stay.
bool renameDatabase(Connection &admin, const QString &from, const QString &to)
{
    // Only the in-use error, matched by code 55006 or the other users text, is retried, at most 51
    // times 100 ms apart (about five seconds). Any other database error propagates.
    for (int attempt = 0;; ++attempt) {
        try {
            admin.execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quotedName(from), quotedName(to)));
            return true;
        } catch (const DbError &e) {
            if (e.nativeCode() != QLatin1String("55006") && !e.engineText().contains(QLatin1String("other users")))
                throw;
            if (attempt >= 50)
                return false;
            QThread::msleep(100);
        }
    }
}

// own holds the backend ids of this program's connections to the set, as gathered with sessionId.
void pgRestore(const QString &server, const QString &code, const QString &file, const QList<qint64> &own)
{
    const EngineDriver &driver = EngineDriver::of(db::Engine::PostgreSQL);
    const QString tool = findTool(server, QStringLiteral("pg_restore"));
    // The restore goes into the database code__restore, and during the swap the set is renamed to
    // code__replaced.
    const QString scratch = code + QStringLiteral("__restore");
    const QString old = code + QStringLiteral("__replaced");
    try {
        // Any scratch database left by an earlier run is dropped and a fresh one is created, so
        // pg_restore starts from empty.
        driver.dropDatabase(server, scratch, true);
        driver.createDatabase(server, scratch);
    } catch (const DbError &e) {
        throw failed(e.message());
    }
    bool swapped = false;
    // Until the swap succeeds, the scratch database is dropped on every exit; after the swap, the
    // scratch database is the set and must stay. Drop errors here are swallowed so they do not
    // hide the error being thrown.
    auto cleanup = qScopeGuard([&] {
        if (!swapped) {
            try {
                driver.dropDatabase(server, scratch, true);
            } catch (...) {
            }
        }
    });

    // 1. The backup into a new database, and its check.
    const QString err = runTool(server, tool, {QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"),
                                               QStringLiteral("--dbname"), scratch, file});
    // --exit-on-error stops at the first failing item, and --no-owner skips ownership commands.
    // Any error text means the backup is unusable, and the set has not been touched.
    if (!err.isEmpty())
        throw badBackup(err);
    try {
        Connection c(EngineDriver::withCatalog(server, scratch));
        c.open();
        const QString reason = unusableReason(c);
        if (!reason.isEmpty())
            throw badBackup(reason);
    } catch (const DbError &e) {
        throw badBackup(e.message());
    }

    // 2. Nobody else on the set: this program's own sessions are ended, any other refuses.
    try {
        // Sessions are read and ended from a connection to the postgres database, which is not
        // itself a session on the set.
        Connection admin(adminString(server));
        admin.open();
        const QList<Session> sessions = pgSessions(admin, code, own);
        for (const Session &s : sessions)
            if (!own.contains(s.pid))
                throw MaintenanceError(Kind::InUse, kInUse);
        // Every listed session is ended; by this point each one is in own, because any other
        // session threw above.
        for (const Session &s : sessions)
            admin.scalar(QStringLiteral("SELECT pg_terminate_backend(:P)"), {{QStringLiteral("P"), s.pid}});

        // 3. The swap: the set steps aside, the restored database takes its name, the old one goes.
        driver.dropDatabase(server, old, true);
        // A code__replaced left from an earlier run is dropped first so its name is free. If the
        // set cannot step aside because sessions stay, the set is still in place and the error is
        // in use.
        if (!renameDatabase(admin, code, old))
            throw MaintenanceError(Kind::InUse, kInUse);
        try {
            // If the restored database cannot take the name, the set is renamed back from
            // code__replaced before the error continues.
            if (!renameDatabase(admin, scratch, code))
                throw failed(QStringLiteral("恢复的数据库不能改名"));
        } catch (...) {
            renameDatabase(admin, old, code);
            throw;
        }
        // From here the scratch name no longer exists, so the guard must drop nothing.
        swapped = true;
        try {
            driver.dropDatabase(server, old, true);
        } catch (const DbError &) {
            // The restore is done; the old copy is only left over.
        }
    } catch (const DbError &e) {
        throw failed(e.message());
    }
}

// A batch of nothing but blank and comment lines is not sent to the server.
bool onlyComments(const QString &batch)
{
    // Example: a batch made only of a blank line and a line starting with -- is skipped; a batch
    // with any other non-blank line is sent.
    for (const QString &l : batch.split(QLatin1Char('\n'))) {
        const QString t = l.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1String("--")))
            return false;
    }
    return true;
}

} // namespace

// Initial Catalog is removed so m_server names only the server, and each operation adds the
// catalog it needs. The code is trimmed and checked with checkAccountCode, and a non-empty reason
// throws.
Maintenance::Maintenance(const QString &serverItems, const QString &code) : m_code(code.trimmed())
{
    ConnectionString cs(serverItems);
    cs.remove(QStringLiteral("Initial Catalog"));
    m_server = cs.toString();
    const QString reason = checkAccountCode(m_code);
    if (!reason.isEmpty())
        throw failed(reason);
}

QString Maintenance::proposedBackupName(const QString &code, const QDateTime &when)
{
    return code + when.toString(QStringLiteral("yyyyMMddhhmm")) + QStringLiteral(".vt");
}

void Maintenance::backup(const QString &file) const
{
    if (file.trimmed().isEmpty())
        throw failed(QStringLiteral("没有指定备份文件"));
    // A relative path is resolved against the working directory. The folder must already exist,
    // because nothing creates it.
    const QString target = QFileInfo(file).absoluteFilePath();
    if (!QFileInfo(target).absoluteDir().exists())
        throw failed(QStringLiteral("文件夹不存在：%1").arg(shown(QFileInfo(target).absolutePath())));
    // Any engine other than SQLite takes the PostgreSQL path.
    if (EngineDriver::of(ConnectionString(m_server)).engine() == db::Engine::SQLite)
        sqliteBackup(m_server, m_code, target);
    else
        pgBackup(m_server, m_code, target);
}

qint64 Maintenance::sessionId(Connection &c)
{
    // Returns 0 for SQLite or a closed connection, where there is no backend id; callers gather
    // these ids as the own list for restore and otherSessions.
    if (!c.isPostgres() || !c.isOpen())
        return 0;
    return c.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
}

QStringList Maintenance::otherSessions(const QList<qint64> &own) const
{
    // SQLite has no sessions to list, so the answer there is always empty.
    if (EngineDriver::of(ConnectionString(m_server)).engine() == db::Engine::SQLite)
        return {};
    QStringList out;
    try {
        Connection admin(adminString(m_server));
        admin.open();
        for (const Session &s : pgSessions(admin, m_code, own))
            if (!own.contains(s.pid))
                out << s.text;
    } catch (const DbError &e) {
        throw failed(e.message());
    }
    return out;
}

void Maintenance::restore(const QString &file, const QList<qint64> &ownSessions) const
{
    const QString source = QFileInfo(file).absoluteFilePath();
    // A missing, non-file or unreadable source is reported as a bad backup before any engine work
    // starts.
    if (file.trimmed().isEmpty() || !QFileInfo(source).isFile())
        throw badBackup(QStringLiteral("文件不存在：%1").arg(shown(file)));
    if (!QFileInfo(source).isReadable())
        throw badBackup(QStringLiteral("文件不能读取：%1").arg(shown(source)));
    if (EngineDriver::of(ConnectionString(m_server)).engine() == db::Engine::SQLite)
        sqliteRestore(m_server, m_code, source);
    else
        pgRestore(m_server, m_code, source, ownSessions);
}

// Clears the computed stock data, resets the set's start state and deletes orphan bill lines,
// returning the sum of what the orphan deletes report.
int Maintenance::rebuild() const
{
    // The statements in the order the bills depend on each other; then the stock tables this
    // program keeps beside the journal, and the bill lines whose header is gone.
    static const char *const statements[] = {
        "delete from STORECKDBM",
        "delete from STORECKPDM",
        "delete from STOREQTCKM",
        "delete from STOREQTRKM",
        "delete from STORECSHM",
        "delete from DETAILBILLFLOW",
        "delete from STOCKBALANCE",
        "delete from COSTBALANCE",
        "delete from GOODSINIT",
        "update  goods  set aprice=0",
        "update   ACCINFO     set STARTDATE= NULL where GUID ='0001'",
        "update  ACCOPTIONS   set optionVALUE='199912' where optionname ='YYYYMM'",
        "update    ACCINFO      set STATUS = 0 where GUID ='0001'",
    };
    int orphans = 0;
    try {
        Connection c(EngineDriver::withCatalog(m_server, m_code));
        c.open();
        c.beginTrans();
        try {
            // lockWriters runs first inside the transaction, so other writers wait until the whole
            // rebuild commits or rolls back.
            c.driver().lockWriters(c);
            for (const char *s : statements)
                c.execute(QString::fromLatin1(s));
            // For each bill kind, lines whose BILLID has no header row are deleted, and the values
            // execute returns are added to orphans.
            for (const BillKind &k : billKinds())
                orphans += c.execute(QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM %2 WHERE %2.BILLID = %1.BILLID)")
                                         .arg(k.linesTable(), k.headerTable()));
            c.commit();
        } catch (...) {
            c.rollback();
            throw;
        }
    } catch (const DbError &e) {
        throw failed(QStringLiteral("系统数据重建失败，帐套没有改变：") + e.message());
    }
    return orphans;
}

QString Maintenance::dataVersion(Connection &c)
{
    // The connection must already be open on the set; ISNULL makes a NULL VERSION read as 1.8.
    return c.scalar(QStringLiteral("Select ISNULL(VERSION,'1.8') AS VERSION  from  ACCINFO   where GUID =  '0001'")).toString().trimmed();
}

QString Maintenance::dataVersion() const
{
    try {
        Connection c(EngineDriver::withCatalog(m_server, m_code));
        c.open();
        return dataVersion(c);
    } catch (const DbError &e) {
        throw failed(e.message());
    }
}

QString Maintenance::comparedVersion(const QString &programVersion, const QString &dataVersion)
{
    // Cuts the program version to the data version's length. Program 2.5.3 against data 2.5 gives
    // 2.5, which is equal, so upgrade refuses; against data 2.4 it gives 2.5, which differs.
    return programVersion.left(dataVersion.size());
}

QString Maintenance::defaultUpgradeScriptPath()
{
    // ini/UpgradeDB.sql in the folder of the running executable.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ini/UpgradeDB.sql"));
}

QStringList Maintenance::readUpgradeScript(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw failed(QStringLiteral("不能读取升级脚本文件：%1（%2）").arg(shown(path), f.errorString()));
    // A trailing carriage return is removed from each line, and lines are rejoined with CRLF. The
    // first line starts the first batch, each marker line closes the current batch, and lines
    // after the last marker are not returned. Example: A, B, marker, C, marker gives A CRLF B and
    // CRLF C.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QStringList batches;
    QString batch;
    bool first = true;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (first) {
            batch = line;
            first = false;
        } else if (line.contains(kEndMarker)) {
            batches << batch;
            batch.clear();
        } else {
            batch += QStringLiteral("\r\n") + line;
        }
    }
    return batches;
}

int Maintenance::upgrade(const QString &scriptPath, const QString &programVersion) const
{
    const QString current = dataVersion();
    // Equal after cutting means the set is already at the program's version, so nothing is run.
    if (current == comparedVersion(programVersion, current))
        throw MaintenanceError(Kind::SameVersion, QStringLiteral("此帐套是最新的，不能升级"));
    const QStringList batches = readUpgradeScript(scriptPath.isEmpty() ? defaultUpgradeScriptPath() : scriptPath);
    int run = 0;
    try {
        Connection c(EngineDriver::withCatalog(m_server, m_code));
        c.open();
        c.beginTrans();
        try {
            // run counts every batch, comment-only ones included, so an error names the batch's
            // position in the script from 1. On success, run is the number of batches.
            for (const QString &b : batches) {
                ++run;
                if (onlyComments(b))
                    continue;
                try {
                    c.executeBatch(b);
                } catch (const DbError &e) {
                    throw failed(QStringLiteral("升级脚本第%1段执行失败，帐套没有改变：%2").arg(run).arg(e.message()));
                }
            }
            c.commit();
        } catch (...) {
            // Any failure rolls back every batch run so far, which leaves the set unchanged.
            c.rollback();
            throw;
        }
        // Tables an upgrade made are shared with the other logins like the rest of the set.
        c.driver().shareWithUsers(c, true);
    } catch (const DbError &e) {
        throw failed(e.message());
    }
    return run;
}

} // namespace sd::schema
