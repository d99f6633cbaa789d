/*
 * Parses FIT bytes incrementally. read() cuts the input into units (a file header, a definition or
 * data record, or the 2-byte file CRC) and asks requiredSize how long each one is; a unit cut by a
 * chunk's end is gathered in m_carry until complete. process dispatches on m_state, which cycles
 * FileHeader, Records, FileCrc and back to FileHeader for each chained file; Ended and Failed hold
 * until reset(). Each definition is compiled into a list of FieldSteps that fillMessage applies to
 * every data record, converting base types where the file differs from the profile. A running CRC
 * per file is compared at FileCrc, unless the caller vouched for the whole stream.
 */
#include "src/import/fit/protocol/FitStreamDecoder.h"

#include "src/import/fit/protocol/FitBaseType.h"
#include "src/import/fit/protocol/FitCrc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace fit {

namespace {

// A header must be at least 12 bytes, because its bytes 8 to 11 carry the ".FIT" tag.
constexpr std::size_t kMinimumHeaderSize = 12;
constexpr std::size_t kDefinitionFixedSize = 6; // header, reserved, architecture, global (2), field count

// Big-endian input takes the first byte as most significant; little-endian walks from the last
// byte down. For example, bytes 34 12 read little-endian give 0x1234.
std::uint64_t load(const std::uint8_t* p, unsigned size, bool bigEndian)
{
    std::uint64_t value = 0;
    if (bigEndian) {
        for (unsigned i = 0; i < size; ++i)
            value = (value << 8) | p[i];
    } else {
        for (unsigned i = size; i-- > 0;)
            value = (value << 8) | p[i];
    }
    return value;
}

// Fixed-size loads, which the compiler turns into single moves.
inline std::uint64_t loadSized(const std::uint8_t* p, unsigned size, bool bigEndian)
{
    switch (size) {
    case 1: return p[0];
    case 2: return load(p, 2, bigEndian);
    case 4: return load(p, 4, bigEndian);
    case 8: return load(p, 8, bigEndian);
    default: return load(p, size, bigEndian);
    }
}

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// For example, hex(0x2A, 4) gives "0x002A".
std::string hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// A value of one base type in another (the file may declare a field wider, narrower or signed
// where the profile does not); false when it is absent or does not fit.
bool convertValue(std::uint64_t bits, const FitBaseType& from, const FitBaseType& to, std::uint64_t& out)
{
    // An absent source, a string, or any float target is refused, leaving the slot at its invalid
    // value.
    if (bits == from.invalid || from.number == base::String || to.isFloat)
        return false;
    const unsigned toBits = to.size * 8u;
    if (from.isFloat) {
        double value;
        if (from.size == 4) {
            float single;
            const auto narrow = static_cast<std::uint32_t>(bits);
            std::memcpy(&single, &narrow, 4);
            value = single;
        } else {
            std::memcpy(&value, &bits, 8);
        }
        if (!std::isfinite(value))
            return false;
        // Truncation goes toward zero, so 3.7 becomes 3 and -3.7 becomes -3, before the range
        // test.
        value = std::trunc(value);
        // The accepted range is half-open. For an 8-bit target that is [-128, 128) when signed and
        // [0, 256) when unsigned.
        const double low = to.isSigned ? -std::ldexp(1.0, int(toBits) - 1) : 0.0;
        const double high = to.isSigned ? std::ldexp(1.0, int(toBits) - 1) : std::ldexp(1.0, int(toBits));
        if (value < low || value >= high)
            return false;
        bits = to.isSigned ? static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
                           : static_cast<std::uint64_t>(value);
    } else if (from.isSigned) {
        const unsigned fromBits = from.size * 8u;
        // Shifting the value to the top and arithmetically back sign-extends it, so a 1-byte 0xFE
        // becomes -2.
        const std::int64_t value = fromBits == 64 ? static_cast<std::int64_t>(bits)
                                                  : static_cast<std::int64_t>(bits << (64 - fromBits)) >> (64 - fromBits);
        if (to.isSigned) {
            // A signed value must fit the signed target; a 2-byte 200 refused for an 8-bit signed
            // target, since 200 >= 128.
            if (toBits < 64 && (value < -(std::int64_t(1) << (toBits - 1)) || value >= (std::int64_t(1) << (toBits - 1))))
                return false;
        } else if (value < 0 || (toBits < 64 && static_cast<std::uint64_t>(value) >> toBits)) {
            return false;
        }
        bits = static_cast<std::uint64_t>(value);
    } else {
        // An unsigned source into a signed target must stay below 2^(toBits-1); into an unsigned
        // target it must fit toBits.
        const std::uint64_t limit = to.isSigned ? (std::uint64_t(1) << (toBits - 1)) : 0;
        if (to.isSigned ? bits >= limit : (toBits < 64 && bits >> toBits))
            return false;
    }
    // The result is masked to the target width, so -2 for a 1-byte target is stored as 0xFE. A
    // result equal to the target's invalid value would read as absent, so it counts as a failure.
    out = toBits == 64 ? bits : bits & ((std::uint64_t(1) << toBits) - 1);
    return out != to.invalid;
}

} // namespace

