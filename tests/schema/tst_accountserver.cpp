// The account server on both engines: creation, keys and numbers, tally and untally, current
// stock, the other procedures, races between workstations, and stockctl.
#include "AccountFixture.h"
#include "codec/CipherString.h"
#include "schema/AccountSet.h"
#include "schema/BillWriter.h"
#include "schema/AccountSetStore.h"
#include "db/ConnectionString.h"
#include "db/EngineDriver.h"
#include "schema/procedures/Common.h"
#include "schema/procedures/Procedures.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <thread>

using namespace sdtest;
using sd::db::Connection;

namespace {

// Reads the file as Latin-1, one character per byte, and splits it on CRLF. The empty entries a
// final CRLF leaves are dropped, so writeLines followed by readLines gives back the same list. A
// file that cannot be opened gives an empty list, which callers catch with a size check.
QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    // Only trailing empty lines go; empty lines inside the file keep their places.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Writes the lines in the CRLF layout readLines expects, ending with one CRLF so no empty line is
// read back. A failed open fails the test and returns from this helper only.
void writeLines(const QString &path, const QStringList &lines)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
}

// Encrypts one plain script line with the script key; passing false instead, as
// incompleteScriptIsDroppedAndNotListed does, turns a stored line back into text.
QString enc(const QString &text) { return sd::codec::cipherString(text, sd::codec::scriptKey(), true); }

// One run of stockctl beside the test: its exit status, its JSON lines and its error text.
struct CtlRun {
    // exit is the process's exit code, rows holds one JSON object per non-empty stdout line, and
    // err the whole stderr text.
    int exit = -1;
    QList<QJsonObject> rows;
    QString err;
};

// stockctl is looked for in the test executable's own folder.
QString stockctlPath() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("stockctl")); }

// Starts stockctl with the given arguments and waits up to 120 s. Each non-empty stdout line
// becomes one object; a line that is not a JSON object becomes an empty object, so row counts
// still match the lines printed.
CtlRun stockctl(const QStringList &args)
{
    QProcess p;
    p.start(stockctlPath(), args);
    p.waitForFinished(120000);
    CtlRun r;
    r.exit = p.exitCode();
    r.err = QString::fromUtf8(p.readAllStandardError());
    for (const QByteArray &l : p.readAllStandardOutput().split('\n'))
        if (!l.trimmed().isEmpty())
            r.rows << QJsonDocument::fromJson(l).object();
    return r;
}

// Runs fn, which must fail with a DbError of kind whose message starts with the Chinese
// sentence and keeps the engine's text after it.
void expectDbError(const std::function<void()> &fn, sd::db::ErrorKind kind, const QString &chinese, const QString &engineText)
{
    // Only DbError is caught; any other exception passes out of this helper.
    try {
        fn();
    } catch (const sd::db::DbError &e) {
        // The kind first, then the prefix that names the account set, then the engine's text both
        // in the message and in engineText(). An empty engineText argument passes the last two
        // checks.
        QVERIFY2(e.kind() == kind, qPrintable(e.message()));
        QVERIFY2(e.message().startsWith(chinese), qPrintable(e.message()));
        QVERIFY2(e.message().contains(engineText), qPrintable(e.message()));
        QVERIFY2(e.engineText().contains(engineText), qPrintable(e.engineText()));
        return;
    }
    // Reached only when fn returned normally.
    QFAIL(qPrintable(QStringLiteral("no error; expected: ") + chinese));
}

// One store "01" with shelves "H1", "H2", a second store "02" with "H1"; goods G1, G2.
void basicMasterData(Account &a)
{
    // Two stores and two shelves leave room for transfers from 01 to 02 and for balances per
    // shelf. G1 and G2 carry the names the refusal reasons quote.
    a.addStore(QStringLiteral("01"));
    a.addStore(QStringLiteral("02"));
    a.addShelf(QStringLiteral("H1"));
    a.addShelf(QStringLiteral("H2"));
    a.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝钉"));
    a.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"));
}

// A bill header of a date (and a given key).
sd::schema::BillHeader dated(const QString &date, const QString &billId = QString())
{
    // Only the date and, when given, billId are set; the other header fields keep their defaults.
    sd::schema::BillHeader h;
    h.date = date;
    h.billId = billId;
    return h;
}

} // namespace

// Each slot runs once per engine row and reads its engine with QFETCH_GLOBAL. Most slots build
// their own Account or TempDatabase.
class TestAccountServer : public QObject {
    Q_OBJECT
private slots:
    // addEngineRows supplies the global rows, so every slot runs once per engine.
    void initTestCase_data() { sdtest::addEngineRows(); }
    // Procedures must be registered before any slot calls one by name.
    void initTestCase() { sd::schema::registerProcedures(); }

    void creationFromEncryptedScript();
    void creationScriptTailAndErrors();
    void incompleteScriptIsDroppedAndNotListed();
    void errorsNameTheAccountSet();
    void keysAndBillNumbers();
    void keysAndNumbersRaceAcrossConnections();
    void tallyRefusalsChangeNothing_data();
    void tallyRefusalsChangeNothing();
    void movingAverageReference();
    void perStoreAndAllStoreCosting();
    void transferAndStocktaking();
    void untallyRestoresAndRefuses();
    void billKindsMatchTheSchema();
    void billWriterRoundTrip();
    void billWriterFailures();
    void sameBillTalliedTwiceAtOnce();
    void twoIssuesRaceForTheLastUnits();
    void reportsNeverHoldUpATally();
    void currentStockProcedures();
    void stockAlarmAndPrices();
    void stocktakingGenerator();
    void closureRowsAndCycles();
    void storeShelfAssignmentAndSecurity();
    void stockctlCommandLine();
    void stockctlAccountSets();
    void workstationLoginsShareTheSets();
};

// Builds a set with perStore, allowNegative and started all off, then reads ACCINFO back. STATUS,
// STOREHSFS and NEGCLOSEOFF come out 0 here, while stockctlCommandLine, which creates with default
// options and only --allow-negative 0, reads STOREHSFS 1. The other columns are the values the
// script writes.
void TestAccountServer::creationFromEncryptedScript()
{
    QFETCH_GLOBAL(QString, engine);
    Account::Options o;
    o.perStore = false;
    o.allowNegative = false;
    o.started = false;
    Account a(engine, o);
    // db() is the account set's own connection; the master catalogue is opened on a separate
    // connection at the end.
    Connection &c = a.db();
    QSqlQuery q = c.exec(QStringLiteral("SELECT GUID, DANWEINAME, STATUS, PRINTCOUNT, STOREHSFS, YYYYMMFS, YYYYMMFSDATE, "
                                        "NEGCLOSEOFF, JISUANAPRICE, VERSION FROM ACCINFO"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("0001"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("测试公司"));
    QCOMPARE(q.value(2).toInt(), 0);
    QCOMPARE(q.value(3).toInt(), 5);
    QCOMPARE(q.value(4).toInt(), 0);
    QCOMPARE(q.value(5).toInt(), 1);
    QCOMPARE(q.value(6).toInt(), 25);
    QCOMPARE(q.value(7).toInt(), 0);
    QCOMPARE(q.value(8).toInt(), 0);
    QCOMPARE(q.value(9).toString(), QStringLiteral("2.5"));
    // ACCINFO must hold exactly one row.
    QVERIFY(!q.next());
    // finish() releases the open result set before further statements run on the same connection.
    q.finish();
    // BILLNOFLAG starts at 1, the month-based numbering. keysAndBillNumbers relies on this before
    // it switches the flag to 0 for day-based numbers.
    QCOMPARE(c.scalar(QStringLiteral("SELECT optionvalue FROM ACCOPTIONS WHERE optionname = 'BILLNOFLAG'")).toString(), QStringLiteral("1"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT NAME FROM INF_COSTINGTYPE WHERE INF_COSTINGTYPEID = 3")).toString(), QStringLiteral("全月一次加权平均法"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM SEX")).toInt(), 2);
    // billname maps BILLTYPEID 10 to the QC flag, the same 10 the QC header table supplies as its
    // default BILLTYPE below.
    QCOMPARE(c.scalar(QStringLiteral("SELECT BILLFLAG FROM billname WHERE BILLTYPEID = 10")).toString(), QStringLiteral("QC"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM DanWei WHERE 单位编码 = '0001'")).toInt(), 1);
    // User 0001 is created with no password set.
    QCOMPARE(c.scalar(QStringLiteral("SELECT PSWord FROM Users WHERE UserID = '0001'")).toString(), QString());
    QVERIFY(c.scalar(QStringLiteral("SELECT count(*) FROM Security WHERE UserId = '0001' AND CanAccess = 1")).toInt() > 0);
    // Security holds one row per FunctionM row for user 0001, and at least one of those rows
    // grants access.
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM FunctionM")).toInt(),
             c.scalar(QStringLiteral("SELECT count(*) FROM Security WHERE UserId = '0001'")).toInt());
    // Every view the reports read exists and answers.
    for (const char *view : {"VIEWBILL", "VIEWRUKUBILL", "VIEWCHUKUBILL", "VIEWCHUKUBILL00", "VIEWCKDB", "VIEWCKDBBILL00",
                             "VIEWCKPD", "VIEWCKPDBILL00", "VIEWSTOREHUOJIA", "VIEWGOODSTYPEGOODSTREE"})
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(view))).toInt(), 0);
    // Header tables supply their BILLTYPE.
    const QList<QPair<QString, int>> types{{QStringLiteral("QR"), 9}, {QStringLiteral("QC"), 10}, {QStringLiteral("DB"), 5}, {QStringLiteral("PD"), 6}};
    // Each header table gets a row with only BILLID set, so the BILLTYPE read back must come from
    // the table's default: 9, 10, 5 and 6 for QR, QC, DB and PD. Each table holds just that row,
    // so the unfiltered scalar reads it.
    for (const auto &t : types) {
        c.execute(QStringLiteral("INSERT INTO %1 (BILLID) VALUES ('X')").arg(Account::headerOf(t.first)));
        QCOMPARE(c.scalar(QStringLiteral("SELECT BILLTYPE FROM %1").arg(Account::headerOf(t.first))).toInt(), t.second);
    }
    // The catalogue row in master.
    Connection master(sd::schema::accountConnectionString(a.serverItems(), QStringLiteral("master")));
    master.open();
    // The catalogue lives in the master database of the same server. Its Veltro row, under this
    // SoftFlag, ties the set's code (dbname) to its full name.
    QCOMPARE(master.scalar(QStringLiteral("SELECT fullname FROM Veltro WHERE dbname = :D AND SoftFlag = 'QLT6400HV'"),
                           {{QStringLiteral("D"), a.code()}}).toString(), QStringLiteral("测试公司"));
}

// Runs createAccountSet on altered copies of the shipped script: an appended line, a reused code,
// a deleted catalogue row, a broken first batch, an undecryptable line and a missing file. A UNIT
// row inserted after the first creation shows whether a later call replaced the database: a count
// of 1 means the database was kept, 0 means it was created anew.
void TestAccountServer::creationScriptTailAndErrors()
{
    QFETCH_GLOBAL(QString, engine);
    TempDatabase target(engine);
    QTemporaryDir dir;
    // Every stored line is cipher text. Fewer than about ten lines would mean the script was not
    // found, because readLines returns an empty list for a file it cannot open.
    const QStringList real = readLines(sd::schema::defaultScriptPath());
    QVERIFY(real.size() > 10);
    sd::schema::AccountSetOptions opt;
    opt.code = target.catalog();
    opt.name = QStringLiteral("甲公司");

    // Lines after the last marker are never run.
    QStringList withTail = real;
    // Appended after every marker of the script, this encrypted CREATE TABLE must never run, so
    // TAILTABLE has to be absent afterwards.
    withTail << enc(QStringLiteral("CREATE TABLE TAILTABLE (X INTEGER);"));
    const QString tailScript = dir.filePath(QStringLiteral("tail.sql"));
    writeLines(tailScript, withTail);
    sd::schema::createAccountSet(target.serverItems(), opt, tailScript);
    {
        Connection c(target.connectionString());
        c.open();
        QVERIFY(c.tableExists(QStringLiteral("ACCINFO")));
        QVERIFY(!c.tableExists(QStringLiteral("TAILTABLE")));
        // This row is the marker that unitRows() counts later.
        c.execute(QStringLiteral("INSERT INTO UNIT (UNITID, CODE, UNITNAME) VALUES ('01', '01', '个')"));
    }
    Connection master(sd::schema::accountConnectionString(target.serverItems(), QStringLiteral("master")));
    master.open();
    const QVariantMap code{{QStringLiteral("D"), target.catalog()}};
    // Opens a fresh connection on each call, so the count reflects the database as it stands after
    // createAccountSet, which may have replaced it.
    auto unitRows = [&] {
        Connection c(target.connectionString());
        c.open();
        return c.scalar(QStringLiteral("SELECT count(*) FROM UNIT")).toInt();
    };
    // A listed code is refused before any database is touched, in any letter case.
    for (const QString &again : {target.catalog(), target.catalog().toUpper()}) {
        // The code is compared without regard to letter case: the upper-case form is refused with
        // the same message, and the UNIT row count of 1 shows the database was left alone.
        sd::schema::AccountSetOptions same = opt;
        same.code = again;
        try {
            sd::schema::createAccountSet(target.serverItems(), same, tailScript);
            QFAIL("a listed code was created again");
        } catch (const sd::schema::AccountSetError &e) {
            QCOMPARE(e.message(), QStringLiteral("帐套编码已经存在，请重新输入帐套编码"));
        }
        QCOMPARE(unitRows(), 1);
    }
    // Still one catalogue row after both refusals, so nothing was listed for the upper-case form.
    QCOMPARE(master.scalar(QStringLiteral("SELECT count(*) FROM Veltro WHERE dbname = :D"), code).toInt(), 1);
    // A database no catalogue row names is replaced.
    master.execute(QStringLiteral("DELETE FROM Veltro WHERE dbname = :D"), code);
    // With its catalogue row gone, the existing database is unlisted. Creation replaces it, as the
    // UNIT count falling from 1 to 0 shows, and lists the code again.
    sd::schema::createAccountSet(target.serverItems(), opt, tailScript);
    QCOMPARE(unitRows(), 0);
    QCOMPARE(master.scalar(QStringLiteral("SELECT count(*) FROM Veltro WHERE dbname = :D"), code).toInt(), 1);

    // A failing batch is reported with its number and leaves no catalogue row.
    master.execute(QStringLiteral("DELETE FROM Veltro WHERE dbname = :D"), code);
    QStringList broken = real;
    // An unterminated statement near the top falls into the first batch. The error must name that
    // batch by its number, 1.
    broken.insert(1, enc(QStringLiteral("CREATE TABLE BROKEN (")));
    const QString brokenScript = dir.filePath(QStringLiteral("broken.sql"));
    writeLines(brokenScript, broken);
    try {
        sd::schema::createAccountSet(target.serverItems(), opt, brokenScript);
        QFAIL("a broken script was accepted");
    } catch (const sd::schema::AccountSetError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("第1段")), qPrintable(e.message()));
    }
    // A failed creation leaves no catalogue row behind, so the code stays free.
    QCOMPARE(master.scalar(QStringLiteral("SELECT count(*) FROM Veltro WHERE dbname = :D"), code).toInt(), 0);

    // A line that does not decrypt, a missing file, and codes that cannot be database names.
    QStringList garbage = real;
    // Plain text where cipher text is expected: decryption fails and creation stops with an
    // AccountSetError.
    garbage.insert(3, QStringLiteral("not base64 at all"));
    writeLines(dir.filePath(QStringLiteral("garbage.sql")), garbage);
    QVERIFY_THROWS_EXCEPTION(sd::schema::AccountSetError,
                             sd::schema::createAccountSet(target.serverItems(), opt, dir.filePath(QStringLiteral("garbage.sql"))));
    QVERIFY_THROWS_EXCEPTION(sd::schema::AccountSetError,
                             sd::schema::createAccountSet(target.serverItems(), opt, dir.filePath(QStringLiteral("missing.sql"))));
    // A code must start with a letter. Surrounding spaces are not refused. A semicolon, a double
    // quote or an empty code are refused, since the code becomes a database name.
    QCOMPARE(sd::schema::checkAccountCode(QStringLiteral("1abc")), QStringLiteral("帐套编码必须以a..Z或A...Z字母开头"));
    QCOMPARE(sd::schema::checkAccountCode(QStringLiteral(" abc ")), QString());
    QVERIFY(!sd::schema::checkAccountCode(QStringLiteral("a; DROP DATABASE master")).isEmpty());
    QVERIFY(!sd::schema::checkAccountCode(QStringLiteral("a\"b")).isEmpty());
    QVERIFY(!sd::schema::checkAccountCode(QString()).isEmpty());
}

