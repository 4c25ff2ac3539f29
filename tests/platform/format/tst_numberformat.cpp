// The one number formatter (format/NumberFormat.h): a table of Delphi FormatFloat patterns, and
// a check that a grid cell, a footer and a report field show the same text.
#include "db/DataSet.h"
#include "format/NumberFormat.h"
#include "report/Layout.h"
#include "report/Template.h"
#include "widgets/DBGrid.h"
#include "widgets/DataSource.h"

#include <QtTest>
#include <limits>

using namespace sd;

// Qt Test runs these as data-driven cases. Each *_data slot fills a table, and QtTest feeds its
// rows one at a time to the slot of the same name without the suffix. QFETCH reads each column by
// the name and type given to addColumn, so the two must match.
class TstNumberFormat : public QObject {
    Q_OBJECT
private slots:
    void formatsNumbers_data();
    void formatsNumbers();
    void formatsWholeNumbersExactly_data();
    void formatsWholeNumbersExactly();
    void formatsValues_data();
    void formatsValues();
    void tellsNumberPatterns_data();
    void tellsNumberPatterns();
    void gridFooterAndReportAgree();
};

void TstNumberFormat::formatsNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    // Pattern and expected text arrive as UTF-8 literals, so rows with non-ASCII literal text
    // reach formatNumber intact; the row name is the data tag QtTest prints when that row fails.
    auto row = [](const char *name, double value, const char *pattern, const char *text) {
        QTest::newRow(name) << value << QString::fromUtf8(pattern) << QString::fromUtf8(text);
    };
    // 0: required digits
    row("0 whole", 1234.4, "0", "1234");
    row("0 rounds", 1234.5, "0", "1235");
    row("0 pads", 5, "000", "005");
    // Half rounds away from zero: 0.5 gives 1, where rounding half to even would give 0.
    row("0 half", 0.5, "0", "1");
    row("0 two places", 3.14159, "0.00", "3.14");
    row("0 keeps zeros", 1.5, "0.00", "1.50");
    // A 0 after a # in the decimals makes both places show, so 1.5 keeps its trailing zero as
    // 1.50.
    row("0 after #", 1.5, "0.#0", "1.50");
    // #: optional digits
    row("# whole", 12, "#", "12");
    // With only # before the point, no integer digit is forced, so 0.5 loses its leading zero.
    row("# below one", 0.5, "#.##", ".5");
    // Optional decimals that come out zero are dropped together with the point, so 1000 prints
    // with no '.'.
    row("# drops zeros", 1000, "0.####", "1000");
    row("# some places", 2.5, "#,##0.####", "2.5");
    row("# then 0", 1.2, "#.00", "1.20");
    row("# short", 5, "##0", "5");
    // the price format: at least two, at most four decimals
    row("price 1234.5", 1234.5, "#,##0.00##", "1,234.50");
    // Rounded at the fourth place, the most this pattern allows: 1234.56789 becomes 1234.5679 and
    // is then grouped.
    row("price 1234.56789", 1234.56789, "#,##0.00##", "1,234.5679");
    row("price three places", 1.234, "#,##0.00##", "1.234");
    row("price four places", 1.2345, "#,##0.00##", "1.2345");
    row("price two places", 1.23, "#,##0.00##", "1.23");
    // grouping
    row("group below", 999, "#,##0", "999");
    row("group thousand", 1000, "#,##0", "1,000");
    row("group six", 123456, "#,##0", "123,456");
    row("group millions", 1234567.891, "#,##0.00", "1,234,567.89");
    // A comma anywhere in the integer part turns on grouping by threes; it marks no position, so
    // 0,0 still groups 1234567 as 1,234,567.
    row("group anywhere", 1234567, "0,0", "1,234,567");
    row("no group", 1234567, "0", "1234567");
    // rounding: half away from zero, on the decimal value
    row("round 0.125", 0.125, "0.00", "0.13");
    row("round 2.675", 2.675, "0.00", "2.68");
    row("round 1.005", 1.005, "0.00", "1.01");
    row("round 0.15", 0.15, "0.0", "0.2");
    row("round 0.005", 0.005, "0.00", "0.01");
    row("round down", 0.0049, "0.00", "0.00");
    // A carry out of the last place adds an integer digit: 9.995 becomes 10.00. The next row
    // checks that the carry also adds a group separator, turning 999.995 into 1,000.00.
    row("round carries", 9.995, "0.00", "10.00");
    row("round carries group", 999.995, "#,##0.00", "1,000.00");
    // 0.1 + 0.2 is stored as 0.30000000000000004; its error lies beyond the tenth place, so the
    // optional places round away and trim to 0.3.
    row("round sum", 0.1 + 0.2, "0.##########", "0.3");
    row("round -2.675", -2.675, "0.00", "-2.68");
    row("round -0.5", -0.5, "0", "-1");
    // negatives
    row("negative", -1234.5, "#,##0.00", "-1,234.50");
    row("negative whole", -5, "0", "-5");
    // A negative that rounds to zero at the shown places prints with no minus sign, as does -0.0
    // two rows down.
    row("negative rounds to zero", -0.001, "0.00", "0.00");
    row("negative price to zero", -0.00004, "#,##0.00##", "0.00");
    row("minus zero", -0.0, "0.00", "0.00");
    // sections positive;negative;zero
    row("sections positive", 5, "0.00;(0.00)", "5.00");
    row("sections negative", -5, "0.00;(0.00)", "(5.00)");
    // The minus here is literal text of the negative section; the expected text has only one, so
    // none is put in front of it.
    row("sections negative group", -1234.5, "#,##0.00;-#,##0.00 CR", "-1,234.50 CR");
    // The section is chosen on the rounded value. -0.001 rounds to 0.00 and takes the positive
    // section, not (0.00); in the same way 0.001 takes the zero section '-' two rows down.
    row("sections to zero", -0.001, "0.00;(0.00)", "0.00");
    row("sections zero", 0, "0.00;(0.00);\"nil\"", "nil");
    row("sections rounds to zero", 0.001, "0.00;(0.00);-", "-");
    // An empty negative section falls back to the first section with a leading minus.
    row("sections empty negative", -5, "0.00;", "-5.00");
    // An empty zero section falls back to the first section, so zero shows 0.00 and not empty
    // text.
    row("sections empty zero", 0, "#,##0.00;-#,##0.00;", "0.00");
    // A ';' inside double quotes is literal text, not a section break, so the second section is
    // (0).
    row("sections quoted ;", -5, "0\";\";(0)", "(5)");
    // literal text
    row("literal quoted", 12.5, "0.00\" 元\"", "12.50 元");
    // Single quotes quote text just as double quotes do.
    row("literal single quotes", 12.5, "'¥'#,##0.00", "¥12.50");
    // The minus goes in front of everything, leading literal text included.
    row("literal before minus", -12.5, "'¥'#,##0.00", "-¥12.50");
    row("literal unquoted", 12.5, "0.00元", "12.50元");
    // Literal text between placeholders splits the digits: 1234 fills 00-00 as 12-34.
    row("literal inside", 1234, "00\"-\"00", "12-34");
    // The '%' is quoted, so it prints as text and the value is not scaled: 50 stays 50.
    row("literal percent", 50, "0\"%\"", "50%");
    // 0, # and . inside quotes are text, not placeholders.
    row("literal 0 quoted", 7, "0\" 0#.\"", "7 0#.");
    // zero
    row("zero 0", 0, "0", "0");
    row("zero 0.00", 0, "0.00", "0.00");
    row("zero price", 0, "#,##0.00##", "0.00");
    // With no required digit anywhere, zero prints as empty text; 0.## two rows down keeps its one
    // required 0 and drops the point.
    row("zero #", 0, "#", "");
    row("zero #.##", 0, "#.##", "");
    row("zero 0.##", 0, "0.##", "0");
    row("zero #,##0", 0, "#,##0", "0");
    // large and small
    row("large 1e15", 1e15, "#,##0.00", "1,000,000,000,000,000.00");
    row("large 1e20", 1e20, "#,##0", "100,000,000,000,000,000,000");
    // Fifteen significant digits go in and are rounded at the second place to .35.
    row("large 15 digits", 123456789012.345, "#,##0.00", "123,456,789,012.35");
    row("large negative", -9876543210.5, "#,##0.00", "-9,876,543,210.50");
    row("tiny", 1e-10, "0.00", "0.00");
    // Six places at most: 0.00012345 rounds to 0.000123, and the optional places keep their digits
    // because these are not zero.
    row("tiny shown", 0.00012345, "0.0000##", "0.000123");
    // empty pattern: the plain shortest text
    row("empty", 1234.5, "", "1234.5");
    row("empty whole", 42, "", "42");
    row("empty sum", 0.1 + 0.2, "", "0.3");
    row("empty third", 1.0 / 3, "", "0.333333333333333");
    row("empty negative", -2.5, "", "-2.5");
    row("empty minus zero", -0.0, "", "0");
    // At 1e20 the empty pattern switches to exponent text, while a pattern prints every digit.
    row("empty large", 1e20, "", "1e+20");
    // not a number
    row("nan", std::numeric_limits<double>::quiet_NaN(), "0.00", "nan");
    row("infinity", std::numeric_limits<double>::infinity(), "#,##0.00", "inf");
}

