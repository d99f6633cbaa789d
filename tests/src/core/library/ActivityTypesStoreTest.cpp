/*
 * Exercises the activity-type store: lookups by id, name and translated name in any letter case,
 * creating types for unknown names with undo, name validation, usage counts, pending achievements,
 * sorted and observed lists, and moving or copying types between stores. Each test builds its own
 * store, which starts with the 113 shipped types. Tests that need translations first build a
 * TranslatedResources, which must exist before the store so that the store reads the translated
 * tables. Activities reach their type through a fake document that holds a store.
 */
#include "LibraryTestSupport.h"

#include "framework/drawing/QZColorList.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Beep.h"
#include "platform/core/Bundle.h"
#include "platform/core/Localization.h"
#include "platform/core/UndoManager.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::Color;

namespace {

// The shipped English table with a few translations that differ from the keys.
class TranslatedResources {
public:
    // Copies the shipped English table into a temporary folder, appends two translations, points
    // the bundle's resources at that folder and reloads the localization tables. The steps must
    // run in this order, since the reload reads from the resources path set just before it.
    TranslatedResources()
    {
        QZColorList::sharedColorList(); // loaded from the real resources before they move
        const QString real = platform::Bundle::resourcesPath();
        QDir().mkpath(m_folder.filePath(QStringLiteral("strings/en")));
        QFile table(QDir(real).filePath(QStringLiteral("strings/en/Localizable.strings")));
        table.open(QIODevice::ReadOnly);
        QFile copy(m_folder.filePath(QStringLiteral("strings/en/Localizable.strings")));
        copy.open(QIODevice::WriteOnly);
        copy.write(table.readAll());
        // The leading newline keeps the added entries apart from the copied table's last line,
        // whether or not that line ended in one. The entries translate a type name and its
        // category key.
        copy.write("\n\"Biking\" = \"Radfahren\";\n\"AC:Biking\" = \"Radsport\";\n");
        copy.close();
        platform::Bundle::setResourcesPath(m_folder.path());
        platform::Localization::reloadTables();
    }
    // Resets the resources path before reloading, so the tables read afterwards no longer come
    // from the temporary folder, which is deleted with m_folder after this body runs.
    ~TranslatedResources()
    {
        platform::Bundle::setResourcesPath(QString());
        platform::Localization::reloadTables();
    }

private:
    // Owns the copied tables; the folder and everything in it go away when the object is
    // destroyed.
    QTemporaryDir m_folder;
};

TEST(ActivityTypesStoreTest, LookupsByIdNameAndTranslationInAnyCase)
{
    // Must be built before the store, whose types take their localized names from the tables
    // current at construction, as the last test shows.
    const TranslatedResources translated;
    const auto store = std::make_shared<TarvikActivityTypes>();
    const auto biking = store->activityTypeForId(QStringLiteral("Biking"));
    ASSERT_TRUE(biking);
    EXPECT_EQ(biking->localizedName(), QStringLiteral("Radfahren"));
    // Ids and translated names both match regardless of case, and all five spellings return the
    // same shared instance.
    for (const QString& text : {QStringLiteral("Biking"), QStringLiteral("biking"), QStringLiteral("BIKING"),
                                QStringLiteral("Radfahren"), QStringLiteral("rADFAHREN")})
        EXPECT_EQ(store->activityTypeForIdOrName(text, false), biking) << qPrintable(text);
    EXPECT_EQ(store->nameForLocalizedName(QStringLiteral("RADFAHREN")), QStringLiteral("Biking"));
    // A text with no matching translation comes back unchanged rather than empty.
    EXPECT_EQ(store->nameForLocalizedName(QStringLiteral("Velo")), QStringLiteral("Velo"));
    // Category lookup also ignores case: the lower-case text finds the translated category.
    EXPECT_EQ(store->categoryForLocalizedCategory(QStringLiteral("radsport")), ActivityCategory::Biking);
    EXPECT_TRUE(store->localizedCategories().contains(QStringLiteral("Radsport")));
    // There are eight categories in all, the translated one among them.
    EXPECT_EQ(store->localizedCategories().size(), 8);
    EXPECT_EQ(store->localizedNameForId(QStringLiteral("Biking")), QStringLiteral("Radfahren"));

    // A translated name typed for a type resolves to its normalized name, which is indexed.
    const auto golfing = store->activityTypeForId(QStringLiteral("Golfing"));
    // Golfing has no translation in the table, so setting a localized name also sets its name, and
    // the new name is indexed for lookup.
    golfing->setLocalizedName(QStringLiteral("Minigolf"));
    EXPECT_EQ(golfing->name(), QStringLiteral("Minigolf"));
    EXPECT_EQ(store->activityTypeForIdOrName(QStringLiteral("minigolf"), false), golfing);
    // Localized categories resolve without regard to case too, so the upper-case text moves
    // Golfing into the Biking category.
    golfing->setLocalizedCategory(QStringLiteral("RADSPORT"));
    EXPECT_EQ(golfing->category(), ActivityCategory::Biking);
    EXPECT_EQ(store->localizedCategories().size(), 8); // categories never leave their index
}

TEST(ActivityTypesStoreTest, EmptyAndUnknownTextsFindNothing)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    // An empty or null text finds nothing even with creation requested, and no type is added: the
    // count stays 113.
    EXPECT_FALSE(store->activityTypeForIdOrName(QString(), true));
    EXPECT_FALSE(store->activityTypeForIdOrName(QStringLiteral(""), true));
    EXPECT_EQ(store->items().size(), 113);
    const QString unknown = QStringLiteral("No Such Type");
    EXPECT_FALSE(store->activityTypeForId(unknown));
    EXPECT_FALSE(store->activityTypeForIdOrName(unknown, false));
    // Unknown ids give empty optionals or null colours and images rather than failing.
    EXPECT_FALSE(store->localizedNameForId(unknown));
    EXPECT_TRUE(store->colorForId(unknown).isNull());
    EXPECT_FALSE(store->imageFilenameForId(unknown));
    EXPECT_TRUE(store->imageForId(unknown, Color::black(), QSizeF(16, 16)).isNull());
    EXPECT_FALSE(store->usesPaceForActivityType(QString()));
    // Nothing has been used yet, so the used-types query gives no list at all rather than an empty
    // one.
    EXPECT_FALSE(store->usedTypesInActivities(false, false));
    EXPECT_EQ(store->swimmingActivityTypeId(), QStringLiteral("Swimming"));
    // A known id does have an image name and a drawable image at the requested size.
    EXPECT_EQ(store->imageFilenameForId(QStringLiteral("Biking")), QStringLiteral("atb_biking"));
    EXPECT_FALSE(store->imageForId(QStringLiteral("Biking"), Color::black(), QSizeF(16, 16)).isNull());
}