// Cuts the shipped script just before the batch that creates VIEWGOODSTYPEGOODSTREE, so every
// earlier batch runs cleanly and only the missing objects make creation fail. The error must name
// the missing view but not an object that was made, such as ACCINFO. The failure must leave
// neither a database nor a catalogue row, and the full script run afterwards must leave nothing
// missing.
void TestAccountServer::incompleteScriptIsDroppedAndNotListed()
{
    QFETCH_GLOBAL(QString, engine);
    TempDatabase target(engine);
    QTemporaryDir dir;
    const QStringList real = readLines(sd::schema::defaultScriptPath());
    // A script cut at a batch boundary before the category view: every batch before the cut
    // runs without error.
    const QString cut = dir.filePath(QStringLiteral("cut.sql"));
    // Decrypts stored line i; false selects the reverse direction of enc.
    auto plain = [&](int i) { return sd::codec::cipherString(real[i], sd::codec::scriptKey(), false); };
    int at = 0;
    // Stops at the first line holding the view's CREATE statement.
    while (at < real.size() && !plain(at).contains(QStringLiteral("CREATE VIEW VIEWGOODSTYPEGOODSTREE")))
        ++at;
    // Walks back to the line just after the previous ----------ENDFLAG marker, the start of the
    // batch that holds the view, so the cut falls on a batch boundary.
    while (at > 0 && !plain(at - 1).startsWith(QStringLiteral("----------ENDFLAG")))
        --at;
    // at > 0 ensures at least one whole batch stays before the cut.
    QVERIFY(at > 0);
    writeLines(cut, real.mid(0, at));
    sd::schema::AccountSetOptions opt;
    opt.code = target.catalog();
    opt.name = QStringLiteral("丙公司");
    try {
        sd::schema::createAccountSet(target.serverItems(), opt, cut);
        QFAIL("an incomplete account set was reported as created");
    } catch (const sd::schema::AccountSetError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("帐套“%1”不完整，缺少表或视图：").arg(target.catalog())), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("VIEWGOODSTYPEGOODSTREE")), qPrintable(e.message()));
        QVERIFY2(!e.message().contains(QStringLiteral("ACCINFO")), qPrintable(e.message()));
    }
    const sd::schema::AccountSetStore store(target.serverItems());
    QVERIFY(!store.isListed(target.catalog()));
    // The half-built database is dropped, not only left out of the catalogue.
    QVERIFY(!store.driver().databaseExists(target.serverItems(), target.catalog()));

    // The shipped script makes every object the program uses.
    sd::schema::createAccountSet(target.serverItems(), opt);
    // The same code succeeds with the shipped script, because the failure before left nothing
    // behind that blocks it.
    Connection c(target.connectionString());
    c.open();
    // missingObjects checks the open set against requiredObjects; a complete set gives an empty
    // list.
    QCOMPARE(sd::schema::AccountSetStore::missingObjects(c), QStringList());
    QVERIFY(sd::schema::AccountSetStore::requiredObjects().contains(QStringLiteral("VIEWBILL")));
    QVERIFY(store.isListed(target.catalog()));
    store.removeFromCatalogue(target.catalog());
}

void TestAccountServer::errorsNameTheAccountSet()
{
    // Engine errors must come back as DbError with a kind and a message naming the account set,
    // while keeping the engine's own text. failOnWarning turns any matching driver warning into a
    // failure. On PostgreSQL only a duplicate key, an over-long text and a missing database are
    // checked. SQLite goes on to a missing file, a file that is not a database, and a database
    // whose pages were overwritten.
    QFETCH_GLOBAL(QString, engine);
    using sd::db::ErrorKind;
    // PostgreSQL once printed a stray "Unable to free statement" line before its errors.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Unable to free statement")));
    Account a(engine);
    const QString set = QStringLiteral("帐套“%1”").arg(a.code());
    const QString gone = a.code() + QStringLiteral("gone");
    // Returns a callable that captures the code by value, opens the named set and runs one query.
    // expectDbError runs it later, so open and query errors surface inside its try.
    auto openSet = [&](const QString &code) {
        return [&, code] {
            Connection c(sd::schema::accountConnectionString(a.serverItems(), code));
            c.open();
            c.scalar(QStringLiteral("SELECT count(*) FROM ACCINFO"));
        };
    };
    // Each failure inside a transaction, as the windows and procedures meet them.
    auto inTransaction = [&](const QString &sql, const QVariantMap &params = {}) {
        // The scope guard rolls back whether execute succeeds or throws, so after each check
        // a.db() is outside any transaction again.
        return [&, sql, params] {
            a.db().beginTrans();
            auto undo = qScopeGuard([&] { a.db().rollback(); });
            a.db().execute(sql, params);
        };
    };
    const QString unit = QStringLiteral("INSERT INTO UNIT (UNITID, CODE, UNITNAME) VALUES (:K, '01', '个')");
    // The first insert succeeds and sets up the duplicate for the next call with the same key 01.
    a.db().execute(unit, {{QStringLiteral("K"), QStringLiteral("01")}});
    // Only the engine text differs between engines: SQLite reports UNIQUE, PostgreSQL duplicate
    // key.
    expectDbError(inTransaction(unit, {{QStringLiteral("K"), QStringLiteral("01")}}), ErrorKind::DuplicateKey,
                  set + QStringLiteral("中已有编号相同的记录"), engine == QLatin1String("sqlite") ? QStringLiteral("UNIQUE") : QStringLiteral("duplicate key"));

    if (engine == QLatin1String("postgresql")) {
        // Thirty characters into a column declared for twenty fails on PostgreSQL with kind
        // Constraint. SQLite does not enforce declared lengths, so this case is checked only here.
        expectDbError(inTransaction(unit, {{QStringLiteral("K"), QString(30, QLatin1Char('9'))}}), ErrorKind::Constraint,
                      set + QStringLiteral("：文字超过了栏目允许的长度"), QStringLiteral("value too long for type character varying(20)"));
        expectDbError(openSet(gone), ErrorKind::Connection, QStringLiteral("服务器上没有帐套“%1”的数据库").arg(gone),
                      QStringLiteral("does not exist"));
        // The remaining cases work on SQLite database files and do not apply to PostgreSQL.
        return;
    }
    // On SQLite, Data Source in the server items names a folder. Each set is a <code>.db file in
    // it, which is what the junk.db and damaged.db paths below rely on.
    const QString folder = sd::db::ConnectionString(a.serverItems()).value(QStringLiteral("Data Source"));
    // No engine text is expected for a missing file; an empty string passes both contains checks.
    expectDbError(openSet(gone), ErrorKind::Connection, QStringLiteral("帐套“%1”的数据库文件不存在").arg(gone), QString());
    // A file that is no database.
    {
        // 8192 bytes of one repeated letter: a file of some size with no SQLite header.
        QFile junk(QDir(folder).filePath(QStringLiteral("junk.db")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, 'x'));
    }
    // The message names the file by its native path and the code junk, and keeps SQLite's own
    // "file is not a database".
    expectDbError(openSet(QStringLiteral("junk")), ErrorKind::Corrupt,
                  QStringLiteral("文件“%1”不是数据库文件，不能作为帐套“junk”使用")
                      .arg(QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("junk.db")))),
                  QStringLiteral("file is not a database"));
    // A damaged database: the pages of a table overwritten.
    {
        // A real database with 200 rows of 150 characters, about 30 KB, so the file has blocks
        // past its start to damage.
        Connection c(sd::schema::accountConnectionString(a.serverItems(), QStringLiteral("damaged")));
        c.open(Connection::OpenMode::CreateIfMissing);
        c.execute(QStringLiteral("CREATE TABLE T (X VARCHAR(200))"));
        for (int i = 0; i < 200; ++i)
            c.execute(QStringLiteral("INSERT INTO T VALUES (:X)"), {{QStringLiteral("X"), QString(150, QLatin1Char('a'))}});
    }
    {
        QFile f(QDir(folder).filePath(QStringLiteral("damaged.db")));
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Overwrites three 4096-byte blocks starting 4096 bytes in, leaving the start of the file,
        // where its header is, untouched. The file still opens, and the damage shows only when T
        // is read.
        QVERIFY(f.seek(4096));
        f.write(QByteArray(3 * 4096, char(0xA5)));
    }
    // The error is expected from the read of T, with kind Corrupt, the message prefix naming the
    // set, and SQLite's "malformed".
    expectDbError([&] {
        Connection c(sd::schema::accountConnectionString(a.serverItems(), QStringLiteral("damaged")));
        c.open();
        c.scalar(QStringLiteral("SELECT count(*) FROM T"));
    }, ErrorKind::Corrupt, QStringLiteral("帐套“damaged”的数据库文件“"), QStringLiteral("malformed"));
}

// Checks the key procedures and GET_BILL_NO: per-table counters, the two-character key sequence
// and its end, and bill numbers per month or per day. Numbers continue after codes already in a
// table, and a table name, a date or a code outside the allowed ones is refused.
void TestAccountServer::keysAndBillNumbers()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    // Calls a key procedure for a table and returns its output parameter @R_KEYVALUE as text.
    auto key = [&](const QString &proc, const QString &table) {
        return a.call(proc, {{QStringLiteral("@TABLENAME"), table}}).value(QStringLiteral("@R_KEYVALUE")).toString();
    };
    // Eight-digit keys count per table: GOODS gets 00000001 here and 00000002 next, while VENDOR
    // starts at 00000001 on its own.
    QCOMPARE(key(QStringLiteral("GETKEYVALUE"), QStringLiteral("GOODS")), QStringLiteral("00000001"));
    // The lower-case name with ;1 and the lower-case table name reach the same procedure and the
    // same GOODS counter.
    QCOMPARE(key(QStringLiteral("getkeyvalue;1"), QStringLiteral("goods")), QStringLiteral("00000002"));
    QCOMPARE(key(QStringLiteral("GETKEYVALUE"), QStringLiteral("VENDOR")), QStringLiteral("00000001"));
    // New functions continue after the rows the script writes.
    QCOMPARE(key(QStringLiteral("GETKEYVALUE"), QStringLiteral("FunctionM")),
             QStringLiteral("%1").arg(a.db().scalar(QStringLiteral("SELECT MAX(CAST(Function_Id AS INTEGER)) FROM FunctionM")).toInt() + 1,
                                      8, 10, QLatin1Char('0')));
    // GETKEYVALUE00 hands out two-character keys: 01, then 02 for STORE.
    QCOMPARE(key(QStringLiteral("GETKEYVALUE00"), QStringLiteral("STORE")), QStringLiteral("01"));
    QCOMPARE(key(QStringLiteral("GETKEYVALUE00"), QStringLiteral("STORE")), QStringLiteral("02"));
    // After 99 come letters, in ascending text order; at the end an error, never a wrap-around.
    a.db().execute(QStringLiteral("UPDATE KEYVALUETABLE SET KEYVALUE00 = 98 WHERE TABLENAME = 'STORE'"));
    // With the STORE counter set to 98, four draws give 99, A0, A1 and A2.
    QStringList keys;
    for (int i = 0; i < 4; ++i)
        keys << key(QStringLiteral("GETKEYVALUE00"), QStringLiteral("STORE"));
    QCOMPARE(keys, (QStringList{QStringLiteral("99"), QStringLiteral("A0"), QStringLiteral("A1"), QStringLiteral("A2")}));
    // Counter set so that the next draw gives ZZ, the last two-character key.
    a.db().execute(QStringLiteral("UPDATE KEYVALUETABLE SET KEYVALUE00 = 1034 WHERE TABLENAME = 'STORE'"));
    QCOMPARE(key(QStringLiteral("GETKEYVALUE00"), QStringLiteral("STORE")), QStringLiteral("ZZ"));
    // Past ZZ every draw fails, the second as well as the first, so the counter does not start
    // over.
    QVERIFY_THROWS_EXCEPTION(sd::db::DbError, key(QStringLiteral("GETKEYVALUE00"), QStringLiteral("STORE")));
    QVERIFY_THROWS_EXCEPTION(sd::db::DbError, key(QStringLiteral("GETKEYVALUE00"), QStringLiteral("STORE")));

    // Calls GET_BILL_NO for a header table, a date and a type code, and returns the number from
    // @bill_no_selfd.
    auto no = [&](const QString &table, const QString &date, const QString &code) {
        return a.call(QStringLiteral("GET_BILL_NO"), {{QStringLiteral("@Table"), table}, {QStringLiteral("@sysdate"), date},
                                                     {QStringLiteral("@INOUTFlag"), code}})
            .value(QStringLiteral("@bill_no_selfd")).toString();
    };
    // Monthly numbers: CODE-YYYY-MM-NNNN, counted per type code and month. July gets 0001 and
    // 0002, August starts again at 0001, and QC has its own count.
    QCOMPARE(no(QStringLiteral("STOREQTRKM"), QStringLiteral("2004-07-05"), QStringLiteral("QR")), QStringLiteral("QR-2004-07-0001"));
    QCOMPARE(no(QStringLiteral("STOREQTRKM"), QStringLiteral("2004-07-20"), QStringLiteral("QR")), QStringLiteral("QR-2004-07-0002"));
    QCOMPARE(no(QStringLiteral("STOREQTRKM"), QStringLiteral("2004-08-01"), QStringLiteral("QR")), QStringLiteral("QR-2004-08-0001"));
    QCOMPARE(no(QStringLiteral("STOREQTCKM"), QStringLiteral("2004-07-05"), QStringLiteral("QC")), QStringLiteral("QC-2004-07-0001"));
    // A month that already has numbers (typed or imported) continues after the greatest.
    a.db().execute(QStringLiteral("INSERT INTO STORECKDBM (BILLID, CODE) VALUES ('X1', 'DB-2004-09-0007')"));
    // DB-2004-09-0007 was inserted directly, so the next number in that month is 0008.
    QCOMPARE(no(QStringLiteral("STORECKDBM"), QStringLiteral("2004-09-02"), QStringLiteral("DB")), QStringLiteral("DB-2004-09-0008"));
    // BILLNOFLAG 0 switches to daily numbers, CODE-YYYY-MM-DD-NNNN, counted per day.
    a.db().execute(QStringLiteral("UPDATE ACCOPTIONS SET optionvalue = '0' WHERE optionname = 'BILLNOFLAG'"));
    QCOMPARE(no(QStringLiteral("STOREQTRKM"), QStringLiteral("2004-07-05"), QStringLiteral("QR")), QStringLiteral("QR-2004-07-05-0001"));
    QCOMPARE(no(QStringLiteral("STOREQTRKM"), QStringLiteral("2004-07-05"), QStringLiteral("QR")), QStringLiteral("QR-2004-07-05-0002"));
    QCOMPARE(no(QStringLiteral("STOREQTRKM"), QStringLiteral("2004-07-06"), QStringLiteral("QR")), QStringLiteral("QR-2004-07-06-0001"));
    // The table name never reaches SQL unless it is a bill table; bad dates and codes are errors.
    QVERIFY_THROWS_EXCEPTION(sd::db::DbError, no(QStringLiteral("GOODS; DELETE FROM GOODS"), QStringLiteral("2004-07-05"), QStringLiteral("QR")));
    // Month 13 is not a date, and XX is not a known type code; both raise DbError.
    QVERIFY_THROWS_EXCEPTION(sd::db::DbError, no(QStringLiteral("STOREQTRKM"), QStringLiteral("2004-13-05"), QStringLiteral("QR")));
    QVERIFY_THROWS_EXCEPTION(sd::db::DbError, no(QStringLiteral("STOREQTRKM"), QStringLiteral("2004-07-05"), QStringLiteral("XX")));
}

