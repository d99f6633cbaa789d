// Track files, lazy loading, thumbnails and the track change notification.
#include "ActivityTestDoubles.h"

#include "framework/common/CoderAdditions.h"
#include "framework/common/DataCompression.h"
#include "src/core/model/PreparedTrackStreams.h"

#include "platform/core/Clock.h"
#include "platform/core/FileWrapper.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"

#include <QPainter>
#include <atomic>
#include <functional>
#include <random>
#include <thread>
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Returns the track file an activity would write. When it would write none, the EXPECT fails
// without stopping the test and an empty array comes back, so callers keep going.
QByteArray trackFileOf(Activity& activity)
{
    const auto wrapper = activity.makeTrackFileWrapper();
    EXPECT_TRUE(wrapper);
    return wrapper ? wrapper->regularFileContents().value_or(QByteArray()) : QByteArray();
}

using tarvik::test::LogCapture;

TEST(ActivityTrackStorage, TrackFileRoundTripsThePoints)
{
    const auto activity = Activity::activityWithTrack(lineTrack(50));
    const auto wrapper = activity->makeTrackFileWrapper();
    ASSERT_TRUE(wrapper);
    // The track file is named after the activity's unique id.
    EXPECT_EQ(wrapper->preferredFilename(), activity->uniqueId());
    EXPECT_TRUE(activity->hasLegacyCompressedTrackCache()); // the cache stays for the next save

    // Reading back gives the same points. The name argument is what failure log lines mention (see
    // DamagedTrackFilesGiveNoTrackAndALogLine).
    const TrackRef track = Activity::trackFromTrackFileContents(*wrapper->regularFileContents(), QStringLiteral("t"));
    ASSERT_TRUE(track);
    EXPECT_TRUE(sameTrack(*track, *activity->track()));
}

TEST(ActivityTrackStorage, TracksPreparedAheadStandOnlyForTheSamePoints)
{
    struct Case {
        const char* name;
        std::function<void(Track&)> edit;
        bool taken;
    };
    // Each edit runs after prepare. A prepared stream is handed out only for unchanged points; a
    // changed heart rate, a zero distance turned to −0, or one extra point all make it stale.
    const Case cases[] = {
        {"unchanged", [](Track&) {}, true},
        {"a heart rate changed", [](Track& points) { points[7].setHeartrate(TrackPointNumber(qint64(99))); }, false},
        {"0 became -0", [](Track& points) { points[0].setDistance(TrackPointNumber(-0.0)); }, false},
        {"a point added", [](Track& points) { points.push_back(points.back()); }, false},
    };
    for (const Case& c : cases) {
        const auto activity = Activity::activityWithTrack(lineTrack(300));
        // Encodes the activity's track ahead of time.
        PreparedTrackStreams::prepare({activity});
        c.edit(*activity->track());
        // take gives the prepared bytes only while they still match the current track, and then
        // they equal what compressedTrackData produces.
        const std::optional<QByteArray> taken = PreparedTrackStreams::take(*activity, *activity->track());
        EXPECT_EQ(taken.has_value(), c.taken) << c.name;
        if (taken)
            EXPECT_EQ(*taken, *activity->compressedTrackData()) << c.name;
        // A prepared stream is handed out at most once, so a second take is empty even in the
        // unchanged case.
        EXPECT_FALSE(PreparedTrackStreams::take(*activity, *activity->track())) << c.name << ": taken once";
    }
    const auto dropped = Activity::activityWithTrack(lineTrack(10));
    PreparedTrackStreams::prepare({dropped});
    // discard drops the prepared stream, so a later take finds nothing.
    PreparedTrackStreams::discard({dropped});
    EXPECT_FALSE(PreparedTrackStreams::take(*dropped, *dropped->track()));
}

TEST(ActivityTrackStorage, TrackFileInGzipFormReads)
{
    const auto activity = Activity::activityWithTrack(lineTrack(20));
    // compressedTrackData is a zlib stream of the archived track. Inflating it gives the archive,
    // which is then gzip-deflated and wrapped under the compressedTrackCache key that a track file
    // uses.
    const auto deflated = activity->compressedTrackData();
    ASSERT_TRUE(deflated);
    const QByteArray archive = *zlibInflate(*deflated);
    const QByteArray gzipFile = platform::KeyedArchiver::archivedData(platform::CodedValue(*gzipDeflate(archive)),
                                                                      QStringLiteral("compressedTrackCache"));
    // The reader accepts this gzip form as well as the zlib one.
    const TrackRef track = Activity::trackFromTrackFileContents(gzipFile, QStringLiteral("gz"));
    ASSERT_TRUE(track);
    EXPECT_TRUE(sameTrack(*track, *activity->track()));
}

