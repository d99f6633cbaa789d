/*
 * Tests for the variable configuration, which keeps configuration items under string keys, with
 * the empty key for the default item, optional display names and an active key. The fixture builds
 * a document whose activity types let a lookup go from type key to category key to the default.
 * The tests create, move and remove items through makeConfigurationForKey and
 * makeConfigurationForActivity, and check the will, did and side-effect notifications these post.
 * Later tests write configurations out and read them back, including damaged fixture archives and
 * decoding on a second thread while the original is being edited.
 */
#include "DocumentPreferencesTestSupport.h"

#include "src/core/library/TarvikDocumentVariableConfiguration.h"

#include "support/LogCapture.h"

#include <atomic>
#include <thread>

namespace {

using VariableConfiguration = TarvikDocumentVariableConfiguration;
using VariableItem = TarvikDocumentVariableConfigurationItem;

// The notifications a kind switch may post, in posting order. Switches that only add or move an
// item post the first two, and switches that also discard an item post all three.
const QStringList kSwitchNotifications{kTarvikDocumentVariableConfigurationWillSwitchConfigurationNotificationName,
                                       kTarvikDocumentVariableConfigurationDidSwitchConfigurationNotificationName,
                                       kTarvikDocumentVariableConfigurationDidApplyChangesWithSideEffectsNotificationName};
// mid(0, 2) keeps the will and did notifications and leaves out the side-effects one.
const QStringList kWillAndDid = kSwitchNotifications.mid(0, 2);

// A document with two running types sharing a category and one type without category.
class VariableConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerLibraryClasses();
        document.types = std::make_shared<TarvikActivityTypes>();
        // Road and Trail both name AC:Running, so one category item serves both. Plain's empty
        // category makes it a type with no category at all.
        for (const auto& [id, category] : {std::pair{"Road", "AC:Running"}, std::pair{"Trail", "AC:Running"},
                                           std::pair{"Plain", ""}})
            document.types->internalAddActivityType(TarvikActivityType::activityTypeWithOwner(
                document.types.get(), QString::fromLatin1(id), QString::fromLatin1(id), QStringLiteral("atb_other"),
                platform::Color(), QString::fromLatin1(category), 0, false, false));
    }

    // Links the activity to the fixture's document, so that a lookup by type id can reach the
    // activity types and their categories.
    platform::Ref<Activity> activityOfType(const QString& typeId)
    {
        auto activity = std::make_shared<Activity>();
        activity->setActivityTypeId(typeId);
        activity->setTarvikData(&document);
        return activity;
    }

    // The kind that applies to the activity and the key of its item.
    std::pair<int, QString> applying(const Activity& activity) const
    {
        // Starts at -1, so a lookup that never writes the kind shows up in the result.
        int kind = -1;
        const auto item = configuration->configurationForActivity(&activity, &kind);
        // A missing item shows as (none), which never equals a stored key, so a null lookup fails
        // the comparison in a readable way.
        return {kind, item ? item->key() : QStringLiteral("(none)")};
    }

    FakeLibraryDocument document;
    // Each test gets a fresh configuration, which starts with only the default item.
    VariableConfiguration::Ref configuration = std::make_shared<VariableConfiguration>();
};

TEST_F(VariableConfigurationTest, ANewConfigurationHoldsTheDefaultItem)
{
    // A new configuration holds exactly one item: the default, stored under the empty key and
    // active from the start.
    EXPECT_EQ(configuration->numberOfConfigurationItems(), 1);
    const auto item = configuration->defaultConfiguration();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->key(), QString());
    EXPECT_EQ(configuration->activeConfiguration(), item);
    // The default item carries a full set of settings: eight chart items, seven zone sets and a
    // track configuration, but no custom dictionary.
    EXPECT_EQ(item->chartConfiguration()->items().size(), 8);
    EXPECT_EQ(item->zonesConfiguration()->zones().size(), 7);
    EXPECT_TRUE(item->trackConfiguration());
    EXPECT_FALSE(item->customConfiguration());

    // initEmpty gives a store without even a default item, unlike the plain constructor.
    EXPECT_EQ(VariableConfiguration::initEmpty()->numberOfConfigurationItems(), 0);
    const auto track = std::make_shared<TarvikDocumentTrackPreferences>();
    // The legacy initializer puts the given track preferences object itself into the default item.
    EXPECT_EQ(VariableConfiguration::initWithLegacyTrackPreferences(track)->defaultConfiguration()->trackConfiguration(), track);
    const auto named = VariableConfiguration::initWithDefaultVariableConfigurationItem(item, QStringLiteral("Standard"));
    EXPECT_EQ(named->defaultConfiguration(), item);
    // The name passed to initWithDefaultVariableConfigurationItem is stored for the empty key.
    EXPECT_EQ(named->nameOfConfigurationWithKey(QString()), QStringLiteral("Standard"));
}

