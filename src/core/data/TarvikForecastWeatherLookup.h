#pragma once

#include "src/core/data/TarvikWeatherLookup.h"

#include <memory>

// The weather lookup that documents install on their data: the forecast service.
class TarvikForecastWeatherLookup : public TarvikWeatherLookup {
public:
    static std::shared_ptr<TarvikWeatherLookup> shared();

    void gatherWeatherInformationForActivity(Activity& activity) override;
    void gatherWeatherInformationForData(TarvikData& data) override;
};
