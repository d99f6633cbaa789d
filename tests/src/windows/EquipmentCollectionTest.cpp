/*
 * Tests the equipment grid controller: how document preferences for group key, sort key and order
 * become sort descriptors and sections, when item changes rearrange the grid, the tile-size menu,
 * the context menu, and the shown grid's tiles, clicks and delayed selection. Each fixture builds
 * a new document and adds items with add(). A controller is then built on that document and set
 * up. Preference changes made after setup are read back through the controller's arranged objects
 * and its section index. sectionTitles drives the section calls in the view's order (begin, one
 * call per item, end) before reading the titles.
 */
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewController.h"
#include "platform/core/Clock.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/ui/Event.h"
#include "platform/ui/Responder.h"
#include "platform/core/TarvikCollectionSortDescriptor.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/ModelRegistration.h"
#include "src/windows/EquipmentCollectionViewController.h"

#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

namespace {

// A document with a few items whose brands, kinds and uses differ; the grid shows them all.
struct EquipmentGridFixture : ::testing::Test {
    // Class and coding registration runs before makeNew, so every test starts from a new document.
    // preferences is a raw pointer taken from that document and is only used while data holds it.
    EquipmentGridFixture()
    {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        data = TarvikData::makeNew();
        preferences = data->preferences();
    }

    // std::nullopt leaves brand or kind unset, which differs from an empty QString (the brand test
    // uses both). The item goes straight into the store and is returned shared, so a test can
    // change it later while the grid holds the same object.
    platform::Ref<Equipment> add(const char* name, std::optional<QString> brand, std::optional<QString> kind,
                                 qint64 uses = 0)
    {
        auto item = std::make_shared<Equipment>();
        item->setName(QString::fromUtf8(name));
        item->setBrand(std::move(brand));
        item->setKind(std::move(kind));
        item->setUsageCount(uses);
        data->equipmentStore()->addEquipment(item);
        return item;
    }

    // Reads names in the controller's current arranged order. An item without a name shows up as
    // an empty string, which keeps the list the same length as the collection.
    QStringList arrangedNames(EquipmentCollectionViewController& grid) const
    {
        QStringList names;
        for (const auto& object : grid.currentObjectCollection())
            names << std::static_pointer_cast<Equipment>(object)->name().value_or(QString());
        return names;
    }

    // Lays the arranged items out in sections as the grid does; answers the section titles.
    QStringList sectionTitles(EquipmentCollectionViewController& grid) const
    {
        // Replays the enumeration the view would run: begin, ask for a section index per arranged
        // item with its position, then end. Only after the end call does sectionIndex() hold
        // finished sections. With grouping off, the result is empty.
        QZCollectionView* view = grid.collectionV();
        grid.collectionViewWillBeginEnumeratingSection(view);
        const auto items = grid.currentObjectCollection();
        for (qsizetype i = 0; i < items.size(); ++i)
            grid.collectionViewNeedsSectionIndexForItem(view, items[i], i);
        grid.collectionViewDidEndEnumeratingSection(view);
        QStringList titles;
        for (qsizetype i = 0; i < grid.sectionIndex().sections().size(); ++i)
            titles << grid.sectionIndex().sectionTitleForSection(i);
        return titles;
    }

    std::shared_ptr<TarvikData> data;
    TarvikDocumentPreferences* preferences = nullptr;
};

// Keeps the descriptors' order, so a comparison checks both which keys are present and which one
// sorts first.
QStringList descriptorKeys(const QList<platform::SortDescriptorRef>& descriptors)
{
    QStringList keys;
    for (const auto& descriptor : descriptors)
        keys << descriptor->key();
    return keys;
}

} // namespace

