#include "src/import/xml/XMLValues.h"

#include "framework/common/DateParsing.h"
#include "src/import/TarvikDataImport.h"

#include <QString>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace XMLImport {

namespace {

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trimmedAscii(std::string_view text)
{
    while (!text.empty() && isAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::optional<double> generalNumber(std::string_view text)
{
    bool ok = false;
    const double value = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

int twoDigits(const char* text)
{
    return (text[0] - '0') * 10 + (text[1] - '0');
}

bool digitsAt(std::string_view text, size_t at, size_t count)
{
    if (at + count > text.size())
        return false;
    for (size_t i = at; i < at + count; ++i)
        if (!isDigit(text[i]))
            return false;
    return true;
}

// Days from 1970-01-01 to the first of a month of the proleptic Gregorian calendar.
qint64 daysToMonthStart(qint64 year, int month)
{
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
    return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear - 719468;
}

// "yyyy-MM-ddTHH:mm:ss", an optional fraction, then nothing, "Z", "±hh:mm" or "±hhmm"; none for
// any other form (the general parser reads those).
std::optional<platform::Date> commonGPSStamp(std::string_view text)
{
    if (!digitsAt(text, 0, 4) || text.size() < 19 || text[4] != '-' || !digitsAt(text, 5, 2) || text[7] != '-' ||
        !digitsAt(text, 8, 2) || text[10] != 'T' || !digitsAt(text, 11, 2) || text[13] != ':' ||
        !digitsAt(text, 14, 2) || text[16] != ':' || !digitsAt(text, 17, 2))
        return std::nullopt;
    const int year = twoDigits(text.data()) * 100 + twoDigits(text.data() + 2);
    const int month = twoDigits(text.data() + 5);
    const int day = twoDigits(text.data() + 8);
    const int hour = twoDigits(text.data() + 11);
    const int minute = twoDigits(text.data() + 14);
    const int second = twoDigits(text.data() + 17);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    size_t i = 19;
    if (i < text.size() && text[i] == '.') {
        const size_t fractionStart = ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        if (i == fractionStart)
            return std::nullopt;
    }
    qint64 offset = 0;
    const std::string_view zone = text.substr(i);
    if (zone == "Z" || zone.empty()) {
        offset = 0;
    } else if ((zone[0] == '+' || zone[0] == '-') && (zone.size() == 5 || zone.size() == 6)) {
        const bool colon = zone.size() == 6;
        if (!digitsAt(zone, 1, 2) || (colon && zone[3] != ':') || !digitsAt(zone, colon ? 4 : 3, 2))
            return std::nullopt;
        const int hours = twoDigits(zone.data() + 1);
        const int minutes = twoDigits(zone.data() + (colon ? 4 : 3));
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offset = (hours * 3600 + minutes * 60) * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    const qint64 days = daysToMonthStart(year, month) + day - 1;
    return platform::Date::fromUnixTime(double(days * 86400 + hour * 3600 + minute * 60 + second - offset));
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Powers of ten that the 64-bit significand of the x87 format holds exactly (5^27 < 2^64).
constexpr long double kExtendedPowersOfTen[] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
constexpr bool kHasExtendedPrecision =
    std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::radix == 2;

// digits / 10^power rounded correctly to a double: one division with a 64-bit significand, then
// the rounding to 53 bits, which is correct unless the quotient lies within one unit of its last
// place from half-way between two doubles; false there (and without that format).
bool quotientOfPowerOfTen(quint64 digits, int power, double& result)
{
    if constexpr (!kHasExtendedPrecision) {
        return false;
    } else {
        const long double quotient = static_cast<long double>(digits) / kExtendedPowersOfTen[power];
        quint64 significand = 0;
        std::memcpy(&significand, &quotient, sizeof significand);
        const unsigned below = unsigned(significand & 0x7ff);
        if (below >= 0x3ff && below <= 0x401)
            return false;
        result = double(quotient);
        return true;
    }
}

// Powers of ten as whole numbers, up to the largest below 2^64.
constexpr quint64 kWholePowersOfTen[] = {
    1ULL, 10ULL, 100ULL, 1000ULL,
    10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
    100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL,
    1000000000000ULL, 10000000000000ULL, 100000000000000ULL, 1000000000000000ULL,
    10000000000000000ULL, 100000000000000000ULL, 1000000000000000000ULL, 10000000000000000000ULL};

quint64 eightBytes(const char* text)
{
    quint64 bytes = 0;
    std::memcpy(&bytes, text, sizeof bytes);
    return bytes;
}

// Whether eight bytes are all ASCII digits.
bool areEightDigits(quint64 bytes)
{
    return (((bytes + 0x4646464646464646) | (bytes - 0x3030303030303030)) & 0x8080808080808080) == 0;
}

// The number that eight ASCII digits in memory order write, in three multiplications.
quint64 valueOfEightDigits(quint64 bytes)
{
    bytes -= 0x3030303030303030;
    bytes = bytes * 10 + (bytes >> 8);
    return (((bytes & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
            (((bytes >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
           32;
}

const char* skipDigits(const char* at, const char* end)
{
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        while (end - at >= 8 && areEightDigits(eightBytes(at)))
            at += 8;
    }
    while (at < end && isDigit(*at))
        ++at;
    return at;
}

// The number that `count` digits write.
quint64 valueOfDigits(const char* digits, int count)
{
    quint64 value = 0;
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        for (; count >= 8; count -= 8, digits += 8)
            value = value * 100000000 + valueOfEightDigits(eightBytes(digits));
    }
    for (; count > 0; --count)
        value = value * 10 + quint64(*digits++ - '0');
    return value;
}

// "-?digits(.digits)?", the form every device writes, read the same as std::from_chars and Qt
// read it (both round correctly); false for any other form. Up to 15 digits the digits as a
// whole number and the power of ten are both exact doubles, so one division rounds correctly.
// Longer decimals keep 19 significant digits; the value lies between those digits and the next
// number up when a dropped digit is not 0, and both ends must round to the same double.
bool plainDecimal(std::string_view text, double& value)
{
    if (text.size() > 40)
        return false;
    const char* at = text.data();
    const char* const end = at + text.size();
    const bool negative = at < end && *at == '-';
    at += negative;
    const char* const whole = at;
    at = skipDigits(at, end);
    const int wholeCount = int(at - whole);
    const char* fraction = at;
    int fractionCount = 0;
    if (at < end && *at == '.' && wholeCount > 0) {
        fraction = ++at;
        at = skipDigits(at, end);
        fractionCount = int(at - fraction);
        if (fractionCount == 0)
            return false;
    }
    if (at != end || wholeCount == 0)
        return false;
    // The number that the digits from `begin` up to `end` write, counted over the whole part
    // and the fraction as one run of digits.
    const auto digitsValue = [&](int begin, int end) {
        const int wholeEnd = std::min(end, wholeCount);
        const int fractionBegin = std::max(begin, wholeCount);
        const quint64 high = begin < wholeEnd ? valueOfDigits(whole + begin, wholeEnd - begin) : 0;
        if (fractionBegin >= end)
            return high;
        const int fractionLength = end - fractionBegin;
        return high * kWholePowersOfTen[fractionLength] +
               valueOfDigits(fraction + (fractionBegin - wholeCount), fractionLength);
    };
    const auto digitAt = [&](int index) { return index < wholeCount ? whole[index] : fraction[index - wholeCount]; };
    const int count = wholeCount + fractionCount;
    if (count <= 15) {
        const double quotient = double(digitsValue(0, count)) / kPowersOfTen[fractionCount];
        value = negative ? -quotient : quotient;
        return true;
    }
    int first = 0;
    while (first < count && digitAt(first) == '0')
        ++first;
    const int last = std::min(first + 19, count); // past the last digit kept
    const quint64 significant = digitsValue(first, last);
    bool droppedNonZero = false;
    for (int index = last; index < count && !droppedNonZero; ++index)
        droppedNonZero = digitAt(index) != '0';
    const int scale = wholeCount - last; // the value is significant * 10^scale
    if (scale <= 0 && scale >= -27) {
        double low = 0, high = 0;
        if (quotientOfPowerOfTen(significant, -scale, low) &&
            (!droppedNonZero || (quotientOfPowerOfTen(significant + 1, -scale, high) && high == low))) {
            value = negative ? -low : low;
            return true;
        }
    }
    const auto [parsedEnd, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && parsedEnd == end;
}

} // namespace

std::optional<double> numberFromText(std::string_view text)
{
    double value = 0;
    if (plainDecimal(trimmedAscii(text), value))
        return value;
    return generalNumber(text);
}

double numberOrZero(std::string_view text)
{
    // A plain double out of the common form: an optional in between costs a stalled reload.
    double value = 0;
    if (plainDecimal(trimmedAscii(text), value))
        return value;
    return generalNumber(text).value_or(0.0);
}

double wholeNumberOrZero(std::string_view text)
{
    const double value = numberOrZero(text);
    // Outside this range the conversion to a whole number is undefined.
    if (!(value > -9.2233720368547758e18 && value < 9.2233720368547758e18))
        return 0.0;
    return double(qint64(value));
}

qsizetype countChildElements(const pugi::xml_node& parent)
{
    qsizetype count = 0;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        count += child.type() == pugi::node_element;
    return count;
}

void reserveTrackPoints(TarvikDataImport& data, qsizetype more)
{
    if (!data.currentImportActivity())
        return;
    const TrackRef track = data.currentImportActivity()->track();
    const size_t needed = track ? track->size() + size_t(std::max<qsizetype>(more, 0)) : 0;
    if (track && track->capacity() < needed)
        track->reserve(std::max(needed, track->capacity() * 2));
}

std::optional<platform::Date> dateFromGPSText(std::string_view text)
{
    if (const std::optional<platform::Date> date = commonGPSStamp(trimmedAscii(text)))
        return date;
    return dateWithGPSTimeStamp(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

} // namespace XMLImport
