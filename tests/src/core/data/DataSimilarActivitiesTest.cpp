// Recognising activities, inferring location and route, joining and merging pieces.
#include "DataTestSupport.h"
#include "ImportTracks.h"

#include "src/core/data/ActivityDuplicateIndex.h"

#include <random>

using namespace tarvik::test;

namespace {

// Shared reference time; at() offsets from it in seconds.
const platform::Date kStart(800000000.0);

platform::Date at(double seconds)
{
    return platform::Date(kStart.timeIntervalSinceReferenceDate() + seconds);
}

class DataSimilarActivitiesTest : public DataTest {
protected:
    // Adds an activity to the document whose box track starts at latitude and longitude and spans
    // size degrees.
    platform::Ref<Activity> located(double latitude, double longitude, double size, const QString& location)
    {
        const auto made = trackActivity(boxTrack(kStart, latitude, longitude, size));
        made->setLocation(location);
        data->addActivitiesNotUndoable({made});
        return made;
    }

    // A track of points starting at start. With 10 points the last lies 9 s later, as the join
    // test's gap arithmetic expects.
    platform::Ref<Activity> piece(double start, int points = 10, double calories = 100.0)
    {
        const auto made = trackActivity(lineTrack(points, at(start), 47.0, 8.0));
        made->setCalories(calories);
        return made;
    }

