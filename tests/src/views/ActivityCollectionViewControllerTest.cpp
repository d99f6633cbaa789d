/*
 * Exercises the activity grid controller from outside: its fixed tables of tile sizes and button
 * actions, how it observes activities while their tiles are shown, how a group key becomes
 * sections, and how document preferences set sort order, sections and tile mode. The ShownGridTest
 * fixture builds a grid bound to a document, grouped by dateGroup, reporting selections and tile
 * actions to a recording responder, activated and laid out at 940 by 640 under a manual clock.
 * Tests then drive time, scrolling, clicks and unit changes and read back sections, anchors and
 * the responder's records. Other tests check teardown in either order: the tile view deleted
 * before the grid, or the grid before the window holding its view.
 */
#include "ViewsTestDocument.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Clock.h"
#include "platform/ui/Responder.h"
#include "tests/src/core/model/ActivityTestDoubles.h"

#include "platform/ui/QZArrayController.h"
#include "framework/controls/QZCollectionView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "framework/controls/QZCollectionViewController.h"
#include "platform/graphics/LayerRenderer.h"
#include "src/views/ActivityCollectionViewController.h"

#include <QDir>
#include <QPointer>
#include <gtest/gtest.h>

using tarvik::test::ViewsTestDocument;

TEST(ActivityCollectionViewControllerTest, DisplayModesAndButtonActions)
{
    // Modes 0, 1 and 2 map to fixed tile sizes: mode 1 narrows mode 0 and mode 2 also shortens it.
    // Any other mode gives an empty size, as mode 3 shows.
    EXPECT_EQ(ActivityCollectionViewController::itemSizeForDisplayMode(0), QSizeF(226, 170));
    EXPECT_EQ(ActivityCollectionViewController::itemSizeForDisplayMode(1), QSizeF(128, 170));
    EXPECT_EQ(ActivityCollectionViewController::itemSizeForDisplayMode(2), QSizeF(128, 92));
    EXPECT_TRUE(ActivityCollectionViewController::itemSizeForDisplayMode(3).isEmpty());

    ViewsTestDocument document;
    ActivityCollectionViewController grid(document.data);
    // The mode set on the grid is read back from its activity controller, so the two must stay in
    // step.
    grid.setDisplayMode(1);
    EXPECT_EQ(grid.activityController().displayMode(), 1);
    grid.setDisplayMode(7); // ignored
    EXPECT_EQ(grid.activityController().displayMode(), 1);

    // Buttons are numbered from 1, and each maps to the action name a click on it sends. Number 5
    // has no action and gives an empty string.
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
    // The prior states are recorded so the end checks compare with them, instead of assuming
    // nothing else observed these objects.
    const bool activityObservedBefore = item->isObserved();
    const bool weatherObservedBefore = weather->isObserved();
    // The same item and index twice: the grid must still count one observed activity, and must
    // observe the activity's weather as well.
    grid.collectionViewWillDisplayItem(grid.collectionV(), item, 0, nullptr);
    grid.collectionViewWillDisplayItem(grid.collectionV(), item, 0, nullptr);
    EXPECT_EQ(grid.observedActivityCount(), 1);
    EXPECT_TRUE(item->isObserved());
    EXPECT_TRUE(weather->isObserved());
    // A change while shown reaches the grid without harm.
    item->setCalories(999);
    weather->setTemperature(3.0);
    // Two removals after two displays must bring the count to zero and not below, and must give
    // both objects back their prior observation state.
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
    // The per-item section queries are bracketed by the begin and end calls, as one enumeration
    // pass.
    grid.collectionViewWillBeginEnumeratingSection(grid.collectionV());
    QList<qint64> entries;
    for (qsizetype i = 0; i < document.activities.size(); ++i)
        entries << grid.collectionViewNeedsSectionIndexForItem(grid.collectionV(), document.activities[i], i);
    grid.collectionViewDidEndEnumeratingSection(grid.collectionV());
    // In fixture order, the first six activities fall in section 0 and the seventh in section 1.
    // Each section built has a non-empty status line.
    EXPECT_EQ(entries, (QList<qint64>{0, 0, 0, 0, 0, 0, 1}));
    ASSERT_EQ(grid.sectionIndex().sections().size(), 2);
    EXPECT_FALSE(grid.sectionIndex().sections().first().statusText().isEmpty());

    // An unknown stored key: the grid shows no sections.
    grid.setGroupByKey(QStringLiteral("weekGroup"));
    EXPECT_FALSE(grid.collectionV()->supportsSections());
    // With no sections, each item gets the no-section identifier instead of an index.
    EXPECT_EQ(grid.collectionViewNeedsSectionIndexForItem(grid.collectionV(), document.activities[0], 0),
              kQZCollectionViewNoSectionIdentifier);
}

