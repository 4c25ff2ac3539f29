// Key generators, four-digit codes, path codes and the tree maintenance.
#include "support/AccountSetFixture.h"
#include "masterdata/CategoryTree.h"
#include "forms/Keys.h"
#include "services/DBOperation.h"
#include "services/Global.h"
#include "support/ScriptedDialogs.h"
#include <QtTest>

using namespace sd::masterdata;
using namespace sd::forms;
using sd::db::DataSet;

// Each test runs once per engine row; init builds a fresh fixture and cleanup destroys it, so rows
// inserted by one test or engine never reach another.
class TstKeysTrees : public QObject {
    Q_OBJECT
    std::unique_ptr<sdtest::AccountFixture> m_acc;
    sd::db::Connection *db() { return m_acc->db(); }

    // Writes tree rows with plain SQL so tests can lay out orphaned parents, self-parents and
    // loops directly.
    void addNode(const QString &table, const QString &code, const QString &prev, const QString &name = "n")
    {
        db()->execute("insert into " + table + " (LCODE, NAME, Prevno) values (:C, :N, :P)",
                      {{"C", code}, {"N", name}, {"P", prev}});
    }
    QString col(const QString &table, const QString &code, const QString &column)
    {
        return db()->scalar("select " + column + " from " + table + " where LCODE = :C", {{"C", code}}).toString();
    }
    // Sorted closure rows for one node; the node itself is among them, as the maintenance checks
    // expect.
    QStringList ancestors(const QString &closure, const QString &code)
    {
        QStringList out;
        QSqlQuery q = db()->exec("select indirect_no from " + closure + " where self_no = :C order by indirect_no",
                                 {{"C", code}});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private slots:
    void initTestCase_data() { sdtest::addEngineRows(); }
    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        m_acc = std::make_unique<sdtest::AccountFixture>(engine);
    }
    void cleanup() { m_acc.reset(); }

