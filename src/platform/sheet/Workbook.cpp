/*
 * Routes a workbook path to the .xls or .xlsx reader by the file's first bytes, turns the cells a
 * reader collects into a table with named columns, and builds the operator messages both readers
 * throw. readSheet and sheetNames share readAny. readSheet asks for one sheet. sheetNames passes
 * no wanted names, so the reader collects every name and then fails with NoSheet, which sheetNames
 * swallows. Every failure leaves as a SheetError whose kind tells the caller why.
 */
#include "Workbook.h"
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace sd::sheet {

SheetError::SheetError(SheetErrorKind kind, const QString &message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message)
{
}

QString numberText(double value)
{
    // Infinities and NaN cannot go through the integer cast below, so they keep Qt's own spelling.
    if (!std::isfinite(value))
        return QString::number(value);
    // Whole values under 1e15 print as integers, so 42.0 gives "42" and a long code such as
    // 123456789012 shows no exponent. Anything else gets 15 significant digits: 1.5 gives "1.5"
    // and 1e20 gives "1e+20".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value)); // also turns -0 into 0
    QString text = QString::number(value, 'g', 15);
    return text;
}

namespace detail {

QString noSheetMessage(const QStringList &wanted)
{
    // An empty wanted list names the default sheet, so the message never shows a blank name.
    const QString name = wanted.isEmpty() ? QStringLiteral("sheet1") : wanted.first();
    return QStringLiteral("EXCEL表中没有名为%1的工作表！\n请把要导入的数据放在名为%1的工作表中，第一行为列名。").arg(name);
}

QString damagedMessage(const QString &path)
{
    // The message shows only the file name, while the not-found messages keep the whole path.
    return QStringLiteral("文件“%1”已损坏或不是EXCEL工作簿，不能读取！").arg(QFileInfo(path).fileName());
}

QString passwordMessage(const QString &path)
{
    return QStringLiteral("EXCEL表“%1”设有打开密码，不能读取！\n请在电子表格程序中取消密码并保存后再导入。")
        .arg(QFileInfo(path).fileName());
}

SheetTable tableFromCells(QList<QStringList> cells)
{
    SheetTable table;
    if (cells.isEmpty())
        return table;
    // The table starts as wide as its longest row and is then trimmed from the right.
    int width = 0;
    for (const QStringList &row : std::as_const(cells))
        width = std::max(width, int(row.size()));
    // Trailing columns with neither a name nor a value are no columns.
    QStringList header = cells.takeFirst();
    // Example: header ("Code", "", "", "") and one row ("1", null, "x"). The fourth column has no
    // name and no value, so width drops to 3. The third column holds a non-null value and stops
    // the loop, giving columns Code, F2, F3. A header cell of spaces counts as unnamed, but a data
    // cell counts as soon as it is not null.
    while (width > 0) {
        bool used = width - 1 < header.size() && !header.at(width - 1).trimmed().isEmpty();
        for (const QStringList &row : std::as_const(cells))
            used = used || (width - 1 < row.size() && !row.at(width - 1).isNull());
        if (used)
            break;
        --width;
    }
    for (int c = 0; c < width; ++c) {
        const QString name = c < header.size() ? header.at(c).trimmed() : QString();
        table.columns << (name.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : name);
    }
    table.rows.reserve(cells.size());
    // Rows whose cells are all null are dropped, so blank lines inside the sheet vanish. The rest
    // are padded with nulls or cut so that each has exactly width cells.
    for (QStringList &row : cells) {
        bool any = false;
        for (const QString &v : std::as_const(row))
            any = any || !v.isNull();
        if (!any)
            continue;
        while (row.size() < width)
            row << QString();
        if (row.size() > width)
            row.erase(row.begin() + width, row.end());
        table.rows << row;
    }
    return table;
}

} // namespace detail

namespace {

enum class FileKind { Xls, Xlsx, EncryptedOffice, Unknown };

FileKind fileKind(const QString &path)
{
    // A file that exists but cannot be opened, for instance one held by another program, is
    // reported as NotFound, not Damaged.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(SheetErrorKind::NotFound,
                         QStringLiteral("不能打开文件“%1”，请检查文件是否存在以及是否被其它程序占用！").arg(path));
    const QByteArray head = f.read(8);
    // A zip archive's leading bytes mean an .xlsx package; nothing inside the zip is checked here.
    if (head.startsWith("PK\x03\x04"))
        return FileKind::Xlsx;
    // For this eight-byte header the whole rest of the file is loaded and searched, so telling the
    // two kinds apart costs a full read of the workbook.
    if (head == QByteArray::fromHex("d0cf11e0a1b11ae1")) {
        // A protected .xlsx is a compound file holding the encrypted package instead of a zip.
        const QByteArray all = f.readAll();
        // The stream name is written with a zero byte after each letter, so the literal holds
        // embedded zeros and its size must be given; without it the array would end after the
        // first character.
        const QByteArray marker = QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
        return all.contains(marker) ? FileKind::EncryptedOffice : FileKind::Xls;
    }
    return FileKind::Unknown;
}

SheetTable readAny(const QString &path, const QStringList &names, const Progress &progress, QStringList *allNames)
{
    // Missing paths and directories fail here with a NotFound message before any byte is read.
    if (!QFileInfo(path).isFile())
        throw SheetError(SheetErrorKind::NotFound, QStringLiteral("找不到文件“%1”！").arg(path));
    switch (fileKind(path)) {
    case FileKind::Xls:
        return detail::readXls(path, names, progress, allNames);
    case FileKind::Xlsx:
        return detail::readXlsx(path, names, progress, allNames);
    case FileKind::EncryptedOffice:
        throw SheetError(SheetErrorKind::Password, detail::passwordMessage(path));
    case FileKind::Unknown:
        break;
    }
    // Unknown headers fall out of the switch and are reported as damaged.
    throw SheetError(SheetErrorKind::Damaged, detail::damagedMessage(path));
}

} // namespace

SheetTable readSheet(const QString &path, const QStringList &names, const Progress &progress)
{
    return readAny(path, names, progress, nullptr);
}

QStringList sheetNames(const QString &path)
{
    QStringList all;
    try {
        // No sheet name can match an empty list, so the reader fills all with every name and then
        // throws NoSheet. Only that kind is swallowed; every other error still reaches the caller.
        readAny(path, {}, {}, &all);
    } catch (const SheetError &e) {
        if (e.kind() != SheetErrorKind::NoSheet)
            throw;
    }
    return all;
}

} // namespace sd::sheet