void TstNumberFormat::formatsNumbers()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(format::formatNumber(value, pattern), text);
}

void TstNumberFormat::formatsWholeNumbersExactly_data()
{
    // Whole numbers go through formatInteger. 9007199254740993 is 2^53 + 1, the first integer a
    // double cannot hold (as a double it would print ...992). The magnitude of the smallest
    // qlonglong is one more than the largest qlonglong.
    QTest::addColumn<qlonglong>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("beyond a double") << 9007199254740993LL << "#,##0" << "9,007,199,254,740,993";
    QTest::newRow("smallest") << std::numeric_limits<qlonglong>::min() << "0"
                              << "-9223372036854775808";
    QTest::newRow("places") << 5LL << "0.00" << "5.00";
    QTest::newRow("negative") << -1234LL << "#,##0.00" << "-1,234.00";
    // The zero section applies to integers too, and an empty pattern gives the plain digits.
    QTest::newRow("zero section") << 0LL << "0.00;(0.00);\"nil\"" << "nil";
    QTest::newRow("empty") << -42LL << "" << "-42";
}

void TstNumberFormat::formatsWholeNumbersExactly()
{
    QFETCH(qlonglong, value);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(format::formatInteger(value, pattern), text);
}

void TstNumberFormat::formatsValues_data()
{
    // The rows expect invalid and typed-null variants to give empty text whatever the pattern.
    // Numbers of any type are formatted, text that parses as a number is formatted, and other text
    // passes through unchanged.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("invalid") << QVariant() << "0.00" << "";
    // QVariant(QMetaType) makes a null variant of that type, a case apart from both an invalid
    // QVariant and 0.0.
    QTest::newRow("null double") << QVariant(QMetaType(QMetaType::Double)) << "0.00" << "";
    QTest::newRow("null integer") << QVariant(QMetaType(QMetaType::LongLong)) << "" << "";
    QTest::newRow("double") << QVariant(1234.5) << "#,##0.00##" << "1,234.50";
    QTest::newRow("double plain") << QVariant(2.5) << "" << "2.5";
    // 0.1f widens to a double just above 0.1; at four places it rounds to 0.1000 and the zeros
    // trim away.
    QTest::newRow("float") << QVariant(0.1f) << "0.####" << "0.1";
    QTest::newRow("int") << QVariant(42) << "0.00" << "42.00";
    // The expected digits end in 993, which a double cannot hold, so a long long variant must keep
    // its integer value all the way.
    QTest::newRow("integer plain") << QVariant(9007199254740993LL) << "" << "9007199254740993";
    // Spaces around the number are tolerated: " 12.5 " parses and formats as 12.50.
    QTest::newRow("number as text") << QVariant(QStringLiteral(" 12.5 ")) << "0.00" << "12.50";
    QTest::newRow("number as text, no pattern") << QVariant(QStringLiteral("12.5")) << "" << "12.5";
    QTest::newRow("text stays") << QVariant(QStringLiteral("已记帐")) << "0.00" << "已记帐";
}

