// The keyed archive of an activity: the writer's key order, the reader's legacy
// keys and upgrades.
#include "src/core/model/Activity.h"

#include "src/core/model/ActivitySegment.h"
#include "src/core/model/GeoCoordinateCoding.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/ModelDecoding.h"
#include "src/core/model/PlainValueCoding.h"
#include "src/core/model/TrackPointCoding.h"
#include "src/core/model/TrackPointMarker.h"
#include "src/core/model/WeatherData.h"

#include "framework/common/CoderAdditions.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

#include <QTimeZone>
#include <QUuid>
#include <cmath>
#include <mutex>

using platform::CodedValue;

namespace {

// One key for both directions: the writer adds the fingerprint under it and the reader looks for
// it, so a rename must change both at once.
const QString kPointsFingerprintKey = QStringLiteral("pointsFingerprint");

// An empty list is written as an empty CodedValue, not as an empty array. The readers below then
// return an empty list because the kind is not Array, so empty and absent read back the same.
template <class List>
CodedValue codedObjects(const List& objects)
{
    if (objects.isEmpty())
        return {};
    QList<CodedValue> items;
    items.reserve(objects.size());
    for (const auto& object : objects)
        items.append(CodedValue(object));
    return CodedValue::array(std::move(items));
}

CodedValue codedStrings(const QStringList& texts)
{
    if (texts.isEmpty())
        return {};
    QList<CodedValue> items;
    for (const QString& text : texts)
        items.append(CodedValue(text));
    return CodedValue::array(std::move(items));
}

// Unlike the string and object helpers, this one keeps absent and empty apart. A missing list
// yields an empty CodedValue, while an empty list yields an empty array, which integersOf reads
// back as an empty list rather than nullopt.
CodedValue codedIntegers(const std::optional<QList<qint64>>& numbers)
{
    if (!numbers)
        return {};
    QList<CodedValue> items;
    for (qint64 number : *numbers)
        items.append(CodedValue(number));
    return CodedValue::array(std::move(items), true);
}

CodedValue codedOriginalLapData(const QVariantList& records)
{
    // No laps means no key. The reader then gets an empty list, either through its own lookup or
    // through its catch.
    return records.isEmpty() ? CodedValue() : codedPlainValue(records, QStringLiteral("originalLapData"));
}

// A value that cannot be read costs that value (or the imported laps), never the whole summary.
QVariantList decodeOriginalLapData(platform::KeyedUnarchiver& coder)
{
    const QString key = QStringLiteral("originalLapData");
    try {
        return plainValueFromCoded(decodeArrayOfObjectsOfClasses(coder, plainValueArchiveClasses(), key), key).toList();
    } catch (const platform::Exception& exception) {
        platform::logLine(QStringLiteral("Imported lap data could not be read and was left out: %1").arg(exception.reason()));
        return {};
    }
}

// The inverse of codedIntegers. Anything that is not an array, including a missing key, becomes
// nullopt, so a list that was never set stays unset after a round trip.
std::optional<QList<qint64>> integersOf(const CodedValue& array)
{
    if (array.kind() != CodedValue::Kind::Array)
        return std::nullopt;
    QList<qint64> numbers;
    for (const CodedValue& item : array.items())
        numbers.append(item.toInteger());
    return numbers;
}

// A missing key or a value of another kind gives an empty list, never an error.
QStringList stringsOf(const CodedValue& array)
{
    QStringList texts;
    if (array.kind() == CodedValue::Kind::Array)
        for (const CodedValue& item : array.items())
            texts.append(item.toString());
    return texts;
}

// Items whose object is not a T are skipped, so the result can be shorter than the archived array.
template <class T>
QList<platform::Ref<T>> objectsOf(const CodedValue& array)
{
    QList<platform::Ref<T>> objects;
    if (array.kind() == CodedValue::Kind::Array)
        for (const CodedValue& item : array.items())
            if (auto object = item.objectAs<T>())
                objects.append(object);
    return objects;
}

// An absent image writes no key at all. The reader's optionalData then finds no Data value and
// restores nullopt.
void encodeThumbnail(platform::KeyedArchiver& coder, const std::optional<QByteArray>& png, const QString& key)
{
    if (png)
        coder.encodeObject(CodedValue(*png), key);
}

} // namespace

