/*
 * Formats zone bounds as text. descriptionOfValue turns one stored bound into display text through
 * the set's transformer, or with one decimal when there is none. The zone-level methods look a
 * zone up by index and combine bound texts into a value or a range, and they return null whenever
 * a text cannot be made.
 */
#include "src/core/library/TarvikDocumentZones.h"

#include "framework/common/transformers/QuantityValueTransformers.h"
#include "platform/core/Format.h"

using Zones = TarvikDocumentZones;

QString Zones::descriptionOfValue(double value, int options) const
{
    const QString prefix = (options & TarvikZonesTextNegative) ? QStringLiteral("-") : QString();
    QString text;
    if (m_valueTransformer) {
        // The shared speed transformer is reconfigured on every call, so its nautical setting
        // stays as the last caller left it.
        if (auto* speed = dynamic_cast<SpeedValueTransformer*>(m_valueTransformer.get()))
            speed->setUsesNauticalUnits((options & TarvikZonesTextNautical) != 0);
        const QVariant transformed = m_valueTransformer->transformedValue(value);
        // A string result is used as is and a number is formatted. Any other result leaves the
        // text null, and the method then returns null.
        if (transformed.typeId() == QMetaType::QString)
            text = transformed.toString();
        else if (platform::transformer::isNumber(transformed))
            text = platform::formatDescription(transformed);
    } else {
        // Without a transformer one decimal is shown, so 12.34 gives "12.3".
        text = platform::stringWithFormat(QStringLiteral("%.1f"), value);
    }
    if (text.isNull())
        return {};
    return prefix + text;
}

QString Zones::valueDescriptionOfZoneAtIndex(qint64 index, int options) const
{
    const ZoneRef zone = zoneAtIndex(index);
    return zone ? descriptionOfValue(zone->maxValue(), options) : QString();
}

QString Zones::valueBoundsDescriptionOfZoneAtIndex(qint64 index, int options) const
{
    const ZoneRef zone = zoneAtIndex(index);
    if (!zone)
        return {};
    const bool top = index == m_topZoneIndex;
    // The top zone starts above the bound of the zone below it.
    const QString bound = valueDescriptionOfZoneAtIndex(top && index > 0 ? index - 1 : index, options);
    if (bound.isNull())
        return {};
    // The range is reversed only when the options are exactly Negative. Negative combined with
    // Nautical keeps the ascending order.
    const bool reversed = options == TarvikZonesTextNegative;
    const QString range = QStringLiteral("%1 - %2");
    // The first zone of a mirrored set runs from 0 to its bound.
    if (index == 0 && mirrorNegativeValues()) {
        const QString zero = QStringLiteral("0");
        return reversed ? range.arg(bound, zero) : range.arg(zero, bound);
    }
    if (index > 0 && !top) {
        const QString below = valueDescriptionOfZoneAtIndex(index - 1, options);
        if (!below.isNull())
            return reversed ? range.arg(bound, below) : range.arg(below, bound);
    }
    // Used for the top zone, for zone 0 of a set that is not mirrored, and when the lower bound
    // has no text.
    return QStringLiteral("%1 %2").arg(zone->operatorName(), bound);
}
