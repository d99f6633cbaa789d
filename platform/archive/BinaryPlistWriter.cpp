/*
 * Collects objects in m_objects as compact records, with string and data bytes pooled in m_bytes
 * and collection members in m_refs, then serializes them all in finish. Each add returns the
 * object's index, which becomes its reference in the output. Strings and data are uniqued through
 * an open-addressing hash index, while booleans, small integers and UIDs use direct tables holding
 * ref plus one. reserve places a Placeholder that a fill call replaces, and finish throws if one
 * is left. finish sizes every object first, picks the narrowest reference and offset widths, then
 * writes header, objects, offset table and trailer into one buffer.
 */
#include "platform/archive/BinaryPlistWriter.h"

#include "platform/core/HugePages.h"

#include <QHashFunctions>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

// Widths are powers of two, as binary property-list integers need: 0x1234 gives 2 and 70000 gives
// 4.
int bytesForCount(std::uint64_t value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFULL)
        return 4;
    return 8;
}

// References and offsets take as few bytes as their largest value needs.
int minimalBytes(std::uint64_t value)
{
    // 70000 needs 3 bytes, since 70000 >> 16 is 1 but 70000 >> 24 is 0; unlike bytesForCount,
    // widths of 3, 5, 6 and 7 come out here.
    int bytes = 1;
    while (bytes < 8 && (value >> (8 * bytes)) != 0)
        ++bytes;
    return bytes;
}

int log2Bytes(int bytes)
{
    // Marker low nibble for an integer width: 1, 2 and 4 bytes give 0, 1 and 2, and any other
    // width gives 3.
    return bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3;
}

} // namespace

BinaryPlistWriter::BinaryPlistWriter()
{
    // findSlot masks with size - 1, so the index size must stay a power of two.
    m_index.resize(1024);
    // One entry per value from -256 to 4095, indexed by value - kSmallIntMin: -256 lands at 0 and
    // 4095 at 4351.
    m_smallInts.resize(std::size_t(kSmallIntMax - kSmallIntMin), 0);
}

void BinaryPlistWriter::reserveCapacity(std::size_t objects, std::size_t refs)
{
    m_objects.reserve(objects);
    adviseHugePages(m_objects.data(), m_objects.capacity() * sizeof(Object));
    m_refs.reserve(refs);
    adviseHugePages(m_refs.data(), m_refs.capacity() * sizeof(Ref));
    m_uids.reserve(objects);
    std::size_t size = m_index.size();
    // Doubles until there is a slot per eight objects: 100000 objects take the index from 1024 to
    // 16384 slots.
    while (size < objects / 8)
        size *= 2;
    if (size != m_index.size()) {
        // Reinserts each used slot; a comparison that never matches makes findSlot return the
        // first empty slot on the probe path.
        m_indexed = 0;
        std::vector<Slot> old = std::move(m_index);
        m_index.assign(size, Slot{0, 0});
        for (const Slot& slot : old) {
            if (slot.refPlusOne == 0)
                continue;
            findSlot(slot.hash, [](Ref) { return false; }) = slot;
            ++m_indexed;
        }
    }
}

template <class Equals>
BinaryPlistWriter::Slot& BinaryPlistWriter::findSlot(std::uint32_t hash, Equals&& equals)
{
    // Linear probing from hash & mask stops at a matching entry or at the first empty slot, so it
    // ends only while some slot is empty, which the load limit in growIndex keeps true.
    const std::size_t mask = m_index.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_index[i];
        if (slot.refPlusOne == 0 || (slot.hash == hash && equals(slot.refPlusOne - 1)))
            return slot;
    }
}

void BinaryPlistWriter::growIndex()
{
    // Grows before the table passes three quarters full: with 1024 slots, the insert made at 767
    // entries first doubles it to 2048.
    if ((m_indexed + 1) * 4 < m_index.size() * 3)
        return;
    std::vector<Slot> old = std::move(m_index);
    m_index.assign(old.size() * 2, Slot{0, 0});
    for (const Slot& slot : old) {
        if (slot.refPlusOne != 0)
            findSlot(slot.hash, [](Ref) { return false; }) = slot;
    }
}