TEST(ActivityTrackStorage, DamagedTrackFilesGiveNoTrackAndALogLine)
{
    const auto activity = Activity::activityWithTrack(lineTrack(20));
    const QByteArray good = trackFileOf(*activity);
    // truncatedStream keeps only the first half of the cached zlib stream; flipped changes one
    // byte in the middle.
    QByteArray truncatedStream = *activity->compressedTrackCache();
    truncatedStream.chop(truncatedStream.size() / 2);
    QByteArray flipped = *activity->compressedTrackCache();
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5a);
    // notATrack is a well-formed compressed archive whose track key holds a string instead of a
    // track.
    const QByteArray notATrack = platform::KeyedArchiver::archivedData(
        platform::CodedValue(*zlibDeflate(platform::KeyedArchiver::archivedData(platform::CodedValue("text"),
                                                                                QStringLiteral("track")))),
        QStringLiteral("compressedTrackCache"));
    const auto wrap = [](const QByteArray& stream) {
        return platform::KeyedArchiver::archivedData(platform::CodedValue(stream), QStringLiteral("compressedTrackCache"));
    };
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"not an archive", QByteArray("garbage")},
        {"cut archive", good.left(good.size() / 2)},
        {"cut stream", wrap(truncatedStream)},
        {"damaged stream", wrap(flipped)},
        {"uncompressed", wrap(QByteArray("plain bytes, no zlib"))},
        {"wrong class under track", notATrack},
    };
    // Every damaged form gives no track and exactly one log line naming the source passed in.
    for (const auto& [name, contents] : cases) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_FALSE(Activity::trackFromTrackFileContents(contents, QStringLiteral("broken")));
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines.first().contains(QStringLiteral("broken")));
    }
}

TEST(ActivityTrackStorage, RandomDamageNeverEscapesTheReader)
{
    const auto activity = Activity::activityWithTrack(lineTrack(30));
    const QByteArray good = trackFileOf(*activity);
    const QByteArray stream = *activity->compressedTrackCache();
    const QByteArray archive = *zlibInflate(stream);
    LogCapture log;
    // A fixed seed makes the 300 rounds identical on every run.
    std::mt19937 random(12);
    // Overwrites 1 to 4 random bytes at random positions. The modulo by the size needs a non-empty
    // input, and all three inputs here are non-empty.
    const auto damaged = [&random](QByteArray bytes) {
        for (int flips = 1 + int(random() % 4); flips > 0; --flips)
            bytes[qsizetype(random() % quint32(bytes.size()))] = char(random());
        return bytes;
    };
    const auto wrap = [](const QByteArray& compressed) {
        return platform::KeyedArchiver::archivedData(platform::CodedValue(compressed),
                                                     QStringLiteral("compressedTrackCache"));
    };
    // Only the absence of exceptions is checked; the LogCapture above collects whatever log lines
    // the failures write.
    for (int round = 0; round < 300; ++round) {
        // Damage at each layer: the file, the zlib stream, the archive inside.
        EXPECT_NO_THROW(Activity::trackFromTrackFileContents(damaged(good), QStringLiteral("f")));
        EXPECT_NO_THROW(Activity::trackFromTrackFileContents(wrap(damaged(stream)), QStringLiteral("s")));
        EXPECT_NO_THROW(Activity::trackFromTrackFileContents(wrap(*zlibDeflate(damaged(archive))), QStringLiteral("a")));
    }
}

TEST(ActivityTrackStorage, CompressedDataThatIsNotCompressedGivesNothing)
{
    // Bytes that are not a zlib stream give no track.
    EXPECT_FALSE(Activity::trackFromCompressedData(QByteArray("not compressed at all")));
}

TEST(ActivityTrackStorage, NoPointsMeansNoTrackFile)
{
    Activity activity;
    activity.track()->push_back(lineTrack(1).front()); // present in the array but not counted
    // With no counted points, no track file is made, whatever the array holds.
    EXPECT_FALSE(activity.hasTrackFileWrapper());
    EXPECT_FALSE(activity.makeTrackFileWrapper());
}