// Shared by encodeWithCoder and decode, so each key is written and read through the same member
// pointer. This list's order is the order of the keys in the archive.
const std::vector<Activity::ArchivedNumber>& Activity::archivedMetrics()
{
    // A function-local static is built once, on first call, even when several threads call at
    // once.
    static const std::vector<ArchivedNumber> numbers = {
        {"naverageHeartrate", &Activity::m_averageHeartrate},
        {"nminHeartrate", &Activity::m_minHeartrate},
        {"nmaxHeartrate", &Activity::m_maxHeartrate},
        {"ncalories", &Activity::m_calories},
        {"naverageCadence", &Activity::m_averageCadence},
        {"nminCadence", &Activity::m_minCadence},
        {"nmaxCadence", &Activity::m_maxCadence},
        {"naveragePower", &Activity::m_averagePower},
        {"nminPower", &Activity::m_minPower},
        {"nmaxPower", &Activity::m_maxPower},
        {"totalEnergy", &Activity::m_totalEnergy},
        {"trainingIntensity", &Activity::m_trainingIntensity},
        {"trainingStressLevel", &Activity::m_trainingStressLevel},
        {"trimp", &Activity::m_trimp},
        {"effectivePower", &Activity::m_effectivePower},
    };
    return numbers;
}

const std::vector<Activity::ArchivedNumber>& Activity::archivedTotals()
{
    // Written after originalLapData, while the metrics are written before it. The reader takes
    // both tables in one loop, so their order matters only to the writer.
    static const std::vector<ArchivedNumber> numbers = {
        {"nrawDuration", &Activity::m_rawDuration},   {"nduration", &Activity::m_duration},
        {"nrawDistance", &Activity::m_rawDistance},   {"ndistance", &Activity::m_distance},
        {"nminSpeed", &Activity::m_minSpeed},         {"nmaxSpeed", &Activity::m_maxSpeed},
        {"naverageSpeed", &Activity::m_averageSpeed}, {"nascent", &Activity::m_ascent},
        {"ndescent", &Activity::m_descent},
    };
    return numbers;
}

// The unprefixed keys, read only when the matching "n" key left the field empty. The reader picks
// the decode call by position: the first ten entries, from averageHeartrate to maxPower, are read
// as integers and the rest as doubles. Inserting or moving an entry changes which call is used.
const std::vector<Activity::ArchivedNumber>& Activity::legacyNumbers()
{
    static const std::vector<ArchivedNumber> numbers = {
        {"averageHeartrate", &Activity::m_averageHeartrate},
        {"minHeartrate", &Activity::m_minHeartrate},
        {"maxHeartrate", &Activity::m_maxHeartrate},
        {"calories", &Activity::m_calories},
        {"averageCadence", &Activity::m_averageCadence},
        {"minCadence", &Activity::m_minCadence},
        {"maxCadence", &Activity::m_maxCadence},
        {"averagePower", &Activity::m_averagePower},
        {"minPower", &Activity::m_minPower},
        {"maxPower", &Activity::m_maxPower},
        {"rawDuration", &Activity::m_rawDuration},
        {"duration", &Activity::m_duration},
        {"rawDistance", &Activity::m_rawDistance},
        {"distance", &Activity::m_distance},
        {"minSpeed", &Activity::m_minSpeed},
        {"maxSpeed", &Activity::m_maxSpeed},
        {"averageSpeed", &Activity::m_averageSpeed},
        {"ascent", &Activity::m_ascent},
        {"descent", &Activity::m_descent},
    };
    return numbers;
}

void Activity::registerCoding()
{
    static std::once_flag once;
    // However many callers or threads arrive, the registrations run once. The Activity class is
    // registered with decode as its factory.
    std::call_once(once, [] {
        registerGeoDataCoding();
        registerTrackPointCoding();
        TrackPointMarker::registerCoding();
        TarvikWeatherData::registerCoding();
        TarvikActivitySegment::registerCoding();
        LapMetrics::registerCoding();
        platform::registerCodingClass<Activity>(QStringLiteral("Activity"), platform::ArchiveClass::Object,
                                                &Activity::decode);
    });
}

