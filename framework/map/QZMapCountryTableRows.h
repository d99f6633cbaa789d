#pragma once

#include <array>
#include <cstdint>
#include <limits>

// The built-in country rows as plain text columns (generated source).
namespace QZMapCountryTable {

inline constexpr std::int64_t kNoGeonameId = std::numeric_limits<std::int64_t>::max();

struct Row {
    const char* isoCode;
    const char* iso3Code;
    const char* name;
    const char* continent;
    const char* currencyCode; // null: none
    const char* languages;    // comma-separated; null: none
    std::int64_t geonameId;
    const char* neighbors; // comma-separated; null: none
};

extern const std::array<Row, 251> rows;

} // namespace QZMapCountryTable
