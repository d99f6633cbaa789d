/*
 * Tests for ActivityCollectionBaseViewController, driven through ProbeList, which backs the view
 * with a QZArrayController and sends each selection report to an Owner by the "selectionChanged:"
 * action. The fixture holds a manual clock, so the delayed report after activation can be stepped
 * through in fractions of a second. ViewsTestDocument supplies the activities. The tests cover
 * activating and hiding the display, selecting by id or by recency, and which context menu items
 * appear for each combination of the wants flags. They also cover the group-by submenu's ticks and
 * actions, and the sort catalogue.
 */
#include "ViewsTestDocument.h"

#include "src/views/ActivityCollectionBaseViewController.h"

#include "platform/core/Clock.h"
#include "platform/core/Localization.h"
#include "platform/core/Predicate.h"
#include "platform/ui/Binding.h"
#include "platform/ui/QZArrayController.h"

#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::ofType;
using tarvik::test::ViewsTestDocument;

namespace {

// Receives the delayed selection report.
class Owner : public ActionTarget {
    PLATFORM_ACTION_TABLE
public:
    // Appends every reported value in arrival order, so a test can count reports as well as read
    // them.
    void selectionChanged(const ActionArgument& argument) { received << argument.value(); }
    QVariantList received;
};

// Chains onto the base ActionTarget table and adds "selectionChanged:", so the change action set
// in ProbeList reaches Owner::selectionChanged. The function-local static is built on first use
// and reused afterwards.
const ActionTable& Owner::staticActionTable()
{
    static const ActionTable table = ActionTableBuilder<Owner>(&ActionTarget::staticActionTable())
                                         .action(QStringLiteral("selectionChanged:"), &Owner::selectionChanged)
                                         .build();
    return table;
}

// A list over an array controller that reports its selection like the real displays: not
// while an activation resets the selection, nor while a rearrangement is pending.
class ProbeList : public ActivityCollectionBaseViewController {
public:
    using ActivityCollectionBaseViewController::ActivityCollectionBaseViewController;
    // Sets the delegate and change action before observing, so the first report already has
    // somewhere to go. Members with default initialisers, including controller, exist before this
    // body runs.
    ProbeList(std::shared_ptr<TarvikData> data, Owner& owner) : ActivityCollectionBaseViewController(std::move(data))
    {
        setDelegate(&owner);
        setChangeAction(QStringLiteral("selectionChanged:"));
        // The observer suppresses reports while an activation resets the selection or a
        // rearrangement is pending. This is why activation yields exactly one report, sent after
        // the delay, rather than one per intermediate selection.
        m_watch = controller->observe(QStringLiteral("selectionIndexes"), 0, [this](const KeyValueChange&) {
            if (!willResetSelection() && !controller->willRearrangeLater())
                selectionChanged(QVariant::fromValue(currentSelection()));
        });
    }

    ArrayController* contentObjectsController() const override { return controller.get(); }
    QList<ObjectRef> currentObjectCollection() const override { return controller->arrangedObjects(); }
    QList<ObjectRef> currentSelection() const override { return controller->selectedObjects(); }
    void setCurrentSelection(const QList<ObjectRef>& objects) override { controller->setSelectedObjects(objects); }

    // Each wants* override returns one of these flags, so a test switches context menu sections on
    // and off by assigning them before the menu is first built.
    bool groupBy = false, sortOrder = false, sortDescriptor = false, activityItems = true, laps = false, equipment = false;
    bool wantsGroupByMenu() const override { return groupBy; }
    bool wantsSortOrderMenu() const override { return sortOrder; }
    bool wantsSortDescriptorMenu() const override { return sortDescriptor; }
    bool wantsActivityContextMenuItems() const override { return activityItems; }
    bool wantsActivityLapsMenuItem() const override { return laps; }
    bool wantsEquipmentContextMenuItems() const override { return equipment; }