TEST(ActivityCollectionViewControllerTest, DocumentPreferencesDriveOrderSectionsAndMode)
{
    ViewsTestDocument document;
    TarvikDocumentPreferences* preferences = document.data->preferences();
    ActivityCollectionViewController grid(document.data);
    // The grid holds the document's own preferences object, so the setters below reach the grid
    // without any call on the grid itself.
    ASSERT_EQ(grid.preferences(), preferences);
    auto keys = [&] {
        QStringList list;
        for (const auto& descriptor : grid.sortDescriptors())
            list << descriptor->key();
        return list;
    };
    preferences->setActivityCollectionGroupByKey(QStringLiteral("dateGroup"));
    preferences->setActivityCollectionSortKey(QStringLiteral("distance"));
    // The sort keys are the group key first, then the chosen sort key, then date as the last
    // tie-break: here dateGroup, distance, date.
    EXPECT_EQ(keys(), (QStringList{"dateGroup", "distance", "date"}));
    EXPECT_TRUE(grid.collectionV()->supportsSections());

    // The essential mode writes 2 both into the document preferences and into the activity
    // controller.
    grid.setEssentialDisplayMode();
    EXPECT_EQ(preferences->activityCollectionDisplayMode(), 2);
    EXPECT_EQ(grid.activityController().displayMode(), 2);

    // A stored key this version does not know: no sections, the grid still shows.
    preferences->setActivityCollectionGroupByKey(QStringLiteral("weekGroup"));
    EXPECT_FALSE(grid.collectionV()->supportsSections());
    // An unknown group key drops out of the sort descriptors entirely, leaving distance, date.
    EXPECT_EQ(keys(), (QStringList{"distance", "date"}));
    // Clearing the key with std::nullopt also leaves the grid without sections.
    preferences->setActivityCollectionGroupByKey(std::nullopt);
    EXPECT_FALSE(grid.collectionV()->supportsSections());

    // The context menu's tile-size submenu ticks the stored mode and performs through the actions.
    platform::Menu menu;
    grid.addCustomMenuItemsToMenu(menu);
    // The tile-size submenu is the last item the grid appends to the menu.
    const auto& submenu = menu.items().back()->submenu();
    ASSERT_TRUE(submenu);
    ASSERT_EQ(submenu->numberOfItems(), 3);
    EXPECT_EQ(submenu->itemAtIndex(0)->title(), QStringLiteral("Standard"));
    // Every size item validates, and only the one for the stored mode 2 is ticked.
    for (int mode = 0; mode < 3; ++mode) {
        EXPECT_TRUE(grid.validateMenuItem(*submenu->itemAtIndex(mode)));
        EXPECT_EQ(submenu->itemAtIndex(mode)->state(),
                  mode == 2 ? platform::ControlStateValueOn : platform::ControlStateValueOff);
    }
    // Performing mode 1's item action writes 1 into the preferences, so choosing from the menu
    // updates the stored mode.
    EXPECT_TRUE(grid.performAction(submenu->itemAtIndex(1)->action(), nullptr));
    EXPECT_EQ(preferences->activityCollectionDisplayMode(), 1);
}

