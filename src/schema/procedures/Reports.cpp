// Date-range stock reports and bill summaries by category: STOREYYYYMMDD, STOREYYYYMMDDLCODE,
// STOREINOUTMXBREP, RUKUBILLTREE, CHUKUBILLTREE, CKDBBILLTREE, CKPDBILLTREE.
//
// The date-range reports never add up the whole journal. The balance before a date B is the
// opening of the period PB that B falls in (its STOCKBALANCE rows less their receipts and issues,
// clamped to the periods that exist), plus
// the journal rows of PB and later periods dated before B, less the rows of earlier periods dated
// on or after B (bills dated outside their period). The first two read only recent rows; the
// third is found through the BILLDATE index. Journal rows before the first period (the initial
// stock) are inside the first period's opening and never counted again.
// Each part leaves the column it must not be found by wrapped in an expression ("|| ''"), so that
// neither engine walks the index of the whole history: parts bounded by period go through
// (YYYYMM, BILLDATE) or (GOODSID, YYYYMM, ...), parts bounded by date through BILLDATE or
// (GOODSID, BILLDATE).
#include "GoodsFilter.h"
#include "Period.h"
#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <cmath>

namespace sd::schema::proc {

namespace {

const QString kTransferTable = QStringLiteral("STORECKDBM");

struct Range {
    QString begin, end;     // 'YYYY-MM-DD', both inclusive
    QString first, open;    // the account set's first and open periods
    QString base;           // the period whose opening the balance before begin starts from
};

// The range's days; throws for a date parameter that is no date.
Range rangeDays(const ProcedureCall &call)
{
    Range r;
    r.begin = dateParamText(call, QStringLiteral("@Begin_Date"));
    r.end = dateParamText(call, QStringLiteral("@End_date"));
    if (r.begin.isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("起始日期不正确：%1").arg(call.in(QStringLiteral("@Begin_Date")).toString()));
    if (r.end.isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("终止日期不正确：%1").arg(call.in(QStringLiteral("@End_date")).toString()));
    return r;
}

void setPeriods(Range &r, const QString &open, const QString &first)
{
    r.open = open;
    r.first = first;
    const QString month = r.begin.left(4) + r.begin.mid(5, 2);
    r.base = month < r.first ? r.first : month > r.open ? r.open : month;
}

Range dateRange(ProcedureCall &call)
{
    Connection &c = call.connection();
    Range r = rangeDays(call);
    const QString open = openPeriod(c);
    setPeriods(r, open, firstPeriod(c, open));
    return r;
}

QVariantMap rangeParams(const Range &r)
{
    return {{QStringLiteral("RB"), r.begin}, {QStringLiteral("RE"), r.end}, {QStringLiteral("RF"), r.first},
            {QStringLiteral("RO"), r.open}, {QStringLiteral("RP"), r.base}};
}

// The goods a report reads. A selection of a few goods is resolved to their ids first, so that
// every part of a report finds their rows through the goods indexes; a wider selection joins
// GOODS (as G) in each part.
struct GoodsScope {
    GoodsFilter filter;
    bool byIds = false;
    QStringList ids;