    // Group key and order are stored here so the tests can read what the group-by submenu actions
    // set; nullopt means no grouping.
    std::optional<QString> groupKey;
    std::optional<QString> currentGroupByDescriptorKey() const override { return groupKey; }
    void setCurrentGroupByDescriptorKey(const std::optional<QString>& key) override { groupKey = key; }
    bool groupAscending = true;
    bool currentGroupByOrderAscending() const override { return groupAscending; }
    void setCurrentGroupByOrderAscending(bool on) override { groupAscending = on; }

    std::shared_ptr<QZArrayController> controller = std::make_shared<QZArrayController>();

private:
    // Declared after controller, so it is destroyed before the controller it observes, because
    // members are destroyed in reverse order.
    KeyValueObservation m_watch;
};

// Reports arrive as a QVariant wrapping a QList<ObjectRef>; this unwraps one for comparison with
// doc.objects.
QList<ObjectRef> selectionIn(const QVariant& report)
{
    return report.value<QList<ObjectRef>>();
}

// Titles, with "-" for a separator and "title>" for an item holding a submenu.
QStringList outline(const Menu& menu)
{
    // For example, a separator followed by an item titled "Ascending" and an item "Sort" with a
    // submenu gives {"-", "Ascending", "Sort>"}.
    QStringList titles;
    for (const auto& item : menu.items())
        titles << (item->isSeparatorItem() ? QStringLiteral("-") : item->title() + (item->hasSubmenu() ? ">" : ""));
    return titles;
}

// Member order matters here: the clock is constructed first and destroyed last, around everything
// that schedules on it. The list comes after doc and owner because its constructor takes both.
class ActivityCollectionBaseTest : public ::testing::Test {
protected:
    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    Owner owner;
    ProbeList list{doc.data, owner};
};

} // namespace

TEST_F(ActivityCollectionBaseTest, ActivationReportsOnlyTheGivenSelectionOnceAfterTheDelay)
{
    // Not connected until the first activation.
    EXPECT_FALSE(list.objectControllerConnected());
    list.activateView(true, ofType("Running"), doc.objects({3}));
    EXPECT_TRUE(list.objectControllerConnected());
    EXPECT_EQ(list.controller->arrangedObjects().size(), 3); // two dated runs and the undated one
    // The content binding is made through the "activities" key path.
    EXPECT_EQ(list.controller->infoForBinding(BindingName::ContentArray).value(ObservedKeyPathKey),
              QVariant(QStringLiteral("activities")));
    // The report is delayed by between 0.249 and 0.251 seconds: nothing after 0.249, one report by
    // 0.251.
    clock.advance(0.249);
    EXPECT_TRUE(owner.received.isEmpty());
    clock.advance(0.002);
    ASSERT_EQ(owner.received.size(), 1);
    EXPECT_EQ(selectionIn(owner.received.first()), doc.objects({3}));
    EXPECT_FALSE(list.controller->willRearrangeLater()); // cleared by the rearrangement
    // A further second brings no repeat, so the delayed report fires once.
    clock.advance(1.0);
    EXPECT_EQ(owner.received.size(), 1);
}

TEST_F(ActivityCollectionBaseTest, AHiddenDisplayFollowsNoDataAndIgnoresFilterChanges)
{
    const PredicateRef running = ofType("Running");
    // Deactivating disconnects the view, empties its content and removes the content binding.
    list.activateView(true, running, std::nullopt);
    list.activateView(false, nullptr, std::nullopt);
    EXPECT_FALSE(list.objectControllerConnected());
    EXPECT_TRUE(list.controller->content().isEmpty());
    EXPECT_TRUE(list.controller->infoForBinding(BindingName::ContentArray).isEmpty());

    // While hidden, a new filter is not applied: the controller keeps the predicate from the last
    // activation.
    list.setFilterPredicate(ofType("Biking"));
    EXPECT_TRUE(list.controller->arrangedObjects().isEmpty());
    EXPECT_EQ(list.controller->filterPredicate(), running);

    list.activateView(true, ofType("Swimming"), std::nullopt);
    // Reactivating with "Swimming" shows the single swim, activities[2].
    ASSERT_EQ(list.controller->arrangedObjects().size(), 1);
    EXPECT_EQ(list.controller->arrangedObjects().first(), doc.activities[2]);
    list.setFilterPredicate(ofType("Biking")); // active: applies
    EXPECT_EQ(list.controller->arrangedObjects().size(), 2);
}

