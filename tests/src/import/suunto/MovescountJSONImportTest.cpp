/*
 * Tests the import of Movescount JSON, where a root object holds a wrapper with a list of moves
 * and an optional user profile. One test reads a fixture file. The others build that shape in
 * memory with the helpers below and pass it to the Suunto importer's object entry point as a
 * variant map. The assertions cover the start time and zone derived from the profile's offset,
 * track points merged with samples, laps and splits cut from marks, and values of the wrong JSON
 * kind, which are read as absent.
 */
#include "framework/common/ServiceJSONKeys.h"
#include "src/import/suunto/SuuntoImport.h"
#include "tests/src/import/suunto/SuuntoTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace tarvik::test;

namespace {

// Builds root, then wrapper, then the list of moves. The profile is inserted under "userProfile"
// only when it is non-empty, so the default call gives a wrapper without a profile; the time-zone
// test shows such a move falling back to the system zone.
QJsonObject movescountWrapper(const QJsonArray& moves, const QJsonObject& profile = {})
{
    QJsonObject wrapper{{kQZSuuntoMovescountActivitiesJSONObjectName, moves}};
    if (!profile.isEmpty())
        wrapper.insert(QStringLiteral("userProfile"), profile);
    return {{kQZSuuntoMovescountRootJSONObjectName, wrapper}};
}

// A move that starts at 08:00 local time and lasts 600 s, with one track point per minute, all at
// latitude 60 and longitude 25. Marks are added only when some are given.
QJsonObject movescountMove(const QJsonArray& marks = {})
{
    QJsonObject move{{QStringLiteral("LocalStartTime"), QStringLiteral("2016-03-01T08:00:00")},
                     {QStringLiteral("Duration"), 600}};
    QJsonArray track;
    // The loop runs for seconds 0, 60, 120, 180 and 240, giving five points; the minute is padded
    // to two digits, so 120 gives "2016-03-01T08:02:00".
    for (int second = 0; second < 300; second += 60)
        track.append(QJsonObject{
            {QStringLiteral("LocalTime"), QStringLiteral("2016-03-01T08:%1:00").arg(second / 60, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("Latitude"), 60},
            {QStringLiteral("Longitude"), 25}});
    move.insert(QStringLiteral("pv-node-track"), track);
    if (!marks.isEmpty())
        move.insert(QStringLiteral("pv-node-marks"), marks);
    return move;
}

// A failed import records a non-fatal failure but still returns the import, so the caller's later
// assertions report what was formed.
std::unique_ptr<TarvikDataImport> importedMoves(const QJsonObject& root)
{
    auto data = suuntoImport();
    EXPECT_TRUE(data->importFromObject(root.toVariantMap()));
    return data;
}

// Reads one value of a lap of the first activity as a double; a missing key reads as 0 through
// QVariant's conversion.
double lapNumber(TarvikDataImport& data, qsizetype lap, const char* key)
{
    return suuntoLap(data, 0, lap).value(QString::fromLatin1(key)).toDouble();
}

} // namespace

TEST(MovescountJSONImport, WrapperFileWithTrackSamplesAndMarks)
{
    auto data = suuntoImport();
    ASSERT_TRUE(data->importFromData(suuntoFixture(QStringLiteral("movescount.json"))));
    ASSERT_EQ(data->data().countOfActivities(), 2);
    Activity& move = suuntoActivity(*data, 0);
    // 120 minutes east of UTC: 08:00 local is 06:00 UTC.
    EXPECT_EQ(move.date(), utcTime("2016-03-01T06:00:00Z"));
    // QTimeZone(7200) is a fixed-offset zone of +7200 s, the fixture profile's 120 minutes.
    EXPECT_EQ(move.timeZoneName(), QString::fromUtf8(QTimeZone(7200).id()));
    EXPECT_EQ(move.activityTypeId(), suuntoTypeIdFor(*data, QStringLiteral("Running")));
    EXPECT_EQ(move.duration(), 300);
    EXPECT_EQ(move.distance(), 1200);
    EXPECT_EQ(move.averageHeartrate(), 140);
    EXPECT_EQ(move.minHeartrate(), 90);
    EXPECT_EQ(move.averageCadence(), 80);
    EXPECT_EQ(move.maxCadence(), 95);
    EXPECT_EQ(move.ascent(), 12);
    // A number given as text counts as absent.
    EXPECT_NE(move.descent(), 11);
    EXPECT_EQ(move.notes(), QStringLiteral("Easy"));
    EXPECT_EQ(move.weatherData()->condition(), QStringLiteral("heavy rain"));
    EXPECT_EQ(move.weatherData()->temperature(), 8.5);
    EXPECT_EQ(move.totalEnergy(), 1500000);

    // The track point and the sample of 08:00:00 are one point with both altitudes (GPS
    // chosen); the sample's heart rate 142.7 is stored whole. Points without a time are dropped.
    ASSERT_EQ(suuntoPointCount(*data, 0), 3u);
    const TrackPoint& first = suuntoPoint(*data, 0, 0);
    EXPECT_EQ(first.timeStamp(), utcTime("2016-03-01T06:00:00Z"));
    EXPECT_EQ(first.coordinate().latitude(), 60.1);
    EXPECT_EQ(first.coordinate().altitude(), 20);
    EXPECT_EQ(first.heartrate().doubleValue(), 142);
    EXPECT_EQ(first.cadence().doubleValue(), 80);
    EXPECT_EQ(first.speed().doubleValue(), 3.1);
    const TrackPoint& third = suuntoPoint(*data, 0, 2);
    EXPECT_FALSE(third.heartrate());
    EXPECT_EQ(third.distance().doubleValue(), 10);
    EXPECT_EQ(third.power().doubleValue(), 210);
    // The pause mark's time is a stop.
    EXPECT_TRUE(third.isForcedStop());
    EXPECT_FALSE(suuntoPoint(*data, 0, 1).isForcedStop());

    // Type 4 runs into type 0 (lower average, higher maximum); the marks after the pause up to
    // and including the resume are not counted; the last mark ends a lap.
    ASSERT_EQ(move.originalLapData().size(), 4);
    EXPECT_EQ(lapNumber(*data, 0, "totalTime"), 120);
    EXPECT_EQ(lapNumber(*data, 0, "distance"), 400);
    EXPECT_EQ(lapNumber(*data, 0, "avgSpeed"), 2.5);
    EXPECT_EQ(lapNumber(*data, 0, "maxSpeed"), 6);
    EXPECT_EQ(lapNumber(*data, 0, "avgHeartrate"), 145);
    EXPECT_EQ(lapNumber(*data, 0, "maxHeartrate"), 160);
    EXPECT_EQ(lapNumber(*data, 1, "totalTime"), 30);
    // The second lap has no distance key at all, rather than a distance of 0.
    EXPECT_FALSE(suuntoLap(*data, 0, 1).contains(QStringLiteral("distance")));
    EXPECT_EQ(lapNumber(*data, 2, "totalTime"), 50);
    EXPECT_EQ(lapNumber(*data, 3, "totalTime"), 40);

    // A move without points but with start and duration is trackless; weather 7 is none.
    Activity& trackless = suuntoActivity(*data, 1);
    EXPECT_EQ(suuntoPointCount(*data, 1), 0u);
    EXPECT_EQ(trackless.date(), utcTime("2016-03-02T07:00:00Z"));
    EXPECT_EQ(trackless.duration(), 600);
    // Passes both when the weather is absent and when it exists without a condition.
    EXPECT_FALSE(trackless.weatherData() && trackless.weatherData()->condition());
}

TEST(MovescountJSONImport, LapMarksGiveLapsAndSplits)
{
    QJsonArray marks;
    // Three type-0 marks of 60 s each over the five-point track at 0 to 240 s.
    for (int index = 0; index < 3; ++index)
        marks.append(QJsonObject{{QStringLiteral("Type"), 0}, {QStringLiteral("Duration"), 60}});
    // A profile offset of 0 makes the local times read as UTC.
    auto data = importedMoves(movescountWrapper({movescountMove(marks)}, {{QStringLiteral("LocalTimeOffsetFromUTC"), 0}}));
    ASSERT_EQ(data->data().countOfActivities(), 1);
    ASSERT_EQ(suuntoActivity(*data, 0).originalLapData().size(), 3);
    for (qsizetype lap = 0; lap < 3; ++lap)
        EXPECT_EQ(lapNumber(*data, lap, "totalTime"), 60);
    // Splits at 60 and 120 s, none at the end.
    const bool splits[] = {false, true, true, false, false};
    ASSERT_EQ(suuntoPointCount(*data, 0), 5u);
    for (size_t index = 0; index < 5; ++index)
        EXPECT_EQ(suuntoPoint(*data, 0, index).isSplitPoint(), splits[index]) << index;
}

// Each case is a profile offset in minutes. The second case traces as follows: -90.5 minutes are
// -5430 s, so 08:00:00 local is 09:30:30 UTC. An offset given as text, or one no zone can have,
// falls back to the system zone and a local reading of the start.
TEST(MovescountJSONImport, TimeZoneOfTheProfile)
{
    const QString localStart = QStringLiteral("2016-03-01T08:00:00");
    struct Case {
        const char* name;
        QJsonObject wrapperExtra;
        std::optional<platform::Date> start;
        std::optional<QByteArray> zoneId;
    } cases[] = {
        {"offset", {{QStringLiteral("userProfile"), QJsonObject{{QStringLiteral("LocalTimeOffsetFromUTC"), 120}}}},
         utcTime("2016-03-01T06:00:00Z"), QTimeZone(7200).id()},
        {"western offset", {{QStringLiteral("userProfile"), QJsonObject{{QStringLiteral("LocalTimeOffsetFromUTC"), -90.5}}}},
         utcTime("2016-03-01T09:30:30Z"), QTimeZone(-5430).id()},
        {"no profile", {}, localDate("2016-03-01T08:00:00"), QTimeZone::systemTimeZoneId()},
        {"offset as text", {{QStringLiteral("userProfile"), QJsonObject{{QStringLiteral("LocalTimeOffsetFromUTC"), QStringLiteral("120")}}}},
         localDate("2016-03-01T08:00:00"), QTimeZone::systemTimeZoneId()},
        {"offset beyond any zone", {{QStringLiteral("userProfile"), QJsonObject{{QStringLiteral("LocalTimeOffsetFromUTC"), 1e9}}}},
         localDate("2016-03-01T08:00:00"), QTimeZone::systemTimeZoneId()},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        QJsonObject wrapper{{kQZSuuntoMovescountActivitiesJSONObjectName,
                             QJsonArray{QJsonObject{{QStringLiteral("LocalStartTime"), localStart},
                                                    {QStringLiteral("Duration"), 60}}}}};
        // Copies each extra key into the wrapper, so a case with nothing extra leaves the wrapper
        // without a profile.
        for (auto it = entry.wrapperExtra.begin(); it != entry.wrapperExtra.end(); ++it)
            wrapper.insert(it.key(), it.value());
        auto data = importedMoves({{kQZSuuntoMovescountRootJSONObjectName, wrapper}});
        ASSERT_EQ(data->data().countOfActivities(), 1);
        EXPECT_EQ(suuntoActivity(*data, 0).date(), entry.start);
        EXPECT_EQ(suuntoActivity(*data, 0).timeZoneName(), QString::fromUtf8(*entry.zoneId));
    }
}

TEST(MovescountJSONImport, ValuesOfTheWrongKindAreAbsent)
{
    // Every field has the wrong kind: the start is a number, the duration and activity id are
    // text, the notes are a number, and the samples are an object. The track holds a point whose
    // time is a number, plus a bare number. The marks hold a string and a type given as text. The
    // move list also holds the number 3.
    const QJsonObject move{{QStringLiteral("LocalStartTime"), 5},
                           {QStringLiteral("Duration"), QStringLiteral("600")},
                           {QStringLiteral("ActivityID"), QStringLiteral("3")},
                           {QStringLiteral("Notes"), 7},
                           {QStringLiteral("pv-node-track"), QJsonArray{QJsonObject{{QStringLiteral("LocalTime"), 1}}, 3}},
                           {QStringLiteral("pv-node-samples"), QJsonObject{}},
                           {QStringLiteral("pv-node-marks"), QJsonArray{QStringLiteral("x"), QJsonObject{{QStringLiteral("Type"), QStringLiteral("0")}}}}};
    auto data = suuntoImport();
    // Every move is read, though nothing is formed here; an empty list reads nothing.
    EXPECT_TRUE(data->importFromObject(movescountWrapper({move, 3}).toVariantMap()));
    EXPECT_EQ(data->data().countOfActivities(), 0);
    EXPECT_EQ(data->currentImportActivity(), nullptr);
    EXPECT_FALSE(suuntoImport()->importFromObject(movescountWrapper({}).toVariantMap()));
}
