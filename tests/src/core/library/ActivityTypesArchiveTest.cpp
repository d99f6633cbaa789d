/*
 * Tests archiving the whole TarvikActivityTypes store through the archivedStore and
 * storeFromArchive helpers and stored fixture archives. It covers writing the default id only when
 * a real default is set and the file wrapper's contents. It also checks the types added or patched
 * when reading older archives, legacy forms of fields and images, rejection of a wrong class, and
 * a default id that matches no type.
 */
#include "LibraryTestSupport.h"

#include "platform/core/Exception.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(ActivityTypesArchiveTest, NewStoreRoundTripsWithThePlaceholderAsDefault)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    store->toggleUsesPaceForActivityType(QStringLiteral("Rowing"));
    // A new store's default is the placeholder, so no defaultTypeId key is written.
    const QByteArray data = archivedStore(store);
    EXPECT_FALSE(data.contains("defaultTypeId"));

    const auto read = storeFromArchive(data);
    ASSERT_TRUE(read);
    EXPECT_EQ(idsOf(read->items()), idsOf(store->items()));
    // With no stored id, the read store falls back to its own placeholder as default.
    EXPECT_EQ(read->defaultActivityType(), read->nullPlaceHolder());
    EXPECT_EQ(read->idsOfTypesUsingPace(), store->idsOfTypesUsingPace());
    // The read items are owned by the store that read them, and reading leaves that store clean.
    EXPECT_EQ(read->items().first()->owner(), read.get());
    EXPECT_FALSE(read->isDirty());

    store->setActivityType(store->activityTypeForId(QStringLiteral("Yoga")), true);
    EXPECT_EQ(storeFromArchive(archivedStore(store))->defaultActivityType()->uniqueId(), QStringLiteral("Yoga"));
}

TEST(ActivityTypesArchiveTest, FileWrapperHoldsTheStoreUnderItsRootKey)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    const platform::FileWrapperRef file = store->fileWrapper();
    ASSERT_TRUE(file && file->isRegularFile());
    EXPECT_EQ(file->preferredFilename(), QStringLiteral("activityTypes"));
    const auto read = storeFromArchive(*file->regularFileContents());
    ASSERT_TRUE(read);
    // The file contents read back as the full list of built-in types, 113 here.
    EXPECT_EQ(read->items().size(), 113);
}

TEST(ActivityTypesArchiveTest, AnArchiveBeforeVersion531GainsDogWalkingOnce)
{
    const auto read = storeFromArchive(libraryFixture(QStringLiteral("types-before-v531.archive")));
    ASSERT_TRUE(read);
    EXPECT_EQ(idsOf(read->items()),
              (QStringList{QStringLiteral("Biking"), QStringLiteral("Running"), QStringLiteral("Dog Walking")}));
    EXPECT_EQ(read->defaultActivityType()->uniqueId(), QStringLiteral("Running"));
    EXPECT_TRUE(read->defaultActivityType()->isDefault());
    EXPECT_EQ(read->items().last()->owner(), read.get());

    const auto again = storeFromArchive(archivedStore(read));
    ASSERT_TRUE(again);
    EXPECT_EQ(idsOf(again->items()), idsOf(read->items()));
}

