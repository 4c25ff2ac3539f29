#include "format/NumberFormat.h"
#include <QList>
#include <QStringList>
#include <cmath>
#include <limits>

namespace sd::format {

namespace {

// One piece of a section: a digit placeholder ('0' or '#') or literal text.
struct Token {
    bool digit = false;
    QChar placeholder;
    QString text;
};

// One section of a pattern, taken apart.
struct Section {
    bool empty = true;        // nothing at all between the semicolons
    bool number = false;      // has a placeholder or a decimal point: the number is printed
    QString prefix;           // literal text before the number
    QList<Token> whole;       // from the first placeholder to the point: digits and inner text
    bool point = false;
    QList<Token> fraction;    // after the point up to the last placeholder
    QString suffix;           // literal text after the number
    bool grouping = false;
    int minWhole = 0;         // integer digits always shown (from the first 0 on)
    int minFraction = 0;      // decimals always shown (up to the last 0)
    int maxFraction = 0;      // decimals shown at most
};

// The pattern split at the semicolons that are not quoted.
QStringList splitSections(const QString &pattern)
{
    QStringList out;
    QString current;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    out << current;
    return out;
}

Section parseSection(const QString &text)
{
    Section s;
    s.empty = text.isEmpty();
    // Raw pieces in order; the point and the commas are remembered apart.
    enum Kind { Digit, Point, Literal };
    struct Piece {
        Kind kind;
        QString text;
    };
    QList<Piece> pieces;
    auto literal = [&pieces](const QString &t) {
        if (t.isEmpty())
            return;
        if (!pieces.isEmpty() && pieces.last().kind == Literal)
            pieces.last().text += t;
        else
            pieces.append(Piece{Literal, t});
    };
    bool seenPoint = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? text.size() : end;
            literal(text.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            pieces.append(Piece{Digit, QString(c)});
        } else if (c == QLatin1Char('.')) {
            if (!seenPoint)
                pieces.append(Piece{Point, {}});
            seenPoint = true; // a second point is ignored, as Delphi does
        } else if (c == QLatin1Char(',')) {
            if (!seenPoint)
                s.grouping = true; // prints nothing itself
        } else {
            literal(QString(c));
        }
    }
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        if (pieces[i].kind != Literal) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0) { // no number at all: the section is its text
        for (const Piece &p : pieces)
            s.prefix += p.text;
        return s;
    }
    s.number = true;
    for (qsizetype i = 0; i < first; ++i)
        s.prefix += pieces[i].text;
    for (qsizetype i = last + 1; i < pieces.size(); ++i)
        s.suffix += pieces[i].text;
    bool afterPoint = false;
    bool zeroSeen = false;
    for (qsizetype i = first; i <= last; ++i) {
        const Piece &p = pieces[i];
        if (p.kind == Point) {
            s.point = true;
            afterPoint = true;
            continue;
        }
        Token t;
        t.digit = p.kind == Digit;
        if (t.digit)
            t.placeholder = p.text.at(0);
        else
            t.text = p.text;
        if (!afterPoint) {
            s.whole.append(t);
            if (t.digit) {
                zeroSeen = zeroSeen || t.placeholder == QLatin1Char('0');
                if (zeroSeen)
                    ++s.minWhole;
            }
        } else {
            s.fraction.append(t);
            if (t.digit) {
                ++s.maxFraction;
                if (t.placeholder == QLatin1Char('0'))
                    s.minFraction = s.maxFraction;
            }
        }
    }
    return s;
}

// A magnitude as decimal digits, already rounded to a number of decimals.
struct Decimal {
    QString whole;    // without leading zeros; empty when below one
    QString fraction; // exactly the decimals asked for
    bool isZero() const
    {
        if (!whole.isEmpty())
            return false;
        for (QChar c : fraction)
            if (c != QLatin1Char('0'))
                return false;
        return true;
    }
};

