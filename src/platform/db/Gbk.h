#pragma once
#include <QString>
#include <QByteArray>

namespace sd::db::gbk {

// Column sizes are byte counts of GBK text: a Chinese character takes two bytes, ASCII one.
int byteLength(const QString &text);
// The longest prefix of text that fits in maxBytes GBK bytes, never splitting a character.
QString cut(const QString &text, int maxBytes);
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);

} // namespace sd::db::gbk
