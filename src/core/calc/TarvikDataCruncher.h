#pragma once

#include "src/core/calc/AthleteValuesOnDate.h"
#include "src/core/calc/BestsEntry.h"
#include "src/core/calc/CrunchedPoints.h"
#include "src/core/calc/HistoryDateRange.h"
#include "src/core/calc/SegmentSectionSources.h"
#include "src/core/calc/TrackStepDistances.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/core/model/Track.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class Activity;
class TarvikActivityTypes;
class TarvikAthlete;
class TarvikDataZonesDistributionIndex;
class TarvikDocumentVariableConfiguration;
class TarvikEquipment;
class TarvikDocumentZone;
class TarvikDocumentZones;
class TarvikDocumentZonesCounter;
class DistanceValueTransformer;
class TimeIntervalValueTransformer;
namespace platform {
class Calendar;
class DateFormatter;
} // namespace platform

// Turns an activity's track (and, in later additions, the athlete log and activity lists)
// into chart points. Made for one chart by a factory, configured with its options, asked for
// one generation and let go. The activity calculations run its track generations too, several
// times per activity, so they are on the hot path of every recalculation.
//
// Values come in the user's units unless strictlyUseMetricUnits is set; missing values are NaN.
// Not thread-safe: one thread uses an instance. The activity and athlete are not owned: the
// caller keeps them alive while the cruncher works; the track is shared.
class TarvikDataCruncher {
public:
    TarvikDataCruncher();
    explicit TarvikDataCruncher(const TarvikAthlete* athlete);
    TarvikDataCruncher(const Activity* activity, TrackRef track, const TarvikAthlete* athlete);
    // The athlete log sorted by date.
    explicit TarvikDataCruncher(TarvikAthleteWeightHistoryItem::List sortedHistory);
    ~TarvikDataCruncher();
    TarvikDataCruncher(const TarvikDataCruncher&) = delete;
    TarvikDataCruncher& operator=(const TarvikDataCruncher&) = delete;

    static std::unique_ptr<TarvikDataCruncher> cruncherForActivity(const Activity& activity, TrackRef track,
                                                                   const TarvikAthlete* athlete);
    // With the activity's loaded track (none while it is not loaded).
    static std::unique_ptr<TarvikDataCruncher> cruncherForActivity(const Activity& activity,
                                                                   const TarvikAthlete* athlete);
    static std::unique_ptr<TarvikDataCruncher> cruncherForSortedHistory(TarvikAthleteWeightHistoryItem::List sortedHistory);
    // For summary, history and stress charts.
    static std::unique_ptr<TarvikDataCruncher> cruncherForSummaryWithAthlete(const TarvikAthlete* athlete);

    const Activity* activity() const { return m_activity; }
    const TrackRef& activityTrack() const { return m_activityTrack; }
    const TarvikAthlete* athlete() const { return m_athlete; }
    // Another thread's generation reads its own copy of the athlete, which caches as it answers.
    void setAthlete(const TarvikAthlete* athlete) { m_athlete = athlete; }
    const TarvikAthleteWeightHistoryItem::List& weightHistory() const { return m_weightHistory; }

    // ---- options ----
    // Distances from coordinates (on after construction); off, the recorded distances serve.
    bool useCoordinatesForDistanceCalculation() const { return m_useCoordinatesForDistanceCalculation; }
    void setUseCoordinatesForDistanceCalculation(bool on) { m_useCoordinatesForDistanceCalculation = on; }
    // Recorded speeds and distances when the activity has them.
    bool useSpeedDataIfAvailable() const { return m_useSpeedDataIfAvailable; }
    void setUseSpeedDataIfAvailable(bool on) { m_useSpeedDataIfAvailable = on; }
    // Values stay in the chart units (km/h, s/km, km, m, °C) whatever the user chose.
    bool strictlyUseMetricUnits() const { return m_strictlyUseMetricUnits; }
    void setStrictlyUseMetricUnits(bool on) { m_strictlyUseMetricUnits = on; }
    // The distance units that decide which best segments count; unset, the user's current ones.
    void setMetricUnitsForDistance(std::optional<bool> metric) { m_metricUnitsForDistance = metric; }
    bool useNauticalUnits() const { return m_useNauticalUnits; }
    void setUseNauticalUnits(bool on) { m_useNauticalUnits = on; }
    bool addGearChangeAnnotations() const { return m_addGearChangeAnnotations; }
    void setAddGearChangeAnnotations(bool on) { m_addGearChangeAnnotations = on; }
    // Receives every emitted split length while set; not owned.
    void setRecordedSplitDistances(std::vector<double>* distances) { m_recordedSplitDistances = distances; }

