#pragma once
#include "report/Layout.h"
#include <QFont>
#include <QImage>

class QPainter;
class QPrinter;

namespace sd::report {

// The font a template asks for at a device resolution (pixels per millimetre). Families that
// are not installed, and glyphs a family lacks, fall back to the simplified-Chinese CJK fonts.
QFont deviceFont(const FontSpec &spec, double pxPerMm);

// Paints one page with the paper's top-left corner at `origin` (device pixels).
void paintPage(QPainter &painter, const Page &page, double pxPerMm, QPointF origin = {});

// One page as an image, white paper; `pxPerMm` 96/25.4 is 100 % on a usual screen.
QImage pageImage(const Document &doc, int page, double pxPerMm);

// Prints the pages fromPage..toPage (1-based, 0 = to the end) on a printer set up by the caller.
// The paper size and orientation come from the document. Returns false with a message when the
// printer cannot be opened.
bool printDocument(const Document &doc, QPrinter &printer, QString *error, int fromPage = 1, int toPage = 0);

// Writes the document as a PDF file.
bool exportPdf(const Document &doc, const QString &path, QString *error);

} // namespace sd::report
