#pragma once

#include <QByteArray>
#include <QString>
#include <bit>
#include <cstdint>
#include <cstring>

namespace platform {

// Random access to the objects of a binary property list ("bplist00") without
// converting them. Every access checks its bounds against the data, so damaged
// input gives an Invalid object instead of reading outside the buffer.
class BinaryPlistReader {
public:
    enum class Type : std::uint8_t { Invalid, Null, Bool, Integer, Unsigned, Real, Date, Data, AsciiString, Utf16String, Utf8String, Uid, Array, OrderedSet, Set, Dictionary };

    struct Object {
        Type type = Type::Invalid;
        std::uint64_t count = 0;        // bytes of data, code units of strings, members of collections
        const unsigned char* bytes = nullptr; // content (characters, data, member refs)
        union {
            bool boolean;
            qint64 integer;
            quint64 unsignedInteger; // Unsigned (above the signed range) and Uid
            double real;             // Real and Date
        };
        Object() : unsignedInteger(0) {}
        bool isCollection() const { return type >= Type::Array; }
        bool isString() const { return type == Type::AsciiString || type == Type::Utf16String || type == Type::Utf8String; }
    };

    // Checks the header, trailer and offset table. On failure the reader stays empty.
    bool open(const QByteArray& data, QString* error = nullptr);

    std::uint64_t objectCount() const { return m_count; }
    std::uint64_t topObject() const { return m_top; }
    // Bytes per object reference inside collections.
    int refSize() const { return m_refSize; }

    // The object at `ref`; Invalid when the reference or the object is damaged.
    Object object(std::uint64_t ref) const
    {
        Object result;
        read(ref, result);
        return result;
    }
    // The same into `result`, field by field: readers of long archives call this millions
    // of times, and a whole-object copy of fields just stored stalls the processor.
    [[gnu::always_inline]] void read(std::uint64_t ref, Object& result) const
    {
        // Inline for the scalars that fill long archives (references, numbers, booleans).
        if (ref < m_count) {
            const std::uint64_t position = readPadded(m_data + m_tableOffset + ref * m_offsetSize, m_offsetShift);
            // Room for the marker and eight bytes, so that no case below reads too far. Compared
            // without adding to `position`: a damaged offset near 2^64 would wrap round.
            if (position >= kHeaderSize && position < m_tableOffset && m_tableOffset - position >= 9) {
                const unsigned char* p = m_data + position;
                const unsigned char marker = p[0];
                const std::uint64_t bytes = readPadded(p + 1, 0); // the scalar's 1 to 8 bytes first
                auto scalar = [&](Type type, std::uint64_t bits) {
                    result.type = type;
                    result.count = 0;
                    result.bytes = nullptr;
                    result.unsignedInteger = bits;
                };
                switch (marker) {
                case 0x08:
                case 0x09: scalar(Type::Bool, 0); result.boolean = marker == 0x09; return;
                // 1, 2 and 4 byte integers are unsigned, 8 byte ones signed.
                case 0x10: scalar(Type::Integer, bytes >> 56); return;
                case 0x11: scalar(Type::Integer, bytes >> 48); return;
                case 0x12: scalar(Type::Integer, bytes >> 32); return;
                case 0x13: scalar(Type::Integer, bytes); return;
                case 0x23: scalar(Type::Real, 0); result.real = std::bit_cast<double>(bytes); return;
                case 0x80: scalar(Type::Uid, bytes >> 56); return;
                case 0x81: scalar(Type::Uid, bytes >> 48); return;
                case 0x82: scalar(Type::Uid, bytes >> 40); return;
                case 0x83: scalar(Type::Uid, bytes >> 32); return;
                default: break;
                }
            }
        }
        objectAtOffset(ref, result);
    }

    // The i-th member reference of a collection; dictionaries have their keys at
    // 0..count-1 and their values at count..2*count-1. Out of range gives objectCount().
    std::uint64_t memberRef(const Object& collection, std::uint64_t i) const
    {
        // Inline: archives of long tracks read millions of members.
        const std::uint64_t members = collection.type == Type::Dictionary ? collection.count * 2 : collection.count;
        if (!collection.isCollection() || i >= members)
            return m_count;
        return readPadded(collection.bytes + i * m_refSize, m_refShift);
    }

    QString string(const Object& object) const;
    QByteArray data(const Object& object) const;
    // Compares a string object with `text` without converting it.
    bool stringEquals(const Object& object, QStringView text) const;

    static bool hasBinaryHeader(const QByteArray& data);

private:
    static constexpr std::uint64_t kHeaderSize = 8;
    // References and offsets are mostly 1 to 4 bytes wide: those widths read without a loop.
    // A big-endian number of (64 - shift) / 8 bytes at `p`. Reads eight bytes: offsets
    // and references lie before the trailer, which is longer.
    static std::uint64_t readPadded(const unsigned char* p, int shift)
    {
        std::uint64_t raw;
        std::memcpy(&raw, p, 8);
        return __builtin_bswap64(raw) >> shift;
    }
    static std::uint64_t readBigEndian(const unsigned char* p, int bytes)
    {
        switch (bytes) {
        case 1: return p[0];
        case 2: return std::uint64_t(p[0]) << 8 | p[1];
        case 3: return std::uint64_t(p[0]) << 16 | std::uint64_t(p[1]) << 8 | p[2];
        case 4: return std::uint64_t(p[0]) << 24 | std::uint64_t(p[1]) << 16 | std::uint64_t(p[2]) << 8 | p[3];
        case 8: {
            std::uint64_t raw;
            std::memcpy(&raw, p, 8);
            return __builtin_bswap64(raw);
        }
        default: break;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | p[i];
        return value;
    }
    // Every kind of object, checked.
    void objectAtOffset(std::uint64_t ref, Object& result) const;
    bool readCount(std::uint64_t& position, std::uint64_t& count) const;

    const unsigned char* m_data = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_count = 0;
    std::uint64_t m_top = 0;
    std::uint64_t m_tableOffset = 0;
    int m_offsetSize = 0;
    int m_refSize = 0;
    int m_offsetShift = 0; // 64 - 8 * m_offsetSize
    int m_refShift = 0;
    QByteArray m_keepAlive;
};

} // namespace platform
