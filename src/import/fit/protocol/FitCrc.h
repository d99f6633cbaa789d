#pragma once

#include <cstddef>
#include <cstdint>

namespace fit {

// The FIT CRC-16 (polynomial 0x8005 reflected, start 0); runs eight bytes a step.
std::uint16_t fitCrcAdd(std::uint16_t crc, std::uint8_t byte);
std::uint16_t fitCrc(std::uint16_t crc, const std::uint8_t* bytes, std::size_t size);

// True when the data holds at least 3 bytes and its last two bytes, little-endian, are the CRC
// of the bytes before them.
bool fitFileCrcMatches(const std::uint8_t* bytes, std::size_t size);

} // namespace fit