FitStreamDecoder::FitStreamDecoder()
{
    // Capacity for typical records up front; larger records, such as definitions with many fields,
    // still grow it.
    m_carry.reserve(256);
}

// This also clears m_crcCheckedStreamSize, so setWholeStreamCrcChecked must come after reset().
// Definitions are only marked undefined; processDefinition rebuilds their steps.
void FitStreamDecoder::reset()
{
    m_state = State::FileHeader;
    m_input = m_inputEnd = nullptr;
    m_inputIsLast = false;
    m_carry.clear();
    m_offset = 0;
    m_dataRemaining = 0;
    m_crc = 0;
    m_crcCheckedStreamSize = 0;
    m_fileCrcChecked = false;
    m_completedFiles = 0;
    m_hasTimestamp = false;
    m_lastTimestamp = 0;
    for (Definition& definition : m_definitions)
        definition.defined = false;
    m_error = FitError{};
}

// Only the pointers are replaced; any unread bytes of the previous chunk are no longer seen.
// m_carry is kept, so a unit cut at the previous chunk's end continues from these bytes.
void FitStreamDecoder::setInput(const std::uint8_t* bytes, std::size_t size, bool isLast)
{
    m_input = bytes;
    m_inputEnd = bytes + size;
    m_inputIsLast = isLast;
}

FitAnswer FitStreamDecoder::read()
{
    for (;;) {
        // Failed and Ended are sticky: every later call answers the same until reset().
        if (m_state == State::Failed)
            return m_error.answer;
        if (m_state == State::Ended)
            return FitAnswer::EndOfFile;

        const std::uint8_t* unit;
        std::size_t size;
        // The fast path processes a unit lying wholly inside the chunk in place, without copying
        // it.
        if (m_carry.empty()) {
            const auto available = static_cast<std::size_t>(m_inputEnd - m_input);
            if (available == 0)
                return endOfChunk();
            // When size fits in available, it is the final size. Otherwise it may only be a lower
            // bound, such as 6 for a definition whose field count is not visible yet, so the bytes
            // are carried and the size is asked again.
            size = requiredSize(m_input, available);
            // A record that would run past the file's declared data size fails at once, before
            // anything is copied.
            if (m_state == State::Records && size > m_dataRemaining)
                return fail(FitAnswer::Error, "record runs past the end of the file's data", m_offset);
            if (size > available) {
                // The partial unit is copied and the chunk marked used. The loop then enters the
                // carry branch, which returns endOfChunk until more input arrives.
                m_carry.assign(m_input, m_inputEnd);
                m_input = m_inputEnd;
                continue;
            }
            unit = m_input;
            m_input += size;
        } else {
            // The carry grows only to the size asked for, and the size is then asked again,
            // because it can grow once more bytes are visible. For a definition with 4 fields and
            // developer data, it goes 6, then 18, then 19, then 19 plus 3 per developer field.
            while ((size = requiredSize(m_carry.data(), m_carry.size())) > m_carry.size()) {
                if (m_state == State::Records && size > m_dataRemaining)
                    return fail(FitAnswer::Error, "record runs past the end of the file's data", m_offset);
                if (m_input == m_inputEnd)
                    return endOfChunk();
                // Only the bytes this unit still needs are taken, so the next unit's bytes stay in
                // the chunk and can be read in place.
                const std::size_t take = std::min<std::size_t>(size - m_carry.size(), m_inputEnd - m_input);
                m_carry.insert(m_carry.end(), m_input, m_input + take);
                m_input += take;
            }
            unit = m_carry.data();
        }

        const FitAnswer answer = process(unit, size);
        // The offset advances only after process, so errors and m_message.byteOffset refer to the
        // start of this unit.
        m_offset += size;
        // Clearing after process matters, because unit may point into m_carry.
        m_carry.clear();
        if (answer != FitAnswer::Continue)
            return answer;
    }
}