// Each row gives a group key and a sort key, and expects the descriptor keys, whether the first
// descriptor puts missing values last, and its direction. When the group key equals the sort key,
// only one descriptor is expected. The group descriptor comes first.
TEST(EquipmentCollectionGroupingTest, SortDescriptorsByGroupAndSortKey)
{
    struct Case {
        std::optional<QString> group;
        QString sort;
        QStringList keys;
        bool missingValuesLast;
    };
    // Only the brand and kind groups expect the missing-values-last descriptor type. With the
    // booleans passed below, a grouped list starts with a descending group descriptor, and an
    // ungrouped one starts with the ascending sort descriptor.
    const Case cases[] = {
        {std::nullopt, "name", {"name"}, false},
        {"brand", "brand", {"brand"}, true},
        {"kind", "date", {"kind", "date"}, true},
        {"usageCountGroup", "usageCount", {"usageCountGroup", "usageCount"}, false},
        {"localizedActivityType", "localizedActivityType", {"localizedActivityType"}, false},
    };
    for (const Case& c : cases) {
        const auto descriptors = EquipmentCollectionGrouping::buildSortDescriptors(c.group, false, c.sort, true);
        // The group key, or "none", is streamed into the failure message so a failing row can be
        // identified.
        EXPECT_EQ(descriptorKeys(descriptors), c.keys) << c.group.value_or("none").toStdString();
        EXPECT_EQ(bool(std::dynamic_pointer_cast<const platform::TarvikCollectionSortDescriptor>(descriptors.first())),
                  c.missingValuesLast);
        EXPECT_EQ(descriptors.first()->ascending(), !c.group.has_value());
    }
}

// Checks that the grid switches sections when the group key changes, even when the descriptor list
// stays equal before and after the change.
TEST_F(EquipmentGridFixture, GroupKeySwitchesSectionsEvenWithEqualDescriptors)
{
    add("Road bike", QStringLiteral("Canyon"), QStringLiteral("Bike"));
    EquipmentCollectionViewController grid(data);
    grid.setupArrayController(true, nullptr, std::nullopt);
    // The default groups by activity type.
    EXPECT_TRUE(grid.collectionV()->supportsSections());
    // The default grouping by activity type adds its descriptor ahead of the name sort.
    EXPECT_EQ(descriptorKeys(grid.sortDescriptors()), (QStringList{"localizedActivityType", "name"}));

    // Sorting by the group key leaves one descriptor, equal to the one without grouping.
    preferences->setEquipmentCollectionSortKey(QStringLiteral("localizedActivityType"));
    EXPECT_EQ(descriptorKeys(grid.sortDescriptors()), (QStringList{"localizedActivityType"}));
    preferences->setEquipmentCollectionGroupByKey(std::nullopt);
    EXPECT_EQ(descriptorKeys(grid.sortDescriptors()), (QStringList{"localizedActivityType"}));
    // Dropping the group must turn sections off even though the descriptors did not change, so the
    // grid has to react to the group key itself.
    EXPECT_FALSE(grid.collectionV()->supportsSections());
    EXPECT_TRUE(sectionTitles(grid).isEmpty());
    // Without grouping, every item answers the no-section identifier.
    EXPECT_EQ(grid.collectionViewNeedsSectionIndexForItem(grid.collectionV(), grid.currentObjectCollection().first(), 0),
              kQZCollectionViewNoSectionIdentifier);

    preferences->setEquipmentCollectionGroupByKey(QStringLiteral("localizedActivityType"));
    EXPECT_TRUE(grid.collectionV()->supportsSections());
    // The only item has no activity type, so with grouping restored it falls into the catch-all
    // section.
    EXPECT_EQ(sectionTitles(grid), (QStringList{"Other Equipment"}));
}

