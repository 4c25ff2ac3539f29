// Keys and bill numbers.
#include "Common.h"
#include "db/Gbk.h"

namespace sd::schema::proc {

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

void procGetKeyValue(ProcedureCall &call)
{
    call.out(QStringLiteral("@R_KEYVALUE"), nextKey(call.connection(), textParam(call, QStringLiteral("@TABLENAME"))));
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