// The screenshot: the document's activities in standard tiles grouped by month.
TEST(ActivityCollectionScreenshotTest, GridGroupedByMonth)
{
    // Rendered with every animation at its end, whatever the machine's load.
    platform::ScopedManualClock clock{platform::Date(900000000.0)};
    ViewsTestDocument document;
    ActivityCollectionViewController grid(document.data);
    // The group key is set after the grid exists, so the grid has to follow the preference change.
    document.data->preferences()->setActivityCollectionGroupByKey(QStringLiteral("dateGroup"));
    QList<platform::ObjectRef> objects;
    for (const auto& activity : document.activities)
        objects << activity;
    // The content is given to the grid's content controller explicitly, as the fixture activities,
    // before the view is sized.
    grid.contentObjectsController()->setContent(objects);
    grid.collectionV()->setFrameSize(QSizeF(940, 640));
    // Selection goes through the content controller.
    grid.setCurrentSelection({document.activities[3]});
    EXPECT_EQ(grid.currentObject(), document.activities[3]);
    EXPECT_EQ(grid.currentObjectCollection().first(), document.activities[5]); // newest first
    // Ten seconds of manual time pass before the render, so the image does not depend on how long
    // the steps above took.
    clock.advance(10.0);
    // The container layer is drawn at scale 1.0 over a light grey backdrop into an image the same
    // 940 by 640 as the frame set above.
    const QImage image = platform::LayerRenderer::renderToImage(*grid.collectionV()->controller()->containerLayer(),
                                                                QSizeF(940, 640), 1.0, QColor(236, 236, 236));
    EXPECT_FALSE(image.isNull());
    const QString dir = QStringLiteral(TARVIK_SCREENSHOT_DIR);
    // The directory named by TARVIK_SCREENSHOT_DIR is created if needed, so the save does not fail
    // on a fresh checkout.
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(QDir(dir).filePath(QStringLiteral("views-activity-grid.png"))));
}

namespace {

// Stands where the main window will: answers the tile actions and takes the delayed selection.
class GridWindowDouble : public platform::Responder {
    // Declares the static action table defined below, through which the grid's action names are
    // dispatched to this responder.
    PLATFORM_ACTION_TABLE
public:
    // The argument of each gridSelectionChanged: call, in arrival order.
    QVariantList selections;
    // The name of each tile or edit action received, in arrival order.
    QStringList actions;
};

const platform::ActionTable& GridWindowDouble::staticActionTable()
{
    // Built once, on first use, with the base Responder table as its parent.
    static const platform::ActionTable table = [] {
        platform::ActionTable made(&platform::Responder::staticActionTable());
        made.add(QStringLiteral("gridSelectionChanged:"), [](platform::ActionTarget& target, const platform::ActionArgument& argument) {
            static_cast<GridWindowDouble&>(target).selections << argument.value();
        });
        // The tile actions plus the edit action each record only their own name. The lambda
        // captures the QString by value because name and action die with each loop pass.
        for (const char* name : {"editCurrentActivity:", "showCurrentActivityWeather:", "editCurrentActivityType:",
                                 "showCurrentActivityLaps:", "showCurrentActivityEquipment:"}) {
            const QString action = QString::fromUtf8(name);
            made.add(action, [action](platform::ActionTarget& target, const platform::ActionArgument&) {
                static_cast<GridWindowDouble&>(target).actions << action;
            });
        }
        return made;
    }();
    return table;
}

// The grid over the fixture's activities, bound to the document, grouped by month, laid out.
class ShownGridTest : public ::testing::Test {
protected:
    // Sets the group key, routes selection reports to the window double under
    // gridSelectionChanged:, activates the view with no selection and lays it out at 940 by 640.
    ShownGridTest()
    {
        document.data->preferences()->setActivityCollectionGroupByKey(QStringLiteral("dateGroup"));
        grid.setDelegate(&window);
        grid.setChangeAction(QStringLiteral("gridSelectionChanged:"));
        grid.activateView(true, nullptr, std::nullopt);
        grid.collectionV()->setFrameSize(QSizeF(940, 640));
    }
    // Gives the index of the section holding the activity, or -1 if no section has it.
    qsizetype sectionOf(const platform::Ref<Activity>& activity) const
    {
        const auto& sections = grid.sectionIndex().sections();
        for (qsizetype i = 0; i < sections.size(); ++i)
            if (sections.at(i).activities().contains(activity))
                return i;
        return -1;
    }
    // The image is thrown away: rendering only makes the grid draw, which the tests need before
    // tiles and their buttons have frames.
    void render() const
    {
        platform::LayerRenderer::renderToImage(*grid.collectionV()->controller()->containerLayer(), QSizeF(940, 640));
    }

    // Members are built in declaration order, so the clock and document exist before the grid uses
    // document.data. They are destroyed in reverse, grid first.
    platform::ScopedManualClock clock{platform::Date(900000000.0)};
    ViewsTestDocument document;
    GridWindowDouble window;
    ActivityCollectionViewController grid{document.data};
};

} // namespace

