/*
 * Decodes a keyed archive held as a binary property list, converting XML input to binary first.
 * Objects are addressed by their index, the UID, in the "$objects" table. A stack of frames holds
 * the key dictionaries of the objects being read, and each key lookup searches the innermost one.
 * Each UID is decoded once and memoized with its class chain. A second reference still checks that
 * chain against its own allowed classes, and a reference back into an object still being read
 * fails. Classes resolve through substitutions to a registered decoder, a built-in kind or a
 * listed superclass. Errors throw, and the static entry points turn them into an Error.
 */
#include "platform/KeyedUnarchiver.h"

#include "platform/ArchiveFormat.h"
#include "platform/Coding.h"
#include "platform/Exception.h"
#include "platform/PropertyList.h"

#include <limits>

namespace platform {

namespace {

// A cache entry whose ref equals this has no known key reference, so the first search pass in find
// is skipped for it.
constexpr std::uint64_t kNoKeyRef = std::numeric_limits<std::uint64_t>::max();

// Deeper object graphs are refused; no document nests anywhere near this.
constexpr std::size_t kMaxDepth = 200;

using Type = BinaryPlistReader::Type;

// Class chains for plain plist values, so an allowed list naming the class or its superclass
// accepts them. They are static, so the pointers kept in m_decodedChain stay valid.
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

} // namespace

// Tells decodeBuiltin how to read an object whose class is a standard one rather than a registered
// one.
enum class KeyedUnarchiver::Builtin : quint8 { None, Collection, Dictionary, String, Data, Date, Null, Uuid, Url, Number, Color, AttributedString };

// A resolved class: a registered decoder when there is one, otherwise a built-in kind. The chain
// is what allowed-class checks compare.
struct KeyedUnarchiver::ClassInfo {
    QString name;
    QStringList chain;
    Builtin builtin = Builtin::None;
    CodedValue::Kind kind = CodedValue::Kind::Nil;
    std::shared_ptr<const CodingClass> registered;
};

namespace {

struct StandardClass {
    int builtin;
    CodedValue::Kind kind;
};

} // namespace

KeyedUnarchiver::KeyedUnarchiver(const QByteArray& data, bool requiresSecureCoding) : Coder(requiresSecureCoding)
{
    QString why;
    bool opened = false;
    // The XML path parses the property list and re-encodes it as binary, so the rest of the reader
    // handles one format only.
    if (BinaryPlistReader::hasBinaryHeader(data)) {
        opened = m_plist.open(data, &why);
    } else {
        // Archives in the XML form are read through their binary equivalent.
        Error error;
        const QVariant root = PropertyList::read(data, &error);
        why = error.localizedDescription();
        opened = root.isValid() && m_plist.open(PropertyList::toBinary(root), &why);
    }
    // fail throws, so the code below runs only on an opened archive.
    if (!opened)
        fail(why);
    const Object root = m_plist.object(m_plist.topObject());
    if (root.type != Type::Dictionary)
        fail(QStringLiteral("archive root is not a dictionary"));
    Object archiver, top;
    // "$archiver" is optional; only a present, different name is refused.
    if (find(root, ArchiveKey::archiver, archiver) && !m_plist.stringEquals(archiver, ArchiveKey::archiverName))
        fail(QStringLiteral("unknown archiver"));
    if (!find(root, ArchiveKey::objectsTable, m_objects) || m_objects.type != Type::Array || m_objects.count == 0)
        fail(QStringLiteral("archive has no object table"));
    if (!find(root, ArchiveKey::top, top) || top.type != Type::Dictionary)
        fail(QStringLiteral("archive has no top dictionary"));
    // The top dictionary is the outermost frame, so root keys are looked up there.
    m_frames.push_back(Frame{top, 0});
    // These tables are indexed by UID. State 0 means not read, 1 means being read, and 2 means
    // decoded and memoized.
    m_decoded.resize(m_objects.count);
    m_decodedChain.resize(m_objects.count, nullptr);
    m_state.resize(m_objects.count, 0);
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

// Returns null and fills `error`, when given, if the archive cannot be opened.
std::unique_ptr<KeyedUnarchiver> KeyedUnarchiver::create(const QByteArray& data, Error* error, bool requiresSecureCoding)
{
    try {
        return std::make_unique<KeyedUnarchiver>(data, requiresSecureCoding);
    } catch (const Exception& exception) {
        if (error)
            *error = Error(CocoaErrorDomain, kCoderReadCorruptError, exception.reason());
    }
    return nullptr;
}

// Reads one root object with a temporary unarchiver. On any decoding exception it returns an empty
// value and sets `error`.
CodedValue KeyedUnarchiver::unarchivedObjectOfClasses(const QStringList& classNames, const QByteArray& data,
                                                      const QString& key, Error* error, bool requiresSecureCoding)
{
    try {
        KeyedUnarchiver unarchiver(data, requiresSecureCoding);
        return unarchiver.decodeObjectOfClasses(classNames, key);
    } catch (const Exception& exception) {
        if (error)
            *error = Error(CocoaErrorDomain, kCoderReadCorruptError, exception.reason());
    }
    return {};
}

void KeyedUnarchiver::fail(const QString& reason) const
{
    raise(InvalidUnarchiveOperationException, reason);
}

void KeyedUnarchiver::setClass(const QString& className, const QString& archivedClassName)
{
    const auto current = m_substitutions.constFind(archivedClassName);
    // Re-registering the same mapping keeps the class cache as it is.
    if (current != m_substitutions.cend() && *current == className)
        return;
    m_substitutions.insert(archivedClassName, className);
    // Resolved class references may now differ. Objects read so far keep pointing
    // at their class descriptions, so those stay alive.
    for (auto& [uid, info] : m_classes)
        m_retiredClasses.push_back(std::move(info));
    m_classes.clear();
}

QString KeyedUnarchiver::classForClassName(const QString& archivedClassName) const
{
    // Gives an empty string when no substitution is set.
    return m_substitutions.value(archivedClassName);
}

// Dictionaries keep their count keys first and the values after them, so key i pairs with the
// member at count + i. On a hit the cursor moves past i, so the next key's search starts there.
bool KeyedUnarchiver::find(const Object& dictionary, const QString& key, Object& value, std::uint64_t* cursor)
{
    const std::uint64_t count = dictionary.count;
    const std::uint64_t start = cursor && *cursor < count ? *cursor : 0;
    auto hit = [&](std::uint64_t i) {
        value = m_plist.object(m_plist.memberRef(dictionary, count + i));
        if (value.type == Type::Invalid)
            fail(QStringLiteral("damaged value for key %1").arg(key));
        if (cursor)
            *cursor = i + 1;
        return true;
    };
    // Writers store each key string once, so the reference that matched this key
    // before usually matches again: compare references before any text. Keys are
    // mostly read in the order they were written: start after the last hit.
    // Two ways per set, so that two keys of one object that hash alike do not
    // keep evicting each other.
    const auto address = static_cast<quint64>(reinterpret_cast<quintptr>(key.constData()));
    // The pointer is hashed multiplicatively and its top bits pick a set. Clearing the low bit
    // makes the index the first of the set's two ways.
    const std::size_t set = ((address * 0x9E3779B97F4A7C15ULL) >> (64 - kKeyCacheBits)) & ~std::size_t(1);
    const auto holds = [&](const KeyCacheEntry& candidate) {
        return candidate.key.constData() == key.constData() && candidate.key.size() == key.size();
    };
    // Uses the way that already holds this key, or else looks at the second way.
    KeyCacheEntry* entryPointer = holds(m_keyCache[set]) ? &m_keyCache[set] : &m_keyCache[set + 1];
    if (!holds(*entryPointer) && !key.isNull()) {
        // Replace the way used less recently; the entry keeps the text alive, so its
        // address cannot come back as another key.
        entryPointer = m_keyCacheRecent[set / 2] ? &m_keyCache[set] : &m_keyCache[set + 1];
        *entryPointer = KeyCacheEntry{};
        entryPointer->key = key;
    }
    // Records which way was used last. True means the second, so the next replacement picks the
    // first.
    m_keyCacheRecent[set / 2] = entryPointer != &m_keyCache[set];
    KeyCacheEntry& entry = *entryPointer;
    const auto knownOther = [&](std::uint64_t keyRef) {
        for (std::uint8_t n = 0; n < entry.otherCount; ++n)
            if (entry.others[n] == keyRef)
                return true;
        return false;
    };
    for (std::uint64_t n = 0; n < count && entry.ref != kNoKeyRef; ++n) {
        // Wraps around, so with count 5 and start 3 the keys are tried at 3, 4, 0, 1, 2.
        const std::uint64_t i = start + n < count ? start + n : start + n - count;
        if (m_plist.memberRef(dictionary, i) == entry.ref)
            return hit(i);
    }
    for (std::uint64_t n = 0; n < count; ++n) {
        const std::uint64_t i = start + n < count ? start + n : start + n - count;
        const std::uint64_t keyRef = m_plist.memberRef(dictionary, i);
        // These refs are already known not to be this key's text, and the cached ref was tried in
        // the first pass, so neither is compared again.
        if (!key.isNull() && (keyRef == entry.ref || knownOther(keyRef)))
            continue;
        if (!m_plist.stringEquals(m_plist.object(keyRef), key)) {
            // Remembers up to the entry's capacity of key refs that hold other text, so later
            // searches skip them without comparing strings.
            if (!key.isNull() && entry.otherCount < entry.others.size() && keyRef <= UINT32_MAX)
                entry.others[entry.otherCount++] = std::uint32_t(keyRef);
            continue;
        }
        if (!key.isNull())
            entry.ref = keyRef;
        return hit(i);
    }
    return false;
}

bool KeyedUnarchiver::findInFrame(const QString& key, Object& value)
{
    Frame& frame = m_frames.back();
    // Searches the innermost open object and advances its cursor.
    return find(frame.dictionary, key, value, &frame.cursor);
}

bool KeyedUnarchiver::containsValueForKey(const QString& key)
{
    Object value;
    return findInFrame(key, value);
}

CodedValue KeyedUnarchiver::decodeObjectOfClass(const QString& className, const QString& key)
{
    const QStringList allowed{className};
    return decodeObjectOfClasses(allowed, key);
}

CodedValue KeyedUnarchiver::decodeObjectOfClasses(const QStringList& classNames, const QString& key)
{
    Object reference;
    // A missing key gives the nil value, not an error.
    if (!findInFrame(key, reference))
        return {};
    return decodeReference(reference, &classNames, key);
}

CodedValue KeyedUnarchiver::decodeObject(const QString& key)
{
    // Under secure coding every object read must name its allowed classes.
    if (requiresSecureCoding())
        fail(QStringLiteral("decoding key %1 without allowed classes is refused under secure coding").arg(key));
    Object reference;
    if (!findInFrame(key, reference))
        return {};
    return decodeReference(reference, nullptr, key);
}

double KeyedUnarchiver::number(const Object& value, const QString& key) const
{
    switch (value.type) {
    case Type::Integer: return double(value.integer);
    case Type::Unsigned: return double(value.unsignedInteger);
    case Type::Real: return value.real;
    case Type::Bool: return value.boolean ? 1.0 : 0.0;
    // fail throws, so this switch needs no return after it.
    default: fail(QStringLiteral("value for key %1 is not a number").arg(key));
    }
}

bool KeyedUnarchiver::decodeBool(const QString& key)
{
    Object value;
    if (!findInFrame(key, value))
        return false;
    if (value.type == Type::Bool)
        return value.boolean;
    // Any nonzero number counts as true.
    return number(value, key) != 0.0;
}

qint64 KeyedUnarchiver::decodeInteger(const QString& key)
{
    Object value;
    if (!findInFrame(key, value))
        return 0;
    switch (value.type) {
    case Type::Integer: return value.integer;
    // Unsigned values above the qint64 range wrap to negative.
    case Type::Unsigned: return static_cast<qint64>(value.unsignedInteger);
    case Type::Bool: return value.boolean ? 1 : 0;
    case Type::Real: {
        const double real = value.real;
        // The bounds are the qint64 range. Written negated, the test also rejects NaN. In-range
        // reals are truncated toward zero.
        if (!(real >= -9.2233720368547758e18 && real < 9.2233720368547758e18))
            fail(QStringLiteral("value for key %1 does not fit an integer").arg(key));
        return static_cast<qint64>(real);
    }
    default: fail(QStringLiteral("value for key %1 is not a number").arg(key));
    }
}

qint32 KeyedUnarchiver::decodeInt32(const QString& key)
{
    const qint64 value = decodeInteger(key);
    // Values outside the qint32 range fail rather than wrap.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        fail(QStringLiteral("value for key %1 is too large for a 32-bit integer").arg(key));
    return static_cast<qint32>(value);
}

double KeyedUnarchiver::decodeDouble(const QString& key)
{
    Object value;
    if (!findInFrame(key, value))
        return 0.0;
    // A missing key gives 0.0. Integers and booleans convert through number.
    if (value.type == Type::Real)
        return value.real;
    return number(value, key);
}

CodedValue KeyedUnarchiver::decodeReference(const Object& reference, const QStringList* allowed, const QString& key)
{
    if (reference.type != Type::Uid)
        fail(QStringLiteral("value for key %1 is not an object reference").arg(key));
    return decodeUid(reference.unsignedInteger, allowed, key);
}

void KeyedUnarchiver::checkAllowed(const QStringList& chain, const QStringList* allowed, const QString& key) const
{
    // A null list allows every class. Otherwise one allowed name anywhere in the chain is enough.
    // The error names the first class in the chain.
    if (!allowed)
        return;
    for (const QString& name : chain) {
        if (allowed->contains(name))
            return;
    }
    fail(QStringLiteral("value for key '%1' was of unexpected class '%2'. Allowed classes are '{(%3)}'.")
             .arg(key, chain.value(0), allowed->join(QStringLiteral(", "))));
}

CodedValue KeyedUnarchiver::decodeUid(std::uint64_t uid, const QStringList* allowed, const QString& key)
{
    // UID 0 is the "$null" entry and decodes as nil.
    if (uid == 0)
        return {};
    if (uid >= m_objects.count)
        fail(QStringLiteral("object reference %1 for key %2 is out of range").arg(uid).arg(key));
    // A memoized object is returned as it is, after the check against this caller's allowed
    // classes.
    if (m_state[uid] == 2) {
        checkAllowed(*m_decodedChain[uid], allowed, key);
        return m_decoded[uid];
    }
    // State 1 means this UID is still being decoded further up the stack, so the graph loops back
    // on itself.
    if (m_state[uid] == 1)
        fail(QStringLiteral("object %1 refers to itself").arg(uid));

    const Object object = m_plist.object(m_plist.memberRef(m_objects, uid));
    CodedValue value;
    const QStringList* chain = nullptr;
    // Plain plist values decode here. Dictionaries are keyed objects with a class and take their
    // own path.
    switch (object.type) {
    case Type::AsciiString:
    case Type::Utf16String:
    case Type::Utf8String:
        value = CodedValue(m_plist.string(object));
        chain = &stringChain();
        break;
    case Type::Integer: value = CodedValue(object.integer); chain = &numberChain(); break;
    case Type::Unsigned:
        value = CodedValue(object.unsignedInteger);
        chain = &numberChain();
        break;
    case Type::Real: value = CodedValue(object.real); chain = &numberChain(); break;
    case Type::Bool: value = CodedValue(object.boolean); chain = &numberChain(); break;
    case Type::Data: value = CodedValue(m_plist.data(object)); chain = &dataChain(); break;
    case Type::Dictionary:
        return decodeDictionaryObject(uid, object, allowed, key);
    default:
        fail(QStringLiteral("object %1 has an unexpected type").arg(uid));
    }
    checkAllowed(*chain, allowed, key);
    m_decoded[uid] = value;
    m_decodedChain[uid] = chain;
    m_state[uid] = 2;
    return value;
}

const KeyedUnarchiver::ClassInfo& KeyedUnarchiver::classInfo(const Object& classReference)
{
    // Class references must be UIDs inside the object table.
    if (classReference.type != Type::Uid || classReference.unsignedInteger >= m_objects.count)
        fail(QStringLiteral("damaged class reference"));
    const std::uint64_t uid = classReference.unsignedInteger;
    // Class descriptions are cached by UID until setClass clears them.
    auto& slot = m_classes[uid];
    if (slot)
        return *slot;

    const Object classObject = m_plist.object(m_plist.memberRef(m_objects, uid));
    Object name, superclasses;
    if (classObject.type != Type::Dictionary || !find(classObject, ArchiveKey::className, name) || !name.isString())
        fail(QStringLiteral("damaged class description %1").arg(uid));
    QStringList candidates{m_plist.string(name)};
    // A class we do not know may be read as the nearest superclass we do.
    if (find(classObject, ArchiveKey::classes, superclasses) && superclasses.type == Type::Array) {
        // At most 64 superclass names are read; non-string entries are skipped.
        for (std::uint64_t i = 0; i < superclasses.count && i < 64; ++i) {
            const Object entry = m_plist.object(m_plist.memberRef(superclasses, i));
            if (entry.isString())
                candidates.append(m_plist.string(entry));
        }
    }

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
        // For each candidate in order, substitutions apply first. A registered decoder wins over a
        // standard class, and the first candidate that matches is used.
        if (auto registered = registeredCodingClass(resolved); registered && registered->decode) {
            info->registered = std::move(registered);
        } else if (const auto found = standard.constFind(resolved); found != standard.cend()) {
            info->builtin = Builtin(found->builtin);
            info->kind = found->kind;
        } else {
            continue;
        }
        info->name = resolved;
        info->chain = classChain(resolved);
        // A class with no known chain is checked by its own name alone.
        if (info->chain.isEmpty())
            info->chain = QStringList{resolved};
        slot = std::move(info);
        return *slot;
    }
    fail(QStringLiteral("cannot decode object of class (%1)").arg(candidates.first()));
}

CodedValue KeyedUnarchiver::decodeDictionaryObject(std::uint64_t uid, const Object& dictionary,
                                                   const QStringList* allowed, const QString& key)
{
    Object classReference;
    // Archivers write "$class" after the object's own keys: look there first.
    std::uint64_t classCursor = dictionary.count > 0 ? dictionary.count - 1 : 0;
    if (!find(dictionary, ArchiveKey::classKey, classReference, &classCursor))
        fail(QStringLiteral("object %1 has no class").arg(uid));
    const ClassInfo& info = classInfo(classReference);
    // Refuse before anything of the object is read.
    checkAllowed(info.chain, allowed, key);
    if (m_frames.size() > kMaxDepth)
        fail(QStringLiteral("objects nested too deeply"));

    // On every exit, including a throw, this pops the object's frame and resets an unfinished
    // state to 0, so a failed read does not look like a cycle later.
    struct Scope {
        KeyedUnarchiver& self;
        std::uint64_t uid;
        ~Scope()
        {
            self.m_frames.pop_back();
            if (self.m_state[uid] == 1)
                self.m_state[uid] = 0;
        }
    };
    // The state is marked before decoding, so a reference back to this object fails instead of
    // recursing.
    m_state[uid] = 1;
    m_frames.push_back(Frame{dictionary, 0});
    CodedValue value;
    {
        Scope scope{*this, uid};
        // Members of a collection face the same allowed classes under secure coding.
        const QStringList* memberAllowed = requiresSecureCoding() ? allowed : nullptr;
        value = info.registered ? info.registered->decode(*this) : decodeBuiltin(info, memberAllowed, key);
    }
    m_decoded[uid] = value;
    m_decodedChain[uid] = &info.chain;
    m_state[uid] = 2;
    return value;
}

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
    // Each member must be a UID reference. Errors name the collection's key, not "NS.objects".
    for (std::uint64_t i = 0; i < members.count; ++i)
        items.append(decodeReference(m_plist.object(m_plist.memberRef(members, i)), allowed, collectionKey));
    return items;
}

