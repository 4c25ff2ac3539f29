// The account server against hostile input, on both engines: literals on a PostgreSQL database
// that keeps standard_conforming_strings off, conditions that try to run further statements,
// ids holding any character, numbers that are not numbers or too large, dates that are not
// dates, texts cut inside a character, the last period, and the rights catalogue.
#include "AccountFixture.h"
#include "schema/procedures/Common.h"
#include "schema/procedures/Procedures.h"
#include <QSqlQuery>
#include <QTest>
#include <cmath>
#include <limits>

using namespace sdtest;
using sd::db::Connection;
using sd::db::DbError;

namespace {

const QString S1 = QStringLiteral("01"), H1 = QStringLiteral("H1"), G1 = QStringLiteral("G1");

void masterData(Account &a)
{
    a.addStore(S1);
    a.addShelf(H1);
    a.addGoods(G1, QStringLiteral("螺丝钉"));
}

// A connection to the account set as a workstation of an older installation opens it: on
// PostgreSQL the database's default is standard_conforming_strings off.
std::unique_ptr<Connection> oldStyleConnection(Account &a)
{
    if (a.db().isPostgres())
        a.db().execute(QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(a.code()));
    auto c = std::make_unique<Connection>(a.connectionString());
    c->open();
    return c;
}

bool tableExists(Connection &c, const QString &table)
{
    return c.tableExists(table);
}

} // namespace

class TestHardening : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { sdtest::addEngineRows(); }
    void initTestCase() { sd::schema::registerProcedures(); }

    void literalsAndBatchesWhateverTheServerSetting();
    void billSummaryConditionIsOneStatement();
    void idsHoldingTheKeySeparator();
    void goodsIdsHoldingListQuotes();
    void numbersBeyondTheRange_data();
    void numbersBeyondTheRange();
    void exactNearTheLimit();
    void textsThatAreNotNumbersOrDates();
    void cutsAtWholeCharacters();
    void monthEndOfTheLastPeriod();
    void everyMenuItemCanBeDenied();
};

void TestHardening::literalsAndBatchesWhateverTheServerSetting()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    masterData(a);
    auto c = oldStyleConnection(a);
    if (c->isPostgres())
        QCOMPARE(c->scalar(QStringLiteral("SHOW standard_conforming_strings")).toString(), QStringLiteral("on"));

    // Quoted literals read back as they were, backslashes included.
    const QStringList values{QStringLiteral("AB\\'C"), QStringLiteral("\\"), QStringLiteral("a\\\\'';b"),
                             QStringLiteral("\\'); DROP TABLE SEX; --"), QStringLiteral("仓库\\'\"\n\t")};
    for (const QString &v : values)
        QCOMPARE(c->scalar(QStringLiteral("SELECT ") + Connection::quote(v)).toString(), v);

    // A batched write stores each value exactly and runs nothing else.
    c->execute(QStringLiteral("CREATE TABLE T_VALUES (A VARCHAR(60))"));
    {
        sd::schema::proc::BatchStatement batch(*c, QStringLiteral("INSERT INTO T_VALUES (A) VALUES "), QStringLiteral("(?)"),
                                               QString(), 2);
        for (const QString &v : values)
            batch.addRow({v});
        batch.flush();
    }
    QVERIFY(tableExists(*c, QStringLiteral("SEX")));
    QStringList stored;
    QSqlQuery q = c->exec(QStringLiteral("SELECT A FROM T_VALUES"));
    while (q.next())
        stored << q.value(0).toString();
    QCOMPARE(stored, values);

    // A text with a second statement is refused by the engine, not run.
    QVERIFY_THROWS_EXCEPTION(DbError, c->executeSingle(QStringLiteral("DELETE FROM T_VALUES; DROP TABLE SEX")));
    QVERIFY(tableExists(*c, QStringLiteral("SEX")));
    // Numbers without a literal are refused before any text is made.
    QVERIFY_THROWS_EXCEPTION(DbError, Connection::quote(std::numeric_limits<double>::infinity()));
    QVERIFY_THROWS_EXCEPTION(DbError, Connection::quote(std::nan("")));

    // A bill whose batch code holds a backslash and a quote tallies and untallies.
    const QString bill = a.makeBill(QStringLiteral("QR"), {line(G1, S1, H1, 5, 2)});
    c->execute(QStringLiteral("UPDATE STOREQTRKD SET BATCHCODE = :C WHERE BILLID = :B"),
               {{QStringLiteral("C"), QStringLiteral("AB\\'C")}, {QStringLiteral("B"), bill}});
    const auto args = QVariantMap{{QStringLiteral("@BILLID"), bill}, {QStringLiteral("@TABLENAME"), QStringLiteral("STOREQTRKM")}};
    QCOMPARE(Account::callOn(*c, QStringLiteral("STORE_Tally"), args).flag(), 2);
    QCOMPARE(c->scalar(QStringLiteral("SELECT BATCHCODE FROM DETAILBILLFLOW WHERE BILLID = :B"), {{QStringLiteral("B"), bill}}).toString(),
             QStringLiteral("AB\\'C"));
    checkBalancesEqualJournal(a, true, QStringLiteral("after the tally"));
    QCOMPARE(Account::callOn(*c, QStringLiteral("STORE_Tally_DEL"), args).flag(), 2);
    checkBalancesEqualJournal(a, true, QStringLiteral("after the untally"));
    QCOMPARE(a.qty(S1, H1, G1), 0.0);
}

