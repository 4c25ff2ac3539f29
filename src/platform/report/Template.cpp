/*
 * Reads and writes report templates as JSON and provides Template's band and element lookups. Enum
 * values go to and from text through small name tables. Writing rounds lengths and leaves out
 * values equal to the reader's defaults. Reading checks the format marker and version, fills
 * defaults for missing keys, and throws TemplateError with a message for any bad value, repeated
 * band kind or repeated element name. The file functions put the path into the message, and saving
 * goes through QSaveFile so that a failed save leaves the previous file in place.
 */
#include "report/Template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <cmath>

namespace sd::report {

namespace {

const QString kFormatName = QStringLiteral("StockDesk report template");

// Lengths are written to the micrometre, so a value the designer computed reads back as written.
double mm(double v)
{
    // Example: 12.34567 becomes 12.346; -0.0004 rounds to -0 and is written as 0.
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r; // no "-0"
}


// Pairs an enum value with its JSON spelling; each table is used in both directions, so a new enum
// value needs an entry here, or it is written as an empty string and reading that back throws.
template <typename E>
struct Names {
    E value;
    const char *name;
};

constexpr Names<BandKind> kBandNames[] = {
    {BandKind::Title, "title"},           {BandKind::PageHeader, "pageHeader"},
    {BandKind::GroupHeader, "groupHeader"}, {BandKind::ColumnHeader, "columnHeader"},
    {BandKind::Detail, "detail"},         {BandKind::GroupFooter, "groupFooter"},
    {BandKind::Summary, "summary"},       {BandKind::PageFooter, "pageFooter"},
};
constexpr Names<ElementKind> kElementNames[] = {
    {ElementKind::Label, "label"}, {ElementKind::Field, "field"}, {ElementKind::System, "system"},
    {ElementKind::Line, "line"},   {ElementKind::Box, "box"},
};
constexpr Names<SystemValue> kSystemNames[] = {
    {SystemValue::PageSetDesc, "pageSetDesc"}, {SystemValue::PageNumber, "pageNumber"},
    {SystemValue::PageCount, "pageCount"},     {SystemValue::PrintDate, "printDate"},
    {SystemValue::PrintDateTime, "printDateTime"},
};
constexpr Names<HAlign> kHAlignNames[] = {
    {HAlign::Left, "left"}, {HAlign::Center, "center"}, {HAlign::Right, "right"}};
constexpr Names<VAlign> kVAlignNames[] = {
    {VAlign::Top, "top"}, {VAlign::Middle, "middle"}, {VAlign::Bottom, "bottom"}};
constexpr Names<Pipeline> kPipelineNames[] = {{Pipeline::Detail, "detail"}, {Pipeline::Master, "master"}};
constexpr Names<Aggregate> kAggregateNames[] = {
    {Aggregate::None, "none"}, {Aggregate::Sum, "sum"}, {Aggregate::Count, "count"}};
// Frame sides are bit flags, so a frame is written as the list of the sides that are set.
constexpr Names<unsigned> kSideNames[] = {
    {FrameLeft, "left"}, {FrameTop, "top"}, {FrameRight, "right"}, {FrameBottom, "bottom"}};

template <typename E, size_t N>
QString nameOf(const Names<E> (&table)[N], E value)
{
    // The first entry with the value wins; a value missing from the table gives an empty string.
    for (const auto &n : table)
        if (n.value == value)
            return QString::fromLatin1(n.name);
    return {};
}

template <typename E, size_t N>
E valueOf(const Names<E> (&table)[N], const QJsonValue &v, const char *what, E fallback)
{
    // A missing key gives the fallback. A present value that matches no name throws with `what`
    // naming the kind; a non-string reads as an empty string, which matches no name.
    if (v.isUndefined())
        return fallback;
    const QString s = v.toString();
    for (const auto &n : table)
        if (s == QLatin1String(n.name))
            return n.value;
    throw TemplateError(QStringLiteral("未知的%1：%2").arg(QString::fromUtf8(what), s));
}

double number(const QJsonObject &o, const char *key, double fallback = 0)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    // A present value that is not a number, for example "12" written as a string, throws instead
    // of reading as 0.
    if (!v.isDouble())
        throw TemplateError(QStringLiteral("“%1”不是数字").arg(QLatin1String(key)));
    return v.toDouble();
}

QJsonObject fontToJson(const FontSpec &f)
{
    QJsonObject o;
    o.insert(QStringLiteral("family"), f.family);
    o.insert(QStringLiteral("size"), mm(f.pointSize));
    // Only flags that are set are written; the reader treats a missing flag as false.
    if (f.bold)
        o.insert(QStringLiteral("bold"), true);
    if (f.italic)
        o.insert(QStringLiteral("italic"), true);
    if (f.underline)
        o.insert(QStringLiteral("underline"), true);
    return o;
}

FontSpec fontFromJson(const QJsonObject &o)
{
    FontSpec f;
    // A missing family or size keeps the FontSpec default.
    if (o.contains(QLatin1String("family")))
        f.family = o.value(QLatin1String("family")).toString();
    f.pointSize = number(o, "size", f.pointSize);
    // An explicit size of zero or less is rejected.
    if (f.pointSize <= 0)
        throw TemplateError(QStringLiteral("字号必须大于 0"));
    f.bold = o.value(QLatin1String("bold")).toBool();
    f.italic = o.value(QLatin1String("italic")).toBool();
    f.underline = o.value(QLatin1String("underline")).toBool();
    return f;
}

// Only these kinds carry font, alignment, wrapping and frame.
bool hasText(ElementKind k) { return k == ElementKind::Label || k == ElementKind::Field || k == ElementKind::System; }

QJsonObject elementToJson(const Element &e)
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), nameOf(kElementNames, e.kind));
    o.insert(QStringLiteral("name"), e.name);
    o.insert(QStringLiteral("x"), mm(e.rect.x()));
    o.insert(QStringLiteral("y"), mm(e.rect.y()));
    o.insert(QStringLiteral("width"), mm(e.rect.width()));
    o.insert(QStringLiteral("height"), mm(e.rect.height()));
    if (!e.visible)
        o.insert(QStringLiteral("visible"), false);
    // Kind-specific keys are written only for their kind; the reader accepts every key for any
    // kind.
    switch (e.kind) {
    case ElementKind::Label:
        o.insert(QStringLiteral("text"), e.text);
        break;
    case ElementKind::Field:
        o.insert(QStringLiteral("field"), e.field);
        o.insert(QStringLiteral("pipeline"), nameOf(kPipelineNames, e.pipeline));
        if (e.aggregate != Aggregate::None)
            o.insert(QStringLiteral("aggregate"), nameOf(kAggregateNames, e.aggregate));
        if (!e.format.isEmpty())
            o.insert(QStringLiteral("format"), e.format);
        break;
    case ElementKind::System:
        o.insert(QStringLiteral("value"), nameOf(kSystemNames, e.system));
        if (!e.format.isEmpty())
            o.insert(QStringLiteral("format"), e.format);
        break;
    case ElementKind::Line:
    case ElementKind::Box:
        break;
    }
    if (hasText(e.kind)) {
        o.insert(QStringLiteral("font"), fontToJson(e.font));
        o.insert(QStringLiteral("align"), nameOf(kHAlignNames, e.hAlign));
        o.insert(QStringLiteral("valign"), nameOf(kVAlignNames, e.vAlign));
        if (e.wordWrap)
            o.insert(QStringLiteral("wordWrap"), true);
        QJsonArray sides;
        for (const auto &s : kSideNames)
            if (e.frame & s.value)
                sides.append(QString::fromLatin1(s.name));
        if (!sides.isEmpty())
            o.insert(QStringLiteral("frame"), sides);
    }
    // Written for every kind, text elements included.
    o.insert(QStringLiteral("lineWidth"), mm(e.lineWidth));
    return o;
}

