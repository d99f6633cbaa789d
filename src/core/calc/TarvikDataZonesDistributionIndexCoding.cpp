#include "src/core/calc/TarvikDataZonesDistributionIndex.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <mutex>

using platform::CodedValue;

namespace {

const QString kIndexKey = QStringLiteral("index");
const QString kZonesCounterClass = QStringLiteral("TarvikDocumentZonesCounter");
const QString kIndexClass = QStringLiteral("TarvikDataZonesDistributionIndex");

[[noreturn]] void refuse(const CodedValue& value)
{
    platform::raiseAssertion(
        QStringLiteral("Failed to decode key %1 collection items, contains illegal objects of class %2")
            .arg(kIndexKey, value.className()));
}

// The entries by key: the same index always writes the same bytes.
template <class Value>
std::vector<std::pair<const QString*, const Value*>> sortedEntries(const QHash<QString, Value>& entries)
{
    std::vector<std::pair<const QString*, const Value*>> sorted;
    sorted.reserve(std::size_t(entries.size()));
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
        sorted.emplace_back(&entry.key(), &entry.value());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    return sorted;
}

} // namespace

void TarvikDataZonesDistributionIndex::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TarvikDocumentZonesCounter::registerCoding();
        platform::registerCodingClass<TarvikDataZonesDistributionIndex>(kIndexClass, platform::ArchiveClass::Object,
                                                                        &TarvikDataZonesDistributionIndex::decode);
    });
}

void TarvikDataZonesDistributionIndex::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    using Members = platform::KeyedArchiver::Members;
    // Entry by entry: a document's index holds tens of thousands of counters.
    const auto sortedIndexes = sortedEntries(m_index);
    // What the archive will hold, so that its tables are made once at their size.
    std::size_t counters = 0;
    std::size_t zones = 0;
    for (const ActivityIndex& activityIndex : m_index) {
        counters += std::size_t(activityIndex.size());
        for (const CounterRef& counter : activityIndex)
            zones += counter->counters().size();
    }
    // A zones counter: itself and its dictionary (each with a reference), the two arrays of
    // that, its activity id and that id's reference at most; a zone: itself, its reference
    // and its real. References: 14 keys and values, 2 as an entry, and 10 per zone with its
    // two members. Short by one entry, a table would double and be copied whole.
    const std::size_t activityIndexes = std::size_t(m_index.size()) + 1;
    coder.reserveInPlace(3 * counters + zones + 2 * activityIndexes, 8 * counters + 3 * zones + 8 * activityIndexes,
                         16 * counters + 10 * zones + 16 * activityIndexes);
    coder.encodeDictionary(
        kIndexKey, sortedIndexes.size(), true,
        [&](std::size_t index, Members& members) { members.stringMember(*sortedIndexes[index].first); },
        [&](std::size_t index, Members& members) {
            const auto counters = sortedEntries(*sortedIndexes[index].second);
            members.dictionaryMember(
                counters.size(), true,
                [&](std::size_t entry, Members& keys) { keys.stringMember(*counters[entry].first); },
                [&](std::size_t entry, Members& values) {
                    const TarvikDocumentZonesCounter& counter = **counters[entry].second;
                    values.ownedObjectMember(kZonesCounterClass, [&counter](platform::KeyedArchiver& inner) {
                        counter.encodeWithCoder(inner);
                    });
                });
        });
}

TarvikDataZonesDistributionIndex::Ref TarvikDataZonesDistributionIndex::decode(platform::KeyedUnarchiver& coder)
{
    static const QStringList allowed{platform::ArchiveClass::Dictionary, platform::ArchiveClass::MutableDictionary,
                                     platform::ArchiveClass::String, kZonesCounterClass};
    static const QStringList dictionaries{platform::ArchiveClass::Dictionary};
    static const QStringList zonesCounters{kZonesCounterClass};
    auto result = std::make_shared<TarvikDataZonesDistributionIndex>();
    const auto stringKey = [](const CodedValue& key) {
        if (key.kind() != CodedValue::Kind::String)
            refuse(key);
        return key.toString();
    };
    // Entry by entry, the counters read in place: no dictionary of tens of thousands of values is built.
    coder.decodeDictionaryOfValues(
        allowed, dictionaries, kIndexKey, [&](std::uint64_t count) { result->m_index.reserve(qsizetype(count)); },
        [&](const CodedValue& key, platform::KeyedUnarchiver& inner) {
            ActivityIndex& activityIndex = result->m_index[stringKey(key)];
            inner.decodeEntries(
                allowed, zonesCounters, kIndexKey,
                [&](std::uint64_t count) { activityIndex.reserve(activityIndex.size() + qsizetype(count)); },
                [&](const CodedValue& activityId, platform::KeyedUnarchiver& counter) {
                    activityIndex.insert(stringKey(activityId), TarvikDocumentZonesCounter::decode(counter));
                },
                [&](const CodedValue& activityId, const CodedValue& value) {
                    stringKey(activityId);
                    refuse(value);
                });
        },
        [&](const CodedValue& key, const CodedValue& value) {
            stringKey(key);
            refuse(value);
        });
    return result;
}

TarvikDataZonesDistributionIndex::Ref TarvikDataZonesDistributionIndex::readFromArchive(const QByteArray& data,
                                                                                      const QString& key)
{
    registerCoding();
    platform::Error error;
    const CodedValue root = platform::KeyedUnarchiver::unarchivedObjectOfClasses({kIndexClass}, data, key, &error);
    if (const Ref index = root.objectAs<TarvikDataZonesDistributionIndex>())
        return index;
    platform::logLine(QStringLiteral("ZonesDistributionIndex: Damaged index read as empty: %1")
                          .arg(root.isNil() ? error.localizedDescription() : root.className()));
    return std::make_shared<TarvikDataZonesDistributionIndex>();
}