void TestHardening::billSummaryConditionIsOneStatement()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    masterData(a);
    a.addCategory(QStringLiteral("0001"), QStringLiteral("五金"));
    a.db().execute(QStringLiteral("UPDATE GOODS SET LCODE = '0001'"));
    const QString bill = a.makeBill(QStringLiteral("QR"), {line(G1, S1, H1, 5, 2)});
    a.db().execute(QStringLiteral("UPDATE STOREQTRKM SET MEMO = 'a;b' WHERE BILLID = :B"), {{QStringLiteral("B"), bill}});
    auto c = oldStyleConnection(a);
    auto tree = [&](const QString &condition) {
        return Account::callOn(*c, QStringLiteral("RUKUBILLTREE"), {{QStringLiteral("@INSQLSTRING"), condition}});
    };
    // A semicolon inside a literal is part of a value.
    const ProcResult ok = tree(QStringLiteral("and MEMO = 'a;b'"));
    QCOMPARE(ok.rows.size(), 1);
    QCOMPARE(ok.rows.first().at(1).toDouble(), 5.0);

    // Conditions that close the statement and start another are refused; nothing else runs.
    QStringList hostile{
        QStringLiteral("and 1 = 1; DROP TABLE SEX"),
        QStringLiteral("and 1 = 1) V GROUP BY 1; DROP TABLE SEX; --"),
        QStringLiteral("and MEMO = 'x' ; DELETE FROM SEX"),
    };
    // Literal forms of PostgreSQL that a plain reading of quotes does not follow.
    if (c->isPostgres())
        hostile << QStringLiteral("and MEMO = E'\\'' ; DROP TABLE SEX; --'") << QStringLiteral("and MEMO = $$'$$ ; DROP TABLE SEX; --'");
    for (const QString &condition : hostile) {
        QVERIFY_THROWS_EXCEPTION(DbError, tree(condition));
        QVERIFY2(tableExists(*c, QStringLiteral("SEX")), qPrintable(condition));
        QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM SEX")).toInt(), 2);
    }
    try {
        tree(QStringLiteral("and 1 = 1; DROP TABLE SEX"));
    } catch (const DbError &e) {
        QCOMPARE(e.message(), QStringLiteral("查询条件不正确：条件中不能有分号，只能是一个条件"));
    }
}

// Ids may hold the character U+001F (or any other): each key keeps its own balance.
void TestHardening::idsHoldingTheKeySeparator()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    masterData(a);
    const QString store = QStringLiteral("S") + QChar(0x1f) + QStringLiteral("X");
    const QString shelf = QStringLiteral("H") + QChar(0x1f);
    const QString in = a.makeBill(QStringLiteral("QR"), {line(G1, store, shelf, 5, 2), line(G1, S1, H1, 3, 4)});
    QCOMPARE(a.tally(QStringLiteral("QR"), in).flag(), 2);
    QCOMPARE(a.qty(store, shelf, G1), 5.0);
    QCOMPARE(a.qty(S1, H1, G1), 3.0);
    checkBalancesEqualJournal(a, true, QStringLiteral("after the receipt"));
    const QString out = a.makeBill(QStringLiteral("QC"), {line(G1, store, shelf, 2)});
    QCOMPARE(a.tally(QStringLiteral("QC"), out).flag(), 2);
    QCOMPARE(a.qty(store, shelf, G1), 3.0);
    QCOMPARE(a.untally(QStringLiteral("QC"), out).flag(), 2);
    QCOMPARE(a.untally(QStringLiteral("QR"), in).flag(), 2);
    checkBalancesEqualJournal(a, true, QStringLiteral("after the untallies"));
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM STOCKBALANCE WHERE QUANTITY <> 0 OR AMT <> 0")).toInt(), 0);
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM COSTBALANCE WHERE QUANTITY <> 0 OR AMT <> 0")).toInt(), 0);
}

