// The security component: scrambling, login verification, rights applied to windows, the
// password window.
#include "db/DataSet.h"
#include "schema/AccountSet.h"
#include "schema/procedures/Procedures.h"
#include "security/FrmPassword.h"
#include "security/VeltroSecurity.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDb.h"
#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include "support/AccountSetFixture.h"
#include <QtTest>
#include <memory>

using namespace sd::security;
using sd::db::Connection;
using sd::db::DataSet;

namespace {

using AccountSet = sdtest::AccountFixture;

// The Users rows the verification reads, held in memory.
void loadUsers(DataSet &users, const QList<QVariantList> &rows)
{
    // Each row must give its values in this column order: user code, user name, stored password.
    users.loadRows({QStringLiteral("UserID"), QStringLiteral("User_Name"), QStringLiteral("PSWord")}, rows);
}

} // namespace

// Qt Test runs each private slot as a test function; a slot ending in _data fills the rows that
// QFETCH reads in the slot of the same name without that suffix.
class TstSecurity : public QObject {
    Q_OBJECT

private slots:
    // The byte functions are checked against fixed expected bytes, and the text functions by
    // length and by round trip.
    void scramblingAgainstHandComputedBytes()
    {
        // StartKey 2743 = 0x0AB7: every byte is XORed with 0x0A.
        QCOMPARE(ScramblePassword("ab"), QByteArray::fromHex("6b68"));
        // Chained: k = ((k + out) * 6185 + 4027) mod 65536 after each byte: 0x0AB7, 0x082D, 0x97EA.
        QCOMPARE(ScramblePasswordChained("abc"), QByteArray::fromHex("6b6af4"));
        // GBK bytes, length kept: 密 is C3 DC.
        QCOMPARE(ScramblePassword(QByteArray::fromHex("c3dc")), QByteArray::fromHex("c9d6"));
        // The length counts encoded bytes, not characters: two Chinese characters take two bytes
        // each, giving 4, and one more ASCII digit gives 5.
        QCOMPARE(ScrambleText(QStringLiteral("密码")).size(), 4);
        QCOMPARE(ScrambleTextChained(QStringLiteral("密码1")).size(), 5);
        // Text that mixes Chinese and ASCII comes back unchanged through scrambling and
        // unscrambling.
        QCOMPARE(UnscrambleText(ScrambleText(QStringLiteral("密码ab"))), QStringLiteral("密码ab"));
        // Empty input gives empty output.
        QCOMPARE(ScramblePassword(QByteArray()), QByteArray());
    }

    // TPassWordOption keeps a plain copy and a scrambled copy of one password. Each setter writes
    // one copy and, only when UseEncrypt is on, derives the other.
    void passwordOptionCopies()
    {
        TPassWordOption p;
        // UseEncrypt is still off on this fresh object, so setting the plain copy leaves the
        // scrambled copy empty.
        p.setDecryptPassWord(QStringLiteral("ab"));
        QCOMPARE(p.EncryptPassWord(), QString()); // without UseEncrypt only the written copy
        p.UseEncrypt = true;
        // The same text is set again after UseEncrypt is turned on, so this time the scrambled
        // copy is derived.
        p.setDecryptPassWord(QStringLiteral("ab"));
        QCOMPARE(p.EncryptPassWord(), QStringLiteral("kh"));
        // In the reverse direction, setting the scrambled copy gives the plain text back.
        p.setEncryptPassWord(QStringLiteral("kh"));
        QCOMPARE(p.DecryptPassWord(), QStringLiteral("ab"));
        // A password made only of blanks is kept as it is in both copies and is not scrambled.
        p.setDecryptPassWord(QStringLiteral("  "));
        QCOMPARE(p.DecryptPassWord(), QStringLiteral("  "));
        QCOMPARE(p.EncryptPassWord(), QStringLiteral("  "));
    }

