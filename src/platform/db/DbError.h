#pragma once
#include <QString>
#include <QSqlError>
#include <stdexcept>

namespace sd::db {

// What went wrong, independent of the engine's wording. Callers test the kind.
// Corrupt: the database file is damaged or is no database; Busy: another workstation holds
// what the statement needs (locked, deadlock, in use); Permission: the login lacks a right on
// the server (the message names the right).
enum class ErrorKind { DuplicateKey, Constraint, NotFound, Connection, Syntax, Corrupt, Busy, Permission, Other };

// Every failure of the data layer is thrown as a DbError (or a subclass). It carries the
// message, the kind, the engine's native code when it has one and a class name that is shown
// to the operator beside the message. For the kinds the program knows the message is a Chinese
// sentence naming the account set or file, followed by the engine's own text (engineText()),
// which stays for support.
class DbError : public std::runtime_error {
public:
    DbError(ErrorKind kind, const QString &message, const QString &nativeCode = {},
            const QString &engineText = {});
    ErrorKind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QString nativeCode() const { return m_nativeCode; }
    // The engine's own wording (empty for errors the program raises itself).
    QString engineText() const { return m_engineText; }
    // A number for LastErrorCode-style fields: the native code when numeric, else -1.
    int number() const;
    QString className() const;

    // Builds a DbError from a QtSql error, classifying it by the engine's codes (through the
    // engine's driver; a Connection's own errors also name its account set).
    static DbError fromSql(const QSqlError &err, bool postgres, const QString &context = {});

private:
    ErrorKind m_kind;
    QString m_message;
    QString m_nativeCode;
    QString m_engineText;
};

} // namespace sd::db
