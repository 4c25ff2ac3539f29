// The report engine below the windows: template files, paths, layout into pages and the
// window API (labels, missing files, missing labels, designer round trip).
#include "ReportFixtures.h"
#include "report/DesignerWindow.h"
#include "report/Layout.h"
#include "report/ReportPaths.h"
#include "report/Template.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace sd::report;
using namespace reporttest;

namespace {

// A list: 20 mm title, 7 mm column titles, 6 mm rows, 6 mm summary, 8 mm page footer on A4.
Template smallList()
{
    Template t;
    t.title = QStringLiteral("货品清单");
    // Builds an element with a name, text and rectangle, and leaves its kind at the default.
    auto label = [](const QString &name, const QString &text, QRectF r) {
        Element e;
        e.name = name;
        e.text = text;
        e.rect = r;
        return e;
    };
    Band &title = t.ensureBand(BandKind::Title);
    title.height = 20;
    title.elements << label(QStringLiteral("ppLabel1"), QStringLiteral("货品清单"), QRectF(0, 0, 100, 10));
    Band &head = t.ensureBand(BandKind::ColumnHeader);
    head.height = 7;
    head.elements << label(QStringLiteral("ppLabel2"), QStringLiteral("货品名称"), QRectF(0, 0, 60, 7));
    head.elements.last().frame = FrameAll;
    Band &detail = t.ensureBand(BandKind::Detail);
    detail.height = 6;
    Element f;
    f.kind = ElementKind::Field;
    f.name = QStringLiteral("ppDBText1");
    f.field = QStringLiteral("NAME");
    f.rect = QRectF(0, 0, 60, 6);
    f.frame = FrameAll;
    detail.elements << f;
    Band &summary = t.ensureBand(BandKind::Summary);
    summary.height = 6;
    // Copied from the detail field, so it keeps its kind, rectangle and frame; only the field,
    // aggregate and format change.
    Element sum = f;
    sum.name = QStringLiteral("ppDBCalc1");
    sum.field = QStringLiteral("QUANTITY");
    sum.aggregate = Aggregate::Sum;
    sum.format = QStringLiteral("#,##0.00");
    summary.elements << sum;
    Band &footer = t.ensureBand(BandKind::PageFooter);
    footer.height = 8;
    Element page;
    // The only page-footer element; the list test expects one page-numbering text from this band
    // on each page.
    page.kind = ElementKind::System;
    page.name = QStringLiteral("ppSystemVariable1");
    page.rect = QRectF(0, 1, 60, 6);
    footer.elements << page;
    return t;
}

// Collects the distinct tops of detail items: of real rows (row >= 0) when blank is false, and of
// filler rows (row < 0) when it is true. Rounding to a thousandth of a millimetre stops tops that
// differ only in the last bits from counting one row twice. Taking distinct tops counts rows, not
// the several items one row may print.
QSet<double> rowTops(const Page &p, bool blank)
{
    QSet<double> tops;
    for (const PageItem &i : p.items)
        if (i.band == BandKind::Detail && (i.row < 0) == blank)
            tops.insert(std::round(i.rect.top() * 1000) / 1000);
    return tops;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file reads as empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    // Creates missing parent folders first. If the open fails, QVERIFY records the failure and
    // returns from this helper only, not from the calling test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class TstReportLayout : public QObject {
    Q_OBJECT

private slots:
    void listBreaksIntoPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // page 1 holds 41 rows below the title, later pages 44; the summary needs one more row
        QTest::newRow("no rows") << 0 << 1;
        QTest::newRow("one page") << 40 << 1;
        QTest::newRow("summary spills over") << 41 << 2;
        // 100 rows: 41 on page 1, 44 on page 2, and the last 15 plus the summary on page 3. 1000
        // rows: the 959 left after page 1 need 22 more pages, and the last of these holds 35 rows
        // with room for the summary, 23 pages in all.
        QTest::newRow("many rows") << 100 << 3;
        QTest::newRow("a thousand rows") << 1000 << 23;
    }

    void listBreaksIntoPages()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        auto ds = goodsRows(rows);
        const Template t = smallList();
        const Document doc = layoutReport(t, ReportData{ds.get()});
        QCOMPARE(doc.pages.size(), pages);

