/*
 * Each instance takes a temporary server database for the given engine and names its account set
 * from a process-wide counter plus the last eight characters of that database's catalogue, so
 * repeated or parallel fixtures get distinct names. It then creates the account set and opens a
 * connection. Destruction closes the connection first; on postgresql it then drops the account
 * database by force and deletes its dbname row from Veltro in master, ignoring any error.
 */
#pragma once
// A fresh account set made by the real creation routine, with its procedures registered, and an
// open connection to it. Shared by the suites that need a whole account set (tests linking it
// also link sd_schema).
#include "db/Connection.h"
#include "schema/AccountSet.h"
#include "schema/procedures/Procedures.h"
#include "support/TestDb.h"
#include <QAtomicInt>
#include <memory>

namespace sdtest {

class AccountFixture {
public:
    explicit AccountFixture(const QString &engine = QStringLiteral("sqlite"))
        : m_server(std::make_unique<TempDatabase>(engine))
    {
        static QAtomicInt counter;
        sd::schema::registerProcedures();
        m_code = QStringLiteral("acct%1x%2").arg(counter.fetchAndAddRelaxed(1)).arg(m_server->catalog().right(8));
        sd::schema::AccountSetOptions o;
        o.code = m_code;
        o.name = QStringLiteral("测试公司");
        o.address = QStringLiteral("上海市 021-1234");
        sd::schema::createAccountSet(m_server->serverItems(), o);
        m_cs = sd::schema::accountConnectionString(m_server->serverItems(), m_code);
        connection = std::make_unique<sd::db::Connection>(m_cs);
        connection->open();
    }
    ~AccountFixture()
    {
        // Reset here because members are destroyed in reverse order, so m_server would otherwise
        // go before the connection to its database.
        connection.reset();
        if (m_server->engine() == QLatin1String("postgresql")) {
            try {
                sd::db::Connection admin(sd::schema::accountConnectionString(m_server->serverItems(), "postgres"));
                admin.open();
                admin.execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_code));
                sd::db::Connection master(sd::schema::accountConnectionString(m_server->serverItems(), "master"));
                master.open();
                master.execute(QStringLiteral("DELETE FROM Veltro WHERE dbname = :D"), {{QStringLiteral("D"), m_code}});
            } catch (...) {
            }
        }
    }
    sd::db::Connection *db() const { return connection.get(); }
    QString code() const { return m_code; }
    QString connectionString() const { return m_cs; }
    // Public so that suites can reach or replace the connection directly.
    std::unique_ptr<sd::db::Connection> connection;

private:
    std::unique_ptr<TempDatabase> m_server;
    QString m_code, m_cs;
};

} // namespace sdtest