// Brands are unset, "Zeta", an empty string and "Alpha". An unset brand and an empty brand are
// both expected to count as no brand.
TEST_F(EquipmentGridFixture, ItemsWithoutBrandComeLastUnderOtherEquipment)
{
    add("Aero helmet", std::nullopt, std::nullopt);
    add("Bib shorts", QStringLiteral("Zeta"), std::nullopt);
    add("Chain", QString(), std::nullopt);
    add("Disc wheel", QStringLiteral("Alpha"), std::nullopt);
    EquipmentCollectionViewController grid(data);
    grid.setupArrayController(true, nullptr, std::nullopt);
    preferences->setEquipmentCollectionGroupByKey(QStringLiteral("brand"));
    // Named brands come first in ascending order (Alpha, Zeta). The two items without a brand
    // follow in name order: Aero helmet, then Chain.
    EXPECT_EQ(arrangedNames(grid), (QStringList{"Disc wheel", "Bib shorts", "Aero helmet", "Chain"}));
    EXPECT_EQ(sectionTitles(grid), (QStringList{"Alpha", "Zeta", "Other Equipment"}));
    ASSERT_EQ(grid.sectionIndex().sections().size(), 3);
    EXPECT_EQ(grid.sectionIndex().sections().last().equipmentItems().size(), 2);
    // The catch-all section holds both brandless items, and its colour-info sum counts both.
    EXPECT_EQ(grid.sectionIndex().sections().last().colorInfoSum(), 2);

    preferences->setEquipmentCollectionGroupByAscending(false);
    // Descending reverses only the named brands (Zeta, Alpha). Other Equipment stays last and
    // keeps its items in name order.
    EXPECT_EQ(arrangedNames(grid), (QStringList{"Bib shorts", "Disc wheel", "Aero helmet", "Chain"}));
    EXPECT_EQ(sectionTitles(grid), (QStringList{"Zeta", "Alpha", "Other Equipment"}));
}

TEST_F(EquipmentGridFixture, UsageCountBandTitles)
{
    struct Case {
        qint64 uses;
        const char* title;
    };
    // Band edges: 0 and 10 both land in the lowest band, 11 opens the next one, and 600 lies in
    // the open top band.
    const Case cases[] = {{0, "1 – 10 times"}, {10, "1 – 10 times"}, {11, "11 – 25 times"}, {600, "> 500 times"}};
    for (const Case& c : cases) {
        // Each case adds its own item. The title comes from the static helper, so no grid is
        // involved.
        const auto item = add("Shoe", std::nullopt, std::nullopt, c.uses);
        EXPECT_EQ(EquipmentCollectionGrouping::sectionTitleForEquipment(QStringLiteral("usageCountGroup"), *item),
                  QString::fromUtf8(c.title))
            << c.uses;
    }
}

// Only changes to the grouping key re-sort the grid. A renamed item keeps its place, a new kind
// re-sorts, and once an item's tile is removed, its changes are no longer followed.
TEST_F(EquipmentGridFixture, OnlyChangesThatMoveAnItemRearrange)
{
    const auto bike = add("Bike", std::nullopt, QStringLiteral("Bikes"));
    const auto shoe = add("Shoe", std::nullopt, QStringLiteral("Shoes"));
    EquipmentCollectionViewController grid(data);
    grid.setupArrayController(true, nullptr, std::nullopt);
    preferences->setEquipmentCollectionGroupByKey(QStringLiteral("kind"));
    ASSERT_EQ(arrangedNames(grid), (QStringList{"Bike", "Shoe"}));
    // Records the observed state before any tile is shown, so the end of the test can check that
    // removal restores it exactly.
    const bool observedBefore = shoe->isObserved();
    for (const auto& item : grid.currentObjectCollection())
        grid.collectionViewWillDisplayItem(grid.collectionV(), item, 0, nullptr);
    EXPECT_EQ(grid.observedEquipmentCount(), 2);

    // A new name redraws the tile: the order stays until something rearranges.
    shoe->setName(QStringLiteral("Anklet"));
    // Sorted by name, Anklet would come before Bike, but a rename alone does not re-sort.
    EXPECT_EQ(arrangedNames(grid), (QStringList{"Bike", "Anklet"}));
    // A new kind may move the item to another section: the grid sorts again.
    shoe->setKind(QStringLiteral("Accessories"));
    // Accessories sorts before Bikes, so the kind change moves Anklet to the front.
    EXPECT_EQ(arrangedNames(grid), (QStringList{"Anklet", "Bike"}));

    // The second removal of the same item is a duplicate. The count drops only once, to 1, not to
    // 0.
    grid.collectionViewWillRemoveItem(grid.collectionV(), shoe, 0);
    grid.collectionViewWillRemoveItem(grid.collectionV(), shoe, 0);
    EXPECT_EQ(grid.observedEquipmentCount(), 1);
    EXPECT_EQ(shoe->isObserved(), observedBefore);
    // Off screen, a move is no longer followed.
    shoe->setKind(QStringLiteral("Zips"));
    // Zips would sort after Bikes, but the order stays because the shoe is no longer observed.
    EXPECT_EQ(arrangedNames(grid), (QStringList{"Anklet", "Bike"}));
    (void)bike;
}

