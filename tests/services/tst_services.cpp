// Shared services: message boxes, message texts, the error log, TAccessDB and TDBOperation.
#include "services/DBOperation.h"
#include "services/Global.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDb.h"
#include <QtTest>
#include <QTemporaryDir>
#include <memory>

using namespace sd::services;
using sd::db::Connection;
using sd::db::DataSet;

// Qt Test suite that drives the shared services against a fresh SQLite database for each test
// function. init creates table T with two lines under BILLID 'B1' and table M holding that one
// header; cleanup drops them again. initTestCase points the Global pointer at the member TGlobal
// for the whole run. Tests that show boxes queue the expected texts and replies in
// ScriptedMessageBoxes, then inspect what was shown. Inside each test the order of calls matters,
// because each TAccessDB or TDBOperation call relies on the dataset state left by the one before
// it.
class TstServices : public QObject {
    Q_OBJECT
    std::unique_ptr<sdtest::TempDatabase> m_db;
    std::unique_ptr<Connection> m_conn;
    TGlobal m_global;

private slots:
    // The services reach shared state through Global, so it must point at a live object before any
    // test runs; the member lives as long as the test object.
    void initTestCase() { Global = &m_global; }
    // Reset so nothing reaches the member once the test object is destroyed.
    void cleanupTestCase() { Global = nullptr; }

    void init()
    {
        // A new database per test function means rows deleted in one test are back for the next.
        m_db = std::make_unique<sdtest::TempDatabase>("sqlite");
        m_conn = std::make_unique<Connection>(m_db->connectionString());
        m_conn->open();
        m_conn->executeBatch("CREATE TABLE T (ID VARCHAR(8) PRIMARY KEY, BILLID VARCHAR(8), NAME VARCHAR(20));"
                             "INSERT INTO T VALUES ('1', 'B1', 'a'); INSERT INTO T VALUES ('2', 'B1', 'b');"
                             "CREATE TABLE M (BILLID VARCHAR(8) PRIMARY KEY); INSERT INTO M VALUES ('B1');");
    }
    void cleanup()
    {
        // The connection is released before the database it points at is removed.
        m_conn.reset();
        m_db.reset();
    }

    void dialogBoxes()
    {
        sdtest::ScriptedMessageBoxes boxes;
        // Each expect pairs a message text with the button the scripted box returns, used in the
        // order the calls below show them.
        boxes.expect("警告", QMessageBox::Ok);
        boxes.expect("要删除吗？", QMessageBox::Yes);
        boxes.expect("保存？", QMessageBox::Cancel);
        boxes.expect("出错", QMessageBox::Ok);
        Dialog().ShowWarning("警告");
        QVERIFY(Dialog().AskYesNo("要删除吗？", "删除"));
        // A Cancel reply comes back from AskYesNoCancel as 2.
        QCOMPARE(Dialog().AskYesNoCancel("保存？"), 2);
        Dialog().ShowError("出错");
        // A warning shown without a caption uses the same caption that AppInfo("AppName") returns.
        QCOMPARE(boxes.shown[0].caption, QString("【恒川库衡星6400货位版】"));
        QCOMPARE(boxes.shown[0].icon, QMessageBox::Warning);
        QCOMPARE(boxes.shown[1].caption, QString("删除"));
        // Both question boxes default to No, so pressing Enter does not confirm.
        QCOMPARE(boxes.shown[1].defaultButton, QMessageBox::No);
        QCOMPARE(boxes.shown[1].icon, QMessageBox::Information);
        QCOMPARE(boxes.shown[2].defaultButton, QMessageBox::No);
        QCOMPARE(boxes.shown[3].icon, QMessageBox::Critical);
    }

    void messageTexts()
    {
        QCOMPARE(MessageText(2), QString("打开表出错！"));
        QCOMPARE(MessageText(1), QString("连接服务器的数据库失败。\r请检查网络连接或数据库连接配置！\r系统终止！"));
        // Numbers outside the table, above or below it, give the unknown-number text.
        QCOMPARE(MessageText(10), QString("未知的信息号！"));
        QCOMPARE(MessageText(-1), QString("未知的信息号！"));
        QCOMPARE(AppInfo("AppName"), QString("【恒川库衡星6400货位版】"));
        // An unknown key gives an empty string.
        QCOMPARE(AppInfo("Other"), QString());
    }

