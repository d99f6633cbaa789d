// The activity record: creation, plain accessors, options, equipment, tags,
// copying and debug texts.
#include "src/core/model/Activity.h"

#include "src/core/model/ActivitySegment.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/TrackPointMarker.h"
#include "src/core/model/WeatherData.h"

#include "framework/common/DateAdditions.h"

#include "platform/core/Format.h"
#include "platform/core/Localization.h"

#include <QTimeZone>
#include <QUuid>

namespace {

// Used only by the full constructor: an uppercase UUID without braces, 36 characters in five
// hyphen-separated groups of hex digits.
QString newUniqueId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The system zone's id, asked for only when the caller passes no zone name.
QString localTimeZoneName()
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

// A localization key; its localized text is the format put before each tag after the first, with
// %@ standing for that tag.
const QString kTagListFormat = QStringLiteral("TAGLIST:, %@");

// Needs a non-empty list, since first() on an empty one is undefined, and tagList checks for that.
// A single tag comes back unchanged without looking up the format.
QString joinedWithTagListFormat(const QStringList& items)
{
    QString text = items.first();
    if (items.size() == 1)
        return text;
    // A format whose only placeholder is one %@ is joined by hand: searches read the tag list
    // of every activity, and running the formatter for each tag cost more than the search.
    const QString format = platform::localized(kTagListFormat);
    const qsizetype at = format.indexOf(QLatin1String("%@"));
    // When the whole format holds exactly one '%', the %@ found is its only specifier, so splicing
    // by hand gives what the formatter would. Any other '%', whether a second placeholder or an
    // escaped one, sends each tag through the formatter instead.
    const bool plain = at >= 0 && format.count(QLatin1Char('%')) == 1;
    for (qsizetype i = 1; i < items.size(); ++i) {
        if (plain) {
            // Adds the prefix, then the tag, then whatever follows the two-character placeholder.
            // If the localized format were ", %@", at is 2 and the tags [run, trail, hill] give
            // "run, trail, hill".
            text += QStringView(format).left(at);
            text += items[i];
            text += QStringView(format).mid(at + 2);
        } else
            text += platform::localizedStringWithFormat(format, items[i]);
    }
    return text;
}

} // namespace

// Sets only the track stamp: no unique id, date, zone name or weather record. Its user must supply
// these before anything reads them, because copyStaticPropertiesFrom and debugDescriptionFull
// dereference the weather record.
Activity::Activity(Uninitialized) : m_trackStamp(newTrackStamp()) {}

// Starts with an empty track, so numberOfTrackPoints is 0.
Activity::Activity() : Activity(std::make_shared<Track>()) {}

Activity::Activity(TrackRef track) : Activity(std::move(track), localTimeZoneName()) {}

// Members initialize in declaration order, and m_track is declared before m_numberOfTrackPoints,
// so the count reads the moved-in track; a null track gives 0. The date is the moment of
// construction, not of the workout.
Activity::Activity(TrackRef track, QString timeZoneName)
    : m_track(std::move(track)),
      m_trackStamp(newTrackStamp()),
      m_numberOfTrackPoints(m_track ? qint64(m_track->size()) : 0),
      m_date(platform::Date::now()),
      m_timeZoneName(std::move(timeZoneName)),
      m_uniqueId(newUniqueId())
{
    // Every activity built by this constructor has a weather record that points back at it.
    adoptWeatherData(std::make_shared<TarvikWeatherData>());
}

platform::Ref<Activity> Activity::activityWithTrack(Track track)
{
    // Takes the track by value and moves it into shared ownership; the zone is the system's.
    return std::make_shared<Activity>(std::make_shared<Track>(std::move(track)));
}

Activity::~Activity()
{
    // Laps and the weather record may outlive the activity in a view: they must not
    // reach back into a freed object.
    for (const auto& lap : std::as_const(m_laps))
        if (lap->activity() == this)
            lap->setActivity(nullptr);
    if (m_weatherData && m_weatherData->activity() == this)
        m_weatherData->setActivity(nullptr);
}

void Activity::adoptWeatherData(platform::Ref<TarvikWeatherData> weather)
{
    m_weatherData = std::move(weather);
    // Needs a non-null record. The activity becomes its back pointer, which the destructor clears.
    m_weatherData->setActivity(this);
}

std::optional<double> Activity::rating() const
{
    // Copies the value out under the lock, so a reader on another thread never sees a half-written
    // optional.
    std::lock_guard lock(m_ratingLock);
    return m_rating;
}

