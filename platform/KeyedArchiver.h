#pragma once

#include "platform/BinaryPlistWriter.h"
#include "platform/Coder.h"
#include "platform/CodedValue.h"
#include "platform/Error.h"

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
    void encodeBool(bool value, const QString& key);
    void encodeInteger(qint64 value, const QString& key);
    void encodeInt32(qint32 value, const QString& key) { encodeInteger(value, key); }
    void encodeInt64(qint64 value, const QString& key) { encodeInteger(value, key); }
    void encodeDouble(double value, const QString& key);
    void encodeFloat(float value, const QString& key) { encodeDouble(value, key); }
    // Raw bytes stored inline in the object's keys, not as a data object.
    void encodeBytes(const QByteArray& bytes, const QString& key);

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

private:
    using Ref = BinaryPlistWriter::Ref;

    Ref keyRef(const QString& key);
    void addKey(const QString& key, Ref value);
    Ref lookUpClassUid(const QString& className);
    Ref encodeValue(const CodedValue& value);
    Ref uidFor(const CodedValue& value);
    Ref uniqueUid(Ref plistRef);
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
    std::vector<std::size_t> m_frames;   // where each open object's keys start
    std::vector<Ref> m_uidForPlistRef;   // uniquing of strings, numbers and data in $objects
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
    QString m_lastClassName;
    Ref m_lastClassUid = 0;
    Ref m_classKey = 0;
    Ref m_nullUid = 0;
    int m_depth = 0;
    bool m_finished = false;
    QByteArray m_data;
};

} // namespace platform
