/*
 * Tests the document preference root: its defaults, archive round trips, and how missing, invalid
 * or wrongly typed keys in an older fixture read back. It also tests the bounded list of recent
 * search filters, the tables of network sync passcodes, and that secrets go to a secret store
 * rather than into the archive. Each test runs with its own ScopedSecretFolder, so secrets written
 * by one test start from a fresh folder in the next. Legacy cases come from one fixture file
 * through rootCase, while plainArchive and fromPlainArchive work on raw bytes that the tests
 * search for secret text.
 */
#include "DocumentPreferencesTestSupport.h"
#include "SecretStoreTestSupport.h"

#include "src/core/library/TarvikDocumentPreferences.h"

#include "support/LogCapture.h"

#include <QRegularExpression>

namespace {

// One fixture file holds several named legacy cases, each read through rootCase.
constexpr const char* kDocumentPreferencesFixture = "preferences-root-legacy.archive";

// Reads one named case and builds it as the document preference class.
TarvikDocumentPreferences::Ref rootCase(const char* key)
{
    return fixtureCase<TarvikDocumentPreferences>(kDocumentPreferencesFixture, key, QStringLiteral("TarvikDocumentPreferences"));
}

class DocumentPreferences : public ::testing::Test {
protected:
    // Built fresh for each test. The secret tests read its folder and its file contents.
    ScopedSecretFolder secrets;
};

} // namespace

TEST_F(DocumentPreferences, NewDocumentHasItsDefaults)
{
    const auto preferences = std::make_shared<TarvikDocumentPreferences>();
    // A new document gets an uppercase, dashed, 36-character id, checked by the pattern below.
    // Each new object gets a different one.
    const QString id = preferences->documentID().value();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(id).hasMatch())
        << id.toStdString();
    EXPECT_EQ(preferences->activityCollectionGroupByKey(), QStringLiteral("dateGroup"));
    EXPECT_FALSE(preferences->activityCollectionGroupByAscending());
    EXPECT_EQ(preferences->activityCollectionSortKey(), "date");
    EXPECT_FALSE(preferences->activityCollectionSortAscending());
    EXPECT_EQ(preferences->equipmentCollectionGroupByKey(), QStringLiteral("localizedActivityType"));
    EXPECT_TRUE(preferences->equipmentCollectionGroupByAscending());
    EXPECT_EQ(preferences->equipmentCollectionSortKey(), "name");
    EXPECT_TRUE(preferences->equipmentCollectionSortAscending());
    // A new document reads -1 here, while an older archive without the key reads 0.
    EXPECT_EQ(preferences->lastTrackSize(), -1);
    EXPECT_EQ(preferences->lastChartSize(), -1);
    EXPECT_EQ(preferences->statusMessageVerbosity(), 1);
    EXPECT_FALSE(preferences->dashboardVisible());
    // A new preference object starts dirty.
    EXPECT_TRUE(preferences->isDirty());
    // Ten sync items are present both for a new object and for each fixture case below.
    EXPECT_EQ(preferences->syncPreferences()->items().size(), 10);
    EXPECT_NE(std::make_shared<TarvikDocumentPreferences>()->documentID(), preferences->documentID());
}

