// The server engine: one PostgreSQL database per account set.
#include "Connection.h"
#include "EngineDriver.h"
#include "SqlText.h"
#include <QRegularExpression>
#include <QSqlQuery>

namespace sd::db {

namespace {

struct HostPort {
    QString host;
    int port = 5432;
};

HostPort hostOf(const ConnectionString &cs)
{
    HostPort hp;
    hp.host = cs.value(QStringLiteral("Data Source")).trimmed();
    const int colon = int(hp.host.lastIndexOf(QLatin1Char(':')));
    if (colon > 0) {
        hp.port = hp.host.mid(colon + 1).toInt();
        hp.host = hp.host.left(colon);
    }
    if (hp.host.isEmpty() || hp.host == QLatin1String("."))
        hp.host = QStringLiteral("127.0.0.1");
    return hp;
}

// The code is checked to be a plain identifier before it gets here; quoting keeps its letter
// case, so the database is found under exactly the name the connection string gives.
QString quotedName(const QString &code)
{
    return QLatin1Char('"') + QString(code).remove(QLatin1Char('"')) + QLatin1Char('"');
}

// The server's own database, from which databases are made and dropped.
QString adminString(const QString &serverItems)
{
    return EngineDriver::withCatalog(serverItems, QStringLiteral("postgres"));
}

// An error of a statement run on the server's own database about the database of code: the
// message names that account set.
DbError aboutDatabase(const EngineDriver &driver, const DbError &e, const QString &serverItems, const QString &code)
{
    if (e.engineText().isEmpty())
        return e;
    const QSqlError again(QString(), e.engineText(), QSqlError::StatementError, e.nativeCode());
    return driver.error(again, ConnectionString(EngineDriver::withCatalog(serverItems, code)));
}

} // namespace

QString PostgresDriver::databaseName(const ConnectionString &cs) const
{
    const QString catalog = cs.value(QStringLiteral("Initial Catalog")).trimmed();
    return catalog.isEmpty() ? QStringLiteral("master") : catalog;
}

QString PostgresDriver::place(const ConnectionString &cs) const
{
    const HostPort hp = hostOf(cs);
    return QStringLiteral("%1:%2/%3").arg(hp.host).arg(hp.port).arg(databaseName(cs));
}

void PostgresDriver::prepareOpen(QSqlDatabase &db, const ConnectionString &cs, bool) const
{
    const HostPort hp = hostOf(cs);
    db.setHostName(hp.host);
    db.setPort(hp.port);
    db.setDatabaseName(databaseName(cs));
    db.setUserName(cs.value(QStringLiteral("User ID")));
    db.setPassword(cs.value(QStringLiteral("Password")));
    // libpq waits long for a host that does not answer: give up after a few seconds rather than
    // freeze the window (login, 测试连接) for twenty. Older installations keep
    // standard_conforming_strings off, where a backslash in a literal is an escape: the session
    // starts with it on (QPSQL reads the setting once, at open, to escape bound values), so the
    // literals of quote() are read as written.
    db.setConnectOptions(QStringLiteral("connect_timeout=4;options=-cstandard_conforming_strings=on"));
}

void PostgresDriver::afterOpen(Connection &c) const
{
    c.exec(QStringLiteral("SET client_min_messages TO warning"));
    // Quote() doubles single quotes only; a backslash must stay an ordinary character.
    c.exec(QStringLiteral("SET standard_conforming_strings TO on"));
    if (databaseName(c.items()).compare(QLatin1String("postgres"), Qt::CaseInsensitive) != 0) {
        installDialectFunctions(c);
        try {
            shareWithUsers(c);
        } catch (const DbError &) {
            // Sharing is the owner's courtesy to the other logins; the set itself is open. A login
            // that then lacks a right is told which one when it uses the set.
        }
        try {
            keepStatisticsCurrent(c);
        } catch (const DbError &) {
            // Only the owner may change the tables' settings; the set works without them.
        }
    }
}

// The open period's rows are a small, new part of years of journal rows. The server's own
// schedule refreshes a table's statistics only after a tenth of its rows changed, which on a
// journal of millions of rows is many months: until then the planner believes the open period
// holds no rows at all, and reads a whole month through the period and date indexes where one
// goods' rows were wanted. With these settings the statistics follow after every few thousand
// changed rows.
void PostgresDriver::keepStatisticsCurrent(Connection &c) const
{
    static const char *const tables[][2] = {{"detailbillflow", "5000"}, {"stockbalance", "2000"}, {"costbalance", "2000"}};
    QSqlQuery q = c.exec(QStringLiteral(
        "select c.relname, coalesce(array_to_string(c.reloptions, ','), ''), pg_has_role(c.relowner, 'USAGE') "
        "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = 'public' and c.relkind = 'r' and c.relname in ('detailbillflow', 'stockbalance', 'costbalance')"));
    QStringList statements;
    while (q.next()) {
        const QString table = q.value(0).toString();
        if (!q.value(2).toBool() || q.value(1).toString().contains(QLatin1String("autovacuum_analyze_threshold")))
            continue;
        for (const auto &t : tables)
            if (table == QLatin1String(t[0]))
                statements << QStringLiteral("ALTER TABLE %1 SET (autovacuum_analyze_scale_factor = 0, autovacuum_analyze_threshold = %2)")
                                  .arg(table, QLatin1String(t[1]));
    }
    q.finish();
    for (const QString &s : statements)
        c.execute(s);
}

void PostgresDriver::shareWithUsers(Connection &c, bool always) const
{
    const QVariantMap group{{QStringLiteral("G"), usersRole()}};
    QSqlQuery q = c.exec(QStringLiteral(
        "select r.rolsuper or d.datdba = r.oid, r.rolsuper or r.rolcreaterole, "
        "exists (select 1 from pg_roles where rolname = :G), "
        "exists (select 1 from aclexplode(d.datacl) a join pg_roles g on g.oid = a.grantee where g.rolname = :G), "
        "current_database() "
        "from pg_database d, pg_roles r where d.datname = current_database() and r.rolname = current_user"), group);
    if (!q.next() || !q.value(0).toBool())
        return;
    bool roleExists = q.value(2).toBool();
    if (q.value(3).toBool() && !always)
        return;
    if (!roleExists) {
        if (!q.value(1).toBool())
            return; // The administrator creates the group; the next open by the owner shares the set.
        try {
            c.execute(QStringLiteral("CREATE ROLE ") + quotedName(usersRole()) + QStringLiteral(" NOLOGIN"));
        } catch (const DbError &) {
            // Another workstation made it a moment ago.
            if (c.scalar(QStringLiteral("select count(*) from pg_roles where rolname = :G"), group).toInt() == 0)
                throw;
        }
    }
    const QString role = quotedName(usersRole());
    const QString db = quotedName(q.value(4).toString());
    // Tables, sequences and functions made later by the owner (upgrades, the catalogue table)
    // are shared by the default privileges.
    const QStringList grants{
        QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2").arg(db, role),
        QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(role),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(role),
        QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1").arg(role),
        QStringLiteral("GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public TO %1").arg(role),
        QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %1").arg(role),
        QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO %1").arg(role),
    };
    c.beginTrans();
    try {
        for (const QString &g : grants)
            c.execute(g);
        c.commit();
    } catch (...) {
        c.rollback();
        throw;
    }
}

void PostgresDriver::installDialectFunctions(Connection &c) const
{
    // Installed once per database; several workstations may open at once, so check first.
    const QVariant present = c.scalar(QStringLiteral(
        "select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
        "where n.nspname = 'public' and p.proname in ('len', 'str', 'round') "
        "and pg_get_function_identity_arguments(p.oid) in ('text', 'double precision', "
        "'double precision, integer', 'double precision, integer, integer')"));
    if (present.toInt() >= 5)
        return;
    static const char *const defs[] = {
        "CREATE OR REPLACE FUNCTION public.len(text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT AS "
        "$$ SELECT length(rtrim($1, ' ')) $$",
        "CREATE OR REPLACE FUNCTION public.str(double precision, integer, integer) RETURNS text LANGUAGE sql "
        "IMMUTABLE STRICT AS $$ SELECT CASE WHEN length(s) > $2 THEN repeat('*', $2) ELSE lpad(s, $2) END "
        "FROM (SELECT round($1::numeric, greatest($3, 0))::text AS s) t $$",
        "CREATE OR REPLACE FUNCTION public.str(double precision, integer) RETURNS text LANGUAGE sql "
        "IMMUTABLE STRICT AS $$ SELECT public.str($1, $2, 0) $$",
        "CREATE OR REPLACE FUNCTION public.str(double precision) RETURNS text LANGUAGE sql "
        "IMMUTABLE STRICT AS $$ SELECT public.str($1, 10, 0) $$",
        "CREATE OR REPLACE FUNCTION public.round(double precision, integer) RETURNS double precision "
        "LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT round($1::numeric, $2)::double precision $$",
    };
    for (const char *def : defs) {
        try {
            c.exec(QString::fromLatin1(def));
        } catch (const DbError &e) {
            // Another workstation may be creating the same function at this moment
            // ("tuple concurrently updated", SQLSTATE XX000).
            if (!e.engineText().contains(QLatin1String("concurrently")))
                throw;
        }
    }
}

bool PostgresDriver::keepsStatements(Connection &c) const
{
    // A kept statement is still planned for the values of each run, as a statement prepared
    // afresh is: a plan made once for any value could scan where the value's rows are few.
    // Servers without the setting (before version 12) prepare and free each statement.
    try {
        c.exec(QStringLiteral("SET plan_cache_mode TO force_custom_plan"));
        return true;
    } catch (const DbError &) {
        return false;
    }
}

QString PostgresDriver::beginStatement() const
{
    return QStringLiteral("BEGIN");
}

QString PostgresDriver::beginReadStatement() const
{
    // One snapshot for the whole transaction; READ ONLY also refuses any write sent in it.
    return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

QString PostgresDriver::translate(const QString &sql) const
{
    return sqltext::rewrite(sql, true);
}

void PostgresDriver::executeBatch(Connection &c, const QString &sql) const
{
    // Several statements without parameters go through the simple query protocol in one call.
    c.exec(sql);
}

void PostgresDriver::lockWriters(Connection &c) const
{
    // One transaction-scoped advisory lock serialises every writer of stock.
    c.scalar(QStringLiteral("SELECT pg_advisory_xact_lock(6400001)"));
}

QSet<QString> PostgresDriver::objectNames(Connection &c) const
{
    QSet<QString> names;
    // From the system catalogue: information_schema shows only what the login has rights on.
    QSqlQuery q = c.exec(QStringLiteral(
        "select upper(c.relname) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = current_schema() and c.relkind in ('r', 'v', 'p', 'm', 'f')"));
    while (q.next())
        names.insert(q.value(0).toString());
    return names;
}

bool PostgresDriver::tableExists(Connection &c, const QString &table) const
{
    return c.scalar(QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                   "where n.nspname = current_schema() and c.relkind in ('r', 'v', 'p', 'm', 'f') "
                                   "and c.relname = lower(:T)"),
                    {{QStringLiteral("T"), table}}).toInt() > 0;
}

QList<ColumnInfo> PostgresDriver::columns(Connection &c, const QString &table) const
{
    QList<ColumnInfo> cols;
    QSqlQuery q = c.exec(QStringLiteral(
        "select c.column_name, upper(c.data_type), coalesce(c.character_maximum_length, 0), "
        "case when exists (select 1 from information_schema.table_constraints tc "
        "  join information_schema.key_column_usage k on k.constraint_name = tc.constraint_name "
        "   and k.table_schema = tc.table_schema and k.table_name = tc.table_name "
        "  where tc.constraint_type = 'PRIMARY KEY' and tc.table_schema = c.table_schema "
        "   and tc.table_name = c.table_name and k.column_name = c.column_name) then 1 else 0 end "
        "from information_schema.columns c where c.table_schema = current_schema() "
        "and c.table_name = lower(:T) order by c.ordinal_position"),
        {{QStringLiteral("T"), table}});
    while (q.next()) {
        ColumnInfo col;
        col.name = q.value(0).toString().toUpper();
        col.type = q.value(1).toString();
        col.size = q.value(2).toInt();
        col.primaryKey = q.value(3).toInt() > 0;
        cols << col;
    }
    return cols;
}

QString PostgresDriver::autoNumberKey() const
{
    return QStringLiteral("SERIAL PRIMARY KEY");
}

void PostgresDriver::checkServer(const QString &) const
{
    // Whether the server answers shows when a database on it is opened.
}

bool PostgresDriver::databaseExists(const QString &serverItems, const QString &code) const
{
    Connection admin(adminString(serverItems));
    admin.open();
    return admin.scalar(QStringLiteral("select count(*) from pg_database where datname = :N"),
                        {{QStringLiteral("N"), code}}).toInt() > 0;
}

void PostgresDriver::createDatabase(const QString &serverItems, const QString &code) const
{
    Connection admin(adminString(serverItems));
    admin.open();
    try {
        admin.execute(QStringLiteral("CREATE DATABASE ") + quotedName(code));
    } catch (const DbError &e) {
        throw aboutDatabase(*this, e, serverItems, code);
    }
}

void PostgresDriver::ensureDatabase(const QString &serverItems, const QString &code) const
{
    Connection admin(adminString(serverItems));
    admin.open();
    const QVariantMap name{{QStringLiteral("N"), code}};
    const QString count = QStringLiteral("select count(*) from pg_database where datname = :N");
    if (admin.scalar(count, name).toInt() > 0)
        return;
    try {
        admin.execute(QStringLiteral("CREATE DATABASE ") + quotedName(code));
    } catch (const DbError &) {
        // Another workstation made it a moment ago.
        if (admin.scalar(count, name).toInt() == 0)
            throw;
    }
}

void PostgresDriver::dropDatabase(const QString &serverItems, const QString &code, bool force) const
{
    Connection admin(adminString(serverItems));
    admin.open();
    if (!force) {
        // The server waits about five seconds for other sessions before refusing: count them
        // first, so a set still open elsewhere is refused at once and nothing is dropped.
        const int sessions = admin.scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = :D"),
                                          {{QStringLiteral("D"), code}}).toInt();
        if (sessions > 0)
            throw DbError(ErrorKind::Busy, QStringLiteral("帐套“%1”正在使用中（%2个连接），不能删除！\r请先在其他工作站退出这个帐套。")
                                               .arg(code).arg(sessions));
    }
    try {
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + quotedName(code)
                      + (force ? QStringLiteral(" WITH (FORCE)") : QString()));
    } catch (const DbError &e) {
        // Sessions still on the database (SQLSTATE 55006) are the usual reason.
        throw aboutDatabase(*this, e, serverItems, code);
    }
}

