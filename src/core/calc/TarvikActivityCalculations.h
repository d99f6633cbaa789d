/*
 * Declares the ActivityCalculations implementation whose overrides forward to the library's free
 * calculation functions. The static install makes one instance the process's calculations through
 * ActivityServices.
 */
#pragma once

#include "src/core/model/ActivityServices.h"

// The activity's calculations (ActivityServices::calculations) as this library computes them.
class TarvikActivityCalculations final : public ActivityCalculations {
public:
    void calculateProperties(Activity& activity, TarvikAthlete* athlete, TarvikDocumentPreferences* preferences,
                             bool calculateEffort) override;
    void calculateSimplifiedPropertiesUsingTrackData(Activity& activity, TarvikAthlete* athlete,
                                                     TarvikDocumentPreferences* preferences,
                                                     bool calculateEffort) override;
    // Unlike the two property calculations, it takes no preferences and no effort flag.
    void updatePropertiesForLap(Activity& activity, LapMetrics& lap, TarvikAthlete* athlete) override;
    void calculatePower(Activity& activity) override;
    void resetPower(Activity& activity) override;
    void addPowerSegments(Activity& activity) override;
    void removePowerSegments(Activity& activity) override;

    // Installs them for the process (at start-up).
    static void install();
};
