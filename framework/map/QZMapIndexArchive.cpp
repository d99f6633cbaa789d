// Keyed-archive files of the place index: the world index, border files and the city index.
#include "framework/map/GeoCoderAdditions.h"
#include "framework/map/QZMapCity.h"
#include "framework/map/QZMapCityIndex.h"
#include "framework/map/QZMapCountryIndex.h"

#include "framework/common/CoderAdditions.h"

#include "platform/core/Exception.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <QFile>
#include <QSaveFile>

#include <mutex>

using platform::CodedValue;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
namespace ArchiveClass = platform::ArchiveClass;

namespace {

// Class names written into the archives; each is registered with its decoder below, and
// readArchive expects the root under one of them.
const QString kCity = QStringLiteral("QZMapCity");
const QString kDivision = QStringLiteral("QZMapCountryDivision");
const QString kCountry = QStringLiteral("QZMapCountry");
const QString kDivisionEntry = QStringLiteral("QZMapCountryIndexDivisionEntry");
const QString kCountryInfo = QStringLiteral("QZMapCountryIndexCountryInfo");
const QString kCountryIndex = QStringLiteral("QZMapCountryIndex");
const QString kCityIndex = QStringLiteral("QZMapCityIndex");

// The index classes stay free of archiving; these carry them through the coder.
template <class T>
struct Archived : platform::Coding {
    explicit Archived(T content) : value(std::move(content)) {}
    T value;
};

// Items that do not decode as Archived<T> are skipped rather than failing the read; the rest keep
// their order.
template <class T>
std::vector<T> decodedItems(const CodedValue& array)
{
    std::vector<T> result;
    for (const CodedValue& item : array.items())
        if (auto archived = item.objectAs<Archived<T>>())
            result.push_back(archived->value);
    return result;
}

struct ArchivedCity : Archived<Ref<QZMapCity>> {
    using Archived::Archived;
    QString codingClassName() const override { return kCity; }
    // Country row and GeoNames id are not stored.
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeObject(value->name(), QStringLiteral("name"));
        coder.encodeDouble(value->coordinate()->latitude(), QStringLiteral("latitude"));
        coder.encodeDouble(value->coordinate()->longitude(), QStringLiteral("longitude"));
        coder.encodeInt64(value->timezoneIndex(), QStringLiteral("timezoneIndex"));
    }
    static std::shared_ptr<ArchivedCity> decode(KeyedUnarchiver& coder)
    {
        // The country slot is passed as null and the id as 0, since neither is stored.
        const QString name = decodeStringForKey(coder, QStringLiteral("name")).toString();
        auto coordinate = QZMapCoordinate::mapCoordinateWithLatitude(coder.decodeDouble(QStringLiteral("latitude")),
                                                                     coder.decodeDouble(QStringLiteral("longitude")));
        return std::make_shared<ArchivedCity>(
            QZMapCity::cityWithName(name, nullptr, coordinate, 0, coder.decodeInt64(QStringLiteral("timezoneIndex"))));
    }
};

// Wraps each city in order; an empty list gives an empty array.
CodedValue cityArray(const std::vector<Ref<QZMapCity>>& cities)
{
    QList<CodedValue> items;
    items.reserve(qsizetype(cities.size()));
    for (const auto& city : cities)
        items.append(CodedValue(std::make_shared<ArchivedCity>(city)));
    return CodedValue::array(std::move(items));
}

