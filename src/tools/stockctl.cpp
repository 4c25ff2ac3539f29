// stockctl: the account server's command line, for administrators and scripts.
//
//   stockctl create --server "<items without Initial Catalog>" --code <code> --name <company>
//                   [--address <text>] [--bank <text>] [--per-store-costing 0|1] [--allow-negative 0|1]
//   stockctl list --server "<items>"                         this product's sets: {"code","name"} each
//   stockctl drop --server "<items>" --code <code>           drops a listed set and its catalogue row
//   stockctl import-base --server "<items>" --from <code> --to <code>
//                                                            copies the base data into a new set
//   stockctl --db "<connection items>" sql "<statement>"
//   stockctl --db "<connection items>" call <PROCEDURE> @NAME=value ...
//
// Output is UTF-8 JSON, one object per line; errors go to stderr with a non-zero exit (2 for a
// command line that cannot be understood, 1 for a refusal or failure).
#include "db/Connection.h"
#include "db/StoredProc.h"
#include "schema/AccountSet.h"
#include "schema/AccountSetStore.h"
#include "schema/procedures/Procedures.h"
#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

namespace {

// Serializes the object as compact JSON followed by a newline, so each call puts exactly one
// object on one line of stdout; toJson already yields UTF-8 bytes, which fwrite passes through
// unchanged.
void printLine(const QJsonObject &o)
{
    const QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}

// Prints the message with the "stockctl: " prefix to stderr and ends the process. stdout is
// flushed first so JSON lines already printed come out before the exit. The exit code defaults to
// 1 for refusals and failures; command-line errors pass 2. Because it is [[noreturn]], callers
// such as flagValue need no return after it.
[[noreturn]] void die(const QString &text, int code = 1)
{
    const QByteArray msg = ("stockctl: " + text + '\n').toUtf8();
    std::fwrite(msg.constData(), 1, size_t(msg.size()), stderr);
    std::fflush(stdout);
    std::exit(code);
}

// Maps a database value to JSON. Invalid and null values become JSON null. Every integer width
// goes through toLongLong. Dates use ISO form, for example 2024-05-09. Date-times use a space
// separator and no zone, for example "2024-05-09 13:05:00". Byte arrays become base64 text. Every
// other type goes through toString.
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
    "  stockctl list --server \"<items>\"\n"
    "  stockctl drop --server \"<items>\" --code <code>\n"
    "  stockctl import-base --server \"<items>\" --from <code> --to <code>\n"
    "  stockctl --db \"<connection items>\" sql \"<statement>\"\n"
    "  stockctl --db \"<connection items>\" call <PROCEDURE> @NAME=value ...\n";

// Accepts only the exact strings "1" and "0"; anything else, such as "true" or "01", ends the
// program with exit code 2.
bool flagValue(const QString &option, const QString &value)
{
    if (value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("0"))
        return false;
    die(QStringLiteral("%1 takes 0 or 1, not \"%2\"").arg(option, value), 2);
}

// Options "--name value"; every option of the command must be among allowed, every one of
// required must be given.
QHash<QString, QString> options(const QString &command, const QStringList &args, const QStringList &allowed,
                                const QStringList &required)
{
    // Reads the arguments as name/value pairs: each even position must be an allowed option name
    // and must be followed by its value. A repeated option keeps its last value, because insert
    // replaces. For example, {"--server", "x", "--code"} stops with "--code needs a value".
    QHash<QString, QString> values;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (!allowed.contains(a))
            die(QStringLiteral("unknown option %1").arg(a), 2);
        if (i + 1 >= args.size())
            die(QStringLiteral("%1 needs a value").arg(a), 2);
        values.insert(a, args.at(++i));
    }
    // A required option that is given but blank also counts as missing. The message lists every
    // required option, not just the one missing, for example "drop needs --server, --code".
    for (const QString &r : required)
        if (values.value(r).trimmed().isEmpty())
            die(QStringLiteral("%1 needs %2").arg(command, required.join(QStringLiteral(", "))), 2);
    return values;
}

int runCreate(const QStringList &args)
{
    const auto v = options(QStringLiteral("create"), args,
                           {QStringLiteral("--server"), QStringLiteral("--code"), QStringLiteral("--name"),
                            QStringLiteral("--address"), QStringLiteral("--bank"), QStringLiteral("--per-store-costing"),
                            QStringLiteral("--allow-negative")},
                           {QStringLiteral("--server"), QStringLiteral("--code"), QStringLiteral("--name")});
    // The two flags are assigned only when given on the command line, so otherwise the
    // AccountSetOptions defaults stay in force.
    sd::schema::AccountSetOptions o;
    o.code = v.value(QStringLiteral("--code"));
    o.name = v.value(QStringLiteral("--name"));
    o.address = v.value(QStringLiteral("--address"));
    o.bank = v.value(QStringLiteral("--bank"));
    if (v.contains(QStringLiteral("--per-store-costing")))
        o.perStoreCosting = flagValue(QStringLiteral("--per-store-costing"), v.value(QStringLiteral("--per-store-costing")));
    if (v.contains(QStringLiteral("--allow-negative")))
        o.allowNegative = flagValue(QStringLiteral("--allow-negative"), v.value(QStringLiteral("--allow-negative")));
    // Any AccountSetError or DbError thrown here reaches main's handlers, which print the message
    // and exit with 1, so the "created" line is printed only after a successful create.
    sd::schema::AccountSetStore(v.value(QStringLiteral("--server"))).create(o);
    QJsonObject done;
    // The reported code is trimmed, while the options carry --code exactly as typed.
    done.insert(QStringLiteral("created"), o.code.trimmed());
    printLine(done);
    return 0;
}

