/*
 * Provides a modal dialog in which the signed-in operator changes their own password. The
 * constructor only builds the widgets. prepare(), which exec() runs before showing, opens a
 * private connection, points the security component's DatabaseConnection at it and loads the Users
 * table; the destructor later gives the component back its earlier connection. confirm() checks
 * the old password, the new password's length and its confirmation, then writes the new scrambled
 * value straight into the operator's Users row.
 */
#include "FrmPassword.h"
#include "VeltroSecurity.h"
#include "db/Gbk.h"
#include "services/Global.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd::security {

using services::Dialog;

TFrmPassword::TFrmPassword(TVeltroCustomSecurity *security, QWidget *parent)
    : QDialog(parent), m_security(security), m_conn(std::make_unique<db::Connection>())
{
    setObjectName(QStringLiteral("FrmPassword"));
    setWindowTitle(QStringLiteral("更改密码"));
    auto *title = new QLabel(QStringLiteral("更改用户的的登录密码"), this);
    title->setObjectName(QStringLiteral("Label1"));
    m_old = new QLineEdit(this);
    m_old->setObjectName(QStringLiteral("edtOldPassWord"));
    m_new = new QLineEdit(this);
    m_new->setObjectName(QStringLiteral("edtNewPassWord"));
    m_confirm = new QLineEdit(this);
    m_confirm->setObjectName(QStringLiteral("edtConfirmPassWord"));
    for (QLineEdit *e : {m_old, m_new, m_confirm})
        e->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("旧密码(&O)"), m_old);
    form->addRow(QStringLiteral("新密码(&N)"), m_new);
    form->addRow(QStringLiteral("确认新密码(&F)"), m_confirm);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(320);
    // OK goes through confirm(), which decides whether to accept or keep the dialog open; only
    // Cancel rejects directly.
    connect(ok, &QPushButton::clicked, this, &TFrmPassword::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPassword::~TFrmPassword()
{
    // Closes the Users dataset while its connection still exists, since the unique_ptr members are
    // destroyed only after this body.
    if (m_users)
        m_users->close();
    // The component keeps pointing at a live connection, never at this window's.
    if (m_security && m_security->DatabaseConnection == m_conn.get())
        m_security->DatabaseConnection = m_previousConnection;
}

bool TFrmPassword::prepare()
{
    // Refuses without a component, a current connection or a signed-in user, so later steps can
    // dereference m_security and look up UserID.
    if (!m_security || !m_security->DatabaseConnection || m_security->UserID.isEmpty()) {
        Dialog().ShowInfo(QStringLiteral("请先给控件设置正确的属性"));
        return false;
    }
    // Each prepare() grants confirm() three fresh tries.
    m_attempts = 3;
    try {
        // A failure to open with LinkStr is swallowed and the open is retried once below; an
        // exception from that second open leaves prepare() before the component's connection is
        // swapped.
        m_conn->setConnectionString(m_security->LinkStr);
        m_conn->open();
    } catch (const std::exception &) {
    }
    if (!m_conn->isOpen())
        m_conn->open();
    // Remembered so the destructor can restore it, and only while the component still points at
    // this window's connection.
    m_previousConnection = m_security->DatabaseConnection;
    m_security->DatabaseConnection = m_conn.get();
    m_users = std::make_unique<db::DataSet>(m_conn.get());
    // The whole table is loaded so that confirm() can locate the operator's row by USERID.
    m_users->setSql(QStringLiteral("Select * from Users "));
    m_users->open();
    m_old->setFocus();
    return true;
}

int TFrmPassword::exec()
{
    if (!prepare())
        return QDialog::Rejected;
    return QDialog::exec();
}

void TFrmPassword::confirm()
{
    // The try is spent before any check, so a wrong old password or a bad new one also uses it up.
    // Only a failed lookup or write closes the dialog once none are left.
    --m_attempts;
    TPassWordOption &pw = m_security->PassWordOption;
    const QString oldText = m_old->text();
    // The old password passes if it equals the remembered plain text, or if its chained scramble
    // (GBK bytes with the option's start, multiply and add keys) equals the stored scrambled form.
    if (oldText != pw.DecryptPassWord()
        && QString::fromLatin1(ScramblePasswordChained(db::gbk::encode(oldText), pw.StartKey, pw.MultKey, pw.AddKey))
               != pw.EncryptPassWord()) {
        Dialog().ShowInfo(QStringLiteral("旧密码输错了.请重新输入."));
        m_old->setFocus();
        return;
    }
    const QString newText = m_new->text();
    // Counts GBK bytes, not characters: ten Chinese characters at two bytes each make exactly 20
    // and pass, while eleven are refused.
    if (db::gbk::byteLength(newText) > 20) {
        Dialog().ShowInfo(QStringLiteral("你笨不笨？设这么长密码，记得住吗？（密码设置不能多于20个字符，请重新设置。）"));
        m_new->setFocus();
        return;
    }
    if (newText != m_confirm->text()) {
        Dialog().ShowInfo(QStringLiteral("新密码与确认密码不一样.请重新输入."));
        m_new->setFocus();
        return;
    }
    try {
        // A missing row is thrown so that it takes the same path as a database error.
        if (!m_users->locate(QStringLiteral("USERID"), m_security->UserID))
            throw std::runtime_error("operator not found");
        QString stored;
        // A blank or whitespace-only new password writes an empty PSWord and leaves the option's
        // remembered passwords as they were. Otherwise setDecryptPassWord keeps the plain text
        // and, when UseEncrypt is set, the single-key scramble that is written.
        if (!newText.trimmed().isEmpty()) {
            pw.setDecryptPassWord(newText);
            stored = pw.EncryptPassWord();
        }
        // Bound, not posted through the dataset: a scrambled password is one character per byte
        // and must reach the column unchanged.
        m_conn->execute(QStringLiteral("UPDATE Users SET PSWord = :PW WHERE UserID = :ID"),
                        {{QStringLiteral("PW"), stored}, {QStringLiteral("ID"), m_security->UserID}});
    } catch (const std::exception &) {
        // Failures stay silent until the attempts run out. For example, after the third press
        // m_attempts is 0 and the window rejects.
        if (m_attempts <= 0) {
            Dialog().ShowWarning(QStringLiteral("非法用户;系统将停止设置密码!"));
            reject();
        }
        return;
    }
    Dialog().ShowInfo(QStringLiteral("密码更改成功."));
    accept();
}

} // namespace sd::security