    // Sections of the last track generation: the activity's laps (by split points, named by a
    // format with one integer placeholder) or its matched segments with the gaps between them.
    const QZChartSections& chartSections() const { return m_chartSections; }
    bool generateActivitySections() const { return m_generateActivitySections; }
    void setGenerateActivitySections(bool on) { m_generateActivitySections = on; }
    const QString& activitySectionFormatString() const { return m_activitySectionFormatString; }
    void setActivitySectionFormatString(const QString& format) { m_activitySectionFormatString = format; }
    bool generateSegmentSections() const { return m_generateSegmentSections; }
    void setGenerateSegmentSections(bool on) { m_generateSegmentSections = on; }
    // The segment matches of the track, ordered by start index.
    const QList<std::shared_ptr<const SegmentMatchRange>>& orderedSegmentMatchInfos() const
    {
        return m_orderedSegmentMatchInfos;
    }
    void setOrderedSegmentMatchInfos(QList<std::shared_ptr<const SegmentMatchRange>> infos)
    {
        m_orderedSegmentMatchInfos = std::move(infos);
    }
    // From a list of the store's own match objects.
    template <class Infos>
    void setOrderedSegmentMatchInfos(const Infos& infos)
    {
        m_orderedSegmentMatchInfos.clear();
        for (const auto& info : infos)
            m_orderedSegmentMatchInfos.append(info);
    }
    const std::shared_ptr<const SegmentNameLookup>& segments() const { return m_segments; }
    void setSegments(std::shared_ptr<const SegmentNameLookup> segments) { m_segments = std::move(segments); }

    // The annotation the next emitted point gets, and its style (1 new chainring, 2 new cog).
    const QString& pendingPointAnnotation() const { return m_pendingPointAnnotation; }
    void setPendingPointAnnotation(const QString& annotation) { m_pendingPointAnnotation = annotation; }
    int pendingAnnotationStyle() const { return m_pendingAnnotationStyle; }

    // The step distances of the track: the caller's when it handed in one for this track, else
    // made here on first use.
    std::shared_ptr<const TrackStepDistances> trackStepDistances();
    // A table made for another track is not taken.
    void setTrackStepDistances(std::shared_ptr<const TrackStepDistances> distances);
    // Off, every distance is computed where it is needed; results are the same either way.
    bool usesTrackStepDistances() const { return m_usesTrackStepDistances; }
    void setUsesTrackStepDistances(bool on) { m_usesTrackStepDistances = on; }

    // ---- unit conversion and the rules of each chart type ----
    // The value unchanged with strictlyUseMetricUnits, else in the user's unit.
    double convertValue(double value, int chartType) const;
    // Split value = sum of value × progress / split length.
    static bool usesWeightedAverage(int chartType);
    // Split value = sum / count.
    static bool producesAverageResult(int chartType);
    // Minimum and maximum swap.
    static bool producesReziprocalResult(int chartType);
    // The sum runs on across splits (duration with value type delta).
    static bool producesCummulativeResultForChartType(int chartType, int valueType);
    static bool needsAverageValueNormalization(int chartType, int valueType);
    static double normalizedAverageValueWithValue(double value, int chartType, int valueType);
    // Whole numbers (halves away from zero) for heart rate, cadence, power, calories, temperatures.
    static double roundedSplitValue(double value, int chartType);
    // A split's accumulated value in the chart unit, converted by convertValue. On the distance
    // basis speed and pace accumulate seconds over a length in metres, on the time basis metres
    // over a length in seconds.
    double normalizeValue(double value, double splitDistance, double elapsedTime, int basis, int chartType) const;

    // ---- track access and per-point values ----
    // Derives the recorded-data switches for a generation of the chart type.
    void prepareDataFlagsForChartType(int chartType);
    bool usePrecalculatedSpeed() const { return m_usePrecalculatedSpeed; }
    bool usePrecalculatedDistance() const { return m_usePrecalculatedDistance; }
    bool useRawAltitudeWhenRequestingAltitude() const { return m_useRawAltitudeWhenRequestingAltitude; }
    double altitudeForTrackPoint(const TrackPoint& point) const;
    // Geodesic, or with precalculated distances the first point's distance minus the second's.
    double distanceFromTrackPoint(const TrackPoint& point, const TrackPoint& other) const;
    // Appends a chart point without colour and answers it.
    static std::shared_ptr<QZChartPoint> addToPoints(QZChartPoints& points, double value, const QString& text,
                                                     double units, int chartType, qint64 startIndex, qint64 endIndex);
    // For a point whose altitude is 0: the nearest non-zero altitudes before and after it
    // (a NaN counts as non-zero), weighted by the summed step distances to them; one side's
    // altitude at a track end; NaN with neither.
    double interpolatedAltitudeAtPointIndex(qint64 index);
    // What the point contributes to a split of the chart type, measured from the reference.
    double crunchValueFromPoint(const TrackPoint& point, qint64 pointIndex, const TrackPoint& referencePoint, int basis,
                                int chartType);
    // Records the point's reading without using it; whether it had one.
    bool rememberLastPointValueForPoint(const TrackPoint& point, int chartType);
    // The reading in force at the index, for a generation that starts there.
    void presetLastPointValueToIndex(qint64 index, int chartType);
    double lastPointValue() const { return m_lastPointValue; }
    double twoPointAverageValueForValue(double value);
    void setMinMaxValue(double value, int chartType);