bool PostgresDriver::adoptFile(const QString &, const QString &, const QString &) const
{
    return false;
}

QString PostgresDriver::resolveDataSource(const QString &source, const QString &,
                                          const std::function<QString()> &) const
{
    return source;
}

namespace {

// What the server refused, as an operator reads it: "permission denied for table goods",
// "must be owner of table goods", "permission denied to create database". The group role that
// the program grants the use of account sets to is named, so the administrator knows the cure.
QString missingRight(const QString &text)
{
    static const QRegularExpression denied(QStringLiteral("permission denied for (\\w+) \"?([^\"\\s]+)\"?"));
    static const QRegularExpression owner(QStringLiteral("must be owner of (\\w+) \"?([^\"\\s]+)\"?"));
    const QString cure = QStringLiteral("\r请数据库管理员把这个登录加入组 %1（GRANT \"%1\" TO 登录名;）。")
                             .arg(PostgresDriver::usersRole());
    if (const QRegularExpressionMatch m = denied.match(text); m.hasMatch()) {
        const QString kind = m.captured(1), name = m.captured(2);
        QString right;
        if (kind == QLatin1String("database"))
            right = QStringLiteral("连接数据库“%1”的权限（CONNECT）").arg(name);
        else if (kind == QLatin1String("schema"))
            right = QStringLiteral("使用架构“%1”的权限").arg(name);
        else if (kind == QLatin1String("table") || kind == QLatin1String("relation") || kind == QLatin1String("view"))
            right = QStringLiteral("读写表“%1”的权限（SELECT、INSERT、UPDATE、DELETE）").arg(name);
        else if (kind == QLatin1String("sequence"))
            right = QStringLiteral("使用序列“%1”的权限（USAGE、UPDATE）").arg(name);
        else if (kind == QLatin1String("function"))
            right = QStringLiteral("执行函数“%1”的权限（EXECUTE）").arg(name);
        else
            right = QStringLiteral("使用“%1”的权限").arg(name);
        return QStringLiteral("登录用户没有") + right + QStringLiteral("，不能使用%1（%2）。") + cure;
    }
    if (const QRegularExpressionMatch m = owner.match(text); m.hasMatch())
        return QStringLiteral("只有%1的所有者（创建它的登录用户）才能修改“") + m.captured(2)
               + QStringLiteral("”（%2），请用那个登录进行这个操作。");
    if (text.contains(QLatin1String("create database")))
        return QStringLiteral("登录用户没有创建数据库的权限（CREATEDB），不能在%2上建立帐套，请用 Sa 的登录。");
    if (text.contains(QLatin1String("create role")))
        return QStringLiteral("登录用户没有建立登录角色的权限（CREATEROLE）（%2）。");
    return QStringLiteral("登录用户缺少使用%1所需的权限（%2）。") + cure;
}

} // namespace

