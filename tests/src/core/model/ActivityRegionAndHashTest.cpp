/*
 * Checks how an activity fills in its country, division, city and time zone from the shared place
 * index, and how it builds its import hash. The region tests need the index shipped under
 * resources. Lookups try the start and end location first and then the track's coordinates, and
 * the tests compare the log lines that the fallback writes. The hash tests compare importHash with
 * SHA-256 digests made independently, either written out by hand or rebuilt here with
 * QCryptographicHash over each point's hashable text. File hashes gather into a single set with no
 * duplicates.
 */
#include "ActivityTestDoubles.h"

#include "framework/common/DateParsing.h"
#include "framework/map/QZMapCountryIndex.h"

#include "platform/core/Log.h"

#include "support/LogCapture.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

using CapturedLog = tarvik::test::LogCapture;

// Makes an activity whose start coordinate is given and whose two accuracy values are both set to
// the same number; no track or end point is set.
platform::Ref<Activity> activityStartingAt(double latitude, double longitude)
{
    auto activity = std::make_shared<Activity>();
    activity->setStartLocation(GeoCoordinate(latitude, longitude, 500, 500));
    return activity;
}

// ---- region lookup with the shipped place index ----

TEST(ActivityRegion, OlympiaparkIsInMunich)
{
    // The region lookup needs the shipped place index; without it the remaining checks are
    // meaningless.
    ASSERT_TRUE(QZMapCountryIndex::sharedIndex()) << "resources/places/world.index is missing";
    const auto activity = activityStartingAt(48.1755, 11.5518);
    activity->setTimeZoneName(QStringLiteral("UTC"));
    activity->setLocation(QStringLiteral("Olympiapark"));
    // Forced lookup with no track. The third argument true lets the lookup set the time zone, and
    // here it is replaced from UTC to Europe/Berlin.
    activity->updateRegionInformation(false, nullptr, true);
    EXPECT_EQ(activity->regionInfoCountryCode(), QStringLiteral("DEU"));
    EXPECT_EQ(activity->regionInfoDivision(), QStringLiteral("Bayern"));
    EXPECT_EQ(activity->regionInfoCity(), QStringLiteral("München"));
    EXPECT_EQ(activity->timeZoneName(), QStringLiteral("Europe/Berlin"));
    // The path joins country code, division, city and location with dots.
    EXPECT_EQ(activity->regionInfoCountryCodeDivisionCityLocationPath(),
              QStringLiteral("DEU.Bayern.München.Olympiapark"));

    // Not forced: a set country stays; forced: looked up again.
    activity->setStartLocation(GeoCoordinate(48.8566, 2.3522, 35, 35));
    // Moving the start to Paris without forcing keeps the country already set.
    activity->updateRegionInformation(false, nullptr, false);
    EXPECT_EQ(activity->regionInfoCountryCode(), QStringLiteral("DEU"));
    // Forcing repeats the lookup and finds France, but with the third argument false the time zone
    // stays the one found before.
    activity->updateRegionInformation(true, nullptr, false);
    EXPECT_EQ(activity->regionInfoCountryCode(), QStringLiteral("FRA"));
    EXPECT_EQ(activity->timeZoneName(), QStringLiteral("Europe/Berlin")) << "zone flag off";
}

