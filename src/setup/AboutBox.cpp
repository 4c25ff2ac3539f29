/*
 * Builds the setup launcher's window: a fixed-size frameless picture with contact labels and four
 * styled buttons wired to the install, notes and close actions. Resources are registered before
 * the background is loaded, and paintEvent fills a solid colour when the picture is missing.
 * Installers are started detached through the injected ProcessLauncher. Missing files and failed
 * starts are reported through the injected MessageBoxes, so the window never waits on a started
 * process.
 */
#include "AboutBox.h"
#include "Contact.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVersionNumber>

#include <algorithm>

// Resources of a static library must be registered by hand, outside any namespace.
static void initSetupResources() { Q_INIT_RESOURCE(setup); }

namespace sd::setup {

namespace {

// Resolved against m_launcherFolder.
const QString DatabaseServerInstaller = QStringLiteral("PostgreSQL/SETUP.exe");
// Resolved against the current folder, not the launcher's folder.
const QString ProgramInstaller = QStringLiteral("setupexe/QLT6400HV.exe");

} // namespace

// The sentences name what is really used: the embedded data folder for one computer, a
// PostgreSQL server and its login for several. Contact details that were not filled in are
// left out, never shown as a made-up value.
QString TAboutBox::databaseServerMissingText()
{
    // Item 2 gains the download clause only when a website is set, and the semicolon closes item 2
    // either way. Item 3 is appended only when a telephone number is set.
    QString text = QStringLiteral("1、一台电脑单独使用时不需要安装数据库服务器，帐套保存在本机的数据文件夹中；\n"
                                  "2、多台电脑共用帐套时，请在一台电脑上安装PostgreSQL 15数据库服务器，"
                                  "并建立一个可以创建数据库的登录名");
    if (!contactWebsite().isEmpty())
        text += QStringLiteral("，安装程序可以到我们的网站%1的下载中心下载").arg(contactWebsite());
    text += QStringLiteral("；");
    if (!contactTelephone().isEmpty())
        text += QStringLiteral("\n3、如需进一步帮助，请拨打技术支持电话：%1。").arg(contactTelephone());
    return text;
}

QString TAboutBox::notesText()
{
    QString text = QStringLiteral("1、本软件自带嵌入式数据库，一台电脑单独使用时帐套保存在数据文件夹中，不需要另装数据库；\n"
                                  "2、多台电脑共用帐套时需要一台PostgreSQL 15数据库服务器和它的登录名，"
                                  "只在作服务器的电脑上安装，其他电脑不需要安装；\n"
                                  "3、安装完毕重新启动一下计算机；");
    // Item 4 appears only when a telephone number is set, so an unfilled contact file gives
    // exactly three notes.
    if (!contactTelephone().isEmpty())
        text += QStringLiteral("\n4、如有问题，请拨打技术支持电话：%1。").arg(contactTelephone());
    return text;
}

namespace {

// Set on the buttons and labels themselves, not on the window, so the message boxes opened over
// the window keep the system look.
const char *const ButtonStyle = R"(
QPushButton {
    color: #ffffff;
    font-size: 10pt;
    font-weight: bold;
    border: 1px solid #0a2442;
    border-radius: 12px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f2ab45, stop:1 #d97a12);
}
QPushButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbd48e, stop:1 #ee9d33);
}
QPushButton:pressed {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #d07c14, stop:1 #f0a845);
}
QPushButton:focus { border: 2px solid #ffffff; }
)";
const char *const LabelStyle = "QLabel { color: #e8f1fa; background: transparent; }";

} // namespace

// An empty launcherFolder becomes the executable's folder, which is where the database server
// installer is looked for.
TAboutBox::TAboutBox(ProcessLauncher &launcher, MessageBoxes &messages,
                     const QString &launcherFolder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_launcher(launcher),
      m_messages(messages),
      m_launcherFolder(launcherFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                : launcherFolder)
{
    // Must run before the load below; otherwise the resource path is not found and the pixmap
    // stays null.
    initSetupResources();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(setupTitle());
    // Closing the window also frees it, and the exit button closes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(ClientWidth, ClientHeight);
    m_background.load(QStringLiteral(":/setup/background.png"));

    auto *website = new QLabel(QStringLiteral("公司网址：%1").arg(contactWebsite()), this);
    website->setObjectName(QStringLiteral("LabelWebsite"));
    website->setStyleSheet(QString::fromLatin1(LabelStyle));
    website->setGeometry(24, 352, 460, 20);
    // A label whose value is empty is hidden, so its prefix text never shows alone.
    website->setVisible(!contactWebsite().isEmpty());
    auto *telephone = new QLabel(QStringLiteral("技术支持：%1").arg(contactTelephone()), this);
    telephone->setObjectName(QStringLiteral("LabelTelephone"));
    telephone->setStyleSheet(QString::fromLatin1(LabelStyle));
    telephone->setGeometry(24, 374, 460, 20);
    telephone->setVisible(!contactTelephone().isEmpty());

    // The buttons stand at tops 118, 170, 222 and 274: 52 pixels apart, each 40 high, leaving
    // 12-pixel gaps.
    connect(addButton("ButtonColored", QStringLiteral("PostgreSQL数据库服务器安装"), 118),
            &QPushButton::clicked, this, &TAboutBox::installDatabaseServer);
    connect(addButton("fcShapeBtn1", QStringLiteral("恒川库衡星6400货位版安装"), 170),
            &QPushButton::clicked, this, &TAboutBox::installProgram);
    connect(addButton("fcShapeBtn3", QStringLiteral("软件安装注意事项"), 222),
            &QPushButton::clicked, this, &TAboutBox::showNotes);
    connect(addButton("fcShapeBtn2", QStringLiteral("退     出"), 274),
            &QPushButton::clicked, this, &QWidget::close);

    // Runs after setFixedSize, so size() is already the final 503 by 401.
    centreOnScreen();
}

QPushButton *TAboutBox::addButton(const char *objectName, const QString &caption, int top)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(objectName));
    // Left edge 270 plus width 212 ends at 482, inside the 503-pixel width.
    button->setGeometry(270, top, 212, 40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QString::fromLatin1(ButtonStyle));
    return button;
}

