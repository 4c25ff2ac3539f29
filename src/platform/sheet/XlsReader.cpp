/*
 * Reads one sheet of a .xls workbook through FreeXL into the row-by-row text cells that
 * tableFromCells turns into a SheetTable. readXls opens the file and rejects password-protected
 * workbooks. It then picks the wanted sheet among the workbook's names and walks every row and
 * column of that sheet's dimensions, converting each cell with cellText. Handle owns the FreeXL
 * handle, so every throw along the way still closes it.
 */
#include "Workbook.h"
#include <QFile>
#include <freexl.h>

namespace sd::sheet::detail {

namespace {

// Closes the FreeXL handle however the reading ends.
struct Handle {
    // Filled by freexl_open; when it stays null the destructor has nothing to close.
    const void *h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

QString cellText(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        // Integers and doubles both become digits; doubles go through numberText so that 42.0
        // reads "42".
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_TIME: {
        const QString text = QString::fromUtf8(cell.value.text_value);
        // An empty text becomes a null QString, since tableFromCells treats only null cells as
        // empty.
        return text.isEmpty() ? QString() : text;
    }
    case FREEXL_CELL_DATETIME: {
        QString text = QString::fromUtf8(cell.value.text_value);
        // A date-time at midnight is cut to its date, dropping the nine characters of the time
        // suffix.
        if (text.endsWith(QLatin1String(" 00:00:00")))
            text.chop(9);
        return text;
    }
    default:
        // Any other cell type, an empty cell included, gives null.
        return QString();
    }
}

} // namespace

SheetTable readXls(const QString &path, const QStringList &names, const Progress &progress, QStringList *allNames)
{
    Handle handle;
    // The path is handed to FreeXL in the file system's 8-bit encoding.
    const QByteArray native = QFile::encodeName(path);
    const int rc = freexl_open(native.constData(), &handle.h);
    if (rc == FREEXL_FILE_NOT_FOUND)
        throw SheetError(SheetErrorKind::NotFound, QStringLiteral("找不到文件“%1”！").arg(path));
    if (rc != FREEXL_OK)
        throw SheetError(SheetErrorKind::Damaged, damagedMessage(path));
    // FreeXL opens a workbook with a password "successfully" but hands back no handle.
    if (!handle.h)
        throw SheetError(SheetErrorKind::Password, passwordMessage(path));

    unsigned int info = 0;
    if (freexl_get_info(handle.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw SheetError(SheetErrorKind::Password, passwordMessage(path));
    unsigned int count = 0;
    if (freexl_get_info(handle.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw SheetError(SheetErrorKind::Damaged, damagedMessage(path));

    int wanted = -1;
    // A sheet whose name cannot be read is skipped and left out of allNames. The first name
    // matching without regard to case is chosen, but the loop goes on so that allNames still gets
    // every later name.
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle.h, (unsigned short)i, &name) != FREEXL_OK || !name)
            continue;
        const QString sheet = QString::fromUtf8(name);
        if (allNames)
            *allNames << sheet;
        if (wanted < 0 && names.contains(sheet, Qt::CaseInsensitive))
            wanted = int(i);
    }
    if (wanted < 0)
        throw SheetError(SheetErrorKind::NoSheet, noSheetMessage(names));

    unsigned int rows = 0;
    unsigned short columns = 0;
    // Selecting the sheet must come first, because the dimensions and the cell reads all work on
    // the active worksheet.
    if (freexl_select_active_worksheet(handle.h, (unsigned short)wanted) != FREEXL_OK
        || freexl_worksheet_dimensions(handle.h, &rows, &columns) != FREEXL_OK)
        throw SheetError(SheetErrorKind::Damaged, damagedMessage(path));

    QList<QStringList> cells;
    cells.reserve(int(rows));
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        row.reserve(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            // One unreadable cell fails the whole read as Damaged instead of leaving a gap.
            if (freexl_get_cell_value(handle.h, r, c, &cell) != FREEXL_OK)
                throw SheetError(SheetErrorKind::Damaged, damagedMessage(path));
            row << cellText(cell);
        }
        cells << row;
        // Progress is reported on the first row, every 500 rows and on the last. For 1200 rows the
        // callback sees 1, 501, 1001 and 1200 done of 1200. A false return throws Cancelled and
        // discards the rows read.
        if (progress && (r % 500 == 0 || r + 1 == rows) && !progress(int(r + 1), int(rows)))
            throw SheetError(SheetErrorKind::Cancelled, QStringLiteral("读取已取消。"));
    }
    return tableFromCells(std::move(cells));
}

} // namespace sd::sheet::detail
