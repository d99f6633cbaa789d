/*
 * Holds one zone's accumulated units together with its zone index and negative flag. A NaN value
 * stands for "no units", and equality treats two NaNs as the same. A counter is archived under
 * three keys and rebuilt from them by decode or decodeValue.
 */
#include "src/core/calc/TarvikDocumentZoneCounter.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Format.h"

#include <cmath>
#include <mutex>

namespace {

const QString kZoneIndexKey = QStringLiteral("zoneIndex");
const QString kUnitsKey = QStringLiteral("units");
const QString kNegativeKey = QStringLiteral("negative");

} // namespace

TarvikDocumentZoneCounter::TarvikDocumentZoneCounter(qint64 zoneIndex, bool negative)
    : m_zoneIndex(zoneIndex), m_negative(negative)
{
}

TarvikDocumentZoneCounter::TarvikDocumentZoneCounter(qint64 zoneIndex, bool negative, double units)
    : m_zoneIndex(zoneIndex), m_units(units), m_negative(negative)
{
}

void TarvikDocumentZoneCounter::addUnits(double units)
{
    m_units = unitsAfterAdding(m_units, units);
}

void TarvikDocumentZoneCounter::reset()
{
    // Clearing to NaN rather than 0 keeps "no units" apart from a zero total.
    m_units = std::numeric_limits<double>::quiet_NaN();
}

TarvikDocumentZoneCounter::Ref TarvikDocumentZoneCounter::copy() const
{
    // make_shared with *this copy-constructs a separate counter, so changing the copy leaves the
    // original alone.
    return std::make_shared<TarvikDocumentZoneCounter>(*this);
}

QString TarvikDocumentZoneCounter::description() const
{
    return platform::stringWithFormat(QStringLiteral("{ Index: %ld; Units: %.2f; Negative: %@}"), m_zoneIndex, m_units,
                                      m_negative ? QStringLiteral("YES") : QStringLiteral("NO"));
}

bool TarvikDocumentZoneCounter::operator==(const TarvikDocumentZoneCounter& other) const
{
    // NaN never equals NaN under IEEE rules, so two cleared counters need this explicit check to
    // compare equal.
    const bool sameUnits = m_units == other.m_units || (std::isnan(m_units) && std::isnan(other.m_units));
    return m_zoneIndex == other.m_zoneIndex && sameUnits && m_negative == other.m_negative;
}

void TarvikDocumentZoneCounter::registerCoding()
{
    // call_once registers the class a single time, even when several threads call this.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::registerCodingClass<TarvikDocumentZoneCounter>(QStringLiteral("TarvikDocumentZoneCounter"),
                                                                 platform::ArchiveClass::Object,
                                                                 &TarvikDocumentZoneCounter::decode);
    });
}

void TarvikDocumentZoneCounter::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // The keys here must match those read in decodeValue: zoneIndex, units, negative.
    coder.encodeInteger(m_zoneIndex, kZoneIndexKey);
    coder.encodeDouble(m_units, kUnitsKey);
    coder.encodeBool(m_negative, kNegativeKey);
}

TarvikDocumentZoneCounter::Ref TarvikDocumentZoneCounter::decode(platform::KeyedUnarchiver& coder)
{
    // decodeValue reads the fields, and the result is moved into a new shared counter.
    return std::make_shared<TarvikDocumentZoneCounter>(decodeValue(coder));
}

TarvikDocumentZoneCounter TarvikDocumentZoneCounter::decodeValue(platform::KeyedUnarchiver& coder)
{
    TarvikDocumentZoneCounter counter(coder.decodeInteger(kZoneIndexKey), coder.decodeBool(kNegativeKey));
    // The units are decoded after construction and replace whatever the two-argument constructor
    // left.
    counter.m_units = coder.decodeDouble(kUnitsKey);
    return counter;
}
