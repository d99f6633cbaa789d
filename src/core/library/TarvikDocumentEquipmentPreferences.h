#pragma once

#include "src/core/library/TarvikDocumentHistoryPreferences.h"

// The chart of the equipment window: one unnamed configuration, monthly, with grid lines.
class TarvikDocumentEquipmentPreferences : public TarvikDocumentHistoryPreferences {
    PLATFORM_KEY_TABLE
public:
    TarvikDocumentEquipmentPreferences();
    static platform::Ref<TarvikDocumentEquipmentPreferences> make()
    {
        return TarvikDocumentHistoryPreferences::make<TarvikDocumentEquipmentPreferences>();
    }

    QList<QVariantMap> defaultChartConfigurationInfos() const override;
    // No distribution charts, and no fallback to the primary list.
    std::optional<ChartTypeList> distributionChartTypes() const override { return std::nullopt; }
    int activeConfigurationInterval() const override { return 2; }

    // Archive class "TarvikDocumentEquipmentPreferences", plain keyed coding.
    static void registerCoding();
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentEquipmentPreferences"); }
    void decodeKeys(platform::KeyedUnarchiver& coder) override;
};
