/*
 * Holds the activity-chart preferences that extend the base chart preferences: the chart, value
 * and display types on offer, a fixed table of bar split values, and the grid, selection-metrics,
 * subdivision and basis settings. A split value is looked up by a basis and by an index such as a
 * series item's bar split index. Encoding and decoding hand the base class's keys to the base
 * first and then handle this class's own. Decoding also turns the older sectionsHidden flag into a
 * subdivision.
 */
#include "src/core/library/TarvikDocumentChartPreferences.h"

#include "src/core/library/PlainKeyedDecoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

using ChartPreferences = TarvikDocumentChartPreferences;

namespace {

const QString kShowGridLinesKey = QStringLiteral("showGridLines");
const QString kSelectionMetricsHiddenKey = QStringLiteral("selectionMetricsHidden");
const QString kSubdivisionKey = QStringLiteral("subdivision");
const QString kChartBasisKey = QStringLiteral("chartBasis");
// Before subdivisions there were sections, shown unless hidden.
const QString kSectionsHiddenKey = QStringLiteral("sectionsHidden");

} // namespace

const platform::KeyTable& ChartPreferences::staticKeyTable()
{
    // subdivisionSimple is derived from subdivision, so its dependsOn entry makes its observers
    // hear every subdivision change, including one made through setSubdivisionSimple. The
    // split-index bounds are read-only because they follow from the fixed split table.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<ChartPreferences>(&TarvikDocumentBaseChartPreferences::staticKeyTable())
            .property(QStringLiteral("chartBasis"), &ChartPreferences::chartBasis, &ChartPreferences::setChartBasis)
            .property(QStringLiteral("showGridLines"), &ChartPreferences::showGridLines, &ChartPreferences::setShowGridLines)
            .property(QStringLiteral("selectionMetricsHidden"), &ChartPreferences::selectionMetricsHidden,
                      &ChartPreferences::setSelectionMetricsHidden)
            .property(QStringLiteral("subdivision"), &ChartPreferences::subdivision, &ChartPreferences::setSubdivision)
            .property(QStringLiteral("subdivisionSimple"), &ChartPreferences::subdivisionSimple,
                      &ChartPreferences::setSubdivisionSimple)
            .readOnly(QStringLiteral("minimumBarSplitIndex"), &ChartPreferences::minimumBarSplitIndex)
            .readOnly(QStringLiteral("maximumBarSplitIndex"), &ChartPreferences::maximumBarSplitIndex)
            .dependsOn(QStringLiteral("subdivisionSimple"), {QStringLiteral("subdivision")})
            .build();
    return table;
}

