/*
 * Tests for how selected sidebar group nodes combine into one filter predicate, and for the
 * sidebar controller that reports, restores, badges and drags those nodes. The first two tests
 * check ActivityGroupsCompoundPredicate directly: once against hand-built expectations, and once
 * against a reference that evaluates every comparison on its own. SidebarTest builds a document of
 * four activities and a controller; the controller's selection reports are delayed, so tests drain
 * the main queue and advance the manual clock (settle) before reading them. SidebarViewTest also
 * adds one custom group and puts the controller into a real window, so clicks, drags and menus go
 * through the outline view.
 */
#include "src/views/ActivityGroupsCompoundPredicate.h"
#include "src/views/ActivityGroupsMainWindow.h"
#include "src/views/ActivityGroupsViewController.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/NotificationCenter.h"
#include "src/core/library/LibraryRegistration.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/Action.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace platform;

namespace {

using Node = ActivityGroupNode;

// Builds a node whose predicate tests one key path for equality with the given value; the value
// also serves as the node's title and, through TarvikMakeValue, its identifying value.
Node::Ref makeNode(ActivityGroupType type, const QString& key, const QString& value)
{
    auto node = Node::initWithGroupType(type, value, TarvikMakeValue(type, value), 0);
    node->setPredicate(ComparisonPredicate::withKeyPath(key, PredicateOperatorType::EqualTo, value));
    return node;
}

// The date argument is stored in the notes field, so the "date" nodes of the first test compare
// notes, not a real date.
ObjectRef objectWith(const QString& type, const QString& date, const QString& location, const QString& route)
{
    auto activity = std::make_shared<Activity>();
    activity->setActivityTypeId(type);
    activity->setLocation(location);
    activity->setRoute(route);
    activity->setNotes(date);
    return activity;
}

TEST(ActivityGroupsCompoundPredicate, OrsWithinAKindAndAndsAcrossKinds)
{
    const auto running = makeNode(ActivityGroupTypeAll, "activityTypeId", "Running");
    const auto biking = makeNode(ActivityGroupTypeAll, "activityTypeId", "Biking");
    const auto june = makeNode(ActivityGroupTypeDate, "notes", "June");
    const auto park = makeNode(ActivityGroupTypeLocation, "location", "Park");
    const auto loop = makeNode(ActivityGroupTypeRoute, "route", "Loop");

    // An empty selection yields no predicate, and a single node yields its own predicate rather
    // than a one-member compound.
    EXPECT_FALSE(ActivityGroupsCompoundPredicate({}));
    EXPECT_EQ(ActivityGroupsCompoundPredicate({june}), june->predicate());

    // Unsorted input: the date node comes first, yet the types still form one or-group.
    const auto typesAndDate = ActivityGroupsCompoundPredicate({june, running, biking});
    // Expected results of the two compounds per object; for example, Biking in June at the Park
    // gives (Running or Biking) and June, which is true, and Park or Loop, which is also true.
    struct Case {
        ObjectRef object;
        bool typesAndDate;
        bool placeOrRoute;
    };
    const Case cases[] = {
        {objectWith("Running", "June", "", ""), true, false},
        {objectWith("Biking", "June", "Park", ""), true, true},
        {objectWith("Biking", "July", "", "Loop"), false, true},
        {objectWith("Swimming", "June", "Park", "Loop"), false, true},
    };
    // Location and route nodes are of different group types, yet the test expects them to combine
    // with Or, so these two types count as one kind here.
    const auto placeOrRoute = ActivityGroupsCompoundPredicate({loop, park});
    // Asserted first so that the static_cast below only ever runs on a compound.
    ASSERT_EQ(placeOrRoute->kind(), Predicate::Kind::Compound);
    EXPECT_EQ(static_cast<const CompoundPredicate&>(*placeOrRoute).compoundPredicateType(), CompoundPredicateType::Or);
    for (const Case& c : cases) {
        EXPECT_EQ(typesAndDate->evaluateWithObject(c.object), c.typesAndDate);
        EXPECT_EQ(placeOrRoute->evaluateWithObject(c.object), c.placeOrRoute);
    }

    // Nodes without a filter ("All") narrow nothing; only such nodes give none.
    const auto all = Node::initWithGroupType(ActivityGroupTypeAll, "All", TarvikMakeValue(ActivityGroupTypeAll, "all"), 0);
    // Even duplicates of a predicate-less node produce no predicate.
    EXPECT_FALSE(ActivityGroupsCompoundPredicate({all, all}));
    // The All node drops out, leaving June's comparison; cases[0] has "June" in its notes, so it
    // matches.
    EXPECT_TRUE(ActivityGroupsCompoundPredicate({all, june})->evaluateWithObject(cases[0].object));
}

// The evaluation before values were shared within one evaluation: every comparison reads
// the object on its own.
bool eachComparisonOnItsOwn(const PredicateRef& predicate, const ObjectRef& object)
{
    // Reference evaluator: leaves go straight to the object, and compounds recurse, so no value
    // read by one comparison is reused by another.
    if (predicate->kind() != Predicate::Kind::Compound)
        return predicate->evaluateWithObject(object);
    const auto& compound = static_cast<const CompoundPredicate&>(*predicate);
    const auto holds = [&](const PredicateRef& sub) { return eachComparisonOnItsOwn(sub, object); };
    const auto& subs = compound.subpredicates();
    switch (compound.compoundPredicateType()) {
    case CompoundPredicateType::Or: return std::any_of(subs.begin(), subs.end(), holds);
    case CompoundPredicateType::And: return std::all_of(subs.begin(), subs.end(), holds);
    // Not is read as the negation of all its subpredicates holding together.
    case CompoundPredicateType::Not: return !std::all_of(subs.begin(), subs.end(), holds);
    }
    // Reached only for a compound type outside the three handled cases.
    return false;
}

TEST(ActivityGroupsCompoundPredicate, FiltersExactlyAsAskingEveryComparisonOnItsOwn)
{
    // Sixty activities with gaps in every field, so that missing values reach the comparisons.
    auto data = TarvikData::makeNew();
    QList<platform::Ref<Activity>> activities;
    const char* types[] = {"Running", "Biking", "Swimming", "Hiking", ""};
    for (int i = 0; i < 60; ++i) {
        auto activity = std::make_shared<Activity>();
        // The type cycles through five entries, one of which is empty.
        activity->setActivityTypeId(QString::fromLatin1(types[i % 5]));
        // Every eleventh activity starting at i = 3 (3, 14, 25, 36, 47, 58) gets no date.
        if (i % 11 != 3)
            activity->setDate(Date(600000000.0 + i * 86400.0 * 23));
        // Distance is missing when i % 6 == 2; otherwise it is 500 + (i * 7919) % 90000, e.g. 8419
        // for i = 1.
        activity->setDistance(i % 6 == 2 ? std::optional<double>() : std::optional<double>(500.0 + (i * 7919) % 90000));
        // Duration is missing when i % 9 == 4; otherwise it is 60 + (i * 1931) % 20000, e.g. 1991
        // for i = 1.
        activity->setDuration(i % 9 == 4 ? std::optional<double>() : std::optional<double>(60.0 + (i * 1931) % 20000));
        activities.append(activity);
    }
    data->addActivitiesNotUndoable(activities);
    // The groups are rebuilt after the bulk add so that the nodes below reflect these activities.
    data->resetActivityGroups();
    const auto root = data->activityGroups()->groups();
    Node::NodeList pool; // leaves and their parents (years over months) of four kinds
    // A heading type the tree does not contain is skipped; for each one found, both its direct
    // children and their children enter the pool.
    for (ActivityGroupType type : {ActivityGroupTypeAll, ActivityGroupTypeDate, ActivityGroupTypeDistance, ActivityGroupTypeDuration})
        if (const auto heading = root->findNodeOfType(type))
            for (const auto& node : heading->nodes()) {
                pool.append(node);
                pool.append(node->nodes());
            }
    // Enough nodes are needed for the strided selections below to mix kinds.
    ASSERT_GT(pool.size(), 20);

    // Selections of one to many nodes, plus forms the sidebar never builds: a negation and an
    // unknown key, which must read as missing every time it is asked.
    QList<PredicateRef> predicates;
    // Indices (i * step) % size wrap around the pool, so larger counts and steps sharing a factor
    // with the size produce repeated nodes, which the compound must tolerate.
    for (qsizetype step = 1; step <= 7; ++step)
        for (qsizetype count = 1; count <= pool.size(); count += 3) {
            Node::NodeList selection;
            for (qsizetype i = 0; i < count; ++i)
                selection.append(pool.at((i * step) % pool.size()));
            // Selections made only of predicate-less nodes give no predicate and are skipped.
            if (const PredicateRef predicate = ActivityGroupsCompoundPredicate(selection))
                predicates.append(predicate);
        }
    // A comparison on a key no activity has, against an empty QVariant.
    const PredicateRef unknown = ComparisonPredicate::withKeyPath("noSuchKey", PredicateOperatorType::EqualTo, QVariant());
    // Needs at least six collected predicates, because of at(5).
    predicates.append(CompoundPredicate::andPredicate({CompoundPredicate::notPredicate(predicates.first()),
                                                       CompoundPredicate::orPredicate({unknown, predicates.last()}), predicates.at(5)}));
    qsizetype matched = 0;
    for (const PredicateRef& predicate : predicates)
        for (const auto& activity : activities) {
            const bool result = predicate->evaluateWithObject(ObjectRef(activity));
            // The predicate's format is streamed so that a failure names the predicate that
            // diverged.
            EXPECT_EQ(result, eachComparisonOnItsOwn(predicate, activity)) << predicate->predicateFormat().toStdString();
            matched += result ? 1 : 0;
        }
    // Both answers occur, so the table tells the two evaluations apart.
    EXPECT_GT(matched, 0);
    // At least one false result as well, so a table of all true or all false would fail.
    EXPECT_LT(matched, predicates.size() * activities.size());
}

// Receives the sidebar's delayed reports.
class SelectionReceiver : public ActionTarget {
public:
    // Only the selection-change action reaches this target.
    bool respondsToAction(const QString& action) const override { return action == "activityGroupSelectionChanged:"; }
    // Each report records the values of the nodes in the argument's list, in order.
    bool performAction(const QString&, const ActionArgument& argument) override
    {
        QStringList values;
        for (const QVariant& item : argument.value().toList())
            values.append(std::dynamic_pointer_cast<ActivityGroupNode>(item.value<ObjectRef>())->value());
        reports.append(values);
        return true;
    }
    // One entry per delivered report, so tests can count reports as well as read them.
    QList<QStringList> reports;
};

class SidebarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The badge option lives in shared preferences, so every test starts from option 0
        // (counts).
        AppPreferences::sharedPreferences().setSidebarBadgeOption(0);
        data = TarvikData::makeNew();
        data->setUndoManager(&undo);
        // With event grouping off, undo groups exist only where a test opens and closes them.
        undo.setGroupsByEvent(false);
        QList<platform::Ref<Activity>> activities;
        // Two runs, one ride and one swim, so the Running node counts 2.
        const char* types[] = {"Running", "Running", "Biking", "Swimming"};
        for (int i = 0; i < 4; ++i) {
            auto activity = std::make_shared<Activity>();
            activity->setActivityTypeId(QString::fromLatin1(types[i]));
            // Dates forty days apart, so the activities fall on different date nodes.
            activity->setDate(Date(700000000.0 + i * 86400.0 * 40));
            // Distances are 10000, 20000 and 30000, and the swim has none.
            activity->setDistance(i == 3 ? std::optional<double>() : std::optional<double>(10000.0 * (i + 1)));
            // Durations are 3600, 7200, 10800 and 14400 seconds.
            activity->setDuration(3600.0 * (i + 1));
            activities.append(activity);
        }
        data->addActivitiesNotUndoable(activities);
        data->resetActivityGroups();
        // The controller writes collapsed headings straight into the document preferences' list,
        // through the pointer passed here.
        sidebar = std::make_unique<ActivityGroupsViewController>(data.get(), &data->preferences()->collapsedActivityGroups(), true, true);
        sidebar->setDelegate(&window);
        sidebar->setChangeAction("activityGroupSelectionChanged:");
        // Draining, advancing one second and draining again lets the initial selection's delayed
        // report go out before any test starts.
        MainQueue::drain();
        clock.advance(1.0);
        MainQueue::drain();
    }

    // Looks up a node under the heading of the given type by the suffix of its value.
    Node::Ref find(ActivityGroupType type, const QString& suffix) const
    {
        return data->activityGroups()->groups()->findNodeOfType(type, suffix);
    }
    Node::Ref heading(ActivityGroupType type) const { return data->activityGroups()->groups()->findNodeOfType(type); }
    // 0.3 seconds is long enough for the delayed report in these tests; the drains run work queued
    // before and after the clock moves.
    void settle()
    {
        MainQueue::drain();
        clock.advance(0.3);
        MainQueue::drain();
    }

    // Declared first and the sidebar last, so the sidebar is destroyed before the receiver, data
    // and undo manager it points to.
    ScopedManualClock clock{Date(2000.0)};
    UndoManager undo;
    std::shared_ptr<TarvikData> data;
    SelectionReceiver window;
    std::unique_ptr<ActivityGroupsViewController> sidebar;
};