void Activity::setRating(std::optional<double> value)
{
    // The will and did notifications stay outside the lock. An observer that calls rating() would
    // otherwise block on the non-recursive mutex this thread already holds.
    willChangeValueForKey(QStringLiteral("rating"));
    {
        std::lock_guard lock(m_ratingLock);
        m_rating = value;
    }
    didChangeValueForKey(QStringLiteral("rating"));
}

void Activity::setUsesEstimatedPowerInformation(bool value)
{
    willChangeValueForKey(QStringLiteral("usesEstimatedPowerInformation"));
    // The change itself is left to updateWithEstimatedTrackPower. This setter only brackets it, so
    // observers of this key hear of it; the getter reads the PowerIsEstimated flag.
    updateWithEstimatedTrackPower(value);
    didChangeValueForKey(QStringLiteral("usesEstimatedPowerInformation"));
}

void Activity::setLaps(const QList<platform::Ref<LapMetrics>>& laps)
{
    // Laps taken over from another activity or an archive must answer for this one.
    for (const auto& lap : laps)
        lap->setActivity(this);
    setAndNotify(m_laps, laps, QStringLiteral("laps"));
}

bool Activity::isNewImport() const
{
    // False without a document; otherwise the document decides by this activity's unique id.
    return m_tarvikData && m_tarvikData->isLatestImportActivityId(m_uniqueId);
}

bool Activity::hasWeatherInformation() const
{
    return m_weatherData && m_weatherData->hasWeatherInformation();
}

// ---- equipment and tags ----

std::optional<QString> Activity::equipment() const
{
    // None when there is no document, no ids or no equipment store; otherwise the store turns the
    // ids into its list text.
    if (!m_tarvikData || m_equipmentIds.isEmpty() || !m_tarvikData->equipment())
        return std::nullopt;
    return m_tarvikData->equipment()->makeEquipmentListForIds(m_equipmentIds);
}

// Parts come from the store, and there are none without one. Excluding a present id drops it and
// all its parts; including an absent id appends it and each part not yet there. With both flags
// set, exclusion wins for a present id and inclusion for an absent one. With neither flag, nothing
// happens. Example: ids [] and bike with parts [chain, tyre]; including gives [bike, chain, tyre],
// and excluding bike afterwards leaves [].
void Activity::switchEquipmentId(const QString& equipmentId, bool include, bool exclude)
{
    const ActivityEquipmentStore* store = m_tarvikData ? m_tarvikData->equipment() : nullptr;
    const QStringList parts = store ? store->findPartsOf({equipmentId}) : QStringList();
    if (exclude && m_equipmentIds.contains(equipmentId)) {
        QStringList ids = m_equipmentIds;
        ids.removeAll(equipmentId);
        for (const QString& part : parts)
            ids.removeAll(part);
        // The one-argument setter, which notifies "equipmentIds" once for the whole change.
        setEquipmentIds(ids);
    } else if (include && !m_equipmentIds.contains(equipmentId)) {
        QStringList ids = m_equipmentIds;
        ids.append(equipmentId);
        for (const QString& part : parts)
            if (!ids.contains(part))
                ids.append(part);
        setEquipmentIds(ids);
    }
}

void Activity::toggleEquipmentId(const QString& equipmentId)
{
    const bool included = m_equipmentIds.contains(equipmentId);
    // A present id is excluded and an absent one included, taking its parts along either way.
    switchEquipmentId(equipmentId, !included, included);
}

// Both lists are built from the ids as they were before any change. Only ids in changeSet may be
// removed, while every id of `ids` not yet present is added. Each id goes through
// switchEquipmentId, so parts follow their whole, and each switch notifies separately. Example:
// current [bike], ids [shoes], changeSet {}; bike stays, giving [bike, shoes].
void Activity::setEquipmentIds(const QStringList& ids, const QSet<QString>& changeSet)
{
    QStringList toRemove;
    for (const QString& id : m_equipmentIds)
        if (changeSet.contains(id) && !ids.contains(id))
            toRemove.append(id);
    QStringList toAdd;
    for (const QString& id : ids)
        if (!m_equipmentIds.contains(id))
            toAdd.append(id);
    for (const QString& id : toRemove)
        switchEquipmentId(id, false, true);
    for (const QString& id : toAdd)
        switchEquipmentId(id, true, false);
}

void Activity::removeEquipment(const QString& equipmentId)
{
    // Does nothing without ids. Otherwise every copy of the id goes, but its parts stay.
    if (m_equipmentIds.isEmpty())
        return;
    QStringList ids = m_equipmentIds;
    ids.removeAll(equipmentId);
    setEquipmentIds(ids);
}

