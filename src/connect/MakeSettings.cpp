// Build tool: makes the shipped settings database from its SQL text.
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

// Exits with 2 on wrong arguments, 1 when the script cannot be read, the file cannot be created or
// a statement fails, and 0 otherwise.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: sd_make_settings <script.sql> <out.db>\n");
        return 2;
    }
    QFile script(QString::fromLocal8Bit(argv[1]));
    if (!script.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    // Removed first so the script builds into an empty database rather than into an earlier file's
    // tables.
    QFile::remove(out);
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("settings"));
        db.setDatabaseName(out);
        if (!db.open()) {
            std::fprintf(stderr, "cannot create %s\n", argv[2]);
            return 1;
        }
        QString statement;
        // Lines starting with "--" are dropped. Other lines gather until one ends with ";", and
        // the gathered text then runs as one statement, so a CREATE TABLE spread over four lines
        // runs once. Text after the last ";" never runs.
        for (const QString &line : QString::fromUtf8(script.readAll()).split(QLatin1Char('\n'))) {
            if (line.trimmed().startsWith(QLatin1String("--")))
                continue;
            statement += line + QLatin1Char('\n');
            if (line.trimmed().endsWith(QLatin1Char(';'))) {
                QSqlQuery q(db);
                if (!q.exec(statement)) {
                    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                    rc = 1;
                    break;
                }
                statement.clear();
            }
        }
        db.close();
    }
    // Called after the block has ended, so no QSqlDatabase handle for the connection is still
    // alive.
    QSqlDatabase::removeDatabase(QStringLiteral("settings"));
    return rc;
}
