#pragma once

#include "platform/archive/BinaryPlistReader.h"
#include "platform/archive/Coder.h"
#include "platform/archive/CodedValue.h"
#include "platform/core/Error.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {

struct CodingClass;

// Raised for damaged archives and for classes a reader did not allow.
inline const QString InvalidUnarchiveOperationException = QStringLiteral("InvalidUnarchiveOperationException");

// Reads keyed archives in the platform's layout. Object decoding names the classes
// it accepts for the key; a class outside that set (or not a subclass of one of
// them) raises InvalidUnarchiveOperationException, as does damaged input, so a
// caller catches one exception and treats the archive as unreadable. With secure
// coding, collection members are checked against the same set.
class KeyedUnarchiver : public Coder {
public:
    // Raises InvalidUnarchiveOperationException when `data` is no keyed archive of the
    // platform's archiver ("$archiver" and "$version" checked). Its top level reads
    // like an object's keys: a missing key gives nil.
    explicit KeyedUnarchiver(const QByteArray& data, bool requiresSecureCoding = true);
    ~KeyedUnarchiver() override;
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    // Null with `error` set (4864) when `data` is no keyed archive. For reading a stored
    // archive: decoding an object under a top-level key that is missing raises
    // InvalidUnarchiveOperationException instead of giving nil.
    static std::unique_ptr<KeyedUnarchiver> create(const QByteArray& data, Error* error = nullptr,
                                                   bool requiresSecureCoding = true);
    // The object under `key` of a whole archive, or nil with `error` when it is unreadable
    // or has no such key; an archived nil under the key gives nil without error.
    static CodedValue unarchivedObjectOfClasses(const QStringList& classNames, const QByteArray& data,
                                                const QString& key = QStringLiteral("root"), Error* error = nullptr,
                                                bool requiresSecureCoding = true);

    // A missing key gives nil, except at the top level of an unarchiver from create
    // (see there); likewise for all decoders of objects below.
    CodedValue decodeObjectOfClass(const QString& className, const QString& key);
    CodedValue decodeObjectOfClasses(const QStringList& classNames, const QString& key);
    // Any class; refused when the unarchiver requires secure coding.
    CodedValue decodeObject(const QString& key);
    // The next object written without a key (KeyedArchiver::encodeObject(value)) into the
    // object being read; any class, refused under secure coding.
    CodedValue decodeObject();

    // 0 / false when the key is absent.
    bool decodeBool(const QString& key);
    qint64 decodeInteger(const QString& key);
    qint32 decodeInt32(const QString& key);
    qint64 decodeInt64(const QString& key) { return decodeInteger(key); }
    double decodeDouble(const QString& key);
    float decodeFloat(const QString& key) { return static_cast<float>(decodeDouble(key)); }
    // Bytes stored inline under the key (KeyedArchiver::encodeBytes); empty for anything else.
    QByteArray decodeBytes(const QString& key);

    // True also for a key that holds a nil reference.
    bool containsValueForKey(const QString& key);

    // Fast paths for long archives (tracks): they read what decodeObjectOfClass
    // reads, raise alike, and build no CodedValue.

    // A number object (NSNumber) as stored.
    struct Number {
        enum class Type : quint8 { Absent, Bool, Integer, Unsigned, Real };
        Type type = Type::Absent;
        union {
            bool boolean;
            qint64 integer;
            quint64 unsignedInteger;
            double real;
        };
        Number() : unsignedInteger(0) {}
        bool isPresent() const { return type != Type::Absent; }
    };
    // Absent for a missing key, nil, and an object of a number subclass that is no plain number.
    Number decodeNumberObject(const QString& key);
    // Nothing for a missing key or nil.
    std::optional<Date> decodeDateObject(const QString& key);