TEST(ActivityTrackStorage, EditsAfterASaveReachTheNextTrackFile)
{
    // A point from a much later time, so a replaced or inserted point shows up in the saved track.
    const TrackPoint other = lineTrack(1, 800000000.0).front();
    const std::pair<const char*, std::function<void(Activity&)>> edits[] = {
        {"replace", [&](Activity& a) { a.replaceObjectInTrackAtIndex(2, other); }},
        {"remove", [](Activity& a) { a.removeObjectFromTrackAtIndex(2); }},
        {"insert", [&](Activity& a) { a.insertObjectInTrackAtIndex(other, 2); }},
        {"point changed in place, track marked dirty",
         [](Activity& a) {
             a.trackPointWithIndex(2)->setHeartrate(qint64(99));
             // This change goes straight through the point, so the edit marks the track dirty by
             // hand.
             a.setTrackIsDirty(true);
         }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        const auto activity = Activity::activityWithTrack(lineTrack(5));
        // Writes a track file once, as a save would, and the next line clears the dirty flag.
        trackFileOf(*activity);
        activity->setTrackIsDirty(false); // saved
        edit(*activity);
        EXPECT_TRUE(activity->trackIsDirty());
        // The next file has to carry the edit, not a compressed cache kept from the first write.
        const TrackRef saved = Activity::trackFromTrackFileContents(trackFileOf(*activity), QStringLiteral("t"));
        ASSERT_TRUE(saved);
        EXPECT_TRUE(sameTrack(*saved, *activity->track()));
    }
}

TEST(ActivityTrackStorage, AnUnloadedTrackIsNeverWrittenEmpty)
{
    // After the round trip the track exists only in the stored file. Nothing is loaded, there is
    // no compressed data, and no wrapper is made, so an empty track never replaces the stored
    // file.
    const auto activity = packageRoundTrip(Activity::activityWithTrack(lineTrack(6)));
    ASSERT_TRUE(activity->hasTrackFileWrapper());
    EXPECT_FALSE(activity->compressedTrackData());
    EXPECT_FALSE(activity->makeTrackFileWrapper());
}

TEST(ActivityTrackStorage, ACachedTrackTravelsOnWithoutBeingLoaded)
{
    const auto original = Activity::activityWithTrack(lineTrack(6));
    // Registers Activity for keyed coding so the unarchiver can build it by class name.
    Activity::registerCoding();
    // Encodes the activity with the network-syncing flag set and decodes the result back as an
    // Activity.
    const auto forPhone = [](const platform::Ref<Activity>& activity) {
        platform::KeyedArchiver archiver;
        setEncodeForNetworkSyncing(archiver, true);
        archiver.encodeObject(platform::CodedValue(activity), QStringLiteral("root"));
        archiver.finishEncoding();
        return platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("Activity")},
                                                                    archiver.encodedData())
            .objectAs<Activity>();
    };
    const auto received = forPhone(original);
    // The received copy holds the compressed cache without its track being loaded.
    ASSERT_TRUE(received->hasLegacyCompressedTrackCache());
    const auto forwarded = forPhone(received);
    // Passing it on again keeps the cache, and decoding that cache gives the original points.
    const TrackRef track = forwarded->trackFromCompressedCache();
    ASSERT_TRUE(track);
    EXPECT_TRUE(sameTrack(*track, *original->track()));
    // The package form writes the cache as the track file.
    const auto wrapper = received->makeTrackFileWrapper();
    ASSERT_TRUE(wrapper);
    EXPECT_TRUE(sameTrack(*Activity::trackFromTrackFileContents(*wrapper->regularFileContents(), {}), *original->track()));
}

TEST(ActivityTrackStorage, LazyStatesAskTheDocumentsLoader)
{
    const auto original = Activity::activityWithTrack(lineTrack(8));
    FakeDocument document;
    // The loader holds the file under the original's id; the round-tripped copy is then attached
    // to the document.
    document.loader.trackFiles.insert(original->uniqueId(), trackFileOf(*original));
    const auto activity = packageRoundTrip(original);
    activity->setTarvikData(&document);

    EXPECT_TRUE(activity->hasTrackAvailableForLoading());
    EXPECT_FALSE(activity->didLoadTrack());
    // makeTrackAvailable returns true and issues a background request, and no track is present
    // right after.
    EXPECT_TRUE(activity->makeTrackAvailable());
    EXPECT_FALSE(activity->track()); // arrives later from the background

    // trackOrLoadedTrackData returns a loaded copy without keeping it on the activity.
    const TrackRef copy = activity->trackOrLoadedTrackData();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(sameTrack(*copy, *original->track()));
    EXPECT_FALSE(activity->track()); // not kept
    EXPECT_TRUE(activity->relinquishTrack());

    // Loads synchronously. Once the track is loaded, it is not given up and makeTrackAvailable has
    // nothing left to do.
    EXPECT_TRUE(activity->makeTrackAvailableImmediately());
    ASSERT_TRUE(activity->didLoadTrack());
    EXPECT_TRUE(sameTrack(*activity->track(), *original->track()));
    EXPECT_FALSE(activity->relinquishTrack()); // a loaded track stays
    EXPECT_TRUE(activity->track());
    EXPECT_FALSE(activity->makeTrackAvailable());
    // The loader recorded one request for each of the first four calls, in order. The calls made
    // after the immediate load added none.
    EXPECT_EQ(document.loader.requests, (QStringList{"background", "copy", "relinquish", "immediately"}));

    // With the track loaded, trackOrLoadedTrackData returns a separate array with the same points.
    const TrackRef loadedCopy = activity->trackOrLoadedTrackData();
    EXPECT_NE(loadedCopy, activity->track());
    EXPECT_TRUE(sameTrack(*loadedCopy, *activity->track()));
}

