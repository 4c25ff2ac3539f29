/*
 * Administers the account sets of one server: a catalogue table in the catalogue database records
 * which databases belong to which product, and the create, attach, drop and import operations keep
 * that table and the databases in step. Creation checks the code, reads the script and refuses a
 * listed code; build() then replaces and fills the database, and only after that does
 * addToCatalogue() write the row. When a later step fails, dropQuietly() removes the database that
 * was made, so no half-made set stays behind without a row. Engine differences such as making,
 * dropping or adopting a database go through the EngineDriver picked in the constructor and kept
 * beside m_items for every later call.
 */
#include "AccountSetStore.h"
#include "AccountObjects.inc"
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace sd::schema {

using db::Connection;
using db::ConnectionString;
using db::DbError;
using db::EngineDriver;

namespace {

// Name of the catalogue database, passed as the catalog of a connection string like any set code.
const QString kCatalogue = QStringLiteral("master");
// Refusal text for a code the catalogue already lists; create and attach both use it.
const QString kListedText = QStringLiteral("帐套编码已经存在，请重新输入帐套编码");

// Value of SoftFlag that marks this product's rows in the catalogue table, which other products
// may share.
QString product() { return QString::fromLatin1(kProductCode); }

// Wraps one message as a single-line AccountSetError.
AccountSetError oneError(const QString &text) { return AccountSetError(QStringList{text}); }

// Copies every row of table from one connection to the other, by column name, in one
// transaction of the target.
void copyTable(Connection &from, Connection &to, const QString &table)
{
    // The target statement is built from the source's column names, so the target must have each
    // of them; target columns the source lacks keep their defaults.
    QSqlQuery rows = from.exec(QStringLiteral("SELECT * FROM ") + table);
    const QSqlRecord rec = rows.record();
    QStringList names, marks;
    for (int i = 0; i < rec.count(); ++i) {
        names << rec.fieldName(i);
        marks << QStringLiteral("?");
    }
    // For a table with columns A and B this gives INSERT INTO T (A,B) VALUES (?,?), and values are
    // bound by position in the order of the source record.
    const QString insert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QLatin1Char(','))
                           + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    // All rows of the table commit together; a failed prepare or insert rolls back the whole table
    // and rethrows, so this table is left as it was in the target.
    to.beginTrans();
    try {
        // Prepared once from the translated text, then executed once per source row with fresh
        // bound values.
        QSqlQuery ins(to.database());
        if (!ins.prepare(to.translate(insert)))
            throw to.failure(ins);
        while (rows.next()) {
            for (int i = 0; i < rec.count(); ++i)
                ins.bindValue(i, rows.value(i));
            if (!ins.exec())
                throw to.failure(ins);
        }
        to.commit();
    } catch (...) {
        to.rollback();
        throw;
    }
}

} // namespace

AccountSetStore::AccountSetStore(const QString &connectionItems)
{
    // Any Initial Catalog is removed so that m_items names only the server; every connection
    // string is later built from it by adding a catalog.
    ConnectionString cs(connectionItems);
    cs.remove(QStringLiteral("Initial Catalog"));
    m_items = cs.toString();
    // The store keeps the address of the driver that EngineDriver::of returns for these items.
    m_driver = &EngineDriver::of(cs);
}

QString AccountSetStore::connectionString(const QString &code) const
{
    return EngineDriver::withCatalog(m_items, code);
}

QString AccountSetStore::catalogueConnectionString() const
{
    return connectionString(kCatalogue);
}

// ------------------------------------------------------------------------------ catalogue

void AccountSetStore::openCatalogue(Connection &c) const
{
    // Closing first lets a connection that was open elsewhere be pointed at the catalogue.
    c.close();
    c.setConnectionString(catalogueConnectionString());
    // The server check runs before the first open, so its failure surfaces before any attempt to
    // make the catalogue database.
    m_driver->checkServer(m_items);
    try {
        // If the first open fails, the catalogue database is made and the open is tried again; if
        // making it also fails, the caller sees the original open error, not the one from making
        // the database.
        c.open();
    } catch (const DbError &first) {
        // A new server has no catalogue database yet: make it, then try again.
        try {
            m_driver->ensureDatabase(m_items, kCatalogue);
        } catch (const DbError &) {
            throw first;
        }
        c.open();
    }
    // Runs on every open, so a catalogue database that exists without its table gets the table
    // too.
    ensureCatalogueTable(c);
}

