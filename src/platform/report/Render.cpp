/*
 * Paints laid-out pages onto any QPainter device and sends them to a printer or a PDF file.
 * paintPage converts a Page's millimetre items to device pixels with a pixels-per-millimetre
 * factor k. The preview, pageImage and printDocument all draw through it, so screen and paper
 * match. exportPdf prints to a file through printDocument, then reopens it and rewrites the
 * character maps of its embedded fonts so that copied text yields the intended characters.
 */
#include "report/Render.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QPageLayout>
#include <QRawFont>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace sd::report {

QFont deviceFont(const FontSpec &spec, double pxPerMm)
{
    QFont f;
    QStringList families;
    if (!spec.family.isEmpty())
        families << spec.family;
    // The template's family comes first, followed by the two fallbacks when they are not already
    // listed.
    for (const char *fallback : {kSerifFamily, kSansFamily})
        if (!families.contains(QLatin1String(fallback)))
            families << QString::fromLatin1(fallback);
    f.setFamilies(families);
    // Points go to millimetres (× 25.4/72) and then to pixels: 10 pt at 3.78 px/mm is 3.53 mm, or
    // 13 px; at 600 dpi (23.6 px/mm) it is 83 px. The size never drops below 1 px.
    f.setPixelSize(qMax(1, int(std::lround(spec.pointSize * 25.4 / 72.0 * pxPerMm))));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    // The same glyph shapes at every resolution, so the preview shows what the printer prints.
    f.setHintingPreference(QFont::PreferNoHinting);
    // No OpenType substitutions for simple scripts: substituted glyphs (the CJK fonts replace
    // digits after Latin letters) have no character behind them in a PDF, so their text is lost.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

namespace {

QRectF toDevice(const QRectF &mm, double k, QPointF origin)
{
    return QRectF(origin.x() + mm.x() * k, origin.y() + mm.y() * k, mm.width() * k, mm.height() * k);
}

int textFlags(const PageItem &item)
{
    int flags = item.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    switch (item.hAlign) {
    case HAlign::Left: flags |= Qt::AlignLeft; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
    }
    switch (item.vAlign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Middle: flags |= Qt::AlignVCenter; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
    }
    return flags;
}

} // namespace

void paintPage(QPainter &painter, const Page &page, double k, QPointF origin)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PageItem &item : page.items) {
        QPen pen(Qt::black);
        // Line widths are in millimetres and are drawn at least one device pixel wide: 0.2 mm at
        // 96 dpi is 0.76 px, so it is drawn as 1 px.
        pen.setWidthF(qMax(1.0, item.lineWidth * k));
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        const QRectF r = toDevice(item.rect, k, origin);
        switch (item.kind) {
        case PageItem::Line:
            // A Line runs from the rectangle's top-left to its bottom-right, so a horizontal rule
            // has zero height.
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case PageItem::Box:
            // Only the sides flagged in sides are drawn, so a frame may rule just some of its
            // edges.
            if (item.sides & FrameTop)
                painter.drawLine(r.topLeft(), r.topRight());
            if (item.sides & FrameBottom)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
            if (item.sides & FrameLeft)
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (item.sides & FrameRight)
                painter.drawLine(r.topRight(), r.bottomRight());
            break;
        case PageItem::Text:
            if (item.text.isEmpty())
                break;
            // The font is rebuilt for each item at the device's scale.
            painter.setFont(deviceFont(item.font, k));
            // A little air between the text and a ruled frame.
            painter.drawText(r.adjusted(0.5 * k, 0, -0.5 * k, 0), textFlags(item), item.text);
            break;
        }
    }
    painter.restore();
}

QImage pageImage(const Document &doc, int page, double k)
{
    // The image is the paper's size in pixels, at least 1×1; a page number outside the document
    // gives a plain white image.
    const QSize size(qMax(1, int(std::lround(doc.page.width() * k))), qMax(1, int(std::lround(doc.page.height() * k))));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (page >= 0 && page < doc.pages.size()) {
        QPainter p(&image);
        paintPage(p, doc.pages[page], k);
    }
    return image;
}

namespace {

void setUpPaper(const Document &doc, QPrinter &printer)
{
    const QSizeF paper(doc.page.paperWidth, doc.page.paperHeight);
    // FuzzyMatch snaps a size close to a standard paper onto that paper. Zero margins and
    // full-page mode put the device origin on the paper's corner, matching the layout's
    // coordinates.
    QPageLayout layout(QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       doc.page.orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setFullPage(true);
    printer.setPageLayout(layout);
    printer.setDocName(doc.title.isEmpty() ? QStringLiteral("Report") : doc.title);
}

} // namespace

bool printDocument(const Document &doc, QPrinter &printer, QString *error, int fromPage, int toPage)
{
    setUpPaper(doc, printer);
    const int count = int(doc.pages.size());
    // Pages are 1-based. Example with 5 pages: from 2 and to 0 prints pages 2 to 5, from 9 is
    // clamped to 5, and to 7 is cut to 5. With no pages nothing is painted.
    const int first = qBound(1, fromPage, qMax(1, count));
    const int last = toPage <= 0 ? count : qMin(toPage, count);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = printer.outputFormat() == QPrinter::PdfFormat
                         ? QStringLiteral("不能写入文件：%1").arg(QDir::toNativeSeparators(printer.outputFileName()))
                         : QStringLiteral("打印机“%1”不能使用。").arg(printer.printerName());
        return false;
    }
    // Pixels per millimetre of the printer: 1200 dpi gives about 47.2.
    const double k = printer.resolution() / 25.4;
    for (int p = first; p <= last; ++p) {
        // newPage is called only between pages, because begin has already started the first one.
        if (p > first && !printer.newPage()) {
            if (error)
                *error = QStringLiteral("打印中断。");
            painter.end();
            return false;
        }
        paintPage(painter, doc.pages[p - 1], k);
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("打印没有完成。");
        return false;
    }
    return true;
}

