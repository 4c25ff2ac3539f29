/*
 * Shared helpers for the procedures. They round and range-check numbers, build text filters, and
 * keep named counters in KEYVALUETABLE, which nextKey and nextBillNo turn into 8-digit keys and
 * bill numbers. Prepared runs one prepared statement many times. ColumnArrays builds one array
 * literal per column for unnest(). BatchStatement either packs rows into multi-row literal
 * statements, or, where RowStatement is supported, runs one bound statement per row.
 */
#include "Common.h"
#include "db/Gbk.h"
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlError>
#include <cmath>

namespace sd::schema::proc {

double round4(double value)
{
    // Example: 1.23456 becomes 12345.6, which rounds to 12346 and gives 1.2346. -0.00004 rounds to
    // -0, which compares equal to 0.0, so +0 is returned.
    const double r = std::round(value * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r; // no negative zero
}

StoredNumber storedNumber(const QVariant &value, double *out)
{
    *out = 0;
    if (value.isNull())
        return StoredNumber::Ok;
    switch (value.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::LongLong:
    // Integer and floating types convert directly; bool, dates, byte arrays and every other type
    // fall to NotANumber.
    case QMetaType::UInt: case QMetaType::ULongLong:
        *out = value.toDouble();
        break;
    case QMetaType::QString: {
        bool ok = false;
        *out = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return StoredNumber::NotANumber;
        break;
    }
    default:
        return StoredNumber::NotANumber;
    }
    // A text that parses as NaN is caught here; an infinity fails inRange and is OutOfRange.
    if (std::isnan(*out))
        return StoredNumber::NotANumber;
    return inRange(*out) ? StoredNumber::Ok : StoredNumber::OutOfRange;
}

QString textParam(const ProcedureCall &call, const QString &name)
{
    return call.in(name).toString().trimmed();
}

bool noFilter(const QString &value)
{
    const QString v = value.trimmed();
    // "GGGG" in any case means no filter, as an empty or blank value does.
    return v.isEmpty() || v.compare(QLatin1String("GGGG"), Qt::CaseInsensitive) == 0;
}

QString containsPattern(const QString &text)
{
    QString t = text;
    // '!' must be escaped first; otherwise the '!' added before '%' and '_' would be doubled
    // again. Example: "5%_a!" becomes "5!%!_a!!", and the result is "%5!%!_a!!%".
    t.replace(QLatin1Char('!'), QStringLiteral("!!"));
    t.replace(QLatin1Char('%'), QStringLiteral("!%"));
    t.replace(QLatin1Char('_'), QStringLiteral("!_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

QString openPeriod(Connection &c)
{
    return c.scalar(QStringLiteral("SELECT optionvalue FROM ACCOPTIONS WHERE optionname = 'YYYYMM'")).toString().trimmed();
}

QString byteOrder(const Connection &c)
{
    // The leading blank lets the text follow the key directly.
    return c.isPostgres() ? QStringLiteral(" COLLATE \"C\"") : QString();
}

void lockStock(Connection &c)
{
    c.driver().lockWriters(c);
}

qint64 bumpCounter(Connection &c, const QString &name, qint64 n, bool shortKey)
{
    // One statement: a counter met for the first time starts at 0 and takes n at once.
    const QString column = shortKey ? QStringLiteral("KEYVALUE00") : QStringLiteral("KEYVALUE");
    // Needs a unique key on TABLENAME for ON CONFLICT to apply. The first insert puts n in the
    // chosen column and 0 in the other, so RETURNING gives n; later calls add n. Example: a
    // counter at 7 with n 1 returns 8.
    QSqlQuery q = c.exec(QStringLiteral("INSERT INTO KEYVALUETABLE (TABLENAME, KEYVALUE, KEYVALUE00) VALUES (:N, %1) "
                                        "ON CONFLICT (TABLENAME) DO UPDATE SET %2 = KEYVALUETABLE.%2 + excluded.%2 "
                                        "RETURNING %2")
                             .arg(shortKey ? QStringLiteral("0, :D") : QStringLiteral(":D, 0"), column),
                         {{QStringLiteral("N"), name}, {QStringLiteral("D"), n}});
    if (!q.next())
        throw DbError(ErrorKind::Other, QStringLiteral("计数器不存在：%1").arg(name));
    const qint64 v = q.value(0).toLongLong();
    // Releases the result before the caller runs further statements on the connection.
    q.finish();
    return v;
}

QString nextKey(Connection &c, const QString &table)
{
    // Trimmed and upper-cased so "goods " and "GOODS" share one counter.
    const QString name = table.trimmed().toUpper();
    if (name.isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("没有指定表名"));
    // GBK stores a Chinese character in two bytes, so 30 such characters already reach the limit.
    if (sd::db::gbk::byteLength(name) > 60)
        throw DbError(ErrorKind::Other, QStringLiteral("表名过长：%1").arg(name));
    // The field width is a minimum: 42 gives "00000042", and values above 99999999 simply grow
    // longer.
    return QStringLiteral("%1").arg(bumpCounter(c, name, 1), 8, 10, QLatin1Char('0'));
}

QDate dateOfText(const QString &text)
{
    // Compiled once. It is anchored at both ends: a date, then optionally a time with minutes,
    // seconds and up to nine fractional digits.
    static const QRegularExpression form(QStringLiteral(
        "^([0-9]{4}-[0-9]{2}-[0-9]{2})(?:[ T][0-9]{2}:[0-9]{2}(?::[0-9]{2}(?:\\.[0-9]{1,9})?)?)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return QDate();
    // fromString also rejects dates that do not exist, such as a 30th of February, giving an
    // invalid QDate.
    return QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
}

QString nextBillNo(Connection &c, const QString &table, const QString &date, const QString &typeCode)
{
    const BillKind *bt = billKindByHeader(table);
    if (!bt)
        throw DbError(ErrorKind::Other, QStringLiteral("不是单据表：%1").arg(table));
    const QDate d = dateOfText(date);
    if (!d.isValid())
        throw DbError(ErrorKind::Other, QStringLiteral("日期不正确：%1").arg(date));
    const QString prefixFlag = c.scalar(QStringLiteral("SELECT BILLFLAG FROM billname WHERE INOUTFLAG = :T"),
                                        {{QStringLiteral("T"), typeCode.trimmed().toUpper()}}).toString().trimmed();
    if (prefixFlag.isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("单据类型代码不正确：%1").arg(typeCode));
    const bool byMonth = c.scalar(QStringLiteral("SELECT optionvalue FROM ACCOPTIONS WHERE optionname = 'BILLNOFLAG'"))
                             .toString().trimmed() == QLatin1String("1");
    const QString prefix = prefixFlag + (byMonth ? d.toString(QStringLiteral("-yyyy-MM-")) : d.toString(QStringLiteral("-yyyy-MM-dd-")));
    // The counter is keyed by header table and prefix. Names that agree in their first 60 GBK
    // bytes share one counter.
    const QString counter = sd::db::gbk::cut(QStringLiteral("BILLNO:%1:%2").arg(QLatin1String(bt->header), prefix), 60);

    const bool known = c.scalar(QStringLiteral("SELECT count(*) FROM KEYVALUETABLE WHERE TABLENAME = :N"),
                                {{QStringLiteral("N"), counter}}).toInt() > 0;
    if (!known) {
        // First number of this month (or day): continue after any number already present,
        // e.g. bills imported or typed by hand.
        qint64 seed = 0;
        QSqlQuery q = c.exec(QStringLiteral("SELECT CODE FROM %1 WHERE CODE LIKE :P ESCAPE '!'").arg(QLatin1String(bt->header)),
                             {{QStringLiteral("P"), containsPattern(prefix).mid(1)}});
        while (q.next()) {
            const QString code = q.value(0).toString().trimmed();
            // Re-checked on the trimmed code, since the LIKE matched the stored, untrimmed text.
            if (!code.startsWith(prefix, Qt::CaseInsensitive))
                continue;
            bool ok = false;
            // The whole rest must parse as an integer, so "0007" counts as 7 and "7a" is skipped.
            // Example: existing serials 0007 and 0012 seed 12, and the first bump returns 13,
            // giving the number ending "0013".
            const qint64 serial = code.mid(prefix.size()).toLongLong(&ok);
            if (ok && serial > seed)
                seed = serial;
        }
        q.finish();
        // DO NOTHING keeps a seed that another transaction inserted after the count above.
        c.execute(QStringLiteral("INSERT INTO KEYVALUETABLE (TABLENAME, KEYVALUE, KEYVALUE00) VALUES (:N, :S, 0) "
                                 "ON CONFLICT (TABLENAME) DO NOTHING"),
                  {{QStringLiteral("N"), counter}, {QStringLiteral("S"), seed}});
    }
    const qint64 serial = bumpCounter(c, counter, 1);
    // Four digits at least; serials past 9999 grow longer.
    return prefix + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
}

QString jsonTextArray(const QStringList &texts)
{
    // Compact form, with no blanks between elements.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

QString reason60(const QString &text)
{
    return sd::db::gbk::cutCharacters(text, 60);
}

Prepared::Prepared(Connection &c, const QString &sql) : m_c(c), m_q(c.database())
{
    // Forward-only, since results are read once in order.
    m_q.setForwardOnly(true);
    // Prepared in the connection's dialect; a failed prepare throws the connection's error for the
    // query.
    if (!m_q.prepare(c.translate(sql)))
        throw c.failure(m_q);
}

Prepared &Prepared::bind(const QString &name, const QVariant &value)
{
    // Names are given without the colon, which is added here.
    m_q.bindValue(QLatin1Char(':') + name, value);
    return *this;
}

QSqlQuery &Prepared::exec()
{
    // Returns the same query, so the caller iterates its rows until the next exec.
    if (!m_q.exec())
        throw m_c.failure(m_q);
    return m_q;
}

} // namespace sd::schema::proc

namespace sd::schema::proc {

void ColumnArrays::add(int column, const QString &text)
{
    // PostgreSQL text cannot hold a NUL character, so such a value is refused before any statement
    // is built.
    if (text.contains(QChar(0)))
        throw DbError(ErrorKind::Other, QStringLiteral("文本中含有字符U+0000，不能写入数据库"));
    QString &t = m_text[column];
    // The first element opens the brace, and literal() closes it. Example: adding a"b and then c
    // gives {"a\"b","c".
    t += t.isEmpty() ? QLatin1Char('{') : QLatin1Char(',');
    // An array element in double quotes, its quotes and backslashes escaped.
    t += QLatin1Char('"');
    for (const QChar ch : text) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\'))
            t += QLatin1Char('\\');
        t += ch;
    }
    t += QLatin1Char('"');
}

void ColumnArrays::add(int column, double value)
{
    QString &t = m_text[column];
    t += t.isEmpty() ? QLatin1Char('{') : QLatin1Char(',');
    // A zero is written as 0: the literal -0 of a statement's text is the integer 0, which the
    // server stores as +0, and an array element "-0" would keep its sign.
    t += value == 0 ? QStringLiteral("0") : Connection::quote(value);
}

QString ColumnArrays::literal(int column, const char *type) const
{
    const QString &t = m_text.at(column);
    // A column with no elements becomes '{}', the empty array.
    return QStringLiteral("CAST(%1 AS %2[])").arg(Connection::quote(t.isEmpty() ? QStringLiteral("{}") : t + QLatin1Char('}')),
                                                  QLatin1String(type));
}

void ColumnArrays::clear()
{
    // Keeps the number of columns, so the same object collects the next statement's rows.
    for (QString &t : m_text)
        t.clear();
    m_rows = 0;
}

BatchStatement::BatchStatement(Connection &c, const QString &head, const QString &rowTemplate, const QString &tail,
                               int rowsPerStatement)
    : m_c(c), m_head(head), m_row(rowTemplate), m_tail(tail), m_perStatement(qMax(1, rowsPerStatement))
{
    // With k '?' marks, the template splits into k+1 parts. Every '?' counts, even one inside a
    // quoted literal of the template.
    m_parts = rowTemplate.split(QLatin1Char('?'));
}

BatchStatement::~BatchStatement() = default;

void BatchStatement::addRow(const QVariantList &values)
{
    // The number of values must equal the number of '?' marks.
    if (values.size() != m_parts.size() - 1)
        throw DbError(ErrorKind::Other, QStringLiteral("批量语句的值个数不对：%1").arg(m_head.left(40)));
    if (sd::db::RowStatement::supported(m_c)) {
        // Prepared on the first row, from setRowStatement's text if one was set, else from head,
        // row template and tail. On this path nothing is buffered, so flush has nothing to send.
        if (!m_bound)
            m_bound = std::make_unique<sd::db::RowStatement>(m_c, m_rowSql.isEmpty() ? m_head + m_row + m_tail : m_rowSql);
        m_bound->run(values);
        return;
    }
    if (m_pendingRows > 0)
        m_text += QLatin1Char(',');
    for (int i = 0; i < values.size(); ++i)
        m_text += m_parts.at(i) + Connection::quote(values.at(i));
    m_text += m_parts.last();
    // A full statement is sent at once; fewer rows wait for flush().
    if (++m_pendingRows == m_perStatement)
        send();
}

void BatchStatement::flush()
{
    // With no rows pending, no statement is sent.
    if (m_pendingRows > 0)
        send();
}

// The values go in as literals made by Connection::quote: binding thousands of values through
// QtSql costs more than the statement itself, and the text needs no server-side PREPARE. The
// text goes through the one-statement protocol, so even a value that ended its literal could
// not start a second statement.
void BatchStatement::send()
{
    const QString sql = m_head + m_text + m_tail;
    // Cleared before executing, so if executeSingle throws, no sent rows are left in the buffer.
    m_text.clear();
    m_pendingRows = 0;
    m_c.executeSingle(sql);
}

} // namespace sd::schema::proc