void TAboutBox::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window keeps its default position.
    if (!screen)
        return;
    // A rectangle of the window's size is centred on the screen's available area, which excludes
    // task bars, and its corner becomes the position.
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void TAboutBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_background.isNull())
        painter.fillRect(rect(), QColor(0x1f, 0x5a, 0x92));
    else
        painter.drawPixmap(rect(), m_background);
}

void TAboutBox::installDatabaseServer()
{
    const QString path = QDir(m_launcherFolder).absoluteFilePath(DatabaseServerInstaller);
    // isFile is false for both missing paths and folders; in that case the operator gets the
    // database server notes instead of an error.
    if (!QFileInfo(path).isFile()) {
        m_messages.show(this, MessageBoxes::Icon::Information, setupTitle(),
                        databaseServerMissingText());
        return;
    }
    // The database server installer starts with its window hidden.
    start(path, ShowWindow::Hidden);
}

QString TAboutBox::programPackage() const
{
    // The folders are tried in this order, and the first folder holding any matching package wins,
    // even when a later folder holds a newer one.
    const QString current = QDir::currentPath();
    for (const QString &folder : {current, current + QStringLiteral("/setupexe"), m_launcherFolder,
                                  m_launcherFolder + QStringLiteral("/setupexe")}) {
        QStringList found = QDir(folder).entryList({QStringLiteral("stockdesk_*.deb")}, QDir::Files);
        if (found.isEmpty())
            continue;
        // stockdesk_<version>_<arch>.deb: the highest version, compared number by number.
        const auto version = [](const QString &file) {
            // Section 1 is the text between the first and second underscores:
            // "stockdesk_1.10.0_amd64.deb" gives 1.10.0. This version compares above 1.9.2 number
            // by number, although it sorts below it as text.
            return QVersionNumber::fromString(file.section(QLatin1Char('_'), 1, 1));
        };
        // Among equal highest versions, max_element keeps the first one listed.
        const auto newest = std::max_element(found.cbegin(), found.cend(), [&](const QString &a, const QString &b) {
            return version(a) < version(b);
        });
        return QDir(folder).absoluteFilePath(*newest);
    }
    return {};
}

void TAboutBox::installProgram()
{
    // Looked for in the current folder; the Debian package is tried only when this installer is
    // absent.
    const QString path = QDir::current().absoluteFilePath(ProgramInstaller);
    if (!QFileInfo(path).isFile()) {
        const QString package = programPackage();
        if (!package.isEmpty()) {
            startPackage(package);
            return;
        }
        m_messages.show(this, MessageBoxes::Icon::Warning, setupTitle(),
                        QStringLiteral("找不到软件安装程序：\n%1\n\n请在安装光盘的根目录下运行本程序。")
                            .arg(QDir::toNativeSeparators(path)));
        return;
    }
    start(path, ShowWindow::Normal);
}

// The package is handed to the desktop's software installer, which asks for the administrator's
// password and installs it; without one the operator is told the command that does the same.
bool TAboutBox::startPackage(const QString &package)
{
    // The package's own folder becomes the working folder of the opener.
    const QString folder = QFileInfo(package).absolutePath();
    // The package path is passed as the opener's single argument.
    if (m_launcher.startDetached(packageOpener(), folder, ShowWindow::Normal, {package}))
        return true;
    m_messages.show(this, MessageBoxes::Icon::Warning, setupTitle(),
                    QStringLiteral("无法打开软件安装包：\n%1\n\n请在终端中用管理员身份运行下面的命令安装：\n"
                                   "apt install %2")
                        .arg(QDir::toNativeSeparators(package), package));
    return false;
}

void TAboutBox::showNotes()
{
    m_messages.show(this, MessageBoxes::Icon::Information, setupTitle(), notesText());
}

// Starts an installer from its own folder, so it finds the files that lie beside it.
bool TAboutBox::start(const QString &program, ShowWindow show)
{
    // The installer's own folder becomes its working folder, so relative paths inside it resolve
    // beside it.
    const QString folder = QFileInfo(program).absolutePath();
    if (m_launcher.startDetached(program, folder, show))
        return true;
    m_messages.show(this, MessageBoxes::Icon::Warning, setupTitle(),
                    QStringLiteral("无法启动安装程序：\n%1")
                        .arg(QDir::toNativeSeparators(program)));
    return false;
}

} // namespace sd::setup
