// Activity archives: package and phone forms, legacy keys and upgrades.
#include "ActivityTestDoubles.h"
#include "support/ArchiveKeys.h"

#include "src/core/model/ActivitySegment.h"
#include "src/core/model/TrackPointCoding.h"
#include "src/core/model/TrackPointMarker.h"
#include "src/core/model/WeatherData.h"

#include "framework/common/CoderAdditions.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include "support/LogCapture.h"

#include <QPointF>
#include <QUuid>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>

using platform::CodedValue;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

namespace {

// Key under which every archive in these tests stores its root object; the writer and the reader
// must use the same key or the reader finds nothing.
const QString kRootKey = QStringLiteral("root");

// With forPhone false this writes the package form, where the track stays outside the archive;
// with true it writes the phone form, which carries the compressed points. registerCoding runs
// first so that the class is known, and finishEncoding must come before encodedData.
QByteArray archivedActivity(const platform::Ref<Activity>& activity, bool forPhone = false)
{
    Activity::registerCoding();
    KeyedArchiver archiver;
    setEncodeForNetworkSyncing(archiver, forPhone);
    archiver.encodeObject(CodedValue(activity), kRootKey);
    archiver.finishEncoding();
    return archiver.encodedData();
}

// Only an object of class "Activity" is accepted. A nil result records a non-fatal failure with
// the unarchiver's error text and the function still returns, so callers assert on the pointer
// before they use it.
platform::Ref<Activity> unarchive(const QByteArray& data)
{
    Activity::registerCoding();
    platform::Error error;
    const CodedValue value =
        KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("Activity")}, data, kRootKey, &error);
    EXPECT_FALSE(value.isNil()) << error.localizedDescription().toStdString();
    return value.objectAs<Activity>();
}

// WriterKeepsItsKeyOrder compares this list element by element, so the keys must come back in the
// order they were written.
QStringList rootObjectKeys(const QByteArray& data)
{
    return tarvik::test::archivedObjectKeys(data);
}

// An "Activity" archive with exactly the keys that `write` puts there, as old documents hold them.
class HandWrittenActivity : public platform::Coding {
public:
    // The callback decides the whole content of the archive, including which keys are missing.
    explicit HandWrittenActivity(std::function<void(KeyedArchiver&)> write) : m_write(std::move(write)) {}
    // Because it claims the name "Activity", the real Activity decoder reads this object back,
    // which is how hand-made layouts reach that decoder.
    QString codingClassName() const override { return QStringLiteral("Activity"); }
    // Nothing is added beyond what the callback writes, not even keys a current writer always
    // emits.
    void encodeWithCoder(KeyedArchiver& coder) const override { m_write(coder); }

private:
    std::function<void(KeyedArchiver&)> m_write;
};

// Writes with the hand-made object and reads back as a real Activity. Registration comes first so
// the "Activity" name resolves when the archive is read.
platform::Ref<Activity> readHandWritten(std::function<void(KeyedArchiver&)> write)
{
    Activity::registerCoding();
    const auto object = std::make_shared<HandWrittenActivity>(std::move(write));
    return unarchive(KeyedArchiver::archivedData(CodedValue(object), kRootKey));
}

// Nearly every field gets a value that differs from its default, so a field dropped in either
// direction shows up in a round trip. Extents, start location and flags are computed from the
// 12-point track before the other fields are set, so those values exist to compare;
// prepareLapsWithAthlete gives laps whose count and back-pointer can be checked.
platform::Ref<Activity> richActivity()
{
    auto activity = Activity::activityWithTrack(lineTrack(12));
    activity->recalculateExtentsAndStartEndLocation();
    activity->updateTrackFlags();
    activity->setLocation(QStringLiteral("Forest"));
    activity->setActivityTypeId(QStringLiteral("Running"));
    activity->setNotes(QStringLiteral("felt good"));
    activity->setTags({"a", "b"});
    activity->setEquipmentIds({"E1"});
    activity->setDistance(5000.0);
    activity->setDescent(-40.0);
    activity->setAverageHeartrate(140.0);
    activity->setRating(3.0);
    activity->setEditable(true);
    activity->setUsesElevationCorrection(false);
    activity->weatherData()->setCondition(QStringLiteral("clear"));
    activity->setOriginalLapData({QVariantMap{{"distance", 1000.0}, {"exerciseDescription", "warm up"}}});
    activity->setBestSegments({TarvikActivitySegment::activitySegmentWithOfType(1, 1000, 3.5, 0, 5, std::nullopt)});
    activity->addTrackMarkerAtTrackIndex(4);
    activity->prepareLapsWithAthlete(nullptr);
    activity->setRegionInfoCountryCode(QStringLiteral("CHE"));
    activity->setStravaSegmentIds(QList<qint64>{17, 42});
    activity->setImportFileHashes(QSet<QByteArray>{"hash"});
    activity->setModifiedDate(platform::Date(5000.0));
    return activity;
}

