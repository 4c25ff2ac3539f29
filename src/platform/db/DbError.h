#pragma once
#include <QString>
#include <QSqlError>
#include <stdexcept>

namespace sd::db {

// What went wrong, independent of the engine's wording. Callers test the kind.
enum class ErrorKind { DuplicateKey, Constraint, NotFound, Connection, Syntax, Other };

// Every failure of the data layer is thrown as a DbError (or a subclass). It carries the
// engine's message, the kind, the engine's native code when it has one and a class name
// that is shown to the operator beside the message.
class DbError : public std::runtime_error {
public:
    DbError(ErrorKind kind, const QString &message, const QString &nativeCode = {});
    ErrorKind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QString nativeCode() const { return m_nativeCode; }
    // A number for LastErrorCode-style fields: the native code when numeric, else -1.
    int number() const;
    QString className() const;

    // Builds a DbError from a QtSql error, classifying it by the engine's codes.
    static DbError fromSql(const QSqlError &err, bool postgres, const QString &context = {});

private:
    ErrorKind m_kind;
    QString m_message;
    QString m_nativeCode;
};

} // namespace sd::db
