#pragma once

#include "platform/archive/BinaryPlistWriter.h"
#include "platform/archive/Coder.h"
#include "platform/archive/CodedValue.h"
#include "platform/core/Error.h"

#include <QHash>
#include <unordered_map>
#include <vector>

namespace platform {

// Writes a keyed archive as a binary property list in the platform's layout:
// "$archiver", "$version" 100000, "$top" with the root keys and "$objects" with
// "$null" first; every object is a key dictionary whose "$class" names its class
// and superclasses.
class KeyedArchiver : public Coder {
public:
    explicit KeyedArchiver(bool requiresSecureCoding = true);
    ~KeyedArchiver() override;
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    void encodeObject(const CodedValue& value, const QString& key);
    // Unkeyed coding: an object written without a key goes under the next generated key
    // of the object being written ("$0", "$1", …); the unarchiver reads them in order.
    void encodeObject(const CodedValue& value);
    void encodeBool(bool value, const QString& key);
    void encodeInteger(qint64 value, const QString& key);
    void encodeInt32(qint32 value, const QString& key) { encodeInteger(value, key); }
    void encodeInt64(qint64 value, const QString& key) { encodeInteger(value, key); }
    void encodeDouble(double value, const QString& key);
    void encodeFloat(float value, const QString& key) { encodeDouble(value, key); }
    // Raw bytes stored inline in the object's keys, not as a data object.
    void encodeBytes(const QByteArray& bytes, const QString& key);

    // Fast paths for long archives (tracks): each writes what encodeObject writes
    // for the matching CodedValue, without building one.
    void encodeNumberObject(qint64 value, const QString& key);
    void encodeNumberObject(double value, const QString& key);
    void encodeDateObject(Date date, const QString& key);
    // An object of a value class whose keys `encodeKeys(coder)` writes, as the
    // class's encodeValue would.
    template <class EncodeKeys>
    void encodeValueObject(const QString& className, const QString& key, EncodeKeys&& encodeKeys)
    {
        // Through a lambda, so that plain functions work too.
        auto call = [&encodeKeys](KeyedArchiver& coder) { encodeKeys(coder); };
        encodeInPlace(className, key, &call, &invoke<decltype(call)>);
    }
    // An NSArray of `count` objects of a value class; `encodeMember(index, coder)`
    // writes the keys of each.
    template <class EncodeMember>
    void encodeArrayOfValues(const QString& memberClass, std::size_t count, const QString& key,
                             EncodeMember&& encodeMember)
    {
        auto call = [&encodeMember](std::size_t index, KeyedArchiver& coder) { encodeMember(index, coder); };
        encodeArrayInPlace(memberClass, count, key, &call, &invokeMember<decltype(call)>);
    }

    // Members of a collection written entry by entry; each call of a writer below adds
    // exactly one member.
    class Members {
    public:
        // What encodeObject writes for CodedValue(text), CodedValue(value) and `value`
        // (objects keep their identity: one written twice is one object).
        void stringMember(const QString& text);
        void integerMember(qint64 value);
        void valueMember(const CodedValue& value);
        // An object whose keys `encodeKeys(coder)` writes, as its class's encodeWithCoder
        // would; written in place, without identity, as the one owner's own.
        template <class EncodeKeys>
        void ownedObjectMember(const QString& className, EncodeKeys&& encodeKeys)
        {
            auto call = [&encodeKeys](KeyedArchiver& coder) { encodeKeys(coder); };
            m_coder.m_memberRefs.push_back(
                m_coder.m_plist.addUid(m_coder.valueObjectUid(className, &call, &invoke<decltype(call)>)));
        }
        // A dictionary in place, as encodeDictionary writes it.
        template <class Keys, class Values>
        void dictionaryMember(std::size_t count, bool isMutable, Keys&& writeKey, Values&& writeValue)
        {
            m_coder.m_memberRefs.push_back(m_coder.m_plist.addUid(m_coder.dictionaryUid(count, isMutable, writeKey, writeValue)));
        }

    private:
        friend class KeyedArchiver;
        explicit Members(KeyedArchiver& coder) : m_coder(coder) {}
        KeyedArchiver& m_coder;
    };
    // Writes under `key` the bytes encodeObject writes for CodedValue::dictionary of the
    // same keys and values, without building it: `writeKey(index, members)` adds the key
    // of each entry, then `writeValue(index, members)` its value. The dictionary has no
    // identity (it is written once).
    template <class Keys, class Values>
    void encodeDictionary(const QString& key, std::size_t count, bool isMutable, Keys&& writeKey, Values&& writeValue)
    {
        checkOpen();
        const Ref uid = m_plist.addUid(dictionaryUid(count, isMutable, writeKey, writeValue));
        addKey(key, uid);
    }

    // Closes the archive; later encoding raises an assertion.
    void finishEncoding();
    // The archive, empty until finishEncoding.
    const QByteArray& encodedData() const { return m_data; }