TEST_F(SidebarTest, SelectionsAreReportedOnceAfterTheDelayAndNeverAsHeadings)
{
    ASSERT_TRUE(find(ActivityGroupTypeAll, "Running"));
    // At set-up the controller selects the first node.
    EXPECT_EQ(sidebar->currentSelectedNodeValues(), QStringList{"all:all"}); // the first node at set-up
    window.reports.clear();

    // Five picks in a row, ending on Biking.
    const Node::Ref nodes[] = {find(ActivityGroupTypeAll, "Running"), find(ActivityGroupTypeAll, "Biking"),
                               find(ActivityGroupTypeAll, "Swimming"), find(ActivityGroupTypeAll, "Running"),
                               find(ActivityGroupTypeAll, "Biking")};
    // Picks 0.05 seconds apart keep the delayed report from firing between them.
    for (const Node::Ref& node : nodes) {
        sidebar->selectGroup(node.get());
        clock.advance(0.05);
        MainQueue::drain();
    }
    // After all five picks no report has been sent yet.
    EXPECT_TRUE(window.reports.isEmpty());
    settle();
    ASSERT_EQ(window.reports.size(), 1);
    // Only the last pick is reported; the earlier ones are never sent.
    EXPECT_EQ(window.reports.first(), QStringList{nodes[4]->value()});

    // The same values again: nothing; headings never count as selected nodes.
    sidebar->selectGroup(nodes[4].get());
    // Picking the already reported node changes no values, so nothing new is sent.
    settle();
    EXPECT_EQ(window.reports.size(), 1);
    EXPECT_FALSE(sidebar->shouldSelect(heading(ActivityGroupTypeAll).get()));
    EXPECT_FALSE(sidebar->shouldSelect(nullptr));
    EXPECT_TRUE(sidebar->shouldSelect(nodes[0].get()));

    // Two types and a date node: one compound over both kinds.
    sidebar->treeController()->setSelectionIndexPaths(
        sidebar->indexPathsOfNodes(Node::NodeList{nodes[0], nodes[1], heading(ActivityGroupTypeDate)->nodes().first()}));
    // Two type nodes plus a date node: the type pair is or-ed and then and-ed with the date.
    const auto compound = sidebar->currentCompoundPredicate();
    ASSERT_TRUE(compound);
    EXPECT_EQ(static_cast<const CompoundPredicate&>(*compound).compoundPredicateType(), CompoundPredicateType::And);
    EXPECT_EQ(sidebar->currentActivityTypeGroups().size(), 2);
    // The type-only predicate must match a fresh compound of the current type groups, compared by
    // format text.
    EXPECT_EQ(ActivityGroupsCompoundPredicate(sidebar->currentActivityTypeGroups())->predicateFormat(),
              sidebar->currentCompoundActivityTypePredicate()->predicateFormat());
}