    void errorLogFormat()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("errorlog.txt");
        // The login name is set before writing so it appears in each entry, and cleared afterwards
        // so later tests see no user.
        SetLoginUserName("张三");
        WriteErrorLogTo(path, "打开货品出错!");
        WriteErrorLogTo(path, "第二条");
        SetLoginUserName(QString());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Lines inside an entry are joined with a bare CR, so each entry stays one item when the
        // text is split on CR LF.
        const QStringList items = text.split("\r\n");
        // header item, entry, empty item, entry, empty item, and the final CR LF
        QCOMPARE(items.size(), 6);
        QVERIFY(items[0].startsWith("系统异常记录\r\r开始于"));
        QVERIFY(items[0].endsWith("\r==================="));
        QVERIFY(items[1].contains(" 系统：【恒川库衡星6400货位版】 登录用户：张三\r错误信息:打开货品出错!"));
        QCOMPARE(items[2], QString());
        QVERIFY(items[3].endsWith("\r错误信息:第二条"));
        QCOMPARE(items[4], QString());
        QCOMPARE(items[5], QString());
        // The header is written only when the file is first created, not once per entry.
        QCOMPARE(text.count("系统异常记录"), 1);
        // A log that cannot be written is skipped silently.
        WriteErrorLogTo(dir.filePath("no/such/folder/errorlog.txt"), "x");

