#pragma once

#include "framework/chart/QZChartDataPointsDrawData.h"
#include "framework/chart/QZChartSeriesDelegate.h"
#include "framework/common/ChartDataValues.h"
#include "platform/core/Geometry.h"
#include "platform/core/IndexSet.h"
#include "platform/core/Object.h"
#include "platform/core/ValueTransformer.h"
#include "platform/graphics/Color.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class QZLayerHostWindowController;
namespace platform {
class Menu;
}

// One data series of a chart: its points in x order and everything the axes, the drawer and
// the hit tests need to show them (display type, x units, value types, colours, zones,
// sections, axis hints), running statistics, optional sub-series sharing one frame, the
// visibility thinning and smoothing of the points, and the hit tests.
//
// A value counts as a number when it is present, not NaN and finite: infinities count as
// missing in the statistics, the thinning and the smoothing. Negative or non-finite point
// widths (units) count as 0, so x positions never run backwards.
class QZChartSeries : public platform::Object {
public:
    QZChartSeries();
    ~QZChartSeries() override;

    // Points

    // Gives the point its index, appends it and notes it for the statistics.
    void addPoint(std::shared_ptr<QZChartPoint> point);
    void addPoints(const QZChartPoints& points);
    // Takes the list over; into an empty series without copying it.
    void addPoints(QZChartPoints&& points);
    std::shared_ptr<QZChartPoint> addNamedPoint(const QString& name, const std::vector<std::optional<double>>& numbers,
                                                double units, qint64 startIndex, qint64 endIndex,
                                                const platform::Color& color = {});
    // Appends the other points' values to the points at the same index; points beyond the
    // list's end get one NaN value each.
    void addSecondaryPoints(const QZChartPoints& points);
    void removeAllPoints();
    // Also drops axisPoints, colours, value names and infos, here and in every sub-series.
    void clear();
    qint64 count() const { return static_cast<qint64>(m_data.size()); }
    const QZChartPoints& pointsData() const { return m_data; }
    QZChartPoints points() const { return m_data; }
    // Raises platform::RangeException for an index out of range.
    const std::shared_ptr<QZChartPoint>& pointAtIndex(qint64 index) const;

    // Sub-series

    const std::vector<std::shared_ptr<QZChartSeries>>& subSeries() const { return m_subSeries; }
    bool hasSubSeries() const { return !m_subSeries.empty(); }
    // The child gets this series as superSeries and shares its draw data.
    void addSubSeries(std::shared_ptr<QZChartSeries> series);
    // Observers of "subSeries" hear the change.
    void removeSubSeries();
    QZChartSeries* superSeries() const { return m_superSeries; }
    void setSuperSeries(QZChartSeries* series) { m_superSeries = series; }
    const std::shared_ptr<QZChartDataPointsDrawData>& drawData() const { return m_drawData; }
    void setDrawData(std::shared_ptr<QZChartDataPointsDrawData> drawData) { m_drawData = std::move(drawData); }
    QZChartSeriesDelegate* delegate() const { return m_delegate; }
    void setDelegate(QZChartSeriesDelegate* delegate) { m_delegate = delegate; }
    // Read by the vertical axis; nothing in the series fills it.
    std::vector<std::shared_ptr<QZChartSeries>>& axisPointsOf() { return m_axisPointsOf; }

    // Statistics and totals

    void resetMinMaxAverage();
    void takeNoteOfPointForMinMaxAverage(const QZChartPoint& point);
    double minPointValue() const { return m_minPointValue; }
    double maxPointValue() const { return m_maxPointValue; }
    double negativePointValuesSum() const { return m_negativePointValuesSum; }
    double positivePointValuesSum() const { return m_positivePointValuesSum; }
    double averageValue() const { return m_averageValue; }
    qint64 subMaximumNumberOfValuesInPoints() const;
    qint64 maximumNumberOfValuesInPoints();
    double subTotalUnits() const { return m_totalUnitsPrecalculated; }
    double totalUnits() const;
    double xStartValue() const;
    double xEndValue() const;
    // NaN when any point's value there is NaN.
    double totalValueSumAtValueIndex(qint64 index) const;
    double maximumPointUnitsAtIndex(qint64 index) const;
    // The width a point counts with: its units, or 0 when they are negative or not finite.
    static double effectiveUnits(const QZChartPoint& point)
    {
        const double units = point.units();
        return std::isfinite(units) && units > 0 ? units : 0.0;
    }
    // Value v of the point when it is a number, else NaN (also beyond the point's values).
    static double numberAtIndex(const QZChartPoint& point, qint64 valueIndex)
    {
        if (valueIndex < 0 || valueIndex >= point.numberOfValues())
            return std::numeric_limits<double>::quiet_NaN();
        const std::optional<double>& value = point.pointValues()[size_t(valueIndex)]->value();
        return value && std::isfinite(*value) ? *value : std::numeric_limits<double>::quiet_NaN();
    }

