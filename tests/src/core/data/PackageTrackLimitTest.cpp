/*
 * Checks how the document handles a track whose compressed archive exceeds the largest allowed
 * size, with that limit lowered to kLimit for each test. mostPointsWritten uses bisection to find
 * the largest numbered track that still compresses, so each test sits right at the boundary.
 * trySave repeats the document's save steps but catches the exception that building the tree
 * throws for an oversized track, keeping its reason. The tests then check the round trip at the
 * limit, the refusal one point above it, and the effect of a refused save on the existing package.
 */
#include "PackageTestSupport.h"

#include "src/core/model/TrackArchiveLimit.h"

#include "platform/core/Exception.h"

namespace tarvik::test {
namespace {

// The bound made small, so that tracks just below and above it stay small.
class TrackLimitTest : public PackageTest {
protected:
    void SetUp() override
    {
        PackageTest::SetUp();
        // The limit is global, so it is set here and put back in TearDown; without that, later
        // tests would run with the small bound.
        setLargestTrackArchive(kLimit);
    }
    void TearDown() override
    {
        setLargestTrackArchive(kLargestTrackArchive);
        PackageTest::TearDown();
    }

    static bool fits(int points)
    {
        const auto made = Activity::activityWithTrack(numberedTrack(points, 700000000.0));
        // Whether compressedTrackData holds a value is taken as the answer to whether a track of
        // this size fits the limit.
        return made->compressedTrackData().has_value();
    }

    // The most points whose track is still written.
    static int mostPointsWritten()
    {
        // The search assumes fits(low) is true and fits(high) is false. For example, the first
        // middle is 50000, and that value replaces whichever bound has the same answer. The loop
        // stops when the bounds are adjacent, after about 17 rounds, leaving the last fitting
        // count in low.
        int low = 1, high = 100000;
        while (low + 1 < high) {
            const int middle = (low + high) / 2;
            (fits(middle) ? low : high) = middle;
        }
        return low;
    }

    // A save as the document makes it: nothing is written when the tree is refused, and the
    // refusal's reason is kept.
    bool trySave(QString& refusal)
    {
        refusal.clear();
        data->willBeginSaveOperation();
        platform::FileWrapperRef root;
        try {
            root = data->documentFileWrapper(false, false);
        } catch (const platform::Exception& exception) {
            EXPECT_EQ(exception.name(), kTrackTooLargeToStoreException);
            refusal = exception.reason();
        }
        // When the builder throws, root stays null, so nothing is written and the save is reported
        // as failed.
        const bool written = root && root->writeToPath(packagePath());
        data->didCompleteSaveOperationSuccessfully(written);
        return written;
    }

    static constexpr qsizetype kLimit = 96 * 1024;
};

TEST_F(TrackLimitTest, EveryTrackTheWriterWritesReadsBackAndTheNextPointIsRefused)
{
    const int most = mostPointsWritten();
    // Requiring more than 100 points keeps the limit from being so small that the boundary says
    // nothing.
    ASSERT_GT(most, 100);
    const auto largest = addActivityWithTrack(most);
    QString refusal;
    ASSERT_TRUE(trySave(refusal));
    auto reopened = open();
    ASSERT_TRUE(reopened);
    const TrackRef read = reopened->activities().first()->trackOrLoadedTrackData();
    ASSERT_TRUE(read);
    EXPECT_EQ(qint64(read->size()), most);

    // The later start keeps the second track's dates apart from the first.
    addActivityWithTrack(most + 1, 800000000.0);
    EXPECT_FALSE(trySave(refusal));
    EXPECT_FALSE(refusal.isEmpty());
}

TEST_F(TrackLimitTest, ARefusedSaveReplacesNothingAndASaveAfterTrimmingWritesEverything)
{
    const auto small = addActivityWithTrack(50);
    QString refusal;
    ASSERT_TRUE(trySave(refusal));
    const auto stamps = fileStamps(packagePath());

    act([&] { small->setValueForKey(4321.0, QStringLiteral("distance")); });
    const auto large = addActivityWithTrack(mostPointsWritten() + 10, 800000000.0);
    EXPECT_FALSE(trySave(refusal));
    EXPECT_FALSE(refusal.isEmpty());
    // Equal stamps mean the refused save did not replace, rewrite, add or remove any file in the
    // package.
    EXPECT_EQ(fileStamps(packagePath()), stamps);
    EXPECT_TRUE(small->summaryIsDirty());
    EXPECT_TRUE(large->trackIsDirty());

    // Trimming after point 99 leaves 100 points, far below the bound, so the next save must write
    // both the pending summary change and the trimmed track.
    act([&] { large->trimTrackAfter(99); });
    ASSERT_TRUE(trySave(refusal)) << refusal.toStdString();
    auto reopened = open();
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->activities().size(), 2);
    EXPECT_EQ(reopened->activityIndex().value(small->uniqueId())->distance(), 4321.0);
    const TrackRef trimmed = reopened->activityIndex().value(large->uniqueId())->trackOrLoadedTrackData();
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->size(), 100u);
}

} // namespace
} // namespace tarvik::test
