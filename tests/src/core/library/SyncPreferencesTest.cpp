/*
 * Tests the list of sync sources kept in the document preferences: the default order and activity
 * of a new list, the upgrade that inserts sources missing from an older archived list, where
 * per-source info is stored, which items get archived, the texts each kind answers, and how
 * damaged archives are read. Archived cases are read by key from one fixture file through
 * fixtureCase, and ObservedValues records the notices posted for a key.
 */
#include "DocumentPreferencesTestSupport.h"

#include "src/core/library/TarvikDocumentSyncPreferences.h"

namespace {

constexpr const char* kSyncPreferencesFixture = "preferences-sync.archive";

// Gives the item kinds in list order, so a whole list can be compared in one expectation.
QList<int> kindsOf(const TarvikDocumentSyncPreferences& preferences)
{
    QList<int> kinds;
    for (const auto& item : preferences.items())
        kinds << item->type();
    return kinds;
}

} // namespace

TEST(SyncPreferences, NewListHasTenSourcesWithOnlyTheLocalDeviceActive)
{
    const TarvikDocumentSyncPreferences preferences;
    // The default order is not numeric: kinds 9 and 10 come before 4, and kind 5 is not part of a
    // new list.
    EXPECT_EQ(kindsOf(preferences), (QList<int>{0, 1, 2, 3, 9, 10, 4, 6, 7, 8}));
    for (const auto& item : preferences.items()) {
        EXPECT_EQ(item->active(), item->type() == TarvikSyncItemTypeLocalDevice) << item->type();
        // In a fresh list only the local device is active, and it is the only one that needs no
        // setup.
        EXPECT_EQ(item->requiresSetup(), item->type() != TarvikSyncItemTypeLocalDevice) << item->type();
    }
    // Info given in the fifth argument makes the item at index 5 active; with the other arguments
    // empty, the list still has ten items.
    const auto withInfo = TarvikDocumentSyncPreferences::defaultItemsWithInfo(
        {}, {}, {}, {}, CodedDictionary{{"t", platform::CodedValue("m")}}, {}, {}, {}, CodedDictionary{});
    EXPECT_EQ(withInfo.size(), 10);
    EXPECT_TRUE(withInfo[5]->active());
}

