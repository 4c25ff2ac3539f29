/*
 * Maps an old help file name to an HTML page under the program's help folder and opens it through
 * the installed opener or the desktop's default handler.
 */
#include "HelpFiles.h"
#include "LinkSettings.h"
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace sd::connect {

namespace {
std::function<void(const QString &)> g_opener;
}

void setHelpOpener(std::function<void(const QString &)> opener)
{
    g_opener = std::move(opener);
}

QString helpPath(const QString &chmName)
{
    // Example: "QLT6400HV.chm" becomes programDir + "help/QLT6400HV.html"; completeBaseName keeps
    // inner dots, so "a.b.chm" gives "a.b.html".
    return QDir(programDir()).filePath(QStringLiteral("help/") + QFileInfo(chmName).completeBaseName() + QStringLiteral(".html"));
}

bool openHelp(const QString &chmName)
{
    const QString path = helpPath(chmName);
    if (!QFileInfo::exists(path))
        return false;
    // An empty opener falls back to the desktop handler.
    if (g_opener)
        g_opener(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return true;
}

} // namespace sd::connect
