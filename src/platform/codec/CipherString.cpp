/*
 * Enciphers and deciphers bytes and text with single DES through Nettle, each 8-byte block on its
 * own under one key. desBlock handles a single block. desEncrypt appends a final block whose last
 * byte records how many data bytes it carries, and desDecrypt cuts the output back by that count.
 * cipherString wraps the pair with UTF-8 and Base64 for text. Keys are cut or zero-filled to 8
 * bytes, and scriptKey derives a fixed 8-byte key from a built-in phrase.
 */
#include "CipherString.h"
#include <nettle/des.h>

namespace sd::codec {

namespace {

void prepareKey(des_ctx *ctx, const QByteArray &key8)
{
    // A 5-byte key gets three zero bytes; bytes after the eighth are dropped.
    QByteArray k = key8.left(8);
    k.append(QByteArray(8 - k.size(), '\0'));
    // des_set_key returns 0 for a weak key; the cipher still works with it, so go on.
    des_set_key(ctx, reinterpret_cast<const uint8_t *>(k.constData()));
}

} // namespace

QByteArray desBlock(const QByteArray &block8, const QByteArray &key8, bool encrypt)
{
    des_ctx ctx;
    prepareKey(&ctx, key8);
    QByteArray out(8, '\0');
    // A short block is zero-filled to 8 bytes and a longer one is cut, so the result is always 8
    // bytes.
    QByteArray in = block8.left(8);
    in.append(QByteArray(8 - in.size(), '\0'));
    auto *dst = reinterpret_cast<uint8_t *>(out.data());
    auto *src = reinterpret_cast<const uint8_t *>(in.constData());
    if (encrypt)
        des_encrypt(&ctx, 8, dst, src);
    else
        des_decrypt(&ctx, 8, dst, src);
    return out;
}

QByteArray desEncrypt(const QByteArray &plain, const QByteArray &key8)
{
    des_ctx ctx;
    prepareKey(&ctx, key8);
    const int full = int(plain.size() / 8);
    const int rest = int(plain.size() % 8);
    QByteArray data = plain.left(full * 8);
    QByteArray last(8, '\0');
    for (int i = 0; i < rest; ++i)
        last[i] = plain[full * 8 + i];
    // An 11-byte input keeps its first 8 bytes and adds a block holding bytes 8–10, four zeros and
    // the count 3, giving 16 bytes. An 8-byte input gains a whole block ending in 0, and an empty
    // one becomes a single such block.
    last[7] = char(rest);
    data.append(last);
    QByteArray out(data.size(), '\0');
    des_encrypt(&ctx, size_t(data.size()), reinterpret_cast<uint8_t *>(out.data()),
                reinterpret_cast<const uint8_t *>(data.constData()));
    return out;
}

QByteArray desDecrypt(const QByteArray &cipher, const QByteArray &key8)
{
    // Only whole blocks can be deciphered, and even the empty plaintext enciphers to one block, so
    // an empty input is rejected too.
    if (cipher.isEmpty() || cipher.size() % 8 != 0)
        throw CodecError("Invalid file format");
    des_ctx ctx;
    prepareKey(&ctx, key8);
    QByteArray out(cipher.size(), '\0');
    des_decrypt(&ctx, size_t(cipher.size()), reinterpret_cast<uint8_t *>(out.data()),
                reinterpret_cast<const uint8_t *>(cipher.constData()));
    const int rest = quint8(out.at(out.size() - 1));
    if (rest > 7)
        throw CodecError("Invalid file format");
    // With count 3 in a 16-byte result, 5 bytes are chopped and 11 remain; a count above 7 cannot
    // come from desEncrypt.
    out.chop(8 - rest);
    return out;
}

QString cipherString(const QString &text, const QByteArray &key8, bool encrypt)
{
    if (encrypt)
        return QString::fromLatin1(desEncrypt(text.toUtf8(), key8).toBase64());
    const QByteArray b64 = text.trimmed().toLatin1();
    for (char c : b64)
        if (c < '+' || c > 'z')
            throw CodecError("Invalid Base64 Character");
    // With AbortOnBase64DecodingErrors, any malformed Base64 makes the result false instead of
    // giving partial bytes.
    auto decoded = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw CodecError("Invalid Base64 Character");
    return QString::fromUtf8(desDecrypt(*decoded, key8));
}

QByteArray scriptKey()
{
    // The key is the first 8 bytes of the phrase folded over itself: byte i of the key is the
    // exclusive or of every byte of the phrase at a position congruent to i modulo 8.
    const QByteArray phrase("Kelvra731065382047316");
    QByteArray key(8, '\0');
    for (int i = 0; i < phrase.size(); ++i)
        key[i % 8] = char(quint8(key[i % 8]) ^ quint8(phrase[i]));
    return key;
}

} // namespace sd::codec