// Two threads, each on its own connection, draw 40 keys for STOREQTRKM and 40 bill numbers each.
// All 160 values must be distinct. Keys are eight digits and numbers start with QR-, so the set
// check covers both kinds together. 80 bill numbers in January 2024 include QR-2024-01-0080.
void TestAccountServer::keysAndNumbersRaceAcrossConnections()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    const QString cs = a.connectionString();
    const int perThread = 40;
    QStringList results[2];
    QString errors[2];
    // Exceptions are caught and stored, and the QCOMPARE checks run on the test thread after both
    // joins, since QTest's check macros are not meant for worker threads.
    auto worker = [&](int t) {
        try {
            Connection c(cs);
            c.open();
            for (int i = 0; i < perThread; ++i) {
                results[t] << Account::callOn(c, QStringLiteral("GETKEYVALUE"), {{QStringLiteral("@TABLENAME"), QStringLiteral("STOREQTRKM")}})
                                  .value(QStringLiteral("@R_KEYVALUE")).toString();
                // A number drawn inside the caller's transaction, as the bill engine does.
                c.beginTrans();
                // Each loop draws its number in a short transaction and commits, so the two
                // threads' draws on the same monthly counter interleave.
                results[t] << Account::callOn(c, QStringLiteral("GET_BILL_NO"), {{QStringLiteral("@Table"), QStringLiteral("STOREQTRKM")},
                                                                                {QStringLiteral("@sysdate"), QStringLiteral("2024-01-15")},
                                                                                {QStringLiteral("@INOUTFlag"), QStringLiteral("QR")}})
                                  .value(QStringLiteral("@bill_no_selfd")).toString();
                c.commit();
            }
        } catch (const std::exception &e) {
            errors[t] = QString::fromUtf8(e.what());
        }
    };
    std::thread t0(worker, 0), t1(worker, 1);
    t0.join();
    t1.join();
    QCOMPARE(errors[0], QString());
    QCOMPARE(errors[1], QString());
    const QStringList all = results[0] + results[1];
    // Each thread adds two values per loop: 2 × 2 × 40 = 160.
    QCOMPARE(all.size(), 4 * perThread);
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), all.size());
    QVERIFY(all.contains(QStringLiteral("QR-2024-01-%1").arg(2 * perThread, 4, 10, QLatin1Char('0'))));
}

// One row per refusal: the kind of bad input, the flag STORE_Tally must return, and a text the
// reason must contain.
void TestAccountServer::tallyRefusalsChangeNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing bill") << "missing" << 0 << "单据不存在";
    QTest::newRow("no lines") << "nolines" << 0 << "没有明细";
    QTest::newRow("line without goods") << "nogoods" << 0 << "第2行没有货品";
    QTest::newRow("line without store") << "nostore" << 0 << "货品螺母没有指定仓库";
    QTest::newRow("line without shelf") << "noshelf" << 0 << "货品螺母没有指定货架号";
    QTest::newRow("zero quantity") << "zeroqty" << 0 << "货品螺母的数量必须大于零";
    QTest::newRow("counted below zero") << "pdnegative" << 0 << "货品螺丝钉的实盘数量小于零";
    QTest::newRow("transfer without destination") << "nodest" << 0 << "没有指定调入仓库";
    QTest::newRow("other period") << "period" << 0 << "不属于当前会计期间";
    QTest::newRow("not started") << "notstarted" << 0 << "没有启用";
    QTest::newRow("initial stock when started") << "initial" << 0 << "已经启用";
    QTest::newRow("below zero") << "negative" << 0 << "货品螺母库存不足";
    QTest::newRow("already tallied") << "twice" << 1 << "已经记帐";
    QTest::newRow("not a bill table") << "table" << 0 << "表名不正确";
}

// For each row, sets up one bad bill or one bad call, takes the fingerprint, tallies, and expects
// the row's flag, a reason containing its text in at most 60 characters, and an unchanged
// fingerprint. Before that, stock is 5 of G1 at 2 and 3 of G2 at 4, both in store 01 on shelf H1.
void TestAccountServer::tallyRefusalsChangeNothing()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, kind);
    QFETCH(int, flag);
    QFETCH(QString, reason);
    Account::Options o;
    // Negative stock is allowed in every row except negative, so only that row can be refused for
    // running below zero.
    o.allowNegative = kind != QLatin1String("negative");
    Account a(engine, o);
    basicMasterData(a);
    // Some stock to refuse against.
    QCOMPARE(a.tally(QStringLiteral("QR"), a.makeBill(QStringLiteral("QR"), {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 5, 2),
                                                                               line(QStringLiteral("G2"), QStringLiteral("01"), QStringLiteral("H1"), 3, 4)})).flag(), 2);
    QString type = QStringLiteral("QC"), billId;
    const BillLine good = line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 1);
    // period makes a bill in 202312, outside the set's period. notstarted sets STATUS 0 after
    // making the bill. initial makes a CS bill in a started set. negative issues 3.5 of G2 against
    // 3 in stock. twice tallies once with flag 2 first. table passes a valid bill with the table
    // name GOODS.
    if (kind == QLatin1String("missing")) billId = QStringLiteral("NOSUCH");
    else if (kind == QLatin1String("nolines")) billId = a.makeBill(type, {});
    else if (kind == QLatin1String("nogoods")) billId = a.makeBill(type, {good, line(QString(), QStringLiteral("01"), QStringLiteral("H1"), 1)});
    else if (kind == QLatin1String("nostore")) billId = a.makeBill(type, {good, line(QStringLiteral("G2"), QString(), QStringLiteral("H1"), 1)});
    else if (kind == QLatin1String("noshelf")) billId = a.makeBill(type, {good, line(QStringLiteral("G2"), QStringLiteral("01"), QString(), 1)});
    else if (kind == QLatin1String("zeroqty")) billId = a.makeBill(type, {good, line(QStringLiteral("G2"), QStringLiteral("01"), QStringLiteral("H1"), 0)});
    else if (kind == QLatin1String("pdnegative")) { type = QStringLiteral("PD"); billId = a.makeBill(type, {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), -1, 5)}); }
    else if (kind == QLatin1String("nodest")) { type = QStringLiteral("DB"); billId = a.makeBill(type, {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 1, 0, QStringLiteral("02"))}); }
    else if (kind == QLatin1String("period")) billId = a.makeBill(type, {good}, QStringLiteral("202312"));
    else if (kind == QLatin1String("notstarted")) { billId = a.makeBill(type, {good}); a.db().execute(QStringLiteral("UPDATE ACCINFO SET STATUS = 0")); }
    else if (kind == QLatin1String("initial")) { type = QStringLiteral("CS"); billId = a.makeBill(type, {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 1, 1)}); }
    else if (kind == QLatin1String("negative")) billId = a.makeBill(type, {good, line(QStringLiteral("G2"), QStringLiteral("01"), QStringLiteral("H1"), 3.5)});
    else if (kind == QLatin1String("twice")) { billId = a.makeBill(type, {good}); QCOMPARE(a.tally(type, billId).flag(), 2); }
    else if (kind == QLatin1String("table")) billId = a.makeBill(type, {good});

    const QString before = a.fingerprint();
    // The table row calls STORE_Tally directly so a table that is not a bill table can be passed;
    // the other rows tally through the bill's type.
    const ProcResult r = kind == QLatin1String("table")
        ? a.call(QStringLiteral("STORE_Tally"), {{QStringLiteral("@BILLID"), billId}, {QStringLiteral("@TABLENAME"), QStringLiteral("GOODS")}})
        : a.tally(type, billId);
    QCOMPARE(r.flag(), flag);
    QVERIFY2(r.reason().contains(reason), qPrintable(r.reason()));
    QVERIFY(r.reason().size() <= 60);
    QCOMPARE(a.fingerprint(), before);
}

// Follows the moving average of G1 in store 01 through receipts and issues, then checks that
// thirds of an amount leave nothing behind when issued unit by unit.
void TestAccountServer::movingAverageReference()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    basicMasterData(a);
    const QString s = QStringLiteral("01"), h = QStringLiteral("H1"), g = QStringLiteral("G1");
    // Calls GET_EPRICE, with a trailing space in its name that the lookup still resolves, for G1
    // in a store, or in every store with 0000.
    auto eprice = [&](const QString &store) {
        return a.call(QStringLiteral("GET_EPRICE "), {{QStringLiteral("@GOODSID"), g}, {QStringLiteral("@STOREID"), store}})
            .value(QStringLiteral("@EPRICE")).toDouble();
    };
    // 8 units at 10: worth 80, average 10.
    QCOMPARE(a.tally(QStringLiteral("QR"), a.makeBill(QStringLiteral("QR"), {line(g, s, h, 8, 10)})).flag(), 2);
    QCOMPARE(eprice(s), 10.0);
    // Adding 4 at 16: 12 units worth 80 + 64 = 144, average 144 / 12 = 12.
    QCOMPARE(a.tally(QStringLiteral("QR"), a.makeBill(QStringLiteral("QR"), {line(g, s, h, 4, 16)})).flag(), 2);
    QCOMPARE(a.qty(s, h, g), 12.0);
    QCOMPARE(a.amount(s, h, g), 144.0);
    QCOMPARE(eprice(s), 12.0);
    // Issuing 10 at the average 12 takes 120, leaving 2 units worth 24.
    const QString out = a.makeBill(QStringLiteral("QC"), {line(g, s, h, 10)});
    QCOMPARE(a.tally(QStringLiteral("QC"), out).flag(), 2);
    QCOMPARE(a.qty(s, h, g), 2.0);
    QCOMPARE(a.amount(s, h, g), 24.0);
    // The issue line is priced at the average at the moment of issue, and the goods row carries
    // the same average.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT APRICE FROM STOREQTCKD WHERE BILLID = :B"), {{QStringLiteral("B"), out}}).toDouble(), 12.0);
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT APRICE FROM GOODS WHERE GOODSID = 'G1'")).toDouble(), 12.0);
    // 0000 asks for every store; with stock only in store 01 the average is the same 12.
    QCOMPARE(eprice(QStringLiteral("0000")), 12.0);
    // GETGOODSIDEQTY gives the closing quantity for period 202401: 2.
    QCOMPARE(a.call(QStringLiteral("GETGOODSIDEQTY"), {{QStringLiteral("@STOREID"), s}, {QStringLiteral("@GOODSID"), g},
                                                      {QStringLiteral("@YYYYMM"), QStringLiteral("202401")}}).value(QStringLiteral("@EQTY")).toDouble(), 2.0);
    // The last units carry what is left; a receipt at zero stock sets the average to its price.
    QCOMPARE(a.tally(QStringLiteral("QC"), a.makeBill(QStringLiteral("QC"), {line(g, s, h, 2)})).flag(), 2);
    QCOMPARE(a.qty(s, h, g), 0.0);
    QCOMPARE(a.amount(s, h, g), 0.0);
    // After the stock reached 0 / 0, 1 unit at 7 sets the average to 7.
    QCOMPARE(a.tally(QStringLiteral("QR"), a.makeBill(QStringLiteral("QR"), {line(g, s, h, 1, 7)})).flag(), 2);
    QCOMPARE(eprice(s), 7.0);
    // Amounts with thirds stay consistent: 3 units worth 10, issued one by one, end at 0 / 0.
    QCOMPARE(a.tally(QStringLiteral("QR"), a.makeBill(QStringLiteral("QR"), {line(QStringLiteral("G2"), s, h, 3, 10.0 / 3.0)})).flag(), 2);
    // Three units worth 10 in total; each issue of one unit takes about 3.33. The third issue must
    // bring both quantity and amount to exactly 0.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(a.tally(QStringLiteral("QC"), a.makeBill(QStringLiteral("QC"), {line(QStringLiteral("G2"), s, h, 1)})).flag(), 2);
    QCOMPARE(a.qty(s, h, QStringLiteral("G2")), 0.0);
    QCOMPARE(a.amount(s, h, QStringLiteral("G2")), 0.0);
}

