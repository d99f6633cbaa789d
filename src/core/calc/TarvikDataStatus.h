#pragma once

#include "platform/core/Date.h"
#include "platform/core/Object.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <limits>
#include <optional>

class Activity;
class Equipment;
class TarvikAthlete;

// Status figures of a set of activities or equipment items: a status dictionary maps a
// status key to an entry, and an entry maps the field keys below to its parts. Key
// constants spell their own name, as stored dashboards and callers expect.
#define TARVIK_STATUS_KEY(name) inline const QString name = QStringLiteral(#name);
// Fields of an entry, in the order they are filled.
TARVIK_STATUS_KEY(kTarvikDataStatusKeyKey)
TARVIK_STATUS_KEY(kTarvikDataStatusNameKey)
TARVIK_STATUS_KEY(kTarvikDataStatusValueKey)
TARVIK_STATUS_KEY(kTarvikDataStatusFormattedValueKey)
TARVIK_STATUS_KEY(kTarvikDataStatusFormattedWithComparisonValueKey)
TARVIK_STATUS_KEY(kTarvikDataStatusRelativeChangeValueKey)
// Status keys.
TARVIK_STATUS_KEY(kTarvikDataStatusNumberOfActivitiesKey)
TARVIK_STATUS_KEY(kTarvikDataStatusOldestActivityDateKey)
TARVIK_STATUS_KEY(kTarvikDataStatusTotalDistanceKey)
TARVIK_STATUS_KEY(kTarvikDataStatusMaxDistanceKey)
TARVIK_STATUS_KEY(kTarvikDataStatusAverageDistanceKey)
TARVIK_STATUS_KEY(kTarvikDataStatusTotalDurationKey)
TARVIK_STATUS_KEY(kTarvikDataStatusMaxDurationKey)
TARVIK_STATUS_KEY(kTarvikDataStatusAverageDurationKey)
TARVIK_STATUS_KEY(kTarvikDataStatusAverageSpeedKey)
TARVIK_STATUS_KEY(kTarvikDataStatusMinimumSpeedKey)
TARVIK_STATUS_KEY(kTarvikDataStatusMaximumSpeedKey)
TARVIK_STATUS_KEY(kTarvikDataStatusAveragePaceKey)
TARVIK_STATUS_KEY(kTarvikDataStatusMinimumPaceKey)
TARVIK_STATUS_KEY(kTarvikDataStatusMaximumPaceKey)
TARVIK_STATUS_KEY(kTarvikDataStatusAveragePowerKey)
TARVIK_STATUS_KEY(kTarvikDataStatusMinumumPowerKey)
TARVIK_STATUS_KEY(kTarvikDataStatusMaximumPowerKey)
TARVIK_STATUS_KEY(kTarvikDataStatusTotalAscentKey)
TARVIK_STATUS_KEY(kTarvikDataStatusTotalDescentKey)
TARVIK_STATUS_KEY(kTarvikDataStatusTotalCaloriesKey)
TARVIK_STATUS_KEY(kTarvikDataStatusAthleteActivityLevelKey)
TARVIK_STATUS_KEY(kTarvikDataStatusAthleteLactateThresholdPaceKey)
TARVIK_STATUS_KEY(kTarvikDataStatusAthleteLactateThresholdPowerKey)
TARVIK_STATUS_KEY(kTarvikDataStatusAthleteLactateThresholdTrimpKey)
#undef TARVIK_STATUS_KEY

// Status key → entry (a QVariantMap).
using StatusProperties = QVariantMap;

// The aggregated numbers the figure builder turns into entries (SI units).
struct StatusFigures {
    static constexpr double kNoMinimum = std::numeric_limits<double>::max();

    qint64 numberOfItems = 0;
    QString itemNounKey; // the localisation key of the count entry's name
    double distance = 0, duration = 0, maxDistance = 0, maxDuration = 0, avgDistance = 0, avgDuration = 0;
    double avgSpeed = -1, minSpeed = kNoMinimum, maxSpeed = 0; // avgSpeed below 0: no speed entries
    double avgPower = 0, minPower = kNoMinimum, maxPower = 0;  // minPower kNoMinimum: no power entries
    double ascent = 0, descent = 0;
    qint64 calories = 0;
    std::optional<platform::Date> oldestDate, newestDate;
};

// The status operations of the document data root, over the athlete it reads and the
// application's unit options. Main thread; keeps no state between calls.
class TarvikDataStatus {
public:
    using Activities = QList<platform::Ref<Activity>>;
    using EquipmentItems = QList<platform::Ref<Equipment>>;

    explicit TarvikDataStatus(const TarvikAthlete* athlete) : m_athlete(athlete) {}

    // `comparingTo` null: no comparison and no relative change.
    StatusProperties activityStatusPropertiesWithActivities(const Activities& activities, bool longIntervalFormat,
                                                            const StatusProperties* comparingTo) const;
    StatusProperties equipmentStatusPropertiesWithEquipment(const EquipmentItems& items, bool longIntervalFormat,
                                                            const StatusProperties* comparingTo) const;
    StatusProperties athletePerformanceEndingAtDate(platform::Date date, const StatusProperties* comparingTo) const;
    // Activity figures with short durations and the athlete's figures in one dictionary.
    StatusProperties activityStatusPropertiesWithActivities(const Activities& activities, platform::Date athletePerformanceEndingAt,
                                                            const StatusProperties* comparingTo) const;
    StatusProperties performanceStatusPropertiesWithActivities(const Activities&, platform::Date,
                                                               const StatusProperties*) const
    {
        return {};
    }

    static StatusFigures aggregateActivities(const Activities& activities);
    static StatusFigures aggregateEquipment(const EquipmentItems& items);
    // The figure builder shared by activities and equipment.
    static StatusProperties statusPropertiesWithNumberOfItems(const StatusFigures& figures, bool longIntervalFormat,
                                                              const StatusProperties* comparingTo);
    // Adds one entry; the fields stop at the first missing one (a missing text ends it at the value).
    static void addStatusToDictionary(StatusProperties& properties, const QString& key, const QString& name,
                                      const QVariant& value, const std::optional<QString>& formattedValue,
                                      const StatusProperties* comparingTo);
    // New value / earlier value − 1; NaN without an earlier value or for an earlier 0.
    static double compareStatusWithKey(const QString& key, const QVariant& value, const StatusProperties& earlier);
    // The level 0 to 10 of the hours per week between the dates.
    static double activityLevel(double totalDuration, platform::Date oldest, platform::Date newest);

    static QStringList activityStatusTextBlocksWithProperties(const StatusProperties& properties, int verbosity);
    static QStringList equipmentStatusTextBlocksWithProperties(const StatusProperties& properties, int verbosity);
    static QStringList statusTextBlocksWithProperties(const StatusProperties& properties, int verbosity,
                                                      const QString& zeroText, const QString& singularText,
                                                      const QString& pluralText);
    static void addStatusText(const std::optional<QString>& text, QStringList& blocks);
    static QString activityStatusMessageTextWithProperties(const StatusProperties& properties, int verbosity);
    static QString equipmentStatusMessageTextWithProperties(const StatusProperties& properties, int verbosity);
    QString activityStatusMessageWithActivities(const Activities& activities, bool longIntervalFormat, int verbosity) const;
    QString equipmentStatusMessageWithEquipment(const EquipmentItems& items, bool longIntervalFormat, int verbosity) const;
    QStringList activityStatusTextBlocksWithActivities(const Activities& activities, int verbosity) const;

private:
    const TarvikAthlete* m_athlete;
};