std::optional<QString> Activity::tagList() const
{
    if (m_tags.isEmpty())
        return std::nullopt;
    // The tags are non-empty here, as joinedWithTagListFormat requires.
    return joinedWithTagListFormat(m_tags);
}

// Splits on commas, trims each piece and drops empty ones, keeping duplicates. " run, , trail "
// gives [run, trail], and an empty or all-blank text clears the tags.
void Activity::setTagList(const QString& text)
{
    QStringList tags;
    for (const QString& piece : text.split(u',')) {
        const QString tag = piece.trimmed();
        if (!tag.isEmpty())
            tags.append(tag);
    }
    setTags(tags);
}

// ---- copying ----

void Activity::copyStaticPropertiesFrom(const Activity& other)
{
    // Goes through the setters, so observers hear of each key. Not copied, among others: the
    // unique id, track, laps, markers, import hash, modified date, summary numbers, best segments
    // and start and end locations.
    setDate(other.m_date);
    setTimeZoneName(other.m_timeZoneName);
    setLocation(other.m_location);
    setRoute(other.m_route);
    setActivityTypeId(other.m_activityTypeId);
    setMood(other.m_mood);
    setConstitution(other.m_constitution);
    setIntensity(other.m_intensity);
    setEquipmentIds(other.m_equipmentIds);
    setNotes(other.m_notes);
    setTags(other.m_tags);
    // The values go into this activity's own weather record, which keeps its back pointer; both
    // records must exist.
    m_weatherData->copyValuesFrom(other.m_weatherData.get());
    // Read through the getter, under the other activity's lock.
    setRating(other.rating());
    // Assigned directly, so unlike the option setters it announces none of the option keys.
    m_flags = other.m_flags;
    setOriginalLapData(other.m_originalLapData);
    setRegionInfoCountryCode(other.m_regionInfoCountryCode);
    setRegionInfoDivision(other.m_regionInfoDivision);
    setRegionInfoCity(other.m_regionInfoCity);
    setHeartrateVariability(other.m_heartrateVariability);
    setCompressedRRData(other.m_compressedRRData);
    setStravaSegmentIds(other.m_stravaSegmentIds);
    setImportFileHashes(other.m_importFileHashes);
}

void Activity::copyAllPropertiesFrom(const Activity& other)
{
    copyStaticPropertiesFrom(other);
// Expands to one setter call per summary number, each notifying its own key.
#define TARVIK_COPY_NUMBER(name, Name) set##Name(other.m_##name);
    TARVIK_ACTIVITY_SUMMARY_NUMBERS(TARVIK_COPY_NUMBER)
#undef TARVIK_COPY_NUMBER
    setBestSegments(other.m_bestSegments);
    setStartLocation(other.m_startLocation);
    setEndLocation(other.m_endLocation);
}

// ---- debug texts ----

namespace {

QString objectDescription(const Activity* activity)
{
    // The address in hex, so two descriptions of the same object match.
    return QStringLiteral("<Activity: 0x%1>").arg(quintptr(activity), 0, 16);
}

QString describe(const std::optional<double>& number)
{
    return number ? QString::number(*number) : QStringLiteral("(null)");
}

QString describe(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("(null)"));
}

QString describe(const std::optional<platform::Date>& date)
{
    return date ? platform::formatDescription(QVariant::fromValue(*date)) : QStringLiteral("(null)");
}

QString describe(const QStringList& list)
{
    // An empty list prints "(null)" like an absent value; [a, b] prints "(a, b)".
    return list.isEmpty() ? QStringLiteral("(null)") : QStringLiteral("(%1)").arg(list.join(QStringLiteral(", ")));
}

QString dayPart(platform::Date date)
{
    const QString text = platform::formatDescription(QVariant::fromValue(date));
    // Keeps the text before the first blank, which is the day when the description starts with the
    // date. A text without a blank comes back whole.
    const qsizetype blank = text.indexOf(u' ');
    return blank < 0 ? text : text.left(blank);
}

} // namespace