TEST(ActivityTypesStoreTest, CreatingForAnUnknownNameAddsAMiscTypeUndoably)
{
    platform::UndoManager undo;
    // Groups close only when ended explicitly, so the begin and end pair below forms exactly one
    // undo step.
    undo.setGroupsByEvent(false);
    const auto store = std::make_shared<TarvikActivityTypes>();
    store->setUndoManager(&undo);

    undo.beginUndoGrouping();
    // Passing true creates a Misc type for a name no type has: it gets a generated 36-character
    // id, the other image, brown colour and intensity 0, and it is owned by this store and
    // appended last.
    const auto created = store->activityTypeForIdOrName(QStringLiteral("Underwater Rugby"), true);
    undo.endUndoGrouping();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name(), QStringLiteral("Underwater Rugby"));
    EXPECT_EQ(created->uniqueId().size(), 36);
    EXPECT_EQ(created->category(), ActivityCategory::Misc);
    EXPECT_EQ(created->imageName(), QStringLiteral("atb_other"));
    EXPECT_EQ(created->storedColor(), QZColors::brownColor());
    EXPECT_EQ(created->intensityAssignment(), 0);
    EXPECT_EQ(created->owner(), store.get());
    EXPECT_EQ(store->items().last(), created);
    // The created type is indexed by name at once, so a lower-case lookup with creation allowed
    // returns it instead of adding a second one.
    EXPECT_EQ(store->activityTypeForIdOrName(QStringLiteral("underwater rugby"), true), created);
    EXPECT_TRUE(store->isDirty());

    // Undoing the group removes the type and its name entry, leaving the 113 shipped types.
    undo.undo();
    EXPECT_FALSE(store->activityTypeForIdOrName(QStringLiteral("Underwater Rugby"), false));
    EXPECT_EQ(store->items().size(), 113);
}