ChartPreferences::TarvikDocumentChartPreferences()
{
    m_primaryChartTypes = chartTypes({
        {PVChartTypeSpeed, "CT:Speed"},
        {PVChartTypePace, "CT:Pace"},
        {PVChartTypeDuration, "CT:Duration"},
        {PVChartTypeDistance, "CT:Distance"},
        {PVChartTypeElevation, "CT:Elevation"},
        {PVChartTypeElevationRaw, "CT:Elevation (raw)"},
        {PVChartTypeHeartRate, "CT:Heart Rate"},
        {PVChartTypeCadence, "CT:Cadence"},
        {PVChartTypePower, "CT:Power"},
        {PVChartTypeCalories, "CT:Calories"},
        {PVChartTypeGradient, "CT:Gradient"},
        {PVChartTypeAscent, "CT:Ascent"},
        {PVChartTypeClimb, "CT:Climb"},
        {PVChartTypeRateOfClimb, "CT:Rate of Climb"},
        {PVChartTypeSamples, "CT:Samples"},
        {PVChartTypeEnergy, "CT:Energy"},
        {PVChartTypeTemperature, "CT:Temperature"},
        {PVChartTypeVerticalOscillation, "CT:Vertical Oscillation"},
        {PVChartTypeStanceTime, "CT:Stance Time"},
        {PVChartTypeLeftRightBalance, "CT:Left-Right Balance"},
        {PVChartTypeHeartRatePercentHRmax, "CT:Heart Rate % HRmax"},
    });
    // Gears is offered only here among the distribution types, not among the primary ones.
    m_distributionChartTypes = chartTypes({
        {PVChartTypeSpeed, "CT:Speed"},
        {PVChartTypePace, "CT:Pace"},
        {PVChartTypeElevation, "CT:Elevation"},
        {PVChartTypeHeartRate, "CT:Heart Rate"},
        {PVChartTypeCadence, "CT:Cadence"},
        {PVChartTypePower, "CT:Power"},
        {PVChartTypeGradient, "CT:Gradient"},
        {PVChartTypeGears, "CT:Gears"},
    });
    m_bestsChartTypes = chartTypes({
        {PVChartTypeBestSpeed, "CT:Best Speed"},
        {PVChartTypeBestPace, "CT:Best Pace"},
        {PVChartTypeBestPower, "CT:Best Power"},
        {PVChartTypeBestDuration, "CT:Best Duration"},
    });
    m_swimChartTypes = chartTypes({
        {PVChartTypeSwimPace, "CT:Swim Pace"},
        {PVChartTypeSwimStrokes, "CT:Swim Strokes"},
        {PVChartTypeSWOLF, "CT:SWOLF"},
        {PVChartTypeNormalizedSWOLF, "CT:Normalized SWOLF"},
        {PVChartTypeSwimDuration, "CT:Swim Duration"},
    });
    // Bars offer minimum and maximum in addition to average and delta.
    m_chartValueTypesForBars = valueTypes({
        {PVChartValueTypeAverage, "CVT:Average"},
        {PVChartValueTypeMinimum, "CVT:Minimum"},
        {PVChartValueTypeMaximum, "CVT:Maximum"},
        {PVChartValueTypeDelta, "CVT:Delta"},
    });
    // Lines offer only average, labelled as a value, and delta. This mirrors
    // adjustedValueTypeForDisplayType, which on a switch from bar to line keeps only the chart
    // type's default or delta.
    m_chartValueTypesForLines = valueTypes({
        {PVChartValueTypeAverage, "CVT:Value"},
        {PVChartValueTypeDelta, "CVT:Delta"},
    });
    m_chartDisplayTypes = displayTypes({
        {PVChartDisplayTypeBar, "CDT:Bar"},
        {PVChartDisplayTypeLine, "CDT:Line"},
        {PVChartDisplayTypeDot, "CDT:Dot"},
    });
    // Sixteen pairs, indexes 0 to 15, each {distance, seconds}: index 5 is 1 distance unit or 300
    // s, and index 12 is 50 or 7200 s. The last three split by laps and hold the same negative
    // number in both columns, so the basis does not change them. maximumBarSplitIndex follows the
    // size of this list.
    m_possibleSplitValues = {
        {0.1, 15},  {0.2, 30},   {0.25, 60},  {0.4, 90},   {0.5, 120}, {1, 300},   {2, 600},   {3, 900},
        {4, 1200},  {5, 1800},   {10, 2700},  {20, 3600},  {50, 7200}, {-4, -4},   {-2, -2},   {-1, -1},
    };
}

double ChartPreferences::chartSplitValueForBasis(int basis, qint64 index) const
{
    // Example: basis 1 at index 5 gives 300, while index 16, index −1 or basis 2 gives −1. The
    // basis doubles as the column index, which relies on distance being 0 and time being 1.
    if (index < 0 || index >= m_possibleSplitValues.size() || (basis != PVChartBasisDistance && basis != PVChartBasisTime))
        return -1.0;
    return m_possibleSplitValues[index][std::size_t(basis)];
}

void ChartPreferences::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Registers the base class first, then this class with the base class's name and the
        // base's decodeAs template instantiated for this class; call_once makes later calls do
        // nothing.
        TarvikDocumentBaseChartPreferences::registerCoding();
        platform::registerCodingClass<ChartPreferences>(QStringLiteral("TarvikDocumentChartPreferences"),
                                                   QStringLiteral("TarvikDocumentBaseChartPreferences"),
                                                   &TarvikDocumentBaseChartPreferences::decodeAs<ChartPreferences>);
    });
}

void ChartPreferences::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // The base class's keys are written first, then this class's four.
    TarvikDocumentBaseChartPreferences::encodeWithCoder(coder);
    coder.encodeBool(m_showGridLines, kShowGridLinesKey);
    coder.encodeBool(m_selectionMetricsHidden, kSelectionMetricsHiddenKey);
    coder.encodeInt32(m_subdivision, kSubdivisionKey);
    coder.encodeInt32(m_chartBasis, kChartBasisKey);
}

void ChartPreferences::decodeKeys(platform::KeyedUnarchiver& coder)
{
    using namespace plaincoding;
    // Base fields are read before this class's own.
    TarvikDocumentBaseChartPreferences::decodeKeys(coder);
    m_showGridLines = decodeBool(coder, kShowGridLinesKey);
    m_selectionMetricsHidden = decodeBool(coder, kSelectionMetricsHiddenKey);
    // A subdivision key wins when present; otherwise the older sectionsHidden flag decides, with
    // hidden giving 0 (none) and shown giving 1 (sections).
    const std::optional<qint64> subdivision = decodeIntegerIfPresent(coder, kSubdivisionKey);
    m_subdivision = subdivision ? int(*subdivision) : decodeBool(coder, kSectionsHiddenKey) ? 0 : 1;
    m_chartBasis = int(decodeInteger(coder, kChartBasisKey));
}
