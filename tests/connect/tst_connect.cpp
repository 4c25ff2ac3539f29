// Connection settings, the server dialog, the login window and account-set management.
#include "connect/AccountServer.h"
#include "connect/FrmLogin.h"
#include "connect/FrmServerName.h"
#include "services/Help.h"
#include "connect/LinkSettings.h"
#include "db/DataSet.h"
#include "db/StoredProc.h"
#include "schema/procedures/Procedures.h"
#include "schema/AccountSet.h"
#include "schema/BillKinds.h"
#include "security/VeltroSecurity.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDb.h"
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using namespace sd::connect;
using sd::db::Connection;

namespace {

// Shared by every call of uniqueCode in this process; the atomic fetch-and-add hands each call a
// different number even if two threads ask at once.
QAtomicInt g_counter;

QString uniqueCode(const QString &stem)
{
    // Joins stem, process id, the letter x and the counter. For example, stem "Del" in process
    // 4321 gives "Del4321x0" and then "Del4321x1". The process id keeps codes apart between test
    // runs that share one PostgreSQL server. Each stem used here starts with a letter and adds
    // only digits and x, so the code passes the account-set code rules.
    return QStringLiteral("%1%2x%3").arg(stem).arg(QCoreApplication::applicationPid()).arg(g_counter.fetchAndAddRelaxed(1));
}

// The settings database and data-link file as the build ships them, made in folder.
void shipSettings(const QString &folder)
{
    // The copy's result is not checked, and QFile::copy never overwrites an existing file. Each
    // caller passes a fresh temporary folder.
    QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("StockLINK.UDL"), QDir(folder).filePath("StockLINK.UDL"));
    // The path of the settings script is fixed by a build macro. A missing script stops the whole
    // run, since nothing after this could work without it.
    QFile sql(QStringLiteral(SD_SETTINGS_SQL));
    if (!sql.open(QIODevice::ReadOnly))
        qFatal("cannot read the settings script");
    // On the embedded engine the catalogue StockLINK becomes StockLINK.db in folder. The last
    // check of shippedSettingsAndComposedStrings relies on that name.
    Connection c("Provider=SQLite;Data Source=" + folder + ";Initial Catalog=StockLINK");
    // CreateIfMissing is needed because the folder is new and holds no database yet.
    c.open(Connection::OpenMode::CreateIfMissing);
    // The whole script runs as one batch on the new settings database.
    c.executeBatch(QString::fromUtf8(sql.readAll()));
}

// A program folder of its own holding the shipped settings, pointed at a data folder
// (embedded engine) or at the test's PostgreSQL server.
struct ProgramFolder {
    // Declared first, so it is built before the other members and removed only after the
    // destructor body has dropped the databases.
    QTemporaryDir dir;
    // engine is "sqlite" or "postgresql". serverItems is the provider plus the server items, the
    // base for each account connection string. server is what the login window's server box should
    // show.
    QString engine, serverItems, server;
    QStringList created; // PostgreSQL databases to drop at the end

    // Ships the settings, makes this folder the program folder for everything the test then opens,
    // and saves a link to the engine's server.
    explicit ProgramFolder(const QString &eng) : engine(eng)
    {
        shipSettings(dir.path());
        // A process-wide setting: LinkSettings and login windows built later read this folder
        // until the destructor clears it.
        setProgramDir(dir.path());
        LinkSettings s(dir.path());
        if (engine == QLatin1String("postgresql")) {
            const sd::db::ConnectionString pg(sdtest::pgServerItems());
            server = pg.value("Data Source");
            // true saves the SQL-login option with the server's own host, user and password;
            // savingTheServerDialog shows that this option reads back as security flag 0.
            s.save(true, server, pg.value("User ID"), pg.value("Password"));
            serverItems = "Provider=PostgreSQL;" + sdtest::pgServerItems();
        } else {
            // The embedded engine's databases go in a data subfolder, removed with the temporary
            // folder.
            server = dir.filePath("data");
            QDir().mkpath(server);
            s.save(false, server, {}, {});
            serverItems = "Provider=SQLite;Data Source=" + server;
        }
    }
    ~ProgramFolder()
    {
        // Cleared before the early return, so no later test points at a folder that is about to be
        // deleted.
        setProgramDir({});
        if (engine != QLatin1String("postgresql"))
            return;
        // A destructor must not throw. Any failure while dropping is swallowed so the remaining
        // tests still run.
        try {
            // The maintenance database is used because PostgreSQL cannot drop the database a
            // session is connected to.
            Connection admin(sd::schema::accountConnectionString(serverItems, "postgres"));
            admin.open();
            for (const QString &c : created)
                admin.execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(c));
            // Catalogue rows go after the databases. Stale codes such as the one in deletion exist
            // only as rows.
            const sd::schema::AccountSetStore store(serverItems);
            for (const QString &c : created)
                store.removeFromCatalogue(c);
        } catch (...) {
        }
    }
    // On the embedded engine a database exists when <code>.db is in the data folder. On PostgreSQL
    // it exists when pg_database has exactly one row with that name.
    bool databaseExists(const QString &code) const
    {
        if (engine != QLatin1String("postgresql"))
            return QFileInfo::exists(QDir(server).filePath(code + ".db"));
        Connection admin(sd::schema::accountConnectionString(serverItems, "postgres"));
        admin.open();
        return admin.scalar("select count(*) from pg_database where datname = :N", {{"N", code}}).toInt() == 1;
    }
    // Points the server items at catalogue code; "master" gives the settings/catalogue connection
    // used in otherProductsAreNeitherListedNorDeleted.
    QString accountString(const QString &code) const { return sd::schema::accountConnectionString(serverItems, code); }
    // Defaults the name; tests that only need a set to exist leave it.
    void create(const QString &code, const QString &name = QStringLiteral("测试公司"))
    {
        // Recorded before creation, so the destructor drops the database even if createAccountSet
        // throws partway.
        created << code;
        NewAccountSet set;
        set.code = code;
        set.name = name;
        createAccountSet(serverItems, set);
    }
};

// The security component as the data module sets it up.
struct Security : sd::security::TVeltroADOSecurity {
    // Builds the security component as the data module does.
    Security()
    {
        // Also sets the program name and SoftFlagStr, the catalogue query.
        // unreadableCatalogueIsNoEmptyList swaps that query for a missing table and the listing
        // fails. Rows with another SoftFlag stay out of the list.
        PassWordOption.UseEncrypt = true;
        ProgName = "QLT6400HV";
        SoftFlagStr = "select * from Veltro   where SoftFlag = 'QLT6400HV'";
    }
};