TEST(ActivityTypesStoreTest, NewTypesTakeTheNextFreeName)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    // Worked case: the base name is free at first and goes to the first new type. Creating a type
    // named "(1)" then takes that name, so the next free name is "(2)".
    EXPECT_EQ(store->nextAvailableTypeName(), QStringLiteral("New Activity Type"));
    const auto first = store->addNewType();
    EXPECT_EQ(first->name(), QStringLiteral("New Activity Type"));
    store->activityTypeForIdOrName(QStringLiteral("New Activity Type (1)"), true);
    EXPECT_EQ(store->nextAvailableTypeName(), QStringLiteral("New Activity Type (2)"));
}

TEST(ActivityTypesStoreTest, ValidatingANameReplacesATakenOneWithTheAlertSound)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    const auto hiking = store->activityTypeForId(QStringLiteral("Hiking"));
    struct Case {
        QVariant proposal;
        QVariant expected;
        int beeps;
    };
    // Each case gives the proposed value, the value expected after validation and the number of
    // alert sounds. A name another type has, compared without case, reverts to this type's own
    // name with one beep. A case change of its own name, or a new name, is kept. Empty or null
    // text reverts with a beep, and a non-text value passes untouched.
    const Case cases[] = {
        {QStringLiteral("bIKING"), QStringLiteral("Hiking"), 1},       // another type's name
        {QStringLiteral("HIKING"), QStringLiteral("HIKING"), 0},       // its own name
        {QStringLiteral("Hill Walking"), QStringLiteral("Hill Walking"), 0},
        {QStringLiteral(""), QStringLiteral("Hiking"), 1},
        {QVariant(), QStringLiteral("Hiking"), 1},
        {QVariant(7), QVariant(7), 0},                                  // not a text: left alone
    };
    for (const Case& c : cases) {
        QVariant value = c.proposal;
        const int before = platform::beepCount();
        // Validation reports success in every case; a bad name is corrected in place rather than
        // rejected.
        EXPECT_TRUE(hiking->validateLocalizedName(value));
        EXPECT_EQ(value, c.expected) << qPrintable(c.proposal.toString());
        // The beep count is global, so only the difference from before the call is compared.
        EXPECT_EQ(platform::beepCount() - before, c.beeps) << qPrintable(c.proposal.toString());
    }
}

TEST(ActivityTypesStoreTest, UsedTypesPendingAchievementsAndPace)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    const auto rowing = store->activityTypeForId(QStringLiteral("Rowing"));
    const auto yoga = store->activityTypeForId(QStringLiteral("Yoga"));
    yoga->increaseEquipmentUsageCounterBy(1);
    rowing->increaseActivityUsageCounterBy(2);
    // Rowing has activity use and Yoga only equipment use. The first query lists Rowing alone,
    // setting the second flag adds Yoga, and with the first flag off nothing is reported.
    EXPECT_EQ(idsOf(*store->usedTypesInActivities(true, false)), QStringList{QStringLiteral("Rowing")});
    EXPECT_EQ(idsOf(*store->usedTypesInActivities(true, true)), (QStringList{QStringLiteral("Rowing"), QStringLiteral("Yoga")}));
    EXPECT_FALSE(store->usedTypesInActivities(false, false));

    // Pending keys count only with totals (a type read from an archive has none).
    EXPECT_FALSE(store->activityTypesWithPendingAchievements());
    rowing->setPendingAchievements({kTarvikActivityTypeAchievementDistanceKey});
    // A pending key alone does not count; the type needs a totals counter first.
    EXPECT_FALSE(store->activityTypesWithPendingAchievements());
    rowing->setTotalsCounter(std::make_shared<TarvikActivityTypeAchievementCounter>());
    ASSERT_TRUE(store->activityTypesWithPendingAchievements());
    // Consuming turns the one pending key into one achievement and leaves nothing pending.
    store->consumePendingAchievementsOfTypes(*store->activityTypesWithPendingAchievements());
    EXPECT_EQ(rowing->numberOfAchievements(), 1);
    EXPECT_FALSE(store->activityTypesWithPendingAchievements());

    platform::UndoManager undo;
    store->setUndoManager(&undo);
    store->startObservingData();
    // Toggling pace on makes Rowing count as a running activity, and toggling back clears it.
    // Although the store observes its data with an undo manager set, the toggles record no undo
    // step and leave the store clean.
    store->toggleUsesPaceForActivityType(QStringLiteral("Rowing"));
    EXPECT_TRUE(rowing->isRunningActivity());
    store->toggleUsesPaceForActivityType(QStringLiteral("Rowing"));
    EXPECT_FALSE(store->usesPaceForActivityType(QStringLiteral("Rowing")));
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(store->isDirty());
}

