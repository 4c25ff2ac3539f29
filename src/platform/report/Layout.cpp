/*
 * Turns a report template and its open data sets into a Document of pages with every item placed
 * in millimetres. layoutReport builds a Layouter, and its run does the work. It splits the detail
 * rows into groups, one per master row or a single one for a list report. It then places bands
 * from top to bottom, breaking pages, adding blank filler lines and footers. Each new page repeats
 * the page header, and inside a group also the group and column headers. Page footers and
 * page-number texts are filled in only after the last page exists, because they depend on the page
 * count.
 */
#include "report/Layout.h"
#include "db/DataSet.h"
#include "format/NumberFormat.h"

namespace sd::report {

QStringList Page::texts() const
{
    QStringList out;
    for (const PageItem &i : items)
        if (i.kind == PageItem::Text && !i.text.isEmpty())
            out << i.text;
    return out;
}

QVector<PageItem> Page::itemsOf(const QString &element) const
{
    QVector<PageItem> out;
    for (const PageItem &i : items)
        if (i.element == element)
            out << i;
    return out;
}

QString formatValue(const QVariant &value, const QString &format)
{
    // Null or invalid values print as nothing rather than as a default such as 0.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : format);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!format.isEmpty())
            return dt.toString(format);
        // A date-time whose time is exactly midnight prints as a date alone, so a date stored as a
        // date-time drops the 00:00:00 part.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(format.isEmpty() ? QStringLiteral("hh:mm:ss") : format);
    default:
        break;
    }
    // Numbers go through the program's one formatter; a date format on a number is not applied.
    return sd::format::formatValue(value, sd::format::isNumberPattern(format) ? format : QString());
}

namespace {

// Rows of one printed bill: the master row (-1 for a list report) and the indices of its detail
// rows.
struct Group {
    int masterRow = -1;
    QVector<int> rows;
};

class Layouter {
public:
    // Keeps references to its inputs, so the template, data and options must outlive the Layouter;
    // layoutReport uses it only as a temporary. When two visible bands share a kind, the later one
    // wins in m_bands.
    Layouter(const Template &t, const ReportData &data, const LayoutOptions &o) : m_t(t), m_data(data), m_opt(o)
    {
        for (const Band &b : t.bands)
            if (b.visible)
                m_bands[int(b.kind)] = &b;
        // A per-call count above zero wins over the template's; zero in both means rows break on
        // height alone.
        m_perPage = o.linesPerPage > 0 ? o.linesPerPage : t.linesPerPage;
        m_top = t.page.marginTop;
        m_left = t.page.marginLeft;
        const Band *footer = band(BandKind::PageFooter);
        // Body content must end above the page footer: a 297 mm page with a 10 mm bottom margin
        // and a 15 mm footer gives m_footerTop = 272 mm.
        m_footerTop = t.page.height() - t.page.marginBottom - (footer ? footer->height : 0);
    }

    Document run()
    {
        Document doc;
        doc.page = m_t.page;
        doc.title = m_t.title;
        const QVector<Group> groups = makeGroups();
        // m_allRows gathers every row across groups, for aggregates outside a group footer such as
        // those in the summary band.
        for (const Group &g : groups)
            m_allRows += g.rows;

        // Only a bill report whose master has no rows yields no groups; a list report always has
        // one group, even with zero rows. Either way at least one page with title and headers is
        // produced.
        if (groups.isEmpty())
            newPage(nullptr, false);
        for (int gi = 0; gi < groups.size(); ++gi) {
            const Group &g = groups[gi];
            m_group = &g;
            newPage(&g, true);
            for (int row : g.rows) {
                if (const Band *detail = band(BandKind::Detail)) {
                    const bool full = m_perPage > 0 && m_rowsOnPage >= m_perPage;
                    // A break happens only when the page already holds a row, so a detail band
                    // taller than the free space is still placed once instead of opening empty
                    // pages forever.
                    if (m_rowsOnPage > 0 && (full || !fits(detail->height)))
                        newPage(&g, true);
                    place(*detail, row, false);
                    ++m_rowsOnPage;
                }
            }
            const Band *detail = band(BandKind::Detail);
            if (detail && m_t.fillLastPage && m_perPage > 0) {
                // blank lines stop where the bill's footer still fits below them
                const Band *footer = band(BandKind::GroupFooter);
                const double reserve = footer ? footer->height : 0;
                // Example: 10 lines per page, 7 rows placed, a 5 mm detail band and a 20 mm group
                // footer: up to 3 blank rows are added, each only while 25 mm still fit above the
                // page footer.
                while (m_rowsOnPage < m_perPage && fits(detail->height + reserve)) {
                    place(*detail, -1, true);
                    ++m_rowsOnPage;
                }
            }
            if (const Band *footer = band(BandKind::GroupFooter)) {
                // The group footer moves to a new page, with headers repeated, rather than running
                // into the page footer.
                if (!fits(footer->height))
                    newPage(&g, true);
                place(*footer, -1, false);
            }
        }
        // Cleared before the summary so its aggregates cover all rows and master fields fall back
        // to the first master row.
        m_group = nullptr;
        if (const Band *summary = band(BandKind::Summary)) {
            if (!fits(summary->height))
                newPage(nullptr, false);
            place(*summary, -1, false);
        }

        // Page footers are placed once every page exists, each at the same fixed height
        // m_footerTop.
        if (const Band *footer = band(BandKind::PageFooter)) {
            for (int p = 0; p < m_pages.size(); ++p) {
                m_page = p;
                m_y = m_footerTop;
                place(*footer, -1, false);
            }
        }
        // System texts were left empty during placement; now that the page count is final, each
        // recorded (page, index) pair is filled in.
        for (const auto &[page, index] : m_systemItems) {
            PageItem &item = m_pages[page].items[index];
            const Element *e = m_t.element(item.element);
            item.text = systemText(*e, page);
        }
        doc.pages = m_pages;
        return doc;
    }

private:
    const Band *band(BandKind k) const { return m_bands[int(k)]; }
    // The small tolerance keeps a band that fits exactly from being pushed to the next page by
    // rounding in the summed heights.
    bool fits(double h) const { return m_y + h <= m_footerTop + 1e-6; }

