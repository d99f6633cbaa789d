#pragma once

class Activity;
class TarvikData;

// Looks up the weather conditions of activities (the weather service implements it). The
// data hands its requests on; without a lookup they do nothing.
class TarvikWeatherLookup {
public:
    virtual ~TarvikWeatherLookup() = default;
    // The conditions of one activity.
    virtual void gatherWeatherInformationForActivity(Activity& activity) = 0;
    // The conditions of every activity of `data` whose weather record holds none.
    virtual void gatherWeatherInformationForData(TarvikData& data) = 0;
};