    // A separate import data set, used for the automatic runs against the document and for the
    // join and merge passes.
    TarvikData::Ref scratch = TarvikData::makeForImport();
};

// Wide covers 47.0–47.02 and Close 47.005–47.011. The edge box spans 47.018–47.022, so 0.002 of
// 0.004 lies in Wide along each axis: 0.5 × 0.5 = 0.25 of its area. That share is still enough to
// take the name.
TEST_F(DataSimilarActivitiesTest, LocationComesFromTheActivityCoveringMostOfTheBox)
{
    located(47.0, 8.0, 0.02, QStringLiteral("Wide"));
    located(47.005, 8.005, 0.006, QStringLiteral("Close"));
    located(48.0, 9.0, 0.01, QStringLiteral("Elsewhere"));

    const auto inside = trackActivity(boxTrack(at(3600), 47.001, 8.001, 0.002));
    data->findLocationAndRouteOfActivity(*inside);
    EXPECT_EQ(inside->location(), QStringLiteral("Wide"));

    const auto partly = trackActivity(boxTrack(at(3600), 47.004, 8.004, 0.004));
    // The part in Close runs 0.003 of 0.004 along each axis: 0.75 × 0.75 = 0.5625 of the box, less
    // than the whole box lying in Wide.
    data->findLocationAndRouteOfActivity(*partly);
    // All of it lies in "Wide", a little over half in "Close".
    EXPECT_EQ(partly->location(), QStringLiteral("Wide"));

    const auto edge = trackActivity(boxTrack(at(3600), 47.018, 8.018, 0.004));
    data->findLocationAndRouteOfActivity(*edge);
    EXPECT_EQ(edge->location(), QStringLiteral("Wide")) << "a quarter of it lies in the wide box";

    const auto nowhere = trackActivity(boxTrack(at(3600), 50.0, 10.0, 0.01));
    data->findLocationAndRouteOfActivity(*nowhere);
    EXPECT_FALSE(nowhere->location());

    const auto blank = trackActivity(boxTrack(at(3600), 48.001, 9.001, 0.002));
    blank->setLocation(QStringLiteral(" \t "));
    data->findLocationAndRouteOfActivity(*blank);
    EXPECT_EQ(blank->location(), QStringLiteral("Elsewhere")) << "spaces and tabs are no location";
}

// West covers 8.0–8.01 and East 8.006–8.016. mostlyEast, at 8.0085–8.0135, lies 30 % in West and
// 100 % in East. mostlyWest, at 8.0015–8.0065, lies 100 % in West and 10 % in East.
TEST_F(DataSimilarActivitiesTest, LargerOverlapWins)
{
    located(47.0, 8.0, 0.01, QStringLiteral("West"));
    located(47.0, 8.006, 0.01, QStringLiteral("East"));
    // Boxes of 0.005° meeting both; the box covering more of it gives its name.
    const auto mostlyEast = trackActivity(boxTrack(at(3600), 47.001, 8.0085, 0.005));
    data->findLocationAndRouteOfActivity(*mostlyEast);
    EXPECT_EQ(mostlyEast->location(), QStringLiteral("East"));
    const auto mostlyWest = trackActivity(boxTrack(at(3600), 47.001, 8.0015, 0.005));
    data->findLocationAndRouteOfActivity(*mostlyWest);
    EXPECT_EQ(mostlyWest->location(), QStringLiteral("West"));
}

TEST_F(DataSimilarActivitiesTest, ProximitiesAreTheActivitiesOwnOverlaps)
{
    // Boxes of every relation to the probe: inside, around, partly over, touching an edge,
    // apart, without area, without position, and south of the equator.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> corner(-0.01, 0.01), size(0.0, 0.01);
    for (int i = 0; i < 120; ++i) {
        // A third of the boxes lie south of the equator. Every seventeenth has zero size and every
        // other one a random size. The fixed seed keeps the run repeatable.
        const double latitude = (i % 3 == 0 ? -33.9 : 47.0) + corner(random);
        const auto made = trackActivity(boxTrack(kStart, latitude, 8.0 + corner(random), i % 17 ? size(random) : 0.0));
        made->setLocation(QStringLiteral("Place %1").arg(i));
        data->addActivitiesNotUndoable({made});
    }
    const auto nowhere = activity();
    nowhere->setLocation(QStringLiteral("Indoors"));
    data->addActivitiesNotUndoable({nowhere});
    const auto touching = trackActivity(boxTrack(kStart, 47.005, 8.005, 0.005));
    touching->setLocation(QStringLiteral("Edge"));
    data->addActivitiesNotUndoable({touching});

    qsizetype compared = 0;
    for (const auto& probe : {trackActivity(boxTrack(at(60), 47.0, 8.0, 0.005)),
                              trackActivity(boxTrack(at(60), -33.9, 8.0, 0.004)), activity()}) {
        QList<TarvikData::ProximityEntry> expected;
        const auto& all = data->activities();
        // The expected answer is rebuilt from the activities in reverse order, keeping positive
        // proximities only. The stable sort, largest first, leaves equal overlaps newest first, so
        // the search must match that tie order exactly.
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (const double proximity = probe->proximityOfLocationComparedToActivity(**it); proximity > 0.0)
                expected.append({proximity, *it});
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.proximity > b.proximity; });
        const auto entries = data->activitiesInProximityOf(*probe, true, false);
        // With nothing overlapping, the search returns no list at all rather than an empty one.
        // The trackless third probe checks this.
        ASSERT_EQ(entries.has_value(), !expected.isEmpty());
        if (!entries)
            continue;
        ASSERT_EQ(entries->size(), expected.size());
        compared += expected.size();
        for (qsizetype i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(entries->at(i).activity, expected.at(i).activity) << i;
            EXPECT_EQ(entries->at(i).proximity, expected.at(i).proximity) << i;
        }
    }
    // Guards against the random boxes missing the probes so badly that nothing was compared.
    EXPECT_GT(compared, 20);
}

// Routes are copied within 5 % of distance. From the known 10000 m, 10400 m (+4 %) and 9600 m (−4
// %) copy the route, while 10600 m (+6 %) does not. An activity given no location gets no route.
// The automatic run from the import set copies both location and route for 10100 m (+1 %).
TEST_F(DataSimilarActivitiesTest, RouteIsCopiedWithinFivePercentOfDistance)
{
    const auto known = located(47.0, 8.0, 0.02, QStringLiteral("Park"));
    known->setRoute(QStringLiteral("Lake loop"));
    known->setDistance(10000.0);
    known->setAscent(0.0);
    struct Case {
        double distance;
        bool copied;
    };
    for (const Case& c : {Case{10400.0, true}, Case{10600.0, false}, Case{9600.0, true}}) {
        const auto imported = trackActivity(boxTrack(at(3600), 47.001, 8.001, 0.002));
        imported->setDistance(c.distance);
        imported->setAscent(120.0); // the known activity's 0 m ascent is not compared
        data->findLocationAndRouteOfActivity(*imported);
        EXPECT_EQ(imported->location(), QStringLiteral("Park"));
        EXPECT_EQ(imported->route().has_value(), c.copied) << c.distance;
    }
    // No route without a location.
    const auto away = trackActivity(boxTrack(at(3600), 50.0, 10.0, 0.01));
    away->setDistance(10000.0);
    data->findLocationAndRouteOfActivity(*away);
    EXPECT_FALSE(away->route());

    // Run on an import's data set against the document.
    const auto fresh = trackActivity(boxTrack(at(7200), 47.001, 8.001, 0.002));
    fresh->setDistance(10100.0);
    scratch->addActivitiesNotUndoable({fresh});
    scratch->automaticallyFindLocationAndRoutesUsingTarvikData(*data);
    EXPECT_EQ(fresh->location(), QStringLiteral("Park"));
    EXPECT_EQ(fresh->route(), QStringLiteral("Lake loop"));
}

