#include "ExportGrid.h"
#include "db/DataSet.h"
#include "format/NumberFormat.h"
#include "services/Global.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace sd::forms {

namespace {

struct RowWalker {
    // Reads every row without moving the dataset's cursor, in the given order when there is
    // one; fn gets the record number and its place (0 for the first row written).
    template <typename Fn> static void each(const db::DataSet &rows, const QVector<int> &order, Fn fn)
    {
        if (order.isEmpty()) {
            for (int r = 0; r < rows.recordCount(); ++r)
                fn(r, r);
            return;
        }
        int place = 0;
        for (int r : order)
            if (r >= 0 && r < rows.recordCount())
                fn(r, place++);
    }
    // Every cell that holds a value, row by row: fn(place, column, record, field index, value).
    template <typename Fn>
    static void eachCell(const db::DataSet &rows, const QVector<int> &order, const QList<int> &indexes, Fn fn)
    {
        each(rows, order, [&](int r, int place) {
            for (int x = 0; x < indexes.size(); ++x) {
                const int fi = indexes[x];
                if (fi < 0)
                    continue;
                const QVariant v = rows.valueAt(r, fi);
                if (!v.isNull())
                    fn(place, x, r, fi, v);
            }
        });
    }
};

// A column written as text although its values are numbers: ids and codes.
bool keptAsText(const db::Field &field)
{
    const QString name = field.name.toUpper();
    return name.endsWith(QLatin1String("ID")) || name.contains(QLatin1String("CODE"));
}

// The column's display format as a spreadsheet number format.
QString sheetFormat(const db::Field &field)
{
    if (!field.displayFormat.isEmpty())
        return field.displayFormat;
    const bool whole = field.type != QMetaType::Double && field.type != QMetaType::Float;
    return whole ? QStringLiteral("0") : QStringLiteral("0.00");
}

QString cellText(const db::DataSet &rows, int row, int fieldIndex)
{
    if (fieldIndex < 0)
        return QString();
    return rows.displayText(row, fieldIndex);
}

bool isNumber(const db::DataSet &rows, int fieldIndex)
{
    return fieldIndex >= 0 && rows.field(fieldIndex).isNumeric();
}

// A SYLK text value: no line breaks, and ";" doubled (it separates the record's fields).
QString sylkText(QString text)
{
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

QByteArray sylkDocument(const db::DataSet &rows, const QList<ExportColumn> &columns, const QVector<int> &order)
{
    QString out;
    out += QStringLiteral("ID;PWXL;N;E\r\n");
    QList<int> indexes;
    for (const ExportColumn &c : columns)
        indexes << rows.fieldIndex(c.field);
    for (int x = 0; x < columns.size(); ++x)
        out += QStringLiteral("C;Y1;X%1;K\"%2\"\r\n").arg(x + 1).arg(sylkText(columns[x].title));
    RowWalker::eachCell(rows, order, indexes, [&](int place, int x, int r, int fi, const QVariant &v) {
        const QString cell = QStringLiteral("C;Y%1;X%2;K").arg(place + 2).arg(x + 1);
        if (isNumber(rows, fi)) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok) {
                out += cell + format::formatNumber(d, {}) + QStringLiteral("\r\n"); // the plain value
                return;
            }
        }
        out += cell + QLatin1Char('"') + sylkText(cellText(rows, r, fi)) + QStringLiteral("\"\r\n");
    });
    out += QStringLiteral("E\r\n");
    QStringEncoder gbk("GBK");
    if (!gbk.isValid())
        return out.toLocal8Bit();
    return gbk.encode(out);
}

