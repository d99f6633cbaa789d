/*
 * Scans the text by hand for the longest leading number in plain ASCII form, then converts only
 * that prefix. Doubles go through the C locale, so "." is the decimal point. Integers are
 * accumulated digit by digit and saturate at the qint64 limits. intValue clamps that 64-bit
 * result, and boolValue looks only at the first significant character.
 */
#include "platform/core/NumberParsing.h"

#include <QLocale>

#include <limits>

namespace platform::NumberParsing {
namespace {

qsizetype skipBlanks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Length of the run of ASCII digits starting at `from`.
qsizetype digitRun(const QString& text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size() && isAsciiDigit(text.at(i)))
        ++i;
    return i - from;
}

} // namespace

double doubleValue(const QString& text)
{
    const qsizetype start = skipBlanks(text);
    qsizetype i = start;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    const qsizetype intDigits = digitRun(text, i);
    i += intDigits;
    qsizetype fracDigits = 0;
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        fracDigits = digitRun(text, i + 1);
        // A lone "." with no digits on either side is not consumed; ".5" and "5." are both
        // accepted.
        if (intDigits > 0 || fracDigits > 0)
            i += 1 + fracDigits;
    }
    // For example, "-abc" and "." give 0.
    if (intDigits == 0 && fracDigits == 0)
        return 0.0;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < text.size() && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        const qsizetype expDigits = digitRun(text, j);
        if (expDigits > 0)
            i = j + expDigits;
    }
    // Out of range, Qt gives an infinity (overflow) or 0 (underflow), as the C library does.
    return QLocale::c().toDouble(QStringView(text).mid(start, i - start));
}

qint64 longLongValue(const QString& text)
{
    qsizetype i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    constexpr quint64 limitPositive = quint64(std::numeric_limits<qint64>::max());
    // A negative number may reach one more than the largest positive value, which is the magnitude
    // of the qint64 minimum.
    const quint64 limit = negative ? limitPositive + 1 : limitPositive;
    quint64 magnitude = 0;
    for (; i < text.size() && isAsciiDigit(text.at(i)); ++i) {
        const quint64 digit = quint64(text.at(i).unicode() - '0');
        // Tests before multiplying whether magnitude * 10 + digit would pass the limit. For
        // example, with limit 9223372036854775807, magnitude 922337203685477580 and digit 8,
        // (limit - 8) / 10 is 922337203685477579, which is smaller, so the result saturates. Digit
        // 7 still fits.
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative)
        return magnitude == limitPositive + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return qint64(magnitude);
}

int intValue(const QString& text)
{
    const qint64 value = longLongValue(text);
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

bool boolValue(const QString& text)
{
    qsizetype i = skipBlanks(text);
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    // Zeros are skipped, so "007" reads as true and "000" or "-0" read as false.
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
        || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

} // namespace platform::NumberParsing
