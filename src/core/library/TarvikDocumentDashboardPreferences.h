/*
 * Declares the dashboard preference set: accessors whose setters notify under the same names the
 * key table uses, plus overrides that swap in dashboard defaults and turn off storing the
 * configuration set.
 */
#pragma once

#include "src/core/library/TarvikDocumentHistoryPreferences.h"

#include "platform/core/Date.h"

// The dashboard of the main window: its configurations are rebuilt from the defaults on
// every load; only its periods, status tiles, deselected types and the choice of the
// active configuration are stored.
class TarvikDocumentDashboardPreferences : public TarvikDocumentHistoryPreferences {
    PLATFORM_KEY_TABLE
public:
    TarvikDocumentDashboardPreferences() = default;
    // Use this rather than the default constructor, which does not seed the default configurations
    // that decodeKeys checks the active key against.
    static platform::Ref<TarvikDocumentDashboardPreferences> make()
    {
        return TarvikDocumentHistoryPreferences::make<TarvikDocumentDashboardPreferences>();
    }

    QList<QVariantMap> defaultChartConfigurationInfos() const override;
    ItemList defaultStandardConfigurationItems() const override;
    // False makes the history encode and decode skip the variableConfiguration key, so every load
    // keeps the set built by make.
    bool shouldLoadAndStoreVariableConfiguration() const override { return false; }
    // Always weekly.
    platform::Ref<TarvikEnumDescriptionMapping> currentInterval() const;

    const std::optional<QSet<QString>>& deselectedActivityTypeIds() const { return m_deselectedActivityTypeIds; }
    // setAndNotify stores the value and notifies under the key table's property name; passing
    // nullopt clears the selection.
    void setDeselectedActivityTypeIds(const std::optional<QSet<QString>>& ids)
    {
        setAndNotify(m_deselectedActivityTypeIds, ids, QStringLiteral("deselectedActivityTypeIds"));
    }
    const std::optional<QStringList>& infoKeys() const { return m_infoKeys; }
    void setInfoKeys(const std::optional<QStringList>& keys) { setAndNotify(m_infoKeys, keys, QStringLiteral("infoKeys")); }
    // Each of the four dates is optional and archived under its own key.
    std::optional<platform::Date> startDate() const { return m_startDate; }
    void setStartDate(std::optional<platform::Date> date) { setAndNotify(m_startDate, date, QStringLiteral("startDate")); }
    std::optional<platform::Date> endDate() const { return m_endDate; }
    void setEndDate(std::optional<platform::Date> date) { setAndNotify(m_endDate, date, QStringLiteral("endDate")); }
    std::optional<platform::Date> comparisonStartDate() const { return m_comparisonStartDate; }
    void setComparisonStartDate(std::optional<platform::Date> date)
    {
        setAndNotify(m_comparisonStartDate, date, QStringLiteral("comparisonStartDate"));
    }
    std::optional<platform::Date> comparisonEndDate() const { return m_comparisonEndDate; }
    void setComparisonEndDate(std::optional<platform::Date> date)
    {
        setAndNotify(m_comparisonEndDate, date, QStringLiteral("comparisonEndDate"));
    }

    // Archive class "TarvikDocumentDashboardPreferences", plain keyed coding.
    static void registerCoding();
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentDashboardPreferences"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void decodeKeys(platform::KeyedUnarchiver& coder) override;

private:
    // A set, so a type id deselected twice is held once.
    std::optional<QSet<QString>> m_deselectedActivityTypeIds;
    // A list, so the order of the status tiles is kept.
    std::optional<QStringList> m_infoKeys;
    std::optional<platform::Date> m_startDate;
    std::optional<platform::Date> m_endDate;
    std::optional<platform::Date> m_comparisonStartDate;
    std::optional<platform::Date> m_comparisonEndDate;
};