// While groups are updating, selections are held back; once updating ends, the controller starts
// again from the first node.
TEST_F(SidebarTest, NothingIsReportedWhileGroupsUpdateAndTheFirstNodeIsSelectedAfter)
{
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    sidebar->selectGroup(find(ActivityGroupTypeAll, "Biking").get());
    settle();
    window.reports.clear();
    // Set before the pick, so the Running pick is never reported.
    preferences.setCurrentlyUpdatingGroups(true);
    sidebar->selectGroup(find(ActivityGroupTypeAll, "Running").get());
    settle();
    EXPECT_TRUE(window.reports.isEmpty());
    preferences.setCurrentlyUpdatingGroups(false);
    settle();
    ASSERT_EQ(window.reports.size(), 1);
    // The report after updating is the first node, not the Running pick made during it.
    EXPECT_EQ(window.reports.first(), QStringList{"all:all"});
}

TEST_F(SidebarTest, ARebuildRestoresTheSelectionAndKeepsCollapsedHeadings)
{
    const Node::Ref dates = heading(ActivityGroupTypeDate);
    // Headings start expanded when the store lists none.
    EXPECT_TRUE(sidebar->isHeadingExpanded(dates.get()));
    sidebar->collapseHeading(dates.get());
    // Collapsing records the heading's value in the document's store.
    EXPECT_EQ(data->preferences()->collapsedActivityGroups(), QStringList{dates->value()});
    // The activities heading cannot be folded and shows no disclosure.
    sidebar->collapseHeading(heading(ActivityGroupTypeAll).get());
    // Collapsing the activities heading is ignored.
    EXPECT_TRUE(sidebar->isHeadingExpanded(heading(ActivityGroupTypeAll).get()));
    EXPECT_FALSE(sidebar->shouldShowOutlineCell(heading(ActivityGroupTypeAll).get()));
    EXPECT_TRUE(sidebar->shouldShowOutlineCell(dates.get()));

    sidebar->selectGroup(find(ActivityGroupTypeAll, "Biking").get());
    settle();
    // The reset creates new node objects, so the selection has to be found again by value.
    data->resetActivityGroups();
    sidebar->reloadGroups();
    settle();
    EXPECT_EQ(sidebar->selectedNodesIds(), QSet<QString>{find(ActivityGroupTypeAll, "Biking")->value()});
    // Collapsed state survives the rebuild through the stored value.
    EXPECT_FALSE(sidebar->isHeadingExpanded(heading(ActivityGroupTypeDate).get()));
    EXPECT_TRUE(sidebar->isHeadingExpanded(heading(ActivityGroupTypeDistance).get()));

    // A stored value that names no node: the first node; stale store entries are kept.
    data->preferences()->collapsedActivityGroups().append("nothing:here");
    // The stored values name no node and the table selection is cleared, so settling falls back to
    // the first node.
    sidebar->setCurrentSelectedNodeValues({"all:gone"});
    sidebar->treeController()->setSelectionIndexPaths({});
    settle();
    EXPECT_EQ(sidebar->selectedNodesIds(), QSet<QString>{"all:all"});
    // Reloading does not prune store entries that match no heading.
    sidebar->reloadGroups();
    EXPECT_TRUE(data->preferences()->collapsedActivityGroups().contains("nothing:here"));

    // Unknown ids fall back to "All".
    sidebar->selectNodesWithIds({"no:such"});
    EXPECT_EQ(sidebar->selectedNodesIds(), QSet<QString>{"all:all"});
}

