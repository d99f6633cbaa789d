/*
 * Keeps the zone counters of one chart basis and chart type in a vector sorted by zone key, and
 * archives them as a dictionary from key to zone counter. Lookup, counting and merging all go
 * through the binary search in position and insert at the place it gives, so the vector stays
 * sorted with no repeated key. decode rebuilds that same order while reading. Pointers from
 * counterForZoneIndex point into the vector, so any later insertion can leave them dangling.
 * registerCoding has to run before an archive holding this class can be decoded.
 */
#include "src/core/calc/TarvikDocumentZonesCounter.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Archive keys; the zone counter class name is used both when writing members and in the classes
// allowed when reading.
const QString kChartBasisKey = QStringLiteral("chartBasis");
const QString kChartTypeKey = QStringLiteral("chartType");
const QString kCountersKey = QStringLiteral("counters");
const QString kZoneCounterClass = QStringLiteral("TarvikDocumentZoneCounter");

// The build fails if Entry changes size: an 8-byte key plus a 16-byte ZoneCount, which packs the
// index and side into one 64-bit word beside the units.
static_assert(sizeof(TarvikDocumentZonesCounter::Entry) == 24, "a zone's entry packs its index and side");

} // namespace

TarvikDocumentZonesCounter::TarvikDocumentZonesCounter(int chartBasis, int chartType)
    : m_chartBasis(chartBasis), m_chartType(chartType)
{
}

// Gives the first entry whose key is not below key: the entry itself when present, else the place
// where inserting keeps the order, or end when every key is smaller.
std::vector<TarvikDocumentZonesCounter::Entry>::iterator TarvikDocumentZonesCounter::position(qint64 key)
{
    return std::lower_bound(m_counters.begin(), m_counters.end(), key,
                            [](const Entry& entry, qint64 wanted) { return entry.key < wanted; });
}

std::vector<TarvikDocumentZonesCounter::Entry>::const_iterator TarvikDocumentZonesCounter::position(qint64 key) const
{
    return std::lower_bound(m_counters.cbegin(), m_counters.cend(), key,
                            [](const Entry& entry, qint64 wanted) { return entry.key < wanted; });
}

TarvikDocumentZonesCounter::ZoneCount* TarvikDocumentZonesCounter::counterForZoneIndex(qint64 zoneIndex, bool negative,
                                                                                       bool shouldCreate)
{
    // For example, zone 3 on the negative side lies under key 1003.
    const qint64 key = keyForZoneIndex(zoneIndex, negative);
    auto found = position(key);
    if (found != m_counters.end() && found->key == key)
        return &found->counter;
    if (!shouldCreate)
        return nullptr;
    // The new count starts at 0 units, not NaN, and inserting here keeps the vector sorted; the
    // insertion may reallocate and invalidate earlier pointers.
    return &m_counters.insert(found, Entry{key, ZoneCount(zoneIndex, negative)})->counter;
}

void TarvikDocumentZonesCounter::addUnits(double units, qint64 zoneIndex, bool negative)
{
    // The counter is made on demand, so counting into a new zone starts from 0.
    counterForZoneIndex(zoneIndex, negative, true)->addUnits(units);
}

double TarvikDocumentZonesCounter::unitsInZoneWithIndex(qint64 zoneIndex, bool negative) const
{
    const qint64 key = keyForZoneIndex(zoneIndex, negative);
    const auto found = position(key);
    // NaN, not 0, for a missing zone, so a zone counted at 0 stays distinct from one never
    // counted.
    return found == m_counters.cend() || found->key != key ? std::numeric_limits<double>::quiet_NaN()
                                                            : found->counter.units();
}

double TarvikDocumentZonesCounter::sumOfUnits() const
{
    double sum = 0.0;
    // Skipping NaN keeps one reset counter from turning the whole sum into NaN.
    for (const Entry& entry : m_counters)
        if (!std::isnan(entry.counter.units()))
            sum += entry.counter.units();
    return sum;
}

void TarvikDocumentZonesCounter::addCountersFrom(const TarvikDocumentZonesCounter& other)
{
    for (const Entry& entry : other.m_counters) {
        // The key is rebuilt from the counter itself, not taken from the other dictionary.
        const ZoneCount& counter = entry.counter;
        const qint64 key = keyForZoneIndex(counter.zoneIndex(), counter.negative());
        auto found = position(key);
        // An existing zone adds by the counter's rule, so a NaN count here takes the other's
        // amount.
        if (found != m_counters.end() && found->key == key)
            found->counter.addUnits(counter.units());
        else
            m_counters.insert(found, Entry{key, counter});
    }
}

TarvikDocumentZonesCounter::Ref TarvikDocumentZonesCounter::copy() const
{
    // The vector is copied with its entries as values, so the copy can be counted into without
    // changing this one.
    return std::make_shared<TarvikDocumentZonesCounter>(*this);
}

QString TarvikDocumentZonesCounter::description() const
{
    QStringList lines;
    // One line per entry, in ascending key order.
    for (const Entry& entry : m_counters)
        lines << platform::stringWithFormat(QStringLiteral("    %ld = %@;"), entry.key, entry.counter.description());
    return platform::stringWithFormat(QStringLiteral("<TarvikDocumentZonesCounter: basis %d, type %d> {\n%@\n}"),
                                      m_chartBasis, m_chartType, lines.join(QLatin1Char('\n')));
}