TEST_F(VariableConfigurationTest, ActiveConfigurationFollowsItsKey)
{
    // A new key gets its own copy of the template, so its chart configuration is a different
    // object from the default's.
    const auto named = configuration->makeConfigurationForKey(QStringLiteral("Hills"), configuration->defaultConfiguration());
    ASSERT_TRUE(named);
    EXPECT_EQ(named->key(), QStringLiteral("Hills"));
    EXPECT_NE(named->chartConfiguration(), configuration->defaultConfiguration()->chartConfiguration());
    // A key that is already in the store is refused with a null result, whatever template is
    // passed.
    EXPECT_FALSE(configuration->makeConfigurationForKey(QStringLiteral("Hills"), named)) << "the key is stored";

    // Records each change of the activeConfiguration property, so one key switch must report
    // exactly one new value.
    ObservedValues active(*configuration, QStringLiteral("activeConfiguration"));
    configuration->setActiveConfigurationKey(QStringLiteral("Hills"));
    EXPECT_EQ(configuration->activeConfiguration(), named);
    ASSERT_EQ(active.values.size(), 1);
    EXPECT_EQ(platform::kvc::fromVariant<VariableItem::Ref>(active.values.first()), named);

    // Removing the active item makes the default item active again.
    configuration->removeConfigurationForKey(QStringLiteral("Hills"));
    EXPECT_EQ(configuration->activeConfiguration(), configuration->defaultConfiguration());
    // Removal refuses the empty key.
    configuration->removeConfigurationForKey(QString());
    EXPECT_TRUE(configuration->defaultConfiguration()) << "the default is never removed";
}