namespace {

// Radicals and the ideographs that CJK fonts draw with the same glyph.
QHash<uint, uint> radicalEquivalents()
{
    QHash<uint, uint> map;
    for (uint r = 0x2F00; r <= 0x2FD5; ++r) { // Kangxi radicals decompose to their ideograph
        const QString d = QChar(char16_t(r)).decomposition();
        if (d.size() == 1)
            map.insert(r, d.at(0).unicode());
    }
    // The supplement has no decompositions: take the ideograph the CJK font shares the glyph with.
    const QRawFont font = QRawFont::fromFont(QFont(QString::fromLatin1(kSansFamily)));
    if (font.isValid()) {
        QString ideographs;
        for (uint u = 0x4E00; u <= 0x9FFF; ++u)
            ideographs += QChar(char16_t(u));
        const QList<quint32> glyphs = font.glyphIndexesForString(ideographs);
        // Scanning in ascending order means each glyph keeps the lowest ideograph drawn with it;
        // glyph 0, the missing glyph, is skipped.
        QHash<quint32, uint> byGlyph;
        for (int i = 0; i < glyphs.size(); ++i)
            if (glyphs[i] != 0 && !byGlyph.contains(glyphs[i]))
                byGlyph.insert(glyphs[i], 0x4E00 + i);
        QString radicals;
        for (uint r = 0x2E80; r <= 0x2EFF; ++r)
            radicals += QChar(char16_t(r));
        const QList<quint32> rg = font.glyphIndexesForString(radicals);
        // A supplement radical is mapped only when the font draws it with the same glyph as some
        // ideograph.
        for (int i = 0; i < rg.size(); ++i)
            if (rg[i] != 0 && byGlyph.contains(rg[i]))
                map.insert(0x2E80 + i, byGlyph.value(rg[i]));
    }
    return map;
}

// The PDF writer names each glyph by the lowest character the font draws with it: the space
// becomes a tab, and many ideographs (页, 金, 刀 ...) become radicals, which a reader copying or
// searching the text does not expect. Rewrites those entries of the text maps in place; every
// entry keeps its length, so the file's offsets stay right.
void fixTextMaps(QByteArray &pdf)
{
    // Built once on first use, since building it scans the whole ideograph block.
    static const QHash<uint, uint> radicals = radicalEquivalents();
    qsizetype from = 0;
    while (true) {
        const qsizetype begin = pdf.indexOf("begincmap", from);
        if (begin < 0)
            return;
        const qsizetype end = pdf.indexOf("endcmap", begin);
        if (end < 0)
            return;
        from = end;
        qsizetype pos = begin;
        int glyphCodes = 0; // on a bfrange line the first two codes name glyphs, on a bfchar line one
        while (pos < end) {
            qsizetype eol = pdf.indexOf('\n', pos);
            if (eol < 0 || eol > end)
                eol = end;
            const QByteArray line = pdf.mid(pos, eol - pos).trimmed();
            if (line.endsWith("beginbfrange")) {
                glyphCodes = 2;
            } else if (line.endsWith("beginbfchar")) {
                glyphCodes = 1;
            } else if (line.startsWith("endbf")) {
                glyphCodes = 0;
            } else if (glyphCodes > 0) {
                int index = 0;
                // Only codes of exactly four hex digits between angle brackets count. On a line,
                // the first glyphCodes of them are glyph codes and stay unchanged, and the rest
                // are Unicode values. Example: on the bfchar line <0003> <0009>, the <0009>
                // becomes <0020>.
                for (qsizetype i = pdf.indexOf('<', pos); i >= 0 && i + 5 < eol; i = pdf.indexOf('<', i + 1)) {
                    if (pdf.at(i + 5) != '>' || index++ < glyphCodes)
                        continue;
                    bool ok = false;
                    const uint code = pdf.mid(i + 1, 4).toUInt(&ok, 16);
                    const uint fixed = code == 0x0009 ? 0x0020 : radicals.value(code, code);
                    if (ok && fixed != code)
                        pdf.replace(i + 1, 4, QByteArray::number(fixed, 16).toUpper().rightJustified(4, '0'));
                }
            }
            pos = eol + 1;
        }
    }
}

} // namespace

bool exportPdf(const Document &doc, const QString &path, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setCreator(QStringLiteral("StockDesk"));
    if (!printDocument(doc, printer, error))
        return false;
    QFile f(path);
    // Reopened read-write after the printer has closed it, so it can be patched in place.
    if (!f.open(QIODevice::ReadWrite)) {
        if (error)
            *error = QStringLiteral("不能写入文件：%1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QByteArray pdf = f.readAll();
    const QByteArray before = pdf;
    fixTextMaps(pdf);
    // Written back only when something changed; since every entry keeps its length, the file needs
    // no truncating.
    if (pdf != before) {
        f.seek(0);
        f.write(pdf);
    }
    return true;
}

} // namespace sd::report