        // The top of the 8 mm page footer band, measured from the top of the paper. Every other
        // item must end above it, with 1e-6 allowed for floating error.
        const double footerTop = t.page.height() - t.page.marginBottom - 8;
        QVector<int> printed;
        for (int p = 0; p < doc.pages.size(); ++p) {
            const Page &page = doc.pages[p];
            const QStringList texts = page.texts();
            QCOMPARE(texts.contains(QStringLiteral("货品清单")), p == 0);                  // title once
            // The total in each page's footer must equal the final page count, so the footer text
            // can only be right once all pages are laid out.
            QCOMPARE(texts.count(QStringLiteral("第 %1 页 共 %2 页").arg(p + 1).arg(pages)), 1);
            for (const PageItem &i : page.items) {
                // Only Text items are counted; the detail band has one field, so each printed row
                // adds exactly one entry.
                if (i.band == BandKind::Detail && i.kind == PageItem::Text)
                    printed << i.row;
                if (i.band != BandKind::PageFooter)
                    QVERIFY2(i.rect.bottom() <= footerTop + 1e-6, qPrintable(i.element));
            }
            // the column titles head every page that has rows
            const bool hasRows = !rowTops(page, false).isEmpty();
            // A page without rows, such as one holding only the summary, need not repeat the
            // column titles.
            if (hasRows)
                QCOMPARE(texts.count(QStringLiteral("货品名称")), 1);
        }
        QVector<int> expected(rows);
        std::iota(expected.begin(), expected.end(), 0);
        QCOMPARE(printed, expected); // every row once, in order
        // the total comes once, after the last row
        double sum = 0;
        for (int r = 0; r < rows; ++r)
            sum += (r + 1) * 1.5;
        // For 40 rows the total is 1.5 × 820 = 1230, printed as 1,230.00. Formatting it with the
        // template's own pattern ties the compare to that pattern.
        QCOMPARE(doc.pages.last().texts().count(formatValue(sum, QStringLiteral("#,##0.00"))), 1);
    }

    void billFillsLastPageWithRuledBlankLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("padded"); // blank rows the bill engine already added
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("blankOnLast");
        // 23 lines at 10 a page print 10, 10 and 3, and 7 ruled blank rows fill the last page.
        // When the engine already added 7 fillers, those are data rows (row >= 0), so no blank row
        // is added. With 500 a page, 45 lines print 32 and 13, and 16 blank rows fill page 2 up to
        // the 29 rows above the footer.
        QTest::newRow("23 lines, 10 a page") << 23 << 0 << 10 << 3 << 7;
        QTest::newRow("23 lines padded by the engine") << 23 << 7 << 10 << 3 << 0;
        QTest::newRow("20 lines fill two pages") << 20 << 0 << 10 << 2 << 0;
        QTest::newRow("no lines") << 0 << 0 << 10 << 1 << 10;
        QTest::newRow("more lines a page than fit") << 45 << 0 << 500 << 2 << 16; // 32 on a page, 29 above the footer
    }

    void billFillsLastPageWithRuledBlankLines()
    {
        QFETCH(int, lines);
        QFETCH(int, padded);
        QFETCH(int, perPage);
        QFETCH(int, pages);
        QFETCH(int, blankOnLast);
        BillData bill = billRows(lines, padded);
        Report report;
        report.setTemplate(defaultFor("FormQTRKBILL"));
        report.setBillData(bill.header.get(), bill.lines.get());
        // Caps the lines on each page; with 500 a page, the page height limits them instead.
        report.setLinesPerPage(perPage);
        report.setLabelText(QStringLiteral("ppLabel14"), QStringLiteral("恒川五金有限公司"));
        // The test expects this label's text only on the last page.
        report.setLabelText(QStringLiteral("ppLabel8"), QStringLiteral("46.00"));
        const Document doc = report.layout();
        QCOMPARE(doc.pages.size(), pages);

        for (int p = 0; p < pages; ++p) {
            const Page &page = doc.pages[p];
            const QStringList texts = page.texts();
            // company, bill number and column titles on every page; totals after the last line only
            QVERIFY(texts.contains(QStringLiteral("恒川五金有限公司")));
            QVERIFY(texts.contains(QStringLiteral("QR20040501")));
            QCOMPARE(texts.count(QStringLiteral("货品名称")), 1);
            QCOMPARE(texts.contains(QStringLiteral("46.00")), p == pages - 1);
            // When more lines a page are asked for than fit, full pages hold what the height
            // allows, so the per-page count is checked only for 40 or fewer.
            if (perPage <= 40 && p < pages - 1)
                QCOMPARE(rowTops(page, false).size(), perPage);
        }
        const Page &last = doc.pages.last();
        QCOMPARE(rowTops(last, true).size(), blankOnLast);
        // The last page then totals perPage rows, real plus blank.
        if (perPage <= 40)
            QCOMPARE(rowTops(last, false).size() + rowTops(last, true).size(), perPage);
        // Blank rows draw only boxes, so none of their items carries text.
        for (const PageItem &i : last.items)
            if (i.band == BandKind::Detail && i.row < 0)
                QCOMPARE(i.kind, PageItem::Box); // ruled, no text
    }

    void eachBillStartsAPageWithItsOwnLines()
    {
        // Two bills, B1 and B2, with three lines each and no fillers.
        BillData bills = billRows(3, 0, 2);
        Report report;
        report.setTemplate(defaultFor("FormQTRKBILL"));
        report.setBillData(bills.header.get(), bills.lines.get());
        report.setLinesPerPage(10);
        const Document doc = report.layout();
        QCOMPARE(doc.pages.size(), 2);
        for (int p = 0; p < 2; ++p) {
            QVERIFY(doc.pages[p].texts().contains(QStringLiteral("QR2004050%1").arg(p + 1)));
            QVERIFY(doc.pages[p].texts().contains(QStringLiteral("备注%1").arg(p + 1)));
            QCOMPARE(rowTops(doc.pages[p], false).size(), 3);
            // Column 0 of the lines is BILLID, so each detail row on page p must belong to bill p
            // + 1.
            for (const PageItem &i : doc.pages[p].items)
                if (i.band == BandKind::Detail && i.row >= 0)
                    QCOMPARE(bills.lines->valueAt(i.row, 0).toString(), QStringLiteral("B%1").arg(p + 1));
        }
    }

    void formatsValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("two places") << QVariant(3.14159) << "0.00" << "3.14";
        QTest::newRow("thousands") << QVariant(1234567.891) << "#,##0.00" << "1,234,567.89";
        QTest::newRow("optional places") << QVariant(2.5) << "#,##0.####" << "2.5";
        QTest::newRow("optional, whole") << QVariant(1000.0) << "#,##0.####" << "1,000";
        QTest::newRow("price keeps two") << QVariant(1.5) << "#,##0.00##" << "1.50";
        QTest::newRow("price shows four") << QVariant(1.2345) << "#,##0.00##" << "1.2345";
        QTest::newRow("no minus zero") << QVariant(-0.001) << "0.00" << "0.00";
        QTest::newRow("negative") << QVariant(-1234.5) << "#,##0.00" << "-1,234.50";
        QTest::newRow("number as text") << QVariant(QStringLiteral("12.5")) << "0.00" << "12.50";
        QTest::newRow("text stays") << QVariant(QStringLiteral("已记帐")) << "0.00" << "已记帐";
        // With no format a date prints as yyyy-MM-dd, and a date-time at midnight prints the date
        // alone.
        QTest::newRow("date") << QVariant(QDate(2004, 5, 12)) << "" << "2004-05-12";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2004, 5, 12), QTime(0, 0))) << "" << "2004-05-12";
        QTest::newRow("null") << QVariant() << "0.00" << "";
    }

    void formatsValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(formatValue(value, format), text);
    }

    void windowFillsShowsAndHidesNamedLabels()
    {
        // The recorder is held for the whole test, so print sends the document to previews instead
        // of a window.
        HookRecorder rec;
        auto ds = goodsRows(3);
        Report report;
        report.setTemplate(defaultFor("FormRKBILLCX"));
        report.setData(ds.get());
        // Each setter returns true because the label exists in that window's default template.
        QVERIFY(report.setLabelText(QStringLiteral("ppLabel8"), QStringLiteral("2004-05-01")));
        QVERIFY(report.setLabelText(QStringLiteral("ppLabel13"), QStringLiteral("一号仓库")));
        QVERIFY(report.setLabelVisible(QStringLiteral("ppLabel25"), true));
        // The label is hidden before its text is set, and the text given afterwards still does not
        // print.
        QVERIFY(report.setLabelVisible(QStringLiteral("ppLabel6"), false));
        QVERIFY(report.setLabelText(QStringLiteral("ppLabel6"), QStringLiteral("王五")));
        // print returns true, and the preview hook receives one document.
        QVERIFY(report.print());
        QCOMPARE(rec.previews.size(), 1);
        const Page &page = rec.previews.first().pages.first();
        const QStringList texts = page.texts();
        QVERIFY(texts.contains(QStringLiteral("2004-05-01")));
        QVERIFY(texts.contains(QStringLiteral("一号仓库")));
        QVERIFY(texts.contains(QStringLiteral("入库类别："))); // shown by the window
        QVERIFY(!texts.contains(QStringLiteral("王五")));     // hidden by the window
        QVERIFY(page.itemsOf(QStringLiteral("ppLabel26")).isEmpty()); // hidden in the template
        QVERIFY(rec.errors.isEmpty());
    }

    void missingLabelStopsThePrintAndIsNamed()
    {
        HookRecorder rec;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("FrmRKBILLCX.rtm"));
        Template t = defaultFor("FormRKBILLCX");
        // Removes ppLabel13 from every band and then saves, so the load below reads a template
        // without it.
        for (Band &b : t.bands)
            b.elements.removeIf([](const Element &e) { return e.name == QLatin1String("ppLabel13"); });
        saveTemplateFile(t, path);

        Report report;
        QVERIFY(report.load(path));
        QVERIFY(report.setLabelText(QStringLiteral("ppLabel8"), QStringLiteral("2004-05-01")));
        // Each failed call returns false and adds its name to missingLabels, in call order;
        // ppDBText1 exists but is not a label.
        QVERIFY(!report.setLabelText(QStringLiteral("ppLabel13"), QStringLiteral("一号仓库")));
        QVERIFY(!report.setLabelVisible(QStringLiteral("ppDBText1"), false)); // a field is not a label
        QCOMPARE(report.missingLabels(), QStringList({QStringLiteral("ppLabel13"), QStringLiteral("ppDBText1")}));
        // print refuses and shows one error naming ppLabel13 and the file path with native
        // separators.
        QVERIFY(!report.print());
        QVERIFY(rec.previews.isEmpty());
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY(rec.errors.first().contains(QStringLiteral("ppLabel13")));
        QVERIFY(rec.errors.first().contains(QDir::toNativeSeparators(path)));
        // the designer still opens, so the user can put the label back
        QVERIFY(report.design());
    }

    void loadFailuresNameThePath_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        // For a missing file the message is the prefix followed straight by the native path; in
        // the other cases the path only has to appear somewhere in it.
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QByteArray() << "File not found: ";
        QTest::newRow("damaged") << QByteArray("{\"format\": \"StockDesk rep") << "报表模板文件不能读取：";
        QTest::newRow("another program's format") << QByteArray("TPF0\x0bTppReport\x0appReport1") << "报表模板文件不能读取：";
        QTest::newRow("newer version") << QByteArray("{\"format\": \"StockDesk report template\", \"version\": 9}")
                                       << "报表模板文件不能读取：";
        // Two elements share the name a in one band, and the load must fail.
        QTest::newRow("duplicate names")
            << QByteArray("{\"format\": \"StockDesk report template\", \"version\": 1, \"bands\": [{\"kind\": \"title\", "
                          "\"elements\": [{\"kind\": \"label\", \"name\": \"a\"}, {\"kind\": \"label\", \"name\": \"a\"}]}]}")
            << "报表模板文件不能读取：";
    }

    void loadFailuresNameThePath()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        HookRecorder rec;
        QTemporaryDir dir;
        // Nested folders, which writeFile creates only when there is content to write.
        const QString path = dir.filePath(QStringLiteral("Nimbrel3000/Report/FrmRKBILLCX.rtm"));
        if (!content.isEmpty())
            writeFile(path, content);
        auto ds = goodsRows(2);
        Report report;
        report.setData(ds.get());
        QVERIFY(!report.load(path));
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY2(rec.errors.first().startsWith(message + (content.isEmpty() ? QDir::toNativeSeparators(path) : QString())),
                 qPrintable(rec.errors.first()));
        QVERIFY(rec.errors.first().contains(QDir::toNativeSeparators(path)));
        // nothing printed, the designer not opened, and no second message
        bool designed = false;
        // Replaces the recorder's design hook so any call to it is caught; the recorder's
        // destructor resets the hooks at the end.
        hooks().design = [&](const QString &, Template &, const ReportData &, QWidget *) { return designed = true; };
        // After a failed load, print and design both refuse without showing a second error.
        QVERIFY(!report.print());
        QVERIFY(!report.design());
        QVERIFY(!designed);
        QVERIFY(rec.previews.isEmpty());
        QCOMPARE(rec.errors.size(), 1);
    }

    void everyPropertySurvivesSaveAndLoad()
    {
        // Properties take values such as 12.345 and 30.125, so a property lost or rounded by
        // toJson or fromJson breaks the equality.
        Template t;
        t.title = QStringLiteral("盘点单");
        t.page.orientation = Orientation::Landscape;
        t.page.paperWidth = 241;
        t.page.paperHeight = 140;
        t.page.marginLeft = 3.5;
        t.page.marginBottom = 10;
        t.linesPerPage = 12;
        t.fillLastPage = true;
        // Made before the group footer, yet the check at the end expects the group footer first.
        Band &hidden = t.ensureBand(BandKind::Summary);
        hidden.visible = false;
        hidden.height = 12.345;
        Band &b = t.ensureBand(BandKind::GroupFooter);
        Element f;
        f.kind = ElementKind::Field;
        f.name = QStringLiteral("ppDBCalc1");
        f.field = QStringLiteral("Amt");
        f.pipeline = Pipeline::Master;
        f.aggregate = Aggregate::Count;
        f.format = QStringLiteral("#,##0.00");
        f.font = FontSpec{QString::fromLatin1(kSansFamily), 10.5, true, true, true};
        f.hAlign = HAlign::Right;
        f.vAlign = VAlign::Bottom;
        f.frame = FrameTop | FrameBottom;
        f.lineWidth = 0.35;
        f.wordWrap = true;
        f.visible = false;
        f.rect = QRectF(1.25, 2.5, 30.125, 6);
        b.elements << f;
        Element s;
        s.kind = ElementKind::System;
        s.name = QStringLiteral("ppSystemVariable1");
        s.system = SystemValue::PrintDateTime;
        s.format = QStringLiteral("yyyy年M月d日");
        b.elements << s;
        Element box;
        box.kind = ElementKind::Box;
        box.name = QStringLiteral("ppShape1");
        box.rect = QRectF(0, 0, 50, 10);
        box.lineWidth = 0.5;
        b.elements << box;

        const Template back = fromJson(toJson(t));
        QVERIFY(back == t);
        // Serializing the loaded template again must give the same JSON as the first
        // serialization.
        QCOMPARE(toJson(back), toJson(t));
        QCOMPARE(back.bands.first().kind, BandKind::GroupFooter); // bands keep their order on the page
    }

    void templateFolderIsFoundWhateverItsCase()
    {
        // The folders on disk are written in other cases than most lookups use, and each lookup
        // must resolve to the path as it exists. resolvePath accepts backslashes, a leading
        // separator, doubled separators and an absolute path under base.
        QTemporaryDir dir;
        const QString base = dir.path();
        writeFile(base + QStringLiteral("/NIMBREL3000/report/FrmDBbillcx.rtm"), "x");
        const QString actual = base + QStringLiteral("/NIMBREL3000/report/FrmDBbillcx.rtm");
        QCOMPARE(templatePath(QStringLiteral("FrmDBbillcx.rtm"), base), actual);
        QCOMPARE(templatePath(QStringLiteral("FRMDBBILLCX.RTM"), base), actual);
        QCOMPARE(resolvePath(QStringLiteral("\\Nimbrel3000\\Report\\FrmDBbillcx.rtm"), base), actual);
        QCOMPARE(resolvePath(QStringLiteral("nimbrel3000/Report/FrmDBbillcx.rtm"), base), actual);
        QCOMPARE(resolvePath(base + QStringLiteral("//Nimbrel3000//Report\\FrmDBbillcx.rtm"), base), actual);
        // a file that does not exist keeps the name as written, under the folder as found
        QCOMPARE(templatePath(QStringLiteral("Nope.rtm"), base), base + QStringLiteral("/NIMBREL3000/report/Nope.rtm"));
    }

    void defaultTemplatesCarryEveryLabelTheirWindowFills()
    {
        QSet<QString> files;
        for (const sd::templates::PrintingWindow &w : sd::templates::printingWindows()) {
            const Template t = sd::templates::defaultTemplate(w);
            for (const QString &name : w.filledLabels()) {
                // Each label a window fills must exist in its default template and be a Label, not
                // a field.
                const Element *e = t.element(name);
                QVERIFY2(e && e->kind == ElementKind::Label, qPrintable(w.window + QLatin1Char(' ') + name));
            }
            QStringList fields;
            // This loop assumes every default template has a Detail band; each of the window's
            // column fields must appear there.
            for (const Element &e : t.band(BandKind::Detail)->elements)
                fields << e.field;
            for (const sd::templates::Column &c : w.columns)
                QVERIFY2(fields.contains(c.field), qPrintable(w.window + QLatin1Char(' ') + c.field));
            // Every element must lie inside the printable width and inside its band's height, with
            // 1e-6 of slack.
            for (const Band &b : t.bands)
                for (const Element &e : b.elements) {
                    QVERIFY2(e.rect.left() >= 0 && e.rect.right() <= t.page.printableWidth() + 1e-6,
                             qPrintable(w.window + QLatin1Char(' ') + e.name));
                    QVERIFY2(e.rect.top() >= 0 && e.rect.bottom() <= b.height + 1e-6,
                             qPrintable(w.window + QLatin1Char(' ') + e.name));
                }
            if (w.file.isEmpty())
                continue;
            files.insert(w.file);
            // shipped beside the program under the exact name, and readable
            const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/Nimbrel3000/Report/") + w.file;
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
            // The shipped file and the default template must have the same element names after a
            // JSON round trip.
            QCOMPARE(loadTemplateFile(path).elementNames(), fromJson(toJson(t)).elementNames());
        }
        // Counts distinct file names; windows that share a file, as the next check shows, count
        // once.
        QCOMPARE(files.size(), 40);
        // the operators window shares the goods-category layout
        QCOMPARE(sd::templates::printingWindow(QStringLiteral("FormUSERS"))->file,
                 sd::templates::printingWindow(QStringLiteral("FormGoodsType"))->file);
    }

    void designerSaveRoundTripsAndTheNextPrintUsesTheEdit()
    {
        HookRecorder rec;
        QTemporaryDir dir;
        // A copy in a temporary folder, so saving in this test never alters the file beside the
        // program.
        const QString path = dir.filePath(QStringLiteral("Nimbrel3000/Report/FrmGoods.rtm"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Nimbrel3000/Report/FrmGoods.rtm"), path));
        const QByteArray original = readAll(path);

        auto ds = goodsRows(5);
        Report report;
        report.setData(ds.get());
        QVERIFY(report.load(path));
        report.setLabelText(QStringLiteral("ppLabel1"), QStringLiteral("恒川五金有限公司"));

        // saving without a change writes the same bytes
        {
            // Saving an unchanged template must write the original bytes.
            DesignerWindow designer(path, report.layoutTemplate(), report.data());
            QVERIFY(designer.save());
            QCOMPARE(readAll(path), original);
        }
        // an edit through the property panel, saved from the designer the window opened
        hooks().design = [](const QString &file, Template &t, const ReportData &data, QWidget *) {
            // Inside the hook: select ppLabel101, type into the property panel's line edit, and
            // emit editingFinished as a user's commit would. The hook then saves and copies the
            // saved template back into t, so the report prints the edit. It returns false if the
            // label is missing or nothing changed.
            DesignerWindow designer(file, t, data);
            if (!designer.selectElement(QStringLiteral("ppLabel101")))
                return false;
            auto *text = designer.findChild<QLineEdit *>(QStringLiteral("propText"));
            text->setText(QStringLiteral("货品资料一览"));
            emit text->editingFinished();
            if (!designer.isModified() || !designer.save())
                return false;
            t = designer.savedTemplate();
            return true;
        };
        QVERIFY(report.design());
        QVERIFY(report.print());
        QVERIFY(rec.previews.last().pages.first().texts().contains(QStringLiteral("货品资料一览")));
        // the window's own fill is still applied, but it was not written into the file
        QVERIFY(rec.previews.last().pages.first().texts().contains(QStringLiteral("恒川五金有限公司")));
        Template saved = loadTemplateFile(path);
        // The window's fill of ppLabel1 applies only at print; the file keeps its empty text.
        QCOMPARE(saved.element(QStringLiteral("ppLabel1"))->text, QString());
        QCOMPARE(saved.element(QStringLiteral("ppLabel101"))->text, QStringLiteral("货品资料一览"));
        // only that text changed
        saved.element(QStringLiteral("ppLabel101"))->text = QStringLiteral("货品资料");
        QCOMPARE(toJson(saved), original);

        // a later load (the next print of the window) reads the edited file
        Report next;
        next.setData(ds.get());
        // A fresh Report loads the edited file.
        QVERIFY(next.load(path));
        QVERIFY(next.layout().pages.first().texts().contains(QStringLiteral("货品资料一览")));
        QVERIFY(rec.errors.isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Widgets such as DesignerWindow need a QApplication, which is made before the test object
    // that qExec runs.
    QApplication app(argc, argv);
    TstReportLayout t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_reportlayout.moc"
