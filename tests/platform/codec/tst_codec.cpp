// The string codec: DES known answer, the final-block format, Base64 and its two errors.
#include "codec/CipherString.h"
#include <QtTest>

using namespace sd::codec;

// Each private slot runs as one test, and a slot ending in _data supplies the rows for the slot of
// the same name.
class TstCodec : public QObject {
    Q_OBJECT
private slots:
    void knownAnswer()
    {
        // FIPS 81: key 0123456789ABCDEF, "Now is t" -> 3FA40E8A984D4815.
        const QByteArray key = QByteArray::fromHex("0123456789ABCDEF");
        // desBlock takes one 8-byte block and the key, with true to encipher and false to
        // decipher; toHex gives lowercase, so the result is uppercased before comparing.
        QCOMPARE(desBlock("Now is t", key, true).toHex().toUpper(), QByteArray("3FA40E8A984D4815"));
        QCOMPARE(desBlock(QByteArray::fromHex("3FA40E8A984D4815"), key, false), QByteArray("Now is t"));
    }

    void finalBlockFormat_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<int>("cipherBytes");
        QTest::newRow("empty") << QByteArray() << 8;
        QTest::newRow("3 bytes") << QByteArray("abc") << 8;
        QTest::newRow("7 bytes") << QByteArray("abcdefg") << 8;
        // No bytes remain after the full block, yet a final block with a count of 0 is still
        // added, giving 16 bytes.
        QTest::newRow("8 bytes: a full extra block") << QByteArray("Now is t") << 16;
        QTest::newRow("9 bytes") << QByteArray("Now is th") << 16;
        // Five characters of three UTF-8 bytes make 15 bytes: one full block plus 7 remaining, so
        // 16 bytes out and a count of 7.
        QTest::newRow("chinese") << QString("仓库调拨单").toUtf8() << 16;
    }

    void finalBlockFormat()
    {
        QFETCH(QByteArray, plain);
        QFETCH(int, cipherBytes);
        const QByteArray key = QByteArray::fromHex("0123456789ABCDEF");
        const QByteArray c = desEncrypt(plain, key);
        QCOMPARE(int(c.size()), cipherBytes);
        // The final block holds the remaining bytes, zero-filled, with their count last.
        const QByteArray last = desBlock(c.right(8), key, false);
        // The count is the length mod 8: 1 for the 9-byte row, 0 for the empty one.
        QCOMPARE(int(quint8(last.at(7))), int(plain.size() % 8));
        QCOMPARE(desDecrypt(c, key), plain);
        if (plain.size() >= 8) // full blocks are enciphered as they are
            QCOMPARE(c.left(8), desBlock(plain.left(8), key, true));
    }

    void textRoundTripAndErrors()
    {
        const QByteArray key = scriptKey();
        // DES keys are 8 bytes.
        QCOMPARE(key.size(), 8);
        const QString line = "CREATE TABLE GOODS (GOODSID VARCHAR(20)) -- 货品";
        const QString enc = cipherString(line, key, true);
        QVERIFY(!enc.contains('\n'));
        QCOMPARE(cipherString(enc, key, false), line);
        try {
            // '!' is outside the Base64 alphabet.
            cipherString("ab!d", key, false);
            QFAIL("accepted a bad character");
        } catch (const CodecError &e) {
            QCOMPARE(QString(e.what()), QString("Invalid Base64 Character"));
        }
        try {
            // Valid Base64 that decodes to 5 bytes, less than one block, so only the length check
            // can fail.
            cipherString(QString::fromLatin1(QByteArray("12345").toBase64()), key, false);
            QFAIL("accepted a short block");
        } catch (const CodecError &e) {
            QCOMPARE(QString(e.what()), QString("Invalid file format"));
        }
    }
};

// Runs the tests with a QCoreApplication, no GUI.
QTEST_GUILESS_MAIN(TstCodec)
#include "tst_codec.moc"