struct ArchivedDivision : Archived<Ref<QZMapCountryDivision>> {
    using Archived::Archived;
    QString codingClassName() const override { return kDivision; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeObject(value->name(), QStringLiteral("name"));
        QList<CodedValue> rings;
        // Each ring is stored as one data object in order.
        for (const QByteArray& ring : value->polygonsData())
            rings.append(ring);
        coder.encodeObject(CodedValue::array(std::move(rings)), QStringLiteral("polygons"));
        coder.encodeObject(cityArray(value->cities()), QStringLiteral("cities"));
    }
    static std::shared_ptr<ArchivedDivision> decode(KeyedUnarchiver& coder)
    {
        const QString name = decodeStringForKey(coder, QStringLiteral("name")).toString();
        std::vector<QByteArray> rings;
        for (const CodedValue& ring : decodeArrayOfDataObjectsForKey(coder, QStringLiteral("polygons")).items())
            rings.push_back(ring.toData()); // a null member stays an empty ring, keeping ring positions
        const auto cities = decodedItems<Ref<QZMapCity>>(decodeArrayOfObjectsOfClass(coder, kCity, QStringLiteral("cities")));
        return std::make_shared<ArchivedDivision>(
            std::make_shared<QZMapCountryDivision>(name, std::move(rings), cities));
    }
};

struct ArchivedCountry : Archived<Ref<QZMapCountry>> {
    using Archived::Archived;
    QString codingClassName() const override { return kCountry; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeObject(value->countryCode(), QStringLiteral("countryCode"));
        QList<CodedValue> divisions;
        for (const auto& division : value->divisions())
            divisions.append(CodedValue(std::make_shared<ArchivedDivision>(division)));
        coder.encodeObject(CodedValue::array(std::move(divisions)), QStringLiteral("divisions"));
    }
    static std::shared_ptr<ArchivedCountry> decode(KeyedUnarchiver& coder)
    {
        const QString code = decodeStringForKey(coder, QStringLiteral("countryCode")).toString();
        auto divisions = decodedItems<Ref<QZMapCountryDivision>>(
            decodeArrayOfObjectsOfClass(coder, kDivision, QStringLiteral("divisions")));
        auto country = QZMapCountry::countryWithCountryCode(code, std::move(divisions));
        // Only the division list is stored, so the name lookup is rebuilt after decoding.
        country->indexDivisionsByName();
        return std::make_shared<ArchivedCountry>(country);
    }
};

CodedValue extentsValue(const Ref<QZMapExtents>& extents)
{
    // Missing extents become an empty value, not a boxed null object.
    return extents ? CodedValue(extents) : CodedValue();
}

struct ArchivedDivisionEntry : Archived<QZMapCountryIndexDivisionEntry> {
    using Archived::Archived;
    QString codingClassName() const override { return kDivisionEntry; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeObject(value.name, QStringLiteral("name"));
        coder.encodeObject(extentsValue(value.extents), QStringLiteral("extents"));
        QList<CodedValue> boxes;
        for (const auto& box : value.polygonExtents)
            boxes.append(box ? CodedValue(box) : CodedValue::null());
        coder.encodeObject(CodedValue::array(std::move(boxes)), QStringLiteral("polygonExtents"));
    }
    static std::shared_ptr<ArchivedDivisionEntry> decode(KeyedUnarchiver& coder)
    {
        QZMapCountryIndexDivisionEntry entry;
        entry.name = decodeStringForKey(coder, QStringLiteral("name")).toString();
        entry.extents = decodeMapExtentsForKey(coder, QStringLiteral("extents"));
        entry.polygonExtents = decodeArrayOfMapExtentsForKey(coder, QStringLiteral("polygonExtents"));
        return std::make_shared<ArchivedDivisionEntry>(std::move(entry));
    }
};

struct ArchivedCountryInfo : Archived<QZMapCountryIndexCountryInfo> {
    using Archived::Archived;
    QString codingClassName() const override { return kCountryInfo; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeObject(value.countryCode, QStringLiteral("countryCode"));
        coder.encodeObject(extentsValue(value.extents), QStringLiteral("extents"));
        QList<CodedValue> entries;
        for (const auto& entry : value.divisionEntries)
            entries.append(CodedValue(std::make_shared<ArchivedDivisionEntry>(entry)));
        coder.encodeObject(CodedValue::array(std::move(entries)), QStringLiteral("divisionEntries"));
    }
    static std::shared_ptr<ArchivedCountryInfo> decode(KeyedUnarchiver& coder)
    {
        QZMapCountryIndexCountryInfo info;
        info.countryCode = decodeStringForKey(coder, QStringLiteral("countryCode")).toString();
        info.extents = decodeMapExtentsForKey(coder, QStringLiteral("extents"));
        info.divisionEntries = decodedItems<QZMapCountryIndexDivisionEntry>(
            decodeArrayOfObjectsOfClass(coder, kDivisionEntry, QStringLiteral("divisionEntries")));
        return std::make_shared<ArchivedCountryInfo>(std::move(info));
    }
};

