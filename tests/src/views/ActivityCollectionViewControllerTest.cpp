#include "ViewsTestDocument.h"

#include "platform/ui/QZArrayController.h"
#include "framework/controls/QZCollectionView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "framework/controls/QZCollectionViewController.h"
#include "platform/graphics/LayerRenderer.h"
#include "src/views/ActivityCollectionViewController.h"

#include <QDir>
#include <gtest/gtest.h>

using tarvik::test::ViewsTestDocument;

TEST(ActivityCollectionViewControllerTest, DisplayModesAndButtonActions)
{
    EXPECT_EQ(ActivityCollectionViewController::itemSizeForDisplayMode(0), QSizeF(226, 170));
    EXPECT_EQ(ActivityCollectionViewController::itemSizeForDisplayMode(1), QSizeF(128, 170));
    EXPECT_EQ(ActivityCollectionViewController::itemSizeForDisplayMode(2), QSizeF(128, 92));
    EXPECT_TRUE(ActivityCollectionViewController::itemSizeForDisplayMode(3).isEmpty());

    ViewsTestDocument document;
    ActivityCollectionViewController grid(document.data);
    grid.setDisplayMode(1);
    EXPECT_EQ(grid.activityController().displayMode(), 1);
    grid.setDisplayMode(7); // ignored
    EXPECT_EQ(grid.activityController().displayMode(), 1);

    EXPECT_EQ(ActivityCollectionViewController::actionForButton(1), QStringLiteral("showCurrentActivityWeather:"));
    EXPECT_EQ(ActivityCollectionViewController::actionForButton(2), QStringLiteral("editCurrentActivityType:"));
    EXPECT_EQ(ActivityCollectionViewController::actionForButton(3), QStringLiteral("showCurrentActivityLaps:"));
    EXPECT_EQ(ActivityCollectionViewController::actionForButton(4), QStringLiteral("showCurrentActivityEquipment:"));
    EXPECT_TRUE(ActivityCollectionViewController::actionForButton(5).isEmpty());
}

TEST(ActivityCollectionViewControllerTest, OnScreenTilesAreUsedOnceAndReleased)
{
    ViewsTestDocument document;
    ActivityCollectionViewController grid(document.data);
    const auto item = document.activities[0];
    const auto weather = item->weatherData();
    ASSERT_TRUE(weather);
    const bool activityObservedBefore = item->isObserved();
    const bool weatherObservedBefore = weather->isObserved();
    grid.collectionViewWillDisplayItem(grid.collectionV(), item, 0, nullptr);
    grid.collectionViewWillDisplayItem(grid.collectionV(), item, 0, nullptr);
    EXPECT_EQ(grid.observedActivityCount(), 1);
    EXPECT_TRUE(item->isObserved());
    EXPECT_TRUE(weather->isObserved());
    // A change while shown reaches the grid without harm.
    item->setCalories(999);
    weather->setTemperature(3.0);
    grid.collectionViewWillRemoveItem(grid.collectionV(), item, 0);
    grid.collectionViewWillRemoveItem(grid.collectionV(), item, 0);
    EXPECT_EQ(grid.observedActivityCount(), 0);
    EXPECT_EQ(item->isObserved(), activityObservedBefore);
    EXPECT_EQ(weather->isObserved(), weatherObservedBefore);
}

TEST(ActivityCollectionViewControllerTest, SectionsFollowTheGroupKey)
{
    ViewsTestDocument document;
    ActivityCollectionViewController grid(document.data);
    grid.setGroupByKey(QStringLiteral("dateGroup"));
    EXPECT_TRUE(grid.collectionV()->supportsSections());
    grid.collectionViewWillBeginEnumeratingSection(grid.collectionV());
    QList<qint64> entries;
    for (qsizetype i = 0; i < document.activities.size(); ++i)
        entries << grid.collectionViewNeedsSectionIndexForItem(grid.collectionV(), document.activities[i], i);
    grid.collectionViewDidEndEnumeratingSection(grid.collectionV());
    EXPECT_EQ(entries, (QList<qint64>{0, 0, 0, 0, 0, 0, 1}));
    ASSERT_EQ(grid.sectionIndex().sections().size(), 2);
    EXPECT_FALSE(grid.sectionIndex().sections().first().statusText().isEmpty());

    // An unknown stored key: the grid shows no sections.
    grid.setGroupByKey(QStringLiteral("weekGroup"));
    EXPECT_FALSE(grid.collectionV()->supportsSections());
    EXPECT_EQ(grid.collectionViewNeedsSectionIndexForItem(grid.collectionV(), document.activities[0], 0),
              kQZCollectionViewNoSectionIdentifier);
}

