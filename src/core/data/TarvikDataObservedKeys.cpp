/*
 * Holds the lookup tables that tie each key-value path the data observes to the address of its
 * context string, so that one change handler can tell every observation apart by pointer alone.
 * The activity table also carries, per key, the value class a change must have and the step the
 * handler runs first. Each table is a function-local static built on first use and never changed
 * afterwards, so references and element pointers handed out stay valid. The context index and the
 * membership tests read these same tables, so a key added to a table is found by them too.
 */
#include "src/core/data/TarvikDataObservedKeys.h"

namespace {

using Key = TarvikDataObservedKey;
using Class = Key::ValueClass;
using Step = Key::Step;

// Stores the address of the inline context string, never a copy, because observation matches
// contexts by address. An omitted action name becomes an empty string, which the key type reads as
// no action name.
Key entry(const char* key, const QString& context, Class valueClass = Class::Any, Step step = Step::None,
          const char* actionName = "")
{
    return {QString::fromLatin1(key), &context, valueClass, step, QString::fromLatin1(actionName)};
}

} // namespace

// The order of this list is the order in which observers are added and removed on each activity.
const std::vector<TarvikDataObservedKey>& tarvikDataObservedActivityKeys()
{
    // Both usesSpeedSensorDataIfAvailable and importFileHashes take contexts declared outside the
    // activity macro list, so this table is written out by hand rather than expanded from that
    // list.
    static const std::vector<Key> keys{
        entry("activityTypeId", kTarvikDataActivityActivityTypeIdChangeContext, Class::String, Step::TypeIndex),
        entry("location", kTarvikDataActivityLocationChangeContext, Class::String, Step::LocationOrRoute),
        entry("route", kTarvikDataActivityRouteChangeContext, Class::String, Step::LocationOrRoute),
        entry("date", kTarvikDataActivityDateChangeContext, Class::Date, Step::Groups),
        entry("timeZoneName", kTarvikDataActivityTimeZoneNameChangeContext),
        entry("distance", kTarvikDataActivityDistanceChangeContext, Class::Number, Step::DistanceOrDuration),
        entry("duration", kTarvikDataActivityDurationChangeContext, Class::Number, Step::DistanceOrDuration),
        entry("mood", kTarvikDataActivityMoodChangeContext),
        entry("constitution", kTarvikDataActivityConstitutionChangeContext),
        entry("intensity", kTarvikDataActivityIntensityChangeContext),
        entry("equipmentIds", kTarvikDataActivityEquipmentIdsChangeContext, Class::Array, Step::Equipment),
        entry("notes", kTarvikDataActivityNotesChangeContext),
        entry("tags", kTarvikDataActivityTagsChangeContext, Class::Array, Step::Groups),
        entry("rawDistance", kTarvikDataActivityRawDistanceChangeContext),
        entry("rawDuration", kTarvikDataActivityRawDurationChangeContext),
        entry("minSpeed", kTarvikDataActivityMinSpeedChangeContext),
        entry("maxSpeed", kTarvikDataActivityMaxSpeedChangeContext),
        entry("averageSpeed", kTarvikDataActivityAverageSpeedChangeContext),
        entry("ascent", kTarvikDataActivityAscentChangeContext),
        entry("descent", kTarvikDataActivityDescentChangeContext),
        entry("averageHeartrate", kTarvikDataActivityAverageHeartrateChangeContext),
        entry("minHeartrate", kTarvikDataActivityMinHeartrateChangeContext),
        entry("maxHeartrate", kTarvikDataActivityMaxHeartrateChangeContext),
        entry("calories", kTarvikDataActivityCaloriesChangeContext),
        entry("averageCadence", kTarvikDataActivityAverageCadenceChangeContext),
        entry("minCadence", kTarvikDataActivityMinCadenceChangeContext),
        entry("maxCadence", kTarvikDataActivityMaxCadenceChangeContext),
        entry("averagePower", kTarvikDataActivityAveragePowerChangeContext),
        entry("minPower", kTarvikDataActivityMinPowerChangeContext),
        entry("maxPower", kTarvikDataActivityMaxPowerChangeContext),
        entry("totalEnergy", kTarvikDataActivityTotalEnergyChangeContext),
        entry("trainingIntensity", kTarvikDataActivityTrainingIntensityChangeContext, Class::Any, Step::Stress),
        entry("trainingStressLevel", kTarvikDataActivityTrainingStressLevelChangeContext),
        entry("trimp", kTarvikDataActivityTrimpChangeContext),
        entry("effectivePower", kTarvikDataActivityEffectivePowerChangeContext),
        entry("editable", kTarvikDataActivityEditableChangeContext),
        entry("rating", kTarvikDataActivityRatingChangeContext, Class::Number, Step::Groups),
        entry("originalLapData", kTarvikDataActivityOriginalLapDataChangeContext),
        entry("bestSegments", kTarvikDataActivityBestSegmentsChangeContext),
        entry("usesStopDetection", kTarvikDataActivityUsesStopDetectionChangeContext, Class::Number,
              Step::OptionRecalculation, "UNDO:Change Stop Detection"),
        entry("usesElevationCorrection", kTarvikDataActivityUsesElevationCorrectionChangeContext, Class::Number,
              Step::OptionRecalculation, "UNDO:Change Elevation Smoothing"),
        entry("usesOriginalLapData", kTarvikDataActivityUsesOriginalLapDataChangeContext, Class::Number,
              Step::OptionRecalculation, "UNDO:Change Data Option"),
        entry("useForBestsHistory", kTarvikDataActivityUseForBestsHistoryChangeContext),
        entry("usesSpeedSensorDataIfAvailable", kPVUsesSpeedSensorDataIfAvailableActivityFlag),
        entry("usesEstimatedPowerInformation", kTarvikDataActivityUsesEstimatedPowerInformationChangeContext,
              Class::Any, Step::ActionName, "UNDO:Calculate Power"),
        entry("recordedOnIOSDevice", kTarvikDataActivityRecordedOnIOSDeviceChangeContext),
        entry("modifiedDate", kTarvikDataActivityModifiedDateChangeContext),
        entry("startLocation", kTarvikDataActivityStartLocationChangeContext),
        entry("endLocation", kTarvikDataActivityEndLocationChangeContext),
        entry("regionInfoCountryCode", kTarvikDataActivityRegionInfoCountryCodeChangeContext, Class::String,
              Step::Groups),
        entry("regionInfoDivision", kTarvikDataActivityRegionInfoDivisionChangeContext, Class::String,
              Step::RegionDivisionOrCity),
        entry("regionInfoCity", kTarvikDataActivityRegionInfoCityChangeContext, Class::String,
              Step::RegionDivisionOrCity),
        entry("heartrateVariability", kTarvikDataActivityHeartrateVariabilityChangeContext),
        entry("compressedRRData", kTarvikDataActivityCompressedRRDataChangeContext),
        entry("stravaSegmentIds", kTarvikDataActivityStravaSegmentIdsChangeContext),
        entry("trackFlags", kTarvikDataActivityTrackFlagsChangeContext),
        entry("importFileHashes", kTarvikDataActivityImportFileHashChangeContext),
        entry("selectionOrderIndex", kTarvikDataActivitySelectionOrderIndexChangeContext, Class::Any,
              Step::NotifyOnly),
    };
    return keys;
}