QByteArray htmlDocument(const db::DataSet &rows, const QList<ExportColumn> &columns, const QString &title,
                        const QVector<int> &order)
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
    RowWalker::each(rows, order, [&](int r, int) {
        out += QStringLiteral("<tr>");
        for (int x = 0; x < columns.size(); ++x) {
            const bool num = isNumber(rows, indexes[x]);
            out += num ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
            out += htmlEscaped(cellText(rows, r, indexes[x])) + QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\n");
    });
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

QByteArray xlsxDocument(const db::DataSet &rows, const QList<ExportColumn> &columns, const QVector<int> &order,
                        const QString &sheetName)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("export.xlsx")));
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = nullptr;
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book)
        return {};
    // A sheet name: at most 31 characters, none of []:*?/\ .
    QString name = sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheetName;
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    name.remove(forbidden);
    name = name.left(31);
    if (name.isEmpty())
        name = QStringLiteral("Sheet1");
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.toUtf8().constData());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *text = workbook_add_format(book);
    format_set_num_format(text, "@");

    QList<int> indexes;
    QList<lxw_format *> numberFormats;
    for (int x = 0; x < columns.size(); ++x) {
        const int fi = rows.fieldIndex(columns[x].field);
        indexes << fi;
        lxw_format *f = nullptr;
        if (fi >= 0 && rows.field(fi).isNumeric() && !keptAsText(rows.field(fi))) {
            f = workbook_add_format(book);
            format_set_num_format(f, sheetFormat(rows.field(fi)).toUtf8().constData());
        }
        numberFormats << f;
        worksheet_write_string(sheet, 0, lxw_col_t(x), columns[x].title.toUtf8().constData(), bold);
        // Wide enough for the title and a typical value.
        const int chars = fi >= 0 ? qMax(rows.field(fi).displayWidth, rows.field(fi).size) : 10;
        worksheet_set_column(sheet, lxw_col_t(x), lxw_col_t(x), qBound(8, qMax(chars, int(columns[x].title.size()) * 2), 50),
                             nullptr);
    }
    RowWalker::eachCell(rows, order, indexes, [&](int place, int x, int r, int fi, const QVariant &v) {
        const lxw_row_t row = lxw_row_t(place + 1);
        if (numberFormats[x]) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok) {
                worksheet_write_number(sheet, row, lxw_col_t(x), d, numberFormats[x]);
                return;
            }
        }
        const QString shown = rows.field(fi).isNumeric() ? v.toString() : cellText(rows, r, fi);
        worksheet_write_string(sheet, row, lxw_col_t(x), shown.toUtf8().constData(), text);
    });
    if (workbook_close(book) != LXW_NO_ERROR)
        return {};
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString proposedExportName(const QString &exportName, const QDate &date)
{
    return exportName + QString::number(date.year()) + QString::number(date.month()) + QString::number(date.day());
}

QString exportFilter(ExportDialogStyle style)
{
    if (style == ExportDialogStyle::Report)
        return QStringLiteral("Excel 工作簿 (*.xlsx);;execl file (*.xls);;html file (*.html)");
    return QStringLiteral("Excel 工作簿 [*.xlsx] (*.xlsx);;[*.xls] (*.xls);;[*.html] (*.html)");
}

bool ExportGrid(QWidget *parent, const db::DataSet *rows, const QList<ExportColumn> &columns,
                const QString &exportName, ExportDialogStyle style, ExportFormat otherNames,
                const QVector<int> &order)
{
    if (!rows)
        return false;
    const bool report = style == ExportDialogStyle::Report;
    const QString filter = exportFilter(style);
    const QString caption = report ? QStringLiteral("保存文件") : QStringLiteral("导出");
    QString path = services::files().getSaveFileName(parent, caption, proposedExportName(exportName), filter);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");

    auto &dialog = services::Dialog();
    const QString cannot = QStringLiteral("不能对该文件操作！\n请检查该文件是否被其它程序打开或者是系统错误！");
    services::FileService &files = services::files();
    if (files.exists(path)) {
        const auto answer = dialog.Box(path + QStringLiteral("已经存在\n确认要替换吗？"), services::AppTitle(),
                                       QMessageBox::Information, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
        if (!files.remove(path)) {
            dialog.Box(cannot, services::AppTitle(), QMessageBox::Information, QMessageBox::Ok);
            return false;
        }
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray data;
    if (suffix == QLatin1String("xlsx"))
        data = xlsxDocument(*rows, columns, order, exportName);
    else if (suffix == QLatin1String("html") || suffix == QLatin1String("htm") || otherNames == ExportFormat::Html)
        data = htmlDocument(*rows, columns, exportName, order);
    else
        data = sylkDocument(*rows, columns, order);
    if (data.isEmpty() || !files.write(path, data)) {
        dialog.Box(cannot, services::AppTitle(), QMessageBox::Information, QMessageBox::Ok);
        return false;
    }
    return true;
}

} // namespace sd::forms
