// stockctl: the account server's command line, for administrators and scripts.
//
//   stockctl create --server "<items without Initial Catalog>" --code <code> --name <company>
//                   [--address <text>] [--bank <text>] [--per-store-costing 0|1] [--allow-negative 0|1]
//   stockctl --db "<connection items>" sql "<statement>"
//   stockctl --db "<connection items>" call <PROCEDURE> @NAME=value ...
//
// Output is UTF-8 JSON, one object per line; errors go to stderr with a non-zero exit.
#include "db/Connection.h"
#include "db/StoredProc.h"
#include "schema/AccountSet.h"
#include "schema/procedures/Procedures.h"
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

namespace {

void printLine(const QJsonObject &o)
{
    const QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}

[[noreturn]] void die(const QString &text, int code = 1)
{
    const QByteArray msg = ("stockctl: " + text + '\n').toUtf8();
    std::fwrite(msg.constData(), 1, size_t(msg.size()), stderr);
    std::fflush(stdout);
    std::exit(code);
}

QJsonValue jsonOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue(QJsonValue::Null);
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double: case QMetaType::Float:
        return QJsonValue(v.toDouble());
    case QMetaType::Bool:
        return QJsonValue(v.toBool());
    case QMetaType::QDate:
        return QJsonValue(v.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime:
        return QJsonValue(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case QMetaType::QByteArray:
        return QJsonValue(QString::fromLatin1(v.toByteArray().toBase64()));
    default:
        return QJsonValue(v.toString());
    }
}

const char *kUsage =
    "usage:\n"
    "  stockctl create --server \"<items>\" --code <code> --name <company> [--address <text>] [--bank <text>]\n"
    "                  [--per-store-costing 0|1] [--allow-negative 0|1]\n"
    "  stockctl --db \"<connection items>\" sql \"<statement>\"\n"
    "  stockctl --db \"<connection items>\" call <PROCEDURE> @NAME=value ...\n";

bool flagValue(const QString &option, const QString &value)
{
    if (value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("0"))
        return false;
    die(QStringLiteral("%1 takes 0 or 1, not \"%2\"").arg(option, value), 2);
}

int runCreate(const QStringList &args)
{
    sd::schema::AccountSetOptions o;
    QString server;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (i + 1 >= args.size())
            die(QStringLiteral("%1 needs a value").arg(a), 2);
        const QString v = args.at(++i);
        if (a == QLatin1String("--server")) server = v;
        else if (a == QLatin1String("--code")) o.code = v;
        else if (a == QLatin1String("--name")) o.name = v;
        else if (a == QLatin1String("--address")) o.address = v;
        else if (a == QLatin1String("--bank")) o.bank = v;
        else if (a == QLatin1String("--per-store-costing")) o.perStoreCosting = flagValue(a, v);
        else if (a == QLatin1String("--allow-negative")) o.allowNegative = flagValue(a, v);
        else die(QStringLiteral("unknown option %1").arg(a), 2);
    }
    if (server.isEmpty() || o.code.isEmpty() || o.name.isEmpty())
        die(QStringLiteral("create needs --server, --code and --name"), 2);
    sd::schema::createAccountSet(server, o);
    QJsonObject done;
    done.insert(QStringLiteral("created"), o.code.trimmed());
    printLine(done);
    return 0;
}

int runSql(sd::db::Connection &c, const QString &statement)
{
    QSqlQuery q = c.exec(statement);
    if (q.isSelect()) {
        while (q.next()) {
            const QSqlRecord rec = q.record();
            QJsonObject row;
            for (int i = 0; i < rec.count(); ++i)
                row.insert(rec.fieldName(i).toLower(), jsonOf(q.value(i)));
            printLine(row);
        }
    } else {
        QJsonObject o;
        o.insert(QStringLiteral("rows_affected"), q.numRowsAffected());
        printLine(o);
    }
    return 0;
}

int runCall(sd::db::Connection &c, const QString &name, const QStringList &args)
{
    sd::db::StoredProc proc(&c);
    proc.setProcedureName(name);
    for (const QString &a : args) {
        const int eq = int(a.indexOf(QLatin1Char('=')));
        if (eq <= 0)
            die(QStringLiteral("parameter \"%1\" is not @NAME=value").arg(a), 2);
        proc.setParam(a.left(eq), a.mid(eq + 1));
    }
    proc.execProc();
    QJsonObject head;
    for (auto it = proc.outputs().constBegin(); it != proc.outputs().constEnd(); ++it)
        head.insert(it.key(), jsonOf(it.value()));
    head.insert(QStringLiteral("@RETURN_VALUE"), proc.returnValue());
    printLine(head);
    sd::db::DataSet *rows = proc.result();
    if (rows->isOpen()) {
        for (int r = 0; r < rows->recordCount(); ++r) {
            QJsonObject row;
            for (int i = 0; i < rows->fieldCount(); ++i)
                row.insert(rows->field(i).name.toLower(), jsonOf(rows->valueAt(r, i)));
            printLine(row);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    sd::schema::registerProcedures();
    QStringList args = app.arguments().mid(1);
    try {
        if (!args.isEmpty() && args.first() == QLatin1String("create"))
            return runCreate(args.mid(1));
        if (args.size() >= 3 && args.at(0) == QLatin1String("--db")) {
            sd::db::Connection c(args.at(1));
            c.open();
            const QString verb = args.at(2);
            if (verb == QLatin1String("sql") && args.size() == 4)
                return runSql(c, args.at(3));
            if (verb == QLatin1String("call") && args.size() >= 4)
                return runCall(c, args.at(3), args.mid(4));
        }
        std::fputs(kUsage, stderr);
        return 2;
    } catch (const sd::schema::AccountSetError &e) {
        die(e.message());
    } catch (const sd::db::DbError &e) {
        die(e.message());
    } catch (const std::exception &e) {
        die(QString::fromUtf8(e.what()));
    }
}
