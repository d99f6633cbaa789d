/*
 * Builds a binary property list in memory and serializes it on demand. Scalars, strings and data
 * go through one open-addressed hash index, so adding an equal value twice returns the existing
 * reference. Arrays, sets and dictionaries are always appended as new objects whose member
 * references live in a shared list. Containers may be reserved first and filled later. finish
 * walks the objects in reference order to write the "bplist00" header, the object bodies, an
 * offset table and the 32-byte trailer.
 */
#include "platform/BinaryPlistWriter.h"

#include <QHashFunctions>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

// Scrambles all 64 bits so that nearby values land in distant index slots, and keeps only the low
// 32 bits as the hash.
std::uint32_t mix(std::uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return static_cast<std::uint32_t>(x);
}

// Gives the smallest of 1, 2, 4 or 8 bytes that holds the value; for example 300 needs 2 bytes and
// 70000 needs 4.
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

// Writes the low `bytes` bytes most significant first, so 0x0102 with bytes 2 becomes 01 02.
// `bytes` must be between 1 and 8 to fit the buffer.
void appendBigEndian(QByteArray& out, std::uint64_t value, int bytes)
{
    char buffer[8];
    for (int i = bytes - 1; i >= 0; --i) {
        buffer[i] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    out.append(buffer, bytes);
}

// Maps a width of 1, 2, 4 or 8 bytes to its power of two (0 to 3). Any other width maps to 3.
int log2Bytes(int bytes)
{
    return bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3;
}

// Object markers keep the type in the high nibble and a length below 15 in the low nibble. Longer
// lengths set the nibble to 0xF and follow it with an integer object. For example, a count of 20
// with high 0x50 gives 5F 10 14.
void appendMarker(QByteArray& out, std::uint8_t high, std::uint64_t count)
{
    if (count < 15) {
        out.append(static_cast<char>(high | count));
        return;
    }
    out.append(static_cast<char>(high | 0x0F));
    const int bytes = bytesForCount(count);
    out.append(static_cast<char>(0x10 | log2Bytes(bytes)));
    appendBigEndian(out, count, bytes);
}

} // namespace

BinaryPlistWriter::BinaryPlistWriter()
{
    // findSlot masks with size - 1, so the index size must stay a power of two.
    m_index.resize(1024);
}

// Pre-sizes the object and reference storage. It then doubles the index until it has at least
// `objects` slots and rehashes the live entries into the new table.
void BinaryPlistWriter::reserveCapacity(std::size_t objects, std::size_t refs)
{
    m_objects.reserve(objects);
    m_refs.reserve(refs);
    std::size_t size = m_index.size();
    while (size < objects)
        size *= 2;
    if (size != m_index.size()) {
        m_indexed = 0;
        std::vector<Slot> old = std::move(m_index);
        m_index.assign(size, Slot{0, 0});
        for (const Slot& slot : old) {
            if (slot.refPlusOne == 0)
                continue;
            // The equality test always fails, so each old entry goes to the first empty slot on
            // its probe path. Entries in the old table are already distinct.
            findSlot(slot.hash, [](Ref) { return false; }) = slot;
            ++m_indexed;
        }
    }
}

template <class Equals>
BinaryPlistWriter::Slot& BinaryPlistWriter::findSlot(std::uint32_t hash, Equals&& equals)
{
    const std::size_t mask = m_index.size() - 1;
    // Uses linear probing that wraps through the mask. It returns either the slot whose hash and
    // object match, or the first empty slot, where a new entry belongs. The loop ends only because
    // growIndex always leaves empty slots.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_index[i];
        if (slot.refPlusOne == 0 || (slot.hash == hash && equals(slot.refPlusOne - 1)))
            return slot;
    }
}

