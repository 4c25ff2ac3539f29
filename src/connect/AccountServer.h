#pragma once
#include "db/Connection.h"
#include <QString>
#include <QStringList>
#include <stdexcept>

// Everything the login window does to account sets on a server goes through here: the
// catalogue, creation through the account server's routine, the demonstration set, deletion and
// the import of base data.
namespace sd::connect {

// The product code and the catalogue query of this product.
QString productCode();      // "QLT6400HV"
QString catalogueQuery();   // "select * from Veltro   where SoftFlag = 'QLT6400HV'"

// Connection items without "Initial Catalog": the server (PostgreSQL) or data folder (SQLite).
QString serverItemsOf(const QString &connectionString);

// The rules a new code must pass: not empty, a letter first, and a name the engines accept as
// a database (letters, digits, "_"). The warning text, empty when usable.
QString checkAccountCode(const QString &code);

// Opens a connection to the catalogue database of a server. SQLite: the data folder must exist
// (the catalogue file is made when missing); PostgreSQL: the catalogue database is made when
// missing. Throws DbError.
void openServer(db::Connection &connection, const QString &connectionString);
// Opens an account connection (the database must exist). Throws DbError.
void openAccount(db::Connection &connection, const QString &connectionString);

// Creates the catalogue table when missing (on a connection to the catalogue database).
void ensureCatalogue(db::Connection &master);

struct NewAccountSet {
    QString code, name, address, bank;
    bool perStoreCosting = true;
    bool allowNegative = true;
};
// Creates the set through the account server (database, script, header row, catalogue row).
// Throws std::runtime_error with every error; nothing is listed then.
void createAccountSet(const QString &serverItems, const NewAccountSet &set, const QString &scriptPath = {});
// The creation script used when none is named (empty: ini/EncryptQLT6400.sql beside the program).
void setCreationScriptPath(const QString &path);

// Attaches the shipped demonstration set (<programDir>/Nimbrel3000/DATA/QLT6400HVDEMO.db) under
// code and writes its catalogue row. Throws when the files are missing or the database exists.
void attachDemoSet(const QString &serverItems, const QString &programDir, const QString &code,
                   const QString &name);
QString demoFile(const QString &programDir);

// Drops the account set's database; one that is already gone is no error, so a stale catalogue
// row can still be removed. Throws DbError.
void dropAccountSet(const QString &serverItems, const QString &dbname);
void removeCatalogueRow(db::Connection &master, const QString &dbname);
void insertCatalogueRow(const QString &serverItems, const QString &dbname, const QString &fullname);

// The base-data tables, in the order they are copied.
QStringList importTables();
// A failed import: the table that failed, the tables copied before it stay copied.
class ImportError : public std::runtime_error {
public:
    ImportError(const QString &table, const QString &message)
        : std::runtime_error(message.toStdString()), table(table), message(message) {}
    QString table, message;
};
// Copies the base data of source into target, table by table in the listed order; stops at
// the first table that fails (ImportError). Returns the tables copied.
QStringList importBaseData(const QString &serverItems, const QString &source, const QString &target);

} // namespace sd::connect
