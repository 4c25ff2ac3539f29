#pragma once
#include "report/Template.h"
#include <QString>
#include <QStringList>
#include <QVector>

// The settings catalogue of the printing windows: for each window the template file it loads, its
// title, the columns of its grid and of its print, the named labels it fills and, for bills, the
// header and footer values. The default templates shipped beside the program are made from this
// table (by sd_make_report_templates, which links it without any window code), and the windows
// read their grid columns and label names from it. Entries are written with named fields.
namespace sd::templates {

struct Column {
    QString field;
    QString title;
    int width = 10;      // in characters, as in the window's grid
    QString format;      // numbers: "#,##0.00"; empty for text
    QString group;       // a title over several adjacent columns ("本期收入")
    QString exportTitle; // the title an export writes, when it differs from the grid's
    QString exportTitleOrTitle() const { return exportTitle.isEmpty() ? title : exportTitle; }
};

// A caption label followed by the value label the window fills.
struct ValueLabel {
    QString caption;
    QString valueName;         // ppLabel8
    QString captionName;       // when the window shows or hides the caption (ppLabel25)
    bool captionVisible = true;
    bool valueVisible = true;
    QString underColumn;       // totals: print the value under this column
};

// A bill header or footer value taken from the bill's header row.
struct HeaderField {
    QString caption;
    QString field;
    int width = 62; // mm including the caption
};

enum class Kind { List, Bill };

struct PrintingWindow {
    QString window;     // object name of the window, e.g. "FormRKBILLCX"
    QString file;       // template file under Nimbrel3000/Report; empty: the layout is built in
    QString title;
    Kind kind = Kind::List;
    QString titleLabel = QStringLiteral("ppLabel1");
    bool titleFilled = false; // the window writes the account's name into the title label
    QVector<Column> columns;     // printed columns (and the grid's, unless gridColumns is set)
    QVector<ValueLabel> filters; // lines under the title
    QVector<ValueLabel> totals;  // after the last row
    // bills
    QVector<HeaderField> header;
    QVector<HeaderField> footer;
    // The window's grid, when it shows other columns or widths than the print.
    QVector<Column> gridColumns;

    // Every label name the window may fill or show.
    QStringList filledLabels() const;
    const QVector<Column> &grid() const { return gridColumns.isEmpty() ? columns : gridColumns; }
    // The value label of a filter or total by its caption label or value label name.
    const ValueLabel *label(const QString &valueName) const;
};

const QVector<PrintingWindow> &printingWindows();
const PrintingWindow *printingWindow(const QString &windowName);

// The default layout of a window.
report::Template defaultTemplate(const PrintingWindow &w);

} // namespace sd::templates
