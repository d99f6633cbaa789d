/*
 * Tests the built-in activity type table that a new TarvikActivityTypes store fills itself with:
 * its order and count, the values each row assigns, the pace list and image names, how colours are
 * resolved from a colour list, and the lists of types added per version. Each test builds its own
 * store or calls the free default-type functions, so nothing carries over between tests. The
 * colour test writes a small colour file into a temporary folder and reads it through QZColorList,
 * so only its three entries can supply stored colours there.
 */
#include "LibraryTestSupport.h"

#include "src/core/library/BuiltInActivityTypes.h"

#include "framework/drawing/QZColorList.h"
#include "framework/drawing/QZColors.h"
#include "framework/drawing/QZImageCache.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::Color;

namespace {

TEST(BuiltInActivityTypesTest, NewStoreHoldsTheTableInOrderWithThePlaceholderAsDefault)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    const auto& items = store->items();
    // The count is checked with ASSERT so the fixed index lookups below cannot run past the list.
    ASSERT_EQ(items.size(), 113);
    EXPECT_EQ(items.first()->uniqueId(), QStringLiteral("Biking"));
    EXPECT_EQ(items.at(71)->uniqueId(), QStringLiteral("Road Cycling")); // the base list ends here
    EXPECT_EQ(items.at(72)->uniqueId(), QStringLiteral("Aerobics"));     // version 322 begins
    EXPECT_EQ(items.at(111)->uniqueId(), QStringLiteral("Dog Walking"));
    EXPECT_EQ(items.last()->uniqueId(), QStringLiteral("Other"));
    // Every built-in row uses its name as its id, points back to the store that made it and starts
    // active.
    for (const auto& type : items) {
        EXPECT_EQ(type->uniqueId(), type->name());
        EXPECT_EQ(type->owner(), store.get());
        EXPECT_TRUE(type->isActive());
    }

    // The placeholder is the new store's default type but stays out of items(). It appears only at
    // the head of the sorted list, which is why that list holds 114 entries, one more than the
    // table.
    const auto& placeholder = store->defaultActivityType();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder, store->nullPlaceHolder());
    EXPECT_EQ(placeholder->name(), QStringLiteral("None"));
    EXPECT_TRUE(placeholder->uniqueId().isEmpty());
    EXPECT_FALSE(placeholder->isActive());
    EXPECT_FALSE(items.contains(placeholder));
    EXPECT_EQ(store->sortedItemsWithPlaceholder().first(), placeholder);
    EXPECT_EQ(store->sortedItemsWithPlaceholder().size(), 114);
}

TEST(BuiltInActivityTypesTest, TableRows)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    struct Row {
        const char* id;
        QString category;
        qint32 intensity;
        const char* partName; // localisation key
        bool nautical;
        bool localTimezone;
    };
    const Row rows[] = {
        {"Swimming", ActivityCategory::WaterSports, 3, "AT:PN:SWIMMING:Length", false, false},
        {"Open Water Swimming", ActivityCategory::WaterSports, 0, "AT:PN:SWIMMING:Length", false, false},
        {"E-Biking", ActivityCategory::Biking, 0, "AT:PN:BIKING:Lap", false, false},
        {"Gravel Biking", ActivityCategory::Biking, 0, "AT:PN:BIKING:Lap", false, false},
        {"Exercise Biking", ActivityCategory::Biking, 0, "AT:PN:BIKING:Lap", false, true},
        {"Roller Biking", ActivityCategory::Biking, 2, "AT:PN:BIKING:Lap", false, true},
        {"Hydrofoiling", ActivityCategory::WaterSports, 0, "AT:PN:SAIL:Leg", true, false},
        {"Sailing", ActivityCategory::WaterSports, 0, "AT:PN:SAIL:Leg", true, false},
        {"Flying", ActivityCategory::Misc, 0, "AT:PN:FLIGHT:Flight", false, false}, // only the load upgrade sets it
        {"Running", ActivityCategory::Running, 4, "AT:PN:RUNNING:Lap", false, false},
        {"Bowling", ActivityCategory::BallGame, 0, "AT:PN:BOWLING:Frame", false, false},
        {"Other", ActivityCategory::Misc, 0, "AT:PN:SECTION:Section", false, false},
    };
    // SCOPED_TRACE puts the row's id into any failure message, so a mismatch names its row. Part
    // names are compared as raw localisation keys, not as translated text.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const auto type = store->activityTypeForId(QString::fromLatin1(row.id));
        ASSERT_TRUE(type);
        EXPECT_EQ(type->category(), row.category);
        EXPECT_EQ(type->intensityAssignment(), row.intensity);
        EXPECT_EQ(type->activityPartName(), QString::fromLatin1(row.partName));
        EXPECT_EQ(type->usesNauticalUnits(), row.nautical);
        EXPECT_EQ(type->alwaysUsesLocalTimezone(), row.localTimezone);
    }

    // Swimming's exercise keys carry the same SWIMMING group as its part name. Hydrofoiling's
    // counted-units key carries the SAIL group, as its part name does.
    const auto swimming = store->activityTypeForId(QStringLiteral("Swimming"));
    EXPECT_EQ(swimming->exerciseName(), QStringLiteral("AT:EN:SWIMMING:Stroke"));
    EXPECT_EQ(swimming->exerciseGroupName(), QStringLiteral("AT:IN:SWIMMING:Interval"));
    EXPECT_EQ(swimming->exerciseCountedUnitsName(), QStringLiteral("AT:NU:SWIMMING:Strokes"));
    EXPECT_EQ(swimming->exerciseIsActiveName(), QStringLiteral("AT:AN:SWIMMING:Active"));
    EXPECT_EQ(store->activityTypeForId(QStringLiteral("Hydrofoiling"))->exerciseCountedUnitsName(),
              QStringLiteral("AT:NU:SAIL:Tacks"));

    // Bowling's group has no exercise name: an empty key, so no exercise field.
    const auto bowling = store->activityTypeForId(QStringLiteral("Bowling"));
    EXPECT_TRUE(bowling->exerciseName().isEmpty());
    EXPECT_FALSE(bowling->hasExercise());
    // An empty exercise name turns off only hasExercise: counted units and part details are still
    // reported, and the part name resolves to its translated text.
    EXPECT_TRUE(bowling->hasExerciseCountedUnits());
    EXPECT_TRUE(bowling->hasPartDetails());
    EXPECT_EQ(bowling->localizedActivityPartName(), QStringLiteral("Frame"));
}