    QVector<Group> makeGroups() const
    {
        QVector<Group> groups;
        // A data set that is missing or closed counts as absent.
        const db::DataSet *detail = m_data.detail && m_data.detail->isOpen() ? m_data.detail : nullptr;
        const db::DataSet *master = m_data.master && m_data.master->isOpen() ? m_data.master : nullptr;
        const int detailRows = detail ? detail->recordCount() : 0;
        if (!master) {
            Group g;
            for (int r = 0; r < detailRows; ++r)
                g.rows << r;
            groups << g;
            return groups;
        }
        // When either side lacks the link field, every detail row joins every master row;
        // otherwise rows match on the link value compared as text.
        const int mLink = master->fieldIndex(m_data.linkField);
        const int dLink = detail ? detail->fieldIndex(m_data.linkField) : -1;
        for (int m = 0; m < master->recordCount(); ++m) {
            Group g;
            g.masterRow = m;
            const QString key = mLink >= 0 ? master->valueAt(m, mLink).toString() : QString();
            for (int r = 0; r < detailRows; ++r)
                if (mLink < 0 || dLink < 0 || detail->valueAt(r, dLink).toString() == key)
                    g.rows << r;
            groups << g;
        }
        return groups;
    }

    void newPage(const Group *g, bool withGroupHeader)
    {
        m_pages.append(Page());
        m_page = int(m_pages.size()) - 1;
        m_y = m_top;
        m_rowsOnPage = 0;
        // The title band prints only on the first page; the page header prints on every page.
        if (m_page == 0)
            if (const Band *b = band(BandKind::Title))
                place(*b, -1, false);
        if (const Band *b = band(BandKind::PageHeader))
            place(*b, -1, false);
        if (g && withGroupHeader) {
            if (const Band *b = band(BandKind::GroupHeader))
                place(*b, -1, false);
            if (const Band *b = band(BandKind::ColumnHeader))
                place(*b, -1, false);
        } else if (!g && m_page == 0) {
            // A report without rows still shows its column titles.
            if (const Band *b = band(BandKind::ColumnHeader))
                place(*b, -1, false);
        }
    }

    // Places a band at the current position. row: the detail row for detail bands; blank: a
    // filler line that shows the band's rules but no text.
    void place(const Band &b, int row, bool blank)
    {
        Page &page = m_pages[m_page];
        for (const Element &e : b.elements) {
            if (!e.visible)
                continue;
            // Element rectangles are relative to the band's top-left corner and are moved by the
            // left margin and the running position m_y.
            const QRectF r = e.rect.translated(m_left, m_y);
            PageItem item;
            item.element = e.name;
            item.band = b.kind;
            item.row = b.kind == BandKind::Detail ? row : -1;
            item.lineWidth = e.lineWidth;
            // Lines and boxes are emitted even for blank filler lines, which is what gives those
            // lines their rules.
            switch (e.kind) {
            case ElementKind::Line:
                item.kind = PageItem::Line;
                item.rect = r;
                page.items << item;
                continue;
            case ElementKind::Box:
                item.kind = PageItem::Box;
                item.rect = r;
                item.sides = FrameAll;
                page.items << item;
                continue;
            default:
                break;
            }
            if (!blank) {
                item.kind = PageItem::Text;
                item.rect = r;
                item.font = e.font;
                item.hAlign = e.hAlign;
                item.vAlign = e.vAlign;
                item.wordWrap = e.wordWrap;
                if (e.kind == ElementKind::Label)
                    item.text = e.text;
                else if (e.kind == ElementKind::Field)
                    item.text = fieldText(e, b.kind, row);
                else
                    m_systemItems.append({m_page, int(page.items.size())});
                page.items << item;
            }
            // A frame becomes its own Box item, copied from the text item and emitted after it,
            // and it is also drawn on blank filler lines.
            if (e.frame != FrameNone) {
                PageItem frame = item;
                frame.kind = PageItem::Box;
                frame.rect = r;
                frame.text.clear();
                frame.sides = e.frame;
                page.items << frame;
            }
        }
        m_y += b.height;
    }