TEST_F(DocumentPreferences, RoundTripKeepsSettingsAndNegatedFlags)
{
    const auto preferences = std::make_shared<TarvikDocumentPreferences>();
    preferences->setDashboardVisible(true);
    preferences->setShowTrack(false);
    preferences->setOutlineSortDescriptorAscending(true);
    // A null group key is a valid setting and must read back null, not the default.
    preferences->setActivityCollectionGroupByKey(std::nullopt);
    preferences->setStartupMapCoordinate(QZMapCoordinate::mapCoordinateWithLatitude(47.5, 8.25));
    preferences->saveSplitLayout(platform::CodedValue::dictionary({platform::CodedValue("width")}, {platform::CodedValue(300)}),
                                 QStringLiteral("main"));
    // Appending through the getter must change the stored list, as the round trip below confirms.
    preferences->collapsedActivityGroups().append(QStringLiteral("date:2024"));
    // Set to true but expected to read back false, so this flag does not survive the round trip.
    preferences->setEditingTrackData(true);

    const auto copy = roundTrip(preferences);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->documentID(), preferences->documentID());
    EXPECT_TRUE(copy->dashboardVisible());
    EXPECT_FALSE(copy->showTrack());
    EXPECT_TRUE(copy->outlineSortDescriptorAscending());
    EXPECT_FALSE(copy->activityCollectionGroupByKey());
    ASSERT_TRUE(copy->startupMapCoordinate());
    EXPECT_DOUBLE_EQ(copy->startupMapCoordinate()->longitude(), 8.25);
    EXPECT_EQ(copy->splitLayoutForKey("main").valueForKey("width").toInteger(), 300);
    EXPECT_EQ(copy->collapsedActivityGroups(), QStringList{"date:2024"});
    EXPECT_FALSE(copy->editingTrackData());
    // The nested summary preferences come back with five configuration items.
    EXPECT_EQ(copy->summaryPreferences()->variableConfiguration()->numberOfConfigurationItems(), 5);
}

TEST_F(DocumentPreferences, MissingKeysReadTheirMissingValues)
{
    // Reading the same case twice gives two different ids, so a missing id is generated on each
    // read.
    const auto first = rootCase("withoutDocumentID");
    const auto second = rootCase("withoutDocumentID");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->documentID()->size(), 36);
    EXPECT_NE(first->documentID(), second->documentID());
    // Missing flags read their missing values rather than a new document's defaults: the dashboard
    // shows and the track is hidden.
    EXPECT_TRUE(first->dashboardVisible());
    EXPECT_FALSE(first->showTrack());
    EXPECT_TRUE(first->showSidebar());
    EXPECT_EQ(first->lastTrackSize(), 0);
    // Missing group keys read as none, while missing sort keys fall back to date and name.
    EXPECT_FALSE(first->activityCollectionGroupByKey());
    EXPECT_FALSE(first->equipmentCollectionGroupByKey());
    EXPECT_EQ(first->activityCollectionSortKey(), "date");
    EXPECT_EQ(first->equipmentCollectionSortKey(), "name");
    EXPECT_TRUE(first->equipmentCollectionSortAscending());
    EXPECT_TRUE(first->outlineSortDescriptorAscending());
    EXPECT_TRUE(first->calendarOrderedDescending());
    EXPECT_TRUE(first->chartPreferences());
    EXPECT_EQ(first->syncPreferences()->items().size(), 10);
    EXPECT_FALSE(first->startupMapCoordinate());
}

TEST_F(DocumentPreferences, InvalidGroupKeysAndTheStartPositionAreChecked)
{
    // Invalid group keys fall back to the new-document keys, along with their ascending flags.
    const auto invalid = rootCase("invalidGroupKey");
    EXPECT_EQ(invalid->activityCollectionGroupByKey(), QStringLiteral("dateGroup"));
    EXPECT_FALSE(invalid->activityCollectionGroupByAscending());
    EXPECT_EQ(invalid->equipmentCollectionGroupByKey(), QStringLiteral("localizedActivityType"));
    EXPECT_TRUE(invalid->equipmentCollectionGroupByAscending());
    // A start position at zero reads as no coordinate, yet its zoom is still read as 4.
    EXPECT_FALSE(rootCase("startupAtZero")->startupMapCoordinate());
    EXPECT_DOUBLE_EQ(rootCase("startupAtZero")->startupMapZoom(), 4.0);
    const auto atEightAndHalf = rootCase("startupAtEightAndHalf")->startupMapCoordinate();
    ASSERT_TRUE(atEightAndHalf);
    EXPECT_DOUBLE_EQ(atEightAndHalf->longitude(), 8.5);
}

