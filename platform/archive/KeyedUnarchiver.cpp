/*
 * Decodes keyed archives stored as binary property lists; XML archives are first converted to
 * binary. The constructor checks the archiver name, the version, "$objects" and "$top", then opens
 * the top dictionary as the first frame. Each decode call looks up its key in the innermost frame
 * and resolves object references by uid through decodeUid. Dictionaries get a class from classInfo
 * and are decoded by a registered coding class or by decodeBuiltin inside a frame of their own.
 * m_slots records, per uid, whether an object is unread, being read, read in place, or cached in
 * m_decoded. Key lookups are sped up by a key cache keyed on string storage and by shapes:
 * dictionaries whose key references are byte-for-byte equal share slots, a plan and a cached
 * class.
 */
#include "platform/archive/KeyedUnarchiver.h"

#include "platform/archive/ArchiveFormat.h"
#include "platform/archive/Coding.h"
#include "platform/core/Exception.h"
#include "platform/archive/PropertyList.h"

#include <cstring>
#include <limits>

namespace platform {

namespace {

// Marks a key-cache entry or shape class reference that holds no key reference yet; find skips its
// reference-only pass while the entry still holds this value.
constexpr std::uint64_t kNoKeyRef = std::numeric_limits<std::uint64_t>::max();

// Per-object slots: read objects with a CodedValue hold kCached + their index.
constexpr std::uint32_t kUnread = 0;
// Set while an object's own frame is open; meeting it again through a reference raises "refers to
// itself" instead of recursing.
constexpr std::uint32_t kReading = 1;
// Set after readInPlace on an object that was unread: nothing was kept, so a later decodeUid
// decodes it again, but readInPlace counts the repeat.
constexpr std::uint32_t kReadInPlace = 2;
// Slot kCached + n points at m_decoded[n]; for example, the first value remembered gets slot 3 and
// the second gets 4.
constexpr std::uint32_t kCached = 3;

// Deeper object graphs are refused; no document nests anywhere near this.
constexpr std::size_t kMaxDecodingDepth = 200;

using Type = BinaryPlistReader::Type;

// The class chains checkAllowed uses for plain plist strings, numbers and data; a number passes if
// the allowed list names any of the three entries.
const QStringList& stringChain()
{
    static const QStringList chain{ArchiveClass::String, ArchiveClass::Object};
    return chain;
}
const QStringList& numberChain()
{
    static const QStringList chain{ArchiveClass::Number, QStringLiteral("NSValue"), ArchiveClass::Object};
    return chain;
}
const QStringList& dataChain()
{
    static const QStringList chain{ArchiveClass::Data, ArchiveClass::Object};
    return chain;
}
// Class lists hold a handful of names; plain comparisons beat the generic search.
bool containsName(const QStringList& names, const QString& name)
{
    for (const QString& candidate : names) {
        if (candidate == name)
            return true;
    }
    return false;
}

// Function statics, so each call hands back the same list storage, which lets ClassInfo::isAmong
// match them by pointer on later objects.
const QStringList& numberClasses()
{
    static const QStringList classes{ArchiveClass::Number};
    return classes;
}
const QStringList& dateClasses()
{
    static const QStringList classes{ArchiveClass::Date};
    return classes;
}

// The version may be stored as a signed or an unsigned plist integer; either is accepted if it
// equals kArchiveVersion.
bool isArchiveVersion(const BinaryPlistReader::Object& version)
{
    return (version.type == Type::Integer && version.integer == kArchiveVersion)
           || (version.type == Type::Unsigned && version.unsignedInteger == quint64(kArchiveVersion));
}

} // namespace

// Tells decodeBuiltin how a standard class is read; None is the default for classes resolved to a
// registered coding class.
enum class KeyedUnarchiver::Builtin : quint8 { None, Collection, Dictionary, String, Data, Date, Null, Uuid, Url, Number, Color, AttributedString };

// The resolved description of one class uid. It holds the name after substitution, the chain
// checked against allowed lists, and either a registered coding class with a decoder or a builtin
// with its CodedValue kind. Values remembered in m_decoded point at its chain, and shapes point at
// the whole description, so it must outlive them; setClass retires descriptions instead of freeing
// them.
struct KeyedUnarchiver::ClassInfo {
    QString name;
    QStringList chain;
    Builtin builtin = Builtin::None;
    CodedValue::Kind kind = CodedValue::Kind::Nil;
    std::shared_ptr<const CodingClass> registered;
    bool isMutable = false;