Element elementFromJson(const QJsonObject &o)
{
    Element e;
    // A missing kind reads as a label.
    e.kind = valueOf(kElementNames, o.value(QLatin1String("kind")), "元素类型", ElementKind::Label);
    e.name = o.value(QLatin1String("name")).toString();
    if (e.name.isEmpty())
        throw TemplateError(QStringLiteral("元素缺少名称"));
    // Missing coordinates read as 0. Position may be negative; width and height may not.
    e.rect = QRectF(number(o, "x"), number(o, "y"), number(o, "width"), number(o, "height"));
    if (e.rect.width() < 0 || e.rect.height() < 0)
        throw TemplateError(QStringLiteral("元素 %1 的大小不能为负").arg(e.name));
    // Visible defaults to true, because the writer only stores it when it is false.
    e.visible = o.value(QLatin1String("visible")).toBool(true);
    e.text = o.value(QLatin1String("text")).toString();
    e.field = o.value(QLatin1String("field")).toString();
    e.pipeline = valueOf(kPipelineNames, o.value(QLatin1String("pipeline")), "数据管道", Pipeline::Detail);
    e.aggregate = valueOf(kAggregateNames, o.value(QLatin1String("aggregate")), "统计方式", Aggregate::None);
    e.format = o.value(QLatin1String("format")).toString();
    e.system = valueOf(kSystemNames, o.value(QLatin1String("value")), "系统变量", SystemValue::PageSetDesc);
    if (o.contains(QLatin1String("font")))
        e.font = fontFromJson(o.value(QLatin1String("font")).toObject());
    e.hAlign = valueOf(kHAlignNames, o.value(QLatin1String("align")), "对齐方式", HAlign::Left);
    e.vAlign = valueOf(kVAlignNames, o.value(QLatin1String("valign")), "对齐方式", VAlign::Middle);
    e.wordWrap = o.value(QLatin1String("wordWrap")).toBool();
    e.frame = FrameNone;
    // The frame is rebuilt from the side names; for example, ["left","bottom"] gives
    // FrameLeft|FrameBottom, and an unknown side throws.
    for (const QJsonValue &side : o.value(QLatin1String("frame")).toArray()) {
        const unsigned s = valueOf(kSideNames, side, "边框", 0u);
        e.frame |= s;
    }
    // A missing lineWidth keeps the Element default.
    e.lineWidth = number(o, "lineWidth", e.lineWidth);
    return e;
}

} // namespace