TEST_F(SidebarTest, UnitAndHeadingOptionsRebuildTheShownTree)
{
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    sidebar->selectGroup(find(ActivityGroupTypeAll, "Biking").get());
    settle();
    // The unit change is seen by the groups only after settling, which rebuilds the shown tree.
    preferences.setMetricUnitsForDistance(false);
    settle();
    EXPECT_FALSE(data->activityGroups()->metricUnitsForDistance());
    ASSERT_TRUE(heading(ActivityGroupTypeDistance));
    // Distance titles switch to miles; the title is printed if the check fails.
    EXPECT_TRUE(heading(ActivityGroupTypeDistance)->nodes().first()->title().contains("mi"))
        << heading(ActivityGroupTypeDistance)->nodes().first()->title().toStdString();
    // The selection survives the unit rebuild.
    EXPECT_EQ(sidebar->selectedNodesIds(), QSet<QString>{find(ActivityGroupTypeAll, "Biking")->value()});
    preferences.setMetricUnitsForDistance(true);
    settle();
    EXPECT_TRUE(data->activityGroups()->metricUnitsForDistance());

    // The equipment sidebar shows the equipment tree; its equipment heading has no disclosure.
    ActivityGroupsViewController equipment(data.get(), &data->preferences()->collapsedEquipmentGroups(), false, false);
    // Equipment mode switches the controller to a groups object of its own.
    equipment.setEquipmentMode(true);
    EXPECT_NE(equipment.activityGroups(), data->activityGroups().get());
    // A hand-made equipment heading with one child, enough for the disclosure check.
    const auto equipmentHeading = Node::initWithGroupType(ActivityGroupTypeEquipment, "Equipment", "eq:", 0);
    equipmentHeading->addNode(Node::initWithGroupType(ActivityGroupTypeEquipment, "Shoe", "eq:shoe", 0));
    EXPECT_FALSE(equipment.shouldShowOutlineCell(equipmentHeading.get()));
    EXPECT_TRUE(equipment.shouldShowOutlineCell(heading(ActivityGroupTypeAll).get()));
}

TEST_F(SidebarTest, TheMapsRegionsAndTheLatestImportCanBeSelected)
{
    const auto& activities = data->activities();
    // Country codes on the two runs, so the region headings gain country nodes.
    activities[0]->setRegionInfoCountryCode("DEU");
    activities[1]->setRegionInfoCountryCode("FRA");
    // Marks the ride as the latest import, which adds the latest-import node.
    data->setLatestImportActivityIds(TarvikData::IdSet{activities[2]->uniqueId()});
    data->resetActivityGroups();
    sidebar->reloadGroups();
    settle();

    // Selects the special node whose value is built from the All type and "isNewImport".
    sidebar->selectLastImported();
    EXPECT_EQ(sidebar->selectedNodesIds(), QSet<QString>{TarvikMakeValue(ActivityGroupTypeAll, "isNewImport")});

    Node::Ref germany;
    // Country nodes are found by their value containing the country code.
    for (const Node::Ref& node : heading(ActivityGroupTypeRegionCountry)->nodes())
        if (node->value().contains("DEU"))
            germany = node;
    ASSERT_TRUE(germany);
    const Node::Ref running = find(ActivityGroupTypeAll, "Running");
    sidebar->selectGroup(running.get());
    // With the last argument true, the region nodes are added to the current selection.
    sidebar->selectRegionGroups({germany->value()}, {}, {}, true);
    EXPECT_EQ(sidebar->selectedNodesIds(), (QSet<QString>{running->value(), germany->value()}));
    EXPECT_EQ(sidebar->currentActivityGroups(false, true), Node::NodeList{running}); // without regions
    // With false, the region nodes replace the selection.
    sidebar->selectRegionGroups({germany->value()}, {}, {}, false);
    EXPECT_EQ(sidebar->selectedNodesIds(), QSet<QString>{germany->value()});
    sidebar->selectRegionGroups({"nowhere"}, {}, {}, false); // nothing found: unchanged
    EXPECT_EQ(sidebar->selectedNodesIds(), QSet<QString>{germany->value()});
}

TEST_F(SidebarTest, BadgesFollowTheBadgeOption)
{
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    const Node::Ref running = find(ActivityGroupTypeAll, "Running");
    const Node::Ref swimming = find(ActivityGroupTypeAll, "Swimming");
    // Option 0 shows counts: two runs.
    EXPECT_EQ(sidebar->badgesForGroupNode(running.get()), QStringList{"2"});
    // Headings carry no badge.
    EXPECT_TRUE(sidebar->badgesForGroupNode(heading(ActivityGroupTypeAll).get()).isEmpty());

    // Changing the option bumps the generation, which views can use to tell that badges are stale.
    const int before = sidebar->badgeGeneration();
    preferences.setSidebarBadgeOption(1);
    EXPECT_GT(sidebar->badgeGeneration(), before);
    // Option 1 shows distance, and the swim has none, so its badge is empty.
    EXPECT_TRUE(sidebar->badgesForGroupNode(swimming.get()).isEmpty()); // no distance
    const QStringList metric = sidebar->badgesForGroupNode(running.get());
    ASSERT_EQ(metric.size(), 1);
    // 10000 + 20000 metres for the two runs gives a badge starting with "30".
    EXPECT_TRUE(metric.first().startsWith("30")) << metric.first().toStdString();

    preferences.setSidebarBadgeOption(2);
    const QStringList duration = sidebar->badgesForGroupNode(running.get());
    ASSERT_EQ(duration.size(), 1);
    // 3600 + 7200 = 10800 seconds, three hours, so the badge starts with "3".
    EXPECT_TRUE(duration.first().startsWith("3")) << duration.first().toStdString();

    // An option outside the handled values shows nothing.
    preferences.setSidebarBadgeOption(7);
    EXPECT_TRUE(sidebar->badgesForGroupNode(running.get()).isEmpty());
    // Turning badges off hides them even for option 0.
    sidebar->setShowsBadges(false);
    preferences.setSidebarBadgeOption(0);
    EXPECT_TRUE(sidebar->badgesForGroupNode(running.get()).isEmpty());
}