// The tally reads the stock of all its goods in one statement, the ids written into it as one
// list: ids holding the list's own quotes, separators and escapes must each find their own rows.
void TestHardening::goodsIdsHoldingListQuotes()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    masterData(a);
    const QStringList ids{QStringLiteral("G\"1"), QStringLiteral("G\\2"), QStringLiteral("G'3"), QStringLiteral("{G,4}"),
                          QStringLiteral("G\\\"5'"), QStringLiteral("件") + QChar(0x1f) + QStringLiteral("6")};
    QList<BillLine> in, out;
    for (int i = 0; i < ids.size(); ++i) {
        a.addGoods(ids.at(i), QStringLiteral("货%1").arg(i));
        in << line(ids.at(i), S1, H1, 4, 10 + i);
        out << line(ids.at(i), S1, H1, 1);
    }
    const QString receipt = a.makeBill(QStringLiteral("QR"), in);
    QCOMPARE(a.tally(QStringLiteral("QR"), receipt).flag(), 2);
    // Each issue is costed from its own goods' rows, found by the list.
    const QString issue = a.makeBill(QStringLiteral("QC"), out);
    QCOMPARE(a.tally(QStringLiteral("QC"), issue).flag(), 2);
    for (int i = 0; i < ids.size(); ++i) {
        QCOMPARE(a.qty(S1, H1, ids.at(i)), 3.0);
        QCOMPARE(a.amount(S1, H1, ids.at(i)), 3.0 * (10 + i));
        QCOMPARE(a.db().scalar(QStringLiteral("SELECT APRICE FROM STOREQTCKD WHERE BILLID = :B AND GOODSID = :G"),
                               {{QStringLiteral("B"), issue}, {QStringLiteral("G"), ids.at(i)}}).toDouble(), 10.0 + i);
    }
    checkBalancesEqualJournal(a, true, QStringLiteral("after the issue"));
    QCOMPARE(a.untally(QStringLiteral("QC"), issue).flag(), 2);
    QCOMPARE(a.untally(QStringLiteral("QR"), receipt).flag(), 2);
    checkBalancesEqualJournal(a, true, QStringLiteral("after the untallies"));
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM STOCKBALANCE WHERE QUANTITY <> 0 OR AMT <> 0")).toInt(), 0);
}

void TestHardening::numbersBeyondTheRange_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("reason");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("quantity 1e13") << "QR" << 1e13 << 1.0 << "货品螺丝钉的数量超出范围，不能记帐";
    QTest::newRow("price 1e13") << "QR" << 1.0 << 1e13 << "货品螺丝钉的单价超出范围，不能记帐";
    QTest::newRow("amount 1e12") << "QR" << 1e6 << 1e6 << "货品螺丝钉的金额超出范围，不能记帐";
    QTest::newRow("quantity infinite") << "QR" << inf << 1.0 << "货品螺丝钉的数量超出范围，不能记帐";
    QTest::newRow("price minus infinite") << "QR" << 1.0 << -inf << "货品螺丝钉的单价超出范围，不能记帐";
    QTest::newRow("issue infinite") << "QC" << inf << 0.0 << "货品螺丝钉的数量超出范围，不能记帐";
    QTest::newRow("book quantity 1e13") << "PD" << 1.0 << 1e13 << "货品螺丝钉的帐面数量超出范围，不能记帐";
    QTest::newRow("quantity NaN") << "QR" << std::nan("") << 1.0 << "货品螺丝钉的数量不是数字，不能记帐";
}

void TestHardening::numbersBeyondTheRange()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, type);
    QFETCH(double, qty);
    QFETCH(double, price);
    QFETCH(QString, reason);
    Account a(engine);
    masterData(a);
    const QString bill = a.makeBill(type, {line(G1, S1, H1, 1, 1)});
    a.db().execute(QStringLiteral("UPDATE %1 SET QUANTITY = :Q, PRICE = :P WHERE BILLID = :B").arg(Account::linesOf(type)),
                   {{QStringLiteral("Q"), qty}, {QStringLiteral("P"), price}, {QStringLiteral("B"), bill}});
    if (std::isnan(qty) && a.db().scalar(QStringLiteral("SELECT QUANTITY FROM %1").arg(Account::linesOf(type))).isNull())
        QSKIP("this engine keeps no NaN");
    const QString before = a.fingerprint();
    const ProcResult r = a.tally(type, bill);
    QCOMPARE(r.flag(), 0);
    QCOMPARE(r.reason(), reason);
    QCOMPARE(a.fingerprint(), before);
}

