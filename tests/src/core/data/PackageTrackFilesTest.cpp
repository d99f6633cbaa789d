// Track files made for a save on several threads at once: each the file the activity itself
// makes, whatever state its points are in.
#include "PackageTestSupport.h"

#include "src/core/data/PackageTrackFiles.h"

namespace tarvik::test {
namespace {

std::optional<QByteArray> contentsOf(const platform::FileWrapperRef& file)
{
    return file ? file->regularFileContents() : std::nullopt;
}

TEST_F(PackageTest, TrackFilesMadeOnSeveralThreadsAreThoseEachActivityMakes)
{
    for (int i = 0; i < 36; ++i)
        addActivityWithTrack(50 + i * 40, 700000000.0 + i * 86400.0);
    ASSERT_TRUE(save());
    TarvikData::ActivityList activities = data->activities();
    // Only a compressed copy, the points given up.
    for (int i = 0; i < 6; ++i) {
        activities.at(i)->compressTrack();
        activities.at(i)->setTrack(nullptr);
    }
    // A compressed copy older than the loaded points, which changed since.
    for (int i = 6; i < 12; ++i) {
        Activity& activity = *activities.at(i);
        activity.compressTrack();
        (*activity.track())[3].setHeartrate(TrackPointNumber(qint64(199)));
        activity.setTrackIsDirty(true);
    }
    // Points neither loaded nor compressed: the package's file stands for them.
    auto opened = open();
    ASSERT_TRUE(opened);
    activities.append(opened->activities().mid(0, 4));
    // No points.
    activities.append(std::make_shared<Activity>());

    const std::vector<platform::FileWrapperRef> made = packagefiles::makeTrackFileWrappers(activities, 4);
    ASSERT_EQ(made.size(), size_t(activities.size()));
    int files = 0;
    for (qsizetype i = 0; i < activities.size(); ++i) {
        SCOPED_TRACE(i);
        const platform::FileWrapperRef expected = activities.at(i)->makeTrackFileWrapper();
        EXPECT_EQ(contentsOf(made[size_t(i)]), contentsOf(expected));
        if (!expected)
            continue;
        ++files;
        EXPECT_EQ(made[size_t(i)]->preferredFilename(), activities.at(i)->uniqueId());
    }
    EXPECT_EQ(files, 36);
    // The edited points, not the older copy, are what the file holds.
    const TrackRef edited = Activity::trackFromTrackFileContents(*contentsOf(made[6]), QStringLiteral("edited"));
    ASSERT_TRUE(edited);
    EXPECT_EQ((*edited)[3].heartrate().integerValue(), 199);
}

} // namespace
} // namespace tarvik::test