TEST_F(ActivityCollectionBaseTest, MostRecentSelectionPrefersTheGivenShownActivityThenTheLatestDatedOne)
{
    list.activateView(true, ofType("Running"), std::nullopt);
    // An id that the filter hides falls back to the most recent dated shown run, objects({3}),
    // rather than the undated run.
    list.selectMostRecentActivityWithId(doc.activities[4]->uniqueId()); // a ride, hidden
    EXPECT_EQ(list.currentSelection(), doc.objects({3}));               // not the undated run
    list.selectMostRecentActivityWithId(doc.activities[0]->uniqueId());
    EXPECT_EQ(list.currentSelection(), doc.objects({0}));
    // An unknown id falls back the same way.
    list.selectMostRecentActivityWithId(QStringLiteral("no such id"));
    EXPECT_EQ(list.currentSelection(), doc.objects({3}));

    // Only undated activities: the last of them.
    list.setFilterPredicate(ComparisonPredicate::withKeyPath(QStringLiteral("date"), PredicateOperatorType::EqualTo, QVariant()));
    list.selectMostRecentActivity();
    EXPECT_EQ(list.currentSelection(), QList<ObjectRef>{doc.undated});

    // Nothing shown: nothing changes.
    list.setFilterPredicate(ofType("Rowing"));
    list.controller->setContent({});
    list.selectMostRecentActivity();
    EXPECT_TRUE(list.currentSelection().isEmpty());
}

TEST_F(ActivityCollectionBaseTest, SelectingAHiddenActivityByIdClearsTheFilterAndAnswersNo)
{
    list.activateView(true, ofType("Running"), doc.objects({0}));
    // An id hidden by the filter is still selected, after the filter is cleared, but the call
    // answers false.
    EXPECT_FALSE(list.selectActivityWithId(doc.activities[2]->uniqueId()));
    EXPECT_EQ(list.controller->filterPredicate(), nullptr);
    EXPECT_EQ(list.currentSelection(), doc.objects({2}));

    list.setFilterPredicate(ofType("Running"));
    list.setCurrentSelection(doc.objects({3}));
    // An unknown id answers false and changes neither the filter nor the selection.
    EXPECT_FALSE(list.selectActivityWithId(QStringLiteral("no such id")));
    EXPECT_NE(list.controller->filterPredicate(), nullptr);
    EXPECT_EQ(list.currentSelection(), doc.objects({3}));
}

TEST_F(ActivityCollectionBaseTest, ContextMenusFollowTheWishes)
{
    const QString groupBy = localized(QStringLiteral("UI:OSX:Activity:Menu:Context:Group:By"));
    const QString sortBy = localized(QStringLiteral("UI:OSX:Activity:Menu:Context:Sort:By"));
    const QStringList activityItems{"Edit…", "Join", "Merge", "Delete", "-", "Activity Type…", "Weather…", "Equipment…",
                                    "Options…"};
    QStringList withLaps = activityItems;
    // Index 5 puts "Laps…" just after the separator that follows "Delete", ahead of "Activity
    // Type…".
    withLaps.insert(5, "Laps…");
    struct Case {
        const char* name;
        bool activity, laps, equipment, group, order, descriptor;
        QStringList expected;
    } cases[] = {
        {"activity items", true, false, false, false, false, false, activityItems},
        {"with laps", true, true, false, false, false, false, withLaps},
        {"equipment", false, false, true, false, false, false, {"Edit…", "Delete", "-", "Activity Type…", "Checks…"}},
        {"group by", false, false, false, true, false, false, {"-", groupBy + ">"}},
        {"sort order only", false, false, false, false, true, false, {"-", "Ascending", "Descending"}},
        {"sort by", false, false, false, false, true, true, {"-", sortBy + ">"}},
    };
    for (const Case& c : cases) {
        // A fresh probe per case, since the menu is built once and would otherwise keep the first
        // case's items.
        ProbeList probe(doc.data, owner);
        probe.activityItems = c.activity;
        probe.laps = c.laps;
        probe.equipment = c.equipment;
        probe.groupBy = c.group;
        probe.sortOrder = c.order;
        probe.sortDescriptor = c.descriptor;
        const auto& menu = probe.contextMenu();
        EXPECT_EQ(outline(*menu), c.expected) << c.name;
        EXPECT_EQ(probe.contextMenu(), menu) << c.name; // built once
        for (const auto& item : menu->items()) {
            // Items carry no target and no key equivalent in every case.
            EXPECT_EQ(item->target(), nullptr) << c.name;
            EXPECT_TRUE(item->keyEquivalent().isEmpty()) << c.name;
        }
    }
}

