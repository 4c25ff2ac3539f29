#pragma once
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace sd::codec {

// Raised for malformed input to the decoder, with the texts the program has always shown.
class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The string codec: DES (ECB) with an 8-byte key, then Base64 (standard alphabet, "=" padding,
// no line breaks). All full blocks but the final one are enciphered as they are; a final block
// is always written, holding the 0 to 7 remaining bytes zero-filled with its last byte set to
// their number. Text is taken and given as UTF-8 bytes.
QByteArray desEncrypt(const QByteArray &plain, const QByteArray &key8);
QByteArray desDecrypt(const QByteArray &cipher, const QByteArray &key8); // throws CodecError
QString cipherString(const QString &text, const QByteArray &key8, bool encrypt); // throws CodecError

// One raw DES block, for the known-answer check.
QByteArray desBlock(const QByteArray &block8, const QByteArray &key8, bool encrypt);

// The key of the account-set creation script: the 8 bytes derived from the fixed phrase.
QByteArray scriptKey();

} // namespace sd::codec
