/*
 * Reads a RunKeeper wrapper's activity list and weight list. For each activity, the English local
 * "start_time" is parsed, the totals go into the stored properties, and the type and notes go into
 * the info. The path, distance, heart-rate and calories lists are then merged by their time stamp
 * offsets into one time-ordered set, and each entry becomes a track point relative to the start.
 * Weight records are appended to the athlete's weight history. The wrapper counts as imported when
 * any activity or weight record was.
 */
#include "framework/common/ServiceJSONKeys.h"
#include "platform/core/DateFormatter.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/json/JSONImport.h"
#include "src/import/json/JSONValues.h"

#include <map>

namespace JSONImport {

namespace {

// The items of all lists gathered by time stamp; the first value of a field wins.
using RunKeeperMergedPoints = std::map<double, QJsonObject>;

// Items without a numeric "timestamp" are dropped. The first item at a time stamp is kept whole,
// and later items add only the fields it lacks. For example, {timestamp 5, latitude …} followed by
// {timestamp 5, heart_rate 140} gives one object holding both. The map orders entries by ascending
// time stamp whatever the order of the lists.
void mergeRunKeeperTimestampedItemList(const QJsonArray& list, RunKeeperMergedPoints& merged)
{
    for (const QJsonValue& value : list) {
        const auto item = objectValue(value);
        const auto timestamp = item ? number(*item, QLatin1String("timestamp")) : std::nullopt;
        if (!timestamp)
            continue;
        const auto [entry, isNew] = merged.try_emplace(*timestamp, *item);
        if (isNew)
            continue;
        for (auto field = item->constBegin(); field != item->constEnd(); ++field)
            if (!entry->second.contains(field.key()))
                entry->second.insert(field.key(), field.value());
    }
}

// The time stamp is an offset in seconds from the activity start. A missing latitude, longitude or
// altitude gives 0, and a "type" of "resume" sets the last flag. Every merged point has a time
// stamp, since the merge keeps only timestamped items.
bool importRunKeeperTrackPoint(TarvikDataImport& data, const QJsonObject& point, platform::Date start)
{
    const auto timestamp = number(point, QLatin1String("timestamp"));
    if (!timestamp)
        return false;
    const bool resume = text(point, QLatin1String("type")) == QLatin1String("resume");
    data.importTrackPointWithTimestamp(start.addingTimeInterval(*timestamp), 0,
                                       numberOrZero(point, QLatin1String("latitude")),
                                       numberOrZero(point, QLatin1String("longitude")),
                                       numberOrZero(point, QLatin1String("altitude")),
                                       trackNumber(number(point, QLatin1String("distance"))), {}, {},
                                       trackNumber(number(point, QLatin1String("heart_rate"))), {}, {}, false, resume);
    return true;
}

// Four names are matched case-insensitively and renamed; for example, "CYCLING" becomes "Biking".
// "other" gives no type. Any other text is passed through with its own case, so "Running" stays
// "Running".
std::optional<QString> runKeeperActivityType(const std::optional<QString>& type)
{
    if (!type)
        return std::nullopt;
    const QString lower = type->toLower();
    if (lower == QLatin1String("cycling"))
        return QStringLiteral("Biking");
    if (lower == QLatin1String("downhill skiing"))
        return QStringLiteral("Skiing");
    if (lower == QLatin1String("cross-country skiing"))
        return QStringLiteral("Cross Country Skiing");
    if (lower == QLatin1String("skating"))
        return QStringLiteral("Ice Skating");
    if (lower == QLatin1String("other"))
        return std::nullopt;
    return type;
}

// Resets the stored totals first. A readable start and a positive "duration" are required; when
// either is missing, the info built so far is dropped. A missing distance or calories value gives
// 0.
bool importRunKeeperActivity(TarvikDataImport& data, const QJsonObject& activity)
{
    data.resetTCXStoredProperties();
    TarvikDataImport::StoredProperties& stored = data.stored();
    const auto startText = text(activity, QLatin1String("start_time"));
    const std::optional<platform::Date> start = startText ? dateFromRunKeeperDate(*startText) : std::nullopt;
    data.kept().TCXStartDate = start;
    stored.TCXTotalTimeSeconds = numberOrZero(activity, QLatin1String("duration"));
    stored.TCXDistanceMeters = numberOrZero(activity, QLatin1String("total_distance"));
    stored.TCXCalories = truncatedInteger(numberOrZero(activity, QLatin1String("total_calories")));

    QVariantMap info;
    if (const auto type = runKeeperActivityType(text(activity, QLatin1String("type"))))
        info.insert(QStringLiteral("activityType"), *type);
    if (const auto notes = text(activity, QLatin1String("notes")); notes && !notes->isEmpty())
        info.insert(QStringLiteral("notes"), *notes);
    if (!start || !(stored.TCXTotalTimeSeconds > 0))
        return false;

    RunKeeperMergedPoints merged;
    // The lists are merged in this order, so where two lists give the same field at one time
    // stamp, the earlier list's value is kept.
    for (const char* list : {"path", "distance", "heart_rate", "calories"})
        if (const auto items = array(activity, QLatin1String(list)))
            mergeRunKeeperTimestampedItemList(*items, merged);
    // An activity with no timestamped items still counts, as an activity without track data.
    if (merged.empty()) {
        data.addTrackDataLessActivityForDate(start, info, false);
        return true;
    }
    bool added = false;
    for (const auto& [timestamp, point] : merged)
        added = importRunKeeperTrackPoint(data, point, *start) || added;
    if (!added)
        return false;
    data.addImportedActivityWithSplits({}, {}, info);
    return true;
}

// The record's "timestamp" uses the same date text as the activities. Nothing is recorded without
// a readable date or an athlete, and a missing weight or fat value gives an empty log number.
bool importRunKeeperWeightHistoryItem(TarvikDataImport& data, const QJsonObject& record)
{
    const auto timestamp = text(record, QLatin1String("timestamp"));
    const std::optional<platform::Date> date = timestamp ? dateFromRunKeeperDate(*timestamp) : std::nullopt;
    TarvikAthlete* athlete = data.data().athlete();
    if (!date || !athlete)
        return false;
    const auto logNumber = [](const std::optional<double>& value) {
        return value ? AthleteLogNumber(*value) : AthleteLogNumber();
    };
    TarvikAthleteWeightHistoryItem::Ref item(new TarvikAthleteWeightHistoryItem(date));
    item->setWeight(logNumber(number(record, QLatin1String("weight"))));
    item->setBodyFatPercent(logNumber(number(record, QLatin1String("fat_percent"))));
    item->adjustDependendKeys();
    athlete->appendToWeightHistory(item);
    return true;
}

} // namespace

std::optional<platform::Date> dateFromRunKeeperDate(const QString& text)
{
    // Made once and only read afterwards: the formatter is safe to share between threads.
    static const platform::DateFormatter* const formatter = [] {
        auto* made = new platform::DateFormatter;
        // The POSIX locale fixes English day and month names whatever the user's locale.
        made->setLocale(QStringLiteral("en_US_POSIX"));
        made->setDateFormat(QStringLiteral("EEE, d MMM yyyy HH:mm:ss"));
        return made;
    }();
    return formatter->dateFromString(text);
}

// Both lists are read, and the result is true when any activity or weight record was imported.
bool importRunKeeperJSON(TarvikDataImport& data, const QJsonObject& wrapper)
{
    bool imported = false;
    if (const auto activities = array(wrapper, kQZRunKeeperActivitiesJSONObjectName))
        for (const QJsonValue& item : *activities)
            if (const auto activity = objectValue(item))
                imported = importRunKeeperActivity(data, *activity) || imported;
    if (const auto weights = array(wrapper, kQZRunKeeperWeightJSONObjectName))
        for (const QJsonValue& item : *weights)
            if (const auto record = objectValue(item))
                imported = importRunKeeperWeightHistoryItem(data, *record) || imported;
    return imported;
}

} // namespace JSONImport
