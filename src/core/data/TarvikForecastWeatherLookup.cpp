/*
 * Hands out one process-wide forecast lookup, created on first use, and forwards both the
 * single-activity request and the whole-data request to the matching gatherWeatherInformation
 * overload.
 */
#include "src/core/data/TarvikForecastWeatherLookup.h"

#include "src/core/data/ActivityWeatherLookup.h"

std::shared_ptr<TarvikWeatherLookup> TarvikForecastWeatherLookup::shared()
{
    static const std::shared_ptr<TarvikWeatherLookup> lookup = std::make_shared<TarvikForecastWeatherLookup>();
    return lookup;
}

void TarvikForecastWeatherLookup::gatherWeatherInformationForActivity(Activity& activity)
{
    gatherWeatherInformation(activity);
}

void TarvikForecastWeatherLookup::gatherWeatherInformationForData(TarvikData& data)
{
    gatherWeatherInformation(data);
}
