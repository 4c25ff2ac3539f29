/*
 * Builds the server settings dialog: a group with server, login and password fields, two radio
 * buttons choosing integrated or SQL login, and test, help, OK and cancel buttons. The caller
 * fills the fields through setValues, runs the dialog, then reads serverName, userName, password
 * and sqlLogin. optionChanged keeps the login fields enabled only under the SQL option.
 * testConnection builds a connection string from the current fields and opens the dialog's own
 * connection, whose open state testConnected then reports.
 */
#include "FrmServerName.h"
#include "AccountServer.h"
#include "services/Help.h"
#include "LinkSettings.h"
#include "services/Global.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sd::connect {

// m_test lives as long as the dialog, so testConnected can report the outcome of the last test
// after the button handler has returned.
TFrmServerName::TFrmServerName(QWidget *parent) : QDialog(parent), m_test(std::make_unique<db::Connection>())
{
    setObjectName(QStringLiteral("FrmServerName"));
    setWindowTitle(QStringLiteral("恒川软件服务器设置"));
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_server = new QLineEdit(group);
    m_server->setObjectName(QStringLiteral("EditServerName"));
    // The login field starts as "Sa"; under the integrated option it is disabled but keeps its
    // text.
    m_user = new QLineEdit(QStringLiteral("Sa"), group);
    m_user->setObjectName(QStringLiteral("EditUserID"));
    m_password = new QLineEdit(group);
    m_password->setObjectName(QStringLiteral("EditPsWord"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("服务器名"), group), 0, 0);
    grid->addWidget(m_server, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("用 户 名"), group), 1, 0);
    grid->addWidget(m_user, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("密    码"), group), 2, 0);
    grid->addWidget(m_password, 2, 1);

    m_integrated = new QRadioButton(QStringLiteral("使用Window NT 集成安全设置（Windows98与WinMe不能选此项）"), this);
    m_integrated->setObjectName(QStringLiteral("RadioButton1"));
    m_integrated->setChecked(true);
    m_sql = new QRadioButton(QStringLiteral("使用SQL Server 2000 超级用户Sa和它的密码"), this);
    m_sql->setObjectName(QStringLiteral("RadioButton2"));

    auto *ok = new QPushButton(QStringLiteral("确认"), this);
    ok->setObjectName(QStringLiteral("BitBtnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtnCancel"));
    auto *test = new QPushButton(QStringLiteral("测试连接"), this);
    test->setObjectName(QStringLiteral("ButtonTest"));
    auto *help = new QPushButton(QStringLiteral("设置连接帮助"), this);
    help->setObjectName(QStringLiteral("Button1"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(test);
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_integrated);
    layout->addWidget(m_sql);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(test, &QPushButton::clicked, this, &TFrmServerName::testConnection);
    connect(help, &QPushButton::clicked, this, [] { services::openHelp(QStringLiteral("DIZOVORIHELP.chm")); });
    connect(m_integrated, &QRadioButton::clicked, this, &TFrmServerName::optionChanged);
    connect(m_sql, &QRadioButton::clicked, this, &TFrmServerName::optionChanged);
    // Runs once so that the login and password fields start disabled, matching the integrated
    // option checked above.
    optionChanged();
}

TFrmServerName::~TFrmServerName() = default;

void TFrmServerName::setValues(const QString &server, const QString &user, const QString &password, bool integrated)
{
    m_server->setText(server);
    m_user->setText(user);
    m_password->setText(password);
    // The dialog always opens on the integrated option.
    Q_UNUSED(integrated);
    m_integrated->setChecked(true);
    // This disables the login and password fields again but keeps the texts just set.
    optionChanged();
}

void TFrmServerName::optionChanged()
{
    const bool sql = m_sql->isChecked();
    m_user->setEnabled(sql);
    m_password->setEnabled(sql);
    // Each switch to the SQL option overwrites the login with "Sa", so a login such as "admin" put
    // in by setValues is replaced once the operator clicks the SQL button, while the password text
    // is kept.
    if (sql)
        m_user->setText(QStringLiteral("Sa"));
}

QString TFrmServerName::serverName() const { return m_server->text(); }
QString TFrmServerName::userName() const { return m_user->text(); }
QString TFrmServerName::password() const { return m_password->text(); }
bool TFrmServerName::sqlLogin() const { return m_sql->isChecked(); }
bool TFrmServerName::testConnected() const { return m_test->isOpen(); }

void TFrmServerName::testConnection()
{
    // Under SQL the user and password are trimmed by composeSqlLoginString; the integrated string
    // uses only the server name.
    const QString cs = sqlLogin() ? composeSqlLoginString(serverName(), userName(), password())
                                  : composeIntegratedString(serverName());
    // Any failure from resolving or opening is swallowed; the outcome is read from the
    // connection's open state rather than from the exception, and the message shown below depends
    // only on that state.
    try {
        openServer(*m_test, resolveConnectionString(cs));
    } catch (const std::exception &) {
    }
    if (m_test->isOpen())
        services::Dialog().ShowInfo(QStringLiteral("服务器连接成功"));
    else
        services::Dialog().ShowWarning(QStringLiteral("服务器连接失败，请重新设置！"));
}

} // namespace sd::connect