// The controller starts with standard tiles. The tile-size choices sit in the submenu of the last
// item appended to the menu: index 0 is standard and index 1 is compact.
TEST_F(EquipmentGridFixture, DisplayModeMenuAndTileSizes)
{
    EquipmentCollectionViewController grid(data);
    EXPECT_EQ(grid.collectionV()->itemSize(), CollectionEquipmentController::kStandardEquipmentItemSize);
    platform::Menu menu;
    grid.addCustomMenuItemsToMenu(menu);
    const auto& submenu = menu.items().back()->submenu();
    ASSERT_TRUE(submenu);
    ASSERT_EQ(submenu->numberOfItems(), 2);
    // Performing the compact entry's action stores mode 1 in the document preferences and resizes
    // the tiles.
    EXPECT_TRUE(grid.performAction(submenu->itemAtIndex(1)->action(), nullptr));
    EXPECT_EQ(preferences->equipmentCollectionDisplayMode(), 1);
    EXPECT_EQ(grid.collectionV()->itemSize(), CollectionEquipmentController::kCompactEquipmentItemSize);
    for (int mode = 0; mode < 2; ++mode) {
        // Both entries validate as enabled. Only the current mode's entry is checked.
        EXPECT_TRUE(grid.validateMenuItem(*submenu->itemAtIndex(mode)));
        EXPECT_EQ(submenu->itemAtIndex(mode)->state(),
                  mode == 1 ? platform::ControlStateValueOn : platform::ControlStateValueOff);
    }
    // Any other stored mode draws standard tiles.
    grid.setDisplayMode(5);
    // An out-of-range mode such as 5 falls back to the standard tile size.
    EXPECT_EQ(grid.collectionV()->itemSize(), CollectionEquipmentController::kStandardEquipmentItemSize);
}

