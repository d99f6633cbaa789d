// Keyed unarchiver: damaged or hostile archives must end in a decoding error
// (platform::Exception), never in a crash, a hang or another exception.
#include "platform/archive/Coding.h"
#include "platform/core/Exception.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/archive/PropertyList.h"

#include <cstdint>

namespace {

// Mirrors the class of the committed fixtures so custom objects get decoded.
struct FuzzPoint : platform::Coding {
    // The name returned here matches the one registered at 282, so an archived object naming
    // "FixturePoint" is built through that decoder; encodeWithCoder writes nothing because this
    // target only reads archives.
    QString codingClassName() const override { return QStringLiteral("FixturePoint"); }
    void encodeWithCoder(platform::KeyedArchiver&) const override {}
};

void registerClasses()
{
    // FixtureBase is registered before FixturePoint, whose registration names it at 282, and it is
    // also listed in kAllowed.
    platform::registerCodingClass(platform::CodingClass{QStringLiteral("FixtureBase"), platform::ArchiveClass::Object, {}, {}});
    platform::registerCodingClass<FuzzPoint>(
        QStringLiteral("FixturePoint"), QStringLiteral("FixtureBase"), [](platform::KeyedUnarchiver& coder) {
            // Every key is read and each result dropped: the only check is that a missing or
            // wrong-typed value either decodes or throws platform::Exception.
            coder.decodeDouble(QStringLiteral("lat"));
            coder.decodeInteger(QStringLiteral("index"));
            coder.decodeBool(QStringLiteral("flag"));
            coder.decodeObjectOfClass(platform::ArchiveClass::String, QStringLiteral("name"));
            coder.decodeObjectOfClass(platform::ArchiveClass::Date, QStringLiteral("when"));
            // A "child" holding another FixturePoint comes back through this same decoder, so
            // nesting goes as deep as the archive does.
            coder.decodeObjectOfClass(QStringLiteral("FixturePoint"), QStringLiteral("child"));
            return std::make_shared<FuzzPoint>();
        });
}

// The class list for secure decoding at 360 and for every in-place reader below.
const QStringList kAllowed{platform::ArchiveClass::Dictionary, platform::ArchiveClass::Array, platform::ArchiveClass::Set,
                           platform::ArchiveClass::OrderedSet, platform::ArchiveClass::String, platform::ArchiveClass::Number,
                           platform::ArchiveClass::Data, platform::ArchiveClass::Date, platform::ArchiveClass::Null,
                           platform::ArchiveClass::Uuid, platform::ArchiveClass::Url, platform::ArchiveClass::Color,
                           platform::ArchiveClass::AttributedString, QStringLiteral("FixtureBase")};

const QStringList kPointClasses{QStringLiteral("FixturePoint")};

// The fast paths that long tracks take, over the same keys.
void readPointInPlace(platform::KeyedUnarchiver& coder)
{
    coder.decodeDouble(QStringLiteral("lat"));
    coder.decodeNumberObject(QStringLiteral("index"));
    coder.decodeDateObject(QStringLiteral("when"));
    // Each nested "child" point recurses here, like the registered decoder, but without building
    // an object.
    coder.decodeValueOfClasses(kPointClasses, QStringLiteral("child"), readPointInPlace);
}

const QStringList kEntryClasses{platform::ArchiveClass::Dictionary, QStringLiteral("FixturePoint")};

// Dictionaries entry by entry, nested ones in turn, points in place.
void readEntry(const platform::CodedValue& key, platform::KeyedUnarchiver& coder)
{
    // The key is converted only to force its decoding; the value is then read as a point, and its
    // own "entries" dictionary recurses into readEntry.
    key.toVariant();
    readPointInPlace(coder);
    coder.decodeEntries(kAllowed, kEntryClasses, QStringLiteral("entries"), [](std::uint64_t) {}, readEntry,
                        [](const platform::CodedValue& other, const platform::CodedValue& value) {
                            other.toVariant();
                            value.toVariant();
                        });
}

void decodeInPlace(platform::KeyedUnarchiver& coder, const QString& key)
{
    try {
        // Each reader sits in its own try block, so one that throws does not keep the rest from
        // running over the same key, whatever that key holds.
        coder.decodeDictionaryOfValues(kAllowed, kEntryClasses, key, [](std::uint64_t) {}, readEntry,
                                       [](const platform::CodedValue& other, const platform::CodedValue& value) {
                                           other.toVariant();
                                           value.toVariant();
                                       });
    } catch (const platform::Exception&) {
    }
    try {
        coder.decodeNumberObject(key);
    } catch (const platform::Exception&) {
    }
    try {
        coder.decodeDateObject(key);
    } catch (const platform::Exception&) {
    }
    try {
        coder.decodeValueOfClasses(kPointClasses, key, readPointInPlace);
    } catch (const platform::Exception&) {
    }
    try {
        coder.decodeArrayOfValues(kAllowed, kPointClasses, key, readPointInPlace,
                                  [](const platform::CodedValue& other) { other.toVariant(); });
    } catch (const platform::Exception&) {
    }
}

void decodeEverything(const QByteArray& input, const QStringList& keys, bool secure)
{
    try {
        // Building the unarchiver over damaged bytes may itself throw; the outer catch takes that
        // case.
        platform::KeyedUnarchiver coder(input, secure);
        for (const QString& key : keys) {
            try {
                if (secure)
                    coder.decodeObjectOfClasses(kAllowed, key).toVariant();
                else
                    coder.decodeObject(key).toVariant();
            } catch (const platform::Exception&) {
            }
            // After the object read, the in-place and scalar readers meet the same key, so each
            // one is handed values of the wrong type.
            decodeInPlace(coder, key);
            try {
                coder.decodeInteger(key);
                coder.decodeDouble(key);
                coder.decodeBool(key);
                coder.containsValueForKey(key);
            } catch (const platform::Exception&) {
            }
        }
    } catch (const platform::Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // libFuzzer calls this function for every input; the static's initializer registers the
    // classes once per process.
    static const bool registered = (registerClasses(), true);
    (void)registered;
    // Over libFuzzer's own buffer, which ends exactly at the input: a copy would have
    // slack behind the last byte that hides reads past the end.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList keys{QStringLiteral("root")};
    // Extra keys come from the parsed "$top" dictionary; when the reading fails, toMap gives an
    // empty map and only "root" is tried.
    const QVariant plist = platform::PropertyList::read(input);
    keys += plist.toMap().value(QStringLiteral("$top")).toMap().keys();
    // At most 32 keys, because every key runs about a dozen decoders in both modes below.
    if (keys.size() > 32)
        keys.resize(32);
    decodeEverything(input, keys, true);
    decodeEverything(input, keys, false);
    return 0;
}
