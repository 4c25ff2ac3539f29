/*
 * Data-driven tests of the workbook reader. readSheet must turn xls and xlsx fixtures into header
 * columns and rows of text. It must throw SheetError with a given kind and message for damaged,
 * password-protected, sheetless or missing files. numberText must print doubles the way the sheet
 * shows them, and a progress callback that returns false must cancel the read.
 */
#include "sheet/Workbook.h"
#include <QTemporaryDir>
#include <QTest>

using namespace sd::sheet;

namespace {
QString fixture(const char *name)
{
    // SHEET_FIXTURES is pasted into QStringLiteral, so it must expand to a string literal.
    return QStringLiteral(SHEET_FIXTURES "/") + QString::fromUtf8(name);
}
} // namespace

class TestSheet : public QObject {
    Q_OBJECT
private slots:
    void readsTheSheetAsText_data();
    void readsTheSheetAsText();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void numbersLookAsInTheSheet_data();
    void numbersLookAsInTheSheet();
    void reportsProgressAndStops();
};

void TestSheet::readsTheSheetAsText_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << fixture("goods.xls");
    QTest::newRow("xlsx") << fixture("goods.xlsx");
    // capital.xlsx must read exactly like goods.xlsx, although its sheet is named "Sheet1" rather
    // than "sheet1".
    QTest::newRow("xlsx, sheet named Sheet1") << fixture("capital.xlsx");
}

void TestSheet::readsTheSheetAsText()
{
    QFETCH(QString, file);
    const SheetTable t = readSheet(file);
    QCOMPARE(t.columns, (QStringList{QStringLiteral("货品编码"), QStringLiteral("货品名称"), QStringLiteral("货品类别"),
                                    QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("入库日期"),
                                    QStringLiteral("备注")}));
    // The fully empty row of the sheet is no row.
    QCOMPARE(t.rows.size(), 4);
    // Codes keep their leading zeros, Chinese text and a comma inside a value arrive whole, numbers
    // have no spurious ".0", dates are YYYY-MM-DD, empty cells are null.
    QCOMPARE(t.rows[0], (QStringList{QStringLiteral("0001"), QStringLiteral("螺丝刀（十字）"), QStringLiteral("0001"),
                                    QStringLiteral("12"), QStringLiteral("3.5"), QStringLiteral("2024-03-05"), QString()}));
    // mid(1, 5) skips the code and remark columns, checking the name containing a comma, the
    // category, both numbers and the date.
    QCOMPARE(t.rows[1].mid(1, 5), (QStringList{QStringLiteral("扳手, 大号"), QStringLiteral("0001"), QStringLiteral("1.25"),
                                              QStringLiteral("1200"), QStringLiteral("2023-12-31")}));
    // Empty cells must be null, not merely empty, which isNull() tells apart.
    QVERIFY(t.rows[2].at(3).isNull());
    QCOMPARE(t.rows[2].at(4), QStringLiteral("0"));
    QVERIFY(t.rows[3].at(1).isNull());
    QCOMPARE(t.rows[3].at(4), QStringLiteral("99.99"));
    QVERIFY(t.rows[3].at(5).isNull());
    QCOMPARE(t.rows[3].at(6), QStringLiteral("最后一行"));
}

void TestSheet::refusesWhatItCannotRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("says");
    // The kind is stored as an int, so the test column needs no registered enum type.
    QTest::newRow("xlsx cut in half") << fixture("damaged.xlsx") << int(SheetErrorKind::Damaged) << QStringLiteral("已损坏");
    QTest::newRow("xls cut in half") << fixture("damaged.xls") << int(SheetErrorKind::Damaged) << QStringLiteral("已损坏");
    // A text file named .xls counts as Damaged but carries its own message.
    QTest::newRow("text named .xls") << fixture("notabook.xls") << int(SheetErrorKind::Damaged) << QStringLiteral("不是EXCEL工作簿");
    QTest::newRow("xls with a password") << fixture("password.xls") << int(SheetErrorKind::Password) << QStringLiteral("密码");
    QTest::newRow("xlsx with a password") << fixture("password.xlsx") << int(SheetErrorKind::Password) << QStringLiteral("密码");
    // Only a sheet named sheet1 is read, so a workbook without one fails with NoSheet.
    QTest::newRow("xlsx without sheet1") << fixture("othersheet.xlsx") << int(SheetErrorKind::NoSheet) << QStringLiteral("sheet1");
    QTest::newRow("xls without sheet1") << fixture("othersheet.xls") << int(SheetErrorKind::NoSheet) << QStringLiteral("sheet1");
    QTest::newRow("missing file") << fixture("nothere.xls") << int(SheetErrorKind::NotFound) << QStringLiteral("找不到");
}

void TestSheet::refusesWhatItCannotRead()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFETCH(QString, says);
    try {
        readSheet(file);
        // Reaching this line means readSheet returned normally, which fails the row.
        QFAIL("read a workbook it should refuse");
    } catch (const SheetError &e) {
        QCOMPARE(int(e.kind()), kind);
        QVERIFY2(e.message().contains(says), qPrintable(e.message()));
    }
}

void TestSheet::numbersLookAsInTheSheet_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 42.0 << QStringLiteral("42");
    // Negative zero must print as "0", without a minus sign.
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    // A 13-digit barcode must print in full, not in exponent form.
    QTest::newRow("barcode") << 6901234567892.0 << QStringLiteral("6901234567892");
    QTest::newRow("fraction") << 1.5 << QStringLiteral("1.5");
    // In double arithmetic 0.1 + 0.2 is 0.30000000000000004, and numberText must still give "0.3".
    QTest::newRow("binary noise") << 0.1 + 0.2 << QStringLiteral("0.3");
    QTest::newRow("negative") << -12.25 << QStringLiteral("-12.25");
}

void TestSheet::numbersLookAsInTheSheet()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(numberText(value), text);
}

void TestSheet::reportsProgressAndStops()
{
    int calls = 0;
    bool sane = true;
    try {
        // The callback gets the work done and the total and returns whether to go on. Returning
        // false on its first call must end the read with a Cancelled error instead of returning
        // rows.
        readSheet(fixture("goods.xlsx"), {QStringLiteral("sheet1")}, [&](int done, int total) -> bool {
            ++calls;
            sane = sane && done <= total;
            return false;
        });
        QFAIL("a stopped reading returned rows");
    } catch (const SheetError &e) {
        QCOMPARE(e.kind(), SheetErrorKind::Cancelled);
    }
    // Exactly one call shows that reading stops as soon as the callback says no.
    QCOMPARE(calls, 1);
    QVERIFY(sane);
}

QTEST_GUILESS_MAIN(TestSheet)
#include "tst_sheet.moc"