TEST_F(DocumentPreferences, WrongClassesReadAsMissingKeys)
{
    // The warnings logged while reading name the key whose value had the wrong class.
    tarvik::test::LogCapture log;
    // Numbers stored where strings belong read as missing keys, not as failures. The id is
    // regenerated, and the sort and group keys take their missing values.
    const auto numbers = rootCase("numberForString");
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->documentID()->size(), 36);
    EXPECT_EQ(numbers->activityCollectionSortKey(), "date");
    EXPECT_FALSE(numbers->activityCollectionGroupByKey());
    EXPECT_TRUE(numbers->showSidebar());
    EXPECT_EQ(numbers->statusMessageVerbosity(), 1);
    EXPECT_TRUE(log.lines.join('\n').contains("collectionSortKey"));

    // Collections mixed with entries of other classes still read and yield the lists checked
    // below.
    const auto foreign = rootCase("foreignInCollections");
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->collapsedActivityGroups(), (QStringList{"Run", "Ride"}));
    EXPECT_EQ(foreign->recentSearchFilters(), (QStringList{"new", "old"}));
    EXPECT_EQ(foreign->issuedNetworkSyncPasscodes(), (TarvikDocumentPreferences::PasscodeTable{{"Q", "code"}}));
    EXPECT_EQ(foreign->syncPreferences()->items().size(), 10);
    EXPECT_TRUE(foreign->chartPreferences());
}

TEST_F(DocumentPreferences, SearchFiltersKeepTheNewestTen)
{
    const auto preferences = std::make_shared<TarvikDocumentPreferences>();
    // Filters are trimmed of surrounding whitespace before they are stored.
    preferences->addSearchFilter(QStringLiteral("  trail \n"));
    EXPECT_EQ(preferences->recentSearchFilters(), QStringList{"trail"});
    preferences->clearSearchFilters();
    // Each typed prefix replaces the one before it, so typing r, ru and run keeps only run.
    for (const char* typed : {"r", "ru", "run"})
        preferences->addSearchFilter(QString::fromLatin1(typed));
    EXPECT_EQ(preferences->recentSearchFilters(), QStringList{"run"});
    // A blank filter is dropped.
    preferences->addSearchFilter(QStringLiteral("   "));
    EXPECT_EQ(preferences->recentSearchFilters(), QStringList{"run"});

    preferences->clearSearchFilters();
    // Eleven filters, a to k. The newest comes first, and the oldest, a, falls off the ten-item
    // limit.
    for (int n = 0; n < 11; ++n)
        preferences->addSearchFilter(QStringLiteral("filter %1").arg(QChar('a' + n)));
    const QStringList filters = preferences->recentSearchFilters();
    ASSERT_EQ(filters.size(), 10);
    EXPECT_EQ(filters.first(), "filter k");
    EXPECT_EQ(filters.last(), "filter b");
    // Removing a list of filters removes each of them.
    preferences->removeSearchFilters(filters);
    EXPECT_TRUE(preferences->recentSearchFilters().isEmpty());
}

TEST_F(DocumentPreferences, PasscodesReplaceByPeerAndClearingKeepsTheReceivedOnes)
{
    const auto preferences = std::make_shared<TarvikDocumentPreferences>();
    // A second issued code for the same peer replaces the first.
    preferences->addIssuedNetworkSyncPasscode(QStringLiteral("first"), QStringLiteral("PEER"));
    preferences->addIssuedNetworkSyncPasscode(QStringLiteral("second"), QStringLiteral("PEER"));
    preferences->addReceivedNetworkSyncPasscode(QStringLiteral("theirs"), QStringLiteral("PEER"));
    // An empty peer or an empty code is ignored.
    preferences->addIssuedNetworkSyncPasscode(QStringLiteral("x"), QString());
    preferences->addIssuedNetworkSyncPasscode(QString(), QStringLiteral("OTHER"));
    EXPECT_EQ(preferences->issuedNetworkSyncPasscodes(), (TarvikDocumentPreferences::PasscodeTable{{"PEER", "second"}}));
    // Clearing the issued table leaves the received one intact, and an empty issued table reads as
    // none.
    preferences->clearIssuedNetworkSyncPasscodes();
    EXPECT_FALSE(preferences->issuedNetworkSyncPasscodes());
    EXPECT_EQ(preferences->receivedNetworkSyncPasscodes(), (TarvikDocumentPreferences::PasscodeTable{{"PEER", "theirs"}}));

    // The cleared issued table stays empty after a round trip.
    const auto reread = roundTrip(preferences);
    EXPECT_FALSE(reread->issuedNetworkSyncPasscodes());
    EXPECT_EQ(reread->receivedNetworkSyncPasscodes(), preferences->receivedNetworkSyncPasscodes());
}