TEST_F(ActivityCollectionBaseTest, TheGroupBySubmenuPutsNoGroupingFirstAndTicksIt)
{
    list.groupBy = true;
    // The group-by item is last in the menu, after its separator.
    Menu* submenu = list.contextMenu()->items().back()->submenu().get();
    ASSERT_TRUE(submenu);
    EXPECT_EQ(outline(*submenu), (QStringList{"None", "-", "Active Distance", "Active Duration", "Date", "Region", "-",
                                              "Ascending", "Descending"}));
    EXPECT_EQ(submenu->itemAtIndex(4)->tag(), 3); // "Date": its index in the sorted catalogue
    EXPECT_EQ(submenu->itemAtIndex(4)->action(), QStringLiteral("changeCurrentGroupByDescriptor:"));

    // Validates each non-separator item and collects its state, giving seven entries: None, the
    // four keys, Ascending, Descending.
    auto states = [&] {
        QList<int> on;
        for (const auto& item : submenu->items())
            if (!item->isSeparatorItem()) {
                EXPECT_TRUE(list.validateMenuItem(*item));
                on << item->state();
            }
        return on;
    };
    // Initially groupKey is nullopt and groupAscending true, so "None" and "Ascending" are ticked.
    EXPECT_EQ(states(), (QList<int>{1, 0, 0, 0, 0, 1, 0}));

    // Item 4, "Date", sets the key "dateGroup"; item 8, "Descending", then moves the tick from
    // Ascending to Descending.
    list.performAction(QStringLiteral("changeCurrentGroupByDescriptor:"), submenu->itemAtIndex(4));
    EXPECT_EQ(list.groupKey, QStringLiteral("dateGroup"));
    list.performAction(QStringLiteral("makeGroupByOrderDescending:"), submenu->itemAtIndex(8));
    EXPECT_EQ(states(), (QList<int>{0, 0, 0, 1, 0, 0, 1}));
    // Item 0, "None", clears the grouping back to nullopt.
    list.performAction(QStringLiteral("changeCurrentGroupByDescriptor:"), submenu->itemAtIndex(0));
    EXPECT_EQ(list.groupKey, std::nullopt);
    // A sender that is not a menu item leaves the key unchanged.
    list.performAction(QStringLiteral("changeCurrentGroupByDescriptor:"), nullptr); // not a menu item: ignored
    EXPECT_EQ(list.groupKey, std::nullopt);
}

TEST_F(ActivityCollectionBaseTest, TheSortCatalogueIsSortedByTitle)
{
    QStringList titles;
    for (const auto& entry : list.makeSortByMenuDescriptors())
        titles << entry.name;
    EXPECT_EQ(titles, (QStringList{"Active Distance", "Active Duration", "Ascent", "Average Cadence", "Average Heart Rate",
                                   "Average Speed", "Calories", "Date", "Descent", "Location"}));
    // Equal addresses show that the catalogue is built once and the same list is returned on every
    // call.
    EXPECT_EQ(&list.makeSortByMenuDescriptors(), &list.makeSortByMenuDescriptors());
}