TEST_F(VariableConfigurationTest, NamesMoveWithTheirItems)
{
    configuration->makeConfigurationForKey(QStringLiteral("a"), configuration->defaultConfiguration());
    configuration->makeConfigurationForKey(QStringLiteral("b"), configuration->defaultConfiguration());
    configuration->renameConfigurationWithKey(QStringLiteral("a"), QStringLiteral("Alpha"));
    // A move fails when the target key is taken. The next line fails because the source is
    // missing. Both failures leave a and b where they were.
    EXPECT_FALSE(configuration->moveConfigurationFromKey(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_FALSE(configuration->moveConfigurationFromKey(QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_EQ(configuration->configurationWithKey(QStringLiteral("a"))->key(), QStringLiteral("a"));
    EXPECT_EQ(configuration->configurationWithKey(QStringLiteral("b"))->key(), QStringLiteral("b"));

    // A successful move rekeys the same item and carries its name from a to c.
    EXPECT_TRUE(configuration->moveConfigurationFromKey(QStringLiteral("a"), QStringLiteral("c")));
    EXPECT_FALSE(configuration->containsConfigurationWithKey(QStringLiteral("a")));
    EXPECT_EQ(configuration->configurationWithKey(QStringLiteral("c"))->key(), QStringLiteral("c"));
    EXPECT_EQ(configuration->nameOfConfigurationWithKey(QStringLiteral("c")), QStringLiteral("Alpha"));
    // No name is left for the old key. A missing name is a null string, not an empty one.
    EXPECT_TRUE(configuration->nameOfConfigurationWithKey(QStringLiteral("a")).isNull());
    EXPECT_TRUE(configuration->isConfigurationNameInUse(QStringLiteral("Alpha")));
    EXPECT_FALSE(configuration->isConfigurationNameInUse(QStringLiteral("Beta")));

    // configurationInfo lists the name and item of each named key. Neither b nor the default has a
    // name, so one entry remains.
    const QList<QVariantMap> info = configuration->configurationInfo();
    ASSERT_EQ(info.size(), 1) << "only named items";
    EXPECT_EQ(info.first().value(kTarvikDocumentVariableConfigurationInfoNameKey).toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(platform::kvc::fromVariant<VariableItem::Ref>(info.first().value(kTarvikDocumentVariableConfigurationInfoItemKey)),
              configuration->configurationWithKey(QStringLiteral("c")));
}

// Kind 0 is the default item, 1 a category item and 2 a type item, and the most specific item that
// exists wins.
TEST_F(VariableConfigurationTest, LookupByTypeThenCategoryThenDefault)
{
    const auto road = activityOfType(QStringLiteral("Road"));
    const auto plain = activityOfType(QStringLiteral("Plain"));
    // With only the default in the store, every activity resolves to kind 0 and the empty key.
    EXPECT_EQ(applying(*road), std::pair(0, QString()));
    EXPECT_EQ(applying(*plain), std::pair(0, QString())) << "an empty category is no category";
    EXPECT_EQ(applying(*activityOfType(QStringLiteral("Unknown"))), std::pair(0, QString()));
    int kind = -1;
    // A null activity also gets the default, and the kind is still written.
    EXPECT_EQ(configuration->configurationForActivity(nullptr, &kind), configuration->defaultConfiguration());
    EXPECT_EQ(kind, 0);

    configuration->makeConfigurationForKey(QStringLiteral("AC:Running"), configuration->defaultConfiguration());
    EXPECT_EQ(applying(*road), std::pair(1, QStringLiteral("AC:Running")));
    // Road now has its own item, which beats the category. Trail has none, so it still gets the
    // category item.
    configuration->makeConfigurationForKey(QStringLiteral("Road"), configuration->defaultConfiguration());
    EXPECT_EQ(applying(*road), std::pair(2, QStringLiteral("Road")));
    EXPECT_EQ(applying(*activityOfType(QStringLiteral("Trail"))), std::pair(1, QStringLiteral("AC:Running")));
}

TEST_F(VariableConfigurationTest, SwitchingKindsCreatesMovesAndRemovesItems)
{
    const auto road = activityOfType(QStringLiteral("Road"));
    PostedNotifications notifications(configuration.get(), kSwitchNotifications);

    // Asking for the kind already in use changes nothing and posts nothing.
    configuration->makeConfigurationForActivity(road.get(), 0);
    EXPECT_TRUE(notifications.posted.isEmpty()) << "the current kind";

    // The peak count marks the default, to show that a new type item starts as a copy of the item
    // that applied before the switch.
    configuration->defaultConfiguration()->trackConfiguration()->setNumberOfPeaks(7);
    const auto typeItem = configuration->makeConfigurationForActivity(road.get(), 2);
    EXPECT_EQ(typeItem->key(), QStringLiteral("Road"));
    EXPECT_EQ(typeItem->trackConfiguration()->numberOfPeaks(), 7) << "a copy of the configuration in use";
    EXPECT_NE(typeItem, configuration->defaultConfiguration());
    EXPECT_EQ(notifications.posted, kWillAndDid);

    // The type's settings move to the category, which had none.
    notifications.posted.clear();
    // Going from type to category while the category has no item reuses the same item object under
    // the category key. The type key disappears, and only will and did are posted.
    const auto categoryItem = configuration->makeConfigurationForActivity(road.get(), 1);
    EXPECT_EQ(categoryItem, typeItem);
    EXPECT_EQ(categoryItem->key(), QStringLiteral("AC:Running"));
    EXPECT_FALSE(configuration->containsConfigurationWithKey(QStringLiteral("Road")));
    EXPECT_EQ(notifications.posted, kWillAndDid);

    // A type configuration next to the category's is discarded when going back to the category.
    configuration->makeConfigurationForActivity(road.get(), 2);
    notifications.posted.clear();
    // When the category already has an item, the type item is dropped instead of moved, and this
    // case adds the side-effects notification.
    EXPECT_EQ(configuration->makeConfigurationForActivity(road.get(), 1), categoryItem);
    EXPECT_EQ(notifications.posted, kSwitchNotifications);

    notifications.posted.clear();
    // Going back to kind 0 removes the category item as well, again with all three notifications,
    // and leaves only the default.
    EXPECT_EQ(configuration->makeConfigurationForActivity(road.get(), 0), configuration->defaultConfiguration());
    EXPECT_FALSE(configuration->containsConfigurationWithKey(QStringLiteral("AC:Running")));
    EXPECT_EQ(notifications.posted, kSwitchNotifications);
    EXPECT_EQ(configuration->numberOfConfigurationItems(), 1);
}

TEST_F(VariableConfigurationTest, ATypeWithoutCategoryCannotUseOne)
{
    const auto plain = activityOfType(QStringLiteral("Plain"));
    PostedNotifications notifications(configuration.get(), kSwitchNotifications);
    // Plain has no category, so asking for kind 1 does nothing while the default already applies.
    configuration->makeConfigurationForActivity(plain.get(), 1);
    EXPECT_TRUE(notifications.posted.isEmpty());
    EXPECT_EQ(configuration->numberOfConfigurationItems(), 1);

    configuration->makeConfigurationForActivity(plain.get(), 2);
    notifications.posted.clear();
    // From a type item, asking for kind 1 on a type without a category ends at the default and
    // discards the type item, posting all three notifications.
    EXPECT_EQ(configuration->makeConfigurationForActivity(plain.get(), 1), configuration->defaultConfiguration());
    EXPECT_FALSE(configuration->containsConfigurationWithKey(QStringLiteral("Plain")));
    EXPECT_EQ(notifications.posted, kSwitchNotifications);

    notifications.posted.clear();
    // A null activity and an activity with an empty type id give no key to create an item under,
    // so neither call posts anything.
    configuration->makeConfigurationForActivity(nullptr, 2);
    configuration->makeConfigurationForActivity(activityOfType(QString()).get(), 2);
    EXPECT_TRUE(notifications.posted.isEmpty()) << "no type id to create";
}

TEST_F(VariableConfigurationTest, ChartConfigurationsWithInfoAndLayoutResets)
{
    const auto empty = VariableConfiguration::initEmpty();
    const auto chart = TarvikDocumentChartConfiguration::initDefaultForActivities();
    // The info dictionary gives the chart configuration, the store key and an optional name. The
    // resulting item holds only the chart configuration, with no zones or track settings.
    const auto item = empty->addChartConfigurationWithInfo(
        {{kTarvikDocumentVariableConfigurationChartConfigurationsInitConfigurationInfoKey, platform::kvc::toVariant(chart)},
         {kTarvikDocumentVariableConfigurationChartConfigurationsInitKeyInfoKey, QStringLiteral("Log")},
         {kTarvikDocumentVariableConfigurationChartConfigurationsInitNameInfoKey, QStringLiteral("Athlete Log")}});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->chartConfiguration(), chart);
    EXPECT_FALSE(item->zonesConfiguration() || item->trackConfiguration());
    EXPECT_EQ(empty->nameOfConfigurationWithKey(QStringLiteral("Log")), QStringLiteral("Athlete Log"));
    // An empty info dictionary yields a null item.
    EXPECT_FALSE(empty->addChartConfigurationWithInfo({})) << "no chart configuration, no key";

    // An empty string is accepted as the key here.
    const auto kept = empty->addChartConfigurationWithInfo(
        {{kTarvikDocumentVariableConfigurationChartConfigurationsInitConfigurationInfoKey,
          platform::kvc::toVariant(TarvikDocumentChartConfiguration::initDefaultForActivities())},
         {kTarvikDocumentVariableConfigurationChartConfigurationsInitKeyInfoKey, QString()}});
    // Every stored item gets one layout entry, so the effect of the reset can be seen item by
    // item.
    for (const auto& each : empty->store())
        each->chartConfiguration()->layoutIndex().insert(QStringLiteral("id"), platform::CodedValue(1));
    // The flag exempts kept from resetAllChartLayoutIndexes. The reset clears item's index, while
    // kept's still has its entry.
    kept->setDontResetLayoutIndex(true);
    empty->resetAllChartLayoutIndexes();
    EXPECT_TRUE(item->chartConfiguration()->layoutIndex().isEmpty());
    EXPECT_EQ(kept->chartConfiguration()->layoutIndex().size(), 1);
    EXPECT_FALSE(kept->copy()->dontResetLayoutIndex()) << "the exemption is not copied";
}

TEST_F(VariableConfigurationTest, ZoneEditingNotifications)
{
    const auto zones = configuration->defaultConfiguration()->zonesConfiguration()->zones()[3];
    PostedNotifications notifications(configuration.get(), {kTarvikDocumentZonesWillStartEditingZonesNotificationName,
                                                            kTarvikDocumentZonesDidChangeZonesNotificationName,
                                                            kTarvikDocumentZonesDidFinishEditingZonesNotificationName});
    // Each post method sends one notification from the configuration, in call order. Each userInfo
    // carries the zones passed in, under the changed-zones key.
    configuration->postStartEditingNotification(zones);
    configuration->postDidChangeZonesNotificationWithZones(zones);
    configuration->postFinishedEditingNotification(zones);
    EXPECT_EQ(notifications.posted, (QStringList{kTarvikDocumentZonesWillStartEditingZonesNotificationName,
                                                 kTarvikDocumentZonesDidChangeZonesNotificationName,
                                                 kTarvikDocumentZonesDidFinishEditingZonesNotificationName}));
    for (const QVariantMap& info : notifications.userInfos)
        EXPECT_EQ(platform::kvc::fromVariant<TarvikDocumentZones::Ref>(
                      info.value(kTarvikDocumentZonesChangedZonesNotificationUserinfoKey)),
                  zones);
}

TEST_F(VariableConfigurationTest, ArchiveRoundTrip)
{
    // Two extra items, a name, an active key, a custom dictionary, the layout flag and a changed
    // zone count give each stored part something to compare after reading back.
    configuration->makeConfigurationForKey(QStringLiteral("Road"), configuration->defaultConfiguration());
    const auto named = configuration->makeConfigurationForKey(QStringLiteral("Hills"), configuration->defaultConfiguration());
    configuration->renameConfigurationWithKey(QStringLiteral("Hills"), QStringLiteral("Hill Repeats"));
    configuration->setActiveConfigurationKey(QStringLiteral("Hills"));
    named->setCustomConfiguration(CodedDictionary{{QStringLiteral("interval"), platform::CodedValue(2)}});
    named->setDontResetLayoutIndex(true);
    named->zonesConfiguration()->zones()[3]->setNumberOfZones(5);

    const auto read = roundTrip(configuration);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->store().keys(), configuration->store().keys());
    EXPECT_EQ(read->activeConfigurationKey(), QStringLiteral("Hills"));
    EXPECT_EQ(read->nameOfConfigurationWithKey(QStringLiteral("Hills")), QStringLiteral("Hill Repeats"));
    const auto readNamed = read->activeConfiguration();
    EXPECT_EQ(readNamed->key(), QStringLiteral("Hills"));
    EXPECT_EQ(readNamed->customConfiguration()->value(QStringLiteral("interval")).toInteger(), 2);
    // dontResetLayoutIndex is not written to the archive, so it reads back false.
    EXPECT_FALSE(readNamed->dontResetLayoutIndex()) << "not stored";
    EXPECT_EQ(readNamed->zonesConfiguration()->zones()[3]->numberOfZones(), 5);
    // Road never got a custom dictionary, and it reads back with none rather than an empty one.
    EXPECT_FALSE(read->configurationWithKey(QStringLiteral("Road"))->customConfiguration())
        << "an item without custom settings reads none";
    // A fresh configuration has no active key, and reading it back keeps it absent.
    EXPECT_FALSE(roundTrip(std::make_shared<VariableConfiguration>())->activeConfigurationKey());
    // Writing the read configuration again gives the same archive as the original.
    EXPECT_EQ(plainArchive(read), plainArchive(configuration));
}

TEST_F(VariableConfigurationTest, OlderAndDamagedArchivesOfAnotherWriter)
{
    // Captures the log, so the count at the end checks how many problems the reads reported.
    tarvik::test::LogCapture log;
    const QString className = QStringLiteral("TarvikDocumentVariableConfiguration");
    // An archive without a store reads as a configuration with just a full default item, no names
    // and no active key.
    const auto withoutStore = fixtureCase<VariableConfiguration>("preferences-variable.archive", "withoutStore", className);
    ASSERT_TRUE(withoutStore);
    EXPECT_EQ(withoutStore->numberOfConfigurationItems(), 1);
    EXPECT_EQ(withoutStore->defaultConfiguration()->chartConfiguration()->items().size(), 8);
    EXPECT_TRUE(withoutStore->configurationNames().isEmpty());
    EXPECT_FALSE(withoutStore->activeConfigurationKey());

    // In the damaged store, a text among the items is skipped. A text in the chart slot leaves
    // that item without a chart configuration, and a number in the names table gives no name.
    const auto damaged = fixtureCase<VariableConfiguration>("preferences-variable.archive", "damagedStore", className);
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->store().keys(), QStringList{QStringLiteral("Road")}) << "the text among the items is dropped";
    const auto road = damaged->configurationWithKey(QStringLiteral("Road"));
    EXPECT_FALSE(road->customConfiguration());
    EXPECT_FALSE(road->chartConfiguration()) << "a text where the chart configuration belongs";
    EXPECT_TRUE(road->trackConfiguration());
    // The damaged store has no default item, so a lookup for a type with no item of its own or of
    // its category returns null instead of falling back.
    EXPECT_FALSE(damaged->defaultConfiguration());
    EXPECT_EQ(damaged->configurationForActivity(activityOfType(QStringLiteral("Trail")).get()), nullptr);
    EXPECT_EQ(damaged->nameOfConfigurationWithKey(QStringLiteral("Road")), QStringLiteral("Road Runs"));
    EXPECT_TRUE(damaged->nameOfConfigurationWithKey(QStringLiteral("Hills")).isNull()) << "a number is no name";
    // The damaged reads log three lines in all.
    EXPECT_EQ(log.lines.size(), 3) << log.lines.join('\n').toStdString();
}

TEST_F(VariableConfigurationTest, BackgroundCopiesThroughArchiveData)
{
    // The original holds three items: the default, Road and AC:Running. The decoded copy must show
    // the same count.
    for (const char* key : {"Road", "AC:Running"})
        configuration->makeConfigurationForKey(QString::fromLatin1(key), configuration->defaultConfiguration());
    configuration->configurationWithKey(QStringLiteral("Road"))->zonesConfiguration()->zones()[5]->setNumberOfZones(4);
    // The archive bytes are taken before the worker starts, so the later edits on this thread
    // cannot be in them.
    const QByteArray data = configuration->encodeInArchive();
    ASSERT_FALSE(data.isEmpty());

    // An older configuration without store makes default settings in the user's units.
    const QByteArray withoutStore = libraryFixture(QStringLiteral("preferences-variable.archive"));

    // The worker sets this after its last round, and the main thread keeps editing until then.
    std::atomic<bool> done = false;
    VariableConfiguration::Ref decoded;
    VariableConfiguration::Ref defaults;
    // Decodes both archives twenty times on a second thread. decoded and defaults are read only
    // after join.
    std::thread worker([&] {
        for (int round = 0; round < 20; ++round) {
            decoded = VariableConfiguration::decodeFromArchive(data);
            defaults = VariableConfiguration::decodeFromArchive(withoutStore);
        }
        done = true;
    });
    // The main thread goes on editing the original, and the units, meanwhile.
    const auto zones = configuration->defaultConfiguration()->zonesConfiguration()->zones()[3];
    // The unit options are saved here and restored after join, because the loop below flips them
    // between metric and zero.
    const qint64 units = AppPreferences::sharedPreferences().unitOptions();
    for (int round = 0; !done; ++round) {
        zones->setNumberOfZones(3 + round % 8);
        // Each round adds a chart item to the original. The decoded default must not show these
        // and keeps eight.
        configuration->defaultConfiguration()->chartConfiguration()->addChartConfigurationItemForType(7, 0, 1);
        AppPreferences::sharedPreferences().setUnitOptions(round % 2 ? 0 : kMetricUnitOptions);
    }
    worker.join();
    AppPreferences::sharedPreferences().setUnitOptions(units);

    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->numberOfConfigurationItems(), 3);
    EXPECT_EQ(decoded->configurationWithKey(QStringLiteral("Road"))->zonesConfiguration()->zones()[5]->numberOfZones(), 4);
    EXPECT_EQ(decoded->defaultConfiguration()->chartConfiguration()->items().size(), 8);
    // Decoding builds new objects and does not share the original's default item.
    EXPECT_NE(decoded->defaultConfiguration(), configuration->defaultConfiguration());
    ASSERT_TRUE(defaults);
    // The fixture without a store still decodes to a default item holding all seven zone sets.
    EXPECT_EQ(defaults->defaultConfiguration()->zonesConfiguration()->zones().size(), 7);
}

TEST_F(VariableConfigurationTest, DamagedArchiveDataGivesNone)
{
    tarvik::test::LogCapture log;
    const QByteArray data = configuration->encodeInArchive();
    // Half an archive and an empty array both decode to null.
    EXPECT_FALSE(VariableConfiguration::decodeFromArchive(data.left(data.size() / 2)));
    EXPECT_FALSE(VariableConfiguration::decodeFromArchive(QByteArray()));
    // A well-formed archive whose root is another class is refused as well.
    EXPECT_FALSE(VariableConfiguration::decodeFromArchive(plainArchive(std::make_shared<TarvikDocumentTrackPreferences>())))
        << "no unkeyed object";
    // The three failed decodes log three lines in all.
    EXPECT_EQ(log.lines.size(), 3) << log.lines.join('\n').toStdString();
}

} // namespace
