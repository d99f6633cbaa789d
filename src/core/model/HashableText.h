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

// Room that one number written below can take at most: any double in fixed notation with up to
// 9 decimals (309 digits, sign, point and decimals).
constexpr size_t kMaxNumberSize = 330;

// Fixed notation of a value below 2^53 that is not tiny, with up to 9 decimals, from its exact
// binary value in 128-bit integers: the digits to_chars gives (ties to even), at a fraction of
// its cost. Writes at `out` (kMaxNumberSize free) and returns the end; null for any other value,
// which to_chars writes.
inline char* writeFixedExactly(char* out, double value, int precision)
{
    static constexpr quint64 kPowersOfTen[] = {1,         10,         100,         1000,        10000,
                                               100000,    1000000,    10000000,    100000000,   1000000000};
    if (precision < 0 || precision > 9)
        return nullptr;
    // value = mantissa / 2^shift, read from the bits; infinities, NaNs and subnormal values have
    // shifts outside the range below.
    const quint64 bits = std::bit_cast<quint64>(value);
    const int biasedExponent = int((bits >> 52) & 0x7ff);
    const bool zero = (bits << 1) == 0;
    const quint64 mantissa = zero ? 0 : (bits & ((quint64(1) << 52) - 1)) | (quint64(1) << 52);
    const int shift = zero ? 1 : 1075 - biasedExponent;
    // Whole numbers of 2^53 and more, and values below about 1e-14, take the general path.
    if ((biasedExponent == 0 && !zero) || shift <= 0 || shift > 100)
        return nullptr;
    using Wide = unsigned __int128;
    const Wide scaled = Wide(mantissa) * kPowersOfTen[precision];
    Wide rounded = scaled >> shift;
    const Wide rest = scaled - (rounded << shift);
    const Wide half = Wide(1) << (shift - 1);
    if (rest > half || (rest == half && (rounded & 1)))
        ++rounded;
    // Divided in 64 bits where the value allows (every coordinate and measure does): a 128-bit
    // division is a library call.
    quint64 whole;
    quint64 decimals;
    if (quint64(rounded >> 64) == 0) {
        whole = quint64(rounded) / kPowersOfTen[precision];
        decimals = quint64(rounded) - whole * kPowersOfTen[precision];
    } else {
        whole = quint64(rounded / kPowersOfTen[precision]);
        decimals = quint64(rounded % kPowersOfTen[precision]);
    }
    if (std::signbit(value))
        *out++ = '-';
    out = std::to_chars(out, out + 24, whole).ptr;
    if (precision > 0) {
        *out++ = '.';
        for (int digit = precision - 1; digit >= 0; --digit) {
            out[digit] = char('0' + decimals % 10);
            decimals /= 10;
        }
        out += precision;
    }
    return out;
}

// Writes at `out`, which has kMaxNumberSize free; returns the end.
inline char* writeFixed(char* out, double value, int precision)
{
    if (char* end = writeFixedExactly(out, value, precision))
        return end;
    return std::to_chars(out, out + kMaxNumberSize, value, std::chars_format::fixed, precision).ptr;
}

inline char* writeInteger(char* out, qint64 value)
{
    return std::to_chars(out, out + 24, value).ptr;
}

inline void appendFixed(std::string& text, double value, int precision)
{
    char buffer[kMaxNumberSize];
    text.append(buffer, size_t(writeFixed(buffer, value, precision) - buffer));
}

inline void appendInteger(std::string& text, qint64 value)
{
    char buffer[24];
    text.append(buffer, size_t(writeInteger(buffer, value) - buffer));
}

} // namespace HashableText
