// The data layer on both engines: dialect, immediate and cached writes, master-detail,
// calculated fields, text sizes, procedures.
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/Gbk.h"
#include "db/RowReader.h"
#include "db/StoredProc.h"
#include "support/TestDb.h"
#include <QtTest>
#include <QSqlDatabase>
#include <functional>
#include <memory>

using namespace sd::db;

class TstDataSet : public QObject {
    Q_OBJECT
    std::unique_ptr<sdtest::TempDatabase> m_db;
    std::unique_ptr<Connection> m_conn;

    Connection &conn() { return *m_conn; }

private slots:
    void initTestCase_data() { sdtest::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        m_db = std::make_unique<sdtest::TempDatabase>(engine);
        m_conn = std::make_unique<Connection>(m_db->connectionString());
        m_conn->open();
        m_conn->executeBatch(QStringLiteral(
            "CREATE TABLE BILLM (BILLID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(30), MEMO VARCHAR(10), "
            "  FLAGPOST INTEGER DEFAULT 0);\n"
            "CREATE TABLE BILLD (ITEMNO VARCHAR(20) NOT NULL PRIMARY KEY, BILLID VARCHAR(20), "
            "  GOODSNAME VARCHAR(20), QUANTITY NUMERIC(18,4), PRICE NUMERIC(18,4));\n"));
    }

    void cleanup()
    {
        m_conn.reset();
        m_db.reset();
    }