bool TarvikDocumentZonesCounter::operator==(const TarvikDocumentZonesCounter& other) const
{
    // Both vectors are sorted by key, so comparing entries in order compares the counters zone by
    // zone; a different number of entries compares unequal.
    return m_chartBasis == other.m_chartBasis && m_chartType == other.m_chartType
           && std::equal(m_counters.cbegin(), m_counters.cend(), other.m_counters.cbegin(), other.m_counters.cend(),
                         [](const Entry& a, const Entry& b) { return a.key == b.key && a.counter == b.counter; });
}

void TarvikDocumentZonesCounter::registerCoding()
{
    // call_once registers both classes once, even when several threads call this; the zone counter
    // class comes first so archives of this class can name it.
    static std::once_flag once;
    std::call_once(once, [] {
        TarvikDocumentZoneCounter::registerCoding();
        platform::registerCodingClass<TarvikDocumentZonesCounter>(QStringLiteral("TarvikDocumentZonesCounter"),
                                                                  platform::ArchiveClass::Object,
                                                                  &TarvikDocumentZonesCounter::decode);
    });
}

void TarvikDocumentZonesCounter::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInteger(m_chartBasis, kChartBasisKey);
    coder.encodeInteger(m_chartType, kChartTypeKey);
    // Each zone counter belongs to this counter alone: written in place, without identity.
    coder.encodeDictionary(
        kCountersKey, m_counters.size(), true,
        [this](std::size_t index, platform::KeyedArchiver::Members& members) {
            // The dictionary key is the zone key, written as an integer.
            members.integerMember(m_counters[index].key);
        },
        [this](std::size_t index, platform::KeyedArchiver::Members& members) {
            // The packed count is turned back into a full zone counter so it is written with that
            // class's own encoding.
            const TarvikDocumentZoneCounter counter = m_counters[index].counter;
            members.ownedObjectMember(kZoneCounterClass,
                                      [&counter](platform::KeyedArchiver& inner) { counter.encodeWithCoder(inner); });
        });
}

TarvikDocumentZonesCounter::Ref TarvikDocumentZonesCounter::decode(platform::KeyedUnarchiver& coder)
{
    // Basis and type are read as 32-bit integers, matching the int fields.
    auto counter = std::make_shared<TarvikDocumentZonesCounter>(coder.decodeInt32(kChartBasisKey),
                                                                coder.decodeInt32(kChartTypeKey));
    // Dictionaries, numbers and zone counters may appear in the archive, but only zone counters
    // are read as member values.
    static const QStringList allowed{platform::ArchiveClass::Dictionary, platform::ArchiveClass::MutableDictionary,
                                     platform::ArchiveClass::Number, kZoneCounterClass};
    static const QStringList zoneCounters{kZoneCounterClass};
    std::vector<Entry>& counters = counter->m_counters;
    // Raises the platform's assertion exception, so decoding stops at the first illegal item.
    const auto refuse = [](const platform::CodedValue& illegal) {
        platform::raiseAssertion(
            QStringLiteral("Failed to decode key %1 collection items, contains illegal objects of class %2")
                .arg(kCountersKey, illegal.className()));
    };
    const auto keyOf = [&refuse](const platform::CodedValue& key) {
        if (key.kind() != platform::CodedValue::Kind::Number)
            refuse(key);
        return key.toInteger();
    };
    // The allowed classes admit a number as a member or a counter as a key; neither is a counter.
    coder.decodeDictionaryOfValues(
        allowed, zoneCounters, kCountersKey, [&](std::uint64_t count) { counters.reserve(std::size_t(count)); },
        [&](const platform::CodedValue& key, platform::KeyedUnarchiver& inner) {
            // A key that is not a number is refused before its counter is used.
            const qint64 zoneKey = keyOf(key);
            const TarvikDocumentZoneCounter read = TarvikDocumentZoneCounter::decodeValue(inner);
            // An index outside the 63-bit field would not survive packing into ZoneCount, so it is
            // refused instead of stored truncated.
            if (!ZoneCount::holdsZoneIndex(read.zoneIndex()))
                platform::raiseAssertion(
                    QStringLiteral("Failed to decode key %1 collection items, zone index %2 out of range")
                        .arg(kCountersKey)
                        .arg(read.zoneIndex()));
            const ZoneCount zoneCounter(read.zoneIndex(), read.negative(), read.units());
            // Written by key, so nearly always at the end; a repeated key keeps the last counter.
            auto found = counters.empty() || counters.back().key < zoneKey ? counters.end() : counter->position(zoneKey);
            if (found != counters.end() && found->key == zoneKey)
                found->counter = zoneCounter;
            else
                counters.insert(found, Entry{zoneKey, zoneCounter});
        },
        [&](const platform::CodedValue& key, const platform::CodedValue& value) {
            // The key is checked first, so a bad key is reported ahead of the bad value.
            keyOf(key);
            refuse(value);
        });
    return counter;
}
