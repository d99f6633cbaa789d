// The history chart driver (stress, zone history, stacked or single series) with its legend
// markers, and the bests history.
#include "src/core/calc/TarvikDataCruncher.h"

#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ActivitySegment.h"

#include "framework/common/ChartTypes.h"
#include "framework/common/DateAdditions.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/DateFormatter.h"

using platform::Date;

// Takes the date ranges from a shared or own cut and then builds one kind of series. Stress charts
// come first. Next is distribution history, when a variable configuration is given. Then stacking
// by type when more than one type is used, then stacking by equipment when there is more than one
// id. Otherwise one series is built. Legend colors and infos are appended, not replaced, and the
// legend's first date is set only when there are points.
std::optional<QZChartPoints> TarvikDataCruncher::calendarChartPointsFromOrderedActivities(
    const ActivityList& activities, const CalendarChartRequest& request, CalendarChartLegend& legend)
{
    QZChartPoints results;
    const platform::Calendar calendar = currentCalendarWithCustomFirstWeekDay();
    // ownCut holds the cut when none is shared. The returned reference may point into it, so it
    // must outlive every use of `cut`.
    TarvikHistoryRangesCut ownCut;
    const TarvikHistoryRangesCut& cut = rangesCutForActivities(activities, request, calendar, ownCut);
    const TarvikHistoryDateRanges& ranges = cut.ranges;
    const QStringList& usedTypeIds = cut.usedTypeIds;
    const std::optional<Date> firstDate = cut.firstDate;
    const int chartType = request.chartType;
    const int valueType = request.chartValueType;
    // `adding` is false for the first series built and true for each one after it. All series
    // share the same ranges.
    const auto buildSeries = [&](bool adding, const std::optional<QString>& typeId,
                                 const std::optional<QString>& equipmentId) {
        buildHistoryChartPoints(results, adding, ranges, typeId, equipmentId, chartType, valueType, request.interval,
                                request.useNaNValuesForEmptyIntervals, calendar);
    };
    const auto addTypeLegend = [&](const QString& typeId) {
        // Types are colored by the activity types, or with a default color when none are given. An
        // empty marker is dropped by addAnnotationInfo, so colors and infos can differ in count.
        legend.colors.append(request.activityTypes ? request.activityTypes->colorForId(typeId) : platform::Color());
        addAnnotationInfo(annotationInfoForActivityTypeId(typeId, std::nullopt, request.activityTypes),
                          legend.valueInfos);
    };

    if (isStressChartType(chartType)) {
        // Only whether there is more than one extra end range is passed on.
        buildStressChartPoints(results, ranges, chartType, valueType, request.numberOfAdditionalEndRanges > 1,
                               calendar);
    } else if (request.buildDistributionHistory && request.variableConfiguration) {
        buildDistributionHistoryChartPoints(results, ranges, request.distributionBasis, chartType, valueType,
                                            request.interval, request.relativeDistribution,
                                            request.zonesDistributionIndex, calendar);
        setupDistributionHistoryColors(legend.colors, activities, *request.variableConfiguration, chartType);
    } else if (request.stackedByActivityType && usedTypeIds.size() > 1) {
        // One pass over the ranges per type; types whose figures are all 0 get no series.
        bool adding = false;
        for (const QString& typeId : usedTypeIds) {
            // Types whose figures are all zero are skipped, and `adding` turns true only after a
            // series is built, so a skipped first type does not change the first series built.
            if (!historyDateRangesContainNonZeroValue(ranges, typeId, std::nullopt, chartType, valueType))
                continue;
            buildSeries(adding, typeId, std::nullopt);
            adding = true;
            addTypeLegend(typeId);
        }
    } else if (request.stackedByEquipment && request.equipmentIds.size() > 1) {
        bool adding = false;
        for (qsizetype position = 0; position < request.equipmentIds.size(); ++position) {
            const QString& equipmentId = request.equipmentIds[position];
            if (!historyDateRangesContainNonZeroValue(ranges, std::nullopt, equipmentId, chartType, valueType))
                continue;
            buildSeries(adding, std::nullopt, equipmentId);
            adding = true;
            // Colors are taken by position in equipmentIds. A position past the end of
            // orderedEquipmentColors gives a default color.
            legend.colors.append(request.orderedEquipmentColors.value(position));
            addAnnotationInfo(annotationInfoForEquipmentId(equipmentId, std::nullopt, request.equipment),
                              legend.valueInfos);
        }
    } else {
        buildSeries(false, std::nullopt, std::nullopt);
        // A single used type still gets its legend marker when stacking by type was asked for.
        if (request.stackedByActivityType && usedTypeIds.size() == 1)
            addTypeLegend(usedTypeIds.first());
    }
    if (results.empty())
        return std::nullopt;
    legend.firstDateInTimeline = firstDate;
    return results;
}

