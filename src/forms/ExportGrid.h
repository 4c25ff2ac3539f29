#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

class QWidget;

namespace sd::db {
class DataSet;
}

namespace sd::forms {

// One column of an export: the field and the title written above it.
struct ExportColumn {
    QString field;
    QString title;
};

// The three writers. Each writes every row of the dataset (leaving the cursor where it was)
// with the given columns, in the given order of record numbers (the order the window shows),
// or from the first row when the order is empty.
// .xlsx: Unicode text; codes and ids (text columns, and number columns named ...ID) as text so
// "0013" stays "0013"; numbers as numbers with the column's display format; the title row
// bold. Empty when the workbook could not be made.
QByteArray xlsxDocument(const db::DataSet &rows, const QList<ExportColumn> &columns, const QVector<int> &order = {},
                        const QString &sheetName = {});
// SYLK: the spreadsheet interchange format, text in GBK so Windows spreadsheet programs read
// the Chinese; numbers as numbers.
QByteArray sylkDocument(const db::DataSet &rows, const QList<ExportColumn> &columns, const QVector<int> &order = {});
// HTML: one table, UTF-8, header row of titles.
QByteArray htmlDocument(const db::DataSet &rows, const QList<ExportColumn> &columns, const QString &title = {},
                        const QVector<int> &order = {});

// The save dialog's filter and title: the list windows use the first, the stock report
// windows the second.
enum class ExportDialogStyle { List, Report };

// What a file named other than .html or .htm receives: the list windows write SYLK, some report
// windows an HTML table (spreadsheet programs open both).
enum class ExportFormat { Sylk, Html };

// The proposed file name: the export name followed by year, month and day, each as a plain
// number without leading zeros ("计量单位2026121" on 1 December 2026).
QString proposedExportName(const QString &exportName, const QDate &date = QDate::currentDate());

// The save dialog's filter: .xlsx first (any spreadsheet program, any system), then SYLK .xls
// (GBK, for Windows spreadsheet programs) and HTML.
QString exportFilter(ExportDialogStyle style);

// The "导出" operation: asks for a file (cancel exports nothing), asks before replacing an
// existing file, and writes the rows: .xlsx when the chosen name ends in .xlsx (or the .xlsx
// filter was chosen and the name has no extension), HTML for .html or .htm, otherwise the
// window's format (SYLK unless it asks for HTML). The rows go out in the given order (the order
// shown on the screen; empty: the dataset's). A file that cannot be deleted or written shows
// "不能对该文件操作！". Returns whether a file was written.
bool ExportGrid(QWidget *parent, const db::DataSet *rows, const QList<ExportColumn> &columns,
                const QString &exportName, ExportDialogStyle style = ExportDialogStyle::List,
                ExportFormat otherNames = ExportFormat::Sylk, const QVector<int> &order = {});

} // namespace sd::forms
