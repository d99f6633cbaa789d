#include "src/core/library/TarvikDocumentZones.h"

#include "src/core/library/PlainKeyedDecoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <algorithm>
#include <mutex>

using platform::CodedValue;
using Zones = TarvikDocumentZones;

namespace {

const QString kTypeKey = QStringLiteral("type");
const QString kZonesItemsKey = QStringLiteral("items");
const QString kZonesOptionsKey = QStringLiteral("zonesOptions");
const QString kTopZoneIndexKey = QStringLiteral("topZoneIndex");

} // namespace

void Zones::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TarvikDocumentZone::registerCoding();
        platform::registerCodingClass<Zones>(QStringLiteral("TarvikDocumentZones"), platform::ArchiveClass::Object,
                                             &Zones::decode);
    });
}

void Zones::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    QList<CodedValue> items;
    for (const ZoneRef& zone : m_items)
        items.append(CodedValue(zone));
    coder.encodeInt32(m_type, kTypeKey);
    coder.encodeObject(CodedValue::array(std::move(items)), kZonesItemsKey);
    coder.encodeInteger(m_zonesOptions, kZonesOptionsKey);
    coder.encodeInteger(m_topZoneIndex, kTopZoneIndexKey);
}

Zones::Ref Zones::decode(platform::KeyedUnarchiver& coder)
{
    using namespace plaincoding;
    // The stored type is kept as it is: a type without default zones gets no value rules.
    auto zones = std::make_shared<Zones>(int(decodeInteger(coder, kTypeKey)));
    const ZoneList items =
        decodeArrayOf<TarvikDocumentZone>(coder, QStringLiteral("TarvikDocumentZone"), kZonesItemsKey).value_or(ZoneList());
    for (ZoneRef zone : items) {
        // A zone that a damaged archive puts into two sets gets one object per set, so that
        // no zone points back to a set that may go away before it.
        if (zone->owner())
            zone = zone->copy();
        zone->setOwner(zones.get());
        zones->m_items.append(std::move(zone));
    }
    zones->m_zonesOptions = decodeInteger(coder, kZonesOptionsKey);
    // A top index beyond the zones is clamped, also for a set without zones.
    const qint64 last = zones->m_items.size() - 1;
    zones->m_topZoneIndex = std::min(decodeInteger(coder, kTopZoneIndexKey, last), std::max<qint64>(last, 0));
    zones->ensureZonesIntegrity();
    return zones;
}