TEST_F(DocumentPreferences, LegacyArchiveBuildsSourcesDashboardAndSheetValues)
{
    const auto legacy = rootCase("legacySources");
    ASSERT_TRUE(legacy);
    const auto& items = legacy->syncPreferences()->items();
    QList<int> kinds;
    for (const auto& item : items)
        kinds << item->type();
    // The older sources come out as items in this order: 0 to 3, then 9 and 10, then 4 and 6 to 8.
    EXPECT_EQ(kinds, (QList<int>{0, 1, 2, 3, 9, 10, 4, 6, 7, 8}));
    // The token from the older archive lands in this source's info, and the source is active.
    const auto strava = legacy->syncPreferences()->itemForType(TarvikSyncItemTypeStrava);
    EXPECT_TRUE(strava->active());
    ASSERT_TRUE(strava->info());
    EXPECT_EQ(strava->info()->value("access_token").toString(), "strava-token-1234");
    EXPECT_FALSE(legacy->syncPreferences()->itemForType(TarvikSyncItemTypeGarminConnect)->active());

    // The older data yield one last-new-object entry, the dashboard's deselected types and info
    // keys, two outline columns and a track thickness of 7.
    EXPECT_EQ(legacy->lastNewObjectInfo()->value(kTarvikDocumentPreferencesLastNewActivityTypeIdKey).toString(), "Running");
    EXPECT_EQ(legacy->lastNewObjectInfo()->size(), 1);
    EXPECT_EQ(legacy->dashboardPreferences()->deselectedActivityTypeIds(), QSet<QString>{"Walking"});
    EXPECT_EQ(legacy->dashboardPreferences()->infoKeys(), QStringList{"distance"});
    EXPECT_EQ(legacy->outlineColumnSetup().items().size(), 2);
    EXPECT_DOUBLE_EQ(legacy->variableConfiguration()->defaultConfiguration()->trackConfiguration()->trackThickness(), 7.0);
}

