/*
 * Implements password scrambling, the ADO-backed security component and a password prompt.
 * Passwords are encoded as GBK bytes, scrambled byte by byte and carried as Latin-1 QStrings, so
 * each byte maps to one character and back unchanged. The component checks logins against a Users
 * dataset and accepts either scramble form. It runs the change-password dialog, and it hides or
 * disables those controls of a form that the Security and FunctionM tables deny to the current
 * user. Both login and the password prompt can be replaced through global hooks.
 */
#include "VeltroSecurity.h"
#include "FrmPassword.h"
#include "db/Gbk.h"
#include "services/Global.h"
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <QWidget>
#include <stdexcept>

namespace sd::security {

using services::Dialog;

// ---------------------------------------------------------------------------- scrambling

QByteArray ScramblePassword(const QByteArray &bytes, quint16 startKey)
{
    QByteArray out(bytes);
    // Only the high byte of startKey is used, and every input byte is XORed with it. With startKey
    // 0x1234 the key is 0x12, so 'A' (0x41) becomes 0x53. Applying the function twice returns the
    // input, which UnscrambleText and setEncryptPassWord rely on.
    const char k = char(startKey >> 8);
    for (char &c : out)
        c = char(c ^ k);
    return out;
}

QByteArray ScramblePasswordChained(const QByteArray &bytes, quint16 startKey, quint16 multKey, quint16 addKey)
{
    QByteArray out(bytes.size(), '\0');
    quint32 k = startKey;
    for (int i = 0; i < bytes.size(); ++i) {
        // Each scrambled byte feeds the key for the next one. With startKey 0x0100, multKey 2 and
        // addKey 3, input 0x41 gives o = 0x41^0x01 = 0x40. The next key is
        // ((0x100+0x40)*2+3)&0xFFFF = 0x283, so the second byte is XORed with 0x02.
        const quint8 o = quint8(quint8(bytes[i]) ^ quint8(k >> 8));
        k = ((k + o) * multKey + addKey) & 0xFFFFu;
        out[i] = char(o);
    }
    return out;
}

QString ScrambleText(const QString &plain)
{
    // These wrappers rely on the default key arguments declared for the scramble functions.
    return QString::fromLatin1(ScramblePassword(db::gbk::encode(plain)));
}

QString ScrambleTextChained(const QString &plain)
{
    return QString::fromLatin1(ScramblePasswordChained(db::gbk::encode(plain)));
}

QString UnscrambleText(const QString &scrambled)
{
    // The same XOR undoes ScrambleText, since the single-key scramble is its own inverse.
    return db::gbk::decode(ScramblePassword(scrambled.toLatin1()));
}

void TPassWordOption::setDecryptPassWord(const QString &value)
{
    // A blank value sets both forms to that same text without scrambling.
    if (value.trimmed().isEmpty()) {
        m_plain = m_scrambled = value;
        return;
    }
    m_plain = value;
    // With UseEncrypt off only m_plain changes, and the scrambled form keeps its previous value.
    if (UseEncrypt)
        m_scrambled = QString::fromLatin1(ScramblePassword(db::gbk::encode(value), StartKey));
}

void TPassWordOption::setEncryptPassWord(const QString &value)
{
    if (value.trimmed().isEmpty()) {
        m_plain = m_scrambled = value;
        return;
    }
    m_scrambled = value;
    if (UseEncrypt)
        m_plain = db::gbk::decode(ScramblePassword(value.toLatin1(), StartKey));
}

// ---------------------------------------------------------------------------- component

namespace {
// Shared by every component instance and set through setLoginRunner; Login() returns false while
// it is empty.
TVeltroADOSecurity::LoginRunner g_loginRunner;

// The components of a form in creation order, without descending into the windows it holds
// (MDI children, dialogs): their controls belong to their own forms.
QList<QObject *> ownedComponents(QObject *form)
{
    QList<QObject *> out;
    // Held in a std::function so that the lambda can call itself for each child.
    const std::function<void(QObject *)> walk = [&](QObject *parent) {
        for (QObject *o : parent->children()) {
            out << o;
            auto *w = qobject_cast<QWidget *>(o);
            // Child windows such as MDI subwindows and dialogs are listed but not searched. Menus
            // are windows too, but they are searched so that their actions count as this form's.
            if (qobject_cast<QMdiSubWindow *>(o) || (w && w->isWindow() && !qobject_cast<QMenu *>(o)))
                continue;
            walk(o);
        }
    };
    walk(form);
    return out;
}
InputPasswordHook g_inputHook;
const char *kProgramName = "QLT6400";
} // namespace

TVeltroADOSecurity::TVeltroADOSecurity(QObject *parent)
    : TVeltroCustomSecurity(parent), m_private(std::make_unique<db::Connection>())
{
}

TVeltroADOSecurity::~TVeltroADOSecurity() = default;

void TVeltroADOSecurity::setLoginRunner(LoginRunner runner)
{
    g_loginRunner = std::move(runner);
}

bool TVeltroADOSecurity::Login()
{
    return g_loginRunner ? g_loginRunner(*this) : false;
}

void TVeltroADOSecurity::ChangePassword()
{
    TFrmPassword window(this);
    window.exec();
}

void TVeltroADOSecurity::ApplySecurity(QObject *form)
{
    // Does nothing unless every property is set and at least one security option flag is chosen.
    if (!form || !DatabaseConnection || UserID.isEmpty() || ProgName.isEmpty() || SecurityOptions == 0
        || LinkStr.isEmpty())
        return;
    try {
        // The private connection opens once with LinkStr and stays open for later calls.
        if (!m_private->isOpen()) {
            m_private->setConnectionString(LinkStr);
            m_private->open();
        }
        db::DataSet q(m_private.get());
        // Finds the names of controls owned by this form's objectName whose function the user has
        // CanAccess=0 for. The program is matched against kProgramName, not ProgName.
        q.setSql(QStringLiteral(
            "Select Control_Name from FunctionM where Control_Owner=:P1 and function_Id in (Select s.Function_ID "
            "from Security s,FunctionM fm where fm.Function_ID=s.Function_ID and s.UserID=:P2 and s.CanAccess=0 "
            "and fm.Program_Name=:P3)"));
        q.setParam(QStringLiteral("P1"), form->objectName());
        q.setParam(QStringLiteral("P2"), UserID);
        q.setParam(QStringLiteral("P3"), QString::fromLatin1(kProgramName));
        q.open();
        QSet<QString> denied;
        for (q.first(); !q.eof(); q.next())
            denied.insert(q.text(QStringLiteral("Control_Name")));
        q.close();
        if (denied.isEmpty())
            return;
        // The two flags act independently, so with both set a control is both hidden and disabled.
        const bool hide = SecurityOptions & ControlVisible;
        const bool disable = SecurityOptions & ControlEnabled;
        for (QObject *o : ownedComponents(form)) {
            // Unnamed objects never match, so only objects with a name can be restricted.
            if (o->objectName().isEmpty() || !denied.contains(o->objectName()))
                continue;
            if (auto *menu = qobject_cast<QMenu *>(o)) {
                // A menu's entry in its parent menu is its menu action.
                if (hide)
                    menu->menuAction()->setVisible(false);
                if (disable)
                    menu->menuAction()->setEnabled(false);
            } else if (auto *w = qobject_cast<QWidget *>(o)) {
                if (hide)
                    w->setVisible(false);
                if (disable)
                    w->setEnabled(false);
            } else if (auto *a = qobject_cast<QAction *>(o)) {
                if (hide)
                    a->setVisible(false);
                if (disable)
                    a->setEnabled(false);
            }
        }
    } catch (const std::exception &) {
        // Any failure in the query or the walk surfaces with this fixed message; the original
        // exception's text is not kept.
        throw std::runtime_error("There are some error, pls contact Veltro！");
    }
}

LoginResult TVeltroADOSecurity::VerifyLogin(db::DataSet &users, const QString &userCode, const QString &password,
                                            const QDate &date, int &attempts)
{
    // A blank code or a date before the cutoff is refused without spending an attempt.
    const QString code = userCode.trimmed();
    if (code.isEmpty()) {
        Dialog().ShowWarning(QStringLiteral("请输入用户代码信息！"));
        return LoginResult::Refused;
    }
    if (date.toString(QStringLiteral("yyyyMMdd")) < QLatin1String("20020701")) {
        Dialog().ShowWarning(QStringLiteral("请重新输入日期！"));
        return LoginResult::Refused;
    }
    // With attempts at 3, a first failure leaves 2, returns Retry and says two chances remain. A
    // third failure reaches 0 and returns Terminated.
    --attempts;
    auto failed = [&](const QString &what) {
        if (attempts != 0) {
            Dialog().ShowWarning(what + QStringLiteral(",请重新输入!您还有") + QString::number(attempts)
                                 + QStringLiteral("次机会。"));
            return LoginResult::Retry;
        }
        Dialog().ShowError(QStringLiteral("非法用户！系统将终止运行！"));
        return LoginResult::Terminated;
    };
    if (!users.locate(QStringLiteral("UserID"), code))
        return failed(QStringLiteral("操作员名错"));
    QString p1 = password, p2 = password;
    // The stored value may be in either scramble form, so both are tried. With a blank password or
    // UseEncrypt off, both candidates are the plain text.
    if (!password.trimmed().isEmpty() && PassWordOption.UseEncrypt) {
        const QByteArray bytes = db::gbk::encode(password);
        p1 = QString::fromLatin1(ScramblePasswordChained(bytes, PassWordOption.StartKey, PassWordOption.MultKey,
                                                         PassWordOption.AddKey));
        p2 = QString::fromLatin1(ScramblePassword(bytes, PassWordOption.StartKey));
    }
    const QString stored = users.value(QStringLiteral("PSWord")).toString(); // NULL reads as ""
    if (stored != p1 && stored != p2)
        return failed(QStringLiteral("密码错"));
    // The component's state changes only on a match. The plain password is kept so that the
    // change-password dialog can compare the old password with it.
    UserID = code;
    UserName = users.text(QStringLiteral("User_Name"));
    PassWordOption.setDecryptPassWord(password);
    SYSDATE = date;
    return LoginResult::Accepted;
}

// ---------------------------------------------------------------------------- InputPassword

void setInputPasswordHook(InputPasswordHook hook)
{
    g_inputHook = std::move(hook);
}

bool InputPassword(const QString &caption, const QString &prompt, QString &value)
{
    // When a hook is set it answers in place of the dialog, for example in tests.
    if (g_inputHook)
        return g_inputHook(caption, prompt, value);
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("InputPasswordDialog"));
    dlg.setWindowTitle(caption);
    // Dialog units: a quarter of the average letter width across, an eighth of its height down.
    const QFontMetrics fm(dlg.font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // There are 52 letters, so if they span 364 pixels the average width is 7. Then dx(164) =
    // 164*7/4 = 287, and with a font height of 16, dy(8) = 16.
    const int avgWidth = fm.horizontalAdvance(letters) / 52;
    const int unitX = qMax(1, avgWidth), unitY = qMax(1, fm.height());
    auto dx = [&](int n) { return n * unitX / 4; };
    auto dy = [&](int n) { return n * unitY / 8; };
    auto *label = new QLabel(prompt, &dlg);
    label->setWordWrap(true);
    label->setGeometry(dx(8), dy(8), dx(164), fm.height() * 2);
    label->adjustSize();
    auto *edit = new QLineEdit(value, &dlg);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(255);
    edit->setGeometry(dx(8), label->geometry().bottom() + dy(4), dx(164), edit->sizeHint().height());
    edit->selectAll();
    // The buttons sit 15 pixels below the edit, and the fixed height adds 13 more below them.
    const int buttonsTop = edit->geometry().bottom() + 15;
    auto *ok = new QPushButton(QStringLiteral("确定"), &dlg);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    ok->setGeometry(dx(38), buttonsTop, dx(50), dy(14));
    auto *cancel = new QPushButton(QStringLiteral("取消"), &dlg);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(dx(92), buttonsTop, dx(50), dy(14));
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    dlg.setFixedSize(dx(180), buttonsTop + dy(14) + 13);
    edit->setFocus();
    // Cancelling or closing leaves value untouched.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}

} // namespace sd::security