TEST_F(ShownGridTest, ANewDateMovesTheTileToItsMonthWhileCaloriesOnlyRecountTheSection)
{
    const auto& moved = document.activities[0]; // 1 January, the oldest dated one
    // All seven fixture activities are shown, newest first, so index 5 leads.
    ASSERT_EQ(grid.currentObjectCollection().size(), 7);
    EXPECT_EQ(grid.currentObjectCollection().first(), document.activities[5]);
    ASSERT_EQ(grid.sectionIndex().sections().size(), 2);
    EXPECT_EQ(sectionOf(moved), 0);

    const QList<platform::ObjectRef> before = grid.currentObjectCollection();
    const QString januaryBefore = grid.sectionIndex().sections().first().statusText();
    // A calorie change keeps order and sections unchanged but changes the first section's status
    // text, so that text is recounted.
    moved->setCalories(4321);
    EXPECT_EQ(grid.currentObjectCollection(), before);
    EXPECT_NE(grid.sectionIndex().sections().first().statusText(), januaryBefore);

    // kFirstDay plus 40 days of 86400 seconds lands in February, after the rest. The tile moves to
    // the front in a section of its own: three sections, the first with 1 activity, the next with
    // 5.
    moved->setDate(platform::Date(ViewsTestDocument::kFirstDay + 40 * 86400.0)); // into February
    EXPECT_EQ(grid.currentObjectCollection().first(), moved);
    ASSERT_EQ(grid.sectionIndex().sections().size(), 3);
    EXPECT_EQ(sectionOf(moved), 0);
    EXPECT_EQ(grid.sectionIndex().sections().first().activities().size(), 1);
    EXPECT_EQ(grid.sectionIndex().sections().at(1).activities().size(), 5);
    EXPECT_TRUE(grid.sectionIndex().sectionTitleForSection(0).contains(QStringLiteral("February")));
    // The collection view's own section indexes must agree with the grid's three sections.
    EXPECT_EQ(grid.collectionV()->controller()->sectionIndexes()->count(), 3);
}

TEST_F(ShownGridTest, SelectionReachesTheWindowOnceAfterTheDelay)
{
    // Lets any report from the fixture's activation arrive, so that it is cleared next.
    clock.advance(1.0);
    window.selections.clear();
    grid.activateView(true, nullptr, document.objects({3})); // resetting: no report of the way there
    grid.setCurrentSelection(document.objects({1}));
    grid.setCurrentSelection(document.objects({1, 4}));
    // After 0.249 seconds nothing has arrived, and 0.002 more passes the delay. Only the last
    // selection, of 1 and 4, is reported, and only once.
    clock.advance(0.249);
    EXPECT_TRUE(window.selections.isEmpty());
    clock.advance(0.002);
    ASSERT_EQ(window.selections.size(), 1);
    // The reported list follows the grid's order, not the order given, so 4 comes before 1.
    EXPECT_EQ(window.selections.first().value<QList<platform::ObjectRef>>(), document.objects({4, 1}));
}

TEST_F(ShownGridTest, UnitsRedrawTilesAndRetitleDistanceBands)
{
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    // The shared preferences outlive the test, so the current units are saved here and put back at
    // the end.
    const qint64 units = preferences.unitOptions();
    preferences.setUnitOptions(kMetricUnitOptions);
    document.data->preferences()->setActivityCollectionGroupByKey(QStringLiteral("distanceGroup"));
    // A render first, so the tile is drawn and its needsDisplay flag is clear.
    render();
    auto* tile = grid.collectionV()->layerRepresentingItem(document.activities[3].get());
    ASSERT_TRUE(tile);
    EXPECT_FALSE(tile->needsDisplay());
    const qsizetype band = sectionOf(document.activities[3]);
    EXPECT_TRUE(grid.sectionIndex().sectionTitleForSection(band).endsWith(QStringLiteral("km")));

    // Dropping the distance bit from the metric options marks the drawn tile for redraw and
    // retitles the same band in miles.
    preferences.setUnitOptions(kMetricUnitOptions & ~qint64(UnitOptionDistance));
    EXPECT_TRUE(tile->needsDisplay());
    EXPECT_TRUE(grid.sectionIndex().sectionTitleForSection(band).endsWith(QStringLiteral("mi.")));
    preferences.setUnitOptions(units);
}

