#pragma once

#include "src/core/library/TarvikDocumentHistoryPreferences.h"

#include "platform/core/Date.h"

// The training summary window: the history chart types it offers, its window state, and
// settings that belong to the active named configuration (interval, filter, selections),
// kept in that configuration's custom settings so that they switch with it.
class TarvikDocumentSummaryPreferences : public TarvikDocumentHistoryPreferences {
    PLATFORM_KEY_TABLE
public:
    TarvikDocumentSummaryPreferences();
    static platform::Ref<TarvikDocumentSummaryPreferences> make() { return History::make<TarvikDocumentSummaryPreferences>(); }

    // ---- settings of the active named configuration ----
    // Null removes the setting; a configuration without settings gets an empty dictionary.
    void setActiveCustomConfigurationSettingWithKey(const QString& key, const platform::CodedValue& object);
    platform::CodedValue activeCustomConfigurationSettingWithKey(const QString& key) const;
    void setActiveCustomConfigurationSettingWithKey(const QString& key, qint64 value);
    qint64 activeCustomConfigurationSettingWithKey(const QString& key, qint64 defaultValue) const;

    int activeConfigurationInterval() const override;
    void setActiveConfigurationInterval(int value) override;
    qint64 activeConfigurationFilterSelectionIndex() const;
    void setActiveConfigurationFilterSelectionIndex(qint64 value);
    std::optional<QSet<QString>> activeConfigurationActivityGroupSelectionValues() const;
    void setActiveConfigurationActivityGroupSelectionValues(const std::optional<QSet<QString>>& values);
    std::optional<platform::Date> activeConfigurationTimelineSelectionStartDate() const;
    void setActiveConfigurationTimelineSelectionStartDate(std::optional<platform::Date> date);
    std::optional<platform::Date> activeConfigurationTimelineSelectionEndDate() const;
    void setActiveConfigurationTimelineSelectionEndDate(std::optional<platform::Date> date);
    bool activeConfigurationShowsLogItemsTable() const;
    void setActiveConfigurationShowsLogItemsTable(bool value);

    // {total} for athlete-log and threshold types, {total, delta} for the training-stress
    // types and HbA1c, no restriction otherwise.
    std::optional<QSet<int>> allowedValueTypesForChartType(int chartType) const override;

    // ---- window state ----
    // Changed in place by the window's group list.
    QStringList& collapsedActivityGroups() { return m_collapsedActivityGroups; }
    const QStringList& collapsedActivityGroups() const { return m_collapsedActivityGroups; }
    const std::optional<QStringList>& currentActivityTypes() const { return m_currentActivityTypes; }
    void setCurrentActivityTypes(const std::optional<QStringList>& types)
    {
        setAndNotify(m_currentActivityTypes, types, QStringLiteral("currentActivityTypes"));
    }
    std::optional<platform::Date> startDate() const { return m_startDate; }
    void setStartDate(std::optional<platform::Date> date) { setAndNotify(m_startDate, date, QStringLiteral("startDate")); }
    std::optional<platform::Date> endDate() const { return m_endDate; }
    void setEndDate(std::optional<platform::Date> date) { setAndNotify(m_endDate, date, QStringLiteral("endDate")); }
    const platform::Ref<TarvikPrefsChartValueType>& totalChartValueType() const { return m_totalChartValueType; }
    const platform::Ref<TarvikPrefsChartValueType>& deltaChartValueType() const { return m_deltaChartValueType; }
    bool showLogTable() const { return m_showLogTable; }
    void setShowLogTable(bool value) { setAndNotify(m_showLogTable, value, QStringLiteral("showLogTable")); }

    // Archive class "TarvikDocumentSummaryPreferences", plain keyed coding.
    static void registerCoding();
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentSummaryPreferences"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void decodeKeys(platform::KeyedUnarchiver& coder) override;

private:
    using History = TarvikDocumentHistoryPreferences;
    void setActiveSetting(const QString& key, const platform::CodedValue& object, const QString& property);

    QStringList m_collapsedActivityGroups;
    std::optional<QStringList> m_currentActivityTypes;
    std::optional<platform::Date> m_startDate;
    std::optional<platform::Date> m_endDate;
    platform::Ref<TarvikPrefsChartValueType> m_totalChartValueType;
    platform::Ref<TarvikPrefsChartValueType> m_deltaChartValueType;
    bool m_showLogTable = false;
};
