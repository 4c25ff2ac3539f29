// Operators, rights assignment and function codes.
#include "support/AccountSetFixture.h"
#include "db/DataSet.h"
#include "db/StoredProc.h"
#include "security/admin/SecurityAdmin.h"
#include "services/Global.h"
#include "support/ScriptedDialogs.h"
#include "widgets/DBEdit.h"
#include "widgets/DBTreeList.h"
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace sd::securityadmin;
using namespace sd::forms;
using sd::forms::Session;

// Each test gets its own account set from init. m_ctx is the session passed to the windows, logged
// in as 0001 on that set's connection.
class TstSecurityAdmin : public QObject {
    Q_OBJECT
    std::unique_ptr<sdtest::AccountFixture> m_acc;
    sd::forms::Session m_ctx;

    sd::db::Connection *db() { return m_acc->db(); }
    // Counts an operator's granted rows of one control type. Compared with rows(), it shows
    // whether all or none of them are granted.
    int granted(const QString &user, const QString &kind)
    {
        return db()->scalar("select count(*) from Security where UserId = :U and CONTROL_TYPE = :K and CanAccess = 1",
                            {{"U", user}, {"K", kind}}).toInt();
    }
    // Counts all of an operator's rows of one type, granted or not.
    int rows(const QString &user, const QString &kind)
    {
        return db()->scalar("select count(*) from Security where UserId = :U and CONTROL_TYPE = :K", {{"U", user}, {"K", kind}})
            .toInt();
    }
    // Adds an operator directly to Users, then runs INSERTTOSecurity for that code to create its
    // rights rows, without going through TFormUSERS.
    void addOperator(const QString &code)
    {
        db()->execute("insert into Users (UserID, User_Name) values (:U, :N)", {{"U", code}, {"N", "操作员" + code}});
        sd::db::StoredProc p(db());
        p.setProcedureName("INSERTTOSecurity");
        p.setParam("@USERID", code);
        p.execProc();
    }

private slots:
    // Global data: every test runs once for each engine row, which is read with QFETCH_GLOBAL.
    void initTestCase_data() { sdtest::addEngineRows(); }
    // A fresh account set for each test keeps operators and rights from carrying over between
    // tests.
    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        m_acc = std::make_unique<sdtest::AccountFixture>(engine);
        m_ctx.connection = db();
        m_ctx.userId = "0001";
        // A few edit and print functions of a bill window besides the main-menu rows.
        int n = 9000;
        // The loop body is a single expression, the execute call and ++n joined by a comma, so n
        // advances after each insert. Padded to eight digits, the ids run from 00009000 to
        // 00009003, with kinds E, E, P and D.
        for (const char *kind : {"E", "E", "P", "D"})
            db()->execute("insert into FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, "
                          "Control_Owner, Control_Name, Control_Type) values (:I, '00000001', 'QLT6400', :D, "
                          "'FormQTRKBILL', :C, :K)",
                          {{"I", QString("%1").arg(n, 8, 10, QLatin1Char('0'))}, {"D", QString("功能%1").arg(n)}, {"C", QString("Btn%1").arg(n)},
                           {"K", kind}}),
                ++n;
    }
    // Releases the account set after each test.
    void cleanup() { m_acc.reset(); }

    // TFormUSERS: the window setup, a new operator's code and rights rows, and the rules for
    // deleting.
    void operators()
    {
        sdtest::ScriptedMessageBoxes boxes;
        TFormUSERS w(&m_ctx);
        w.show();
        QCOMPARE(w.windowTitle(), QString("用户资料"));
        // The code edit stays disabled because codes are assigned, not typed.
        QVERIFY(w.button("ToolButtonEXPORT")->isHidden());
        QVERIFY(!w.codeEdit()->isEnabled());
        w.newRecord();
        // The next code after 0001 is 0002.
        QCOMPARE(w.dataSet()->text("UserId"), QString("0002"));
        QVERIFY(!w.codeEdit()->isEnabled());
        w.dataSet()->setValue("User_name", "张三");
        w.saveRecord();
        QCOMPARE(w.dataSet()->state(), sd::db::DataSetState::Browse);
        const int functions = db()->scalar("select count(*) from FunctionM").toInt();
        // Saving a new operator creates one Security row for each FunctionM row.
        QCOMPARE(db()->scalar("select count(*) from Security where UserId = '0002'").toInt(), functions);
        // A new operator has no password, so PSWord stays NULL.
        QVERIFY(db()->scalar("select PSWord from Users where UserID = '0002'").isNull());

        // The administrator cannot be deleted; another operator can.
        QVERIFY(w.dataSet()->locate("USERID", "0001"));
        // Deleting 0001 shows a warning and deletes nothing.
        boxes.expect("0001超级用户不能删除");
        w.deleteRecord();
        QCOMPARE(boxes.shown.last().icon, QMessageBox::Warning);
        QVERIFY(w.dataSet()->locate("USERID", "0002"));
        // Any other operator is deleted only after Yes to the confirmation, leaving one Users row.
        boxes.expect("如果删除, 记录不能恢复,  是否继续?", QMessageBox::Yes);
        w.deleteRecord();
        QCOMPARE(db()->scalar("select count(*) from Users").toInt(), 1);
        QVERIFY(boxes.allShown());
    }

    // A deleted operator's rights go with him: the next operator given his code starts with
    // every right granted, not with his denials.
    void deletedOperatorsRightsGoWithHim()
    {
        sdtest::ScriptedMessageBoxes boxes;
        TFormUSERS w(&m_ctx);
        w.show();
        w.newRecord();
        QCOMPARE(w.dataSet()->text("UserId"), QString("0002"));
        w.dataSet()->setValue("User_name", "张三");
        w.saveRecord();
        // Every right of 0002 is denied before the delete.
        db()->execute("update Security set CanAccess = 0 where UserId = '0002'");
        QVERIFY(w.dataSet()->locate("USERID", "0002"));
        boxes.expect("如果删除, 记录不能恢复,  是否继续?", QMessageBox::Yes);
        w.deleteRecord();
        // The delete leaves no transaction open on the shared connection.
        QVERIFY(!db()->inTransaction());
        QCOMPARE(db()->scalar("select count(*) from Security where UserId = '0002'").toInt(), 0);
        // The new operator takes the freed code 0002 again.
        w.newRecord();
        QCOMPARE(w.dataSet()->text("UserId"), QString("0002"));
        w.dataSet()->setValue("User_name", "李四");
        w.saveRecord();
        QCOMPARE(db()->scalar("select count(*) from Security where UserId = '0002' and CanAccess = 1").toInt(),
                 db()->scalar("select count(*) from FunctionM").toInt());
        // The administrator's rights stay.
        QVERIFY(db()->scalar("select count(*) from Security where UserId = '0001'").toInt() > 0);
        QVERIFY(boxes.allShown());
    }

    // TFormUSERSSecurity edits rights per operator. The checks read the database right after each
    // click, so each action must write to Security at once.
    void rightsStatements()
    {
        addOperator("0002");
        addOperator("0003");
        addOperator("00'4"); // a code with a quote changes nothing in the statements
        sdtest::ScriptedMessageBoxes boxes;
        TFormUSERSSecurity w(&m_ctx);
        w.show();
        // The rights window offers no new, edit or save action, because writes happen per action.
        QVERIFY(w.button("ToolButtonNEW")->isHidden());
        QVERIFY(!w.button("ToolButtonEDIT")->isEnabled());
        QVERIFY(!w.button("ToolButtonSAVE")->isEnabled());
        QVERIFY(w.dataSet()->locate("USERID", "0002"));
        // The USERID parameter of the rights dataset follows the operator selected in the users
        // dataset.
        QCOMPARE(w.rights()->param("USERID").toString(), QString("0002"));
        QVERIFY(w.rights()->locate("Function_Id", "00009000"));
        QCOMPARE(w.rights()->text("Function_NAME"), QString("功能9000"));

        // Clear all revokes the main-menu, edit and print rows of the selected operator only.
        w.clearAllButton()->click();
        QCOMPARE(granted("0002", "H") + granted("0002", "E") + granted("0002", "P"), 0);
        QCOMPARE(granted("0003", "E"), rows("0003", "E")); // another operator untouched

        // Ticking "编辑" grants the edit rows and the main-menu rows, nothing else.
        QVERIFY(rows("0002", "E") > 0);
        w.kindBox("E")->click();
        QCOMPARE(granted("0002", "E"), rows("0002", "E"));
        QCOMPARE(granted("0002", "H"), rows("0002", "H"));
        QCOMPARE(granted("0002", "P"), 0);
        // Clearing it leaves the main-menu rows granted.
        w.kindBox("E")->click();
        QCOMPARE(granted("0002", "E"), 0);
        QCOMPARE(granted("0002", "H"), rows("0002", "H"));

        // Select all grants every print row and delete row.
        w.selectAllButton()->click();
        QCOMPARE(granted("0002", "P") + granted("0002", "D"), rows("0002", "P") + rows("0002", "D"));

        // Ticking a single row writes it at once.
        QVERIFY(w.rights()->locate("Function_Id", "00009000"));
        w.toggleCurrentRight();
        // The toggle writes 0 at once, with no save step.
        QCOMPARE(db()->scalar("select CanAccess from Security where UserId = '0002' and Function_Id = '00009000'").toInt(), 0);

        // A click in the "是否授权" column ticks that row.
        const QModelIndex cell = w.rightsTree()->model()->index(0, 2);
        const QString fid = w.rightsTree()->model()->index(0, 0).data().toString();
        const int before = db()->scalar("select CanAccess from Security where UserId = '0002' and Function_Id = :F",
                                        {{"F", fid}}).toInt();
        const QPoint at = w.rightsTree()->visualRect(cell).center();
        QTest::mousePress(w.rightsTree()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(w.rightsTree()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(db()->scalar("select CanAccess from Security where UserId = '0002' and Function_Id = :F", {{"F", fid}})
                     .toInt(),
                 1 - before);

        // The quoted code: the statements bind it.
        QVERIFY(w.dataSet()->locate("USERID", "00'4"));
        w.clearAllButton()->click();
        // Clearing the quoted code revokes only its rows and leaves those of 0003 as they were, so
        // the code is bound as a value.
        QCOMPARE(granted("00'4", "H"), 0);
        QCOMPARE(granted("0003", "H"), rows("0003", "H"));
        QVERIFY(boxes.allShown());
    }

    // TFORMFunction00 edits FunctionM through a navigator.
    void functionCodes()
    {
        sdtest::ScriptedMessageBoxes boxes;
        TFORMFunction00 w(&m_ctx);
        w.show();
        QVERIFY(w.functions()->isOpen());
        // Insert fills in an eight-character Function_Id that is not yet in FunctionM, along with
        // the default program name.
        w.navigatorButton("NavInsert")->click();
        const QString id = w.functions()->text("Function_Id");
        QCOMPARE(id.size(), 8);
        QVERIFY(db()->scalar("select count(*) from FunctionM where Function_Id = :I", {{"I", id}}).toInt() == 0);
        QCOMPARE(w.functions()->text("Program_Name"), QString("QLT2005PRO"));
        w.functions()->setValue("Function_Desc", "新功能");
        // Post writes the new row with its description.
        w.navigatorButton("NavPost")->click();
        QCOMPARE(db()->scalar("select Function_Desc from FunctionM where Function_Id = :I", {{"I", id}}).toString(),
                 QString("新功能"));
        QVERIFY(boxes.allShown());
    }
};

QTEST_MAIN(TstSecurityAdmin)
#include "tst_securityadmin.moc"
