#pragma once

#include "src/core/library/TarvikDocumentChartConfiguration.h"
#include "src/core/library/TarvikDocumentTrackPreferences.h"
#include "src/core/library/TarvikDocumentZonesPreferences.h"

// One configuration of charts, zones and map track, stored under a key: the empty key
// (the default), an activity type's category, an activity type's id or the key of a
// named configuration. Items made from chart settings alone have no zones and no track
// settings. Main thread only.
class TarvikDocumentVariableConfigurationItem : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikDocumentVariableConfigurationItem>;

    TarvikDocumentVariableConfigurationItem(const QString& key, TarvikDocumentChartConfiguration::Ref chartConfiguration,
                                            TarvikDocumentZonesPreferences::Ref zonesConfiguration,
                                            TarvikDocumentTrackPreferences::Ref trackConfiguration);
    static Ref configurationWithKey(const QString& key, TarvikDocumentChartConfiguration::Ref chartConfiguration,
                                    TarvikDocumentZonesPreferences::Ref zonesConfiguration,
                                    TarvikDocumentTrackPreferences::Ref trackConfiguration);

    // Copies of the four settings; the exemption from layout resets is not copied.
    Ref copy() const;

    const QString& key() const { return m_key; }
    void setKey(const QString& key) { setAndNotify(m_key, key, QStringLiteral("key")); }
    // Null only in an item read from a damaged archive.
    const TarvikDocumentChartConfiguration::Ref& chartConfiguration() const { return m_chartConfiguration; }
    const TarvikDocumentZonesPreferences::Ref& zonesConfiguration() const { return m_zonesConfiguration; }
    const TarvikDocumentTrackPreferences::Ref& trackConfiguration() const { return m_trackConfiguration; }
    // Further settings of a named configuration by setting name (the summary's).
    const std::optional<CodedDictionary>& customConfiguration() const { return m_customConfiguration; }
    void setCustomConfiguration(const std::optional<CodedDictionary>& settings)
    {
        setAndNotify(m_customConfiguration, settings, QStringLiteral("customConfiguration"));
    }
    // Keeps the saved chart layouts when all are reset; not stored.
    bool dontResetLayoutIndex() const { return m_dontResetLayoutIndex; }
    void setDontResetLayoutIndex(bool value) { m_dontResetLayoutIndex = value; }

    // Archive class "TarvikDocumentVariableConfigurationItem", plain keyed coding.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentVariableConfigurationItem"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    QString m_key;
    TarvikDocumentChartConfiguration::Ref m_chartConfiguration;
    TarvikDocumentZonesPreferences::Ref m_zonesConfiguration;
    TarvikDocumentTrackPreferences::Ref m_trackConfiguration;
    std::optional<CodedDictionary> m_customConfiguration;
    bool m_dontResetLayoutIndex = false;
};
