#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Fresh, empty databases for the database-level suites. SQLite always; PostgreSQL when
// STOCKDESK_TEST_PG holds connection items for a server ("Data Source=127.0.0.1:55432;User ID=postgres").
namespace sdtest {

QStringList engines();                    // "sqlite" and, when configured, "postgresql"
QString pgServerItems();                  // the STOCKDESK_TEST_PG items, or empty

// Owns one empty database until destroyed (the PostgreSQL database is dropped then).
class TempDatabase {
public:
    explicit TempDatabase(const QString &engine);
    ~TempDatabase();
    QString connectionString() const { return m_cs; }
    // Items without Initial Catalog: the server (PostgreSQL) or the data folder (SQLite).
    QString serverItems() const { return m_server; }
    QString catalog() const { return m_catalog; }
    QString engine() const { return m_engine; }

private:
    QString m_engine, m_cs, m_server, m_catalog;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Adds the engine rows to a data-driven test: call from initTestCase_data().
void addEngineRows();

} // namespace sdtest