// The login window with the server dialog answered by the test.
class LoginWindow : public TFrmLogin {
public:
    using TFrmLogin::TFrmLogin;
    // Counts how often the login window asked for the server dialog.
    int serverDialogs = 0;

protected:
    // Answers as if the dialog were cancelled, so no modal window blocks the run.
    bool runServerDialog() override
    {
        ++serverDialogs;
        return false;
    }
};

// Looks a widget up by object name. qFatal ends the run on a renamed widget instead of
// dereferencing null later.
template <typename T> T *child(QObject *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

} // namespace

// Each private slot is one test. Several use global state (program folder, settings folder,
// creation script, last login user), so each test resets what it changed.
class TstConnect : public QObject {
    Q_OBJECT
    QTemporaryDir m_settingsHome;

private slots:
    // Runs once, before any test slot.
    void initTestCase()
    {
        // Done before any connection is opened by the tests.
        sd::schema::registerProcedures();
        // Test mode sends QStandardPaths to test locations instead of the user's real folders;
        // settingsLiveInTheUsersFolder turns it off for a while.
        QStandardPaths::setTestModeEnabled(true);
        // Both user-scope QSettings formats go into a temporary folder, so settings written by the
        // code under test never reach the real user profile.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsHome.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsHome.path());
        // Creation and deletion on a server ask for the Sa password; the test server trusts it.
        sd::security::setInputPasswordHook([](const QString &, const QString &, QString &v) {
            v.clear();
            return true;
        });
        // PostgreSQL setup happens only when a server was configured for the run; otherwise only
        // the embedded engine is used.
        if (!sdtest::pgServerItems().isEmpty()) {
            // The administrator login of the SQL option.
            Connection admin("Provider=PostgreSQL;" + sdtest::pgServerItems() + ";Initial Catalog=postgres");
            admin.open();
            // The role is created only when absent. A failure to create it, for example when
            // another run created it in between, is ignored.
            if (admin.scalar("select count(*) from pg_roles where rolname = 'Sa'").toInt() == 0) {
                try {
                    admin.execute("CREATE ROLE \"Sa\" LOGIN SUPERUSER");
                } catch (...) {
                }
            }
        }
    }

    void shippedSettingsAndComposedStrings()
    {
        // Needed for the last check, on the data-link file in its folder, and to set the program
        // folder.
        ProgramFolder prog("sqlite");
        // The shipped rows, before a folder is pointed at its data folder.
        QTemporaryDir pristine;
        shipSettings(pristine.path());
        LinkSettings shipped(pristine.path());
        shipped.load();
        // 1 is the integrated option: the embedded engine's data folder without a login.
        QCOMPARE(shipped.securityFlag(), 1);
        QCOMPARE(shipped.connectionString(),
                 QStringLiteral("Provider=SQLite;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=master;"
                                "Data Source=(local)"));
        QCOMPARE(shipped.serverName(), QStringLiteral("(local)"));
        // Only the catalogue item changes: master becomes abc, and the other items keep their
        // order.
        QCOMPARE(composeAccountString(shipped.rows(), "abc"),
                 QStringLiteral("Provider=SQLite;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=abc;"
                                "Data Source=(local)"));
        // Composing the master string from the rows gives back the stored connection string
        // unchanged.
        QCOMPARE(composeMasterFromRows(shipped.rows()), shipped.connectionString());
        // "(local)" is the data folder in the user's application data.
        QCOMPARE(Connection(resolveConnectionString(shipped.connectionString())).dataFolder(), defaultDataFolder());

        // The first row is never replaced, even when it is the catalogue item.
        const QList<LinkRow> rows{{"0001", "Initial Catalog", "master"}, {"0002", "Data Source", "x"},
                                  {"0003", "Initial Catalog", "other"}};
        // Trace: row 0001 keeps master, row 0002 keeps x, row 0003 becomes abc. The items are
        // joined with ';' and no trailing separator.
        QCOMPARE(composeAccountString(rows, "abc"), QStringLiteral("Initial Catalog=master;Data Source=x;Initial Catalog=abc"));

        // Server, user and password are each trimmed: " db1:5433 " becomes "db1:5433". The fixed
        // items follow, including "Workstation ID= " with its single space.
        QCOMPARE(composeSqlLoginString(" db1:5433 ", " Sa ", " pw "),
                 QStringLiteral("Provider=PostgreSQL;Password=pw;Persist Security Info=True;User ID=Sa;Initial Catalog=master;"
                                "Data Source=db1:5433;Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;"
                                "Workstation ID= ;Use Encryption for Data=False;Tag with column collation when possible=False"));
        // The Sa string keeps the password exactly as given, spaces included, and always uses the
        // user Sa.
        QVERIFY(composeSaString("db1", " p w ").startsWith("Provider=PostgreSQL;Password= p w ;Persist Security Info=True;User ID=Sa;"));
        // The folder is trimmed, and the string keeps the shipped integrated items.
        QCOMPARE(composeIntegratedString(" D:/data "),
                 QStringLiteral("Provider=SQLite;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=master;"
                                "Data Source=D:/data"));

        // The data-link file names the settings database beside it.
        QCOMPARE(Connection(resolveConnectionString(settingsLinkString(prog.dir.path()))).databaseName(),
                 QDir(prog.dir.path()).filePath("StockLINK.db"));
    }

    void savingTheServerDialog()
    {
        ProgramFolder prog("sqlite");
        LinkSettings s(prog.dir.path());
        // Saving trims server, login and password before writing.
        QVERIFY(s.save(true, "  127.0.0.1:5433 ", " Sa ", " pw "));
        s.load();
        // Saving with the SQL-login option stores flag 0.
        QCOMPARE(s.securityFlag(), 0);
        QCOMPARE(s.serverName(), QStringLiteral("127.0.0.1:5433"));
        QCOMPARE(s.loginName(), QStringLiteral("Sa"));
        QCOMPARE(s.password(), QStringLiteral("pw"));
        QVERIFY(s.connectionString().contains(";Data Source=127.0.0.1:5433;"));
        // Workstation ID may be in the middle of the string or its last item; either placement is
        // accepted.
        QVERIFY(s.connectionString().contains(";Workstation ID= ;") || s.connectionString().endsWith(";Workstation ID= "));
        QVERIFY(s.connectionString().startsWith("Provider=PostgreSQL;"));

        // Required boxes empty: nothing saved.
        QVERIFY(!s.save(true, "   ", "Sa", "x"));
        QVERIFY(!s.save(true, "host", "  ", "x"));
        QVERIFY(!s.save(false, "  ", {}, {}));
        s.load();
        QCOMPARE(s.securityFlag(), 0);
        QCOMPARE(s.serverName(), QStringLiteral("127.0.0.1:5433"));

        // Without a "0006" row the server box stays empty.
        s.connection().execute("DELETE FROM DBLINK WHERE ID = '0006'");
        s.load();
        QCOMPARE(s.serverName(), QString());

        // An integrated save brings the server name back even after row 0006 was removed, and
        // trims the folder.
        QVERIFY(s.save(false, " /srv/books ", {}, {}));
        s.load();
        QVERIFY(s.integrated());
        QCOMPARE(s.serverName(), QStringLiteral("/srv/books"));
    }

