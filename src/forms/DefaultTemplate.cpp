// The default layouts of the printing windows, made from their entries in the table.
#include "forms/PrintingWindows.h"

#include <cmath>

namespace sd::templates {

using namespace sd::report;

namespace {

// Millimetres per typographic point.
constexpr double kPtMm = 25.4 / 72.0;
constexpr double kCharMm = 1.8; // one grid character at 9 pt

// The width a caption needs at a font size: CJK characters take a full em, others half.
double textWidth(const QString &text, double pointSize)
{
    // For example, "AB" at 9 pt is 1.1 em × 9 × 0.353 mm plus the 1.5 mm margin, about 5.0 mm.
    double ems = 0;
    for (QChar c : text)
        ems += c.unicode() < 0x2e80 ? 0.55 : 1.0;
    return ems * pointSize * kPtMm + 1.5;
}

// Columns with a format count as numeric and are aligned right.
bool isNumeric(const Column &c) { return !c.format.isEmpty(); }

// A column is at least as wide as its title: a CJK character counts as two grid characters.
int columnChars(const Column &c)
{
    // Starts at 1 as a margin: the title "No" needs 3 characters, more than a width of 1.
    int title = 1;
    for (QChar ch : c.title)
        title += ch.unicode() < 0x2e80 ? 1 : 2;
    return qMax(c.width, title);
}

// Each method appends an element to a band and returns a reference to the band's last element. The
// reference is only good until that band's list grows again, so callers set extra properties
// before adding the next element.
class Builder {
public:
    explicit Builder(Template &t) : m_t(t) {}

    Element &label(Band &b, const QString &name, const QString &text, QRectF r, double size = 9, bool bold = false,
                   HAlign align = HAlign::Left)
    {
        Element e;
        e.kind = ElementKind::Label;
        e.name = name.isEmpty() ? next(QStringLiteral("ppLabel"), m_label) : name;
        e.text = text;
        e.rect = r;
        e.font.pointSize = size;
        e.font.bold = bold;
        e.hAlign = align;
        b.elements << e;
        return b.elements.last();
    }

    Element &field(Band &b, const QString &field, Pipeline p, QRectF r, double size = 9, HAlign align = HAlign::Left,
                   const QString &format = {})
    {
        Element e;
        e.kind = ElementKind::Field;
        e.name = next(QStringLiteral("ppDBText"), m_field);
        e.field = field;
        e.pipeline = p;
        e.rect = r;
        e.font.pointSize = size;
        e.hAlign = align;
        e.format = format;
        b.elements << e;
        return b.elements.last();
    }

    Element &system(Band &b, SystemValue v, QRectF r, HAlign align)
    {
        Element e;
        e.kind = ElementKind::System;
        e.name = next(QStringLiteral("ppSystemVariable"), m_system);
        e.system = v;
        e.rect = r;
        e.hAlign = align;
        b.elements << e;
        return b.elements.last();
    }

    Element &line(Band &b, QRectF r, double width = 0.3)
    {
        Element e;
        e.kind = ElementKind::Line;
        e.name = next(QStringLiteral("ppLine"), m_line);
        e.rect = r;
        e.lineWidth = width;
        b.elements << e;
        return b.elements.last();
    }

    // Caption and value labels flowing from left to right, wrapping at the page width.
    double flow(Band &b, const QVector<ValueLabel> &labels, double y, double width, double valueWidth)
    {
        double x = 0;
        const double h = 5.5;
        for (const ValueLabel &v : labels) {
            const double cw = v.caption.isEmpty() ? 0 : textWidth(v.caption, 9);
            // A caption and value pair wraps only when it is not already at the left edge, so a
            // pair wider than the page still starts a row. The next pair begins 3 mm after this
            // one.
            if (x > 0 && x + cw + valueWidth > width) {
                x = 0;
                y += h + 0.5;
            }
            if (cw > 0) {
                Element &c = label(b, v.captionName, v.caption, QRectF(x, y, cw, h));
                c.visible = v.captionVisible;
                c.hAlign = HAlign::Right;
            }
            Element &val = label(b, v.valueName, QString(), QRectF(x + cw, y, valueWidth, h));
            val.visible = v.valueVisible;
            x += cw + valueWidth + 3;
        }
        return labels.isEmpty() ? y : y + h + 0.5;
    }

private:
    QString next(const QString &prefix, int &counter)
    {
        // Generated names stay clear of the numbers windows fill (ppLabel1 .. ppLabel40).
        return prefix + QString::number(++counter);
    }