std::size_t FitStreamDecoder::requiredSize(const std::uint8_t* bytes, std::size_t available) const
{
    switch (m_state) {
    case State::FileHeader:
        // The fixed part first, so that data that is not FIT is told as such.
        if (available < kMinimumHeaderSize || bytes[0] < kMinimumHeaderSize || std::memcmp(bytes + 8, ".FIT", 4) != 0)
            return kMinimumHeaderSize;
        return bytes[0];
    case State::FileCrc:
        return 2;
    default:
        break;
    }
    const std::uint8_t header = bytes[0];
    // A compressed-timestamp header has bit 7 set and its local type in bits 5 to 6, so only
    // definitions 0 to 3 can be reached this way.
    if (header & 0x80) {
        const Definition& definition = m_definitions[(header >> 5) & 0x03];
        // For an undefined local type, 1 is enough for processData to fail on the header byte
        // alone.
        return definition.defined ? 1 + definition.dataSize : 1;
    }
    if (header & 0x40) {
        if (available < kDefinitionFixedSize)
            return kDefinitionFixedSize;
        // Byte 5 is the field count, and each field definition is 3 bytes.
        std::size_t size = kDefinitionFixedSize + 3u * bytes[5];
        // Bit 5 adds a developer-field count byte after the normal fields, then 3 bytes per
        // developer field. For example, 2 fields and 1 developer field give 12, then 16.
        if (header & 0x20) {
            if (available < size + 1)
                return size + 1;
            size += 1 + 3u * bytes[size];
        }
        return size;
    }
    const Definition& definition = m_definitions[header & 0x0F];
    return definition.defined ? 1 + definition.dataSize : 1;
}

FitAnswer FitStreamDecoder::process(const std::uint8_t* bytes, std::size_t size)
{
    switch (m_state) {
    case State::FileHeader:
        return processFileHeader(bytes, size);
    case State::FileCrc:
        return processFileCrc(bytes);
    default:
        break;
    }
    if (!m_fileCrcChecked)
        m_crc = fitCrc(m_crc, bytes, size);
    // read() has already ensured size <= m_dataRemaining. Subtracting before dispatch lets the
    // check below see the count after this record.
    m_dataRemaining -= static_cast<std::uint32_t>(size);
    // Top bits 01 mark a definition; normal data headers (00) and compressed headers (1x) both go
    // to processData.
    const FitAnswer answer = (bytes[0] & 0xC0) == 0x40 ? processDefinition(bytes) : processData(bytes);
    // The Records test keeps a Failed state set during dispatch from being overwritten.
    if (m_dataRemaining == 0 && m_state == State::Records)
        m_state = State::FileCrc;
    return answer;
}

FitAnswer FitStreamDecoder::processFileHeader(const std::uint8_t* bytes, std::size_t size)
{
    if (size < kMinimumHeaderSize || std::memcmp(bytes + 8, ".FIT", 4) != 0)
        return fail(FitAnswer::Error, m_completedFiles ? "damaged header of a chained file" : "not a FIT file header",
                    m_offset);
    const unsigned version = bytes[1];
    // The upper nibble is the major version: 0x20 (2.0) is accepted, while 0x30 (3.0) is refused.
    if ((version >> 4) > 2)
        return fail(FitAnswer::ProtocolVersionNotSupported,
                    "protocol version " + std::to_string(version >> 4) + "." + std::to_string(version & 0x0F) +
                        " not supported",
                    m_offset);
    // Bytes 4 to 7 hold the little-endian size of the file's records.
    m_dataRemaining = static_cast<std::uint32_t>(load(bytes + 4, 4, false));
    // The skip holds only for a file at offset 0 whose header, data and 2 CRC bytes add up exactly
    // to the size the caller checked. For example, a 14-byte header with 1000 data bytes needs
    // 1016.
    m_fileCrcChecked = m_offset == 0 && m_crcCheckedStreamSize == std::uint64_t(size) + m_dataRemaining + 2;
    // Each file's CRC starts at 0 and covers its header bytes as well as its records.
    m_crc = m_fileCrcChecked ? 0 : fitCrc(0, bytes, size);
    // Every chained file brings its own definitions and time base.
    for (Definition& definition : m_definitions)
        definition.defined = false;
    m_hasTimestamp = false;
    // A file with no records goes straight to its CRC.
    m_state = m_dataRemaining ? State::Records : State::FileCrc;
    return FitAnswer::Continue;
}