// A run over an import's data set answers what the search answers activity by activity:
// equal overlaps (the newest wins), same-figure routes under other locations, blank routes.
TEST_F(DataSimilarActivitiesTest, RunOverAnImportAnswersAsTheSearchDoes)
{
    std::mt19937 random(7);
    // pick(n) draws a whole number from 0 to n − 1 from the shared engine. For a route, 0 means
    // none, 1 an empty text and 2 or 3 a named route.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    TarvikData::ActivityList document;
    for (int i = 0; i < 120; ++i) {
        const auto made = trackActivity(
            boxTrack(at(i * 3600.0), 47.0 + pick(4) * 0.002, 8.0 + pick(4) * 0.002, 0.002 + pick(3) * 0.002));
        if (pick(4))
            made->setLocation(QStringLiteral("Place %1").arg(pick(3)));
        const int route = pick(4);
        if (route)
            made->setRoute(route == 1 ? QString() : QStringLiteral("Route %1").arg(route));
        made->setDistance(10000.0 + pick(3) * 400.0);
        if (pick(2))
            made->setAscent(100.0 + pick(2) * 30.0);
        document.append(made);
    }
    data->addActivitiesNotUndoable(document);
    const auto makeImports = [&](std::mt19937 seed) {
        // Resetting the engine to the seed makes both calls draw the same numbers, so the
        // one-by-one list and the run list hold equal imports.
        random = seed;
        TarvikData::ActivityList imports;
        for (int i = 0; i < 60; ++i) {
            const auto made = trackActivity(
                boxTrack(at(500000.0 + i), 47.0 + pick(5) * 0.002, 8.0 + pick(5) * 0.002, 0.001 + pick(3) * 0.002));
            made->setDistance(10000.0 + pick(3) * 400.0);
            if (pick(2))
                made->setAscent(100.0 + pick(2) * 30.0);
            imports.append(made);
        }
        return imports;
    };
    const std::mt19937 seed(11);
    const auto oneByOne = makeImports(seed);
    for (const auto& imported : oneByOne)
        data->findLocationAndRouteOfActivity(*imported);
    const auto inARun = makeImports(seed);
    scratch->addActivitiesNotUndoable(inARun);
    scratch->automaticallyFindLocationAndRoutesUsingTarvikData(*data);
    int located = 0, routed = 0;
    for (qsizetype i = 0; i < inARun.size(); ++i) {
        EXPECT_EQ(inARun[i]->location(), oneByOne[i]->location()) << i;
        EXPECT_EQ(inARun[i]->route(), oneByOne[i]->route()) << i;
        located += inARun[i]->location() ? 1 : 0;
        routed += inARun[i]->route() ? 1 : 0;
    }
    // The floors check that the random data really located and routed enough imports for the
    // comparison to mean something.
    EXPECT_GT(located, 30);
    EXPECT_GT(routed, 10);
}