    // Refusals for bad input leave the attempt counter unchanged.
    void inputChecksUseNoAttempt()
    {
        sdtest::ScriptedMessageBoxes boxes;
        TVeltroADOSecurity sec;
        DataSet users;
        loadUsers(users, {{"0001", "管理员", ""}});
        int attempts = 3;
        boxes.expect(QStringLiteral("请输入用户代码信息！"));
        // A code made only of blanks counts as missing, so the code is trimmed before it is
        // checked.
        QCOMPARE(sec.VerifyLogin(users, QStringLiteral("   "), {}, QDate(2024, 1, 1), attempts), LoginResult::Refused);
        boxes.expect(QStringLiteral("请重新输入日期！"));
        // 2002-06-30 falls before the earliest accepted date, and the last call shows that date to
        // be 2002-07-01.
        QCOMPARE(sec.VerifyLogin(users, QStringLiteral("0001"), {}, QDate(2002, 6, 30), attempts), LoginResult::Refused);
        // Both refusals returned Refused, and the counter is still 3.
        QCOMPARE(attempts, 3);
        // shown records the boxes in the order they were displayed; index 0 is the missing-code
        // warning.
        QCOMPARE(boxes.shown.at(0).icon, QMessageBox::Warning);
        // 2002-07-01 itself passes the date check.
        QCOMPARE(sec.VerifyLogin(users, QStringLiteral("0001"), {}, QDate(2002, 7, 1), attempts), LoginResult::Accepted);
        QVERIFY(boxes.allShown());
    }

    // Wrong codes and a wrong password use the same counter. Two unknown codes leave 1 attempt,
    // and a wrong password on that last attempt ends the program instead of asking again.
    void attemptsSharedByCodesAndPasswords()
    {
        sdtest::ScriptedMessageBoxes boxes;
        TVeltroADOSecurity sec;
        // With UseEncrypt on, the stored PSWord is compared with the scrambled form of the typed
        // text, which is why the row stores ScrambleText("secret").
        sec.PassWordOption.UseEncrypt = true;
        DataSet users;
        loadUsers(users, {{"0001", "管理员", ScrambleText("secret")}});
        int attempts = 3;
        // The number in the message comes from attempts: 3 becomes 2 after the first wrong code,
        // then 1 after the second.
        boxes.expect(QStringLiteral("操作员名错,请重新输入!您还有2次机会。"));
        QCOMPARE(sec.VerifyLogin(users, "0009", "secret", QDate(2024, 5, 9), attempts), LoginResult::Retry);
        boxes.expect(QStringLiteral("操作员名错,请重新输入!您还有1次机会。"));
        QCOMPARE(sec.VerifyLogin(users, "0008", "secret", QDate(2024, 5, 9), attempts), LoginResult::Retry);
        boxes.expect(QStringLiteral("非法用户！系统将终止运行！"));
        // The third failure returns Terminated and shows a critical box, and no user is left
        // logged in.
        QCOMPARE(sec.VerifyLogin(users, "0001", "wrong", QDate(2024, 5, 9), attempts), LoginResult::Terminated);
        QCOMPARE(boxes.shown.last().icon, QMessageBox::Critical);
        QVERIFY(sec.UserID.isEmpty());
        QVERIFY(boxes.allShown());
    }