// Same moves with per-store and with all-store averages: 10 of G1 at 10 into store 01, 10 at 20
// into store 02, then 5 out of store 01.
void TestAccountServer::perStoreAndAllStoreCosting()
{
    QFETCH_GLOBAL(QString, engine);
    for (bool perStore : {true, false}) {
        Account::Options o;
        o.perStore = perStore;
        Account a(engine, o);
        basicMasterData(a);
        const QString g = QStringLiteral("G1");
        QCOMPARE(a.tally(QStringLiteral("QR"), a.makeBill(QStringLiteral("QR"), {line(g, QStringLiteral("01"), QStringLiteral("H1"), 10, 10),
                                                                                   line(g, QStringLiteral("02"), QStringLiteral("H1"), 10, 20)})).flag(), 2);
        const QString out = a.makeBill(QStringLiteral("QC"), {line(g, QStringLiteral("01"), QStringLiteral("H1"), 5)});
        QCOMPARE(a.tally(QStringLiteral("QC"), out).flag(), 2);
        const double price = a.db().scalar(QStringLiteral("SELECT APRICE FROM STOREQTCKD WHERE BILLID = :B"), {{QStringLiteral("B"), out}}).toDouble();
        // Per store, store 01's average is 10. With one average over both stores it is (100 + 200)
        // / 20 = 15.
        QCOMPARE(price, perStore ? 10.0 : 15.0);
        // Store 01 keeps 100 − 5 × 10 = 50 per store, or 100 − 5 × 15 = 25 with one average.
        QCOMPARE(a.amount(QStringLiteral("01"), QStringLiteral("H1"), g), perStore ? 50.0 : 25.0);
        // All stores: 15 units worth 250 (per store) or 225 (one average).
        QCOMPARE(a.db().scalar(QStringLiteral("SELECT APRICE FROM GOODS WHERE GOODSID = 'G1'")).toDouble(), perStore ? 250.0 / 15.0 : 15.0);
        // Store 02's own average stays 20 per store; with one average every store reports 15.
        QCOMPARE(a.call(QStringLiteral("GET_EPRICE"), {{QStringLiteral("@GOODSID"), g}, {QStringLiteral("@STOREID"), QStringLiteral("02")}})
                     .value(QStringLiteral("@EPRICE")).toDouble(), perStore ? 20.0 : 15.0);
    }
}

// A transfer out of store 01 into 02 at the current average, its pair of journal rows, and a
// stocktaking bill that books only the differences between counted and book quantities.
void TestAccountServer::transferAndStocktaking()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    basicMasterData(a);
    const QString g = QStringLiteral("G1");
    // Two lines into 01 H1: 8 at 10 and 4 at 16, 12 units worth 144, average 12.
    QCOMPARE(a.tally(QStringLiteral("QR"), a.makeBill(QStringLiteral("QR"), {line(g, QStringLiteral("01"), QStringLiteral("H1"), 8, 10),
                                                                               line(g, QStringLiteral("01"), QStringLiteral("H1"), 4, 16)})).flag(), 2);
    // 3 of G1 from 01 H1 to 02 H2. The price is passed as 0, and the tally prices the line at the
    // average.
    const QString db = a.makeBill(QStringLiteral("DB"), {line(g, QStringLiteral("01"), QStringLiteral("H1"), 3, 0, QStringLiteral("02"), QStringLiteral("H2"))});
    QCOMPARE(a.tally(QStringLiteral("DB"), db).flag(), 2);
    // 01 H1 keeps 9 units worth 144 − 3 × 12 = 108; 02 H2 receives 3 worth 36.
    QCOMPARE(a.qty(QStringLiteral("01"), QStringLiteral("H1"), g), 9.0);
    QCOMPARE(a.amount(QStringLiteral("01"), QStringLiteral("H1"), g), 108.0);
    QCOMPARE(a.qty(QStringLiteral("02"), QStringLiteral("H2"), g), 3.0);
    QCOMPARE(a.amount(QStringLiteral("02"), QStringLiteral("H2"), g), 36.0);
    // A transfer line holds two journal ids: DETAILBILLFLOWID for the outgoing row and
    // REDETAILBILLFLOWID for the incoming row.
    QSqlQuery q = a.db().exec(QStringLiteral("SELECT APRICE, DETAILBILLFLOWID, REDETAILBILLFLOWID FROM STORECKDBD WHERE BILLID = :B"),
                              {{QStringLiteral("B"), db}});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 12.0);
    const QString outId = q.value(1).toString(), inId = q.value(2).toString();
    q.finish();
    // The outgoing row has INOUTFLAG −1. The incoming row is in store 02, and its LINKFLOWID
    // points back at the outgoing row.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT INOUTFLAG FROM DETAILBILLFLOW WHERE DETAILBILLFLOWID = :I"), {{QStringLiteral("I"), outId}}).toInt(), -1);
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT STOREID FROM DETAILBILLFLOW WHERE DETAILBILLFLOWID = :I"), {{QStringLiteral("I"), inId}}).toString(), QStringLiteral("02"));
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT LINKFLOWID FROM DETAILBILLFLOW WHERE DETAILBILLFLOWID = :I"), {{QStringLiteral("I"), inId}}).toString(), outId);
    // The destination store's own average comes from the transfer.
    QCOMPARE(a.call(QStringLiteral("GET_EPRICE"), {{QStringLiteral("@GOODSID"), g}, {QStringLiteral("@STOREID"), QStringLiteral("02")}})
                 .value(QStringLiteral("@EPRICE")).toDouble(), 12.0);

    // Stocktaking books counted - book quantity at the current average: +2, -3 and nothing.
    a.addGoods(QStringLiteral("G3"), QStringLiteral("垫圈"));
    // G2: 5 at 4, worth 20. G3: 1 at 1.
    QCOMPARE(a.tally(QStringLiteral("QR"), a.makeBill(QStringLiteral("QR"), {line(QStringLiteral("G2"), QStringLiteral("01"), QStringLiteral("H1"), 5, 4),
                                                                               line(QStringLiteral("G3"), QStringLiteral("01"), QStringLiteral("H1"), 1, 1)})).flag(), 2);
    // Counts against book: G1 11 against 9 (+2 at 12: 108 + 24 = 132), G2 2 against 5 (−3 at 4: 20
    // − 12 = 8), G3 1 against 1 (no change).
    const QString pd = a.makeBill(QStringLiteral("PD"), {line(g, QStringLiteral("01"), QStringLiteral("H1"), 11, 9),
                                                          line(QStringLiteral("G2"), QStringLiteral("01"), QStringLiteral("H1"), 2, 5),
                                                          line(QStringLiteral("G3"), QStringLiteral("01"), QStringLiteral("H1"), 1, 1)});
    QCOMPARE(a.tally(QStringLiteral("PD"), pd).flag(), 2);
    QCOMPARE(a.qty(QStringLiteral("01"), QStringLiteral("H1"), g), 11.0);
    QCOMPARE(a.amount(QStringLiteral("01"), QStringLiteral("H1"), g), 132.0);
    QCOMPARE(a.qty(QStringLiteral("01"), QStringLiteral("H1"), QStringLiteral("G2")), 2.0);
    QCOMPARE(a.amount(QStringLiteral("01"), QStringLiteral("H1"), QStringLiteral("G2")), 8.0);
    // Only the two lines with a difference book a journal row; the G3 line books none.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM DETAILBILLFLOW WHERE BILLID = :B AND BILLTABLE = 'STORECKPDM'"),
                           {{QStringLiteral("B"), pd}}).toInt(), 2);
    // Every line still gets its average as APRICE, the unchanged G3 line too: 12 + 4 + 1 = 17.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT sum(APRICE) FROM STORECKPDD WHERE BILLID = :B"), {{QStringLiteral("B"), pd}}).toDouble(), 12.0 + 4.0 + 1.0);
}

// Tallies a transfer and an issue and untallies both, back to the exact earlier state. Flag 1
// means not tallied or of another period. Flag 0 means an untally would leave stock below zero,
// and then nothing changes. Negative stock is off throughout.
void TestAccountServer::untallyRestoresAndRefuses()
{
    QFETCH_GLOBAL(QString, engine);
    Account::Options o;
    o.allowNegative = false;
    Account a(engine, o);
    basicMasterData(a);
    const QString g = QStringLiteral("G1");
    // Quantities and prices with several decimals, so rounding left over by a tally and untally
    // pair would show as a fingerprint difference.
    const QString in1 = a.makeBill(QStringLiteral("QR"), {line(g, QStringLiteral("01"), QStringLiteral("H1"), 8.25, 10.1),
                                                           line(QStringLiteral("G2"), QStringLiteral("01"), QStringLiteral("H2"), 1.1, 3.3)});
    QCOMPARE(a.tally(QStringLiteral("QR"), in1).flag(), 2);
    const QString tr = a.makeBill(QStringLiteral("DB"), {line(g, QStringLiteral("01"), QStringLiteral("H1"), 2.2, 0, QStringLiteral("02"), QStringLiteral("H1"))});
    const QString out = a.makeBill(QStringLiteral("QC"), {line(g, QStringLiteral("01"), QStringLiteral("H1"), 3.3),
                                                          line(QStringLiteral("G2"), QStringLiteral("01"), QStringLiteral("H2"), 0.7)});
    // Taken after the receipt and before the transfer and the issue: the state the two untallies
    // must restore.
    const QString before = a.fingerprint(false);
    QCOMPARE(a.tally(QStringLiteral("DB"), tr).flag(), 2);
    QCOMPARE(a.tally(QStringLiteral("QC"), out).flag(), 2);
    QVERIFY(a.fingerprint(false) != before);
    // Untallied in the reverse order of the tallies.
    QCOMPARE(a.untally(QStringLiteral("QC"), out).flag(), 2);
    QCOMPARE(a.untally(QStringLiteral("DB"), tr).flag(), 2);
    QCOMPARE(a.fingerprint(false), before);
    // The untallied issue is open again: FLAGPOST 0 and no journal id on its line.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT FLAGPOST FROM STOREQTCKM WHERE BILLID = :B"), {{QStringLiteral("B"), out}}).toInt(), 0);
    QVERIFY(a.db().scalar(QStringLiteral("SELECT DETAILBILLFLOWID FROM STOREQTCKD WHERE BILLID = :B"), {{QStringLiteral("B"), out}}).isNull());

    // Flag 1: not tallied, or of another period.
    QCOMPARE(a.untally(QStringLiteral("QC"), out).flag(), 1);
    // With the period moved to 202402, the receipt from 202401 belongs to another period and is
    // refused with 1. The period is set back right after.
    a.db().execute(QStringLiteral("UPDATE ACCOPTIONS SET optionvalue = '202402' WHERE optionname = 'YYYYMM'"));
    QCOMPARE(a.untally(QStringLiteral("QR"), in1).flag(), 1);
    a.db().execute(QStringLiteral("UPDATE ACCOPTIONS SET optionvalue = '202401' WHERE optionname = 'YYYYMM'"));

    // Flag 0: taking the receipt back would leave the issue below zero.
    QCOMPARE(a.tally(QStringLiteral("QC"), out).flag(), 2);
    // Receipt 8.25 of G1 and 1.1 of G2, the transfer untallied, the issue tallied again: G1 stands
    // at 4.95 and G2 at 0.4. Taking the receipt back would leave −3.3 and −0.7, so it is refused,
    // and the reason names one of the two goods.
    const QString mid = a.fingerprint();
    const ProcResult r = a.untally(QStringLiteral("QR"), in1);
    QCOMPARE(r.flag(), 0);
    QVERIFY2(r.reason().contains(QStringLiteral("货品螺丝钉")) || r.reason().contains(QStringLiteral("货品螺母")), qPrintable(r.reason()));
    QCOMPARE(a.fingerprint(), mid);
}

// Every bill kind is found by each of its keys, and its tables, BILLTYPE, number code and views
// are those of the account set: a bill written through the writer shows in its kind's views.
void TestAccountServer::billKindsMatchTheSchema()
{
    // For every kind in billKinds(), checks the four lookups, writes one bill through BillWriter,
    // and reads it back through the kind's header, lines table, billname row and views.
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    basicMasterData(a);
    Connection &c = a.db();
    for (const sd::schema::BillKind &k : sd::schema::billKinds()) {
        const QByteArray tag = k.code;
        // Lookups ignore letter case and surrounding space: the lower-case type code with a
        // trailing space, the lower-case header with a leading space and a dbo. prefix, and the
        // upper-case window name. Each must return the very same entry, compared by address.
        QVERIFY2(sd::schema::billKindByCode(k.typeCode().toLower() + QLatin1Char(' ')) == &k, tag);
        QVERIFY2(sd::schema::billKindByBillType(k.billType) == &k, tag);
        QVERIFY2(sd::schema::billKindByHeader(QStringLiteral(" dbo.") + k.headerTable().toLower()) == &k, tag);
        QVERIFY2(sd::schema::billKindByWindow(k.windowName().toUpper()) == &k, tag);

        // One line with destination store 02 and shelf H1, so kinds that use a destination have
        // one; dated in January 2024.
        const sd::schema::BillResult w = sd::schema::BillWriter(c, k).write(
            dated(QStringLiteral("2024-01-10")),
            {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 2, 1, QStringLiteral("02"), QStringLiteral("H1"))});
        QVERIFY2(w.ok, qPrintable(w.reason()));
        // The number starts with the kind's type code followed by -2024-01-.
        QVERIFY2(w.code.startsWith(k.typeCode() + QStringLiteral("-2024-01-")), qPrintable(w.code));
        const QVariantMap b{{QStringLiteral("B"), w.billId}};
        QCOMPARE(c.scalar(QStringLiteral("SELECT BILLTYPE FROM %1 WHERE BILLID = :B").arg(k.headerTable()), b).toInt(), k.billType);
        // The billname row for this type code and BILLTYPE names the kind's header table.
        QCOMPARE(c.scalar(QStringLiteral("SELECT TABLENAME FROM billname WHERE BILLFLAG = :F AND BILLTYPEID = :T"),
                          {{QStringLiteral("F"), k.typeCode()}, {QStringLiteral("T"), k.billType}}).toString(), k.headerTable());
        // The kind's price column must be readable from its lines table for this bill.
        QCOMPARE(c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE BILLID = :B").arg(QLatin1String(k.priceColumn), k.linesTable()), b)
                     .isValid(), true);
        for (const char *view : {k.queryView, k.goodsView}) {
            // An empty view name means the kind has no view of that sort.
            if (!*view)
                continue;
            QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE BILLID = :B AND BILLTYPE = :T").arg(QLatin1String(view)),
                              {{QStringLiteral("B"), w.billId}, {QStringLiteral("T"), k.billType}}).toInt(), 1);
        }
    }
}

