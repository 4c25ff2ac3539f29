// Backup, restore, system data rebuild and upgrade of an account set, on both engines, through
// the library and through stockctl.
#include "AccountFixture.h"
#include "codec/CipherString.h"
#include "schema/AccountSetStore.h"
#include "schema/BillKinds.h"
#include "schema/Maintenance.h"
#include "schema/procedures/Procedures.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace sdtest;
using sd::db::Connection;
using sd::schema::Maintenance;
using sd::schema::MaintenanceError;

namespace {

// Every row of every table and view, as sorted text: equal snapshots mean equal data.
QString snapshot(Connection &c)
{
    // Each required object is read whole and written as one line per row, cells joined by '|' and
    // NULL shown as "<null>" so it never equals an empty text, under the object's name; comparing
    // two snapshots with == is the whole data check of these tests.
    QString out;
    // Sorting the names makes the text independent of the order requiredObjects returns them in.
    QStringList names = sd::schema::AccountSetStore::requiredObjects();
    names.sort();
    for (const QString &t : std::as_const(names)) {
        QSqlQuery q = c.exec(QStringLiteral("SELECT * FROM ") + t);
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
        // The rows are sorted because neither engine promises an order without ORDER BY; duplicate
        // rows stay, so a doubled row still changes the snapshot.
        rows.sort();
        out += t + QLatin1Char('\n') + rows.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return out;
}

// Master data plus two tallied bills: a receipt of 10 G1 at 2.5 and 4 G2 at 1, then an issue of 3
// G1, which leaves three bill lines in all (two receipt lines and one issue line).
void someBills(Account &a)
{
    a.addStore(QStringLiteral("01"));
    a.addShelf(QStringLiteral("H1"));
    a.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝钉"));
    a.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"));
    const QString in = a.makeBill(QStringLiteral("QR"), {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 10, 2.5),
                                                        line(QStringLiteral("G2"), QStringLiteral("01"), QStringLiteral("H1"), 4, 1)});
    QVERIFY(a.tally(QStringLiteral("QR"), in).ok);
    const QString out = a.makeBill(QStringLiteral("QC"), {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 3)});
    QVERIFY(a.tally(QStringLiteral("QC"), out).ok);
}

// Changes bills, master data and options after a backup.
void change(Account &a)
{
    // Four changes to four different tables (goods, an untallied receipt of 7 G3 at 3, a deleted
    // G2, the period moved to 202402), so any of them surviving a restore shows in the snapshot.
    a.addGoods(QStringLiteral("G3"), QStringLiteral("垫圈"));
    a.makeBill(QStringLiteral("QR"), {line(QStringLiteral("G3"), QStringLiteral("01"), QStringLiteral("H1"), 7, 3)});
    a.db().execute(QStringLiteral("DELETE FROM GOODS WHERE GOODSID = 'G2'"));
    a.db().execute(QStringLiteral("UPDATE ACCOPTIONS SET optionvalue = '202402' WHERE optionname = 'YYYYMM'"));
}

// The tool is looked for beside the test binary; this needs the application object that QTEST_MAIN
// creates.
QString stockctlPath() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("stockctl")); }

// exit stays -1 when the process did not end normally; row is the JSON object the tool prints on
// stdout and err its stderr text.
struct CtlRun {
    int exit = -1;
    QJsonObject row;
    QString err;
};

CtlRun stockctl(const QStringList &args)
{
    QProcess p;
    p.start(stockctlPath(), args);
    // Waits at most 300000 ms, five minutes, for a backup or restore to end.
    p.waitForFinished(300000);
    CtlRun r;
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    // Stdout is trimmed and read as one JSON document; anything that is not a JSON object gives an
    // empty row, so value() lookups on it return empty values.
    r.row = QJsonDocument::fromJson(p.readAllStandardOutput().trimmed()).object();
    return r;
}