TEST_F(DataSimilarActivitiesTest, JoinBridgesGapsUpToTheThreshold)
{
    // Ends at 9 s; then gaps of 30, 59 and 61 s.
    const auto first = piece(0), second = piece(39), third = piece(107), fourth = piece(177);
    const auto overlapping = piece(180);
    const auto trackless = activity();
    scratch->addActivitiesNotUndoable({fourth, trackless, second, overlapping, first, third});
    EXPECT_FALSE(TarvikData::isActivityJoinable(*first, *second, 29.0));
    // A gap of exactly 30 s joins at a threshold of 30, so the threshold is inclusive.
    EXPECT_TRUE(TarvikData::isActivityJoinable(*first, *second, 30.0));
    EXPECT_FALSE(TarvikData::isActivityJoinable(*second, *first, 1000.0)) << "a negative gap";

    scratch->autoJoinActivities(0.0);
    EXPECT_EQ(scratch->countOfActivities(), 6);
    // At 60 s, first, second and third become one: 3 × 10 points and 3 × 100 calories. Fourth
    // stays apart over its 61 s gap, and overlapping is not joined. The count goes from 6 to 4.
    scratch->autoJoinActivities(60.0);
    ASSERT_EQ(scratch->countOfActivities(), 4);
    EXPECT_EQ(scratch->activities().at(0), trackless) << "trackless first, then by date";
    EXPECT_EQ(scratch->activities().at(1), first);
    EXPECT_EQ(first->track()->size(), 30u);
    EXPECT_DOUBLE_EQ(first->calories().value_or(0), 300.0);
    EXPECT_EQ(scratch->activities().at(2), fourth);
    EXPECT_EQ(scratch->activities().at(3), overlapping);
}

class DataAutoMergeTest : public DataSimilarActivitiesTest {
protected:
    // A recording with heart rate, or one with power only: the merger joins the two channels.
    platform::Ref<Activity> recording(double start, bool power, const QByteArray& fileHash)
    {
        // Sixty points. The power variant drops the heart rate and carries a constant 250 power,
        // so a merged track proves each channel came from its own recording.
        auto track = lineTrack(60, at(start), 47.0, 8.0);
        if (power)
            for (TrackPoint& point : *track) {
                point.setHeartrate(TrackPointNumber());
                point.setPower(TrackPointNumber(250));
            }
        const auto made = trackActivity(track, QStringLiteral("Biking"));
        made->setImportFileHashes(QSet<QByteArray>{fileHash});
        made->setNotes(power ? QStringLiteral("power meter") : QString());
        return made;
    }
};

// Four seconds apart is close enough. The kept activity holds both file hashes and the power
// recording's notes, and its track has both power and heart rate.
TEST_F(DataAutoMergeTest, RecordingsLessThanFiveSecondsApartBecomeOne)
{
    const auto watch = recording(0, false, "watch"), meter = recording(4, true, "meter");
    scratch->addActivitiesNotUndoable({meter, watch});
    scratch->autoMergeActivities();
    ASSERT_EQ(scratch->countOfActivities(), 1);
    const auto kept = scratch->activities().first();
    EXPECT_EQ(kept->importFileHashes(), (QSet<QByteArray>{"watch", "meter"}));
    EXPECT_EQ(kept->notes(), QStringLiteral("power meter"));
    bool power = false, heartrate = false;
    for (const TrackPoint& point : *kept->track()) {
        power = power || point.power().doubleValue() > 0;
        heartrate = heartrate || point.heartrate().doubleValue() > 0;
    }
    EXPECT_TRUE(power && heartrate);
}

TEST_F(DataAutoMergeTest, FiveSecondsApartStayTwoAndOfThreeTheFirstTwoMerge)
{
    // Exactly 5 s apart is not merged, so the limit is strict.
    scratch->addActivitiesNotUndoable({recording(0, false, "a"), recording(5, true, "b")});
    scratch->autoMergeActivities();
    EXPECT_EQ(scratch->countOfActivities(), 2);

    auto three = TarvikData::makeForImport();
    // Starts at 0, 2 and 4 s. The first two merge and the third, though within 5 s of both, stays
    // a separate activity.
    const auto first = recording(0, false, "1"), second = recording(2, true, "2"), third = recording(4, true, "3");
    three->addActivitiesNotUndoable({third, second, first});
    three->autoMergeActivities();
    EXPECT_EQ(three->countOfActivities(), 2);
    EXPECT_TRUE(three->activities().contains(third));
}