// Write, tally and untally without a window: the header and lines as saved, the operator in
// POSTMAN after each success, the stock back to where it was after the untally.
void TestAccountServer::billWriterRoundTrip()
{
    // Writes a receipt through BillWriter, reads back every header field, then tallies, tallies
    // again, untallies and untallies again, checking FLAGPOST, POSTMAN and the stock at each step.
    QFETCH_GLOBAL(QString, engine);
    Account::Options o;
    o.allowNegative = false;
    Account a(engine, o);
    basicMasterData(a);
    Connection &c = a.db();
    // One writer for the QR kind serves write, tally and untally.
    sd::schema::BillWriter writer(c, *sd::schema::billKindByCode(QStringLiteral("QR")));
    sd::schema::BillHeader h;
    h.date = QStringLiteral("2024-01-20");
    h.maker = QStringLiteral("张三");
    h.vendorId = QStringLiteral("V1");
    h.memo = QStringLiteral("到货");
    // Two lines: 4 of G1 at 2.5 onto H1 and 2 of G2 at 3 onto H2.
    const sd::schema::BillResult w = writer.write(h, {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 4, 2.5),
                                                      line(QStringLiteral("G2"), QStringLiteral("01"), QStringLiteral("H2"), 2, 3)});
    QVERIFY2(w.ok, qPrintable(w.reason()));
    // The first QR number of January 2024 in a fresh set.
    QCOMPARE(w.code, QStringLiteral("QR-2024-01-0001"));
    // The writer drew an eight-character key, since the header gave none.
    QCOMPARE(w.billId.size(), 8);
    const QVariantMap b{{QStringLiteral("B"), w.billId}};
    QSqlQuery q = c.exec(QStringLiteral("SELECT CODE, BILLDATE, YYYYMM, MAKEMAN, VENDORID, CLIENTID, MEMO, FLAGPOST, POSTMAN "
                                        "FROM STOREQTRKM WHERE BILLID = :B"), b);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), w.code);
    QCOMPARE(q.value(1).toDate(), QDate(2024, 1, 20));
    QCOMPARE(q.value(2).toString(), QStringLiteral("202401"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("张三"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("V1"));
    // CLIENTID was not set in the header and stays NULL.
    QVERIFY(q.value(5).isNull());
    QCOMPARE(q.value(6).toString(), QStringLiteral("到货"));
    // Written but not tallied: FLAGPOST 0 and POSTMAN NULL.
    QCOMPARE(q.value(7).toInt(), 0);
    QVERIFY(q.value(8).isNull());
    q.finish();
    // Each line got its own ITEMNO.
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(DISTINCT ITEMNO) FROM STOREQTRKD WHERE BILLID = :B"), b).toInt(), 2);

    const QString before = a.fingerprint(false);
    // On success the operator passed to tally goes into POSTMAN, and FLAGPOST becomes 1.
    const sd::schema::BillResult t = writer.tally(w.billId, QStringLiteral("李四"));
    QVERIFY2(t.ok, qPrintable(t.reason()));
    QCOMPARE(t.flag(), 2);
    QCOMPARE(c.scalar(QStringLiteral("SELECT FLAGPOST FROM STOREQTRKM WHERE BILLID = :B"), b).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("SELECT POSTMAN FROM STOREQTRKM WHERE BILLID = :B"), b).toString(), QStringLiteral("李四"));
    QCOMPARE(a.qty(QStringLiteral("01"), QStringLiteral("H1"), QStringLiteral("G1")), 4.0);

    // A second tally is refused with flag 1 and leaves the first operator in POSTMAN.
    const sd::schema::BillResult again = writer.tally(w.billId, QStringLiteral("赵六"));
    QVERIFY(!again.ok);
    QCOMPARE(again.flag(), 1);
    QCOMPARE(c.scalar(QStringLiteral("SELECT POSTMAN FROM STOREQTRKM WHERE BILLID = :B"), b).toString(), QStringLiteral("李四"));

    // untally restores the fingerprint taken before the tally and writes its own operator to
    // POSTMAN.
    const sd::schema::BillResult u = writer.untally(w.billId, QStringLiteral("王五"));
    QVERIFY2(u.ok, qPrintable(u.reason()));
    QCOMPARE(a.fingerprint(false), before);
    QCOMPARE(c.scalar(QStringLiteral("SELECT POSTMAN FROM STOREQTRKM WHERE BILLID = :B"), b).toString(), QStringLiteral("王五"));
    // Called without an operator, untallying a bill that is not tallied returns 1.
    QCOMPARE(writer.untally(w.billId).flag(), 1);
}

// A refused tally comes back as a typed refusal with the procedure's reason and changes
// nothing; a failed call or write comes back as a failure, and a failed write leaves no trace,
// not even a used bill number, also inside the caller's transaction.
void TestAccountServer::billWriterFailures()
{
    // Checks the two failure shapes of BillWriter. A refusal has called set, flag 0 and the
    // procedure's reason. A call or write that fails has kCallFailed. A failed write is undone
    // completely, inside or outside the caller's transaction, and uses up no bill number.
    QFETCH_GLOBAL(QString, engine);
    Account::Options o;
    o.allowNegative = false;
    Account a(engine, o);
    basicMasterData(a);
    Connection &c = a.db();
    const sd::schema::BillKind &inbound = *sd::schema::billKindByCode(QStringLiteral("QR"));

    // An issue of 1 G1 with no stock: the write succeeds, and the tally below must be refused
    // because negative stock is off.
    const sd::schema::BillResult out = sd::schema::BillWriter(c, *sd::schema::billKindByCode(QStringLiteral("QC")))
                                           .write(dated(QStringLiteral("2024-01-05")),
                                                  {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 1)});
    QVERIFY2(out.ok, qPrintable(out.reason()));
    const QString before = a.fingerprint();
    const sd::schema::BillResult refused = sd::schema::BillWriter(c, *sd::schema::billKindByCode(QStringLiteral("QC")))
                                               .tally(out.billId, QStringLiteral("李四"));
    QVERIFY(!refused.ok);
    // called is true because the procedure ran and refused; flag 0 and the insufficient-stock
    // reason come from it.
    QVERIFY(refused.called);
    QCOMPARE(refused.flag(), 0);
    QVERIFY2(refused.reason().contains(QStringLiteral("货品螺丝钉库存不足")), qPrintable(refused.reason()));
    QCOMPARE(a.fingerprint(), before);
    // A refusal does not write POSTMAN.
    QVERIFY(c.scalar(QStringLiteral("SELECT POSTMAN FROM STOREQTCKM WHERE BILLID = :B"), {{QStringLiteral("B"), out.billId}}).isNull());

    // The call itself fails: the connection is not open.
    Connection closed(a.connectionString());
    // The Connection is constructed but never opened, so the call cannot run.
    const sd::schema::BillResult failed = sd::schema::BillWriter(closed, inbound).tally(out.billId);
    QVERIFY(!failed.ok);
    // called false with flag kCallFailed tells a call that never ran apart from a refusal; the
    // reason still carries text.
    QVERIFY(!failed.called);
    QCOMPARE(failed.flag(), sd::schema::kCallFailed);
    QVERIFY(!failed.reason().isEmpty());

    // A write failing on its second line (a line key used twice) takes back its header, its
    // first line and its bill number.
    const QList<BillLine> clash{BillLine{QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 1, 1, {}, {}, QStringLiteral("L1")},
                                BillLine{QStringLiteral("G2"), QStringLiteral("01"), QStringLiteral("H1"), 1, 1, {}, {}, QStringLiteral("L1")}};
    // Header key X1 is given. Both lines share the line key L1, the last BillLine field, so
    // inserting the second line fails.
    const sd::schema::BillResult broken = sd::schema::BillWriter(c, inbound).write(dated(QStringLiteral("2024-01-06"), QStringLiteral("X1")), clash);
    QVERIFY(!broken.ok);
    QCOMPARE(broken.flag(), sd::schema::kCallFailed);
    QVERIFY(!broken.reason().isEmpty());
    // Outside a caller's transaction, the writer leaves no transaction open and no header or lines
    // behind.
    QVERIFY(!c.inTransaction());
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM STOREQTRKM WHERE BILLID = 'X1'")).toInt(), 0);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM STOREQTRKD")).toInt(), 0);

    // Inside the caller's transaction: the failed write is undone alone, the caller's own work
    // and a later write stay, and nothing is committed before the caller commits.
    QVERIFY(c.beginTrans());
    // The caller's own work, inside its transaction and before the failing write.
    a.addStore(QStringLiteral("03"));
    // The failed write must undo only itself and leave the caller's transaction open.
    QVERIFY(!sd::schema::BillWriter(c, inbound).write(dated(QStringLiteral("2024-01-06"), QStringLiteral("X2")), clash).ok);
    QVERIFY(c.inTransaction());
    const sd::schema::BillResult inside = sd::schema::BillWriter(c, inbound).write(
        dated(QStringLiteral("2024-01-07")), {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 1, 1)});
    QVERIFY2(inside.ok, qPrintable(inside.reason()));
    QVERIFY(c.inTransaction());
    QVERIFY(c.commit());
    // QR-2024-01-0001: neither failed write used up a number, including the one run inside the
    // caller's transaction.
    QCOMPARE(inside.code, QStringLiteral("QR-2024-01-0001"));
    // The caller's store 03 survived the failed write inside its transaction and was committed
    // with it.
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM STORE WHERE STOREID = '03'")).toInt(), 1);
    // One QR header and one QR line, both from the successful write; the earlier issue bill lives
    // in the QC tables.
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM STOREQTRKM")).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM STOREQTRKD")).toInt(), 1);
}

// Two connections tally the same 30-line receipt at once, and it must be booked exactly once.
void TestAccountServer::sameBillTalliedTwiceAtOnce()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    basicMasterData(a);
    QList<BillLine> lines;
    // Alternating G2 and G1, quantities 1 to 30, all at price 2; the quantities add up to 30 × 31
    // / 2 = 465.
    for (int i = 0; i < 30; ++i)
        lines << line(i % 2 ? QStringLiteral("G1") : QStringLiteral("G2"), QStringLiteral("01"), QStringLiteral("H1"), 1 + i, 2);
    const QString bill = a.makeBill(QStringLiteral("QR"), lines);
    int flags[2] = {-1, -1};
    QString errors[2];
    const QString cs = a.connectionString();
    auto worker = [&](int t) {
        try {
            Connection c(cs);
            c.open();
            // Called by the name with the ;1 suffix.
            flags[t] = Account::callOn(c, QStringLiteral("STORE_Tally;1"), {{QStringLiteral("@BILLID"), bill},
                                                                          {QStringLiteral("@TABLENAME"), QStringLiteral("STOREQTRKM")}}).flag();
        } catch (const std::exception &e) {
            errors[t] = QString::fromUtf8(e.what());
        }
    };
    std::thread t0(worker, 0), t1(worker, 1);
    t0.join();
    t1.join();
    QCOMPARE(errors[0] + errors[1], QString());
    // One call books the bill (2) and the other finds it already tallied (1). Which thread wins is
    // not fixed, so the flags are compared as a set.
    QCOMPARE(QSet<int>({flags[0], flags[1]}), QSet<int>({1, 2}));
    // 30 journal rows and 465 units: the receipt was booked once, not twice and not in part.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM DETAILBILLFLOW")).toInt(), 30);
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT sum(QUANTITY) FROM STOCKBALANCE")).toDouble(), 465.0);
}

// Stock of 5 G1, negative stock off. Two issues of 4 run at once on two connections.
void TestAccountServer::twoIssuesRaceForTheLastUnits()
{
    QFETCH_GLOBAL(QString, engine);
    Account::Options o;
    o.allowNegative = false;
    Account a(engine, o);
    basicMasterData(a);
    QCOMPARE(a.tally(QStringLiteral("QR"), a.makeBill(QStringLiteral("QR"), {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 5, 3)})).flag(), 2);
    const QString bills[2] = {a.makeBill(QStringLiteral("QC"), {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 4)}),
                              a.makeBill(QStringLiteral("QC"), {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 4)})};
    int flags[2] = {-1, -1};
    QString errors[2];
    const QString cs = a.connectionString();
    auto worker = [&](int t) {
        try {
            Connection c(cs);
            c.open();
            flags[t] = Account::callOn(c, QStringLiteral("STORE_Tally"), {{QStringLiteral("@BILLID"), bills[t]},
                                                                        {QStringLiteral("@TABLENAME"), QStringLiteral("STOREQTCKM")}}).flag();
        } catch (const std::exception &e) {
            errors[t] = QString::fromUtf8(e.what());
        }
    };
    std::thread t0(worker, 0), t1(worker, 1);
    t0.join();
    t1.join();
    QCOMPARE(errors[0] + errors[1], QString());
    // One issue books (2) and the other is refused for lack of stock (0); 5 − 4 = 1 is left.
    QCOMPARE(QSet<int>({flags[0], flags[1]}), QSet<int>({0, 2}));
    QCOMPARE(a.qty(QStringLiteral("01"), QStringLiteral("H1"), QStringLiteral("G1")), 1.0);
}

