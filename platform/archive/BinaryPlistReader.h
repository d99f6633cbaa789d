#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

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
    Object object(std::uint64_t ref) const;

    // The i-th member reference of a collection; dictionaries have their keys at
    // 0..count-1 and their values at count..2*count-1. Out of range gives objectCount().
    std::uint64_t memberRef(const Object& collection, std::uint64_t i) const
    {
        // Inline: archives of long tracks read millions of members.
        const std::uint64_t members = collection.type == Type::Dictionary ? collection.count * 2 : collection.count;
        if (!collection.isCollection() || i >= members)
            return m_count;
        return readReference(collection.bytes + i * m_refSize);
    }

    QString string(const Object& object) const;
    QByteArray data(const Object& object) const;
    // Compares a string object with `text` without converting it.
    bool stringEquals(const Object& object, QStringView text) const;

    static bool hasBinaryHeader(const QByteArray& data);

private:
    bool readCount(std::uint64_t& position, std::uint64_t& count) const;
    std::uint64_t readReference(const unsigned char* p) const
    {
        switch (m_refSize) {
        case 1: return p[0];
        case 2: return std::uint64_t(p[0]) << 8 | p[1];
        case 3: return std::uint64_t(p[0]) << 16 | std::uint64_t(p[1]) << 8 | p[2];
        default: return readWideReference(p);
        }
    }
    std::uint64_t readWideReference(const unsigned char* p) const;

    const unsigned char* m_data = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_count = 0;
    std::uint64_t m_top = 0;
    std::uint64_t m_tableOffset = 0;
    int m_offsetSize = 0;
    int m_refSize = 0;
    QByteArray m_keepAlive;
};

} // namespace platform