// Digits `digits` with the decimal point after `point` of them (point may be <= 0 or beyond the
// digits), rounded half away from zero to `decimals` places.
Decimal roundDigits(const QString &digits, int point, int decimals)
{
    QString whole, fraction;
    if (point <= 0) {
        fraction = QString(-point, QLatin1Char('0')) + digits;
    } else if (point >= digits.size()) {
        whole = digits + QString(point - digits.size(), QLatin1Char('0'));
    } else {
        whole = digits.left(point);
        fraction = digits.mid(point);
    }
    bool up = false;
    if (fraction.size() > decimals) {
        up = fraction.at(decimals) >= QLatin1Char('5');
        fraction.truncate(decimals);
    } else {
        fraction += QString(decimals - fraction.size(), QLatin1Char('0'));
    }
    if (up) {
        QString all = whole + fraction;
        qsizetype i = all.size() - 1;
        for (; i >= 0; --i) {
            if (all[i] == QLatin1Char('9')) {
                all[i] = QLatin1Char('0');
            } else {
                all[i] = QChar(all[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend(QLatin1Char('1'));
        whole = all.left(all.size() - decimals);
        fraction = all.right(decimals);
    }
    qsizetype lead = 0;
    while (lead < whole.size() && whole[lead] == QLatin1Char('0'))
        ++lead;
    whole.remove(0, lead);
    return {whole, fraction};
}

// |value| as its 15 significant digits and the position of the decimal point in them.
void doubleDigits(double value, QString *digits, int *point)
{
    const QString e = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde+XX
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    *digits = e.left(1) + e.mid(2, ePos - 2);
    *point = e.mid(ePos + 1).toInt() + 1;
}

void integerDigits(qlonglong value, QString *digits, int *point)
{
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    *digits = QString::number(magnitude);
    *point = int(digits->size());
}

QString render(const Section &s, const Decimal &d)
{
    if (!s.number)
        return s.prefix;
    // Integer part, built from the right.
    QString whole = d.whole;
    if (whole.size() < s.minWhole)
        whole.prepend(QString(s.minWhole - whole.size(), QLatin1Char('0')));
    QStringList reversed; // pieces from right to left
    qsizetype left = whole.size();
    int emitted = 0;
    auto emitDigit = [&] {
        if (s.grouping && emitted > 0 && emitted % 3 == 0)
            reversed << QStringLiteral(",");
        reversed << QString(whole.at(--left));
        ++emitted;
    };
    qsizetype firstDigit = -1;
    for (qsizetype i = 0; i < s.whole.size(); ++i)
        if (s.whole[i].digit) {
            firstDigit = i;
            break;
        }
    for (qsizetype i = s.whole.size() - 1; i >= 0; --i) {
        const Token &t = s.whole[i];
        if (!t.digit) {
            reversed << t.text;
        } else if (i == firstDigit) {
            while (left > 0)
                emitDigit(); // the leftmost placeholder takes all digits left over
        } else if (left > 0) {
            emitDigit();
        }
    }
    while (left > 0) // no placeholder before the point: the digits still print
        emitDigit();
    QString out = s.prefix;
    for (qsizetype i = reversed.size() - 1; i >= 0; --i)
        out += reversed[i];
    // Decimals: the optional ones only when not zero.
    QString fraction = d.fraction;
    while (fraction.size() > s.minFraction && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty()) {
        out += QLatin1Char('.');
        qsizetype j = 0;
        for (const Token &t : s.fraction) {
            if (t.digit) {
                if (j < fraction.size())
                    out += fraction.at(j);
                ++j;
            } else if (j <= fraction.size()) {
                out += t.text;
            }
        }
    }
    return out + s.suffix;
}

QString plainDouble(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also -0
    return QString::number(value, 'g', 15);
}

// Formats |value| (given as digits and point) by the pattern; `negative` is its sign.
QString formatDigits(const QString &digits, int point, bool negative, const QString &pattern,
                     const QString &plain)
{
    const QStringList parts = splitSections(pattern);
    const Section positive = parseSection(parts.value(0));
    Section negativeSection, zeroSection;
    const bool hasNegative = parts.size() > 1 && !parts[1].isEmpty();
    const bool hasZero = parts.size() > 2 && !parts[2].isEmpty();
    if (hasNegative)
        negativeSection = parseSection(parts[1]);
    if (hasZero)
        zeroSection = parseSection(parts[2]);

    const bool ownSign = negative && hasNegative;
    const Section &chosen = ownSign ? negativeSection : positive;
    if (chosen.empty) // an empty first section: the plain text
        return plain;
    const Decimal d = roundDigits(digits, point, chosen.maxFraction);
    if (d.isZero()) {
        const Section &z = hasZero ? zeroSection : positive;
        return render(z, roundDigits(QString(), 0, z.maxFraction));
    }
    const QString text = render(chosen, d);
    return negative && !ownSign ? QLatin1Char('-') + text : text;
}

} // namespace

QString formatNumber(double value, const QString &pattern)
{
    if (pattern.isEmpty() || !std::isfinite(value))
        return plainDouble(value);
    QString digits;
    int point = 0;
    doubleDigits(value, &digits, &point);
    return formatDigits(digits, point, value < 0, pattern, plainDouble(value));
}

QString formatInteger(qlonglong value, const QString &pattern)
{
    if (pattern.isEmpty())
        return QString::number(value);
    QString digits;
    int point = 0;
    integerDigits(value, &digits, &point);
    return formatDigits(digits, point, value < 0, pattern, QString::number(value));
}

QString formatValue(const QVariant &value, const QString &pattern)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
        return formatNumber(value.toDouble(), pattern);
    case QMetaType::Float:
        // by its own shortest text, so 0.1f is 0.1 and not 0.100000001490116
        return formatNumber(value.toString().toDouble(), pattern);
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: case QMetaType::SChar:
    case QMetaType::UChar:
        return formatInteger(value.toLongLong(), pattern);
    case QMetaType::ULongLong:
        if (value.toULongLong() > quint64(std::numeric_limits<qlonglong>::max()))
            return formatNumber(value.toDouble(), pattern);
        return formatInteger(value.toLongLong(), pattern);
    case QMetaType::QString:
        if (!pattern.isEmpty()) {
            bool ok = false;
            const double d = value.toString().trimmed().toDouble(&ok);
            if (ok && std::isfinite(d))
                return formatNumber(d, pattern);
        }
        break;
    default:
        break;
    }
    return value.toString();
}

bool isNumberPattern(const QString &pattern)
{
    bool placeholder = false;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            placeholder = true;
        } else if (c.unicode() < 128 && c.isLetter()) {
            return false;
        }
    }
    return placeholder;
}

} // namespace sd::format
