// The activity record: defaults, options, equipment, tags and copying.
#include "ActivityTestDoubles.h"

#include "src/core/model/WeatherData.h"

#include <gtest/gtest.h>

namespace {

TEST(ActivityRecord, NewActivityHasItsDefaults)
{
    // The time is read before construction so the date stamped when the activity is made can be
    // checked to be no earlier than it.
    const platform::Date before = platform::Date::now();
    Activity activity;
    EXPECT_TRUE(activity.track() && activity.track()->empty());
    EXPECT_EQ(activity.numberOfTrackPoints(), 0);
    ASSERT_TRUE(activity.date());
    EXPECT_GE(*activity.date(), before);
    EXPECT_FALSE(activity.timeZoneName().isEmpty());
    // The unique id is expected to be 36 characters with no lowercase letters, and two new
    // activities must get different ids.
    EXPECT_EQ(activity.uniqueId().size(), 36);
    EXPECT_EQ(activity.uniqueId(), activity.uniqueId().toUpper());
    ASSERT_TRUE(activity.weatherData());
    // The weather data holds a back pointer to the activity that owns it.
    EXPECT_EQ(activity.weatherData()->activity(), &activity);
    // A new activity sorts last, because its selection index is the largest qint64.
    EXPECT_EQ(activity.selectionOrderIndex(), std::numeric_limits<qint64>::max());
    EXPECT_FALSE(activity.editable());
    EXPECT_FALSE(activity.duration());
    EXPECT_FALSE(activity.isLap());
    EXPECT_NE(Activity().uniqueId(), activity.uniqueId());
}

TEST(ActivityRecord, ActivityWithTrackCountsItsPoints)
{
    // activityWithTrack takes the track as loaded, so the activity counts its points straight away
    // and reports the track as loaded.
    const auto activity = Activity::activityWithTrack(lineTrack(5));
    EXPECT_EQ(activity->numberOfTrackPoints(), 5);
    EXPECT_TRUE(activity->didLoadTrack());
}

// One row of the option table. get and set are member-function pointers, so a single loop can
// drive every option.
struct OptionCase {
    const char* name;
    bool (Activity::*get)() const;
    void (Activity::*set)(bool);
    // The mask that flags() is expected to hold when the option is away from its default.
    quint64 bit;
    bool setWhenOn; // false for the options whose bit switches something off
};

TEST(ActivityRecord, OptionAccessorsMapToTheirBits)
{
    // Rows with setWhenOn false read true on a new activity, whose flags are 0. Switching them off
    // raises their bit. For example, stop detection starts on with flags 0, and set(false) gives
    // flags 0x2.
    const OptionCase cases[] = {
        {"stop detection", &Activity::usesStopDetection, &Activity::setUsesStopDetection, 0x2, false},
        {"elevation correction", &Activity::usesElevationCorrection, &Activity::setUsesElevationCorrection, 0x4, false},
        {"original laps", &Activity::usesOriginalLapData, &Activity::setUsesOriginalLapData, 0x8, true},
        {"bests history", &Activity::useForBestsHistory, &Activity::setUseForBestsHistory, 0x10, false},
        {"speed sensor", &Activity::usesSpeedSensorDataIfAvailable, &Activity::setUsesSpeedSensorDataIfAvailable, 0x20, true},
        {"estimated power", &Activity::powerInformationIsEstimated, &Activity::setPowerInformationIsEstimated, 0x40, true},
        {"phone", &Activity::recordedOnIOSDevice, &Activity::setRecordedOnIOSDevice, 0x80, true},
    };
    for (const OptionCase& option : cases) {
        SCOPED_TRACE(option.name);
        Activity activity;
        // A fresh activity has no bits set, so an option reads true exactly when its bit switches
        // something off.
        EXPECT_EQ((activity.*option.get)(), !option.setWhenOn);
        (activity.*option.set)(true);
        EXPECT_TRUE((activity.*option.get)());
        // A "switch off" option set back to true clears its bit, so flags returns to 0.
        EXPECT_EQ(activity.flags(), option.setWhenOn ? option.bit : 0);
        (activity.*option.set)(false);
        EXPECT_FALSE((activity.*option.get)());
        EXPECT_EQ(activity.flags(), option.setWhenOn ? 0 : option.bit);
    }
}

// The document data records option changes for undo by observing these keys.
TEST(ActivityRecord, OptionKeysAreObservedAndSettable)
{
    // The same seven options, reached by key-value name instead of by accessor.
    const char* const keys[] = {"usesStopDetection", "usesElevationCorrection", "usesOriginalLapData",
                                "useForBestsHistory", "usesSpeedSensorDataIfAvailable",
                                "powerInformationIsEstimated", "recordedOnIOSDevice"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        const QString name = QString::fromLatin1(key);
        Activity activity;
        QList<QVariant> oldValues;
        // ObservingOptionOld hands each change's previous value to the callback. The observation
        // is held in a local so the observer stays registered for the loop body.
        const auto observation = activity.observe(name, platform::ObservingOptionOld,
                                                  [&](const platform::KeyValueChange& change) { oldValues << change.oldValue; });
        const bool before = activity.valueForKey(name).toBool();
        // Flipping away from the default always moves a bit, whichever way the default points,
        // which is why flags ends up nonzero for every key.
        activity.setValueForKey(!before, name);
        EXPECT_EQ(activity.valueForKey(name).toBool(), !before);
        ASSERT_EQ(oldValues.size(), 1);
        EXPECT_EQ(oldValues.first().toBool(), before);
        EXPECT_NE(activity.flags(), 0u);
    }
}

TEST(ActivityRecord, TagListSplitsTrimsAndDropsEmptyPieces)
{
    Activity activity;
    // The text is split on commas, each piece is trimmed of spaces, tabs and newlines, and empty
    // pieces are dropped. tagList joins the tags back with ", ".
    activity.setTagList(QStringLiteral(" hills ,  , long run,\ttempo\n"));
    EXPECT_EQ(activity.tags(), (QStringList{"hills", "long run", "tempo"}));
    EXPECT_EQ(activity.tagList(), QStringLiteral("hills, long run, tempo"));
    // A text made only of separators yields no tags, and tagList is then empty rather than an
    // empty string.
    activity.setTagList(QStringLiteral(" , ,  "));
    EXPECT_TRUE(activity.tags().isEmpty());
    EXPECT_FALSE(activity.tagList());
}

TEST(ActivityRecord, EquipmentIsIncludedAndExcludedWithItsParts)
{
    FakeDocument document;
    // Names by id, with E owning parts P1 and P2. The names let equipment() be checked as a joined
    // text.
    document.store.names = {{"A", "Shoes"}, {"E", "Bike"}, {"P1", "Wheel"}, {"P2", "Chain"}};
    document.store.parts = {{"E", {"P1", "P2"}}};
    Activity activity;
    activity.setTarvikData(&document);
    activity.setEquipmentIds({"A"});

    // Switching E on appends it after A and brings its parts P1 and P2 in after it. The parts'
    // order is only checked by membership.
    activity.switchEquipmentId(QStringLiteral("E"), true, false);
    const QStringList ids = activity.equipmentIds();
    ASSERT_EQ(ids.size(), 4);
    EXPECT_EQ(ids.mid(0, 2), (QStringList{"A", "E"}));
    EXPECT_TRUE(ids.contains("P1") && ids.contains("P2"));
    // equipment() joins the store's names in id order: A, E, P1, P2 give "Shoes, Bike, Wheel,
    // Chain".
    EXPECT_EQ(activity.equipment(), QStringLiteral("Shoes, Bike, Wheel, Chain"));

    // Toggling E off removes it together with the parts it brought in, leaving A.
    activity.toggleEquipmentId(QStringLiteral("E"));
    EXPECT_EQ(activity.equipmentIds(), QStringList{"A"});
    // With the flags reversed A is removed. An empty list makes equipment() empty.
    activity.switchEquipmentId(QStringLiteral("A"), false, true);
    EXPECT_TRUE(activity.equipmentIds().isEmpty());
    EXPECT_FALSE(activity.equipment());
}

TEST(ActivityRecord, EquipmentChangeSetTouchesOnlyItsIds)
{
    FakeDocument document;
    Activity activity;
    activity.setTarvikData(&document);
    activity.setEquipmentIds({"A", "B"});
    // B lies outside the change set, so it stays although the new list lacks it.
    activity.setEquipmentIds({"C"}, QSet<QString>{"A", "C"});
    // A is dropped, C is added and B is untouched, so the list reads B, C.
    EXPECT_EQ(activity.equipmentIds(), (QStringList{"B", "C"}));
    activity.removeEquipment(QStringLiteral("B"));
    activity.removeEquipment(QStringLiteral("C"));
    EXPECT_TRUE(activity.equipmentIds().isEmpty());
}

TEST(ActivityRecord, LastModifiedFallsBackToTheStartDate)
{
    Activity activity;
    // With no modified date set, lastModified reports the start date.
    EXPECT_EQ(activity.lastModified(), activity.date());
    activity.setModifiedDate(platform::Date(1000.0));
    EXPECT_EQ(activity.lastModified(), platform::Date(1000.0));
}

TEST(ActivityRecord, NewImportComesFromTheDocument)
{
    FakeDocument document;
    Activity activity;
    // Without a document there is nothing to ask, so the answer is false.
    EXPECT_FALSE(activity.isNewImport());
    activity.setTarvikData(&document);
    // Whether an activity is a new import is decided only by the document's set of ids.
    document.latestImport.insert(activity.uniqueId());
    EXPECT_TRUE(activity.isNewImport());
}

TEST(ActivityRecord, CopyingTakesStaticThenComputedFields)
{
    Activity source;
    source.setLocation(QStringLiteral("Lakeside"));
    source.setTags({"easy"});
    source.setRating(4.0);
    source.setUsesStopDetection(false);
    source.weatherData()->setTemperature(21.0);
    source.setDistance(10000.0);
    source.setImportHash(QStringLiteral("abc"));
    source.setImportFileHashes(QSet<QByteArray>{"h1"});

    Activity copy;
    // The static copy covers user-entered data such as location, tags, rating, options, weather
    // values and file hashes, but not computed values such as distance.
    copy.copyStaticPropertiesFrom(source);
    EXPECT_EQ(copy.location(), QStringLiteral("Lakeside"));
    EXPECT_EQ(copy.tags(), QStringList{"easy"});
    EXPECT_EQ(copy.rating(), 4.0);
    EXPECT_FALSE(copy.usesStopDetection());
    EXPECT_EQ(copy.weatherData()->temperature(), 21.0);
    // The weather values go into a separate object owned by the copy, with its back pointer set to
    // the copy.
    EXPECT_NE(copy.weatherData(), source.weatherData());
    EXPECT_EQ(copy.weatherData()->activity(), &copy);
    EXPECT_EQ(copy.importFileHashes(), source.importFileHashes());
    EXPECT_FALSE(copy.distance());

    // The full copy adds computed values such as distance. The import hash is still not taken, and
    // the copy keeps its own unique id.
    copy.copyAllPropertiesFrom(source);
    EXPECT_EQ(copy.distance(), 10000.0);
    EXPECT_FALSE(copy.importHash());
    EXPECT_NE(copy.uniqueId(), source.uniqueId());
}

TEST(ActivityRecord, DerivedKeysFollowTheirSources)
{
    Activity activity;
    int tagListChanges = 0;
    // The observer counts changes to the derived tagList key; options 0 asks for no values.
    const auto observation = activity.observe(QStringLiteral("tagList"), 0,
                                              [&](const platform::KeyValueChange&) { ++tagListChanges; });
    // Setting tags notifies tagList observers exactly once, because tagList is derived from tags.
    activity.setTags({"a"});
    EXPECT_EQ(tagListChanges, 1);
    EXPECT_EQ(activity.valueForKey(QStringLiteral("tagList")).toString(), QStringLiteral("a"));
    // A number sets the distance through key-value coding, and a null QVariant clears it.
    activity.setValueForKey(12.5, QStringLiteral("distance"));
    EXPECT_EQ(activity.distance(), 12.5);
    activity.setValueForKey(QVariant(), QStringLiteral("distance"));
    EXPECT_FALSE(activity.distance());
}

} // namespace
