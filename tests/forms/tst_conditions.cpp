// The condition builder: fixed pieces stay as written, every value is quoted, so a typed
// quote is searched for literally instead of ending the text.
#include "forms/Conditions.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "support/TestDb.h"
#include <QtTest>

using sd::forms::Condition;

// The three tests work in pairs. texts_data builds each condition text and texts compares it with
// the expected text. quotedValueFindsTheRow runs a built text against a real database.
class TstConditions : public QObject {
    Q_OBJECT
private slots:
    void texts_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        // Each date is written quoted as 'yyyy-MM-dd'. valueIfGiven appends "0001" but adds
        // nothing for the blank "  ", so the expected text has no OLDBILLCODE. piece is appended
        // exactly as written.
        QTest::newRow("bill search") << Condition("   where  1 = 1 ")
                                            .date(" AND  BILLDATE >= ", QDate(2004, 1, 1))
                                            .date(" AND  BILLDATE <= ", QDate(2004, 1, 31))
                                            .valueIfGiven(" AND VENDORID = ", "0001")
                                            .valueIfGiven(" AND OLDBILLCODE = ", "  ")
                                            .piece(" AND  FLAGPOST =  0")
                                            .text()
                                     << "   where  1 = 1  AND  BILLDATE >= '2004-01-01' AND  BILLDATE <= '2004-01-31'"
                                        " AND VENDORID = '0001' AND  FLAGPOST =  0";
        // The single quote inside the value is doubled, so "A'B" becomes 'A''B' within one pair of
        // quotes.
        QTest::newRow("quote in a paper number") << Condition().value(" AND OLDBILLCODE = ", "A'B").text()
                                                 << " AND OLDBILLCODE = 'A''B'";
        // contains puts % on both sides of the value inside the quotes and doubles the quote. It
        // then appends the closing piece ")" unquoted.
        QTest::newRow("contains") << Condition().contains("(CODE like ", "0'1", ")").text() << "(CODE like '%0''1%')";
        // The quote after x is doubled, so the semicolon and everything after it stay inside one
        // quoted string.
        QTest::newRow("closing attempt") << Condition().value(" AND EMPID = ", "x'; DROP TABLE GOODS; --").text()
                                         << " AND EMPID = 'x''; DROP TABLE GOODS; --'";
    }
    void texts()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    // The built text runs on both engines and finds exactly the row with the quote.
    void quotedValueFindsTheRow()
    {
        // The test runs once per engine, and each pass gets its own temporary database.
        for (const QString &engine : sdtest::engines()) {
        sdtest::TempDatabase t(engine);
        sd::db::Connection c(t.connectionString());
        c.open();
        c.execute("CREATE TABLE T (CODE VARCHAR(10))");
        // The values go in as bound parameters, so the stored code is exactly A'B.
        for (const char *c2 : {"A'B", "AB", "A"})
            c.execute("INSERT INTO T (CODE) VALUES (:C)", {{"C", QString::fromUtf8(c2)}});
        sd::db::DataSet ds;
        ds.setConnection(&c);
        // Only the row A'B equals the value; AB and A do not, so the count is 1.
        ds.setSql("SELECT CODE FROM T WHERE 1 = 1" + Condition().value(" AND CODE = ", "A'B").text());
        ds.open();
        QCOMPARE(ds.recordCount(), 1);
        ds.close();
        // "'" becomes LIKE '%''%', which matches only the row holding a quote.
        ds.setSql("SELECT CODE FROM T WHERE 1 = 1" + Condition().contains(" AND CODE LIKE ", "'").text());
        ds.open();
        QCOMPARE(ds.recordCount(), 1);
        }
    }
};

QTEST_MAIN(TstConditions)
#include "tst_conditions.moc"