    // Reads the object under `key`, of a registered class in `classNames`, by
    // calling `decode(coder)` positioned on its keys, instead of the class's
    // decoder. For value classes: nothing is kept, so an object referred to twice
    // is read twice (an archive that does so too often is refused). False when
    // the key is absent or nil.
    template <class Decode>
    bool decodeValueOfClasses(const QStringList& classNames, const QString& key, Decode&& decode)
    {
        // Through a lambda, so that plain functions work too.
        auto call = [&decode](KeyedUnarchiver& coder) { decode(coder); };
        return decodeInPlace(classNames, key, &call, &invoke<decltype(call)>);
    }
    // The array under `key` (its class checked against `allowed`, as with
    // decodeObjectOfClasses): members of a registered class in `memberClasses` are
    // read in place by `decodeMember(coder)`; any other member is decoded as usual
    // and handed to `otherMember(const CodedValue&)`. False when absent or nil.
    template <class Member, class Other>
    bool decodeArrayOfValues(const QStringList& allowed, const QStringList& memberClasses, const QString& key,
                             Member&& decodeMember, Other&& otherMember)
    {
        return decodeArrayOfValues(allowed, memberClasses, key, [](std::uint64_t) {}, decodeMember, otherMember);
    }
    // The same, telling `begin(count)` the number of members before the first, so that
    // the caller can make room for them.
    template <class Begin, class Member, class Other>
    bool decodeArrayOfValues(const QStringList& allowed, const QStringList& memberClasses, const QString& key,
                             Begin&& begin, Member&& decodeMember, Other&& otherMember)
    {
        auto count = [&begin](std::uint64_t members) { begin(members); };
        auto member = [&decodeMember](KeyedUnarchiver& coder) { decodeMember(coder); };
        auto other = [&otherMember](const CodedValue& value) { otherMember(value); };
        return decodeArrayInPlace(allowed, memberClasses, key, ArrayReaders{&count, &invokeCount<decltype(count)>, &member,
                                                                            &invoke<decltype(member)>, &other,
                                                                            &invokeOther<decltype(other)>});
    }

    // The dictionary under `key` (its class checked against `allowed`, as with
    // decodeObjectOfClasses), entry by entry: `begin(count)` first, then for each entry
    // its key decoded (members face `allowed` under secure coding, as in any collection)
    // and its value: of a registered class in `memberClasses`, or a dictionary when they
    // name a dictionary class, read in place by `decodeEntry(key, coder)` (a dictionary's
    // entries then with decodeEntries); anything else decoded as usual and handed to
    // `otherEntry(key, value)`. Nothing read in place is kept, as with decodeValueOfClasses.
    // False when absent or nil.
    template <class Begin, class Entry, class Other>
    bool decodeDictionaryOfValues(const QStringList& allowed, const QStringList& memberClasses, const QString& key,
                                  Begin&& begin, Entry&& decodeEntry, Other&& otherEntry)
    {
        return decodeDictionaryInPlace(allowed, memberClasses, key,
                                       entryReaders(begin, decodeEntry, otherEntry).readers);
    }
    // Inside decodeEntry for a dictionary: its own entries, read as decodeDictionaryOfValues
    // reads them; `key` names the collection in errors.
    template <class Begin, class Entry, class Other>
    void decodeEntries(const QStringList& allowed, const QStringList& memberClasses, const QString& key, Begin&& begin,
                       Entry&& decodeEntry, Other&& otherEntry)
    {
        decodeEntriesInPlace(allowed, memberClasses, key, entryReaders(begin, decodeEntry, otherEntry).readers);
    }

    // The bytes of the data object under `key` (checked as decodeObjectOfClass with the
    // data class would); nothing for a missing key or nil. Plain data is not copied: the
    // result refers to the archive's buffer and must not outlive this unarchiver.
    std::optional<QByteArray> decodeDataWithoutCopy(const QString& key);

