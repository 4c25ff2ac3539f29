/*
 * Implements the backup, restore and rebuild menu commands and the account-set upgrade window.
 * Each command first asks the operator to confirm, then builds a Maintenance object for the
 * session's connection through maintenanceOf. It runs the long database work while a modal Busy
 * dialog is shown, and reports any MaintenanceError in a message box. registerMaintenance binds
 * the commands and the window factories to the registry, each capturing the session pointer.
 */
#include "MaintenanceWindows.h"
#include "DataInto.h"
#include "db/Connection.h"
#include "schema/Maintenance.h"
#include "services/DialogService.h"
#include "services/Global.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace sd::maintenance {

using schema::Maintenance;
using schema::MaintenanceError;
using services::Dialog;

namespace {

const QString kHint = QStringLiteral("提示");

// The account set the session works on.
std::unique_ptr<Maintenance> maintenanceOf(forms::Session *ctx)
{
    // Throwing MaintenanceError here means a session with no connection is reported through each
    // caller's own catch, the same way as a failed operation.
    if (!ctx || !ctx->connection)
        throw MaintenanceError(MaintenanceError::Kind::Failed, QStringLiteral("没有打开的帐套"));
    const db::ConnectionString &cs = ctx->connection->items();
    // Maintenance receives the whole connection string plus, separately, the database name taken
    // from its "Initial Catalog" item.
    return std::make_unique<Maintenance>(cs.toString(), cs.value(QStringLiteral("Initial Catalog")));
}

// A busy progress bar while long database work blocks the window.
class Busy {
public:
    // A range of 0 to 0 makes the QProgressDialog a busy indicator with no percentage. The work
    // cannot be interrupted, so there is no cancel button. The dialog lives as long as the Busy
    // object, so it closes when the scope ends.
    Busy(const QString &text, QWidget *parent) : m_box(text, QString(), 0, 0, parent)
    {
        m_box.setWindowTitle(kHint);
        m_box.setWindowModality(Qt::ApplicationModal);
        m_box.setMinimumDuration(0);
        m_box.setCancelButton(nullptr);
        m_box.show();
        // The database call that follows blocks the event loop, so the dialog must be painted now
        // or it would not appear until the work is done.
        QCoreApplication::processEvents();
    }

private:
    QProgressDialog m_box;
};

// Any answer other than Ok, including Cancel, counts as a refusal.
bool okToContinue(const QString &text)
{
    return Dialog().Box(text, kHint, QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
           == QMessageBox::Ok;
}

void hint(const QString &text) { Dialog().Box(text, kHint, QMessageBox::Information, QMessageBox::Ok); }

} // namespace

void backupCommand(forms::Session *ctx, QWidget *mainWindow)
{
    if (!okToContinue(QStringLiteral("在备份数据库之前请关闭所有的子窗！是否继续？")))
        return;
    try {
        const auto m = maintenanceOf(ctx);
        QString file = services::files().getSaveFileName(mainWindow, QStringLiteral("备份数据库"),
                                                         Maintenance::proposedBackupName(m->code()),
                                                         QStringLiteral("备份文件 (*.vt)"));
        if (file.isEmpty())
            return;
        // A name typed without an extension gets ".vt": for example "set1" becomes "set1.vt",
        // while "set1.bak" is kept as it is.
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".vt");
        // The old file is replaced only once the new backup is complete.
        if (services::files().exists(file) && !Dialog().AskYesNo(file + QStringLiteral("已经存在\n确认要替换吗？")))
            return;
        {
            // The braces limit Busy's lifetime, so the progress dialog is gone before the
            // completion hint appears.
            Busy busy(QStringLiteral("正在备份数据库，请稍候……"), mainWindow);
            m->backup(file);
        }
        hint(QStringLiteral("备份完成。"));
    } catch (const MaintenanceError &e) {
        Dialog().Box(QStringLiteral("操作失败\n") + e.message, QString(), QMessageBox::NoIcon, QMessageBox::Ok);
    }
}

void restoreCommand(forms::Session *ctx, QWidget *mainWindow)
{
    if (!okToContinue(QStringLiteral("在恢复数据库之前请关闭所有的子窗！是否继续？")))
        return;
    try {
        const auto m = maintenanceOf(ctx);
        // The program's own session is excluded, so only other users' sessions block the restore.
        // The same list is passed to restore so that it also ignores this session.
        const QList<qint64> own{Maintenance::sessionId(*ctx->connection)};
        if (!m->otherSessions(own).isEmpty()) {
            hint(QStringLiteral("数据库正在使用中，造成数据恢复失败。可能是由于其他用户没有退出，请确认推出然后重试！"));
            return;
        }
        const QString file = services::files().getOpenFileName(mainWindow, QStringLiteral("恢复数据库"), QString(),
                                                                QStringLiteral("备份文件 (*.vt)"));
        if (file.isEmpty())
            return;
        {
            Busy busy(QStringLiteral("正在恢复数据库，请稍候……"), mainWindow);
            m->restore(file, own);
        }
        // The hint is shown first. Closing the main window is queued, so it runs only after this
        // command has returned.
        hint(QStringLiteral("恢复完成。并退出！"));
        // The program ends: the main window asks its usual exit question.
        if (mainWindow)
            QMetaObject::invokeMethod(mainWindow, &QWidget::close, Qt::QueuedConnection);
    } catch (const MaintenanceError &e) {
        // An InUse error raised during the restore gets the same plain hint as the check made
        // beforehand. Any other failure is shown as a warning.
        if (e.kind == MaintenanceError::Kind::InUse)
            hint(e.message);
        else
            Dialog().ShowWarning(QStringLiteral("恢复失败：") + e.message);
    }
}