// An activity with no date or type, one with an empty track, and one whose points lack time stamps
// must pass every pass. Join and merge keep all three. The date sort puts the dateless one last. A
// plain activity matches the empty-track one by date, while one dated 50 s later matches nothing.
TEST_F(DataSimilarActivitiesTest, ActivitiesWithoutDateTrackOrTypePassEveryPass)
{
    const auto bare = std::make_shared<Activity>();
    bare->setDate(std::nullopt);
    bare->setActivityTypeId(std::nullopt);
    const auto pointless = std::make_shared<Activity>(std::make_shared<Track>());
    const auto untimed = trackActivity(lineTrack(5, kStart, 0.0, 0.0));
    for (TrackPoint& point : *untimed->track())
        point.setTimeStamp(std::nullopt);
    for (auto* set : {data.get(), scratch.get()})
        set->addActivitiesNotUndoable({bare, pointless, untimed});
    scratch->autoJoinActivities(60.0);
    scratch->autoMergeActivities();
    EXPECT_EQ(scratch->countOfActivities(), 3);
    data->findLocationAndRouteOfActivity(*bare);
    data->updateRegionInformation(true, data->regionActivityTypeIndex(), true, data->activityTypeStore().get());
    for (int option = 0; option <= 4; ++option)
        data->activitiesMatchingSelectionOption(option, 1);
    EXPECT_EQ(data->activitiesSortedByDate().last(), bare);
    const auto later = activity();
    later->setDate(at(50));
    EXPECT_FALSE(data->existingActivityMatchingActivity(*later, false));
    EXPECT_EQ(data->existingActivityMatchingActivity(*activity(), false), pointless) << "same date, no points";
    data->calculatePropertiesForAllActivitiesUpdatingTrainingThresholds(true);
}

// ---- the duplicate search ----

class DuplicateSearchTest : public DataTest {
protected:
    // An activity with the given track and import hash; without a hash only its points can match
    // it.
    platform::Ref<Activity> stored(const TrackRef& track, std::optional<QString> hash = std::nullopt)
    {
        const auto made = trackActivity(track);
        made->setImportHash(std::move(hash));
        return made;
    }
};

// Walk and index must agree case by case. A hash decides alone, and a different hash excludes
// equal points unless an unhashed activity shares them. Among equal candidates the first in
// document order wins. Comparing time stamps only finds otherPoints, whose heart rates differ. The
// unloaded track is read through the loader and found before its loaded twin. The corrected first
// point matches by its backup, the imported time 12000, not the edited 11000.
TEST_F(DuplicateSearchTest, IndexAnswersWhatTheWalkAnswers)
{
    const auto points = [](double start, double heartrate = 140.0) {
        return lineTrack(20, at(start), 47.0, 8.0, 0.0001, heartrate);
    };
    // Document order matters: equal candidates come twice.
    const auto hashed = stored(points(5000), QStringLiteral("H1"));
    const auto otherPoints = stored(points(0, 150.0));
    const auto same = stored(points(0));
    const auto sameAgain = stored(points(0));
    const auto shifted = stored(points(60));
    const auto trackless = activity();
    trackless->setDate(at(100000));
    const auto tracklessAgain = activity();
    tracklessAgain->setDate(at(100000));
    const auto unloaded = packageRoundTrip(stored(points(9000)));
    loader->trackFiles.insert(unloaded->uniqueId(),
                              *Activity::activityWithTrack(*points(9000))->makeTrackFileWrapper()->regularFileContents());
    const auto corrected = stored(points(12000));
    (*corrected->track())[0].setBackup(std::make_unique<TrackPoint>((*corrected->track())[0]));
    (*corrected->track())[0].setTimeStamp(at(11000));
    // Loaded, with the unloaded one's points: found only after it, as the walk finds it.
    const auto loadedTwin = stored(points(9000));
    data->addActivitiesNotUndoable(
        {hashed, otherPoints, same, sameAgain, shifted, trackless, tracklessAgain, unloaded, corrected, loadedTwin});

    struct Case {
        const char* name;
        platform::Ref<Activity> imported;
        platform::Ref<Activity> expected;
        bool timestampsOnly;
    };
    const auto withHash = [&](const TrackRef& track, const QString& hash) { return stored(track, hash); };
    const auto datedOnly = activity();
    datedOnly->setDate(at(100000));
    const QList<Case> cases{
        {"hash alone decides", withHash(lineTrack(3, at(1), 1.0, 1.0), QStringLiteral("H1")), hashed, false},
        {"another hash is another activity", withHash(points(5000), QStringLiteral("H2")), nullptr, false},
        {"another hash, same points as unhashed", withHash(points(0), QStringLiteral("H2")), same, false},
        {"equal points, the first in order", stored(points(0)), same, false},
        {"equal time stamps only", stored(points(0, 150.0)), otherPoints, true},
        {"different points", stored(points(0, 160.0)), nullptr, false},
        {"same count, other first time", stored(points(30)), nullptr, false},
        {"other count", stored(lineTrack(21, at(0), 47.0, 8.0)), nullptr, false},
        {"trackless by date", datedOnly, trackless, false},
        {"unloaded track is loaded", stored(points(9000)), unloaded, false},
        {"corrected first point keeps its import", stored(points(12000)), corrected, false},
    };
    // Built once over the document. The appended activity below shows it also learns activities
    // added after it was built.
    ActivityDuplicateIndex index(data->activities());
    for (const Case& c : cases) {
        const auto walked = data->existingActivityMatchingActivity(*c.imported, c.timestampsOnly);
        EXPECT_EQ(walked, c.expected) << c.name;
        EXPECT_EQ(index.existingActivityMatchingActivity(*c.imported, c.timestampsOnly), walked) << c.name;
    }

    // A run that adds its own activities as it goes finds them too.
    const auto fresh = stored(points(20000));
    EXPECT_FALSE(index.existingActivityMatchingActivity(*stored(points(20000)), false));
    index.append(fresh);
    EXPECT_EQ(index.existingActivityMatchingActivity(*stored(points(20000)), false), fresh);
}