// Cuts the file to its first keep bytes, making a backup damaged but still present.
void truncate(const QString &file, qint64 keep)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.resize(keep));
}

// Reopens a test's connection after a restore ended its session.
void reopen(Account &a)
{
    // A restore ends the test's own session, so its connection is closed and opened again before
    // reading the set.
    a.db().close();
    a.db().open();
}

} // namespace

class TestMaintenance : public QObject {
    Q_OBJECT
private slots:
    // Global data: QtTest runs every test once per engine row, and each test reads its engine with
    // QFETCH_GLOBAL.
    void initTestCase_data() { sdtest::addEngineRows(); }
    void initTestCase() { sd::schema::registerProcedures(); }

    void backupChangeRestoreGivesBackTheData();
    void stockctlBackupAndRestore();
    void damagedBackupLeavesTheSetUntouched();
    void restoreRefusedWhileAnotherWorkstationIsConnected();
    void rebuildLeavesMasterDataAndAnUnstartedSet();
    void rebuildFailingHalfWayChangesNothing();
    void upgradeScriptBatches();
    void previousReleaseSetUpgrades();
    void proposedBackupName();
};

void TestMaintenance::backupChangeRestoreGivesBackTheData()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    someBills(a);
    QTemporaryDir dir;
    // A file is already there under the backup's name, so the backup has to replace it.
    const QString file = dir.filePath(QStringLiteral("set.vt"));
    // An older file of that name is replaced.
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old backup");
    old.close();

    const Maintenance m(a.serverItems(), a.code());
    const QString before = snapshot(a.db());
    m.backup(file);
    // More than the 10 bytes of the old file, so the backup really wrote over it.
    QVERIFY(QFileInfo(file).size() > 100);
    change(a);
    // Without a real difference the equal snapshot after the restore would prove nothing.
    QVERIFY(snapshot(a.db()) != before);

    // The second argument lists the sessions the restore may end; here it holds only this test's
    // own session.
    m.restore(file, {Maintenance::sessionId(a.db())});
    reopen(a);
    QCOMPARE(snapshot(a.db()), before);
    // The restored set keeps working: a new bill takes the next keys.
    a.addGoods(QStringLiteral("G9"), QStringLiteral("新货品"));
    // Adding goods and a bill after the restore checks that the key counters came back usable.
    a.makeBill(QStringLiteral("QR"), {line(QStringLiteral("G9"), QStringLiteral("01"), QStringLiteral("H1"), 1, 1)});
    // Nothing is left beside the set or the backup.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("set.vt")});
    // The restore works through a database named after the set plus "__restore"; it must not be
    // left on the server.
    QVERIFY(!sd::db::EngineDriver::of(sd::db::ConnectionString(a.serverItems()))
                 .databaseExists(a.serverItems(), a.code() + QStringLiteral("__restore")));
}