void Activity::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // Local copies, because this method is const and may have to write zero points and
    // computed-only flags without changing the object.
    qint64 numberOfTrackPoints = m_numberOfTrackPoints;
    quint64 trackFlags = m_trackFlags;
    // Outside network syncing the summary only sets usesTrackWrappers. decode reads the track
    // inline only when that flag is false, so these two branches must stay paired with the reader.
    if (!encodeForNetworkSyncing(coder)) {
        coder.encodeBool(true, QStringLiteral("usesTrackWrappers"));
    } else if (!const_cast<Activity*>(this)->encodeTrackWithCoder(coder)) {
        // The phone form carries the track itself, loaded for the time of writing. When it
        // cannot be had, the receiver gets an activity without a track rather than one
        // that claims points it does not have.
        numberOfTrackPoints = 0;
        trackFlags = kTrackFlagsComputed;
    }
    // Written after the track branch, so the values may already be reset to an empty track.
    coder.encodeInteger(numberOfTrackPoints, QStringLiteral("numberOfTrackPoints"));
    coder.encodeInteger(qint64(trackFlags), QStringLiteral("trackFlags"));

    coder.encodeObject(codedIntegers(m_trackPeakIndexes), QStringLiteral("trackPeakIndexes"));
    coder.encodeObject(codedObjects(m_laps), QStringLiteral("laps"));
    coder.encodeObject(codedObjects(m_markers), QStringLiteral("markers"));
    // Unlike most values, extents, time zone name and weather data are written every time, even
    // when empty.
    coder.encodeObject(codedValue(m_extents), QStringLiteral("extents"));
    coder.encodeObject(m_startLocation ? codedValue(*m_startLocation) : CodedValue(), QStringLiteral("startLocation"));
    coder.encodeObject(m_endLocation ? codedValue(*m_endLocation) : CodedValue(), QStringLiteral("endLocation"));
    coder.encodeObject(codedOptional(m_date), QStringLiteral("date"));
    coder.encodeObject(CodedValue(m_timeZoneName), QStringLiteral("timeZoneName"));
    coder.encodeObject(codedOptional(m_location), QStringLiteral("location"));
    coder.encodeObject(codedOptional(m_route), QStringLiteral("route"));
    coder.encodeObject(codedOptional(m_activityTypeId), QStringLiteral("activityTypeId"));
    coder.encodeObject(codedOptional(m_mood), QStringLiteral("mood"));
    coder.encodeObject(codedOptional(m_constitution), QStringLiteral("constitution"));
    coder.encodeObject(codedOptional(m_intensity), QStringLiteral("intensity"));
    coder.encodeObject(codedStrings(m_equipmentIds), QStringLiteral("equipmentIds"));
    coder.encodeObject(codedOptional(m_notes), QStringLiteral("plainNotes"));
    coder.encodeObject(codedStrings(m_tags), QStringLiteral("tags"));
    coder.encodeObject(CodedValue(m_weatherData), QStringLiteral("weatherData"));
    // Each metric is written under its "n" key, or as an empty value when unset.
    for (const ArchivedNumber& number : archivedMetrics())
        coder.encodeObject(codedOptional(this->*number.field), QString::fromLatin1(number.key));
    coder.encodeObject(codedOriginalLapData(m_originalLapData), QStringLiteral("originalLapData"));
    for (const ArchivedNumber& number : archivedTotals())
        coder.encodeObject(codedOptional(this->*number.field), QString::fromLatin1(number.key));
    coder.encodeObject(codedObjects(m_bestSegments), QStringLiteral("bestSegments"));

    coder.encodeBool(m_editable, QStringLiteral("editable"));
    coder.encodeObject(codedOptional(rating()), QStringLiteral("nrating"));
    coder.encodeInteger(qint64(m_flags), QStringLiteral("flags"));
    coder.encodeObject(CodedValue(m_uniqueId), QStringLiteral("uniqueId"));
    coder.encodeObject(codedOptional(m_importHash), QStringLiteral("importHash"));
    coder.encodeObject(codedOptional(m_modifiedDate), QStringLiteral("modifiedDate"));

    encodeThumbnail(coder, m_trackThumbnailPhonePng, QStringLiteral("trackThumbnailPhone_png"));
    encodeThumbnail(coder, m_trackThumbnailPadPng, QStringLiteral("trackThumbnailPad_png"));
    const std::pair<const char*, const std::optional<QString>*> regions[] = {
        {"regionInfoCountryCode", &m_regionInfoCountryCode},
        {"regionInfoDivision", &m_regionInfoDivision},
        {"regionInfoCity", &m_regionInfoCity},
    };
    // Only region texts that are set get a key; the reader's decodeOptionalString gives nullopt
    // for the rest.
    for (const auto& [key, value] : regions)
        if (*value)
            coder.encodeObject(CodedValue(**value), QString::fromLatin1(key));
    if (m_heartrateVariability)
        coder.encodeObject(CodedValue(*m_heartrateVariability), QStringLiteral("heartrateVariability"));
    if (m_compressedRRData)
        coder.encodeObject(CodedValue(*m_compressedRRData), QStringLiteral("compressedRRData"));
    // An empty but present list is still written, as an empty array, so the reader restores an
    // empty list rather than nullopt.
    if (m_stravaSegmentIds)
        coder.encodeObject(codedIntegers(m_stravaSegmentIds), QStringLiteral("stravaSegmentIds"));
    if (m_importFileHashes) {
        QList<CodedValue> hashes;
        for (const QByteArray& hash : *m_importFileHashes)
            hashes.append(CodedValue(hash));
        // The hashes go into a set value, which the reader expects: decode accepts only a Set kind
        // under this key.
        coder.encodeObject(CodedValue::set(std::move(hashes), true), QStringLiteral("importFileHashes"));
    }
    // Last, and only in the package's summary: readers that do not know the key never look it up.
    if (!encodeForNetworkSyncing(coder) && numberOfTrackPoints > 0) {
        const TrackRef points = track();
        std::optional<TrackPointsFingerprint> print = m_pointsFingerprint;
        if (points && !points->empty())
            print = TrackPointsFingerprint::ofTrack(*points, true);
        if (print && print->pointCount() == numberOfTrackPoints) {
            coder.encodeObject(CodedValue(print->data()), kPointsFingerprintKey);
            m_summaryHasPointsFingerprint = true;
        }
    }
}