// A report reads one consistent view without the write lock: every report runs while another
// workstation holds a tally's transaction open, and a tally on another workstation commits
// while a report's read is open, which goes on seeing the stock as it was when it began.
void TestAccountServer::reportsNeverHoldUpATally()
{
    // Every report procedure runs while another connection holds the stock lock. A report's read,
    // held open across a tally committed elsewhere, keeps seeing the stock as it began.
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    basicMasterData(a);
    const QString g1 = QStringLiteral("G1"), s1 = QStringLiteral("01"), h1 = QStringLiteral("H1");
    QCOMPARE(a.tally(QStringLiteral("QR"), a.makeBill(QStringLiteral("QR"), {line(g1, s1, h1, 5, 3)})).flag(), 2);
    // Written but not tallied: 2 more of G1. The other connection tallies it in the middle of a
    // report's read.
    const QString pending = a.makeBill(QStringLiteral("QR"), {line(g1, s1, h1, 2, 3)});

    // report and other stand for two workstations, each with its own connection to the same set.
    Connection report(a.connectionString()), other(a.connectionString());
    report.open();
    other.open();
    // Only SQLite gets the busy timeout of 500 ms.
    if (!report.isPostgres())
        report.execute(QStringLiteral("PRAGMA busy_timeout=500")); // a report that waits fails at once

    // 0000 selects every store and GGGG leaves a filter unset, as the ledger results in
    // currentStockProcedures show.
    const QString all = QStringLiteral("0000"), none = QStringLiteral("GGGG"), period = QStringLiteral("202401");
    const QVariantMap filters{{QStringLiteral("@LCODE"), none}, {QStringLiteral("@GOODSCODE"), none},
                              {QStringLiteral("@GOODSNAME"), none}, {QStringLiteral("@INF_COSTINGTYPEID"), 0}};
    const QVariantMap range{{QStringLiteral("@STOREID"), all}, {QStringLiteral("@Begin_Date"), QStringLiteral("2024-01-01")},
                            {QStringLiteral("@End_date"), QStringLiteral("2024-01-31")}, {QStringLiteral("@YYYYMM"), period},
                            {QStringLiteral("@DBFLAG"), 1}};
    const QVariantMap ledger{{QStringLiteral("@STOREID"), all}, {QStringLiteral("@YYYYMM"), period}};
    // Each report with the parameters it needs; the goods filters are added later to all but two
    // of them.
    const QList<std::pair<QString, QVariantMap>> reports{
        {QStringLiteral("STORELEDGER"), ledger}, {QStringLiteral("STORELEDGERHUOJIA"), ledger},
        {QStringLiteral("STORELEDGERLCODE"), ledger}, {QStringLiteral("STORELEDGER_BJ"), ledger},
        {QStringLiteral("GETGOODSIDEQTY"), {{QStringLiteral("@STOREID"), s1}, {QStringLiteral("@GOODSID"), g1}, {QStringLiteral("@YYYYMM"), period}}},
        {QStringLiteral("GET_EPRICE"), {{QStringLiteral("@STOREID"), s1}, {QStringLiteral("@GOODSID"), g1}}},
        {QStringLiteral("GET_EPRICE_LIST"), {{QStringLiteral("@STOREID"), all}}},
        {QStringLiteral("GETGOODSSQL"), ledger},
        {QStringLiteral("STOREYYYYMMDD"), range}, {QStringLiteral("STOREYYYYMMDDLCODE"), range},
        {QStringLiteral("STOREINOUTMXBREP"), range},
        {QStringLiteral("RUKUBILLTREE"), {{QStringLiteral("@INSQLSTRING"), QString()}}},
        {QStringLiteral("CHUKUBILLTREE"), {{QStringLiteral("@INSQLSTRING"), QString()}}},
        {QStringLiteral("CKDBBILLTREE"), {{QStringLiteral("@INSQLSTRING"), QString()}}},
        {QStringLiteral("CKPDBILLTREE"), {{QStringLiteral("@INSQLSTRING"), QString()}}}};

    // Another workstation is in the middle of a tally: it holds the stock writers' lock.
    QVERIFY(other.beginTrans());
    // lockStock plus an update of a GOODS row leave the other connection holding write locks, as a
    // tally in progress would.
    sd::schema::proc::lockStock(other);
    other.execute(QStringLiteral("UPDATE GOODS SET APRICE = APRICE WHERE GOODSID = 'G1'"));
    for (const auto &[name, params] : reports) {
        QVariantMap p = params;
        // STOREYYYYMMDD and STOREINOUTMXBREP are called without the goods filters.
        if (name != QLatin1String("STOREYYYYMMDD") && name != QLatin1String("STOREINOUTMXBREP"))
            p.insert(filters);
        const ProcResult r = Account::callOn(report, name, p);
        // called must be true for each report while the lock is held, and the report connection
        // must not be left inside a transaction.
        QVERIFY2(r.called, qPrintable(name + QStringLiteral(": ") + r.error));
        QVERIFY2(!report.inTransaction(), qPrintable(name));
    }
    // Rolled back, so the held work changes nothing.
    QVERIFY(other.rollback());

    // A read of its own that tallies on the other workstation half-way through.
    auto stockOf = [&](Connection &c) {
        QVariantMap p = ledger;
        p.insert(filters);
        const ProcResult r = Account::callOn(c, QStringLiteral("STORELEDGER"), p);
        // Second column of the first STORELEDGER row, G1's quantity, since G1 is the only goods
        // with stock; −1 when no row comes back.
        return r.rows.isEmpty() ? -1.0 : r.rows.first().value(1).toDouble();
    };
    double before = 0, during = 0;
    int flag = -1;
    // A procedure registered for this test only, as read-only. Within one call it reads the stock,
    // has the other connection tally the pending receipt to completion, and reads again on the
    // call's own connection.
    sd::db::ProcedureRegistry::add(QStringLiteral("TST_REPORT_DURING_TALLY"), [&](sd::db::ProcedureCall &call) {
        before = stockOf(call.connection());
        flag = Account::callOn(other, QStringLiteral("STORE_Tally"), {{QStringLiteral("@BILLID"), pending},
                                                                      {QStringLiteral("@TABLENAME"), QStringLiteral("STOREQTRKM")}}).flag();
        during = stockOf(call.connection());
    }, sd::db::ProcAccess::ReadsOnly);
    // The procedure runs on report's connection, so both stockOf calls inside it share that call's
    // read.
    const ProcResult held = Account::callOn(report, QStringLiteral("TST_REPORT_DURING_TALLY"));
    QVERIFY2(held.called, qPrintable(held.error));
    QCOMPARE(flag, 2);
    // Both reads inside the call see 5, even though the tally's 2 units were committed between
    // them.
    QCOMPARE(before, 5.0);
    QCOMPARE(during, 5.0);
    // A new call after it sees 5 + 2 = 7, and so does the fixture's own query.
    QCOMPARE(stockOf(report), 7.0);
    QCOMPARE(a.qty(s1, h1, g1), 7.0);
}

void TestAccountServer::currentStockProcedures()
{
    // Ledger procedures over a small category tree and four goods, with filters by store,
    // category, code, name and costing type. Wildcard and quote characters in filters count as
    // plain text, and goods with zero stock are left out.
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    basicMasterData(a);
    // Categories 0001 > 0002 > 0003, and 0004 at the top; G1 in 0003, G2 in 0001, G3 in 0004.
    a.addCategory(QStringLiteral("0001"), QStringLiteral("五金"));
    a.addCategory(QStringLiteral("0002"), QStringLiteral("紧固件"), QStringLiteral("0001"));
    a.addCategory(QStringLiteral("0003"), QStringLiteral("螺丝"), QStringLiteral("0002"));
    a.addCategory(QStringLiteral("0004"), QStringLiteral("工具"));
    // Bs_Update_GoodsTypeTree writes each category's ancestor rows, which the category filters
    // below read.
    for (const char *n : {"0001", "0002", "0003", "0004"})
        a.call(QStringLiteral("Bs_Update_GoodsTypeTree"), {{QStringLiteral("@LCODE"), QLatin1String(n)}});
    // The % in G1's code AB-100% lets the code filter be checked against a percent sign.
    a.db().execute(QStringLiteral("UPDATE GOODS SET LCODE = '0003', CODE = 'AB-100%' WHERE GOODSID = 'G1'"));
    // G2 is the only goods with costing type 3.
    a.db().execute(QStringLiteral("UPDATE GOODS SET LCODE = '0001', CODE = 'CD-200', INF_COSTINGTYPEID = 3 WHERE GOODSID = 'G2'"));
    a.addGoods(QStringLiteral("G3"), QStringLiteral("扳手"), QStringLiteral("0004"));
    a.addGoods(QStringLiteral("G4"), QStringLiteral("钳子"), QStringLiteral("0004"));
    // Stock after both bills: G1 5 in 01 H1 and 2 in 02 H2 (7 in all), G2 7 in 01 H2, G3 1 in 02
    // H1, and G4 in and out again, so 0.
    QCOMPARE(a.tally(QStringLiteral("QR"), a.makeBill(QStringLiteral("QR"), {
        line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 5, 1), line(QStringLiteral("G1"), QStringLiteral("02"), QStringLiteral("H2"), 2, 1),
        line(QStringLiteral("G2"), QStringLiteral("01"), QStringLiteral("H2"), 7, 1), line(QStringLiteral("G3"), QStringLiteral("02"), QStringLiteral("H1"), 1, 1),
        line(QStringLiteral("G4"), QStringLiteral("01"), QStringLiteral("H1"), 1, 1)})).flag(), 2);
    QCOMPARE(a.tally(QStringLiteral("QC"), a.makeBill(QStringLiteral("QC"), {line(QStringLiteral("G4"), QStringLiteral("01"), QStringLiteral("H1"), 1)})).flag(), 2);

    // Calls a ledger procedure and flattens its rows: cells joined with spaces, rows with commas.
    // A costing value of −1 leaves @INF_COSTINGTYPEID out of the call.
    auto ledger = [&](const QString &proc, const QString &store, const QString &lcode, const QString &code, const QString &name, int costing) {
        QVariantMap p{{QStringLiteral("@STOREID"), store}, {QStringLiteral("@YYYYMM"), QStringLiteral("202401")},
                      {QStringLiteral("@LCODE"), lcode}, {QStringLiteral("@GOODSCODE"), code}, {QStringLiteral("@GOODSNAME"), name}};
        if (costing >= 0)
            p.insert(QStringLiteral("@INF_COSTINGTYPEID"), costing);
        QStringList out;
        // Double cells go through QString::number, so 7.0 prints as 7.
        for (const QVariantList &r : a.call(proc, p).rows) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
            out << cells.join(QLatin1Char(' '));
        }
        return out.join(QLatin1Char(','));
    };
    const QString G = QStringLiteral("GGGG");
    // Zero stock (G4) is left out; "0000" is every store.
    QCOMPARE(ledger(QStringLiteral("STORELEDGER"), QStringLiteral("0000"), G, G, G, 0), QStringLiteral("G1 7,G2 7,G3 1"));
    // Store 02 alone: G1's 2 and G3's 1.
    QCOMPARE(ledger(QStringLiteral("STORELEDGER"), QStringLiteral("02"), G, G, G, 0), QStringLiteral("G1 2,G3 1"));
    // Category 0001 takes in its descendants: G1 sits in 0003 below it, and G2 in 0001 itself.
    QCOMPARE(ledger(QStringLiteral("STORELEDGER_GOODS"), QStringLiteral("0000"), QStringLiteral("0001"), G, G, 0), QStringLiteral("G1 7,G2 7"));
    // 0002 holds no goods of its own, but 0003 below it holds G1.
    QCOMPARE(ledger(QStringLiteral("STORELEDGER"), QStringLiteral("0000"), QStringLiteral("0002"), G, G, 0), QStringLiteral("G1 7"));
    // Part of a code matches: 100% finds AB-100%.
    QCOMPARE(ledger(QStringLiteral("STORELEDGER"), QStringLiteral("0000"), G, QStringLiteral("100%"), G, 0), QStringLiteral("G1 7"));
    // A lone _ matches no code, so it is taken as a character and not as a wildcard.
    QCOMPARE(ledger(QStringLiteral("STORELEDGER"), QStringLiteral("0000"), G, QStringLiteral("_"), G, 0), QString());
    // Part of a name matches both goods whose names share it.
    QCOMPARE(ledger(QStringLiteral("STORELEDGER"), QStringLiteral("0000"), G, G, QStringLiteral("螺"), 0), QStringLiteral("G1 7,G2 7"));
    // Costing type 3 selects only G2.
    QCOMPARE(ledger(QStringLiteral("STORELEDGER"), QStringLiteral("0000"), G, G, G, 3), QStringLiteral("G2 7"));
    // A name holding a quote and an SQL comment is taken as text and matches nothing.
    QCOMPARE(ledger(QStringLiteral("STORELEDGER"), QStringLiteral("0000"), G, G, QStringLiteral("' OR 1=1 --"), 0), QString());
    // Per store and shelf for store 01: G1 5 on H1 and G2 7 on H2.
    QCOMPARE(ledger(QStringLiteral("STORELEDGERHUOJIA"), QStringLiteral("01"), G, G, G, -1), QStringLiteral("01 H1 G1 5,01 H2 G2 7"));
    // Category 0003 across all stores: G1 in both of its places.
    QCOMPARE(ledger(QStringLiteral("STORELEDGERHUOJIA"), QStringLiteral("0000"), QStringLiteral("0003"), G, G, -1), QStringLiteral("01 H1 G1 5,02 H2 G1 2"));
    // By category: every category on the path, each with its own goods; the rows add up.
    QCOMPARE(ledger(QStringLiteral("STORELEDGERLCODE"), QStringLiteral("0000"), G, G, G, -1),
             QStringLiteral("0001 7,0002 0,0003 7,0004 1"));
    // Store 01 has no 0004 row: G3 is in store 02 and G4 is at zero.
    QCOMPARE(ledger(QStringLiteral("STORELEDGERLCODE"), QStringLiteral("01"), G, G, G, -1), QStringLiteral("0001 7,0002 0,0003 5"));
    // 0000 adds up the stores: 5 + 2 = 7.
    QCOMPARE(a.call(QStringLiteral("GETGOODSIDEQTY"), {{QStringLiteral("@STOREID"), QStringLiteral("0000")}, {QStringLiteral("@GOODSID"), QStringLiteral("G1")},
                                                      {QStringLiteral("@YYYYMM"), QStringLiteral("202401")}}).value(QStringLiteral("@EQTY")).toDouble(), 7.0);
    // Another period has nothing.
    QCOMPARE(a.call(QStringLiteral("STORELEDGER"), {{QStringLiteral("@STOREID"), QStringLiteral("0000")}, {QStringLiteral("@YYYYMM"), QStringLiteral("202402")},
                                                   {QStringLiteral("@LCODE"), G}, {QStringLiteral("@GOODSCODE"), G}, {QStringLiteral("@GOODSNAME"), G},
                                                   {QStringLiteral("@INF_COSTINGTYPEID"), 0}}).rows.size(), 0);
    // The goods list of the import dialog.
    const ProcResult goods = a.call(QStringLiteral("GETGOODSSQL"), {{QStringLiteral("@STOREID"), QStringLiteral("01")}, {QStringLiteral("@LCODE"), QStringLiteral("0004")},
                                                                   {QStringLiteral("@GOODSCODE"), G}, {QStringLiteral("@GOODSNAME"), G},
                                                                   {QStringLiteral("@INF_COSTINGTYPEID"), 0}});
    // Both goods of category 0004 come back, G3 and G4, although neither has stock in store 01.
    QCOMPARE(goods.columns, (QStringList{QStringLiteral("GoodsID"), QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("LCODE"), QStringLiteral("INF_COSTINGTYPEID")}));
    QCOMPARE(goods.rows.size(), 2);
}

// STORELEDGER_BJ lists goods whose stock over all stores lies outside their limits, with their
// limits. A goods that never moved gets its goods row's average, 0.
void TestAccountServer::stockAlarmAndPrices()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    basicMasterData(a);
    a.addGoods(QStringLiteral("G3"), QStringLiteral("低"), QString(), 1, 5, 0);   // no stock, below its minimum
    a.addGoods(QStringLiteral("G4"), QStringLiteral("高"), QString(), 1, 0, 3);   // above its maximum
    a.addGoods(QStringLiteral("G5"), QStringLiteral("正常"), QString(), 1, 1, 10);
    // G4: 2 in each store, 4 in all; G5: 10.
    QCOMPARE(a.tally(QStringLiteral("QR"), a.makeBill(QStringLiteral("QR"), {line(QStringLiteral("G4"), QStringLiteral("01"), QStringLiteral("H1"), 2, 1),
                                                                               line(QStringLiteral("G4"), QStringLiteral("02"), QStringLiteral("H1"), 2, 1),
                                                                               line(QStringLiteral("G5"), QStringLiteral("01"), QStringLiteral("H1"), 10, 1)})).flag(), 2);
    // Only the period is passed.
    const ProcResult r = a.call(QStringLiteral("STORELEDGER_BJ"), {{QStringLiteral("@YYYYMM"), QStringLiteral("202401")}});
    QCOMPARE(r.columns, (QStringList{QStringLiteral("GOODSID"), QStringLiteral("EQTY"), QStringLiteral("DOWNQTY"), QStringLiteral("TOPQTY")}));
    // Two rows: G3 with 0 under its minimum 5, and G4 with 4 over its maximum 3. G5's 10 lies
    // within 1 to 10 and is left out.
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.rows.at(0).at(0).toString(), QStringLiteral("G3"));
    QCOMPARE(r.rows.at(0).at(1).toDouble(), 0.0);
    QCOMPARE(r.rows.at(0).at(2).toDouble(), 5.0);
    QCOMPARE(r.rows.at(1).at(0).toString(), QStringLiteral("G4"));
    // G4's 4 adds stores 01 and 02.
    QCOMPARE(r.rows.at(1).at(1).toDouble(), 4.0);
    QCOMPARE(r.rows.at(1).at(3).toDouble(), 3.0);
    // A goods never moved has the average of its goods row (0), not an error.
    QCOMPARE(a.call(QStringLiteral("GET_EPRICE"), {{QStringLiteral("@GOODSID"), QStringLiteral("G3")}, {QStringLiteral("@STOREID"), QStringLiteral("01")}})
                 .value(QStringLiteral("@EPRICE")).toDouble(), 0.0);
}

