#pragma once
#include <QString>
#include <QByteArray>

namespace sd::db::gbk {

// Column sizes are byte counts of GBK text: a Chinese character takes two bytes, ASCII one.
int byteLength(const QString &text);
// Texts are cut at whole characters, never inside a character or between the two halves of a
// character outside the basic plane: by GBK bytes where a column's size counts them, by
// characters where a size counts characters.
enum class Measure { GbkBytes, Characters };
QString cut(const QString &text, int max, Measure measure);
// The longest prefix of text that fits in maxBytes GBK bytes.
inline QString cut(const QString &text, int maxBytes) { return cut(text, maxBytes, Measure::GbkBytes); }
// The first maxChars characters of text.
inline QString cutCharacters(const QString &text, int maxChars) { return cut(text, maxChars, Measure::Characters); }
// The length of text in characters (a character outside the basic plane counts once).
int characterLength(const QString &text);
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);

} // namespace sd::db::gbk