TEST(ActivityRegion, NothingFoundChangesNothing)
{
    CapturedLog log;
    Activity withoutStart;
    // Without a start location there is no coordinate to look up, so even a forced lookup sets
    // nothing.
    withoutStart.updateRegionInformation(true, nullptr, true);
    EXPECT_FALSE(withoutStart.hasRegionInformation());

    const auto atSea = activityStartingAt(-20.0, -140.0); // open Pacific: no candidate boxes
    atSea->setRegionInfoCity(QStringLiteral("kept"));
    const Track track = lineTrack(3);
    // When no region is found, fields set earlier such as the city are kept, and nothing is
    // logged.
    atSea->updateRegionInformation(true, &track, true);
    EXPECT_EQ(atSea->regionInfoCity(), QStringLiteral("kept"));
    EXPECT_FALSE(atSea->regionInfoCountryCode());
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST(ActivityRegion, FallsBackToEndThenTrackWithinTheStartsCandidates)
{
    ASSERT_TRUE(QZMapCountryIndex::sharedIndex());
    // A start in the Baltic off Rostock: inside Mecklenburg-Vorpommern's box, outside its land.
    const auto activity = activityStartingAt(54.25, 12.0);
    // The end location is also at sea, so both start and end miss and only the track can help.
    activity->setEndLocation(GeoCoordinate(54.26, 12.01, 0, 0));
    Track track;
    track.emplace_back(platform::Date(0), 0, 54.25, 12.0, 0, TrackPointNumber(), TrackPointNumber(),
                       TrackPointNumber(), TrackPointNumber(), TrackPointNumber(), TrackPointNumber());
    // A point at 0,0 counts as having no position and is expected to be skipped in the search.
    track.emplace_back(platform::Date(1), 0, 0, 0, 0, TrackPointNumber(), TrackPointNumber(), TrackPointNumber(),
                       TrackPointNumber(), TrackPointNumber(), TrackPointNumber()); // no position
    track.emplace_back(platform::Date(2), 0, 54.0887, 12.1407, 10, TrackPointNumber(), TrackPointNumber(),
                       TrackPointNumber(), TrackPointNumber(), TrackPointNumber(), TrackPointNumber()); // Rostock

    CapturedLog withoutTrack;
    // Without a track the lookup stops after start and end, finds nothing and logs nothing.
    activity->updateRegionInformation(true, nullptr, false);
    EXPECT_FALSE(activity->regionInfoCountryCode()) << "the sea is in no division";
    EXPECT_TRUE(withoutTrack.lines.isEmpty());

    CapturedLog log;
    // With the track, the fallback searches its coordinates and the Rostock point lands inside the
    // division.
    activity->updateRegionInformation(true, &track, false);
    EXPECT_EQ(activity->regionInfoCountryCode(), QStringLiteral("DEU"));
    EXPECT_EQ(activity->regionInfoDivision(), QStringLiteral("Mecklenburg-Vorpommern"));
    EXPECT_TRUE(activity->regionInfoCity());
    // One line announces the fallback with the activity's id, and one names the track index that
    // matched; index 2 is the Rostock point, after the skipped point at index 1.
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("Region information update for activity %1 (")
                                            .arg(activity->uniqueId())));
    EXPECT_TRUE(log.lines[0].endsWith(
        QLatin1String(") unsuccessful using start/end location, now using track coordinates")));
    EXPECT_EQ(log.lines[1], QStringLiteral("Found region information using coordinate #2"));
}

TEST(ActivityRegion, TrackLessActivityIsPlacedAtItsCity)
{
    ASSERT_TRUE(QZMapCountryIndex::sharedIndex());
    Activity activity;
    activity.setRegionInfoCountryCode(QStringLiteral("DEU"));
    // A country alone is not enough: without a division no city coordinate is looked up.
    activity.autoSetStartEndLocationToCityCoordinate();
    EXPECT_FALSE(activity.startLocation()) << "no division";

    activity.setRegionInfoDivision(QStringLiteral("Bayern"));
    activity.setRegionInfoCity(QStringLiteral("München"));
    // With division and city known, start and end are both set to the city's coordinate, near
    // 48.14, 11.58.
    activity.autoSetStartEndLocationToCityCoordinate();
    ASSERT_TRUE(activity.startLocation());
    EXPECT_NEAR(activity.startLocation()->latitude(), 48.14, 0.05);
    EXPECT_NEAR(activity.startLocation()->longitude(), 11.58, 0.05);
    EXPECT_TRUE(activity.endLocation()->isEqualToCoordinate(*activity.startLocation()));

    activity.setRegionInfoCity(QStringLiteral("Atlantis"));
    // An unknown city still yields a location within the division; the test only checks that its
    // latitude is near 49.
    activity.autoSetStartEndLocationToCityCoordinate();
    ASSERT_TRUE(activity.startLocation());
    EXPECT_NEAR(activity.startLocation()->latitude(), 49.0, 1.5) << "centre of Bavaria's first ring";
}

// ---- import hashes ----

TEST(ActivityImportHash, TrackHashMatchesAnIndependentDigest)
{
    const auto activity = Activity::activityWithTrack(lineTrack(3));
    // The texts as tools/import_hash_fixture.py spells them out by hand.
    ASSERT_EQ(activity->track()->at(1).newHashableString(),
              QStringLiteral("c47.0010000/8.0010000A401.00;D10.00;S3.00;H121"));
    // python3 tools/import_hash_fixture.py (hashlib.sha256 over the three texts joined with no separator)
    const QString expected = QStringLiteral("d266d38b3958a1ac11bd72b9bf9c1dc9d9146ca1176023ba9393c62fe654cde7");
    // importHashFromTrack only computes the value; makeImportHash stores it.
    EXPECT_EQ(activity->importHashFromTrack(), expected);
    activity->makeImportHash();
    EXPECT_EQ(activity->importHash(), expected);

    // Set once: a later track change does not move it.
    activity->setTrack(std::make_shared<Track>(lineTrack(4)));
    // The stored hash is kept once it is set, so replacing the track with four points leaves the
    // three-point hash.
    activity->makeImportHash();
    EXPECT_EQ(activity->importHash(), expected);
}

