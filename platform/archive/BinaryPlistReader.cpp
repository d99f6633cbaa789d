/*
 * Validates a binary property list once in open, which copies the array into m_keepAlive and
 * decodes the 32-byte trailer into the offset width, the reference width, the object count, the
 * top object and the offset-table position. Later lookups turn a reference into a position through
 * the offset table. They decode the marker found there into an Object whose bytes point into the
 * kept array, so no content is copied until string or data is called. objectAtOffset is the fully
 * checked decoder behind the inline read, and readCount decodes the extended lengths of long
 * strings and collections. Every bound is checked against m_tableOffset, since objects lie between
 * the header and the offset table.
 */
#include "platform/archive/BinaryPlistReader.h"

#include <bit>
#include <cstring>

namespace platform {

namespace {

// The trailer holds 6 unused bytes, the offset width, the reference width, then three 8-byte
// big-endian fields: object count, top object and offset-table offset.
constexpr std::uint64_t kTrailerSize = 32;

} // namespace

bool BinaryPlistReader::hasBinaryHeader(const QByteArray& data)
{
    // Only the first seven bytes are compared, so any eighth byte is accepted, but the array must
    // hold at least those 8 header bytes.
    return data.size() >= 8 && std::memcmp(data.constData(), "bplist0", 7) == 0;
}

bool BinaryPlistReader::open(const QByteArray& data, QString* error)
{
    // Resets the fields read so far, so a failed open leaves an object count of zero and every
    // later lookup gives Invalid.
    auto fail = [&](const char* why) {
        m_data = nullptr;
        m_size = m_count = m_top = m_tableOffset = 0;
        m_keepAlive.clear();
        if (error)
            *error = QString::fromLatin1(why);
        return false;
    };
    if (!hasBinaryHeader(data))
        return fail("not a binary property list");
    const auto size = static_cast<std::uint64_t>(data.size());
    // The smallest accepted list has the header, the trailer and at least one more byte for an
    // object or an offset.
    if (size < kHeaderSize + kTrailerSize + 1)
        return fail("binary property list too short");
    // The copy keeps the buffer alive for the raw pointers held in m_data and handed out in
    // Object::bytes.
    m_keepAlive = data;
    m_data = reinterpret_cast<const unsigned char*>(m_keepAlive.constData());
    m_size = size;
    const unsigned char* trailer = m_data + size - kTrailerSize;
    m_offsetSize = trailer[6];
    m_refSize = trailer[7];
    m_count = readBigEndian(trailer + 8, 8);
    m_top = readBigEndian(trailer + 16, 8);
    m_tableOffset = readBigEndian(trailer + 24, 8);
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
        return fail("damaged property-list trailer");
    // Shifts for readPadded, which loads eight bytes and keeps the top ones: an offset width of 2
    // gives 64 - 16 = 48.
    m_offsetShift = 64 - 8 * m_offsetSize;
    m_refShift = 64 - 8 * m_refSize;
    const std::uint64_t tableEnd = size - kTrailerSize;
    // The top object must be one of the objects, and the offset table must start after the header
    // and end no later than the trailer.
    if (m_count == 0 || m_top >= m_count || m_tableOffset < kHeaderSize || m_tableOffset > tableEnd)
        return fail("damaged property-list trailer");
    // Division keeps the check free of overflow: with 10 bytes between table and trailer and
    // 2-byte offsets, at most 5 objects fit.
    if (m_count > (tableEnd - m_tableOffset) / std::uint64_t(m_offsetSize))
        return fail("property-list offset table truncated");
    return true;
}

bool BinaryPlistReader::readCount(std::uint64_t& position, std::uint64_t& count) const
{
    // Returns false on any problem; on success position has moved past the count's marker and
    // bytes, ready for the content.
    if (position >= m_tableOffset)
        return false;
    const unsigned char marker = m_data[position];
    // The count must be an integer object with marker 0x10 to 0x13, that is 1, 2, 4 or 8 bytes
    // wide.
    if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
        return false;
    // Low nibble 2 gives 1 << 2 = 4 bytes, and the whole integer must end before the offset table.
    const int bytes = 1 << (marker & 0x0F);
    if (position + 1 + bytes > m_tableOffset)
        return false;
    count = readBigEndian(m_data + position + 1, bytes);
    position += 1 + bytes;
    return true;
}

void BinaryPlistReader::objectAtOffset(std::uint64_t ref, Object& result) const
{
    result = Object();
    if (ref >= m_count)
        return;
    // The table entry lies inside the table because ref < m_count and open checked that m_count
    // entries fit.
    std::uint64_t position = readBigEndian(m_data + m_tableOffset + ref * m_offsetSize, m_offsetSize);
    // An offset into the header or past the objects leaves result Invalid.
    if (position < kHeaderSize || position >= m_tableOffset)
        return;
    const unsigned char marker = m_data[position++];
    const unsigned char low = marker & 0x0F;
    // Bytes left before the offset table; every case below checks its payload width against this.
    const std::uint64_t available = m_tableOffset - position;
    // Most objects of a long archive: references and doubles.
    if ((marker >> 4) == 0x8 && low < 8 && std::uint64_t(low) + 1 <= available) {
        result.type = Type::Uid;
        result.unsignedInteger = readBigEndian(m_data + position, low + 1);
        return;
    }
    if (marker == 0x23 && available >= 8) {
        result.type = Type::Real;
        result.real = std::bit_cast<double>(readBigEndian(m_data + position, 8));
        return;
    }
    switch (marker >> 4) {
    case 0x0:
        if (marker == 0x00)
            result.type = Type::Null;
        else if (marker == 0x08 || marker == 0x09) {
            result.type = Type::Bool;
            result.boolean = marker == 0x09;
        }
        return;
    // Low nibble n gives 2^n bytes, so only 1 to 16 byte integers are accepted.
    case 0x1: {
        if (low > 4)
            return;
        const std::uint64_t bytes = 1ULL << low;
        if (bytes > available)
            return;
        const unsigned char* p = m_data + position;
        if (bytes <= 8) {
            const std::uint64_t raw = readBigEndian(p, int(bytes));
            result.type = Type::Integer;
            // 1, 2 and 4 byte integers are unsigned, 8 byte ones signed.
            result.integer = static_cast<qint64>(raw);
            return;
        }
        // A 16-byte integer is accepted only when it fits 64 bits: a zero high half, or an
        // all-ones high half whose low half has its sign bit set.
        const std::uint64_t high = readBigEndian(p, 8);
        const std::uint64_t lowPart = readBigEndian(p + 8, 8);
        if (high == 0) {
            // With a zero high half, 2^63 becomes Unsigned and 5 stays an Integer; both store
            // their bits through unsignedInteger.
            result.type = lowPart > std::uint64_t(std::numeric_limits<qint64>::max()) ? Type::Unsigned : Type::Integer;
            result.unsignedInteger = lowPart;
        } else if (high == ~0ULL && (lowPart >> 63)) {
            result.type = Type::Integer;
            result.integer = static_cast<qint64>(lowPart);
        }
        return;
    }
    case 0x2:
        // Low nibble 2 is a 4-byte float widened to double and 3 an 8-byte double; other widths
        // leave the object Invalid.
        if (low == 2 && available >= 4) {
            result.type = Type::Real;
            result.real = std::bit_cast<float>(static_cast<std::uint32_t>(readBigEndian(m_data + position, 4)));
        } else if (low == 3 && available >= 8) {
            result.type = Type::Real;
            result.real = std::bit_cast<double>(readBigEndian(m_data + position, 8));
        }
        return;
    case 0x3:
        // Dates are 8-byte doubles under marker 0x33 and share the real field.
        if (marker == 0x33 && available >= 8) {
            result.type = Type::Date;
            result.real = std::bit_cast<double>(readBigEndian(m_data + position, 8));
        }
        return;
    case 0x8:
        if (std::uint64_t(low) + 1 <= available && low < 8) {
            result.type = Type::Uid;
            result.unsignedInteger = readBigEndian(m_data + position, low + 1);
        }
        return;
    default:
        break;
    }

    // Sized kinds follow: a low nibble below 15 is the count itself, while 15 means an integer
    // object follows with the count, so 0x5F 0x10 0x14 is a 20-character ASCII string.
    std::uint64_t count = low;
    if (low == 0x0F && !readCount(position, count))
        return;
    // Measured after readCount moved position, so the content must fit between the count and the
    // offset table.
    const std::uint64_t space = m_tableOffset - position;
    Type type = Type::Invalid;
    // Bytes per counted unit: one or two for characters, one reference per member, and two per
    // dictionary entry since keys and values lie in two runs.
    std::uint64_t unitBytes = 1;
    switch (marker >> 4) {
    case 0x4: type = Type::Data; break;
    case 0x5: type = Type::AsciiString; break;
    case 0x6: type = Type::Utf16String; unitBytes = 2; break;
    case 0x7: type = Type::Utf8String; break;
    case 0xA: type = Type::Array; unitBytes = m_refSize; break;
    case 0xB: type = Type::OrderedSet; unitBytes = m_refSize; break;
    case 0xC: type = Type::Set; unitBytes = m_refSize; break;
    case 0xD: type = Type::Dictionary; unitBytes = 2 * std::uint64_t(m_refSize); break;
    default: return;
    }
    // Division instead of multiplication, so absurd counts cannot overflow.
    if (count > space / unitBytes)
        return;
    result.type = type;
    result.count = count;
    // The object only points at its content; its count units start here.
    result.bytes = m_data + position;
    return;
}

QString BinaryPlistReader::string(const Object& object) const
{
    const auto size = static_cast<qsizetype>(object.count);
    switch (object.type) {
    case Type::AsciiString:
        return QString::fromLatin1(reinterpret_cast<const char*>(object.bytes), size);
    case Type::Utf8String:
        return QString::fromUtf8(reinterpret_cast<const char*>(object.bytes), size);
    case Type::Utf16String: {
        QString text(size, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < size; ++i)
            out[i] = static_cast<char16_t>((object.bytes[2 * i] << 8) | object.bytes[2 * i + 1]);
        return text;
    }
    default:
        return {};
    }
}

QByteArray BinaryPlistReader::data(const Object& object) const
{
    if (object.type != Type::Data)
        return {};
    // Copies count bytes from the kept buffer; any other kind gives an empty array.
    return QByteArray(reinterpret_cast<const char*>(object.bytes), static_cast<qsizetype>(object.count));
}

bool BinaryPlistReader::stringEquals(const Object& object, QStringView text) const
{
    if (object.type == Type::AsciiString) {
        // A differing length returns false at once, before any character is read.
        if (object.count != std::uint64_t(text.size()))
            return false;
        const char16_t* chars = reinterpret_cast<const char16_t*>(text.utf16());
        for (std::uint64_t i = 0; i < object.count; ++i) {
            // ASCII bytes compare directly with UTF-16 code units, so nothing is converted.
            if (chars[i] != object.bytes[i])
                return false;
        }
        return true;
    }
    if (object.type == Type::Utf16String) {
        if (object.count != std::uint64_t(text.size()))
            return false;
        const char16_t* chars = reinterpret_cast<const char16_t*>(text.utf16());
        for (std::uint64_t i = 0; i < object.count; ++i) {
            if (chars[i] != ((object.bytes[2 * i] << 8) | object.bytes[2 * i + 1]))
                return false;
        }
        return true;
    }
    // UTF-8 has no fixed unit width, so it is converted first; any other kind gives false.
    return object.type == Type::Utf8String && string(object) == text;
}

} // namespace platform
