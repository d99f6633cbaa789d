/*
 * Implements printf-style formatting over a list of QVariant arguments. Formatter walks the format
 * text once: it copies plain characters, turns "%%" into "%", and parses each directive into a
 * Directive holding flags, width, precision and an argument index. convert then sends strings and
 * descriptions through pad, and numbers through cFormat (the C library under the C numeric
 * locale). When a locale is given, numbers then go through localize for the decimal point,
 * grouping and padding. The counter m_next hands out sequential argument indices and moves on
 * after positional ones. Text that does not parse as a directive is copied unchanged.
 */
#include "platform/core/Format.h"

#include "platform/core/NumberParsing.h"

#include <QLocale>

#include <clocale>
#include <cstdio>
#include <locale.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// Widths and precisions beyond this are treated as damaged format text.
constexpr int kMaximumFieldWidth = 4096;

// One parsed conversion. width and precision stay -1 when absent, and argumentIndex is zero-based,
// so "%2$d" stores 1.
struct Directive {
    QString flags;
    int width = -1;
    int precision = -1;
    bool longLength = false; // l, ll, q, z, t, j: 64-bit integer arguments
    QChar conversion;
    int argumentIndex = -1;
};

// printf with the C locale's decimal point, whatever the process locale is, so that
// rounding matches the C library (half to even on exact binary values).
template <typename T>
QString cFormat(const QString& directive, T value)
{
    // Created once and kept for the process. uselocale switches only the calling thread, so other
    // threads keep their locale, and the previous one is restored below.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    const QByteArray directiveBytes = directive.toLatin1();
    const locale_t previous = uselocale(cLocale);
    char buffer[128];
    // Most results fit the stack buffer. A negative return leaves the text empty.
    const int needed = std::snprintf(buffer, sizeof buffer, directiveBytes.constData(), value);
    QByteArray text;
    if (needed >= 0 && size_t(needed) < sizeof buffer) {
        text = QByteArray(buffer, needed);
    } else if (needed >= 0) {
        // A longer result (a width up to 4096, or "%f" of 1e300 with over 300 digits) is formatted
        // again into exactly needed + 1 bytes, and the trailing NUL is chopped.
        text.resize(needed + 1);
        std::snprintf(text.data(), text.size(), directiveBytes.constData(), value);
        text.chop(1);
    }
    uselocale(previous);
    return QString::fromLatin1(text);
}

// Holds references to the format and the argument list, so it must not outlive them; the functions
// below build one as a temporary and call run once.
class Formatter {
public:
    Formatter(const QString& format, const QVariantList& arguments, const QLocale* locale)
        : m_format(format), m_arguments(arguments), m_locale(locale) {}

    QString run()
    {
        QString out;
        out.reserve(m_format.size() + 16);
        qsizetype i = 0;
        while (i < m_format.size()) {
            const QChar c = m_format.at(i);
            if (c != QLatin1Char('%')) {
                out += c;
                ++i;
                continue;
            }
            // A "%%" pair becomes one percent sign. A lone "%" at the very end fails in
            // parseDirective and is copied.
            if (i + 1 < m_format.size() && m_format.at(i + 1) == QLatin1Char('%')) {
                out += QLatin1Char('%');
                i += 2;
                continue;
            }
            Directive directive;
            const qsizetype end = parseDirective(i + 1, directive);
            // Only the '%' is copied here and scanning resumes after it, so the rest of a rejected
            // directive such as "%5k" passes through as plain text.
            if (end < 0) {
                // Not a conversion: keep the text as it stands.
                out += c;
                ++i;
                continue;
            }
            out += convert(directive);
            i = end;
        }
        return out;
    }

private:
    // Reads digits at `i`; returns -1 when there are none.
    int readNumber(qsizetype& i) const
    {
        if (i >= m_format.size() || !m_format.at(i).isDigit())
            return -1;
        qint64 value = 0;
        while (i < m_format.size() && m_format.at(i) >= QLatin1Char('0') && m_format.at(i) <= QLatin1Char('9')) {
            // Saturates at one above the limit, so a long run of digits cannot overflow and is
            // still rejected by parseDirective: "99999" reads as 4097.
            value = std::min<qint64>(value * 10 + (m_format.at(i).unicode() - '0'), kMaximumFieldWidth + 1);
            ++i;
        }
        return int(value);
    }

