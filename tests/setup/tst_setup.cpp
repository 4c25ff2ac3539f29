/*
 * Drives the setup launcher window through its buttons, with a recording process launcher and
 * recording message boxes in place of the real ones, so each test checks which program would
 * start, from which folder, with which window state and arguments, or which message would show.
 * init builds a fresh launcher folder and another folder under a temporary root, writes a contact
 * file and points the contact lookup at it, makes the launcher folder current and opens a new
 * window; cleanup deletes the window and restores the saved current folder. Tests then place
 * installer files, may change the current folder, click a button found by object name and read
 * what the recorders captured. The last test runs the real system launcher on a shell script.
 */
#include "setup/AboutBox.h"
#include "setup/Contact.h"
#include "setup/SetupServices.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace sd::setup;

namespace {

// Records each start request in starts, in call order, and returns whatever succeed holds, so a
// test makes every start fail by clearing succeed before the click.
struct RecordingLauncher : ProcessLauncher {
    struct Start {
        QString program;
        QString folder;
        ShowWindow show;
        QStringList arguments;
    };
    QList<Start> starts;
    bool succeed = true;

    bool startDetached(const QString &program, const QString &folder, ShowWindow show,
                       const QStringList &arguments) override
    {
        starts.append({program, folder, show, arguments});
        return succeed;
    }
};

// Keeps each message box request instead of showing one, so tests compare icon, caption and text
// without a modal dialog blocking the run; the parent widget is ignored.
struct RecordingMessages : MessageBoxes {
    struct Box {
        Icon icon;
        QString caption;
        QString text;
    };
    QList<Box> boxes;

    void show(QWidget *, Icon icon, const QString &caption, const QString &text) override
    {
        boxes.append({icon, caption, text});
    }
};

// Creates an empty file at path, making any missing parent folders first; an empty file is enough
// for the lookups these tests exercise. A failed QVERIFY here returns from this helper only,
// though the failure is still recorded for the test.
void touch(const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Expected text of the missing-server notice; %1 takes the contact website and %2 the telephone,
// in the order the test passes them to arg.
const QString MissingServerText =
    QStringLiteral("1、一台电脑单独使用时不需要安装数据库服务器，帐套保存在本机的数据文件夹中；\n"
                   "2、多台电脑共用帐套时，请在一台电脑上安装PostgreSQL 15数据库服务器，"
                   "并建立一个可以创建数据库的登录名，安装程序可以到我们的网站%1的下载中心下载；\n"
                   "3、如需进一步帮助，请拨打技术支持电话：%2。");
const QString SetupTitle = QStringLiteral("恒川库衡星6400货位版 安装");

// Writes a [Contact] section with Website and Telephone keys, truncating any earlier content;
// empty arguments give keys with empty values, as the empty-details test needs.
void writeContact(const QString &path, const QString &website, const QString &telephone)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("[Contact]\nWebsite=%1\nTelephone=%2\n").arg(website, telephone).toUtf8());
}

} // namespace