// Values just within the range keep their four decimals, and so do the balances they make.
void TestHardening::exactNearTheLimit()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    masterData(a);
    const QString in = a.makeBill(QStringLiteral("QR"), {line(G1, S1, H1, 0.1234, 1), line(G1, S1, H1, 99999999999.0, 1)});
    QCOMPARE(a.tally(QStringLiteral("QR"), in).flag(), 2);
    QCOMPARE(QString::number(a.qty(S1, H1, G1), 'f', 4), QStringLiteral("99999999999.1234"));
    const QString out = a.makeBill(QStringLiteral("QC"), {line(G1, S1, H1, 99999999999.0)});
    QCOMPARE(a.tally(QStringLiteral("QC"), out).flag(), 2);
    QVERIFY(a.qty(S1, H1, G1) == 0.1234);
    QVERIFY(a.amount(S1, H1, G1) == 0.1234);
    checkBalancesEqualJournal(a, true, QStringLiteral("after the issue"));
    // A receipt whose line is within the range but whose balance would not be is refused.
    const QString more = a.makeBill(QStringLiteral("QR"), {line(G1, S1, H1, 6e10, 1), line(G1, S1, H1, 6e10, 1)});
    const QString before = a.fingerprint();
    const ProcResult r = a.tally(QStringLiteral("QR"), more);
    QCOMPARE(r.flag(), 0);
    QCOMPARE(r.reason(), QStringLiteral("货品螺丝钉的库存数量或金额超出范围，不能记帐"));
    QCOMPARE(a.fingerprint(), before);
}

void TestHardening::textsThatAreNotNumbersOrDates()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    masterData(a);
    // SQLite keeps a text it cannot convert in a number column.
    if (!a.db().isPostgres()) {
        const struct { const char *column, *value, *reason; } cases[] = {
            {"PRICE", "x", "货品螺丝钉的单价不是数字，不能记帐"},
            {"QUANTITY", "abc", "货品螺丝钉的数量不是数字，不能记帐"},
            {"QUANTITY", "", "货品螺丝钉的数量不是数字，不能记帐"},
        };
        for (const auto &c : cases) {
            const QString bill = a.makeBill(QStringLiteral("QR"), {line(G1, S1, H1, 5, 2)});
            a.db().execute(QStringLiteral("UPDATE STOREQTRKD SET %1 = :V WHERE BILLID = :B").arg(QLatin1String(c.column)),
                           {{QStringLiteral("V"), QString::fromLatin1(c.value)}, {QStringLiteral("B"), bill}});
            const ProcResult r = a.tally(QStringLiteral("QR"), bill);
            QCOMPARE(r.flag(), 0);
            QCOMPARE(r.reason(), QString::fromUtf8(c.reason));
        }
        QCOMPARE(a.db().scalar(QStringLiteral("SELECT count(*) FROM DETAILBILLFLOW")).toInt(), 0);
    }
    // Bill numbers need a date; a time of day may follow it.
    auto billNo = [&](const QString &date) {
        return a.call(QStringLiteral("GET_BILL_NO"), {{QStringLiteral("@Table"), QStringLiteral("STOREQTRKM")},
                                                     {QStringLiteral("@sysdate"), date},
                                                     {QStringLiteral("@INOUTFlag"), QStringLiteral("QR")}})
            .value(QStringLiteral("@bill_no_selfd")).toString();
    };
    for (const char *bad : {"2024-01-15 xyz", "2024-01-15x", "2024-02-30", "15.01.2024", "2024-01-15 25:00:00x", ""})
        QVERIFY_THROWS_EXCEPTION(DbError, billNo(QString::fromLatin1(bad)));
    QVERIFY(billNo(QStringLiteral("2024-01-15")).startsWith(QStringLiteral("QR-2024-01-")));
    QVERIFY(billNo(QStringLiteral("2024-01-15 10:30:00")).startsWith(QStringLiteral("QR-2024-01-")));
}