// Stored activities as a saved document holds them: the summary read back (with the points'
// fingerprint unless an older version wrote it), the points only in the track file.
TEST_F(DuplicateSearchTest, FingerprintsAnswerWhatTheWalkAnswersWithoutLoading)
{
    using Channel = TrackPoint::Channel;
    const auto points = [](double start, double heartrate = 140.0) {
        return lineTrack(20, at(start), 47.0, 8.0, 0.0001, heartrate);
    };
    const auto withNaN = [&](double start) {
        auto track = points(start);
        (*track)[3].setValue(Channel::Distance, TrackPointNumber(std::nan("")));
        return track;
    };
    const auto untimed = [&](double start) {
        auto track = points(start);
        (*track)[2].setTimeStamp(std::nullopt);
        return track;
    };
    const auto corrected = [&](double start) {
        auto track = points(start);
        (*track)[0].setBackup(std::make_unique<TrackPoint>((*track)[0]));
        (*track)[0].setValue(Channel::Heartrate, TrackPointNumber(99));
        return track;
    };
    // Without a fingerprint, the track is marked dirty and dropped before the round trip, so the
    // read-back summary carries none. The loader still serves the points from the file made
    // beforehand.
    const auto saved = [&](const TrackRef& track, bool withFingerprint) {
        const auto made = trackActivity(track);
        const QByteArray file = *Activity::activityWithTrack(*track)->makeTrackFileWrapper()->regularFileContents();
        if (!withFingerprint) {
            made->setTrackIsDirty(true);
            made->setTrack(nullptr);
        }
        const auto decoded = packageRoundTrip(made);
        loader->trackFiles.insert(decoded->uniqueId(), file);
        return decoded;
    };
    // Made anew for each search, so that what one search loads or learns does not help the next.
    const auto document = [&] {
        TarvikData::ActivityList list{
            saved(points(5000), true),       saved(points(0, 150.0), true), saved(points(0), true),
            saved(points(0), true),          saved(points(100, 140.6), true), saved(withNaN(200), true),
            saved(untimed(300), true),       saved(points(400), false),     saved(corrected(500), true),
            saved(points(600), true),
        };
        list[0]->setImportHash(QStringLiteral("H1"));
        auto set = TarvikData::makeNew();
        set->setTrackCoordinator(loader);
        set->addActivitiesNotUndoable(list);
        // Loaded, edited and given up unsaved: its stored fingerprint no longer stands for anything.
        list[9]->makeTrackAvailableImmediately();
        // Moves point 5 to latitude 46 and then drops the track, so the fingerprint read with the
        // summary no longer matches the points. The check below shows it was cleared.
        TrackPoint moved = (*list[9]->track())[5];
        moved.coordinate().setLatitude(46.0);
        list[9]->replaceObjectInTrackAtIndex(5, moved);
        list[9]->setTrack(nullptr);
        EXPECT_FALSE(list[9]->storedPointsFingerprint());
        EXPECT_FALSE(list[7]->storedPointsFingerprint()) << "written without one";
        EXPECT_TRUE(list[2]->storedPointsFingerprint());
        return std::make_pair(set, list);
    };
    const auto imported = [&](const TrackRef& track) { return trackActivity(track); };
    struct Case {
        const char* name;
        platform::Ref<Activity> imported;
        int expected; // position in the document, -1: none
        bool timestampsOnly;
        bool withoutLoading;
    };
    // The integer case shows 140.6 stored and 140.2 imported both compare as 140. Stored NaNs,
    // untimed points, a missing fingerprint and the edited activity force a load. A heart rate
    // corrected to 99 matches through its backup with no load. Imported NaN or untimed points
    // still find position 2 when the times agree.
    const QList<Case> cases{
        {"equal points, the first in order", imported(points(0)), 2, false, true},
        {"same count and times, other points", imported(points(0, 160.0)), -1, false, true},
        {"times alone", imported(points(0, 160.0)), 1, true, true},
        {"integer channels truncated as compared", imported(points(100, 140.2)), 4, false, true},
        {"a stored NaN matches anything", imported(points(200)), 5, false, false},
        {"a stored point without time", imported(points(300)), 6, false, false},
        {"without fingerprint the track is loaded", imported(points(400)), 7, false, false},
        {"a corrected point keeps its import", imported(points(500)), 8, false, true},
        {"edited unsaved: the stored points count", imported(points(600)), 9, false, false},
        {"an imported NaN", imported(withNaN(0)), 2, false, false},
        {"an imported NaN, other times", imported(withNaN(800)), -1, false, false},
        {"an imported point without time", imported(untimed(0)), 2, false, false},
        {"no stored activity has these points", imported(points(700)), -1, false, true},
    };
    for (const Case& c : cases) {
        // Each search gets fresh documents, and the walk and the index get separate ones, so
        // tracks one loads cannot help the other.
        const auto [walkedSet, walkedList] = document();
        const auto walked = ActivityDuplicateIndex::firstMatchByWalking(walkedList, *c.imported, c.timestampsOnly);
        EXPECT_EQ(walked, c.expected < 0 ? nullptr : walkedList.at(c.expected)) << c.name;

        const auto [indexedSet, indexedList] = document();
        const auto found = ActivityDuplicateIndex(indexedList).existingActivityMatchingActivity(*c.imported, c.timestampsOnly);
        EXPECT_EQ(found, c.expected < 0 ? nullptr : indexedList.at(c.expected)) << c.name;
        // Only the activities whose fingerprint cannot tell (a NaN, a missing time, none, a
        // stale one) may have been loaded; the answer of a fingerprint needs no load.
        if (c.withoutLoading)
            for (const int position : {0, 1, 2, 3, 4, 8})
                EXPECT_FALSE(indexedList.at(position)->track()) << c.name << ", activity " << position;
    }
}

