/*
 * Makes a fresh, uniquely named database for each test: SQLite always, PostgreSQL only when
 * STOCKDESK_TEST_PG is set. TempDatabase creates it in its constructor and removes it when
 * destroyed, so a test holds one for exactly as long as it needs it.
 */
#include "TestDb.h"
#include "db/Connection.h"
#include <QAtomicInt>
#include <QCoreApplication>
#include <QTest>
#include <QUuid>

namespace sdtest {

QString pgServerItems()
{
    // Trimming means a value of only whitespace counts as unset.
    return qEnvironmentVariable("STOCKDESK_TEST_PG").trimmed();
}

QStringList engines()
{
    QStringList e{QStringLiteral("sqlite")};
    if (!pgServerItems().isEmpty())
        e << QStringLiteral("postgresql");
    return e;
}

void addEngineRows()
{
    QTest::addColumn<QString>("engine");
    for (const QString &e : engines())
        QTest::newRow(e.toUtf8().constData()) << e;
}

static QString adminItems()
{
    return QStringLiteral("Provider=PostgreSQL;") + pgServerItems();
}

TempDatabase::TempDatabase(const QString &engine) : m_engine(engine)
{
    static QAtomicInt counter;
    // The process id, a per-process counter and eight characters of a UUID keep names distinct
    // across parallel runs and repeated instances, such as sdtest_4211_0_ plus the eight UUID
    // characters.
    m_catalog = QStringLiteral("sdtest_%1_%2_%3")
                    .arg(QCoreApplication::applicationPid())
                    .arg(counter.fetchAndAddRelaxed(1))
                    .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    if (engine == QLatin1String("postgresql")) {
        m_server = adminItems();
        // Connects to the postgres catalog, because the new one does not exist yet.
        sd::db::Connection admin(m_server + QStringLiteral(";Initial Catalog=postgres"));
        admin.open();
        admin.execute(QStringLiteral("CREATE DATABASE ") + m_catalog);
        admin.close();
    } else {
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = QStringLiteral("Provider=SQLite;Data Source=") + m_dir->path();
        sd::db::Connection c(m_server + QStringLiteral(";Initial Catalog=") + m_catalog);
        c.open(sd::db::Connection::OpenMode::CreateIfMissing);
        c.close();
    }
    m_cs = m_server + QStringLiteral(";Initial Catalog=") + m_catalog;
}

TempDatabase::~TempDatabase()
{
    if (m_engine == QLatin1String("postgresql")) {
        // Errors are swallowed, since a throwing destructor would terminate the program. The
        // SQLite folder goes away when m_dir is destroyed.
        try {
            sd::db::Connection admin(m_server + QStringLiteral(";Initial Catalog=postgres"));
            admin.open();
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_catalog + QStringLiteral(" WITH (FORCE)"));
        } catch (...) {
        }
    }
}

} // namespace sdtest
