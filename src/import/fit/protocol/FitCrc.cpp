/*
 * Computes the 16-bit FIT CRC. A 256-entry table is built at compile time by shifting each byte
 * through eight LSB-first rounds, and seven further tables are derived from it. With those, fitCrc
 * folds eight bytes per step and finishes any leftover bytes one at a time with the same update
 * that fitCrcAdd performs. fitFileCrcMatches applies fitCrc to a buffer whose last two bytes hold
 * the little-endian CRC of everything before them.
 */
#include "src/import/fit/protocol/FitCrc.h"

#include <array>

namespace fit {

namespace {

// Each entry is the register left after feeding one byte into a zero register. Every round shifts
// right and XORs 0xA001, the reflected polynomial, whenever the bit shifted out is 1.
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

// Tables for eight bytes a step: entry k is the CRC of a byte followed by k zero bytes.
constexpr std::array<std::array<std::uint16_t, 256>, 8> makeSlices()
{
    std::array<std::array<std::uint16_t, 256>, 8> slices{};
    slices[0] = kTable;
    for (std::size_t k = 1; k < 8; ++k) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            const std::uint16_t previous = slices[k - 1][byte];
            // Feeding a zero byte after the entry in slices[k-1] needs only its own low byte as
            // the table index. So slices[k][b] is the CRC of byte b followed by k zero bytes.
            slices[k][byte] = static_cast<std::uint16_t>((previous >> 8) ^ kTable[previous & 0xFF]);
        }
    }
    return slices;
}

constexpr std::array<std::array<std::uint16_t, 256>, 8> kSlices = makeSlices();

} // namespace

std::uint16_t fitCrcAdd(std::uint16_t crc, std::uint8_t byte)
{
    return static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ byte) & 0xFF]);
}

std::uint16_t fitCrc(std::uint16_t crc, const std::uint8_t* bytes, std::size_t size)
{
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const std::uint8_t* p = bytes + i;
        // The 16-bit register only overlaps the first two bytes, so it is XORed into p[0] and
        // p[1]. The low and high bytes of mixed are then followed by 7 and 6 more bytes, which is
        // why slices 7 and 6 take them. The CRC is linear, so the eight contributions combine by
        // XOR.
        const unsigned mixed = crc ^ (p[0] | (p[1] << 8));
        crc = static_cast<std::uint16_t>(kSlices[7][mixed & 0xFF] ^ kSlices[6][mixed >> 8] ^ kSlices[5][p[2]] ^
                                         kSlices[4][p[3]] ^ kSlices[3][p[4]] ^ kSlices[2][p[5]] ^
                                         kSlices[1][p[6]] ^ kSlices[0][p[7]]);
    }
    // Up to seven trailing bytes take the single-byte step, the same as fitCrcAdd.
    for (; i < size; ++i)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ bytes[i]) & 0xFF]);
    return crc;
}

bool fitFileCrcMatches(const std::uint8_t* bytes, std::size_t size)
{
    // At least one data byte plus the two CRC bytes is required, so any size of 2 or less is
    // refused.
    if (size < 3)
        return false;
    const std::uint16_t stored = static_cast<std::uint16_t>(bytes[size - 2] | (bytes[size - 1] << 8));
    return fitCrc(0, bytes, size - 2) == stored;
}

} // namespace fit