TEST(SyncPreferences, UpgradeAddsSuuntoAppAndPolarAfterStravaOnce)
{
    // The fixture holds an older list of nine kinds. The upgrade inserts the two missing kinds at
    // their places in the default order, which gives eleven.
    auto preferences = fixtureCase<TarvikDocumentSyncPreferences>(kSyncPreferencesFixture, "nineSources",
                                                                  QStringLiteral("TarvikDocumentSyncPreferences"));
    ASSERT_TRUE(preferences);
    // Two items notices are recorded, matching the two sources inserted.
    ObservedValues observed(*preferences, QStringLiteral("items"));
    preferences->upgradeMissingItems();
    EXPECT_EQ(kindsOf(*preferences), (QList<int>{0, 1, 2, 3, 9, 10, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(preferences->itemForType(TarvikSyncItemTypePolar)->active());
    EXPECT_EQ(observed.values.size(), 2);
    // A second upgrade finds nothing missing and leaves the eleven items as they are.
    preferences->upgradeMissingItems();
    EXPECT_EQ(preferences->items().size(), 11);

    // From a list holding only the local device, the upgrade adds just kinds 9 and 10, not the
    // whole default list.
    TarvikDocumentSyncPreferences shortList(TarvikDocumentSyncPreferences::ItemList{
        TarvikSyncItem::itemWithType(TarvikSyncItemTypeLocalDevice, true, std::nullopt)});
    shortList.upgradeMissingItems();
    EXPECT_EQ(kindsOf(shortList), (QList<int>{0, 9, 10}));
}

TEST(SyncPreferences, InfoGoesOnlyToListedSources)
{
    TarvikDocumentSyncPreferences preferences;
    // Info for a kind that is not in the list is dropped, and no item is created for that kind.
    preferences.setInfoForType(CodedDictionary{{"token", platform::CodedValue("x")}}, TarvikSyncItemTypeMapMyFitness);
    EXPECT_FALSE(preferences.infoForType(TarvikSyncItemTypeMapMyFitness));
    EXPECT_FALSE(preferences.itemForType(TarvikSyncItemTypeMapMyFitness));
    // Giving info to a listed source clears its need for setup.
    preferences.setInfoForType(CodedDictionary{{"token", platform::CodedValue("y")}}, TarvikSyncItemTypeStrava);
    EXPECT_FALSE(preferences.itemForType(TarvikSyncItemTypeStrava)->requiresSetup());
    // The first call appends the unlisted kind at the end; the second, for a kind now listed,
    // leaves the list at eleven.
    preferences.addItemsWithType(TarvikSyncItemTypeMapMyFitness, 99);
    EXPECT_EQ(preferences.items().last()->type(), TarvikSyncItemTypeMapMyFitness);
    preferences.addItemsWithType(TarvikSyncItemTypeMapMyFitness, 0);
    EXPECT_EQ(preferences.items().size(), 11);
}

TEST(SyncPreferences, UserFoldersNeedAURLAndTemporaryItemsAreNotArchived)
{
    // A folder item with no URLs still needs setup and has no description.
    const auto empty = TarvikSyncItem::itemWithURLs({}, false, std::nullopt, false);
    EXPECT_TRUE(empty->requiresSetup());
    EXPECT_FALSE(empty->infoDescription());
    // With a URL the item is ready and described by its path; the listed file extensions are kept
    // under their key in its info, and the item is active and temporary.
    const auto folder = TarvikSyncItem::itemWithURLs({QUrl::fromLocalFile("/data/rides")}, false, QStringList{"fit"}, true);
    EXPECT_FALSE(folder->requiresSetup());
    EXPECT_EQ(folder->infoDescription(), QStringLiteral("/data/rides"));
    EXPECT_TRUE(folder->alwaysShowsSetup());
    EXPECT_TRUE(folder->info()->contains(kTarvikSyncItemAcceptableFileExtensionsInfoKey));
    EXPECT_TRUE(folder->active() && folder->temporaryItem());

    TarvikDocumentSyncPreferences::ItemList items{TarvikSyncItem::itemWithType(0, true, std::nullopt), folder};
    // Archiving leaves out the temporary folder item, so only the local device item comes back.
    const auto copy = roundTrip(std::make_shared<TarvikDocumentSyncPreferences>(items));
    EXPECT_EQ(copy->items().size(), 1);
}

TEST(SyncPreferences, KindsHaveTheirTextsAndUnknownKindsNone)
{
    const auto strava = TarvikSyncItem::itemWithType(TarvikSyncItemTypeStrava, false, std::nullopt);
    EXPECT_EQ(strava->name(), QStringLiteral("Strava"));
    EXPECT_TRUE(strava->requiresAuthentication());
    EXPECT_TRUE(strava->supportsResyncEverything());
    EXPECT_FALSE(strava->logo().isNull());
    EXPECT_FALSE(TarvikSyncItem::itemWithType(TarvikSyncItemTypePolar, false, std::nullopt)->supportsResyncEverything());
    EXPECT_TRUE(TarvikSyncItem::itemWithType(TarvikSyncItemTypeFitbit, false, std::nullopt)->usesBrowserAuthentication());
    EXPECT_FALSE(TarvikSyncItem::itemWithType(TarvikSyncItemTypeUserFolder, false, std::nullopt)->logo().isNull());

    // Kind 11 has no case of its own: it answers no name, setup title or logo, and it needs setup
    // but no authentication.
    const auto unknown = fixtureCase<TarvikSyncItem>(kSyncPreferencesFixture, "unknownKind", QStringLiteral("TarvikSyncItem"));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->type(), 11);
    EXPECT_FALSE(unknown->name());
    EXPECT_FALSE(unknown->setupTitle());
    EXPECT_TRUE(unknown->logo().isNull());
    EXPECT_TRUE(unknown->requiresSetup());
    EXPECT_FALSE(unknown->requiresAuthentication());
}

TEST(SyncPreferences, DamagedListsKeepTheirSourcesOrReadTheDefaults)
{
    // An unexpected member in the archived list is skipped, and the sources around it are kept.
    const auto foreign = fixtureCase<TarvikDocumentSyncPreferences>(kSyncPreferencesFixture, "foreignMember",
                                                                    QStringLiteral("TarvikDocumentSyncPreferences"));
    EXPECT_EQ(kindsOf(*foreign), (QList<int>{0, 3}));
    // An archive without items reads as the ten default sources.
    const auto without = fixtureCase<TarvikDocumentSyncPreferences>(kSyncPreferencesFixture, "withoutItems",
                                                                    QStringLiteral("TarvikDocumentSyncPreferences"));
    EXPECT_EQ(without->items().size(), 10);
}
