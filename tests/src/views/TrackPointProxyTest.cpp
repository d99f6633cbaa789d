// Track editor rows: the snapshot of a point and following the point's changes.
#include "src/views/TrackPointProxy.h"

#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"

#include "platform/core/Date.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UndoManager.h"

#include <gtest/gtest.h>

namespace {

// Point i is stamped kProxyTestStart + i seconds.
constexpr double kProxyTestStart = 700000000.0;

// Four timed points; point 2 has no valid coordinate but is marked ignored.
Track proxyFixtureTrack()
{
    Track track;
    for (int i = 0; i < 4; ++i) {
        // Point 2 gets a zero coordinate; the others get latitude 47 + 0.001 i and longitude 8 +
        // 0.001 i, so point 1 reads 47.001 and point 3 reads 47.003.
        const bool noFix = i == 2;
        track.emplace_back(platform::Date(kProxyTestStart + i), double(i), noFix ? 0.0 : 47.0 + i * 0.001,
                           noFix ? 0.0 : 8.0 + i * 0.001, 400.0 + i, TrackPointNumber(i * 10.0),
                           TrackPointNumber(3.0), TrackPointNumber(), TrackPointNumber(qint64(120 + i)),
                           TrackPointNumber(), TrackPointNumber());
    }
    track[2].coordinate().setIsIgnored(true);
    return track;
}

// Records each key a proxy reports, in order, so the tests can check which row values changed.
struct RecordingProxyDelegate : TrackPointProxyDelegate {
    QStringList keys;
    void trackPointProxyDidChangeValueForPath(TrackPointProxy&, const QString& key) override { keys << key; }
};

class TrackPointProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerModelClasses();
        TarvikActivityCalculations::install();
        // Each edit is one undo step only through the explicit groups in edit().
        undo.setGroupsByEvent(false);
        activity->setUndoManager(&undo);
    }

    platform::Ref<TrackPointProxy> proxyAt(qint64 index, TrackPointProxy::ValueKinds kinds = allKinds())
    {
        TrackPointProxy::Derived derived;
        // Distance from start is 12.5 per index, so row 1 reads 12.5. No other derived value is
        // set.
        derived.distanceFromStart = 12.5 * double(index);
        auto proxy = TrackPointProxy::trackPointProxyWithTrackPoint(activity, index, derived, kinds);
        // Every proxy reports to the same recorder, so delegate.keys gathers the changes of all
        // rows.
        proxy->setDelegate(&delegate);
        return proxy;
    }

    static TrackPointProxy::ValueKinds allKinds()
    {
        TrackPointProxy::ValueKinds kinds;
        // The other kinds keep their default values.
        kinds.altitude = kinds.heartrate = kinds.distance = kinds.speed = true;
        return kinds;
    }

    void edit(qint64 index, const QString& keyPath, const QVariant& value)
    {
        undo.beginUndoGrouping();
        activity->modifyTrackPoint(index, keyPath, value);
        undo.endUndoGrouping();
    }

    platform::UndoManager undo;
    platform::Ref<Activity> activity = Activity::activityWithTrack(proxyFixtureTrack());
    RecordingProxyDelegate delegate;
};

TEST_F(TrackPointProxyTest, SnapshotShowsOnlyValidCoordinatesAndTheKindsTheTrackHolds)
{
    auto withFix = proxyAt(1);
    // 47 + 1 × 0.001.
    EXPECT_DOUBLE_EQ(withFix->value("latitude").toDouble(), 47.001);
    EXPECT_DOUBLE_EQ(withFix->value("longitude").toDouble(), 8.001);
    EXPECT_EQ(withFix->value("heartrate"), QVariant(qint64(121)));
    EXPECT_DOUBLE_EQ(withFix->value("altitude").toDouble(), 401.0);
    EXPECT_EQ(withFix->value("timeStamp").value<platform::Date>(), platform::Date(kProxyTestStart + 1));
    EXPECT_DOUBLE_EQ(withFix->value("distanceFromStart").toDouble(), 12.5);
    // Derived sets only distance, so no speed shows even though the speed kind is on.
    EXPECT_FALSE(withFix->value("speedSinceLastPoint").isValid());
    EXPECT_FALSE(withFix->value("isIgnored").toBool());
    // The index shown is one-based: point 1 displays as 2.
    EXPECT_EQ(withFix->valueForKey("displayIndex"), QVariant(qint64(2)));
    EXPECT_TRUE(withFix->valueForKey("isLeaf").toBool());
    EXPECT_FALSE(withFix->valueForKey("subPoints").isValid());

    auto noFix = proxyAt(2);
    // A zero coordinate shows as empty rather than as 0.
    EXPECT_FALSE(noFix->value("latitude").isValid());
    EXPECT_FALSE(noFix->value("longitude").isValid());
    EXPECT_TRUE(noFix->value("isIgnored").toBool());

    TrackPointProxy::ValueKinds noHeartRate = allKinds();
    noHeartRate.heartrate = false;
    noHeartRate.altitude = false;
    auto withoutKinds = proxyAt(1, noHeartRate);
    EXPECT_FALSE(withoutKinds->value("heartrate").isValid());
    EXPECT_FALSE(withoutKinds->value("altitude").isValid());
    // With the altitude kind off, the raw altitude is hidden as well.
    EXPECT_FALSE(withoutKinds->value("altitudeRaw").isValid());
}