TEST(TrackPointsFingerprint, StoredFormRoundTripsAndOddDataIsRefused)
{
    const auto track = lineTrack(20, at(0), 47.0, 8.0);
    // The stored form must read back equal. It must refuse an empty array, the first 20 bytes
    // alone, and data whose leading byte is changed.
    const auto print = TrackPointsFingerprint::ofTrack(*track, true);
    EXPECT_EQ(TrackPointsFingerprint::fromData(print.data()), print);
    QByteArray unknownForm = print.data();
    unknownForm[0] = char(2);
    for (const QByteArray& odd : {QByteArray(), print.data().left(20), unknownForm})
        EXPECT_FALSE(TrackPointsFingerprint::fromData(odd));
    // -0 and 0 compare as the same value.
    auto negative = *track;
    negative[4].setValue(TrackPoint::Channel::Speed, TrackPointNumber(-0.0));
    auto positive = *track;
    positive[4].setValue(TrackPoint::Channel::Speed, TrackPointNumber(0.0));
    // A speed of −0 in one print and 0 in the other must be decided as a match, returned as an
    // engaged true.
    EXPECT_EQ(TrackPointsFingerprint::ofTrack(negative, true).decide(TrackPointsFingerprint::ofTrack(positive, false), false),
              std::optional<bool>(true));
}

} // namespace