FitAnswer FitStreamDecoder::processDefinition(const std::uint8_t* bytes)
{
    const std::uint8_t header = bytes[0];
    const std::uint8_t architecture = bytes[2];
    // Architecture 0 is little-endian and 1 is big-endian; anything else fails.
    if (architecture > 1)
        return fail(FitAnswer::Error, "unknown architecture " + std::to_string(architecture), m_offset);
    Definition& definition = m_definitions[header & 0x0F];
    definition.defined = false;
    definition.bigEndian = architecture == 1;
    definition.globalNumber = static_cast<std::uint16_t>(load(bytes + 3, 2, definition.bigEndian));
    // A null profile still leaves the definition parsed, so its records can be stepped over and
    // can still update the time base.
    definition.profile = fitMessageProfile(definition.globalNumber);
    definition.timestampOffset = -1;
    definition.steps.clear();

    const unsigned fieldCount = bytes[5];
    std::uint32_t offset = 0;
    for (unsigned i = 0; i < fieldCount; ++i) {
        const std::uint8_t* field = bytes + kDefinitionFixedSize + 3 * i;
        const std::uint8_t number = field[0], size = field[1];
        const FitBaseType* type = fitBaseType(field[2]);
        if (!type)
            return fail(FitAnswer::DataTypeNotSupported,
                        "base type " + hex(field[2], 2) + " of field " + std::to_string(number) + " of message " +
                            std::to_string(definition.globalNumber) + " not supported",
                        m_offset);
        // A size that is not a whole number of its base type reads as absent.
        const bool aligned = size > 0 && size % type->size == 0;
        // The timestamp offset is kept even for messages without a profile, because later
        // compressed headers count from it. Only 4-byte types qualify.
        if (aligned && number == kTimestampFieldNumber && type->size == 4)
            definition.timestampOffset = static_cast<int>(offset);
        const std::uint8_t slot = definition.profile ? definition.profile->slotOfField[number] : kNoSlot;
        // Fields that are misaligned or not in the profile only add to the offset.
        if (aligned && slot != kNoSlot) {
            FieldStep step;
            step.offset = static_cast<std::uint16_t>(offset);
            step.size = size;
            step.slot = slot;
            step.fileType = type->number;
            step.kind = definition.profile->fields[slot].kind;
            step.sameType = type->number == definition.profile->fields[slot].baseType;
            definition.steps.push_back(step);
        }
        offset += size;
    }
    // Developer fields are skipped. Only the size byte, the middle of each 3-byte entry, is summed
    // into the record size.
    if (header & 0x20) {
        const std::uint8_t* developer = bytes + kDefinitionFixedSize + 3 * fieldCount;
        for (unsigned i = 0; i < developer[0]; ++i)
            offset += developer[1 + 3 * i + 1];
    }
    // dataSize excludes the header byte; requiredSize and byteSize add it back.
    definition.dataSize = offset;
    definition.defined = true;
    return FitAnswer::Continue;
}

FitAnswer FitStreamDecoder::processData(const std::uint8_t* bytes)
{
    const std::uint8_t header = bytes[0];
    const bool compressed = header & 0x80;
    const unsigned local = compressed ? (header >> 5) & 0x03 : header & 0x0F;
    const Definition& definition = m_definitions[local];
    if (!definition.defined)
        return fail(FitAnswer::Error, "data for the undefined local type " + std::to_string(local), m_offset);

    const std::uint8_t* data = bytes + 1;
    bool hasCompressedTime = false;
    // A compressed header before any full timestamp yields no time.
    if (compressed && m_hasTimestamp) {
        // A 5-bit offset against the last full time stamp, rolling over every 32 s.
        const std::uint32_t timeOffset = header & 0x1F;
        // This adds the forward distance, mod 32, from the last time's low 5 bits to the offset.
        // For last 1000 (low bits 8) and offset 3, (3 - 1000) & 31 = 27, giving 1027, whose low 5
        // bits are 3.
        m_lastTimestamp += (timeOffset - m_lastTimestamp) & 0x1F;
        hasCompressedTime = true;
    }
    // A full timestamp in the record overrides the compressed one. It is read before the profile
    // check, so skipped messages update the base too.
    if (definition.timestampOffset >= 0) {
        const auto timestamp = static_cast<std::uint32_t>(load(data + definition.timestampOffset, 4, definition.bigEndian));
        // The all-ones value is not taken as a time.
        if (timestamp != 0xFFFFFFFF) {
            m_lastTimestamp = timestamp;
            m_hasTimestamp = true;
        }
    }
    if (!definition.profile)
        return FitAnswer::Continue;

    fillMessage(definition, data);
    const std::uint8_t timestampSlot = definition.profile->timestampSlot;
    // The compressed time fills the timestamp slot only when the record did not supply its own.
    if (hasCompressedTime && timestampSlot != kNoSlot && !m_message.has(timestampSlot))
        m_message.values[timestampSlot] = m_lastTimestamp;
    m_message.byteOffset = m_offset;
    m_message.byteSize = 1 + definition.dataSize;
    return FitAnswer::Message;
}