void TestMaintenance::stockctlBackupAndRestore()
{
    QFETCH_GLOBAL(QString, engine);
    if (!QFile::exists(stockctlPath()))
        QSKIP("stockctl is not built");
    Account a(engine);
    someBills(a);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ctl.vt"));
    const QString before = snapshot(a.db());
    // The test's own session is closed so the tool finds no session of this process open on the
    // set.
    a.db().close();

    CtlRun r = stockctl({QStringLiteral("backup"), QStringLiteral("--server"), a.serverItems(), QStringLiteral("--code"), a.code(),
                         QStringLiteral("--file"), file});
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    QCOMPARE(r.row.value(QStringLiteral("code")).toString(), a.code());
    a.db().open();
    change(a);
    a.db().close();
    r = stockctl({QStringLiteral("restore"), QStringLiteral("--server"), a.serverItems(), QStringLiteral("--code"), a.code(),
                  QStringLiteral("--file"), file});
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    a.db().open();
    QCOMPARE(snapshot(a.db()), before);

    // Failures: a clear message on stderr and a non-zero exit.
    a.db().close();
    // A backup cut to 2000 bytes must be refused with exit code 1 and leave the set as it was.
    truncate(file, 2000);
    r = stockctl({QStringLiteral("restore"), QStringLiteral("--server"), a.serverItems(), QStringLiteral("--code"), a.code(),
                  QStringLiteral("--file"), file});
    QCOMPARE(r.exit, 1);
    QVERIFY2(r.err.contains(QStringLiteral("备份文件不能使用，帐套没有改变")), qPrintable(r.err));
    r = stockctl({QStringLiteral("backup"), QStringLiteral("--server"), a.serverItems(), QStringLiteral("--code"),
                  QStringLiteral("nosuchset"), QStringLiteral("--file"), file});
    QCOMPARE(r.exit, 1);
    QVERIFY2(r.err.contains(QStringLiteral("nosuchset")), qPrintable(r.err));
    // Without --file the tool exits with 2, apart from the 1 that failed operations give.
    r = stockctl({QStringLiteral("restore"), QStringLiteral("--server"), a.serverItems(), QStringLiteral("--code"), a.code()});
    QCOMPARE(r.exit, 2);
    a.db().open();
    QCOMPARE(snapshot(a.db()), before);

    // An up-to-date set refuses the upgrade; the rebuild reports the bill lines it removed.
    r = stockctl({QStringLiteral("upgrade"), QStringLiteral("--server"), a.serverItems(), QStringLiteral("--code"), a.code()});
    QCOMPARE(r.exit, 1);
    QVERIFY2(r.err.contains(QStringLiteral("此帐套是最新的，不能升级")), qPrintable(r.err));
    // The 3 removed lines are the three lines made by someBills, whose headers the rebuild
    // empties.
    r = stockctl({QStringLiteral("rebuild"), QStringLiteral("--server"), a.serverItems(), QStringLiteral("--code"), a.code()});
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    QCOMPARE(r.row.value(QStringLiteral("orphan_lines_removed")).toInt(), 3);
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT STATUS FROM ACCINFO")).toInt(), 0);
}

void TestMaintenance::damagedBackupLeavesTheSetUntouched()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    someBills(a);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.vt"));
    const Maintenance m(a.serverItems(), a.code());
    m.backup(good);
    change(a);
    const QString current = snapshot(a.db());
    const qint64 size = QFileInfo(good).size();

    // Each case makes its own damaged file from the good backup and returns its path.
    struct Case {
        const char *name;
        std::function<QString()> make;
    };
    const QList<Case> cases = {
        {"truncated to half", [&] {
             const QString f = dir.filePath(QStringLiteral("half.vt"));
             QFile::copy(good, f);
             truncate(f, size / 2);
             return f;
         }},
        {"truncated near the end", [&] {
             const QString f = dir.filePath(QStringLiteral("end.vt"));
             QFile::copy(good, f);
             // Only the last 100 bytes are missing, so the restore must check the file to its end.
             truncate(f, size - 100);
             return f;
         }},
        {"not a backup", [&] {
             const QString f = dir.filePath(QStringLiteral("text.vt"));
             QFile t(f);
             t.open(QIODevice::WriteOnly);
             t.write(QByteArray(8192, 'x'));
             return f;
         }},
        {"missing", [&] { return dir.filePath(QStringLiteral("none.vt")); }},
    };
    // Every case must throw BadBackup with the fixed message prefix; a restore that returns fails
    // the test under the case's name.
    for (const Case &c : cases) {
        const QString f = c.make();
        try {
            m.restore(f, {Maintenance::sessionId(a.db())});
            QFAIL(c.name);
        } catch (const MaintenanceError &e) {
            QVERIFY2(e.kind == MaintenanceError::Kind::BadBackup, c.name);
            QVERIFY2(e.message.startsWith(QStringLiteral("备份文件不能使用，帐套没有改变：")), qPrintable(e.message));
        }
        reopen(a);
        // The set must still equal its changed state, not the backup's.
        QVERIFY2(snapshot(a.db()) == current, c.name);
    }
}