    // An archive with `root` under the one root key `key`. Encoding errors
    // (an object whose class cannot be written) give an empty array and `error`.
    static QByteArray archivedData(const CodedValue& root, const QString& key = QStringLiteral("root"),
                                   Error* error = nullptr);

    // A hint for large archives: the number of objects and keys about to be written.
    void reserve(std::size_t objects, std::size_t keys);
    // The same for objects written in place, which take no identity: the objects, the
    // property-list objects (theirs, their references and scalars that are not uniqued)
    // and the references (keys, values and collection members) about to be written.
    void reserveInPlace(std::size_t objects, std::size_t propertyListObjects, std::size_t references);

private:
    using Ref = BinaryPlistWriter::Ref;
    using KeyEncoder = void (*)(void* context, KeyedArchiver& coder);
    using MemberEncoder = void (*)(void* context, std::size_t index, KeyedArchiver& coder);
    template <class F>
    static void invoke(void* context, KeyedArchiver& coder) { (*static_cast<F*>(context))(coder); }
    template <class F>
    static void invokeMember(void* context, std::size_t index, KeyedArchiver& coder)
    {
        (*static_cast<F*>(context))(index, coder);
    }
    using MemberWriter = void (*)(void* context, std::size_t index, Members& members);
    template <class F>
    static void invokeWriter(void* context, std::size_t index, Members& members)
    {
        (*static_cast<F*>(context))(index, members);
    }
    template <class Keys, class Values>
    Ref dictionaryUid(std::size_t count, bool isMutable, Keys& writeKey, Values& writeValue)
    {
        auto keys = [&writeKey](std::size_t index, Members& members) { writeKey(index, members); };
        auto values = [&writeValue](std::size_t index, Members& members) { writeValue(index, members); };
        return dictionaryUid(count, isMutable, &keys, &invokeWriter<decltype(keys)>, &values,
                             &invokeWriter<decltype(values)>);
    }
    Ref dictionaryUid(std::size_t count, bool isMutable, void* keysContext, MemberWriter keys, void* valuesContext,
                      MemberWriter values);
    Ref membersArray(std::size_t count, void* context, MemberWriter write);
    void encodeInPlace(const QString& className, const QString& key, void* context, KeyEncoder encode);
    void encodeArrayInPlace(const QString& memberClass, std::size_t count, const QString& key, void* context,
                            MemberEncoder encode);
    Ref valueObjectUid(const QString& className, void* context, KeyEncoder encode);

    Ref keyRef(const QString& key);
    void addKey(const QString& key, Ref value);
    Ref lookUpClassUid(const QString& className);
    Ref encodeValue(const CodedValue& value);
    Ref uidFor(const CodedValue& value);
    Ref uniqueUid(Ref plistRef);
    // The uid of a number object; the same for equal small integers, as the plist uniques those.
    Ref integerUid(qint64 value);
    Ref realUid(double value);
    Ref objectUid(const CodedValue& value);
    Ref classUid(const QString& className);
    void encodeContent(const CodedValue& value);
    Ref newUid();
    void beginObject();
    void endObject(Ref uid, const QString& className);
    Ref encodeMembers(const QList<CodedValue>& members);
    void encodeColor(const ColorComponents& color);
    void checkOpen() const;

    BinaryPlistWriter m_plist;
    std::vector<Ref> m_objects;          // uid -> plist ref
    std::vector<Ref> m_keys;             // keys of the open objects, innermost last
    std::vector<Ref> m_values;
    std::vector<Ref> m_memberRefs;        // members of the collections written entry by entry, innermost last
    std::vector<std::size_t> m_frames;   // where each open object's keys start
    std::vector<quint32> m_unkeyedCounts; // objects written without a key, per open object
    std::vector<Ref> m_uidForPlistRef;   // uniquing of strings, booleans and data in $objects
    std::vector<Ref> m_smallIntegerUids; // by value from BinaryPlistWriter::kSmallIntMin; 0 = none yet
    QHash<QString, Ref> m_classUids;
    std::unordered_map<const void*, Ref> m_objectUids;
    std::vector<std::shared_ptr<Coding>> m_retained;
    struct KeyCacheEntry {
        QString key;
        Ref ref = 0;
    };
    static constexpr int kKeyCacheBits = 8;
    static constexpr std::size_t kKeyCacheSize = std::size_t(1) << kKeyCacheBits;
    KeyCacheEntry m_keyCache[kKeyCacheSize];
    // The classes written last: a track alternates between a few.
    struct RecentClass {
        QString name;
        Ref uid = 0;
    };
    RecentClass m_recentClasses[4];
    std::uint8_t m_recentClassNext = 0;
    Ref m_classKey = 0;
    Ref m_nullUid = 0;
    int m_depth = 0;
    bool m_finished = false;
    QByteArray m_data;
};

} // namespace platform