// In the package form the points stay out (no trackCompressed or compressedTrackData), but the
// point count and track flags travel, so the copy reports 12 points and a track it can load.
// Objects it owns, such as weather data and laps, must point back to the copy and not to the
// original.
TEST(ActivityArchive, PackageFormRoundTripsTheSummaryWithoutTheTrack)
{
    const auto original = richActivity();
    const QByteArray data = archivedActivity(original);
    const QStringList keys = rootObjectKeys(data);
    EXPECT_TRUE(keys.contains("usesTrackWrappers"));
    EXPECT_FALSE(keys.contains("trackCompressed"));
    EXPECT_FALSE(keys.contains("compressedTrackData"));
    EXPECT_FALSE(keys.contains("regionInfoDivision")); // written only when present

    const auto copy = unarchive(data);
    ASSERT_TRUE(copy);
    // After reading the package form no track is in memory; numberOfTrackPoints comes from its own
    // key.
    EXPECT_FALSE(copy->track());
    EXPECT_EQ(copy->numberOfTrackPoints(), 12);
    EXPECT_TRUE(copy->hasTrackAvailableForLoading());
    EXPECT_EQ(copy->trackFlags(), original->trackFlags());
    EXPECT_EQ(copy->uniqueId(), original->uniqueId());
    EXPECT_EQ(copy->date(), original->date());
    EXPECT_EQ(copy->location(), QStringLiteral("Forest"));
    EXPECT_EQ(copy->notes(), QStringLiteral("felt good"));
    EXPECT_EQ(copy->tags(), (QStringList{"a", "b"}));
    EXPECT_EQ(copy->equipmentIds(), QStringList{"E1"});
    EXPECT_EQ(copy->distance(), 5000.0);
    EXPECT_EQ(copy->descent(), -40.0);
    EXPECT_EQ(copy->rating(), 3.0);
    EXPECT_TRUE(copy->editable());
    EXPECT_FALSE(copy->usesElevationCorrection());
    EXPECT_EQ(copy->weatherData()->condition(), QStringLiteral("clear"));
    // During decoding the back-reference is set to the newly decoded object.
    EXPECT_EQ(copy->weatherData()->activity(), copy.get());
    EXPECT_EQ(copy->originalLapData(), original->originalLapData());
    EXPECT_EQ(copy->bestSegments().size(), 1);
    ASSERT_EQ(copy->markers().size(), 1);
    EXPECT_EQ(copy->markers().first()->index(), 4);
    ASSERT_EQ(copy->laps().size(), original->laps().size());
    EXPECT_EQ(copy->laps().first()->activity(), copy.get());
    EXPECT_EQ(copy->extents(), original->extents());
    EXPECT_EQ(copy->startLocation(), original->startLocation());
    EXPECT_EQ(copy->regionInfoCountryCode(), QStringLiteral("CHE"));
    EXPECT_EQ(copy->stravaSegmentIds(), (QList<qint64>{17, 42}));
    EXPECT_EQ(copy->importFileHashes(), original->importFileHashes());
    EXPECT_EQ(copy->modifiedDate(), platform::Date(5000.0));
    // The selection index is not archived, so any decoded activity starts out unselected.
    EXPECT_EQ(copy->selectionOrderIndex(), Activity::kNotSelected);
}