void AccountSetStore::ensureCatalogueTable(Connection &master)
{
    // The CREATE runs only when the table is absent.
    if (master.tableExists(QStringLiteral("Veltro")))
        return;
    try {
        // The quoted "order" column is an auto-number taken from the driver; list() sorts by it,
        // so sets come out in the order they were added.
        master.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS Veltro (\"order\" ") + master.driver().autoNumberKey()
                       + QStringLiteral(", dbname VARCHAR(50), fullname VARCHAR(50), SoftFlag VARCHAR(50))"));
    } catch (const DbError &) {
        // Two workstations making it at once: one of them wins.
        if (!master.tableExists(QStringLiteral("Veltro")))
            throw;
    }
}

template <typename Fn> bool AccountSetStore::withExistingCatalogue(Fn fn) const
{
    // Unlike openCatalogue this creates nothing, so reads and removals on a fresh server see an
    // empty catalogue instead of making one.
    Connection c(catalogueConnectionString());
    try {
        c.open();
    } catch (const DbError &first) {
        // When the open fails, a missing catalogue database yields false; an existing one means
        // the open failed for another reason, and that error is rethrown; a failing existence
        // check also rethrows the open error.
        bool exists = true;
        try {
            exists = m_driver->databaseExists(m_items, kCatalogue);
        } catch (const DbError &) {
            throw first;
        }
        if (!exists)
            return false;
        throw;
    }
    // A catalogue database without the table also counts as having no catalogue.
    if (!c.tableExists(QStringLiteral("Veltro")))
        return false;
    fn(c);
    return true;
}

QList<CatalogueEntry> AccountSetStore::list() const
{
    QList<CatalogueEntry> rows;
    withExistingCatalogue([&](Connection &c) {
        // The SoftFlag filter leaves out other products' rows, and the ordering follows the
        // auto-numbered column.
        QSqlQuery q = c.exec(QStringLiteral("SELECT dbname, fullname FROM Veltro WHERE SoftFlag = :F ORDER BY \"order\""),
                             {{QStringLiteral("F"), product()}});
        while (q.next())
            rows << CatalogueEntry{q.value(0).toString(), q.value(1).toString()};
    });
    return rows;
}

bool AccountSetStore::isListed(const QString &code) const
{
    bool found = false;
    withExistingCatalogue([&](Connection &c) {
        // Reads every row whatever its SoftFlag and compares trimmed and case-insensitively in
        // C++, so " abc" matches a row "ABC" of any product; the loop stops at the first match.
        QSqlQuery q = c.exec(QStringLiteral("SELECT dbname FROM Veltro"));
        while (q.next() && !found)
            found = q.value(0).toString().trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0;
    });
    return found;
}

bool AccountSetStore::isListedForProduct(const QString &code) const
{
    // Exact, case-sensitive comparison against this product's rows only, so isListed can be true
    // where this is false.
    for (const CatalogueEntry &e : list())
        if (e.code == code)
            return true;
    return false;
}

void AccountSetStore::addToCatalogue(const QString &code, const QString &name) const
{
    Connection master;
    // openCatalogue makes the catalogue database and table when missing, because a row is being
    // added; the "order" value is left to the auto-number.
    openCatalogue(master);
    master.execute(QStringLiteral("INSERT INTO Veltro (dbname, fullname, SoftFlag) VALUES (:D, :F, :S)"),
                   {{QStringLiteral("D"), code}, {QStringLiteral("F"), name}, {QStringLiteral("S"), product()}});
}

void AccountSetStore::removeFromCatalogue(const QString &code) const
{
    // With no catalogue there is nothing to remove; the SoftFlag condition keeps another product's
    // row of the same code.
    withExistingCatalogue([&](Connection &c) {
        c.execute(QStringLiteral("DELETE FROM Veltro WHERE dbname = :D AND SoftFlag = :S"),
                  {{QStringLiteral("D"), code}, {QStringLiteral("S"), product()}});
    });
}

// ------------------------------------------------------------------------------ account sets

