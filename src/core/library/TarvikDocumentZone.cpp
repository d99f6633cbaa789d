/*
 * Implements one zone: it stores a name, an upper bound and a colour. Its derived values all ask
 * the owning set, using the zone's index. Without an owner, visible and topZone are false and the
 * texts are null. The key table exposes the colour as a computed property and ties
 * valueDescription to maxValue. Coding writes only name, bound and colour. decode returns a zone
 * with no owner and index -1, which the set has to fill in.
 */
#include "src/core/library/TarvikDocumentZone.h"

#include "src/core/library/PlainKeyedDecoding.h"
#include "src/core/library/TarvikDocumentZones.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Localization.h"
#include "platform/graphics/ColorCoding.h"

#include <mutex>

using platform::CodedValue;
using Zone = TarvikDocumentZone;

namespace {

// These archive keys are shared by encodeWithCoder and decode.
const QString kNameKey = QStringLiteral("name");
const QString kMaxValueKey = QStringLiteral("maxValue");
const QString kColorKey = QStringLiteral("color");

} // namespace

const platform::KeyTable& Zone::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Zone>(&Object::staticKeyTable())
            .property(QStringLiteral("name"), &Zone::name, &Zone::setName)
            .property(QStringLiteral("maxValue"), &Zone::maxValue, &Zone::setMaxValue)
            .computed(QStringLiteral("color"),
                      [](const Zone& zone) {
                          // A null colour reads as an invalid QVariant, so observers see no value
                          // rather than a null colour object.
                          return zone.color().isNull() ? QVariant() : QVariant::fromValue(zone.color());
                      },
                      [](Zone& zone, const QVariant& value) { zone.setColor(value.value<platform::Color>()); })
            .readOnly(QStringLiteral("index"), &Zone::index)
            .readOnly(QStringLiteral("visible"), &Zone::visible)
            .readOnly(QStringLiteral("topZone"), &Zone::topZone)
            .readOnly(QStringLiteral("valueUnit"), &Zone::valueUnit)
            .readOnly(QStringLiteral("operatorName"), &Zone::operatorName)
            .readOnly(QStringLiteral("valueDescription"), &Zone::valueDescription)
            .dependsOn(QStringLiteral("valueDescription"), {QStringLiteral("maxValue")})
            .build();
    return table;
}

Zone::TarvikDocumentZone(const QString& name, double maxValue, const platform::Color& color, TarvikDocumentZones* owner)
    : m_name(name), m_maxValue(maxValue), m_color(color), m_owner(owner)
{
}

Zone::Ref Zone::zoneWithName(const QString& name, double maxValue, const platform::Color& color,
                             TarvikDocumentZones* owner)
{
    return std::make_shared<Zone>(name, maxValue, color, owner);
}

Zone::Ref Zone::copy() const
{
    // The copy keeps the same owner pointer; Zones::copy points it at the new set afterwards.
    Ref zone = zoneWithName(m_name, m_maxValue, m_color, m_owner);
    zone->m_index = m_index;
    return zone;
}

bool Zone::visible() const
{
    // For example, with top zone index 2, indices 0 to 2 are visible. A zone still at index -1
    // also counts as visible, because -1 is below any top index of 0 or more.
    return m_owner && m_index <= m_owner->topZoneIndex();
}

bool Zone::topZone() const
{
    // With top zone index 2, only the zone whose index is 2 is the top zone.
    return m_owner && m_index == m_owner->topZoneIndex();
}

QString Zone::valueUnit() const
{
    return m_owner ? m_owner->valueUnit() : QString();
}

QString Zone::operatorName() const
{
    return platform::localized(topZone() ? QStringLiteral("OPERATOR:>") : QStringLiteral("OPERATOR:<="));
}

QString Zone::valueDescription() const
{
    // Uses options 0, the same bound text that valueDescription reports to observers.
    return descriptionOfValue(m_maxValue, 0);
}

QString Zone::valueBoundsDescriptionWithOptions(int options) const
{
    return m_owner ? m_owner->valueBoundsDescriptionOfZoneAtIndex(m_index, options) : QString();
}

QString Zone::descriptionOfValue(double value, int options) const
{
    return m_owner ? m_owner->descriptionOfValue(value, options) : QString();
}

void Zone::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::registerCodingClass<Zone>(QStringLiteral("TarvikDocumentZone"), platform::ArchiveClass::Object,
                                            &Zone::decode);
    });
}

void Zone::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // A null name is written as an empty value.
    coder.encodeObject(m_name.isNull() ? CodedValue() : CodedValue(m_name), kNameKey);
    coder.encodeDouble(m_maxValue, kMaxValueKey);
    // The colour is archived as its components, and a null colour as an empty value.
    coder.encodeObject(m_color.isNull() ? CodedValue() : CodedValue(platform::colorComponents(m_color)), kColorKey);
}

Zone::Ref Zone::decode(platform::KeyedUnarchiver& coder)
{
    using namespace plaincoding;
    // Default-constructed, so the zone has no owner and index -1 until the set adopts it.
    auto zone = std::make_shared<Zone>();
    zone->m_name = decodeString(coder, kNameKey).value_or(QString());
    zone->m_maxValue = decodeDouble(coder, kMaxValueKey);
    const CodedValue color = decodeObject(coder, platform::ArchiveClass::Color, kColorKey);
    // Only a value of colour kind sets the colour; anything else leaves it null.
    if (color.kind() == CodedValue::Kind::Color)
        zone->m_color = platform::colorFromComponents(color.toColor());
    return zone;
}