TEST_F(SidebarTest, DragAndDropMovesCustomGroupsOfThisDocumentOnly)
{
    ActivityGroups& groups = *data->activityGroups();
    // The groups object needs the undo manager so that moves can be undone.
    groups.setUndoManager(&undo);
    Node::NodeList custom;
    for (int i = 0; i < 3; ++i) {
        // Each addition gets its own undo group.
        undo.beginUndoGrouping();
        custom.append(groups.defaultCustomGroup());
        groups.addCustomGroup(custom.last());
        undo.endUndoGrouping();
    }
    sidebar->reloadGroups();
    EXPECT_TRUE(sidebar->draggedDataFromItems({custom[0]}).isEmpty()); // not editable yet
    // Makes the sidebar editable, which allows drags of custom groups only.
    sidebar->makeEditable();
    EXPECT_TRUE(sidebar->draggedDataFromItems({find(ActivityGroupTypeAll, "Running")}).isEmpty());
    const QByteArray one = sidebar->draggedDataFromItems({custom[0]});
    ASSERT_FALSE(one.isEmpty());

    // A group cannot be dropped onto itself.
    EXPECT_FALSE(sidebar->validateDrop(one, custom[0].get()));
    undo.beginUndoGrouping();
    // Index -1 drops the group into custom[1] as a child.
    EXPECT_TRUE(sidebar->acceptDrop(one, custom[1], -1));
    undo.endUndoGrouping();
    EXPECT_EQ(custom[1]->nodes(), Node::NodeList{custom[0]});
    // Into its own descendant: refused.
    EXPECT_FALSE(sidebar->validateDrop(sidebar->draggedDataFromItems({custom[1]}), custom[0].get()));
    // The undo reverts only the last group, which is the move.
    undo.undo();
    EXPECT_TRUE(custom[1]->isLeaf());
    // All three custom groups are back at the top level.
    EXPECT_EQ(heading(ActivityGroupTypeCustom)->count(), 3);

    // Another document's sidebar, garbage, unknown values and integers: no drop.
    auto other = TarvikData::makeNew();
    // A second document's sidebar, used only for its identity.
    ActivityGroupsViewController otherSidebar(other.get(), &other->preferences()->collapsedActivityGroups(), false, false);
    // Each copy of valid drag data is spoiled in one field: values that name no node, numbers in
    // place of strings, and another document's identity.
    QJsonObject forged = QJsonDocument::fromJson(one).object();
    forged["values"] = QJsonArray{"0A0A0A0A-0000-0000-0000-000000000000"};
    QJsonObject integers = QJsonDocument::fromJson(one).object();
    integers["values"] = QJsonArray{140737488355328.0, 42};
    QJsonObject foreign = QJsonDocument::fromJson(one).object();
    foreign["document"] = otherSidebar.documentIdentity();
    // The explicit length keeps the leading NUL and the 0x01 byte in the nine-byte array; the
    // empty array is refused too.
    const QByteArray refused[] = {QByteArray("\x00\x01garbage", 9), QJsonDocument(forged).toJson(),
                                  QJsonDocument(integers).toJson(), QJsonDocument(foreign).toJson(), QByteArray()};
    for (const QByteArray& data : refused) {
        EXPECT_TRUE(sidebar->nodesFromDragData(data).isEmpty());
        EXPECT_FALSE(sidebar->acceptDrop(data, custom[2], -1));
    }
    // None of the refused drops moved anything into custom[2].
    EXPECT_TRUE(custom[2]->isLeaf());
}

} // namespace

#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeView>
#include <QWidget>
#include <tuple>

namespace {

// The main window's part: opens the editor of the sidebar's custom group.
class EditorOpener : public ActionTarget, public platform::WindowDelegate {
public:
    bool respondsToAction(const QString& action) const override
    {
        // Only the edit-custom-group action is handled.
        return action == ActivityGroupsMainWindow::kEditCustomActivityGroup;
    }
    bool performAction(const QString&, const ActionArgument& argument) override
    {
        // Records the sidebar's first selected custom group when the sender is a sidebar
        // controller.
        if (auto* sidebar = argument.senderAs<ActivityGroupsViewController>())
            edited.append(sidebar->currentFirstCustomActivityGroup());
        return true;
    }
    Node::NodeList edited;
};

class SidebarViewTest : public SidebarTest {
protected:
    void SetUp() override
    {
        SidebarTest::SetUp();
        // Adds one titled custom group inside an undo group, then reloads so the tree shows it.
        ActivityGroups& groups = *data->activityGroups();
        groups.setUndoManager(&undo);
        auto custom = groups.defaultCustomGroup();
        custom->setTitle("Long runs");
        undo.beginUndoGrouping();
        groups.addCustomGroup(custom);
        undo.endUndoGrouping();
        sidebar->reloadGroups();
        // The sidebar's container is the full 200 by 580 content area of the host window.
        host.setContentView(new View(QRectF(0, 0, 200, 580)));
        sidebar->setupViewInContainer(host.contentView(), &window, "activityGroupSelectionChanged:", false);
        // Lets Qt lay out the views before the tests read rows and rectangles.
        QCoreApplication::processEvents();
    }
    // Scans the visible rows only, so a node under a collapsed heading gives -1.
    int rowOf(const Node::Ref& node) const
    {
        OutlineView& outline = *sidebar->outline();
        for (int row = 0; row < outline.numberOfRows(); ++row)
            if (ActivityGroupsViewController::nodeOfItem(outline.itemAtRow(row)) == node)
                return row;
        return -1;
    }
    // A press and release of the mouse on a row, as the window system delivers them.
    void clickRow(int row, bool twice = false) const
    {
        // Mouse events go to the viewport, where the tree view receives them.
        QWidget* viewport = sidebar->outline()->qtView()->viewport();
        // Aims 40 points in, at the middle of the row, assuming rows of uniform height from the
        // top with no scrolling.
        const QPointF point(40, sidebar->outline()->rowHeight() * (row + 0.5));
        QList<QEvent::Type> types = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
        // A double click arrives as press, release, double-click and release.
        if (twice)
            types << QEvent::MouseButtonDblClick << QEvent::MouseButtonRelease;
        for (QEvent::Type type : types) {
            // A release reports no buttons still held.
            QMouseEvent event(type, point, viewport->mapToGlobal(point), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &event);
        }
    }