TEST_F(ShownGridTest, AnchorsFollowTheTileButtonsInWindowCoordinates)
{
    // A 1000 by 700 root holding the grid at offset 30, 20, so anchors must include that offset to
    // be in window coordinates.
    auto* root = new platform::View(QRectF(0, 0, 1000, 700));
    root->addSubview(grid.view());
    grid.view()->setFrame(QRectF(30, 20, 940, 640));
    render(); // buttons have their places once drawn
    const auto& shown = document.activities[3];
    auto* tile = grid.collectionV()->layerRepresentingItem(shown.get());
    ASSERT_TRUE(tile);
    // The tile's bounds go from its layer to the collection view, then to window coordinates with
    // a nullptr target, the space the anchors use.
    const QRectF tileFrame =
        grid.collectionV()->convertRectToView(grid.collectionV()->convertRectFromLayer(tile->bounds(), tile), nullptr);
    ASSERT_TRUE(tileFrame.intersects(QRectF(30, 20, 940, 640)));

    // For each button, the half of the tile its anchor centre must lie in.
    struct Case {
        const char* action;
        bool rightHalf;
    } buttons[] = {{"showCurrentActivityWeather:", true},
                   {"editCurrentActivityType:", true},
                   {"showCurrentActivityLaps:", false},
                   {"showCurrentActivityEquipment:", false}};
    QList<QRectF> frames;
    for (const Case& c : buttons) {
        const auto anchor = grid.anchorFrameForActivity(shown, QString::fromUtf8(c.action));
        EXPECT_FALSE(anchor.primaryAnchorNotAvailable) << c.action;
        EXPECT_FALSE(anchor.frame.isEmpty()) << c.action;
        // Each anchor lies inside the tile widened by 3 on every side, sits on its expected half,
        // and differs from the earlier anchors.
        EXPECT_TRUE(tileFrame.adjusted(-3, -3, 3, 3).contains(anchor.frame)) << c.action;
        EXPECT_EQ(anchor.frame.center().x() > tileFrame.center().x(), c.rightHalf) << c.action;
        EXPECT_FALSE(frames.contains(anchor.frame)) << c.action;
        frames << anchor.frame;
    }
    // No button for the action: the tile itself, marked as such.
    const auto whole = grid.anchorFrameForActivity(shown, QStringLiteral("showCurrentActivityOptions:"));
    EXPECT_TRUE(whole.primaryAnchorNotAvailable);
    // The fallback covers the tile, at least half as wide as the tile frame.
    EXPECT_GT(whole.frame.width(), tileFrame.width() / 2);
    // Off screen there is no anchor.
    grid.view()->setFrameSize(QSizeF(940, 120));
    // Its tile is gone or waits hidden below the view.
    const auto* offScreen = grid.collectionV()->layerRepresentingItem(document.undated.get());
    ASSERT_TRUE(!offScreen || offScreen->isHidden());
    // With no visible tile, the anchor frame is empty.
    EXPECT_TRUE(grid.anchorFrameForActivity(document.undated, QStringLiteral("editCurrentActivityType:")).frame.isEmpty());
    // Deleting the root also deletes the grid's view.
    delete root;
}

TEST_F(ShownGridTest, ClicksReachTheTileAndADoubleClickEditsTheActivity)
{
    // The window double becomes the collection view's next responder, so tile actions reach it.
    grid.collectionV()->setNextResponder(&window);
    render();
    auto mouse = [](platform::EventType type, QPointF at, int clicks) {
        platform::Event event(type);
        event.setLocationInWindow(at);
        event.setClickCount(clicks);
        return event;
    };
    // A click is a left mouse down then up at the same window point, both with the given click
    // count.
    auto click = [&](QPointF at, int clicks) {
        grid.collectionV()->mouseDown(mouse(platform::EventType::LeftMouseDown, at, clicks));
        grid.collectionV()->mouseUp(mouse(platform::EventType::LeftMouseUp, at, clicks));
    };
    // A single click on the laps button: the renderer presses it, the grid sends its action.
    const QRectF laps = grid.anchorFrameForActivity(document.activities[3], QStringLiteral("showCurrentActivityLaps:")).frame;
    ASSERT_FALSE(laps.isEmpty());
    click(laps.center(), 1);
    EXPECT_EQ(window.actions, QStringList{QStringLiteral("showCurrentActivityLaps:")});
    // A double click anywhere on a tile edits the activity; the renderer does not see it.
    window.actions.clear();
    // A double click arrives as a single click and then a second one with count 2. The first still
    // presses the laps button, and the second only edits.
    click(laps.center(), 1);
    click(laps.center(), 2);
    EXPECT_EQ(window.actions, (QStringList{QStringLiteral("showCurrentActivityLaps:"), QStringLiteral("editCurrentActivity:")}));
}

