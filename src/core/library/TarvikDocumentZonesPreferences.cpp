/*
 * Holds one configuration's zone sets. It exposes them read-only through the key table, builds the
 * default sets and finds a set by chart type. It copies sets deeply and archives them as one array
 * under a single key.
 */
#include "src/core/library/TarvikDocumentZonesPreferences.h"

#include "src/core/library/PlainKeyedDecoding.h"

#include "framework/common/ChartTypes.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

using platform::CodedValue;
using Holder = TarvikDocumentZonesPreferences;

namespace {

// decode reads the sets only from this key. An archive without it yields no list, and the holder
// then falls back to the default sets.
const QString kZonesKey = QStringLiteral("zonesVersion3");

} // namespace

const platform::KeyTable& Holder::staticKeyTable()
{
    static const platform::KeyTable table = platform::KeyTableBuilder<Holder>(&Object::staticKeyTable())
                                                .readOnly(QStringLiteral("zones"), &Holder::zones)
                                                .build();
    return table;
}

Holder::TarvikDocumentZonesPreferences() : m_zones(defaultZones()) {}

Holder::TarvikDocumentZonesPreferences(ZonesList zones) : m_zones(std::move(zones)) {}

Holder::ZonesList Holder::defaultZones()
{
    ZonesList zones;
    // This order gives the fixed positions the track display settings name by index.
    for (int type : {PVChartTypeSpeed, PVChartTypePace, PVChartTypeElevation, PVChartTypeHeartRate, PVChartTypeCadence,
                     PVChartTypePower, PVChartTypeGradient})
        zones.append(TarvikDocumentZones::zonesForChartType(type));
    return zones;
}

TarvikDocumentZones::Ref Holder::zonesForChartType(int type) const
{
    // A linear search that stops at the first set of the type, so any later set of the same type
    // is never returned.
    for (const TarvikDocumentZones::Ref& zones : m_zones)
        if (zones->type() == type)
            return zones;
    return nullptr;
}

Holder::Ref Holder::copy() const
{
    ZonesList zones;
    // Each set is copied, so editing the copy leaves this holder's sets unchanged.
    for (const TarvikDocumentZones::Ref& set : m_zones)
        zones.append(set->copy());
    return std::make_shared<Holder>(std::move(zones));
}

void Holder::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The set's coding, and through it the zone's, is registered first, so the sets inside
        // this archive can be decoded.
        TarvikDocumentZones::registerCoding();
        platform::registerCodingClass<Holder>(QStringLiteral("TarvikDocumentZonesPreferences"),
                                              platform::ArchiveClass::Object, &Holder::decode);
    });
}

void Holder::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    QList<CodedValue> zones;
    for (const TarvikDocumentZones::Ref& set : m_zones)
        zones.append(CodedValue(set));
    coder.encodeObject(CodedValue::array(std::move(zones)), kZonesKey);
}

Holder::Ref Holder::decode(platform::KeyedUnarchiver& coder)
{
    std::optional<ZonesList> zones =
        plaincoding::decodeArrayOf<TarvikDocumentZones>(coder, QStringLiteral("TarvikDocumentZones"), kZonesKey);
    // An array that is absent or unreadable gives the default sets instead of an empty holder.
    return zones ? std::make_shared<Holder>(std::move(*zones)) : std::make_shared<Holder>();
}