TEST(ActivityTrackStorage, WithoutADocumentNothingLoads)
{
    const auto activity = packageRoundTrip(Activity::activityWithTrack(lineTrack(3)));
    // Without a document the immediate load still returns true, yet no track arrives and no copy
    // can be read.
    EXPECT_TRUE(activity->makeTrackAvailableImmediately());
    EXPECT_FALSE(activity->track());
    EXPECT_FALSE(activity->trackOrLoadedTrackData());
}

// Counts render calls. An empty track gives a null image; otherwise it draws an image of the
// requested size.
class SquareRenderer : public ActivityThumbnailRenderer {
public:
    int renders = 0;
    platform::Image thumbnailWithTrack(const Track& track, QSizeF size) override
    {
        ++renders;
        if (track.empty())
            return {};
        return platform::Image::drawn(size, 1.0, [](QPainter& painter) { painter.fillRect(0, 0, 10, 10, Qt::red); });
    }
};

TEST(ActivityTrackStorage, ThumbnailsLiveInTheirSlots)
{
    auto renderer = std::make_shared<SquareRenderer>();
    // Installs the renderer globally; the test's last line removes it again.
    ActivityServices::installThumbnailRenderer(renderer);
    const auto activity = Activity::activityWithTrack(lineTrack(4));
    // Renders the phone and pad slots, two calls in all.
    activity->updateTrackThumbnailsWithPhoneSize(Activity::kPhoneThumbnailSize, Activity::kPadThumbnailSize, false);
    EXPECT_EQ(renderer->renders, 2);
    activity->updateTrackThumbnailsWithPhoneSize(Activity::kPhoneThumbnailSize, Activity::kPadThumbnailSize, false);
    EXPECT_EQ(renderer->renders, 2); // slots already filled
    ASSERT_TRUE(activity->trackThumbnailPNGData(Activity::PhoneThumbnail));
    EXPECT_EQ(Activity::trackThumbnailFromPng(activity->trackThumbnailPNGData(Activity::PadThumbnail)).size(),
              Activity::kPadThumbnailSize);
    // Slot 2 holds nothing, and clearing it leaves the phone slot alone.
    EXPECT_FALSE(activity->trackThumbnailPNGData(2));
    activity->setTrackThumbnail({}, 2);
    EXPECT_TRUE(activity->trackThumbnailPNGData(Activity::PhoneThumbnail));

    // Loading counts users: two loads need two unloads before the thumbnail image is released.
    EXPECT_FALSE(activity->loadTrackThumbnail(Activity::PhoneThumbnail).isNull());
    activity->loadTrackThumbnail(Activity::PhoneThumbnail);
    activity->unloadTrackThumbnail();
    EXPECT_FALSE(activity->trackThumbnail().isNull()); // one user left
    activity->unloadTrackThumbnail();
    EXPECT_TRUE(activity->trackThumbnail().isNull());

    // The PNG data survives the package round trip.
    const auto copy = packageRoundTrip(activity);
    EXPECT_EQ(copy->trackThumbnailPNGData(Activity::PadThumbnail), activity->trackThumbnailPNGData(Activity::PadThumbnail));
    // Setting an empty image clears the slot.
    activity->setTrackThumbnail({}, Activity::PhoneThumbnail);
    EXPECT_FALSE(activity->trackThumbnailPNGData(Activity::PhoneThumbnail));
    ActivityServices::installThumbnailRenderer(nullptr);
}

