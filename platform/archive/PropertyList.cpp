/*
 * Converts property lists between bytes and QVariant trees, in binary or XML form. Reading looks
 * for the binary header: binary data is opened with BinaryPlistReader and walked from its top
 * object by BinaryToVariant, while anything else goes to the XML reader under the same depth
 * limit. Writing binary walks the QVariant with VariantToBinary, which adds every child to a
 * BinaryPlistWriter before its parent so the parent can refer to it, then finishes the file with
 * the root's reference. Every failure is returned as an empty value, with an Error carrying the
 * reason when the caller passes one.
 */
#include "platform/archive/PropertyList.h"

#include "platform/archive/BinaryPlistReader.h"
#include "platform/archive/BinaryPlistWriter.h"
#include "platform/core/Date.h"
#include "platform/archive/PropertyListXml.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <vector>

namespace platform {

namespace {

// Nesting beyond this is refused: no document needs it and it protects the stack.
constexpr int kMaxPlistDepth = 512;

// Every read failure has the same domain and code; only the reason text differs.
Error readError(const QString& reason)
{
    return Error(CocoaErrorDomain, PropertyList::ReadCorruptError,
                 QStringLiteral("The property list could not be read: %1").arg(reason));
}

// Holds state for one whole walk: the visit budget is shared by all recursion, m_error keeps the
// reason for the first failure, and m_leaves caches converted text and data by object reference.
class BinaryToVariant {
public:
    explicit BinaryToVariant(const BinaryPlistReader& reader, std::uint64_t budget) : m_reader(reader), m_budget(budget) {}

    // On false, m_error holds the reason and the whole conversion is abandoned; callers just pass
    // the false upward.
    bool convert(std::uint64_t ref, int depth, QVariant& out)
    {
        if (depth > kMaxPlistDepth) {
            m_error = QStringLiteral("nesting too deep");
            return false;
        }
        // Each member reference is followed once in a sound file; a budget of the
        // file's size stops shared sub-trees from multiplying without end.
        if (m_budget == 0) {
            m_error = QStringLiteral("object graph too large");
            return false;
        }
        --m_budget;
        const BinaryPlistReader::Object object = m_reader.object(ref);
        using Type = BinaryPlistReader::Type;
        switch (object.type) {
        // Null objects are refused as damage as well as invalid ones, since QVariant has nothing
        // to return for them here.
        case Type::Invalid:
        case Type::Null:
            m_error = QStringLiteral("damaged object %1").arg(ref);
            return false;
        case Type::Bool: out = QVariant(object.boolean); return true;
        case Type::Integer: out = QVariant(object.integer); return true;
        case Type::Unsigned: out = QVariant(object.unsignedInteger); return true;
        case Type::Real: out = QVariant(object.real); return true;
        case Type::Date: out = QVariant::fromValue(Date(object.real)); return true;
        case Type::Data:
        case Type::AsciiString:
        case Type::Utf16String:
        case Type::Utf8String: {
            // Shared text and data stay shared, so repeated references cost no copies.
            QVariant& cached = m_leaves[ref];
            if (!cached.isValid())
                cached = object.type == Type::Data ? QVariant(m_reader.data(object)) : QVariant(m_reader.string(object));
            out = cached;
            return true;
        }
        case Type::Uid: out = QVariant::fromValue(PlistUID{object.unsignedInteger}); return true;
        case Type::Array:
        // Ordered sets and sets come back as plain lists, so writing them again produces arrays.
        case Type::OrderedSet:
        case Type::Set: {
            QVariantList list;
            list.reserve(qsizetype(object.count));
            for (std::uint64_t i = 0; i < object.count; ++i) {
                QVariant member;
                if (!convert(m_reader.memberRef(object, i), depth + 1, member))
                    return false;
                list.append(std::move(member));
            }
            out = QVariant(std::move(list));
            return true;
        }
        case Type::Dictionary: {
            QVariantMap map;
            for (std::uint64_t i = 0; i < object.count; ++i) {
                // A dictionary's refs are all keys first, then all values: with count 2, refs 0
                // and 1 are keys and refs 2 and 3 are their values, so key i pairs with value
                // count + i. Keys are read directly and do not use the budget or depth.
                const BinaryPlistReader::Object key = m_reader.object(m_reader.memberRef(object, i));
                if (!key.isString()) {
                    m_error = QStringLiteral("dictionary key of object %1 is not a string").arg(ref);
                    return false;
                }
                QVariant value;
                if (!convert(m_reader.memberRef(object, object.count + i), depth + 1, value))
                    return false;
                // With a repeated key, insert keeps the later value.
                map.insert(m_reader.string(key), std::move(value));
            }
            out = QVariant(std::move(map));
            return true;
        }
        }
        return false;
    }