    // Installed, the program's folder is read-only and shared: settings are copied once from
    // there to the user's configuration folder and written only there; the password is stored
    // scrambled, and one stored in plain text by an older version still reads.
    void settingsLiveInTheUsersFolder()
    {
        QTemporaryDir prog, home;
        shipSettings(prog.path());
        setProgramDir(prog.path());
        // Clears any settings-folder override so settingsDir() follows its default rule.
        setSettingsDir({});
        // The shipped database's bytes are kept to show at the end that nothing wrote to the
        // program's folder.
        const QString shipped = prog.filePath("StockLINK.db");
        QFile f(shipped);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // settingsDir() stays in a test's program folder; here the real rule is wanted.
        QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        // On Unix, QStandardPaths builds AppConfigLocation from XDG_CONFIG_HOME, so the user
        // folder lands in home.
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        // In test mode QStandardPaths ignores XDG_CONFIG_HOME, so it is switched off for these
        // calls only.
        QStandardPaths::setTestModeEnabled(false);
        const QString progDirSaved = programDir();
        // With no program folder set, settingsDir() applies the rule of an installed run.
        setProgramDir({});
        // The program's folder of a real run is the test executable's; the settings come from there.
        const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QVERIFY(user.startsWith(home.path()));
        // After this call the user folder holds both settings files, as the next two checks show.
        QCOMPARE(QDir(settingsDir()).absolutePath(), QDir(user).absolutePath());
        QVERIFY(QFile::exists(user + "/StockLINK.UDL"));
        QVERIFY(QFile::exists(user + "/StockLINK.db"));
        // Restored in reverse order of the changes above.
        setProgramDir(progDirSaved);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        QStandardPaths::setTestModeEnabled(true);

        // A settings folder of its own: saving writes there, the program's folder is untouched.
        setSettingsDir(user);
        {
            LinkSettings s;
            // Without an argument LinkSettings opens the settings folder set just above.
            QCOMPARE(QDir(s.connection().dataFolder()).absolutePath(), QDir(user).absolutePath());
            // A password mixing Chinese and ASCII shows that scrambling and unscrambling keep
            // non-ASCII text.
            QVERIFY(s.save(true, "127.0.0.1:5433", "Sa", "密码pw"));
            s.load();
            QCOMPARE(s.password(), QStringLiteral("密码pw"));
            QVERIFY(s.connectionString().startsWith("Provider=PostgreSQL;Password=密码pw;"));
            // Row 0002, column C2, holds the stored password.
            const QString stored = s.connection().scalar("select C2 from DBLINK where ID = '0002'").toString();
            // The plain characters do not appear in the stored text, yet unscramblePassword gives
            // the password back.
            QVERIFY(!stored.contains("pw"));
            QCOMPARE(unscramblePassword(stored), QStringLiteral("密码pw"));
            // A plain-text value, as an older version stored it, loads as is.
            s.connection().execute("update DBLINK set C2 = 'plain' where ID = '0002'");
            s.load();
            QCOMPARE(s.password(), QStringLiteral("plain"));
        }
        // Both overrides are cleared so later tests use their own ProgramFolder.
        setSettingsDir({});
        setProgramDir({});
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The shipped database is byte for byte what it was before saving.
        QCOMPARE(f.readAll(), before);
    }

    void serverDialog()
    {
        ProgramFolder prog("sqlite");
        // Answers the expected message boxes in place of modal ones; allShown() reports whether
        // every expected box appeared.
        sdtest::ScriptedMessageBoxes boxes;
        TFrmServerName dlg;
        // It opens on the saved option with the saved login, so confirming keeps the saved server.
        dlg.setValues("db.example:5433", "postgres", "secret", false);
        auto *user = child<QLineEdit>(&dlg, "EditUserID");
        QVERIFY(child<QRadioButton>(&dlg, "RadioButton2")->isChecked());
        QVERIFY(dlg.sqlLogin());
        QVERIFY(user->isEnabled());
        QCOMPARE(user->text(), QStringLiteral("postgres"));
        QCOMPARE(dlg.password(), QStringLiteral("secret"));
        QCOMPARE(dlg.serverName(), QStringLiteral("db.example:5433"));
        // The integrated option disables the login box.
        child<QRadioButton>(&dlg, "RadioButton1")->click();
        QVERIFY(!user->isEnabled());
        child<QRadioButton>(&dlg, "RadioButton2")->click();
        // Switching back does not clear the login text.
        QCOMPARE(user->text(), QStringLiteral("postgres")); // the login typed is kept
        // true selects the integrated option, with the test's data folder as the server.
        dlg.setValues(prog.server, {}, {}, true);
        QVERIFY(child<QRadioButton>(&dlg, "RadioButton1")->isChecked());
        QVERIFY(!dlg.sqlLogin());
        QVERIFY(!user->isEnabled());
        child<QRadioButton>(&dlg, "RadioButton2")->click();
        // An empty login is filled with Sa when the SQL option is chosen.
        QCOMPARE(user->text(), QStringLiteral("Sa")); // an empty login proposes the usual one
        child<QRadioButton>(&dlg, "RadioButton1")->click();
        // The captions name what is used: the embedded data folder, a PostgreSQL server.
        const QString captions = child<QRadioButton>(&dlg, "RadioButton1")->text() + child<QRadioButton>(&dlg, "RadioButton2")->text();
        QVERIFY(captions.contains(QStringLiteral("数据文件夹")));
        QVERIFY(captions.contains(QStringLiteral("PostgreSQL")));
        QVERIFY(!captions.contains(QStringLiteral("SQL Server")));
        QVERIFY(!captions.contains(QStringLiteral("Window NT")));

        // The data folder exists, so the connection test reports success.
        boxes.expect(QStringLiteral("服务器连接成功"));
        dlg.testConnection();
        QVERIFY(dlg.testConnected());
        // A folder that does not exist makes the test fail with a Warning-icon box.
        child<QLineEdit>(&dlg, "EditServerName")->setText(prog.dir.filePath("no-such-folder"));
        boxes.expect(QStringLiteral("服务器连接失败，请重新设置！"));
        dlg.testConnection();
        QCOMPARE(boxes.shown.last().icon, QMessageBox::Warning);
        if (!sdtest::pgServerItems().isEmpty()) {
            const sd::db::ConnectionString pg(sdtest::pgServerItems());
            child<QRadioButton>(&dlg, "RadioButton2")->click();
            // Spaces around the server name do not stop the connection from succeeding.
            child<QLineEdit>(&dlg, "EditServerName")->setText(" " + pg.value("Data Source") + " ");
            user->setText(pg.value("User ID"));
            boxes.expect(QStringLiteral("服务器连接成功"));
            dlg.testConnection();
        }
        // Also covers the PostgreSQL success box when that branch ran.
        QVERIFY(boxes.allShown());
    }

