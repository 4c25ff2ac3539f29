#pragma once
#include "SetupServices.h"

#include <QPixmap>
#include <QWidget>

class QLabel;
class QPushButton;

namespace sd::setup {

// The launcher's only window: a borderless picture with the maker's contact labels and four
// buttons that start the database server installer, start the program installer, show the
// installation notes, or close the window (which ends the program).
//
// The database server installer is looked for beside the launcher's own file
// (<launcher folder>/PostgreSQL/SETUP.exe); the program installer relative to the current folder
// (setupexe/QLT6400HV.exe). Both are started detached, from their own folders. Where there is no
// such installer but the installation folder holds the program's Debian package
// (stockdesk_<version>_<arch>.deb, in the current folder, the launcher's folder or their setupexe
// folders), the package is the program installer: it is opened with the desktop's software
// installer.
class TAboutBox : public QWidget {
    Q_OBJECT
public:
    // launcherFolder: where PostgreSQL/ is looked for; empty means the folder of this executable.
    TAboutBox(ProcessLauncher &launcher, MessageBoxes &messages,
              const QString &launcherFolder = QString(), QWidget *parent = nullptr);

    // The texts of the database-server and the notes boxes, with the contact details as filled in.
    static QString databaseServerMissingText();
    static QString notesText();
    // The program's Debian package in the installation folder (the newest version when there
    // are several); empty when there is none.
    QString programPackage() const;
    // What opens a package file: the desktop's handler for the file's type.
    static QString packageOpener() { return QStringLiteral("xdg-open"); }

    static constexpr int ClientWidth = 503;
    static constexpr int ClientHeight = 401;

public slots:
    void installDatabaseServer();
    void installProgram();
    void showNotes();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *addButton(const char *objectName, const QString &caption, int top);
    bool start(const QString &program, ShowWindow show);
    bool startPackage(const QString &package);
    void centreOnScreen();

    ProcessLauncher &m_launcher;
    MessageBoxes &m_messages;
    QString m_launcherFolder;
    QPixmap m_background;
};

} // namespace sd::setup
