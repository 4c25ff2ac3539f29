#pragma once
#include "db/Connection.h"
#include <QList>
#include <QString>
#include <memory>

namespace sd::connect {

// One row of DBLINK or DBLINK20040928: one item of a connection string.
struct LinkRow {
    QString id;
    QString keyword;
    QString value;
};

// The directory of the running program, with a trailing separator ("" before the application
// object exists). Tests point it elsewhere.
QString programDir();
void setProgramDir(const QString &dir); // empty restores the real one

// The folder of this user's connection settings (the data-link file "StockLINK.UDL" and the
// settings database it names). The program's folder holds the shipped defaults and is read-only
// once installed, so the settings live in the user's writable configuration folder; the first
// time it is used the files are copied there from the program's folder (the shipped defaults,
// or settings an older version kept beside the program). With a test's program folder set,
// the settings stay in that folder.
QString settingsDir();
void setSettingsDir(const QString &dir); // tests; empty restores the default

// "FILE NAME=" + settings folder + "StockLINK.UDL": the settings connection as the login
// window names it.
QString settingsLinkString(const QString &dir = settingsDir());

// The stored server password is scrambled with the program's codec. This keeps it from being
// read at a glance in the settings file; it is not protection, as the key ships with the
// program. A value stored in plain text by an older version is read as it is.
QString scramblePassword(const QString &plain);
QString unscramblePassword(const QString &stored);

// Turns a connection string into one the data layer opens: a "FILE NAME=" string is replaced by
// the initstring of the data-link file it names (a "." data source meaning the file's folder),
// and an embedded data source of "(local)", "." or nothing becomes the default data folder.
QString resolveConnectionString(const QString &text);
// The "data" folder in the user's application-data location, created when missing.
QString defaultDataFolder();

// The local settings as the login window reads them.
class LinkSettings {
public:
    // Opens the settings database named by the data-link file of dir: a first attempt whose
    // error is swallowed, then a second one that throws.
    explicit LinkSettings(const QString &dir = settingsDir());
    ~LinkSettings();

    // Reads SETDBLINK and the rows of the mode's table and composes the settings string.
    void load();

    int securityFlag() const { return m_flag; }
    bool integrated() const { return m_flag == 1; }
    const QList<LinkRow> &rows() const { return m_rows; }
    QString connectionString() const { return m_linkStr; }
    QString serverName() const { return m_serverName; }
    QString loginName() const { return m_loginName; }
    QString password() const { return m_password; }

    // The server dialog's result: SQL mode needs server and user, integrated mode the server.
    // Returns false, saving nothing, when a required box is empty.
    bool save(bool sqlLogin, const QString &server, const QString &user, const QString &password);

    db::Connection &connection() { return *m_conn; }

private:
    std::unique_ptr<db::Connection> m_conn;
    int m_flag = 0;
    QList<LinkRow> m_rows;
    QString m_linkStr, m_serverName, m_loginName, m_password;
};

// The strings the program composes. Items are joined with ";" in the order given.
// The settings rows in ID order, the first row as it is, every following row whose keyword is
// "Initial Catalog" with its value replaced by catalog (account connection).
QString composeSettingsString(const QList<LinkRow> &rows);
QString composeAccountString(const QList<LinkRow> &rows, const QString &catalog);
// The server dialog's test with an SQL login (PostgreSQL server).
QString composeSqlLoginString(const QString &server, const QString &user, const QString &password);
// The administration connection as "Sa" with the typed password.
QString composeSaString(const QString &server, const QString &password);
// The integrated test (embedded engine: the server name is the data folder).
QString composeIntegratedString(const QString &server);
// The settings rows with the value of the "0004" row replaced by the catalogue database.
QString composeMasterFromRows(const QList<LinkRow> &rows);

} // namespace sd::connect