TEST(ActivityTypesStoreTest, SortedListsFollowTheItems)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    // The list is sorted by localized name with locale-aware comparison, with Aerobics first; the
    // loop checks each neighbouring pair.
    const auto sorted = store->sortedItems();
    ASSERT_EQ(sorted.size(), 113);
    EXPECT_EQ(sorted.first()->uniqueId(), QStringLiteral("Aerobics"));
    for (qsizetype i = 1; i < sorted.size(); ++i)
        EXPECT_LE(QString::localeAwareCompare(sorted[i - 1]->localizedName(), sorted[i]->localizedName()), 0);

    int changes = 0;
    // Observes the list with the placeholder, where one addition must fire exactly one change.
    auto observation = store->observe(QStringLiteral("sortedItemsWithPlaceholder"), 0,
                                      [&](const platform::KeyValueChange&) { ++changes; });
    store->addNewType();
    EXPECT_EQ(changes, 1);
    // The 114 types after the addition plus one placeholder give 115.
    EXPECT_EQ(store->sortedItemsWithPlaceholder().size(), 115);
    // Five intensity assignments are offered, and the one at index 3 is the swimming pace.
    EXPECT_EQ(store->availableIntensityAssignments().size(), 5);
    EXPECT_EQ(store->availableIntensityAssignments().at(3)->description(), QStringLiteral("Swimming Pace"));
}

TEST(ActivityTypesStoreTest, ActivitiesReadTheirTypeThroughTheStore)
{
    FakeLibraryDocument document;
    document.types = std::make_shared<TarvikActivityTypes>();
    auto activity = std::make_shared<Activity>();
    // The activity looks its type up through the document's store, so the document must be set
    // before the id.
    activity->setTarvikData(&document);
    activity->setActivityTypeId(QStringLiteral("Swimming"));
    EXPECT_EQ(activity->localizedActivityType(), QStringLiteral("Swimming"));
    ASSERT_TRUE(activity->activityType());
    EXPECT_TRUE(activity->activityType()->isSwimmingActivity());
    // Key-value access returns the very instance the store holds.
    const auto byKey = platform::kvc::fromVariant<TarvikActivityType::Ref>(activity->valueForKey(QStringLiteral("activityType")));
    EXPECT_EQ(byKey, document.types->activityTypeForId(QStringLiteral("Swimming")));
    // An id the store lacks leaves the activity with no type.
    activity->setActivityTypeId(QStringLiteral("Gone"));
    EXPECT_FALSE(activity->activityType());
}

