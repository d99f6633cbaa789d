#pragma once

#include "framework/common/ChartTypes.h"
#include "platform/archive/Coding.h"

#include <QSet>
#include <optional>

namespace platform {
class KeyedUnarchiver;
} // namespace platform

// What a chart window offers: the chart types that can be added as curves, grouped for
// the add-curve menu, the value types of bar and line series and the display types.
// The base offers nothing (every list none); each kind of chart window fills its lists
// when it is made. The lists are never archived, so a newer version changes the offer of
// old documents too. Main thread only.
class TarvikDocumentBaseChartPreferences : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using ChartTypeList = QList<platform::Ref<TarvikPrefsPrimaryChartType>>;
    using ValueTypeList = QList<platform::Ref<TarvikPrefsChartValueType>>;
    using DisplayTypeList = QList<platform::Ref<TarvikEnumDescriptionMapping>>;

    TarvikDocumentBaseChartPreferences() = default;

    const std::optional<ChartTypeList>& primaryChartTypes() const { return m_primaryChartTypes; }
    // The distribution list, or the primary list when there is none.
    virtual std::optional<ChartTypeList> distributionChartTypes() const;
    const std::optional<ChartTypeList>& bestsChartTypes() const { return m_bestsChartTypes; }
    const std::optional<ChartTypeList>& additionalPrimaryChartTypes() const { return m_additionalPrimaryChartTypes; }
    const std::optional<ChartTypeList>& swimChartTypes() const { return m_swimChartTypes; }
    const std::optional<ChartTypeList>& athleteChartTypes() const { return m_athleteChartTypes; }
    const std::optional<ValueTypeList>& chartValueTypesForBars() const { return m_chartValueTypesForBars; }
    const std::optional<ValueTypeList>& chartValueTypesForLines() const { return m_chartValueTypesForLines; }
    const std::optional<DisplayTypeList>& chartDisplayTypes() const { return m_chartDisplayTypes; }

    // The chart types of distributionChartTypes, in order.
    QList<int> distributionChartTypesConstants() const;
    // The value types a series of the chart type may use; none means no restriction.
    virtual std::optional<QSet<int>> allowedValueTypesForChartType(int chartType) const;
    bool supportsDisplayType(int displayType) const;

    // Archive class "TarvikDocumentBaseChartPreferences", plain keyed coding. The base
    // writes nothing; a set is read by making a new set of its own class and letting it
    // read its keys (decodeKeys), so that it starts from its class's defaults.
    static void registerCoding();
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentBaseChartPreferences"); }
    void encodeWithCoder(platform::KeyedArchiver&) const override {}
    virtual void decodeKeys(platform::KeyedUnarchiver&) {}
    template <class T>
    static std::shared_ptr<T> decodeAs(platform::KeyedUnarchiver& coder)
    {
        auto preferences = std::make_shared<T>();
        preferences->decodeKeys(coder);
        return preferences;
    }

protected:
    std::optional<ChartTypeList> m_primaryChartTypes;
    std::optional<ChartTypeList> m_distributionChartTypes;
    std::optional<ChartTypeList> m_bestsChartTypes;
    std::optional<ChartTypeList> m_additionalPrimaryChartTypes;
    std::optional<ChartTypeList> m_swimChartTypes;
    std::optional<ChartTypeList> m_athleteChartTypes;
    std::optional<ValueTypeList> m_chartValueTypesForBars;
    std::optional<ValueTypeList> m_chartValueTypesForLines;
    std::optional<DisplayTypeList> m_chartDisplayTypes;

    // Entries named by the text of their keys.
    static ChartTypeList chartTypes(std::initializer_list<std::pair<int, const char*>> entries);
    static ValueTypeList valueTypes(std::initializer_list<std::pair<int, const char*>> entries);
    static DisplayTypeList displayTypes(std::initializer_list<std::pair<int, const char*>> entries);
};