    Template &m_t;
    // The first generated label is ppLabel101; the other names start at 1.
    int m_label = 100, m_field = 0, m_system = 0, m_line = 0;
};

struct ColumnGeometry {
    QVector<double> x, w;
    double fontSize = 9;
};

ColumnGeometry columnGeometry(const QVector<Column> &columns, double width)
{
    ColumnGeometry g;
    int chars = 0;
    for (const Column &c : columns)
        chars += columnChars(c);
    // k is millimetres per grid character. The font is 9 pt when k ≥ 1.5, 8 pt when k ≥ 1.25, and
    // 7 pt otherwise: 100 characters over 180 mm give k = 1.8 and 9 pt. Widths are rounded to 0.1
    // mm.
    const double k = chars > 0 ? width / chars : 0;
    g.fontSize = k >= 1.5 ? 9 : k >= 1.25 ? 8 : 7;
    double x = 0;
    for (const Column &c : columns) {
        const double w = std::round(columnChars(c) * k * 10) / 10;
        g.x << x;
        g.w << w;
        x += w;
    }
    if (!g.w.isEmpty()) // the last column takes what rounding left over
        g.w.last() = width - g.x.last();
    return g;
}

void columnHeader(Builder &b, Band &band, const QVector<Column> &columns, const ColumnGeometry &g)
{
    // When any column has a group, the header has two rows of 6 mm. Neighbouring columns with the
    // same group share one caption across their widths, and ungrouped columns span both rows. A
    // group that appears again later gets a second caption.
    bool grouped = false;
    for (const Column &c : columns)
        grouped |= !c.group.isEmpty();
    const double rowH = grouped ? 6 : 7;
    for (int i = 0; i < columns.size();) {
        const Column &c = columns[i];
        if (!c.group.isEmpty()) {
            int j = i;
            double span = 0;
            while (j < columns.size() && columns[j].group == c.group)
                span += g.w[j++];
            Element &grp = b.label(band, {}, c.group, QRectF(g.x[i], 0, span, rowH), g.fontSize, true, HAlign::Center);
            grp.frame = FrameAll;
            for (int k = i; k < j; ++k) {
                Element &t = b.label(band, {}, columns[k].title, QRectF(g.x[k], rowH, g.w[k], rowH), g.fontSize, true,
                                     HAlign::Center);
                t.frame = FrameAll;
            }
            i = j;
        } else {
            Element &t = b.label(band, {}, c.title, QRectF(g.x[i], 0, g.w[i], grouped ? 2 * rowH : rowH), g.fontSize, true,
                                 HAlign::Center);
            t.frame = FrameAll;
            ++i;
        }
    }
    band.height = grouped ? 2 * rowH : rowH;
}

void detailRow(Builder &b, Band &band, const QVector<Column> &columns, const ColumnGeometry &g, double h)
{
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        Element &f = b.field(band, c.field, Pipeline::Detail, QRectF(g.x[i], 0, g.w[i], h), g.fontSize,
                             isNumeric(c) ? HAlign::Right : HAlign::Left, c.format);
        f.frame = FrameAll;
    }
    band.height = h;
}

// Totals under their columns on one ruled row, with "合  计" in front; totals without a column
// follow as caption and value.
double totalsRow(Builder &b, Band &band, const QVector<ValueLabel> &totals, const QVector<Column> &columns,
                 const ColumnGeometry &g, double y, double h, double width, bool ruled)
{
    // Each total is matched, ignoring case, to the column whose field it names; if several match,
    // the last one wins. first is the leftmost column that has a total.
    QVector<int> at(totals.size(), -1);
    int first = int(columns.size());
    for (int t = 0; t < totals.size(); ++t)
        for (int i = 0; i < columns.size(); ++i)
            if (!totals[t].underColumn.isEmpty() && columns[i].field.compare(totals[t].underColumn, Qt::CaseInsensitive) == 0) {
                at[t] = i;
                first = qMin(first, i);
            }
    QVector<ValueLabel> loose;
    for (int t = 0; t < totals.size(); ++t)
        if (at[t] < 0)
            loose << totals[t];
    if (first < columns.size()) {
        if (first > 0) {
            Element &c = b.label(band, {}, QStringLiteral("合    计"), QRectF(0, y, g.x[first], h), g.fontSize, true,
                                 HAlign::Center);
            c.frame = ruled ? FrameAll : FrameNone;
        }
        // Every column from first onwards gets a cell. Columns without a total get an empty label
        // with a generated name, and at.indexOf takes the first total placed under the column.
        for (int i = first; i < columns.size(); ++i) {
            int t = int(at.indexOf(i));
            Element &v = b.label(band, t >= 0 ? totals[t].valueName : QString(), QString(),
                                 QRectF(g.x[i], y, g.w[i], h), g.fontSize, false, HAlign::Right);
            v.frame = ruled ? FrameAll : FrameNone;
        }
        y += h + 1;
    }
    if (!loose.isEmpty())
        y = b.flow(band, loose, y, width, 36);
    return y;
}

Template listTemplate(const PrintingWindow &w)
{
    Template t;
    t.title = w.title;
    int chars = 0;
    for (const Column &c : w.columns)
        chars += columnChars(c);
    // Switches to landscape when the columns do not fit: 110 characters need 198 mm.
    if (chars * kCharMm > t.page.printableWidth())
        t.page.orientation = Orientation::Landscape;
    const double width = t.page.printableWidth();
    const ColumnGeometry g = columnGeometry(w.columns, width);
    Builder b(t);

    Band &title = t.ensureBand(BandKind::Title);
    double y = 1;
    {
        // When the window fills the title, this large label starts empty, and the fixed title goes
        // on a smaller second line.
        Element &e = b.label(title, w.titleLabel, w.titleFilled ? QString() : w.title, QRectF(0, y, width, 10), 16, true,
                             HAlign::Center);
        e.font.family = QString::fromLatin1(kSansFamily);
        y += 10.5;
    }
    if (w.titleFilled) {
        Element &e = b.label(title, {}, w.title, QRectF(0, y, width, 7), 12, true, HAlign::Center);
        e.font.family = QString::fromLatin1(kSansFamily);
        y += 7.5;
    }
    y = b.flow(title, w.filters, y + 1, width, 34);
    // The band's height is the last row's bottom plus 1.5 mm, rounded to 0.1 mm.
    title.height = std::round((y + 1.5) * 10) / 10;

    columnHeader(b, t.ensureBand(BandKind::ColumnHeader), w.columns, g);
    detailRow(b, t.ensureBand(BandKind::Detail), w.columns, g, 6);

    if (!w.totals.isEmpty()) {
        Band &summary = t.ensureBand(BandKind::Summary);
        summary.height = std::round((totalsRow(b, summary, w.totals, w.columns, g, 0, 6, width, true) + 1) * 10) / 10;
    }

    Band &footer = t.ensureBand(BandKind::PageFooter);
    footer.height = 8;
    b.line(footer, QRectF(0, 1, width, 0), 0.2);
    b.label(footer, {}, QStringLiteral("打印日期："), QRectF(0, 2, textWidth(QStringLiteral("打印日期："), 9), 5.5));
    b.system(footer, SystemValue::PrintDate, QRectF(textWidth(QStringLiteral("打印日期："), 9), 2, 30, 5.5), HAlign::Left);
    b.system(footer, SystemValue::PageSetDesc, QRectF(width / 2 - 30, 2, 60, 5.5), HAlign::Center);
    return t;
}

Template billTemplate(const PrintingWindow &w)
{
    Template t;
    t.title = w.title;
    t.linesPerPage = 10;
    t.fillLastPage = true;
    int chars = 0;
    for (const Column &c : w.columns)
        chars += columnChars(c);
    // A bill turns to landscape only when its columns need more than 1.25 times the printable
    // width.
    if (chars * kCharMm > t.page.printableWidth() * 1.25)
        t.page.orientation = Orientation::Landscape;
    const double width = t.page.printableWidth();
    const ColumnGeometry g = columnGeometry(w.columns, width);
    Builder b(t);

    // company, title, address and telephone on every page
    Band &head = t.ensureBand(BandKind::PageHeader);
    QString company, address;
    // The first two filters' value names serve as the company and address labels. With fewer than
    // two filters, both names are empty and the Builder generates names.
    if (w.filters.size() >= 2) {
        company = w.filters[0].valueName;
        address = w.filters[1].valueName;
    }
    Element &c = b.label(head, company, QString(), QRectF(0, 1, width, 8), 14, true, HAlign::Center);
    c.font.family = QString::fromLatin1(kSansFamily);
    Element &tl = b.label(head, w.titleLabel, w.title, QRectF(0, 9.5, width, 10), 18, true, HAlign::Center);
    tl.font.family = QString::fromLatin1(kSansFamily);
    b.line(head, QRectF(width / 2 - 25, 19.8, 50, 0), 0.3);
    b.label(head, address, QString(), QRectF(0, 20.5, width, 5.5), 9, false, HAlign::Center);
    head.height = 27;

    // the bill's header values, three to a line
    Band &gh = t.ensureBand(BandKind::GroupHeader);
    const double cell = width / 3;
    double y = 0;
    // Three fields to a row, on a 6.5 mm pitch. y ends at the top of the last row: seven fields
    // give rows at 0, 6.5 and 13 and a band height of 20.5. With no fields, the height is 7.5.
    for (int i = 0; i < w.header.size(); ++i) {
        const HeaderField &f = w.header[i];
        const double x = (i % 3) * cell;
        y = (i / 3) * 6.5;
        const double cw = textWidth(f.caption, 9);
        b.label(gh, {}, f.caption, QRectF(x, y, cw, 6));
        b.field(gh, f.field, Pipeline::Master, QRectF(x + cw, y, cell - cw - 2, 6));
    }
    gh.height = y + 7.5;

    columnHeader(b, t.ensureBand(BandKind::ColumnHeader), w.columns, g);
    detailRow(b, t.ensureBand(BandKind::Detail), w.columns, g, 7);

    // totals, remark and the people who made and tallied the bill, after the last line
    Band &gf = t.ensureBand(BandKind::GroupFooter);
    // The totals start at the top of the group footer. The remark follows them, and then the
    // footer fields, one per third of the width.
    y = totalsRow(b, gf, w.totals, w.columns, g, 0, 7, width, true);
    const double mw = textWidth(QStringLiteral("备注："), 9);
    b.label(gf, {}, QStringLiteral("备注："), QRectF(0, y, mw, 6));
    b.field(gf, QStringLiteral("MEMO"), Pipeline::Master, QRectF(mw, y, width - mw, 6));
    y += 7;
    for (int i = 0; i < w.footer.size(); ++i) {
        const HeaderField &f = w.footer[i];
        const double x = i * cell;
        const double cw = textWidth(f.caption, 9);
        b.label(gf, {}, f.caption, QRectF(x, y, cw, 6));
        b.field(gf, f.field, Pipeline::Master, QRectF(x + cw, y, cell - cw - 2, 6));
    }
    gf.height = y + 7;

    Band &footer = t.ensureBand(BandKind::PageFooter);
    footer.height = 7;
    b.system(footer, SystemValue::PageSetDesc, QRectF(width / 2 - 30, 1, 60, 5.5), HAlign::Center);
    return t;
}

} // namespace

// Bills get the bill layout; every other kind gets the list layout.
Template defaultTemplate(const PrintingWindow &w)
{
    return w.kind == Kind::Bill ? billTemplate(w) : listTemplate(w);
}

} // namespace sd::templates