TEST_F(TrackPointProxyTest, FollowsEditsUndoAndBackupOfItsPoint)
{
    auto proxy = proxyAt(1);
    auto other = proxyAt(3);
    // The rows get their changed points from the activity's track changes, as the editor hands them on.
    const auto following = platform::NotificationCenter::defaultCenter().observe(
        kTarvikDataActivityTrackChangeNotificationName, activity.get(), [&](const platform::Notification& note) {
            for (const qint64 index : note.userInfo.value(kTarvikDataActivityTrackNotificationPointsKey).value<QList<qint64>>())
                for (TrackPointProxy* row : {proxy.get(), other.get()})
                    if (row->index() == index)
                        row->followPoint(*activity->trackPointWithIndex(index), allKinds());
        });
    QStringList colourChanges;
    auto colour = proxy->observe("pointTextColor", platform::ObservingOptionNew,
                                 [&](const platform::KeyValueChange& change) {
                                     colourChanges << change.newValue.value<QColor>().name();
                                 });
    // The colour the row shows before any edit, used to check that undo and restore bring it back.
    const QColor labelColour = proxy->valueForKey("pointTextColor").value<QColor>();

    // The edited point gains a backup, turns red, and only the latitude key reaches the delegate.
    edit(1, "coordinate.latitude", 47.5);
    EXPECT_DOUBLE_EQ(proxy->value("latitude").toDouble(), 47.5);
    EXPECT_TRUE(proxy->pointBackupAvailable());
    EXPECT_EQ(proxy->valueForKey("pointTextColor").value<QColor>().name(), "#ff0000");
    EXPECT_EQ(delegate.keys, QStringList{"latitude"});
    EXPECT_DOUBLE_EQ(other->value("latitude").toDouble(), 47.003) << "only the edited point's row follows";

    // Undo brings back 47.001, drops the backup and gives back the original colour.
    undo.undo();
    EXPECT_DOUBLE_EQ(proxy->value("latitude").toDouble(), 47.001);
    EXPECT_FALSE(proxy->pointBackupAvailable());
    EXPECT_EQ(proxy->valueForKey("pointTextColor").value<QColor>().name(QColor::HexArgb), labelColour.name(QColor::HexArgb));

    undo.redo();
    undo.beginUndoGrouping();
    // After redo marks the point edited again, restoring it from its backup clears the edit the
    // same way undo did.
    activity->restoreTrackPoints({1});
    undo.endUndoGrouping();
    EXPECT_DOUBLE_EQ(proxy->value("latitude").toDouble(), 47.001);
    EXPECT_FALSE(proxy->pointBackupAvailable());
    // One change each for edit, undo, redo and restore: red, original colour, red, original
    // colour.
    EXPECT_EQ(colourChanges, (QStringList{"#ff0000", labelColour.name(), "#ff0000", labelColour.name()}));
}

TEST_F(TrackPointProxyTest, AValueItAlreadyShowsChangesNothing)
{
    auto proxy = proxyAt(1);
    int notifications = 0;
    auto heartRate = proxy->observe("heartrate", platform::ObservingOptionNew,
                                    [&](const platform::KeyValueChange&) { ++notifications; });
    // The same number as a floating value, then nil over a present value.
    const std::pair<const char*, QVariant> cases[] = {
        {"heartrate", QVariant(121.0)},
        {"coordinate.longitude", QVariant(8.001)},
        {"isForcedStop", QVariant(false)},
    };
    // Each value equals what the row already shows (121.0 against the integer 121), so no observer
    // or delegate is told.
    for (const auto& [keyPath, value] : cases)
        proxy->pointDidChange(keyPath, value);
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(delegate.keys.isEmpty());

    // An empty value over a present one does count as a change and empties the row's value.
    proxy->pointDidChange("heartrate", QVariant());
    EXPECT_FALSE(proxy->value("heartrate").isValid());
    EXPECT_EQ(notifications, 1);
}

TEST_F(TrackPointProxyTest, SettingARowValueLeavesThePointAlone)
{
    auto proxy = proxyAt(0);
    // Setting a value on the row changes only the row's copy. The delegate still hears about it,
    // but the track point stays as it was.
    proxy->setValue("heartrate", qint64(150));
    proxy->setValue("timeStamp", QVariant::fromValue(platform::Date(kProxyTestStart + 60)));
    EXPECT_EQ(proxy->value("heartrate"), QVariant(qint64(150)));
    EXPECT_EQ(activity->trackPointWithIndex(0)->heartrate().integerValue(), 120);
    EXPECT_EQ(activity->trackPointWithIndex(0)->timeStamp(), platform::Date(kProxyTestStart));
    EXPECT_EQ(delegate.keys, (QStringList{"heartrate", "timeStamp"}));
    // Derived values such as distanceFromStart refuse writes by throwing.
    EXPECT_ANY_THROW(proxy->setValueForKey(1.0, "distanceFromStart")) << "derived values are read-only";
}

} // namespace