    const QString& error() const { return m_error; }

private:
    const BinaryPlistReader& m_reader;
    std::uint64_t m_budget;
    QString m_error;
    QHash<std::uint64_t, QVariant> m_leaves;
};

// The caller reads m_writer and m_error directly once add returns.
class VariantToBinary {
public:
    bool add(const QVariant& value, int depth, BinaryPlistWriter::Ref& ref)
    {
        if (depth > kMaxPlistDepth) {
            m_error = QStringLiteral("nesting too deep");
            return false;
        }
        // userType() lets Date and PlistUID, which are not in the switch, reach the checks after
        // it.
        const int type = value.userType();
        switch (type) {
        case QMetaType::Bool: ref = m_writer.addBool(value.toBool()); return true;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::Long:
        case QMetaType::LongLong: ref = m_writer.addInteger(value.toLongLong()); return true;
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::ULong:
        case QMetaType::ULongLong: ref = m_writer.addUnsigned(value.toULongLong()); return true;
        case QMetaType::Double:
        case QMetaType::Float: ref = m_writer.addReal(value.toDouble()); return true;
        case QMetaType::QString: ref = m_writer.addString(value.toString()); return true;
        case QMetaType::QByteArray: ref = m_writer.addData(value.toByteArray()); return true;
        case QMetaType::QDateTime:
            ref = m_writer.addDate(Date::fromDateTime(value.toDateTime()).timeIntervalSinceReferenceDate());
            return true;
        case QMetaType::QStringList:
        // A QStringList is turned into a QVariantList by toList(), so string lists are written as
        // arrays.
        case QMetaType::QVariantList: {
            const QVariantList list = value.toList();
            std::vector<BinaryPlistWriter::Ref> members(list.size());
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (!add(list[i], depth + 1, members[i]))
                    return false;
            }
            ref = m_writer.addArray(members);
            return true;
        }
        case QMetaType::QVariantMap:
        // toMap() turns a hash into a QVariantMap, which iterates in key order, so dictionaries
        // are written with their keys sorted.
        case QMetaType::QVariantHash: {
            const QVariantMap map = value.toMap();
            std::vector<BinaryPlistWriter::Ref> keys, values(map.size());
            keys.reserve(map.size());
            qsizetype i = 0;
            for (auto it = map.cbegin(); it != map.cend(); ++it, ++i) {
                // keys and values stay parallel: key i is added just before value i is converted.
                keys.push_back(m_writer.addString(it.key()));
                if (!add(it.value(), depth + 1, values[i]))
                    return false;
            }
            ref = m_writer.addDictionary(keys, values);
            return true;
        }
        default:
            break;
        }
        if (type == qMetaTypeId<Date>()) {
            ref = m_writer.addDate(value.value<Date>().timeIntervalSinceReferenceDate());
            return true;
        }
        if (type == qMetaTypeId<PlistUID>()) {
            ref = m_writer.addUid(value.value<PlistUID>().value);
            return true;
        }
        m_error = QStringLiteral("values of type %1 cannot be stored in a property list")
                      .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "invalid"));
        return false;
    }

    BinaryPlistWriter m_writer;
    QString m_error;
};

} // namespace

namespace PropertyList {

QByteArray toBinary(const QVariant& root, Error* error)
{
    VariantToBinary converter;
    BinaryPlistWriter::Ref ref = 0;
    // Writing starts at depth 0, so a root may have 512 levels beneath it before it is refused.
    if (!converter.add(root, 0, ref)) {
        if (error)
            *error = Error(CocoaErrorDomain, WriteInvalidError, converter.m_error);
        return {};
    }
    return converter.m_writer.finish(ref);
}

QByteArray toXml(const QVariant& root, Error* error)
{
    QString why;
    QByteArray xml = writeXmlPropertyList(root, &why);
    // An empty result is taken as failure; the error is written only then.
    if (xml.isEmpty() && error)
        *error = Error(CocoaErrorDomain, WriteInvalidError, why);
    return xml;
}

QVariant read(const QByteArray& data, Error* error, Format* format)
{
    QString why;
    QVariant result;
    if (BinaryPlistReader::hasBinaryHeader(data)) {
        // The format is reported before parsing, so even on failure the caller learns which reader
        // was tried.
        if (format)
            *format = Format::Binary;
        BinaryPlistReader reader;
        if (reader.open(data, &why)) {
            // One visit per object reference; a 100-byte file allows 101 visits before it is
            // refused as too large.
            BinaryToVariant converter(reader, std::uint64_t(data.size()) + 1);
            if (converter.convert(reader.topObject(), 0, result))
                return result;
            why = converter.error();
        }
    } else {
        if (format)
            *format = Format::Xml;
        result = readXmlPropertyList(data, kMaxPlistDepth, &why);
        if (result.isValid())
            return result;
    }
    // Every failed path from either reader reaches here with its reason in why.
    if (error)
        *error = readError(why);
    return {};
}

} // namespace PropertyList
} // namespace platform