    // Objects archived as `archivedClassName` are read as `className` from now on.
    void setClass(const QString& className, const QString& archivedClassName);
    QString classForClassName(const QString& archivedClassName) const;

private:
    using Object = BinaryPlistReader::Object;
    using InPlaceDecoder = void (*)(void* context, KeyedUnarchiver& coder);
    using OtherMember = void (*)(void* context, const CodedValue& value);
    template <class F>
    static void invoke(void* context, KeyedUnarchiver& coder) { (*static_cast<F*>(context))(coder); }
    template <class F>
    static void invokeOther(void* context, const CodedValue& value) { (*static_cast<F*>(context))(value); }
    template <class F>
    static void invokeCount(void* context, std::uint64_t count) { (*static_cast<F*>(context))(count); }
    struct ArrayReaders {
        void* countContext;
        void (*count)(void* context, std::uint64_t members);
        void* memberContext;
        InPlaceDecoder decodeMember;
        void* otherContext;
        OtherMember other;
    };
    struct EntryReaders {
        void* countContext;
        void (*count)(void* context, std::uint64_t entries);
        void* entryContext;
        void (*decodeEntry)(void* context, const CodedValue& key, KeyedUnarchiver& coder);
        void* otherContext;
        void (*other)(void* context, const CodedValue& key, const CodedValue& value);
    };
    // The callers' functions behind one EntryReaders, alive as long as this holder.
    template <class Begin, class Entry, class Other>
    struct EntryFunctions {
        Begin& begin;
        Entry& entry;
        Other& other;
        EntryReaders readers{this,
                             [](void* c, std::uint64_t n) { static_cast<EntryFunctions*>(c)->begin(n); },
                             this,
                             [](void* c, const CodedValue& k, KeyedUnarchiver& coder) {
                                 static_cast<EntryFunctions*>(c)->entry(k, coder);
                             },
                             this,
                             [](void* c, const CodedValue& k, const CodedValue& v) {
                                 static_cast<EntryFunctions*>(c)->other(k, v);
                             }};
        EntryFunctions(Begin& b, Entry& e, Other& o) : begin(b), entry(e), other(o) {}
        EntryFunctions(const EntryFunctions&) = delete;
    };
    template <class Begin, class Entry, class Other>
    static EntryFunctions<Begin, Entry, Other> entryReaders(Begin& begin, Entry& entry, Other& other)
    {
        return EntryFunctions<Begin, Entry, Other>(begin, entry, other);
    }
    bool decodeDictionaryInPlace(const QStringList& allowed, const QStringList& memberClasses, const QString& key,
                                 const EntryReaders& readers);
    void decodeEntriesInPlace(const QStringList& allowed, const QStringList& memberClasses, const QString& key,
                              const EntryReaders& readers);
    enum class Builtin : quint8;
    struct ClassInfo;
    struct Frame {
        Object dictionary;
        std::uint64_t cursor = 0;
        int shape = -1; // index into m_shapes, or none
        std::uint32_t generation = 0; // of that shape: a shape given to other keys no longer serves
        std::uint32_t unkeyed = 0; // objects read without a key
        std::uint8_t step = 0; // keys asked so far along the shape's plan, or kOffPlan
    };
    struct KeyCacheEntry;
    struct Shape;