    // ---- track generations ----
    // Each emits into a sink or collects chart points (QZChartPoints) or compact values
    // (CrunchedValues). Nothing (false, or no result) for a track of fewer than 2 points; an
    // empty result when every point of the range is ignored. Index ranges are clipped to the track.

    // The engine: splits of the current split mode from the first to the last index.
    bool generateSplitsForType(CrunchedPointSink& sink, int basis, int chartType, int valueType, qint64 startIndex,
                               qint64 lastIndex, double lastPointValuePreset);
    template <class Points = QZChartPoints>
    std::optional<Points> generateSplitsForType(int basis, int chartType, int valueType, qint64 startIndex,
                                                qint64 lastIndex, double lastPointValuePreset)
    {
        return collect<Points>([&](CrunchedPointSink& sink) {
            return generateSplitsForType(sink, basis, chartType, valueType, startIndex, lastIndex, lastPointValuePreset);
        });
    }

    // One point per accepted track point.
    bool generateSequenceForBasis(CrunchedPointSink& sink, int basis, int chartType, int valueType, qint64 startIndex,
                                  qint64 endIndex);
    template <class Points = QZChartPoints>
    std::optional<Points> generateSequenceForBasis(int basis, int chartType, int valueType, qint64 startIndex,
                                                   qint64 endIndex)
    {
        return collect<Points>([&](CrunchedPointSink& sink) {
            return generateSequenceForBasis(sink, basis, chartType, valueType, startIndex, endIndex);
        });
    }
    template <class Points = QZChartPoints>
    std::optional<Points> generateSequenceForBasis(int basis, int chartType, int valueType)
    {
        return generateSequenceForBasis<Points>(basis, chartType, valueType, 0, lastTrackIndex());
    }

    // Splits of a fixed length in metres or seconds. -2 or less cuts the activity's distance or
    // duration into that many equal parts; above -2 up to 0 splits at the track's split points.
    // Normalized speed (29) is the speed adjusted by the gradient of each split.
    bool generateSplitsForBasis(CrunchedPointSink& sink, int basis, double splitDistance, int chartType, int valueType,
                                qint64 startIndex, qint64 lastIndex);
    template <class Points = QZChartPoints>
    std::optional<Points> generateSplitsForBasis(int basis, double splitDistance, int chartType, int valueType,
                                                 qint64 startIndex, qint64 lastIndex)
    {
        return collect<Points>([&](CrunchedPointSink& sink) {
            return generateSplitsForBasis(sink, basis, splitDistance, chartType, valueType, startIndex, lastIndex);
        });
    }
    template <class Points = QZChartPoints>
    std::optional<Points> generateSplitsForBasis(int basis, double splitDistance, int chartType, int valueType)
    {
        return generateSplitsForBasis<Points>(basis, splitDistance, chartType, valueType, 0, lastTrackIndex());
    }

    // Splits of the listed lengths in order, then the rest of the track as one split. The list
    // is used once per cruncher: a later custom-length generation continues where it ended.
    bool generateSplitsForBasis(CrunchedPointSink& sink, int basis, const std::vector<double>& splitDistances,
                                int chartType, int valueType);
    template <class Points = QZChartPoints>
    std::optional<Points> generateSplitsForBasis(int basis, const std::vector<double>& splitDistances, int chartType,
                                                 int valueType)
    {
        return collect<Points>([&](CrunchedPointSink& sink) {
            return generateSplitsForBasis(sink, basis, splitDistances, chartType, valueType);
        });
    }

    // One value of the chart type over the range; NaN when there is none.
    double splitValueForBasis(int basis, int chartType, int valueType, qint64 startIndex, qint64 endIndex);