void TestHardening::cutsAtWholeCharacters()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    masterData(a);
    const QString face = QString::fromUcs4(U"\U0001F600");
    // A counter name is cut to the 60 GBK bytes of its column, never inside a character.
    const QString table = QStringLiteral("AAA") + face.repeated(40);
    a.call(QStringLiteral("GETKEYVALUE00"), {{QStringLiteral("@TABLENAME"), table}});
    const QString stored = a.db().scalar(QStringLiteral("SELECT TABLENAME FROM KEYVALUETABLE WHERE TABLENAME LIKE 'AAA%'")).toString();
    QCOMPARE(stored, QStringLiteral("AAA") + face.repeated(14));
    // A second call finds the same counter.
    QCOMPARE(a.call(QStringLiteral("GETKEYVALUE00"), {{QStringLiteral("@TABLENAME"), table}}).value(QStringLiteral("@R_KEYVALUE")).toString(),
             QStringLiteral("02"));

    // A refusal reason naming goods with such characters ends in whole characters.
    a.db().execute(QStringLiteral("UPDATE GOODS SET NAME = :N"), {{QStringLiteral("N"), face.repeated(60)}});
    const QString bill = a.makeBill(QStringLiteral("QR"), {line(G1, QString(), H1, 5, 2)});
    const QString reason = a.tally(QStringLiteral("QR"), bill).reason();
    QCOMPARE(QString::fromUtf8(reason.toUtf8()), reason);
    QVERIFY(reason.endsWith(QStringLiteral("没有指定仓库，不能记帐")));
    QCOMPARE(reason.toUcs4().size(), 60);
}

void TestHardening::monthEndOfTheLastPeriod()
{
    QFETCH_GLOBAL(QString, engine);
    Account::Options o;
    o.period = QStringLiteral("999912");
    Account a(engine, o);
    masterData(a);
    const ProcResult r = a.call(QStringLiteral("SM_DataToNext;1"), {{QStringLiteral("@Current_YYYYMM"), QStringLiteral("999912")},
                                                                    {QStringLiteral("@IsSuccess"), 0}});
    QCOMPARE(r.value(QStringLiteral("@IsSuccess")).toInt(), 0);
    QCOMPARE(r.value(QStringLiteral("@RETURNSTRING")).toString(), QStringLiteral("会计期间999912是最后一个会计期间，不能结帐"));
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT optionvalue FROM ACCOPTIONS WHERE optionname = 'YYYYMM'")).toString(),
             QStringLiteral("999912"));
    // The period before it still closes.
    a.db().execute(QStringLiteral("UPDATE ACCOPTIONS SET optionvalue = '999911' WHERE optionname = 'YYYYMM'"));
    QCOMPARE(a.call(QStringLiteral("SM_DataToNext;1"), {{QStringLiteral("@Current_YYYYMM"), QStringLiteral("999911")}})
                 .value(QStringLiteral("@IsSuccess")).toInt(), 1);
    QCOMPARE(a.db().scalar(QStringLiteral("SELECT optionvalue FROM ACCOPTIONS WHERE optionname = 'YYYYMM'")).toString(),
             QStringLiteral("999912"));
}

// Every main-menu item that rights can hide has its function row, and the administrator his
// Security row for it.
void TestHardening::everyMenuItemCanBeDenied()
{
    QFETCH_GLOBAL(QString, engine);
    Account a(engine);
    const QStringList items = QStringLiteral(
        "N53 N55 N61 N41 N21 N28 N36 N62 N5 N68 N77 N63 N69 N79 N66 N72 N80 N67 N71 N82 N83 N84 N85 N4 N86 N65 N3 "
        "N30 N31 N32 N13 N24 N23 N10 N54 N58 N11 N16 N35 N39 N34 N7 N97 N8 N22 N94 N93 N19 N37 N70 N92 N12 N2 N88 N89")
                                  .split(QLatin1Char(' '));
    QCOMPARE(items.size(), 55);
    QStringList missing;
    for (const QString &item : items) {
        const int rows = a.db().scalar(QStringLiteral(
            "SELECT count(*) FROM FunctionM F JOIN Security S ON S.Function_Id = F.Function_Id AND S.UserId = '0001' "
            "WHERE F.Control_Owner = 'FrmMain' AND F.Control_Name = :C AND F.Program_Name = 'QLT6400' AND F.Control_Type = 'H'"),
            {{QStringLiteral("C"), item}}).toInt();
        if (rows != 1)
            missing << item;
    }
    QCOMPARE(missing, QStringList());
    // New functions continue after the rows of the script.
    QCOMPARE(a.call(QStringLiteral("GETKEYVALUE"), {{QStringLiteral("@TABLENAME"), QStringLiteral("FunctionM")}})
                 .value(QStringLiteral("@R_KEYVALUE")).toString(),
             QStringLiteral("%1").arg(a.db().scalar(QStringLiteral("SELECT MAX(Function_Id) FROM FunctionM")).toInt() + 1, 8, 10,
                                      QLatin1Char('0')));
}

QTEST_GUILESS_MAIN(TestHardening)
#include "tst_hardening.moc"