// Pins the exact key order of the package form, so adding, removing or moving a key in the writer
// fails this test. The n-prefixed names are the numeric keys written as objects; the plain names
// (averageHeartrate, distance, descent) appear only in older archives.
TEST(ActivityArchive, WriterKeepsItsKeyOrder)
{
    const QStringList written = rootObjectKeys(archivedActivity(richActivity()));
    const QStringList expected = {
        "usesTrackWrappers", "numberOfTrackPoints", "trackFlags", "trackPeakIndexes", "laps", "markers", "extents",
        "startLocation", "endLocation", "date", "timeZoneName", "location", "route", "activityTypeId", "mood",
        "constitution", "intensity", "equipmentIds", "plainNotes", "tags", "weatherData", "naverageHeartrate",
        "nminHeartrate", "nmaxHeartrate", "ncalories", "naverageCadence", "nminCadence", "nmaxCadence",
        "naveragePower", "nminPower", "nmaxPower", "totalEnergy", "trainingIntensity", "trainingStressLevel", "trimp",
        "effectivePower", "originalLapData", "nrawDuration", "nduration", "nrawDistance", "ndistance", "nminSpeed",
        "nmaxSpeed", "naverageSpeed", "nascent", "ndescent", "bestSegments", "editable", "nrating", "flags",
        "uniqueId", "importHash", "modifiedDate", "regionInfoCountryCode", "stravaSegmentIds", "importFileHashes",
        "pointsFingerprint"};
    EXPECT_EQ(written, expected);
}

// The phone form replaces the usesTrackWrappers marker with the points themselves. After decoding,
// the points sit only in a compressed cache until trackFromCompressedCache expands them, and
// sameTrack checks that the expanded track matches the original point for point.
TEST(ActivityArchive, PhoneFormEmbedsTheCompressedTrack)
{
    const auto original = richActivity();
    const QByteArray data = archivedActivity(original, true);
    const QStringList keys = rootObjectKeys(data);
    EXPECT_TRUE(keys.contains("trackCompressed"));
    EXPECT_TRUE(keys.contains("compressedTrackData"));
    EXPECT_FALSE(keys.contains("usesTrackWrappers"));
    EXPECT_FALSE(keys.contains("pointsFingerprint")) << "the phone form carries the points themselves";

    const auto copy = unarchive(data);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->track());
    EXPECT_TRUE(copy->hasLegacyCompressedTrackCache());
    EXPECT_EQ(copy->numberOfTrackPoints(), 12);
    const TrackRef track = copy->trackFromCompressedCache();
    ASSERT_TRUE(track);
    EXPECT_TRUE(sameTrack(*track, *original->track()));
    // Once the points are loaded they are the truth: the cache goes.
    copy->setTrack(track);
    EXPECT_FALSE(copy->hasLegacyCompressedTrackCache());
}

// In the oldest layout the points are stored uncompressed under "track" and are decoded straight
// into track(), unlike the package form, where track() is empty after reading.
TEST(ActivityArchive, OldArchiveWithAnUncompressedTrackLoadsIt)
{
    const Track points = lineTrack(3);
    const auto activity = readHandWritten([&points](KeyedArchiver& coder) {
        coder.encodeInteger(3, QStringLiteral("numberOfTrackPoints"));
        coder.encodeObject(codedTrack(points), QStringLiteral("track"));
    });
    ASSERT_TRUE(activity && activity->track());
    EXPECT_TRUE(sameTrack(*activity->track(), points));
    EXPECT_EQ(activity->numberOfTrackPoints(), 3);
}

// Three layouts are covered: modern n-keys written as objects, plain keys from old archives, and
// both together.
TEST(ActivityArchive, LegacyMetricsAndDescents)
{
    const auto modern = readHandWritten([](KeyedArchiver& coder) {
        // The modern key holds the size of the descent: 120 under "ndescent" reads back as a
        // descent of -120.
        coder.encodeObject(CodedValue(120.0), QStringLiteral("ndescent"));
        // A NaN under a metric key reads back as no value, not as NaN.
        coder.encodeObject(CodedValue(std::nan("")), QStringLiteral("trimp"));
    });
    EXPECT_EQ(modern->descent(), -120.0);
    EXPECT_FALSE(modern->trimp());

    // Plain keys from old archives: the integer heart rate becomes 150.0, "descent" keeps its sign
    // (120 stays 120), "activityType" goes to activityTypeId, and "equipment" goes to equipmentOld
    // rather than equipmentIds.
    const auto legacy = readHandWritten([](KeyedArchiver& coder) {
        coder.encodeInteger(150, QStringLiteral("averageHeartrate"));
        coder.encodeDouble(10000.0, QStringLiteral("distance"));
        coder.encodeDouble(120.0, QStringLiteral("descent"));
        coder.encodeObject(CodedValue("Cycling"), QStringLiteral("activityType"));
        coder.encodeObject(CodedValue("Old gear"), QStringLiteral("equipment"));
    });
    EXPECT_EQ(legacy->averageHeartrate(), 150.0);
    EXPECT_EQ(legacy->distance(), 10000.0);
    EXPECT_EQ(legacy->descent(), 120.0);
    EXPECT_EQ(legacy->activityTypeId(), QStringLiteral("Cycling"));
    EXPECT_EQ(legacy->equipmentOld(), QStringLiteral("Old gear"));

    // The modern key wins over the plain one.
    const auto both = readHandWritten([](KeyedArchiver& coder) {
        coder.encodeObject(CodedValue(160.0), QStringLiteral("naverageHeartrate"));
        coder.encodeInteger(150, QStringLiteral("averageHeartrate"));
    });
    EXPECT_EQ(both->averageHeartrate(), 160.0);
}

