/*
 * Reads one sheet of an .xlsx package into the row-by-row text cells that tableFromCells turns
 * into a SheetTable. readXlsx reads the workbook part for its 1904 flag and for the wanted sheet's
 * relationship id. It resolves that id to a part path through the workbook relationships, loads
 * the optional shared strings and cell styles, then streams the sheet's rows. A number cell is
 * shown as a number, or it is converted from serial days when its style's number format looks like
 * a date or a time. Package keeps the zip open for the whole call and closes it on any throw.
 */
#include "Workbook.h"
#include <QDate>
#include <QFile>
#include <QHash>
#include <QTime>
#include <QXmlStreamReader>
#include <cmath>
#include <minizip/unzip.h>

namespace sd::sheet::detail {

namespace {

// How a number cell is shown: as a number, or as a date, a time or both.
enum class NumberLook { Plain, Date, Time, DateTime };

// The zip package of a workbook, read with minizip: the same zip code the .xlsx export loads,
// so the process holds one copy of it (QuaZip exports the same function names, and a second copy
// would take over the export's calls).
class Package {
public:
    // The path is kept in the file system's 8-bit encoding for minizip.
    explicit Package(const QString &path) : m_path(QFile::encodeName(path)) {}
    ~Package()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;
    bool open()
    {
        m_zip = unzOpen64(m_path.constData());
        return m_zip != nullptr;
    }
    // A last argument of 2 matches the part name without regard to case. On success the found part
    // becomes minizip's current file, which part() then opens, so has must run right before
    // opening.
    bool has(const QString &name) { return unzLocateFile(m_zip, name.toUtf8().constData(), 2) == UNZ_OK; }
    // The part's bytes; throws when it is missing or cannot be unpacked.
    QByteArray part(const QString &name, const QString &path)
    {
        if (!has(name) || unzOpenCurrentFile(m_zip) != UNZ_OK)
            throw SheetError(SheetErrorKind::Damaged, damagedMessage(path));
        QByteArray data;
        // The part is copied out in 64 KiB pieces through a stack buffer.
        char buffer[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0)
            data.append(buffer, n);
        // A short or damaged part reports an error here, or a wrong check sum on closing.
        const int closed = unzCloseCurrentFile(m_zip);
        // Both a negative read result and a failed close mark the part Damaged, so a truncated
        // part never yields partial data.
        if (n < 0 || closed != UNZ_OK)
            throw SheetError(SheetErrorKind::Damaged, damagedMessage(path));
        return data;
    }

private:
    QByteArray m_path;
    unzFile m_zip = nullptr;
};

// The text of the element the reader stands on, its runs joined and phonetic hints left out.
QString richText(QXmlStreamReader &xml)
{
    QString text;
    // The element's name is saved before reading on, because xml.name() changes with each token.
    // Reading stops at the first end tag with that name.
    const QStringView end = xml.name();
    const QString endName = end.toString();
    // Text inside rPh is skipped, and the counter keeps nested rPh elements balanced.
    int depthInPhonetic = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("rPh"))
                ++depthInPhonetic;
            else if (xml.name() == QLatin1String("t") && depthInPhonetic == 0)
                text += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("rPh"))
                --depthInPhonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

// Column number (0-based) of a reference like "AB12"; -1 when there is none.
int columnOf(QStringView ref)
{
    int col = 0;
    int i = 0;
    // Letters are read as a base-26 number with A as 1: "AB12" gives 1*26+2 = 28, returned as 27.
    // A reference with no leading letter gives -1, so the caller uses the next column.
    for (; i < ref.size() && ref.at(i).isLetter(); ++i)
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
    return i == 0 ? -1 : col - 1;
}

NumberLook lookOfFormat(int id, const QString &code)
{
    // Built-in format ids in these ranges are taken as dates, 22 as a date and time, and the next
    // ranges as times, without looking at any code.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return NumberLook::Date;
    if (id == 22)
        return NumberLook::DateTime;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return NumberLook::Time;
    // Other ids are decided by their custom code; an id with no code is a plain number.
    if (code.isEmpty())
        return NumberLook::Plain;
    // Leave out quoted text, escaped characters and bracketed parts (colours, locales) before
    // looking for the letters of dates and times.
    QString bare;
    bool quoted = false;
    int bracket = 0;
    // Example: [Red]"Total "0.00 leaves bare as "0.00", which has no date or time letters, so it
    // is Plain. yyyy-mm-dd hh:mm leaves both date and time letters, so it is DateTime.
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (ch == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted) {
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            // Skipping one more character drops the character that the escape, padding or repeat
            // mark applies to.
            ++i;
        } else if (ch == QLatin1Char('[')) {
            ++bracket;
        } else if (ch == QLatin1Char(']')) {
            bracket = std::max(0, bracket - 1);
        } else if (bracket == 0) {
            bare += ch.toLower();
        }
    }
    // An m counts as a month only when no h or s is present, because otherwise it reads as
    // minutes: mm:ss is a time and mm/yy a date.
    const bool date = bare.contains(QLatin1Char('y')) || bare.contains(QLatin1Char('d'))
                      || (bare.contains(QLatin1Char('m')) && !bare.contains(QLatin1Char('h'))
                          && !bare.contains(QLatin1Char('s')));
    const bool time = bare.contains(QLatin1Char('h')) || bare.contains(QLatin1Char('s'));
    if (date && time)
        return NumberLook::DateTime;
    if (date)
        return NumberLook::Date;
    if (time)
        return NumberLook::Time;
    return NumberLook::Plain;
}