void BinaryPlistWriter::growObjects()
{
    // Checked when the vector is full, so that an index plus one still fits the 32-bit Ref stored
    // in the caches and the hash index.
    if (m_objects.size() >= 0xFFFFFFFEULL)
        throw std::length_error("property list too large");
    // Capacity doubles from at least 1024, and the huge-page advice is repeated because reserving
    // may move the block.
    m_objects.reserve(std::max<std::size_t>(1024, m_objects.capacity() * 2));
    adviseHugePages(m_objects.data(), m_objects.capacity() * sizeof(Object));
}

bool BinaryPlistWriter::sameBytes(const Object& object, Kind kind, const char* bytes, std::size_t size) const
{
    if (object.kind != kind)
        return false;
    // UTF-16 counts are characters while the pool holds two bytes each, so the stored length is
    // doubled before comparing.
    const std::size_t storedSize = kind == Kind::Utf16 ? std::size_t(object.count) * 2 : object.count;
    // An empty payload skips memcmp, as its pointer may then be null.
    return storedSize == size && (size == 0 || std::memcmp(m_bytes.data() + object.payload, bytes, size) == 0);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addBytes(Kind kind, const char* bytes, std::size_t size, std::uint32_t count,
                                                   std::size_t hash)
{
    // Grows first, so the slot reference found below is still the one written after push, which
    // leaves the index untouched.
    growIndex();
    const auto hash32 = static_cast<std::uint32_t>(hash);
    // A match must also have the same kind, so ASCII text and data with equal bytes stay separate
    // objects.
    Slot& slot = findSlot(hash32, [&](Ref ref) { return sameBytes(m_objects[ref], kind, bytes, size); });
    if (slot.refPlusOne != 0)
        return slot.refPlusOne - 1;
    // The payload records where this object's bytes start in the pool.
    const std::uint64_t offset = m_bytes.size();
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    const Ref ref = push(Object{kind, count, offset});
    slot = Slot{hash32, ref + 1};
    ++m_indexed;
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addBool(bool value)
{
    // The cache holds ref + 1, so 0 marks a value not yet written.
    Ref& cached = m_bools[value ? 1 : 0];
    if (cached == 0)
        cached = push(Object{value ? Kind::True : Kind::False, 0, 0}) + 1;
    return cached - 1;
}

// Small integers and references repeat (flags, counts, class references) and are
// uniqued through direct tables; reals, dates and large integers rarely repeat
// in tracks and are written as they come, which keeps the hot path free of hashing.
BinaryPlistWriter::Ref BinaryPlistWriter::addInteger(qint64 value)
{
    if (value >= kSmallIntMin && value < kSmallIntMax) {
        Ref& cached = m_smallInts[std::size_t(value - kSmallIntMin)];
        if (cached == 0)
            cached = push(Object{Kind::Integer, 0, static_cast<std::uint64_t>(value)}) + 1;
        return cached - 1;
    }
    return push(Object{Kind::Integer, 0, static_cast<std::uint64_t>(value)});
}

BinaryPlistWriter::Ref BinaryPlistWriter::addUnsigned(quint64 value)
{
    // Values that fit qint64 go through addInteger, so they are uniqued when small and take 1 to 8
    // bytes instead of 17.
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        return addInteger(static_cast<qint64>(value));
    return push(Object{Kind::Unsigned, 0, value});
}

BinaryPlistWriter::Ref BinaryPlistWriter::addReal(double value)
{
    return push(Object{Kind::Real, 0, std::bit_cast<std::uint64_t>(value)});
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDate(double secondsSinceReferenceDate)
{
    return push(Object{Kind::Date, 0, std::bit_cast<std::uint64_t>(secondsSinceReferenceDate)});
}

BinaryPlistWriter::Ref BinaryPlistWriter::addUid(quint64 value)
{
    // From 2^26 up the cache is skipped so it stays bounded; below that it grows to at least value
    // + 1, doubling its size.
    if (value >= kMaxCachedUid)
        return push(Object{Kind::Uid, 0, value});
    if (value >= m_uids.size())
        m_uids.resize(std::max<std::size_t>(value + 1, m_uids.size() * 2), 0);
    Ref& cached = m_uids[value];
    if (cached == 0)
        cached = push(Object{Kind::Uid, 0, value}) + 1;
    return cached - 1;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addData(QByteArrayView bytes)
{
    // count is 32 bits wide, so larger data cannot be recorded.
    if (std::size_t(bytes.size()) > 0xFFFFFFFFULL)
        throw std::length_error("data too large");
    return addBytes(Kind::Data, bytes.data(), bytes.size(), static_cast<std::uint32_t>(bytes.size()),
                    qHash(bytes, 0x6000));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addString(QStringView text)
{
    // The limit keeps both the character count and its doubled byte size within 32 bits.
    if (std::size_t(text.size()) > 0x7FFFFFFFULL)
        throw std::length_error("string too large");
    const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
    const std::size_t size = text.size();
    bool ascii = true;
    // One code unit at or above 0x80 makes the whole string UTF-16.
    for (std::size_t i = 0; i < size && ascii; ++i)
        ascii = chars[i] < 0x80;
    if (ascii) {
        m_scratch.resize(size);
        for (std::size_t i = 0; i < size; ++i)
            m_scratch[i] = static_cast<char>(chars[i]);
    } else {
        // Stored big-endian, high byte first: U+00E9 becomes 0x00 0xE9.
        m_scratch.resize(size * 2);
        for (std::size_t i = 0; i < size; ++i) {
            m_scratch[2 * i] = static_cast<char>(chars[i] >> 8);
            m_scratch[2 * i + 1] = static_cast<char>(chars[i] & 0xFF);
        }
    }
    const Kind kind = ascii ? Kind::Ascii : Kind::Utf16;
    const QByteArrayView bytes(m_scratch.data(), qsizetype(m_scratch.size()));
    // m_scratch is reused across calls; addBytes copies it into the pool only when the string is
    // new.
    return addBytes(kind, m_scratch.data(), m_scratch.size(), static_cast<std::uint32_t>(size),
                    qHash(bytes, ascii ? 0x7000 : 0x8000));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addCollection(Kind kind, std::span<const Ref> first, std::span<const Ref> second)
{
    // Members are appended to the shared pool; a dictionary stores all keys then all values, and
    // count holds only the number of keys.
    const std::uint64_t offset = m_refs.size();
    const std::size_t capacity = m_refs.capacity();
    m_refs.resize(offset + first.size() + second.size());
    // Resizing may have moved the pool, so the advice is repeated whenever capacity changed.
    if (m_refs.capacity() != capacity)
        adviseHugePages(m_refs.data(), m_refs.capacity() * sizeof(Ref));
    Ref* out = m_refs.data() + offset;
    if (!first.empty())
        std::memcpy(out, first.data(), first.size_bytes());
    if (!second.empty())
        std::memcpy(out + first.size(), second.data(), second.size_bytes());
    return push(Object{kind, static_cast<std::uint32_t>(first.size()), offset});
}

BinaryPlistWriter::Ref BinaryPlistWriter::addArray(std::span<const Ref> members)
{
    return addCollection(Kind::Array, members, {});
}

BinaryPlistWriter::Ref BinaryPlistWriter::addSet(std::span<const Ref> members)
{
    return addCollection(Kind::Set, members, {});
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDictionary(std::span<const Ref> keys, std::span<const Ref> values)
{
    if (keys.size() != values.size())
        throw std::invalid_argument("dictionary keys and values differ in number");
    return addCollection(Kind::Dictionary, keys, values);
}

BinaryPlistWriter::Ref BinaryPlistWriter::reserve()
{
    return push(Object{Kind::Placeholder, 0, 0});
}

void BinaryPlistWriter::fillArray(Ref slot, std::span<const Ref> members)
{
    const Ref filled = addArray(members);
    // addArray pushed its record last, so copying it into the slot and popping it keeps the object
    // count, while the members stay in m_refs.
    m_objects[slot] = m_objects[filled];
    m_objects.pop_back();
}

void BinaryPlistWriter::fillDictionary(Ref slot, std::span<const Ref> keys, std::span<const Ref> values)
{
    const Ref filled = addDictionary(keys, values);
    m_objects[slot] = m_objects[filled];
    m_objects.pop_back();
}

namespace {

std::size_t markerSize(std::uint64_t count)
{
    // Counts below 15 fit the marker's low nibble; larger ones add an integer marker and the
    // count, so 300 takes 2 + 2 = 4 bytes.
    return count < 15 ? 1 : 2 + bytesForCount(count);
}

// Writes into a buffer sized beforehand, so the loop does no reallocation.
struct Output {
    unsigned char* p;

    void byte(unsigned value) { *p++ = static_cast<unsigned char>(value); }
    void bigEndian(std::uint64_t value, int bytes)
    {
        // References, offsets and counts of large archives take every one of these
        // widths millions of times: no loop for the common ones.
        switch (bytes) {
        case 1: p[0] = static_cast<unsigned char>(value); break;
        case 2:
            p[0] = static_cast<unsigned char>(value >> 8);
            p[1] = static_cast<unsigned char>(value);
            break;
        case 3:
            p[0] = static_cast<unsigned char>(value >> 16);
            p[1] = static_cast<unsigned char>(value >> 8);
            p[2] = static_cast<unsigned char>(value);
            break;
        case 4: {
            const std::uint32_t swapped = __builtin_bswap32(static_cast<std::uint32_t>(value));
            std::memcpy(p, &swapped, 4);
            break;
        }
        case 8: {
            const std::uint64_t swapped = __builtin_bswap64(value);
            std::memcpy(p, &swapped, 8);
            break;
        }
        default:
            // Other widths are written from the last byte back, so the most significant byte comes
            // first.
            for (int i = bytes - 1; i >= 0; --i) {
                p[i] = static_cast<unsigned char>(value & 0xFF);
                value >>= 8;
            }
        }
        p += bytes;
    }
    template <int Bytes>
    void refs(const std::uint32_t* member, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            bigEndian(member[i], Bytes);
    }
    void refs(const std::uint32_t* member, std::size_t count, int refSize)
    {
        // References are 32-bit, so finish passes widths of 1 to 4, and 4 also serves any other
        // value.
        switch (refSize) {
        case 1: refs<1>(member, count); break;
        case 2: refs<2>(member, count); break;
        case 3: refs<3>(member, count); break;
        default: refs<4>(member, count); break; // references are 32-bit
        }
    }
    void marker(unsigned high, std::uint64_t count)
    {
        if (count < 15) {
            byte(high | unsigned(count));
            return;
        }
        // An ASCII string of 20 characters gets 0x5F, then 0x10 for a 1-byte integer, then 0x14.
        byte(high | 0x0F);
        const int bytes = bytesForCount(count);
        byte(0x10 | log2Bytes(bytes));
        bigEndian(count, bytes);
    }
    void bytes(const char* source, std::size_t size)
    {
        if (size == 0)
            return; // the source may be null then
        std::memcpy(p, source, size);
        p += size;
    }
};

} // namespace

std::size_t BinaryPlistWriter::encodedSize(const Object& object, int refSize) const
{
    switch (object.kind) {
    // A slot from reserve that no fill call replaced cannot be sized, so finishing fails.
    case Kind::Placeholder: throw std::logic_error("reserved property-list slot was never filled");
    case Kind::False:
    case Kind::True: return 1;
    case Kind::Integer:
        // Negative values take 8 bytes, the one signed width; 300 takes 1 + 2 = 3.
        return 1 + (static_cast<qint64>(object.payload) < 0 ? 8 : bytesForCount(object.payload));
    // Marker plus 16 bytes, whose high 8 are zero.
    case Kind::Unsigned: return 17;
    case Kind::Real:
    case Kind::Date: return 9;
    case Kind::Data:
    case Kind::Ascii: return markerSize(object.count) + object.count;
    case Kind::Utf16: return markerSize(object.count) + std::size_t(object.count) * 2;
    case Kind::Uid: return 1 + bytesForCount(object.payload);
    case Kind::Array:
    case Kind::Set: return markerSize(object.count) + std::size_t(object.count) * refSize;
    case Kind::Dictionary: return markerSize(object.count) + std::size_t(object.count) * 2 * refSize;
    }
    return 0;
}

QByteArray BinaryPlistWriter::finish(Ref root) const
{
    const std::uint64_t count = m_objects.size();
    // References index objects, so their width follows the object count: 300 objects need 2 bytes.
    const int refSize = minimalBytes(count);
    std::size_t objectBytes = 0;
    for (const Object& object : m_objects)
        objectBytes += encodedSize(object, refSize);
    // Offsets count from the file start, so the table follows the 8-byte header and all objects:
    // 5000 object bytes give offset 5008, 2-byte offsets and 5008 + 300 * 2 + 32 = 5640 bytes in
    // all.
    const std::uint64_t tableOffset = 8 + objectBytes;
    const int offsetSize = minimalBytes(tableOffset);
    const std::size_t total = tableOffset + count * offsetSize + 32;
    if (total > std::size_t(std::numeric_limits<qsizetype>::max()))
        throw std::length_error("property list too large");

    // Sized exactly by the first pass, so the writes below never leave the buffer.
    QByteArray out(qsizetype(total), Qt::Uninitialized);
    adviseHugePages(out.data(), total);
    auto* begin = reinterpret_cast<unsigned char*>(out.data());
    Output o{begin};
    unsigned char* offsets = begin + tableOffset;
    o.bytes("bplist00", 8);
    Output table{offsets};
    for (const Object& object : m_objects) {
        // Each object's offset is recorded just before its bytes, so table entries follow object
        // order, which is reference order.
        table.bigEndian(std::uint64_t(o.p - begin), offsetSize);
        switch (object.kind) {
        case Kind::Placeholder:
            break;
        case Kind::False: o.byte(0x08); break;
        case Kind::True: o.byte(0x09); break;
        case Kind::Integer: {
            const int bytes = static_cast<qint64>(object.payload) < 0 ? 8 : bytesForCount(object.payload);
            o.byte(0x10 | log2Bytes(bytes));
            o.bigEndian(object.payload, bytes);
            break;
        }
        case Kind::Unsigned:
            // A 16-byte integer with a zero high half, so readers take the value as non-negative.
            o.byte(0x14);
            o.bigEndian(0, 8);
            o.bigEndian(object.payload, 8);
            break;
        case Kind::Real: o.byte(0x23); o.bigEndian(object.payload, 8); break;
        case Kind::Date: o.byte(0x33); o.bigEndian(object.payload, 8); break;
        case Kind::Data: o.marker(0x40, object.count); o.bytes(m_bytes.data() + object.payload, object.count); break;
        case Kind::Ascii: o.marker(0x50, object.count); o.bytes(m_bytes.data() + object.payload, object.count); break;
        case Kind::Utf16:
            o.marker(0x60, object.count);
            o.bytes(m_bytes.data() + object.payload, std::size_t(object.count) * 2);
            break;
        case Kind::Uid: {
            const int bytes = bytesForCount(object.payload);
            // The low nibble holds the width minus one: 300 gives 0x81 and then 2 bytes.
            o.byte(0x80 | (bytes - 1));
            o.bigEndian(object.payload, bytes);
            break;
        }
        case Kind::Array:
        case Kind::Set:
        case Kind::Dictionary: {
            o.marker(object.kind == Kind::Array ? 0xA0 : object.kind == Kind::Set ? 0xC0 : 0xD0, object.count);
            const std::size_t refs = object.kind == Kind::Dictionary ? std::size_t(object.count) * 2 : object.count;
            o.refs(m_refs.data() + object.payload, refs, refSize);
            break;
        }
        }
    }
    // The trailer follows the offset table: six zero bytes, both widths, then count, root and
    // table offset, 8 bytes each, matching what the reader's open decodes.
    o.p = table.p;
    for (int i = 0; i < 6; ++i)
        o.byte(0);
    o.byte(unsigned(offsetSize));
    o.byte(unsigned(refSize));
    o.bigEndian(count, 8);
    o.bigEndian(root, 8);
    o.bigEndian(tableOffset, 8);
    return out;
}

} // namespace platform