void TestMaintenance::restoreRefusedWhileAnotherWorkstationIsConnected()
{
    QFETCH_GLOBAL(QString, engine);
    // On SQLite no session list is available, so this test runs on PostgreSQL only.
    if (engine != QLatin1String("postgresql"))
        QSKIP("sessions are listed by the server engine only");
    Account a(engine);
    someBills(a);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("b.vt"));
    const Maintenance m(a.serverItems(), a.code());
    m.backup(file);
    change(a);
    const QString current = snapshot(a.db());

    Connection other(a.connectionString());
    other.open();
    // Excluding its own session, the test sees just the one opened by other.
    QCOMPARE(m.otherSessions({Maintenance::sessionId(a.db())}).size(), 1);
    try {
        m.restore(file, {Maintenance::sessionId(a.db())});
        QFAIL("restored while another workstation was connected");
    } catch (const MaintenanceError &e) {
        QCOMPARE(e.kind, MaintenanceError::Kind::InUse);
        QCOMPARE(e.message, QStringLiteral("数据库正在使用中，造成数据恢复失败。可能是由于其他用户没有退出，请确认推出然后重试！"));
    }
    QCOMPARE(snapshot(a.db()), current);
    // The other workstation keeps its connection and still reads the changed set: G2 deleted and
    // G3 added leave 2 goods.
    QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM GOODS")).toInt(), 2);

    // Once it has gone the restore goes ahead, ending this program's own session.
    other.close();
    const qint64 ended = Maintenance::sessionId(a.db());
    // With only the test's own session left, and that one allowed, the restore goes ahead and ends
    // it.
    m.restore(file, {ended});
    // The ended session connects again by itself on its next read, to the restored set.
    QVERIFY(Maintenance::sessionId(a.db()) != ended);
    reopen(a);
    QVERIFY(snapshot(a.db()) != current);
}

