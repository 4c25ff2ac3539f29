#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace sd::db {
class Connection;
}

namespace sd::schema {

// A maintenance command that did not happen, with the reason in the operator's words. Unless
// the text says otherwise the account set is unchanged.
class MaintenanceError : public std::runtime_error {
public:
    enum class Kind { Failed, InUse, BadBackup, ToolsMissing, SameVersion };
    MaintenanceError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), kind(kind), message(message) {}
    Kind kind;
    QString message;
};

// The schema version this program makes and expects (ACCINFO.VERSION), and the program's own
// version as major.minor.release.build.
inline constexpr const char *kDataVersion = "2.5";
inline constexpr const char *kProgramVersion = "2.5.0.1";

// Backup, restore, system data rebuild and upgrade of one account set.
//
// Backups are files on the workstation that runs the program, extension ".vt":
//   SQLite: a copy of the database file made with SQLite's online backup, consistent while
//   other workstations keep working;
//   PostgreSQL: a pg_dump archive in the custom format, made and read by the client tools of
//   the server's major version (pg_dump, pg_restore), found beside the server's installation
//   or on PATH (STOCKDESK_PG_BIN names a folder to look in first).
//
// A restore never loses the current set: the backup is restored into a new database (or file)
// beside it and checked (it opens, every table and view is there, its version is known); only
// then does it take the set's place. A damaged or truncated backup leaves the set as it was.
//
// Other sessions: PostgreSQL lists the sessions on the set (pg_stat_activity). Sessions of this
// program that the caller names are ended (pg_terminate_backend); any other session refuses the
// restore. SQLite has no sessions to list: the restore writes the file under its write lock,
// so it waits for a workstation that is saving (and fails as busy after the lock timeout);
// workstations that only have the set open read the restored data from their next statement.
class Maintenance {
public:
    // serverItems: connection items without Initial Catalog; code: the account set.
    Maintenance(const QString &serverItems, const QString &code);

    QString code() const { return m_code; }

    // <code><yyyyMMddhhmm>.vt
    static QString proposedBackupName(const QString &code, const QDateTime &when = QDateTime::currentDateTime());

    // Writes a backup of the set to file, replacing a file of that name only once the new
    // backup is complete. Throws MaintenanceError.
    void backup(const QString &file) const;

    // The sessions on the set other than ownSessions (PostgreSQL backend ids), as text for a
    // message; always empty on SQLite.
    QStringList otherSessions(const QList<qint64> &ownSessions = {}) const;
    // The PostgreSQL backend id of a connection (0 on SQLite).
    static qint64 sessionId(db::Connection &c);

    // Replaces the set with the backup in file (see above). ownSessions: sessions of this
    // program on the set that may be ended. Throws MaintenanceError; the set is then unchanged.
    void restore(const QString &file, const QList<qint64> &ownSessions = {}) const;

    // Empties the bills and the stock history and returns the set to the not-started state
    // (open period 199912, no start date, every cost price 0), in one transaction. Master data
    // stays. Bill lines whose header is gone are removed too; returns how many.
    int rebuild() const;

    // ----- upgrade
    // ACCINFO.VERSION of the set as text; a set without one counts as "1.8".
    static QString dataVersion(db::Connection &c);
    QString dataVersion() const;
    // The first n characters of the program version, n the length of the data version.
    static QString comparedVersion(const QString &programVersion, const QString &dataVersion);
    // ini/UpgradeDB.sql beside the running program.
    static QString defaultUpgradeScriptPath();
    // The batches of an upgrade script: the first line starts the first batch, every line
    // containing "----------ENDFLAG" closes one, and text after the last marker is dropped.
    // Throws MaintenanceError when the file cannot be read.
    static QStringList readUpgradeScript(const QString &path);
    // Refuses (SameVersion) when the set's version equals the compared program version; runs the
    // script's batches in order in one transaction. Returns the number of batches run. Throws
    // MaintenanceError; the set is then unchanged.
    int upgrade(const QString &scriptPath = QString(), const QString &programVersion = QString::fromLatin1(kProgramVersion)) const;

private:
    QString m_server;
    QString m_code;
};

} // namespace sd::schema
