/*
 * Writes a keyed archive as a binary property list. Every encoded object gets a uid, an index into
 * m_objects, whose slot holds the plist ref of the object's dictionary or scalar. beginObject
 * opens a frame, the object's key and value refs collect on the shared m_keys and m_values stacks,
 * and endObject appends the class reference and turns that slice into a dictionary. uidFor reuses
 * uids for nil, null, plain numbers, plain strings, plain data and objects already seen;
 * everything else goes through objectUid and encodeContent. finishEncoding wraps the top-level
 * keys, the object table and the header into the root, and no encoding is accepted after it.
 */
#include "platform/archive/KeyedArchiver.h"

#include "platform/archive/ArchiveFormat.h"
#include "platform/archive/Coding.h"
#include "platform/core/Exception.h"

#include <limits>

namespace platform {

namespace {
// Deepest nesting of beginObject frames allowed; one more raises InvalidArgumentException, so the
// 513th nested object fails.
constexpr int kMaxArchiveDepth = 512;
}

KeyedArchiver::KeyedArchiver(bool requiresSecureCoding) : Coder(requiresSecureCoding)
{
    // Uid 0 is the null-object string, so a uid of 0 means nil and the uid tables can use 0 as
    // "not yet written".
    m_objects.push_back(m_plist.addString(ArchiveKey::nullObject));
    // The bottom frame collects the top-level keys that finishEncoding writes as the top
    // dictionary.
    m_frames.push_back(0);
    m_unkeyedCounts.push_back(0);
    // The class key string is added once, and its ref is reused by every endObject.
    m_classKey = m_plist.addString(ArchiveKey::classKey);
}

KeyedArchiver::~KeyedArchiver() = default;

void KeyedArchiver::reserve(std::size_t objects, std::size_t keys)
{
    m_objects.reserve(m_objects.size() + objects);
    m_keys.reserve(keys);
    m_values.reserve(keys);
    m_plist.reserveCapacity(objects * 2 + keys, 2 * keys + objects);
    m_objectUids.reserve(objects);
    m_retained.reserve(objects);
}

void KeyedArchiver::reserveInPlace(std::size_t objects, std::size_t propertyListObjects, std::size_t references)
{
    // Growing these by doubling would copy them and touch their memory again.
    m_objects.reserve(m_objects.size() + objects);
    m_plist.reserveCapacity(m_plist.objectCount() + propertyListObjects, references);
}

void KeyedArchiver::checkOpen() const
{
    if (m_finished)
        raiseAssertion(QStringLiteral("Encoding into a keyed archiver after finishEncoding"));
}

KeyedArchiver::Ref KeyedArchiver::keyRef(const QString& key)
{
    // Keys are mostly string literals: a hit on the same character data skips
    // hashing. The cache holds a copy, so the data cannot change or go away.
    const auto address = static_cast<quint64>(reinterpret_cast<quintptr>(key.constData()));
    // The slot index is the address multiplied by a fixed 64-bit constant, keeping the top
    // kKeyCacheBits bits. A hit needs the same data pointer and size; a null key always takes the
    // slow path and replaces the slot.
    KeyCacheEntry& entry = m_keyCache[(address * 0x9E3779B97F4A7C15ULL) >> (64 - kKeyCacheBits)];
    if (entry.key.constData() == key.constData() && entry.key.size() == key.size() && !key.isNull())
        return entry.ref;
    entry.key = key;
    entry.ref = m_plist.addString(key);
    return entry.ref;
}

void KeyedArchiver::addKey(const QString& key, Ref value)
{
    m_keys.push_back(keyRef(key));
    m_values.push_back(value);
}

void KeyedArchiver::encodeObject(const CodedValue& value, const QString& key)
{
    checkOpen();
    const Ref uid = m_plist.addUid(uidFor(value));
    addKey(key, uid);
}

void KeyedArchiver::encodeObject(const CodedValue& value)
{
    // Unkeyed values get the keys $0, $1 and so on, counted per object frame, so each nested
    // object restarts at $0.
    encodeObject(value, QStringLiteral("$%1").arg(m_unkeyedCounts.back()++));
}

void KeyedArchiver::encodeBool(bool value, const QString& key)
{
    checkOpen();
    addKey(key, m_plist.addBool(value));
}

void KeyedArchiver::encodeInteger(qint64 value, const QString& key)
{
    checkOpen();
    addKey(key, m_plist.addInteger(value));
}

void KeyedArchiver::encodeDouble(double value, const QString& key)
{
    checkOpen();
    addKey(key, m_plist.addReal(value));
}

void KeyedArchiver::encodeBytes(const QByteArray& bytes, const QString& key)
{
    checkOpen();
    addKey(key, m_plist.addData(bytes));
}

KeyedArchiver::Ref KeyedArchiver::integerUid(qint64 value)
{
    // Outside the small range each integer gets a new plist object and a new uid. Inside it, the
    // table below gives each value a single uid.
    if (value < BinaryPlistWriter::kSmallIntMin || value >= BinaryPlistWriter::kSmallIntMax) {
        // A new plist object, so a new uid: no table to look in.
        m_objects.push_back(m_plist.addInteger(value));
        return static_cast<Ref>(m_objects.size() - 1);
    }
    if (m_smallIntegerUids.empty())
        m_smallIntegerUids.resize(std::size_t(BinaryPlistWriter::kSmallIntMax - BinaryPlistWriter::kSmallIntMin), 0);
    Ref& slot = m_smallIntegerUids[std::size_t(value - BinaryPlistWriter::kSmallIntMin)];
    if (slot == 0) {
        m_objects.push_back(m_plist.addInteger(value));
        slot = static_cast<Ref>(m_objects.size() - 1);
    }
    return slot;
}

KeyedArchiver::Ref KeyedArchiver::realUid(double value)
{
    // Reals are never uniqued by the plist: each is a new object with a new uid.
    m_objects.push_back(m_plist.addReal(value));
    return static_cast<Ref>(m_objects.size() - 1);
}

void KeyedArchiver::encodeNumberObject(qint64 value, const QString& key)
{
    checkOpen();
    addKey(key, m_plist.addUid(integerUid(value)));
}

void KeyedArchiver::encodeNumberObject(double value, const QString& key)
{
    checkOpen();
    addKey(key, m_plist.addUid(realUid(value)));
}

void KeyedArchiver::encodeDateObject(Date date, const QString& key)
{
    const double time = date.timeIntervalSinceReferenceDate();
    // A date becomes its own NSDate object with a single time key, without building a CodedValue.
    encodeValueObject(ArchiveClass::Date, key,
                      [time](KeyedArchiver& coder) { coder.addKey(ArchiveKey::time, coder.m_plist.addReal(time)); });
}

KeyedArchiver::Ref KeyedArchiver::valueObjectUid(const QString& className, void* context, KeyEncoder encode)
{
    // The uid is taken before the keys are encoded, so this object's slot comes before any objects
    // its keys create; endObject fills it in.
    const Ref uid = newUid();
    beginObject();
    encode(context, *this);
    endObject(uid, className);
    return uid;
}

void KeyedArchiver::encodeInPlace(const QString& className, const QString& key, void* context, KeyEncoder encode)
{
    checkOpen();
    const Ref uid = m_plist.addUid(valueObjectUid(className, context, encode));
    addKey(key, uid);
}

void KeyedArchiver::encodeArrayInPlace(const QString& memberClass, std::size_t count, const QString& key,
                                       void* context, MemberEncoder encode)
{
    struct Members {
        const QString& memberClass;
        std::size_t count;
        void* context;
        MemberEncoder encode;
    } members{memberClass, count, context, encode};
    // Writes an NSArray whose members are each an in-place object of memberClass. The single
    // callback is called once per member with its index.
    encodeValueObject(ArchiveClass::Array, key, [&members](KeyedArchiver& coder) {
        std::vector<Ref> refs;
        refs.reserve(members.count);
        for (std::size_t i = 0; i < members.count; ++i) {
            // Captures the index so valueObjectUid can run the member encoder through its
            // KeyEncoder shape.
            auto member = [&](KeyedArchiver& inner) { members.encode(members.context, i, inner); };
            refs.push_back(coder.m_plist.addUid(
                coder.valueObjectUid(members.memberClass, &member, &invoke<decltype(member)>)));
        }
        coder.addKey(ArchiveKey::objects, coder.m_plist.addArray(refs));
    });
}

void KeyedArchiver::Members::stringMember(const QString& text)
{
    // The string's uid is reused through uniqueUid, keyed by the plist ref that addString returns.
    m_coder.m_memberRefs.push_back(m_coder.m_plist.addUid(m_coder.uniqueUid(m_coder.m_plist.addString(text))));
}

void KeyedArchiver::Members::integerMember(qint64 value)
{
    m_coder.m_memberRefs.push_back(m_coder.m_plist.addUid(m_coder.integerUid(value)));
}

void KeyedArchiver::Members::valueMember(const CodedValue& value)
{
    m_coder.m_memberRefs.push_back(m_coder.m_plist.addUid(m_coder.uidFor(value)));
}

KeyedArchiver::Ref KeyedArchiver::membersArray(std::size_t count, void* context, MemberWriter write)
{
    // Nested collections stack their members above this one's and take them off again.
    const std::size_t start = m_memberRefs.size();
    Members members(*this);
    for (std::size_t index = 0; index < count; ++index) {
        write(context, index, members);
        // Each call of write must push exactly one ref. For example, after index 2 the stack must
        // be start + 3 long.
        if (m_memberRefs.size() != start + index + 1)
            raiseAssertion(QStringLiteral("A collection member writer must add exactly one member"));
    }
    const Ref array = m_plist.addArray(std::span<const Ref>(m_memberRefs.data() + start, count));
    // Pops this array's refs so an enclosing membersArray sees its own stack again.
    m_memberRefs.resize(start);
    return array;
}

KeyedArchiver::Ref KeyedArchiver::dictionaryUid(std::size_t count, bool isMutable, void* keysContext, MemberWriter keys,
                                                void* valuesContext, MemberWriter values)
{
    // In the order objectUid and encodeContent take for a dictionary value: the same bytes.
    const Ref uid = newUid();
    beginObject();
    addKey(ArchiveKey::keys, membersArray(count, keysContext, keys));
    addKey(ArchiveKey::objects, membersArray(count, valuesContext, values));
    endObject(uid, isMutable ? ArchiveClass::MutableDictionary : ArchiveClass::Dictionary);
    return uid;
}

KeyedArchiver::Ref KeyedArchiver::newUid()
{
    // A placeholder slot of 0, overwritten by endObject or lookUpClassUid once the object's
    // dictionary exists.
    m_objects.push_back(0);
    return static_cast<Ref>(m_objects.size() - 1);
}

KeyedArchiver::Ref KeyedArchiver::uniqueUid(Ref plistRef)
{
    // Grows to at least plistRef + 1 and at least double the old size. New slots read 0, meaning
    // no uid yet.
    if (plistRef >= m_uidForPlistRef.size())
        m_uidForPlistRef.resize(std::max<std::size_t>(plistRef + 1, m_uidForPlistRef.size() * 2), 0);
    Ref& slot = m_uidForPlistRef[plistRef];
    if (slot == 0) {
        m_objects.push_back(plistRef);
        slot = static_cast<Ref>(m_objects.size() - 1);
    }
    return slot;
}

KeyedArchiver::Ref KeyedArchiver::uidFor(const CodedValue& value)
{
    using Kind = CodedValue::Kind;
    switch (value.kind()) {
    case Kind::Nil:
        return 0;
    case Kind::Null:
        // Every null in one archive shares one uid, made on first use.
        if (m_nullUid == 0)
            m_nullUid = objectUid(value);
        return m_nullUid;
    case Kind::Number:
        // Only plain NSNumber values are written as bare plist scalars; decimal numbers leave the
        // switch for objectUid.
        if (value.className() != ArchiveClass::Number)
            break;
        switch (value.scalar().userType()) {
        // Booleans get a plist boolean rather than an integer, so true and 1 stay distinct in the
        // archive.
        case QMetaType::Bool: return uniqueUid(m_plist.addBool(value.toBool()));
        case QMetaType::Double:
        case QMetaType::Float: return realUid(value.toDouble());
        case QMetaType::ULongLong: {
            const quint64 number = value.scalar().toULongLong();
            // Unsigned values that fit in qint64 share the integer path; larger ones, such as
            // 2^63, go through addUnsigned.
            if (number <= quint64(std::numeric_limits<qint64>::max()))
                return integerUid(static_cast<qint64>(number));
            return uniqueUid(m_plist.addUnsigned(number));
        }
        default: return integerUid(value.toInteger());
        }
    case Kind::String:
        // Mutable strings and mutable data keep their own class and reach objectUid, which writes
        // a dictionary with a string or data key.
        if (value.className() == ArchiveClass::String)
            return uniqueUid(m_plist.addString(value.toString()));
        break;
    case Kind::Data:
        if (value.className() == ArchiveClass::Data)
            return uniqueUid(m_plist.addData(value.toData()));
        break;
    case Kind::Object: {
        // An object already archived reuses its uid, so several references to one object point at
        // a single entry.
        const auto found = m_objectUids.find(value.object().get());
        if (found != m_objectUids.end())
            return found->second;
        break;
    }
    default:
        break;
    }
    return objectUid(value);
}

KeyedArchiver::Ref KeyedArchiver::classUid(const QString& className)
{
    // Class names are mostly shared constants: the same character data skips
    // hashing. The entries hold copies, so the data cannot go away meanwhile.
    for (const RecentClass& recent : m_recentClasses) {
        if (recent.name.constData() == className.constData() && recent.name.size() == className.size()
            && !className.isNull())
            return recent.uid;
    }
    const Ref uid = lookUpClassUid(className);
    // A miss stores the name in the recent table, replacing entries round robin.
    m_recentClasses[m_recentClassNext++ % std::size(m_recentClasses)] = RecentClass{className, uid};
    return uid;
}

KeyedArchiver::Ref KeyedArchiver::lookUpClassUid(const QString& className)
{
    const auto found = m_classUids.constFind(className);
    if (found != m_classUids.cend())
        return *found;
    QStringList chain = classChain(className);
    if (chain.isEmpty())
        chain = QStringList{className, ArchiveClass::Object};
    std::vector<Ref> names;
    names.reserve(chain.size());
    for (const QString& name : chain)
        names.push_back(m_plist.addString(name));
    const Ref keys[] = {m_plist.addString(ArchiveKey::classes), m_plist.addString(ArchiveKey::className)};
    const Ref values[] = {m_plist.addArray(names), m_plist.addString(className)};
    const Ref uid = newUid();
    // Each class entry is its own uid in the object table, written once per class name and reused
    // through m_classUids.
    m_objects[uid] = m_plist.addDictionary(keys, values);
    m_classUids.insert(className, uid);
    return uid;
}

void KeyedArchiver::beginObject()
{
    if (++m_depth > kMaxArchiveDepth)
        raise(InvalidArgumentException, QStringLiteral("Object graph nested too deeply to archive"));
    // The frame records where this object's keys start on the shared stacks.
    m_frames.push_back(m_keys.size());
    m_unkeyedCounts.push_back(0);
}

void KeyedArchiver::endObject(Ref uid, const QString& className)
{
    const Ref classRef = classUid(className);
    // The class reference is added last, after all of the object's own keys.
    m_keys.push_back(m_classKey);
    m_values.push_back(m_plist.addUid(classRef));
    const std::size_t start = m_frames.back();
    const std::size_t count = m_keys.size() - start;
    m_objects[uid] = m_plist.addDictionary(std::span<const Ref>(m_keys.data() + start, count),
                                           std::span<const Ref>(m_values.data() + start, count));
    // Pops the object's keys so the enclosing object's slice is on top again.
    m_keys.resize(start);
    m_values.resize(start);
    m_frames.pop_back();
    m_unkeyedCounts.pop_back();
    --m_depth;
}

KeyedArchiver::Ref KeyedArchiver::objectUid(const CodedValue& value)
{
    const Ref uid = newUid();
    if (value.kind() == CodedValue::Kind::Object) {
        // Registered before encodeContent, so an object that refers back to itself while encoding
        // gets this uid through uidFor instead of recursing.
        m_objectUids.emplace(value.object().get(), uid);
        m_retained.push_back(value.object()); // keeps the address unique while it is a key
    }
    beginObject();
    encodeContent(value);
    endObject(uid, value.className());
    return uid;
}

KeyedArchiver::Ref KeyedArchiver::encodeMembers(const QList<CodedValue>& members)
{
    std::vector<Ref> refs;
    refs.reserve(members.size());
    for (const CodedValue& member : members)
        refs.push_back(m_plist.addUid(uidFor(member)));
    return m_plist.addArray(refs);
}

void KeyedArchiver::encodeContent(const CodedValue& value)
{
    using Kind = CodedValue::Kind;
    switch (value.kind()) {
    case Kind::Nil:
    case Kind::Null:
        return;
    case Kind::Number: {
        // Any Number reaching here, such as a decimal number, is archived from its double value as
        // decimal parts: exponent, length, sign and mantissa bytes.
        const DecimalParts decimal = decimalParts(value.toDouble());
        addKey(QStringLiteral("NS.exponent"), m_plist.addInteger(decimal.exponent));
        addKey(QStringLiteral("NS.length"), m_plist.addInteger(decimal.length));
        addKey(QStringLiteral("NS.negative"), m_plist.addBool(decimal.negative));
        addKey(QStringLiteral("NS.compact"), m_plist.addBool(true));
        addKey(QStringLiteral("NS.mantissa.bo"), m_plist.addInteger(1));
        addKey(QStringLiteral("NS.mantissa"), m_plist.addData(decimal.mantissa));
        return;
    }
    case Kind::String:
        addKey(ArchiveKey::string, m_plist.addString(value.toString()));
        return;
    case Kind::Data:
        addKey(ArchiveKey::data, m_plist.addData(value.toData()));
        return;
    case Kind::Date:
        addKey(ArchiveKey::time, m_plist.addReal(value.toDate().timeIntervalSinceReferenceDate()));
        return;
    case Kind::Array:
    case Kind::Set:
    case Kind::OrderedSet:
        addKey(ArchiveKey::objects, encodeMembers(value.items()));
        return;
    case Kind::Dictionary:
        addKey(ArchiveKey::keys, encodeMembers(value.items()));
        addKey(ArchiveKey::objects, encodeMembers(value.values()));
        return;
    case Kind::Uuid:
        addKey(ArchiveKey::uuidBytes, m_plist.addData(value.toUuid().toRfc4122()));
        return;
    case Kind::Url:
        // A URL is written with a nil base and its fully encoded text as a relative string object.
        addKey(ArchiveKey::base, m_plist.addUid(0));
        addKey(ArchiveKey::relative, m_plist.addUid(uidFor(value.toUrl().toString(QUrl::FullyEncoded))));
        return;
    case Kind::Color:
        encodeColor(value.toColor());
        return;
    case Kind::AttributedString:
        addKey(ArchiveKey::attributedText, m_plist.addUid(uidFor(value.toString())));
        return;
    case Kind::Object:
        value.object()->encodeWithCoder(*this);
        return;
    case Kind::Value: {
        const auto codingClass = registeredCodingClass(value.className());
        // A value class must have a registered encodeValue; without one, encoding raises
        // InvalidArgumentException.
        if (!codingClass || !codingClass->encodeValue)
            raise(InvalidArgumentException, QStringLiteral("No archive coding for values of class %1").arg(value.className()));
        codingClass->encodeValue(value.scalar(), *this);
        return;
    }
    }
}

void KeyedArchiver::encodeColor(const ColorComponents& color)
{
    addKey(ArchiveKey::colorSpace, m_plist.addInteger(color.colorSpace));
    // Space 6 (named) writes the catalog and colour names. Other spaces write component bytes
    // under a key chosen by the space, and nothing when that key is empty.
    if (color.colorSpace == 6) {
        addKey(ArchiveKey::catalogName, m_plist.addUid(uidFor(color.catalogName)));
        addKey(ArchiveKey::colorName, m_plist.addUid(uidFor(color.colorName)));
        return;
    }
    const QString componentsKey = colorComponentsKey(color.colorSpace);
    if (!componentsKey.isEmpty())
        addKey(componentsKey, m_plist.addData(formatColorComponents(color.components)));
}

void KeyedArchiver::finishEncoding()
{
    checkOpen();
    // Only the bottom frame may be open; calling this inside an object raises.
    if (m_frames.size() != 1)
        raiseAssertion(QStringLiteral("finishEncoding called while an object is being encoded"));
    const Ref top = m_plist.addDictionary(m_keys, m_values);
    const Ref objects = m_plist.addArray(m_objects);
    const Ref keys[] = {m_plist.addString(ArchiveKey::archiver), m_plist.addString(ArchiveKey::objectsTable),
                        m_plist.addString(ArchiveKey::top), m_plist.addString(ArchiveKey::version)};
    const Ref values[] = {m_plist.addString(ArchiveKey::archiverName), objects, top,
                          m_plist.addInteger(kArchiveVersion)};
    const Ref root = m_plist.addDictionary(keys, values);
    m_data = m_plist.finish(root);
    // From here on, checkOpen rejects every further encode call.
    m_finished = true;
}

QByteArray KeyedArchiver::archivedData(const CodedValue& root, const QString& key, Error* error)
{
    // Any exception from encoding becomes an Error with the coder invalid-value code, and the
    // result is empty.
    try {
        KeyedArchiver archiver;
        archiver.encodeObject(root, key);
        archiver.finishEncoding();
        return archiver.encodedData();
    } catch (const Exception& exception) {
        if (error)
            *error = Error(CocoaErrorDomain, kCoderInvalidValueError, exception.reason());
    } catch (const std::exception& exception) {
        if (error)
            *error = Error(CocoaErrorDomain, kCoderInvalidValueError, QString::fromLocal8Bit(exception.what()));
    }
    // The failure path returns an empty QByteArray; with a null error pointer the failure is not
    // reported.
    return {};
}

} // namespace platform