    // Colours and zones

    const std::vector<platform::Color>& chartColors() const { return m_chartColors; }
    void setChartColors(std::vector<platform::Color> colors) { m_chartColors = std::move(colors); }
    // The last colour; a null colour when there is none.
    platform::Color chartColor() const { return m_chartColors.empty() ? platform::Color() : m_chartColors.back(); }
    void addColor(const platform::Color& color) { m_chartColors.push_back(color); }
    void addColors(const std::vector<platform::Color>& colors);
    // Added in ascending order of upper value.
    const std::vector<std::shared_ptr<QZChartDataPointsZone>>& zones() const { return m_zones; }
    void addZone(const QString& name, const platform::Color& color, double maxValue);
    void clearZones();
    // The lowest zone from which every later zone reaches the value; null above the last,
    // for NaN and without zones.
    std::shared_ptr<QZChartDataPointsZone> zoneOfValue(double value) const;

    // The title when no identifier is set.
    QString identifier() const { return m_identifier.isEmpty() ? m_title : m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }

    // X axis value at which the first point starts.
    double unitStartValue() const { return m_unitStartValue; }
    void setUnitStartValue(double value) { m_unitStartValue = value; }
    // Offset in units the drawer adds to every point's position.
    double relativeUnitStartValue() const { return m_relativeUnitStartValue; }
    void setRelativeUnitStartValue(double value) { m_relativeUnitStartValue = value; }
    // X axis value of one unit.
    double unitValue() const { return m_unitValue; }
    void setUnitValue(double value) { m_unitValue = value; }
    // Smallest label step of the horizontal axis, in units.
    double unitMinIncrease() const { return m_unitMinIncrease; }
    void setUnitMinIncrease(double value) { m_unitMinIncrease = value; }
    bool increaseUnitsInMultiplesOfUnitMinIncrease() const { return m_increaseUnitsInMultiplesOfUnitMinIncrease; }
    void setIncreaseUnitsInMultiplesOfUnitMinIncrease(bool value) { m_increaseUnitsInMultiplesOfUnitMinIncrease = value; }
    // The horizontal axis shows the points' own texts.
    bool useCustomTextLabelsOnXAxis() const { return m_useCustomTextLabelsOnXAxis; }
    void setUseCustomTextLabelsOnXAxis(bool value) { m_useCustomTextLabelsOnXAxis = value; }
    bool centerLablesOnXAxis() const { return m_centerLablesOnXAxis; }
    void setCenterLablesOnXAxis(bool value) { m_centerLablesOnXAxis = value; }
    // Labels come from the points' dates.
    bool isTimeline() const { return m_isTimeline; }
    void setIsTimeline(bool value) { m_isTimeline = value; }
    int timelineType() const { return m_timelineType; }
    void setTimelineType(int value) { m_timelineType = value; }
    // 0 bars, 1 line, 2 dots, 3 pie.
    int displayType() const { return m_displayType; }
    void setDisplayType(int value) { m_displayType = value; }
    // Where a line point sits in its width: 0 middle, 1 start, 2 end.
    int linePointOrigin() const { return m_linePointOrigin; }
    void setLinePointOrigin(int value) { m_linePointOrigin = value; }
    int xValueType() const { return m_xValueType; }
    void setXValueType(int value) { m_xValueType = value; }
    // Chooses the number texts (QZChartNumberFormatter).
    int yValueType() const { return m_yValueType; }
    void setYValueType(int value) { m_yValueType = value; }
    const QStringList& valueNames() const { return m_valueNames; }
    void setValueNames(QStringList value) { m_valueNames = std::move(value); }
    const QVariantList& valueInfos() const { return m_valueInfos; }
    void setValueInfos(QVariantList value) { m_valueInfos = std::move(value); }
    bool stackedDisplay() const { return m_stackedDisplay; }
    void setStackedDisplay(bool value) { m_stackedDisplay = value; }
    bool doNotFill() const { return m_doNotFill; }
    void setDoNotFill(bool value) { m_doNotFill = value; }
    bool assumeMultiValuesAreNonOverlapping() const { return m_assumeMultiValuesAreNonOverlapping; }
    void setAssumeMultiValuesAreNonOverlapping(bool value) { m_assumeMultiValuesAreNonOverlapping = value; }
    bool preventMultiValueColorShading() const { return m_preventMultiValueColorShading; }
    void setPreventMultiValueColorShading(bool value) { m_preventMultiValueColorShading = value; }
    const QString& title() const { return m_title; }
    void setTitle(QString value) { m_title = std::move(value); }
    const QString& unitLabel() const { return m_unitLabel; }
    void setUnitLabel(QString value) { m_unitLabel = std::move(value); }
    const std::shared_ptr<platform::Menu>& menu() const { return m_menu; }
    void setMenu(std::shared_ptr<platform::Menu> value) { m_menu = std::move(value); }
    const platform::Rect& legendRect() const { return m_legendRect; }
    void setLegendRect(platform::Rect value) { m_legendRect = std::move(value); }
    bool selected() const { return m_selected; }
    void setSelected(bool value) { m_selected = value; }
    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool value) { m_highlighted = value; }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 value) { m_tag = value; }
    const QVariant& representedObject() const { return m_representedObject; }
    void setRepresentedObject(QVariant value) { m_representedObject = std::move(value); }
    bool displaysAccessoryButton() const { return m_displaysAccessoryButton; }
    void setDisplaysAccessoryButton(bool value) { m_displaysAccessoryButton = value; }
    bool supportsZoom() const { return m_supportsZoom; }
    void setSupportsZoom(bool value) { m_supportsZoom = value; }
    bool displaysAverage() const { return m_displaysAverage; }
    // Observable: display controllers redraw their content.
    void setDisplaysAverage(bool value) { setAndNotify(m_displaysAverage, value, QStringLiteral("displaysAverage")); }
    // Selections get no end markers.
    bool pointsRepresentIndividualDatasets() const { return m_pointsRepresentIndividualDatasets; }
    void setPointsRepresentIndividualDatasets(bool value) { m_pointsRepresentIndividualDatasets = value; }
    qint64 distributionStartIndex() const { return m_distributionStartIndex; }
    void setDistributionStartIndex(qint64 value) { m_distributionStartIndex = value; }
    qint64 distributionEndIndex() const { return m_distributionEndIndex; }
    void setDistributionEndIndex(qint64 value) { m_distributionEndIndex = value; }
    const std::shared_ptr<platform::ValueTransformer>& numberTransformer() const { return m_numberTransformer; }
    void setNumberTransformer(std::shared_ptr<platform::ValueTransformer> value) { m_numberTransformer = std::move(value); }
    const QZChartSections& sections() const { return m_sections; }
    void setSections(QZChartSections value) { m_sections = std::move(value); }
    bool supportsMetrics() const { return m_supportsMetrics; }
    void setSupportsMetrics(bool value) { m_supportsMetrics = value; }
    // Smoothing averages the points' value sums.
    bool usePointSumForRollingInterpolation() const { return m_usePointSumForRollingInterpolation; }
    void setUsePointSumForRollingInterpolation(bool value) { m_usePointSumForRollingInterpolation = value; }
    bool allowsDuplicateSectionLabels() const { return m_allowsDuplicateSectionLabels; }
    void setAllowsDuplicateSectionLabels(bool value) { m_allowsDuplicateSectionLabels = value; }
    const std::shared_ptr<QZLayerHostWindowController>& layerHostWindowController() const { return m_layerHostWindowController; }
    void setLayerHostWindowController(std::shared_ptr<QZLayerHostWindowController> value) { m_layerHostWindowController = std::move(value); }
    double minValueAxisFactor() const { return m_minValueAxisFactor; }
    void setMinValueAxisFactor(double value) { m_minValueAxisFactor = value; }
    double maxValueAxisFactor() const { return m_maxValueAxisFactor; }
    void setMaxValueAxisFactor(double value) { m_maxValueAxisFactor = value; }
    // NaN: no fixed end.
    double presetMinAxisValue() const { return m_presetMinAxisValue; }
    void setPresetMinAxisValue(double value) { m_presetMinAxisValue = value; }
    double presetMaxAxisValue() const { return m_presetMaxAxisValue; }
    void setPresetMaxAxisValue(double value) { m_presetMaxAxisValue = value; }
    // Zones apply to the magnitude of a value.
    bool zonesMirrorNegative() const { return m_zonesMirrorNegative; }
    void setZonesMirrorNegative(bool value) { m_zonesMirrorNegative = value; }
    // Further series that widen the vertical axis range.
    const std::shared_ptr<QZChartSeries>& axisPoints() const { return m_axisPoints; }
    void setAxisPoints(std::shared_ptr<QZChartSeries> value) { m_axisPoints = std::move(value); }
    const std::vector<std::shared_ptr<QZChartSeries>>& linkedPoints() const { return m_linkedPoints; }
    void setLinkedPoints(std::vector<std::shared_ptr<QZChartSeries>> value) { m_linkedPoints = std::move(value); }

    // Point reduction (thinning) of line and dot series

    // Marks the points to draw for a series `xWidth` pixels wide at the current zoom, with
    // `yPixelsPerUnit` pixels per value unit; an epsilon of 0 or less is chosen from the
    // density. Asked again with the same width, scale and epsilon, nothing is done.
    void reduceVisibleDataPoints(double yPixelsPerUnit, double xWidth, double epsilon);
    void subReduceVisibleDataPoints(double yPixelsPerUnit, double xWidth, double epsilon);
    // Every point's accumulatedUnits: its right edge in pixels from the series' start.
    void calculateAccumulatedPixelUnitsForTotalWidth(double width);
    void reduceVisibleDataPointsWithEpsilon(double epsilon, double yPixelsPerUnit, double xWidth, qint64 numberOfPoints);
    // One Ramer-Douglas-Peucker step for a value index between two point indexes; adds the
    // kept indexes to `visibleIndexes` and answers how many split points it kept.
    qint64 reduceVisibleDataPointsAtIndex(qint64 valueIndex, double epsilon, double yPixelsPerUnit, qint64 fromIndex,
                                          qint64 toIndex, std::vector<qint64>& visibleIndexes);
    // The first point from `start` in the direction (+1 or -1) whose value 0 is a number; -1 for none.
    qint64 indexOfPointWithValidDataFromIndex(qint64 start, int direction) const;
    // The same for a value index; platform::IndexSet::NotFound for none.
    qint64 firstNonNANValueAtValueIndex(qint64 valueIndex, qint64 start, int direction) const;
    void resetPointVisibility(bool visible);
    void setPointsAtIndexes(const platform::IndexSet& indexes, bool visible);
    void setNanPointsVisible(bool visible);
    void makeRequiredPointsVisible();
    void fillVisibleGaps();
    void reduceSpikes() {}
    // The next reduction works again even for the same width, scale and epsilon; points,
    // values and selection ends changing call it.
    void invalidatePointReduction();
    // Changes whenever points or sub-series are added or removed (with each invalidation
    // above), so that what was read from the points can be known to still hold.
    quint64 pointsGeneration() const { return m_pointsGeneration; }
    // Counts the times a display controller prepared the series' drawing (thinning, point rects,
    // draw data), so that a controller can tell whether another one redid it since its own.
    quint64 contentPreparations() const { return m_contentPreparations; }
    void didPrepareContent() { ++m_contentPreparations; }
    // The epsilon of the last pass of the last reduction (after any doubling).
    double lastReductionEpsilon() const { return m_lastReductionEpsilon; }
    // The epsilon the automatic mode starts with for n points at p pixels per point.
    static double automaticEpsilon(double pixelsPerPoint, qint64 numberOfPoints);
    // Above this many points per pixel column, only each column's first, last, lowest and
    // highest point enter the passes.
    static constexpr double kColumnPrePassDensity = 2.0;
    void setUsesColumnPrePass(bool uses) { m_usesColumnPrePass = uses; }
    // A point that enters the passes of the column pre-pass, with what the passes read of it,
    // so that they need not reach for the point again.
    struct ReductionCandidate {
        qint64 index;
        double x, y;
        bool hasFirstValue; // value 0 is a number: the passes start and end only on such points
    };
    using ReductionCandidates = std::vector<ReductionCandidate>;

    // Smoothing

    void prepareForApplyingRollingInterpolation();
    // A rolling unit-weighted mean over `width` units; with usingOriginal it starts again from
    // the values kept before the first smoothing.
    void applyRollingInterpolation(double width, bool usingOriginalValues);
    void subApplyRollingInterpolation(double width, bool usingOriginalValues);
    // The smoothing of this series' own points, touching nothing else (its figures are noted
    // after, since noting also reaches the parent).
    void smoothOwnPoints(double width, bool usingOriginalValues);
    // Work on the sub-series that touches only each one's own points and state: the curves of
    // several activities are long, and each is handled on its own thread.
    void forEachSubSeriesSideBySide(const std::function<void(QZChartSeries&)>& work);
    void runInterpolation(double width, qint64 valueIndex);
    void cleanLeadingAndTrailingNaNValuesForIndex(qint64 valueIndex);
    void cleanLeadingOrTrailingNaNValuesForIndex(qint64 valueIndex, qint64 startIndex, int direction);
    void copyTemporaryValues();

    // Track indexes to the indexes of the points that cover them.
    platform::IndexSet pointIndexesForStartEndIndexes(const platform::IndexSet& trackIndexes) const;
    qint64 pointIndexOfPointWithStartOrEndIndex(qint64 trackIndex, qint64 start, bool isFirst, bool isLast) const;
    // True while every point's track range starts and ends no earlier than the one before it.
    bool pointsInTrackOrder() const { return m_pointsInTrackOrder; }

    // Hit tests (coordinates of the series' content layer)

    // The point under `point`, searching the sub-series (only `series` when it is set on
    // entry) or the series itself; `series` names where the point was found, `valueIndex`
    // the value hit (NotFound when none).
    std::shared_ptr<QZChartPoint> findChartDataPointByPoint(const platform::Point& point,
                                                            const platform::Point& movementReferencePoint,
                                                            qint64& valueIndex, bool findingSelectionStart,
                                                            bool findByXValueOnly, QZChartSeries*& series);
    std::shared_ptr<QZChartPoint> subFindChartDataPointByPoint(const platform::Point& point,
                                                               const platform::Point& movementReferencePoint,
                                                               qint64& valueIndex, bool findingSelectionStart,
                                                               bool findByXValueOnly) const;
    std::shared_ptr<QZChartPoint> findPieChartDataPointByPoint(const platform::Point& point, qint64& valueIndex) const;
    std::shared_ptr<QZChartPoint> findBarChartDataPointByPoint(const platform::Point& point, qint64 movement,
                                                               qint64& valueIndex, bool ignoreYCoordinate) const;
    std::shared_ptr<QZChartPoint> findLineChartDataPointByPoint(const platform::Point& point,
                                                                const platform::Point& referencePoint,
                                                                qint64& valueIndex, bool findingSelectionStart,
                                                                bool ignoreYCoordinate) const;
    // The nearest visible points left and right of the point's x; false when neither exists.
    bool findLineNeighborPointsForPoint(const platform::Point& point, std::shared_ptr<QZChartPoint>& leftNeighbor,
                                        std::shared_ptr<QZChartPoint>& rightNeighbor) const;
    bool determineIfChartDataPointIsExactMatch(const QZChartPoint& chartPoint, const platform::Point& point,
                                               qint64& valueIndex, bool ignoreYCoordinate) const;
    bool lineAreaBetweenChartDataPoint(const QZChartPoint& left, const QZChartPoint& right,
                                       const platform::Point& point, qint64& valueIndex) const;
    // Line and dot rectangles are widened by 5 pixels on either side.
    bool isPointInValueRect(const platform::Point& point, const platform::Rect& rect, bool ignoreYCoordinate) const;
    static bool isPointInPieSlice(const platform::Point& point, const platform::Point& center, double radius,
                                  double startAngle, double endAngle);