    QString join(const QString &alias) const
    {
        return !byIds && filter.any() ? QStringLiteral(" JOIN GOODS G ON G.GOODSID = %1.GOODSID").arg(alias) : QString();
    }
    QString cond(const QString &alias) const
    {
        if (!byIds)
            return filter.sql();
        if (ids.isEmpty())
            return QStringLiteral(" AND 1 = 0");
        QStringList marks;
        for (int i = 0; i < ids.size(); ++i)
            marks << QStringLiteral(":GS%1").arg(i);
        return QStringLiteral(" AND %1.GOODSID IN (%2)").arg(alias, marks.join(QLatin1Char(',')));
    }
    QVariantMap params() const
    {
        if (!byIds)
            return filter.params;
        QVariantMap p;
        for (int i = 0; i < ids.size(); ++i)
            p.insert(QStringLiteral("GS%1").arg(i), ids.at(i));
        return p;
    }
};

GoodsScope goodsScope(Connection &c, const GoodsFilter &f)
{
    GoodsScope s;
    s.filter = f;
    if (!f.any())
        return s;
    QSqlQuery q = c.exec(QStringLiteral("SELECT G.GOODSID FROM GOODS G WHERE 1 = 1") + f.sql(), f.params);
    QStringList ids;
    while (q.next() && ids.size() <= 200)
        ids << q.value(0).toString();
    if (ids.size() <= 200) {
        s.byIds = true;
        s.ids = ids;
    }
    return s;
}

// Rows (GOODSID, BQ, BA) whose sums per goods are the balance before the range's first day. A
// period's opening is its balance less its receipts and issues.
// storeCond restricts a table aliased I or F to the reported stores; a goods filter (on GOODS
// as G) is applied inside each part, so one goods reads only its own rows.
QString openingRowsSql(const QString &storeCondI, const QString &storeCondF, const GoodsScope &g)
{
    return QStringLiteral(
               "SELECT I.GOODSID, I.QUANTITY - I.INQTY + I.OUTQTY AS BQ, I.AMT - I.INAMT + I.OUTAMT AS BA "
               "FROM STOCKBALANCE I%3 WHERE I.YYYYMM = :RP%1%5 "
               "UNION ALL SELECT F.GOODSID, F.INOUTFLAG * F.QUANTITY, F.INOUTFLAG * F.AMT FROM DETAILBILLFLOW F%4 "
               "WHERE F.YYYYMM >= :RP AND F.YYYYMM <= :RO AND F.BILLDATE || '' < :RB%2%6 "
               "UNION ALL SELECT F.GOODSID, -F.INOUTFLAG * F.QUANTITY, -F.INOUTFLAG * F.AMT FROM DETAILBILLFLOW F%4 "
               "WHERE F.BILLDATE >= :RB AND F.YYYYMM || '' >= :RF AND F.YYYYMM || '' < :RP%2%6")
        .arg(storeCondI, storeCondF, g.join(QStringLiteral("I")), g.join(QStringLiteral("F")), g.cond(QStringLiteral("I")),
             g.cond(QStringLiteral("F")));
}

struct GoodsSummary {
    QString goods, lcode;
    double bq = 0, ba = 0, iq = 0, ia = 0, oq = 0, oa = 0;
    double eq() const { return round4(bq + iq - oq); }
    double ea() const { return round4(ba + ia - oa); }
    bool empty() const { return isZero(bq) && isZero(ba) && isZero(iq) && isZero(ia) && isZero(oq) && isZero(oa); }
};

// Opening, receipts and issues per goods over the range, for one store or all. Without
// withTransfers, the transfers whose both ends lie in the reported stores are left out of the
// receipts and issues (they cancel out in the balances anyway).
// withCategory also gives each goods' category (GOODS.LCODE).
QList<GoodsSummary> summaryByGoods(Connection &c, const Range &r, const QString &store, bool withTransfers, const GoodsFilter &f,
                                   bool withCategory = false)
{
    const GoodsScope g = goodsScope(c, f);
    QVariantMap p = rangeParams(r);
    p.insert(g.params());
    QString storeI, storeF, inside;
    if (isAllStores(store)) {
        inside = QStringLiteral(" AND F.BILLTABLE <> '%1'").arg(kTransferTable);
    } else {
        storeI = QStringLiteral(" AND I.STOREID = :S");
        storeF = QStringLiteral(" AND F.STOREID = :S");
        inside = QStringLiteral(" AND NOT (F.BILLTABLE = '%1' AND F.OTHERSTOREID = :S)").arg(kTransferTable);
        p.insert(QStringLiteral("S"), store);
    }
    const QString sql = QStringLiteral(
        "SELECT X.GOODSID, %6, SUM(X.BQ), SUM(X.BA), SUM(X.IQ), SUM(X.IA), SUM(X.OQ), SUM(X.OA) FROM ("
        "SELECT O.GOODSID, O.BQ, O.BA, 0.0 AS IQ, 0.0 AS IA, 0.0 AS OQ, 0.0 AS OA FROM (%1) O "
        "UNION ALL SELECT F.GOODSID, 0.0, 0.0, "
        "CASE WHEN F.INOUTFLAG > 0 THEN F.QUANTITY ELSE 0.0 END, CASE WHEN F.INOUTFLAG > 0 THEN F.AMT ELSE 0.0 END, "
        "CASE WHEN F.INOUTFLAG < 0 THEN F.QUANTITY ELSE 0.0 END, CASE WHEN F.INOUTFLAG < 0 THEN F.AMT ELSE 0.0 END "
        "FROM DETAILBILLFLOW F%4 WHERE F.BILLDATE >= :RB AND F.BILLDATE <= :RE AND F.YYYYMM || '' >= :RF AND F.YYYYMM || '' <= :RO%2%3%5"
        ") X%7 GROUP BY X.GOODSID%8 ORDER BY X.GOODSID%9")
        .arg(openingRowsSql(storeI, storeF, g), storeF, withTransfers ? QString() : inside, g.join(QStringLiteral("F")),
             g.cond(QStringLiteral("F")), withCategory ? QStringLiteral("G.LCODE") : QStringLiteral("''"),
             withCategory ? QStringLiteral(" LEFT JOIN GOODS G ON G.GOODSID = X.GOODSID") : QString(),
             withCategory ? QStringLiteral(", G.LCODE") : QString(), byteOrder(c));
    QList<GoodsSummary> out;
    QSqlQuery q = c.exec(sql, p);
    while (q.next()) {
        GoodsSummary s;
        s.goods = q.value(0).toString();
        s.lcode = q.value(1).toString().trimmed();
        s.bq = round4(q.value(2).toDouble());
        s.ba = round4(q.value(3).toDouble());
        s.iq = round4(q.value(4).toDouble());
        s.ia = round4(q.value(5).toDouble());
        s.oq = round4(q.value(6).toDouble());
        s.oa = round4(q.value(7).toDouble());
        if (!s.empty())
            out << s;
    }
    return out;
}

bool dbFlag(const ProcedureCall &call)
{
    return call.in(QStringLiteral("@DBFLAG")).toInt() != 0;
}

const QStringList kSummaryColumns{QStringLiteral("BQTY"), QStringLiteral("BAMOUNT"), QStringLiteral("INQTY"), QStringLiteral("INAMOUNT"),
                                  QStringLiteral("OUTQTY"), QStringLiteral("OUTAMOUNT"), QStringLiteral("EQTY"), QStringLiteral("EAMOUNT")};

// STOREYYYYMMDD: per goods, opening, receipts, issues and closing over a date range.
void procSummary(ProcedureCall &call)
{
    const Range r = dateRange(call);
    const auto rows = summaryByGoods(call.connection(), r, textParam(call, QStringLiteral("@STOREID")), dbFlag(call),
                                     goodsFilter(call, true));
    call.setResultColumns(QStringList{QStringLiteral("GOODSID")} + kSummaryColumns);
    for (const GoodsSummary &s : rows)
        call.addResultRow({s.goods, s.bq, s.ba, s.iq, s.ia, s.oq, s.oa, s.eq(), s.ea()});
}

// The categories with their ancestors (through Prevno): every category on the path of one of
// the given categories, so a tree built from them is whole. A parent cycle ends the walk.
QStringList withAncestors(Connection &c, const QList<QString> &categories)
{
    QHash<QString, QString> parent;
    QSqlQuery q = c.exec(QStringLiteral("SELECT LCODE, Prevno FROM GOODSTYPE"));
    while (q.next())
        parent.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    QSet<QString> all(categories.begin(), categories.end());
    for (const QString &code : categories) {
        QSet<QString> seen{code};
        QString cur = parent.value(code);
        while (parent.contains(cur) && !seen.contains(cur)) {
            seen.insert(cur);
            all.insert(cur);
            cur = parent.value(cur);
        }
    }
    QStringList out(all.begin(), all.end());
    out.sort();
    return out;
}

// STOREYYYYMMDDLCODE: the summary per category; each category row holds its own goods only,
// so the rows add up to the totals; the ancestors are present with zeros.
void procSummaryByCategory(ProcedureCall &call)
{
    Connection &c = call.connection();
    const Range r = dateRange(call);
    const auto rows = summaryByGoods(c, r, textParam(call, QStringLiteral("@STOREID")), dbFlag(call), GoodsFilter(), true);
    QMap<QString, GoodsSummary> byCategory;
    for (const GoodsSummary &s : rows) {
        GoodsSummary &t = byCategory[s.lcode];
        t.bq += s.bq; t.ba += s.ba; t.iq += s.iq; t.ia += s.ia; t.oq += s.oq; t.oa += s.oa;
    }
    call.setResultColumns(QStringList{QStringLiteral("LCODE")} + kSummaryColumns);
    for (const QString &code : withAncestors(c, byCategory.keys())) {
        const GoodsSummary s = byCategory.value(code);
        call.addResultRow({code, round4(s.bq), round4(s.ba), round4(s.iq), round4(s.ia), round4(s.oq), round4(s.oa), s.eq(), s.ea()});
    }
}

QVariant dateValue(const QVariant &v)
{
    if (v.isNull())
        return QVariant(QMetaType(QMetaType::QDate));
    if (v.typeId() == QMetaType::QDate)
        return v;
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// The longest piece of a text made of characters that have no case (ASCII characters other than
// letters, and letters without case such as Chinese characters): a text that matches the whole
// text with any case folding holds that piece exactly as it is.
QString caselessPiece(const QString &text)
{
    QString best;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool caseless = i < text.size()
                              && (text.at(i).unicode() < 0x80 ? !text.at(i).isLetter() : text.at(i).category() == QChar::Letter_Other);
        if (caseless)
            continue;
        if (i - start > best.size())
            best = text.mid(start, i - start);
        start = i + 1;
    }
    return best;
}

// The goods selection of goodsFilter() for looking up the ids of the goods, matched the same way.
// Each goods' text is first searched for the caseless piece of the wanted text (a plain search,
// far cheaper than a match that folds case), and only a text that holds it is matched in full.
// On SQLite the pattern is an expression, not a bare parameter: a statement whose LIKE pattern is
// a parameter is prepared again every time the parameter is bound (SQLite plans around a
// pattern's fixed beginning, which a pattern starting with '%' never has). On PostgreSQL the
// lowered text is matched against the lowered pattern: the same match as ILIKE, which lowers the
// pattern again for every goods it reads.
GoodsFilter statementGoodsFilter(const ProcedureCall &call, bool postgres)
{
    GoodsFilter f = goodsFilter(call, true);
    const struct { const char *like, *column, *param, *input; } parts[] = {
        {"G.CODE LIKE :FGC ESCAPE '!'", "G.CODE", "FGC", "@GOODSCODE"},
        {"G.NAME LIKE :FGN ESCAPE '!'", "G.NAME", "FGN", "@GOODSNAME"}};
    for (const auto &part : parts) {
        const int at = int(f.conditions.indexOf(QLatin1String(part.like)));
        if (at < 0)
            continue;
        const QString column = QLatin1String(part.column), param = QLatin1String(part.param);
        QString text = call.in(QLatin1String(part.input)).toString().trimmed();
        QString cond;
        const QString piece = caselessPiece(text);
        if (!piece.isEmpty()) {
            cond = QStringLiteral("%1(%2, :%3P) > 0 AND ").arg(postgres ? QStringLiteral("strpos") : QStringLiteral("instr"), column, param);
            f.params.insert(param + QLatin1Char('P'), piece);
        }
        if (postgres) {
            // The operator ~~ is LIKE with its own escape character, the backslash.
            text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
            text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
            cond += QStringLiteral("lower(%1) ~~ lower(:%2)").arg(column, param);
            f.params.insert(param, QLatin1Char('%') + text + QLatin1Char('%'));
        } else {
            cond += QStringLiteral("%1 LIKE (:%2 || '') ESCAPE '!'").arg(column, param);
        }
        f.conditions[at] = QLatin1Char('(') + cond + QLatin1Char(')');
    }
    return f;
}

// What the report's periods are worked out from: the open and the stored start period, and the
// earliest period with stock when the start period does not serve.
struct PeriodInputs {
    QString open, start, earliest;
    bool withEarliest = false;
    bool operator==(const PeriodInputs &o) const
    {
        return open == o.open && start == o.start && withEarliest == o.withEarliest && earliest == o.earliest;
    }
};

void takeOption(PeriodInputs &in, const QString &name, const QString &value)
{
    (name == QLatin1String("YYYYMM") ? in.open : in.start) = value.trimmed();
}

// STOREINOUTMXBREP: per goods an opening row, then one row per movement of the range in date and
// tally order, with the running balance.
//
// For a few goods (the report is mostly run for one) two statements: the period options with the
// ids of the selected goods, then one statement for the rest (the goods' openings, their
// movements with the bill type names and units) that reads the period options again. When
// another workstation closed or reopened a month between the two, the report is read once more
// inside a read transaction; otherwise it needs no transaction of its own. More goods, or all,
// are read inside a read transaction.
void procDetail(ProcedureCall &call)
{
    Connection &c = call.connection();
    Range r = rangeDays(call);
    const QString store = textParam(call, QStringLiteral("@STOREID"));
    // The ids are looked up with the cheaper match; a wide selection keeps goodsFilter()'s own
    // conditions, which each engine's planner estimates better.
    GoodsScope g;
    g.filter = goodsFilter(call, true);
    const GoodsFilter lookup = statementGoodsFilter(call, c.isPostgres());
    QString periodsAndGoods = QStringLiteral("SELECT optionname, optionvalue FROM ACCOPTIONS WHERE optionname IN ('YYYYMM', 'STARTYYYYMM')");
    if (lookup.any())
        periodsAndGoods += QStringLiteral(" UNION ALL SELECT NULL, S.GOODSID FROM (SELECT G.GOODSID FROM GOODS G WHERE 1 = 1%1 LIMIT 201) S")
                               .arg(lookup.sql());
    QString storeI, storeF;
    if (!isAllStores(store)) {
        storeI = QStringLiteral(" AND I.STOREID = :S");
        storeF = QStringLiteral(" AND F.STOREID = :S");
    }
    // Kind 0: a goods' opening (with its unit); kind 1: a movement of the range; kinds 2 and 3:
    // the period options and the earliest period with stock, as this statement sees them.
    const QString columns = QStringLiteral(
        "%1, %2 AS UNIT, NULL AS BILLCODE, NULL AS BILLDATE, NULL AS BILLID, 0 AS BILLTYPE, NULL AS TYPENAME, 0 AS INOUTFLAG, "
        "0.0 AS QUANTITY, 0.0 AS PRICE, 0.0 AS AMT, NULL AS FLOWID");
    const QString openingPart = QStringLiteral(
        "SELECT 0 AS K, O.GOODSID, G.UNIT, NULL AS BILLCODE, NULL AS BILLDATE, NULL AS BILLID, 0 AS BILLTYPE, NULL AS TYPENAME, "
        "0 AS INOUTFLAG, SUM(O.BQ) AS QUANTITY, 0.0 AS PRICE, SUM(O.BA) AS AMT, NULL AS FLOWID "
        "FROM (%1) O JOIN GOODS G ON G.GOODSID = O.GOODSID GROUP BY O.GOODSID, G.UNIT");
    const QString movesPart = QStringLiteral(
        "SELECT 1 AS K, F.GOODSID, G.UNIT, F.BILLCODE, F.BILLDATE, F.BILLID, F.BILLTYPE, B.NAME, F.INOUTFLAG, F.QUANTITY, "
        "F.PRICE, F.AMT, F.DETAILBILLFLOWID FROM DETAILBILLFLOW F JOIN GOODS G ON G.GOODSID = F.GOODSID "
        "LEFT JOIN billname B ON B.BILLTYPEID = CASE WHEN F.BILLTYPE = 3 THEN 10 ELSE F.BILLTYPE END "
        "WHERE F.BILLDATE >= :RB AND F.BILLDATE <= :RE AND F.YYYYMM || '' >= :RF AND F.YYYYMM || '' <= :RO%1%2");
    const QString optionsPart = QStringLiteral("SELECT %1 FROM ACCOPTIONS WHERE optionname IN ('YYYYMM', 'STARTYYYYMM')")
                                    .arg(columns.arg(QStringLiteral("2 AS K, optionname"), QStringLiteral("optionvalue")));
    const QString earliestPart = QStringLiteral("SELECT %1 FROM STOCKBALANCE WHERE YYYYMM > :I")
                                     .arg(columns.arg(QStringLiteral("3 AS K, MIN(YYYYMM)"), QStringLiteral("NULL")));

    struct Move {
        QString code, billId, typeName;
        QVariant date;
        int billType = 0, inout = 0;
        double qty = 0, price = 0, amt = 0;
    };
    struct Goods {
        QString unit;
        double qty = 0, amt = 0;
        QList<Move> moves;
    };
    QMap<QString, Goods> goods;
    // Reads the periods and the goods ids, then the rest. Outside a read transaction (inView
    // false) it reads a few goods in one statement and tells whether the periods changed in
    // between; for more goods it reads nothing more and asks for a read transaction, in which
    // the openings and the movements are two statements (one sorted union of all goods' rows costs
    // more than the two).
    enum class Outcome { Done, Changed, Wide };
    auto read = [&](bool inView) -> Outcome {
        PeriodInputs before;
        {
            QStringList ids;
            QSqlQuery q = c.exec(periodsAndGoods, lookup.params);
            while (q.next()) {
                if (q.value(0).isNull())
                    ids << q.value(1).toString();
                else
                    takeOption(before, q.value(0).toString(), q.value(1).toString());
            }
            // A wider selection is applied by each part of the statement itself.
            g.byIds = g.filter.any() && ids.size() <= 200;
            g.ids = g.byIds ? ids : QStringList();
        }
        const bool wide = !g.byIds;
        if (wide && !inView)
            return Outcome::Wide;
        setPeriods(r, before.open, firstPeriodFrom(before.start, before.open, [&] {
                       before.withEarliest = true;
                       before.earliest = earliestStockPeriod(c);
                       return before.earliest;
                   }));
        QVariantMap p = rangeParams(r);
        p.insert(g.params());
        if (!storeF.isEmpty())
            p.insert(QStringLiteral("S"), store);
        if (before.withEarliest)
            p.insert(QStringLiteral("I"), kInitialPeriod);
        QString checks = QStringLiteral(" UNION ALL ") + optionsPart;
        if (before.withEarliest)
            checks += QStringLiteral(" UNION ALL ") + earliestPart;
        const QString opening = openingPart.arg(openingRowsSql(storeI, storeF, g));
        const QString moves = movesPart.arg(storeF, g.byIds ? g.cond(QStringLiteral("F")) : g.filter.sql());
        QStringList statements;
        if (wide)
            statements << opening + checks << moves + QStringLiteral(" ORDER BY 2, 5, 13");
        else
            statements << opening + QStringLiteral(" UNION ALL ") + moves + checks + QStringLiteral(" ORDER BY 1, 2, 5, 13");
        goods.clear();
        PeriodInputs seen;
        seen.withEarliest = before.withEarliest;
        for (const QString &sql : statements) {
            QSqlQuery q = c.exec(sql, p);
            while (q.next()) {
                const int kind = q.value(0).toInt();
                const QString id = q.value(1).toString();
                if (kind == 0) {
                    Goods &o = goods[id];
                    o.unit = q.value(2).toString();
                    o.qty = round4(q.value(9).toDouble());
                    o.amt = round4(q.value(11).toDouble());
                    continue;
                }
                if (kind == 2) {
                    takeOption(seen, id, q.value(2).toString());
                    continue;
                }
                if (kind == 3) {
                    seen.earliest = id.trimmed();
                    continue;
                }
                auto it = goods.find(id);
                if (it == goods.end()) {
                    it = goods.insert(id, Goods());
                    it->unit = q.value(2).toString();
                }
                Move m;
                m.code = q.value(3).toString();
                m.date = dateValue(q.value(4));
                m.billId = q.value(5).toString();
                m.billType = q.value(6).toInt();
                m.typeName = q.value(7).toString().trimmed();
                m.inout = q.value(8).toInt();
                m.qty = q.value(9).toDouble();
                m.price = q.value(10).toDouble();
                m.amt = q.value(11).toDouble();
                it->moves << m;
            }
        }
        return seen == before ? Outcome::Done : Outcome::Changed;
    };
    if (c.inTransaction()) {
        read(true);
    } else if (read(false) != Outcome::Done) {
        c.beginRead();
        try {
            read(true);
        } catch (...) {
            c.rollback();
            throw;
        }
        c.commit();
    }

    call.setResultColumns({QStringLiteral("ID"), QStringLiteral("GOODSID"), QStringLiteral("BILLCODE"), QStringLiteral("BILLDATE"),
                           QStringLiteral("BILLTYPENAME"), QStringLiteral("UNIT"), QStringLiteral("INQTY"), QStringLiteral("INPRICE"),
                           QStringLiteral("INAMOUNT"), QStringLiteral("OUTQTY"), QStringLiteral("OUTPRICE"), QStringLiteral("OUTAMOUNT"),
                           QStringLiteral("EQTY"), QStringLiteral("EPRICE"), QStringLiteral("EAMOUNT"), QStringLiteral("BILLID"),
                           QStringLiteral("BILLTYPE")});
    auto unitPrice = [](double qty, double amt) { return isZero(qty) ? 0.0 : amt / qty; };
    int id = 0;
    const QVariant noText(QMetaType(QMetaType::QString));
    const QDate firstDay = QDate::fromString(r.begin, Qt::ISODate);
    for (auto it = goods.constBegin(); it != goods.constEnd(); ++it) {
        if (it->moves.isEmpty() && isZero(it->qty) && isZero(it->amt))
            continue;
        double qty = it->qty, amt = it->amt;
        call.addResultRow({++id, it.key(), QString(), firstDay, QStringLiteral("上期结存"), it->unit,
                           0.0, 0.0, 0.0, 0.0, 0.0, 0.0, qty, unitPrice(qty, amt), amt, noText, 0});
        for (const Move &m : it->moves) {
            const bool in = m.inout > 0;
            qty = round4(qty + m.inout * m.qty);
            amt = round4(amt + m.inout * m.amt);
            call.addResultRow({++id, it.key(), m.code, m.date, m.typeName, it->unit,
                               in ? m.qty : 0.0, in ? m.price : 0.0, in ? m.amt : 0.0,
                               in ? 0.0 : m.qty, in ? 0.0 : m.price, in ? 0.0 : m.amt,
                               qty, unitPrice(qty, amt), amt, m.billId, m.billType});
        }
    }
}

// The bill summaries by category. The condition text is composed by the report windows from
// fixed pieces and quoted values (it begins with "and") and is the one piece of SQL text a
// procedure takes from its caller: callers must quote every value in it with
// Connection::quote. It is applied whole, whatever its length, to the bill type's view, and the
// statement runs as exactly one statement: a condition with a semicolon outside its literals is
// refused, and the one-statement protocol refuses a second statement however it is written.
struct TreeKind {
    const char *view;
    const char *amount; // the line amount, rounded per line before summing
    bool bookQuantity;  // stocktaking: PRICE holds the book quantity
};

// Whether the text has a semicolon outside its literals, quoted names and comments.
bool semicolonOutsideLiterals(const QString &text)
{
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(';'))
            return true;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (text.at(j) == c) {
                    if (j + 1 < n && text.at(j + 1) == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')) {
            const int j = int(text.indexOf(QLatin1Char('\n'), i));
            i = j < 0 ? n : j;
        } else if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            const int j = int(text.indexOf(QLatin1String("*/"), i + 2));
            i = j < 0 ? n : j + 1;
        }
    }
    return false;
}

