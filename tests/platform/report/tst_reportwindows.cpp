// Rendering and the report's windows: PDF output with Chinese text, the preview's paging and
// printing without a printer, and editing in the designer with the mouse.
// With REPORT_SHOTS set to a folder, the preview and the designer are also saved as pictures there.
#include "ReportFixtures.h"
#include "report/DesignerWindow.h"
#include "report/PreviewWindow.h"
#include "report/Render.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace sd::report;
using namespace reporttest;

namespace {

// Lays out the default FormGOODS template over `rows` generated goods rows, with ppLabel1 set to a
// Chinese company name. The data set comes back through `ds` because the report is given only
// `ds.get()`, so the caller owns it and keeps it in scope while the test uses the returned
// Document.
Document goodsReport(int rows, std::unique_ptr<sd::db::DataSet> &ds)
{
    ds = goodsRows(rows);
    Report report;
    report.setTemplate(defaultFor("FormGOODS"));
    report.setData(ds.get());
    report.setLabelText(QStringLiteral("ppLabel1"), QStringLiteral("恒川五金有限公司"));
    return report.layout();
}

// Does nothing when REPORT_SHOTS is unset or empty, so tests can call it unconditionally;
// otherwise the grabbed widget is saved in that folder under `name`.
void shoot(QWidget &w, const char *name)
{
    const QString dir = qEnvironmentVariable("REPORT_SHOTS");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
}

} // namespace

class TstReportWindows : public QObject {
    Q_OBJECT

private slots:
    // Sixty rows lay out to exactly two pages, which the footer check "第2页共2页" relies on. Without
    // pdftotext the test is skipped after the size check, so only the export and the file size are
    // verified.
    void pdfCarriesReadableChineseText()
    {
        std::unique_ptr<sd::db::DataSet> ds;
        const Document doc = goodsReport(60, ds);
        QCOMPARE(doc.pages.size(), 2);
        QTemporaryDir dir;
        // The Chinese file name also checks that exportPdf accepts a non-Latin path.
        const QString pdf = dir.filePath(QStringLiteral("货品资料.pdf"));
        QString error;
        QVERIFY2(exportPdf(doc, pdf, &error), qPrintable(error));
        QVERIFY(QFileInfo(pdf).size() > 1000);
        if (!qEnvironmentVariableIsEmpty("REPORT_SHOTS"))
            QFile::copy(pdf, QDir(qEnvironmentVariable("REPORT_SHOTS")).filePath(QStringLiteral("goods.pdf")));

        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed");
        QProcess p;
        // "-layout" keeps the printed columns on one line, so a row reads back as
        // "G0001螺丝刀110×20个" once blanks are removed; the trailing "-" sends the text to standard
        // output, which is read below.
        p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // A pdftotext that hangs fails the test after 30 seconds instead of blocking it.
        QVERIFY(p.waitForFinished(30000));
        // pdftotext guesses the blanks from the gaps between glyphs: compare without them
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        // 页, 金 and 刀 share their glyphs with radicals and must come back as themselves
        for (const QString &s : {QStringLiteral("恒川五金有限公司"), QStringLiteral("货品资料"), QStringLiteral("货品名称"),
                                 QStringLiteral("成本价核算方法"), QStringLiteral("G0001螺丝刀110×20个"),
                                 QStringLiteral("手套56"), QStringLiteral("第2页共2页")})
            QVERIFY2(text.contains(s), qPrintable(s));
    }