private:
    void noteAllPointsAgain();
    double pixelsPerUnitForWidth(double width) const;
    // What the one sweep over a dense series gathers for the passes after it.
    struct ReductionSweep {
        std::vector<qint64> first, last;             // per value index, NotFound without a number
        std::vector<ReductionCandidates> candidates; // per value index, with the column pre-pass
        std::vector<qint64> required;                // points that must be displayed
        qint64 pointsWithoutNumber = 0;
    };
    void sweepHidingPoints(double width, qint64 valueCount, bool collectCandidates, ReductionSweep& sweep);
    void reducePointsAlreadyHidden(double epsilon, double yPixelsPerUnit, double xWidth, qint64 numberOfPoints,
                                   const ReductionSweep* sweep = nullptr, std::vector<qint64>* shown = nullptr);
    void fillGapsBetween(std::vector<qint64> shown);
    void appendPoint(const std::shared_ptr<QZChartPoint>& point);
    static bool pointFollowsInTrackOrder(const QZChartPoint* previous, const QZChartPoint& point);
    ReductionCandidates columnCandidates(qint64 valueIndex, qint64 first, qint64 last) const;
    static qint64 reduceCandidates(const ReductionCandidates& candidates, double epsilon, double yPixelsPerUnit,
                                   std::vector<qint64>& visibleIndexes);
    qint64 vertexIndexAtOrAfter(double x) const;

    QZChartPoints m_data;
    std::vector<std::shared_ptr<QZChartSeries>> m_subSeries;
    QZChartSeries* m_superSeries = nullptr;
    std::shared_ptr<QZChartDataPointsDrawData> m_drawData;
    QZChartSeriesDelegate* m_delegate = nullptr;
    std::vector<std::shared_ptr<QZChartSeries>> m_axisPointsOf;
    std::vector<platform::Color> m_chartColors;
    std::vector<std::shared_ptr<QZChartDataPointsZone>> m_zones;
    QString m_identifier;
    double m_unitStartValue = 0.0;
    double m_relativeUnitStartValue = 0.0;
    double m_unitValue = 0.0;
    double m_unitMinIncrease = 1.0;
    bool m_increaseUnitsInMultiplesOfUnitMinIncrease = false;
    bool m_useCustomTextLabelsOnXAxis = false;
    bool m_centerLablesOnXAxis = false;
    bool m_isTimeline = false;
    int m_timelineType = 0;
    int m_displayType = 0;
    int m_linePointOrigin = 0;
    int m_xValueType = 0;
    int m_yValueType = 0;
    QStringList m_valueNames;
    QVariantList m_valueInfos;
    bool m_stackedDisplay = false;
    bool m_doNotFill = false;
    bool m_assumeMultiValuesAreNonOverlapping = false;
    bool m_preventMultiValueColorShading = false;
    QString m_title;
    QString m_unitLabel;
    std::shared_ptr<platform::Menu> m_menu;
    platform::Rect m_legendRect;
    bool m_selected = false;
    bool m_highlighted = false;
    qint64 m_tag = 0;
    QVariant m_representedObject;
    bool m_displaysAccessoryButton = false;
    bool m_supportsZoom = true;
    bool m_displaysAverage = false;
    bool m_pointsRepresentIndividualDatasets = false;
    qint64 m_distributionStartIndex = 0;
    qint64 m_distributionEndIndex = 0;
    std::shared_ptr<platform::ValueTransformer> m_numberTransformer;
    QZChartSections m_sections;
    bool m_supportsMetrics = false;
    bool m_usePointSumForRollingInterpolation = false;
    bool m_allowsDuplicateSectionLabels = false;
    std::shared_ptr<QZLayerHostWindowController> m_layerHostWindowController;
    double m_minValueAxisFactor = 0.9;
    double m_maxValueAxisFactor = 1.05;
    double m_presetMinAxisValue = std::numeric_limits<double>::quiet_NaN();
    double m_presetMaxAxisValue = std::numeric_limits<double>::quiet_NaN();
    bool m_zonesMirrorNegative = false;
    std::shared_ptr<QZChartSeries> m_axisPoints;
    std::vector<std::shared_ptr<QZChartSeries>> m_linkedPoints;

    double m_minPointValue = std::numeric_limits<double>::max();
    double m_maxPointValue = -std::numeric_limits<double>::max();
    double m_negativePointValuesSum = std::numeric_limits<double>::max();
    double m_positivePointValuesSum = -std::numeric_limits<double>::max();
    double m_averageValue = 0.0;
    double m_averageUnitsSum = 0.0;
    double m_averageValueSumUnits = 0.0;
    double m_totalUnitsPrecalculated = 0.0;
    bool m_pointsInTrackOrder = true;
    qint64 m_maximumNumberOfValuesInPointsPrecalculated = 0;

    // What the last reduction was asked for; it stands until asked for something else.
    struct ReductionRequest {
        double yPixelsPerUnit = 0.0;
        double xWidth = 0.0;
        double epsilon = 0.0;
        bool operator==(const ReductionRequest&) const = default;
    };
    std::optional<ReductionRequest> m_lastReduction;
    // Points without any number as of the last sweep; unknown once points or values change.
    std::optional<qint64> m_pointsWithoutNumber;
    // Kept for their capacity only.
    ReductionSweep m_reductionSweep;
    std::vector<qint64> m_reductionPass;
    double m_lastReductionEpsilon = 0.0;
    bool m_usesColumnPrePass = true;
    quint64 m_pointsGeneration = 0;
    quint64 m_contentPreparations = 0;
};
