#pragma once
#include "db/Connection.h"
#include "schema/AccountSetStore.h"
#include <QString>
#include <QStringList>

// What the login window needs of the account sets on a server. The work itself is done by
// schema::AccountSetStore (catalogue, creation, demo set, deletion, import); this adds what
// belongs to the program's installation: the shipped demonstration file and the creation
// script beside the program.
namespace sd::connect {

using schema::ImportError;

// The product code and the catalogue query of this product.
QString productCode();      // "QLT6400HV"
QString catalogueQuery();   // "select * from Veltro   where SoftFlag = 'QLT6400HV'"

// Connection items without "Initial Catalog": the server (PostgreSQL) or data folder (SQLite).
QString serverItemsOf(const QString &connectionString);

// The rules a new code must pass: not empty, a letter first, and a name the engines accept as
// a database (letters, digits, "_"). The warning text, empty when usable.
QString checkAccountCode(const QString &code);

// Opens a connection to the catalogue database of the server connectionString names, making
// database and table when missing (AccountSetStore::openCatalogue). Throws DbError.
void openServer(db::Connection &connection, const QString &connectionString);
// Opens an account connection (the database must exist). Throws DbError.
void openAccount(db::Connection &connection, const QString &connectionString);

struct NewAccountSet {
    QString code, name, address, bank;
    bool perStoreCosting = true;
    bool allowNegative = true;
};
// Creates the set through the account server's creation routine. Throws
// schema::AccountSetError with every error; nothing is listed then.
void createAccountSet(const QString &serverItems, const NewAccountSet &set, const QString &scriptPath = {});
// The creation script used when none is named (empty: ini/EncryptQLT6400.sql beside the program).
void setCreationScriptPath(const QString &path);

// Attaches the shipped demonstration set (<programDir>/Nimbrel3000/DATA/QLT6400HVDEMO.db) under
// code and lists it. Throws when the file is missing or the set or database exists.
void attachDemoSet(const QString &serverItems, const QString &programDir, const QString &code,
                   const QString &name);
QString demoFile(const QString &programDir);

} // namespace sd::connect