// STORELEDGER_CRAET_PD generates a stocktaking bill from one store's book stock. The generated
// bill books nothing until a count differs, and no bill is made when the selection is empty.
void TestAccountServer::stocktakingGenerator()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    basicMasterData(a);
    // Store 01: G1 5 at 2 on H1 and G2 3 at 4 on H2. Store 02 holds 9 of G2 on H1, which the store
    // filter below leaves out.
    QCOMPARE(a.tally(QStringLiteral("QR"), a.makeBill(QStringLiteral("QR"), {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 5, 2),
                                                                               line(QStringLiteral("G2"), QStringLiteral("01"), QStringLiteral("H2"), 3, 4),
                                                                               line(QStringLiteral("G2"), QStringLiteral("02"), QStringLiteral("H1"), 9, 4)})).flag(), 2);
    const QString G = QStringLiteral("GGGG");
    // Generates for store 01 with no goods filters; @BILLID returns the new bill's key.
    const ProcResult r = a.call(QStringLiteral("STORELEDGER_CRAET_PD"), {
        {QStringLiteral("@STOREID"), QStringLiteral("01")}, {QStringLiteral("@YYYYMM"), QStringLiteral("202401")},
        {QStringLiteral("@sysdate"), QStringLiteral("2024-01-20")}, {QStringLiteral("@MAKEMAN"), QStringLiteral("张三")},
        {QStringLiteral("@LCODE"), G}, {QStringLiteral("@GOODSCODE"), G}, {QStringLiteral("@GOODSNAME"), G}, {QStringLiteral("@INF_COSTINGTYPEID"), 0}});
    const QString bill = r.value(QStringLiteral("@BILLID")).toString();
    QVERIFY(!bill.isEmpty());
    QSqlQuery q = a.db().exec(QStringLiteral("SELECT CODE, YYYYMM, FLAGPOST, MAKEMAN, BILLTYPE FROM STORECKPDM WHERE BILLID = :B"), {{QStringLiteral("B"), bill}});
    QVERIFY(q.next());
    // The first PD number of the month, BILLTYPE 6, not tallied.
    QCOMPARE(q.value(0).toString(), QStringLiteral("PD-2024-01-0001"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("202401"));
    QCOMPARE(q.value(2).toInt(), 0);
    QCOMPARE(q.value(3).toString(), QStringLiteral("张三"));
    QCOMPARE(q.value(4).toInt(), 6);
    q.finish();
    QStringList lines;
    // Lines in ITEMNO order, one per shelf and goods with stock in store 01.
    q = a.db().exec(QStringLiteral("SELECT STOREID, HUOJIAID, GOODSID, QUANTITY, PRICE FROM STORECKPDD WHERE BILLID = :B ORDER BY ITEMNO"), {{QStringLiteral("B"), bill}});
    while (q.next())
        lines << QStringLiteral("%1 %2 %3 %4 %5").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString())
                     .arg(q.value(3).toDouble()).arg(q.value(4).toDouble());
    q.finish();
    // Each line's QUANTITY is the book quantity, 5 and 3, and PRICE reads the same values.
    QCOMPARE(lines, (QStringList{QStringLiteral("01 H1 G1 5 5"), QStringLiteral("01 H2 G2 3 3")}));
    // Untouched, it books nothing; counted one less, it books the loss at the average.
    QCOMPARE(a.tally(QStringLiteral("PD"), bill).flag(), 2);
    // Counted equals book on every line, so no journal row is booked.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM DETAILBILLFLOW WHERE BILLTABLE = 'STORECKPDM'")).toInt(), 0);
    QCOMPARE(a.untally(QStringLiteral("PD"), bill).flag(), 2);
    // After the untally, G1 is counted as 4 against 5 in the book.
    a.db().execute(QStringLiteral("UPDATE STORECKPDD SET QUANTITY = 4 WHERE BILLID = :B AND GOODSID = 'G1'"), {{QStringLiteral("B"), bill}});
    QCOMPARE(a.tally(QStringLiteral("PD"), bill).flag(), 2);
    // One unit off at the average 2: 4 units worth 10 − 2 = 8.
    QCOMPARE(a.qty(QStringLiteral("01"), QStringLiteral("H1"), QStringLiteral("G1")), 4.0);
    QCOMPARE(a.amount(QStringLiteral("01"), QStringLiteral("H1"), QStringLiteral("G1")), 8.0);
    // Nothing in stock under the selection: no bill.
    const ProcResult none = a.call(QStringLiteral("STORELEDGER_CRAET_PD"), {
        {QStringLiteral("@STOREID"), QStringLiteral("01")}, {QStringLiteral("@YYYYMM"), QStringLiteral("202401")},
        {QStringLiteral("@sysdate"), QStringLiteral("2024-01-20")}, {QStringLiteral("@MAKEMAN"), QStringLiteral("张三")},
        {QStringLiteral("@LCODE"), G}, {QStringLiteral("@GOODSCODE"), QStringLiteral("no such")}, {QStringLiteral("@GOODSNAME"), G},
        {QStringLiteral("@INF_COSTINGTYPEID"), 0}});
    // A code filter that matches nothing: @BILLID comes back null.
    QVERIFY(none.value(QStringLiteral("@BILLID")).isNull());
    // Still only the bill generated earlier; no empty header was added.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM STORECKPDM")).toInt(), 1);
}

// Bs_Update_GoodsTypeTree writes GOODSTYPETREE rows for one category: self_no is the category and
// indirect_no each ancestor and itself. Covered here: a plain chain, a rerun, a cycle, a missing
// parent, a move, and the same for areas.
void TestAccountServer::closureRowsAndCycles()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    a.addCategory(QStringLiteral("0001"), QStringLiteral("甲"));
    a.addCategory(QStringLiteral("0002"), QStringLiteral("乙"), QStringLiteral("0001"));
    a.addCategory(QStringLiteral("0003"), QStringLiteral("丙"), QStringLiteral("0002"));
    // 0005 and 0006 are each other's parent; 0007 hangs below the cycle; 0008's parent is missing.
    a.addCategory(QStringLiteral("0005"), QStringLiteral("丁"), QStringLiteral("0006"));
    a.addCategory(QStringLiteral("0006"), QStringLiteral("戊"), QStringLiteral("0005"));
    a.addCategory(QStringLiteral("0007"), QStringLiteral("己"), QStringLiteral("0006"));
    a.addCategory(QStringLiteral("0008"), QStringLiteral("庚"), QStringLiteral("0099"));
    // Rebuilds the rows for node and returns the sorted ancestors, the node included, joined with
    // spaces.
    auto closure = [&](const QString &node) {
        a.call(QStringLiteral("Bs_Update_GoodsTypeTree"), {{QStringLiteral("@LCODE"), node}});
        QStringList up;
        QSqlQuery q = a.db().exec(QStringLiteral("SELECT indirect_no FROM GOODSTYPETREE WHERE self_no = :N ORDER BY indirect_no"), {{QStringLiteral("N"), node}});
        while (q.next())
            up << q.value(0).toString();
        return up.join(QLatin1Char(' '));
    };
    QCOMPARE(closure(QStringLiteral("0003")), QStringLiteral("0001 0002 0003"));
    QCOMPARE(closure(QStringLiteral("0003")), QStringLiteral("0001 0002 0003")); // rerun replaces, no duplicates
    QCOMPARE(closure(QStringLiteral("0001")), QStringLiteral("0001"));
    // 0007's chain enters the 0005–0006 cycle and stops once both are seen, with no repeats.
    QCOMPARE(closure(QStringLiteral("0007")), QStringLiteral("0005 0006 0007"));
    // Starting inside the cycle gives its two members.
    QCOMPARE(closure(QStringLiteral("0005")), QStringLiteral("0005 0006"));
    // 0008's parent 0099 does not exist, so only the node itself is listed.
    QCOMPARE(closure(QStringLiteral("0008")), QStringLiteral("0008"));
    // Moved: the node's rows follow its new parent.
    a.db().execute(QStringLiteral("UPDATE GOODSTYPE SET Prevno = '0001' WHERE LCODE = '0003'"));
    // After the move the row for 0002 is gone, so rebuilding replaces rows rather than adding to
    // them.
    QCOMPARE(closure(QStringLiteral("0003")), QStringLiteral("0001 0003"));
    // Areas, called by position as the tree window's command text does.
    a.db().execute(QStringLiteral("INSERT INTO AREA (LCODE, NAME, Prevno) VALUES ('0001', '华东', '0000'), ('0002', '上海', '0001')"));
    // The parameter is passed by position, as 1, not by name.
    a.call(QStringLiteral("Bs_Update_AREATree"), {{QStringLiteral("1"), QStringLiteral("0002")}});
    // Two rows for 0002: itself and 0001. The 0000 parent of 0001 has no AREA row and adds none.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM AREATREE WHERE self_no = '0002'")).toInt(), 2);
}

// Store–shelf links are filled in from either side, and missing Security rows for a user are
// filled in. Existing links and existing denials are kept, and a second call adds nothing.
void TestAccountServer::storeShelfAssignmentAndSecurity()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    a.addShelf(QStringLiteral("H1"));
    a.addShelf(QStringLiteral("H2"));
    a.addStore(QStringLiteral("01"));
    // Links store 01 to every shelf: H1 and H2.
    a.call(QStringLiteral("PRO_STORE_ins_StoreHUOJIA"), {{QStringLiteral("@STOREID"), QStringLiteral("01")}});
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM STOREHUOJIA WHERE STOREID = '01'")).toInt(), 2);
    // A store that already has an assignment keeps it as it is.
    a.db().execute(QStringLiteral("DELETE FROM STOREHUOJIA WHERE HUOJIAID = 'H2'"));
    // Called again while one link is left: the store still has an assignment, so nothing is added.
    a.call(QStringLiteral("PRO_STORE_ins_StoreHUOJIA"), {{QStringLiteral("@STOREID"), QStringLiteral("01")}});
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM STOREHUOJIA WHERE STOREID = '01'")).toInt(), 1);
    a.addStore(QStringLiteral("02"));
    a.addShelf(QStringLiteral("H3"));
    // Links shelf H3 to every store: 01 and 02.
    a.call(QStringLiteral("PRO_HUOJIA_ins_StoreHUOJIA"), {{QStringLiteral("@HUOJIAID"), QStringLiteral("H3")}});
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM STOREHUOJIA WHERE HUOJIAID = 'H3'")).toInt(), 2);
    // The view shows both links under the shelf's CODE.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM VIEWSTOREHUOJIA WHERE CODE = 'H3'")).toInt(), 2);

    a.db().execute(QStringLiteral("INSERT INTO Users (UserID, User_Name) VALUES ('0002', '李四')"));
    // User 0002 starts with one explicit denial for function 00000001.
    a.db().execute(QStringLiteral("INSERT INTO Security (UserId, Function_Id, CanAccess) VALUES ('0002', '00000001', 0)"));
    // Adds the missing Security rows up to one per function and reports 1 in @IsSuccess.
    QCOMPARE(a.call(QStringLiteral("INSERTTOSecurity"), {{QStringLiteral("@USERID"), QStringLiteral("0002")}}).value(QStringLiteral("@IsSuccess")).toInt(), 1);
    const int functions = a.db().scalar(QStringLiteral("SELECT count(*) FROM FunctionM")).toInt();
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM Security WHERE UserId = '0002'")).toInt(), functions);
    // An existing denial stays; a second call adds nothing.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT CanAccess FROM Security WHERE UserId = '0002' AND Function_Id = '00000001'")).toInt(), 0);
    a.call(QStringLiteral("INSERTTOSecurity"), {{QStringLiteral("@USERID"), QStringLiteral("0002")}});
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM Security WHERE UserId = '0002'")).toInt(), functions);
}