// With the real components: the archive holds no secret, the store holds them all.
TEST_F(DocumentPreferences, SecretsLiveInTheSecretStoreAndNeverInTheArchive)
{
    const auto preferences = std::make_shared<TarvikDocumentPreferences>();
    preferences->setTwitterAuthorizationInfo(CodedDictionary{{"oauth_token", platform::CodedValue("tw-token-5678")}});
    preferences->syncPreferences()->setInfoForType(
        CodedDictionary{{"password", platform::CodedValue("garmin-password-9")}}, TarvikSyncItemTypeGarminConnect);
    // A 64-character passcode. The archive is searched for a 16-character run of it.
    preferences->addIssuedNetworkSyncPasscode(QString(64, 'c'), QStringLiteral("PEER"));
    const QString folder = QStringLiteral("/srv/imports");
    preferences->syncPreferences()->itemForType(TarvikSyncItemTypeUserFolder)->setInfo(
        CodedDictionary{{kTarvikSyncItemURLsInfoKey, platform::CodedValue::array({platform::CodedValue(QUrl::fromLocalFile(folder))})}});

    // plainArchive gives the raw bytes, so they can be searched for each secret.
    const QByteArray archive = plainArchive(preferences);
    for (const char* secret : {"tw-token-5678", "garmin-password-9", "cccccccccccccccc"})
        EXPECT_FALSE(archive.contains(secret)) << secret;
    EXPECT_TRUE(archive.contains(folder.toUtf8()));
    // The secrets went to the store's file in the test folder instead.
    EXPECT_FALSE(secrets.fileContents().isEmpty());

    // Reading back pulls each secret from the store, so every value matches what was set.
    const auto reread = fromPlainArchive<TarvikDocumentPreferences>(archive, QStringLiteral("TarvikDocumentPreferences"));
    EXPECT_EQ(reread->twitterAuthorizationInfo()->value("oauth_token").toString(), "tw-token-5678");
    EXPECT_EQ(reread->syncPreferences()->infoForType(TarvikSyncItemTypeGarminConnect)->value("password").toString(),
              "garmin-password-9");
    EXPECT_EQ(reread->issuedNetworkSyncPasscodes()->value("PEER"), QString(64, 'c'));
    // The folder item describes itself by its local path.
    EXPECT_EQ(reread->syncPreferences()->itemForType(TarvikSyncItemTypeUserFolder)->infoDescription(), folder);

    // Cleared secrets leave the store; a source whose secret is gone asks to be set up again.
    reread->setTwitterAuthorizationInfo(std::nullopt);
    reread->syncPreferences()->setInfoForType(std::nullopt, TarvikSyncItemTypeGarminConnect);
    // After the round trip the cleared info reads none, and the source asks to be set up again.
    const auto again = roundTrip(reread);
    EXPECT_FALSE(again->twitterAuthorizationInfo());
    EXPECT_TRUE(again->syncPreferences()->itemForType(TarvikSyncItemTypeGarminConnect)->requiresSetup());
}

TEST_F(DocumentPreferences, LegacySecretsMoveIntoTheStoreAndTheNextSaveDropsThem)
{
    const auto legacy = rootCase("legacySources");
    ASSERT_TRUE(legacy);
    // The older archive held the passcodes and the authorization info itself, and reading makes
    // them available as before.
    EXPECT_EQ(legacy->issuedNetworkSyncPasscodes()->value("PEER-1"), QString(64, 'a'));
    EXPECT_EQ(legacy->receivedNetworkSyncPasscodes()->value("PEER-2"), QString(64, 'b'));
    EXPECT_EQ(legacy->twitterAuthorizationInfo()->value("oauth_token").toString(), "tw-secret");

    // Saving the read object writes none of these secrets, the token included.
    const QByteArray saved = plainArchive(legacy);
    for (const char* secret : {"strava-token-1234", "tw-secret", "aaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbb"})
        EXPECT_FALSE(saved.contains(secret)) << secret;
    const auto reread = fromPlainArchive<TarvikDocumentPreferences>(saved, QStringLiteral("TarvikDocumentPreferences"));
    // The reread keeps the document id stored in the fixture, and the token still comes back from
    // the store.
    EXPECT_EQ(reread->documentID(), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_EQ(reread->syncPreferences()->infoForType(TarvikSyncItemTypeStrava)->value("access_token").toString(),
              "strava-token-1234");
    EXPECT_EQ(reread->issuedNetworkSyncPasscodes(), legacy->issuedNetworkSyncPasscodes());

    // Another document id sees none of them: the source asks to be set up, nothing fails.
    platform::SecretStore::setShared(std::make_shared<platform::SecretStore>(
        platform::makeFileSecretBackend(secrets.folder.filePath(QStringLiteral("empty")))));
    const auto elsewhere = fromPlainArchive<TarvikDocumentPreferences>(saved, QStringLiteral("TarvikDocumentPreferences"));
    // Missing secrets don't fail the read. The source asks to be set up and the issued table reads
    // none.
    EXPECT_TRUE(elsewhere->syncPreferences()->itemForType(TarvikSyncItemTypeStrava)->requiresSetup());
    EXPECT_FALSE(elsewhere->issuedNetworkSyncPasscodes());
}
