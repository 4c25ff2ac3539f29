#pragma once
#include "AccountSet.h"
#include "db/Connection.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace sd::schema {

// One row of this product's catalogue.
struct CatalogueEntry {
    QString code;   // dbname
    QString name;   // fullname
};

// A failed import of base data: the table that failed; the tables copied before it stay copied.
class ImportError : public std::runtime_error {
public:
    ImportError(const QString &table, const QString &message)
        : std::runtime_error(QStringLiteral("导入 %1 表出错：%2").arg(table, message).toStdString()),
          table(table), message(message) {}
    QString table, message;
};

// The account sets of this product on one server, and the one place that administers them:
// the catalogue (table Veltro in the catalogue database "master"), creation from the creation
// script, the demonstration set, deletion and the import of base data. The login window and
// stockctl both work through it; what differs between the engines is asked of the engine's
// driver (db::EngineDriver).
//
// SQLite: <data folder>/<code>.db, the catalogue in <data folder>/master.db.
// PostgreSQL: database <code>, the catalogue in database master.
class AccountSetStore {
public:
    // Connection items of the server; an Initial Catalog item is ignored.
    explicit AccountSetStore(const QString &connectionItems);

    QString serverItems() const { return m_items; }
    const db::EngineDriver &driver() const { return *m_driver; }
    QString connectionString(const QString &code) const;
    QString catalogueConnectionString() const;

    // ----- the catalogue
    // Opens c on the catalogue database, making the database and its table when missing
    // (also when another workstation makes them at the same moment). The embedded engine's
    // data folder must exist. Throws DbError.
    void openCatalogue(db::Connection &c) const;
    // Creates the catalogue table on a connection to the catalogue database when missing.
    static void ensureCatalogueTable(db::Connection &master);
    // This product's account sets in catalogue order. Only reads: a server without a catalogue
    // lists nothing.
    QList<CatalogueEntry> list() const;
    // Whether the catalogue has a row of any product for code (letter case ignored, since
    // database and file names may ignore it).
    bool isListed(const QString &code) const;
    bool isListedForProduct(const QString &code) const;
    void addToCatalogue(const QString &code, const QString &name) const;
    void removeFromCatalogue(const QString &code) const;

    // ----- account sets
    // Creates an account set: refuses a code the catalogue lists before touching any database;
    // replaces a database of that code that no catalogue row names; runs the creation script
    // batch by batch and inserts the ACCINFO row in one transaction; checks that every table
    // and view the program uses exists; only then writes the catalogue row. A failure drops
    // what was made and throws AccountSetError.
    void create(const AccountSetOptions &options, const QString &scriptPath = QString()) const;
    // Takes over a database file made elsewhere (the demonstration set) as account set code:
    // SQLite copies the file, PostgreSQL gets a set made by the creation routine and the file's
    // rows table by table. Then the completeness check and the catalogue row. Throws
    // AccountSetError or DbError.
    void attach(const QString &file, const QString &code, const QString &name,
                const QString &scriptPath = QString()) const;
    // Drops a set of this product's catalogue and removes its row; a database already gone is
    // no error. A code the catalogue does not list for this product is refused.
    void drop(const QString &code) const;
    // Copies the base data of source into target, table by table in importTables() order, each
    // table in its own transaction; stops at the first table that fails (ImportError). Of the
    // key counters only those of the imported master-data tables are taken (the larger of both
    // sets' values), never the bill-number serials or the journal counter. Both sets must be
    // listed for this product. Returns the tables copied.
    QStringList importBaseData(const QString &source, const QString &target) const;

    // The base-data tables, in the order they are copied.
    static QStringList importTables();
    // Every table and view the program uses (those the creation script makes), upper case.
    static QStringList requiredObjects();
    // Those missing from an account set's database.
    static QStringList missingObjects(db::Connection &account);

private:
    void build(const AccountSetOptions &options, const QStringList &batches) const;
    void verifyComplete(const QString &code) const;
    void dropQuietly(const QString &code) const;
    void refuseUnlisted(const QString &code) const;
    void copyCounters(db::Connection &from, db::Connection &to) const;
    // Runs fn on a connection to the catalogue when it exists; false when there is none yet.
    template <typename Fn> bool withExistingCatalogue(Fn fn) const;

    QString m_items;
    const db::EngineDriver *m_driver;
};

} // namespace sd::schema