QStringList AccountSetStore::importTables()
{
    // importBaseData copies in this order and stops at the first failure, so the tables copied are
    // always a prefix of this list.
    return {QStringLiteral("AREA"),     QStringLiteral("VENDOR"),      QStringLiteral("CLIENT"),
            QStringLiteral("goodstype"), QStringLiteral("goods"),      QStringLiteral("UNIT"),
            QStringLiteral("STORE"),    QStringLiteral("RUKUTYPE"),    QStringLiteral("CHUKUTYPE"),
            QStringLiteral("BUMEN"),    QStringLiteral("EMPTYPE"),     QStringLiteral("EMPLOY"),
            QStringLiteral("KEYVALUETABLE"), QStringLiteral("AREATREE"), QStringLiteral("GOODSTYPETREE"),
            QStringLiteral("HUOJIA"),   QStringLiteral("STOREHUOJIA")};
}

QStringList AccountSetStore::requiredObjects()
{
    QStringList names;
    // Names are upper-cased here, and missingObjects compares them exactly with the names returned
    // by objectNames.
    for (const char *t : kScriptTables)
        names << QString::fromLatin1(t).toUpper();
    for (const char *v : kScriptViews)
        names << QString::fromLatin1(v).toUpper();
    return names;
}

QStringList AccountSetStore::missingObjects(Connection &account)
{
    const QSet<QString> present = account.objectNames();
    QStringList missing;
    for (const QString &name : requiredObjects())
        if (!present.contains(name))
            missing << name;
    return missing;
}

void AccountSetStore::verifyComplete(const QString &code) const
{
    // A fresh connection, since build closes its own before calling this.
    Connection db(connectionString(code));
    db.open();
    const QStringList missing = missingObjects(db);
    // All missing names are reported together in one message, not just the first.
    if (!missing.isEmpty())
        throw oneError(QStringLiteral("帐套“%1”不完整，缺少表或视图：%2。建帐脚本不完整或已损坏，帐套没有建立")
                           .arg(code, missing.join(QStringLiteral("、"))));
}

void AccountSetStore::dropQuietly(const QString &code) const
{
    try {
        // Any exception is swallowed, not only DbError, so the error the caller is already
        // handling is what propagates.
        m_driver->dropDatabase(m_items, code, true);
    } catch (const std::exception &) {
        // The error being reported matters more than the leftover.
    }
}

void AccountSetStore::build(const AccountSetOptions &o, const QStringList &batches) const
{
    try {
        // A database of this code that no catalogue row names is replaced.
        m_driver->dropDatabase(m_items, o.code, true);
        m_driver->createDatabase(m_items, o.code);
    } catch (const DbError &e) {
        // Errors from dropping or creating the database become a one-line AccountSetError.
        throw oneError(e.message());
    }
    try {
        Connection db(connectionString(o.code));
        db.open();
        // The whole script and the header row in one transaction.
        db.beginTrans();
        try {
            for (int i = 0; i < batches.size(); ++i) {
                // Blank batches, such as the text between two adjacent end markers, are skipped
                // but still counted, so i + 1 matches the batch's position in the script.
                if (batches.at(i).trimmed().isEmpty())
                    continue;
                try {
                    db.executeBatch(batches.at(i));
                } catch (const DbError &e) {
                    // For example, a failure in batches.at(2) is reported as segment 3.
                    throw oneError(QStringLiteral("建帐脚本第%1段执行失败：%2").arg(i + 1).arg(e.message()));
                }
            }
            // GUID '0001', STATUS 0, PRINTCOUNT 5 and VERSION '2.4' are fixed; only the name,
            // bank, address and the two options (as 1 or 0) come from the caller.
            db.execute(QStringLiteral(
                "INSERT INTO ACCINFO (GUID, DANWEINAME, BANK, STATUS, ADDRESSPHONE, PRINTCOUNT, STOREHSFS, "
                "YYYYMMFS, YYYYMMFSDATE, NEGCLOSEOFF, JISUANAPRICE, VERSION) VALUES ('0001', :NAME, :BANK, 0, "
                ":ADDR, 5, :HSFS, 1, 25, :NEG, 0, '2.4')"),
                {{QStringLiteral("NAME"), o.name}, {QStringLiteral("BANK"), o.bank},
                 {QStringLiteral("ADDR"), o.address}, {QStringLiteral("HSFS"), o.perStoreCosting ? 1 : 0},
                 {QStringLiteral("NEG"), o.allowNegative ? 1 : 0}});
            db.commit();
        } catch (...) {
            db.rollback();
            throw;
        }
        // Closed before verifyComplete opens its own connection to the same database.
        db.close();
        verifyComplete(o.code);
    } catch (const AccountSetError &) {
        dropQuietly(o.code);
        throw;
    } catch (const DbError &e) {
        dropQuietly(o.code);
        throw oneError(e.message());
    }
}