TEST(ActivityCollectionViewControllerTest, DocumentPreferencesDriveOrderSectionsAndMode)
{
    ViewsTestDocument document;
    TarvikDocumentPreferences* preferences = document.data->preferences();
    ActivityCollectionViewController grid(document.data);
    ASSERT_EQ(grid.preferences(), preferences);
    auto keys = [&] {
        QStringList list;
        for (const auto& descriptor : grid.sortDescriptors())
            list << descriptor->key();
        return list;
    };
    preferences->setActivityCollectionGroupByKey(QStringLiteral("dateGroup"));
    preferences->setActivityCollectionSortKey(QStringLiteral("distance"));
    EXPECT_EQ(keys(), (QStringList{"dateGroup", "distance", "date"}));
    EXPECT_TRUE(grid.collectionV()->supportsSections());

    grid.setEssentialDisplayMode();
    EXPECT_EQ(preferences->activityCollectionDisplayMode(), 2);
    EXPECT_EQ(grid.activityController().displayMode(), 2);

    // A stored key this version does not know: no sections, the grid still shows.
    preferences->setActivityCollectionGroupByKey(QStringLiteral("weekGroup"));
    EXPECT_FALSE(grid.collectionV()->supportsSections());
    EXPECT_EQ(keys(), (QStringList{"distance", "date"}));
    preferences->setActivityCollectionGroupByKey(std::nullopt);
    EXPECT_FALSE(grid.collectionV()->supportsSections());

    // The context menu's tile-size submenu ticks the stored mode and performs through the actions.
    platform::Menu menu;
    grid.addCustomMenuItemsToMenu(menu);
    const auto& submenu = menu.items().back()->submenu();
    ASSERT_TRUE(submenu);
    ASSERT_EQ(submenu->numberOfItems(), 3);
    EXPECT_EQ(submenu->itemAtIndex(0)->title(), QStringLiteral("Standard"));
    for (int mode = 0; mode < 3; ++mode) {
        EXPECT_TRUE(grid.validateMenuItem(*submenu->itemAtIndex(mode)));
        EXPECT_EQ(submenu->itemAtIndex(mode)->state(),
                  mode == 2 ? platform::ControlStateValueOn : platform::ControlStateValueOff);
    }
    EXPECT_TRUE(grid.performAction(submenu->itemAtIndex(1)->action(), nullptr));
    EXPECT_EQ(preferences->activityCollectionDisplayMode(), 1);
}

// The screenshot: the document's activities in standard tiles grouped by month.
TEST(ActivityCollectionScreenshotTest, GridGroupedByMonth)
{
    ViewsTestDocument document;
    ActivityCollectionViewController grid(document.data);
    document.data->preferences()->setActivityCollectionGroupByKey(QStringLiteral("dateGroup"));
    QList<platform::ObjectRef> objects;
    for (const auto& activity : document.activities)
        objects << activity;
    grid.contentObjectsController()->setContent(objects);
    grid.collectionV()->setFrameSize(QSizeF(940, 640));
    // Selection goes through the content controller.
    grid.setCurrentSelection({document.activities[3]});
    EXPECT_EQ(grid.currentObject(), document.activities[3]);
    EXPECT_EQ(grid.currentObjectCollection().first(), document.activities[5]); // newest first
    const QImage image = platform::LayerRenderer::renderToImage(*grid.collectionV()->controller()->containerLayer(),
                                                                QSizeF(940, 640), 1.0, QColor(236, 236, 236));
    EXPECT_FALSE(image.isNull());
    const QString dir = QStringLiteral(TARVIK_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(QDir(dir).filePath(QStringLiteral("views-activity-grid.png"))));
}
