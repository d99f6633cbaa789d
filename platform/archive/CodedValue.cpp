/*
 * Builds and inspects CodedValue, the tagged value that crosses a keyed archive. Each value
 * carries a Kind, an archive class name, and one of three payloads: a scalar QVariant, a shared
 * immutable Collection of items and values, or a Coding object. Public constructors and static
 * factories all funnel into the private (kind, className, scalar) constructor or into
 * collection(), which pairs the kind with its plain or mutable class name. Copies share the
 * Collection pointer, while mutableCopy, immutableCopy and withItems each make a fresh one.
 * toVariant and fromVariant convert to and from plain Qt variant trees, and isKindOfClass defers
 * to the class registry.
 */
#include "platform/archive/CodedValue.h"

#include "platform/archive/Coding.h"

#include <QDateTime>
#include <QVariantMap>

namespace platform {

// Arrays and sets use only items. Dictionaries keep their keys in items and each matching value at
// the same index in values.
struct CodedValue::Collection {
    QList<CodedValue> items;
    QList<CodedValue> values;
};

namespace {
// One shared empty list, so items() and values() can return a reference even for values that have
// no collection.
const QList<CodedValue>& emptyList()
{
    static const QList<CodedValue> empty;
    return empty;
}
} // namespace

CodedValue::CodedValue(Kind kind, const QString& className, QVariant scalar)
    : m_kind(kind), m_className(className), m_scalar(std::move(scalar))
{
}

// A bool stays a QVariant bool. uidFor writes it as a plist boolean rather than an integer, and
// operator== keeps it unequal to CodedValue(1) because it compares variant types.
CodedValue::CodedValue(bool value) : CodedValue(Kind::Number, ArchiveClass::Number, QVariant(value)) {}
// An int is widened to qint64, so CodedValue(5) and CodedValue(qint64(5)) hold the same variant
// type and compare equal.
CodedValue::CodedValue(int value) : CodedValue(Kind::Number, ArchiveClass::Number, QVariant(qint64(value))) {}
CodedValue::CodedValue(qint64 value) : CodedValue(Kind::Number, ArchiveClass::Number, QVariant(value)) {}
CodedValue::CodedValue(quint64 value) : CodedValue(Kind::Number, ArchiveClass::Number, QVariant(value)) {}
CodedValue::CodedValue(double value) : CodedValue(Kind::Number, ArchiveClass::Number, QVariant(value)) {}
CodedValue::CodedValue(const QString& text) : CodedValue(Kind::String, ArchiveClass::String, QVariant(text)) {}
CodedValue::CodedValue(const QByteArray& bytes) : CodedValue(Kind::Data, ArchiveClass::Data, QVariant(bytes)) {}
CodedValue::CodedValue(platform::Date date) : CodedValue(Kind::Date, ArchiveClass::Date, QVariant::fromValue(date)) {}
CodedValue::CodedValue(const QUuid& uuid) : CodedValue(Kind::Uuid, ArchiveClass::Uuid, QVariant(uuid)) {}
CodedValue::CodedValue(const QUrl& url) : CodedValue(Kind::Url, ArchiveClass::Url, QVariant(url)) {}
CodedValue::CodedValue(const ColorComponents& color)
    : CodedValue(Kind::Color, ArchiveClass::Color, QVariant::fromValue(color))
{
}

// A null pointer leaves the value nil (Kind::Nil, no class name) rather than an Object with
// nothing behind it. The class name is read from codingClassName only here, at construction.
CodedValue::CodedValue(std::shared_ptr<Coding> object)
{
    if (!object)
        return;
    m_kind = Kind::Object;
    m_className = object->codingClassName();
    m_object = std::move(object);
}

CodedValue CodedValue::null()
{
    return CodedValue(Kind::Null, ArchiveClass::Null);
}

// Wraps both lists in a new const Collection that is never changed afterwards, which is what lets
// copies share it.
CodedValue CodedValue::collection(Kind kind, const QString& className, QList<CodedValue> items, QList<CodedValue> values)
{
    CodedValue result(kind, className);
    result.m_collection = std::make_shared<const Collection>(Collection{std::move(items), std::move(values)});
    return result;
}

CodedValue CodedValue::array(QList<CodedValue> items, bool isMutable)
{
    return collection(Kind::Array, isMutable ? ArchiveClass::MutableArray : ArchiveClass::Array, std::move(items), {});
}

CodedValue CodedValue::set(QList<CodedValue> items, bool isMutable)
{
    return collection(Kind::Set, isMutable ? ArchiveClass::MutableSet : ArchiveClass::Set, std::move(items), {});
}

CodedValue CodedValue::orderedSet(QList<CodedValue> items, bool isMutable)
{
    return collection(Kind::OrderedSet, isMutable ? ArchiveClass::MutableOrderedSet : ArchiveClass::OrderedSet,
                      std::move(items), {});
}

CodedValue CodedValue::dictionary(QList<CodedValue> keys, QList<CodedValue> values, bool isMutable)
{
    // Pads or truncates values to the key count, so values()[i] exists for every key index i. For
    // example, 3 keys and 2 values give a third value that is nil.
    values.resize(keys.size());
    return collection(Kind::Dictionary, isMutable ? ArchiveClass::MutableDictionary : ArchiveClass::Dictionary,
                      std::move(keys), std::move(values));
}

// Kind String but class NSMutableString, so uidFor does not write it as a bare plist string; it
// goes through objectUid as its own object.
CodedValue CodedValue::mutableString(const QString& text)
{
    return CodedValue(Kind::String, ArchiveClass::MutableString, QVariant(text));
}

CodedValue CodedValue::mutableData(const QByteArray& bytes)
{
    return CodedValue(Kind::Data, ArchiveClass::MutableData, QVariant(bytes));
}

// Kind Number but class NSDecimalNumber, so uidFor sends it to objectUid, where encodeContent
// writes it as decimal parts.
CodedValue CodedValue::decimalNumber(double value)
{
    return CodedValue(Kind::Number, ArchiveClass::DecimalNumber, QVariant(value));
}

CodedValue CodedValue::attributedString(const QString& text, bool isMutable)
{
    return CodedValue(Kind::AttributedString,
                      isMutable ? ArchiveClass::MutableAttributedString : ArchiveClass::AttributedString, QVariant(text));
}

// Kind::Value content is written only through the encodeValue of the class registered under
// className.
CodedValue CodedValue::value(const QString& className, QVariant value)
{
    return CodedValue(Kind::Value, className, std::move(value));
}

bool CodedValue::isKindOfClass(const QString& className) const
{
    // Nil has no class name and is of no class. Otherwise the registry chain decides, so an
    // NSMutableArray value is kind of NSArray and of NSObject.
    return !isNil() && platform::isKindOfClass(m_className, className);
}

const QList<CodedValue>& CodedValue::items() const
{
    return m_collection ? m_collection->items : emptyList();
}

const QList<CodedValue>& CodedValue::values() const
{
    return m_collection ? m_collection->values : emptyList();
}

CodedValue CodedValue::valueForKey(const QString& key) const
{
    // Only dictionaries answer; every other kind yields nil.
    if (m_kind != Kind::Dictionary)
        return {};
    const QList<CodedValue>& keys = items();
    // A linear scan that returns the value for the first matching key. Keys whose kind is not
    // String are skipped, and a duplicate key after the first is never reached.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].m_kind == Kind::String && keys[i].m_scalar.toString() == key)
            return values().value(i);
    }
    return {};
}

