/*
 * Builds export files from a dataset and runs the save dialog around them. ExportGrid gets a path,
 * appends .xls when it has no suffix, confirms and deletes an existing file, then picks a writer
 * by suffix: HTML for .html or .htm, SYLK for anything else. Both writers look up each column's
 * field index once and visit rows by number through RowWalker. A failure to remove or write shows
 * one shared message and returns false.
 */
#include "ExportGrid.h"
#include "db/DataSet.h"
#include "format/NumberFormat.h"
#include "services/Global.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

namespace sd::forms {

namespace {

// Calls fn with each row number from 0 to recordCount()-1 in order; an empty dataset never calls
// it.
struct RowWalker {
    // Reads every row without moving the dataset's cursor.
    template <typename Fn> static void each(const db::DataSet &rows, Fn fn)
    {
        for (int r = 0; r < rows.recordCount(); ++r)
            fn(r);
    }
};

QString cellText(const db::DataSet &rows, int row, int fieldIndex)
{
    // A field missing from the dataset (negative index) gives an empty cell text instead of
    // reaching displayText.
    if (fieldIndex < 0)
        return QString();
    return rows.displayText(row, fieldIndex);
}

bool isNumber(const db::DataSet &rows, int fieldIndex)
{
    // A missing field counts as text, and so does any field whose own numeric flag is off.
    return fieldIndex >= 0 && rows.field(fieldIndex).isNumeric();
}

// A SYLK text value: no line breaks, and ";" doubled (it separates the record's fields).
QString sylkText(QString text)
{
    // CRLF is replaced first so the pair becomes one space, not two; "a\r\nb;c" becomes "a b;;c".
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char(';'), QLatin1String(";;"));
    return text;
}

QString htmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

QByteArray sylkDocument(const db::DataSet &rows, const QList<ExportColumn> &columns)
{
    QString out;
    out += QStringLiteral("ID;PWXL;N;E\r\n");
    // indexes[x] is the dataset index of columns[x].field, negative when the dataset lacks that
    // field.
    QList<int> indexes;
    for (const ExportColumn &c : columns)
        indexes << rows.fieldIndex(c.field);
    // Titles fill spreadsheet row 1, one column each, starting at column 1.
    for (int x = 0; x < columns.size(); ++x)
        out += QStringLiteral("C;Y1;X%1;K\"%2\"\r\n").arg(x + 1).arg(sylkText(columns[x].title));
    RowWalker::each(rows, [&](int r) {
        for (int x = 0; x < columns.size(); ++x) {
            const int fi = indexes[x];
            // A missing field or a null value writes no cell record, so that spreadsheet cell
            // stays empty.
            if (fi < 0)
                continue;
            const QVariant v = rows.valueAt(r, fi);
            if (v.isNull())
                continue;
            // Row 1 holds the titles, so dataset row 0, column 2 becomes C;Y2;X3;K.
            const QString cell = QStringLiteral("C;Y%1;X%2;K").arg(r + 2).arg(x + 1);
            if (isNumber(rows, fi)) {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (ok) {
                    out += cell + format::formatNumber(d, {}) + QStringLiteral("\r\n"); // the plain value
                    continue;
                }
            }
            out += cell + QLatin1Char('"') + sylkText(cellText(rows, r, fi)) + QStringLiteral("\"\r\n");
        }
    });
    out += QStringLiteral("E\r\n");
    // When the Qt build has no GBK codec the encoder is invalid and the local 8-bit encoding is
    // used instead.
    QStringEncoder gbk("GBK");
    if (!gbk.isValid())
        return out.toLocal8Bit();
    return gbk.encode(out);
}

// Unlike SYLK, a missing field or null value still gets an empty cell, so every row has one cell
// per title; all text, including the page title, is escaped.
QByteArray htmlDocument(const db::DataSet &rows, const QList<ExportColumn> &columns, const QString &title)
{
    QString out;
    out += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
         + htmlEscaped(title) + QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\">\n<tr>");
    QList<int> indexes;
    for (const ExportColumn &c : columns) {
        indexes << rows.fieldIndex(c.field);
        out += QStringLiteral("<th>") + htmlEscaped(c.title) + QStringLiteral("</th>");
    }
    out += QStringLiteral("</tr>\n");
    RowWalker::each(rows, [&](int r) {
        out += QStringLiteral("<tr>");
        for (int x = 0; x < columns.size(); ++x) {
            // Numeric cells are right-aligned but still show the display text, not the raw value.
            const bool num = isNumber(rows, indexes[x]);
            out += num ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
            out += htmlEscaped(cellText(rows, r, indexes[x])) + QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\n");
    });
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

QString proposedExportName(const QString &exportName, const QDate &date)
{
    // The parts are joined with no separators or padding: 5 March 2026 appends 202635.
    return exportName + QString::number(date.year()) + QString::number(date.month()) + QString::number(date.day());
}

bool ExportGrid(QWidget *parent, const db::DataSet *rows, const QList<ExportColumn> &columns,
                const QString &exportName, ExportDialogStyle style)
{
    // A null dataset returns false before any dialog is shown.
    if (!rows)
        return false;
    const bool report = style == ExportDialogStyle::Report;
    const QString filter = report ? QStringLiteral("execl file (*.xls);;html file (*.html)")
                                  : QStringLiteral("[*.xls] (*.xls);;[*.html] (*.html)");
    const QString caption = report ? QStringLiteral("保存文件") : QString();
    // The default argument supplies today's date; an empty path means the dialog was cancelled.
    QString path = services::files().getSaveFileName(parent, caption, proposedExportName(exportName), filter);
    if (path.isEmpty())
        return false;
    // A name typed without an extension gets .xls, so it is written as SYLK.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xls");

    auto &dialog = services::Dialog();
    const QString cannot = QStringLiteral("不能对该文件操作！\n请检查该文件是否被其它程序打开或者是系统错误！");
    services::FileService &files = services::files();
    if (files.exists(path)) {
        const auto answer = dialog.Box(path + QStringLiteral("已经存在\n确认要替换吗？"), services::AppTitle(),
                                       QMessageBox::Information, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // No, which is also the default button, keeps the file and exports nothing.
        if (answer != QMessageBox::Yes)
            return false;
        if (!files.remove(path)) {
            dialog.Box(cannot, services::AppTitle(), QMessageBox::Information, QMessageBox::Ok);
            return false;
        }
    }
    // The suffix is lower-cased, so .HTML and .Htm also pick HTML; the export name doubles as the
    // HTML page title.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QByteArray data = (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
                                ? htmlDocument(*rows, columns, exportName)
                                : sylkDocument(*rows, columns);
    if (!files.write(path, data)) {
        dialog.Box(cannot, services::AppTitle(), QMessageBox::Information, QMessageBox::Ok);
        return false;
    }
    return true;
}

} // namespace sd::forms