void rebuildCommand(forms::Session *ctx, QWidget *)
{
    // It empties every bill of the set: never on a slip of the mouse.
    if (!Dialog().AskYesNo(QStringLiteral("系统数据重建将删除所有单据和库存记录，帐套回到未启用状态，基础资料保留。\n确认要重建吗？")))
        return;
    try {
        const auto m = maintenanceOf(ctx);
        int orphans = 0;
        {
            // A null parent makes the dialog a top-level window. It still blocks input because it
            // is application-modal.
            Busy busy(QStringLiteral("正在重建系统数据，请稍候……"), nullptr);
            orphans = m->rebuild();
        }
        if (ctx)
            ctx->setCurrentPeriod(QStringLiteral("199912"));
        QString text = QStringLiteral("系统数据重建完毕");
        // The count of detail rows that had no bill header is added only when it is positive; for
        // example, 3 adds a second line naming 3 rows.
        if (orphans > 0)
            text += QStringLiteral("\n另删除了%1行没有单据头的单据明细").arg(orphans);
        Dialog().ShowInfo(text);
    } catch (const MaintenanceError &e) {
        Dialog().ShowError(e.message);
    }
}

TFormUpgradeDB::TFormUpgradeDB(forms::Session *ctx, QWidget *parent) : forms::TFormRoot(ctx, parent)
{
    setObjectName(QStringLiteral("FormUpgradeDB"));
    setWindowTitle(QStringLiteral("数据库帐套升级"));
    // The form is destroyed when it closes, so closeWindow after a successful upgrade also frees
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *title = new QLabel(QStringLiteral("数据库帐套升级"), this);
    QFont f = title->font();
    // The title is six points larger than the default font, and bold.
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    m_dataVersion = new QLabel(this);
    m_dataVersion->setObjectName(QStringLiteral("LabelDataVersion"));
    m_programVersion = new QLabel(this);
    m_programVersion->setObjectName(QStringLiteral("LabelProgramVersion"));
    m_upgrade = new QPushButton(QStringLiteral("升级数据库帐套(&U)"), this);
    m_upgrade->setObjectName(QStringLiteral("BitBtnUpgrade"));
    m_close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    m_close->setObjectName(QStringLiteral("BitBtnClose"));
    m_upgrade->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_upgrade);
    buttons->addWidget(m_close);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(24, 18, 24, 18);
    box->setSpacing(14);
    box->addWidget(title);
    box->addWidget(m_dataVersion);
    box->addWidget(m_programVersion);
    box->addStretch();
    box->addLayout(buttons);
    resize(460, 240);

    connect(m_upgrade, &QPushButton::clicked, this, &TFormUpgradeDB::upgrade);
    connect(m_close, &QPushButton::clicked, this, &TFormUpgradeDB::closeWindow);
    // The labels are filled before the window is first shown.
    showVersions();
}

void TFormUpgradeDB::showVersions()
{
    QString data;
    try {
        // If the version cannot be read, the error text is shown in place of the version, and
        // comparedVersion receives that text instead of a version.
        data = maintenanceOf(context())->dataVersion();
    } catch (const MaintenanceError &e) {
        data = e.message;
    }
    m_dataVersion->setText(QStringLiteral("数据库帐套版本Ver: ") + data);
    m_programVersion->setText(QStringLiteral("软件版本Ver:       ")
                              + Maintenance::comparedVersion(QString::fromLatin1(schema::kProgramVersion), data));
}

void TFormUpgradeDB::upgrade()
{
    try {
        const auto m = maintenanceOf(context());
        {
            Busy busy(QStringLiteral("正在升级数据库帐套，请稍候……"), this);
            // m_script is passed as it stands, including when setScriptPath was never called.
            m->upgrade(m_script);
        }
    } catch (const MaintenanceError &e) {
        // SameVersion is a warning rather than an error. In either case the labels are read again
        // and the window stays open.
        if (e.kind == MaintenanceError::Kind::SameVersion)
            Dialog().ShowWarning(e.message);
        else
            Dialog().ShowError(e.message);
        showVersions();
        return;
    }
    // On success the window closes straight away, so the labels are not refreshed.
    Dialog().Box(QStringLiteral("帐套升级完毕"), QStringLiteral("Look"), QMessageBox::NoIcon, QMessageBox::Ok);
    closeWindow();
}

// Each command lambda passes on the main window it receives. The window factories ignore it and
// create windows with no parent.
void registerMaintenance(forms::WindowRegistry &registry, forms::Session *ctx)
{
    registry.addCommand(QStringLiteral("N37"), [ctx](QWidget *main) { backupCommand(ctx, main); });
    registry.addCommand(QStringLiteral("N70"), [ctx](QWidget *main) { restoreCommand(ctx, main); });
    registry.addCommand(QStringLiteral("N19"), [ctx](QWidget *main) { rebuildCommand(ctx, main); });
    registry.addWindow(QStringLiteral("FormUpgradeDB"), forms::WindowKind::MdiChild,
                       [ctx](QWidget *) { return new TFormUpgradeDB(ctx); });
    registry.addWindow(QStringLiteral("formDatainto"), forms::WindowKind::MdiChild,
                       [ctx](QWidget *) { return new TformDatainto(ctx); });
}

} // namespace sd::maintenance