struct IndexContent {
    std::vector<QZMapCountryIndexCountryInfo> entries;
    QStringList timezones;
};

struct ArchivedCountryIndex : Archived<IndexContent> {
    using Archived::Archived;
    QString codingClassName() const override { return kCountryIndex; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        QList<CodedValue> entries;
        for (const auto& entry : value.entries)
            entries.append(CodedValue(std::make_shared<ArchivedCountryInfo>(entry)));
        coder.encodeObject(CodedValue::array(std::move(entries)), QStringLiteral("entries"));
        // Timezones are stored as an ordered set of strings, so their order survives a round trip.
        QList<CodedValue> zones(value.timezones.begin(), value.timezones.end());
        coder.encodeObject(CodedValue::orderedSet(std::move(zones)), QStringLiteral("timezones"));
    }
    static std::shared_ptr<ArchivedCountryIndex> decode(KeyedUnarchiver& coder)
    {
        IndexContent content;
        content.entries = decodedItems<QZMapCountryIndexCountryInfo>(
            decodeArrayOfObjectsOfClass(coder, kCountryInfo, QStringLiteral("entries")));
        const QString zonesKey = QStringLiteral("timezones");
        const CodedValue zones = coder.decodeObjectOfClasses({ArchiveClass::OrderedSet, ArchiveClass::String}, zonesKey);
        // Rejects a value that is not an ordered set or that holds anything but strings.
        QZAssertDecodedCollection(zones, ArchiveClass::OrderedSet, {ArchiveClass::String}, zonesKey);
        for (const CodedValue& zone : zones.items())
            content.timezones.append(zone.toString());
        return std::make_shared<ArchivedCountryIndex>(std::move(content));
    }
};

using CityLists = QHash<QString, std::vector<Ref<QZMapCity>>>;

struct ArchivedCityIndex : Archived<CityLists> {
    using Archived::Archived;
    QString codingClassName() const override { return kCityIndex; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        QStringList codes = value.keys();
        codes.sort(); // files that repeat exactly from build to build
        QList<CodedValue> keys, lists;
        for (const QString& code : codes) {
            keys.append(code);
            lists.append(cityArray(value.value(code)));
        }
        // Keys and city lists are parallel lists in sorted key order.
        coder.encodeObject(CodedValue::dictionary(std::move(keys), std::move(lists)), QStringLiteral("index"));
    }
    static std::shared_ptr<ArchivedCityIndex> decode(KeyedUnarchiver& coder)
    {
        const QString key = QStringLiteral("index");
        const CodedValue index = coder.decodeObjectOfClasses(
            {ArchiveClass::Dictionary, ArchiveClass::Array, ArchiveClass::String, kCity}, key);
        QZAssertDecodedCollection(index, ArchiveClass::Dictionary, {ArchiveClass::String}, key);
        CityLists lists;
        // items() holds the keys and values() the lists, read in parallel by position.
        for (qsizetype i = 0; i < index.items().size(); ++i) {
            const CodedValue& cities = index.values().at(i);
            QZAssertDecodedCollection(cities, ArchiveClass::Array, {kCity}, key);
            lists.insert(index.items().at(i).toString(), decodedItems<Ref<QZMapCity>>(cities));
        }
        return std::make_shared<ArchivedCityIndex>(std::move(lists));
    }
};