// Fixture with a manual clock, so the 20 ms window is stepped by hand, and a record of every track
// change notification with its sender and user info.
class TrackChangeTest : public ::testing::Test {
protected:
    platform::ScopedManualClock clock;
    QList<std::pair<const void*, QVariantMap>> notifications;
    platform::NotificationObservation observation = platform::NotificationCenter::defaultCenter().observe(
        kTarvikDataActivityTrackChangeNotificationName, nullptr,
        [this](const platform::Notification& notification) {
            notifications.append({notification.object, notification.userInfo});
        });
};

TEST_F(TrackChangeTest, ChangesWithin20msBumpTheCounterOnceAndNotifyEachTime)
{
    const auto activity = Activity::activityWithTrack(lineTrack(5));
    // Each trackDidChange posts a notification at once. The first carries the changed point
    // indices and the second carries none.
    activity->trackDidChange({2});
    clock.advance(0.005);
    activity->trackDidChange();
    EXPECT_EQ(notifications.size(), 2);
    EXPECT_EQ(notifications[0].second.value(kTarvikDataActivityTrackNotificationPointsKey).value<QList<qint64>>(),
              QList<qint64>{2});
    EXPECT_TRUE(notifications[1].second.isEmpty());
    // A change also marks the track dirty and updates its flags.
    EXPECT_TRUE(activity->trackIsDirty());
    EXPECT_TRUE(activity->hasTrackFlags());

    // The 20 ms are counted from the last change, at 5 ms. At 24 ms only 19 ms have passed since
    // it, so there is no bump; at 26 ms it is 21 ms, so one bump.
    clock.advance(0.019);
    EXPECT_EQ(activity->trackChangeCounter(), 0);
    clock.advance(0.002);
    EXPECT_EQ(activity->trackChangeCounter(), 1);
    // Further time brings no second bump for the same burst.
    clock.advance(1.0);
    EXPECT_EQ(activity->trackChangeCounter(), 1);
}

TEST_F(TrackChangeTest, OnlyTheLastActivityOfABurstIsBumped)
{
    const auto first = Activity::activityWithTrack(lineTrack(3));
    const auto second = Activity::activityWithTrack(lineTrack(3));
    first->trackDidChange();
    clock.advance(0.005);
    // second changes within 20 ms of first, so both belong to one burst. Only the last activity of
    // the burst is bumped, though both posted notifications.
    second->trackDidChange();
    clock.advance(0.1);
    EXPECT_EQ(first->trackChangeCounter(), 0);
    EXPECT_EQ(second->trackChangeCounter(), 1);
    EXPECT_EQ(notifications.size(), 2);
    EXPECT_EQ(notifications[0].first, first.get());
}

TEST(ActivityTrackStorage, ReplacingTheTrackTellsTheLapsTheirStartMayMove)
{
    const auto activity = Activity::activityWithTrack(lineTrack(10));
    activity->prepareLapsWithAthlete(nullptr);
    ASSERT_EQ(activity->laps().size(), 1);
    int changes = 0;
    // Counts changes to the first lap's startDate.
    const auto observation = activity->laps().first()->observe(
        QStringLiteral("startDate"), 0, [&changes](const platform::KeyValueChange&) { ++changes; });
    // A track that starts at another time posts one startDate change, and the lap reads the new
    // first point's time.
    activity->setTrack(std::make_shared<Track>(lineTrack(10, 800000000.0)));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(activity->laps().first()->startDate(), platform::Date(800000000.0));
}

TEST(ActivityTrackStorage, TrackExchangesFromSeveralThreadsDoNotInterleave)
{
    const auto activity = Activity::activityWithTrack(lineTrack(3));
    // The number of writer threads still running, counted down as each one finishes.
    std::atomic<int> running{2};
    const auto exchange = [&] {
        for (int i = 0; i < 2000; ++i)
            activity->setTrack(std::make_shared<Track>(lineTrack(i % 4)));
        --running;
    };
    std::thread first(exchange);
    std::thread second(exchange);
    size_t seen = 0;
    // While the writers run, the main thread reads the track. seen counts reads that returned a
    // track under 4 points, the only sizes ever set, and at least one is required.
    do {
        if (const TrackRef track = activity->track())
            seen += track->size() < 4 ? 1 : 0;
    } while (running > 0);
    first.join();
    second.join();
    EXPECT_GT(seen, 0u);
    ASSERT_TRUE(activity->track());
    // After both threads finish, the track left is one of those that were set.
    EXPECT_LT(activity->track()->size(), 4u);
}

} // namespace
