#pragma once

#include <QHash>
#include <QString>
#include <vector>

// The activity, weather, athlete and data keys the document data observes, with their
// observation contexts. A context's text equals its name; observation compares addresses.

// (key, Key): context kTarvikDataActivity<Key>ChangeContext.
#define TARVIK_DATA_ACTIVITY_KEYS(X)                                                                          \
    X(activityTypeId, ActivityTypeId) X(location, Location) X(route, Route) X(date, Date)                     \
    X(timeZoneName, TimeZoneName) X(distance, Distance) X(duration, Duration) X(mood, Mood)                   \
    X(constitution, Constitution) X(intensity, Intensity) X(equipmentIds, EquipmentIds) X(notes, Notes)       \
    X(tags, Tags) X(rawDistance, RawDistance) X(rawDuration, RawDuration) X(minSpeed, MinSpeed)               \
    X(maxSpeed, MaxSpeed) X(averageSpeed, AverageSpeed) X(ascent, Ascent) X(descent, Descent)                 \
    X(averageHeartrate, AverageHeartrate) X(minHeartrate, MinHeartrate) X(maxHeartrate, MaxHeartrate)         \
    X(calories, Calories) X(averageCadence, AverageCadence) X(minCadence, MinCadence)                         \
    X(maxCadence, MaxCadence) X(averagePower, AveragePower) X(minPower, MinPower) X(maxPower, MaxPower)       \
    X(totalEnergy, TotalEnergy) X(trainingIntensity, TrainingIntensity)                                       \
    X(trainingStressLevel, TrainingStressLevel) X(trimp, Trimp) X(effectivePower, EffectivePower)             \
    X(editable, Editable) X(rating, Rating) X(originalLapData, OriginalLapData) X(bestSegments, BestSegments) \
    X(usesStopDetection, UsesStopDetection) X(usesElevationCorrection, UsesElevationCorrection)               \
    X(usesOriginalLapData, UsesOriginalLapData) X(useForBestsHistory, UseForBestsHistory)                     \
    X(usesEstimatedPowerInformation, UsesEstimatedPowerInformation)                                           \
    X(recordedOnIOSDevice, RecordedOnIOSDevice) X(modifiedDate, ModifiedDate)                                 \
    X(startLocation, StartLocation) X(endLocation, EndLocation)                                               \
    X(regionInfoCountryCode, RegionInfoCountryCode) X(regionInfoDivision, RegionInfoDivision)                 \
    X(regionInfoCity, RegionInfoCity) X(heartrateVariability, HeartrateVariability)                           \
    X(compressedRRData, CompressedRRData) X(stravaSegmentIds, StravaSegmentIds) X(trackFlags, TrackFlags)     \
    X(selectionOrderIndex, SelectionOrderIndex)

// (key, Key): context kTarvikDataActivityWeather<Key>ChangeContext.
#define TARVIK_DATA_WEATHER_KEYS(X)                                                                           \
    X(temperature, Temperature) X(condition, Condition) X(windDirection, WindDirection)                       \
    X(windSpeed, WindSpeed) X(windGust, WindGust) X(windAngle, WindAngle) X(humidity, Humidity)

// (key, Key): context kTarvikData<Key>ChangeContext; the data's own sets, then the download states.
#define TARVIK_DATA_ID_SET_KEYS(X)                                                                            \
    X(deletedActivityImportHashes, DeletedActivityImportHashes)                                               \
    X(deletedActivityIdsGlobal, DeletedActivityIdsGlobal) X(deletedActivityIdsLocal, DeletedActivityIdsLocal) \
    X(latestImportActivityIds, LatestImportActivityIds)                                                       \
    X(latestImportActivityTypeIds, LatestImportActivityTypeIds)
#define TARVIK_DATA_DOWNLOAD_STATE_KEYS(X)                                                                    \
    X(runKeeperDownloadState, RunKeeperDownloadState) X(garminConnectDownloadState, GarminConnectDownloadState) \
    X(suuntoMovescountDownloadState, SuuntoMovescountDownloadState)                                           \
    X(stravaDownloadState, StravaDownloadState) X(suuntoAppDownloadState, SuuntoAppDownloadState)             \
    X(polarDownloadState, PolarDownloadState)