    // Speed splits adjusted by the gradient of the same splits; value type delta gives the
    // adjustment alone. The sections are those of the gradient.
    bool generateNormalizedSpeedSplitsForType(CrunchedPointSink& sink, int basis, int valueType, qint64 startIndex,
                                              qint64 lastIndex);
    template <class Points = QZChartPoints>
    std::optional<Points> generateNormalizedSpeedSplitsForType(int basis, int valueType, qint64 startIndex,
                                                               qint64 lastIndex)
    {
        return collect<Points>([&](CrunchedPointSink& sink) {
            return generateNormalizedSpeedSplitsForType(sink, basis, valueType, startIndex, lastIndex);
        });
    }
    // Speed on a gradient (a fraction) as the effort of the same speed on the flat.
    static double normalizeSpeed(double speed, double gradient);

    // ---- zone and gear distributions (TarvikDataCruncherDistributions.cpp) ----
    // Every accepted point of the range counts its time or distance into the zone of its
    // value: (value − constant) / factor in the set's unit, the mirrored negative side for
    // negative values of a set that mirrors them. Without a zone set (the gears chart) it
    // counts into the gear in use. One point per counted zone or gear, valued by its share
    // of the total; empty when nothing was counted. Legend kinds: 0 zone bounds, 1 share,
    // 2 zone name, 3 amount.
    QZChartPoints generateDistributionForBasis(int basis, int chartType, int valueType, const TarvikDocumentZones* zones,
                                               double zonesFactor, double zonesConstant, int legend, qint64 startIndex,
                                               qint64 endIndex);
    // The zones index's counting of a whole track into the given counter, in metric chart
    // units; nothing when the activity lacks the chart type's data. The step distances
    // are used when they were made for this track.
    void updateDistributionCountersForActivity(const Activity& activity, TrackRef track, int basis, int chartType,
                                               const TarvikDocumentZones* zones,
                                               TarvikDocumentZonesCounter& zonesCounter,
                                               std::shared_ptr<const TrackStepDistances> stepDistances = nullptr);
    // The legend of a zone (null without one) or gear; `units` counted, `fraction` of the total.
    QString legendTextForDistributionCounter(double units, double fraction, const TarvikDocumentZone* zone,
                                             bool negative, int basis) const;
    // Seconds as a short time text, metres in the user's distance unit; null for another basis.
    static QString distributionLegendDescriptionForCounterValue(double units, int basis);

    // ---- bests and lap values (TarvikDataCruncherBests.cpp) ----
    // The activity's best segments of the kind the basis and chart type (19 best speed, 20
    // best pace, 21 best power, 31 best duration) ask for, padded with NaN points to the
    // length of the longest comparison list; none when there are no such segments.
    std::optional<QZChartPoints> generateBestsForBasis(int basis, int chartType,
                                                       const QList<TarvikBestsList>& comparisonSegments = {});
    // The same for any list; track indexes, or the largest integer for both when not wanted.
    // Best speed, pace and duration also list the activity's longest flat stretches.
    std::optional<QZChartPoints> generateBestsForSegments(const TarvikBestsList& segments, int basis, int chartType,
                                                          const QList<TarvikBestsList>& comparisonSegments,
                                                          bool shouldSetIndexes);
    std::optional<QZChartPoints> generateBestsWithSegments(const TarvikBestsList& segments, int basis, int chartType,
                                                           qint32 segmentType, qsizetype mustHaveNumberOfPoints,
                                                           bool shouldSetIndexes) const;
    static qint32 activitySegmentTypeWithBasis(int basis, int chartType);
    static qsizetype numberOfBestsForSegmentType(qint32 segmentType, const TarvikBestsList& segments);
    static qsizetype maximumNumberOfBestsForSegmentType(qint32 segmentType, const QList<TarvikBestsList>& allSegments);
    // The segment's name, else the flat stretch's text, else its distance or duration.
    static QString segmentLabelWithSegment(const TarvikActivitySegment& segment, int basis, int chartType,
                                           qint32 segmentType, const DistanceValueTransformer& distanceTransformer,
                                           const TimeIntervalValueTransformer& timeTransformer);
    // One point per lap of a swim activity (chart types 25 to 28 and 32) at the lap's position;
    // NaN for an inactive lap shown. Annotated with the stroke where it changes.
    QZChartPoints generateLapSequenceForBasis(int basis, int chartType, bool showInactive, bool showAnnotations) const;