// Answers in constant time, because the change handler calls this for every activity change.
const TarvikDataObservedKey* tarvikDataObservedActivityKey(const void* context)
{
    // Built once, on the first call, from the finished static vector. The stored element pointers
    // stay valid because that vector is never resized.
    static const QHash<const void*, const Key*> byContext = [] {
        QHash<const void*, const Key*> index;
        for (const Key& key : tarvikDataObservedActivityKeys())
            index.insert(key.context, &key);
        return index;
    }();
    // A context that is not in the index yields a default-constructed pointer, which is null.
    return byContext.value(context);
}

// Stringizes the lower-case name as the observed key and pastes the prefix, the capitalised name
// and ChangeContext into the context's name. For example, (windSpeed, WindSpeed) becomes
// {"windSpeed", &kTarvikDataActivityWeatherWindSpeedChangeContext}. The trailing comma lets a
// whole X-macro list expand into one initializer list.
#define TARVIK_DATA_CONTEXT_ENTRY(prefix, key, Key) {QStringLiteral(#key), &prefix##Key##ChangeContext},
#define TARVIK_DATA_WEATHER_ENTRY(key, Key) TARVIK_DATA_CONTEXT_ENTRY(kTarvikDataActivityWeather, key, Key)
#define TARVIK_DATA_OWN_ENTRY(key, Key) TARVIK_DATA_CONTEXT_ENTRY(kTarvikData, key, Key)

