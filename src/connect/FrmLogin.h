#pragma once
#include "db/Connection.h"
#include "db/DataSet.h"
#include <QDialog>
#include <QHash>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace sd::security {
class TVeltroADOSecurity;
}

namespace sd::connect {

class LinkSettings;

// The operator code of the last successful login, kept per user as the registry value
// SoftWare\ERP\Security\LastLoginUser\UserID.
QString lastLoginUser();
void setLastLoginUser(const QString &code);

// The account-set code rules of the creation pages; the warning text, empty when acceptable.
QString checkNewAccountSet(const QString &code, const QString &name, const QStringList &listed);

// 欢迎使用恒川系列软件: server page, account-set list, login page and the creation pages.
class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLogin(security::TVeltroADOSecurity *security, QWidget *parent = nullptr);
    ~TFrmLogin() override;

    // What the window does when it is shown: today's date, the banner, the settings, the
    // server page. Throws when the settings database cannot be opened.
    void start();

    QString currentPage() const;  // object name of the page shown
    int attempts() const { return m_attempts; }
    QStringList listedCodes() const;
    void setCurrentAccount(int row);    // the list grid's current row
    void setCurrentImportSource(int row);
    db::Connection &accountConnection() { return *m_cntRemote; }

public slots:
    void serverConfirm();   // server page "确认" (also: refreshing the list)
    void serverSettings();  // server page "设置"
    void selectAccount();   // list "选择帐套"
    void loginConfirm();    // login page "确认"
    void newAccountSet();   // list "创建帐套"
    void deleteAccountSet();// list "删除帐套"
    void newSetBack();      // creation page "〈 上一步"
    void newSetNext();      // creation page "下一步 >" (BNext00)
    void optionsNext();     // options page "下一步 >" (BNext): creates the set
    void importNext();      // import question "下一步 >"
    void importFinish();    // import question "完成"
    void importSelect();    // import source "选择帐套"
    void demoToggled(bool checked);

protected:
    // Runs the server dialog and saves its result; true on OK. Tests replace it.
    virtual bool runServerDialog();

private:
    void buildUi();
    void showPage(QWidget *page);
    void loadSettings();
    bool refusedRight(const db::DbError &e);
    void fillGrid(QTableWidget *grid);
    void enableListButtons();
    // The administration connection's items for creation and the demo set (forCreate) or for
    // deletion; empty when the operator cancelled or the Sa password was wrong.
    std::optional<QString> adminItems(bool forCreate);
    QString newCode() const;

    security::TVeltroADOSecurity *m_security;
    std::unique_ptr<LinkSettings> m_settings;
    std::unique_ptr<db::Connection> m_cntRemote, m_cntRemoteDel;
    std::unique_ptr<db::DataSet> m_qryZT, m_users;
    db::Connection *m_previousConnection = nullptr;
    bool m_connectionBorrowed = false;
    QString m_linkStr;
    int m_attempts = 3;
    QString m_lastCreated, m_lastAdminItems;

    QStackedWidget *m_pages;
    QHash<QWidget *, QPushButton *> m_defaults;
    QWidget *m_server, *m_list, *m_login, *m_newSet, *m_options, *m_importAsk, *m_importSource;
    QLabel *m_banner;
    QLineEdit *m_editServer;
    QTableWidget *m_grid, *m_importGrid;
    QPushButton *m_btnSelect, *m_btnDelete;
    QComboBox *m_userBox;
    QLineEdit *m_password;
    QDateEdit *m_date;
    QLineEdit *m_code, *m_name, *m_address, *m_bank;
    QCheckBox *m_demo, *m_negative;
    QRadioButton *m_perStore, *m_oneCost;
};

} // namespace sd::connect
