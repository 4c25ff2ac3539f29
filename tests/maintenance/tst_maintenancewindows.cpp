// The maintenance commands of the main menu and the upgrade window, with scripted dialogs.
#include "maintenance/MaintenanceWindows.h"
#include "schema/AccountFixture.h"
#include "schema/AccountSetStore.h"
#include "schema/Maintenance.h"
#include "schema/procedures/Procedures.h"
#include "support/ScriptedDialogs.h"
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace sdtest;
using sd::maintenance::TFormUpgradeDB;

namespace {

// Builds a text dump of every object in requiredObjects(), each table name followed by its rows,
// with a row's cells joined by '|' and rows by newlines. Two equal dumps mean those objects hold
// the same data.
QString snapshot(sd::db::Connection &c)
{
    QString out;
    for (const QString &t : sd::schema::AccountSetStore::requiredObjects()) {
        QSqlQuery q = c.exec(QStringLiteral("SELECT * FROM ") + t);
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        // Sorting removes any dependence on the order the engine returns rows in, so the same data
        // always gives the same dump after a restore or on another engine.
        rows.sort();
        out += t + rows.join(QLatin1Char('\n'));
    }
    return out;
}

// Makes one store, shelf and goods item, then a QR bill with two lines that must tally and a QC
// bill with one line left untallied. The rebuild test later expects its report to count 3 detail
// rows, the same as the 2 + 1 lines made here.
void someBills(Account &a)
{
    a.addStore(QStringLiteral("01"));
    a.addShelf(QStringLiteral("H1"));
    a.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝钉"));
    const QString in = a.makeBill(QStringLiteral("QR"), {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 10, 2),
                                                        line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 5, 2)});
    QVERIFY(a.tally(QStringLiteral("QR"), in).ok);
    a.makeBill(QStringLiteral("QC"), {line(QStringLiteral("G1"), QStringLiteral("01"), QStringLiteral("H1"), 3)});
}

// Bundles a session bound to the account's connection (user 0001, period 202401) with scripted
// message boxes and file dialogs. These answer each dialog a command opens, in the order the test
// queued them with expect() or answers.
struct Run {
    explicit Run(Account &a)
    {
        session.connection = &a.db();
        session.userId = QStringLiteral("0001");
        session.setCurrentPeriod(QStringLiteral("202401"));
    }
    sd::forms::Session session;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs files;
};

} // namespace

class TestMaintenanceWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { sdtest::addEngineRows(); }
    void initTestCase() { sd::schema::registerProcedures(); }
    void backupAndRestoreFromTheMenu();
    void rebuildFromTheMenu();
    void upgradeWindow();
};

void TestMaintenanceWindows::backupAndRestoreFromTheMenu()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    someBills(a);
    // The temporary folder and the backup written into it are removed when the test returns.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("menu.vt"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("older");
    }
    QWidget main;
    main.show();
    // Taken before G2 is added and STOREQTCKD is emptied, so the restore must bring back exactly
    // this state.
    const QString before = snapshot(a.db());
    {
        Run r(a);
        // An existing file: No writes nothing.
        r.boxes.expect(QStringLiteral("在备份数据库之前请关闭所有的子窗！是否继续？"));
        r.files.answers << file;
        r.boxes.expect(file + QStringLiteral("已经存在\n确认要替换吗？"), QMessageBox::No);
        sd::maintenance::backupCommand(&r.session, &main);
        QVERIFY(r.files.proposed.value(0).startsWith(a.code()) && r.files.proposed.value(0).endsWith(QStringLiteral(".vt")));
        // Still 5 bytes, the length of "older": answering No wrote nothing.
        QCOMPARE(QFileInfo(file).size(), 5);
        // Yes replaces it.
        r.boxes.expect(QStringLiteral("在备份数据库之前请关闭所有的子窗！是否继续？"));
        r.files.answers << file;
        r.boxes.expect(file + QStringLiteral("已经存在\n确认要替换吗？"), QMessageBox::Yes);
        r.boxes.expect(QStringLiteral("备份完成。"));
        sd::maintenance::backupCommand(&r.session, &main);
        QVERIFY(r.boxes.allShown());
        QCOMPARE(r.boxes.shown.last().caption, QStringLiteral("提示"));
    }
    // These changes come after the backup, so a correct restore must undo both the added goods and
    // the emptied table.
    a.addGoods(QStringLiteral("G2"), QStringLiteral("螺母"));
    a.db().execute(QStringLiteral("DELETE FROM STOREQTCKD"));
    {
        Run r(a);
        // Cancelling the file dialog changes nothing.
        r.boxes.expect(QStringLiteral("在恢复数据库之前请关闭所有的子窗！是否继续？"));
        // An empty answer stands for a cancelled file dialog; the main window must stay open and
        // nothing is restored.
        r.files.answers << QString();
        sd::maintenance::restoreCommand(&r.session, &main);
        QVERIFY(main.isVisible());
        r.boxes.expect(QStringLiteral("在恢复数据库之前请关闭所有的子窗！是否继续？"));
        r.files.answers << file;
        r.boxes.expect(QStringLiteral("恢复完成。并退出！"));
        sd::maintenance::restoreCommand(&r.session, &main);
        QVERIFY(r.boxes.allShown());
        // A finished restore closes the main window, which happens after the message, so the check
        // polls.
        QTRY_VERIFY(!main.isVisible());
    }
    // Reopening makes the snapshot read the restored data through a fresh connection rather than
    // the state held before the restore.
    a.db().close();
    a.db().open();
    QCOMPARE(snapshot(a.db()), before);
}