    // A '*' width or precision takes its value from an argument ("*" or "*2$").
    int readStarArgument(qsizetype& i)
    {
        // A number counts as a position only when '$' follows it. Otherwise i stays where it was
        // and the next sequential argument is taken, before the value's own index, as in printf.
        qsizetype j = i;
        const int position = readNumber(j);
        int index;
        if (position > 0 && j < m_format.size() && m_format.at(j) == QLatin1Char('$')) {
            index = position - 1;
            i = j + 1;
        } else {
            index = m_next++;
        }
        // A negative width is turned into the '-' flag by parseDirective. A negative precision
        // stays negative and counts as no precision in cSpec and convert.
        return int(std::clamp<qint64>(integerArgument(index), -kMaximumFieldWidth, kMaximumFieldWidth));
    }

    // Parses the conversion after '%'; returns the index after it or -1.
    qsizetype parseDirective(qsizetype i, Directive& directive)
    {
        // The same lookahead for "%N$": position 0, or no '$', leaves i unmoved. So in "%05d" the
        // digits are read again below, '0' as a flag and 5 as the width.
        qsizetype j = i;
        const int position = readNumber(j);
        if (position > 0 && j < m_format.size() && m_format.at(j) == QLatin1Char('$')) {
            directive.argumentIndex = position - 1;
            i = j + 1;
        }
        // Repeated flags are stored once. The "'" flag is kept here but removed in cSpec, since
        // grouping comes from localize.
        while (i < m_format.size() && QStringLiteral("-+ 0#'").contains(m_format.at(i))) {
            if (!directive.flags.contains(m_format.at(i)))
                directive.flags += m_format.at(i);
            ++i;
        }
        if (i < m_format.size() && m_format.at(i) == QLatin1Char('*')) {
            ++i;
            directive.width = readStarArgument(i);
            if (directive.width < 0) {
                directive.flags += QLatin1Char('-');
                directive.width = -directive.width;
            }
        } else {
            directive.width = readNumber(i);
        }
        if (i < m_format.size() && m_format.at(i) == QLatin1Char('.')) {
            ++i;
            if (i < m_format.size() && m_format.at(i) == QLatin1Char('*')) {
                ++i;
                directive.precision = readStarArgument(i);
            } else {
                // A '.' with no digits means precision 0, as in printf.
                directive.precision = std::max(0, readNumber(i));
            }
        }
        // Checked here because readNumber saturates at 4097, while star values are already clamped
        // to the limit.
        if (directive.width > kMaximumFieldWidth || directive.precision > kMaximumFieldWidth)
            return -1;
        // Modifiers only decide how negative values print under u, x, X and o: h and L leave
        // longLength false and the others set it. The C type handed to printf comes from convert's
        // casts, not from the modifier.
        while (i < m_format.size() && QStringLiteral("hlqLztj").contains(m_format.at(i))) {
            const QChar m = m_format.at(i);
            if (m != QLatin1Char('h') && m != QLatin1Char('L'))
                directive.longLength = true;
            ++i;
        }
        if (i >= m_format.size() || !QStringLiteral("@diuxXocCsSfFeEgGaA").contains(m_format.at(i)))
            return -1;
        directive.conversion = m_format.at(i);
        // An explicit position moves the sequence on, so in "%2$d %d" the second directive takes
        // index 2, the third argument.
        if (directive.argumentIndex < 0)
            directive.argumentIndex = m_next++;
        else
            m_next = directive.argumentIndex + 1;
        return i + 1;
    }

    QVariant argument(int index) const
    {
        // An index past the list gives an invalid QVariant, which the numeric readers turn into 0.
        return index >= 0 && index < m_arguments.size() ? m_arguments.at(index) : QVariant();
    }