void AccountSetStore::create(const AccountSetOptions &options, const QString &scriptPath) const
{
    // Works on a copy, so the trimmed code reaches the database and catalogue while the caller's
    // options stay as they were; name is trimmed only for the catalogue row, and ACCINFO gets
    // o.name as supplied.
    AccountSetOptions o = options;
    o.code = options.code.trimmed();
    const QString name = options.name.trimmed();
    const QString reason = checkAccountCode(o.code);
    if (!reason.isEmpty())
        throw oneError(reason);
    if (name.isEmpty())
        throw oneError(QStringLiteral("帐套名称不能为空"));
    // The script is read and decrypted before any database step, so an unreadable script fails
    // with nothing touched.
    const QStringList batches = readCreationScript(scriptPath.isEmpty() ? defaultScriptPath() : scriptPath);
    try {
        // Before any database is touched: a listed set is never replaced.
        if (isListed(o.code))
            throw oneError(kListedText);
    } catch (const DbError &e) {
        throw oneError(e.message());
    }
    build(o, batches);
    try {
        // Runs only after build succeeded; if the row cannot be written, the finished database is
        // dropped so that no set exists without its row.
        addToCatalogue(o.code, name);
    } catch (const DbError &e) {
        dropQuietly(o.code);
        throw oneError(e.message());
    }
}

void AccountSetStore::attach(const QString &file, const QString &rawCode, const QString &name,
                             const QString &scriptPath) const
{
    const QString code = rawCode.trimmed();
    const QString reason = checkAccountCode(code);
    if (!reason.isEmpty())
        throw oneError(reason);
    if (!QFileInfo::exists(file))
        throw oneError(QStringLiteral("演示帐套文件不存在：%1").arg(QDir::toNativeSeparators(file)));
    // Unlike create, attach refuses an existing unlisted database instead of replacing it.
    if (isListed(code))
        throw oneError(kListedText);
    if (m_driver->databaseExists(m_items, code))
        throw oneError(QStringLiteral("数据库 '%1' 已存在").arg(code));
    // When adoptFile returns false, the file is not taken over as it is, and the set is rebuilt
    // from the script and filled from the file.
    if (!m_driver->adoptFile(m_items, code, file)) {
        // The server gets an empty set made by the creation routine, then the file's rows
        // table by table.
        AccountSetOptions o;
        o.code = code;
        o.name = name;
        build(o, readCreationScript(scriptPath.isEmpty() ? defaultScriptPath() : scriptPath));
        try {
            const QFileInfo info(file);
            // The file is opened as an SQLite set: its folder is the data source and its name
            // without the last extension is the catalog, e.g. /x/demo.db gives folder /x and
            // catalog demo.
            Connection source(QStringLiteral("Provider=SQLite;Data Source=") + info.absolutePath()
                              + QStringLiteral(";Initial Catalog=") + info.completeBaseName());
            source.open();
            Connection target(connectionString(code));
            target.open();
            // Only the script tables the file contains are copied, each emptied first so that rows
            // the creation routine inserted are replaced by the file's rows.
            const QSet<QString> present = source.objectNames();
            for (const char *t : kScriptTables) {
                const QString table = QString::fromLatin1(t);
                if (!present.contains(table.toUpper()))
                    continue;
                target.execute(QStringLiteral("DELETE FROM ") + table);
                copyTable(source, target, table);
            }
        } catch (const DbError &e) {
            dropQuietly(code);
            throw oneError(e.message());
        }
    }
    // Both paths, adopted or rebuilt, must pass the completeness check before the catalogue row is
    // written; any failure drops the database.
    try {
        verifyComplete(code);
        addToCatalogue(code, name);
    } catch (const AccountSetError &) {
        dropQuietly(code);
        throw;
    } catch (const DbError &e) {
        dropQuietly(code);
        throw oneError(e.message());
    }
}

void AccountSetStore::refuseUnlisted(const QString &code) const
{
    // An invalid code is refused with the same message as an unlisted one, without showing the
    // code's own fault.
    if (!checkAccountCode(code).isEmpty() || !isListedForProduct(code))
        throw oneError(QStringLiteral("帐套目录中没有帐套“%1”").arg(code));
}