    // Each row pairs a stored PSWord form with the text the operator types. Both scrambling
    // schemes, an empty string and a NULL must all be accepted.
    void acceptedPasswords_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("simple scrambling") << QVariant(ScrambleText("秘密pw")) << "秘密pw";
        QTest::newRow("chained scrambling") << QVariant(ScrambleTextChained("secret")) << "secret";
        QTest::newRow("empty") << QVariant(QString()) << "";
        QTest::newRow("NULL") << QVariant() << "";
    }
    // For every stored form, an accepted login fills the session fields and keeps the typed plain
    // password.
    void acceptedPasswords()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        sdtest::ScriptedMessageBoxes boxes;
        TVeltroADOSecurity sec;
        sec.PassWordOption.UseEncrypt = true;
        DataSet users;
        loadUsers(users, {{"0002", "张三", stored}});
        int attempts = 3;
        // The blanks around " 0002 " are trimmed before the code is matched.
        QCOMPARE(sec.VerifyLogin(users, " 0002 ", typed, QDate(2024, 5, 9), attempts), LoginResult::Accepted);
        QCOMPARE(sec.UserID, QStringLiteral("0002"));
        QCOMPARE(sec.UserName, QStringLiteral("张三"));
        QCOMPARE(sec.SYSDATE, QDate(2024, 5, 9));
        QCOMPARE(sec.PassWordOption.DecryptPassWord(), typed);
        // An accepted login also uses one attempt: 3 becomes 2.
        QCOMPARE(attempts, 2);
    }

    // addEngineRows supplies one row for each configured database engine; the slot reads it as
    // "engine".
    void applySecurity_data() { sdtest::addEngineRows(); }
    void applySecurity()
    {
        QFETCH(QString, engine);
        // A fresh account set on that engine receives the rights rows written below.
        AccountSet acct(engine);
        {
            // The block ends this connection, with its writes done, before the form is built.
            Connection c(acct.connectionString());
            c.open();
            // Control_Owner holds a window's object name and Control_Name the object name of a
            // child. The checks below expect ApplySecurity to match both against the widgets.
            const QString fm = QStringLiteral(
                "INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, "
                "Control_Name, Control_Desc, Control_Type) VALUES (:ID, '', :P, 'x', :OWNER, :NAME, 'x', 'E')");
            const QString sc = QStringLiteral(
                "INSERT INTO Security (UserId, Function_Id, CanAccess, Parent_Function_Id, CONTROL_TYPE) "
                "VALUES (:U, :ID, :A, '', 'E')");
            // There are six rights rows for operator 0002. T1 to T3 deny three controls of FormT
            // and T4 grants one. T5 denies a control of another window, and T6 denies a control
            // under another program name.
            struct F { const char *id, *prog, *owner, *name; int access; };
            const F rows[] = {{"T1", "QLT6400", "FormT", "ToolButtonNEW", 0},
                              {"T2", "QLT6400", "FormT", "actDelete", 0},
                              {"T3", "QLT6400", "FormT", "NSub", 0},
                              {"T4", "QLT6400", "FormT", "ToolButtonSAVE", 1},
                              {"T5", "QLT6400", "FormOther", "ToolButtonPRINT", 0},
                              {"T6", "OTHER", "FormT", "ToolButtonEXIT", 0}};
            for (const F &f : rows) {
                c.execute(fm, {{"ID", f.id}, {"P", f.prog}, {"OWNER", f.owner}, {"NAME", f.name}});
                c.execute(sc, {{"U", "0002"}, {"ID", f.id}, {"A", f.access}});
            }
        }
        QMainWindow form;
        form.setObjectName("FormT");
        auto *sub = form.menuBar()->addMenu("子菜单");
        sub->setObjectName("NSub");
        auto *del = new QAction("删除", &form);
        del->setObjectName("actDelete");
        form.addAction(del);
        auto *central = new QWidget(&form);
        form.setCentralWidget(central);
        QMap<QString, QPushButton *> buttons;
        for (const char *n : {"ToolButtonNEW", "ToolButtonSAVE", "ToolButtonPRINT", "ToolButtonEXIT"}) {
            buttons[n] = new QPushButton(n, central);
            buttons[n]->setObjectName(n);
        }

        TVeltroADOSecurity sec;
        Connection dm(acct.connectionString());
        sec.DatabaseConnection = &dm;
        // The rows say QLT6400 while ProgName is QLT6400HV. The checks below still expect those
        // rows to apply, and expect the OTHER row not to.
        sec.ProgName = "QLT6400HV";
        sec.LinkStr = acct.connectionString();
        sec.UserID = "0001"; // no denied rows: nothing changes
        sec.ApplySecurity(&form);
        for (QPushButton *b : buttons)
            QVERIFY(!b->isHidden());

        // Operator 0002 has denials, and ApplySecurity runs again on the same form.
        sec.UserID = "0002";
        sec.ApplySecurity(&form);
        QVERIFY(buttons["ToolButtonNEW"]->isHidden());
        QVERIFY(!buttons["ToolButtonSAVE"]->isHidden());  // CanAccess 1
        QVERIFY(!buttons["ToolButtonPRINT"]->isHidden()); // another form's control
        QVERIFY(!buttons["ToolButtonEXIT"]->isHidden());  // another product's row
        // A denied QAction is hidden as well, not only widgets.
        QVERIFY(!del->isVisible());
        // A denied menu is found by its object name and hidden through its menu action.
        QVERIFY(!sub->menuAction()->isVisible());
        // By default a denied control is hidden but stays enabled.
        QVERIFY(buttons["ToolButtonNEW"]->isEnabled());

        // The controls of a window the form holds belong to that window's own rights.
        QMainWindow outer;
        outer.setObjectName("FormT");
        auto *mdi = new QMdiArea(&outer);
        outer.setCentralWidget(mdi);
        auto *inner = new QWidget;
        inner->setObjectName("FormInner");
        auto *innerButton = new QPushButton(inner);
        innerButton->setObjectName("ToolButtonNEW");
        mdi->addSubWindow(inner);
        sec.ApplySecurity(&outer);
        QVERIFY(!innerButton->isHidden());

        // Disabling instead of hiding.
        QMainWindow form2;
        form2.setObjectName("FormT");
        auto *b2 = new QPushButton(&form2);
        b2->setObjectName("ToolButtonNEW");
        // SecurityOptions stays set on sec for later calls. With ControlEnabled, the denied button
        // is disabled and stays shown.
        sec.SecurityOptions = ControlEnabled;
        sec.ApplySecurity(&form2);
        QVERIFY(!b2->isHidden());
        QVERIFY(!b2->isEnabled());
    }

    // Error paths of ApplySecurity.
    void applySecurityErrors()
    {
        TVeltroADOSecurity sec;
        Connection dm;
        QWidget form;
        form.setObjectName("FormT");
        // No connection is set yet either, so this call must not reach the database.
        sec.ApplySecurity(&form); // not logged in: does nothing
        sec.DatabaseConnection = &dm;
        sec.ProgName = "QLT6400HV";
        sec.UserID = "0002";
        QTemporaryDir dir;
        // The data source is a new, empty temporary directory, so the catalog named here cannot be
        // opened.
        sec.LinkStr = "Provider=SQLite;Data Source=" + dir.path() + ";Initial Catalog=missing";
        try {
            sec.ApplySecurity(&form);
            // Reaching this line means no exception was thrown.
            QFAIL("no error raised");
        } catch (const std::runtime_error &e) {
            // The error carries a fixed message, not the database's own text.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("There are some error, pls contact Veltro！"));
        }
    }

    // Changes the password through TFrmPassword and checks the preconditions, the length and
    // confirmation checks, the old-password check and the value that is stored.
    void changePassword()
    {
        AccountSet acct("sqlite");
        Connection dm(acct.connectionString());
        dm.open();
        sdtest::ScriptedMessageBoxes boxes;
        TVeltroADOSecurity sec;
        sec.PassWordOption.UseEncrypt = true;

        {
            // Without DatabaseConnection, LinkStr and UserID, prepare shows a warning and refuses.
            // The inner block then destroys that window.
            boxes.expect(QStringLiteral("请先给控件设置正确的属性"));
            TFrmPassword w(&sec);
            QVERIFY(!w.prepare());
        }
        sec.DatabaseConnection = &dm;
        sec.LinkStr = acct.connectionString();
        sec.UserID = "0001";
        // The plain password held in memory starts empty, so the first changes pass with an empty
        // old password.
        sec.PassWordOption.setDecryptPassWord(QString());

        // Each call builds a new window and returns -1 if prepare refuses. Otherwise it fills the
        // three edits by object name, confirms, and returns the dialog result.
        auto run = [&](const QString &oldPw, const QString &newPw, const QString &confirm) {
            TFrmPassword w(&sec);
            if (!w.prepare())
                return -1;
            w.findChild<QLineEdit *>("edtOldPassWord")->setText(oldPw);
            w.findChild<QLineEdit *>("edtNewPassWord")->setText(newPw);
            w.findChild<QLineEdit *>("edtConfirmPassWord")->setText(confirm);
            w.confirm();
            return w.result();
        };
        auto stored = [&] { return dm.scalar("select PSWord from Users where UserID = '0001'").toString(); };

        // Twenty characters is the longest password accepted; twenty-one is refused with the
        // length warning.
        const QString twenty(20, QLatin1Char('x')), twentyOne(21, QLatin1Char('x'));
        boxes.expect(QStringLiteral("你笨不笨？设这么长密码，记得住吗？（密码设置不能多于20个字符，请重新设置。）"));
        run({}, twentyOne, twentyOne);
        boxes.expect(QStringLiteral("新密码与确认密码不一样.请重新输入."));
        // A new password that differs from the confirmation text is refused.
        run({}, "abc", "abd");
        boxes.expect(QStringLiteral("密码更改成功."));
        QCOMPARE(run({}, twenty, twenty), int(QDialog::Accepted));
        // With UseEncrypt on, PSWord holds the scrambled text.
        QCOMPARE(stored(), ScrambleText(twenty));
        QCOMPARE(sec.DatabaseConnection, &dm); // never left pointing at the window's connection

        // The old password must now be the twenty x's, which shows that the window updated sec's
        // plain password after the change; "wrong" is refused.
        boxes.expect(QStringLiteral("旧密码输错了.请重新输入."));
        run("wrong", "new", "new");
        // A password of blanks stores an empty PSWord; the operator then logs in without one.
        boxes.expect(QStringLiteral("密码更改成功."));
        QCOMPARE(run(twenty, "   ", "   "), int(QDialog::Accepted));
        QCOMPARE(stored(), QString());
        DataSet users(&dm);
        users.setSql("Select * from Users ");
        users.open();
        int attempts = 3;
        // An empty typed password is accepted against the empty stored PSWord.
        QCOMPARE(sec.VerifyLogin(users, "0001", "", QDate(2024, 1, 2), attempts), LoginResult::Accepted);
        QVERIFY(boxes.allShown());
    }

    // InputPassword shows a modal dialog with an edit named Edit and the buttons OKButton and
    // CancelButton. It returns true and the typed text on OK.
    void inputPasswordDialog()
    {
        // The real dialog: typed text comes back on OK, the value stays on Cancel.
        QString value = "old";
        // A zero-delay single shot runs once the dialog's modal loop is processing events, so the
        // lambda finds the dialog as the active modal widget.
        QTimer::singleShot(0, [] {
            auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("请输入SQL Server用户Sa的密码"));
            auto *edit = dlg->findChild<QLineEdit *>("Edit");
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            // The edit masks what is typed and accepts up to 255 characters.
            QCOMPARE(edit->maxLength(), 255);
            edit->setText("pw");
            dlg->findChild<QPushButton *>("OKButton")->click();
        });
        QVERIFY(InputPassword("请输入SQL Server用户Sa的密码", "Sa 密码  ", value));
        QCOMPARE(value, QStringLiteral("pw"));
        QTimer::singleShot(0, [] {
            auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            dlg->findChild<QLineEdit *>("Edit")->setText("typed");
            dlg->findChild<QPushButton *>("CancelButton")->click();
        });
        // Cancel returns false and leaves value at "pw", even though other text was typed.
        QVERIFY(!InputPassword("c", "p", value));
        QCOMPARE(value, QStringLiteral("pw"));
    }
};

QTEST_MAIN(TstSecurity)
#include "tst_security.moc"