struct WeatherCase {
    const char* condition; // null: no "weather" key
    // 0.0 means no "temperature" key is written (see the check in the loop).
    double temperature;
    // nullopt means the decoded weather data must have no temperature.
    std::optional<double> expectedTemperature;
    std::optional<QString> expectedCondition;
};

TEST(ActivityArchive, LegacyWeatherIsUpgraded)
{
    // Known legacy phrases map to newer conditions ("Sunny" and "Fine" both become "clear"), an
    // unknown one such as "Fog" passes through unchanged, and "Chance of " with nothing after it
    // gives no condition. The "Sunny" case writes no temperature key yet expects 0.0, while the
    // case with neither key expects no temperature: a legacy weather string alone brings a zero
    // temperature with it.
    const WeatherCase cases[] = {
        {"Chance of Showers", 12.5, 12.5, QStringLiteral("showers rain")},
        {"Sunny", 0.0, 0.0, QStringLiteral("clear")},
        {"Fine", 20.0, 20.0, QStringLiteral("clear")},
        {"Cloudy", 5.0, 5.0, QStringLiteral("overcast")},
        {"Fog", 3.0, 3.0, QStringLiteral("Fog")},
        {"Chance of ", 7.0, 7.0, std::nullopt},
        {nullptr, 0.0, std::nullopt, std::nullopt},
        {nullptr, 4.0, 4.0, std::nullopt},
    };
    for (const WeatherCase& weather : cases) {
        // Labels each failure with its condition, since several cases share the same temperature.
        SCOPED_TRACE(weather.condition ? weather.condition : "(none)");
        const auto activity = readHandWritten([&weather](KeyedArchiver& coder) {
            if (weather.condition)
                coder.encodeObject(CodedValue(weather.condition), QStringLiteral("weather"));
            // Zero is skipped, so the table can express "no temperature key" without another
            // field.
            if (weather.temperature != 0.0)
                coder.encodeDouble(weather.temperature, QStringLiteral("temperature"));
        });
        EXPECT_EQ(activity->weatherData()->temperature(), weather.expectedTemperature);
        EXPECT_EQ(activity->weatherData()->condition(), weather.expectedCondition);
        // The upgraded weather object must point back to its activity in every case, including
        // those where the archive had no weather key at all.
        EXPECT_EQ(activity->weatherData()->activity(), activity.get());
    }
}

// When both keys are present, "plainNotes" wins over the attributed "notes". When only "notes"
// exists, the text of the attributed string is used.
TEST(ActivityArchive, NotesPreferThePlainText)
{
    const auto plain = readHandWritten([](KeyedArchiver& coder) {
        coder.encodeObject(CodedValue("plain"), QStringLiteral("plainNotes"));
        coder.encodeObject(CodedValue::attributedString(QStringLiteral("styled")), QStringLiteral("notes"));
    });
    EXPECT_EQ(plain->notes(), QStringLiteral("plain"));
    const auto styled = readHandWritten([](KeyedArchiver& coder) {
        coder.encodeObject(CodedValue::attributedString(QStringLiteral("styled")), QStringLiteral("notes"));
    });
    EXPECT_EQ(styled->notes(), QStringLiteral("styled"));
}

// An empty string under any of these keys is read as no value (nullopt), not as an empty text.
TEST(ActivityArchive, EmptyTextsReadAsAbsent)
{
    const auto activity = readHandWritten([](KeyedArchiver& coder) {
        for (const char* key : {"location", "route", "activityTypeId", "mood", "constitution", "intensity", "plainNotes"})
            coder.encodeObject(CodedValue(""), QString::fromLatin1(key));
    });
    EXPECT_FALSE(activity->location());
    EXPECT_FALSE(activity->route());
    EXPECT_FALSE(activity->activityTypeId());
    EXPECT_FALSE(activity->mood());
    EXPECT_FALSE(activity->constitution());
    EXPECT_FALSE(activity->intensity());
    EXPECT_FALSE(activity->notes());
}