QString KeyedUnarchiver::stringValue(const QString& key)
{
    Object value;
    if (!findInFrame(key, value))
        return {};
    // Accepts an inline string, inline data read as UTF-8, or a reference to a string object.
    if (value.isString())
        return m_plist.string(value);
    if (value.type == Type::Data)
        return QString::fromUtf8(m_plist.data(value));
    static const QStringList strings{ArchiveClass::String};
    const CodedValue decoded = decodeReference(value, &strings, key);
    return decoded.toString();
}

QByteArray KeyedUnarchiver::decodeBytes(const QString& key)
{
    Object value;
    // Only inline data is read here; any other type, or a missing key, gives empty bytes.
    if (!findInFrame(key, value) || value.type != Type::Data)
        return {};
    return m_plist.data(value);
}

QByteArray KeyedUnarchiver::dataValue(const QString& key)
{
    Object value;
    if (!findInFrame(key, value))
        return {};
    // Accepts inline data or a reference to a data object.
    if (value.type == Type::Data)
        return m_plist.data(value);
    static const QStringList data{ArchiveClass::Data};
    return decodeReference(value, &data, key).toData();
}

CodedValue KeyedUnarchiver::decodeColor()
{
    ColorComponents color;
    color.colorSpace = int(decodeInteger(ArchiveKey::colorSpace));
    // Color space 6 reads a catalog name and a color name instead of components.
    if (color.colorSpace == 6) {
        color.catalogName = stringValue(ArchiveKey::catalogName);
        color.colorName = stringValue(ArchiveKey::colorName);
        return CodedValue(color);
    }
    const QString componentsKey = colorComponentsKey(color.colorSpace);
    Object value;
    // The key for the color space is tried first, and the generic components key otherwise.
    if (!componentsKey.isEmpty() && findInFrame(componentsKey, value))
        color.components = parseColorComponents(dataValue(componentsKey));
    else if (findInFrame(ArchiveKey::components, value))
        color.components = parseColorComponents(dataValue(ArchiveKey::components));
    return CodedValue(color);
}