namespace {

// Maps a kind to its plain or mutable archive class. Kinds without a mutable class (numbers,
// dates, objects, value classes and the rest) keep the class they had, so a decimal number stays a
// decimal number.
QString classWithMutability(CodedValue::Kind kind, bool isMutable, const QString& current)
{
    using K = CodedValue::Kind;
    switch (kind) {
    case K::Array: return isMutable ? ArchiveClass::MutableArray : ArchiveClass::Array;
    case K::Set: return isMutable ? ArchiveClass::MutableSet : ArchiveClass::Set;
    case K::OrderedSet: return isMutable ? ArchiveClass::MutableOrderedSet : ArchiveClass::OrderedSet;
    case K::Dictionary: return isMutable ? ArchiveClass::MutableDictionary : ArchiveClass::Dictionary;
    case K::String: return isMutable ? ArchiveClass::MutableString : ArchiveClass::String;
    case K::Data: return isMutable ? ArchiveClass::MutableData : ArchiveClass::Data;
    case K::AttributedString: return isMutable ? ArchiveClass::MutableAttributedString : ArchiveClass::AttributedString;
    default: return current;
    }
}

} // namespace

CodedValue CodedValue::mutableCopy() const
{
    CodedValue copy = *this;
    copy.m_className = classWithMutability(m_kind, true, m_className);
    if (m_collection)
        copy.m_collection = std::make_shared<const Collection>(*m_collection);
    return copy;
}