// When the legacy "segments" and the modern "bestSegments" are both present, the legacy list is
// kept: the value read is 1.0, not 2.0. Decoding also fills in what the archive lacks: a
// 36-character unique id that differs on each read, a non-empty time zone name, and a weather
// object.
TEST(ActivityArchive, LegacySegmentsWinAndMissingIdsAreMade)
{
    const auto segment = [](double value) {
        return CodedValue::array({CodedValue(TarvikActivitySegment::activitySegmentWithOfType(1, 100, value, 0, 1, std::nullopt))});
    };
    const auto write = [&segment](KeyedArchiver& coder) {
        coder.encodeObject(segment(1.0), QStringLiteral("segments"));
        coder.encodeObject(segment(2.0), QStringLiteral("bestSegments"));
    };
    const auto first = readHandWritten(write);
    ASSERT_EQ(first->bestSegments().size(), 1);
    EXPECT_EQ(first->bestSegments().first()->value(), 1.0);
    const auto second = readHandWritten(write);
    EXPECT_EQ(first->uniqueId().size(), 36);
    EXPECT_NE(first->uniqueId(), second->uniqueId());
    EXPECT_FALSE(first->timeZoneName().isEmpty());
    EXPECT_TRUE(first->weatherData());
}

// Each case pairs a value written into a lap record with what is expected back. Integer kinds
// widen to qint64 except the quint64 maximum, which stays quint64; float becomes double; QDateTime
// becomes platform::Date; string lists become variant lists; hashes become maps. Empty values,
// invalid dates and values with no property-list form are dropped, and each drop is logged.
TEST(ActivityArchive, EveryLapRecordValueKindIsReadBackAsWritten)
{
    const QDateTime when(QDate(2020, 5, 1), QTime(10, 0, 30), Qt::UTC);
    struct Case {
        const char* key;
        QVariant written;
        QVariant read; // invalid: left out
    };
    const Case cases[] = {
        {"text", QStringLiteral("warm up"), QStringLiteral("warm up")},
        {"bool", true, true},
        {"double", 2.5, 2.5},
        {"float", QVariant::fromValue(1.5f), 1.5},
        {"int", -3, qint64(-3)},
        {"short", QVariant::fromValue(short(-7)), qint64(-7)},
        {"unsigned short", QVariant::fromValue(ushort(65535)), qint64(65535)},
        {"signed char", QVariant::fromValue<signed char>(-5), qint64(-5)},
        {"unsigned int", 4000000000u, qint64(4000000000)},
        {"long long", qint64(1) << 40, qint64(1) << 40},
        {"unsigned long long", std::numeric_limits<quint64>::max(), std::numeric_limits<quint64>::max()},
        {"date", QVariant::fromValue(platform::Date(1000.5)), QVariant::fromValue(platform::Date(1000.5))},
        {"date and time", when, QVariant::fromValue(platform::Date::fromDateTime(when))},
        {"bytes", QByteArray("\x00\x01\xfe", 3), QByteArray("\x00\x01\xfe", 3)},
        {"list", QVariantList{1, QStringLiteral("a")}, QVariantList{qint64(1), QStringLiteral("a")}},
        {"text list", QStringList{"x", "y"}, QVariantList{QStringLiteral("x"), QStringLiteral("y")}},
        {"map", QVariantMap{{"k", 1}, {"gone", QVariant()}}, QVariantMap{{"k", qint64(1)}}},
        {"hash", QVariantHash{{"k", 2.0}}, QVariantMap{{"k", 2.0}}},
        {"empty", QVariant(), QVariant()},
        {"invalid date and time", QDateTime(), QVariant()},
        {"no property-list form", QPointF(1, 2), QVariant()},
    };
    QVariantMap record;
    for (const Case& c : cases)
        record.insert(QLatin1String(c.key), c.written);
    const auto activity = Activity::activityWithTrack(lineTrack(2));
    // A second, plain record shows that drops inside the first record leave the list itself and
    // its other entries intact.
    activity->setOriginalLapData({record, QVariantMap{{"lap", 2}}});

    // The capture is created before encoding, so drops logged while writing are counted too.
    tarvik::test::LogCapture log;
    const auto copy = unarchive(archivedActivity(activity));
    ASSERT_TRUE(copy);
    EXPECT_EQ(log.lines.size(), 4); // the empty value in the map and the three on the record
    ASSERT_EQ(copy->originalLapData().size(), 2);
    const QVariantMap read = copy->originalLapData().first().toMap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QVariant value = read.value(QLatin1String(c.key));
        EXPECT_EQ(value, c.read);
        // Comparing the QVariants alone would not pin the stored type, so the type id is checked
        // as well, for example that -3 comes back as qint64 and not as int.
        EXPECT_EQ(value.typeId(), c.read.typeId());
    }
    // Even the plain second record has its int 2 widened to qint64.
    EXPECT_EQ(copy->originalLapData()[1], QVariant(QVariantMap{{"lap", qint64(2)}}));
}

