#pragma once
#include "Common.h"
#include <functional>

// Accounting periods: six-character texts YYYYMM.
namespace sd::schema::proc {

// The initial stock is kept under this period once the account set is started: it sorts before
// every accounting period, and its closing balances are the opening balances of the first one.
inline const QString kInitialPeriod = QStringLiteral("000000");

bool isValidPeriod(const QString &period);
// The period months later (or earlier, for a negative count); empty for an invalid period.
QString shiftPeriod(const QString &period, int months);
// The first accounting period of the account set (the one it was started with); the open
// period when the account set has not been started.
QString firstPeriod(Connection &c);
// The same when the caller has read the open period already.
QString firstPeriod(Connection &c, const QString &open);
// The same from the stored start period (STARTYYYYMM, trimmed) and the open period, for a caller
// that has read both; earliest() gives the earliest period with stock and is asked only when the
// stored start period does not serve.
QString firstPeriodFrom(const QString &stored, const QString &open, const std::function<QString()> &earliest);
// The earliest period with stock after the initial stock (trimmed; empty when none).
QString earliestStockPeriod(Connection &c);
// The period whose COSTBALANCE rows hold the averages a period opens with: the latest period
// before it that has cost rows (the initial stock for the first period); empty when none.
QString costOpeningPeriod(Connection &c, const QString &period);

// A date parameter (a date, a date-time or 'YYYY-MM-DD...' text) as 'YYYY-MM-DD'; empty when it is none.
QString dateParamText(const ProcedureCall &call, const QString &name);

} // namespace sd::schema::proc