void BinaryPlistWriter::growIndex()
{
    // Keeps the load below three quarters. With 1024 slots, the table doubles once 767 entries are
    // indexed, before the 768th is added.
    if ((m_indexed + 1) * 4 < m_index.size() * 3)
        return;
    std::vector<Slot> old = std::move(m_index);
    m_index.assign(old.size() * 2, Slot{0, 0});
    for (const Slot& slot : old) {
        if (slot.refPlusOne != 0)
            findSlot(slot.hash, [](Ref) { return false; }) = slot;
    }
}

BinaryPlistWriter::Ref BinaryPlistWriter::push(const Object& object)
{
    // Caps the count so that every ref, and the ref + 1 kept in index slots, stays within 32 bits.
    if (m_objects.size() >= 0xFFFFFFFEULL)
        throw std::length_error("property list too large");
    m_objects.push_back(object);
    return static_cast<Ref>(m_objects.size() - 1);
}

bool BinaryPlistWriter::sameScalar(const Object& object, Kind kind, std::uint64_t bits) const
{
    return object.kind == kind && object.payload == bits;
}

bool BinaryPlistWriter::sameBytes(const Object& object, Kind kind, const char* bytes, std::size_t size) const
{
    if (object.kind != kind)
        return false;
    // A UTF-16 count is in code units, so its stored byte length is twice the count. The payload
    // is the offset into m_bytes.
    const std::size_t storedSize = kind == Kind::Utf16 ? std::size_t(object.count) * 2 : object.count;
    return storedSize == size && std::memcmp(m_bytes.data() + object.payload, bytes, size) == 0;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addScalar(Kind kind, std::uint64_t bits, std::size_t hash)
{
    // The index must grow before findSlot, because growing afterwards would move the table under
    // the returned slot reference.
    growIndex();
    const auto hash32 = static_cast<std::uint32_t>(hash);
    Slot& slot = findSlot(hash32, [&](Ref ref) { return sameScalar(m_objects[ref], kind, bits); });
    // An equal value of the same kind already exists, so its ref is reused and nothing is added.
    if (slot.refPlusOne != 0)
        return slot.refPlusOne - 1;
    const Ref ref = push(Object{kind, 0, bits});
    slot = Slot{hash32, ref + 1};
    ++m_indexed;
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addBytes(Kind kind, const char* bytes, std::size_t size, std::uint32_t count,
                                                   std::size_t hash)
{
    growIndex();
    const auto hash32 = static_cast<std::uint32_t>(hash);
    Slot& slot = findSlot(hash32, [&](Ref ref) { return sameBytes(m_objects[ref], kind, bytes, size); });
    if (slot.refPlusOne != 0)
        return slot.refPlusOne - 1;
    const std::uint64_t offset = m_bytes.size();
    // The bytes are copied into m_bytes, so the caller's buffer, including m_scratch, may be
    // reused afterwards.
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    const Ref ref = push(Object{kind, count, offset});
    slot = Slot{hash32, ref + 1};
    ++m_indexed;
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addBool(bool value)
{
    const Kind kind = value ? Kind::True : Kind::False;
    // True and False carry no payload, so each has at most one object, found by hashing its kind
    // alone.
    return addScalar(kind, 0, mix(std::uint64_t(kind)));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addInteger(qint64 value)
{
    const auto bits = static_cast<std::uint64_t>(value);
    // Each kind XORs its own constant into the hash, so equal bit patterns of different kinds
    // rarely share a probe chain.
    return addScalar(Kind::Integer, bits, mix(bits ^ 0x1000));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addUnsigned(quint64 value)
{
    // Values up to the largest qint64 are stored as ordinary integers, so 5u and 5 share one
    // object. Only larger values become Unsigned, which finish writes as a 16-byte integer.
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        return addInteger(static_cast<qint64>(value));
    return addScalar(Kind::Unsigned, value, mix(value ^ 0x2000));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addReal(double value)
{
    // Uniquing compares the raw bits, so 0.0 and -0.0 stay separate objects.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return addScalar(Kind::Real, bits, mix(bits ^ 0x3000));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDate(double secondsSinceReferenceDate)
{
    const auto bits = std::bit_cast<std::uint64_t>(secondsSinceReferenceDate);
    return addScalar(Kind::Date, bits, mix(bits ^ 0x4000));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addUid(quint64 value)
{
    return addScalar(Kind::Uid, value, mix(value ^ 0x5000));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addData(QByteArrayView bytes)
{
    // The count field is 32 bits, so longer data cannot be described.
    if (std::size_t(bytes.size()) > 0xFFFFFFFFULL)
        throw std::length_error("data too large");
    return addBytes(Kind::Data, bytes.data(), bytes.size(), static_cast<std::uint32_t>(bytes.size()),
                    qHash(bytes, 0x6000));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addString(QStringView text)
{
    // The limit keeps the UTF-16 byte length, twice the unit count, below 2^32.
    if (std::size_t(text.size()) > 0x7FFFFFFFULL)
        throw std::length_error("string too large");
    const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
    const std::size_t size = text.size();
    bool ascii = true;
    // The string is stored as one byte per character only when every UTF-16 unit is below 0x80.
    for (std::size_t i = 0; i < size && ascii; ++i)
        ascii = chars[i] < 0x80;
    if (ascii) {
        m_scratch.resize(size);
        for (std::size_t i = 0; i < size; ++i)
            m_scratch[i] = static_cast<char>(chars[i]);
    } else {
        // Non-ASCII text is stored as big-endian UTF-16, high byte first. The count stays in code
        // units.
        m_scratch.resize(size * 2);
        for (std::size_t i = 0; i < size; ++i) {
            m_scratch[2 * i] = static_cast<char>(chars[i] >> 8);
            m_scratch[2 * i + 1] = static_cast<char>(chars[i] & 0xFF);
        }
    }
    const Kind kind = ascii ? Kind::Ascii : Kind::Utf16;
    const QByteArrayView bytes(m_scratch.data(), qsizetype(m_scratch.size()));
    return addBytes(kind, m_scratch.data(), m_scratch.size(), static_cast<std::uint32_t>(size),
                    qHash(bytes, ascii ? 0x7000 : 0x8000));
}

// Collections bypass the index and are never shared. Both spans are appended back to back. The
// count is the first span's length, so a dictionary's count is its number of pairs.
BinaryPlistWriter::Ref BinaryPlistWriter::addCollection(Kind kind, std::span<const Ref> first, std::span<const Ref> second)
{
    const std::uint64_t offset = m_refs.size();
    m_refs.insert(m_refs.end(), first.begin(), first.end());
    m_refs.insert(m_refs.end(), second.begin(), second.end());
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

// Takes a ref before the container's members exist, for example so that a member can point back at
// its parent. finish refuses any placeholder left unfilled.
BinaryPlistWriter::Ref BinaryPlistWriter::reserve()
{
    return push(Object{Kind::Placeholder, 0, 0});
}

// Appends the array as a new last object, copies it over the reserved slot and drops the copy. The
// member refs stay in m_refs, where the slot's offset now points.
void BinaryPlistWriter::fillArray(Ref slot, std::span<const Ref> members)
{
    const Ref filled = addArray(members);
    m_objects[slot] = m_objects[filled];
    m_objects.pop_back();
}

void BinaryPlistWriter::fillDictionary(Ref slot, std::span<const Ref> keys, std::span<const Ref> values)
{
    const Ref filled = addDictionary(keys, values);
    m_objects[slot] = m_objects[filled];
    m_objects.pop_back();
}

QByteArray BinaryPlistWriter::finish(Ref root) const
{
    const std::uint64_t count = m_objects.size();
    // One width serves every object reference, sized by the total object count.
    const int refSize = bytesForCount(count);
    QByteArray out;
    // The reservation assumes about 10 bytes for each object's marker and scalar body, plus the
    // byte and reference payloads and the trailer.
    out.reserve(qsizetype(8 + count * 10 + m_bytes.size() + m_refs.size() * refSize + 32));
    out.append("bplist00", 8);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(count);
    for (const Object& object : m_objects) {
        // Records where each object starts, in ref order, for the offset table.
        offsets.push_back(out.size());
        switch (object.kind) {
        case Kind::Placeholder:
            throw std::logic_error("reserved property-list slot was never filled");
        case Kind::False:
            out.append(char(0x08));
            break;
        case Kind::True:
            out.append(char(0x09));
            break;
        case Kind::Integer: {
            const auto value = static_cast<qint64>(object.payload);
            // The binary plist format stores negative integers in 8 bytes. Non-negative ones take
            // the smallest width, so 300 becomes 11 01 2C.
            const int bytes = value < 0 ? 8 : bytesForCount(object.payload);
            out.append(static_cast<char>(0x10 | log2Bytes(bytes)));
            appendBigEndian(out, object.payload, bytes);
            break;
        }
        case Kind::Unsigned:
            // Values above the qint64 range are written as a 16-byte integer whose high 8 bytes
            // are zero.
            out.append(char(0x14));
            appendBigEndian(out, 0, 8);
            appendBigEndian(out, object.payload, 8);
            break;
        case Kind::Real:
            out.append(char(0x23));
            appendBigEndian(out, object.payload, 8);
            break;
        case Kind::Date:
            out.append(char(0x33));
            appendBigEndian(out, object.payload, 8);
            break;
        case Kind::Data:
            appendMarker(out, 0x40, object.count);
            out.append(m_bytes.data() + object.payload, object.count);
            break;
        case Kind::Ascii:
            appendMarker(out, 0x50, object.count);
            out.append(m_bytes.data() + object.payload, object.count);
            break;
        case Kind::Utf16:
            appendMarker(out, 0x60, object.count);
            out.append(m_bytes.data() + object.payload, qsizetype(object.count) * 2);
            break;
        case Kind::Uid: {
            const int bytes = bytesForCount(object.payload);
            // A UID's low nibble holds its byte length minus one, not a power of two. For example,
            // UID 300 becomes 81 01 2C.
            out.append(static_cast<char>(0x80 | (bytes - 1)));
            appendBigEndian(out, object.payload, bytes);
            break;
        }
        case Kind::Array:
        case Kind::Set:
        case Kind::Dictionary: {
            const std::uint8_t high = object.kind == Kind::Array ? 0xA0 : object.kind == Kind::Set ? 0xC0 : 0xD0;
            appendMarker(out, high, object.count);
            // Dictionaries list all key refs and then all value refs, so twice the pair count is
            // written.
            const std::size_t refs = object.kind == Kind::Dictionary ? std::size_t(object.count) * 2 : object.count;
            const Ref* member = m_refs.data() + object.payload;
            const qsizetype start = out.size();
            // Grows the buffer once and writes each reference big-endian in refSize bytes directly
            // into it.
            out.resize(start + qsizetype(refs) * refSize);
            auto* dst = reinterpret_cast<unsigned char*>(out.data()) + start;
            for (std::size_t i = 0; i < refs; ++i) {
                std::uint32_t value = member[i];
                for (int b = refSize - 1; b >= 0; --b) {
                    dst[b] = static_cast<unsigned char>(value & 0xFF);
                    value >>= 8;
                }
                dst += refSize;
            }
            break;
        }
        }
    }
    const std::uint64_t tableOffset = out.size();
    // Offset table entries are sized by the largest offset, the table's own start.
    const int offsetSize = bytesForCount(tableOffset);
    for (std::uint64_t offset : offsets)
        appendBigEndian(out, offset, offsetSize);
    // The trailer has six unused bytes, the offset and reference widths, then the object count,
    // the root ref and the offset table's position, each in 8 bytes.
    out.append(QByteArray(6, '\0'));
    out.append(static_cast<char>(offsetSize));
    out.append(static_cast<char>(refSize));
    appendBigEndian(out, count, 8);
    appendBigEndian(out, root, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}

} // namespace platform