platform::Ref<Activity> Activity::decode(platform::KeyedUnarchiver& coder)
{
    // Built with the Uninitialized constructor. A field that decode does not set keeps whatever
    // that constructor gives it.
    platform::Ref<Activity> activity(new Activity(Uninitialized{}));
    Activity& a = *activity;

    // Read first, because the fingerprint check below depends on it.
    a.m_numberOfTrackPoints = coder.decodeInteger(QStringLiteral("numberOfTrackPoints"));
    if (!coder.decodeBool(QStringLiteral("usesTrackWrappers")))
        a.decodeTrackWithCoder(coder);
    // Only an activity with points can carry a fingerprint. When the key is present, the flag
    // records whether a usable one was actually read.
    if (a.m_numberOfTrackPoints > 0 && coder.containsValueForKey(kPointsFingerprintKey)) {
        // A damaged or foreign fingerprint is dropped: the points are then compared.
        try {
            const CodedValue data = decodeDataForKey(coder, kPointsFingerprintKey);
            if (data.kind() == CodedValue::Kind::Data)
                a.m_pointsFingerprint = TrackPointsFingerprint::fromData(data.toData());
        } catch (const platform::Exception&) {
            a.m_pointsFingerprint.reset();
        }
        a.m_summaryHasPointsFingerprint = a.m_pointsFingerprint.has_value();
    }
    // An old archive without the key leaves the flags as construction set them.
    if (coder.containsValueForKey(QStringLiteral("trackFlags")))
        a.m_trackFlags = quint64(coder.decodeInteger(QStringLiteral("trackFlags")));
    a.m_trackPeakIndexes = integersOf(decodeArrayOfNumbersForKey(coder, QStringLiteral("trackPeakIndexes")));
    a.m_laps = objectsOf<LapMetrics>(decodeArrayOfObjectsOfClass(coder, QStringLiteral("LapMetrics"), QStringLiteral("laps")));
    // Each lap gets a plain pointer back to this activity, valid only while the activity lives.
    for (const auto& lap : std::as_const(a.m_laps))
        lap->setActivity(&a);
    a.m_markers = objectsOf<TrackPointMarker>(
        decodeMutableArrayOfObjectsOfClass(coder, QStringLiteral("TrackPointMarker"), QStringLiteral("markers")));
    a.m_extents = decodeGeoMapExtentsForKey(coder, QStringLiteral("extents")).value_or(GeoMapExtents());
    a.m_startLocation = decodeGeoCoordinateForKey(coder, QStringLiteral("startLocation"));
    a.m_endLocation = decodeGeoCoordinateForKey(coder, QStringLiteral("endLocation"));
    a.m_date = decodeOptionalDate(coder, QStringLiteral("date"));
    // No stored zone means the zone of the reading machine.
    a.m_timeZoneName = decodeOptionalString(coder, QStringLiteral("timeZoneName"))
                           .value_or(QString::fromUtf8(QTimeZone::systemTimeZoneId()));

    a.m_location = decodeOptionalString(coder, QStringLiteral("location"));
    a.m_route = decodeOptionalString(coder, QStringLiteral("route"));
    a.m_activityTypeId = decodeOptionalString(coder, QStringLiteral("activityTypeId"));
    // Legacy key: read only when the current one is missing.
    if (!a.m_activityTypeId)
        a.m_activityTypeId = decodeOptionalString(coder, QStringLiteral("activityType"));
    a.m_mood = decodeOptionalString(coder, QStringLiteral("mood"));
    a.m_constitution = decodeOptionalString(coder, QStringLiteral("constitution"));
    a.m_intensity = decodeOptionalString(coder, QStringLiteral("intensity"));
    // The old single equipment text is kept apart; equipmentIds is read independently.
    a.m_equipmentOld = decodeOptionalString(coder, QStringLiteral("equipment"));
    a.m_equipmentIds = stringsOf(decodeArrayOfStringsForKey(coder, QStringLiteral("equipmentIds")));

    // plainNotes wins whenever its key exists, even if its value is empty. The attributed "notes"
    // is read only without it, and only a string or attributed string is taken, as plain text.
    if (coder.containsValueForKey(QStringLiteral("plainNotes"))) {
        a.m_notes = decodeOptionalString(coder, QStringLiteral("plainNotes"));
    } else if (coder.containsValueForKey(QStringLiteral("notes"))) {
        const CodedValue notes = decodeAttributedStringForKey(coder, QStringLiteral("notes"));
        if (notes.kind() == CodedValue::Kind::AttributedString || notes.kind() == CodedValue::Kind::String)
            a.m_notes = notes.toString();
    }
    a.m_tags = stringsOf(decodeArrayOfStringsForKey(coder, QStringLiteral("tags")));

    static const QStringList weatherClass = {QStringLiteral("TarvikWeatherData")};
    // Without a weather object the activity still gets an empty one. The old "weather" text and
    // "temperature" number are then upgraded into it.
    auto weather = decodeModelObject(coder, weatherClass, QStringLiteral("weatherData")).objectAs<TarvikWeatherData>();
    a.adoptWeatherData(weather ? weather : std::make_shared<TarvikWeatherData>());
    if (!weather)
        a.upgradeOldWeatherDataCondition(decodeOptionalString(coder, QStringLiteral("weather")),
                                         coder.decodeDouble(QStringLiteral("temperature")));

    // Metrics and totals are read in one pass, mirroring the two write loops.
    for (const auto* numbers : {&archivedMetrics(), &archivedTotals()})
        for (const ArchivedNumber& number : *numbers)
            a.*number.field = decodeOptionalNumber(coder, QString::fromLatin1(number.key));
    // A trimp of NaN or infinity is treated as absent.
    if (a.m_trimp && !std::isfinite(*a.m_trimp))
        a.m_trimp.reset();
    // Descents are kept as non-positive numbers: a stored 120 becomes -120. The legacy pass below
    // skips this.
    if (a.m_descent && *a.m_descent > 0.0)
        a.m_descent = -*a.m_descent;
    a.m_originalLapData = decodeOriginalLapData(coder);

    // Only where the modern field is absent; descents of this form keep their sign.
    const std::vector<ArchivedNumber>& legacy = legacyNumbers();
    for (size_t i = 0; i < legacy.size(); ++i) {
        const QString key = QString::fromLatin1(legacy[i].key);
        if (a.*legacy[i].field || !coder.containsValueForKey(key))
            continue;
        // The position in legacyNumbers chooses the call: indexes 0–9 are integer keys and the
        // rest doubles.
        a.*legacy[i].field = i < 10 ? double(coder.decodeInteger(key)) : coder.decodeDouble(key);
    }

    a.m_editable = coder.decodeBool(QStringLiteral("editable"));
    a.m_rating = decodeOptionalNumber(coder, QStringLiteral("nrating"));
    a.m_flags = quint64(coder.decodeInteger(QStringLiteral("flags")));
    // The older "segments" key, when present, is read instead of "bestSegments".
    const QString segmentsKey = coder.containsValueForKey(QStringLiteral("segments")) ? QStringLiteral("segments")
                                                                                      : QStringLiteral("bestSegments");
    a.m_bestSegments = objectsOf<TarvikActivitySegment>(
        decodeArrayOfObjectsOfClass(coder, QStringLiteral("TarvikActivitySegment"), segmentsKey));

    // An archive without an id gets a fresh random UUID, uppercase and without braces. Reading the
    // same archive twice therefore gives two different ids.
    a.m_uniqueId = decodeOptionalString(coder, QStringLiteral("uniqueId"))
                       .value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    a.m_importHash = decodeOptionalString(coder, QStringLiteral("importHash"));
    a.m_modifiedDate = decodeOptionalDate(coder, QStringLiteral("modifiedDate"));

    // Runs after every text field it clears has been read. Region texts are read later and are not
    // part of it.
    a.cleanStrings();
    a.m_selectionOrderIndex = kNotSelected;

    // A missing key or a value of another kind gives nullopt.
    const auto optionalData = [&coder](const QString& key) -> std::optional<QByteArray> {
        const CodedValue data = decodeDataForKey(coder, key);
        return data.kind() == CodedValue::Kind::Data ? std::optional(data.toData()) : std::nullopt;
    };
    a.m_trackThumbnailPhonePng = optionalData(QStringLiteral("trackThumbnailPhone_png"));
    a.m_trackThumbnailPadPng = optionalData(QStringLiteral("trackThumbnailPad_png"));
    a.m_regionInfoCountryCode = decodeOptionalString(coder, QStringLiteral("regionInfoCountryCode"));
    a.m_regionInfoDivision = decodeOptionalString(coder, QStringLiteral("regionInfoDivision"));
    a.m_regionInfoCity = decodeOptionalString(coder, QStringLiteral("regionInfoCity"));
    a.m_heartrateVariability = decodeOptionalNumber(coder, QStringLiteral("heartrateVariability"));
    a.m_compressedRRData = optionalData(QStringLiteral("compressedRRData"));
    a.m_stravaSegmentIds = integersOf(decodeArrayOfNumbersForKey(coder, QStringLiteral("stravaSegmentIds")));
    const CodedValue hashes =
        decodeMutableSetOfObjectsOfClass(coder, platform::ArchiveClass::Data, QStringLiteral("importFileHashes"));
    // Duplicate hashes collapse in the QSet, and only a Set value is accepted.
    if (hashes.kind() == CodedValue::Kind::Set) {
        QSet<QByteArray> set;
        for (const CodedValue& hash : hashes.items())
            set.insert(hash.toData());
        a.m_importFileHashes = std::move(set);
    }
    return activity;
}