void billTree(ProcedureCall &call, const TreeKind &kind)
{
    Connection &c = call.connection();
    QString cond = call.has(QStringLiteral("@INSQLSTRING")) ? call.in(QStringLiteral("@INSQLSTRING")).toString()
                   : call.params.isEmpty()                 ? QString()
                                                           : call.params.first().toString();
    if (semicolonOutsideLiterals(cond))
        throw DbError(ErrorKind::Syntax, QStringLiteral("查询条件不正确：条件中不能有分号，只能是一个条件"));
    const QString trimmed = cond.trimmed();
    if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1String("and "), Qt::CaseInsensitive)
        && !trimmed.startsWith(QLatin1String("and("), Qt::CaseInsensitive))
        cond = QStringLiteral(" AND ") + cond;
    const QString sql = QStringLiteral("SELECT G.LCODE, SUM(V.QUANTITY), SUM(%1)%2 FROM (SELECT * FROM %3 WHERE 1 = 1 %4\n) V "
                                       "LEFT JOIN GOODS G ON G.GOODSID = V.GOODSID GROUP BY G.LCODE")
                            .arg(QLatin1String(kind.amount), kind.bookQuantity ? QStringLiteral(", SUM(V.PRICE)") : QString(),
                                 QLatin1String(kind.view), cond);
    struct Sums { double qty = 0, amt = 0, book = 0; };
    QMap<QString, Sums> own;
    for (const QVariantList &row : c.selectSingle(sql)) {
        Sums &s = own[row.value(0).toString().trimmed()];
        s.qty += row.value(1).toDouble();
        s.amt += row.value(2).toDouble();
        if (kind.bookQuantity)
            s.book += row.value(3).toDouble();
    }
    QStringList columns{QStringLiteral("LCODE"), QStringLiteral("QUANTITY"), QStringLiteral("AMT")};
    if (kind.bookQuantity)
        columns << QStringLiteral("PRICE");
    call.setResultColumns(columns);
    for (const QString &code : withAncestors(c, own.keys())) {
        const Sums s = own.value(code);
        QVariantList row{code, round4(s.qty), std::round(s.amt * 100.0) / 100.0};
        if (kind.bookQuantity)
            row << round4(s.book);
        call.addResultRow(row);
    }
}

