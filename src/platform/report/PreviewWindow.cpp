/*
 * Shows a laid-out Document one page at a time inside a scroll area, with a toolbar for paging,
 * zoom, printing and PDF export. PageView only paints the page it is handed. PreviewWindow owns a
 * copy of the document along with the current page and the zoom. Every change goes through
 * updateView, which resizes the view and keeps the page spin box and the paging actions in step. A
 * fit mode, once chosen, is reapplied on each resize until an explicit zoom replaces it.
 */
#include "report/PreviewWindow.h"
#include "report/Render.h"
#include "report/Report.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd::report {

// One page on grey ground, drawn at the preview's zoom.
class PageView : public QWidget {
public:
    explicit PageView(QWidget *parent) : QWidget(parent) {}

    // Sizes itself to the paper at the given pixels per millimetre plus a kGap border on each
    // side, so the scroll area can scroll over it.
    void display(const Document *doc, int page, double pxPerMm)
    {
        m_doc = doc;
        m_page = page;
        m_k = pxPerMm;
        const QSizeF paper(doc->page.width() * m_k, doc->page.height() * m_k);
        setFixedSize(int(paper.width()) + 2 * kGap, int(paper.height()) + 2 * kGap);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        if (!m_doc)
            return;
        const QRectF paper(kGap, kGap, m_doc->page.width() * m_k, m_doc->page.height() * m_k);
        // A dark rectangle offset 3 px beneath the paper serves as its shadow.
        p.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
        p.fillRect(paper, Qt::white);
        // A page out of range, as in a document without pages, shows blank paper.
        if (m_page >= 0 && m_page < m_doc->pages.size())
            paintPage(p, m_doc->pages[m_page], m_k, paper.topLeft());
    }

private:
    static constexpr int kGap = 12;
    const Document *m_doc = nullptr;
    int m_page = 0;
    double m_k = 1;
};

namespace {
// Zoom factors for the combo box, listed after its two fit entries, so index 4 is 1.0.
const double kZooms[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
}

PreviewWindow::PreviewWindow(const Document &doc, QWidget *parent) : QDialog(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("ppPrintPreview"));
    setWindowTitle(doc.title.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - ") + doc.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action gets an object name so that updateView can find the paging actions again and
    // enable or disable them.
    auto add = [&](const QString &name, const QString &text, const QString &tip, auto slot) {
        QAction *a = bar->addAction(text, this, slot);
        a->setObjectName(name);
        a->setToolTip(tip);
        return a;
    };
    add(QStringLiteral("actionPrint"), QStringLiteral("打印..."), QStringLiteral("选择打印机并打印"),
        [this] { printWithDialog(); });
    add(QStringLiteral("actionPdf"), QStringLiteral("存为PDF..."), QStringLiteral("把报表保存成 PDF 文件"),
        [this] { savePdfWithDialog(); });
    bar->addSeparator();
    add(QStringLiteral("actionFirst"), QStringLiteral("首页"), QStringLiteral("第一页"), [this] { setPage(0); });
    add(QStringLiteral("actionPrior"), QStringLiteral("上页"), QStringLiteral("上一页 (PgUp)"), [this] { setPage(m_page - 1); });
    m_pageSpin = new QSpinBox(bar);
    m_pageSpin->setObjectName(QStringLiteral("pageSpin"));
    // At least 1, so the spin box keeps a valid range even when the document has no pages.
    m_pageSpin->setRange(1, qMax(1, int(m_doc.pages.size())));
    m_pageSpin->setPrefix(QStringLiteral("第 "));
    m_pageSpin->setSuffix(QStringLiteral(" 页"));
    bar->addWidget(m_pageSpin);
    m_pageCount = new QLabel(QStringLiteral(" 共 %1 页 ").arg(m_doc.pages.size()), bar);
    bar->addWidget(m_pageCount);
    add(QStringLiteral("actionNext"), QStringLiteral("下页"), QStringLiteral("下一页 (PgDn)"), [this] { setPage(m_page + 1); });
    add(QStringLiteral("actionLast"), QStringLiteral("末页"), QStringLiteral("最后一页"),
        [this] { setPage(int(m_doc.pages.size()) - 1); });
    bar->addSeparator();
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_zoomBox->addItem(QStringLiteral("整页"));
    m_zoomBox->addItem(QStringLiteral("页宽"));
    for (double z : kZooms)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(int(z * 100)), z);
    m_zoomBox->setCurrentIndex(4); // 100 %
    bar->addWidget(m_zoomBox);
    add(QStringLiteral("actionZoomOut"), QStringLiteral("缩小"), QStringLiteral("缩小 (-)"), [this] { setZoom(m_zoom / 1.25); });
    add(QStringLiteral("actionZoomIn"), QStringLiteral("放大"), QStringLiteral("放大 (+)"), [this] { setZoom(m_zoom * 1.25); });
    bar->addSeparator();
    add(QStringLiteral("actionClose"), QStringLiteral("关闭"), QStringLiteral("关闭预览"), [this] { accept(); });

    m_view = new PageView(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);

