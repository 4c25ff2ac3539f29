#pragma once
#include "db/Connection.h"
#include <QDialog>
#include <memory>

class QLineEdit;
class QRadioButton;

namespace sd::connect {

// 恒川软件服务器设置: server name, login and password, and the kind of login. The integrated
// option is the embedded engine (the server name is its data folder); the SQL option is a
// PostgreSQL server ("host" or "host:port") with a login name and password. It opens on the
// option last saved.
class TFrmServerName : public QDialog {
    Q_OBJECT
public:
    explicit TFrmServerName(QWidget *parent = nullptr);
    ~TFrmServerName() override;

    void setValues(const QString &server, const QString &user, const QString &password, bool integrated);
    QString serverName() const;
    QString userName() const;
    QString password() const;
    bool sqlLogin() const;

    // "测试连接": really connects, reports the outcome.
    void testConnection();
    bool testConnected() const;

    // The captions of the two options: the embedded data folder, a PostgreSQL server's login.
    static QString optionCaption(bool integrated);

private:
    void optionChanged();

    QLineEdit *m_server, *m_user, *m_password;
    QRadioButton *m_integrated, *m_sql;
    std::unique_ptr<db::Connection> m_test;
};

} // namespace sd::connect