namespace {

// Stands where the equipment window will: answers the tile actions and takes the delayed selection.
class EquipmentWindowDouble : public platform::Responder {
    // Receives the grid's tile actions and its delayed selection notification, recording each in
    // the order it arrives.
    PLATFORM_ACTION_TABLE
public:
    // Values carried by each equipmentSelectionChanged: call.
    QVariantList selections;
    // Names of the four edit actions, appended as they reach the double.
    QStringList actions;
};

const platform::ActionTable& EquipmentWindowDouble::staticActionTable()
{
    // Built once, on the first call. The table is chained to the base responder's table, so
    // actions not listed here go to the base table.
    static const platform::ActionTable table = [] {
        platform::ActionTable made(&platform::Responder::staticActionTable());
        made.add(QStringLiteral("equipmentSelectionChanged:"),
                 [](platform::ActionTarget& target, const platform::ActionArgument& argument) {
                     static_cast<EquipmentWindowDouble&>(target).selections << argument.value();
                 });
        // All four edit actions share one handler that records the action's own name.
        for (const char* name : {"editCurrentEquipment:", "clearFiredFlagAndEditEquipmentChecks:",
                                 "editCurrentActivityType:", "editEquipmentChecks:"}) {
            const QString action = QString::fromUtf8(name);
            // The name is captured by value, so each table entry records its own action rather
            // than the loop's last one.
            made.add(action, [action](platform::ActionTarget& target, const platform::ActionArgument&) {
                static_cast<EquipmentWindowDouble&>(target).actions << action;
            });
        }
        return made;
    }();
    return table;
}

// The grid bound to the document as the window shows it, grouped by activity type.
class ShownEquipmentGridTest : public EquipmentGridFixture {
protected:
    // Five items. The first two have type Running, the next two Biking, and the last has none. Odd
    // indexes get the brand Northwind and even ones an empty brand. Uses are 12 × i (0, 12, 24,
    // 36, 48). Distance and duration grow with i + 1.
    ShownEquipmentGridTest()
    {
        const char* types[] = {"Running", "Running", "Biking", "Biking", nullptr};
        const char* names[] = {"Trail shoes", "Road shoes", "Gravel bike", "Chain", "Heart rate strap"};
        for (int i = 0; i < 5; ++i) {
            auto item = add(names[i], i % 2 ? QStringLiteral("Northwind") : QString(), std::nullopt, 12 * i);
            if (types[i])
                item->setActivityTypeId(QString::fromUtf8(types[i]));
            item->setDistance(150000.0 * (i + 1));
            item->setDuration(36000.0 * (i + 1));
            items << item;
        }
        // The window double is made the delegate and the view's next responder, so selection
        // changes and tile actions travel up to it.
        grid.setDelegate(&window);
        grid.setChangeAction(QStringLiteral("equipmentSelectionChanged:"));
        grid.collectionV()->setNextResponder(&window);
        grid.activateView(true, nullptr, std::nullopt);
        // An 820×560 frame is large enough that all five tiles count as on screen.
        grid.collectionV()->setFrameSize(QSizeF(820, 560));
    }
    QImage render() const
    {
        // Draws the view's layer tree at 820×560 and scale 1.0 on a light grey ground, independent
        // of any real window.
        return platform::LayerRenderer::renderToImage(*grid.collectionV()->controller()->containerLayer(),
                                                      QSizeF(820, 560), 1.0, QColor(236, 236, 236));
    }

    // Declared first, so the manual clock replaces the real one before the grid is built. Tests
    // then move time forward explicitly with advance.
    platform::ScopedManualClock clock{platform::Date(900000000.0)};
    QList<platform::Ref<Equipment>> items;
    EquipmentWindowDouble window;
    // Declared after window, so the grid is destroyed first and never outlives the responder it
    // points to. data is already set by the base fixture.
    EquipmentCollectionViewController grid{data};
};

} // namespace

