#pragma once

#include <QtGlobal>

#include <charconv>
#include <string>

// Pieces of the texts that import hashes are made of. They must keep their form
// forever and never follow the user's locale, so they bypass printf and QLocale:
// to_chars gives the same digits as "%.Nf" / "%ld" in the POSIX locale.
namespace HashableText {

inline void appendFixed(std::string& text, double value, int precision)
{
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
