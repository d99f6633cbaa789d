#include "src/core/calc/TarvikDocumentZonesCounter.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

const QString kChartBasisKey = QStringLiteral("chartBasis");
const QString kChartTypeKey = QStringLiteral("chartType");
const QString kCountersKey = QStringLiteral("counters");
const QString kZoneCounterClass = QStringLiteral("TarvikDocumentZoneCounter");

} // namespace

TarvikDocumentZonesCounter::TarvikDocumentZonesCounter(int chartBasis, int chartType)
    : m_chartBasis(chartBasis), m_chartType(chartType)
{
}

TarvikDocumentZonesCounter::CounterRef TarvikDocumentZonesCounter::counterForZoneIndex(qint64 zoneIndex, bool negative,
                                                                                       bool shouldCreate)
{
    const qint64 key = keyForZoneIndex(zoneIndex, negative);
    if (const auto found = m_counters.constFind(key); found != m_counters.cend())
        return *found;
    if (!shouldCreate)
        return nullptr;
    auto counter = std::make_shared<TarvikDocumentZoneCounter>(zoneIndex, negative);
    m_counters.insert(key, counter);
    return counter;
}

void TarvikDocumentZonesCounter::addUnits(double units, qint64 zoneIndex, bool negative)
{
    // Once per counted track point: no reference is taken on the counter.
    const qint64 key = keyForZoneIndex(zoneIndex, negative);
    auto found = m_counters.find(key);
    if (found == m_counters.end())
        found = m_counters.insert(key, std::make_shared<TarvikDocumentZoneCounter>(zoneIndex, negative));
    (*found)->addUnits(units);
}

double TarvikDocumentZonesCounter::unitsInZoneWithIndex(qint64 zoneIndex, bool negative) const
{
    const auto found = m_counters.constFind(keyForZoneIndex(zoneIndex, negative));
    return found == m_counters.cend() ? std::numeric_limits<double>::quiet_NaN() : (*found)->units();
}

double TarvikDocumentZonesCounter::sumOfUnits() const
{
    double sum = 0.0;
    for (const CounterRef& counter : m_counters)
        if (!std::isnan(counter->units()))
            sum += counter->units();
    return sum;
}

void TarvikDocumentZonesCounter::addCountersFrom(const TarvikDocumentZonesCounter& other)
{
    for (const CounterRef& counter : other.m_counters) {
        // The key is rebuilt from the counter itself, not taken from the other dictionary.
        const qint64 key = keyForZoneIndex(counter->zoneIndex(), counter->negative());
        if (const auto found = m_counters.constFind(key); found != m_counters.cend())
            (*found)->addUnits(counter->units());
        else
            m_counters.insert(key, counter->copy());
    }
}

TarvikDocumentZonesCounter::Ref TarvikDocumentZonesCounter::copy() const
{
    auto made = std::make_shared<TarvikDocumentZonesCounter>(m_chartBasis, m_chartType);
    for (auto it = m_counters.cbegin(); it != m_counters.cend(); ++it)
        made->m_counters.insert(it.key(), it.value()->copy());
    return made;
}

QString TarvikDocumentZonesCounter::description() const
{
    QList<qint64> keys = m_counters.keys();
    std::sort(keys.begin(), keys.end());
    QStringList lines;
    for (const qint64 key : keys)
        lines << platform::stringWithFormat(QStringLiteral("    %ld = %@;"), key, m_counters.value(key)->description());
    return platform::stringWithFormat(QStringLiteral("<TarvikDocumentZonesCounter: basis %d, type %d> {\n%@\n}"),
                                      m_chartBasis, m_chartType, lines.join(QLatin1Char('\n')));
}

bool TarvikDocumentZonesCounter::operator==(const TarvikDocumentZonesCounter& other) const
{
    if (m_chartBasis != other.m_chartBasis || m_chartType != other.m_chartType
        || m_counters.size() != other.m_counters.size())
        return false;
    for (auto it = m_counters.cbegin(); it != m_counters.cend(); ++it) {
        const auto found = other.m_counters.constFind(it.key());
        if (found == other.m_counters.cend() || !(**found == *it.value()))
            return false;
    }
    return true;
}

void TarvikDocumentZonesCounter::registerCoding()
{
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
    QList<qint64> keys = m_counters.keys();
    std::sort(keys.begin(), keys.end());
    QList<platform::CodedValue> codedKeys;
    QList<platform::CodedValue> codedCounters;
    for (const qint64 key : keys) {
        codedKeys << platform::CodedValue(key);
        codedCounters << platform::CodedValue(m_counters.value(key));
    }
    coder.encodeObject(platform::CodedValue::dictionary(codedKeys, codedCounters, true), kCountersKey);
}

TarvikDocumentZonesCounter::Ref TarvikDocumentZonesCounter::decode(platform::KeyedUnarchiver& coder)
{
    auto counter = std::make_shared<TarvikDocumentZonesCounter>(coder.decodeInt32(kChartBasisKey),
                                                                coder.decodeInt32(kChartTypeKey));
    static const QStringList allowed{platform::ArchiveClass::Dictionary, platform::ArchiveClass::MutableDictionary,
                                     platform::ArchiveClass::Number, kZoneCounterClass};
    const platform::CodedValue counters = coder.decodeObjectOfClasses(allowed, kCountersKey);
    if (counters.isNil())
        return counter;
    // The allowed classes admit a number as a member or a counter as a key; neither is a counter.
    if (counters.kind() != platform::CodedValue::Kind::Dictionary)
        platform::raiseAssertion(QStringLiteral("Failed to decode key %1 collection, supposed to be %2 but is %3")
                                     .arg(kCountersKey, platform::ArchiveClass::Dictionary, counters.className()));
    const QList<platform::CodedValue>& keys = counters.items();
    const QList<platform::CodedValue>& values = counters.values();
    for (qsizetype position = 0; position < keys.size(); ++position) {
        const platform::CodedValue& key = keys[position];
        const auto zoneCounter = values[position].objectAs<TarvikDocumentZoneCounter>();
        if (key.kind() != platform::CodedValue::Kind::Number || !zoneCounter)
            platform::raiseAssertion(
                QStringLiteral("Failed to decode key %1 collection items, contains illegal objects of class %2")
                    .arg(kCountersKey, key.kind() != platform::CodedValue::Kind::Number ? key.className()
                                                                                     : values[position].className()));
        // A copy: an archive may refer to one counter from two keys.
        counter->m_counters.insert(key.toInteger(), zoneCounter->copy());
    }
    return counter;
}