// Varied tracks: the hash equals SHA-256 (Qt's own) over the points' texts joined with no
// separator, as the hash has always been made, for short tracks and tracks far beyond any
// internal buffering, with every mix of present and absent channels and coordinates.
TEST(ActivityImportHash, VariedTracksGiveTheDigestOfTheJoinedTexts)
{
    // Builds a point whose six optional numbers are each present only when the matching bit of
    // kind is set.
    const auto pointAt = [](int index, int kind) {
        const auto number = [&](int bit, TrackPointNumber value) {
            return (kind >> bit) & 1 ? value : TrackPointNumber();
        };
        // Every fifth kind has no coordinate and every seventh has altitude 0, so absent positions
        // and zero altitudes mix with the channel patterns.
        const bool located = kind % 5 != 0;
        const double altitude = kind % 7 == 0 ? 0.0 : -12.5 + index * 0.37;
        return TrackPoint(platform::Date(700000000.0 + index), double(index), located ? 46.1234567 + index * 1e-5 : 0.0,
                          located ? -122.7654321 - index * 3e-6 : 0.0, altitude,
                          number(0, TrackPointNumber(index * 2.345)), number(1, TrackPointNumber(3.14159 + index % 3)),
                          number(2, TrackPointNumber(-4.05 + index % 11)), number(3, TrackPointNumber(qint64(60 + index % 140))),
                          number(4, TrackPointNumber(qint64(index % 120))), number(5, TrackPointNumber(qint64(index * 7))));
    };
    // Counts from 1 up to 6000 points, with four channel patterns: all channels, index % 64, a
    // scrambled mix, and the scrambled mix with an empty first point.
    for (const int count : {1, 2, 17, 1500, 6000}) {
        for (const int pattern : {0, 1, 2, 3}) {
            Track track;
            for (int index = 0; index < count; ++index)
                track.push_back(pointAt(index, pattern == 0 ? 63 : pattern == 1 ? index % 64 : (index * 37 + pattern) % 64));
            if (pattern == 3)
                track.front() = TrackPoint(); // nothing hashable at all in the first point
            // The reference digest feeds each point's text as Latin-1 in track order with no
            // separator.
            QCryptographicHash reference(QCryptographicHash::Sha256);
            bool any = false;
            for (const TrackPoint& point : track) {
                const QString text = point.newHashableString();
                reference.addData(text.toLatin1());
                any = any || !text.isEmpty();
            }
            const auto activity = Activity::activityWithTrack(std::move(track));
            activity->makeImportHash();
            // If no point has any hashable text no hash is stored at all, rather than the digest
            // of nothing.
            if (!any) {
                EXPECT_FALSE(activity->importHash()) << count << " " << pattern;
                continue;
            }
            EXPECT_EQ(activity->importHash(), QString::fromLatin1(reference.result().toHex())) << count << " " << pattern;
        }
    }
}

TEST(ActivityImportHash, DateHashOnlyWithoutPoints)
{
    Activity manual;
    // An activity with no points is hashed from its date alone.
    manual.setDate(*dateWithGPSTimeStamp(QStringLiteral("2016-03-05T06:30:00Z")));
    manual.makeImportHash();
    // hashlib.sha256(b"2016-03-05T06:30:00Z").hexdigest()
    EXPECT_EQ(manual.importHash(), QStringLiteral("b1700c335a82009ebe1a704ae44e70502c21718ac426e6d7e7c518136b615da8"));

    // Points whose track is not loaded: no hash, never the date's.
    CapturedLog log;
    // After the package round trip the points are counted but the track itself is not loaded.
    const auto unloaded = packageRoundTrip(Activity::activityWithTrack(lineTrack(3)));
    ASSERT_FALSE(unloaded->track());
    // Hashing then stores no hash and does not fall back to the date hash; it logs a single line
    // instead.
    unloaded->makeImportHash();
    EXPECT_FALSE(unloaded->importHash());
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith(QLatin1String("No import hash generated for this activity: ")));

    // Points that carry nothing hashable.
    const auto blank = Activity::activityWithTrack(Track(2));
    EXPECT_FALSE(blank->importHashFromTrack());
    Activity undated;
    // Without a date there is no date hash either.
    undated.setDate(std::nullopt);
    EXPECT_FALSE(undated.importHashFromDate());
}

TEST(ActivityImportHash, FileHashesCollectIntoOneSet)
{
    Activity activity;
    // A missing hash adds nothing, so the set stays empty rather than holding an empty entry.
    activity.addImportFileHash(std::nullopt);
    EXPECT_FALSE(activity.importFileHashes());
    activity.addImportFileHash(QByteArray("one"));
    // Adding "one" again leaves one copy, because the hashes collect in a set.
    activity.addImportFileHashes({QByteArray("two"), QByteArray("one")});
    EXPECT_EQ(activity.importFileHashes(), (QSet<QByteArray>{"one", "two"}));
}

} // namespace