TEST_F(ShownGridTest, ATileScrolledOutAndBackAsksForItsTrackOnceAndLetsItGoOnce)
{
    // The fake loader records each request made to the document's track coordinator.
    auto loader = std::make_shared<FakeTrackLoader>();
    document.data->setTrackCoordinator(loader);
    const auto& newest = document.activities[5]; // the first tile
    // A 12-point track is set and the loaded one then cleared, leaving the newest activity with a
    // track it can still load.
    newest->setNewTrack(std::make_shared<Track>(12, TrackPoint()), false);
    newest->setTrack(nullptr); // stored, not loaded
    ASSERT_TRUE(newest->hasTrackAvailableForLoading());
    // A 200-high view, so scrolling to the end takes the first tile off screen.
    grid.collectionV()->setFrameSize(QSizeF(940, 200));
    grid.collectionV()->controller()->setScrollOffset(0.0);
    render();
    // Requests from the first render are dropped, so only the scroll out and back are counted.
    loader->requests.clear();
    QZCollectionViewController& controller = *grid.collectionV()->controller();
    controller.setScrollOffset(controller.scrollOffsetMax());
    ASSERT_FALSE(grid.collectionV()->layerRepresentingItem(newest.get()));
    controller.setScrollOffset(0.0);
    controller.setScrollOffset(1.0); // still on screen: nothing more
    render();
    ASSERT_TRUE(grid.collectionV()->layerRepresentingItem(newest.get()));
    // One relinquish when the tile left and one background load when it came back, although it
    // stayed shown across two offsets.
    EXPECT_EQ(loader->requests, (QStringList{QStringLiteral("relinquish"), QStringLiteral("background")}));
}

TEST_F(ShownGridTest, AWindowMayDeleteTheTileViewBeforeTheGrid)
{
    auto* root = new platform::View(QRectF(0, 0, 1000, 700));
    root->addSubview(grid.view());
    ASSERT_GT(grid.observedActivityCount(), 0);
    EXPECT_TRUE(document.activities[0]->isObserved());
    // Deleting the root deletes the grid's view. The grid is left with no collection view and
    // stops observing.
    delete root;
    EXPECT_EQ(grid.collectionV(), nullptr);
    EXPECT_EQ(grid.observedActivityCount(), 0);
    // The grid no longer follows anything, and changes reach nothing that is gone.
    document.activities[0]->setDate(platform::Date(ViewsTestDocument::kFirstDay + 40 * 86400.0));
    document.data->preferences()->setActivityCollectionDisplayMode(1);
    grid.setCompactDisplayMode();
    // An anchor needs a tile, so with no view every anchor is empty.
    EXPECT_TRUE(grid.anchorFrameForActivity(document.activities[0], QStringLiteral("editCurrentActivity:")).frame.isEmpty());
}

TEST(ActivityCollectionViewControllerTest, AGridMayDieBeforeTheWindowThatShowsItsView)
{
    ViewsTestDocument document;
    auto* root = new platform::View(QRectF(0, 0, 1000, 700));
    // A guarded pointer that turns null when the view is deleted, so the test can see it outlive
    // the grid and then go with the root.
    QPointer<platform::View> tiles;
    {
        ActivityCollectionViewController grid(document.data);
        grid.activateView(true, nullptr, std::nullopt);
        tiles = grid.view();
        root->addSubview(tiles);
        tiles->setFrameSize(QSizeF(940, 640));
    }
    // The view outlives the grid because the root still holds it.
    ASSERT_TRUE(tiles);
    tiles->setFrameSize(QSizeF(600, 400)); // lays out without a delegate
    delete root;
    EXPECT_FALSE(tiles);
}