void TestMaintenance::rebuildLeavesMasterDataAndAnUnstartedSet()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    someBills(a);
    Connection &c = a.db();
    // Goods prices are set so that the rebuild's zeroing of them can be seen at the end.
    c.execute(QStringLiteral("UPDATE GOODS SET APRICE = 2.5"));
    c.execute(QStringLiteral("INSERT INTO GOODSINIT (YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT) VALUES ('202401', '01', 'H1', 'G1', 1, 1)"));
    // A line whose header is gone.
    c.execute(QStringLiteral("INSERT INTO STOREQTRKD (BILLID, ITEMNO, GOODSID, QUANTITY) VALUES ('NOHEADER', 'ORPHAN1', 'G1', 1)"));
    const auto count = [&](const QString &t) { return c.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t).toInt(); };
    // Master tables whose row counts must be the same after the rebuild.
    const QStringList master{QStringLiteral("GOODS"), QStringLiteral("STORE"), QStringLiteral("HUOJIA"), QStringLiteral("CLIENT"),
                             QStringLiteral("VENDOR"), QStringLiteral("Users"), QStringLiteral("FunctionM")};
    QHash<QString, int> masterRows;
    for (const QString &t : master)
        masterRows.insert(t, count(t));

    // The lines of the two bills lose their headers (three lines) besides the one orphan.
    QCOMPARE(Maintenance(a.serverItems(), a.code()).rebuild(), 4);
    for (const sd::schema::BillKind &k : sd::schema::billKinds()) {
        QCOMPARE(count(k.headerTable()), 0);
        QCOMPARE(count(k.linesTable()), 0);
    }
    for (const QString &t : {QStringLiteral("DETAILBILLFLOW"), QStringLiteral("STOCKBALANCE"), QStringLiteral("COSTBALANCE"),
                             QStringLiteral("GOODSINIT")})
        QCOMPARE(count(t), 0);
    for (const QString &t : master)
        QCOMPARE(count(t), masterRows.value(t));
    // An unstarted set has status 0 and no start date on its ACCINFO row 0001.
    QSqlQuery q = c.exec(QStringLiteral("SELECT STATUS, STARTDATE FROM ACCINFO WHERE GUID = '0001'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QVERIFY(q.value(1).isNull());
    // Trimmed so that padding in the stored value does not matter; the period goes back to 199912.
    QCOMPARE(c.scalar(QStringLiteral("SELECT optionvalue FROM ACCOPTIONS WHERE optionname = 'YYYYMM'")).toString().trimmed(),
             QStringLiteral("199912"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM GOODS WHERE APRICE <> 0")).toInt(), 0);
}

void TestMaintenance::rebuildFailingHalfWayChangesNothing()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    someBills(a);
    const QString before = snapshot(a.db());
    // GOODSINIT is emptied after the bills and the journal: without it the rebuild fails there.
    a.db().execute(QStringLiteral("ALTER TABLE GOODSINIT RENAME TO GOODSINIT_AWAY"));
    try {
        Maintenance(a.serverItems(), a.code()).rebuild();
        QFAIL("rebuild without GOODSINIT succeeded");
    } catch (const MaintenanceError &e) {
        QVERIFY2(e.message.startsWith(QStringLiteral("系统数据重建失败，帐套没有改变：")), qPrintable(e.message));
    }
    // The name is put back before the snapshot so the set compares with its state before the
    // rebuild.
    a.db().execute(QStringLiteral("ALTER TABLE GOODSINIT_AWAY RENAME TO GOODSINIT"));
    QCOMPARE(snapshot(a.db()), before);
}

void TestMaintenance::upgradeScriptBatches()
{
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("u.sql"));
    struct Case {
        const char *name;
        QByteArray text;
        QStringList batches;
    };
    // A line holding the marker anywhere ends a batch and is itself dropped; the text between
    // markers is kept with its line breaks, so the second batch starts with the CRLF after the
    // marker line.
    const QList<Case> cases = {
        {"marker closes each batch", "A\r\nB\r\n----------ENDFLAG\r\nC\r\n-- x ----------ENDFLAG --\r\n",
         {QStringLiteral("A\r\nB"), QStringLiteral("\r\nC")}},
        {"text after the last marker is not run", "A\n----------ENDFLAG\nB\n", {QStringLiteral("A")}},
        {"no marker at all", "A\nB\n", {}},
    };
    for (const Case &c : cases) {
        QFile out(f);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.text);
        out.close();
        QCOMPARE(Maintenance::readUpgradeScript(f), c.batches);
    }
    // A missing script file throws instead of giving an empty list.
    QVERIFY_THROWS_EXCEPTION(MaintenanceError, Maintenance::readUpgradeScript(dir.filePath(QStringLiteral("none.sql"))));
    // A set without a version counts as 1.8, compared with as many characters of the program's.
    QCOMPARE(Maintenance::comparedVersion(QStringLiteral("2.4.2.248"), QStringLiteral("1.8")), QStringLiteral("2.4"));
    QCOMPARE(Maintenance::comparedVersion(QStringLiteral("2.5.0.1"), QStringLiteral("2.5")), QStringLiteral("2.5"));
}

