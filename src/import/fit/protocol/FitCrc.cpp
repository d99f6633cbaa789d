#include "src/import/fit/protocol/FitCrc.h"

#include <array>

namespace fit {

namespace {

constexpr std::array<std::uint16_t, 256> makeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint16_t crc = static_cast<std::uint16_t>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kTable = makeTable();

} // namespace

std::uint16_t fitCrcAdd(std::uint16_t crc, std::uint8_t byte)
{
    return static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ byte) & 0xFF]);
}

std::uint16_t fitCrc(std::uint16_t crc, const std::uint8_t* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ bytes[i]) & 0xFF]);
    return crc;
}

bool fitFileCrcMatches(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 3)
        return false;
    const std::uint16_t stored = static_cast<std::uint16_t>(bytes[size - 2] | (bytes[size - 1] << 8));
    return fitCrc(0, bytes, size - 2) == stored;
}

} // namespace fit
