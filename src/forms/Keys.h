#pragma once
#include <QString>

namespace sd::db {
class Connection;
}

namespace sd::forms {

// Two-character key of a table from GETKEYVALUE00; "01" when the call fails.
QString NextShortKey(db::Connection *connection, const QString &tableName);
// Key of a table from GETKEYVALUE; "00000001" when the call fails.
QString NextKey(db::Connection *connection, const QString &tableName);

// The next four-digit code of a table: one more than the greatest code of exactly four
// characters, left-padded with zeros ("0001" for the first). A greatest code of "9999" gives
// "10000", which is longer than four and therefore not seen by the next call. Any failure
// (for example a greatest four-character code that is not a number) gives the empty text.
// tableName, fieldName and condition are program constants, never user text.
QString NextFourDigitCode(db::Connection *connection, const QString &tableName, const QString &fieldName,
                          const QString &condition = QStringLiteral(" "));

} // namespace sd::forms