QString serialText(double serial, NumberLook look, bool date1904)
{
    // Serials count days from one of two bases, chosen by the workbook's 1904 flag.
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    double whole = std::floor(serial);
    // The fraction of a day is rounded to whole seconds. A fraction so close to 1 that it rounds
    // to 86400 rolls over to 00:00:00 of the next day instead of making an invalid time.
    int seconds = int(std::lround((serial - whole) * 86400.0));
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += 1;
    }
    const QString dateText = base.addDays(qint64(whole)).toString(QStringLiteral("yyyy-MM-dd"));
    const QString timeText = QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
    switch (look) {
    case NumberLook::Time:
        return timeText;
    case NumberLook::DateTime:
        // A date-time at exactly midnight shows its date alone, the same way the .xls reader cuts
        // it.
        return seconds == 0 ? dateText : dateText + QLatin1Char(' ') + timeText;
    // Date, and any other look, gives only the date text and drops the time of day.
    default:
        return dateText;
    }
}

struct Styles {
    // Indexed by a cell's s attribute: one entry per xf inside cellXfs, in document order.
    QVector<NumberLook> looks; // per cell format index
};

Styles readStyles(const QByteArray &data)
{
    Styles styles;
    QHash<int, QString> codes;
    QXmlStreamReader xml(data);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            // Custom codes are collected into codes and looked up as each xf is seen, so they take
            // effect only if the numFmt elements come before cellXfs in the part.
            if (name == QLatin1String("numFmt")) {
                codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                             xml.attributes().value(QLatin1String("formatCode")).toString());
            } else if (name == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (name == QLatin1String("xf") && inCellXfs) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                styles.looks << lookOfFormat(id, codes.value(id));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return styles;
}

QStringList readSharedStrings(const QByteArray &data)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        // Each si becomes one entry, so a list index equals the shared-string index that a cell's
        // value holds; rich-text runs are joined.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings << richText(xml);
    }
    return strings;
}

// The path of a part named by a relationship target, relative to xl/ unless absolute.
QString partPath(const QString &target)
{
    // Examples: "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml",
    // "/xl/worksheets/sheet1.xml" only loses its slash, and each leading "../" is removed before
    // xl/ is prefixed.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QString t = target;
    while (t.startsWith(QLatin1String("../")))
        t = t.mid(3);
    return QStringLiteral("xl/") + t;
}

} // namespace