void TstNumberFormat::formatsValues()
{
    QFETCH(QVariant, value);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(format::formatValue(value, pattern), text);
}

void TstNumberFormat::tellsNumberPatterns_data()
{
    // The rows expect true whenever a digit placeholder stands outside quotes, even next to quoted
    // or unquoted text. They expect false for an empty pattern, for date and time patterns, and
    // for a 0 that is only quoted.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("number");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("places") << "0.00" << true;
    QTest::newRow("price") << "#,##0.00##" << true;
    QTest::newRow("sections") << "0.00;(0.00);\"nil\"" << true;
    QTest::newRow("quoted letters") << "0.00\" kg\"" << true;
    QTest::newRow("Chinese text") << "0.00元" << true;
    QTest::newRow("date") << "yyyy-MM-dd" << false;
    QTest::newRow("time") << "hh:mm" << false;
    QTest::newRow("text only") << "\"0\"" << false;
}

void TstNumberFormat::tellsNumberPatterns()
{
    QFETCH(QString, pattern);
    QFETCH(bool, number);
    QCOMPARE(format::isNumberPattern(pattern), number);
}

// The same value in the same format reads the same in a grid cell, its footer and a report
// (fields printed with the field's display format and with their own, and totals of both).
void TstNumberFormat::gridFooterAndReportAgree()
{
    const QString price = QStringLiteral("#,##0.00##");
    const QString expected = QStringLiteral("1,234.50");
    db::DataSet ds;
    ds.loadRows({QStringLiteral("NAME"), QStringLiteral("PRICE")}, {{QStringLiteral("大米"), 1234.5}});
    // The format is set on the field itself. The grid cell, the first footer sum, the export text
    // and the byField and sumByField elements carry no format of their own, so they read 1,234.50
    // only by falling back to this one.
    ds.fieldByName(QStringLiteral("PRICE")).displayFormat = price;

    widgets::DataSource source(&ds);
    widgets::DBGrid grid(&source);
    grid.setColumns({{QStringLiteral("NAME"), QStringLiteral("货品名称"), 20}, {QStringLiteral("PRICE"), QStringLiteral("单价"), 10}});
    grid.setFooterVisible(true);
    grid.setFooterSum(QStringLiteral("PRICE"));
    // Column 1 is PRICE because setColumns lists NAME first.
    const QString cell = grid.model()->index(0, 1).data(Qt::DisplayRole).toString();
    const QString footer = grid.footerText(QStringLiteral("PRICE"));
    // The same footer sum with its own pattern, so the footer takes a pattern it was given
    // directly.
    grid.setFooterSum(QStringLiteral("PRICE"), price);
    const QString footerOwn = grid.footerText(QStringLiteral("PRICE"));

    report::Template t;
    report::Band &detail = t.ensureBand(report::BandKind::Detail);
    detail.height = 6;
    // One Element is reused: each << stores a copy as it stands at that moment, so later changes
    // reach only the elements appended after them.
    report::Element field;
    field.kind = report::ElementKind::Field;
    field.name = QStringLiteral("byField");
    field.field = QStringLiteral("PRICE");
    field.rect = QRectF(0, 0, 40, 6);
    detail.elements << field;
    // byElement keeps the PRICE field but carries the pattern itself, and sits to the right of
    // byField.
    field.name = QStringLiteral("byElement");
    field.format = price;
    field.rect = QRectF(40, 0, 40, 6);
    detail.elements << field;
    report::Band &summary = t.ensureBand(report::BandKind::Summary);
    summary.height = 6;
    field.name = QStringLiteral("sum");
    // sum keeps byElement's own pattern and x = 40. With one row the total is 1234.5, so it must
    // print the same text.
    field.aggregate = report::Aggregate::Sum;
    summary.elements << field;
    field.name = QStringLiteral("sumByField");
    // The format is cleared so sumByField has to take the field's display format, and the element
    // moves to x = 0 so the two totals do not share a rectangle.
    field.format.clear();
    field.rect = QRectF(0, 0, 40, 6);
    summary.elements << field;
    report::ReportData data;
    data.detail = &ds;
    const report::Document doc = report::layoutReport(t, data);
    // One detail row and a summary fit on one page, so every element is looked for on pages[0].
    QCOMPARE(doc.pages.size(), 1);
    // Returns the element's text when it printed exactly once, and otherwise a '<n items>' marker.
    // A missing or doubled item then fails the compare with a readable value instead of indexing
    // an empty vector.
    auto printed = [&doc](const char *element) {
        const QVector<report::PageItem> items = doc.pages[0].itemsOf(QString::fromLatin1(element));
        return items.size() == 1 ? items[0].text : QStringLiteral("<%1 items>").arg(items.size());
    };

    QCOMPARE(cell, expected);
    QCOMPARE(footer, expected);
    QCOMPARE(footerOwn, expected);
    QCOMPARE(ds.displayText(0, ds.fieldIndex(QStringLiteral("PRICE"))), expected); // exports
    QCOMPARE(printed("byField"), expected);
    QCOMPARE(printed("byElement"), expected);
    QCOMPARE(printed("sum"), expected);
    QCOMPARE(printed("sumByField"), expected);
}

QTEST_MAIN(TstNumberFormat)
#include "tst_numberformat.moc"