// Seven weather keys, each with its own context, expanded from the header's weather list.
const std::vector<TarvikDataObservedContext>& tarvikDataObservedWeatherKeys()
{
    static const std::vector<TarvikDataObservedContext> keys{TARVIK_DATA_WEATHER_KEYS(TARVIK_DATA_WEATHER_ENTRY)};
    return keys;
}

// The five id-set keys. They are observed on the data object itself.
const std::vector<TarvikDataObservedContext>& tarvikDataObservedIdSetKeys()
{
    static const std::vector<TarvikDataObservedContext> keys{TARVIK_DATA_ID_SET_KEYS(TARVIK_DATA_OWN_ENTRY)};
    return keys;
}

// The six download-state keys, which are observed on the auxiliary properties.
const std::vector<TarvikDataObservedContext>& tarvikDataObservedDownloadStateKeys()
{
    static const std::vector<TarvikDataObservedContext> keys{
        TARVIK_DATA_DOWNLOAD_STATE_KEYS(TARVIK_DATA_OWN_ENTRY)};
    return keys;
}

const std::vector<TarvikDataObservedContext>& tarvikDataObservedAthleteKeys()
{
    // Every athlete key shares one context except birthDay, which has its own. The handler can
    // then tell a birthday edit apart and also clear the athlete's birthDayIsDefault flag.
    static const std::vector<TarvikDataObservedContext> keys = [] {
        std::vector<TarvikDataObservedContext> list;
        for (const char* key : {"name", "birthDay", "birthDayIsDefault", "gender", "size", "picture",
                                "syncUsingFitbit", "lastWithingsTimeStamp", "lastFitbitTimeStamp",
                                "lastRunKeeperTimeStamp"}) {
            const QString name = QString::fromLatin1(key);
            list.push_back({name, name == QLatin1String("birthDay") ? &kTarvikDataAthleteBirthDayChangeContext
                                                                    : &kTarvikDataAthleteChangeContext});
        }
        return list;
    }();
    return keys;
}

#undef TARVIK_DATA_OWN_ENTRY
#undef TARVIK_DATA_WEATHER_ENTRY
#undef TARVIK_DATA_CONTEXT_ENTRY

namespace {

// A linear scan that compares context addresses, never the text. These lists hold at most seven
// entries.
bool listHolds(const std::vector<TarvikDataObservedContext>& list, const void* context)
{
    for (const TarvikDataObservedContext& entry : list)
        if (entry.context == context)
            return true;
    return false;
}

} // namespace

// True for a context of either the id sets or the download states. The handler answers both by
// marking the data itself dirty.
bool isTarvikDataOwnContext(const void* context)
{
    return listHolds(tarvikDataObservedIdSetKeys(), context) || listHolds(tarvikDataObservedDownloadStateKeys(), context);
}

// Lets the handler route a change on a weather object, which is not an activity, by its context
// alone.
bool isTarvikDataWeatherContext(const void* context)
{
    return listHolds(tarvikDataObservedWeatherKeys(), context);
}
