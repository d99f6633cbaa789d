/*
 * Number, date and field-splitting helpers for the text readers. numberOrZero first tries a fast
 * reader for fields that are entirely plain decimal, and otherwise reads the leading number
 * through XMLImport::numberFromText. Dates go through XMLImport::dateFromGPSText. Fields that are
 * ASCII and at most 64 characters long are copied into a stack buffer, while others are converted
 * to UTF-8. Each of the three splitters clears `fields` first, and the fields it gives are views
 * into the line, valid only while the line lives.
 */
#include "src/import/text/TextValues.h"

#include "src/import/xml/XMLValues.h"

#include <array>
#include <cmath>

namespace TextImport {

namespace {

// Fields longer than this are no numbers of any file we read; they go the general way.
constexpr qsizetype kShortFieldLength = 64;

// The field as ASCII bytes in `buffer`; false when it is too long or holds other characters.
bool asciiField(QStringView text, std::array<char, kShortFieldLength>& buffer, std::string_view& out)
{
    if (text.size() > kShortFieldLength)
        return false;
    const auto* characters = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype index = 0; index < text.size(); ++index) {
        // Any code unit of 0x80 or above sends the field the UTF-8 way, including both halves of a
        // surrogate pair.
        if (characters[index] >= 0x80)
            return false;
        buffer[size_t(index)] = char(characters[index]);
    }
    out = std::string_view(buffer.data(), size_t(text.size()));
    return true;
}

bool isDigitCharacter(QStringView text, qsizetype index)
{
    return index < text.size() && text[index] >= u'0' && text[index] <= u'9';
}

// The longest start of the text (after white space) that reads as a decimal number: sign, digits,
// fraction and exponent; empty when it starts with none.
QStringView leadingNumber(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    qsizetype index = start;
    if (index < text.size() && (text[index] == u'+' || text[index] == u'-'))
        ++index;
    qsizetype digits = 0;
    for (; isDigitCharacter(text, index); ++index)
        ++digits;
    if (index < text.size() && text[index] == u'.')
        for (++index; isDigitCharacter(text, index); ++index)
            ++digits;
    if (digits == 0)
        return {};
    // An exponent is kept only when digits follow it. "12e" gives "12", while "1.5e-3x" gives
    // "1.5e-3".
    if (index < text.size() && (text[index] == u'e' || text[index] == u'E')) {
        qsizetype exponent = index + 1;
        if (exponent < text.size() && (text[exponent] == u'+' || text[exponent] == u'-'))
            ++exponent;
        if (isDigitCharacter(text, exponent)) {
            while (isDigitCharacter(text, exponent))
                ++exponent;
            index = exponent;
        }
    }
    // Leading white space is left out. For example, "  -3.2km" gives "-3.2".
    return text.sliced(start, index - start);
}

} // namespace

qsizetype readPlainDecimal(QStringView text, double& value)
{
    // The digits as a whole number and the power of ten are exact doubles, so one division
    // rounds as the general readers do.
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int kMostDigits = 15;
    const auto* const begin = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = begin + text.size();
    const char16_t* at = begin;
    // Only '-' is read as a sign. A '+' reads no digits, so the field returns 0 and goes the
    // general way.
    const bool negative = at < end && *at == u'-';
    at += negative;
    quint64 digits = 0;
    int count = 0;
    // "<=" lets a sixteenth digit in, so that the check below can refuse fields too long to be
    // exact.
    for (; at < end && *at >= u'0' && *at <= u'9' && count <= kMostDigits; ++at, ++count)
        digits = digits * 10 + quint64(*at - u'0');
    if (count == 0)
        return 0;
    int fractionCount = 0;
    if (at < end && *at == u'.') {
        for (++at; at < end && *at >= u'0' && *at <= u'9' && count + fractionCount <= kMostDigits;
             ++at, ++fractionCount)
            digits = digits * 10 + quint64(*at - u'0');
        // "5." with no fraction digits is left to the general reader.
        if (fractionCount == 0)
            return 0;
    }
    if (count + fractionCount > kMostDigits)
        return 0;
    // For example, "-12.75" gives the digits 1275 and two fraction digits, so 1275 / 100 = 12.75,
    // then negated.
    const double quotient = double(digits) / kPowersOfTen[fractionCount];
    value = negative ? -quotient : quotient;
    // Returns the number of characters read. 0 means nothing was read, for example "-" alone or an
    // empty text.
    return at - begin;
}