CodedValue CodedValue::immutableCopy() const
{
    CodedValue copy = *this;
    copy.m_className = classWithMutability(m_kind, false, m_className);
    if (m_collection)
        copy.m_collection = std::make_shared<const Collection>(*m_collection);
    return copy;
}

CodedValue CodedValue::withItems(QList<CodedValue> items) const
{
    // Keeps the kind, the class name and the current values, and puts the new items into a fresh
    // collection, leaving this value untouched.
    return collection(m_kind, m_className, std::move(items), values());
}

bool CodedValue::sharesStorageWith(const CodedValue& other) const
{
    // Two values without a collection never share storage, even when both are empty.
    return m_collection && m_collection == other.m_collection;
}

QVariant CodedValue::toVariant() const
{
    switch (m_kind) {
    case Kind::Nil:
    case Kind::Null:
        return {};
    case Kind::Array:
    case Kind::Set:
    case Kind::OrderedSet: {
        QVariantList list;
        list.reserve(items().size());
        for (const CodedValue& item : items())
            list.append(item.toVariant());
        return list;
    }
    case Kind::Dictionary: {
        QVariantMap map;
        // Keys become map keys through toString, so equal strings overwrite earlier entries.
        // QVariantMap orders entries by key, not by archive order.
        for (qsizetype i = 0; i < items().size(); ++i)
            map.insert(items()[i].toString(), values()[i].toVariant());
        return map;
    }
    // Archivable objects have no plain form and come out as an invalid variant, just like nil.
    case Kind::Object:
        return {};
    default:
        return m_scalar;
    }
}

CodedValue CodedValue::fromVariant(const QVariant& value)
{
    // Dispatches on the metatype id. Built-in types go to the matching constructor; anything else
    // falls through to the checks after the switch.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return null();
    case QMetaType::QVariantMap: {
        QList<CodedValue> keys, values;
        const QVariantMap map = value.toMap();
        // Map iteration runs in key order, so the dictionary's keys come out sorted.
        for (auto it = map.begin(); it != map.end(); ++it) {
            keys << CodedValue(it.key());
            values << fromVariant(it.value());
        }
        return dictionary(keys, values);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QList<CodedValue> items;
        for (const QVariant& item : value.toList())
            items << fromVariant(item);
        return array(items);
    }
    case QMetaType::QString:
        return CodedValue(value.toString());
    case QMetaType::Bool:
        return CodedValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // Signed integers of every width become qint64, so they stay integers rather than doubles.
        return CodedValue(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned integers become quint64. uidFor later writes those up to the qint64 maximum on
        // the ordinary integer path.
        return CodedValue(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return CodedValue(value.toDouble());
    case QMetaType::QByteArray:
        return CodedValue(value.toByteArray());
    case QMetaType::QDateTime:
        return CodedValue(platform::Date::fromDateTime(value.toDateTime()));
    case QMetaType::QUuid:
        return CodedValue(value.toUuid());
    case QMetaType::QUrl:
        return CodedValue(value.toUrl());
    default:
        break;
    }
    // Types without a fixed metatype id are matched by QMetaType here, after the switch.
    if (value.metaType() == QMetaType::fromType<platform::Date>())
        return CodedValue(value.value<platform::Date>());
    if (value.metaType() == QMetaType::fromType<CodedValue>())
        return value.value<CodedValue>();
    if (value.metaType() == QMetaType::fromType<ColorComponents>())
        return CodedValue(value.value<ColorComponents>());
    // Anything else that converts to double becomes a double number; otherwise the result is null.
    return value.canConvert<double>() ? CodedValue(value.toDouble()) : null();
}

bool CodedValue::operator==(const CodedValue& other) const
{
    // Kind and class name must both match, so an NSArray and an NSMutableArray with the same items
    // are unequal.
    if (m_kind != other.m_kind || m_className != other.m_className)
        return false;
    if (m_kind == Kind::Object)
        return m_object == other.m_object;
    if (isCollection())
        return items() == other.items() && values() == other.values();
    if (m_kind == Kind::Color)
        return toColor() == other.toColor();
    // The variant types must match as well, so CodedValue(1.0) and CodedValue(1) never compare
    // equal.
    return m_scalar == other.m_scalar && m_scalar.userType() == other.m_scalar.userType();
}

} // namespace platform
