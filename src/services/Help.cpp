/*
 * Maps an old help file name to an HTML page in the help folder beside the executable. It opens
 * the page through the file service and warns through the dialog service when the page cannot be
 * shown.
 */
#include "Help.h"
#include "DialogService.h"
#include "Global.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace sd::services {

QString helpPath(const QString &chmName)
{
    // completeBaseName drops any folder and only the last suffix, so "a.b.chm" gives
    // help/a.b.html.
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("help/") + QFileInfo(chmName).completeBaseName() + QStringLiteral(".html"));
}

bool openHelp(const QString &chmName)
{
    const QString path = helpPath(chmName);
    // Existence is tested first, so a missing page and a missing viewer get different messages.
    if (!files().exists(path)) {
        Dialog().ShowWarning(QStringLiteral("找不到帮助文件：") + QDir::toNativeSeparators(path));
        return false;
    }
    if (!files().openUrl(QUrl::fromLocalFile(path))) {
        Dialog().ShowWarning(QStringLiteral("没有可以显示帮助的程序。帮助文件在：") + QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace sd::services
