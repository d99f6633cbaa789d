#pragma once

#include <QtGlobal>

#include <bit>
#include <charconv>
#include <cmath>
#include <string>

// Pieces of the texts that import hashes are made of. They must keep their form
// forever and never follow the user's locale, so they bypass printf and QLocale:
// to_chars gives the same digits as "%.Nf" / "%ld" in the POSIX locale.
namespace HashableText {

// Fixed notation of a value below 2^53 that is not tiny, with up to 9 decimals, from its exact
// binary value in 128-bit integers: the digits to_chars gives (ties to even), at a fraction of
// its cost; false for any other value, which to_chars writes.
inline bool appendFixedExactly(std::string& text, double value, int precision)
{
    static constexpr quint64 kPowersOfTen[] = {1,         10,         100,         1000,        10000,
                                               100000,    1000000,    10000000,    100000000,   1000000000};
    if (precision < 0 || precision > 9)
        return false;
    // value = mantissa / 2^shift, read from the bits; infinities, NaNs and subnormal values have
    // shifts outside the range below.
    const quint64 bits = std::bit_cast<quint64>(value);
    const int biasedExponent = int((bits >> 52) & 0x7ff);
    const bool zero = (bits << 1) == 0;
    const quint64 mantissa = zero ? 0 : (bits & ((quint64(1) << 52) - 1)) | (quint64(1) << 52);
    const int shift = zero ? 1 : 1075 - biasedExponent;
    // Whole numbers of 2^53 and more, and values below about 1e-14, take the general path.
    if ((biasedExponent == 0 && !zero) || shift <= 0 || shift > 100)
        return false;
    using Wide = unsigned __int128;
    const Wide scaled = Wide(mantissa) * kPowersOfTen[precision];
    Wide rounded = scaled >> shift;
    const Wide rest = scaled - (rounded << shift);
    const Wide half = Wide(1) << (shift - 1);
    if (rest > half || (rest == half && (rounded & 1)))
        ++rounded;
    const quint64 whole = quint64(rounded / kPowersOfTen[precision]);
    quint64 decimals = quint64(rounded % kPowersOfTen[precision]);
    char buffer[40];
    char* end = buffer;
    if (std::signbit(value))
        *end++ = '-';
    end = std::to_chars(end, buffer + sizeof buffer, whole).ptr;
    if (precision > 0) {
        *end++ = '.';
        for (int digit = precision - 1; digit >= 0; --digit) {
            end[digit] = char('0' + decimals % 10);
            decimals /= 10;
        }
        end += precision;
    }
    text.append(buffer, end);
    return true;
}

inline void appendFixed(std::string& text, double value, int precision)
{
    if (appendFixedExactly(text, value, precision))
        return;
    char buffer[384]; // enough for any double in fixed notation with 7 decimals
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    text.append(buffer, result.ptr);
}

inline void appendInteger(std::string& text, qint64 value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

} // namespace HashableText