QString Activity::debugDescriptionFull() const
{
    QString text = objectDescription(this) + QStringLiteral(" {\n");
    const auto line = [&text](const char* name, const QString& value) {
        // Each field goes on its own indented line, as "  name: value".
        text += QStringLiteral("  %1: %2\n").arg(QLatin1String(name), value);
    };
    line("uniqueId", m_uniqueId);
    line("date", describe(m_date));
    line("timeZoneName", m_timeZoneName);
    line("location", describe(m_location));
    line("route", describe(m_route));
    line("activityTypeId", describe(m_activityTypeId));
    line("mood", describe(m_mood));
    line("constitution", describe(m_constitution));
    line("intensity", describe(m_intensity));
    line("equipmentIds", describe(m_equipmentIds));
    line("notes", describe(m_notes));
    line("tags", describe(m_tags));
    line("weatherData", m_weatherData->debugDescription());
    line("rating", describe(rating()));
    // The option bits in hex; for example 0x12 means no stop detection and not for the bests
    // history.
    text += QStringLiteral("  flags: %1\n").arg(m_flags, 0, 16);
    line("importHash", describe(m_importHash));
#define TARVIK_DESCRIBE_NUMBER(name, Name) line(#name, describe(m_##name));
    TARVIK_ACTIVITY_SUMMARY_NUMBERS(TARVIK_DESCRIBE_NUMBER)
#undef TARVIK_DESCRIBE_NUMBER
    line("bestSegments", QStringLiteral("(%1 segments)").arg(m_bestSegments.size()));
    line("regionInfoCountryCode", describe(m_regionInfoCountryCode));
    line("regionInfoDivision", describe(m_regionInfoDivision));
    line("regionInfoCity", describe(m_regionInfoCity));
    line("heartrateVariability", describe(m_heartrateVariability));
    line("compressedRRData", m_compressedRRData ? QStringLiteral("(%1 bytes)").arg(m_compressedRRData->size())
                                                : QStringLiteral("(null)"));
    QStringList segmentIds;
    // Absent ids print "(null)", just as an empty list does.
    for (qint64 id : m_stravaSegmentIds.value_or(QList<qint64>()))
        segmentIds.append(QString::number(id));
    line("stravaSegmentIds", describe(segmentIds));
    line("importFileHashes", m_importFileHashes ? QStringLiteral("(%1 hashes)").arg(m_importFileHashes->size())
                                                : QStringLiteral("(null)"));
    return text + QStringLiteral("}");
}

QString Activity::debugDescriptionSimple() const
{
    // Only the identity, place, type, hash and raw figures, separated by ';' and line breaks.
    return QStringLiteral("Activity { ") + QStringLiteral("  uniqueId: %1;\n").arg(m_uniqueId)
           + QStringLiteral("  date: %1;\n").arg(describe(m_date))
           + QStringLiteral("  location: %1;\n").arg(describe(m_location))
           + QStringLiteral("  activityTypeId: %1\n").arg(describe(m_activityTypeId))
           + QStringLiteral("  importHash: %1;\n").arg(describe(m_importHash))
           + QStringLiteral("  rawDuration: %1;\n").arg(describe(m_rawDuration))
           + QStringLiteral("  rawDistance: %1\n").arg(describe(m_rawDistance)) + QStringLiteral("}");
}

QString Activity::debugDescription() const
{
    // Without a date there is nothing to group by, so only the address is shown.
    if (!m_date)
        return QStringLiteral("%1 { date: (null) }").arg(objectDescription(this));
    // Shows the day, plus the first day of its week and of its month: the groups the activity
    // falls into.
    return QStringLiteral("%1 { date: %2; week: %3; month %4 }")
        .arg(objectDescription(this), dayPart(*m_date), dayPart(firstDayOfWeek(*m_date)),
             dayPart(firstDayOfMonth(*m_date)));
}

// ---- key-value coding ----