    qint64 integerArgument(int index) const
    {
        const QVariant value = argument(index);
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            // NaN becomes 0, and other doubles are clamped just inside the qint64 range before
            // truncation, so 1e30 gives 9200000000000000000.
            const double d = value.toDouble();
            if (std::isnan(d))
                return 0;
            return qint64(std::clamp(d, -9.2e18, 9.2e18));
        }
        case QMetaType::QString:
            return NumberParsing::longLongValue(value.toString());
        // Values above the qint64 maximum wrap to negatives here. The unsigned conversions cast
        // them back, so UINT64_MAX prints in full under "%lu".
        case QMetaType::ULongLong:
            return qint64(value.toULongLong());
        default:
            return value.toLongLong();
        }
    }

    double doubleArgument(int index) const
    {
        const QVariant value = argument(index);
        if (value.typeId() == QMetaType::QString)
            return NumberParsing::doubleValue(value.toString());
        return value.toDouble();
    }

    QString cSpec(const Directive& directive, const char* length) const
    {
        // Rebuilds a C directive without the "'" flag. The length is the caller's: "ll" for
        // integers and none for doubles, matching the type cFormat receives.
        QString s = QStringLiteral("%") + directive.flags;
        s.remove(QLatin1Char('\''));
        if (directive.width >= 0)
            s += QString::number(directive.width);
        if (directive.precision >= 0)
            s += QLatin1Char('.') + QString::number(directive.precision);
        return s + QLatin1String(length) + directive.conversion;
    }

    QString pad(const QString& text, const Directive& directive) const
    {
        // Width counts QChars. The '-' flag pads on the right, otherwise the padding goes on the
        // left, always with spaces.
        if (directive.width <= text.size())
            return text;
        const QString fill(directive.width - text.size(), QLatin1Char(' '));
        return directive.flags.contains(QLatin1Char('-')) ? text + fill : fill + text;
    }

    QString convert(const Directive& directive)
    {
        const char conversion = directive.conversion.toLatin1();
        switch (conversion) {
        case '@':
        case 's':
        case 'S': {
            // %@ describes the value and ignores precision, while %s and %S truncate to it.
            QString text = conversion == '@' ? description(argument(directive.argumentIndex))
                                             : argument(directive.argumentIndex).toString();
            if (directive.precision >= 0 && conversion != '@')
                text.truncate(directive.precision);
            return pad(text, directive);
        }
        case 'c':
        case 'C': {
            const QVariant value = argument(directive.argumentIndex);
            // A string gives its first character. Anything else is read as an integer and cut to a
            // UTF-16 code unit, so 65 prints "A".
            const QString text = value.typeId() == QMetaType::QString
                ? value.toString().left(1)
                : QString(QChar(char16_t(integerArgument(directive.argumentIndex))));
            return pad(text, directive);
        }
        case 'd':
        case 'i': {
            const QString text = cFormat((cSpec(numberSpec(directive), "ll")),
                                                   static_cast<long long>(integerArgument(directive.argumentIndex)));
            return localize(text, directive);
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            qint64 value = integerArgument(directive.argumentIndex);
            // A negative value under a 32-bit conversion prints as its 32-bit pattern.
            if (!directive.longLength && value < 0 && value >= std::numeric_limits<qint32>::min())
                value = qint64(quint32(qint32(value)));
            // For example, -1 under "%x" prints ffffffff and under "%lx" ffffffffffffffff. Only u
            // is localised; x, X and o keep printf's own width and padding.
            const QString text = cFormat((cSpec(conversion == 'u' ? numberSpec(directive) : directive, "ll")),
                                                   static_cast<unsigned long long>(value));
            return conversion == 'u' ? localize(text, directive) : text;
        }
        default: {
            // Each remaining accepted conversion (f F e E g G a A) arrives here as a double.
            const QString text = cFormat((cSpec(numberSpec(directive), "")), doubleArgument(directive.argumentIndex));
            return localize(text, directive);
        }
        }
    }

    QString description(const QVariant& value) const
    {
        QString text = formatDescription(value);
        // formatDescription always writes "." for doubles, so the locale's point is swapped in
        // only for a double at the top level; doubles inside a list keep ".".
        if (m_locale && (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float))
            text.replace(QLatin1Char('.'), m_locale->decimalPoint());
        return text;
    }

    // Localised numbers are formatted unpadded and padded after grouping, unless
    // zero-padded (which is never grouped).
    Directive numberSpec(const Directive& directive) const
    {
        Directive unpadded = directive;
        // Without a locale, or with the '0' flag, printf pads as usual. Otherwise the width is
        // dropped here and localize pads after inserting separators, so the width counts them.
        if (m_locale && !directive.flags.contains(QLatin1Char('0')))
            unpadded.width = -1;
        return unpadded;
    }

    // Applies the locale's decimal point and grouping to a formatted number.
    QString localize(const QString& text, const Directive& directive) const
    {
        if (!m_locale)
            return text;
        const char conversion = directive.conversion.toLatin1();
        const bool zeroPadded = directive.flags.contains(QLatin1Char('0'));
        // Grouping applies only to d, i, u, f and F, and never when the text is zero-padded or the
        // locale omits separators.
        const bool canGroup = !zeroPadded && !(m_locale->numberOptions() & QLocale::OmitGroupSeparator)
            && (conversion == 'd' || conversion == 'i' || conversion == 'u' || conversion == 'f' || conversion == 'F');
        QString body = text;
        // Only the first run of digits, the integer part, is grouped. The decimal point is
        // searched after that run, so a leading sign is untouched.
        qsizetype firstDigit = 0;
        while (firstDigit < body.size() && !body.at(firstDigit).isDigit())
            ++firstDigit;
        qsizetype endDigits = firstDigit;
        while (endDigits < body.size() && body.at(endDigits).isDigit())
            ++endDigits;
        const qsizetype point = body.indexOf(QLatin1Char('.'), endDigits);
        if (point >= 0)
            body.replace(point, 1, m_locale->decimalPoint());
        if (canGroup) {
            const QString separator = m_locale->groupSeparator();
            // Separators go in from right to left so earlier positions stay valid. For
            // "-1234567.5", firstDigit is 1 and endDigits is 8; inserting at 5 then at 2 gives
            // "-1,234,567.5" with ',' as the separator.
            for (qsizetype at = endDigits - 3; at > firstDigit; at -= 3)
                body.insert(at, separator);
        }
        // Zero-padded text already has its width from printf.
        return zeroPadded ? body : pad(body, directive);
    }

    const QString& m_format;
    const QVariantList& m_arguments;
    const QLocale* m_locale;
    int m_next = 0;
};