    void nextFourDigitCode_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty") << QStringList{} << "0001";
        QTest::newRow("0009") << QStringList{"0001", "0009"} << "0010";
        // Only four-digit numeric codes are considered: 12345 is skipped, so 0003 leads to 0004.
        // Past 9999 the result is 10000. A stored 10000 is not counted, so 10000 is offered again.
        // A non-numeric four-character code gives an empty result.
        QTest::newRow("longer codes ignored") << QStringList{"0003", "12345"} << "0004";
        QTest::newRow("after 9999") << QStringList{"9999"} << "10000";
        QTest::newRow("10000 again") << QStringList{"9999", "10000"} << "10000";
        QTest::newRow("non-numeric") << QStringList{"0005", "ABCD"} << "";
    }
    void nextFourDigitCode()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, next);
        // Every seeded code sits at the top level, under parent "0000".
        for (const QString &c : codes)
            addNode("GOODSTYPE", c, "0000");
        QCOMPARE(NextFourDigitCode(db(), "GoodsType", "LCODE", " "), next);
        // The operators' codes follow the same rule: the new account set holds 0001.
        QCOMPARE(NextFourDigitCode(db(), "USERS", "USERID", " "), QString("0002"));
    }

    void keysFromProceduresAndFallbacks()
    {
        const QString a = NextShortKey(db(), "UNIT");
        const QString b = NextShortKey(db(), "UNIT");
        QCOMPARE(a.size(), 2);
        QVERIFY(a != b);
        const QString k = NextKey(db(), "GOODS");
        QVERIFY(!k.isEmpty());
        QVERIFY(k != NextKey(db(), "GOODS"));
        // A never-opened connection and a null pointer both fall back to the first key of each
        // length.
        sd::db::Connection closed;
        QCOMPARE(NextShortKey(&closed, "UNIT"), QString("01"));
        QCOMPARE(NextKey(&closed, "GOODS"), QString("00000001"));
        QCOMPARE(NextShortKey(nullptr, "UNIT"), QString("01"));
    }

    void pathCodes()
    {
        // A path code joins codes from the top down: 0007 → 0003 → 0001 gives 000100030007. The
        // missing parent 0005 still adds its code, then the walk stops. An unknown node gives only
        // its own code. In a loop the walk ends on the first repeat: 0010 → 0011 → 0010.
        addNode("GOODSTYPE", "0001", "0000");
        addNode("GOODSTYPE", "0003", "0001");
        addNode("GOODSTYPE", "0007", "0003");
        addNode("GOODSTYPE", "0008", "0005"); // parent deleted
        addNode("GOODSTYPE", "0010", "0011"); // a loop of two
        addNode("GOODSTYPE", "0011", "0010");
        QCOMPARE(GoodsTypePathCode(db(), "0003"), QString("00010003"));
        QCOMPARE(GoodsTypePathCode(db(), "0007"), QString("000100030007"));
        QCOMPARE(GoodsTypePathCode(db(), "0008"), QString("00050008"));
        QCOMPARE(GoodsTypePathCode(db(), "0009"), QString("0009"));
        QCOMPARE(GoodsTypePathCode(db(), "0010"), QString("001000110010")); // ends at the repeat
        QCOMPARE(AreaPathCode(db(), "0003"), QString("0003"));

        // True when the second code lies under the first or equals it. "0000" lies under nothing.
        // Members of a loop lie under each other.
        QVERIFY(IsOwnDescendant(db(), goodsTypeTree(), "0001", "0007"));
        QVERIFY(IsOwnDescendant(db(), goodsTypeTree(), "0003", "0003"));
        QVERIFY(!IsOwnDescendant(db(), goodsTypeTree(), "0007", "0001"));
        QVERIFY(!IsOwnDescendant(db(), goodsTypeTree(), "0007", "0000"));
        QVERIFY(IsOwnDescendant(db(), goodsTypeTree(), "0010", "0011"));
    }

    void treeMaintenance_data()
    {
        QTest::addColumn<bool>("area");
        QTest::newRow("goods categories") << false;
        QTest::newRow("areas") << true;
    }
    void treeMaintenance()
    {
        QFETCH(bool, area);
        const QString table = area ? "AREA" : "GOODSTYPE";
        const QString closure = area ? "AREATREE" : "GOODSTYPETREE";
        addNode(table, "0001", "0000");
        // A self-parent is reset to the top: Prevno becomes 0000, and its closure holds only
        // itself.
        addNode(table, "0002", "0002"); // its own parent
        addNode(table, "0003", "0001");
        addNode(table, "0007", "0003");
        addNode(table, "0008", "0005"); // parent deleted
        DataSet rows(db());
        rows.setSql("select * from " + table + " order by LCODE");
        rows.open();
        sd::services::TDBOperation op;
        sdtest::ScriptedMessageBoxes boxes;
        // The rebuild reports success in an information box; the scripted boxes answer it so the
        // test does not block.
        boxes.expect("树型结构维护成功");
        QVERIFY(area ? RebuildAreaTree(db(), &rows, &op) : RebuildGoodsTypeTree(db(), &rows, &op));
        QCOMPARE(boxes.shown.last().icon, QMessageBox::Information);

        QCOMPARE(col(table, "0007", "GOODSNOJS"), QString("000100030007"));
        QCOMPARE(col(table, "0003", "GOODSNOJS"), QString("00010003"));
        QCOMPARE(col(table, "0001", "GOODSNOJS"), QString("0001"));
        QCOMPARE(col(table, "0002", "Prevno"), QString("0000"));
        QCOMPARE(col(table, "0002", "GOODSNOJS"), QString("0002"));
        // The orphan keeps its missing parent's code as a prefix, as the path-code rules give.
        QCOMPARE(col(table, "0008", "GOODSNOJS"), QString("00050008"));
        QCOMPARE(ancestors(closure, "0007"), (QStringList{"0001", "0003", "0007"}));
        QCOMPARE(ancestors(closure, "0002"), (QStringList{"0002"}));
        // The rebuild must leave the data set it was handed browsing, not in an edit state.
        QVERIFY(rows.state() == sd::db::DataSetState::Browse);
    }
};

QTEST_MAIN(TstKeysTrees)
#include "tst_keys_trees.moc"
