// Build-time tool: encrypts the account-set creation script line by line.
//   sd_encrypt_script <plain.sql> <encrypted.sql>
// Each output line is the cipher-string form of one input line under the script key.
#include "codec/CipherString.h"
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: sd_encrypt_script <plain.sql> <encrypted.sql>\n");
        return 2;
    }
    QFile in(args.at(1));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    QByteArray out;
    const QByteArray key = sd::codec::scriptKey();
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i == lines.size() - 1 && line.isEmpty())
            break; // the newline that ends the file is not a line of its own
        out += sd::codec::cipherString(line, key, true).toLatin1();
        out += "\r\n";
    }
    QFile dst(args.at(2));
    if (!dst.open(QIODevice::WriteOnly | QIODevice::Truncate) || dst.write(out) != out.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
