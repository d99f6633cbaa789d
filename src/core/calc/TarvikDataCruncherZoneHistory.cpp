// Zone history: the time or distance in each zone per interval, added up from the zones index.
#include "src/core/calc/TarvikDataCruncher.h"

#include "src/core/calc/TarvikDataZonesDistributionIndex.h"
#include "src/core/calc/TarvikDocumentZonesCounter.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"
#include "src/core/library/TarvikDocumentZones.h"
#include "src/core/library/TarvikDocumentZonesPreferences.h"
#include "src/core/model/Activity.h"

#include <QSet>

// Emits one summary point per range, and each point is counted from that range's accumulated zones
// counter. The flag and the counter stay in members only around each call.
void TarvikDataCruncher::buildDistributionHistoryChartPoints(
    QZChartPoints& results, const TarvikHistoryDateRanges& ranges, int basis, int chartType, int valueType,
    int interval, bool relativeDistribution, const TarvikDataZonesDistributionIndex* zonesDistributionIndex,
    const platform::Calendar& calendar)
{
    m_countingZoneDistribution = true;
    for (const TarvikHistoryDateRange& range : ranges) {
        // The counter stays null when there is no index or the range has no activities, but a
        // point is still added for that range.
        TarvikDocumentZonesCounter::Ref counter;
        if (zonesDistributionIndex && !range.activities.isEmpty())
            counter = zonesDistributionIndex->accumulatedZonesCounterForActivities(range.activities, basis, chartType);
        m_zonesCounter = counter.get();
        addSummaryValueToResults(results, range.startDate, range.endDate, range.hitGap, basis, chartType, valueType,
                                 interval, relativeDistribution, calendar);
        // Cleared after each range, so the counter pointer, whose object belongs to this loop's
        // Ref, is not used after that Ref goes away.
        m_zonesCounter = nullptr;
    }
    m_countingZoneDistribution = false;
}

// Colours come from the zones set with the most zones among the configuration items of the given
// activities, one colour per zone.
void TarvikDataCruncher::setupDistributionHistoryColors(
    QList<platform::Color>& colors, const ActivityList& activities,
    const TarvikDocumentVariableConfiguration& variableConfiguration, int chartType)
{
    // Several activities can share one configuration item, so each item's zones are looked at only
    // once.
    QSet<const TarvikDocumentVariableConfigurationItem*> seen;
    TarvikDocumentZones::Ref widest;
    for (const platform::Ref<Activity>& activity : activities) {
        const auto item = variableConfiguration.configurationForActivity(activity.get());
        if (!item || seen.contains(item.get()))
            continue;
        seen.insert(item.get());
        const auto zonesConfiguration = item->zonesConfiguration();
        const TarvikDocumentZones::Ref zones =
            zonesConfiguration ? zonesConfiguration->zonesForChartType(chartType) : nullptr;
        // The first of equally wide sets wins.
        if (zones && (!widest || zones->numberOfZones() > widest->numberOfZones()))
            widest = zones;
    }
    // With no zones for this chart type, the colour list is left unchanged.
    if (!widest)
        return;
    // A missing zone gets a default colour, so the colours still line up one to one with the
    // zones.
    for (const TarvikDocumentZones::ZoneRef& zone : widest->items())
        colors.append(zone ? zone->color() : platform::Color());
}