    [[noreturn]] void fail(const QString& reason) const;
    bool find(const Object& dictionary, const QString& key, Object& value, std::uint64_t* cursor = nullptr);
    // Inline: readers of long tracks ask for millions of keys, nearly all along a plan.
    bool findInFrame(const QString& key, Object& value)
    {
        Frame& frame = m_frames.back();
        if (frame.shape >= 0) {
            const Shape& shape = m_shapes[std::size_t(frame.shape)];
            if (frame.step < shape.planLength && shape.generation == frame.generation) {
                const Shape::PlanStep& step = shape.plan[frame.step];
                if (step.key == key.constData() && step.size == key.size()) {
                    ++frame.step;
                    if (step.index < 0)
                        return false;
                    valueAt(frame.dictionary, std::uint64_t(step.index), key, value);
                    frame.cursor = std::uint64_t(step.index) + 1;
                    return true;
                }
            }
        }
        return findInFrameOffPlan(key, value);
    }
    bool findInFrameOffPlan(const QString& key, Object& value);
    // find through the remembered places of a shape's keys; `slot` tells where the key
    // is remembered, -1 when it is not.
    bool findInShape(int shape, const Object& dictionary, const QString& key, Object& value, std::uint64_t& cursor,
                     int* slot = nullptr);
    void valueAt(const Object& dictionary, std::uint64_t index, const QString& key, Object& value) const
    {
        m_plist.read(m_plist.memberRef(dictionary, dictionary.count + index), value);
        if (value.type == BinaryPlistReader::Type::Invalid) [[unlikely]]
            failDamagedValue(key);
    }
    [[noreturn, gnu::cold, gnu::noinline]] void failDamagedValue(const QString& key) const;
    // findInFrame for an object reference; raises for a missing top-level key when
    // top-level objects are required.
    bool findObjectReference(const QString& key, Object& reference)
    {
        return findInFrame(key, reference) || missingObjectReference(key);
    }
    bool missingObjectReference(const QString& key) const;
    KeyCacheEntry& keyCacheEntry(const QString& key);
    void pushFrame(const Object& dictionary, int shape);
    int shapeOf(const Object& dictionary);
    CodedValue decodeReference(const Object& reference, const QStringList* allowed, const QString& key);
    CodedValue decodeUid(std::uint64_t uid, const QStringList* allowed, const QString& key);
    CodedValue decodeDictionaryObject(std::uint64_t uid, const Object& dictionary, const QStringList* allowed,
                                      const QString& key);
    const ClassInfo& classInfo(const Object& classReference);
    void checkAllowed(const QStringList& chain, const QStringList* allowed, const QString& key) const;
    CodedValue decodeBuiltin(const ClassInfo& info, const QStringList* allowed, const QString& key);
    // Members are reported under the key of their collection.
    QList<CodedValue> decodeMembers(const QString& key, const QStringList* allowed, const QString& collectionKey);
    bool decodeInPlace(const QStringList& classNames, const QString& key, void* context, InPlaceDecoder decode);
    // Opens the built-in collection under `key` of that kind (array or dictionary) for
    // reading in place, its class checked against `allowed`, and gives its uid; 0 when
    // absent or nil. Raises for anything else.
    std::uint64_t collectionInPlace(const QStringList& allowed, const QString& key, CodedValue::Kind kind,
                                    Object& dictionary, int& shape);
    bool decodeArrayInPlace(const QStringList& allowed, const QStringList& memberClasses, const QString& key,
                            const ArrayReaders& readers);
    // The uid of an object reference; 0 for nil. Raises for anything else.
    std::uint64_t referencedUid(const Object& reference, const QString& key) const
    {
        if (reference.type != BinaryPlistReader::Type::Uid || reference.unsignedInteger >= m_objects.count) [[unlikely]]
            failReference(reference, key);
        return reference.unsignedInteger;
    }
    [[noreturn, gnu::cold, gnu::noinline]] void failReference(const Object& reference, const QString& key) const;
    // The uid under `key`; 0 when absent (and allowed to be) or nil.
    std::uint64_t uidForKey(const QString& key)
    {
        Object reference;
        return findObjectReference(key, reference) ? referencedUid(reference, key) : 0;
    }
    void objectAt(std::uint64_t uid, Object& object) const { m_plist.read(m_plist.memberRef(m_objects, uid), object); }
    // The class of a keyed object; null when `dictionary` is none or has no class.
    // `shape` is shapeOf(dictionary).
    const ClassInfo* classOf(const Object& dictionary, int shape);
    // Whether the object `uid` is a dictionary of a registered class that `classNames`
    // allow; `dictionary` and its `shape` are set in any case.
    const ClassInfo* inPlaceClass(std::uint64_t uid, const QStringList& classNames, Object& dictionary, int& shape);
    void readInPlace(std::uint64_t uid, const Object& dictionary, int shape, void* context, InPlaceDecoder decode);
    const CodedValue* cachedValue(std::uint64_t uid, const QStringList* allowed, const QString& key) const;
    void remember(std::uint64_t uid, CodedValue value, const QStringList* chain);
    QString stringValue(const QString& key);
    QByteArray dataValue(const QString& key);
    CodedValue decodeColor();
    double number(const Object& value, const QString& key) const;

