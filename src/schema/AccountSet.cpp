/*
 * Checks account-set codes, builds the default script path and connection strings, and decrypts an
 * encrypted SQL script into batches. `createAccountSet` hands the actual creation to
 * `AccountSetStore`. `readCreationScript` reports failures by throwing `AccountSetError` with a
 * single message.
 */
#include "AccountSet.h"
#include "AccountSetStore.h"
#include "codec/CipherString.h"
#include "db/EngineDriver.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sd::schema {

namespace {

// Any decrypted line containing this text closes the batch being built.
const QLatin1String kEndMarker("----------ENDFLAG");

QStringList oneError(const QString &text) { return QStringList{text}; }

} // namespace

// `what()` carries all messages joined by newlines, and the list itself is kept in `m_errors`.
AccountSetError::AccountSetError(const QStringList &errors)
    : std::runtime_error(errors.join(QLatin1Char('\n')).toStdString()), m_errors(errors)
{
}

QString defaultScriptPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ini/EncryptQLT6400.sql"));
}

QString accountConnectionString(const QString &serverItems, const QString &catalog)
{
    return sd::db::EngineDriver::withCatalog(serverItems, catalog);
}

// Returns an empty string when the code is valid, otherwise the message of the first failed rule.
// The code is trimmed first, so " ab1 " is checked as "ab1", while "9ab" fails the first-letter
// rule before any later check.
QString checkAccountCode(const QString &rawCode)
{
    const QString code = rawCode.trimmed();
    if (code.isEmpty())
        return QStringLiteral("帐套编码不能为空");
    const QChar first = code.at(0);
    if (!((first >= QLatin1Char('A') && first <= QLatin1Char('Z')) || (first >= QLatin1Char('a') && first <= QLatin1Char('z'))))
        return QStringLiteral("帐套编码必须以a..Z或A...Z字母开头");
    // The code becomes a database and file name: only letters, digits and "_" may follow.
    for (QChar c : code)
        if (!(c.isDigit() && c.unicode() < 128) && !((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            && c != QLatin1Char('_'))
            return QStringLiteral("帐套编码只能包含字母、数字和下划线");
    if (code.size() > 50)
        return QStringLiteral("帐套编码不能超过50个字符");
    // Compared case-insensitively, so "Master" or "Template1" are rejected as well.
    if (code.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0
        || code.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0
        || code.startsWith(QLatin1String("template"), Qt::CaseInsensitive))
        return QStringLiteral("帐套编码不能使用系统数据库的名称");
    return QString();
}

QStringList readCreationScript(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AccountSetError(oneError(QStringLiteral("不能读取建帐脚本文件：%1").arg(QDir::toNativeSeparators(path))));
    const QList<QByteArray> raw = file.readAll().split('\n');
    const QByteArray key = sd::codec::scriptKey();
    QStringList batches;
    QString command;
    bool first = true;
    for (int i = 0; i < raw.size(); ++i) {
        QByteArray line = raw.at(i);
        // Dropping the carriage return lets files with CRLF line ends decrypt the same as LF
        // files.
        if (line.endsWith('\r'))
            line.chop(1);
        // A file ending in a newline splits into a final empty element, which is skipped.
        if (i == raw.size() - 1 && line.isEmpty())
            break;
        QString text;
        try {
            // A blank line is not decrypted and adds an empty line to the current batch.
            text = line.trimmed().isEmpty() ? QString() : sd::codec::cipherString(QString::fromLatin1(line.trimmed()), key, false);
        } catch (const std::exception &e) {
            throw AccountSetError(oneError(QStringLiteral("建帐脚本第%1行不能解密：%2").arg(i + 1).arg(QString::fromUtf8(e.what()))));
        }
        if (first) {
            command = text;
            first = false;
        } else if (text.contains(kEndMarker)) {
            batches << command;
            command = QStringLiteral(" ");
        } else {
            command += QStringLiteral("\r\n") + text;
        }
    }
    return batches;
}

void createAccountSet(const QString &serverItems, const AccountSetOptions &options, const QString &scriptPath)
{
    AccountSetStore(serverItems).create(options, scriptPath);
}

} // namespace sd::schema
