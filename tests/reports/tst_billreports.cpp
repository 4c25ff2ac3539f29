// The bill report windows, driven from their member table: condition texts in the members'
// order with quoted values, the statements, the run on a small account set (rows, footers and
// totals that agree between the detail lists, the goods and the category summaries), the
// not-run messages, print with labels and the export format of each member.
#include "app/DmData.h"
#include "mainwindow/MainWindowSetup.h"
#include <QApplication>
#include <QMdiSubWindow>
#include "db/DataSet.h"
#include "forms/PrintingWindows.h"
#include "forms/WindowRegistry.h"
#include "report/Report.h"
#include "reports/BillReports.h"
#include "schema/AccountFixture.h"
#include "format/NumberFormat.h"
#include "schema/BillKinds.h"
#include "support/ScriptedDialogs.h"
#include "widgets/DBGrid.h"
#include "widgets/DBTreeList.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include "report/Render.h"
#include "schema/procedures/Procedures.h"
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace sd::reports;
using sd::db::DataSet;

namespace {

// A small account set: two stores, two shelves, two goods in one category, and bills of the
// four kinds in January 2024 (the inbound ones partly tallied).
struct Data {
    sdtest::Account acct;
    sd::app::TDmData dm;
    sd::forms::Session session;
    QString inbound1, inbound2;

    explicit Data(const QString &engine) : acct(engine)
    {
        acct.addStore(QStringLiteral("S1"), QStringLiteral("一号仓库"));
        acct.addStore(QStringLiteral("S2"), QStringLiteral("二号仓库"));
        acct.addShelf(QStringLiteral("H1"), QStringLiteral("A1"));
        acct.addShelf(QStringLiteral("H2"), QStringLiteral("BA10"));
        acct.addShelf(QStringLiteral("H3"), QStringLiteral("C2"));
        acct.addCategory(QStringLiteral("0001"), QStringLiteral("五金"));
        acct.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝刀"), QStringLiteral("0001"));
        acct.addGoods(QStringLiteral("G2"), QStringLiteral("扳手"), QStringLiteral("0001"));
        using sdtest::line;
        // 10 x 2.5 + 4 x 1.125 (4.5) + 3 x 3.333 (9.999, rounded per line to 10.00)
        inbound1 = acct.makeBill(QStringLiteral("QR"), {line("G1", "S1", "H1", 10, 2.5), line("G2", "S1", "H2", 4, 1.125)});
        inbound2 = acct.makeBill(QStringLiteral("QR"), {line("G1", "S2", "H3", 3, 3.333)}, {}, QStringLiteral("2024-01-20"));
        acct.tally(QStringLiteral("QR"), inbound1);
        acct.db().execute(QStringLiteral("UPDATE STOREQTRKM SET VENDORID = 'V1', OLDBILLCODE = 'P''1' WHERE BILLID = :B"),
                          {{QStringLiteral("B"), inbound1}});
        acct.tally(QStringLiteral("QC"), acct.makeBill(QStringLiteral("QC"), {line("G1", "S1", "H1", 2)}));
        // one transfer bill with lines between two pairs of stores: still one row in its query
        acct.tally(QStringLiteral("DB"), acct.makeBill(QStringLiteral("DB"), {line("G1", "S1", "H1", 1, 0, "S2", "H3"),
                                                                               line("G2", "S2", "H3", 1, 0, "S1", "H1")}));
        // counted 6 against a book quantity of 4
        acct.makeBill(QStringLiteral("PD"), {line("G2", "S1", "H2", 6, 4)});

        dm.VeltroADOSecurity1.LinkStr = acct.connectionString();
        dm.OpenDatabase();
        session.connection = &dm.cntRemote;
        session.lookups = &dm;
        session.userId = QStringLiteral("0001");
    }
};

// Quantity of every bill line of a kind, as the fixture wrote them.
double expectedQuantity(int billType)
{
    switch (billType) {
    case 9: return 17;
    case 10: return 2;
    case 5: return 2;
    case 6: return 6;
    }
    return 0;
}

int filterIndex(const Member &m, const QString &caption)
{
    for (int i = 0; i < m.filters.size(); ++i)
        if (m.filters[i].caption == caption)
            return i;
    return -1;
}

struct HookRecorder {
    QStringList errors;
    QVector<sd::report::Document> previews;
    HookRecorder()
    {
        using namespace sd::report;
        hooks().showError = [this](const QString &text) { errors << text; };
        hooks().preview = [this](const Document &doc, QWidget *) { previews << doc; };
        hooks().design = [](const QString &, Template &, const ReportData &, QWidget *) { return false; };
    }
    ~HookRecorder() { sd::report::resetHooks(); }
};

QStringList pageTexts(const sd::report::Document &doc)
{
    QStringList texts;
    for (const sd::report::Page &p : doc.pages)
        for (const sd::report::PageItem &i : p.items)
            texts << i.text;
    return texts;
}

} // namespace