// Four bytes per group: bytes 01 02 03 04 05 give "<01020304 05>", and an empty array gives "<>".
QString hexBytes(const QByteArray& bytes)
{
    QString text = QStringLiteral("<");
    const QByteArray hex = bytes.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += QString::fromLatin1(hex.mid(i, 8));
    }
    return text + QLatin1Char('>');
}

} // namespace

QString formatDescription(const QVariant& value)
{
    // A null QString is not "(null)": it falls through to the default branch and prints empty.
    if (!value.isValid() || (value.isNull() && value.typeId() != QMetaType::QString))
        return QStringLiteral("(null)");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest text that reads back as the same double, so 0.1 gives "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray:
        return hexBytes(value.toByteArray());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList parts;
        // Items recurse, so nested lists print as nested parentheses.
        for (const QVariant& item : value.toList())
            parts += formatDescription(item);
        return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    default:
        return value.toString();
    }
}

QString formatList(const QString& format, const QVariantList& arguments)
{
    return Formatter(format, arguments, nullptr).run();
}

QString localizedFormatList(const QLocale& locale, const QString& format, const QVariantList& arguments)
{
    return Formatter(format, arguments, &locale).run();
}

QString localizedFormatList(const QString& format, const QVariantList& arguments)
{
    // A default-constructed QLocale is the application's default locale.
    const QLocale locale;
    return localizedFormatList(locale, format, arguments);
}

} // namespace platform
