#pragma once
#include <QString>
#include <QVariant>

// The one number formatter of the program: grids, footers, the report engine and exports all
// turn numbers into text here, so the same value in the same format reads the same everywhere.
namespace sd::format {

// A number by a Delphi FormatFloat pattern:
//   0        a required digit            #    an optional digit
//   .        the decimal point           ,    anywhere before the point: thousands grouping
//   "x" 'x'  literal text, kept          ;    sections positive;negative;zero
//   anything else is kept as literal text.
// Before the point the digits from the first 0 on are required ("#,##0" shows 0, "#" shows
// nothing for zero); after it the digits up to the last 0 are required and the rest shown only
// when not zero ("#,##0.00##": 1234.5 is "1,234.50", 1234.56789 is "1,234.5679").
// Rounding is half away from zero on the decimal value, a double taken at its 15 significant
// digits (2.675 is 2.675, not 2.67499999...), so 2.675 with "0.00" is "2.68".
// A negative number gets a leading minus, unless a negative section is given (that section
// writes its own signs); a value that rounds to zero never shows a minus and takes the zero
// section when there is one. An empty section for negatives or zero means the first one.
// An empty pattern gives the plain shortest text (15 significant digits, as "%.15g").
QString formatNumber(double value, const QString &pattern);
// The same for a whole number, with all its digits exact.
QString formatInteger(qlonglong value, const QString &pattern);

// A value for display: NULL or invalid gives empty text; numbers (and text that reads as a
// number, when a pattern is given) go through formatNumber/formatInteger; anything else is
// its plain text.
QString formatValue(const QVariant &value, const QString &pattern);

// Whether a pattern is a number pattern (has a 0 or # placeholder and no unquoted ASCII letter),
// as opposed to a date or time format such as "yyyy-MM-dd".
bool isNumberPattern(const QString &pattern);

} // namespace sd::format