TEST(ActivityTypesStoreTest, TakingOverAndCopyingTypesOfAnotherStore)
{
    const auto ours = std::make_shared<TarvikActivityTypes>();
    const auto theirs = std::make_shared<TarvikActivityTypes>();
    const auto extra = theirs->addNewType();
    extra->setImportCounter(std::make_shared<TarvikActivityTypeAchievementCounter>(1, 0, 0));
    extra->setPendingAchievements({kTarvikActivityTypeAchievementDurationKey});
    theirs->activityTypeForId(QStringLiteral("Biking"))->setIntensityAssignment(4);

    // Types whose ids ours lacks move over as the same objects. The new type is appended (113 + 1
    // = 114), is now owned by ours, and has its import counter and pending achievements cleared. A
    // type both stores have, like Biking, keeps our settings, so its intensity stays 2.
    ours->addUniqueTypesFrom(*theirs);
    EXPECT_EQ(ours->items().size(), 114);
    EXPECT_EQ(ours->items().last(), extra);
    EXPECT_EQ(extra->owner(), ours.get());
    EXPECT_FALSE(extra->importCounter());
    EXPECT_TRUE(extra->pendingAchievements().isEmpty());
    EXPECT_EQ(ours->activityTypeForId(QStringLiteral("Biking"))->intensityAssignment(), 2);

    // This call does overwrite the user-facing settings of types both stores have, so Biking takes
    // their intensity of 4.
    ours->copyUserfacingPropertiesFrom(*theirs);
    EXPECT_EQ(ours->activityTypeForId(QStringLiteral("Biking"))->intensityAssignment(), 4);

    // A copy has copies of the types, the default by id and no pace set.
    ours->setActivityType(ours->activityTypeForId(QStringLiteral("Hiking")), true);
    // The copy holds 114 types of its own, as distinct objects owned by the copy.
    const auto copy = ours->copy();
    EXPECT_EQ(copy->items().size(), 114);
    EXPECT_NE(copy->items().first(), ours->items().first());
    EXPECT_EQ(copy->items().first()->owner(), copy.get());
    EXPECT_EQ(copy->defaultActivityType(), copy->activityTypeForId(QStringLiteral("Hiking")));
    EXPECT_TRUE(copy->idsOfTypesUsingPace().isEmpty());
    // theirs has no default set, so its copy's default is the null placeholder.
    const auto plainCopy = theirs->copy();
    EXPECT_EQ(plainCopy->defaultActivityType(), plainCopy->nullPlaceHolder());
    // The copy resolves names as its original does, and renaming in one leaves the other alone.
    EXPECT_EQ(copy->activityTypeForIdOrName(extra->name().toUpper(), false), copy->items().last());
    copy->items().last()->setLocalizedName(QStringLiteral("Renamed"));
    EXPECT_EQ(copy->activityTypeForIdOrName(QStringLiteral("renamed"), false), copy->items().last());
    EXPECT_FALSE(ours->activityTypeForIdOrName(QStringLiteral("renamed"), false));
}

TEST(ActivityTypesStoreTest, NewStoresHoldTheirOwnTypesTranslatedByTheCurrentTables)
{
    const auto before = std::make_shared<TarvikActivityTypes>();
    const auto other = std::make_shared<TarvikActivityTypes>();
    // Two stores never share type instances, so a rename in one leaves the other's names and index
    // alone.
    EXPECT_NE(before->activityTypeForId(QStringLiteral("Biking")), other->activityTypeForId(QStringLiteral("Biking")));
    before->activityTypeForId(QStringLiteral("Golfing"))->setLocalizedName(QStringLiteral("Minigolf"));
    EXPECT_EQ(other->activityTypeForId(QStringLiteral("Golfing"))->name(), QStringLiteral("Golfing"));
    EXPECT_FALSE(other->activityTypeForIdOrName(QStringLiteral("minigolf"), false));
    // In a fresh store, Running uses pace by default.
    EXPECT_TRUE(other->usesPaceForActivityType(QStringLiteral("Running")));

    // Stores made after the tables change see the translations, while one made before keeps the
    // names it was built with.
    const TranslatedResources translated;
    const auto after = std::make_shared<TarvikActivityTypes>();
    EXPECT_EQ(after->activityTypeForIdOrName(QStringLiteral("radfahren"), false),
              after->activityTypeForId(QStringLiteral("Biking")));
    EXPECT_TRUE(after->localizedCategories().contains(QStringLiteral("Radsport")));
    EXPECT_FALSE(before->activityTypeForIdOrName(QStringLiteral("radfahren"), false));
}

} // namespace
