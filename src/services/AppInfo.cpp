/*
 * Holds the program-wide facts other services read: the fixed title, the logged-in operator's name
 * in a file-scope string, contact details from an INI file, the numbered message texts and the
 * error log. The log is rewritten whole for each entry: the old content is read, the entry is
 * appended in memory, and the file is truncated and written again.
 */
#include "AppInfo.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QFile>
#include <QStandardPaths>
#include <QLocale>
#include <QStringList>

namespace sd::services {

namespace {
QString g_loginUser;
QString g_contactFile;

QString contactValue(const char *key)
{
    // The file is opened afresh on every call, so a change to it shows without a restart; a
    // missing file or key reads as an empty string after trimming.
    const QString file = g_contactFile.isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("contact.ini"))
        : g_contactFile;
    QSettings settings(file, QSettings::IniFormat);
    return settings.value(QStringLiteral("Contact/") + QLatin1String(key)).toString().trimmed();
}

QString now()
{
    const QLocale loc = QLocale::system();
    const QDateTime t = QDateTime::currentDateTime();
    // Short date plus long time in the system locale, used both for the log's opening line and for
    // each entry's stamp.
    return loc.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') + loc.toString(t.time(), QLocale::LongFormat);
}
} // namespace

QString AppTitle()
{
    return QStringLiteral("【恒川库衡星6400货位版】");
}

QString AppInfo(const QString &key)
{
    if (key == QLatin1String("AppName"))
        return AppTitle();
    if (key == QLatin1String("LoginUserName"))
        return g_loginUser;
    return {};
}

void SetLoginUserName(const QString &name)
{
    g_loginUser = name;
}

QString ContactWebsite() { return contactValue("Website"); }
QString ContactTelephone() { return contactValue("Telephone"); }
QString ContactMail() { return contactValue("Email"); }
void SetContactFile(const QString &path) { g_contactFile = path; }

// Numbers 10 and 13 to 19 have no case and fall to the default text, as any other unknown number
// does.
QString MessageText(int n)
{
    switch (n) {
    case 0: return QStringLiteral("非法登录。系统终止！");
    case 1: return QStringLiteral("连接服务器的数据库失败。\r请检查网络连接或数据库连接配置！\r系统终止！");
    case 2: return QStringLiteral("打开表出错！");
    case 3: return QStringLiteral("建立MDI窗体出错！");
    case 4: return QStringLiteral("程序内部错误！数据源为空！");
    case 5: return QStringLiteral("数据保存出错！");
    case 6: return QStringLiteral("用户名或密码错误！");
    case 7: return QStringLiteral("程序内部错误。请终止程序重新运行。");
    case 8: return QStringLiteral("该帐号用户已经登录，不允许使用同一帐号多次登录。\r请与系统管理员联系。");
    case 9: return QStringLiteral("建立数据连接失败!");
    case 11: return QStringLiteral("供应商和上级类别不能相同!");
    case 12: return QStringLiteral("请重新输入上级编号!");
    case 20: return QStringLiteral("建立参数文件");
    case 21: return QStringLiteral("检查数据连接设置...");
    case 22: return QStringLiteral("建立窗体...");
    case 23: return QStringLiteral("开始登录...");
    case 24: return QStringLiteral("建立数据窗体...");
    case 25: return QStringLiteral("请先保存当前数据, 再进行其它操作!");
    case 26: return QStringLiteral("数据库发生并发, 编号已被占用, 是否重试?");
    default: return QStringLiteral("未知的信息号！");
    }
}

void WriteErrorLogTo(const QString &path, const QString &text)
{
    try {
        // Items are separated by CR LF; the CRs inside an item stay single carriage returns.
        QByteArray content;
        QFile file(path);
        if (file.exists()) {
            // An existing log that cannot be read is left untouched and this entry is dropped,
            // rather than the file being overwritten.
            if (!file.open(QIODevice::ReadOnly))
                return;
            content = file.readAll();
            file.close();
            // Makes the new entry start after a CR LF even when the file's last item lacks one.
            if (!content.isEmpty() && !content.endsWith("\r\n"))
                content += "\r\n";
        } else {
            // A new log opens with a heading and its start time, ended like an item.
            content = (QStringLiteral("系统异常记录\r\r开始于") + now() + QStringLiteral("\r===================")).toUtf8()
                + "\r\n";
        }
        const QString item = now() + QStringLiteral(" 系统：") + AppInfo(QStringLiteral("AppName"))
            + QStringLiteral(" 登录用户：") + AppInfo(QStringLiteral("LoginUserName")) + QStringLiteral("\r")
            + QStringLiteral("错误信息:") + text;
        // Each entry is followed by two CR LFs, which leaves a blank line between entries.
        content += item.toUtf8() + "\r\n" + "\r\n";
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(content);
        file.close();
    } catch (...) {
        // The entry is lost; the program goes on.
    }
}

QString ErrorLogPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Creates the folder on every call, so the first write on a fresh profile has a folder to go
    // to.
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("errorlog.txt"));
}

void WriteErrorLog(const QString &text)
{
    WriteErrorLogTo(ErrorLogPath(), text);
}

} // namespace sd::services
