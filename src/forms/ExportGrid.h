#pragma once
#include <QDate>
#include <QList>
#include <QString>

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

// The two writers. Both write every row of the dataset (from the first, leaving the cursor
// where it was) with the given columns.
// SYLK: the spreadsheet interchange format, text in GBK so Windows spreadsheet programs read
// the Chinese; numbers as numbers.
QByteArray sylkDocument(const db::DataSet &rows, const QList<ExportColumn> &columns);
// HTML: one table, UTF-8, header row of titles.
QByteArray htmlDocument(const db::DataSet &rows, const QList<ExportColumn> &columns, const QString &title = {});

// The save dialog's filter and title: the list windows use the first, the stock report
// windows the second.
enum class ExportDialogStyle { List, Report };

// The proposed file name: the export name followed by year, month and day, each as a plain
// number without leading zeros ("计量单位2026121" on 1 December 2026).
QString proposedExportName(const QString &exportName, const QDate &date = QDate::currentDate());

// The "导出" operation: asks for a file (cancel exports nothing), asks before replacing an
// existing file, and writes the rows: HTML when the chosen name ends in .html or .htm, SYLK
// otherwise. A file that cannot be deleted or written shows "不能对该文件操作！". Returns
// whether a file was written.
bool ExportGrid(QWidget *parent, const db::DataSet *rows, const QList<ExportColumn> &columns,
                const QString &exportName, ExportDialogStyle style = ExportDialogStyle::List);

} // namespace sd::forms