TEST(BuiltInActivityTypesTest, PaceTypesAndImageNames)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    // A new store lists 17 types as using pace. Track and Field is one of them and Biking is not.
    EXPECT_EQ(store->idsOfTypesUsingPace().size(), 17);
    EXPECT_TRUE(store->usesPaceForActivityType(QStringLiteral("Track and Field")));
    EXPECT_TRUE(store->activityTypeForId(QStringLiteral("Soccer"))->isRunningActivity());
    EXPECT_FALSE(store->usesPaceForActivityType(QStringLiteral("Biking")));

    // Each image name is atb_ followed by the type name lower-cased, with spaces and hyphens
    // dropped, as these two cases and Stand-Up Paddle Boarding below show.
    EXPECT_EQ(store->activityTypeForId(QStringLiteral("Cross Country Skiing"))->imageName(),
              QStringLiteral("atb_crosscountryskiing"));
    EXPECT_EQ(store->activityTypeForId(QStringLiteral("E-Biking"))->imageName(), QStringLiteral("atb_ebiking"));
    // Every built-in image is among the resources.
    for (const auto& type : store->items())
        EXPECT_FALSE(QZImageCache::imageNamed(type->imageName()).isNull()) << qPrintable(type->imageName());
    // The prerender count equals the 113 built-in types.
    EXPECT_EQ(store->prerenderSmallIOSImages(), 113);
}

TEST(BuiltInActivityTypesTest, ColoursComeFromTheTypeEntryThenTheCategoryEntry)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("QZColors.clr")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each line holds a key and three colour components: two type keys made of at_ plus the name,
    // and one category key. Kayaking has no line of its own and takes the water sports blue.
    // Shopping has neither kind of entry, so its stored colour stays null.
    file.write("at_cross_country_skiing 0.1 0.2 0.3\nat_hang-gliding 0.4 0.5 0.6\nac:water_sports 0 0 1\n");
    // Closing flushes the written lines before QZColorList reads the file by name.
    file.close();
    const QZColorList colors(file.fileName());

    QHash<QString, Color> byId;
    // No owner is passed, and the custom list replaces the shared one.
    for (const auto& type : defaultActivityTypes(nullptr, colors))
        byId.insert(type->uniqueId(), type->storedColor());
    EXPECT_EQ(byId.size(), 113);
    EXPECT_EQ(byId.value(QStringLiteral("Cross Country Skiing")), Color::calibratedRGB(0.1, 0.2, 0.3));
    EXPECT_EQ(byId.value(QStringLiteral("Hang-Gliding")), Color::calibratedRGB(0.4, 0.5, 0.6));
    EXPECT_EQ(byId.value(QStringLiteral("Kayaking")), Color::calibratedRGB(0, 0, 1));
    EXPECT_TRUE(byId.value(QStringLiteral("Shopping")).isNull());

    // Without an entry of its own the category's default colour shows.
    const auto cheerleading = defaultActivityTypesAddedInVersion(322, nullptr, colors).at(4);
    // Index 4 of the version-322 list is Cheerleading. Unlike storedColor(), color() falls back to
    // the category's default, brown here, because the custom file has no Cheerleading line.
    EXPECT_EQ(cheerleading->uniqueId(), QStringLiteral("Cheerleading"));
    EXPECT_EQ(cheerleading->color(), QZColors::brownColor());

    // The shipped list has an entry for every type.
    const auto store = std::make_shared<TarvikActivityTypes>();
    for (const auto& type : store->items())
        EXPECT_FALSE(type->storedColor().isNull()) << qPrintable(type->uniqueId());
}

TEST(BuiltInActivityTypesTest, VersionListsAndImageNameRule)
{
    // Version 322 adds 24 types and version 340 adds six. Version 531's list starts with Dog
    // Walking, and version 0 adds nothing.
    EXPECT_EQ(defaultActivityTypesAddedInVersion(322, nullptr, QZColorList::sharedColorList()).size(), 24);
    EXPECT_EQ(defaultActivityTypesAddedInVersion(340, nullptr, QZColorList::sharedColorList()).size(), 6);
    EXPECT_EQ(defaultActivityTypesAddedInVersion(531, nullptr, QZColorList::sharedColorList()).first()->uniqueId(),
              QStringLiteral("Dog Walking"));
    EXPECT_TRUE(defaultActivityTypesAddedInVersion(0, nullptr, QZColorList::sharedColorList()).isEmpty());
    EXPECT_EQ(defaultImageNameForTypeName(QStringLiteral("Stand-Up Paddle Boarding")),
              QStringLiteral("atb_standuppaddleboarding"));
}

} // namespace