CodedValue KeyedUnarchiver::decodeBuiltin(const ClassInfo& info, const QStringList* allowed, const QString& key)
{
    // Mutability follows the resolved class name, so a substitution can change it.
    const bool isMutable = info.name.startsWith(QLatin1String("NSMutable"));
    switch (info.builtin) {
    case Builtin::None:
        break;
    case Builtin::Collection: {
        QList<CodedValue> items = decodeMembers(ArchiveKey::objects, allowed, key);
        switch (info.kind) {
        case CodedValue::Kind::Set: return CodedValue::set(std::move(items), isMutable);
        case CodedValue::Kind::OrderedSet: return CodedValue::orderedSet(std::move(items), isMutable);
        default: return CodedValue::array(std::move(items), isMutable);
        }
    }
    case Builtin::Dictionary: {
        // Keys and values are separate arrays that must pair up one to one.
        QList<CodedValue> keys = decodeMembers(ArchiveKey::keys, allowed, key);
        QList<CodedValue> values = decodeMembers(ArchiveKey::objects, allowed, key);
        if (keys.size() != values.size())
            fail(QStringLiteral("dictionary keys and values differ in number"));
        return CodedValue::dictionary(std::move(keys), std::move(values), isMutable);
    }
    case Builtin::String: {
        Object value;
        // The text comes from the string key, or from the bytes key when that is absent.
        const QString text = findInFrame(ArchiveKey::string, value) ? stringValue(ArchiveKey::string)
                                                                   : stringValue(ArchiveKey::bytes);
        return isMutable ? CodedValue::mutableString(text) : CodedValue(text);
    }
    case Builtin::Data: {
        const QByteArray bytes = dataValue(ArchiveKey::data);
        return isMutable ? CodedValue::mutableData(bytes) : CodedValue(bytes);
    }
    case Builtin::Date:
        return CodedValue(Date(decodeDouble(ArchiveKey::time)));
    case Builtin::Null:
        return CodedValue::null();
    case Builtin::Uuid: {
        const QByteArray bytes = dataValue(ArchiveKey::uuidBytes);
        // A UUID must be exactly 16 bytes.
        if (bytes.size() != 16)
            fail(QStringLiteral("damaged UUID"));
        return CodedValue(QUuid::fromRfc4122(bytes));
    }
    case Builtin::Url: {
        static const QStringList urls{ArchiveClass::Url};
        const QUrl relative(stringValue(ArchiveKey::relative));
        const CodedValue base = decodeObjectOfClasses(urls, ArchiveKey::base);
        // The relative URL is resolved against the base when a base object is present.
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
    // Builtin::None reaches here, as would any kind with no case above.
    fail(QStringLiteral("cannot decode object of class (%1)").arg(info.name));
}

} // namespace platform