    QString fieldText(const Element &e, BandKind kind, int row) const
    {
        // A master field falls back to the detail data set when the master is missing or closed.
        const bool master = e.pipeline == Pipeline::Master && m_data.master && m_data.master->isOpen();
        const db::DataSet *ds = master ? m_data.master : m_data.detail;
        if (!ds || !ds->isOpen())
            return {};
        const int f = ds->fieldIndex(e.field);
        if (f < 0)
            return {};
        // Aggregates apply only to detail data: a group footer totals its own group's rows, and
        // any other band totals every row of the report.
        if (e.aggregate != Aggregate::None && !master) {
            const QVector<int> &rows = kind == BandKind::GroupFooter && m_group ? m_group->rows : m_allRows;
            if (e.aggregate == Aggregate::Count)
                return formatValue(QVariant(qlonglong(rows.size())), e.format);
            double sum = 0;
            // Example: values 1.5, 2 and 0.25 sum to 3.75, formatted by the element's format, else
            // the field's display format, else the fallback pattern.
            for (int r : rows)
                sum += ds->valueAt(r, f).toDouble();
            // No format of its own: the field's display format, as a grid footer sums it.
            QString format = e.format.isEmpty() ? ds->field(f).displayFormat : e.format;
            if (format.isEmpty())
                format = QStringLiteral("0.##########");
            return formatValue(sum, format);
        }
        int r = row;
        // Master fields use the group's master row, or the first master row outside a group;
        // detail fields in header or footer bands (row -1) use the group's first row.
        if (master)
            r = m_group ? m_group->masterRow : (ds->recordCount() > 0 ? 0 : -1);
        else if (r < 0)
            r = m_group && !m_group->rows.isEmpty() ? m_group->rows.first() : -1;
        if (r < 0 || r >= ds->recordCount())
            return {};
        const QVariant v = ds->valueAt(r, f);
        // Dates always go through formatValue so they get the yyyy-MM-dd default; other values use
        // the data set's own display text unless the element sets a format.
        if (!e.format.isEmpty() || v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            return formatValue(v, e.format);
        return ds->displayText(r, f);
    }

    QString systemText(const Element &e, int page) const
    {
        // Counts the pages of the finished layout, so it gives the right total only after all
        // pages exist.
        const int count = int(m_pages.size());
        switch (e.system) {
        case SystemValue::PageSetDesc:
            // Fills in the current page number (1-based) and the page count.
            return QStringLiteral("第 %1 页 共 %2 页").arg(page + 1).arg(count);
        case SystemValue::PageNumber:
            return QString::number(page + 1);
        case SystemValue::PageCount:
            return QString::number(count);
        case SystemValue::PrintDate:
            // Both date values print the single time fixed in the options, so every page shows the
            // same moment.
            return m_opt.printTime.toString(e.format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : e.format);
        case SystemValue::PrintDateTime:
            return m_opt.printTime.toString(e.format.isEmpty() ? QStringLiteral("yyyy-MM-dd hh:mm") : e.format);
        }
        return {};
    }

    const Template &m_t;
    const ReportData &m_data;
    const LayoutOptions &m_opt;
    const Band *m_bands[8] = {};
    int m_perPage = 0;
    double m_top = 0, m_left = 0, m_footerTop = 0, m_y = 0;
    QVector<Page> m_pages;
    int m_page = -1;
    int m_rowsOnPage = 0;
    const Group *m_group = nullptr;
    QVector<int> m_allRows;
    QVector<QPair<int, int>> m_systemItems;
};

} // namespace

Document layoutReport(const Template &t, const ReportData &data, const LayoutOptions &options)
{
    return Layouter(t, data, options).run();
}

} // namespace sd::report
