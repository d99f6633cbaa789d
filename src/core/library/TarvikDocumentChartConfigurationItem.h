#pragma once

#include "platform/archive/Coding.h"
#include "platform/core/Object.h"
#include "platform/graphics/Color.h"

#include <optional>

namespace platform {
class KeyedUnarchiver;
} // namespace platform

// Kinds of chart series: how the series of a chart type is computed.
enum TarvikChartItemKind : int {
    TarvikChartItemKindDefault = 0,      // per track point, per period in history charts
    TarvikChartItemKindDistribution = 1, // over the chart type's zones
    TarvikChartItemKindBests = 2,
    TarvikChartItemKindSwim = 3,         // per lap or length
    TarvikChartItemKindAthlete = 4,      // athlete-log series
};

// One series of a chart: its chart type, how it is computed (kind), the value and display
// type, smoothing, forecast days and display flags. The chart manager makes one series
// per item and observes every property, so every setter notifies and the derived names
// and colour change with the keys they come from. No equality of its own: two items are
// the same only when they are the same object. Main thread only.
class TarvikDocumentChartConfigurationItem : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikDocumentChartConfigurationItem>;

    // Bars split at the fourth possible split value; zones shown, following the selection,
    // with inactive lengths; gears with their own legend.
    TarvikDocumentChartConfigurationItem(int chartType, int kind, int valueType, int displayType, double smoothing,
                                         qint64 forecastDays);
    static Ref itemWithChartType(int chartType, int kind, int valueType, int displayType, double smoothing = 0.0,
                                 qint64 forecastDays = 0);
    // Smoothing and forecast days 0, zone bands as given.
    static Ref itemWithChartType(int chartType, int kind, int valueType, int displayType, bool zones);

    // Total for the training-stress, athlete-log and threshold types; average for all others.
    static int defaultChartValueTypeForChartType(int chartType);
    // The value type that a change to `displayType` implies: a bar series turned into a
    // line or dots falls back to the type's default unless it showed that or deltas.
    int adjustedValueTypeForDisplayType(int displayType, int valueType) const;
    // The smoothing window in seconds or metres: the type's own width (14 or 30 days for
    // history types), else 200 m by distance (basis 0) or 120 s by time (basis 1), times
    // the smoothing level.
    double smoothingWidthForBasis(int basis) const;

    Ref copy() const;

    int chartType() const { return m_chartType; }
    void setChartType(int value) { setAndNotify(m_chartType, value, QStringLiteral("chartType")); }
    int kind() const { return m_kind; }
    void setKind(int value) { setAndNotify(m_kind, value, QStringLiteral("kind")); }
    int distributionBasis() const { return m_distributionBasis; }
    void setDistributionBasis(int value) { setAndNotify(m_distributionBasis, value, QStringLiteral("distributionBasis")); }
    int legendKind() const { return m_legendKind; }
    void setLegendKind(int value) { setAndNotify(m_legendKind, value, QStringLiteral("legendKind")); }
    int valueType() const { return m_valueType; }
    // Stores the adjusted value when it differs.
    void setValueType(int value);
    int displayType() const { return m_displayType; }
    // Stores the display type, then the value type it implies (observers see both changes).
    void setDisplayType(int value);
    double smoothingLevel() const { return m_smoothingLevel; }
    void setSmoothingLevel(double value) { setAndNotify(m_smoothingLevel, value, QStringLiteral("smoothingLevel")); }
    // An index into the split values of the chart preferences.
    qint64 barSplitIndex() const { return m_barSplitIndex; }
    void setBarSplitIndex(qint64 value) { setAndNotify(m_barSplitIndex, value, QStringLiteral("barSplitIndex")); }
    bool zones() const { return m_zones; }
    void setZones(bool value) { setAndNotify(m_zones, value, QStringLiteral("zones")); }
    bool showAverage() const { return m_showAverage; }
    void setShowAverage(bool value) { setAndNotify(m_showAverage, value, QStringLiteral("showAverage")); }
    bool syncWithSelection() const { return m_syncWithSelection; }
    void setSyncWithSelection(bool value) { setAndNotify(m_syncWithSelection, value, QStringLiteral("syncWithSelection")); }
    bool groupByActivityType() const { return m_groupByActivityType; }
    void setGroupByActivityType(bool value)
    {
        setAndNotify(m_groupByActivityType, value, QStringLiteral("groupByActivityType"));
    }
    bool stackedGroups() const { return m_stackedGroups; }
    void setStackedGroups(bool value) { setAndNotify(m_stackedGroups, value, QStringLiteral("stackedGroups")); }
    bool showInactiveLengths() const { return m_showInactiveLengths; }
    void setShowInactiveLengths(bool value)
    {
        setAndNotify(m_showInactiveLengths, value, QStringLiteral("showInactiveLengths"));
    }
    bool showAnnotations() const { return m_showAnnotations; }
    void setShowAnnotations(bool value) { setAndNotify(m_showAnnotations, value, QStringLiteral("showAnnotations")); }
    // Fixed ends of the y axis; none means automatic.
    std::optional<double> minYAxisValue() const { return m_minYAxisValue; }
    void setMinYAxisValue(std::optional<double> value) { setAndNotify(m_minYAxisValue, value, QStringLiteral("minYAxisValue")); }
    std::optional<double> maxYAxisValue() const { return m_maxYAxisValue; }
    void setMaxYAxisValue(std::optional<double> value) { setAndNotify(m_maxYAxisValue, value, QStringLiteral("maxYAxisValue")); }
    // Days projected beyond today (training-stress series).
    qint64 forecastDays() const { return m_forecastDays; }
    void setForecastDays(qint64 value) { setAndNotify(m_forecastDays, value, QStringLiteral("forecastDays")); }

    // Derived.
    QString chartTypeName() const;
    QString valueTypeName() const;
    QString displayTypeName() const;
    // The chart type's own colour; none for a number outside the chart types.
    platform::Color chartTypeColor() const;
    bool isStressChartItem() const;
    bool supportsAnnotations() const;

    // Archive class "TarvikDocumentChartConfigurationItem", plain keyed coding.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentChartConfigurationItem"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

    // Every field 0, NO or none: where reading an archive starts.
    TarvikDocumentChartConfigurationItem() = default;

private:
    int m_chartType = 0;
    int m_kind = 0;
    int m_distributionBasis = 0;
    int m_legendKind = 0;
    int m_valueType = 0;
    int m_displayType = 0;
    double m_smoothingLevel = 0.0;
    qint64 m_barSplitIndex = 0;
    bool m_zones = false;
    bool m_showAverage = false;
    bool m_syncWithSelection = false;
    bool m_groupByActivityType = false;
    bool m_stackedGroups = false;
    bool m_showInactiveLengths = false;
    bool m_showAnnotations = false;
    std::optional<double> m_minYAxisValue;
    std::optional<double> m_maxYAxisValue;
    qint64 m_forecastDays = 0;
};