// The launcher's folder and a second folder to start it from, as the installation medium and
// some other place the user ran it from.
class TestSetup : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Canonical absolute path handed to the window as its own folder; started paths are compared
    // against it as plain strings.
    QString m_launcherFolder;
    QString m_otherFolder;
    // The current folder is process-wide and tests change it, so the value from before init is put
    // back in cleanup.
    QString m_savedCurrent;
    RecordingLauncher m_launcher;
    RecordingMessages m_messages;
    // A QPointer so the exit test can see the window destroy itself; it reads null afterwards, and
    // the delete in cleanup does nothing on null.
    QPointer<TAboutBox> m_box;

    // Searches all children of the window for a button with that object name; null when none
    // matches.
    QPushButton *button(const char *name) const
    {
        return m_box->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // Fails with the button name when it is missing; the click goes through the mouse, so the
    // button's clicked signal runs as it would for a user.
    void click(const char *name)
    {
        QPushButton *b = button(name);
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }

private slots:
    void init()
    {
        QVERIFY(m_root.isValid());
        // The canonical path resolves any symbolic links in the temporary path, so the folders
        // built here match paths the window builds from the current folder.
        const QDir root(QFileInfo(m_root.path()).canonicalFilePath());
        m_launcherFolder = root.absoluteFilePath(QStringLiteral("medium"));
        m_otherFolder = root.absoluteFilePath(QStringLiteral("elsewhere"));
        // The temporary root lives for the whole run and every test shares it, so files placed by
        // the previous test are removed first.
        QDir(m_launcherFolder).removeRecursively();
        QDir(m_otherFolder).removeRecursively();
        QVERIFY(QDir().mkpath(m_launcherFolder));
        QVERIFY(QDir().mkpath(m_otherFolder));
        m_savedCurrent = QDir::currentPath();
        writeContact(root.absoluteFilePath(QStringLiteral("contact.ini")), QStringLiteral("www.hengchuan.cn"),
                     QStringLiteral("010-62345678"));
        // Set before the window is built, as the empty-details test also does, so the window shows
        // the details from this file.
        setContactFile(root.absoluteFilePath(QStringLiteral("contact.ini")));
        // Running from the launcher folder itself is the starting case; tests that need another
        // current folder switch after this.
        QVERIFY(QDir::setCurrent(m_launcherFolder));
        // Recorders are reset in place, which clears starts and boxes and returns succeed to its
        // default of true.
        m_launcher = {};
        m_messages = {};
        m_box = new TAboutBox(m_launcher, m_messages, m_launcherFolder);
        m_box->show();
        // Waits until the window is exposed so the geometry checks and mouse clicks act on a
        // laid-out window.
        QVERIFY(QTest::qWaitForWindowExposed(m_box));
    }

    void cleanup()
    {
        delete m_box;
        QDir::setCurrent(m_savedCurrent);
    }

    void windowHasItsNamesCaptionsAndSize()
    {
        QCOMPARE(m_box->objectName(), QStringLiteral("AboutBox"));
        QCOMPARE(m_box->windowTitle(), SetupTitle);
        QCOMPARE(m_box->size(), QSize(503, 401));
        QVERIFY(m_box->windowFlags().testFlag(Qt::FramelessWindowHint));

        const QList<QPair<const char *, QString>> buttons = {
            {"ButtonColored", QStringLiteral("PostgreSQL数据库服务器安装")},
            {"fcShapeBtn1", QStringLiteral("恒川库衡星6400货位版安装")},
            {"fcShapeBtn3", QStringLiteral("软件安装注意事项")},
            {"fcShapeBtn2", QStringLiteral("退     出")},
        };
        for (const auto &[name, caption] : buttons) {
            QPushButton *b = button(name);
            QVERIFY2(b, name);
            QCOMPARE(b->text(), caption);
            // Every button must lie wholly inside the fixed 503 by 401 window.
            QVERIFY2(m_box->rect().contains(b->geometry()), name);
        }

        // All label texts are joined, so the contact details count as shown whichever label holds
        // them.
        QString labels;
        for (const QLabel *label : m_box->findChildren<QLabel *>())
            labels += label->text();
        QVERIFY(labels.contains(contactWebsite()));
        QVERIFY(labels.contains(contactTelephone()));
    }

    // The window's light-on-dark look must not reach message boxes opened over it.
    void messageBoxesKeepTheirOwnLook()
    {
        // Parented to the window so that anything the window passes down to its children would
        // reach this box.
        QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("文字"),
                        QMessageBox::Ok, m_box);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QLabel *text = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(text);
        const QLabel *website = m_box->findChild<QLabel *>(QStringLiteral("LabelWebsite"));
        QVERIFY(website);
        // The message text colour must differ from the window's website label colour, and the OK
        // button must not be bold.
        QVERIFY(text->palette().color(text->foregroundRole())
                != website->palette().color(website->foregroundRole()));
        QCOMPARE(box.button(QMessageBox::Ok)->font().bold(), false);
    }

    // Rows say whether the server installer sits beside the launcher, and whether the current
    // folder is switched to the other folder, which then holds its own copy.
    void databaseServerInstaller_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("fromOtherFolder");
        QTest::newRow("found") << true << false;
        QTest::newRow("found, started from another folder") << true << true;
        QTest::newRow("missing") << false << false;
        QTest::newRow("missing, the current folder has one") << false << true;
    }

    // Looked for beside the launcher's own file whatever the current folder is.
    void databaseServerInstaller()
    {
        QFETCH(bool, present);
        QFETCH(bool, fromOtherFolder);
        if (present)
            touch(m_launcherFolder + QStringLiteral("/PostgreSQL/SETUP.exe"));
        if (fromOtherFolder) {
            touch(m_otherFolder + QStringLiteral("/PostgreSQL/SETUP.exe"));
            QVERIFY(QDir::setCurrent(m_otherFolder));
        }

        click("ButtonColored");

        if (present) {
            QCOMPARE(m_launcher.starts.size(), 1);
            // Started by full path beside the launcher, with the installer's own folder as the
            // working folder and the window hidden.
            QCOMPARE(m_launcher.starts[0].program, m_launcherFolder + QStringLiteral("/PostgreSQL/SETUP.exe"));
            QCOMPARE(m_launcher.starts[0].folder, m_launcherFolder + QStringLiteral("/PostgreSQL"));
            QCOMPARE(m_launcher.starts[0].show, ShowWindow::Hidden);
            QVERIFY(m_messages.boxes.isEmpty());
        } else {
            // A copy in the current folder does not count: nothing starts and one notice shows,
            // with the contact details filled in.
            QVERIFY(m_launcher.starts.isEmpty());
            QCOMPARE(m_messages.boxes.size(), 1);
            QCOMPARE(m_messages.boxes[0].caption, SetupTitle);
            QCOMPARE(m_messages.boxes[0].text, MissingServerText.arg(contactWebsite(), contactTelephone()));
        }
    }

    // The third row places the installer only beside the launcher while the other folder is
    // current, so it is not found and the warning shows.
    void programInstaller_data()
    {
        QTest::addColumn<QString>("installerIn"); // "launcher", "other" or "" (nowhere)
        QTest::addColumn<bool>("fromOtherFolder");
        QTest::addColumn<bool>("started");
        QTest::newRow("found") << "launcher" << false << true;
        QTest::newRow("found in another current folder") << "other" << true << true;
        QTest::newRow("beside the launcher, started from another folder") << "launcher" << true << false;
        QTest::newRow("missing") << "" << false << false;
    }

    // Looked for relative to the current folder, not the launcher's.
    void programInstaller()
    {
        QFETCH(QString, installerIn);
        QFETCH(bool, fromOtherFolder);
        QFETCH(bool, started);
        if (!installerIn.isEmpty()) {
            const QString folder = installerIn == QLatin1String("launcher") ? m_launcherFolder : m_otherFolder;
            touch(folder + QStringLiteral("/setupexe/QLT6400HV.exe"));
        }
        // The expected path is built from the current folder, so the warning quotes that path with
        // native separators even when nothing exists there.
        const QString current = fromOtherFolder ? m_otherFolder : m_launcherFolder;
        QVERIFY(QDir::setCurrent(current));
        const QString expected = current + QStringLiteral("/setupexe/QLT6400HV.exe");

        click("fcShapeBtn1");

        if (started) {
            QCOMPARE(m_launcher.starts.size(), 1);
            QCOMPARE(m_launcher.starts[0].program, expected);
            QCOMPARE(m_launcher.starts[0].folder, current + QStringLiteral("/setupexe"));
            QCOMPARE(m_launcher.starts[0].show, ShowWindow::Normal);
            QVERIFY(m_messages.boxes.isEmpty());
        } else {
            QVERIFY(m_launcher.starts.isEmpty());
            QCOMPARE(m_messages.boxes.size(), 1);
            QCOMPARE(m_messages.boxes[0].icon, MessageBoxes::Icon::Warning);
            QCOMPARE(m_messages.boxes[0].text,
                     QStringLiteral("找不到软件安装程序：\n%1\n\n请在安装光盘的根目录下运行本程序。")
                         .arg(QDir::toNativeSeparators(expected)));
        }
    }

    // An installation folder that holds the program's Debian package instead of the Windows
    // installer offers the package: it is opened with the desktop's software installer.
    void programPackage_data()
    {
        QTest::addColumn<QStringList>("files");   // relative to the launcher's folder
        QTest::addColumn<bool>("fromOtherFolder");
        QTest::addColumn<QString>("expected");    // the package opened, "" when the installer or nothing runs
        QTest::newRow("beside the launcher")
            << QStringList{"stockdesk_0.1.0_amd64.deb"} << false << "stockdesk_0.1.0_amd64.deb";
        QTest::newRow("in setupexe") << QStringList{"setupexe/stockdesk_0.1.0_amd64.deb"} << false
                                     << "setupexe/stockdesk_0.1.0_amd64.deb";
        QTest::newRow("started from another folder")
            << QStringList{"stockdesk_0.1.0_amd64.deb"} << true << "stockdesk_0.1.0_amd64.deb";
        // Picks 0.10.0 over 0.9.0, which a plain text order would not do, and ignores the package
        // of another name.
        QTest::newRow("the newest version")
            << QStringList{"stockdesk_0.9.0_amd64.deb", "stockdesk_0.10.0_amd64.deb", "other_1.0_amd64.deb"}
            << false << "stockdesk_0.10.0_amd64.deb";
        // With the installer present under setupexe, the installer starts and the package is
        // passed over.
        QTest::newRow("the installer comes first")
            << QStringList{"stockdesk_0.1.0_amd64.deb", "setupexe/QLT6400HV.exe"} << false << "";
        QTest::newRow("another program's package is none") << QStringList{"other_1.0_amd64.deb"} << false << "";
    }

    void programPackage()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, fromOtherFolder);
        QFETCH(QString, expected);
        for (const QString &f : files)
            touch(m_launcherFolder + QLatin1Char('/') + f);
        if (fromOtherFolder)
            QVERIFY(QDir::setCurrent(m_otherFolder));

        click("fcShapeBtn1");

        // An empty expectation means either the installer started with no arguments or nothing
        // started at all.
        if (expected.isEmpty()) {
            const bool installer = files.contains(QStringLiteral("setupexe/QLT6400HV.exe"));
            QCOMPARE(m_launcher.starts.size(), installer ? 1 : 0);
            if (installer)
                QVERIFY(m_launcher.starts[0].arguments.isEmpty());
            return;
        }
        const QString package = m_launcherFolder + QLatin1Char('/') + expected;
        QCOMPARE(m_launcher.starts.size(), 1);
        // The opener is started with the package's full path as its only argument and the
        // package's folder as its working folder.
        QCOMPARE(m_launcher.starts[0].program, TAboutBox::packageOpener());
        QCOMPARE(m_launcher.starts[0].arguments, QStringList{package});
        QCOMPARE(m_launcher.starts[0].folder, QFileInfo(package).absolutePath());
        QVERIFY(m_messages.boxes.isEmpty());
    }

    // Without a software installer on the desktop the operator is told the command to run.
    void programPackageWithoutOpener()
    {
        // The package sits beside the launcher, and every start fails, so the opener cannot run.
        const QString package = m_launcherFolder + QStringLiteral("/stockdesk_0.1.0_amd64.deb");
        touch(package);
        m_launcher.succeed = false;

        click("fcShapeBtn1");

        QCOMPARE(m_messages.boxes.size(), 1);
        QCOMPARE(m_messages.boxes[0].icon, MessageBoxes::Icon::Warning);
        // The warning carries the apt install command with the package's full path so the operator
        // can run it by hand.
        QVERIFY(m_messages.boxes[0].text.contains(QStringLiteral("apt install ") + package));
    }

    void startFailureIsReported_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("installer");
        QTest::newRow("database server") << "ButtonColored" << "PostgreSQL/SETUP.exe";
        QTest::newRow("program") << "fcShapeBtn1" << "setupexe/QLT6400HV.exe";
    }

    void startFailureIsReported()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, installer);
        // The installer is placed beside the launcher folder, which is also current, so both
        // buttons' lookups find it.
        const QString path = m_launcherFolder + QLatin1Char('/') + installer;
        touch(path);
        m_launcher.succeed = false;

        click(buttonName.toLatin1().constData());

        // The start is tried once, and its failure gives a single box naming the path with native
        // separators.
        QCOMPARE(m_launcher.starts.size(), 1);
        QCOMPARE(m_messages.boxes.size(), 1);
        QCOMPARE(m_messages.boxes[0].text,
                 QStringLiteral("无法启动安装程序：\n%1").arg(QDir::toNativeSeparators(path)));
    }

    void notesListFourPoints()
    {
        click("fcShapeBtn3");

        QVERIFY(m_launcher.starts.isEmpty());
        QCOMPARE(m_messages.boxes.size(), 1);
        QCOMPARE(m_messages.boxes[0].icon, MessageBoxes::Icon::Information);
        QCOMPARE(m_messages.boxes[0].caption, SetupTitle);
        QCOMPARE(m_messages.boxes[0].text,
                 QStringLiteral("1、本软件自带嵌入式数据库，一台电脑单独使用时帐套保存在数据文件夹中，不需要另装数据库；\n"
                                "2、多台电脑共用帐套时需要一台PostgreSQL 15数据库服务器和它的登录名，"
                                "只在作服务器的电脑上安装，其他电脑不需要安装；\n"
                                "3、安装完毕重新启动一下计算机；\n"
                                "4、如有问题，请拨打技术支持电话：%1。")
                     .arg(contactTelephone()));
        // The notes must not mention SQL SERVER.
        QVERIFY(!m_messages.boxes[0].text.contains(QStringLiteral("SQL SERVER")));
    }

    // Contact details not filled in are shown nowhere: no label, no sentence, no made-up value.
    void emptyContactDetailsAreLeftOut()
    {
        // The window from init is replaced by one built after the contact file is switched to
        // empty values.
        delete m_box;
        const QString file = QDir(m_root.path()).absoluteFilePath(QStringLiteral("empty.ini"));
        writeContact(file, QString(), QString());
        setContactFile(file);
        m_box = new TAboutBox(m_launcher, m_messages, m_launcherFolder);
        m_box->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_box));
        // The labels still exist but are hidden.
        QVERIFY(!m_box->findChild<QLabel *>(QStringLiteral("LabelWebsite"))->isVisible());
        QVERIFY(!m_box->findChild<QLabel *>(QStringLiteral("LabelTelephone"))->isVisible());
        click("ButtonColored");
        click("fcShapeBtn3");
        // The server notice and the notes still show, one box each, with neither a telephone nor a
        // website sentence and the usual caption.
        QCOMPARE(m_messages.boxes.size(), 2);
        for (const auto &box : m_messages.boxes) {
            QVERIFY(!box.text.contains(QStringLiteral("电话")));
            QVERIFY(!box.text.contains(QStringLiteral("网站")));
            QVERIFY(!box.text.contains(QStringLiteral("example")));
            QCOMPARE(box.caption, SetupTitle);
        }
    }

    void exitButtonClosesAndFreesTheWindow()
    {
        click("fcShapeBtn2");

        // Right after the click the window is gone or hidden; QTRY_VERIFY then keeps processing
        // events until its deletion clears the pointer.
        QVERIFY(m_box.isNull() || !m_box->isVisible());
        QTRY_VERIFY(m_box.isNull());
        QVERIFY(m_launcher.starts.isEmpty());
        QVERIFY(m_messages.boxes.isEmpty());
    }

    // The real launcher starts the program by its full path, in the given folder, and
    // returns without waiting; a program that is not there is reported as not started.
    void systemLauncherStartsDetachedInTheFolder()
    {
#ifdef Q_OS_WIN
        QSKIP("uses a shell script as the installer");
#else
        // A shell script stands as the installer and writes its working folder into started.txt, a
        // relative path, so the file lands wherever the launcher set the working folder.
        const QString folder = m_otherFolder + QStringLiteral("/setupexe");
        const QString program = folder + QStringLiteral("/QLT6400HV.exe");
        QVERIFY(QDir().mkpath(folder));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\npwd > started.txt\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));

        SystemProcessLauncher launcher;
        QVERIFY(launcher.startDetached(program, folder, ShowWindow::Normal));
        QFile marker(folder + QStringLiteral("/started.txt"));
        // The start is detached, so the test polls for the marker; the size check covers the file
        // existing before pwd has written to it.
        QTRY_VERIFY(marker.exists() && marker.size() > 0);
        QVERIFY(marker.open(QIODevice::ReadOnly));
        // The folder is canonical, so it compares equal to what pwd prints.
        QCOMPARE(QString::fromLocal8Bit(marker.readAll()).trimmed(), folder);

        // A program that does not exist gives false.
        QVERIFY(!launcher.startDetached(folder + QStringLiteral("/absent.exe"), folder,
                                        ShowWindow::Hidden));
#endif
    }
};

QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