const platform::KeyTable& Activity::staticKeyTable()
{
    // Built once, on first use, by a thread-safe static initializer. The builder starts from
    // Object's table, so its keys resolve too.
    static const platform::KeyTable table = [] {
        platform::KeyTableBuilder<Activity> builder(&platform::Object::staticKeyTable());
// Registers one read-write key per name, bound to the getter and setter pair of that name.
#define TARVIK_KEY(name, Name) builder.property(QStringLiteral(#name), &Activity::name, &Activity::set##Name);
        TARVIK_ACTIVITY_SUMMARY_NUMBERS(TARVIK_KEY)
        TARVIK_ACTIVITY_TEXTS(TARVIK_KEY)
        TARVIK_KEY(heartrateVariability, HeartrateVariability)
        TARVIK_KEY(date, Date)
        TARVIK_KEY(editable, Editable)
        TARVIK_KEY(rating, Rating)
        TARVIK_KEY(modifiedDate, ModifiedDate)
        TARVIK_KEY(selectionOrderIndex, SelectionOrderIndex)
        TARVIK_KEY(importHash, ImportHash)
#undef TARVIK_KEY
        builder.property(QStringLiteral("timeZoneName"), &Activity::timeZoneName, &Activity::setTimeZoneName)
            .property(QStringLiteral("tags"), &Activity::tags, &Activity::setTags)
            .computed(
                QStringLiteral("equipmentIds"), [](const Activity& a) { return QVariant(a.equipmentIds()); },
                [](Activity& a, const QVariant& value) { a.setEquipmentIds(value.toStringList()); })
            .readOnly(QStringLiteral("uniqueId"), &Activity::uniqueId)
            .readOnly(QStringLiteral("numberOfTrackPoints"), &Activity::numberOfTrackPoints)
            .readOnly(QStringLiteral("trackChangeCounter"), &Activity::trackChangeCounter)
            .property(QStringLiteral("trackFlags"), &Activity::trackFlags, &Activity::setTrackFlags)
            .property(QStringLiteral("bestSegments"), &Activity::bestSegments, &Activity::setBestSegments)
            .readOnly(QStringLiteral("startDate"), &Activity::startDate)
            .readOnly(QStringLiteral("plainNotes"), &Activity::plainNotes)
            .readOnly(QStringLiteral("equipment"), &Activity::equipment)
            .readOnly(QStringLiteral("tagList"), &Activity::tagList)
            .readOnly(QStringLiteral("isLap"), &Activity::isLap)
            .readOnly(QStringLiteral("isNewImport"), &Activity::isNewImport)
            .property(QStringLiteral("usesStopDetection"), &Activity::usesStopDetection,
                      &Activity::setUsesStopDetection)
            .property(QStringLiteral("usesElevationCorrection"), &Activity::usesElevationCorrection,
                      &Activity::setUsesElevationCorrection)
            .property(QStringLiteral("usesOriginalLapData"), &Activity::usesOriginalLapData,
                      &Activity::setUsesOriginalLapData)
            .property(QStringLiteral("useForBestsHistory"), &Activity::useForBestsHistory,
                      &Activity::setUseForBestsHistory)
            .property(QStringLiteral("usesSpeedSensorDataIfAvailable"), &Activity::usesSpeedSensorDataIfAvailable,
                      &Activity::setUsesSpeedSensorDataIfAvailable)
            .property(QStringLiteral("powerInformationIsEstimated"), &Activity::powerInformationIsEstimated,
                      &Activity::setPowerInformationIsEstimated)
            .property(QStringLiteral("recordedOnIOSDevice"), &Activity::recordedOnIOSDevice,
                      &Activity::setRecordedOnIOSDevice)
            .property(QStringLiteral("usesEstimatedPowerInformation"), &Activity::usesEstimatedPowerInformation,
                      &Activity::setUsesEstimatedPowerInformation)
            .property(QStringLiteral("startLocation"), &Activity::startLocation, &Activity::setStartLocation)
            .property(QStringLiteral("endLocation"), &Activity::endLocation, &Activity::setEndLocation)
            .readOnly(QStringLiteral("extents"), &Activity::extents)
            .readOnly(QStringLiteral("trackPeakIndexes"), &Activity::trackPeakIndexes)
            .computed(QStringLiteral("weatherData"),
                      [](const Activity& a) { return platform::kvc::toVariant(a.weatherData()); })
            .computed(QStringLiteral("laps"), [](const Activity& a) { return platform::kvc::toVariant(a.laps()); })
            .computed(QStringLiteral("markers"),
                      [](const Activity& a) { return platform::kvc::toVariant(a.markers()); })
            .computed(QStringLiteral("track"),
                      [](const Activity& a) { return QVariant::fromValue(a.track()); })
            .dependsOn(QStringLiteral("equipment"), {QStringLiteral("equipmentIds")})
            .dependsOn(QStringLiteral("plainNotes"), {QStringLiteral("notes")})
            .dependsOn(QStringLiteral("tagList"), {QStringLiteral("tags")})
            .dependsOn(QStringLiteral("startDate"), {QStringLiteral("date")});
// Each track-flag test becomes a read-only key that depends on "trackFlags", so observers of a
// test hear of it when the flags change.
#define TARVIK_FLAG_TEST_KEY(name, flag)                                                                       \
    builder.readOnly(QStringLiteral(#name), &Activity::name).dependsOn(QStringLiteral(#name), {QStringLiteral("trackFlags")});
        TARVIK_TRACK_FLAG_TESTS(TARVIK_FLAG_TEST_KEY)
#undef TARVIK_FLAG_TEST_KEY
#define TARVIK_SUMMARY_TEST_KEY(name) builder.readOnly(QStringLiteral(#name), &Activity::name);
        TARVIK_SUMMARY_DATA_TESTS(TARVIK_SUMMARY_TEST_KEY)
#undef TARVIK_SUMMARY_TEST_KEY
        addDerivedPropertyKeys(builder);
        // The derived keys are added last, after every key registered above.
        return builder.build();
    }();
    return table;
}