    // ---- athlete-log charts (TarvikDataCruncherAthlete.cpp) ----
    // One point per log entry up to the next entry (the last one 1 s wide), NaN points day
    // by day through gaps of two days or more; one value per key, a missing one carried from
    // the entries before, then from the reference item. `additionalParameter` is the body
    // size of a BMI chart. None without points. The first date is set when it comes in empty.
    std::optional<QZChartPoints> calendarChartForAthleteHistoryWithChartType(
        int chartType, const QStringList& keys, double additionalParameter,
        const TarvikAthleteWeightHistoryItem* referenceItem, std::optional<platform::Date>& firstDateInTimeline);
    // The entry's values for the keys in the chart's unit; an activity chart type is a
    // programming error (assertion).
    std::vector<double> vitalValuesOfItem(const TarvikAthleteWeightHistoryItem& item, const QStringList& keys,
                                          int chartType, double weightFactor, double additionalParameter,
                                          const TarvikAthleteWeightHistoryItem* referenceItem);
    void addVitalForItem(const TarvikAthleteWeightHistoryItem& item, QZChartPoints& vitals, platform::Date date,
                         double units, const QStringList& keys, int chartType, double weightFactor,
                         double additionalParameter, const TarvikAthleteWeightHistoryItem* referenceItem);
    // NaN points of `numberOfValues` values from `fromDate`, one per calendar day, over `totalUnits` seconds.
    static void fillGapInVitals(QZChartPoints& vitals, qsizetype numberOfValues, platform::Date fromDate,
                                double totalUnits, const platform::Calendar& calendar);
    // NaN points over the last month up to today; the first date becomes the month's start.
    static QZChartPoints calendarChartForEmptyAthleteHistory(std::optional<platform::Date>& firstDateInTimeline);
    // The last value seen per key during an athlete chart.
    const QHash<QString, double>& lastValidVitals() const { return m_lastValidVitals; }

    // ---- history date ranges and summaries (TarvikDataCruncherHistory.cpp) ----
    // Activities ordered by date. Interval: PVSummaryInterval (0 day, 1 week, 2 month, 3 year);
    // any other interval has no units and no step.
    using ActivityList = QList<platform::Ref<Activity>>;

    // The start of the interval that holds the date; weeks begin on the calendar's first weekday.
    static platform::Date normalizedDateForDate(platform::Date date, int interval, const platform::Calendar& calendar);
    static unsigned calendarUnitsForNormalizationForInterval(int interval);
    static unsigned gapCalendarUnitsForInterval(int interval);
    static TarvikCalendarStep rangeUnitDeltaComponentsForInterval(int interval);
    // The number of intervals between two normalized dates, from the elapsed gap units.
    static qint64 deltaForGap(qint64 elapsedGapUnits, int interval);
    static qint64 elapsedGapUnits(platform::Date from, platform::Date to, int interval,
                                  const platform::Calendar& calendar);
    static TarvikHistoryDateRange dateRangeInfoDictionaryForActivities(QList<const Activity*> activities,
                                                                       platform::Date startDate, platform::Date endDate,
                                                                       bool hitGap, bool forecastRange);
    // Appends `delta` − 1 empty ranges after `fromDate`, one step each.
    void fillGapInRanges(TarvikHistoryDateRanges& ranges, qint64 delta, platform::Date fromDate,
                         const platform::Calendar& calendar, const TarvikCalendarStep& deltaComponents,
                         bool forecastRange);
    // Cuts the activities (those without a date are skipped) into one range per interval,
    // with empty intervals filled in or skipped, then `numberOfAdditionalEndRanges` − 1 forecast
    // ranges. The activity type ids come in the order first used. Answers the first date: the
    // first activity's interval, or the interval of the first visible activity in a stress chart.
    std::optional<platform::Date> buildHistoryDateRangesFromOrderedActivities(
        const ActivityList& activities, int interval, bool hidesEmptyIntervals, TarvikHistoryDateRanges& ranges,
        QStringList& usedActivityTypesIds, const platform::Calendar& calendar, qint64 numberOfAdditionalEndRanges);

    // One activity's figure of the chart type in the user's units; NaN when it has none. For
    // averages `resultDivisor` (preset to 1 by the caller) becomes the weight of the figure.
    double valueForActivity(const Activity& activity, int chartType, int valueType, double& resultDivisor) const;
    // The range's value from the running sum, divisor, minimum and maximum.
    double summaryValueForType(int chartType, int valueType, int interval);
    static bool summaryChartTypeSupportsTotal(int chartType);
    static bool summaryChartTypeSupportsAverage(int chartType);
    // One point per range (or, when adding, one more value on each existing point) of the
    // activities of the type, of the equipment item, or all of them when neither is given.
    void buildHistoryChartPoints(QZChartPoints& results, bool addingSubValues, const TarvikHistoryDateRanges& ranges,
                                 const std::optional<QString>& matchingActivityTypeId,
                                 const std::optional<QString>& matchingEquipmentId, int chartType, int valueType,
                                 int interval, bool useNanForMissing, const platform::Calendar& calendar);
    // The running values, or the zones counter while counting zones, as a new point of the range.
    std::shared_ptr<QZChartPoint> addSummaryValueToResults(QZChartPoints& results, platform::Date startDate,
                                                           platform::Date endDate, bool setDateOnPoint, int basis,
                                                           int chartType, int valueType, int interval,
                                                           bool relativeDistribution, const platform::Calendar& calendar);
    void addSecondaryValueToPoint(QZChartPoint& point, int chartType, int valueType, int interval);
    // Whether a matching activity of any range has a figure other than exactly 0 (NaN counts).
    bool historyDateRangesContainNonZeroValue(const TarvikHistoryDateRanges& ranges,
                                              const std::optional<QString>& activityTypeId,
                                              const std::optional<QString>& equipmentId, int chartType,
                                              int valueType) const;

