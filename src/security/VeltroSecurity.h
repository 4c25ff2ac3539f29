#pragma once
#include "db/Connection.h"
#include "db/DataSet.h"
#include <QDate>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QWidget;

namespace sd::security {

// Password scrambling works on the GBK bytes of a password. A scrambled password is held in a
// string of the same length, one character (U+0000..U+00FF) per byte.
QByteArray ScramblePassword(const QByteArray &bytes, quint16 startKey = 2743);
QByteArray ScramblePasswordChained(const QByteArray &bytes, quint16 startKey = 2743, quint16 multKey = 6185,
                                   quint16 addKey = 4027);
// Plain password text -> scrambled text (GBK bytes scrambled, one character per byte).
QString ScrambleText(const QString &plain);
QString ScrambleTextChained(const QString &plain);
// Scrambled text -> plain password (the simple scrambling is its own inverse).
QString UnscrambleText(const QString &scrambled);

// The password keys and the two copies of the current password.
class TPassWordOption {
public:
    quint16 StartKey = 2743;
    quint16 MultKey = 6185;
    quint16 AddKey = 4027;
    bool UseEncrypt = false;

    QString DecryptPassWord() const { return m_plain; }
    QString EncryptPassWord() const { return m_scrambled; }
    void setDecryptPassWord(const QString &value);
    void setEncryptPassWord(const QString &value);

private:
    QString m_plain, m_scrambled;
};

enum TSecurityOption { ControlVisible = 1, ControlEnabled = 2 };

// The outcome of one press of the login page's OK button.
enum class LoginResult {
    Refused,  // an input check failed; no attempt used
    Retry,    // wrong code or password, attempts remain
    Accepted, // logged in
    Terminated // the last attempt failed: the login window closes with Cancel
};

class TVeltroCustomSecurity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    db::Connection *DatabaseConnection = nullptr;
    QString LoginDeptID;
    QString UserID;
    QString DbName;
    QString FullName;
    QString VeltroIni;
    QString SoftFlagStr;
    QString LinkStr;
    QString UserName;
    QDate SYSDATE;
    TPassWordOption PassWordOption;
    QString ProgName;
    int SecurityOptions = ControlVisible;
    bool OnlyOne = false;

    virtual void ApplySecurity(QObject *form) { Q_UNUSED(form); }
    virtual bool Login() { return false; }
    virtual void ChangePassword() {}
};

class TVeltroADOSecurity : public TVeltroCustomSecurity {
    Q_OBJECT
public:
    explicit TVeltroADOSecurity(QObject *parent = nullptr);
    ~TVeltroADOSecurity() override;

    // Hides or disables the form's components (menu actions, widgets, actions) that the
    // operator is denied. Throws std::runtime_error("There are some error, pls contact Veltro！")
    // when the rights cannot be read.
    void ApplySecurity(QObject *form) override;
    // Runs the login window through the runner the program installed.
    bool Login() override;
    void ChangePassword() override;

    // The login window lives above this component; the program tells it how to run one.
    using LoginRunner = std::function<bool(TVeltroADOSecurity &)>;
    static void setLoginRunner(LoginRunner runner);

    // The login page's verification. users is the open "Select * from Users " dataset of the
    // chosen account set; attempts is the shared counter (3 after each account-set selection).
    // Shows its messages through the dialog service and, on success, fills UserID, UserName,
    // the password copies and SYSDATE.
    LoginResult VerifyLogin(db::DataSet &users, const QString &userCode, const QString &password,
                            const QDate &date, int &attempts);

private:
    std::unique_ptr<db::Connection> m_private;
};

// The small password prompt of the account-set windows: true and the typed text on OK.
bool InputPassword(const QString &caption, const QString &prompt, QString &value);
// Tests answer the prompt from a script instead.
using InputPasswordHook = std::function<bool(const QString &caption, const QString &prompt, QString &value)>;
void setInputPasswordHook(InputPasswordHook hook);

} // namespace sd::security
