/*
 * Turns a path written with any letter case and either separator into one that names an existing
 * file where it can. It walks the path one part at a time and, when a part is missing, takes the
 * folder entry whose name matches it without regard to case. resolvePath decides whether a rooted
 * path stays absolute or is placed under the base folder. templatePath only adds the fixed report
 * subfolder in front of the file name.
 */
#include "report/ReportPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sd::report {

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

namespace {

// Appends the parts to an existing start folder, matching each against the folder's entries.
QString walk(QString current, const QStringList &parts)
{
    // Once a part is not found, matching stops: later parts cannot exist under a folder that does
    // not exist, so they are appended as written.
    bool matching = true;
    for (const QString &part : parts) {
        QString next = part;
        if (matching) {
            const QDir dir(current);
            // The exact spelling is tried first, so a hit avoids listing the folder.
            if (!QFileInfo::exists(dir.filePath(part))) {
                const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                // When several entries differ only by case, the first one in listing order wins.
                auto it = std::find_if(entries.begin(), entries.end(),
                                       [&](const QString &e) { return e.compare(part, Qt::CaseInsensitive) == 0; });
                if (it != entries.end())
                    next = *it;
                else
                    matching = false;
            }
        }
        // Avoids a doubled slash after a root such as "/" or "C:/".
        current = current.endsWith(QLatin1Char('/')) ? current + next : current + QLatin1Char('/') + next;
    }
    return current;
}

} // namespace

QString resolvePath(const QString &path, const QString &base)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Only "." parts are dropped; ".." parts are kept and walked as written.
    parts.removeAll(QStringLiteral("."));

    QString root;
    // Example: "C:\x\y.rtm" gives root "C:/" with parts x and y.rtm; "C:" is removed from the
    // parts.
    if (p.size() >= 2 && p.at(1) == QLatin1Char(':')) { // a drive letter
        root = p.left(2) + QLatin1Char('/');
        parts.removeFirst();
    } else if (p.startsWith(QLatin1Char('/'))) {
        root = QStringLiteral("/");
    }
    QString baseDir = QDir::cleanPath(QDir::fromNativeSeparators(base));
    if (!root.isEmpty()) {
        const QString absolute = walk(root, parts);
        // "\Nimbrel3000\Report\x.rtm" names a file under the program folder, not under the root.
        const bool rootHasIt = !parts.isEmpty() && QFileInfo::exists(walk(root, parts.mid(0, 1)));
        const bool underBase = absolute.startsWith(baseDir + QLatin1Char('/'), Qt::CaseInsensitive);
        // A drive-letter root (longer than "/") always stays absolute. A "/" path is placed under
        // the base only when its first part is missing at the root and the full path does not
        // already lie under the base.
        if (rootHasIt || underBase || root.size() > 1)
            return absolute;
    }
    return walk(baseDir, parts);
}

QString templatePath(const QString &fileName, const QString &base)
{
    return resolvePath(QStringLiteral("Nimbrel3000/Report/") + fileName, base);
}

} // namespace sd::report
