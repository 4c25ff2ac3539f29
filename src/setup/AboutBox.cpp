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

// Resources of a static library must be registered by hand, outside any namespace.
static void initSetupResources() { Q_INIT_RESOURCE(setup); }

namespace sd::setup {

namespace {

const QString DatabaseServerInstaller = QStringLiteral("MSDE/SETUP.exe");
const QString ProgramInstaller = QStringLiteral("setupexe/QLT6400HV.exe");
const QString MessageCaption = QStringLiteral("提示");

QString databaseServerMissingText()
{
    return QStringLiteral("1、如果没有安装SQL SERVER2000软件，请安装；\n"
                          "2、请到我们的网站%1的下载中心下载MSDE 2000 SQL服务器软件；\n"
                          "3、如需进一步帮助，请拨打技术支持电话：%2。")
        .arg(contactWebsite(), contactTelephone());
}

QString notesText()
{
    return QStringLiteral("1、本软件需要SQL SERVER2000数据库或MSDE 2000 SQL服务器软件支持，请先安装；\n"
                          "2、如果您的计算机已经安装SQL SERVER2000数据库，则不需要安装我们提供的"
                          "MSDE 2000 SQL服务器软件；\n"
                          "3、安装完毕重新启动一下计算机；\n"
                          "4、如有问题，请拨打技术支持电话：%1。")
        .arg(contactTelephone());
}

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

TAboutBox::TAboutBox(ProcessLauncher &launcher, MessageBoxes &messages,
                     const QString &launcherFolder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_launcher(launcher),
      m_messages(messages),
      m_launcherFolder(launcherFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                : launcherFolder)
{
    initSetupResources();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(ClientWidth, ClientHeight);
    m_background.load(QStringLiteral(":/setup/background.png"));

    auto *website = new QLabel(QStringLiteral("公司网址：%1").arg(contactWebsite()), this);
    website->setObjectName(QStringLiteral("LabelWebsite"));
    website->setStyleSheet(QString::fromLatin1(LabelStyle));
    website->setGeometry(24, 352, 460, 20);
    auto *telephone = new QLabel(QStringLiteral("技术支持：%1").arg(contactTelephone()), this);
    telephone->setObjectName(QStringLiteral("LabelTelephone"));
    telephone->setStyleSheet(QString::fromLatin1(LabelStyle));
    telephone->setGeometry(24, 374, 460, 20);

    connect(addButton("ButtonColored", QStringLiteral("MSDE2000SQL服务器安装"), 118),
            &QPushButton::clicked, this, &TAboutBox::installDatabaseServer);
    connect(addButton("fcShapeBtn1", QStringLiteral("恒川库衡星6400货位版安装"), 170),
            &QPushButton::clicked, this, &TAboutBox::installProgram);
    connect(addButton("fcShapeBtn3", QStringLiteral("软件安装注意事项"), 222),
            &QPushButton::clicked, this, &TAboutBox::showNotes);
    connect(addButton("fcShapeBtn2", QStringLiteral("退     出"), 274),
            &QPushButton::clicked, this, &QWidget::close);

    centreOnScreen();
}

QPushButton *TAboutBox::addButton(const char *objectName, const QString &caption, int top)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setGeometry(270, top, 212, 40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QString::fromLatin1(ButtonStyle));
    return button;
}

void TAboutBox::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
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
    if (!QFileInfo(path).isFile()) {
        m_messages.show(this, MessageBoxes::Icon::Information, MessageCaption,
                        databaseServerMissingText());
        return;
    }
    start(path, ShowWindow::Hidden);
}

void TAboutBox::installProgram()
{
    const QString path = QDir::current().absoluteFilePath(ProgramInstaller);
    if (!QFileInfo(path).isFile()) {
        m_messages.show(this, MessageBoxes::Icon::Warning, MessageCaption,
                        QStringLiteral("找不到软件安装程序：\n%1\n\n请在安装光盘的根目录下运行本程序。")
                            .arg(QDir::toNativeSeparators(path)));
        return;
    }
    start(path, ShowWindow::Normal);
}

void TAboutBox::showNotes()
{
    m_messages.show(this, MessageBoxes::Icon::Information, MessageCaption, notesText());
}

// Starts an installer from its own folder, so it finds the files that lie beside it.
bool TAboutBox::start(const QString &program, ShowWindow show)
{
    const QString folder = QFileInfo(program).absolutePath();
    if (m_launcher.startDetached(program, folder, show))
        return true;
    m_messages.show(this, MessageBoxes::Icon::Warning, MessageCaption,
                    QStringLiteral("无法启动安装程序：\n%1")
                        .arg(QDir::toNativeSeparators(program)));
    return false;
}

} // namespace sd::setup