void AccountSetStore::drop(const QString &code) const
{
    refuseUnlisted(code);
    // A database already gone leaves only its catalogue row to remove.
    m_driver->dropDatabase(m_items, code, false);
    // The row is removed after the database, so a failing drop leaves the set still listed.
    removeFromCatalogue(code);
}

void AccountSetStore::copyCounters(Connection &from, Connection &to) const
{
    // Key counters of the imported master data, so new keys continue after the imported rows.
    // Bill-number serials, line and journal counters belong to the source's bills and stay.
    QSet<QString> keyed;
    // Counter rows are keyed by table name; only the master-data tables of importTables count, and
    // KEYVALUETABLE itself is excluded.
    for (const QString &t : importTables())
        if (t.compare(QLatin1String("KEYVALUETABLE"), Qt::CaseInsensitive) != 0)
            keyed.insert(t.toUpper());
    struct Counter {
        QString name;
        qint64 value;
        qint64 shortValue;
    };
    QList<Counter> counters;
    {
        QSqlQuery q = from.exec(QStringLiteral("SELECT TABLENAME, KEYVALUE, KEYVALUE00 FROM KEYVALUETABLE"));
        // Matched trimmed and upper-cased, while the stored name keeps the source's spelling for
        // the lookup in the target.
        while (q.next())
            if (keyed.contains(q.value(0).toString().trimmed().toUpper()))
                counters << Counter{q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toLongLong()};
    }
    to.beginTrans();
    try {
        // Each counter keeps the larger value per column: source KEYVALUE 120 over target 80
        // writes 120, target 150 stays 150, and a name with no target row is inserted with the
        // source's values.
        for (const Counter &c : std::as_const(counters)) {
            const QVariantMap name{{QStringLiteral("N"), c.name}};
            QSqlQuery q = to.exec(QStringLiteral("SELECT KEYVALUE, KEYVALUE00 FROM KEYVALUETABLE WHERE TABLENAME = :N"), name);
            if (q.next()) {
                // The larger value wins: no key is issued twice in the target.
                const qint64 value = qMax(c.value, q.value(0).toLongLong());
                const qint64 shortValue = qMax(c.shortValue, q.value(1).toLongLong());
                // finish releases the SELECT's result before the UPDATE or INSERT runs on the same
                // connection.
                q.finish();
                to.execute(QStringLiteral("UPDATE KEYVALUETABLE SET KEYVALUE = :K, KEYVALUE00 = :S WHERE TABLENAME = :N"),
                           {{QStringLiteral("N"), c.name}, {QStringLiteral("K"), value}, {QStringLiteral("S"), shortValue}});
            } else {
                q.finish();
                to.execute(QStringLiteral("INSERT INTO KEYVALUETABLE (TABLENAME, KEYVALUE, KEYVALUE00) VALUES (:N, :K, :S)"),
                           {{QStringLiteral("N"), c.name}, {QStringLiteral("K"), c.value}, {QStringLiteral("S"), c.shortValue}});
            }
        }
        to.commit();
    } catch (...) {
        to.rollback();
        throw;
    }
}

QStringList AccountSetStore::importBaseData(const QString &source, const QString &target) const
{
    // Codes that are equal once trimmed and with case ignored, e.g. "abc" and " ABC ", are refused
    // before any catalogue lookup.
    if (source.trimmed().compare(target.trimmed(), Qt::CaseInsensitive) == 0)
        throw oneError(QStringLiteral("不能从帐套“%1”向它自己导入基础资料").arg(target));
    // Both refusals come before either database is opened.
    refuseUnlisted(source);
    refuseUnlisted(target);
    Connection from(connectionString(source));
    from.open();
    Connection to(connectionString(target));
    to.open();
    QStringList done;
    // Each table commits in its own transaction; an ImportError names the failing table, and the
    // tables before it stay copied.
    for (const QString &t : importTables()) {
        try {
            if (t.compare(QLatin1String("KEYVALUETABLE"), Qt::CaseInsensitive) == 0)
                copyCounters(from, to);
            else
                copyTable(from, to, t);
        } catch (const DbError &e) {
            throw ImportError(t, e.message());
        }
        done << t;
    }
    return done;
}

} // namespace sd::schema
