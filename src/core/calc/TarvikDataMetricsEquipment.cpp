/*
 * Builds the metric properties for one equipment item. After a reset it always adds the name, the
 * brand and their combined form. It then adds the date, distance, duration and usage count only
 * when the item holds them, and finishes with elevation and a store/price property. Dates use a
 * shared formatter that is set up again on each call.
 */
#include "src/core/calc/MetricTexts.h"
#include "src/core/calc/TarvikDataMetrics.h"
#include "src/core/library/Equipment.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "platform/core/CurrencyFormatting.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"

#include <QTimeZone>

using namespace metrictexts;

// Items are not configured: every name whose value is known is built.
void TarvikDataMetrics::updateForEquipment(const Equipment& item)
{
    resetMetrics();
    addPropertyNamed(QStringLiteral("name"), item.name());
    addPropertyNamed(QStringLiteral("brand"), item.brand());
    addPropertyNamed(QStringLiteral("nameAndBrand"), item.nameAndBrand());
    if (item.date()) {
        // dateFormatter() hands back a shared formatter by reference, so its locale, time zone and
        // style are set here on every call before formatting.
        platform::DateFormatter& formatter = dateFormatter();
        formatter.setLocale(platform::DateFormatter::currentLocaleIdentifier());
        formatter.setTimeZone(QTimeZone::systemTimeZone());
        formatter.setDateStyle(platform::DateFormatter::DateStyle::Medium);
        addPropertyNamed(QStringLiteral("date"), formatter.stringFromDate(*item.date()));
    }
    if (item.distance())
        addPropertyNamed(QStringLiteral("distance"),
                         platform::localizedFormat(kDistanceFormat, DistanceValueTransformer().displayValue(*item.distance()),
                                                   AppPreferences::sharedPreferences().distanceUnitName()));
    if (item.duration())
        addPropertyNamed(QStringLiteral("duration"), TimeIntervalValueTransformer().stringForTimeInterval(*item.duration()));
    // An absent count reads as 0, so only a count of at least 1 adds a usageCount property.
    if (item.usageCount().value_or(0) >= 1)
        addPropertyNamed(QStringLiteral("usageCount"),
                         platform::localizedFormat(QStringLiteral("METR-EQUSE:%ldx"), *item.usageCount()));
    addElevation(item.ascent(), item.descent(), true, false);
    addEquipmentStore(item);
}

// There are four cases. A positive price with a store gives "price @ store". A price alone gives
// the price text. A store alone gives the store. No price and an empty store add no store property
// at all.
void TarvikDataMetrics::addEquipmentStore(const Equipment& item)
{
    const QString store = item.store().value_or(QString());
    // An absent price reads as 0.0, so a zero or negative price is treated like no price.
    if (item.price().value_or(0.0) > 0.0) {
        const QString price = platform::currencyStringFromNumber(*item.price());
        addPropertyNamed(QStringLiteral("store"),
                         store.isEmpty() ? price : platform::localizedFormat(QStringLiteral("METR-EQSTORE:%@ @ %@"), price, store));
    } else if (!store.isEmpty()) {
        addPropertyNamed(QStringLiteral("store"), store);
    }
}