    void codeRules_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // An empty message means the code and name are accepted. Rows run from the first rule to
        // the last: an empty code, then a non-letter first character, then any character outside
        // letters, digits and underscore, then an empty name, then a code already listed.
        QTest::newRow("empty code") << "  " << "公司" << "帐套编码不能为空";
        QTest::newRow("digit first") << "1abc" << "公司" << "帐套编码必须以a..Z或A...Z字母开头";
        QTest::newRow("Chinese first") << "帐套" << "公司" << "帐套编码必须以a..Z或A...Z字母开头";
        QTest::newRow("not an identifier") << "ab;DROP" << "公司" << "帐套编码只能包含字母、数字和下划线";
        QTest::newRow("empty name") << "abc" << "  " << "帐套名称不能为空";
        QTest::newRow("listed") << "Listed" << "公司" << "帐套编码已经存在，请重新输入帐套编码";
        // " abc " is trimmed before the checks, so it passes.
        QTest::newRow("trimmed and accepted") << " abc " << "公司" << "";
        // "listed" does not match "Listed": the comparison with the list is case-sensitive.
        QTest::newRow("case matters in the list") << "listed" << "公司" << "";
    }
    void codeRules()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // checkNewAccountSet returns the first message that applies, or an empty string.
        QCOMPARE(checkNewAccountSet(code, name, {"Listed", "other"}), message);
    }

    void loginPath_data() { sdtest::addEngineRows(); }
    void loginPath()
    {
        QFETCH(QString, engine);
        ProgramFolder prog(engine);
        const QString code = uniqueCode("Path");
        // The window, not prog.create, makes this set, so the code is recorded by hand for the
        // destructor to drop.
        prog.created << code;
        sdtest::ScriptedMessageBoxes boxes;
        // Cleared so the pre-selection checked at the end can only come from this run's login.
        setLastLoginUser({});
        Security sec;
        {
            LoginWindow w(&sec);
            // The window opens on the server page with the server saved in the settings.
            w.start();
            QCOMPARE(w.currentPage(), QStringLiteral("TabSheet3"));
            QCOMPARE(child<QLineEdit>(&w, "EditServer")->text(), prog.server);
            // Connects and lists the catalogue, then moves to the account-set list.
            w.serverConfirm();
            QCOMPARE(w.currentPage(), QStringLiteral("TabSheet1"));
            QVERIFY(!w.listedCodes().contains(code));
            // Only a new data folder has a known empty catalogue; a shared PostgreSQL server may
            // list other runs' sets.
            if (engine == "sqlite") { // an empty catalogue on a new data folder
                QVERIFY(!child<QPushButton>(&w, "BtnSelect")->isEnabled());
                QVERIFY(!child<QPushButton>(&w, "BtnDelete")->isEnabled());
            }

            // Creation: the code rules, then the options page.
            w.newAccountSet();
            child<QLineEdit>(&w, "EditCode")->setText("1" + code);
            child<QLineEdit>(&w, "EditName")->setText("华东公司");
            boxes.expect(QStringLiteral("帐套编码必须以a..Z或A...Z字母开头"));
            w.newSetNext();
            QCOMPARE(w.currentPage(), QStringLiteral("TabSheet4"));
            // The padded code is trimmed and accepted, and the options page opens.
            child<QLineEdit>(&w, "EditCode")->setText(" " + code + " ");
            w.newSetNext();
            QCOMPARE(w.currentPage(), QStringLiteral("TabSheet7"));
            child<QLineEdit>(&w, "EditADDRESSPHONE")->setText("上海 021-1234");
            // The radio button is found by its caption, not by object name.
            for (QRadioButton *r : w.findChildren<QRadioButton *>())
                if (r->text() == QStringLiteral("不使用分仓核算"))
                    r->setChecked(true);
            // With these choices the ACCINFO row below is expected to hold 0 in STOREHSFS and
            // NEGCLOSEOFF.
            child<QCheckBox>(&w, "wwCheckBox1")->setChecked(false);
            boxes.expect(QStringLiteral("创建\"") + code + QStringLiteral("\"帐套成功！"));
            // Creates the set, shows the success box and moves on to the import page.
            w.optionsNext();
            QCOMPARE(w.currentPage(), QStringLiteral("TabSheet5"));
            // Finishing without importing returns to the list, which now holds the new code.
            w.importFinish();
            QCOMPARE(w.currentPage(), QStringLiteral("TabSheet1"));
            QVERIFY(w.listedCodes().contains(code));
            {
                Connection c(prog.accountString(code));
                c.open();
                sd::db::DataSet q(&c);
                q.setSql("select * from ACCINFO");
                q.open();
                // One ACCINFO row holds the name, address and options typed, plus the defaults
                // PRINTCOUNT 5, STATUS 0 and VERSION 2.5.
                QCOMPARE(q.recordCount(), 1);
                QCOMPARE(q.text("DANWEINAME"), QStringLiteral("华东公司"));
                QCOMPARE(q.text("ADDRESSPHONE"), QStringLiteral("上海 021-1234"));
                QCOMPARE(q.value("STOREHSFS").toInt(), 0);
                QCOMPARE(q.value("NEGCLOSEOFF").toInt(), 0);
                QCOMPARE(q.value("STATUS").toInt(), 0);
                QCOMPARE(q.value("PRINTCOUNT").toInt(), 5);
                QCOMPARE(q.text("VERSION"), QStringLiteral("2.5"));
            }

            // Selection and login as the administrator.
            w.setCurrentAccount(int(w.listedCodes().indexOf(code)));
            w.selectAccount();
            QCOMPARE(w.currentPage(), QStringLiteral("TabSheet2"));
            // A new login starts with three password attempts.
            QCOMPARE(w.attempts(), 3);
            QCOMPARE(sec.DbName, code);
            QCOMPARE(sec.FullName, QStringLiteral("华东公司"));
            QCOMPARE(Connection(sec.LinkStr).items().value("Initial Catalog"), code);
            // While the window lives, the security component works on the window's account
            // connection.
            QCOMPARE(sec.DatabaseConnection, &w.accountConnection());
            child<QComboBox>(&w, "edtUserId")->setEditText("0001");
            // Enter in the password box presses this page's OK once: one attempt used.
            auto *password = child<QLineEdit>(&w, "edtPassWord");
            // Shown so the default button reacts to Return in the password box.
            w.show();
            QVERIFY(child<QPushButton>(&w, "BtnLoginOK")->isDefault());
            password->setText("wrong");
            // The message counts down the remaining attempts: one wrong password leaves 2.
            boxes.expect(QStringLiteral("密码错,请重新输入!您还有2次机会。"));
            QTest::keyClick(password, Qt::Key_Return);
            QCOMPARE(w.attempts(), 2);
            QCOMPARE(w.currentPage(), QStringLiteral("TabSheet2"));
            // Operator 0001 of a new set has an empty password, and the login is accepted.
            password->setText("");
            w.loginConfirm();
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QCOMPARE(sec.UserID, QStringLiteral("0001"));
            QCOMPARE(sec.UserName, QStringLiteral("系统管理员"));
            QCOMPARE(sec.SYSDATE, QDate::currentDate());
        }
        // After the window is destroyed the pointer is null, not left on a deleted connection.
        QCOMPARE(sec.DatabaseConnection, nullptr); // not left on the window's connection
        // A successful login stores the operator for the next start.
        QCOMPARE(lastLoginUser(), QStringLiteral("0001"));

        // The next start pre-selects the last operator.
        Security again;
        // A new security component and window, as at the next program start.
        LoginWindow w2(&again);
        w2.start();
        w2.serverConfirm();
        w2.setCurrentAccount(int(w2.listedCodes().indexOf(code)));
        w2.selectAccount();
        QCOMPARE(child<QComboBox>(&w2, "edtUserId")->currentText(), QStringLiteral("0001"));
        QVERIFY(boxes.allShown());
    }

    void wrongServerOpensTheDialog()
    {
        ProgramFolder prog("sqlite");
        // The saved server is a data folder that does not exist, so connecting fails.
        LinkSettings(prog.dir.path()).save(false, prog.dir.filePath("missing"), {}, {});
        sdtest::ScriptedMessageBoxes boxes;
        Security sec;
        LoginWindow w(&sec);
        w.start();
        boxes.expect(QStringLiteral("连接失败，请重新设置！"));
        w.serverConfirm();
        // The failure opens the server dialog once; the override cancels it, and the window stays
        // on the server page.
        QCOMPARE(w.serverDialogs, 1);
        QCOMPARE(w.currentPage(), QStringLiteral("TabSheet3"));
        QCOMPARE(boxes.shown.last().icon, QMessageBox::Information);
    }

    // The server answers but the catalogue cannot be read: no empty list that looks like a
    // server without account sets; the window stays on the server page and says why.
    void unreadableCatalogueIsNoEmptyList()
    {
        ProgramFolder prog("sqlite");
        sdtest::ScriptedMessageBoxes boxes;
        Security sec;
        // The catalogue query names a table that does not exist, so the connection works but the
        // listing fails.
        sec.SoftFlagStr = QStringLiteral("select * from NO_SUCH_CATALOGUE");
        LoginWindow w(&sec);
        w.start();
        boxes.expect(QStringLiteral("连接失败，请重新设置！"));
        // Two boxes are expected: the connection failure and the reason no account sets can be
        // listed.
        boxes.expect(QStringLiteral("没有连接上数据库服务器，不能列出帐套！"));
        w.serverConfirm();
        QCOMPARE(w.serverDialogs, 1);
        QCOMPARE(w.currentPage(), QStringLiteral("TabSheet3"));
        QVERIFY(boxes.allShown());
    }

    void failedCreationIsReportedAndNotListed()
    {
        ProgramFolder prog("sqlite");
        QTemporaryDir tmp;
        const QString broken = tmp.filePath("broken.sql");
        {
            QFile f(broken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A creation script with a line in an unusable format makes creation fail.
            f.write("this is not an encrypted line\n");
        }
        // A process-wide override of the creation script; it is cleared just after the attempt,
        // before any check can return early.
        setCreationScriptPath(broken);
        sdtest::ScriptedMessageBoxes boxes;
        Security sec;
        LoginWindow w(&sec);
        w.start();
        w.serverConfirm();
        w.newAccountSet();
        child<QLineEdit>(&w, "EditCode")->setText("Broken");
        child<QLineEdit>(&w, "EditName")->setText("坏公司");
        w.newSetNext();
        // An empty ending matches any text, so the error box is accepted whatever it says.
        boxes.expectEnding(QString()); // the error box; its text is checked below
        w.optionsNext();
        setCreationScriptPath({});
        QVERIFY(boxes.shown.last().text.startsWith(QStringLiteral("创建\"Broken\"帐套失败！\n")));
        QCOMPARE(boxes.shown.last().icon, QMessageBox::Critical);
        // After a failed creation the window stays on the options page.
        QCOMPARE(w.currentPage(), QStringLiteral("TabSheet7"));
        // Relisting the catalogue shows that no row was added for the failed code.
        w.serverConfirm();
        QVERIFY(!w.listedCodes().contains("Broken"));
    }

    void deletion_data() { sdtest::addEngineRows(); }
    void deletion()
    {
        QFETCH(QString, engine);
        ProgramFolder prog(engine);
        const QString code = uniqueCode("Del");
        // Created directly, so deletion is tested apart from the creation pages.
        prog.create(code);
        sdtest::ScriptedMessageBoxes boxes;
        Security sec;
        LoginWindow w(&sec);
        w.start();
        w.serverConfirm();
        const int row = int(w.listedCodes().indexOf(code));
        QVERIFY(row >= 0);
        const QString question = QStringLiteral("帐套删除后不能用了!,现在把\"") + code + QStringLiteral("\"帐套删除吗？");

        w.setCurrentAccount(row);
        // Answering No keeps both the catalogue row and the database.
        boxes.expect(question, QMessageBox::No);
        w.deleteAccountSet();
        // No is the default button, so pressing Enter on the question deletes nothing.
        QCOMPARE(boxes.shown.last().defaultButton, QMessageBox::No);
        QVERIFY(w.listedCodes().contains(code));
        QVERIFY(prog.databaseExists(code));

        if (engine == QLatin1String("postgresql")) {
            // Open on another workstation: refused at once, with the number of sessions, and
            // nothing dropped.
            Connection other(sd::schema::accountConnectionString(prog.serverItems, code));
            other.open();
            // The row is looked up again, because the list may have been rebuilt.
            w.setCurrentAccount(int(w.listedCodes().indexOf(code)));
            boxes.expect(question, QMessageBox::Yes);
            boxes.expect(QStringLiteral("帐套“%1”正在使用中（1个连接），不能删除！\r请先在其他工作站退出这个帐套。").arg(code));
            QElapsedTimer t;
            t.start();
            w.deleteAccountSet();
            // The refusal comes within four seconds instead of waiting for the other session to
            // end.
            QVERIFY(t.elapsed() < 4000);
            QCOMPARE(boxes.shown.last().icon, QMessageBox::Warning);
            QVERIFY(prog.databaseExists(code));
            QVERIFY(w.listedCodes().contains(code));
        }

        // With no other session open, Yes drops the database and removes its row.
        w.setCurrentAccount(int(w.listedCodes().indexOf(code)));
        boxes.expect(question, QMessageBox::Yes);
        boxes.expect(QStringLiteral("成功删除\"") + code + QStringLiteral("\"帐套！"));
        w.deleteAccountSet();
        QVERIFY(!w.listedCodes().contains(code));
        QVERIFY(!prog.databaseExists(code));

        // A catalogue row whose database is gone can still be removed.
        const QString stale = uniqueCode("Gone");
        // Recorded so the destructor removes the catalogue row if the deletion below does not.
        prog.created << stale;
        // A catalogue row is added with no database behind it.
        sd::schema::AccountSetStore(prog.serverItems).addToCatalogue(stale, QStringLiteral("旧公司"));
        w.serverConfirm();
        w.setCurrentAccount(int(w.listedCodes().indexOf(stale)));
        boxes.expect(QStringLiteral("帐套删除后不能用了!,现在把\"") + stale + QStringLiteral("\"帐套删除吗？"), QMessageBox::Yes);
        boxes.expect(QStringLiteral("成功删除\"") + stale + QStringLiteral("\"帐套！"));
        w.deleteAccountSet();
        QVERIFY(!w.listedCodes().contains(stale));
        QVERIFY(boxes.allShown());
    }

    void otherProductsAreNeitherListedNorDeleted()
    {
        ProgramFolder prog("sqlite");
        {
            Connection master;
            // The master catalogue, where the login window's listing reads.
            openServer(master, prog.accountString("master"));
            // A row with a different SoftFlag; the shipped catalogue query leaves it out.
            master.execute("INSERT INTO Veltro (dbname, fullname, SoftFlag) VALUES ('other1', '别的产品', 'QLT5000')");
        }
        sdtest::ScriptedMessageBoxes boxes;
        Security sec;
        LoginWindow w(&sec);
        w.start();
        w.serverConfirm();
        // The list is empty, so selection is disabled and deletion only says that no set can be
        // deleted.
        QCOMPARE(w.listedCodes(), QStringList());
        QVERIFY(!child<QPushButton>(&w, "BtnSelect")->isEnabled());
        boxes.expect(QStringLiteral("没有可删除的帐套！"));
        w.deleteAccountSet();
    }

    // A workstation's own login lists and opens the account sets once it is in the group;
    // before that the login window says which right is missing instead of an empty list.
    void workstationLoginNeedsTheGroup()
    {
        if (sdtest::pgServerItems().isEmpty())
            QSKIP("logins and rights belong to the database server");
        ProgramFolder prog(QStringLiteral("postgresql"));
        const QString code = uniqueCode("Grp");
        prog.create(code);
        // A login role named after the unique code, so parallel runs do not clash.
        const QString clerk = code.toLower() + QStringLiteral("_clerk");
        Connection admin(sd::schema::accountConnectionString(prog.serverItems, "postgres"));
        admin.open();
        admin.execute(QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(clerk));
        // The guard drops the role when the test returns, even early. It is declared after admin,
        // so it runs while admin is still open.
        auto dropClerk = qScopeGuard([&] { admin.execute(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(clerk)); });
        // The workstation logs in as the new role with an empty password.
        LinkSettings(prog.dir.path()).save(true, prog.server, clerk, {});

        sdtest::ScriptedMessageBoxes boxes;
        Security sec;
        {
            LoginWindow w(&sec);
            w.start();
            // The one box shown is checked below by its text.
            boxes.expectEnding(QString());
            w.serverConfirm();
            QVERIFY(boxes.allShown());
            const QString text = boxes.shown.last().text;
            // The message names the missing right on table veltro and the GRANT statement to run.
            QVERIFY2(text.contains(QStringLiteral("读写表“veltro”的权限")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("GRANT \"StockDeskUsers\" TO")), qPrintable(text));
            QCOMPARE(w.currentPage(), QStringLiteral("TabSheet3"));
        }
        // Once the role is in the group, a new window lists the set and opens it.
        admin.execute(QStringLiteral("GRANT \"StockDeskUsers\" TO \"%1\"").arg(clerk));
        LoginWindow w(&sec);
        w.start();
        w.serverConfirm();
        QCOMPARE(w.currentPage(), QStringLiteral("TabSheet1"));
        w.setCurrentAccount(int(w.listedCodes().indexOf(code)));
        w.selectAccount();
        QCOMPARE(w.currentPage(), QStringLiteral("TabSheet2"));
        QVERIFY(boxes.allShown());
    }

    void importOrderAndStop_data() { sdtest::addEngineRows(); }
    void importOrderAndStop()
    {
        QFETCH(QString, engine);
        // The test fails if this warning is printed during the import.
        QTest::failOnWarning(QRegularExpression("Unable to free statement"));
        ProgramFolder prog(engine);
        const sd::schema::AccountSetStore store(prog.serverItems);
        // second receives a clean import; target gets a duplicate goods key to stop its import.
        const QString source = uniqueCode("Src"), target = uniqueCode("Dst"), second = uniqueCode("Dst");
        prog.create(source);
        prog.create(target);
        prog.create(second);
        {
            Connection c(prog.accountString(source));
            c.open();
            c.execute("INSERT INTO AREA (LCODE, NAME, Prevno) VALUES ('0001', '华东', '0000')");
            c.execute("INSERT INTO GOODSTYPE (LCODE, NAME, Prevno) VALUES ('0001', '五金', '0000')");
            c.execute("INSERT INTO GOODS (GoodsID, CODE, NAME, LCODE) VALUES ('00000001', '00000001', '螺丝', '0001')");
            c.execute("INSERT INTO UNIT (UNITID, CODE, UNITNAME) VALUES ('01', '01', '个')");
            c.execute("INSERT INTO STORE (STOREID, CODE, STORENAME) VALUES ('00000001', '00000001', '一号仓')");
            // The source's function-code counter is set to 99; the check below shows it is not
            // copied.
            c.execute("UPDATE KEYVALUETABLE SET KEYVALUE = 99 WHERE TABLENAME = 'FUNCTIONM'");
            c.execute("INSERT INTO KEYVALUETABLE (TABLENAME, KEYVALUE, KEYVALUE00) VALUES ('GOODS', 1, 0)");
            c.execute("INSERT INTO KEYVALUETABLE (TABLENAME, KEYVALUE, KEYVALUE00) VALUES ('RukuTYPE', 0, 3)");
            // The source's bills: their numbers, keys and journal counter stay with it.
            c.execute("INSERT INTO KEYVALUETABLE (TABLENAME, KEYVALUE, KEYVALUE00) VALUES ('BILLNO:STOREQTRKM:QR-2024-01-', 3, 0)");
            c.execute("INSERT INTO KEYVALUETABLE (TABLENAME, KEYVALUE, KEYVALUE00) VALUES ('STOREQTRKM', 3, 0)");
            c.execute("INSERT INTO KEYVALUETABLE (TABLENAME, KEYVALUE, KEYVALUE00) VALUES ('DETAILBILLFLOW', 12, 0)");
        }
        // A clean import copies every table and the master-data key counters.
        QCOMPARE(store.importBaseData(source, second), sd::schema::AccountSetStore::importTables());
        {
            Connection c(prog.accountString(second));
            c.open();
            QCOMPARE(c.scalar("select NAME from GOODS where GoodsID = '00000001'").toString(), QStringLiteral("螺丝"));
            QCOMPARE(c.scalar("select KEYVALUE from KEYVALUETABLE where TABLENAME = 'GOODS'").toInt(), 1);
            QCOMPARE(c.scalar("select KEYVALUE00 from KEYVALUETABLE where TABLENAME = 'RukuTYPE'").toInt(), 3);
            // The function-code counter stays the new set's own (after its greatest code), not the source's.
            QCOMPARE(c.scalar("select KEYVALUE from KEYVALUETABLE where TABLENAME = 'FUNCTIONM'").toInt(),
                     c.scalar("select MAX(CAST(Function_Id AS INTEGER)) from FunctionM").toInt());
            // No bill-number counter or journal counter came across from the source.
            QCOMPARE(c.scalar("select count(*) from KEYVALUETABLE where TABLENAME like 'BILLNO:%' "
                              "or TABLENAME in ('STOREQTRKM', 'DETAILBILLFLOW')").toInt(), 0);
            // The new set's first inbound bill of the month is number 0001.
            sd::db::StoredProc no(&c);
            no.setProcedureName("GET_BILL_NO");
            no.setParam("@Table", "STOREQTRKM");
            no.setParam("@sysdate", "2024-01-15");
            no.setParam("@INOUTFlag", "QR");
            no.execProc();
            QCOMPARE(no.outputs().value("@bill_no_selfd").toString(), QStringLiteral("QR-2024-01-0001"));
        }
        // A duplicate key in goods stops the import after goodstype.
        {
            Connection c(prog.accountString(target));
            c.open();
            c.execute("INSERT INTO GOODS (GoodsID, CODE, NAME, LCODE) VALUES ('00000001', 'X', '已有', '0001')");
        }
        try {
            store.importBaseData(source, target);
            QFAIL("the import went on past the duplicate");
        } catch (const ImportError &e) {
            // ImportError names the table that stopped the import, in lower case.
            QCOMPARE(e.table, QStringLiteral("goods"));
        }
        Connection c(prog.accountString(target));
        c.open();
        // area and goodstype were copied before goods and stay copied. goods keeps its own row,
        // and unit and store, which come later, stay empty.
        QCOMPARE(c.scalar("select count(*) from AREA").toInt(), 1);
        QCOMPARE(c.scalar("select count(*) from GOODSTYPE").toInt(), 1);
        QCOMPARE(c.scalar("select NAME from GOODS").toString(), QStringLiteral("已有"));
        QCOMPARE(c.scalar("select count(*) from UNIT").toInt(), 0);
        QCOMPARE(c.scalar("select count(*) from STORE").toInt(), 0);
    }

    void importThroughTheWindow()
    {
        ProgramFolder prog("sqlite");
        const QString source = uniqueCode("Src");
        prog.create(source);
        {
            Connection c(prog.accountString(source));
            c.open();
            c.execute("INSERT INTO STORE (STOREID, CODE, STORENAME) VALUES ('00000001', '00000001', '一号仓')");
        }
        sdtest::ScriptedMessageBoxes boxes;
        Security sec;
        LoginWindow w(&sec);
        w.start();
        w.serverConfirm();
        w.newAccountSet();
        child<QLineEdit>(&w, "EditCode")->setText("Target");
        child<QLineEdit>(&w, "EditName")->setText("新公司");
        w.newSetNext();
        boxes.expect(QStringLiteral("创建\"Target\"帐套成功！"));
        w.optionsNext();
        // The import page lists the possible source sets in DBGrid2.
        w.importNext();
        QCOMPARE(w.currentPage(), QStringLiteral("TabSheet6"));
        auto *grid = child<QTableWidget>(&w, "DBGrid2");
        int row = -1;
        QStringList offered;
        // Column 0 holds the codes; the source's row is found by its code.
        for (int r = 0; r < grid->rowCount(); ++r) {
            offered << grid->item(r, 0)->text();
            if (grid->item(r, 0)->text() == source)
                row = r;
        }
        // The set just made is not offered as its own source; the others are.
        QVERIFY2(!offered.contains("Target"), qPrintable(offered.join(',')));
        QVERIFY(row >= 0);
        // Selecting the row and importing copies the source's data and returns to the list.
        w.setCurrentImportSource(row);
        boxes.expect(QStringLiteral("引入基础资料成功！"));
        w.importSelect();
        QCOMPARE(w.currentPage(), QStringLiteral("TabSheet1"));
        Connection c(prog.accountString("Target"));
        c.open();
        QCOMPARE(c.scalar("select STORENAME from STORE").toString(), QStringLiteral("一号仓"));
        QVERIFY(boxes.allShown());
    }

    void demoSet_data() { sdtest::addEngineRows(); }
    void demoSet()
    {
        QFETCH(QString, engine);
        ProgramFolder prog(engine);
        // The demonstration set built beside the program.
        for (const char *dir : {"Nimbrel3000", "Nimbrel3000/DATA"})
            QDir(prog.dir.path()).mkpath(dir);
        QVERIFY(QFile::copy(demoFile(QCoreApplication::applicationDirPath()), demoFile(prog.dir.path())));
        // The demonstration code is fixed, so a database left by an earlier run on the same server
        // is dropped first.
        prog.created << "QLT6400HVDEMO";
        if (engine == "postgresql") {
            Connection admin(sd::schema::accountConnectionString(prog.serverItems, "postgres"));
            admin.open();
            admin.execute("DROP DATABASE IF EXISTS \"QLT6400HVDEMO\" WITH (FORCE)");
        }
        sdtest::ScriptedMessageBoxes boxes;
        Security sec;
        LoginWindow w(&sec);
        w.start();
        w.serverConfirm();
        w.newAccountSet();
        // With the demonstration box checked, the next step creates and attaches the set directly
        // and returns to the list, with no options page.
        child<QCheckBox>(&w, "CheckBox1")->setChecked(true);
        boxes.expect(QStringLiteral("创建演示帐套成功！"));
        w.newSetNext();
        QCOMPARE(w.currentPage(), QStringLiteral("TabSheet1"));
        QVERIFY(w.listedCodes().contains("QLT6400HVDEMO"));
        w.setCurrentAccount(int(w.listedCodes().indexOf("QLT6400HVDEMO")));
        w.selectAccount();
        child<QComboBox>(&w, "edtUserId")->setEditText("0001");
        w.loginConfirm();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(sec.FullName, QStringLiteral("QLT6400HV演示帐套"));
        {
            Connection c(prog.accountString("QLT6400HVDEMO"));
            c.open();
            // The demonstration set comes with fixed contents: 200 goods, 3 stores, 30 shelves,
            // three costing types and a posted bill of each kind.
            QCOMPARE(c.scalar("select count(*) from GOODS").toInt(), 200);
            QCOMPARE(c.scalar("select count(*) from STORE").toInt(), 3);
            QCOMPARE(c.scalar("select count(*) from HUOJIA").toInt(), 30);
            QCOMPARE(c.scalar("select count(distinct INF_COSTINGTYPEID) from GOODS").toInt(), 3);
            QCOMPARE(c.scalar("select STATUS from ACCINFO").toInt(), 1);
            for (const sd::schema::BillKind &k : sd::schema::billKinds())
                QVERIFY2(c.scalar(QStringLiteral("select count(*) from %1 where FLAGPOST = 1").arg(k.headerTable())).toInt() > 0, k.header);
        }

        // Attaching it a second time is refused, and nothing is listed twice.
        w.reject();
        LoginWindow again(&sec);
        again.start();
        // A second attach of the same code throws.
        QVERIFY_THROWS_EXCEPTION(std::exception, attachDemoSet(prog.serverItems, prog.dir.path(), "QLT6400HVDEMO", "x"));
        again.serverConfirm();
        // The demonstration code appears once in the list.
        QCOMPARE(again.listedCodes().count("QLT6400HVDEMO"), 1);
        QVERIFY(boxes.allShown());
    }

    void helpPages()
    {
        // The help pages ship beside the program, named after the old help files; a missing
        // page is said, not silently ignored.
        struct Opener : sdtest::ScriptedFileDialogs {
            QStringList opened;
            bool openUrl(const QUrl &url) override { opened << url.toLocalFile(); return true; }
        } files;
        Security sec;
        LoginWindow w(&sec);
        // The two help buttons of the login window and the dialog's help button open the pages
        // named in the comparison below.
        child<QPushButton>(&w, "BtnServerHelp")->click();
        child<QPushButton>(&w, "BtnLoginHelp")->click();
        TFrmServerName dlg;
        child<QPushButton>(&dlg, "Button1")->click();
        const QString bin = QCoreApplication::applicationDirPath();
        QCOMPARE(files.opened, QStringList({QDir(bin).filePath("help/QLT6400HV.html"), QDir(bin).filePath("help/QLT6400HV.html"),
                                            QDir(bin).filePath("help/DIZOVORIHELP.html")}));
        sdtest::ScriptedMessageBoxes boxes;
        // The path in the message uses native separators; openHelp returns false when the page is
        // missing.
        boxes.expect("找不到帮助文件：" + QDir::toNativeSeparators(sd::services::helpPath("MISSING.chm")));
        QVERIFY(!sd::services::openHelp("MISSING.chm"));
        QVERIFY(boxes.allShown());
    }

    void demoCheckBox()
    {
        ProgramFolder prog("sqlite");
        Security sec;
        LoginWindow w(&sec);
        // The checkbox works on the creation page's boxes even before the server page is
        // confirmed.
        w.start();
        auto *code = child<QLineEdit>(&w, "EditCode");
        auto *name = child<QLineEdit>(&w, "EditName");
        // Checking it fills in the demonstration code and name and locks both boxes.
        child<QCheckBox>(&w, "CheckBox1")->setChecked(true);
        QCOMPARE(code->text(), QStringLiteral("QLT6400HVDEMO"));
        QCOMPARE(name->text(), QStringLiteral("QLT6400HV演示帐套"));
        QVERIFY(!code->isEnabled() && !name->isEnabled());
        // Unchecking clears and unlocks them.
        child<QCheckBox>(&w, "CheckBox1")->setChecked(false);
        QVERIFY(code->text().isEmpty() && name->text().isEmpty());
        QVERIFY(code->isEnabled() && name->isEnabled());

        // The creation page starts fresh each time it is opened, also after a demo set.
        child<QCheckBox>(&w, "CheckBox1")->setChecked(true);
        // Opening the creation page unchecks the box and empties both boxes.
        w.newAccountSet();
        QVERIFY(!child<QCheckBox>(&w, "CheckBox1")->isChecked());
        QVERIFY(code->text().isEmpty() && name->text().isEmpty());
        QVERIFY(code->isEnabled() && name->isEnabled());
        code->setText("Typed");
        // Text typed before is cleared as well.
        w.newAccountSet();
        QVERIFY(code->text().isEmpty());
    }
};

// Creates the application object and runs each private slot. The .moc include below is needed
// because Q_OBJECT is used in a .cpp file.
QTEST_MAIN(TstConnect)
#include "tst_connect.moc"