TEST(ActivityTypesArchiveTest, AnArchiveBeforeNauticalUnitsPatchesTheTypesItHas)
{
    const auto read = storeFromArchive(libraryFixture(QStringLiteral("types-before-nautical-units.archive")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->items().size(), 3);
    for (const auto& type : read->items())
        EXPECT_TRUE(type->usesNauticalUnits()) << qPrintable(type->uniqueId());
    // The patch sets nautical units on the types present but does not add missing ones.
    EXPECT_FALSE(read->activityTypeForId(QStringLiteral("Fishing")));
}

TEST(ActivityTypesArchiveTest, OlderFormsOfTypes)
{
    const QByteArray data = libraryFixture(QStringLiteral("types-legacy-forms.archive"));
    const auto read = storeFromArchive(data);
    ASSERT_TRUE(read);
    const auto& items = read->items();
    ASSERT_EQ(items.size(), 4);

    // Unnamed types are numbered in list order.
    EXPECT_EQ(items[0]->name(), QStringLiteral("Unnamed 1"));
    // Only unnamed types are counted: items[1] has a name, so items[2] becomes Unnamed 2. The
    // lookup finds it by the lower-case name.
    EXPECT_EQ(items[2]->name(), QStringLiteral("Unnamed 2"));
    EXPECT_EQ(read->activityTypeForIdOrName(QStringLiteral("unnamed 2"), false), items[2]);

    // Only a ".png" that ends the name is cut.
    EXPECT_EQ(items[0]->imageName(), QStringLiteral("atb_biking"));
    // Only one ".png" is cut, and only at the end, so a doubled suffix keeps one.
    EXPECT_EQ(items[1]->imageName(), QStringLiteral("atb_biking.png.png"));

    // "inactive" is archived negated: missing means active.
    EXPECT_TRUE(items[0]->isActive());
    EXPECT_FALSE(items[1]->isActive());
    const auto again = storeFromArchive(archivedStore(read));
    EXPECT_FALSE(again->items()[1]->isActive());
    EXPECT_TRUE(again->items()[0]->isActive());

    // A type without an id gets a new one at every read.
    EXPECT_EQ(items[3]->uniqueId().size(), 36);
    // Each read generates a new id, so two reads of the same data disagree.
    EXPECT_NE(storeFromArchive(data)->items()[3]->uniqueId(), items[3]->uniqueId());

    // Pending keys read back, but without totals since loading the type is not among those to celebrate.
    EXPECT_EQ(items[2]->pendingAchievements(), QSet<QString>{kTarvikActivityTypeAchievementDistanceKey});
    EXPECT_EQ(items[2]->numberOfAchievements(), 2);
    ASSERT_TRUE(items[2]->importCounter());
    EXPECT_EQ(items[2]->importCounter()->numberOfActivities(), 3);
    // The store's list of types with pending achievements stays empty, because loading is not an
    // import.
    EXPECT_FALSE(read->activityTypesWithPendingAchievements());
}

TEST(ActivityTypesArchiveTest, LegacyImageObjectsReadAsImagesOrAsNone)
{
    tarvik::test::LogCapture log;
    const auto read = storeFromArchive(libraryFixture(QStringLiteral("types-legacy-images.archive")));
    ASSERT_TRUE(read);
    const auto pictured = read->activityTypeForId(QStringLiteral("Pictured"));
    ASSERT_FALSE(pictured->image().isNull());
    EXPECT_EQ(pictured->image().size(), QSizeF(4, 3));
    EXPECT_EQ(pictured->image().bitmap().pixelColor(1, 1), QColor(200, 40, 20));

    const auto damaged = read->activityTypeForId(QStringLiteral("Damaged"));
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(damaged->image().isNull());
    // An image that cannot be decoded gives no image and one log line, and the other types still
    // load.
    EXPECT_EQ(log.lines.filter(QStringLiteral("archived image")).size(), 1);

    // Saved again, the picture travels as PNG.
    const QByteArray data = archivedStore(read);
    // Once re-saved, the legacy image is written as PNG under the image_png key.
    EXPECT_TRUE(data.contains("image_png"));
    EXPECT_EQ(storeFromArchive(data)->activityTypeForId(QStringLiteral("Pictured"))->image().size(), QSizeF(4, 3));
}

TEST(ActivityTypesArchiveTest, AValueOfTheWrongClassFailsTheArchive)
{
    registerLibraryClasses();
    platform::Error error;
    const platform::CodedValue value = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
        {QStringLiteral("TarvikActivityTypes")}, libraryFixture(QStringLiteral("types-wrong-class.archive")),
        QStringLiteral("activityTypes"), &error);
    // A wrong class yields a nil value and a filled error instead of a partial store.
    EXPECT_TRUE(value.isNil());
    EXPECT_FALSE(error.localizedDescription().isEmpty());
}

TEST(ActivityTypesArchiveTest, ADefaultIdOfNoTypeLeavesNoDefault)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    const auto rowing = store->activityTypeForId(QStringLiteral("Rowing"));
    store->setActivityType(rowing, true);
    // Removing the type this way leaves the default pointing at it, so its id is still written.
    store->internalRemoveActivityType(rowing); // the default stays, as earlier versions left it
    const QByteArray data = archivedStore(store);
    ASSERT_TRUE(data.contains("defaultTypeId"));
    const auto read = storeFromArchive(data);
    ASSERT_TRUE(read);
    // No type matches the stored id, so there is no default, not even the placeholder.
    EXPECT_EQ(read->defaultActivityType(), nullptr);
    EXPECT_FALSE(read->nullPlaceHolder()->isDefault());
}

} // namespace
