#pragma once
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace sd::schema {

// A failed account-set operation, with every error met on the way (one line each).
class AccountSetError : public std::runtime_error {
public:
    explicit AccountSetError(const QStringList &errors);
    const QStringList &errors() const { return m_errors; }
    QString message() const { return m_errors.join(QLatin1Char('\n')); }

private:
    QStringList m_errors;
};

// What the creation options page (or stockctl) supplies for a new account set.
struct AccountSetOptions {
    QString code;        // database name; a letter first, then letters, digits or "_"
    QString name;        // company name: catalogue fullname and ACCINFO.DANWEINAME
    QString address;     // ACCINFO.ADDRESSPHONE
    QString bank;        // ACCINFO.BANK
    bool perStoreCosting = true;  // ACCINFO.STOREHSFS
    bool allowNegative = true;    // ACCINFO.NEGCLOSEOFF
};

// The product code written to and listed from the catalogue.
inline constexpr const char *kProductCode = "QLT6400HV";

// ini/EncryptQLT6400.sql beside the running program.
QString defaultScriptPath();

// The creation script (CreateAccount.sql in the sources) ships as ini/EncryptQLT6400.sql: every
// line is the cipher-string form (DES-ECB, then Base64) of one line of SQL text. Its 8-byte key is
// derived from the fixed phrase "Kelvra731065382047316" by folding the phrase over itself: key
// byte i is the exclusive or of the phrase bytes at positions i, i + 8, i + 16 (sd::codec::scriptKey).
//
// Reads the encrypted creation script and returns its batches in order: the first line starts
// the first batch, every line holding the end marker closes the current batch, and text after
// the last marker is dropped. Throws AccountSetError when the file cannot be read or a line
// cannot be decrypted (naming the line).
QStringList readCreationScript(const QString &path);

// The code rules of the creation window (trimmed code not empty, starts with a letter) plus
// the rest of an identifier; returns the reason text, empty when the code is usable.
QString checkAccountCode(const QString &code);

// Creates an account set on the server named by serverItems (connection items without Initial
// Catalog): drops an existing database of that code, creates it, runs the creation script batch
// by batch, inserts the ACCINFO row and the catalogue row in master (creating the catalogue
// table when missing). SQLite: <data folder>/<code>.db and <data folder>/master.db;
// PostgreSQL: database <code> and database master. Throws AccountSetError with every error;
// no catalogue row is written when a step before it failed.
void createAccountSet(const QString &serverItems, const AccountSetOptions &options,
                      const QString &scriptPath = QString());

// Connection string of an account set (or of master) on a server.
QString accountConnectionString(const QString &serverItems, const QString &catalog);

} // namespace sd::schema