void procInboundTree(ProcedureCall &call) { billTree(call, {"VIEWRUKUBILL", "round(V.QUANTITY * V.PRICE, 2)", false}); }
void procOutboundTree(ProcedureCall &call) { billTree(call, {"VIEWCHUKUBILL00", "round(V.QUANTITY * V.APRICE, 2)", false}); }
void procTransferTree(ProcedureCall &call) { billTree(call, {"VIEWCKDBBILL00", "round(V.QUANTITY * V.APRICE, 2)", false}); }
void procStocktakingTree(ProcedureCall &call) { billTree(call, {"VIEWCKPDBILL00", "round((V.QUANTITY - V.PRICE) * V.APRICE, 2)", true}); }

} // namespace

void registerReportProcedures()
{
    using sd::db::ProcedureRegistry;
    // Reports only read: a read transaction gives them one consistent view without the write
    // lock, so a long report never holds up a tally.
    constexpr auto kReads = sd::db::ProcAccess::ReadsOnly;
    ProcedureRegistry::add(QStringLiteral("STOREYYYYMMDD"), procSummary, kReads);
    ProcedureRegistry::add(QStringLiteral("STOREYYYYMMDDLCODE"), procSummaryByCategory, kReads);
    ProcedureRegistry::add(QStringLiteral("STOREINOUTMXBREP"), procDetail, sd::db::ProcAccess::ReadsWithoutTransaction);
    ProcedureRegistry::add(QStringLiteral("RUKUBILLTREE"), procInboundTree, kReads);
    ProcedureRegistry::add(QStringLiteral("CHUKUBILLTREE"), procOutboundTree, kReads);
    ProcedureRegistry::add(QStringLiteral("CKDBBILLTREE"), procTransferTree, kReads);
    ProcedureRegistry::add(QStringLiteral("CKPDBILLTREE"), procStocktakingTree, kReads);
}

} // namespace sd::schema::proc