    BinaryPlistReader m_plist;
    bool m_requiresTopLevelObjects = false;
    Object m_objects;
    std::vector<Frame> m_frames;
    // Per object: kUnread, kReading, kReadInPlace, or kCached + its index in m_decoded.
    // Only objects that were decoded into a CodedValue take room in m_decoded.
    std::vector<std::uint32_t> m_slots;
    struct Decoded {
        CodedValue value;
        const QStringList* chain = nullptr;
    };
    std::vector<Decoded> m_decoded;
    std::uint64_t m_repeatedReads = 0;
    std::unordered_map<std::uint64_t, std::unique_ptr<ClassInfo>> m_classes;
    // The class descriptions used last: a track alternates between a few.
    struct RecentClass {
        std::uint64_t uid = 0;
        const ClassInfo* info = nullptr;
    };
    std::array<RecentClass, 4> m_recentClasses{};
    std::uint8_t m_recentClassNext = 0;
    std::vector<std::unique_ptr<ClassInfo>> m_retiredClasses;
    QHash<QString, QString> m_substitutions;
    struct KeyCacheEntry {
        QString key;
        std::uint64_t ref = std::numeric_limits<std::uint64_t>::max(); // the key string's reference, once seen
        // References of other key strings, known not to spell this key, so that a
        // key absent from many objects (an optional value) costs no text compares.
        std::array<std::uint32_t, 12> others{};
        std::uint8_t otherCount = 0;
    };
    static constexpr int kKeyCacheBits = 10;
    // On the heap: unarchivers live on the stacks of worker threads too.
    std::vector<KeyCacheEntry> m_keyCache = std::vector<KeyCacheEntry>(std::size_t(1) << kKeyCacheBits);
    std::vector<quint8> m_keyCacheRecent = std::vector<quint8>(std::size_t(1) << (kKeyCacheBits - 1)); // per set: the second way was used last
    // Dictionaries with the same key references (every point of a track) share a
    // shape, which remembers where each key was found or that it is absent, the order
    // in which their reader asks for keys, and their last class.
    static constexpr std::size_t kPlanSteps = 48;
    static constexpr std::uint8_t kOffPlan = 0xFF;
    static constexpr std::int32_t kClassUnknown = -2;
    struct Shape {
        const unsigned char* keys = nullptr; // the key references of one such dictionary
        std::uint64_t count = 0;
        std::uint32_t generation = 0;
        // By the key's character data: the slot keeps the text alive, so its
        // address cannot come back as another key.
        struct Slot {
            QString key;
            std::int32_t index = -1; // -1: absent
        };
        std::array<Slot, 64> slots{};
        // The keys in the order the first reader of such a dictionary asked for them:
        // the next reader that asks alike finds each with one comparison. The texts are
        // kept alive by the slots.
        struct PlanStep {
            const QChar* key = nullptr;
            qsizetype size = 0;
            std::int32_t index = -1;
        };
        std::array<PlanStep, kPlanSteps> plan{};
        std::uint8_t planLength = 0;
        std::int32_t classIndex = kClassUnknown; // where "$class" lies; -1: nowhere
        std::uint64_t classRef = std::numeric_limits<std::uint64_t>::max(); // its value last time
        const ClassInfo* classInfo = nullptr; // read from that value
    };
    static constexpr std::uint64_t kMaxShapeKeys = 64;
    std::vector<Shape> m_shapes;
    std::uint8_t m_nextShape = 0;
    std::uint32_t m_shapeGenerations = 0;
    std::array<std::int8_t, kMaxShapeKeys + 1> m_shapeHints = [] {
        std::array<std::int8_t, kMaxShapeKeys + 1> hints{};
        hints.fill(-1);
        return hints;
    }();
};

} // namespace platform