SheetTable readXlsx(const QString &path, const QStringList &names, const Progress &progress, QStringList *allNames)
{
    Package zip(path);
    // A file that is not a zip at all fails here as Damaged.
    if (!zip.open())
        throw SheetError(SheetErrorKind::Damaged, damagedMessage(path));

    // The workbook: its sheets and whether its dates count from 1904.
    QString wantedId;
    bool date1904 = false;
    {
        QXmlStreamReader xml(zip.part(QStringLiteral("xl/workbook.xml"), path));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const auto v = xml.attributes().value(QLatin1String("date1904"));
                // Either written form of a true flag switches the date base.
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet")) {
                const QString name = xml.attributes().value(QLatin1String("name")).toString();
                if (allNames)
                    *allNames << name;
                // The first sheet matching any wanted name without regard to case wins; later
                // sheets only add to allNames. The id attribute is matched by its local name, so
                // its namespace prefix does not matter.
                if (wantedId.isEmpty() && names.contains(name, Qt::CaseInsensitive)) {
                    for (const QXmlStreamAttribute &a : xml.attributes())
                        if (a.name() == QLatin1String("id"))
                            wantedId = a.value().toString();
                }
            }
        }
        if (xml.hasError())
            throw SheetError(SheetErrorKind::Damaged, damagedMessage(path));
    }
    // An empty id also covers a matched sheet that carried no id attribute.
    if (wantedId.isEmpty())
        throw SheetError(SheetErrorKind::NoSheet, noSheetMessage(names));

    QString sheetPart;
    {
        QXmlStreamReader xml(zip.part(QStringLiteral("xl/_rels/workbook.xml.rels"), path));
        while (!xml.atEnd()) {
            // Relationship ids are compared exactly, unlike sheet names.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship")
                && xml.attributes().value(QLatin1String("Id")) == wantedId)
                sheetPart = partPath(xml.attributes().value(QLatin1String("Target")).toString());
        }
    }
    // A relationship id found nowhere in the relationships part leaves sheetPart empty.
    if (sheetPart.isEmpty())
        throw SheetError(SheetErrorKind::Damaged, damagedMessage(path));

    // Both parts are optional. Without shared strings any s-type cell fails the index check below,
    // and without styles every number is plain.
    const QStringList shared = zip.has(QStringLiteral("xl/sharedStrings.xml"))
                                   ? readSharedStrings(zip.part(QStringLiteral("xl/sharedStrings.xml"), path))
                                   : QStringList();
    const Styles styles = zip.has(QStringLiteral("xl/styles.xml"))
                              ? readStyles(zip.part(QStringLiteral("xl/styles.xml"), path))
                              : Styles();

    const QByteArray data = zip.part(sheetPart, path);
    // A rough count of rows for the progress bar, without parsing twice.
    const int total = int(data.count("<row ")) + int(data.count("<row>"));

    QList<QStringList> cells;
    QXmlStreamReader xml(data);
    int nextRow = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("row"))
            continue;
        const auto r = xml.attributes().value(QLatin1String("r"));
        // r is 1-based and becomes 0-based; a row without r follows the previous one. A
        // non-numeric r turns into -1 and, like a row number that goes back, fails as Damaged.
        const int rowNo = r.isEmpty() ? nextRow : r.toInt() - 1;
        // The upper bound caps how many empty rows the padding below can add.
        if (rowNo < nextRow || rowNo > 1048576)
            throw SheetError(SheetErrorKind::Damaged, damagedMessage(path));
        // Rows the sheet leaves out are empty rows.
        while (cells.size() < rowNo)
            cells << QStringList();
        nextRow = rowNo + 1;
        QStringList row;
        int nextCol = 0;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("row"))
                break;
            if (token != QXmlStreamReader::StartElement || xml.name() != QLatin1String("c"))
                continue;
            const QXmlStreamAttributes attrs = xml.attributes();
            const int refCol = columnOf(attrs.value(QLatin1String("r")));
            // A cell without a usable reference follows the previous cell; the bound below limits
            // the null padding.
            const int col = refCol >= 0 ? refCol : nextCol;
            if (col > 16384)
                throw SheetError(SheetErrorKind::Damaged, damagedMessage(path));
            nextCol = col + 1;
            const QString type = attrs.value(QLatin1String("t")).toString();
            const int style = attrs.value(QLatin1String("s")).toInt();
            QString raw;
            bool hasValue = false;
            QString inlineText;
            // This loop reads up to the cell's end tag, taking the v text or the joined runs of an
            // inline is element.
            while (!xml.atEnd()) {
                const auto t = xml.readNext();
                if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c"))
                    break;
                if (t != QXmlStreamReader::StartElement)
                    continue;
                if (xml.name() == QLatin1String("v")) {
                    raw = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    inlineText = richText(xml);
                    hasValue = true;
                }
            }
            QString value;
            // Shared indexes go into the string list, inline text is taken as is, and booleans
            // become TRUE or FALSE. str and e values stay as written, d values keep their first
            // ten characters, and anything else is parsed as a number.
            if (!hasValue) {
                value = QString();
            } else if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = raw.toInt(&ok);
                // An index that is not a number or lies outside the shared list fails the read as
                // Damaged instead of giving a blank.
                if (!ok || index < 0 || index >= shared.size())
                    throw SheetError(SheetErrorKind::Damaged, damagedMessage(path));
                value = shared.at(index);
            } else if (type == QLatin1String("inlineStr")) {
                value = inlineText;
            } else if (type == QLatin1String("b")) {
                value = raw == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                value = raw;
            } else if (type == QLatin1String("d")) {
                value = raw.left(10);
            } else {
                bool ok = false;
                const double number = raw.toDouble(&ok);
                // Raw text that does not parse as a number is kept as written.
                if (!ok) {
                    value = raw;
                } else {
                    // A style index with no entry counts as plain. Example: 45000.5 under a
                    // date-time style becomes its date followed by 12:00:00.
                    const NumberLook look = style < styles.looks.size() ? styles.looks.at(style) : NumberLook::Plain;
                    value = look == NumberLook::Plain ? numberText(number) : serialText(number, look, date1904);
                }
            }
            // Empty results become null so that tableFromCells treats them as empty cells.
            if (value.isEmpty())
                value = QString();
            // Columns skipped before this cell are padded with nulls, so each value lands at its
            // column index.
            while (row.size() < col)
                row << QString();
            row << value;
        }
        cells << row;
        // Progress is reported every 500 listed rows against the rough total, padded rows
        // included.
        if (progress && (cells.size() % 500 == 0) && !progress(int(cells.size()), total))
            throw SheetError(SheetErrorKind::Cancelled, QStringLiteral("读取已取消。"));
    }
    // An XML error ends the loop through atEnd and becomes Damaged here, so a broken sheet never
    // returns partial rows.
    if (xml.hasError())
        throw SheetError(SheetErrorKind::Damaged, damagedMessage(path));
    // A final call reports done equal to total, so the callback sees completion even when the
    // rough count was off.
    if (progress && !progress(int(cells.size()), int(cells.size())))
        throw SheetError(SheetErrorKind::Cancelled, QStringLiteral("读取已取消。"));
    return tableFromCells(std::move(cells));
}

} // namespace sd::sheet::detail