    // ---- zone history (TarvikDataCruncherZoneHistory.cpp) ----
    // One point per range with the range's amount in zones 0 to numberOfZonesInItems (the
    // first zone the value, the others secondary values), added up from the index.
    void buildDistributionHistoryChartPoints(QZChartPoints& results, const TarvikHistoryDateRanges& ranges, int basis,
                                             int chartType, int valueType, int interval, bool relativeDistribution,
                                             const TarvikDataZonesDistributionIndex* zonesDistributionIndex,
                                             const platform::Calendar& calendar);
    // The colours of the zone set with the most zones among the activities' configurations.
    static void setupDistributionHistoryColors(QList<platform::Color>& colors, const ActivityList& activities,
                                               const TarvikDocumentVariableConfiguration& variableConfiguration,
                                               int chartType);

    // ---- training stress (TarvikDataCruncherStress.cpp) ----
    // LTS, STS, SB and the combined chart.
    static bool isStressChartType(int chartType);
    // Chart types 22 LTS, 23 STS, 24 SB and 36 all three, day by day; the days before the first
    // visible activity build the values up unseen, and without forecast the chart ends on the
    // last visible activity's day. Forecast days decay without load. None without points.
    std::optional<QZChartPoints> calendarStressChartFromOrderedActivities(
        const ActivityList& activities, int chartType, int valueType, const Activity* firstVisibleActivity,
        const Activity* lastVisibleActivity, qint64 forecastDays, std::optional<platform::Date>& firstDateInTimeline);
    void buildStressChartPoints(QZChartPoints& results, const TarvikHistoryDateRanges& ranges, int chartType,
                                int valueType, bool addForecastPoints, const platform::Calendar& calendar);
    std::shared_ptr<QZChartPoint> addHistoryStressValues(const std::vector<std::optional<double>>& values,
                                                         QZChartPoints& results, platform::Date startDate,
                                                         platform::Date endDate, const platform::Calendar& calendar);
    const Activity* firstVisibleActivityInStressChart() const { return m_firstVisibleActivityInStressChart; }
    const Activity* lastVisibleActivityInStressChart() const { return m_lastVisibleActivityInStressChart; }

    // ---- calendar charts and bests history (TarvikDataCruncherCalendar.cpp) ----
    struct CalendarChartRequest {
        bool stackedByActivityType = false;
        const TarvikActivityTypes* activityTypes = nullptr;
        bool stackedByEquipment = false;
        // The equipment to stack, in order, with a colour for each.
        QStringList equipmentIds;
        QList<platform::Color> orderedEquipmentColors;
        const TarvikEquipment* equipment = nullptr;
        int chartType = 0;
        int chartValueType = 0;
        int interval = 0;
        bool hidesEmptyIntervals = false;
        bool useNaNValuesForEmptyIntervals = false;
        bool buildDistributionHistory = false;
        int distributionBasis = 0;
        bool relativeDistribution = false;
        const TarvikDataZonesDistributionIndex* zonesDistributionIndex = nullptr;
        const TarvikDocumentVariableConfiguration* variableConfiguration = nullptr;
        qint64 numberOfAdditionalEndRanges = 0;
        // When set, the ranges are taken from it if it was cut alike, else cut into it.
        TarvikHistoryRangesCut* sharedRangesCut = nullptr;
    };
    // The request's shared cut when it was cut alike (else cut into it), or `ownCut` cut anew.
    const TarvikHistoryRangesCut& rangesCutForActivities(const ActivityList& activities,
                                                         const CalendarChartRequest& request,
                                                         const platform::Calendar& calendar,
                                                         TarvikHistoryRangesCut& ownCut);
    struct CalendarChartLegend {
        // One colour and one marker info (possibly empty) per series.
        QList<platform::Color> colors;
        QList<QVariantMap> valueInfos;
        // Set only when there are points.
        std::optional<platform::Date> firstDateInTimeline;
    };
    // The history chart of the request: training stress, zone history, stacked by activity type
    // or equipment, or one series. None without points.
    std::optional<QZChartPoints> calendarChartPointsFromOrderedActivities(const ActivityList& activities,
                                                                          const CalendarChartRequest& request,
                                                                          CalendarChartLegend& legend);
    // Legend markers; empty when there is nothing to show.
    static QVariantMap annotationInfoForActivityTypeId(const std::optional<QString>& typeId,
                                                       const std::optional<QString>& text,
                                                       const TarvikActivityTypes* activityTypes);
    static QVariantMap annotationInfoForEquipmentId(const QString& equipmentId, const std::optional<QString>& text,
                                                    const TarvikEquipment* equipment);
    static void addAnnotationInfo(const QVariantMap& info, QList<QVariantMap>& valueInfos);