    // Spin box values are 1-based while pages are 0-based.
    connect(m_pageSpin, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) {
        // Entries 0 and 1 are the fit modes; the remaining entries carry their zoom factor as item
        // data.
        if (i == 0)
            fitPage();
        else if (i == 1)
            fitWidth();
        else
            setZoom(m_zoomBox->itemData(i).toDouble());
    });

    resize(900, 760);
    updateView();
}

void PreviewWindow::setPage(int page)
{
    const int last = qMax(0, int(m_doc.pages.size()) - 1);
    page = qBound(0, page, last);
    // Skips the redraw only when both the page and the spin box already agree.
    if (page == m_page && m_pageSpin->value() == page + 1)
        return;
    m_page = page;
    updateView();
    // A newly shown page starts scrolled to its top.
    m_scroll->verticalScrollBar()->setValue(0);
}

void PreviewWindow::setZoom(double zoom)
{
    // An explicit zoom ends any fit mode, so resizing no longer changes it.
    m_fit = Fit::None;
    m_zoom = qBound(0.1, zoom, 8.0);
    updateView();
}

void PreviewWindow::fitWidth()
{
    m_fit = Fit::Width;
    const double k1 = logicalDpiX() / 25.4;
    // The 24 px are the view's two 12 px gaps, and the scroll bar's width is subtracted so the
    // page fits even when the bar appears. Example: a 900 px viewport with a 17 px bar and an A4
    // width at 96 dpi (210 mm × 3.78 px/mm ≈ 794 px) gives a zoom of about 1.08.
    const int avail = m_scroll->viewport()->width() - 24 - m_scroll->verticalScrollBar()->sizeHint().width();
    m_zoom = qBound(0.1, avail / (m_doc.page.width() * k1), 8.0);
    updateView();
}

void PreviewWindow::fitPage()
{
    m_fit = Fit::Page;
    const double k1 = logicalDpiX() / 25.4;
    const QSize avail = m_scroll->viewport()->size() - QSize(24, 24);
    // Taking the smaller of the width and height ratios keeps the whole page visible.
    m_zoom = qBound(0.1, qMin(avail.width() / (m_doc.page.width() * k1), avail.height() / (m_doc.page.height() * k1)), 8.0);
    updateView();
}

void PreviewWindow::updateView()
{
    // Blocks the spin box's signal so that setting its value does not call setPage back.
    const QSignalBlocker block(m_pageSpin);
    m_pageSpin->setValue(m_page + 1);
    // A zoom of 1 shows the paper at its real size for the screen's logical dpi.
    m_view->display(&m_doc, m_page, m_zoom * logicalDpiX() / 25.4);
    // The actions are found among the dialog's descendants by the object names given in the
    // constructor.
    const QList<QAction *> actions = findChildren<QAction *>();
    for (QAction *a : actions) {
        if (a->objectName() == QLatin1String("actionFirst") || a->objectName() == QLatin1String("actionPrior"))
            a->setEnabled(m_page > 0);
        if (a->objectName() == QLatin1String("actionNext") || a->objectName() == QLatin1String("actionLast"))
            a->setEnabled(m_page + 1 < m_doc.pages.size());
    }
}

void PreviewWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: setPage(m_page + 1); return;
    case Qt::Key_PageUp: setPage(m_page - 1); return;
    // Home and End change pages only with Ctrl held; without it they pass on to QDialog.
    case Qt::Key_Home: if (event->modifiers() & Qt::ControlModifier) { setPage(0); return; } break;
    case Qt::Key_End: if (event->modifiers() & Qt::ControlModifier) { setPage(int(m_doc.pages.size()) - 1); return; } break;
    case Qt::Key_Plus: setZoom(m_zoom * 1.25); return;
    case Qt::Key_Minus: setZoom(m_zoom / 1.25); return;
    default: break;
    }
    // Unhandled keys, Escape among them, keep the dialog's default handling.
    QDialog::keyPressEvent(event);
}

void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_fit == Fit::Width)
        fitWidth();
    else if (m_fit == Fit::Page)
        fitPage();
}

void PreviewWindow::printWithDialog()
{
    // Checked first so the user is told to save a PDF instead, rather than being shown a printer
    // dialog with nothing to choose.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        showError(QStringLiteral("本机没有安装打印机，不能打印。\n请先安装打印机，或者用“存为PDF”把报表保存成文件。"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(m_doc.title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setMinMax(1, qMax(1, int(m_doc.pages.size())));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // to = 0 means up to the last page in printDocument, so the default range prints the whole
    // report.
    int from = 1, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = m_page + 1;
    }
    QString error;
    if (!printDocument(m_doc, printer, &error, from, to))
        showError(error);
}

void PreviewWindow::savePdfWithDialog()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Suggests the report title as the file name, in the user's documents folder.
    const QString name = (m_doc.title.isEmpty() ? QStringLiteral("report") : m_doc.title) + QStringLiteral(".pdf");
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("存为PDF"), QDir(dir).filePath(name),
                                                QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    // A name typed without an extension still gets .pdf.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    savePdf(path);
}

bool PreviewWindow::savePdf(const QString &path)
{
    QString error;
    if (exportPdf(m_doc, path, &error))
        return true;
    showError(error);
    return false;
}

} // namespace sd::report
