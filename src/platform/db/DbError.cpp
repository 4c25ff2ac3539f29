/*
 * Implements DbError's constructor, its numeric code, the class name shown to the operator, and
 * building one from a QtSql error. fromSql hands classification to the engine's driver. It passes
 * no connection string, so a recognised error names the generic database word and "?" as its
 * place. Any caller context is added to the message only.
 */
#include "DbError.h"
#include "EngineDriver.h"

namespace sd::db {

DbError::DbError(ErrorKind kind, const QString &message, const QString &nativeCode, const QString &engineText)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_nativeCode(nativeCode),
      m_engineText(engineText)
{
}

int DbError::number() const
{
    bool ok = false;
    // A native code that is not a plain integer (letters, or empty) fails the conversion and gives
    // -1.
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
    case ErrorKind::Corrupt: return QStringLiteral("EDatabaseCorruptError");
    case ErrorKind::Busy: return QStringLiteral("ELockError");
    case ErrorKind::Permission: return QStringLiteral("EPermissionError");
    // Other falls through to the generic name.
    case ErrorKind::Other: break;
    }
    return QStringLiteral("EDatabaseError");
}

DbError DbError::fromSql(const QSqlError &err, bool postgres, const QString &context)
{
    const DbError e = EngineDriver::of(postgres ? Engine::PostgreSQL : Engine::SQLite).error(err);
    if (context.isEmpty())
        return e;
    // Context goes after a carriage return. The kind, native code and engine text are copied
    // unchanged, so callers testing kind() see the same result with or without context.
    return DbError(e.kind(), e.message() + QStringLiteral("\r") + context, e.nativeCode(), e.engineText());
}

} // namespace sd::db