namespace {

// A field that is all plain decimal, read straight from its characters; false for any other
// form, which the general way reads.
bool shortPlainDecimal(QStringView text, double& value)
{
    // Only a whole-field match counts, so "12abc" falls through to leadingNumber.
    return !text.isEmpty() && readPlainDecimal(text, value) == text.size();
}

bool isLineSpace(QChar character)
{
    return character.isSpace();
}

} // namespace

std::optional<double> numberFromField(QStringView text)
{
    std::array<char, kShortFieldLength> buffer;
    std::string_view ascii;
    if (asciiField(text, buffer, ascii))
        return XMLImport::numberFromText(ascii);
    const QByteArray utf8 = text.toUtf8();
    return XMLImport::numberFromText(std::string_view(utf8.constData(), size_t(utf8.size())));
}

double numberOrZero(QStringView text)
{
    // Most fields of most files are in the plain form, which is its own leading number.
    double value = 0;
    if (shortPlainDecimal(text, value))
        return value;
    const QStringView prefix = leadingNumber(text);
    // No leading number, or one the general reader refuses, gives 0.
    return prefix.isEmpty() ? 0 : numberFromField(prefix).value_or(0);
}

double wholeNumberOrZero(QStringView text)
{
    const double value = std::trunc(numberOrZero(text));
    // The value is truncated toward zero. A non-finite value, or one beyond about ±9.2e18, gives
    // 0, which keeps the callers' qint64 casts in range.
    return std::isfinite(value) && std::abs(value) < 9.2e18 ? value : 0;
}

std::optional<platform::Date> dateFromGPSField(QStringView text)
{
    std::array<char, kShortFieldLength> buffer;
    std::string_view ascii;
    if (asciiField(text, buffer, ascii))
        return XMLImport::dateFromGPSText(ascii);
    const QByteArray utf8 = text.toUtf8();
    return XMLImport::dateFromGPSText(std::string_view(utf8.constData(), size_t(utf8.size())));
}

QStringView trimmedOfQuotes(QStringView text)
{
    const auto isQuote = [](QChar character) { return character == u'"' || character == u'\''; };
    while (!text.isEmpty() && isQuote(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isQuote(text.back()))
        text.chop(1);
    return text;
}

QStringView trimmedLine(QStringView line)
{
    while (!line.isEmpty() && isLineSpace(line.front()))
        line = line.sliced(1);
    while (!line.isEmpty() && isLineSpace(line.back()))
        line.chop(1);
    return line;
}

void splitRecord(QStringView line, QChar separator, std::vector<QStringView>& fields)
{
    fields.clear();
    bool quoted = false;
    qsizetype start = 0;
    const auto* characters = reinterpret_cast<const char16_t*>(line.utf16());
    const char16_t separatorCode = separator.unicode();
    for (qsizetype index = 0; index < line.size(); ++index) {
        const char16_t character = characters[index];
        // Double quotes switch quoting on and off and stay in the fields. A separator inside
        // quotes does not split.
        if (character == u'"')
            quoted = !quoted;
        else if (character == separatorCode && !quoted) {
            fields.push_back(line.sliced(start, index - start));
            start = index + 1;
        }
    }
    // The last field is always pushed, so an empty line gives one empty field and "a,b," gives
    // three fields.
    fields.push_back(line.sliced(start));
}

void splitAll(QStringView line, QChar separator, std::vector<QStringView>& fields)
{
    fields.clear();
    qsizetype start = 0;
    for (qsizetype index = line.indexOf(separator); index >= 0; index = line.indexOf(separator, start)) {
        fields.push_back(line.sliced(start, index - start));
        start = index + 1;
    }
    // As in splitRecord, "a,,b" gives an empty middle field, but quotes are not treated specially.
    fields.push_back(line.sliced(start));
}

void splitAtBlanks(QStringView line, std::vector<QStringView>& fields)
{
    fields.clear();
    qsizetype index = 0;
    while (index < line.size()) {
        while (index < line.size() && (line[index] == u' ' || line[index] == u'\t'))
            ++index;
        const qsizetype start = index;
        while (index < line.size() && line[index] != u' ' && line[index] != u'\t')
            ++index;
        // Runs of spaces and tabs are skipped, so a blank line gives no fields at all.
        if (index > start)
            fields.push_back(line.sliced(start, index - start));
    }
}

} // namespace TextImport