    // The set-up's custom group and a second one, in an editable sidebar.
    std::pair<Node::Ref, Node::Ref> twoEditableCustomGroups()
    {
        // Adds a second custom group, reloads and makes the sidebar editable; returns the set-up's
        // group first.
        ActivityGroups& groups = *data->activityGroups();
        undo.beginUndoGrouping();
        const Node::Ref second = groups.defaultCustomGroup();
        groups.addCustomGroup(second);
        undo.endUndoGrouping();
        sidebar->reloadGroups();
        sidebar->makeEditable();
        return {heading(ActivityGroupTypeCustom)->nodes().first(), second};
    }

    // The window's 200 by 580 size matches the content view made in SetUp.
    platform::Window host{QRectF(100, 100, 200, 580)};
};

TEST_F(SidebarViewTest, ACustomGroupDroppedOnAnotherInTheTableMovesUnderIt)
{
    const auto [first, second] = twoEditableCustomGroups();
    OutlineView& outline = *sidebar->outline();
    // The table hands its drop position (row and on/above) to the sidebar as data source.
    ASSERT_EQ(outline.dataSource(), static_cast<TableViewDataSource*>(sidebar.get()));
    // Runs validation and then acceptance on the same pasteboard, so refused data must fail both,
    // not just validation.
    auto dropAt = [&](int row, TableViewDropOperation operation, const QByteArray& bytes) {
        Pasteboard pasteboard;
        pasteboard.setData(bytes, kActivityGroupsDragDropPboardType);
        DraggingInfo info(pasteboard, nullptr, DragOperationMove, &host, QPointF());
        const unsigned validated = outline.dataSource()->validateDrop(outline, info, row, operation);
        return std::pair{validated, outline.dataSource()->acceptDrop(outline, info, row, operation)};
    };
    const auto refused = std::pair(unsigned(DragOperationNone), false);
    // Refused: garbage, a group dropped on itself, and a group dropped on a node that is not
    // custom.
    EXPECT_EQ(dropAt(rowOf(first), TableViewDropOperation::On, "garbage"), refused);
    EXPECT_EQ(dropAt(rowOf(second), TableViewDropOperation::On, sidebar->draggedDataFromItems({second})), refused);
    EXPECT_EQ(dropAt(rowOf(find(ActivityGroupTypeAll, "Running")), TableViewDropOperation::On, sidebar->draggedDataFromItems({second})), refused);
    // A custom group dropped on another is both validated as a move and accepted.
    EXPECT_EQ(dropAt(rowOf(first), TableViewDropOperation::On, sidebar->draggedDataFromItems({second})),
              std::pair(unsigned(DragOperationMove), true));
    EXPECT_EQ(first->nodes(), Node::NodeList{second});
}

TEST_F(SidebarViewTest, ACustomGroupDraggedOutOfTheTableByMouseMovesUnderAnother)
{
    // The test runner records started drags instead of running a real drag session; the raw
    // pointer keeps access after ownership moves.
    auto runner = std::make_unique<TestDragRunner>();
    TestDragRunner* started = runner.get();
    DragRunner::install(std::move(runner));
    const auto [first, second] = twoEditableCustomGroups();
    OutlineView& outline = *sidebar->outline();
    QWidget* viewport = outline.qtView()->viewport();
    auto pointOfRow = [&](int row) { return outline.rectOfRow(row).center().toPoint(); };
    auto pressAndMove = [&](int row) {
        const QPoint from = pointOfRow(row);
        // Three times the start-drag distance is well past the threshold that turns a press into a
        // drag.
        const QPoint to = from + QPoint(0, 3 * QApplication::startDragDistance());
        for (auto [type, at, buttons] : {std::tuple{QEvent::MouseButtonPress, from, Qt::LeftButton},
                                         std::tuple{QEvent::MouseMove, to, Qt::LeftButton},
                                         std::tuple{QEvent::MouseButtonRelease, to, Qt::NoButton}}) {
            // For the move, the button argument is none while the left button is still held.
            QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &event);
        }
    };
    // Groups that are not custom groups start no drag.
    pressAndMove(rowOf(find(ActivityGroupTypeAll, "Running")));
    // Pressing and moving on a built-in group starts no drag.
    EXPECT_TRUE(started->started.empty());

    pressAndMove(rowOf(second));
    ASSERT_EQ(started->started.size(), 1u);
    // The drag carries values and the document, never addresses.
    const QByteArray written = started->started[0]->draggingPasteboard().dataForType(kActivityGroupsDragDropPboardType);
    EXPECT_EQ(written, sidebar->draggedDataFromItems({second}));
    EXPECT_EQ(sidebar->nodesFromDragData(written), Node::NodeList{second});
    {
        // The session object drives the recorded drag by hand.
        TestDragSession drag(started->started[0]);
        // The target row's centre is mapped from viewport to outline coordinates, then through the
        // view framework to the point on the host window that moveTo takes.
        const QPoint inTable = viewport->mapTo(&outline, pointOfRow(rowOf(first)));
        const QPointF target = outline.convertPointToView(outline.viewPointFromQt(QPointF(inTable)), nullptr);
        EXPECT_EQ(drag.moveTo(host, target), DragOperationMove);
        // The release happens in an undo group, so the move becomes a single undo step.
        undo.beginUndoGrouping();
        EXPECT_EQ(drag.release(), DragOperationMove);
        undo.endUndoGrouping();
    }
    EXPECT_EQ(first->nodes(), Node::NodeList{second});
    undo.undo();
    EXPECT_TRUE(first->isLeaf());
    EXPECT_EQ(heading(ActivityGroupTypeCustom)->count(), 2);
    // Removing the runner keeps later tests from reusing it.
    DragRunner::install(nullptr);
}