#define TARVIK_DATA_DECLARE_CONTEXT(prefix, Key)                                                              \
    inline const QString prefix##Key##ChangeContext = QStringLiteral(#prefix #Key "ChangeContext");
#define TARVIK_DATA_ACTIVITY_CONTEXT(key, Key) TARVIK_DATA_DECLARE_CONTEXT(kTarvikDataActivity, Key)
#define TARVIK_DATA_WEATHER_CONTEXT(key, Key) TARVIK_DATA_DECLARE_CONTEXT(kTarvikDataActivityWeather, Key)
#define TARVIK_DATA_OWN_CONTEXT(key, Key) TARVIK_DATA_DECLARE_CONTEXT(kTarvikData, Key)
TARVIK_DATA_ACTIVITY_KEYS(TARVIK_DATA_ACTIVITY_CONTEXT)
TARVIK_DATA_WEATHER_KEYS(TARVIK_DATA_WEATHER_CONTEXT)
TARVIK_DATA_ID_SET_KEYS(TARVIK_DATA_OWN_CONTEXT)
TARVIK_DATA_DOWNLOAD_STATE_KEYS(TARVIK_DATA_OWN_CONTEXT)
#undef TARVIK_DATA_ACTIVITY_CONTEXT
#undef TARVIK_DATA_WEATHER_CONTEXT
#undef TARVIK_DATA_OWN_CONTEXT
#undef TARVIK_DATA_DECLARE_CONTEXT

// The two activity keys whose contexts are named otherwise.
inline const QString kTarvikDataActivityImportFileHashChangeContext =
    QStringLiteral("kTarvikDataActivityImportFileHashChangeContext");
inline const QString kPVUsesSpeedSensorDataIfAvailableActivityFlag =
    QStringLiteral("kPVUsesSpeedSensorDataIfAvailableActivityFlag");

inline const QString kTarvikDataAthleteChangeContext = QStringLiteral("kTarvikDataAthleteChangeContext");
inline const QString kTarvikDataAthleteBirthDayChangeContext = QStringLiteral("kTarvikDataAthleteBirthDayChangeContext");

// What the change handler does for one activity key.
struct TarvikDataObservedKey {
    // The class a value must have to count; a value of another class counts as absent.
    enum class ValueClass { Any, String, Date, Number, Array };
    // The step before the common steps.
    enum class Step {
        None,
        NotifyOnly,           // no common steps, only the property-changed notification
        TypeIndex,            // by-type index, then groups
        LocationOrRoute,      // propagation to similar activities, then groups
        Groups,
        DistanceOrDuration,   // average speed, groups, usage counters (and stress for duration)
        Equipment,            // groups, equipment counters
        Stress,
        OptionRecalculation,  // only when the flag changed: action name, then the activity recomputes
        ActionName,
        RegionDivisionOrCity, // groups, then the start and end location of activities without coordinates
    };

    QString key;
    const QString* context;
    ValueClass valueClass;
    Step step;
    QString actionName; // empty: none
};

// The 58 activity keys in their order.
const std::vector<TarvikDataObservedKey>& tarvikDataObservedActivityKeys();
// By context address; null for a context of no activity key.
const TarvikDataObservedKey* tarvikDataObservedActivityKey(const void* context);

struct TarvikDataObservedContext {
    QString key;
    const QString* context;
};
const std::vector<TarvikDataObservedContext>& tarvikDataObservedWeatherKeys();
const std::vector<TarvikDataObservedContext>& tarvikDataObservedAthleteKeys();
// The data's five id sets and the six observed download states.
const std::vector<TarvikDataObservedContext>& tarvikDataObservedIdSetKeys();
const std::vector<TarvikDataObservedContext>& tarvikDataObservedDownloadStateKeys();
bool isTarvikDataOwnContext(const void* context);
bool isTarvikDataWeatherContext(const void* context);
