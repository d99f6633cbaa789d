#pragma once

#include <QByteArray>
#include <QStringView>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Builds a binary property list ("bplist00") object by object. Every add returns
// the object's reference; collections refer to objects added before them (or to
// reserved slots filled in later). Scalars
// that repeat (strings, data, small integers, booleans, UIDs) are uniqued by
// value, so repeated keys and values cost one entry.
class BinaryPlistWriter {
public:
    using Ref = std::uint32_t;

    BinaryPlistWriter();

    // Integers in [kSmallIntMin, kSmallIntMax) are uniqued; reals, dates and other
    // integers get a new object each time.
    static constexpr qint64 kSmallIntMin = -256;
    static constexpr qint64 kSmallIntMax = 4096;

    Ref addBool(bool value);
    Ref addInteger(qint64 value);
    Ref addUnsigned(quint64 value); // values above the signed range take 16 bytes
    Ref addReal(double value);
    Ref addDate(double secondsSinceReferenceDate);
    Ref addData(QByteArrayView bytes);
    Ref addString(QStringView text);
    Ref addUid(quint64 value);

    Ref addArray(std::span<const Ref> members);
    Ref addSet(std::span<const Ref> members);
    Ref addDictionary(std::span<const Ref> keys, std::span<const Ref> values);

    // A collection slot whose members are set later with one of the fill calls.
    Ref reserve();
    void fillArray(Ref slot, std::span<const Ref> members);
    void fillDictionary(Ref slot, std::span<const Ref> keys, std::span<const Ref> values);

    std::size_t objectCount() const { return m_objects.size(); }
    void reserveCapacity(std::size_t objects, std::size_t refs);

    // The finished property list with `root` as its top object.
    QByteArray finish(Ref root) const;

private:
    enum class Kind : std::uint8_t { Placeholder, False, True, Integer, Unsigned, Real, Date, Data, Ascii, Utf16, Uid, Array, Set, Dictionary };
    struct Object {
        Kind kind;
        std::uint32_t count;   // bytes, characters or members
        std::uint64_t payload; // value bits, or an offset into the byte or ref pool
    };

    Ref addBytes(Kind kind, const char* bytes, std::size_t size, std::uint32_t count, std::size_t hash);
    Ref addCollection(Kind kind, std::span<const Ref> first, std::span<const Ref> second);
    Ref push(const Object& object)
    {
        if (m_objects.size() == m_objects.capacity())
            growObjects();
        m_objects.push_back(object);
        return static_cast<Ref>(m_objects.size() - 1);
    }
    void growObjects();
    std::size_t encodedSize(const Object& object, int refSize) const;
    bool sameBytes(const Object& object, Kind kind, const char* bytes, std::size_t size) const;
    void growIndex();

    std::vector<Object> m_objects;
    std::vector<Ref> m_refs;
    std::vector<char> m_bytes;
    struct Slot {
        std::uint32_t hash;
        std::uint32_t refPlusOne; // 0 = empty
    };
    template <class Equals>
    Slot& findSlot(std::uint32_t hash, Equals&& equals);

    std::vector<Slot> m_index; // open addressing over the uniqued scalars
    std::size_t m_indexed = 0;
    std::vector<char> m_scratch;
    static constexpr quint64 kMaxCachedUid = 1u << 26;
    std::vector<Ref> m_smallInts; // ref + 1, 0 = not yet written
    std::vector<Ref> m_uids;
    Ref m_bools[2] = {0, 0};
};

} // namespace platform
