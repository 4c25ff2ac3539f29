/*
 * Reads the maker's contact values from an INI file, contact.ini beside the executable unless
 * setContactFile redirects it. The file is opened again on every call, so edits show without a
 * restart. Missing keys give empty strings.
 */
#include "Contact.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace sd::setup {

namespace {
QString g_file;

QString value(const char *key)
{
    const QString file = g_file.isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("contact.ini"))
        : g_file;
    QSettings settings(file, QSettings::IniFormat);
    // Surrounding whitespace is trimmed, so a value of only spaces counts as empty and stays
    // hidden.
    return settings.value(QStringLiteral("Contact/") + QLatin1String(key)).toString().trimmed();
}
} // namespace

QString contactWebsite() { return value("Website"); }
QString contactTelephone() { return value("Telephone"); }
void setContactFile(const QString &path) { g_file = path; }

QString setupTitle()
{
    return QStringLiteral("恒川库衡星6400货位版 安装");
}

} // namespace sd::setup
