/*
 * Reads athlete and publishing preferences from one fixture archive, one entry per case key. The
 * tests check upgrades of older values, the defaults of fresh objects, values dropped on writing,
 * and copying. plainArchive writes an object back so a test can look at what was saved and read it
 * again.
 */
#include "DocumentPreferencesTestSupport.h"

#include "src/core/library/TarvikDocumentAthletePreferences.h"
#include "src/core/library/TarvikDocumentPublishingPreferences.h"

#include <QDir>

namespace {

// One fixture holds every case, each under its own key.
constexpr const char* kAthletePreferencesFixture = "preferences-athlete-publishing.archive";

TarvikDocumentAthletePreferences::Ref athleteCase(const char* key)
{
    return fixtureCase<TarvikDocumentAthletePreferences>(kAthletePreferencesFixture, key, QStringLiteral("TarvikDocumentAthletePreferences"));
}

TarvikDocumentPublishingPreferences::Ref publishingCase(const char* key)
{
    return fixtureCase<TarvikDocumentPublishingPreferences>(kAthletePreferencesFixture, key,
                                                            QStringLiteral("TarvikDocumentPublishingPreferences"));
}

} // namespace

TEST(AthletePreferences, FilterIndexGrowsOnceByNine)
{
    // Worked case: an index of 3 stored without the marker key reads as 3 + 9 = 12. With the
    // marker it stays 3, and 0 stays 0.
    EXPECT_EQ(athleteCase("filter3WithoutMarker")->filterSelectionIndex(), 12);
    EXPECT_EQ(athleteCase("filter3WithMarker")->filterSelectionIndex(), 3);
    EXPECT_EQ(athleteCase("filter0WithoutMarker")->filterSelectionIndex(), 0);
    const auto upgraded = athleteCase("filter3WithoutMarker");
    const QByteArray saved = plainArchive(upgraded);
    // Saving writes the marker, so reading the saved data keeps 12 instead of adding 9 again.
    EXPECT_TRUE(saved.contains("filterSelectionIndex_updated342"));
    EXPECT_EQ(fromPlainArchive<TarvikDocumentAthletePreferences>(saved, upgraded->codingClassName())
                  ->filterSelectionIndex(),
              12);
}

TEST(AthletePreferences, MissingDisplayFlagsShowTrainingMembersOnly)
{
    const auto preferences = athleteCase("withoutDisplayFlags");
    EXPECT_TRUE(preferences->displayTrainingChartMembers());
    EXPECT_FALSE(preferences->displayBodyChartMembers());
    EXPECT_FALSE(preferences->displayBasicChartMembers());
    EXPECT_FALSE(preferences->showTable());
    EXPECT_EQ(preferences->lastTableSize(), 0);
    const auto fresh = std::make_shared<TarvikDocumentAthletePreferences>();
    EXPECT_TRUE(fresh->showTable());
    EXPECT_EQ(fresh->lastTableSize(), -1);
    // A fresh object starts at index 9, with the table shown and no last size (-1).
    EXPECT_EQ(fresh->filterSelectionIndex(), 9);
}

TEST(AthletePreferences, LegacyAuthorizationsAreReadAndNeverWritten)
{
    const auto preferences = athleteCase("withLegacyAuthorizations");
    // Older authorization entries can still be read on load.
    EXPECT_EQ(preferences->withingsAuthorizationInfo()->value("token").toString(), "w-secret");
    EXPECT_EQ(preferences->fitbitAuthorizationInfo()->value("token").toString(), "f-secret");
    const QByteArray saved = plainArchive(preferences);
    // Neither their values nor their keys reach the saved archive.
    EXPECT_FALSE(saved.contains("w-secret"));
    EXPECT_FALSE(saved.contains("withingsAuthorizationInfo"));
    EXPECT_FALSE(saved.contains("fitbitAuthorizationInfo"));
}

TEST(PublishingPreferences, SizesBelowOneReadTheFallbacks)
{
    const auto preferences = publishingCase("publishingSizes");
    EXPECT_EQ(preferences->chartSizeX(), 600);
    EXPECT_EQ(preferences->chartSizeY(), 222);
    EXPECT_EQ(preferences->trackSizeX(), 333);
    EXPECT_EQ(preferences->trackSizeY(), 400);
    EXPECT_EQ(preferences->filenamePrefix(), QStringLiteral("ride-"));
    // The fresh defaults are a chart width of 500, a track height of 350 and the home folder as
    // URL.
    const auto fresh = std::make_shared<TarvikDocumentPublishingPreferences>();
    EXPECT_EQ(fresh->chartSizeX(), 500);
    EXPECT_EQ(fresh->trackSizeY(), 350);
    EXPECT_EQ(fresh->URL(), QUrl::fromLocalFile(QDir::homePath()));
}

TEST(PublishingPreferences, OnlyALocalFolderWithAnAbsolutePathIsKept)
{
    // The sizes case has no folder.
    EXPECT_FALSE(publishingCase("publishingSizes")->URL());
    EXPECT_FALSE(publishingCase("publishingRelative")->URL());
    EXPECT_EQ(publishingCase("publishingLocal")->URL(), QUrl(QStringLiteral("file:///srv/published/")));
    const auto preferences = std::make_shared<TarvikDocumentPublishingPreferences>();
    // A folder on another scheme is refused when set, not only when read.
    preferences->setURL(QUrl(QStringLiteral("smb://server/share")));
    EXPECT_FALSE(preferences->URL());
}

TEST(PublishingPreferences, ACopyIsIndependent)
{
    const auto original = std::make_shared<TarvikDocumentPublishingPreferences>();
    original->setFilenamePrefix(QStringLiteral("a-"));
    // The copy shares nothing: changing its prefix, size and URL leaves the original's values as
    // they were.
    const auto copy = original->copy();
    copy->setFilenamePrefix(QStringLiteral("b-"));
    copy->setChartSizeX(900);
    copy->setURL(QUrl::fromLocalFile(QStringLiteral("/tmp/out")));
    EXPECT_EQ(original->filenamePrefix(), QStringLiteral("a-"));
    EXPECT_EQ(original->chartSizeX(), 500);
    EXPECT_EQ(original->URL(), QUrl::fromLocalFile(QDir::homePath()));
    EXPECT_EQ(copy->filenamePrefix(), QStringLiteral("b-"));
}