TEST_F(SidebarViewTest, TheContextMenuSetsTheSidebarSizeAndTicksTheStoredOne)
{
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    // Starts from the small size so the tick states below are known.
    preferences.setLargeSidebar(false);
    OutlineView& outline = *sidebar->outline();
    EXPECT_EQ(outline.menu(), nullptr); // only an editable sidebar has the menu
    EXPECT_EQ(outline.rowSizeStyle(), TableView::RowSizeStyle::Small);
    sidebar->makeEditable();
    ASSERT_NE(outline.menu(), nullptr);
    Menu& menu = *outline.menu();
    // Finds a menu item by its action name, or -1.
    auto indexOf = [&](const QString& action) {
        for (int i = 0; i < menu.numberOfItems(); ++i)
            if (menu.itemAtIndex(i)->action() == action)
                return i;
        return -1;
    };
    const int small = indexOf("setUseSmallSidebarSize:");
    const int large = indexOf("setUseLargeSidebarSize:");
    ASSERT_GE(small, 0);
    ASSERT_GE(large, 0);
    // The menu is updated first, so its states reflect the current preference.
    auto ticks = [&] {
        menu.update();
        return std::pair{menu.itemAtIndex(small)->state(), menu.itemAtIndex(large)->state()};
    };
    EXPECT_EQ(ticks(), std::pair(int(ControlStateValueOn), int(ControlStateValueOff)));
    EXPECT_TRUE(menu.itemAtIndex(large)->isEnabled());

    // Choosing the large item stores the preference and resizes the rows at once.
    EXPECT_TRUE(menu.performActionForItemAtIndex(large));
    EXPECT_TRUE(preferences.largeSidebar());
    EXPECT_EQ(outline.rowSizeStyle(), TableView::RowSizeStyle::Medium);
    // The row height follows the size style.
    EXPECT_EQ(outline.rowHeight(), TableView::rowHeightForSizeStyle(TableView::RowSizeStyle::Medium));
    EXPECT_EQ(ticks(), std::pair(int(ControlStateValueOff), int(ControlStateValueOn)));

    // The preference changed elsewhere (another window's menu) resizes this sidebar too.
    preferences.setLargeSidebar(false);
    // The sidebar observes the preference, so it shrinks without going through its own menu.
    EXPECT_EQ(outline.rowSizeStyle(), TableView::RowSizeStyle::Small);
    EXPECT_EQ(ticks(), std::pair(int(ControlStateValueOn), int(ControlStateValueOff)));
}

TEST_F(SidebarViewTest, ADoubleClickOnACustomGroupAsksTheWindowToEditIt)
{
    EditorOpener opener;
    // The window must be key and have the opener as delegate for the double-click action to reach
    // it.
    host.setDelegate(&opener);
    host.makeKeyAndOrderFront();
    const Node::Ref custom = heading(ActivityGroupTypeCustom)->nodes().first();
    clickRow(rowOf(find(ActivityGroupTypeAll, "Running")), true);
    EXPECT_TRUE(opener.edited.isEmpty()); // not editable yet, and no custom group
    sidebar->makeEditable();
    clickRow(rowOf(find(ActivityGroupTypeAll, "Running")), true);
    EXPECT_TRUE(opener.edited.isEmpty());
    // Being editable sets the outline's double-click action.
    EXPECT_EQ(sidebar->outline()->doubleAction(), "outlineViewDoubleClicked:");
    for (ActivityGroupType type : {ActivityGroupTypeDate, ActivityGroupTypeDistance, ActivityGroupTypeRegionCountry})
        sidebar->collapseHeading(heading(type).get()); // brings the custom group into view
    clickRow(rowOf(custom), true);
    EXPECT_EQ(opener.edited, Node::NodeList{custom});
    // Clears the delegate before the opener goes out of scope.
    host.setDelegate(nullptr);
}

TEST_F(SidebarTest, OnlyThisDocumentsFinishedUpdateRebuildsTheShownTree)
{
    ActivityGroups& groups = *data->activityGroups();
    groups.setUndoManager(&undo);
    undo.beginUndoGrouping();
    // The new custom group is not yet in the shown tree, because no reload has happened.
    groups.addCustomGroup(groups.defaultCustomGroup());
    undo.endUndoGrouping();
    auto other = TarvikData::makeNew();
    // A notification for another document leaves the shown tree as it was.
    NotificationCenter::defaultCenter().post(kTarvikDataDidFinishUpdatingActivityGroupsNotificationName, other.get());
    EXPECT_TRUE(sidebar->indexPathsOfNodes(heading(ActivityGroupTypeCustom)->nodes()).isEmpty());
    // The document's own notification rebuilds the tree, which now shows the custom group,
    // expanded.
    NotificationCenter::defaultCenter().post(kTarvikDataDidFinishUpdatingActivityGroupsNotificationName, data.get());
    EXPECT_EQ(sidebar->indexPathsOfNodes(heading(ActivityGroupTypeCustom)->nodes()).size(), 1);
    EXPECT_TRUE(sidebar->isHeadingExpanded(heading(ActivityGroupTypeCustom).get()));

    // The store is the document preferences' own, so it is archived with them.
    sidebar->collapseHeading(heading(ActivityGroupTypeCustom).get());
    ASSERT_EQ(data->preferences()->collapsedActivityGroups(), QStringList{heading(ActivityGroupTypeCustom)->value()});
    KeyedArchiver archiver(false); // the document writes its preferences with plain coding
    // The shared document preferences object is encoded under the "root" key.
    archiver.encodeObject(CodedValue(std::static_pointer_cast<TarvikDocumentPreferences>(data->preferences()->shared_from_this())), "root");
    archiver.finishEncoding();
    // Library classes are registered so that decoding can resolve the class name.
    registerLibraryClasses();
    platform::Error error;
    // Decoding is limited to the preferences class; the error is printed if it fails.
    const auto read = KeyedUnarchiver::unarchivedObjectOfClasses({"TarvikDocumentPreferences"}, archiver.encodedData(), "root", &error, false)
                          .objectAs<TarvikDocumentPreferences>();
    ASSERT_TRUE(read) << error.localizedDescription().toStdString();
    EXPECT_EQ(read->collapsedActivityGroups(), QStringList{heading(ActivityGroupTypeCustom)->value()});
}