TEST_F(ShownEquipmentGridTest, SectionsTilesAndClicks)
{
    // Lets time pass before rendering, so the tiles are drawn after their appearance has settled.
    clock.advance(10.0);
    const QImage image = render();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(tarvik::test::screenshotPath(QStringLiteral("windows-equipment-grid"))));
    // Sections by type (a plain order: the item without a type first); each header has its figures.
    const auto& sections = grid.sectionIndex().sections();
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(grid.sectionIndex().sectionTitleForSection(0), QStringLiteral("Other Equipment"));
    // Every section header carries status text and exactly one colour-info entry.
    for (const auto& section : sections) {
        EXPECT_FALSE(section.statusText().isEmpty());
        EXPECT_EQ(section.colorInfo().size(), 1);
    }
    // The last section holds two items.
    EXPECT_EQ(sections.last().colorInfoSum(), 2);
    // Only the tiles on screen are observed.
    EXPECT_EQ(grid.observedEquipmentCount(), 5);

    // Tile buttons and a double click go up the responder chain to the window.
    for (int button = 0; button <= 4; ++button)
        grid.collectionItemControllerDidPressButton(&grid.equipmentController(), button);
    platform::Event doubleClick(platform::EventType::LeftMouseUp);
    doubleClick.setClickCount(2);
    grid.collectionViewMouseUp(grid.collectionV(), doubleClick, {}, items[0], 0, nullptr, false);
    EXPECT_EQ(window.actions, (QStringList{"clearFiredFlagAndEditEquipmentChecks:", "editCurrentActivityType:",
                                           "editEquipmentChecks:", "editCurrentEquipment:"}));

    // The checks button anchors a popover inside the grid; an item off screen has none.
    const auto anchor = grid.anchorFrameForEquipment(items[2], QStringLiteral("editEquipmentChecks:"));
    EXPECT_FALSE(anchor.frame.isEmpty());
    // Measuring the anchor borrows the shared tile renderer, which is left without equipment
    // afterwards.
    EXPECT_FALSE(grid.equipmentController().equipment()); // the renderer is reset
    // An item that is not in the document has no tile, so its frame is empty.
    EXPECT_TRUE(grid.anchorFrameForEquipment(std::make_shared<Equipment>(), QString()).frame.isEmpty());
}

TEST_F(ShownEquipmentGridTest, SelectionReachesTheWindowOnceAfterTheDelay)
{
    // Rendering and the one-second advance let any notifications from setup fire first. Clearing
    // afterwards leaves only what this test causes.
    render();
    clock.advance(1.0);
    window.selections.clear();
    // Two selection changes at the same instant are expected to merge into one notification.
    grid.setCurrentSelection({items[1]});
    grid.setCurrentSelection({items[1], items[3]});
    // Nothing is sent at 0.249 s. By 0.251 s exactly one call has arrived, carrying both selected
    // items.
    clock.advance(0.249);
    EXPECT_TRUE(window.selections.isEmpty());
    clock.advance(0.002);
    ASSERT_EQ(window.selections.size(), 1);
    EXPECT_EQ(window.selections.first().value<QList<platform::ObjectRef>>().size(), 2);
    // The current equipment follows the first selected item.
    EXPECT_EQ(grid.currentEquipment(), grid.currentSelection().first());
}

TEST_F(EquipmentGridFixture, ContextMenuHoldsTheEquipmentCommandsAndBothCatalogues)
{
    // The context menu is built without setupArrayController.
    EquipmentCollectionViewController grid(data);
    const auto& menu = grid.contextMenu();
    ASSERT_TRUE(menu);
    QStringList actions;
    QStringList groupTitles;
    QStringList sortTitles;
    for (const auto& item : menu->items()) {
        if (item->isSeparatorItem())
            continue;
        actions << item->action();
        // Separators are skipped before counting. The fifth action therefore owns the group
        // submenu and the sixth owns the sort submenu.
        QStringList* titles = actions.size() == 5 ? &groupTitles : actions.size() == 6 ? &sortTitles : nullptr;
        if (titles && item->submenu()) {
            for (const auto& entry : item->submenu()->items())
                if (!entry->isSeparatorItem())
                    *titles << entry->title();
        }
    }
    EXPECT_EQ(actions.mid(0, 4), (QStringList{"editCurrentEquipment:", "delete:", "editCurrentActivityType:",
                                              "editEquipmentChecks:"}));
    EXPECT_EQ(actions.size(), 7); // group by, sort by, tile size
    // The group submenu lists None, then six group keys, then the two directions.
    EXPECT_EQ(groupTitles, (QStringList{"None", "Activity Type", "Brand", "Duration", "Kind", "Mileage", "Usage Count",
                                        "Ascending", "Descending"}));
    // The sort submenu lists eight sort keys plus the two directions, and one of the keys is In
    // Use.
    EXPECT_EQ(sortTitles.size(), 8 + 2);
    EXPECT_TRUE(sortTitles.contains(QStringLiteral("In Use")));
}