// Reuses the shared cut only when these all match: the activity list storage and size, the
// interval, the empty-interval setting, the end-range count, the first weekday and the time zone.
// Otherwise it rebuilds the chosen cut, which overwrites a shared cut for later callers. It
// returns a reference to either the shared cut or ownCut.
const TarvikHistoryRangesCut& TarvikDataCruncher::rangesCutForActivities(const ActivityList& activities,
                                                                         const CalendarChartRequest& request,
                                                                         const platform::Calendar& calendar,
                                                                         TarvikHistoryRangesCut& ownCut)
{
    // A stress chart's first date depends on its first visible activity: never shared.
    const bool shared = request.sharedRangesCut && !m_firstVisibleActivityInStressChart;
    TarvikHistoryRangesCut& cut = shared ? *request.sharedRangesCut : ownCut;
    // The lists are compared by data pointer and size, not by content. An implicitly shared copy
    // counts as the same list, while an equal list in other storage forces a rebuild.
    const bool sameList =
        cut.activities.constData() == activities.constData() && cut.activities.size() == activities.size();
    const bool sameCut = sameList && cut.interval == request.interval &&
                         cut.hidesEmptyIntervals == request.hidesEmptyIntervals &&
                         cut.numberOfAdditionalEndRanges == request.numberOfAdditionalEndRanges &&
                         cut.firstWeekday == calendar.firstWeekday() && cut.timeZone == calendar.timeZone();
    if (shared && sameCut)
        return cut;
    // Resetting empties the ranges and used type ids before they are rebuilt.
    cut = TarvikHistoryRangesCut{};
    cut.activities = activities;
    cut.interval = request.interval;
    cut.hidesEmptyIntervals = request.hidesEmptyIntervals;
    cut.numberOfAdditionalEndRanges = request.numberOfAdditionalEndRanges;
    cut.firstWeekday = calendar.firstWeekday();
    cut.timeZone = calendar.timeZone();
    cut.firstDate = buildHistoryDateRangesFromOrderedActivities(activities, request.interval,
                                                                request.hidesEmptyIntervals, cut.ranges,
                                                                cut.usedTypeIds, calendar,
                                                                request.numberOfAdditionalEndRanges);
    return cut;
}

// ---- legend markers ----

QVariantMap TarvikDataCruncher::annotationInfoForActivityTypeId(const std::optional<QString>& typeId,
                                                                const std::optional<QString>& text,
                                                                const TarvikActivityTypes* activityTypes)
{
    // A known type gives its marker text, the given text or else the type's localized name, with a
    // gray tint and its image if it has one. A type id that is not found gives an empty map, even
    // when text is given.
    const TarvikActivityTypes::TypeRef type =
        typeId && activityTypes ? activityTypes->activityTypeForId(*typeId) : nullptr;
    if (type) {
        const platform::Color tint = QZColors::gray20();
        QVariantMap info{{kQZChartAnnotationInfoMarkerTextKey, text ? *text : type->localizedName()},
                         {kQZChartAnnotationInfoMarkerTextTintColorKey, QVariant::fromValue(tint)}};
        // Zero size: the image's own.
        if (const platform::Image image = type->imageWithColor(tint, QSizeF(0, 0)); !image.isNull())
            info.insert(kQZChartAnnotationInfoMarkerImageKey, QVariant::fromValue(image));
        return info;
    }
    if (!typeId && text)
        return {{kQZChartAnnotationInfoMarkerTextKey, *text}};
    return {};
}