// Old archives stored weather as a free condition text plus a temperature. Both absent, meaning no
// text and exactly 0.0, leaves the empty weather as it is.
void Activity::upgradeOldWeatherDataCondition(const std::optional<QString>& condition, double temperature)
{
    const bool noCondition = !condition || condition->isEmpty();
    if (temperature == 0.0 && noCondition)
        return;
    // Set whenever a condition exists, even at 0.0 degrees.
    m_weatherData->setTemperature(temperature);
    if (noCondition)
        return;
    QString text = *condition;
    // Removes every occurrence, so "Chance of Showers" becomes "Showers".
    text.remove(QStringLiteral("Chance of "));
    // A text that was only "Chance of " keeps the temperature but sets no condition.
    if (text.isEmpty())
        return;
    static const QHash<QString, QString> conditionKeys = {
        {QStringLiteral("Cloudy"), QStringLiteral("overcast")},
        {QStringLiteral("Fine"), QStringLiteral("clear")},
        {QStringLiteral("Sunny"), QStringLiteral("clear")},
        {QStringLiteral("Showers"), QStringLiteral("showers rain")},
    };
    // Known words are mapped, for example "Sunny" to "clear", and unknown text passes through
    // unchanged.
    m_weatherData->setCondition(conditionKeys.value(text, text));
}

void Activity::cleanStrings()
{
    // Each of these seven texts, when set but empty, becomes absent, so later checks need only
    // test for presence.
    for (std::optional<QString>* text :
         {&m_location, &m_route, &m_activityTypeId, &m_mood, &m_constitution, &m_intensity, &m_notes})
        if (*text && (*text)->isEmpty())
            text->reset();
}