        // The program's own log goes to the user's writable data folder, never beside the
        // program or in the current folder.
        QTemporaryDir home;
        // Pointing XDG_DATA_HOME at a temporary folder lets the test find the log under that
        // folder's application-name subfolder.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        WriteErrorLog("第三条");
        qunsetenv("XDG_DATA_HOME");
        QVERIFY(ErrorLogPath() != QDir::current().filePath("errorlog.txt"));
        QVERIFY(QFile::exists(home.filePath(QCoreApplication::applicationName() + "/errorlog.txt")));
    }

    void accessDbRules()
    {
        sdtest::ScriptedMessageBoxes boxes;
        TAccessDB db;
        DataSet ds(m_conn.get());
        ds.setSql("select * from T order by ID");
        QVERIFY(!db.Append(&ds)); // closed: false, nothing shown
        QVERIFY(!db.Edit(&ds));
        QVERIFY(db.Open(&ds));
        // Opening a dataset that is already open still succeeds.
        QVERIFY(db.Open(&ds));     // already open
        QVERIFY(db.Post(&ds));     // browse state: true, nothing sent
        QVERIFY(db.Cancel(&ds));
        QVERIFY(db.Edit(&ds));
        QVERIFY(!db.Append(&ds));  // already editing
        QVERIFY(db.Cancel(&ds));

        // After Rollback no transaction is open, so the following Commit fails; a null connection
        // is refused outright.
        QVERIFY(db.BeginTrans(m_conn.get()));
        QVERIFY(!db.BeginTrans(m_conn.get())); // refused inside a transaction
        QVERIFY(db.Rollback(m_conn.get()));
        QVERIFY(!db.Commit(m_conn.get()));
        QVERIFY(!db.BeginTrans(nullptr));

        // A failing post is shown with its message, a blank and the class name, and returns false.
        QVERIFY(db.Append(&ds));
        // ID '1' already exists, so posting this row breaks the primary key.
        ds.setValue("ID", "1");
        boxes.expectEnding(" EDuplicateKeyError");
        QVERIFY(!db.Post(&ds));
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.shown[0].text.endsWith(" EDuplicateKeyError"));
        QCOMPARE(boxes.shown[0].icon, QMessageBox::Critical);
        QVERIFY(!db.LastErrorMessage.isEmpty());
        QVERIFY(db.LastErrorCode != 0);
        boxes.shown.clear();
        QVERIFY(db.Cancel(&ds));
        // Any successful call resets LastErrorCode to 0 and empties LastErrorMessage.
        QVERIFY(db.First(&ds));
        QCOMPARE(db.LastErrorCode, 0);
        QVERIFY(db.LastErrorMessage.isEmpty());

        // Delete: a row with a count deletes; an empty dataset deletes nothing.
        QVERIFY(db.Delete(&ds));
        // The first Delete removes ID '1', leaving one row; the second removes ID '2'; the third
        // finds the dataset empty and returns false.
        QCOMPARE(m_conn->scalar("select count(*) from T").toInt(), 1);
        QVERIFY(db.Delete(&ds));
        QVERIFY(!db.Delete(&ds));
        // Checks that every scripted box was actually shown.
        QVERIFY(boxes.allShown());
    }

    void dbOperationAndMasterDetailDelete()
    {
        TDBOperation op;
        QCOMPARE(op.objectName(), QString("DBOperation1"));
        QCOMPARE(op.LoopCount, 3);
        QCOMPARE(op.SerialLens, 4);
        auto *m = new DataSet(m_conn.get());
        auto *d = new DataSet(m_conn.get());
        m->setSql("select * from M");
        d->setSql("select * from T where BILLID = :BILLID order by ID");
        // d takes its BILLID parameter from m, so opening m loads the two 'B1' lines into d.
        d->setMaster(m, "BILLID");
        op.mDataSet = m;
        op.dDataSet = d;
        op.AConnection = m_conn.get();
        // AppendRecord refuses while m is still closed.
        QVERIFY(!op.AppendRecord(m));
        QVERIFY(op.OpenDataSet(m));
        QCOMPARE(d->recordCount(), 2);
        QVERIFY(op.DeleteMasterDetail());
        QCOMPARE(m_conn->scalar("select count(*) from T").toInt(), 0);
        QCOMPARE(m_conn->scalar("select count(*) from M").toInt(), 0);
        delete d;
        // The dataset pointers track the objects they point at and read as null once those objects
        // are deleted.
        QVERIFY(op.dDataSet.isNull()); // cleared, not dangling
        delete m;
        QVERIFY(op.mDataSet.isNull());
    }

    void saveMasterDetailRetriesThenAsks()
    {
        sdtest::ScriptedMessageBoxes boxes;
        DataSet m(m_conn.get()), d(m_conn.get());
        // In cached mode, post keeps changes inside the dataset until SaveMasterDetail sends them.
        m.setUpdateMode(sd::db::UpdateMode::Cached);
        d.setUpdateMode(sd::db::UpdateMode::Cached);
        m.setSql("select * from M where BILLID = :BILLID");
        // No header has BILLID 'none', so m opens empty and holds only the appended 'B2'.
        m.setParam("BILLID", "none");
        d.setSql("select * from T where BILLID = :BILLID");
        d.setMaster(&m, "BILLID");
        m.open();
        m.append();
        m.setValue("BILLID", "B2");
        m.post();
        d.append();
        d.setValue("ID", "1"); // taken: every send fails on the duplicate key
        d.post();
        TDBOperation op;
        op.mDataSet = &m;
        op.dDataSet = &d;
        op.AConnection = m_conn.get();
        // Three silent repetitions, then the error and the question; Retry asks again.
        boxes.expectEnding(" EDuplicateKeyError");
        boxes.expect("此单据号已被其他用户站用，是否继续存盘", QMessageBox::Retry);
        boxes.expectEnding(" EDuplicateKeyError");
        boxes.expect("此单据号已被其他用户站用，是否继续存盘", QMessageBox::Cancel);
        QVERIFY(!op.SaveMasterDetail());
        // Four boxes means two rounds, one before the Retry reply and one before the Cancel reply.
        QCOMPARE(boxes.shown.size(), 4);
        QCOMPARE(boxes.shown[1].caption, QString("多用户操作"));
        // Only 'B1' remains, and no transaction stays open after the failure.
        QCOMPARE(m_conn->scalar("select count(*) from M").toInt(), 1); // the header was rolled back too
        QVERIFY(!m_conn->inTransaction());
        // Mend the line and save again: header and line land together.
        d.edit();
        d.setValue("ID", "9");
        d.post();
        // The cached header from the failed save is still pending, so this save sends header 'B2'
        // together with line '9'.
        QVERIFY(op.SaveMasterDetail());
        QCOMPARE(m_conn->scalar("select count(*) from M").toInt(), 2);
        // The line took its BILLID from the master link rather than from a value set on it.
        QCOMPARE(m_conn->scalar("select BILLID from T where ID = '9'").toString(), QString("B2"));
    }
};

QTEST_MAIN(TstServices)
#include "tst_services.moc"
