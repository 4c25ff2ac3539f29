/*
 * Sets up one account set per test: a temporary database server for the chosen engine, the
 * registered procedures, a new account set made by the schema routine, and an open connection to
 * it. The destructor closes that connection first. On PostgreSQL it then drops the account
 * database through a separate connection and ignores any error.
 */
#pragma once
// A fresh account set made by the real creation routine, with its procedures registered, and an
// open connection to it. Shared by the window suites.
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
        // A process-wide counter and the last eight characters of the server's catalog form the
        // code, so successive fixtures in one process never reuse one: counter 3 on a catalog
        // ending "abcd1234" gives "acct3xabcd1234".
        m_code = QStringLiteral("acct%1x%2").arg(counter.fetchAndAddRelaxed(1)).arg(m_server->catalog().right(8));
        sd::schema::AccountSetOptions o;
        o.code = m_code;
        o.name = QStringLiteral("测试公司");
        sd::schema::createAccountSet(m_server->serverItems(), o);
        connection = std::make_unique<sd::db::Connection>(
            sd::schema::accountConnectionString(m_server->serverItems(), m_code));
        connection->open();
    }
    ~AccountFixture()
    {
        // Releasing this session first keeps the fixture's own connection out of the database
        // being dropped.
        connection.reset();
        if (m_server->engine() == QLatin1String("postgresql")) {
            try {
                // PostgreSQL cannot drop the database a session is connected to, so the drop runs
                // from "postgres"; failures are swallowed so the destructor never throws.
                sd::db::Connection admin(sd::schema::accountConnectionString(m_server->serverItems(), "postgres"));
                admin.open();
                admin.execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_code));
            } catch (...) {
            }
        }
    }
    sd::db::Connection *db() const { return connection.get(); }
    std::unique_ptr<sd::db::Connection> connection;

private:
    std::unique_ptr<TempDatabase> m_server;
    QString m_code;
};

} // namespace sdtest