QVariantMap TarvikDataCruncher::annotationInfoForEquipmentId(const QString& equipmentId,
                                                             const std::optional<QString>& text,
                                                             const TarvikEquipment* equipment)
{
    // Unknown equipment, or no equipment list, gives an empty map. A picture adds a white marker
    // color along with the image.
    const TarvikEquipment::ItemRef item = equipment ? equipment->findEquipmentWithId(equipmentId) : nullptr;
    if (!item)
        return {};
    QVariantMap info{{kQZChartAnnotationInfoMarkerTextKey, text ? *text : item->name().value_or(QString())}};
    if (const platform::Image picture = item->pictureOrPlaceHolder(); !picture.isNull()) {
        info.insert(kQZChartAnnotationInfoMarkerImageKey, QVariant::fromValue(picture));
        info.insert(kQZChartAnnotationInfoMarkerColorKey, QVariant::fromValue(platform::Color::calibratedWhite(1.0, 1.0)));
    }
    return info;
}

void TarvikDataCruncher::addAnnotationInfo(const QVariantMap& info, QList<QVariantMap>& valueInfos)
{
    // Empty markers are not appended.
    if (!info.isEmpty())
        valueInfos.append(info);
}

// ---- bests history ----

std::optional<QZChartPoints> TarvikDataCruncher::bestsChartFromOrderedActivities(
    const ActivityList& activities, int basis, int chartType, const TarvikActivityTypes* activityTypes,
    const QList<TarvikBestsList>& comparisonSegments)
{
    // Keeps, for each segment length, the best segment of the chosen type across activities marked
    // for bests history. Returns nullopt when there is none. Indexes are not set because the
    // entries come from many activities.
    TarvikCombinedBests combinedBests;
    platform::DateFormatter formatter;
    formatter.setDateStyle(platform::DateFormatter::DateStyle::Short);
    // Only the date is shown, with no time.
    formatter.setTimeStyle(platform::DateFormatter::DateStyle::None);
    const qint32 segmentType = activitySegmentTypeWithBasis(basis, chartType);
    for (const platform::Ref<Activity>& activity : activities) {
        if (!activity || !activity->useForBestsHistory())
            continue;
        for (const platform::Ref<TarvikActivitySegment>& segment : activity->bestSegments())
            if (segment && segment->type() == segmentType)
                collectBestsWithSegment(segment, *activity, combinedBests, formatter, activityTypes);
    }
    if (combinedBests.empty())
        return std::nullopt;
    return generateBestsForSegments(sortedBests(combinedBests), basis, chartType, comparisonSegments, false);
}

// Entries are keyed by segment units, and a segment replaces the entry only when its value is
// strictly greater. The missing entry starts at 0, so values of 0 or less are never kept. The
// annotation text is the short date and the place on two lines, or whichever of them exists.
void TarvikDataCruncher::collectBestsWithSegment(const platform::Ref<TarvikActivitySegment>& segment,
                                                 const Activity& activity, TarvikCombinedBests& combinedBests,
                                                 const platform::DateFormatter& formatter,
                                                 const TarvikActivityTypes* activityTypes)
{
    const auto found = combinedBests.find(segment->units());
    const double best = found == combinedBests.end() ? 0.0 : found->second.segment->value();
    // Equal values keep the first one found.
    if (!(segment->value() > best))
        return;
    QString text = activity.date() ? formatter.stringFromDate(*activity.date()) : QString();
    // An activity's location is preferred over its region's city.
    const std::optional<QString>& place = activity.location() ? activity.location() : activity.regionInfoCity();
    if (place)
        text = text.isEmpty() ? *place : QStringLiteral("%1\n%2").arg(text, *place);
    TarvikBestsEntry entry(segment, annotationInfoForActivityTypeId(activity.activityTypeId(), text, activityTypes),
                           activity.uniqueId());
    combinedBests.insert_or_assign(segment->units(), std::move(entry));
}

// The order is the order in which TarvikCombinedBests iterates its units keys. Each entry is
// copied into the list.
TarvikBestsList TarvikDataCruncher::sortedBests(const TarvikCombinedBests& combinedBests)
{
    TarvikBestsList sorted;
    sorted.reserve(qsizetype(combinedBests.size()));
    for (const auto& [units, entry] : combinedBests)
        sorted.append(entry);
    return sorted;
}