void TestMaintenance::previousReleaseSetUpgrades()
{
    QFETCH_GLOBAL(QString, engine);
    // The set the previous release made: its creation script and its version.
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("EncryptQLT6400.sql"));
    {
        // The plain 2.4 creation script is turned into the enciphered form the store reads, one
        // line per line, with CR stripped before and CRLF written after.
        QFile plain(QFINDTESTDATA("data/CreateAccount-2.4.sql"));
        QVERIFY(plain.open(QIODevice::ReadOnly));
        QFile out(script);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // l is taken by value so chop changes only this copy.
        for (QByteArray l : plain.readAll().split('\n')) {
            if (l.endsWith('\r'))
                l.chop(1);
            out.write(sd::codec::cipherString(QString::fromUtf8(l), sd::codec::scriptKey(), true).toLatin1() + "\r\n");
        }
    }
    TempDatabase server(engine);
    // Both sets live on one temporary server, their codes made from its catalogue name.
    const QString oldCode = server.catalog() + QStringLiteral("o");
    const QString newCode = server.catalog() + QStringLiteral("n");
    sd::schema::AccountSetStore store(server.serverItems());
    sd::schema::AccountSetOptions o;
    o.code = oldCode;
    o.name = QStringLiteral("老帐套");
    store.create(o, script);
    o.code = newCode;
    store.create(o);
    // Drops both sets when the test leaves; errors are swallowed so the guard never throws while
    // the test is ending.
    auto dropBoth = qScopeGuard([&] {
        try {
            store.drop(oldCode);
            store.drop(newCode);
        } catch (...) {
        }
    });
    {
        // The connection closes at the end of the block, before Maintenance works on the set.
        Connection c(store.connectionString(oldCode));
        c.open();
        c.execute(QStringLiteral("UPDATE ACCINFO SET VERSION = '2.4'"));
    }

    const Maintenance m(server.serverItems(), oldCode);
    QCOMPARE(m.dataVersion(), QStringLiteral("2.4"));
    // The upgrade reports a positive count and leaves the set at the program's data version.
    QVERIFY(m.upgrade() > 0);
    QCOMPARE(m.dataVersion(), QString::fromLatin1(sd::schema::kDataVersion));
    try {
        m.upgrade();
        QFAIL("upgraded an up-to-date set");
    } catch (const MaintenanceError &e) {
        QCOMPARE(e.kind, MaintenanceError::Kind::SameVersion);
        QCOMPARE(e.message, QStringLiteral("此帐套是最新的，不能升级"));
    }

    // The upgraded set equals a new one in its objects, columns, rights and counters.
    Connection up(store.connectionString(oldCode)), fresh(store.connectionString(newCode));
    up.open();
    fresh.open();
    QCOMPARE(up.objectNames(), fresh.objectNames());
    // Columns are compared as "name type" texts in the order each connection lists them.
    for (const QString &t : sd::schema::AccountSetStore::requiredObjects()) {
        QStringList a, b;
        for (const auto &col : up.columns(t))
            a << col.name + QLatin1Char(' ') + col.type;
        for (const auto &col : fresh.columns(t))
            b << col.name + QLatin1Char(' ') + col.type;
        QCOMPARE(a, b);
    }
    // Rows are compared in key order; here NULL reads as an empty text, unlike in snapshot.
    for (const QString &sql : {QStringLiteral("SELECT * FROM FunctionM ORDER BY Function_Id"),
                               QStringLiteral("SELECT * FROM KEYVALUETABLE ORDER BY TABLENAME")}) {
        QSqlQuery qa = up.exec(sql), qb = fresh.exec(sql);
        QStringList ra, rb;
        while (qa.next()) {
            QStringList cells;
            for (int i = 0; i < qa.record().count(); ++i)
                cells << qa.value(i).toString();
            ra << cells.join(QLatin1Char('|'));
        }
        while (qb.next()) {
            QStringList cells;
            for (int i = 0; i < qb.record().count(); ++i)
                cells << qb.value(i).toString();
            rb << cells.join(QLatin1Char('|'));
        }
        QCOMPARE(ra, rb);
    }
}

void TestMaintenance::proposedBackupName()
{
    // The name is the set code followed by yyyyMMddhhmm and ".vt": 9 May 2004 at 14:05 gives
    // 200405091405.
    QCOMPARE(Maintenance::proposedBackupName(QStringLiteral("STOCK01"), QDateTime(QDate(2004, 5, 9), QTime(14, 5))),
             QStringLiteral("STOCK01200405091405.vt"));
}

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