    // Per segment length the best segment of the activities used for bests, labelled with its
    // activity's date and place; none without segments.
    std::optional<QZChartPoints> bestsChartFromOrderedActivities(const ActivityList& activities, int basis,
                                                                 int chartType, const TarvikActivityTypes* activityTypes,
                                                                 const QList<TarvikBestsList>& comparisonSegments);
    static void collectBestsWithSegment(const platform::Ref<TarvikActivitySegment>& segment, const Activity& activity,
                                        TarvikCombinedBests& combinedBests, const platform::DateFormatter& formatter,
                                        const TarvikActivityTypes* activityTypes);
    static TarvikBestsList sortedBests(const TarvikCombinedBests& combinedBests);

private:
    // A point of the walk: a track point with its index, or an interpolated split end (index -1),
    // with its time stamp read once.
    struct PointAt {
        const TrackPoint* point = nullptr;
        qint64 index = -1;
        std::optional<platform::Date> time;

        static PointAt of(const TrackPoint& point, qint64 index) { return {&point, index, point.timeStamp()}; }
    };
    // The points strictly between `before` and `after` all have altitude 0. When both ends have
    // an altitude, cumulative[k - before] sums the step distances from `before` to point k, so
    // each interpolation inside is O(1); with one end, its altitude serves without distances.
    struct ZeroAltitudeRun {
        qint64 before = -1;
        qint64 after = -1;
        double beforeAltitude = 0.0;
        double afterAltitude = 0.0;
        std::vector<double> cumulative;

        bool contains(qint64 index) const { return index > before && index < after; }
        double summedTo(qint64 index) const { return cumulative[size_t(index - before)]; }
    };
    // The sections of one generation so far.
    struct SectionWalk {
        QZChartSections sections;
        // Progress since the last section ended.
        double units = 0.0;
        // The track index at which the current segment section ends; none when the largest.
        qint64 boundary = std::numeric_limits<qint64>::max();
        // Position of the current match info; it is a gap before that match unless inMatch.
        qsizetype current = 0;
        bool inMatch = false;
    };

    template <class Points, class Generate>
    static std::optional<Points> collect(Generate&& generate)
    {
        PointCollector<Points> collector;
        if (!generate(collector))
            return std::nullopt;
        return std::move(collector.points);
    }
    qint64 lastTrackIndex() const { return m_activityTrack ? qint64(m_activityTrack->size()) - 1 : -1; }

    // Per-point values (TarvikDataCruncherPointValues.cpp).
    double crunchValue(const PointAt& point, qint64 pointIndex, const PointAt& reference, int basis, int chartType);
    double distanceBetween(const PointAt& point, const PointAt& reference);
    double literalInterpolatedAltitude(qint64 index);
    void findZeroAltitudeRun(qint64 index);
    double stepDistance(qint64 index);
    double presetReading(qint64 index, int chartType);

    // The engine (TarvikDataCruncherSplits.cpp).
    double nextSplitDistance();
    void addSplitDistance(double distance);
    double splitProgressForType(int basis, const PointAt& from, const PointAt& to);
    bool shouldIgnorePoint(const PointAt& point, const PointAt& reference, int basis, int chartType, bool* ignoredPointIsSplit,
                           bool* ignoredPointIsSplitForSections);
    bool hasPosition(const TrackPoint& point, int chartType) const;
    qint64 firstValidPointIndexWithBasis(int basis, int chartType, qint64 index, qint64 lastIndex);
    void resetRunningValues();
    void addToPoints(CrunchedPointSink& sink, double units, int basis, int chartType, int valueType, qint64 startIndex,
                     qint64 endIndex);
    void setSplitMode(double globalSplitDistance, bool singlePointSplits, bool onlyOneSplitValue);

