/*
 * Converts doubles to and from the archive's decimal form, which is 16-bit little-endian mantissa
 * words plus a base-ten exponent. It also converts colour components to and from their
 * NUL-terminated text. Both decimal directions pass through text, so the digits follow the
 * shortest decimal form of the double rather than its binary expansion.
 */
#include "platform/archive/ArchiveFormat.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {

DecimalParts decimalParts(double value)
{
    DecimalParts parts;
    parts.mantissa = QByteArray(16, '\0');
    // Non-finite values and zero both give length 0, an all-zero mantissa and a positive sign.
    if (!std::isfinite(value) || value == 0.0)
        return parts;
    parts.negative = value < 0;
    // The shortest text that reads back as the same double gives digits and exponent.
    const QString text = QString::number(std::fabs(value), 'e', QLocale::FloatingPointShortest);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString digits = text.left(e);
    digits.remove(QLatin1Char('.'));
    // Example: 19.99 prints as "1.999e+01", which gives digits "1999" and exponent 1 − 3 = −2, so
    // the stored value is 1999e-2.
    int exponent = text.mid(e + 1).toInt() - int(digits.size() - 1);
    quint64 mantissa = digits.toULongLong();
    while (mantissa != 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        ++exponent;
    }
    parts.exponent = exponent;
    // At most 17 shortest digits fit 64 bits, so four words are enough. 1999 (0x07CF) gives the
    // bytes CF 07 and a length of 1.
    for (int word = 0; word < 4 && mantissa != 0; ++word) {
        parts.mantissa[2 * word] = static_cast<char>(mantissa & 0xFF);
        parts.mantissa[2 * word + 1] = static_cast<char>((mantissa >> 8) & 0xFF);
        mantissa >>= 16;
        parts.length = word + 1;
    }
    return parts;
}

double decimalValue(const QByteArray& mantissa, int exponent, int length, bool negative)
{
    // Eight 16-bit words fit one 128-bit integer. Its digits and the exponent are read
    // back as text, which gives the double nearest to the decimal (19.99 stays 19.99;
    // multiplying by a power of ten would not).
    unsigned __int128 value = 0;
    // A negative length, or one longer than the bytes present, is clamped so that reads stay
    // inside `mantissa`.
    const int words = std::min<int>(std::max(length, 0), int(mantissa.size() / 2));
    for (int word = words - 1; word >= 0; --word) {
        const auto low = static_cast<unsigned char>(mantissa[2 * word]);
        const auto high = static_cast<unsigned char>(mantissa[2 * word + 1]);
        value = (value << 16) | (low | (high << 8));
    }
    if (value == 0)
        return negative ? -0.0 : 0.0;
    char text[64];
    char* end = text + sizeof(text);
    char* digit = end;
    for (; value != 0; value /= 10)
        *--digit = char('0' + int(value % 10));
    const std::string decimal = std::string(digit, end) + 'e' + std::to_string(std::clamp(exponent, -400, 400));
    double result = 0.0;
    const std::from_chars_result parsed = std::from_chars(decimal.data(), decimal.data() + decimal.size(), result);
    // `from_chars` reports both overflow and underflow this way. It leaves `result` unchanged, so
    // the sign of the exponent decides between infinity and zero.
    if (parsed.ec == std::errc::result_out_of_range)
        result = exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -result : result;
}

QString colorComponentsKey(int colorSpace)
{
    // Spaces 1–2 are RGB, 3–4 are white and 5 is CMYK.
    switch (colorSpace) {
    case 1:
    case 2: return QStringLiteral("NSRGB");
    case 3:
    case 4: return QStringLiteral("NSWhite");
    case 5: return QStringLiteral("NSCMYK");
    default: return {};
    }
}

QByteArray formatColorComponents(const QList<double>& components)
{
    QByteArray text;
    for (double component : components) {
        if (!text.isEmpty())
            text += ' ';
        text += QByteArray::number(component, 'g', 10);
    }
    text += '\0';
    return text;
}

QList<double> parseColorComponents(const QByteArray& text)
{
    QList<double> components;
    // Only the text before the first NUL is read. Runs of whitespace collapse, unparseable parts
    // are skipped, and at most 16 components are kept.
    const QByteArray trimmed = text.left(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0'));
    for (const QByteArray& part : trimmed.simplified().split(' ')) {
        bool ok = false;
        const double value = part.toDouble(&ok);
        if (ok)
            components.append(value);
        if (components.size() >= 16)
            break;
    }
    return components;
}

} // namespace platform