void registerIndexClasses()
{
    static std::once_flag once;
    // call_once registers the decoders once per process, even when reads and writes begin on
    // several threads. Geo coding classes go first because division entries and country infos
    // encode extents.
    std::call_once(once, [] {
        registerGeoCodingClasses();
        platform::registerCodingClass<ArchivedCity>(kCity, ArchiveClass::Object, &ArchivedCity::decode);
        platform::registerCodingClass<ArchivedDivision>(kDivision, ArchiveClass::Object, &ArchivedDivision::decode);
        platform::registerCodingClass<ArchivedCountry>(kCountry, ArchiveClass::Object, &ArchivedCountry::decode);
        platform::registerCodingClass<ArchivedDivisionEntry>(kDivisionEntry, ArchiveClass::Object,
                                                             &ArchivedDivisionEntry::decode);
        platform::registerCodingClass<ArchivedCountryInfo>(kCountryInfo, ArchiveClass::Object,
                                                           &ArchivedCountryInfo::decode);
        platform::registerCodingClass<ArchivedCountryIndex>(kCountryIndex, ArchiveClass::Object,
                                                            &ArchivedCountryIndex::decode);
        platform::registerCodingClass<ArchivedCityIndex>(kCityIndex, ArchiveClass::Object, &ArchivedCityIndex::decode);
    });
}

// The root object stored under its class name; an unreadable file or archive gives null.
template <class T>
std::shared_ptr<T> readArchive(const QString& path, const QString& className)
{
    registerIndexClasses();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // The root must be of className; objectAs gives null when the decoded object is of another
    // type.
    const CodedValue root = KeyedUnarchiver::unarchivedObjectOfClasses({className}, file.readAll(), className);
    return root.objectAs<T>();
}

// Archived into memory, then written atomically.
bool writeArchive(const std::shared_ptr<platform::Coding>& root, const QString& path)
{
    registerIndexClasses();
    platform::Error error;
    const QByteArray data = KeyedArchiver::archivedData(CodedValue(root), root->codingClassName(), &error);
    // Empty data counts as failure and nothing is written.
    if (data.isEmpty())
        return false;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
    // write or a failed commit leaves any earlier file as it was.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

} // namespace

Ref<QZMapCountry> QZMapCountry::countryWithContentsOfURL(const QString& path)
{
    auto archived = readArchive<ArchivedCountry>(path, kCountry);
    return archived ? archived->value : nullptr;
}

bool QZMapCountry::writeToURL(const QString& path) const
{
    // Archives a fresh country built from the code and the divisions.
    auto self = QZMapCountry::countryWithCountryCode(m_countryCode, m_divisions);
    return writeArchive(std::make_shared<ArchivedCountry>(self), path);
}

std::unique_ptr<QZMapCountryIndex> QZMapCountryIndex::indexWithContentsOfURL(const QString& path)
{
    auto archived = readArchive<ArchivedCountryIndex>(path, kCountryIndex);
    if (!archived)
        return nullptr;
    auto index = std::make_unique<QZMapCountryIndex>();
    index->setIndexEntries(std::move(archived->value.entries), archived->value.timezones);
    return index;
}

bool QZMapCountryIndex::writeToURL(const QString& path) const
{
    IndexContent content;
    QStringList codes = m_index.keys();
    codes.sort(); // files that repeat exactly from build to build
    // Entries are gathered in sorted code order.
    for (const QString& code : codes)
        content.entries.push_back(m_index.value(code));
    content.timezones = m_timezones;
    return writeArchive(std::make_shared<ArchivedCountryIndex>(std::move(content)), path);
}

std::unique_ptr<QZMapCityIndex> QZMapCityIndex::indexWithContentsOfURL(const QString& path)
{
    auto archived = readArchive<ArchivedCityIndex>(path, kCityIndex);
    if (!archived)
        return nullptr;
    auto index = std::make_unique<QZMapCityIndex>();
    index->setCountryIndex(std::move(archived->value));
    // Runs only after the lists are in place.
    index->setCityCountryCodes();
    return index;
}

bool QZMapCityIndex::writeToURL(const QString& path) const
{
    // The city lists are copied into the archived wrapper and encoded in sorted key order.
    return writeArchive(std::make_shared<ArchivedCityIndex>(m_countryIndex), path);
}
