#pragma once
#include "report/Template.h"
#include <QDateTime>
#include <QVariant>

namespace sd::db {
class DataSet;
}

namespace sd::report {

// What the layout places on a page: positioned text, lines and framed boxes, in millimetres
// from the paper's top-left corner.
struct PageItem {
    enum Kind { Text, Line, Box } kind = Text;
    QRectF rect;             // Text and Box: the area; Line: from topLeft to bottomRight
    QString text;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Middle;
    bool wordWrap = false;
    unsigned sides = FrameAll; // Box: the ruled sides
    double lineWidth = 0.2;
    QString element;         // the template element it came from
    BandKind band = BandKind::Detail;
    int row = -1;            // Detail items: the row of the detail data; -1 for blank filler lines
};

struct Page {
    QVector<PageItem> items;
    // Helpers for tests and the preview.
    QStringList texts() const;
    QVector<PageItem> itemsOf(const QString &element) const;
};

struct Document {
    PageSetup page;
    QString title;
    QVector<Page> pages;
};

// The rows a report prints. A list report prints the rows of `detail`; a bill report prints,
// for each row of `master`, its header and the detail rows whose linkField equals the header's.
struct ReportData {
    const db::DataSet *detail = nullptr;
    const db::DataSet *master = nullptr;
    QString linkField = QStringLiteral("BILLID");
};

struct LayoutOptions {
    int linesPerPage = 0;     // > 0 replaces the template's count
    QDateTime printTime = QDateTime::currentDateTime();
};

// Lays the template out over the data: page breaks, headers repeated on every page, totals
// after the last row, blank ruled filler lines where the template asks for them.
Document layoutReport(const Template &t, const ReportData &data, const LayoutOptions &options = {});

// Formats a value for printing: numbers by a number pattern such as "0.00", "#,##0.00" or
// "#,##0.00##" (through format::formatValue, the formatter grids and footers use), dates and
// times by a Qt date format ("yyyy-MM-dd" when none is given).
QString formatValue(const QVariant &value, const QString &format);

} // namespace sd::report
