#pragma once
#include "forms/FormRoot.h"
#include "forms/WindowRegistry.h"

class QLabel;
class QPushButton;

namespace sd::maintenance {

// Registers the maintenance commands of the main menu: "N37" data backup, "N70" data restore,
// "N19" system data rebuild, the upgrade window "FormUpgradeDB" and the import wizard "formDatainto".
void registerMaintenance(forms::WindowRegistry &registry, forms::Session *ctx);

// The commands themselves, for the menu and for tests; mainWindow is closed after a restore.
void backupCommand(forms::Session *ctx, QWidget *mainWindow);
void restoreCommand(forms::Session *ctx, QWidget *mainWindow);
void rebuildCommand(forms::Session *ctx, QWidget *mainWindow);

// 数据库帐套升级: the account set's version and the program's, and the button that runs the
// upgrade script when they differ.
class TFormUpgradeDB : public forms::TFormRoot {
    Q_OBJECT
public:
    explicit TFormUpgradeDB(forms::Session *ctx, QWidget *parent = nullptr);
    // Runs the upgrade as the button does.
    void upgrade();

    // The script the button runs; ini/UpgradeDB.sql beside the program unless set.
    void setScriptPath(const QString &path) { m_script = path; }

private:
    void showVersions();

    QLabel *m_dataVersion;
    QLabel *m_programVersion;
    QPushButton *m_upgrade;
    QPushButton *m_close;
    QString m_script;
};

} // namespace sd::maintenance
