// Bests charts from an activity's best segments, and lap charts of swim activities.
#include "src/core/calc/TarvikDataCruncher.h"

#include "src/core/calc/BestSegments.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/ChartTypes.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/common/transformers/UnitFactors.h"
#include "platform/core/Localization.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN pads bests lists to a required length and stands for laps with no value.
constexpr double kBestsNaN = std::numeric_limits<double>::quiet_NaN();

// The segment's value in the chart type's model unit.
double bestsValue(const TarvikActivitySegment& segment, int chartType)
{
    // For example, a segment of 1000 units with value 4 gives 250 as a duration and 250 as a pace.
    // As a speed, value 4 gives 14.4. Other chart types use the segment value unchanged.
    const double value = segment.value();
    switch (chartType) {
    case PVChartTypeBestDuration:
        return segment.units() / value;
    case PVChartTypeBestPace:
        return 1.0 / value * 1000.0;
    case PVChartTypeBestSpeed:
        return value * 3600.0 / 1000.0;
    default:
        return value;
    }
}

} // namespace

// The time basis maps power charts to power-duration segments and duration charts to
// fastest-distance segments (metric or imperial). It maps anything else to fastest-duration
// segments. The distance basis maps power charts to power-distance segments and anything else to
// fastest-distance segments. Any other basis gives fastest-duration segments.
qint32 TarvikDataCruncher::activitySegmentTypeWithBasis(int basis, int chartType)
{
    const bool metric = AppPreferences::sharedPreferences().metricUnitsForDistance();
    if (basis == PVChartBasisTime) {
        if (chartType == PVChartTypeBestPower)
            return TarvikActivitySegementTypePowerDuration;
        if (chartType == PVChartTypeBestDuration)
            return metric ? TarvikActivitySegementTypeFastestMetric : TarvikActivitySegementTypeFastestImperial;
        return TarvikActivitySegementTypeFastestDuration;
    }
    if (basis == PVChartBasisDistance) {
        if (chartType == PVChartTypeBestPower)
            return metric ? TarvikActivitySegementTypePowerMetric : TarvikActivitySegementTypePowerImperial;
        return metric ? TarvikActivitySegementTypeFastestMetric : TarvikActivitySegementTypeFastestImperial;
    }
    return TarvikActivitySegementTypeFastestDuration;
}

// Entries with no segment are not counted.
qsizetype TarvikDataCruncher::numberOfBestsForSegmentType(qint32 segmentType, const TarvikBestsList& segments)
{
    return std::count_if(segments.begin(), segments.end(), [segmentType](const TarvikBestsEntry& entry) {
        return entry.segment && entry.segment->type() == segmentType;
    });
}

// The result is 0 when the list of lists is empty.
qsizetype TarvikDataCruncher::maximumNumberOfBestsForSegmentType(qint32 segmentType,
                                                                 const QList<TarvikBestsList>& allSegments)
{
    qsizetype most = 0;
    for (const TarvikBestsList& segments : allSegments)
        most = std::max(most, numberOfBestsForSegmentType(segmentType, segments));
    return most;
}

// The label is chosen in order: the segment's own name, then the flat label for longest-flat
// segments, then a distance for the distance basis or duration charts, then a time for the time
// basis, and otherwise empty.
QString TarvikDataCruncher::segmentLabelWithSegment(const TarvikActivitySegment& segment, int basis, int chartType,
                                                    qint32 segmentType,
                                                    const DistanceValueTransformer& distanceTransformer,
                                                    const TimeIntervalValueTransformer& timeTransformer)
{
    if (segment.name())
        return *segment.name();
    if (segmentType == TarvikActivitySegementTypeLongestFlat)
        return platform::localized(QStringLiteral("METR-SEGMENT:Flat"));
    if (basis == PVChartBasisDistance || chartType == PVChartTypeBestDuration) {
        const double distance = distanceTransformer.displayValue(segment.units());
        const QString unit = AppPreferences::sharedPreferences().distanceUnitName();
        // Distances under one display unit keep two decimals, so 0.5 shows as 0.50. Longer ones
        // are rounded, so 5.3 shows as 5.
        if (distance < 1.0)
            return platform::localizedFormat(QStringLiteral("METR-DIST:%.2f\\U200A%@"), distance, unit);
        return platform::localizedFormat(QStringLiteral("METR-DIST0:%.0f\\U200A%@"), distance, unit);
    }
    if (basis == PVChartBasisTime)
        return timeTransformer.stringForTimeInterval(segment.units());
    return {};
}

// Builds one point per entry of segmentType, in list order, each one unit wide. The value goes
// through bestsValue and then convertValue. When mustHaveNumberOfPoints is larger than the count,
// NaN points pad the list to that count. Returns nullopt if there are still no points.
std::optional<QZChartPoints> TarvikDataCruncher::generateBestsWithSegments(const TarvikBestsList& segments, int basis,
                                                                           int chartType, qint32 segmentType,
                                                                           qsizetype mustHaveNumberOfPoints,
                                                                           bool shouldSetIndexes) const
{
    const DistanceValueTransformer distanceTransformer;
    TimeIntervalValueTransformer timeTransformer;
    timeTransformer.setShortFormatUnits(true);
    QZChartPoints points;
    for (const TarvikBestsEntry& entry : segments) {
        if (!entry.segment || entry.segment->type() != segmentType)
            continue;
        const TarvikActivitySegment& segment = *entry.segment;
        const double value = convertValue(bestsValue(segment, chartType), chartType);
        // When indexes are not wanted, both indexes hold the largest qint64.
        constexpr qint64 kNoIndex = std::numeric_limits<qint64>::max();
        auto point = QZChartPoint::chartDataPointWithValue(
            value,
            segmentLabelWithSegment(segment, basis, chartType, segmentType, distanceTransformer, timeTransformer), 1.0,
            shouldSetIndexes ? segment.trackStartIndex() : kNoIndex,
            shouldSetIndexes ? segment.trackEndIndex() : kNoIndex);
        if (!entry.annotationInfo.isEmpty()) {
            point->annotationInfo = entry.annotationInfo;
            // Entries that carry annotation info get annotation style 1. Entries without it keep
            // the point's default style.
            point->annotationStyle = 1;
        }
        if (!entry.activityId.isEmpty())
            point->setRepresentedObject(entry.activityId, point->numberOfValues() - 1);
        points.push_back(std::move(point));
    }
    // For example, 3 points with a required count of 5 gain 2 NaN points. A count of 0 or less
    // adds none, and longer lists are never cut.
    while (mustHaveNumberOfPoints > 0 && qsizetype(points.size()) < mustHaveNumberOfPoints)
        points.push_back(QZChartPoint::chartDataPointWithValue(kBestsNaN, QString(), 1.0, 0, 0));
    if (points.empty())
        return std::nullopt;
    return points;
}