QString bandKindName(BandKind kind) { return nameOf(kBandNames, kind); }
QString elementKindName(ElementKind kind) { return nameOf(kElementNames, kind); }

// Shown in messages such as the repeated-band error in fromJson.
QString bandCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::Title: return QStringLiteral("标题");
    case BandKind::PageHeader: return QStringLiteral("页眉");
    case BandKind::GroupHeader: return QStringLiteral("单据表头");
    case BandKind::ColumnHeader: return QStringLiteral("列标题");
    case BandKind::Detail: return QStringLiteral("明细");
    case BandKind::GroupFooter: return QStringLiteral("单据表尾");
    case BandKind::Summary: return QStringLiteral("汇总");
    case BandKind::PageFooter: return QStringLiteral("页脚");
    }
    return {};
}

Band *Template::band(BandKind kind)
{
    for (Band &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

const Band *Template::band(BandKind kind) const
{
    // Shares the search with the non-const overload.
    return const_cast<Template *>(this)->band(kind);
}

Band &Template::ensureBand(BandKind kind)
{
    if (Band *b = band(kind))
        return *b;
    // Inserts before the first band whose kind has a larger enum value. Example: with Title and
    // Detail present, ColumnHeader goes in at index 1. Order is kept only if the list is already
    // sorted, since fromJson keeps bands in file order.
    int at = 0;
    while (at < bands.size() && int(bands[at].kind) < int(kind))
        ++at;
    Band b;
    b.kind = kind;
    bands.insert(at, b);
    // A later insert into `bands` can invalidate this reference.
    return bands[at];
}

Element *Template::element(const QString &name)
{
    // The first match in band order is returned. fromJson rejects repeated names, but templates
    // built in memory are not checked.
    for (Band &b : bands)
        for (Element &e : b.elements)
            if (e.name == name)
                return &e;
    return nullptr;
}

const Element *Template::element(const QString &name) const
{
    return const_cast<Template *>(this)->element(name);
}

QStringList Template::elementNames() const
{
    QStringList names;
    for (const Band &b : bands)
        for (const Element &e : b.elements)
            names << e.name;
    return names;
}

QString Template::uniqueName(const QString &prefix) const
{
    const QStringList used = elementNames();
    // Returns the smallest numbered name not in use: with Label1 and Label3 taken, prefix "Label"
    // gives Label2. The list is finite, so the loop ends.
    for (int i = 1;; ++i) {
        const QString n = prefix + QString::number(i);
        if (!used.contains(n))
            return n;
    }
}

QByteArray toJson(const Template &t)
{
    QJsonObject page;
    page.insert(QStringLiteral("paperWidth"), mm(t.page.paperWidth));
    page.insert(QStringLiteral("paperHeight"), mm(t.page.paperHeight));
    page.insert(QStringLiteral("orientation"),
                t.page.orientation == Orientation::Portrait ? QStringLiteral("portrait") : QStringLiteral("landscape"));
    page.insert(QStringLiteral("marginLeft"), mm(t.page.marginLeft));
    page.insert(QStringLiteral("marginTop"), mm(t.page.marginTop));
    page.insert(QStringLiteral("marginRight"), mm(t.page.marginRight));
    page.insert(QStringLiteral("marginBottom"), mm(t.page.marginBottom));

    QJsonArray bands;
    for (const Band &b : t.bands) {
        QJsonObject o;
        o.insert(QStringLiteral("kind"), bandKindName(b.kind));
        o.insert(QStringLiteral("height"), mm(b.height));
        if (!b.visible)
            o.insert(QStringLiteral("visible"), false);
        QJsonArray elements;
        for (const Element &e : b.elements)
            elements.append(elementToJson(e));
        o.insert(QStringLiteral("elements"), elements);
        bands.append(o);
    }

    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormatName);
    // The current version is always written; fromJson rejects files newer than it.
    root.insert(QStringLiteral("version"), Template::kFormatVersion);
    root.insert(QStringLiteral("title"), t.title);
    root.insert(QStringLiteral("page"), page);
    root.insert(QStringLiteral("linesPerPage"), t.linesPerPage);
    root.insert(QStringLiteral("fillLastPage"), t.fillLastPage);
    root.insert(QStringLiteral("bands"), bands);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

Template fromJson(const QByteArray &json)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    // Invalid JSON and a non-object root get the same message as a wrong format marker.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw TemplateError(QStringLiteral("不是本程序的报表模板格式"));
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != kFormatName)
        throw TemplateError(QStringLiteral("不是本程序的报表模板格式"));
    // A missing or non-integer version reads as -1 and is rejected.
    const int version = root.value(QLatin1String("version")).toInt(-1);
    if (version < 1)
        throw TemplateError(QStringLiteral("模板缺少有效的版本号"));
    if (version > Template::kFormatVersion)
        throw TemplateError(QStringLiteral("模板版本 %1 比本程序能读取的版本 %2 新")
                                .arg(version)
                                .arg(Template::kFormatVersion));

    Template t;
    t.title = root.value(QLatin1String("title")).toString();
    // A missing page object reads as empty, so every page value takes its default.
    const QJsonObject page = root.value(QLatin1String("page")).toObject();
    t.page.paperWidth = number(page, "paperWidth", kA4Width);
    t.page.paperHeight = number(page, "paperHeight", kA4Height);
    const QString orientation = page.value(QLatin1String("orientation")).toString(QStringLiteral("portrait"));
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
        throw TemplateError(QStringLiteral("未知的纸张方向：%1").arg(orientation));
    t.page.orientation = orientation == QLatin1String("portrait") ? Orientation::Portrait : Orientation::Landscape;
    t.page.marginLeft = number(page, "marginLeft", kDefaultMargin);
    t.page.marginTop = number(page, "marginTop", kDefaultMargin);
    t.page.marginRight = number(page, "marginRight", kDefaultMargin);
    t.page.marginBottom = number(page, "marginBottom", kDefaultMargin);
    // Margins that leave no printable width or height are rejected.
    if (t.page.printableWidth() <= 0 || t.page.printableHeight() <= 0)
        throw TemplateError(QStringLiteral("纸张减去页边距后没有可打印的区域"));
    // A missing or non-integer value reads as 0.
    t.linesPerPage = root.value(QLatin1String("linesPerPage")).toInt(0);
    if (t.linesPerPage < 0)
        throw TemplateError(QStringLiteral("每页行数不能为负"));
    t.fillLastPage = root.value(QLatin1String("fillLastPage")).toBool();

    // Band kinds are checked per template. Names are checked across all bands, so element names
    // are unique template-wide, which element() depends on.
    QSet<BandKind> seenBands;
    QSet<QString> seenNames;
    for (const QJsonValue &bv : root.value(QLatin1String("bands")).toArray()) {
        const QJsonObject bo = bv.toObject();
        Band b;
        // A missing kind reads as detail, so two bands without a kind fail as a repeated detail
        // band.
        b.kind = valueOf(kBandNames, bo.value(QLatin1String("kind")), "区域类型", BandKind::Detail);
        if (seenBands.contains(b.kind))
            throw TemplateError(QStringLiteral("区域“%1”出现了两次").arg(bandCaption(b.kind)));
        seenBands.insert(b.kind);
        b.height = number(bo, "height", b.height);
        if (b.height < 0)
            throw TemplateError(QStringLiteral("区域高度不能为负"));
        b.visible = bo.value(QLatin1String("visible")).toBool(true);
        for (const QJsonValue &ev : bo.value(QLatin1String("elements")).toArray()) {
            Element e = elementFromJson(ev.toObject());
            if (seenNames.contains(e.name))
                throw TemplateError(QStringLiteral("元素名称 %1 重复").arg(e.name));
            seenNames.insert(e.name);
            b.elements.append(e);
        }
        // Bands are kept in file order and not sorted.
        t.bands.append(b);
    }
    return t;
}

Template loadTemplateFile(const QString &path)
{
    // Built once, so every message shows the same native absolute path.
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    QFileInfo info(path);
    // A folder at the path counts as not found.
    if (!info.exists() || !info.isFile())
        throw TemplateError(QStringLiteral("File not found: ") + shown);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("报表模板文件不能打开：%1\n%2").arg(shown, f.errorString()));
    try {
        return fromJson(f.readAll());
    } catch (const TemplateError &e) {
        throw TemplateError(QStringLiteral("报表模板文件不能读取：%1\n%2").arg(shown, e.message()));
    }
}

void saveTemplateFile(const Template &t, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Creates any missing folders first, so a save into a new report folder can work.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves the old file. The checks stop at the first step that fails.
    if (!f.open(QIODevice::WriteOnly) || f.write(toJson(t)) < 0 || !f.commit())
        throw TemplateError(QStringLiteral("报表模板文件不能保存：%1\n%2").arg(shown, f.errorString()));
}

} // namespace sd::report
