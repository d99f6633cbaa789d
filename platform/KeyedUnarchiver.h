#pragma once

#include "platform/BinaryPlistReader.h"
#include "platform/Coder.h"
#include "platform/CodedValue.h"
#include "platform/Error.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <limits>
#include <memory>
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
    // Raises InvalidUnarchiveOperationException when `data` is no keyed archive.
    explicit KeyedUnarchiver(const QByteArray& data, bool requiresSecureCoding = true);
    ~KeyedUnarchiver() override;
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    // Null with `error` set when `data` is no keyed archive.
    static std::unique_ptr<KeyedUnarchiver> create(const QByteArray& data, Error* error = nullptr,
                                                   bool requiresSecureCoding = true);
    // The object under `key` of a whole archive, or nil with `error` when it is unreadable.
    static CodedValue unarchivedObjectOfClasses(const QStringList& classNames, const QByteArray& data,
                                                const QString& key = QStringLiteral("root"), Error* error = nullptr,
                                                bool requiresSecureCoding = true);

    CodedValue decodeObjectOfClass(const QString& className, const QString& key);
    CodedValue decodeObjectOfClasses(const QStringList& classNames, const QString& key);
    // Any class; refused when the unarchiver requires secure coding.
    CodedValue decodeObject(const QString& key);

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

    // Objects archived as `archivedClassName` are read as `className` from now on.
    void setClass(const QString& className, const QString& archivedClassName);
    QString classForClassName(const QString& archivedClassName) const;

private:
    using Object = BinaryPlistReader::Object;
    enum class Builtin : quint8;
    struct ClassInfo;
    struct Frame {
        Object dictionary;
        std::uint64_t cursor = 0;
    };

    [[noreturn]] void fail(const QString& reason) const;
    bool find(const Object& dictionary, const QString& key, Object& value, std::uint64_t* cursor = nullptr);
    bool findInFrame(const QString& key, Object& value);
    CodedValue decodeReference(const Object& reference, const QStringList* allowed, const QString& key);
    CodedValue decodeUid(std::uint64_t uid, const QStringList* allowed, const QString& key);
    CodedValue decodeDictionaryObject(std::uint64_t uid, const Object& dictionary, const QStringList* allowed,
                                      const QString& key);
    const ClassInfo& classInfo(const Object& classReference);
    void checkAllowed(const QStringList& chain, const QStringList* allowed, const QString& key) const;
    CodedValue decodeBuiltin(const ClassInfo& info, const QStringList* allowed, const QString& key);
    // Members are reported under the key of their collection.
    QList<CodedValue> decodeMembers(const QString& key, const QStringList* allowed, const QString& collectionKey);
    QString stringValue(const QString& key);
    QByteArray dataValue(const QString& key);
    CodedValue decodeColor();
    double number(const Object& value, const QString& key) const;

    BinaryPlistReader m_plist;
    Object m_objects;
    std::vector<Frame> m_frames;
    std::vector<CodedValue> m_decoded;
    std::vector<const QStringList*> m_decodedChain;
    std::vector<quint8> m_state; // 0 not read, 1 being read, 2 read
    std::unordered_map<std::uint64_t, std::unique_ptr<ClassInfo>> m_classes;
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
};

} // namespace platform