    void dialectFunctions_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("isnull null") << "select ISNULL(NULL, 'x')" << "x";
        QTest::newRow("isnull value") << "select isnull('a', 'x')" << "a";
        QTest::newRow("isnull in literal untouched") << "select 'ISNULL(1,2)'" << "ISNULL(1,2)";
        QTest::newRow("len trailing blanks") << "select len('仓库A  ')" << "3";
        QTest::newRow("str default") << "select str(12.6)" << "        13";
        QTest::newRow("str length decimals") << "select str(3.14159, 6, 2)" << "  3.14";
        QTest::newRow("str overflow") << "select str(123456, 3)" << "***";
        QTest::newRow("round float") << "select round(cast(2.345 as double precision), 2) * 100" << "235";
        QTest::newRow("like ignores ascii case") << "select count(*) from (select 'ab01' as c) t where c like 'AB%'" << "1";
        QTest::newRow("like chinese") << "select count(*) from (select '螺丝钉' as c) t where c like '%丝%'" << "1";
        QTest::newRow("equals keeps case") << "select count(*) from (select 'ab01' as c) t where c = 'AB01'" << "0";
    }

    void dialectFunctions()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QVariant v = conn().scalar(sql);
        QString got = v.toString();
        if (v.typeId() == QMetaType::Double)
            got = QString::number(qRound64(v.toDouble()));
        QCOMPARE(got, expected);
    }

    void transactionRules()
    {
        QVERIFY(!conn().commit());
        QVERIFY(!conn().rollback());
        QVERIFY(conn().beginTrans());
        QVERIFY(!conn().beginTrans()); // already active: refused, nothing new started
        conn().execute("insert into BILLM (BILLID) values ('1')");
        QVERIFY(conn().rollback());
        QCOMPARE(conn().scalar("select count(*) from BILLM").toInt(), 0);
    }

    void duplicateKeyIsRecognised()
    {
        conn().execute("insert into BILLM (BILLID) values ('1')");
        try {
            conn().execute("insert into BILLM (BILLID) values ('1')");
            QFAIL("duplicate accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), ErrorKind::DuplicateKey);
            QVERIFY(!e.message().isEmpty());
        }
        try {
            conn().execute("select nosuchcolumn from BILLM");
            QFAIL("bad column accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), ErrorKind::Syntax);
        }
    }

    void immediatePostAndDeleteByKey()
    {
        DataSet ds(&conn());
        ds.setSql("select BILLID, CODE, MEMO, FLAGPOST from BILLM order by BILLID");
        ds.open();
        QCOMPARE(ds.recordCount(), 0);
        ds.append();
        ds.setValue("BILLID", "00000001");
        ds.setValue("CODE", "QR-2026-12-0001");
        ds.post();
        QCOMPARE(conn().scalar("select CODE from BILLM where BILLID = '00000001'").toString(), QString("QR-2026-12-0001"));
        // Unassigned columns keep the table default.
        QCOMPARE(conn().scalar("select FLAGPOST from BILLM").toInt(), 0);

        ds.edit();
        ds.setValue("MEMO", "改过");
        ds.post();
        QCOMPARE(conn().scalar("select MEMO from BILLM").toString(), QString("改过"));

        // Post in browse state sends nothing and changes nothing.
        ds.post();
        QCOMPARE(ds.state(), DataSetState::Browse);

        // Another workstation deletes the row: an update must fail, not vanish silently.
        conn().execute("delete from BILLM");
        ds.edit();
        ds.setValue("MEMO", "再改");
        try {
            ds.post();
            QFAIL("update of a vanished row reported success");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), ErrorKind::NotFound);
        }
        QCOMPARE(ds.state(), DataSetState::Edit); // the typed value is not lost
        QCOMPARE(ds.text("MEMO"), QString("再改"));
        ds.cancel();
        QVERIFY_THROWS_EXCEPTION(DbError, ds.remove());

        conn().execute("insert into BILLM (BILLID, CODE) values ('2', 'B')");
        ds.refresh();
        QCOMPARE(ds.recordCount(), 1);
        ds.remove();
        QCOMPARE(conn().scalar("select count(*) from BILLM").toInt(), 0);
    }

    void cachedHeaderAndLinesInOneTransaction()
    {
        conn().execute("insert into BILLD (ITEMNO, BILLID, GOODSNAME) values ('L9', 'OTHER', '已有')");
        DataSet head(&conn()), lines(&conn());
        head.setUpdateMode(UpdateMode::Cached);
        lines.setUpdateMode(UpdateMode::Cached);
        head.setSql("select * from BILLM where BILLID = :BILLID");
        head.setParam("BILLID", "B1");
        lines.setSql("select * from BILLD where BILLID = :BILLID order by ITEMNO");
        lines.setMaster(&head, "BILLID");
        head.open();
        QVERIFY(lines.isOpen());

        auto save = [&] {
            conn().beginTrans();
            try {
                head.applyUpdates();
                lines.applyUpdates();
                conn().commit();
            } catch (const DbError &) {
                conn().rollback();
                throw;
            }
        };

        head.append();
        head.setValue("BILLID", "B1");
        head.post();
        lines.append();
        QCOMPARE(lines.text("BILLID"), QString("B1")); // new detail rows take the link value
        lines.setValue("ITEMNO", "L1");
        lines.setValue("GOODSNAME", "螺丝");
        lines.post();
        lines.append();
        lines.setValue("ITEMNO", "L9"); // clashes with the row already stored
        lines.post();
        QCOMPARE(conn().scalar("select count(*) from BILLM").toInt(), 0); // nothing sent yet

        try {
            save();
            QFAIL("duplicate key accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), ErrorKind::DuplicateKey);
        }
        // Rolled back whole: no header, no line; the cache still holds everything for a retry.
        QCOMPARE(conn().scalar("select count(*) from BILLM").toInt(), 0);
        QCOMPARE(conn().scalar("select count(*) from BILLD where BILLID = 'B1'").toInt(), 0);
        QVERIFY(head.hasPendingUpdates());
        QVERIFY(lines.hasPendingUpdates());

        QVERIFY(lines.locate("ITEMNO", "L9"));
        lines.edit();
        lines.setValue("ITEMNO", "L2");
        lines.post();
        save();
        QVERIFY(!head.hasPendingUpdates());
        QVERIFY(!lines.hasPendingUpdates());
        QCOMPARE(conn().scalar("select count(*) from BILLD where BILLID = 'B1'").toInt(), 2);

        // Edits and deletes in the cache, applied in the order they were made.
        lines.first();
        lines.remove();
        lines.edit();
        lines.setValue("GOODSNAME", "螺母");
        lines.post();
        head.edit();
        head.setValue("MEMO", "备注");
        head.post();
        save();
        QCOMPARE(conn().scalar("select count(*) from BILLD where BILLID = 'B1'").toInt(), 1);
        QCOMPARE(conn().scalar("select GOODSNAME from BILLD where BILLID = 'B1'").toString(), QString("螺母"));
        QCOMPARE(conn().scalar("select MEMO from BILLM").toString(), QString("备注"));
    }

    void masterDetailFollowsTheMaster()
    {
        conn().executeBatch("insert into BILLM (BILLID) values ('A');\ninsert into BILLM (BILLID) values ('B');\n"
                            "insert into BILLD (ITEMNO, BILLID) values ('1', 'A');\n"
                            "insert into BILLD (ITEMNO, BILLID) values ('2', 'B');\n"
                            "insert into BILLD (ITEMNO, BILLID) values ('3', 'B');\n");
        DataSet head(&conn()), lines(&conn());
        head.setSql("select BILLID from BILLM order by BILLID");
        lines.setSql("select ITEMNO, BILLID from BILLD where BILLID = :BILLID order by ITEMNO");
        lines.setMaster(&head, "BILLID");
        head.open();
        QCOMPARE(lines.recordCount(), 1);
        head.next();
        QCOMPARE(lines.recordCount(), 2);
        QCOMPARE(lines.text("ITEMNO"), QString("2"));
        // While the master's controls are off the detail waits, then follows once.
        head.disableControls();
        head.first();
        QCOMPARE(lines.recordCount(), 2);
        head.enableControls();
        QCOMPARE(lines.recordCount(), 1);
        head.close();
        QVERIFY(!lines.isOpen());
    }

    void calculatedFieldsAndBookmarks()
    {
        conn().executeBatch("insert into BILLD (ITEMNO, QUANTITY, PRICE) values ('1', 3, 2.5);\n"
                            "insert into BILLD (ITEMNO, QUANTITY, PRICE) values ('2', 4, 10);\n");
        DataSet ds(&conn());
        ds.setSql("select ITEMNO, QUANTITY, PRICE from BILLD order by ITEMNO");
        ds.addCalculatedField("AMOUNT", QMetaType::Double);
        ds.calcFields = [](DataSet &d) {
            d.setValue("AMOUNT", d.value("QUANTITY").toDouble() * d.value("PRICE").toDouble());
        };
        ds.open();
        QCOMPARE(ds.value("AMOUNT").toDouble(), 7.5);
        QCOMPARE(ds.valueAt(1, ds.fieldIndex("AMOUNT")).toDouble(), 40.0);
        const auto mark = ds.bookmark();
        ds.last();
        ds.edit();
        ds.setValue("QUANTITY", 5);
        QCOMPARE(ds.value("AMOUNT").toDouble(), 50.0); // recomputed as the row changes
        ds.post();
        QVERIFY(ds.gotoBookmark(mark));
        QCOMPARE(ds.text("ITEMNO"), QString("1"));
        QVERIFY_THROWS_EXCEPTION(DbError, ds.setValue("QUANTITY", 1)); // browse state
        ds.fieldByName("PRICE").displayFormat = "#,##0.00";
        QCOMPARE(ds.displayText(0, ds.fieldIndex("PRICE")), QString("2.50"));
        ds.fieldByName("AMOUNT").displayFormat = "#,##0.00";
        ds.last();
        ds.edit();
        ds.setValue("QUANTITY", 102.6);
        ds.post();
        QCOMPARE(ds.displayText(1, ds.fieldIndex("AMOUNT")), QString("1,026.00"));
        QVERIFY(ds.locate("ITEMNO", "2"));
        QVERIFY(!ds.locate("ITEMNO", "7"));
        QCOMPARE(ds.text("ITEMNO"), QString("2"));
    }

    void textIsCutToGbkBytes()
    {
        QCOMPARE(gbk::byteLength("仓库A"), 5);
        QCOMPARE(gbk::cut("仓库A", 4), QString("仓库"));
        QCOMPARE(gbk::cut("仓库A", 3), QString("仓")); // never half a character
        QCOMPARE(gbk::cut("AB", 5), QString("AB"));
        // A character outside the basic plane is cut whole, by bytes and by characters.
        const QString face = QString::fromUcs4(U"\U0001F600");
        QCOMPARE(gbk::cut("A" + face + face, 8), "A" + face);
        QCOMPARE(gbk::cutCharacters("A" + face + face, 2), "A" + face);
        QCOMPARE(gbk::cutCharacters("仓库A", 2), QString("仓库"));
        QCOMPARE(gbk::characterLength("A" + face), 2);

        DataSet ds(&conn());
        ds.setSql("select BILLID, MEMO from BILLM");
        ds.open();
        QCOMPARE(ds.fieldByName("MEMO").size, 10);
        ds.append();
        ds.setValue("BILLID", "1");
        ds.setValue("MEMO", "一二三四五六");
        QCOMPARE(ds.text("MEMO"), QString("一二三四五"));
        ds.setValue("MEMO", "ab一二三四五");
        QCOMPARE(ds.text("MEMO"), QString("ab一二三四"));
        ds.post();
        QCOMPARE(conn().scalar("select MEMO from BILLM").toString(), QString("ab一二三四"));
    }

    void storedProcedures()
    {
        ProcedureRegistry::add("TEST_ADD", [](ProcedureCall &call) {
            call.connection().execute("insert into BILLM (BILLID, CODE) values (:ID, 'x')", {{"ID", call.in("@BILLID")}});
            if (call.in("@FAIL").toInt() == 1)
                throw DbError(ErrorKind::Other, "refused");
            call.out("@flagreturn00", 2);
            call.setResultColumns({"BILLID", "N"});
            call.addResultRow({call.in("billid"), 7});
        });
        StoredProc proc(&conn());
        proc.setProcedureName("test_add;1");
        proc.setParam("@BILLID", "P1");
        proc.execProc();
        QCOMPARE(proc.param("@FLAGRETURN00").toInt(), 2);
        QCOMPARE(proc.result()->recordCount(), 1);
        QCOMPARE(proc.result()->value("N").toInt(), 7);

        proc.setParam("@BILLID", "P2");
        proc.setParam("@FAIL", 1);
        QVERIFY_THROWS_EXCEPTION(DbError, proc.execProc());
        QCOMPARE(conn().scalar("select count(*) from BILLM").toInt(), 1); // its own transaction, undone

        // Inside a caller's transaction the procedure's part is undone alone.
        conn().beginTrans();
        conn().execute("insert into BILLM (BILLID) values ('T')");
        QVERIFY_THROWS_EXCEPTION(DbError, proc.execProc());
        conn().commit();
        QCOMPARE(conn().scalar("select count(*) from BILLM").toInt(), 2);

        StoredProc missing(&conn());
        missing.setProcedureName("NO_SUCH_PROC");
        QVERIFY_THROWS_EXCEPTION(DbError, missing.execProc());
    }

    // Two workstations on one row: a write must match the values its dataset read, so a change
    // made meanwhile by the other workstation is refused, not overwritten.
    void optimisticWritesAcrossWorkstations_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QString>("action");       // what the first workstation does to row L1
        QTest::addColumn<QString>("meanwhile");    // what the second one did before
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("nameAfter");    // GOODSNAME stored at the end ("" = row gone)
        const struct { const char *tag; bool cached; const char *action, *meanwhile; bool refused; const char *name; } rows[] = {
            {"same column changed", false, "rename", "update BILLD set GOODSNAME = '销售一部' where ITEMNO = 'L1'", true, "销售一部"},
            {"row deleted", false, "rename", "delete from BILLD where ITEMNO = 'L1'", true, ""},
            {"other column changed", false, "rename", "update BILLD set PRICE = 7.5 where ITEMNO = 'L1'", false, "销售二部"},
            {"number changed", false, "price", "update BILLD set PRICE = 7.5 where ITEMNO = 'L1'", true, "螺丝"},
            {"number untouched", false, "price", "", false, "螺丝"},
            {"delete changed row", false, "delete", "update BILLD set QUANTITY = 3 where ITEMNO = 'L1'", true, "螺丝"},
            {"delete unchanged row", false, "delete", "", false, ""},
            {"cached, same column changed", true, "rename", "update BILLD set GOODSNAME = '销售一部' where ITEMNO = 'L1'", true, "销售一部"},
            {"cached, other column changed", true, "rename", "update BILLD set QUANTITY = 3 where ITEMNO = 'L1'", false, "销售二部"},
            {"cached, delete changed row", true, "delete", "update BILLD set GOODSNAME = '销售一部' where ITEMNO = 'L1'", true, "销售一部"},
            {"cached, delete deleted row", true, "delete", "delete from BILLD where ITEMNO = 'L1'", true, ""},
        };
        for (const auto &r : rows)
            QTest::newRow(r.tag) << r.cached << QString(r.action) << QString::fromUtf8(r.meanwhile) << r.refused
                                 << QString::fromUtf8(r.name);
    }

    void optimisticWritesAcrossWorkstations()
    {
        QFETCH(bool, cached);
        QFETCH(QString, action);
        QFETCH(QString, meanwhile);
        QFETCH(bool, refused);
        QFETCH(QString, nameAfter);
        conn().execute("insert into BILLD (ITEMNO, BILLID, GOODSNAME, QUANTITY, PRICE) values ('L1', 'B1', '螺丝', 2, 12.3456)");
        conn().execute("insert into BILLD (ITEMNO, BILLID, GOODSNAME) values ('L2', 'B1', '螺母')");
        Connection other(m_db->connectionString());
        other.open();

        DataSet ds(&conn());
        ds.setUpdateMode(cached ? UpdateMode::Cached : UpdateMode::Immediate);
        ds.setSql("select * from BILLD order by ITEMNO");
        ds.open();
        if (!meanwhile.isEmpty())
            other.execute(meanwhile);

        QVERIFY(ds.locate("ITEMNO", "L1"));
        auto write = [&] {
            if (action == "delete") {
                ds.remove();
            } else {
                ds.edit();
                if (action == "rename")
                    ds.setValue("GOODSNAME", "销售二部");
                else
                    ds.setValue("PRICE", 9.99);
                ds.post();
            }
            if (cached)
                ds.applyUpdates();
        };
        if (refused) {
            try {
                write();
                QFAIL("a row changed meanwhile was written over");
            } catch (const DbError &e) {
                QCOMPARE(e.kind(), ErrorKind::NotFound);
                QVERIFY(e.message().startsWith(QStringLiteral("记录已被其他用户修改或删除，不能")));
            }
            // Nothing typed is lost: an immediate edit stays in editing, a cached one in the cache.
            if (cached) {
                QVERIFY(ds.hasPendingUpdates());
                QCOMPARE(other.scalar("select count(*) from BILLD").toInt(), nameAfter.isEmpty() ? 1 : 2);
            } else if (action != "delete") {
                QCOMPARE(ds.state(), DataSetState::Edit);
                QCOMPARE(ds.text("ITEMNO"), QString("L1"));
            } else {
                QVERIFY(ds.locate("ITEMNO", "L1"));
            }
        } else {
            write();
        }
        QCOMPARE(other.scalar("select GOODSNAME from BILLD where ITEMNO = 'L1'").toString(), nameAfter);
        // The other row is never touched.
        QCOMPARE(other.scalar("select GOODSNAME from BILLD where ITEMNO = 'L2'").toString(), QString("螺母"));
        if (!refused && meanwhile.contains("PRICE"))
            QCOMPARE(other.scalar("select PRICE from BILLD where ITEMNO = 'L1'").toDouble(), 7.5);
        if (!refused && action == "price")
            QCOMPARE(other.scalar("select PRICE from BILLD where ITEMNO = 'L1'").toDouble(), 9.99);
    }

    // A row inserted here and changed again without a refresh: the table's defaults are read
    // back, so the optimistic check does not mistake them for another workstation's change.
    void insertedRowKeepsTableDefaults()
    {
        DataSet ds(&conn());
        ds.setSql("select BILLID, CODE, FLAGPOST from BILLM");
        ds.open();
        ds.append();
        ds.setValue("BILLID", "B1");
        ds.post();
        QCOMPARE(ds.value("FLAGPOST").toInt(), 0);
        ds.edit();
        ds.setValue("FLAGPOST", 1);
        ds.post();
        ds.remove();
        QCOMPARE(conn().scalar("select count(*) from BILLM").toInt(), 0);
    }

    // Many cached inserts: rows that set the same columns go out together, more rows than one
    // statement holds included; every row gets the table's defaults for the columns it left
    // empty; deletes and updates between inserts keep their place in the order; a duplicate
    // key among the new rows sends nothing and keeps the cache.
    void cachedInsertsGoOutTogether()
    {
        conn().executeBatch(QStringLiteral(
            "CREATE TABLE LINES2 (ITEMNO VARCHAR(20) NOT NULL PRIMARY KEY, GOODSNAME VARCHAR(20), "
            "  QTY DOUBLE PRECISION DEFAULT 1.5, FLAG INTEGER DEFAULT 7, MEMO VARCHAR(10) DEFAULT 'x');\n"
            "INSERT INTO LINES2 (ITEMNO, GOODSNAME) VALUES ('K1', 'old');\n"
            "INSERT INTO LINES2 (ITEMNO, GOODSNAME) VALUES ('K2', 'old');\n"));
        DataSet ds(&conn());
        ds.setUpdateMode(UpdateMode::Cached);
        ds.setSql("select * from LINES2 order by ITEMNO");
        ds.open();
        QCOMPARE(ds.recordCount(), 2);

        // K1 is deleted and then added again: the delete must go first.
        QVERIFY(ds.locate("ITEMNO", "K1"));
        ds.remove();
        const int total = 400;
        for (int i = 0; i < total; ++i) {
            ds.append();
            ds.setValue("ITEMNO", i == 0 ? QStringLiteral("K1") : QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')));
            ds.setValue("GOODSNAME", QStringLiteral("货品%1").arg(i));
            if (i >= 150 && i % 3 == 0)
                ds.setValue("MEMO", QStringLiteral("m%1").arg(i));
            if (i >= 300)
                ds.setValue("QTY", i / 4.0);
            ds.post();
            if (i == 200) { // an update in the middle of the inserts
                QVERIFY(ds.locate("ITEMNO", "K2"));
                ds.edit();
                ds.setValue("GOODSNAME", "changed");
                ds.post();
            }
        }
        ds.applyUpdates();
        QVERIFY(!ds.hasPendingUpdates());
        QCOMPARE(conn().scalar("select count(*) from LINES2").toInt(), total + 1);
        QCOMPARE(conn().scalar("select GOODSNAME from LINES2 where ITEMNO = 'K1'").toString(), QString("货品0"));
        QCOMPARE(conn().scalar("select GOODSNAME from LINES2 where ITEMNO = 'K2'").toString(), QString("changed"));
        // Every row of the dataset is the row stored, defaults included.
        QHash<QString, QStringList> stored;
        for (QSqlQuery q = conn().exec("select ITEMNO, GOODSNAME, QTY, FLAG, MEMO from LINES2"); q.next();)
            stored.insert(q.value(0).toString(), {q.value(1).toString(), QString::number(q.value(2).toDouble()),
                                                  QString::number(q.value(3).toLongLong()), q.value(4).toString()});
        QCOMPARE(ds.recordCount(), total + 1);
        for (int r = 0; r < ds.recordCount(); ++r) {
            const auto v = [&](const char *f) { return ds.valueAt(r, ds.fieldIndex(QLatin1String(f))); };
            const QString key = v("ITEMNO").toString();
            const QStringList have{v("GOODSNAME").toString(), QString::number(v("QTY").toDouble()),
                                   QString::number(v("FLAG").toLongLong()), v("MEMO").toString()};
            QCOMPARE(have, stored.value(key));
        }
        QVERIFY(ds.locate("ITEMNO", "N0003"));
        QCOMPARE(ds.value("FLAG").toInt(), 7);
        QCOMPARE(ds.value("QTY").toDouble(), 1.5);
        QCOMPARE(ds.text("MEMO"), QString("x"));

        // A row changed after the save is found by the values read back.
        ds.edit();
        ds.setValue("FLAG", 8);
        ds.post();
        ds.applyUpdates();
        QCOMPARE(conn().scalar("select FLAG from LINES2 where ITEMNO = 'N0003'").toInt(), 8);

        // Two new rows with one key: nothing is stored, the cache keeps both.
        for (int i = 0; i < 2; ++i) {
            ds.append();
            ds.setValue("ITEMNO", "D1");
            ds.post();
        }
        try {
            ds.applyUpdates();
            QFAIL("duplicate key accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), ErrorKind::DuplicateKey);
        }
        QCOMPARE(conn().scalar("select count(*) from LINES2 where ITEMNO = 'D1'").toInt(), 0);
        QVERIFY(ds.hasPendingUpdates());
        QCOMPARE(ds.recordCount(), total + 3);

        // Key fields that do not tell the new rows apart: each still gets the defaults.
        conn().execute("CREATE TABLE NOKEY (NAME VARCHAR(20), QTY DOUBLE PRECISION DEFAULT 2.5, N INTEGER DEFAULT 4)");
        DataSet loose(&conn());
        loose.setUpdateMode(UpdateMode::Cached);
        loose.setKeyFields({QStringLiteral("NAME")});
        loose.setSql("select * from NOKEY");
        loose.open();
        for (const char *name : {"a", "a", "b"}) {
            loose.append();
            loose.setValue("NAME", QLatin1String(name));
            loose.post();
        }
        loose.applyUpdates();
        QCOMPARE(conn().scalar("select count(*) from NOKEY where QTY = 2.5 and N = 4").toInt(), 3);
        for (int r = 0; r < loose.recordCount(); ++r) {
            QCOMPARE(loose.valueAt(r, loose.fieldIndex("QTY")).toDouble(), 2.5);
            QCOMPARE(loose.valueAt(r, loose.fieldIndex("N")).toInt(), 4);
        }
    }

    // The link to the database breaks (server restarted, connection killed, file's folder gone):
    // the caller hears it in Chinese, the transaction is gone and reported as failed, the next
    // statement reconnects, and nothing whose outcome is unknown is sent twice.
    void reconnectsAfterTheLinkBreaks()
    {
        QFETCH_GLOBAL(QString, engine);
        const bool pg = engine == "postgresql";
        auto breakLink = [&] {
            if (pg) {
                const qlonglong pid = conn().scalar("select pg_backend_pid()").toLongLong();
                Connection admin(m_db->connectionString());
                admin.open();
                admin.scalar("select pg_terminate_backend(:P)", {{"P", pid}});
                for (int i = 0; i < 200 && admin.scalar("select count(*) from pg_stat_activity where pid = :P", {{"P", pid}}).toInt() > 0; ++i)
                    QTest::qWait(10);
            } else {
                QSqlDatabase db = conn().database();
                db.close();
            }
        };
        auto expectLost = [](const std::function<void()> &fn) {
            try {
                fn();
                QFAIL("a broken link went unnoticed");
            } catch (const DbError &e) {
                QCOMPARE(e.kind(), ErrorKind::Connection);
                QVERIFY2(e.message().startsWith(QStringLiteral("与数据库服务器的连接已断开")), qPrintable(e.message()));
            }
        };
        QSignalSpy lost(&conn(), &Connection::connectionLost);

        // A save whose commit finds the link gone: reported as failed, never sent again.
        DataSet ds(&conn());
        ds.setUpdateMode(UpdateMode::Cached);
        ds.setSql("select * from BILLM");
        ds.open();
        ds.append();
        ds.setValue("BILLID", "B1");
        ds.post();
        QVERIFY(conn().beginTrans());
        ds.applyUpdates();
        breakLink();
        expectLost([&] { conn().commit(); });
        QVERIFY(!conn().inTransaction());
        QVERIFY(!conn().rollback());
        QCOMPARE(lost.count(), 1);
        QVERIFY(ds.hasPendingUpdates()); // still in the cache for the user to check and save again
        // The next statement reconnects; the uncommitted row did not reach the database.
        QCOMPARE(conn().scalar("select count(*) from BILLM").toInt(), 0);
        QVERIFY(!conn().isLost());
        ds.applyUpdates();
        QCOMPARE(conn().scalar("select count(*) from BILLM").toInt(), 1);

        // A read outside a transaction goes out again on a new link without troubling the user.
        breakLink();
        ds.refresh();
        QCOMPARE(ds.recordCount(), 1);

        // A write outside a transaction is sent at most once: counted only when reported done.
        breakLink();
        bool written = true;
        try {
            conn().execute("insert into BILLM (BILLID) values ('B2')");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), ErrorKind::Connection);
            written = false;
        }
        QCOMPARE(conn().scalar("select count(*) from BILLM where BILLID = 'B2'").toInt(), written ? 1 : 0);

        if (!pg) {
            // The file's folder is away (a network share gone): reconnecting fails with the same
            // message until it is back.
            const QString file = conn().databaseName();
            breakLink();
            QVERIFY(QFile::rename(file, file + ".away"));
            expectLost([&] { conn().scalar("select count(*) from BILLM"); });
            expectLost([&] { conn().scalar("select count(*) from BILLM"); });
            QVERIFY(QFile::rename(file + ".away", file));
            QCOMPARE(conn().scalar("select count(*) from BILLM where BILLID = 'B1'").toInt(), 1);
        }
    }

    // A statement read straight from the engine with its values written in: each placeholder
    // by its whole name, text in literals and server casts left alone, a value that would end
    // the literal kept inside it, and a placeholder without a value refused.
    void rowReaderWritesValuesIn()
    {
        QCOMPARE(RowReader::withValues("SELECT ':P', X::text, :P, :PX, :P_2 FROM T -- :P\nWHERE A = :P",
                                       {{"P", "a'b"}, {"PX", 2}, {"P_2", QVariant()}}),
                 QString("SELECT ':P', X::text, 'a''b', 2, NULL FROM T -- :P\nWHERE A = 'a''b'"));
        conn().execute("INSERT INTO BILLM (BILLID, CODE, MEMO) VALUES ('B1', 'x''; --', ':P')");
        conn().execute("INSERT INTO BILLM (BILLID, CODE, MEMO) VALUES ('B2', 'y', 'z')");
        RowReader r(conn(), "SELECT BILLID, MEMO FROM BILLM WHERE CODE = :C OR MEMO = :CX ORDER BY BILLID",
                    {{"C", "x'; --"}, {"CX", "none"}});
        QVERIFY(r.next());
        QCOMPARE(r.toString(0), QString("B1"));
        QCOMPARE(r.toString(1), QString(":P"));
        QVERIFY(!r.next());
        QVERIFY_THROWS_EXCEPTION(DbError, RowReader(conn(), "SELECT BILLID FROM BILLM WHERE CODE = :C", {{"D", "x"}}));
    }

    void connectionStringsAndMissingFiles()
    {
        Connection c("Provider=SQLite;Data Source=/nonexistent/folder;Initial Catalog=x;Workstation ID= ");
        QCOMPARE(c.engine(), Engine::SQLite);
        QCOMPARE(c.items().value("workstation id"), QString(" "));
        try {
            c.open();
            QFAIL("opened a missing database");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), ErrorKind::Connection);
        }
        QCOMPARE(Connection::quote("O'Brien"), QString("'O''Brien'"));
        QCOMPARE(Connection::quote(QVariant()), QString("NULL"));
        QCOMPARE(Connection("Provider=PostgreSQL;Data Source=h:1").engine(), Engine::PostgreSQL);
    }
};

QTEST_GUILESS_MAIN(TstDataSet)
#include "tst_dataset.moc"