std::optional<QZChartPoints> TarvikDataCruncher::generateBestsForSegments(const TarvikBestsList& segments, int basis,
                                                                          int chartType,
                                                                          const QList<TarvikBestsList>& comparisonSegments,
                                                                          bool shouldSetIndexes)
{
    const qint32 segmentType = activitySegmentTypeWithBasis(basis, chartType);
    // `fewest` holds the largest count among the comparison lists, which is the least number of
    // points this chart must reach.
    const qsizetype fewest = maximumNumberOfBestsForSegmentType(segmentType, comparisonSegments);
    std::optional<QZChartPoints> points =
        generateBestsWithSegments(segments, basis, chartType, segmentType, fewest, shouldSetIndexes);
    // Speed, pace and duration charts also get the longest-flat segments. These always come from
    // m_activity's own bests, even when `segments` came from elsewhere. They are appended unpadded
    // after the regular points.
    const bool listsFlats = chartType == PVChartTypeBestSpeed || chartType == PVChartTypeBestPace
                            || chartType == PVChartTypeBestDuration;
    if (points && listsFlats && m_activity) {
        const TarvikBestsList own(m_activity->bestSegments().begin(), m_activity->bestSegments().end());
        if (auto flats = generateBestsWithSegments(own, basis, chartType, TarvikActivitySegementTypeLongestFlat, 0, shouldSetIndexes))
            points->insert(points->end(), flats->begin(), flats->end());
    }
    return points;
}

std::optional<QZChartPoints> TarvikDataCruncher::generateBestsForBasis(int basis, int chartType,
                                                                       const QList<TarvikBestsList>& comparisonSegments)
{
    // Without an activity there are no bests. Indexes are set because the points refer to this
    // activity's track.
    if (!m_activity)
        return std::nullopt;
    const TarvikBestsList segments(m_activity->bestSegments().begin(), m_activity->bestSegments().end());
    return generateBestsForSegments(segments, basis, chartType, comparisonSegments, true);
}

// ---- laps ----

QZChartPoints TarvikDataCruncher::generateLapSequenceForBasis(int basis, int chartType, bool showInactive,
                                                              bool showAnnotations) const
{
    // Builds one point per lap. Inactive laps are skipped unless showInactive is set, and then
    // they get NaN. On the time basis a point is as wide as the lap's duration, otherwise 1. Both
    // indexes are the lap's position in the activity's lap list, so they still match after skipped
    // laps.
    QZChartPoints points;
    if (!m_activity)
        return points;
    const bool metricSwimUnits = AppPreferences::sharedPreferences().metricUnitsForSwimDistance();
    std::optional<QString> lastDescription;
    bool described = false;
    const auto& laps = m_activity->laps();
    for (qsizetype position = 0; position < laps.size(); ++position) {
        const LapMetrics& lap = *laps[position];
        // A lap without speed, duration or stroke count uses 0 for it.
        const double speed = lap.averageSpeed().value_or(0.0);
        const double duration = lap.duration().value_or(0.0);
        const double strokes = lap.numberOfExerciseUnits().value_or(0.0);
        // A lap with no active flag counts as inactive.
        const bool active = lap.isActiveExercise().value_or(0.0) != 0.0;
        if (!active && !showInactive)
            continue;
        double value = kBestsNaN;
        if (active) {
            switch (chartType) {
            case PVChartTypeSwimPace:
                if (speed > 0.0)
                    value = 100.0 / speed * (metricSwimUnits ? 1.0 : unitfactor::kMetresPerYard);
                break;
            case PVChartTypeSwimStrokes:
                value = strokes;
                break;
            case PVChartTypeSWOLF:
                // For example, 30 s plus 20 strokes gives a SWOLF of 50.
                value = duration + strokes;
                break;
            case PVChartTypeNormalizedSWOLF:
                if (speed * duration > 0.0)
                    value = 25.0 / (speed * duration) * (duration + strokes);
                break;
            case PVChartTypeSwimDuration:
                value = duration;
                break;
            default:
                // Chart types with no lap value leave NaN.
                break;
            }
        }
        auto point = QZChartPoint::chartDataPointWithValue(value, QString(), basis == PVChartBasisTime ? duration : 1.0,
                                                           position, position);
        const std::optional<QString>& description = lap.exerciseDescription();
        // A point is annotated only when its description differs from the last lap checked. A lap
        // without a description after a described one clears the last description, so a repeat of
        // the earlier text is shown again.
        if (showAnnotations && (!described || description != lastDescription)) {
            if (description)
                point->annotation = *description;
            lastDescription = description;
            described = true;
        }
        points.push_back(std::move(point));
    }
    return points;
}