void FitStreamDecoder::fillMessage(const Definition& definition, const std::uint8_t* data)
{
    const FitMessageProfile& profile = *definition.profile;
    m_message.globalNumber = definition.globalNumber;
    m_message.profile = &profile;
    // Starting from the invalid values makes every slot missing from this definition read as
    // absent through has().
    m_message.values = profile.invalid;
    m_message.arrayCount = 0;
    const bool big = definition.bigEndian;
    for (const FieldStep& step : definition.steps) {
        const std::uint8_t* field = data + step.offset;
        const FitBaseType& from = *fitBaseType(step.fileType);
        const FitBaseType& to = *fitBaseType(profile.fields[step.slot].baseType);
        switch (step.kind) {
        case FitSlotKind::Scalar:
            if (step.sameType) {
                // A plain load may still equal the slot's invalid value, which has() then reports
                // as absent.
                m_message.values[step.slot] = loadSized(field, from.size, big);
            } else {
                std::uint64_t value;
                // If the conversion is refused, the slot keeps its invalid value.
                if (convertValue(loadSized(field, from.size, big), from, to, value))
                    m_message.values[step.slot] = value;
            }
            break;
        case FitSlotKind::Bytes3:
            // This needs a single-byte base type and at least 3 bytes; the first byte becomes the
            // lowest.
            if (from.size == 1 && step.size >= 3)
                m_message.values[step.slot] = field[0] | (field[1] << 8) | (field[2] << 16);
            break;
        case FitSlotKind::Array: {
            // step.size is at most 255 and from.size at least 1, so count always fits the
            // 255-element array.
            const unsigned count = step.size / from.size;
            for (unsigned i = 0; i < count; ++i) {
                std::uint64_t value = loadSized(field + i * from.size, from.size, big);
                if (!step.sameType && !convertValue(value, from, to, value))
                    value = to.invalid;
                m_message.array[i] = static_cast<std::uint16_t>(value);
            }
            m_message.arrayCount = static_cast<std::uint16_t>(count);
            // The slot mirrors the first element so that has() reports whether the array is
            // present.
            if (count > 0)
                m_message.values[step.slot] = m_message.array[0];
            break;
        }
        }
    }
}

FitAnswer FitStreamDecoder::processFileCrc(const std::uint8_t* bytes)
{
    const std::uint16_t stored = le16(bytes);
    // The stored value is little-endian. The comparison is skipped when the caller already checked
    // the whole stream.
    if (!m_fileCrcChecked && stored != m_crc)
        return fail(FitAnswer::Error, "file CRC stored " + hex(stored, 4) + ", computed " + hex(m_crc, 4), m_offset);
    ++m_completedFiles;
    // Back to FileHeader, so a chained file may follow; a clean end is decided in endOfChunk.
    m_state = State::FileHeader;
    return FitAnswer::Continue;
}

FitAnswer FitStreamDecoder::endOfChunk()
{
    // When more input is expected, any partial unit simply waits in m_carry.
    if (!m_inputIsLast)
        return FitAnswer::Continue;
    // The input ends cleanly only between files, after at least one complete file, with no partial
    // bytes left.
    if (m_carry.empty() && m_state == State::FileHeader && m_completedFiles > 0) {
        m_state = State::Ended;
        return FitAnswer::EndOfFile;
    }
    // end counts every byte seen. Zero means the input was empty, which is reported as "no data".
    const std::uint64_t end = m_offset + m_carry.size();
    return fail(FitAnswer::Error, end == 0 ? "no data" : "truncated at byte " + std::to_string(end), end);
}

FitAnswer FitStreamDecoder::fail(FitAnswer answer, std::string reason, std::uint64_t offset)
{
    // The carry is dropped, and the error stays readable through error() until reset().
    m_state = State::Failed;
    m_carry.clear();
    m_error = FitError{answer, std::move(reason), offset};
    return answer;
}

} // namespace fit