// An edited activity moves to the nodes of its new values in the shown tree at once, with the
// counts of both sides, and back with the undo.
TEST_F(SidebarViewTest, TheShownTreeAndItsCountsFollowEditsAndTheirUndoAtOnce)
{
    const auto activity = data->activities().first(); // a run, not rated, in the first of the dates
    // Returns the node's badge text, or "not shown" when the node is missing or hidden.
    auto shownCount = [&](ActivityGroupType type, const QString& suffix) {
        const Node::Ref node = find(type, suffix);
        if (!node || rowOf(node) < 0)
            return QStringLiteral("not shown");
        return sidebar->badgesForGroupNode(node.get()).join(' ');
    };
    // Year nodes are matched by title among the direct children of the date heading.
    auto shownYear = [&](const QString& year) {
        for (const Node::Ref& node : heading(ActivityGroupTypeDate)->nodes())
            if (node->title() == year && rowOf(node) >= 0)
                return sidebar->badgesForGroupNode(node.get()).join(' ');
        return QStringLiteral("not shown");
    };
    // All four activities start unrated, in the "0" rating node.
    EXPECT_EQ(shownCount(ActivityGroupTypeRating, "0"), "4");
    EXPECT_EQ(shownCount(ActivityGroupTypeRating, "3"), "not shown");

    undo.beginUndoGrouping();
    activity->setRating(3.0);
    undo.endUndoGrouping();
    // The rating edit moves one activity at once: three remain unrated and the "3" node appears
    // with one.
    EXPECT_EQ(shownCount(ActivityGroupTypeRating, "0"), "3");
    EXPECT_EQ(shownCount(ActivityGroupTypeRating, "3"), "1");
    // The undo restores the counts and removes the "3" node again.
    undo.undo();
    EXPECT_EQ(shownCount(ActivityGroupTypeRating, "0"), "4");
    EXPECT_EQ(shownCount(ActivityGroupTypeRating, "3"), "not shown");

    undo.beginUndoGrouping();
    activity->setActivityTypeId(QStringLiteral("Hiking"));
    undo.endUndoGrouping();
    // One run remains, and a Hiking node appears with the edited activity.
    EXPECT_EQ(shownCount(ActivityGroupTypeAll, "Running"), "1");
    EXPECT_EQ(shownCount(ActivityGroupTypeAll, "Hiking"), "1");

    const QString year = QString::number(1995);
    // No year node has this title before the date edit.
    EXPECT_EQ(shownYear(year), "not shown");
    undo.beginUndoGrouping();
    activity->setDate(Date(-6 * 365.25 * 86400.0 + 15 * 86400.0)); // mid-January 1995
    undo.endUndoGrouping();
    // The edited date adds the year node with a count of one.
    EXPECT_EQ(shownYear(year), "1");
    // The first undo reverts the date and the second the type, since the rating edit was already
    // undone.
    undo.undo();
    EXPECT_EQ(shownYear(year), "not shown");
    undo.undo();
    EXPECT_EQ(shownCount(ActivityGroupTypeAll, "Running"), "2");
    EXPECT_EQ(shownCount(ActivityGroupTypeAll, "Hiking"), "not shown");
}

TEST_F(SidebarViewTest, ShowsHeadingsBadgesAndCustomGroupsAndIgnoresClicksWhileATrackIsEdited)
{
    OutlineView& outline = *sidebar->outline();
    // Enough rows to hold headings, type nodes and the custom group.
    ASSERT_GT(outline.numberOfRows(), 8);
    const Node::Ref activities = heading(ActivityGroupTypeAll);
    // Headings are drawn as group rows.
    EXPECT_TRUE(outline.isGroupRow(rowOf(activities)));
    ASSERT_GE(rowOf(heading(ActivityGroupTypeCustom)->nodes().first()), 0);
    EXPECT_FALSE(sidebar->defaultImageForGroupType(ActivityGroupTypeCustom).isNull());
    // The special type has no default image.
    EXPECT_TRUE(sidebar->defaultImageForGroupType(ActivityGroupTypeSpecial).isNull());

    const int biking = rowOf(find(ActivityGroupTypeAll, "Biking"));
    const int running = rowOf(find(ActivityGroupTypeAll, "Running"));
    // A click on a row selects that node at once.
    clickRow(biking);
    EXPECT_EQ(sidebar->selectedNodesIds(), QSet<QString>{find(ActivityGroupTypeAll, "Biking")->value()});

    // Editing track data puts a cover view over the sidebar and disables the outline and its
    // scroll bar.
    data->preferences()->setEditingTrackData(true);
    ASSERT_TRUE(sidebar->coverView());
    EXPECT_FALSE(outline.isEnabled());
    EXPECT_FALSE(outline.qtView()->verticalScrollBar()->isEnabled());
    // While covered, the click on Running leaves Biking selected.
    clickRow(running);
    EXPECT_EQ(sidebar->selectedNodesIds(), QSet<QString>{find(ActivityGroupTypeAll, "Biking")->value()});
    data->preferences()->setEditingTrackData(false);
    // Ending the edit removes the cover and enables scrolling again.
    EXPECT_FALSE(sidebar->coverView());
    EXPECT_TRUE(outline.qtView()->verticalScrollBar()->isEnabled());

    // A heading collapsed in the table goes into the store.
    outline.collapseItem(outline.itemAtRow(rowOf(heading(ActivityGroupTypeDuration))));
    // Collapsing through the table writes the heading's value into the store as well.
    EXPECT_TRUE(data->preferences()->collapsedActivityGroups().contains(heading(ActivityGroupTypeDuration)->value()));

    // Saves a screenshot of the host window into the build's screenshot directory; the test fails
    // if the file cannot be written.
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    const QImage shot = host.widget()->grab().toImage();
    ASSERT_TRUE(shot.save(QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath("views-groups-sidebar.png")));
}

} // namespace
