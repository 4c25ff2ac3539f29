// Keys and bill numbers.
#include "Common.h"
#include "db/Gbk.h"

namespace sd::schema::proc {

// The largest block of keys one GETKEYVALUE call hands out.
constexpr qint64 kMaxKeyBlock = 10000;

// Two-character keys in ascending text order: "01" ... "99", then a letter and a digit or
// letter, "A0" ... "A9", "AA" ... "AZ", "B0" ... "ZZ". 1035 keys per table, then an error.
QString shortKeyText(qint64 n)
{
    if (n >= 1 && n <= 99)
        return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const qint64 m = n - 100;
    if (m < 0 || m >= 26 * 36)
        return QString();
    return QString(QChar(char('A' + m / 36))) + QChar(digits[m % 36]);
}

// The next key of a table; with @COUNT n (1 to kMaxKeyBlock) a block of n keys in one call:
// the table's counter moves on by n and the keys are the n values up to its new value, in the
// same eight-digit text. @R_KEYVALUE is the first of them and @R_KEYCOUNT their number, so a
// caller takes the rest by counting up from the first. A block is the keys n single calls
// would have given at that moment; keys of later calls all sort after it.
void procGetKeyValue(ProcedureCall &call)
{
    const QString table = textParam(call, QStringLiteral("@TABLENAME"));
    if (!call.has(QStringLiteral("@COUNT"))) {
        call.out(QStringLiteral("@R_KEYVALUE"), nextKey(call.connection(), table));
        return;
    }
    bool ok = false;
    const qint64 n = call.in(QStringLiteral("@COUNT")).toString().trimmed().toLongLong(&ok);
    if (!ok || n < 1 || n > kMaxKeyBlock)
        throw DbError(ErrorKind::Other, QStringLiteral("键值个数不正确：%1").arg(call.in(QStringLiteral("@COUNT")).toString()));
    const QString name = table.toUpper();
    if (name.isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("没有指定表名"));
    if (sd::db::gbk::byteLength(name) > 60)
        throw DbError(ErrorKind::Other, QStringLiteral("表名过长：%1").arg(name));
    const qint64 last = bumpCounter(call.connection(), name, n);
    call.out(QStringLiteral("@R_KEYVALUE"), QStringLiteral("%1").arg(last - n + 1, 8, 10, QLatin1Char('0')));
    call.out(QStringLiteral("@R_KEYCOUNT"), n);
}

void procGetKeyValue00(ProcedureCall &call)
{
    const QString table = textParam(call, QStringLiteral("@TABLENAME")).toUpper();
    if (table.isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("没有指定表名"));
    const qint64 n = bumpCounter(call.connection(), sd::db::gbk::cut(table, 60), 1, true);
    const QString key = shortKeyText(n);
    if (key.isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("%1的两位编码已经用完").arg(table));
    call.out(QStringLiteral("@R_KEYVALUE"), key);
}

void procGetBillNo(ProcedureCall &call)
{
    const QString no = nextBillNo(call.connection(), textParam(call, QStringLiteral("@Table")),
                                  textParam(call, QStringLiteral("@sysdate")), textParam(call, QStringLiteral("@INOUTFlag")));
    call.out(QStringLiteral("@bill_no_selfd"), no);
}

} // namespace sd::schema::proc