EngineDriver::Known PostgresDriver::classify(const QSqlError &err, const QString &text) const
{
    // SQLSTATE classes: 23 integrity, 22 data, 42 syntax or unknown object, 08 connection,
    // 40 and 55 concurrency, 57 operator intervention, 28 authorisation.
    const QString code = err.nativeErrorCode();
    if (code == QLatin1String("23505") || (code.isEmpty() && text.contains(QLatin1String("duplicate key"))))
        return {ErrorKind::DuplicateKey, QStringLiteral("%1中已有编号相同的记录")};
    if (code == QLatin1String("23502"))
        return {ErrorKind::Constraint, QStringLiteral("%1：必须填写的栏目没有内容")};
    if (code.startsWith(QLatin1String("23")))
        return {ErrorKind::Constraint, QStringLiteral("%1：数据不符合约束条件")};
    if (code == QLatin1String("22001"))
        return {ErrorKind::Constraint, QStringLiteral("%1：文字超过了栏目允许的长度")};
    if (code == QLatin1String("22003"))
        return {ErrorKind::Constraint, QStringLiteral("%1：数值超出了栏目允许的范围")};
    if (code == QLatin1String("22007") || code == QLatin1String("22008"))
        return {ErrorKind::Other, QStringLiteral("%1：日期不正确")};
    if (code == QLatin1String("22P02"))
        return {ErrorKind::Other, QStringLiteral("%1：数据的格式不正确")};
    if (code == QLatin1String("42501") || text.contains(QLatin1String("permission denied"))
        || text.contains(QLatin1String("must be owner of")))
        return {ErrorKind::Permission, missingRight(text)};
    if (code == QLatin1String("42P01"))
        return {ErrorKind::Syntax, QStringLiteral("%1缺少表或视图")};
    if (code.startsWith(QLatin1String("42")))
        return {ErrorKind::Syntax, {}};
    if (code == QLatin1String("40P01") || code == QLatin1String("40001") || code == QLatin1String("55P03"))
        return {ErrorKind::Busy, QStringLiteral("%1正被其他工作站使用，请稍后再试")};
    if (code == QLatin1String("55006"))
        return {ErrorKind::Busy, QStringLiteral("%1正被其他用户使用（%2）")};
    if (code == QLatin1String("25P02"))
        return {ErrorKind::Other, QStringLiteral("%1：前面的错误已经中止了这次操作")};
    if (code == QLatin1String("53100"))
        return {ErrorKind::Other, QStringLiteral("服务器的磁盘已满，不能写入%1（%2）")};
    if (code == QLatin1String("XX001") || code == QLatin1String("XX002"))
        return {ErrorKind::Corrupt, QStringLiteral("%1的数据库已损坏（%2），请用备份恢复")};
    if (code == QLatin1String("3D000")
        || (text.contains(QLatin1String("database \"")) && text.contains(QLatin1String("does not exist"))))
        return {ErrorKind::Connection, QStringLiteral("服务器上没有%1的数据库（%2）")};
    if (code.startsWith(QLatin1String("28")) || text.contains(QLatin1String("authentication failed"))
        || (text.contains(QLatin1String("role \"")) && text.contains(QLatin1String("does not exist"))))
        return {ErrorKind::Connection, QStringLiteral("服务器拒绝登录，不能打开%1（%2）：用户名或密码不正确")};
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P"))
        || err.type() == QSqlError::ConnectionError)
        return {ErrorKind::Connection, QStringLiteral("不能连接数据库服务器，不能访问%1（%2）")};
    return {};
}

} // namespace sd::db
