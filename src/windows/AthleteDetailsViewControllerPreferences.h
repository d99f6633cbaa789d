#pragma once

#include "src/core/library/TarvikDocumentHistoryPreferences.h"

// The small chart of the athlete details: one unnamed configuration with the athlete log's
// weight, BMI and heart rate as lines. Made fresh for each details view, never stored.
class AthleteDetailsViewControllerPreferences : public TarvikDocumentHistoryPreferences {
public:
    static std::shared_ptr<AthleteDetailsViewControllerPreferences> make()
    {
        return TarvikDocumentHistoryPreferences::make<AthleteDetailsViewControllerPreferences>();
    }

    QList<QVariantMap> defaultChartConfigurationInfos() const override;
    bool shouldLoadAndStoreVariableConfiguration() const override { return false; }
};