TEST(ActivityArchive, AnUnreadableLapValueCostsThatValueNotTheSummary)
{
    // One capture covers both reads, so the counts add up: 1 line after the first read and 2 after
    // the second.
    tarvik::test::LogCapture log;
    // Written by an earlier version that stored values it could not archive as null.
    const auto withNull = readHandWritten([](KeyedArchiver& coder) {
        coder.encodeObject(CodedValue("Park"), QStringLiteral("location"));
        coder.encodeObject(CodedValue::array({CodedValue::dictionary({CodedValue("distance"), CodedValue("when")},
                                                                     {CodedValue(1000.0), CodedValue::null()})}),
                           QStringLiteral("originalLapData"));
    });
    ASSERT_TRUE(withNull);
    EXPECT_EQ(withNull->location(), QStringLiteral("Park"));
    // Only the null "when" value is dropped; "distance" stays, the record stays, and one line is
    // logged.
    EXPECT_EQ(withNull->originalLapData(), (QVariantList{QVariantMap{{"distance", 1000.0}}}));
    EXPECT_EQ(log.lines.size(), 1);

    // A UUID is not a value lap data can hold, so the list reads as empty and logs one line, while
    // location and distance, written before and after it, still decode.
    const auto foreign = readHandWritten([](KeyedArchiver& coder) {
        coder.encodeObject(CodedValue("Park"), QStringLiteral("location"));
        coder.encodeObject(CodedValue::array({CodedValue(QUuid::createUuid())}), QStringLiteral("originalLapData"));
        coder.encodeObject(CodedValue(5000.0), QStringLiteral("ndistance"));
    });
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->location(), QStringLiteral("Park"));
    EXPECT_EQ(foreign->distance(), 5000.0);
    EXPECT_TRUE(foreign->originalLapData().isEmpty());
    EXPECT_EQ(log.lines.size(), 2);
}

// The copy read from a package archive has no document, so its track cannot load. Encoding it in
// phone form then cannot embed any points: it logs once and sends a summary that claims zero
// points and no track of any kind, while the stored copy still reports 12.
TEST(ActivityArchive, PhoneFormOfATrackThatCannotLoadClaimsNoPoints)
{
    const auto stored = packageRoundTrip(richActivity()); // no document: the track cannot load
    tarvik::test::LogCapture log;
    const auto received = unarchive(archivedActivity(stored, true));
    ASSERT_TRUE(received);
    EXPECT_EQ(log.lines.size(), 1);
    EXPECT_EQ(received->numberOfTrackPoints(), 0);
    EXPECT_FALSE(received->hasTrackAvailableForLoading());
    EXPECT_FALSE(received->hasLegacyCompressedTrackCache());
    EXPECT_FALSE(received->hasTrackDataCoordinatesInformation());
    EXPECT_EQ(received->distance(), 5000.0); // the summary travels
    EXPECT_EQ(stored->numberOfTrackPoints(), 12);
}

// A double under "location", where text is expected, makes the whole decode return nil. This
// differs from lap values, which are dropped one at a time.
TEST(ActivityArchive, WrongClassUnderAKeyMakesTheArchiveUnreadable)
{
    Activity::registerCoding();
    const auto object = std::make_shared<HandWrittenActivity>(
        [](KeyedArchiver& coder) { coder.encodeObject(CodedValue(42.0), QStringLiteral("location")); });
    platform::Error error;
    const CodedValue value = KeyedUnarchiver::unarchivedObjectOfClasses(
        {QStringLiteral("Activity")}, KeyedArchiver::archivedData(CodedValue(object), kRootKey), kRootKey, &error);
    EXPECT_TRUE(value.isNil());
}

} // namespace
