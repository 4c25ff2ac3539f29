#pragma once
#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

// A banded report template: page settings, bands from top to bottom and the elements inside
// them. All lengths are millimetres; element positions are relative to the band's top-left
// corner, which sits at the left margin.
namespace sd::report {

inline constexpr double kA4Width = 210.079;
inline constexpr double kA4Height = 297.127;
inline constexpr double kDefaultMargin = 6.35;

// The families every shipped layout names; CJK text needs one of them to render.
inline constexpr const char *kSansFamily = "Noto Sans CJK SC";
inline constexpr const char *kSerifFamily = "Noto Serif CJK SC";

enum class Orientation { Portrait, Landscape };

struct PageSetup {
    double paperWidth = kA4Width;   // as the paper is named, portrait
    double paperHeight = kA4Height;
    Orientation orientation = Orientation::Portrait;
    double marginLeft = kDefaultMargin, marginTop = kDefaultMargin;
    double marginRight = kDefaultMargin, marginBottom = kDefaultMargin;

    double width() const { return orientation == Orientation::Portrait ? paperWidth : paperHeight; }
    double height() const { return orientation == Orientation::Portrait ? paperHeight : paperWidth; }
    double printableWidth() const { return width() - marginLeft - marginRight; }
    double printableHeight() const { return height() - marginTop - marginBottom; }
    bool operator==(const PageSetup &) const = default;
};

struct FontSpec {
    QString family = QString::fromLatin1(kSerifFamily);
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &) const = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// Which sides of an element's rectangle are ruled.
enum FrameSide : unsigned { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

enum class ElementKind {
    Label,  // fixed text; windows fill named labels before printing
    Field,  // a value of the current row of a data pipeline
    System, // page number, page count, print date
    Line,   // a straight line from the rectangle's top-left to its bottom-right corner
    Box,    // a rectangle outline
};

enum class SystemValue {
    PageSetDesc, // "第 N 页 共 M 页"
    PageNumber,
    PageCount,
    PrintDate,     // yyyy-MM-dd
    PrintDateTime, // yyyy-MM-dd hh:mm
};

enum class Pipeline {
    Detail, // the rows the report lists (bill lines for a bill)
    Master, // the bill header row of the current group
};

enum class Aggregate { None, Sum, Count };

struct Element {
    ElementKind kind = ElementKind::Label;
    QString name;     // unique inside the template; windows find labels by it
    QRectF rect;      // mm, relative to the band
    QString text;     // Label: the caption
    QString field;    // Field: the dataset field
    Pipeline pipeline = Pipeline::Detail;
    Aggregate aggregate = Aggregate::None; // Field in a footer: total over the rows printed
    QString format;   // Field/System: number format ("0.00", "#,##0.00") or date format
    SystemValue system = SystemValue::PageSetDesc;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Middle;
    unsigned frame = FrameNone;
    double lineWidth = 0.2; // mm, for frames, lines and boxes
    bool wordWrap = false;
    bool visible = true;
    bool operator==(const Element &) const = default;
};

enum class BandKind {
    Title,        // once, at the top of the first page
    PageHeader,   // top of every page
    GroupHeader,  // per bill header row, repeated on every page of that bill
    ColumnHeader, // column titles, repeated on every page
    Detail,       // once per row
    GroupFooter,  // after the last row of each bill
    Summary,      // once, after the last row
    PageFooter,   // bottom of every page
};

struct Band {
    BandKind kind = BandKind::Detail;
    double height = 8; // mm
    bool visible = true;
    QVector<Element> elements;
    bool operator==(const Band &) const = default;
};

struct Template {
    static constexpr int kFormatVersion = 1;

    QString title; // shown by the preview and the designer
    PageSetup page;
    // Detail rows per page; 0 lets them run to the bottom of the page. The window may set its
    // own count (a bill's print line count) before printing.
    int linesPerPage = 0;
    // Fill the last page of each group with blank ruled lines up to linesPerPage.
    bool fillLastPage = false;
    QVector<Band> bands;

    bool operator==(const Template &) const = default;

    Band *band(BandKind kind);
    const Band *band(BandKind kind) const;
    Band &ensureBand(BandKind kind); // adds the band in its place when missing
    Element *element(const QString &name);
    const Element *element(const QString &name) const;
    QStringList elementNames() const;
    // A name of the form prefix + number not yet used in the template.
    QString uniqueName(const QString &prefix) const;
};

QString bandKindName(BandKind kind);     // the file's word ("detail")
QString bandCaption(BandKind kind);      // the designer's caption ("明细")
QString elementKindName(ElementKind kind);

// Reading and writing the template file: JSON text, keys sorted, so a file read and written
// back is byte-for-byte the same.
QByteArray toJson(const Template &t);
// Throws TemplateError when the text is not a template of a version this program reads.
Template fromJson(const QByteArray &json);

class TemplateError : public std::exception {
public:
    explicit TemplateError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// File access. loadTemplateFile throws TemplateError with "File not found: <path>" for a missing
// file and a message naming the path for one that cannot be read or is not a template.
Template loadTemplateFile(const QString &path);
// Writes through a temporary file so a failed save leaves the old template intact; throws
// TemplateError on failure.
void saveTemplateFile(const Template &t, const QString &path);

} // namespace sd::report
