#include "Gbk.h"
#include <QStringEncoder>
#include <QStringDecoder>
#include <QList>

namespace sd::db::gbk {

QByteArray encode(const QString &text)
{
    QStringEncoder enc("GBK");
    return enc.encode(text);
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder dec("GBK");
    return dec.decode(bytes);
}

static int charBytes(char32_t cp)
{
    // ASCII takes one byte, the rest of the basic plane two (GBK's double-byte range; the few
    // characters outside it are written the same width), characters beyond it four (GB18030).
    if (cp < 0x80)
        return 1;
    return cp > 0xFFFF ? 4 : 2;
}

int byteLength(const QString &text)
{
    int n = 0;
    for (char32_t cp : text.toUcs4())
        n += charBytes(cp);
    return n;
}

int characterLength(const QString &text)
{
    return int(text.toUcs4().size());
}

QString cut(const QString &text, int max, Measure measure)
{
    if (max <= 0)
        return {};
    int used = 0;
    QString out;
    for (char32_t cp : text.toUcs4()) {
        const int w = measure == Measure::GbkBytes ? charBytes(cp) : 1;
        if (used + w > max)
            break;
        used += w;
        out += QString::fromUcs4(&cp, 1);
    }
    return out;
}

} // namespace sd::db::gbk
