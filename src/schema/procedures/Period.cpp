// Account start, month-end closing and its cancellation: SM_Data_START, SM_DataToNext,
// SM_DataToNextDel.
//
// A period's stock lives in two tables: STOCKBALANCE (opening plus the period's receipts and
// issues, kept apart in INQTY/INAMT and OUTQTY/OUTAMT, so the opening is QUANTITY - INQTY + OUTQTY
// and AMT - INAMT + OUTAMT) and COSTBALANCE (the moving averages). Closing a period copies its
// closing balances and averages into the next period as that period's opening; cancelling removes
// the open period's rows again, which is only allowed while it has no bills, so close then cancel
// gives back exactly the tables as they were. GOODSINIT, where account sets of earlier versions
// kept a copy of each opening, is no longer written; a period's rows in it go with the period.
#include "Period.h"
#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

namespace sd::schema::proc {

bool isValidPeriod(const QString &period)
{
    if (period.size() != 6)
        return false;
    for (QChar ch : period)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    bool ok = false;
    const int year = period.left(4).toInt(&ok);
    if (!ok || year < 1)
        return false;
    const int month = period.mid(4).toInt(&ok);
    return ok && month >= 1 && month <= 12;
}

QString shiftPeriod(const QString &period, int months)
{
    if (!isValidPeriod(period))
        return QString();
    const int index = period.left(4).toInt() * 12 + period.mid(4).toInt() - 1 + months;
    if (index < 12 || index / 12 > 9999) // a period has six characters: years 0001 to 9999
        return QString();
    return QStringLiteral("%1%2").arg(index / 12, 4, 10, QLatin1Char('0')).arg(index % 12 + 1, 2, 10, QLatin1Char('0'));
}

QString firstPeriod(Connection &c)
{
    return firstPeriod(c, openPeriod(c));
}

QString firstPeriod(Connection &c, const QString &open)
{
    const QString stored = c.scalar(QStringLiteral("SELECT optionvalue FROM ACCOPTIONS WHERE optionname = 'STARTYYYYMM'"))
                               .toString().trimmed();
    return firstPeriodFrom(stored, open, [&] { return earliestStockPeriod(c); });
}

QString firstPeriodFrom(const QString &stored, const QString &open, const std::function<QString()> &earliest)
{
    if (isValidPeriod(stored) && stored <= open)
        return stored;
    // Account sets started before the start period was recorded: the earliest period with stock.
    const QString e = earliest();
    return isValidPeriod(e) && e < open ? e : open;
}

QString earliestStockPeriod(Connection &c)
{
    return c.scalar(QStringLiteral("SELECT MIN(YYYYMM) FROM STOCKBALANCE WHERE YYYYMM > :I"), {{QStringLiteral("I"), kInitialPeriod}})
        .toString().trimmed();
}

QString costOpeningPeriod(Connection &c, const QString &period)
{
    return c.scalar(QStringLiteral("SELECT MAX(YYYYMM) FROM COSTBALANCE WHERE YYYYMM < :P"), {{QStringLiteral("P"), period}})
        .toString().trimmed();
}

QString dateParamText(const ProcedureCall &call, const QString &name)
{
    const QVariant v = call.in(name);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(Qt::ISODate);
    const QDate d = dateOfText(v.toString());
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

namespace {

int accountStatus(Connection &c)
{
    return c.scalar(QStringLiteral("SELECT STATUS FROM ACCINFO WHERE GUID = '0001'")).toInt();
}

void setOpenPeriod(Connection &c, const QString &period)
{
    c.execute(QStringLiteral("UPDATE ACCOPTIONS SET optionvalue = :P WHERE optionname = 'YYYYMM'"), {{QStringLiteral("P"), period}});
}

// Removes every balance row of a period.
void dropPeriod(Connection &c, const QString &period)
{
    const QVariantMap p{{QStringLiteral("P"), period}};
    c.execute(QStringLiteral("DELETE FROM GOODSINIT WHERE YYYYMM = :P"), p);
    c.execute(QStringLiteral("DELETE FROM STOCKBALANCE WHERE YYYYMM = :P"), p);
    c.execute(QStringLiteral("DELETE FROM COSTBALANCE WHERE YYYYMM = :P"), p);
}

// The closing balances and averages of one period become the opening of another: STOCKBALANCE
// gets the non-zero balances (no receipts or issues yet), COSTBALANCE every cost row, so that an
// average survives a month in which the goods ran out. Rows go in in key order, so that the
// keys' indexes grow at their end.
void carryForward(Connection &c, const QString &from, const QString &to)
{
    const QVariantMap p{{QStringLiteral("F"), from}, {QStringLiteral("T"), to}};
    c.execute(QStringLiteral("INSERT INTO STOCKBALANCE (YYYYMM, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT, INQTY, INAMT, OUTQTY, OUTAMT) "
                             "SELECT :T, STOREID, HUOJIAID, GOODSID, QUANTITY, AMT, 0, 0, 0, 0 FROM STOCKBALANCE "
                             "WHERE YYYYMM = :F AND (QUANTITY <> 0 OR AMT <> 0) ORDER BY STOREID, HUOJIAID, GOODSID"), p);
    c.execute(QStringLiteral("INSERT INTO COSTBALANCE (YYYYMM, GOODSID, STOREID, QUANTITY, AMT, APRICE) "
                             "SELECT :T, GOODSID, STOREID, QUANTITY, AMT, APRICE FROM COSTBALANCE WHERE YYYYMM = :F "
                             "ORDER BY GOODSID, STOREID"), p);
}

void startAnswer(ProcedureCall &call, int success)
{
    call.out(QStringLiteral("@IsSuccess"), success);
    call.setReturnValue(success);
}

// SM_Data_START: @START_YYYYMM the first period, @START_YYYYMMDD the start date; @IsSuccess 1.
// The initial stock was tallied into the period open before the start; it moves to its own
// period (kInitialPeriod) and its closing balances open the first period.
void procStart(ProcedureCall &call)
{
    Connection &c = call.connection();
    lockStock(c);
    const QString first = textParam(call, QStringLiteral("@START_YYYYMM"));
    const QString date = dateParamText(call, QStringLiteral("@START_YYYYMMDD"));
    const bool dateGiven = !call.in(QStringLiteral("@START_YYYYMMDD")).toString().trimmed().isEmpty();
    if (!isValidPeriod(first) || accountStatus(c) == 1 || (dateGiven && date.isEmpty()))
        return startAnswer(call, 0);
    const int untallied = c.scalar(QStringLiteral("SELECT count(*) FROM STORECSHM WHERE FLAGPOST IS NULL OR FLAGPOST <> 1")).toInt();
    if (untallied > 0)
        return startAnswer(call, 0);

    const QString before = openPeriod(c);
    const QVariantMap move{{QStringLiteral("I"), kInitialPeriod}, {QStringLiteral("B"), before}};
    dropPeriod(c, kInitialPeriod);
    c.execute(QStringLiteral("UPDATE DETAILBILLFLOW SET YYYYMM = :I WHERE YYYYMM = :B"), move);
    c.execute(QStringLiteral("UPDATE STOCKBALANCE SET YYYYMM = :I WHERE YYYYMM = :B"), move);
    c.execute(QStringLiteral("UPDATE COSTBALANCE SET YYYYMM = :I WHERE YYYYMM = :B"), move);
    c.execute(QStringLiteral("DELETE FROM GOODSINIT WHERE YYYYMM = :B"), move);
    dropPeriod(c, first);
    carryForward(c, kInitialPeriod, first);

    c.execute(QStringLiteral("UPDATE ACCINFO SET STATUS = 1, STARTDATE = :D WHERE GUID = '0001'"),
              {{QStringLiteral("D"), date.isEmpty() ? QVariant() : QVariant(date)}});
    setOpenPeriod(c, first);
    c.execute(QStringLiteral("INSERT INTO ACCOPTIONS (optionname, optionvalue) VALUES ('STARTYYYYMM', :P) "
                             "ON CONFLICT (optionname) DO UPDATE SET optionvalue = excluded.optionvalue"),
              {{QStringLiteral("P"), first}});
    startAnswer(call, 1);
}

// SM_DataToNext: @Current_YYYYMM the open period; @IsSuccess 1 when it is closed, otherwise 0
// with the reason in @RETURNSTRING.
// The stock lock makes a tally on another workstation either finish before the closing or wait
// for it and then find its bill outside the open period.
void procClose(ProcedureCall &call)
{
    Connection &c = call.connection();
    lockStock(c);
    auto refuse = [&](const QString &reason) {
        call.out(QStringLiteral("@RETURNSTRING"), reason60(reason));
        startAnswer(call, 0);
    };
    const QString period = textParam(call, QStringLiteral("@Current_YYYYMM"));
    const QString open = openPeriod(c);
    if (accountStatus(c) != 1)
        return refuse(QStringLiteral("帐套还没有启用，不能结帐"));
    if (period != open)
        return refuse(QStringLiteral("会计期间%1不是当前会计期间%2，不能结帐").arg(period, open));
    const QString next = shiftPeriod(period, 1);
    if (next.isEmpty())
        return refuse(QStringLiteral("会计期间%1是最后一个会计期间，不能结帐").arg(period));
    const int untallied = c.scalar(QStringLiteral("SELECT count(*) FROM VIEWBILL WHERE YYYYMM = :P AND (FLAGPOST IS NULL OR FLAGPOST <> 1)"),
                                   {{QStringLiteral("P"), period}}).toInt();
    if (untallied > 0)
        return refuse(QStringLiteral("会计期间%1还有%2张单据没有记帐，不能结帐").arg(period).arg(untallied));
    dropPeriod(c, next);
    carryForward(c, period, next);
    setOpenPeriod(c, next);
    call.out(QStringLiteral("@RETURNSTRING"), QString());
    startAnswer(call, 1);
}

void cancelAnswer(ProcedureCall &call, bool success, const QString &reason)
{
    call.out(QStringLiteral("@RETURNSTRING"), reason60(reason));
    call.out(QStringLiteral("@IsSuccess"), success ? QStringLiteral("1") : QStringLiteral("0"));
    call.setReturnValue(success ? 1 : 0);
}

// SM_DataToNextDel: @Current_YYYYMM the open period; @IsSuccess '1' when the account set is back
// in the previous period, otherwise '0' with the reason in @RETURNSTRING.
void procCancelClose(ProcedureCall &call)
{
    Connection &c = call.connection();
    lockStock(c);
    const QString period = textParam(call, QStringLiteral("@Current_YYYYMM"));
    const QString open = openPeriod(c);
    if (accountStatus(c) != 1)
        return cancelAnswer(call, false, QStringLiteral("帐套还没有启用，不能取消结帐"));
    if (period != open)
        return cancelAnswer(call, false, QStringLiteral("会计期间%1不是当前会计期间%2，不能取消结帐").arg(period, open));
    const QString previous = shiftPeriod(open, -1);
    if (previous.isEmpty() || open <= firstPeriod(c))
        return cancelAnswer(call, false, QStringLiteral("当前会计期间%1是帐套的第一个会计期间，不能取消结帐").arg(open));
    const QVariantMap p{{QStringLiteral("P"), open}};
    const int bills = c.scalar(QStringLiteral("SELECT count(*) FROM VIEWBILL WHERE YYYYMM = :P"), p).toInt()
                      + c.scalar(QStringLiteral("SELECT count(*) FROM DETAILBILLFLOW WHERE YYYYMM = :P"), p).toInt();
    if (bills > 0)
        return cancelAnswer(call, false, QStringLiteral("当前会计期间%1已有单据，不能取消结帐").arg(open));
    dropPeriod(c, open);
    setOpenPeriod(c, previous);
    cancelAnswer(call, true, QString());
}

} // namespace

void registerPeriodProcedures()
{
    sd::db::ProcedureRegistry::add(QStringLiteral("SM_Data_START"), procStart);
    sd::db::ProcedureRegistry::add(QStringLiteral("SM_DataToNext"), procClose);
    sd::db::ProcedureRegistry::add(QStringLiteral("SM_DataToNextDel"), procCancelClose);
}

} // namespace sd::schema::proc