    // Saving into a folder that does not exist must return false and leave exactly one recorded
    // error, and that message must name the target file.
    void pdfToAnUnwritablePlaceFailsWithAMessage()
    {
        std::unique_ptr<sd::db::DataSet> ds;
        const Document doc = goodsReport(3, ds);
        HookRecorder rec;
        PreviewWindow preview(doc);
        QTemporaryDir dir;
        QVERIFY(!preview.savePdf(dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY2(rec.errors.first().contains(QStringLiteral("x.pdf")), qPrintable(rec.errors.first()));
    }

    // A hundred rows give three pages. currentPage() counts from 0 while the spin box counts from
    // 1, so after one Next the page is 1 and the spin shows 2.
    void previewPagesThroughAndZooms()
    {
        std::unique_ptr<sd::db::DataSet> ds;
        const Document doc = goodsReport(100, ds);
        QCOMPARE(doc.pages.size(), 3);
        PreviewWindow preview(doc);
        preview.resize(1000, 760);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        auto action = [&](const char *name) { return preview.findChild<QAction *>(QLatin1String(name)); };
        auto *spin = preview.findChild<QSpinBox *>(QStringLiteral("pageSpin"));
        QVERIFY(!action("actionPrior")->isEnabled());
        action("actionNext")->trigger();
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(spin->value(), 2);
        action("actionLast")->trigger();
        QCOMPARE(preview.currentPage(), 2);
        QVERIFY(!action("actionNext")->isEnabled());
        action("actionNext")->trigger(); // stays on the last page
        QCOMPARE(preview.currentPage(), 2);
        // Setting the spin box to 1 must move the preview to page 0, so the spin box drives the
        // page as well as following it.
        spin->setValue(1);
        QCOMPARE(preview.currentPage(), 0);
        // For this 1000×760 window, fitting the whole page must give a smaller zoom than fitting
        // the width.
        preview.fitWidth();
        const double wide = preview.zoom();
        preview.fitPage();
        QVERIFY(preview.zoom() < wide);
        // The zoom is set to a fixed 1.0 so the saved picture does not depend on the fit zoom
        // chosen before.
        preview.setZoom(1.0);
        shoot(preview, "preview.png");
    }

    // The expected error only appears when no printer is installed, so the test is skipped on
    // machines that have one.
    void printingWithoutAPrinterSaysSo()
    {
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is installed here");
        std::unique_ptr<sd::db::DataSet> ds;
        const Document doc = goodsReport(3, ds);
        HookRecorder rec;
        PreviewWindow preview(doc);
        preview.findChild<QAction *>(QStringLiteral("actionPrint"))->trigger();
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY(rec.errors.first().contains(QStringLiteral("没有安装打印机")));
    }

    // Drags a caption, resizes a column title by its handle, adds and removes a field, then saves.
    // The template reloaded from the .rtm file must match the designer's template exactly.
    void designerMovesAndResizesWithTheMouse()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("FormQTRKBILL.rtm"));
        BillData bill = billRows(3);
        ReportData data;
        data.master = bill.header.get();
        data.detail = bill.lines.get();
        DesignerWindow designer(path, defaultFor("FormQTRKBILL"), data);
        QCOMPARE(designer.windowTitle(), QStringLiteral("ReportBuilder"));
        QVERIFY(designer.isModal());
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        DesignerCanvas *canvas = designer.canvas();
        // Screen pixels map to template millimetres through k: a 40 px drag should move the rect
        // by 40/k mm, which is 10 mm at k = 4.
        const double k = canvas->pxPerMm();

        // press on the bill number caption and drag it 40 px right and 4 px down
        const QString caption = QStringLiteral("ppLabel101");
        QVERIFY(designer.selectElement(caption));
        QCOMPARE(designer.layoutTemplate().element(caption)->text, QStringLiteral("单号："));
        const QRectF before = designer.layoutTemplate().element(caption)->rect;
        const int bi = canvas->selectedBand(), ei = canvas->selectedElement();
        // The band and element indexes are read first, then the selection is cleared, so the mouse
        // press alone must select the caption again.
        canvas->setSelection(-1, -1);
        const QPoint start = canvas->elementRect(bi, ei).center().toPoint();
        const QPoint end = start + QPoint(40, 4);
        QTest::mousePress(canvas, Qt::LeftButton, {}, start);
        QCOMPARE(designer.selectedName(), caption);
        // QTest::mouseMove does not report a held button, so the drag's move event is built by
        // hand with Qt::LeftButton in its buttons.
        QMouseEvent move(QEvent::MouseMove, QPointF(end), canvas->mapToGlobal(QPointF(end)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, end);
        const QRectF moved = designer.layoutTemplate().element(caption)->rect;
        QCOMPARE(moved.size(), before.size());
        // A tolerance of 0.11 mm allows for pixel rounding of the rect's position.
        QVERIFY(qAbs(moved.x() - (before.x() + 40 / k)) < 0.11);
        QVERIFY(qAbs(moved.y() - (before.y() + 4 / k)) < 0.11);
        QVERIFY(designer.isModified());

        // the column title "货品名称": pull its bottom-right handle 20 px left
        QVERIFY(designer.selectElement(QStringLiteral("ppLabel110")));
        const QRectF title = designer.layoutTemplate().element(QStringLiteral("ppLabel110"))->rect;
        // Pressing exactly on the bottom-right corner of the selected element's screen rect hits
        // its resize handle, so the press does not start a move.
        const QPoint corner = canvas->elementRect(canvas->selectedBand(), canvas->selectedElement()).bottomRight().toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, {}, corner);
        QMouseEvent drag(QEvent::MouseMove, QPointF(corner - QPoint(20, 0)), canvas->mapToGlobal(QPointF(corner - QPoint(20, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &drag);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner - QPoint(20, 0));
        const QRectF resized = designer.layoutTemplate().element(QStringLiteral("ppLabel110"))->rect;
        // Only the width may change. The looser 0.2 mm tolerance allows for rounding of the width.
        QCOMPARE(resized.topLeft(), title.topLeft());
        QVERIFY(qAbs(resized.width() - (title.width() - 20 / k)) < 0.2);
        QCOMPARE(resized.height(), title.height());

        // add a field, then remove it again
        const int count = int(designer.layoutTemplate().elementNames().size());
        // The new element becomes the selection and must come with a non-empty field binding;
        // removeSelected then deletes it and restores the element count.
        designer.addElement(ElementKind::Field);
        QCOMPARE(designer.layoutTemplate().elementNames().size(), count + 1);
        QVERIFY(!designer.layoutTemplate().element(designer.selectedName())->field.isEmpty());
        designer.removeSelected();
        QCOMPARE(designer.layoutTemplate().elementNames().size(), count);

        // ppDBText10 is selected only so the saved picture shows a selection.
        designer.selectElement(QStringLiteral("ppDBText10"));
        shoot(designer, "designer.png");
        QVERIFY(designer.save());
        QCOMPARE(toJson(loadTemplateFile(path)), toJson(designer.layoutTemplate()));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // One application-wide font, kSerifFamily at 9 points, is set before any test creates a
    // window.
    QApplication::setFont(QFont(QString::fromLatin1(kSerifFamily), 9));
    TstReportWindows t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_reportwindows.moc"