class TstBillReports : public QObject {
    Q_OBJECT

private slots:
    void conditionTexts_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("values"); // "index=value" of the ticked filters
        QTest::addColumn<bool>("dates");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inbound query, every filter, in order, quoted")
            << "FormRKBILLCX" << QStringList{"4=R1", "0=S1", "1=D'1", "2=V1", "3=E1"} << true
            << "  where  BILLTYPE  = 9 AND  BILLDATE >= '2024-01-01' AND  BILLDATE <= '2024-01-31' AND STOREID = 'S1'"
               " AND BUMENID = 'D''1' AND VENDORID = 'V1' AND EMPID = 'E1' AND CLIENTID = 'R1'";
        QTest::newRow("ticked with nothing chosen adds nothing; outbound type in VENDORID")
            << "FormCKBILLCX" << QStringList{"2=  ", "4=C1"} << false << "  where  BILLTYPE  = 10 AND VENDORID = 'C1'";
        QTest::newRow("shelf code contains the text")
            << "FormRKMXB" << QStringList{"6=A1"} << false
            << "  where  BILLTYPE  = 9 AND HUOJIAID in (select huojiaid from huojia where code like '%A1%')";
        QTest::newRow("transfer detail in-store") << "FormDBMXB" << QStringList{"1=S2"} << false
                                                  << "  where  BILLTYPE  = 5 AND  INSTOREID = 'S2'";
        QTest::newRow("paper number with a quote")
            << "FormPDHZTJB" << QStringList{"3=P'1 OR 1=1"} << false
            << "  where  BILLTYPE  = 6 AND OLDBILLCODE = 'P''1 OR 1=1'";
        QTest::newRow("category summary starts with and")
            << "FormCKHZTJBLCODE" << QStringList{"2=C'2"} << false
            << "  AND  (BILLTYPE  = 10  OR BILLTYPE  = 3) AND CLIENTID = 'C''2'";
    }
    void conditionTexts()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, values);
        QFETCH(bool, dates);
        QFETCH(QString, expected);
        QHash<int, QString> v;
        for (const QString &s : values)
            v.insert(s.section(QLatin1Char('='), 0, 0).toInt(), s.section(QLatin1Char('='), 1));
        QCOMPARE(conditionText(*billReportMember(window), v, dates, QDate(2024, 1, 1), QDate(2024, 1, 31)), expected);
    }

    void statements()
    {
        QCOMPARE(queryText(*billReportMember("FormRKBILLCX"), "C"),
                 QStringLiteral("SELECT DISTINCT BILLID,BILLTYPE, CODE,BILLDATE, VENDORID,\n"
                                "BUMENID,EMPID,POSTMAN,OLDBILLCODE,MAKEMAN,FLAGPOST,MEMO \n From VIEWRUKUBILL\nC\n"
                                " ORDER BY CODE,BILLDATE"));
        QCOMPARE(queryText(*billReportMember("FormDBBILLCX"), "C").section('\n', -1), QStringLiteral(" ORDER BY CODE"));
        QCOMPARE(queryText(*billReportMember("FormCKBILLCX"), "C").section('\n', 0, 0),
                 QStringLiteral("SELECT DISTINCT BILLID,BILLTYPE,CODE,BILLDATE, CLIENTID,"));
        QCOMPARE(queryText(*billReportMember("FormPDHZTJB"), "C"),
                 QStringLiteral("SELECT goodsid,\n sum(price) AS  price,\n sum(quantity) AS  quantity\n"
                                " ,sum(quantity-price) AS YKQTY\n , sum(Round((quantity-price)*Aprice,2)) AS   Amt\n"
                                " From VIEWCKPDBILL00\nC\n GROUP BY GOODSID\n ORDER BY GOODSID"));
        // Every member has an entry in the settings catalogue whose template is shipped, and a
        // print label for each filter row that names one.
        QCOMPARE(billReportMembers().size(), 16);
        for (const Member &m : billReportMembers()) {
            const sd::templates::PrintingWindow *w = sd::templates::printingWindow(m.window);
            QVERIFY2(w && !w->file.isEmpty(), qPrintable(m.window));
            for (const Filter &f : m.filters)
                QVERIFY2(f.label.isEmpty() || w->filledLabels().contains(f.label), qPrintable(m.window + ' ' + f.label));
        }
    }

    // Every member on a small account set: not-run message, run, footers, print, export.
    void members_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("window");
        const QStringList engines = sdtest::engines();
        for (const QString &e : engines)
            for (const Member &m : billReportMembers())
                QTest::newRow(qPrintable(e + ' ' + m.window)) << e << m.window;
    }
    void members()
    {
        QFETCH(QString, engine);
        QFETCH(QString, window);
        if (!m_data || m_engine != engine) {
            m_data.reset();
            m_data = std::make_unique<Data>(engine);
            m_engine = engine;
        }
        const Member &m = *billReportMember(window);
        sdtest::ScriptedMessageBoxes boxes;
        HookRecorder rec;
        TFormBillReport w(&m_data->session, m);
        w.show();
        QCOMPARE(w.windowTitle(), m.caption);
        QCOMPARE(w.button("ToolButtonQUERY")->text(), m.runCaption);
        QCOMPARE(bool(w.button("ToolButtonBILL")), m.family == Family::Query);

        // Print before any run: the member's message, or (category summaries) an empty print.
        if (!m.notRunMessage.isEmpty()) {
            boxes.expect(m.notRunMessage);
            w.printReport();
            QVERIFY(boxes.allShown());
            QCOMPARE(rec.previews.size(), 0);
        }

        // No filter ticked: every bill of the kind, of every period.
        w.run();
        QVERIFY(w.result()->isOpen());
        const int type = m.billType;
        if (m.family == Family::Query) {
            QCOMPARE(w.result()->recordCount(), type == 9 ? 2 : 1); // one row per bill
            if (type == 9) {
                QCOMPARE(w.result()->text("FLAGPOSTNAME"), QStringLiteral("已记帐"));
                QCOMPARE(w.result()->text("VENDORID"), QStringLiteral("V1"));
                w.result()->next();
                QCOMPARE(w.result()->text("FLAGPOSTNAME"), QStringLiteral("未记帐"));
            }
        } else {
            QCOMPARE(w.total("QUANTITY") + w.total("qty"), expectedQuantity(type));
            m_amounts[engine + QString::number(type)] << w.total("AMT");
            QCOMPARE(w.footerText(m.family == Family::Detail && type == 9 ? "qty" : "QUANTITY"),
                     sd::format::formatNumber(expectedQuantity(type), "#,##0.0000"));
        }
        if (type == 9 && m.family != Family::Query) // per-line rounding: 25 + 4.5 + 10.00
            QCOMPARE(w.total("AMT"), 39.5);
        if (type == 6 && m.family != Family::CategorySummary && m.family != Family::Query) {
            QCOMPARE(w.result()->value("YKQTY").toDouble(), 2.0);
            QVERIFY(w.total("AMT") >= 0);
        }
        if (m.family == Family::GoodsSummary) {
            QCOMPARE(w.footerText("GOODSNAME"), QStringLiteral("     合       计"));
            QCOMPARE(w.result()->text("GOODSNAME").isEmpty(), false);
        }
        if (m.family == Family::CategorySummary) {
            QVERIFY(w.result()->locate("LCODE", "0001"));
            QCOMPARE(w.result()->text("NAME"), QStringLiteral("五金"));
            QVERIFY(w.tree()->isVisible());
        }

        // Date range after the bills: nothing; the first day of the month only for the second
        // inbound bill's date excluded.
        w.dateCheck()->setChecked(true);
        w.fromDate()->setDate(QDate(2024, 2, 1));
        w.toDate()->setDate(QDate(2024, 1, 1));
        w.run();
        QCOMPARE(w.result()->recordCount(), 0);
        w.fromDate()->setDate(QDate(2024, 1, 15));
        w.toDate()->setDate(QDate(2024, 1, 15));
        // A store filter picked: the name is looked up and printed.
        const int storeRow = filterIndex(m, type == 5 ? QStringLiteral("调出仓库") : QStringLiteral("仓  库"));
        QVERIFY(storeRow >= 0);
        w.filterCheck(storeRow)->setChecked(true);
        w.setFilterValue(storeRow, "S1");
        QCOMPARE(w.filterName(storeRow)->text(), QStringLiteral("一号仓库"));
        w.run();
        QVERIFY(w.result()->recordCount() > 0);
        if (m.family == Family::Query && type == 9)
            QCOMPARE(w.result()->recordCount(), 1);

        w.printReport();
        QCOMPARE(rec.errors, QStringList());
        QCOMPARE(rec.previews.size(), 1);
        const QStringList texts = pageTexts(rec.previews.first());
        QVERIFY(texts.contains(QStringLiteral("2024-01-15")));
        QVERIFY(texts.contains(QStringLiteral("一号仓库")));
        if (m.family != Family::Query)
            QVERIFY2(texts.contains(w.footerText(m.family == Family::Detail && type == 9 ? "qty" : "QUANTITY")),
                     qPrintable(texts.join('|')));

        // Export: the member's format for an .xls name, proposed as export name + date.
        QTemporaryDir dir;
        sdtest::ScriptedFileDialogs files;
        const QString path = dir.filePath("out.xls");
        files.answers << path;
        w.exportRows();
        QVERIFY(files.proposed.first().startsWith(m.exportName));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        if (m.exportAs == sd::forms::ExportFormat::Html)
            QVERIFY(data.startsWith("<!DOCTYPE html"));
        else
            QVERIFY(data.startsWith("ID;PWXL"));
        // Cancelling the dialog writes nothing.
        w.exportRows();

        if (m.family == Family::Query) {
            // Opening a bill goes through the window layer's bill opener with the row's bill.
            QStringList opened;
            sd::forms::setBillOpener([&](const QString &billId, int billType) {
                opened << billId + '/' + QString::number(billType);
                return nullptr;
            });
            w.result()->first();
            w.openBill();
            sd::forms::setBillOpener({});
            QCOMPARE(opened, QStringList{w.result()->text("BILLID") + '/' + QString::number(type)});
        }
        QVERIFY(boxes.allShown());
    }

    // The detail list, the goods summary and the category summary of one kind total the same.
    void totalsAgree()
    {
        QVERIFY(!m_amounts.isEmpty());
        for (auto it = m_amounts.cbegin(); it != m_amounts.cend(); ++it) {
            QCOMPARE(it->size(), 3);
            QCOMPARE(it->at(0), it->at(1));
            QCOMPARE(it->at(1), it->at(2));
        }
    }

    // A failed run is shown, leaves the result closed, and printing then asks for a run first.
    void failedRun_data() { sdtest::addEngineRows(); }
    void failedRun()
    {
        QFETCH(QString, engine);
        Data d(engine);
        d.acct.db().execute(QStringLiteral("DROP VIEW VIEWCKPDBILL00"));
        d.acct.db().execute(QStringLiteral("DROP VIEW VIEWCKPD"));
        for (const char *window : {"FormPDBILLCX", "FormPDHZTJBLCODE"}) {
            const Member &m = *billReportMember(window);
            sdtest::ScriptedMessageBoxes boxes;
            HookRecorder rec;
            TFormBillReport w(&d.session, m);
            boxes.expectEnding(QStringLiteral("Error"));
            w.run();
            QVERIFY(boxes.allShown());
            QCOMPARE(boxes.shown.last().icon, QMessageBox::Critical);
            QVERIFY(!w.result()->isOpen());
            if (!m.notRunMessage.isEmpty()) {
                boxes.expect(m.notRunMessage);
                w.printReport();
                QVERIFY(boxes.allShown());
                QCOMPARE(rec.previews.size(), 0);
            }
        }
    }

    // The query and report menus open the windows: queries inside the main window, the detail
    // lists and summaries on top of it; a second choice brings the open window up.
    void menusOpenTheWindows()
    {
        Data d(QStringLiteral("sqlite"));
        sd::forms::WindowRegistry registry;
        sd::mainwindow::registerWorkWindows(registry, &d.session);
        sd::mainwindow::TFrmMain main(&d.session, &registry);
        main.show();
        const std::pair<const char *, const char *> items[] = {
            {"N21", "FormRKBILLCX"}, {"N28", "FormCKBILLCX"}, {"N36", "FormDBBILLCX"}, {"N62", "FormPDBILLCX"},
            {"N5", "FormRKHZTJB"}, {"N68", "FormRKHZTJBLCODE"}, {"N77", "FormRKMXB"}, {"N63", "FormCKHZTJB"},
            {"N69", "FormCKHZTJBLCODE"}, {"N79", "FormCKMXB"}, {"N66", "FormDBHZTJB"}, {"N72", "FormDBHZTJBLCODE"},
            {"N80", "FormDBMXB"}, {"N67", "FormPDHZTJB"}, {"N71", "FormPDHZTJBLCODE"}, {"N82", "FormPDMXB"}};
        for (const auto &[item, window] : items) {
            QVERIFY2(main.item(item), item);
            main.item(item)->trigger();
            auto *w = main.findChild<TFormBillReport *>(window);
            if (!w)
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->objectName() == QLatin1String(window))
                        w = qobject_cast<TFormBillReport *>(top);
            QVERIFY2(w && w->isVisible(), window);
            QCOMPARE(w->member().family == Family::Query, qobject_cast<QMdiSubWindow *>(w->parentWidget()) != nullptr);
            main.item(item)->trigger();
            int open = 0;
            for (QWidget *x : QApplication::allWidgets())
                open += x->objectName() == QLatin1String(window);
            QCOMPARE(open, 1);
            w->closeWindow();
        }
    }

    // With SD_SHOTS naming a folder: every window on the demonstration set, run without filters,
    // as a picture of the window, its print as PDF and a picture of the first page, and its export.
    void demonstrationSet()
    {
        const QString shots = qEnvironmentVariable("SD_SHOTS");
        if (shots.isEmpty())
            QSKIP("SD_SHOTS not set");
        QDir().mkpath(shots);
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/Nimbrel3000/DATA/QLT6400HVDEMO.db",
                            dir.filePath("QLT6400HVDEMO.db")));
        sd::schema::registerProcedures();
        sd::app::TDmData dm;
        dm.VeltroADOSecurity1.LinkStr = "Provider=SQLite;Data Source=" + dir.path() + ";Initial Catalog=QLT6400HVDEMO";
        dm.OpenDatabase();
        sd::forms::Session session;
        session.connection = &dm.cntRemote;
        session.lookups = &dm;
        QTextStream out(stdout);
        for (const Member &m : billReportMembers()) {
            HookRecorder rec;
            sdtest::ScriptedMessageBoxes boxes;
            TFormBillReport w(&session, m);
            w.show();
            w.run();
            QVERIFY(w.result()->isOpen());
            QTest::qWait(50);
            w.grab().save(shots + '/' + m.window + ".png");
            w.printReport();
            QCOMPARE(rec.previews.size(), 1);
            QString error;
            QVERIFY2(sd::report::exportPdf(rec.previews.first(), shots + '/' + m.window + ".pdf", &error), qPrintable(error));
            sd::report::pageImage(rec.previews.first(), 0, 4).save(shots + '/' + m.window + "-page1.png");
            sdtest::ScriptedFileDialogs files;
            files.answers << shots + '/' + m.window + (m.exportAs == sd::forms::ExportFormat::Html ? ".html" : ".slk");
            w.exportRows();
            out << m.window << " rows " << w.result()->recordCount() << " qty " << w.total("QUANTITY") + w.total("qty")
                << " amt " << w.total("AMT") << Qt::endl;
        }
    }

    void cleanupTestCase() { m_data.reset(); }

private:
    std::unique_ptr<Data> m_data;
    QString m_engine;
    QHash<QString, QList<double>> m_amounts;
};

QTEST_MAIN(TstBillReports)
#include "tst_billreports.moc"