    // Whether a name of the chain is in `names`. Every point of a track asks the same two
    // lists: those that matched are remembered by their storage. The copies kept here
    // keep that storage alive, and a change to a shared list detaches it, so the same
    // storage is still the same list.
    bool isAmong(const QStringList& names) const
    {
        // The pointer check is skipped for empty remembered lists, since an empty slot and an
        // empty `names` could share storage without being the list that matched.
        for (const QStringList& known : matchedLists) {
            if (!known.isEmpty() && known.constData() == names.constData() && known.size() == names.size())
                return true;
        }
        for (const QString& name : chain) {
            if (containsName(names, name)) {
                // The two remembered lists form a ring; nextMatched wraps at 256, which keeps the
                // modulo 2 sequence unbroken.
                matchedLists[nextMatched++ % matchedLists.size()] = names;
                return true;
            }
        }
        return false;
    }
    // Mutable because isAmong is const yet records its matches.
    mutable std::array<QStringList, 2> matchedLists;
    mutable std::uint8_t nextMatched = 0;
};

namespace {

// One entry of the standard-class table in classInfo: the builtin decoder, stored as an int, and
// the CodedValue kind it produces.
struct StandardClass {
    int builtin;
    CodedValue::Kind kind;
};

} // namespace

KeyedUnarchiver::KeyedUnarchiver(const QByteArray& data, bool requiresSecureCoding) : Coder(requiresSecureCoding)
{
    QString why;
    bool opened = false;
    // Binary archives are opened as they are; anything else is tried as XML.
    if (BinaryPlistReader::hasBinaryHeader(data)) {
        opened = m_plist.open(data, &why);
    } else {
        // Archives in the XML form are read through their binary equivalent.
        Error error;
        const QVariant root = PropertyList::read(data, &error);
        why = error.localizedDescription();
        // An unreadable XML document leaves the root invalid, so `why` keeps the XML reader's
        // message.
        opened = root.isValid() && m_plist.open(PropertyList::toBinary(root), &why);
    }
    // fail raises, so a constructor that gets past each check has a readable top dictionary and
    // object table.
    if (!opened)
        fail(why);
    const Object root = m_plist.object(m_plist.topObject());
    if (root.type != Type::Dictionary)
        fail(QStringLiteral("archive root is not a dictionary"));
    // Our archiver writes both: anything else is not an archive this reader understands.
    Object archiver, version, top;
    if (!find(root, ArchiveKey::archiver, archiver) || !m_plist.stringEquals(archiver, ArchiveKey::archiverName))
        fail(QStringLiteral("archive was not written by %1").arg(ArchiveKey::archiverName));
    if (!find(root, ArchiveKey::version, version) || !isArchiveVersion(version))
        fail(QStringLiteral("archive version is not %1").arg(kArchiveVersion));
    // An empty object table is refused: uid 0 is read as nil by decodeUid, and m_slots needs at
    // least that entry.
    if (!find(root, ArchiveKey::objectsTable, m_objects) || m_objects.type != Type::Array || m_objects.count == 0)
        fail(QStringLiteral("archive has no object table"));
    if (!find(root, ArchiveKey::top, top) || top.type != Type::Dictionary)
        fail(QStringLiteral("archive has no top dictionary"));
    // Slots store kCached plus an index into m_decoded, which never exceeds the object count, so
    // this bound keeps every slot value within 32 bits.
    if (m_objects.count > std::numeric_limits<std::uint32_t>::max() - kCached)
        fail(QStringLiteral("archive has too many objects"));
    // The top dictionary is the only frame outside any object; missingObjectReference treats a
    // frame stack of size 1 as top level.
    pushFrame(top, shapeOf(top));
    // One slot per uid, all unread; readInPlace, decodeDictionaryObject and remember change them
    // later.
    m_slots.assign(m_objects.count, kUnread);
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

// Returns null and fills `error` only for failures the constructor raises; decode calls on the
// returned unarchiver raise directly.
std::unique_ptr<KeyedUnarchiver> KeyedUnarchiver::create(const QByteArray& data, Error* error, bool requiresSecureCoding)
{
    try {
        auto unarchiver = std::make_unique<KeyedUnarchiver>(data, requiresSecureCoding);
        // With this set, a key missing at top level raises instead of reading as nil.
        unarchiver->m_requiresTopLevelObjects = true;
        return unarchiver;
    } catch (const Exception& exception) {
        if (error)
            *error = Error(CocoaErrorDomain, kCoderReadCorruptError, exception.reason());
    }
    return nullptr;
}

// Opens, decodes one top-level key restricted to `classNames`, and turns any raised Exception into
// `error` with a nil result.
CodedValue KeyedUnarchiver::unarchivedObjectOfClasses(const QStringList& classNames, const QByteArray& data,
                                                      const QString& key, Error* error, bool requiresSecureCoding)
{
    try {
        KeyedUnarchiver unarchiver(data, requiresSecureCoding);
        unarchiver.m_requiresTopLevelObjects = true;
        return unarchiver.decodeObjectOfClasses(classNames, key);
    } catch (const Exception& exception) {
        if (error)
            *error = Error(CocoaErrorDomain, kCoderReadCorruptError, exception.reason());
    }
    return {};
}

// Every caller relies on this not returning: several call sites have no return value after it.
void KeyedUnarchiver::fail(const QString& reason) const
{
    raise(InvalidUnarchiveOperationException, reason);
}

// Setting the mapping a class already has changes nothing.
void KeyedUnarchiver::setClass(const QString& className, const QString& archivedClassName)
{
    const auto current = m_substitutions.constFind(archivedClassName);
    if (current != m_substitutions.cend() && *current == className)
        return;
    m_substitutions.insert(archivedClassName, className);
    // Resolved class references may now differ. Objects read so far keep pointing
    // at their class descriptions, so those stay alive.
    for (auto& [uid, info] : m_classes)
        m_retiredClasses.push_back(std::move(info));
    // Resolved descriptions depend on the substitutions, so all are resolved again on next use;
    // the cleared recent ring and shape caches must not point at retired ones.
    m_classes.clear();
    m_recentClasses = {};
    for (Shape& shape : m_shapes) {
        shape.classRef = kNoKeyRef;
        shape.classInfo = nullptr;
    }
}

// An empty string when no substitution was set for that archived name.
QString KeyedUnarchiver::classForClassName(const QString& archivedClassName) const
{
    return m_substitutions.value(archivedClassName);
}

// Finds the cache entry for a key by the address of its string storage, not by its text, so equal
// texts in different strings get separate entries.
KeyedUnarchiver::KeyCacheEntry& KeyedUnarchiver::keyCacheEntry(const QString& key)
{
    const auto address = static_cast<quint64>(reinterpret_cast<quintptr>(key.constData()));
    // A multiplicative hash of the address keeps its top kKeyCacheBits bits; the low bit is
    // cleared so each set is an even index with two ways, e.g. 37 gives ways 36 and 37.
    const std::size_t set = ((address * 0x9E3779B97F4A7C15ULL) >> (64 - kKeyCacheBits)) & ~std::size_t(1);
    const auto holds = [&](const KeyCacheEntry& candidate) {
        return candidate.key.constData() == key.constData() && candidate.key.size() == key.size();
    };
    KeyCacheEntry* entry = holds(m_keyCache[set]) ? &m_keyCache[set] : &m_keyCache[set + 1];
    // A null key is never stored; its lookup still gets an entry, and find writes nothing into it.
    if (!holds(*entry) && !key.isNull()) {
        // Replace the way used less recently; the entry keeps the text alive, so its
        // address cannot come back as another key.
        entry = m_keyCacheRecent[set / 2] ? &m_keyCache[set] : &m_keyCache[set + 1];
        *entry = KeyCacheEntry{};
        entry->key = key;
    }
    // True when way set+1 was used last, so the next replacement takes way `set`, the less
    // recently used.
    m_keyCacheRecent[set / 2] = entry != &m_keyCache[set];
    return *entry;
}

// Gives the index of the shape that the dictionary's key references match byte for byte, creating
// one if none does; -1 for non-dictionaries and for fewer than 2 or more than kMaxShapeKeys keys.
int KeyedUnarchiver::shapeOf(const Object& dictionary)
{
    if (dictionary.type != Type::Dictionary || dictionary.count < 2 || dictionary.count > kMaxShapeKeys)
        return -1;
    // Only the key half of the reference array is compared: count references of refSize bytes
    // each.
    const std::size_t bytes = std::size_t(dictionary.count) * m_plist.refSize();
    // The shape last found for this many keys first: a track repeats a few shapes.
    std::int8_t& hint = m_shapeHints[std::size_t(dictionary.count)];
    const auto matches = [&](std::size_t i) {
        const Shape& shape = m_shapes[i];
        return shape.count == dictionary.count && std::memcmp(shape.keys, dictionary.bytes, bytes) == 0;
    };
    if (hint >= 0 && matches(std::size_t(hint)))
        return hint;
    for (std::size_t i = 0; i < m_shapes.size(); ++i) {
        if (matches(i)) {
            hint = std::int8_t(i);
            return int(i);
        }
    }
    constexpr std::size_t kShapes = 16;
    // At most 16 shapes; after that they are replaced in turn, e.g. the 17th new shape takes slot
    // 0, the next slot 1.
    const std::size_t index = m_shapes.size() < kShapes ? m_shapes.size() : m_nextShape++ % kShapes;
    if (index == m_shapes.size())
        m_shapes.emplace_back();
    // Frames still open on the shape given up see its generation change.
    m_shapes[index] = Shape{};
    // The shape keeps a pointer into the plist's bytes rather than a copy of the key references.
    m_shapes[index].keys = dictionary.bytes;
    m_shapes[index].count = dictionary.count;
    // A fresh generation per reuse lets frames that still name this index notice the change in
    // findInFrameOffPlan.
    m_shapes[index].generation = ++m_shapeGenerations;
    hint = std::int8_t(index);
    return int(index);
}

void KeyedUnarchiver::failDamagedValue(const QString& key) const
{
    fail(QStringLiteral("damaged value for key %1").arg(key));
}

// Frames without a shape get generation 0; the new frame starts with its cursor and counters at
// zero.
void KeyedUnarchiver::pushFrame(const Object& dictionary, int shape)
{
    const std::uint32_t generation = shape < 0 ? 0 : m_shapes[std::size_t(shape)].generation;
    m_frames.push_back(Frame{dictionary, 0, shape, generation, 0, 0});
}

// Looks up `key` in a dictionary and passes the value found to valueAt; with a cursor the search
// starts there and wraps, e.g. count 5 and cursor 3 probe 3, 4, 0, 1, 2, and a hit leaves the
// cursor just past it.
bool KeyedUnarchiver::find(const Object& dictionary, const QString& key, Object& value, std::uint64_t* cursor)
{
    const std::uint64_t count = dictionary.count;
    const std::uint64_t start = cursor && *cursor < count ? *cursor : 0;
    auto hit = [&](std::uint64_t i) {
        valueAt(dictionary, i, key, value);
        if (cursor)
            *cursor = i + 1;
        return true;
    };
    // Writers store each key string once, so the reference that matched this key
    // before usually matches again: compare references before any text. Keys are
    // mostly read in the order they were written: start after the last hit.
    // Two ways per set, so that two keys of one object that hash alike do not
    // keep evicting each other.
    KeyCacheEntry& entry = keyCacheEntry(key);
    const auto knownOther = [&](std::uint64_t keyRef) {
        for (std::uint8_t n = 0; n < entry.otherCount; ++n)
            if (entry.others[n] == keyRef)
                return true;
        return false;
    };
    // First pass: only compares references against the one that matched this key before, without
    // reading any string.
    for (std::uint64_t n = 0; n < count && entry.ref != kNoKeyRef; ++n) {
        const std::uint64_t i = start + n < count ? start + n : start + n - count;
        if (m_plist.memberRef(dictionary, i) == entry.ref)
            return hit(i);
    }
    for (std::uint64_t n = 0; n < count; ++n) {
        const std::uint64_t i = start + n < count ? start + n : start + n - count;
        const std::uint64_t keyRef = m_plist.memberRef(dictionary, i);
        // Second pass: references already rejected for this key, including the first pass's, are
        // skipped without a text comparison.
        if (!key.isNull() && (keyRef == entry.ref || knownOther(keyRef)))
            continue;
        if (!m_plist.stringEquals(m_plist.object(keyRef), key)) {
            // A reference whose text differs is remembered while the entry has room; references
            // above 32 bits are not, since they are stored as 32-bit values.
            if (!key.isNull() && entry.otherCount < entry.others.size() && keyRef <= UINT32_MAX)
                entry.others[entry.otherCount++] = std::uint32_t(keyRef);
            continue;
        }
        // The reference is cached only for non-null keys, matching keyCacheEntry, which never
        // stores a null key.
        if (!key.isNull())
            entry.ref = keyRef;
        return hit(i);
    }
    return false;
}

// Finds a key in a dictionary of a known shape. All dictionaries of one shape have the same key at
// the same index, so the index found once serves all of them.
bool KeyedUnarchiver::findInShape(int shapeIndex, const Object& dictionary, const QString& key, Object& value,
                                   std::uint64_t& cursor, int* slotIndex)
{
    Shape& shape = m_shapes[std::size_t(shapeIndex)];
    constexpr std::size_t kProbes = 8;
    // The slot count serves as a power-of-two mask, and the home slot comes from the top 6 bits of
    // a hash of the key's storage address.
    const std::size_t mask = shape.slots.size() - 1;
    const auto address = static_cast<quint64>(reinterpret_cast<quintptr>(key.constData()));
    const std::size_t home = (address * 0x9E3779B97F4A7C15ULL) >> 58;
    for (std::size_t n = 0; n < kProbes; ++n) {
        const std::size_t at = (home + n) & mask;
        Shape::Slot& slot = shape.slots[at];
        if (slot.key.constData() == key.constData() && slot.key.size() == key.size() && !slot.key.isNull()) {
            if (slotIndex)
                *slotIndex = int(at);
            // A slot with index -1 records that the shape lacks the key, so absent keys are
            // answered without a search.
            if (slot.index < 0)
                return false;
            valueAt(dictionary, std::uint64_t(slot.index), key, value);
            cursor = std::uint64_t(slot.index) + 1;
            return true;
        }
        if (slot.key.isNull()) {
            const bool found = find(dictionary, key, value, &cursor);
            // An empty slot is filled with the result of a full search, hit or miss; the slot
            // keeps the key string, so its storage address cannot later belong to another key.
            slot = Shape::Slot{key, found ? std::int32_t(cursor - 1) : -1};
            if (slotIndex)
                *slotIndex = int(at);
            return found;
        }
    }
    // All 8 probes held other keys: the search falls back to find and nothing is recorded.
    if (slotIndex)
        *slotIndex = -1;
    return find(dictionary, key, value, &cursor);
}

// Looks up a key in the innermost frame and extends its shape's plan, the list of keys in the
// order the first reader of the shape asked for them, with their value indices.
bool KeyedUnarchiver::findInFrameOffPlan(const QString& key, Object& value)
{
    Frame& frame = m_frames.back();
    if (frame.shape >= 0 && m_shapes[std::size_t(frame.shape)].generation != frame.generation)
        frame.shape = -1; // given to other keys meanwhile
    // Frames without a shape, and null keys, which have no storage address to hash, use the plain
    // search with the frame's cursor.
    if (frame.shape < 0 || key.isNull())
        return find(frame.dictionary, key, value, &frame.cursor);
    Shape& shape = m_shapes[std::size_t(frame.shape)];
    int slot = -1;
    const bool found = findInShape(frame.shape, frame.dictionary, key, value, frame.cursor, &slot);
    // The first reader of the shape lays down the plan; later ones that leave it use the slots.
    if (frame.step == shape.planLength && slot >= 0 && shape.planLength < kPlanSteps) {
        const Shape::Slot& kept = shape.slots[std::size_t(slot)];
        shape.plan[shape.planLength++] = Shape::PlanStep{kept.key.constData(), kept.key.size(), kept.index};
        ++frame.step;
    } else {
        // Once a frame leaves the plan it stays off it for the rest of that object.
        frame.step = kOffPlan;
    }
    return found;
}

// True for any value stored under the key, whatever its type.
bool KeyedUnarchiver::containsValueForKey(const QString& key)
{
    Object value;
    return findInFrame(key, value);
}

CodedValue KeyedUnarchiver::decodeObjectOfClass(const QString& className, const QString& key)
{
    // A one-name list for the shared path; the allowed check also accepts objects whose chain
    // contains className.
    const QStringList allowed{className};
    return decodeObjectOfClasses(allowed, key);
}

bool KeyedUnarchiver::missingObjectReference(const QString& key) const
{
    // Inside objects a missing key is an absent value. A stored archive without the
    // object asked for is not what the reader expects, and must not read as an
    // empty one; an archived nil under the key still does.
    if (m_requiresTopLevelObjects && m_frames.size() == 1)
        fail(QStringLiteral("archive has no object for key %1").arg(key));
    // Inside an object, the caller treats false as a missing value and decodes nil.
    return false;
}

CodedValue KeyedUnarchiver::decodeObjectOfClasses(const QStringList& classNames, const QString& key)
{
    Object reference;
    // An absent key gives a nil value without any class check.
    if (!findObjectReference(key, reference))
        return {};
    return decodeReference(reference, &classNames, key);
}

CodedValue KeyedUnarchiver::decodeObject(const QString& key)
{
    // No allowed list to check against, so it raises instead of reading unchecked.
    if (requiresSecureCoding())
        fail(QStringLiteral("decoding key %1 without allowed classes is refused under secure coding").arg(key));
    Object reference;
    if (!findObjectReference(key, reference))
        return {};
    // A null allowed list skips every class check in checkAllowed.
    return decodeReference(reference, nullptr, key);
}

CodedValue KeyedUnarchiver::decodeObject()
{
    // Unkeyed objects are read under "$0", "$1" and so on, counted per frame, so each object's own
    // sequence starts at "$0".
    return decodeObject(QStringLiteral("$%1").arg(m_frames.back().unkeyed++));
}

// Any numeric plist scalar as a double; Bool gives 1 or 0, and unsigned values beyond 2^53 lose
// precision in the conversion.
double KeyedUnarchiver::number(const Object& value, const QString& key) const
{
    switch (value.type) {
    case Type::Integer: return double(value.integer);
    case Type::Unsigned: return double(value.unsignedInteger);
    case Type::Real: return value.real;
    case Type::Bool: return value.boolean ? 1.0 : 0.0;
    default: fail(QStringLiteral("value for key %1 is not a number").arg(key));
    }
}

// A missing key reads as false; a non-boolean number counts as true when nonzero, so 0.5 gives
// true.
bool KeyedUnarchiver::decodeBool(const QString& key)
{
    Object value;
    if (!findInFrame(key, value))
        return false;
    if (value.type == Type::Bool)
        return value.boolean;
    return number(value, key) != 0.0;
}

// A missing key reads as 0; a real number is truncated toward zero, so 2.9 gives 2 and -2.9 gives
// -2.
qint64 KeyedUnarchiver::decodeInteger(const QString& key)
{
    Object value;
    if (!findInFrame(key, value))
        return 0;
    switch (value.type) {
    case Type::Integer: return value.integer;
    case Type::Unsigned: return static_cast<qint64>(value.unsignedInteger);
    case Type::Bool: return value.boolean ? 1 : 0;
    case Type::Real: {
        const double real = value.real;
        // The bounds are -2^63 and 2^63; the upper one is excluded because it does not fit qint64,
        // and NaN fails both comparisons and raises.
        if (!(real >= -9.2233720368547758e18 && real < 9.2233720368547758e18))
            fail(QStringLiteral("value for key %1 does not fit an integer").arg(key));
        return static_cast<qint64>(real);
    }
    default: fail(QStringLiteral("value for key %1 is not a number").arg(key));
    }
}

// A missing key gives 0; values outside the 32-bit range raise instead of being truncated.
qint32 KeyedUnarchiver::decodeInt32(const QString& key)
{
    const qint64 value = decodeInteger(key);
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        fail(QStringLiteral("value for key %1 is too large for a 32-bit integer").arg(key));
    return static_cast<qint32>(value);
}

// A missing key reads as 0.0; integers and booleans go through number().
double KeyedUnarchiver::decodeDouble(const QString& key)
{
    Object value;
    if (!findInFrame(key, value))
        return 0.0;
    if (value.type == Type::Real)
        return value.real;
    return number(value, key);
}

// The description of a dictionary's class, or null when the value is no dictionary or has no
// "$class".
const KeyedUnarchiver::ClassInfo* KeyedUnarchiver::classOf(const Object& dictionary, int shapeIndex)
{
    if (dictionary.type != Type::Dictionary)
        return nullptr;
    if (shapeIndex >= 0) {
        // Objects of one shape mostly share their class too: its value is read once.
        Shape& shape = m_shapes[std::size_t(shapeIndex)];
        if (shape.classIndex == kClassUnknown) {
            Object ignored;
            // Starting at the last key, where "$class" is usually written, so the search mostly
            // hits on its first probe; the cursor then points one past the index found.
            std::uint64_t cursor = dictionary.count - 1;
            shape.classIndex = find(dictionary, ArchiveKey::classKey, ignored, &cursor) ? std::int32_t(cursor - 1) : -1;
        }
        if (shape.classIndex < 0)
            return nullptr;
        // The value references follow the key references, so key index k has its value at count +
        // k; e.g. 3 keys with "$class" at 2 read member 5.
        const std::uint64_t ref = m_plist.memberRef(dictionary, dictionary.count + std::uint64_t(shape.classIndex));
        // The class is resolved again only when this object's class reference differs from the one
        // cached for the shape.
        if (ref != shape.classRef || !shape.classInfo) {
            Object classReference;
            valueAt(dictionary, std::uint64_t(shape.classIndex), ArchiveKey::classKey, classReference);
            shape.classInfo = &classInfo(classReference);
            shape.classRef = ref;
        }
        return shape.classInfo;
    }
    Object classReference;
    // Archivers write "$class" after the object's own keys: look there first.
    std::uint64_t classCursor = dictionary.count > 0 ? dictionary.count - 1 : 0;
    if (!find(dictionary, ArchiveKey::classKey, classReference, &classCursor))
        return nullptr;
    return &classInfo(classReference);
}

// Reads a number object under `key`; an absent key or nil leaves the result's type at its default.
KeyedUnarchiver::Number KeyedUnarchiver::decodeNumberObject(const QString& key)
{
    Number result;
    const std::uint64_t uid = uidForKey(key);
    if (uid == 0)
        return result;
    Object object;
    objectAt(uid, object);
    // Plain plist scalars are returned at once, without building a CodedValue.
    switch (object.type) {
    case Type::Integer: result.type = Number::Type::Integer; result.integer = object.integer; return result;
    case Type::Unsigned: result.type = Number::Type::Unsigned; result.unsignedInteger = object.unsignedInteger; return result;
    case Type::Real: result.type = Number::Type::Real; result.real = object.real; return result;
    case Type::Bool: result.type = Number::Type::Bool; result.boolean = object.boolean; return result;
    default: break;
    }
    // Decimal numbers and anything that raises.
    const CodedValue value = decodeUid(uid, &numberClasses(), key);
    if (value.kind() != CodedValue::Kind::Number)
        return result;
    // Unsigned 64-bit scalars keep their type, double and float become Real, and every other
    // scalar type is read as an integer.
    switch (value.scalar().typeId()) {
    case QMetaType::Bool: result.type = Number::Type::Bool; result.boolean = value.toBool(); break;
    case QMetaType::Double:
    case QMetaType::Float: result.type = Number::Type::Real; result.real = value.toDouble(); break;
    case QMetaType::ULongLong:
        result.type = Number::Type::Unsigned;
        result.unsignedInteger = value.scalar().toULongLong();
        break;
    default: result.type = Number::Type::Integer; result.integer = value.toInteger(); break;
    }
    return result;
}

std::optional<Date> KeyedUnarchiver::decodeDateObject(const QString& key)
{
    const std::uint64_t uid = uidForKey(key);
    if (uid == 0)
        return std::nullopt;
    Object dictionary;
    objectAt(uid, dictionary);
    // The fast path is taken only for objects not yet cached; a cached object is returned by
    // decodeUid instead.
    const int shape = m_slots[uid] < kCached ? shapeOf(dictionary) : -1;
    const ClassInfo* info = m_slots[uid] < kCached ? classOf(dictionary, shape) : nullptr;
    // Only a standard date class takes the fast path; registered classes may decode dates
    // differently, so they go through decodeUid.
    if (info && !info->registered && info->builtin == Builtin::Date) {
        if (!info->isAmong(dateClasses()))
            checkAllowed(info->chain, &dateClasses(), key);
        Object time;
        std::uint64_t cursor = 0;
        // A date with no time key reads as Date(0.0), as decodeBuiltin's decodeDouble would give.
        if (!(shape >= 0 ? findInShape(shape, dictionary, ArchiveKey::time, time, cursor)
                         : find(dictionary, ArchiveKey::time, time)))
            return Date(0.0);
        return Date(time.type == Type::Real ? time.real : number(time, ArchiveKey::time));
    }
    const CodedValue value = decodeUid(uid, &dateClasses(), key);
    if (value.kind() != CodedValue::Kind::Date)
        return std::nullopt;
    return value.toDate();
}

// Fills the dictionary and shape for readInPlace; null unless the object is of a registered class
// whose chain meets classNames.
const KeyedUnarchiver::ClassInfo* KeyedUnarchiver::inPlaceClass(std::uint64_t uid, const QStringList& classNames,
                                                                Object& dictionary, int& shape)
{
    objectAt(uid, dictionary);
    shape = shapeOf(dictionary);
    const ClassInfo* info = classOf(dictionary, shape);
    if (!info || !info->registered)
        return nullptr;
    return info->isAmong(classNames) ? info : nullptr;
}

// Runs `decode` with the object's dictionary as the innermost frame, keeping no value for it.
void KeyedUnarchiver::readInPlace(std::uint64_t uid, const Object& dictionary, int shape, void* context,
                                  InPlaceDecoder decode)
{
    const std::uint32_t saved = m_slots[uid];
    if (saved == kReading)
        fail(QStringLiteral("object %1 refers to itself").arg(uid));
    // Nothing read in place is kept: bound how often shared objects are read again.
    if (saved != kUnread && ++m_repeatedReads > m_objects.count)
        fail(QStringLiteral("archive refers to its objects too often"));
    if (m_frames.size() > kMaxDecodingDepth)
        fail(QStringLiteral("objects nested too deeply"));
    struct Scope {
        KeyedUnarchiver& self;
        std::uint64_t uid;
        std::uint32_t done;
        ~Scope()
        {
            self.m_frames.pop_back();
            self.m_slots[uid] = done;
        }
    };
    // The slot is marked before the frame is pushed, so anything `decode` reads that refers back
    // to this uid raises.
    m_slots[uid] = kReading;
    pushFrame(dictionary, shape);
    // After the call, even one that raises, the frame is popped and the slot becomes kReadInPlace
    // if it was unread, or keeps its earlier state, such as a cached index.
    Scope scope{*this, uid, saved == kUnread ? kReadInPlace : saved};
    decode(context, *this);
}

// True when `decode` ran on the object under `key`; false when the key is absent or holds nil.
bool KeyedUnarchiver::decodeInPlace(const QStringList& classNames, const QString& key, void* context,
                                    InPlaceDecoder decode)
{
    const std::uint64_t uid = uidForKey(key);
    if (uid == 0)
        return false;
    Object dictionary;
    int shape = -1;
    if (!inPlaceClass(uid, classNames, dictionary, shape)) {
        // Raises as decodeObjectOfClasses would, or gives an object the caller cannot take.
        decodeUid(uid, &classNames, key);
        fail(QStringLiteral("value for key %1 is of no class in (%2)").arg(key, classNames.join(QStringLiteral(", "))));
    }
    readInPlace(uid, dictionary, shape, context, decode);
    return true;
}

// Returns the uid of a standard collection of exactly `kind` under `key`, or 0 when absent; the
// kind check is needed because arrays, sets and ordered sets share Builtin::Collection.
std::uint64_t KeyedUnarchiver::collectionInPlace(const QStringList& allowed, const QString& key, CodedValue::Kind kind,
                                                 Object& dictionary, int& shape)
{
    const std::uint64_t uid = uidForKey(key);
    if (uid == 0)
        return 0;
    objectAt(uid, dictionary);
    shape = shapeOf(dictionary);
    const ClassInfo* info = classOf(dictionary, shape);
    const Builtin builtin = kind == CodedValue::Kind::Dictionary ? Builtin::Dictionary : Builtin::Collection;
    if (!info || info->registered || info->builtin != builtin || info->kind != kind) {
        // Raises as decodeObjectOfClasses would, or gives an object the caller cannot take.
        decodeUid(uid, &allowed, key);
        fail(QStringLiteral("value for key %1 is no collection of the kind asked for").arg(key));
    }
    // The collection's own class is checked against `allowed`; its members are checked by the
    // callers.
    checkAllowed(info->chain, &allowed, key);
    return uid;
}

bool KeyedUnarchiver::decodeArrayInPlace(const QStringList& allowed, const QStringList& memberClasses,
                                         const QString& key, const ArrayReaders& readers)
{
    Object dictionary;
    int shape = -1;
    const std::uint64_t uid = collectionInPlace(allowed, key, CodedValue::Kind::Array, dictionary, shape);
    if (uid == 0)
        return false;
    // Members of a collection face the same allowed classes under secure coding.
    const QStringList* memberAllowed = requiresSecureCoding() ? &allowed : nullptr;
    struct Context {
        KeyedUnarchiver& self;
        const QStringList& memberClasses;
        const QStringList* memberAllowed;
        const QString& key;
        const ArrayReaders& readers;
    } context{*this, memberClasses, memberAllowed, key, readers};
    // The array itself is read in place too, so that it cannot contain itself.
    readInPlace(uid, dictionary, shape, &context, [](void* opaque, KeyedUnarchiver& self) {
        const Context& c = *static_cast<const Context*>(opaque);
        Object members;
        // An array without an objects key calls no reader, not even count, yet decodeArrayInPlace
        // still returns true.
        if (!self.findInFrame(ArchiveKey::objects, members))
            return;
        if (members.type != Type::Array)
            self.fail(QStringLiteral("%1 is not an array").arg(ArchiveKey::objects));
        // The reader learns the member count before the first member.
        c.readers.count(c.readers.countContext, members.count);
        for (std::uint64_t i = 0; i < members.count; ++i) {
            const std::uint64_t member = self.referencedUid(self.m_plist.object(self.m_plist.memberRef(members, i)), c.key);
            Object memberDictionary;
            int memberShape = -1;
            const ClassInfo* memberInfo =
                member == 0 ? nullptr : self.inPlaceClass(member, c.memberClasses, memberDictionary, memberShape);
            if (memberInfo) {
                // The pointer comparison in isAmong is tried first; checkAllowed then raises if no
                // chain name is allowed.
                if (c.memberAllowed && !memberInfo->isAmong(*c.memberAllowed))
                    self.checkAllowed(memberInfo->chain, c.memberAllowed, c.key);
                self.readInPlace(member, memberDictionary, memberShape, c.readers.memberContext, c.readers.decodeMember);
            } else {
                c.readers.other(c.readers.otherContext, self.decodeUid(member, c.memberAllowed, c.key));
            }
        }
    });
    return true;
}

bool KeyedUnarchiver::decodeDictionaryInPlace(const QStringList& allowed, const QStringList& memberClasses,
                                              const QString& key, const EntryReaders& readers)
{
    Object dictionary;
    int shape = -1;
    const std::uint64_t uid = collectionInPlace(allowed, key, CodedValue::Kind::Dictionary, dictionary, shape);
    if (uid == 0)
        return false;
    struct Context {
        const QStringList& allowed;
        const QStringList& memberClasses;
        const QString& key;
        const EntryReaders& readers;
    } context{allowed, memberClasses, key, readers};
    // The dictionary itself is read in place too, so that it cannot contain itself.
    readInPlace(uid, dictionary, shape, &context, [](void* opaque, KeyedUnarchiver& self) {
        const Context& c = *static_cast<const Context*>(opaque);
        self.decodeEntriesInPlace(c.allowed, c.memberClasses, c.key, c.readers);
    });
    return true;
}

// Reads the entries of the dictionary in the innermost frame: keys are always decoded in full,
// values of suitable classes are read in place and the rest are decoded.
void KeyedUnarchiver::decodeEntriesInPlace(const QStringList& allowed, const QStringList& memberClasses,
                                           const QString& key, const EntryReaders& readers)
{
    // Asked in the order the dictionary reader asks, so that both follow one shape plan.
    Object keys;
    Object values;
    const bool hasKeys = findInFrame(ArchiveKey::keys, keys);
    const bool hasValues = findInFrame(ArchiveKey::objects, values);
    if (hasKeys && keys.type != Type::Array)
        fail(QStringLiteral("%1 is not an array").arg(ArchiveKey::keys));
    if (hasValues && values.type != Type::Array)
        fail(QStringLiteral("%1 is not an array").arg(ArchiveKey::objects));
    // A dictionary with neither key array has 0 entries; one with only one of them raises on the
    // count mismatch.
    const std::uint64_t count = hasKeys ? keys.count : 0;
    if (count != (hasValues ? values.count : 0))
        fail(QStringLiteral("dictionary keys and values differ in number"));
    // Members of a collection face the same allowed classes under secure coding.
    const QStringList* memberAllowed = requiresSecureCoding() ? &allowed : nullptr;
    readers.count(readers.countContext, count);
    for (std::uint64_t i = 0; i < count; ++i) {
        // Keys are decoded with the same restriction as values that are not read in place.
        const CodedValue entryKey =
            decodeUid(referencedUid(m_plist.object(m_plist.memberRef(keys, i)), key), memberAllowed, key);
        const std::uint64_t member = referencedUid(m_plist.object(m_plist.memberRef(values, i)), key);
        Object memberDictionary;
        int memberShape = -1;
        const ClassInfo* memberInfo = nullptr;
        if (member != 0) {
            objectAt(member, memberDictionary);
            memberShape = shapeOf(memberDictionary);
            memberInfo = classOf(memberDictionary, memberShape);
            // Registered classes, and plain dictionaries, whose entries the reader takes in turn.
            if (memberInfo && !(memberInfo->registered || memberInfo->builtin == Builtin::Dictionary))
                memberInfo = nullptr;
            if (memberInfo && !memberInfo->isAmong(memberClasses))
                memberInfo = nullptr;
        }
        if (!memberInfo) {
            readers.other(readers.otherContext, entryKey, decodeUid(member, memberAllowed, key));
            continue;
        }
        // Members reach this check only after passing memberClasses; under secure coding they must
        // also meet the collection's allowed classes.
        if (memberAllowed && !memberInfo->isAmong(*memberAllowed))
            checkAllowed(memberInfo->chain, memberAllowed, key);
        struct Entry {
            const CodedValue& key;
            const EntryReaders& readers;
        } entry{entryKey, readers};
        readInPlace(member, memberDictionary, memberShape, &entry, [](void* opaque, KeyedUnarchiver& self) {
            const Entry& e = *static_cast<const Entry*>(opaque);
            e.readers.decodeEntry(e.readers.entryContext, e.key, self);
        });
    }
}

// Returns inline data or a data object under `key`, or nullopt when the key is absent or holds
// nil.
std::optional<QByteArray> KeyedUnarchiver::decodeDataWithoutCopy(const QString& key)
{
    const std::uint64_t uid = uidForKey(key);
    if (uid == 0)
        return std::nullopt;
    Object object;
    objectAt(uid, object);
    if (object.type == Type::Data)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(object.bytes), qsizetype(object.count));
    static const QStringList data{ArchiveClass::Data};
    const CodedValue value = decodeUid(uid, &data, key);
    // A value of another kind gives nullopt, unless decodeUid has already raised for a disallowed
    // class.
    if (value.kind() != CodedValue::Kind::Data)
        return std::nullopt;
    return value.toData();
}

// Raises with one of two messages: the value is not a uid at all, or its uid is beyond the object
// table.
void KeyedUnarchiver::failReference(const Object& reference, const QString& key) const
{
    if (reference.type != Type::Uid)
        fail(QStringLiteral("value for key %1 is not an object reference").arg(key));
    fail(QStringLiteral("object reference %1 for key %2 is out of range").arg(reference.unsignedInteger).arg(key));
}

CodedValue KeyedUnarchiver::decodeReference(const Object& reference, const QStringList* allowed, const QString& key)
{
    return decodeUid(referencedUid(reference, key), allowed, key);
}

// A cached value must still pass the current allowed list, so one object decoded earlier under a
// wider list can be refused now.
const CodedValue* KeyedUnarchiver::cachedValue(std::uint64_t uid, const QStringList* allowed, const QString& key) const
{
    const std::uint32_t slot = m_slots[uid];
    if (slot < kCached)
        return nullptr;
    const Decoded& decoded = m_decoded[slot - kCached];
    checkAllowed(*decoded.chain, allowed, key);
    return &decoded.value;
}

void KeyedUnarchiver::remember(std::uint64_t uid, CodedValue value, const QStringList* chain)
{
    // The slot indexes the entry pushed next; the constructor's size check keeps the sum within 32
    // bits.
    m_slots[uid] = kCached + static_cast<std::uint32_t>(m_decoded.size());
    m_decoded.push_back(Decoded{std::move(value), chain});
}

// Passes when `allowed` is null or names any class of the chain, so a subclass passes where its
// superclass is allowed.
void KeyedUnarchiver::checkAllowed(const QStringList& chain, const QStringList* allowed, const QString& key) const
{
    if (!allowed)
        return;
    for (const QString& name : chain) {
        if (containsName(*allowed, name))
            return;
    }
    // The message names only the first class of the chain.
    fail(QStringLiteral("value for key '%1' was of unexpected class '%2'. Allowed classes are '{(%3)}'.")
             .arg(key, chain.value(0), allowed->join(QStringLiteral(", "))));
}

CodedValue KeyedUnarchiver::decodeUid(std::uint64_t uid, const QStringList* allowed, const QString& key)
{
    // Uid 0 is "$null" and reads as nil, with no class check.
    if (uid == 0)
        return {};
    if (uid >= m_objects.count)
        fail(QStringLiteral("object reference %1 for key %2 is out of range").arg(uid).arg(key));
    // Cached objects are never marked as reading, so the cache is consulted before the
    // self-reference check.
    if (const CodedValue* cached = cachedValue(uid, allowed, key))
        return *cached;
    if (m_slots[uid] == kReading)
        fail(QStringLiteral("object %1 refers to itself").arg(uid));

    const Object object = m_plist.object(m_plist.memberRef(m_objects, uid));
    CodedValue value;
    const QStringList* chain = nullptr;
    switch (object.type) {
    case Type::AsciiString:
    case Type::Utf16String:
    case Type::Utf8String:
        value = CodedValue(m_plist.string(object));
        chain = &stringChain();
        break;
    // Numbers are cheaper to read again than to keep.
    case Type::Integer: checkAllowed(numberChain(), allowed, key); return CodedValue(object.integer);
    case Type::Unsigned: checkAllowed(numberChain(), allowed, key); return CodedValue(object.unsignedInteger);
    case Type::Real: checkAllowed(numberChain(), allowed, key); return CodedValue(object.real);
    case Type::Bool: checkAllowed(numberChain(), allowed, key); return CodedValue(object.boolean);
    case Type::Data: value = CodedValue(m_plist.data(object)); chain = &dataChain(); break;
    case Type::Dictionary:
        return decodeDictionaryObject(uid, object, allowed, key);
    // Arrays, uids and other plist types cannot stand directly in the object table as values.
    default:
        fail(QStringLiteral("object %1 has an unexpected type").arg(uid));
    }
    // Only strings and data reach this point, each with its plain chain set above.
    checkAllowed(*chain, allowed, key);
    remember(uid, value, chain);
    return value;
}

const KeyedUnarchiver::ClassInfo& KeyedUnarchiver::classInfo(const Object& classReference)
{
    // Class references must be uids inside the object table before any slot is indexed.
    if (classReference.type != Type::Uid || classReference.unsignedInteger >= m_objects.count)
        fail(QStringLiteral("damaged class reference"));
    const std::uint64_t uid = classReference.unsignedInteger;
    // The recent ring catches a track that alternates between a few classes before the map is
    // searched.
    for (const RecentClass& recent : m_recentClasses) {
        if (recent.info && recent.uid == uid)
            return *recent.info;
    }
    // This creates an empty slot on a miss; if resolution fails, the slot stays empty and the next
    // lookup tries again.
    auto& slot = m_classes[uid];
    if (slot) {
        m_recentClasses[m_recentClassNext++ % m_recentClasses.size()] = RecentClass{uid, slot.get()};
        return *slot;
    }

    const Object classObject = m_plist.object(m_plist.memberRef(m_objects, uid));
    Object name, superclasses;
    if (classObject.type != Type::Dictionary || !find(classObject, ArchiveKey::className, name) || !name.isString())
        fail(QStringLiteral("damaged class description %1").arg(uid));
    // The archived name comes first, then its superclasses as listed, so the most specific class
    // that can be decoded wins.
    QStringList candidates{m_plist.string(name)};
    // A class we do not know may be read as the nearest superclass we do.
    if (find(classObject, ArchiveKey::classes, superclasses) && superclasses.type == Type::Array) {
        // At most 64 superclass entries are read; entries that are not strings are skipped.
        for (std::uint64_t i = 0; i < superclasses.count && i < 64; ++i) {
            const Object entry = m_plist.object(m_plist.memberRef(superclasses, i));
            if (entry.isString())
                candidates.append(m_plist.string(entry));
        }
    }

    // Built once on first use, with the standard classes mapped to their builtin and kind.
    static const QHash<QString, StandardClass> standard = [] {
        using K = CodedValue::Kind;
        using B = Builtin;
        QHash<QString, StandardClass> table;
        auto add = [&](const QString& name, B builtin, K kind) { table.insert(name, StandardClass{int(builtin), kind}); };
        add(ArchiveClass::Array, B::Collection, K::Array);
        add(ArchiveClass::MutableArray, B::Collection, K::Array);
        add(ArchiveClass::Set, B::Collection, K::Set);
        add(ArchiveClass::MutableSet, B::Collection, K::Set);
        add(ArchiveClass::OrderedSet, B::Collection, K::OrderedSet);
        add(ArchiveClass::MutableOrderedSet, B::Collection, K::OrderedSet);
        add(ArchiveClass::Dictionary, B::Dictionary, K::Dictionary);
        add(ArchiveClass::MutableDictionary, B::Dictionary, K::Dictionary);
        add(ArchiveClass::String, B::String, K::String);
        add(ArchiveClass::MutableString, B::String, K::String);
        add(ArchiveClass::Data, B::Data, K::Data);
        add(ArchiveClass::MutableData, B::Data, K::Data);
        add(ArchiveClass::Date, B::Date, K::Date);
        add(ArchiveClass::Null, B::Null, K::Null);
        add(ArchiveClass::Uuid, B::Uuid, K::Uuid);
        add(ArchiveClass::Url, B::Url, K::Url);
        add(ArchiveClass::DecimalNumber, B::Number, K::Number);
        add(ArchiveClass::Color, B::Color, K::Color);
        add(ArchiveClass::AttributedString, B::AttributedString, K::AttributedString);
        add(ArchiveClass::MutableAttributedString, B::AttributedString, K::AttributedString);
        return table;
    }();

    auto info = std::make_unique<ClassInfo>();
    for (const QString& candidate : candidates) {
        const QString resolved = m_substitutions.value(candidate, candidate);
        // After substitution, a registered class with a decoder takes precedence over a standard
        // class of the same name.
        if (auto registered = registeredCodingClass(resolved); registered && registered->decode) {
            info->registered = std::move(registered);
        } else if (const auto found = standard.constFind(resolved); found != standard.cend()) {
            info->builtin = Builtin(found->builtin);
            info->kind = found->kind;
        } else {
            continue;
        }
        info->name = resolved;
        // Mutability is taken from the resolved name's "NSMutable" prefix alone.
        info->isMutable = resolved.startsWith(QLatin1String("NSMutable"));
        info->chain = classChain(resolved);
        if (info->chain.isEmpty())
            info->chain = QStringList{resolved};
        slot = std::move(info);
        m_recentClasses[m_recentClassNext++ % m_recentClasses.size()] = RecentClass{uid, slot.get()};
        return *slot;
    }
    // No name in the chain could be resolved; the message names the archived class.
    fail(QStringLiteral("cannot decode object of class (%1)").arg(candidates.first()));
}

// Decodes a dictionary object as its class, inside a frame of its own, and caches the result under
// its uid.
CodedValue KeyedUnarchiver::decodeDictionaryObject(std::uint64_t uid, const Object& dictionary,
                                                   const QStringList* allowed, const QString& key)
{
    const int shape = shapeOf(dictionary);
    const ClassInfo* found = classOf(dictionary, shape);
    if (!found)
        fail(QStringLiteral("object %1 has no class").arg(uid));
    const ClassInfo& info = *found;
    // Refuse before anything of the object is read.
    checkAllowed(info.chain, allowed, key);
    if (m_frames.size() > kMaxDecodingDepth)
        fail(QStringLiteral("objects nested too deeply"));

    struct Scope {
        KeyedUnarchiver& self;
        std::uint64_t uid;
        std::uint32_t saved;
        ~Scope()
        {
            self.m_frames.pop_back();
            // On a normal exit the saved slot is restored and then overwritten by remember; when
            // decoding raises, the object is left as it was before rather than marked as reading.
            if (self.m_slots[uid] == kReading)
                self.m_slots[uid] = saved;
        }
    };
    const std::uint32_t saved = m_slots[uid];
    m_slots[uid] = kReading;
    pushFrame(dictionary, shape);
    CodedValue value;
    {
        Scope scope{*this, uid, saved};
        // Members of a collection face the same allowed classes under secure coding.
        const QStringList* memberAllowed = requiresSecureCoding() ? allowed : nullptr;
        value = info.registered ? info.registered->decode(*this) : decodeBuiltin(info, memberAllowed, key);
    }
    remember(uid, value, &info.chain);
    return value;
}

// Decodes each reference in the array under `key`; a missing key gives an empty list, and errors
// name the collection's key.
QList<CodedValue> KeyedUnarchiver::decodeMembers(const QString& key, const QStringList* allowed,
                                                 const QString& collectionKey)
{
    Object members;
    if (!findInFrame(key, members))
        return {};
    if (members.type != Type::Array)
        fail(QStringLiteral("%1 is not an array").arg(key));
    QList<CodedValue> items;
    items.reserve(qsizetype(members.count));
    for (std::uint64_t i = 0; i < members.count; ++i)
        items.append(decodeReference(m_plist.object(m_plist.memberRef(members, i)), allowed, collectionKey));
    return items;
}

// Accepts an inline string, inline data read as UTF-8, or a reference to a string object; a
// missing key gives a null string.
QString KeyedUnarchiver::stringValue(const QString& key)
{
    Object value;
    if (!findInFrame(key, value))
        return {};
    if (value.isString())
        return m_plist.string(value);
    if (value.type == Type::Data)
        return QString::fromUtf8(m_plist.data(value));
    static const QStringList strings{ArchiveClass::String};
    const CodedValue decoded = decodeReference(value, &strings, key);
    return decoded.toString();
}

// Only inline data is returned; a missing key or any other type gives an empty array without an
// error.
QByteArray KeyedUnarchiver::decodeBytes(const QString& key)
{
    Object value;
    if (!findInFrame(key, value) || value.type != Type::Data)
        return {};
    return m_plist.data(value);
}

// Accepts inline data or a reference to a data object, the latter checked against the data class.
QByteArray KeyedUnarchiver::dataValue(const QString& key)
{
    Object value;
    if (!findInFrame(key, value))
        return {};
    if (value.type == Type::Data)
        return m_plist.data(value);
    static const QStringList data{ArchiveClass::Data};
    return decodeReference(value, &data, key).toData();
}

CodedValue KeyedUnarchiver::decodeColor()
{
    ColorComponents color;
    color.colorSpace = int(decodeInteger(ArchiveKey::colorSpace));
    // Colour space 6 is read as a catalog name and a colour name, with no components.
    if (color.colorSpace == 6) {
        color.catalogName = stringValue(ArchiveKey::catalogName);
        color.colorName = stringValue(ArchiveKey::colorName);
        return CodedValue(color);
    }
    // The key for this colour space's components is preferred; the generic components key is the
    // fallback, and with neither the components stay at their default.
    const QString componentsKey = colorComponentsKey(color.colorSpace);
    Object value;
    if (!componentsKey.isEmpty() && findInFrame(componentsKey, value))
        color.components = parseColorComponents(dataValue(componentsKey));
    else if (findInFrame(ArchiveKey::components, value))
        color.components = parseColorComponents(dataValue(ArchiveKey::components));
    return CodedValue(color);
}

CodedValue KeyedUnarchiver::decodeBuiltin(const ClassInfo& info, const QStringList* allowed, const QString& key)
{
    const bool isMutable = info.isMutable;
    switch (info.builtin) {
    case Builtin::None:
        break;
    // The kind decides whether the members become a set, an ordered set or an array.
    case Builtin::Collection: {
        QList<CodedValue> items = decodeMembers(ArchiveKey::objects, allowed, key);
        switch (info.kind) {
        case CodedValue::Kind::Set: return CodedValue::set(std::move(items), isMutable);
        case CodedValue::Kind::OrderedSet: return CodedValue::orderedSet(std::move(items), isMutable);
        default: return CodedValue::array(std::move(items), isMutable);
        }
    }
    case Builtin::Dictionary: {
        // Keys are read before objects, the same order decodeEntriesInPlace uses, so both follow
        // one shape plan.
        QList<CodedValue> keys = decodeMembers(ArchiveKey::keys, allowed, key);
        QList<CodedValue> values = decodeMembers(ArchiveKey::objects, allowed, key);
        if (keys.size() != values.size())
            fail(QStringLiteral("dictionary keys and values differ in number"));
        return CodedValue::dictionary(std::move(keys), std::move(values), isMutable);
    }
    case Builtin::String: {
        Object value;
        // Text comes from the string key when present, otherwise from the bytes key.
        const QString text = findInFrame(ArchiveKey::string, value) ? stringValue(ArchiveKey::string)
                                                                   : stringValue(ArchiveKey::bytes);
        return isMutable ? CodedValue::mutableString(text) : CodedValue(text);
    }
    case Builtin::Data: {
        const QByteArray bytes = dataValue(ArchiveKey::data);
        return isMutable ? CodedValue::mutableData(bytes) : CodedValue(bytes);
    }
    case Builtin::Date:
        // A date with no time key reads as Date(0.0), since decodeDouble gives 0.0.
        return CodedValue(Date(decodeDouble(ArchiveKey::time)));
    case Builtin::Null:
        return CodedValue::null();
    case Builtin::Uuid: {
        const QByteArray bytes = dataValue(ArchiveKey::uuidBytes);
        // A UUID must be exactly 16 bytes in RFC 4122 order; anything else raises.
        if (bytes.size() != 16)
            fail(QStringLiteral("damaged UUID"));
        return CodedValue(QUuid::fromRfc4122(bytes));
    }
    case Builtin::Url: {
        static const QStringList urls{ArchiveClass::Url};
        const QUrl relative(stringValue(ArchiveKey::relative));
        const CodedValue base = decodeObjectOfClasses(urls, ArchiveKey::base);
        // The relative part is resolved against the base URL when one is stored, otherwise it is
        // used as it stands.
        return CodedValue(base.isNil() ? relative : base.toUrl().resolved(relative));
    }
    case Builtin::Number: {
        const double value = decimalValue(dataValue(ArchiveKey::mantissa), int(decodeInteger(ArchiveKey::exponent)),
                                          int(decodeInteger(ArchiveKey::length)), decodeBool(ArchiveKey::negative));
        return CodedValue::decimalNumber(value);
    }
    case Builtin::Color:
        return decodeColor();
    case Builtin::AttributedString:
        // Only the text: attributes are not needed by any reader here.
        return CodedValue::attributedString(stringValue(ArchiveKey::attributedText), isMutable);
    }
    // Builtin::None ends here and raises.
    fail(QStringLiteral("cannot decode object of class (%1)").arg(info.name));
}

} // namespace platform