void TestMaintenanceWindows::rebuildFromTheMenu()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    someBills(a);
    const QString before = snapshot(a.db());
    Run r(a);
    const QString ask = QStringLiteral("系统数据重建将删除所有单据和库存记录，帐套回到未启用状态，基础资料保留。\n确认要重建吗？");
    // Answering No must leave every required object exactly as the snapshot recorded it.
    r.boxes.expect(ask, QMessageBox::No);
    sd::maintenance::rebuildCommand(&r.session, nullptr);
    QCOMPARE(snapshot(a.db()), before);
    r.boxes.expect(ask, QMessageBox::Yes);
    r.boxes.expect(QStringLiteral("系统数据重建完毕\n另删除了3行没有单据头的单据明细"));
    sd::maintenance::rebuildCommand(&r.session, nullptr);
    QVERIFY(r.boxes.allShown());
    // After a rebuild the account set is back to status 0 and the session period is reset to
    // 199912, while base data stays: GOODS still holds the one G1 row.
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT STATUS FROM ACCINFO")).toInt(), 0);
    QCOMPARE(r.session.currentPeriod(), QStringLiteral("199912"));
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT COUNT(*) FROM GOODS")).toInt(), 1);
}

void TestMaintenanceWindows::upgradeWindow()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    // With VERSION cleared, the window reports data version 1.8; upgrading must raise it to the
    // program's 2.5.
    a.db().execute(QStringLiteral("UPDATE ACCINFO SET VERSION = NULL"));
    Run r(a);
    auto *w = new TFormUpgradeDB(&r.session);
    w->show();
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("LabelDataVersion"))->text(), QStringLiteral("数据库帐套版本Ver: 1.8"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("LabelProgramVersion"))->text(), QStringLiteral("软件版本Ver:       2.5"));
    // Only when the variable names a folder does the window get placed in a 1280x800 frame for a
    // picture; it is then detached again so the rest of the test is unchanged.
    if (!qEnvironmentVariableIsEmpty("STOCKDESK_SCREENSHOTS")) {
        QWidget frame;
        frame.resize(1280, 800);
        w->setParent(&frame);
        w->move(410, 280);
        w->show();
        frame.show();
        frame.grab().save(qEnvironmentVariable("STOCKDESK_SCREENSHOTS") + QStringLiteral("/FormUpgradeDB.png"));
        w->setParent(nullptr);
        w->show();
    }
    // The window deletes itself after a successful upgrade; the guarded pointer turns null then,
    // which the later poll waits for.
    QPointer<TFormUpgradeDB> alive(w);
    r.boxes.expect(QStringLiteral("帐套升级完毕"));
    // Space on a focused push button clicks it, running the upgrade.
    QTest::keyClick(w->findChild<QPushButton *>(QStringLiteral("BitBtnUpgrade")), Qt::Key_Space);
    QVERIFY(r.boxes.allShown());
    QCOMPARE(r.boxes.shown.last().caption, QStringLiteral("Look"));
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT VERSION FROM ACCINFO")).toString(), QStringLiteral("2.5"));

    // Up to date: refused, nothing run, the window stays.
    auto *again = new TFormUpgradeDB(&r.session);
    // A second window on the now upgraded data; calling upgrade() directly must refuse with a
    // message and leave the window open.
    again->show();
    r.boxes.expect(QStringLiteral("此帐套是最新的，不能升级"));
    again->upgrade();
    QVERIFY(again->isVisible());
    delete again;
}

QTEST_MAIN(TestMaintenanceWindows)
#include "tst_maintenancewindows.moc"