// Drives stockctl as a separate process: create, sql and call commands, with JSON lines on stdout,
// and a non-zero exit with text on stderr on error.
void TestAccountServer::stockctlCommandLine()
{
    QFETCH_GLOBAL(QString, engine);
    TempDatabase target(engine);
    // Skipped, not failed, when the binary is not built beside the test.
    if (!QFile::exists(stockctlPath()))
        QSKIP("stockctl is not built");
    // Runs stockctl, prints the arguments and stderr when the exit code is not the expected one,
    // and returns the JSON rows.
    auto run = [&](const QStringList &args, int expectedExit = 0) {
        const CtlRun r = stockctl(args);
        if (r.exit != expectedExit)
            qWarning() << args << r.err;
        // QCOMPARE returns from the function it stands in when it fails. Inside a void lambda it
        // can be used within run, which returns a value; a failed comparison is recorded and run
        // still returns the rows.
        [&] { QCOMPARE(r.exit, expectedExit); }();
        return r.rows;
    };
    // Negative stock off; the other options keep their defaults.
    run({QStringLiteral("create"), QStringLiteral("--server"), target.serverItems(), QStringLiteral("--code"), target.catalog(),
         QStringLiteral("--name"), QStringLiteral("乙公司"), QStringLiteral("--allow-negative"), QStringLiteral("0")});
    const QString db = target.connectionString();
    QList<QJsonObject> rows = run({QStringLiteral("--db"), db, QStringLiteral("sql"),
                                   QStringLiteral("SELECT DANWEINAME, NEGCLOSEOFF, STOREHSFS, STARTDATE FROM ACCINFO")});
    QCOMPARE(rows.size(), 1);
    // Column names come back as lower-case JSON keys.
    QCOMPARE(rows.at(0).value(QStringLiteral("danweiname")).toString(), QStringLiteral("乙公司"));
    QCOMPARE(rows.at(0).value(QStringLiteral("negcloseoff")).toInt(), 0);
    // STOREHSFS 1 and no STARTDATE after a creation with default options.
    QCOMPARE(rows.at(0).value(QStringLiteral("storehsfs")).toInt(), 1);
    QVERIFY(rows.at(0).value(QStringLiteral("startdate")).isNull());
    // An update prints one row with rows_affected. The filter matches every option row, and the
    // test expects two in a fresh set.
    rows = run({QStringLiteral("--db"), db, QStringLiteral("sql"), QStringLiteral("UPDATE ACCOPTIONS SET optionvalue = '2' WHERE optionname <> 'nothing'")});
    QCOMPARE(rows.at(0).value(QStringLiteral("rows_affected")).toInt(), 2);
    // Lower-case procedure name with ;1, and a parameter given as @Name=value; output parameters
    // come back as keys of the first row.
    rows = run({QStringLiteral("--db"), db, QStringLiteral("call"), QStringLiteral("getkeyvalue;1"), QStringLiteral("@TableName=GOODS")});
    QCOMPARE(rows.at(0).value(QStringLiteral("@R_KEYVALUE")).toString(), QStringLiteral("00000001"));
    // Period 199912 with no goods: only the row of output values, which holds @RETURN_VALUE.
    rows = run({QStringLiteral("--db"), db, QStringLiteral("call"), QStringLiteral("STORELEDGER_BJ"), QStringLiteral("@YYYYMM=199912")});
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows.at(0).contains(QStringLiteral("@RETURN_VALUE")));
    run({QStringLiteral("--db"), db, QStringLiteral("sql"), QStringLiteral("INSERT INTO GOODS (GOODSID, NAME, DOWNQTY) VALUES ('G1', '螺丝', 2.5)")});
    rows = run({QStringLiteral("--db"), db, QStringLiteral("call"), QStringLiteral("STORELEDGER_BJ"), QStringLiteral("@YYYYMM=199912")});
    // With one goods below its DOWNQTY of 2.5, the result row follows the output row.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1).value(QStringLiteral("goodsid")).toString(), QStringLiteral("G1"));
    QCOMPARE(rows.at(1).value(QStringLiteral("downqty")).toDouble(), 2.5);
    // Errors: stderr and a non-zero exit.
    run({QStringLiteral("--db"), db, QStringLiteral("call"), QStringLiteral("NO_SUCH_PROC")}, 1);
    // An unknown table in sql exits 1 as well.
    run({QStringLiteral("--db"), db, QStringLiteral("sql"), QStringLiteral("SELECT * FROM NO_SUCH_TABLE")}, 1);
    // A code starting with a digit is refused by create with exit 1.
    run({QStringLiteral("create"), QStringLiteral("--server"), target.serverItems(), QStringLiteral("--code"), QStringLiteral("9x"),
         QStringLiteral("--name"), QStringLiteral("x")}, 1);
}

// Creates two sets through stockctl, lists them, and imports base data from one into the other.
// Each refusal must exit non-zero, print its message after "stockctl: " and change nothing. Drops
// one set, and on SQLite checks that listing an empty folder creates nothing.
void TestAccountServer::stockctlAccountSets()
{
    QFETCH_GLOBAL(QString, engine);
    if (!QFile::exists(stockctlPath()))
        QSKIP("stockctl is not built");
    TempDatabase server(engine);
    const QString items = server.serverItems();
    const sd::schema::AccountSetStore store(items);
    // Two codes built from the temporary catalogue name.
    const QString src = server.catalog() + QStringLiteral("s"), dst = server.catalog() + QStringLiteral("d");
    // Drops both sets and their catalogue rows when the test ends, ignoring errors, so a failed
    // check does not leave sets behind on a shared server.
    auto cleanup = qScopeGuard([&] {
        for (const QString &code : {src, dst}) {
            try {
                store.driver().dropDatabase(items, code, true);
                store.removeFromCatalogue(code);
            } catch (...) {
            }
        }
    });
    auto ok = [](const CtlRun &r) {
        if (r.exit != 0)
            qWarning() << r.err;
        return r.exit == 0;
    };
    // Lists the server's sets through stockctl as a map from code to name; the check is wrapped
    // for the same reason as in stockctlCommandLine.
    auto listed = [&] {
        QHash<QString, QString> names;
        const CtlRun r = stockctl({QStringLiteral("list"), QStringLiteral("--server"), items});
        [&] { QVERIFY(ok(r)); }();
        for (const QJsonObject &row : r.rows)
            names.insert(row.value(QStringLiteral("code")).toString(), row.value(QStringLiteral("name")).toString());
        return names;
    };
    const QString create = QStringLiteral("create"), s = QStringLiteral("--server"), c = QStringLiteral("--code");
    // Both sets are created by stockctl with the shipped script.
    QVERIFY(ok(stockctl({create, s, items, c, src, QStringLiteral("--name"), QStringLiteral("甲公司")})));
    QVERIFY(ok(stockctl({create, s, items, c, dst, QStringLiteral("--name"), QStringLiteral("乙公司")})));
    // Other suites may list sets of their own on the same server meanwhile: look at these two.
    auto ours = [&] {
        const QHash<QString, QString> all = listed();
        return QStringList{all.value(src), all.value(dst)};
    };
    QCOMPARE(ours(), (QStringList{QStringLiteral("甲公司"), QStringLiteral("乙公司")}));

    // Base data goes from the first set into the second.
    QVERIFY(ok(stockctl({QStringLiteral("--db"), store.connectionString(src), QStringLiteral("sql"),
                         QStringLiteral("INSERT INTO GOODS (GoodsID, CODE, NAME) VALUES ('00000001', '00000001', '螺丝')")})));
    // Kept for reuse: running the same import a second time is one of the refusals.
    const QStringList fromTo{QStringLiteral("import-base"), s, items, QStringLiteral("--from"), src, QStringLiteral("--to"), dst};
    CtlRun r = stockctl(fromTo);
    QVERIFY(ok(r));
    QCOMPARE(r.rows.size(), 1);
    // One entry in the row's tables array for each table importTables() names.
    QCOMPARE(r.rows.at(0).value(QStringLiteral("tables")).toArray().size(), sd::schema::AccountSetStore::importTables().size());
    {
        Connection target(store.connectionString(dst));
        target.open();
        QCOMPARE(target.scalar(QStringLiteral("SELECT NAME FROM GOODS")).toString(), QStringLiteral("螺丝"));
    }

    // Refusals and failures: a clear message on stderr, nothing changed, a non-zero exit.
    struct Refusal {
        QStringList args;
        int exit;
        QString message;
    };
    // Each refusal with its expected exit code and the start of its stderr text. A second import
    // collides on the goods key. Importing a set into itself and an unknown source are refused.
    // master is not in the catalogue. drop without --code exits 2; all others exit 1.
    const QList<Refusal> refusals{
        {fromTo, 1, QStringLiteral("导入 goods 表出错：帐套“%1”中已有编号相同的记录").arg(dst)},
        {{create, s, items, c, src, QStringLiteral("--name"), QStringLiteral("丙公司")}, 1, QStringLiteral("帐套编码已经存在，请重新输入帐套编码")},
        {{QStringLiteral("import-base"), s, items, QStringLiteral("--from"), src, QStringLiteral("--to"), src}, 1,
         QStringLiteral("不能从帐套“%1”向它自己导入基础资料").arg(src)},
        {{QStringLiteral("import-base"), s, items, QStringLiteral("--from"), src + QStringLiteral("x"), QStringLiteral("--to"), dst}, 1,
         QStringLiteral("帐套目录中没有帐套“%1x”").arg(src)},
        {{QStringLiteral("drop"), s, items, c, QStringLiteral("master")}, 1, QStringLiteral("帐套目录中没有帐套“master”")},
        {{QStringLiteral("drop"), s, items}, 2, QStringLiteral("drop needs --server, --code")},
    };
    for (const Refusal &f : refusals) {
        r = stockctl(f.args);
        QVERIFY2(r.exit == f.exit, qPrintable(f.args.join(QLatin1Char(' ')) + QStringLiteral(" -> ") + r.err));
        QVERIFY2(r.err.startsWith(QStringLiteral("stockctl: ") + f.message), qPrintable(r.err));
        // A refusal prints no JSON rows.
        QVERIFY(r.rows.isEmpty());
    }
    // Names unchanged and the source's goods row intact after every refusal.
    QCOMPARE(ours(), (QStringList{QStringLiteral("甲公司"), QStringLiteral("乙公司")}));
    {
        Connection source(store.connectionString(src));
        source.open();
        QCOMPARE(source.scalar(QStringLiteral("SELECT NAME FROM GOODS")).toString(), QStringLiteral("螺丝"));
    }

    // Dropping removes database and row; a second drop is refused.
    r = stockctl({QStringLiteral("drop"), s, items, c, dst});
    QVERIFY(ok(r));
    // The drop reports the dropped code in its row.
    QCOMPARE(r.rows.at(0).value(QStringLiteral("dropped")).toString(), dst);
    QVERIFY(!listed().contains(dst));
    QVERIFY(!store.driver().databaseExists(items, dst));
    r = stockctl({QStringLiteral("drop"), s, items, c, dst});
    // The code is no longer in the catalogue, so a second drop exits 1 with the not-listed
    // message.
    QCOMPARE(r.exit, 1);
    QVERIFY2(r.err.contains(QStringLiteral("帐套目录中没有帐套“%1”").arg(dst)), qPrintable(r.err));

    if (engine == QLatin1String("sqlite")) {
        // A data folder without a catalogue lists nothing and gets none.
        QTemporaryDir empty;
        // Server items pointing at an empty folder.
        const QString bare = QStringLiteral("Provider=SQLite;Data Source=") + empty.path();
        r = stockctl({QStringLiteral("list"), s, bare});
        QVERIFY(ok(r));
        QVERIFY(r.rows.isEmpty());
        // Listing does not create master.db in the folder.
        QVERIFY(!QFile::exists(QDir(empty.path()).filePath(QStringLiteral("master.db"))));
    }
}

// Runs the slots under a QCoreApplication with no GUI; stockctlPath reads the application's
// directory from it.
QTEST_GUILESS_MAIN(TestAccountServer)

// A login of its own per workstation: without membership of the group it is told which right
// it lacks; as a member it lists, reads and writes every set the owner made or upgraded.
void TestAccountServer::workstationLoginsShareTheSets()
{
    // PostgreSQL only. A separate login sees a Permission error naming the table and the GRANT it
    // needs. Once in the group, it lists, reads and writes the owner's set, including a table the
    // owner adds later. It still cannot drop a table.
    QFETCH_GLOBAL(QString, engine);
    // Logins, roles and grants belong to the database server, so SQLite rows skip.
    if (engine != QLatin1String("postgresql"))
        QSKIP("logins and rights belong to the database server");
    TempDatabase server(engine);
    const QString items = server.serverItems();
    const QString clerk = server.catalog() + QStringLiteral("_clerk");
    // Membership of this group role is what lets a login use the sets.
    const QString group = sd::db::PostgresDriver::usersRole();
    // Administrator connection to the postgres database, used to create the login, grant
    // membership and clean up.
    Connection admin(sd::db::EngineDriver::withCatalog(items, QStringLiteral("postgres")));
    admin.open();
    // The login exists but is not yet in the group.
    admin.execute(QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(clerk));
    const sd::schema::AccountSetStore store(items);
    const QString code = server.catalog() + QStringLiteral("r");
    // Drops the set, its catalogue row and the login when the test ends, ignoring errors.
    auto cleanup = qScopeGuard([&] {
        try {
            store.driver().dropDatabase(items, code, true);
            store.removeFromCatalogue(code);
            admin.execute(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(clerk));
        } catch (...) {
        }
    });
    sd::schema::AccountSetOptions opt;
    opt.code = code;
    opt.name = QStringLiteral("共享公司");
    sd::schema::createAccountSet(items, opt);

    // The same server items with User ID replaced by the new login, pointed at the new set.
    sd::db::ConnectionString clerkItems(items);
    clerkItems.set(QStringLiteral("User ID"), clerk);
    const QString clerkSet = sd::db::EngineDriver::withCatalog(clerkItems.toString(), code);
    {
        Connection c(clerkSet);
        c.open();
        // Before the grant, reading Users fails with kind Permission. The message names the table
        // in lower case and includes the GRANT statement for the group.
        try {
            c.scalar(QStringLiteral("select count(*) from Users"));
            QFAIL("a login outside the group read an account set");
        } catch (const sd::db::DbError &e) {
            QCOMPARE(e.kind(), sd::db::ErrorKind::Permission);
            QVERIFY2(e.message().contains(QStringLiteral("读写表“users”的权限")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("GRANT \"%1\" TO").arg(group)), qPrintable(e.message()));
        }
    }

    // Only membership is granted; the set was created beforehand by the owner.
    admin.execute(QStringLiteral("GRANT \"%1\" TO \"%2\"").arg(group, clerk));
    const sd::schema::AccountSetStore clerkStore(clerkItems.toString());
    bool listed = false;
    // The login now finds the new set in the catalogue listing.
    for (const auto &e : clerkStore.list())
        listed = listed || e.code == code;
    QVERIFY(listed);
    Connection c(clerkSet);
    c.open();
    // Users holds at least the first user, so a count above 0 shows the read went through.
    QVERIFY(c.scalar(QStringLiteral("select count(*) from Users")).toInt() > 0);
    // Writes, and a key from a serial column.
    c.execute(QStringLiteral("UPDATE ACCINFO SET BANK = :B"), {{QStringLiteral("B"), QStringLiteral("工行")}});
    QCOMPARE(c.scalar(QStringLiteral("select BANK from ACCINFO")).toString(), QStringLiteral("工行"));
    // A table an upgrade adds later is shared too.
    {
        Connection owner(store.connectionString(code));
        owner.open();
        // The owner's open has the server refresh the journal's statistics after a few
        // thousand rows; a workstation login's open leaves the tables as they are.
        QVERIFY(owner.scalar(QStringLiteral("select array_to_string(reloptions, ',') from pg_class where relname = 'detailbillflow'"))
                    .toString().contains(QLatin1String("autovacuum_analyze_threshold=5000")));
        // A table created by the owner after the grant; the login writes to it next.
        owner.execute(QStringLiteral("CREATE TABLE LATERTABLE (ID INTEGER)"));
    }
    c.execute(QStringLiteral("INSERT INTO LATERTABLE (ID) VALUES (1)"));
    // Creating and dropping sets stays with the administrator.
    try {
        // Dropping a table needs ownership, which group membership does not give: kind Permission,
        // with a message about the owner.
        c.execute(QStringLiteral("DROP TABLE ACCINFO"));
        QFAIL("a workstation login dropped a table of the set");
    } catch (const sd::db::DbError &e) {
        QCOMPARE(e.kind(), sd::db::ErrorKind::Permission);
        QVERIFY2(e.message().contains(QStringLiteral("所有者")), qPrintable(e.message()));
    }
}
#include "tst_accountserver.moc"
