#include "DbError.h"

namespace sd::db {

DbError::DbError(ErrorKind kind, const QString &message, const QString &nativeCode)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_nativeCode(nativeCode)
{
}

int DbError::number() const
{
    bool ok = false;
    const int n = m_nativeCode.toInt(&ok);
    return ok ? n : -1;
}

QString DbError::className() const
{
    switch (m_kind) {
    case ErrorKind::DuplicateKey: return QStringLiteral("EDuplicateKeyError");
    case ErrorKind::Constraint: return QStringLiteral("EConstraintError");
    case ErrorKind::NotFound: return QStringLiteral("ERecordNotFoundError");
    case ErrorKind::Connection: return QStringLiteral("EConnectionError");
    case ErrorKind::Syntax: return QStringLiteral("ESqlSyntaxError");
    case ErrorKind::Other: break;
    }
    return QStringLiteral("EDatabaseError");
}

DbError DbError::fromSql(const QSqlError &err, bool postgres, const QString &context)
{
    const QString code = err.nativeErrorCode();
    QString text = err.databaseText().trimmed();
    if (text.isEmpty())
        text = err.text().trimmed();
    if (!context.isEmpty())
        text += QStringLiteral("\r") + context;
    ErrorKind kind = ErrorKind::Other;
    if (err.type() == QSqlError::ConnectionError)
        kind = ErrorKind::Connection;
    if (postgres) {
        // SQLSTATE classes: 23505 unique violation, 23xxx integrity, 08xxx connection,
        // 42xxx syntax or unknown object.
        if (code == QLatin1String("23505"))
            kind = ErrorKind::DuplicateKey;
        else if (code.startsWith(QLatin1String("23")))
            kind = ErrorKind::Constraint;
        else if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")))
            kind = ErrorKind::Connection;
        else if (code.startsWith(QLatin1String("42")))
            kind = ErrorKind::Syntax;
        else if (code.isEmpty() && (text.contains(QLatin1String("duplicate key"))))
            kind = ErrorKind::DuplicateKey;
    } else {
        // SQLite extended result codes: 1555 primary key, 2067 unique, 19 and its family constraint.
        const int n = code.toInt();
        if (n == 1555 || n == 2067 || text.contains(QLatin1String("UNIQUE constraint failed")))
            kind = ErrorKind::DuplicateKey;
        else if (n == 19 || (n & 0xff) == 19 || text.contains(QLatin1String("constraint failed")))
            kind = ErrorKind::Constraint;
        else if (text.contains(QLatin1String("syntax error")) || text.contains(QLatin1String("no such")))
            kind = ErrorKind::Syntax;
        else if (n == 14 || n == 26 || (n & 0xff) == 10)
            kind = ErrorKind::Connection;
    }
    return DbError(kind, text, code);
}

} // namespace sd::db
