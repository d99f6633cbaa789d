#pragma once

#include "src/core/library/TarvikDocumentBaseChartPreferences.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"

#include <QVariantMap>

// Chart settings of a window that charts the history of many activities (training
// summary, dashboard, equipment window): a chart preference set with its own named
// configurations of charts, seeded with the default sets (Standard, Conditions,
// Training, Athlete Log, Bests). Subclasses choose their lists, defaults and archive.
// Main thread only.
class TarvikDocumentHistoryPreferences : public TarvikDocumentBaseChartPreferences {
    PLATFORM_KEY_TABLE
public:
    using ItemList = TarvikDocumentChartConfiguration::ItemList;

    TarvikDocumentHistoryPreferences() = default;

    // A new set of the receiver's default configurations; called once by the factories.
    void makeVariableConfiguration();
    virtual QList<QVariantMap> defaultChartConfigurationInfos() const;
    static TarvikDocumentChartConfiguration::Ref chartConfigurationWithItems(ItemList items);
    // The info that addChartConfigurationWithInfo stores; ends at the first null part.
    static QVariantMap chartConfigurationInitInfoWithConfig(const TarvikDocumentChartConfiguration::Ref& config,
                                                            const std::optional<QString>& key,
                                                            const std::optional<QString>& name);
    static QVariantMap chartConfigurationInitInfoWithItems(ItemList items, const std::optional<QString>& key,
                                                           const std::optional<QString>& name);

    // ---- default item lists (new items on every call) ----
    virtual ItemList defaultStandardConfigurationItems() const;
    static ItemList defaultConditionsConfigurationItems();
    static ItemList defaultTrainingStressConfigurationItemsWithSmoothing(double smoothing, qint64 forecastDays,
                                                                         bool addTrimp);
    static ItemList defaultTrainingStressConfigurationItems();
    static ItemList defaultAthleteLogConfigurationItemsWithSmoothing(double smoothing, bool addHeartrates);
    static ItemList defaultAthleteLogConfigurationItems();
    static ItemList defaultBestsConfigurationItemsWithDuration(bool duration);

    virtual bool shouldLoadAndStoreVariableConfiguration() const { return true; }

    bool showGridLines() const { return m_showGridLines; }
    void setShowGridLines(bool value) { setAndNotify(m_showGridLines, value, QStringLiteral("showGridLines")); }
    const TarvikDocumentVariableConfiguration::Ref& variableConfiguration() const { return m_variableConfiguration; }
    // The summary interval (0 daily, 1 weekly, 2 monthly, 3 yearly).
    virtual int activeConfigurationInterval() const { return 1; }
    virtual void setActiveConfigurationInterval(int) {}

    // Archive class "TarvikDocumentHistoryPreferences", plain keyed coding.
    static void registerCoding();
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentHistoryPreferences"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void decodeKeys(platform::KeyedUnarchiver& coder) override;

    // A new set of class T with its lists and default configurations.
    template <class T>
    static std::shared_ptr<T> make()
    {
        auto preferences = std::make_shared<T>();
        preferences->makeVariableConfiguration();
        return preferences;
    }
    template <class T>
    static std::shared_ptr<T> decodeHistoryAs(platform::KeyedUnarchiver& coder)
    {
        auto preferences = make<T>();
        preferences->decodeKeys(coder);
        return preferences;
    }

protected:
    // Total, average, minimum, maximum and delta; total first and delta last.
    static ValueTypeList historyValueTypes();
    static ChartTypeList historyPrimaryChartTypes();
    static QVariantMap defaultInfo(const QString& key, const char* nameKey, ItemList items);
    void setVariableConfiguration(TarvikDocumentVariableConfiguration::Ref configuration)
    {
        m_variableConfiguration = std::move(configuration);
    }

    bool m_showGridLines = false;

private:
    void adoptLegacyHistoryConfiguration(platform::KeyedUnarchiver& coder);

    TarvikDocumentVariableConfiguration::Ref m_variableConfiguration;
};