int runList(const QStringList &args)
{
    const auto v = options(QStringLiteral("list"), args, {QStringLiteral("--server")}, {QStringLiteral("--server")});
    // Prints one {"code","name"} line per catalogue entry; an empty catalogue prints nothing and
    // still exits 0.
    for (const sd::schema::CatalogueEntry &e : sd::schema::AccountSetStore(v.value(QStringLiteral("--server"))).list()) {
        QJsonObject row;
        row.insert(QStringLiteral("code"), e.code);
        row.insert(QStringLiteral("name"), e.name);
        printLine(row);
    }
    return 0;
}

int runDrop(const QStringList &args)
{
    const auto v = options(QStringLiteral("drop"), args, {QStringLiteral("--server"), QStringLiteral("--code")},
                           {QStringLiteral("--server"), QStringLiteral("--code")});
    // The code is trimmed before the drop, so " 001 " and "001" name the same set, and the trimmed
    // code is what gets reported.
    const QString code = v.value(QStringLiteral("--code")).trimmed();
    sd::schema::AccountSetStore(v.value(QStringLiteral("--server"))).drop(code);
    QJsonObject done;
    done.insert(QStringLiteral("dropped"), code);
    printLine(done);
    return 0;
}

int runImportBase(const QStringList &args)
{
    const QStringList names{QStringLiteral("--server"), QStringLiteral("--from"), QStringLiteral("--to")};
    const auto v = options(QStringLiteral("import-base"), args, names, names);
    const QString from = v.value(QStringLiteral("--from")).trimmed();
    const QString to = v.value(QStringLiteral("--to")).trimmed();
    // importBaseData returns the names of the tables it copied; they are echoed as a JSON array
    // next to the two trimmed codes.
    const QStringList tables = sd::schema::AccountSetStore(v.value(QStringLiteral("--server"))).importBaseData(from, to);
    QJsonObject done;
    done.insert(QStringLiteral("from"), from);
    done.insert(QStringLiteral("to"), to);
    done.insert(QStringLiteral("tables"), QJsonArray::fromStringList(tables));
    printLine(done);
    return 0;
}

int runSql(sd::db::Connection &c, const QString &statement)
{
    // For a statement that returns rows, prints one object per row, keyed by the lower-cased
    // column names. For any other statement, prints a single rows_affected object; Qt reports -1
    // there when the driver cannot tell the count.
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
        // Splits at the first "=". For example, "@QTY=5" gives eq 4, name "@QTY" and value "5",
        // and "@A=b=c" passes "b=c". "=5" (eq 0) and "QTY" (eq -1) are rejected with exit code 2.
        // Values are always passed as strings.
        const int eq = int(a.indexOf(QLatin1Char('=')));
        if (eq <= 0)
            die(QStringLiteral("parameter \"%1\" is not @NAME=value").arg(a), 2);
        proc.setParam(a.left(eq), a.mid(eq + 1));
    }
    proc.execProc();
    // The first output line holds the output parameters, keyed by name, plus @RETURN_VALUE. The
    // lines after it are the rows of the result set.
    QJsonObject head;
    for (auto it = proc.outputs().constBegin(); it != proc.outputs().constEnd(); ++it)
        head.insert(it.key(), jsonOf(it.value()));
    head.insert(QStringLiteral("@RETURN_VALUE"), proc.returnValue());
    printLine(head);
    sd::db::DataSet *rows = proc.result();
    // A procedure without a result set leaves the dataset closed, so only the head line is
    // printed.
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
    // The procedures are registered before any command runs, ahead of every branch below.
    QCoreApplication app(argc, argv);
    sd::schema::registerProcedures();
    QStringList args = app.arguments().mid(1);
    try {
        // args.value(0) yields an empty string when there are no arguments, which matches no
        // command and falls through to the usage text.
        const QString command = args.value(0);
        if (command == QLatin1String("create"))
            return runCreate(args.mid(1));
        if (command == QLatin1String("list"))
            return runList(args.mid(1));
        if (command == QLatin1String("drop"))
            return runDrop(args.mid(1));
        if (command == QLatin1String("import-base"))
            return runImportBase(args.mid(1));
        // The --db form needs the connection items and a verb. The connection is opened before the
        // verb is checked, so a bad connection fails with exit 1 even when the rest would have
        // been a usage error. sql takes exactly one statement; call takes a procedure name and any
        // number of parameters.
        if (args.size() >= 3 && args.at(0) == QLatin1String("--db")) {
            sd::db::Connection c(args.at(1));
            c.open();
            const QString verb = args.at(2);
            if (verb == QLatin1String("sql") && args.size() == 4)
                return runSql(c, args.at(3));
            if (verb == QLatin1String("call") && args.size() >= 4)
                return runCall(c, args.at(3), args.mid(4));
        }
        // Any command line that matched no form ends here with the usage text and exit code 2.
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
