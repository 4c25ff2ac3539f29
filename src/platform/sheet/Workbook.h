#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace sd::sheet {

// Why a workbook could not be read.
enum class SheetErrorKind {
    NotFound,   // the file is missing or cannot be opened for reading
    Damaged,    // not a workbook, or a workbook whose content is broken
    Password,   // the workbook is protected by a password and cannot be read without it
    NoSheet,    // the workbook has no sheet of the wanted name
    Cancelled   // the progress callback asked to stop
};

// A workbook that could not be read, with a sentence for the operator.
class SheetError : public std::runtime_error {
public:
    SheetError(SheetErrorKind kind, const QString &message);
    SheetErrorKind kind() const { return m_kind; }
    QString message() const { return m_message; }

private:
    SheetErrorKind m_kind;
    QString m_message;
};

// One sheet as a table of text. The first row of the sheet gives the column names (a column
// without a name is called F1, F2 ... by its position); every later row that holds at least one
// value is a row. Values are text: numbers as written without a trailing ".0" (1.50 -> "1.5",
// 42.0 -> "42"), dates as YYYY-MM-DD (with " HH:MM:SS" when they carry a time of day), true and
// false as "TRUE"/"FALSE"; an empty cell is a null QString.
struct SheetTable {
    QStringList columns;
    QList<QStringList> rows; // each as long as columns
};

// Called now and then while rows are read: rows done and rows in all (0 when not known yet).
// Returning false stops the reading with SheetErrorKind::Cancelled.
using Progress = std::function<bool(int done, int total)>;

// Reads the sheet whose name equals one of sheetNames without regard to case from a .xls
// (BIFF5/8) or .xlsx workbook; the kind of file is told by its first bytes, not by its name.
// Throws SheetError.
SheetTable readSheet(const QString &path, const QStringList &sheetNames = {QStringLiteral("sheet1")},
                     const Progress &progress = {});

// The sheet names of a workbook, in their order. Throws SheetError.
QStringList sheetNames(const QString &path);

// A number as the sheet shows it in a general format: up to 15 significant digits, no exponent
// for the integers a code or a quantity uses, no trailing zeros.
QString numberText(double value);

namespace detail {
// The two readers; both take the file already checked to exist.
SheetTable readXls(const QString &path, const QStringList &sheetNames, const Progress &progress,
                   QStringList *allNames);
SheetTable readXlsx(const QString &path, const QStringList &sheetNames, const Progress &progress,
                    QStringList *allNames);
// Turns a read sheet (row by row, cells by column position) into the table described above.
SheetTable tableFromCells(QList<QStringList> cells);
QString noSheetMessage(const QStringList &wanted);
QString damagedMessage(const QString &path);
QString passwordMessage(const QString &path);
} // namespace detail

} // namespace sd::sheet