    // Sections and annotations (TarvikDataCruncherSections.cpp).
    void beginSections(SectionWalk& walk);
    void advanceSections(SectionWalk& walk, qint64 index, bool atSplitPoint, double progress);
    void finishSections(SectionWalk& walk);
    void addActivitySection(SectionWalk& walk) const;
    void addSegmentSection(SectionWalk& walk) const;
    void segmentNameForMatchInfo(const SegmentMatchRange* info, qsizetype index, QString& sectionName,
                                 QString& shortName) const;
    void makeGearInfoAnnotationWithPoint(const TrackPoint& point);

    // Zone counting (TarvikDataCruncherDistributions.cpp).
    class ZoneCountingSink;
    void countDistributionSplit(double value, double units);
    void setupGearInfo();
    QZChartPoints chartPointsFromZoneDistributionCounters(int basis) const;
    void addDistributionCountersToResult(QZChartPoints& result, qint64 startingAtIndex, int direction, double sum,
                                         bool negative, int basis) const;
    void addDistributionCounter(double units, double sum, const TarvikDocumentZone& zone, QZChartPoints& result,
                                bool negative, int basis) const;
    void addGearDistributionCountersToResult(QZChartPoints& result, double sum, int basis) const;
    void countZoneDistribution(int basis, int chartType, int valueType, qint64 startIndex, qint64 endIndex);

    const Activity* m_activity = nullptr;
    TrackRef m_activityTrack;
    const TarvikAthlete* m_athlete = nullptr;
    TarvikAthleteWeightHistoryItem::List m_weightHistory;
    AthleteValuesOnDate m_athleteValues;
    bool m_athleteValuesRead = false;
    const TarvikAthlete* m_athleteValuesReadFrom = nullptr;

    std::shared_ptr<const TrackStepDistances> m_stepDistances;
    bool m_usesTrackStepDistances = true;
    // Whether this generation reads distances from the step table (worth it over much of the track).
    bool m_useStepDistances = false;
    std::optional<ZeroAltitudeRun> m_zeroAltitudeRun;

    double m_runningDistance = 0.0;
    double m_runningSum = 0.0;
    double m_runningSumWeighted = 0.0;
    double m_runningMinimumValue = std::numeric_limits<double>::max();
    double m_runningMaximumValue = -std::numeric_limits<double>::max();
    double m_runningDivisor = 0.0;
    std::optional<double> m_runningTwoPointAverageLastValue;
    double m_lastSplitValue = 0.0;
    qint64 m_lastStartIndex = 0;
    qsizetype m_emittedCount = 0;
    double m_lastPointValue = 0.0;

    double m_globalSplitDistance = 0.0;
    std::optional<std::vector<double>> m_splitDistances;
    qsizetype m_currentSplitDistanceIndex = 0;
    std::vector<double>* m_recordedSplitDistances = nullptr;
    bool m_singlePointSplits = false;
    bool m_onlyOneSplitValue = false;

    bool m_useCoordinatesForDistanceCalculation = true;
    bool m_useSpeedDataIfAvailable = false;
    bool m_usePrecalculatedSpeed = false;
    bool m_usePrecalculatedDistance = false;
    bool m_useRawAltitudeWhenRequestingAltitude = false;
    bool m_strictlyUseMetricUnits = false;
    std::optional<bool> m_metricUnitsForDistance;
    bool m_useNauticalUnits = false;

    QZChartSections m_chartSections;
    bool m_generateActivitySections = false;
    bool m_generateSegmentSections = false;
    QString m_activitySectionFormatString;
    QList<std::shared_ptr<const SegmentMatchRange>> m_orderedSegmentMatchInfos;
    std::shared_ptr<const SegmentNameLookup> m_segments;

    qint64 m_lastFrontGearToothCount = 0;
    qint64 m_lastRearGearToothCount = 0;
    QString m_pendingPointAnnotation;
    int m_pendingAnnotationStyle = 0;
    bool m_addGearChangeAnnotations = false;

    bool m_countingZoneDistribution = false;
    const TarvikDocumentZones* m_countingZones = nullptr;
    double m_zonesEvaluationFactor = 1.0;
    double m_zonesEvaluationConstant = 0.0;
    TarvikDocumentZonesCounter* m_zonesCounter = nullptr;
    int m_distributionLegend = 0;
    std::set<qint64> m_allFrontGears;
    std::set<qint64> m_allRearGears;

    QHash<QString, double> m_lastValidVitals;

    // Set for the duration of one stress chart.
    const Activity* m_firstVisibleActivityInStressChart = nullptr;
    const Activity* m_lastVisibleActivityInStressChart = nullptr;
};
