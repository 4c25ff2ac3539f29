// The stock windows: the parameters each one passes, and on a small account set that the
// current stock, the summary, the detail and the category windows tell the same figures.
#include "stock/StockWindows.h"
#include "forms/Session.h"
#include "forms/WindowRegistry.h"
#include "schema/AccountFixture.h"
#include "schema/procedures/Procedures.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

using namespace sd::stock;
using P = QList<QPair<QString, QVariant>>;

namespace {

// Returns the registered settings for a form name; every name used below must be registered.
const StockWindowSettings &settings(const char *name)
{
    return *stockWindowSettingsFor(QLatin1String(name));
}

// Returns the value of the first pair with that name, or an invalid QVariant when none has it, so
// a missing parameter fails any compare against a real value.
QVariant param(const P &params, const char *name)
{
    for (const auto &[n, v] : params)
        if (n == QLatin1String(name))
            return v;
    return QVariant();
}

} // namespace

class TstStockWindows : public QObject {
    Q_OBJECT
private slots:
    // Registers the procedures once, before any account set calls them.
    void initTestCase() { sd::schema::registerProcedures(); }

    // Each row pairs a store selector entry with the store text passed on; an empty entry passes
    // an empty text.
    void storeParameter_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("store");
        QTest::newRow("all stores") << "0000  全部仓库" << "0000";
        QTest::newRow("one store") << "01    成品库" << "01";
        QTest::newRow("detail without per-store costing") << "全部仓库" << "全部";
        QTest::newRow("empty") << "" << "";
    }
    void storeParameter()
    {
        QFETCH(QString, entry);
        QFETCH(QString, store);
        QCOMPARE(sd::stock::storeParameter(entry), store);
    }

    // Each window passes its procedure's parameters in its order; selections not used, or
    // ticked with a blank text, pass "GGGG".
    void parameters()
    {
        // One selection serves every window: the category is ticked, the code is ticked but blank,
        // and the name is unticked, so code and name both pass GGGG.
        StockSelection sel;
        sel.storeEntry = "01    成品库";
        sel.categoryTicked = true;
        sel.category = "0001";
        sel.codeTicked = true;
        sel.code = "  ";
        sel.nameTicked = false;
        sel.name = "螺丝";
        // The costing entry passes its leading number as an int, 2 here.
        sel.costingEntry = "2   个别计价法";
        sel.from = QDate(2024, 1, 1);
        sel.to = QDate(2024, 1, 31);
        sel.sameAmountTransfers = false;
        sel.period = "202401";

        const P ledger = stockParameters(settings("FormSTORELEDGER"), sel);
        QCOMPARE(ledger, P({{"@STOREID", "01"}, {"@YYYYMM", "202401"}, {"@LCODE", "0001"}, {"@GOODSCODE", "GGGG"},
                            {"@GOODSNAME", "GGGG"}, {"@INF_COSTINGTYPEID", 2}}));
        // The shelf ledger passes five parameters.
        QCOMPARE(stockParameters(settings("FormSTORELEDGERHUOJIA"), sel).size(), 5);
        QCOMPARE(stockParameters(settings("FormSTORELEDGERLCODE"), sel), P({{"@STOREID", "01"}, {"@YYYYMM", "202401"}}));
        const P summary = stockParameters(settings("FormSTOREHZB"), sel);
        // The summary adds the dates as ISO text, and DBFLAG is 0 while same-amount transfers are
        // off.
        QCOMPARE(summary, P({{"@STOREID", "01"}, {"@Begin_Date", "2024-01-01"}, {"@End_date", "2024-01-31"},
                             {"@YYYYMM", "202401"}, {"@DBFLAG", 0}, {"@LCODE", "0001"}, {"@GOODSCODE", "GGGG"},
                             {"@GOODSNAME", "GGGG"}, {"@INF_COSTINGTYPEID", 2}}));
        sel.sameAmountTransfers = true;
        // Ticking same-amount transfers turns DBFLAG to 1.
        QCOMPARE(param(stockParameters(settings("FormSTOREHZBLCODE"), sel), "@DBFLAG"), QVariant(1));
        sel.codeTicked = true;
        // A quote inside the code is passed on exactly as typed.
        sel.code = "A'01";
        sel.storeEntry = "全部仓库";
        const P detail = stockParameters(settings("FormSTOREMXB"), sel);
        QCOMPARE(param(detail, "@STOREID"), QVariant("全部"));
        QCOMPARE(param(detail, "@GOODSCODE"), QVariant("A'01"));
        // The detail passes seven parameters.
        QCOMPARE(detail.size(), 7);
    }

    // On one account set, every window agrees with the others: current stock = summary closing
    // = the detail's last balance; the by-category total = the by-goods total; the price list
    // read in one call gives the same prices as one call per goods.
    void figuresAgree_data() { sdtest::addEngineRows(); }
    void figuresAgree()
    {
        QFETCH(QString, engine);
        sdtest::Account a(engine);
        a.addStore("01", "成品库");
        a.addStore("02", "原料库");
        a.addShelf("01", "A-01");
        a.addCategory("0001", "五金");
        a.addGoods("00000001", "螺丝钉", "0001");
        a.addGoods("00000002", "螺母", "0001");
        a.call("Bs_Update_GoodsTypeTree", {{"@LCODE", "0001"}});
        // A receipt of 10 at 2.5 and 4 at 1.25, then an issue of 3 of the first goods on
        // 2024-01-20, gives closing stock 7 + 4 = 11, inward 14, outward 3 and inward amount 25 +
        // 5 = 30.
        const QString in = a.makeBill("QR", {sdtest::line("00000001", "01", "01", 10, 2.5),
                                             sdtest::line("00000002", "02", "01", 4, 1.25)});
        QVERIFY(a.tally("QR", in).ok);
        const QString out = a.makeBill("QC", {sdtest::line("00000001", "01", "01", 3, 0)}, QString(), "2024-01-20");
        QVERIFY(a.tally("QC", out).ok);

        sd::forms::Session session;
        session.connection = &a.db();
        session.setCurrentPeriod("202401");
        // Each window is shown before it runs, and is held by a unique_ptr so it closes at the end
        // of the scope.
        auto open = [&](const char *name) {
            auto w = std::make_unique<TFormStockReport>(&session, settings(name));
            w->show();
            return w;
        };
        auto ledger = open("FormSTORELEDGER");
        ledger->runReport();
        QCOMPARE(ledger->rows()->recordCount(), 2);
        QCOMPARE(ledger->footerText("EQTY"), QString("11.0000"));
        QCOMPARE(ledger->footerText("GOODSNAME"), QString("     合       计"));
        QVERIFY(ledger->rows()->locate("GOODSID", "00000001"));
        QCOMPARE(ledger->rows()->text("GOODSNAME"), QString("螺丝钉"));
        QCOMPARE(ledger->rows()->value("EQTY").toDouble(), 7.0);
        // The price list gives what GET_EPRICE gives for the same level.
        const double price = a.call("GET_EPRICE", {{"@GOODSID", "00000001"}, {"@STOREID", "0000"}})
                                 .value("@EPRICE").toDouble();
        QCOMPARE(ledger->rows()->value("EPRICE").toDouble(), price);
        // The amount is the price times the 7 left, rounded to four decimals.
        QCOMPARE(ledger->rows()->value("EAMOUNT").toDouble(), std::round(price * 7 * 10000) / 10000);

        auto byCategory = open("FormSTORELEDGERLCODE");
        byCategory->runReport();
        QVERIFY(byCategory->rows()->locate("LCODE", "0001"));
        QCOMPARE(byCategory->rows()->value("EQTY").toDouble(), 11.0);

        auto shelf = open("FormSTORELEDGERHUOJIA");
        // Selects store 02 by the code its entry starts with; one line was received there.
        shelf->storeSelector()->setCurrentIndex(shelf->storeSelector()->findText("02", Qt::MatchStartsWith));
        shelf->runReport();
        QCOMPARE(shelf->rows()->recordCount(), 1);
        QCOMPARE(shelf->rows()->text("STORENAME"), QString("原料库"));
        QCOMPARE(shelf->rows()->text("HUOJIACODE"), QString("A-01"));

        auto summary = open("FormSTOREHZB");
        summary->findChild<QDateEdit *>("DateBegin")->setDate(QDate(2024, 1, 1));
        summary->findChild<QDateEdit *>("DateEnd")->setDate(QDate(2024, 1, 31));
        summary->runReport();
        QCOMPARE(summary->footerText("EQTY"), QString("11.0000"));
        QCOMPARE(summary->footerText("INQTY"), QString("14.0000"));
        QCOMPARE(summary->footerText("OUTQTY"), QString("3.0000"));
        QCOMPARE(summary->footerText("INAMOUNT"), QString("30.00"));

        // STOCKDESK_SHOTS=<folder> keeps a picture of each window, for looking at them.
        const QString shots = qEnvironmentVariable("STOCKDESK_SHOTS");
        // Pictures are kept only on the sqlite run, so each window is saved once.
        if (!shots.isEmpty() && engine == "sqlite") {
            ledger->resize(1180, 640);
            ledger->grab().save(shots + "/FormSTORELEDGER.png");
            summary->grab().save(shots + "/FormSTOREHZB.png");
            byCategory->grab().save(shots + "/FormSTORELEDGERLCODE.png");
        }

        auto detail = open("FormSTOREMXB");
        detail->findChild<QDateEdit *>("DateBegin")->setDate(QDate(2024, 1, 1));
        detail->findChild<QDateEdit *>("DateEnd")->setDate(QDate(2024, 1, 31));
        detail->findChild<QCheckBox *>("CheckBoxCODE")->setChecked(true);
        // The code is read from GOODS because the test supplied only the goods id.
        detail->findChild<QLineEdit *>("EditCODE")->setText(a.db().scalar("SELECT CODE FROM GOODS WHERE GOODSID = '00000001'").toString());
        detail->runReport();
        sd::db::DataSet *d = detail->rows();
        QVERIFY(d->recordCount() >= 2);
        // The last row carries the running balance, which must equal the 7 left.
        d->last();
        QCOMPARE(d->value("EQTY").toDouble(), 7.0);

        // 单据 opens the bill of the line through the registry's opener, for the bill kinds only.
        QList<QPair<QString, int>> opened;
        // The opener is replaced by one that only records id and type, then cleared so later tests
        // meet no opener.
        sd::forms::setBillOpener([&](const QString &id, int type) {
            opened << qMakePair(id, type);
            return nullptr;
        });
        d->first();
        const int firstType = d->value("BILLTYPE").toInt();
        detail->openBillOfLine();
        sd::forms::setBillOpener({});
        // Only bill types 9 and 10 open a bill; for any other line no opener is called.
        if (firstType == 9 || firstType == 10)
            QCOMPARE(opened.size(), 1);
        else
            QCOMPARE(opened.size(), 0);
    }

    void alarmListsGoodsOutsideTheirLimits_data() { sdtest::addEngineRows(); }
    void alarmListsGoodsOutsideTheirLimits()
    {
        QFETCH(QString, engine);
        sdtest::Account a(engine);
        a.addStore("01");
        a.addShelf("01");
        // Each goods gets 5 in stock; only the first, whose lower limit reads back as 20, lies
        // outside its limits.
        a.addGoods("00000001", "螺丝钉", QString(), 1, 20, 0);
        a.addGoods("00000002", "螺母", QString(), 1, 1, 100);
        QVERIFY(a.tally("QR", a.makeBill("QR", {sdtest::line("00000001", "01", "01", 5, 1),
                                                sdtest::line("00000002", "01", "01", 5, 1)})).ok);
        sd::forms::Session session;
        session.connection = &a.db();
        session.setCurrentPeriod("202401");
        // The rows are read right after show, with no report run.
        TDLGFormSTORELEDGER_BJ w(&session);
        w.show();
        QCOMPARE(w.rows()->recordCount(), 1);
        QCOMPARE(w.rows()->text("GOODSNAME"), QString("螺丝钉"));
        QCOMPARE(w.rows()->value("DOWNQTY").toDouble(), 20.0);
    }
};

QTEST_MAIN(TstStockWindows)
#include "tst_stockwindows.moc"
