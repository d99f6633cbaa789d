/*
 * Tests array and tree controllers that arrange content through a filter predicate and sort
 * descriptors and keep their selection with the objects rather than with positions. SixPeople
 * supplies the shared data and filter, and by() builds locale-aware sort descriptors. The array
 * tests cover the selection proxy and its markers, observers of arrangedObjects and of paths
 * through it, insertions and removals, deferred rearrangement, bad filter and sort input, and a
 * contentArray binding; the tree test follows selected index paths through a sort.
 */
#include "platform/core/Predicate.h"
#include "platform/ui/QZArrayController.h"
#include "platform/ui/TreeController.h"

#include "ModelFixtures.h"

#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::namesOf;
using tarvik::test::Person;

namespace {

SortDescriptorRef by(const QString& key, bool ascending = true)
{
    return std::make_shared<SortDescriptor>(key, ascending, SortDescriptor::Comparison::LocalizedCompare);
}

// Six people; the filter keeps adults outside group "x", sorted by group, then name descending.
struct SixPeople {
    QList<std::shared_ptr<Person>> people = {Person::make("Ann", "b", 30, 60), Person::make("Bob", "a", 40, 80),
                                             Person::make("Cid", "b", 25, 60), Person::make("Dan", "x", 50, 90),
                                             Person::make("Eve", "a", 15, 50), Person::make("Fay", "a", 22, 55)};
    QList<ObjectRef> objects() const { return {people.begin(), people.end()}; }
    // Age at least 18 and a group other than "x" drops Eve, who is 15, and Dan, in group x,
    // leaving Ann, Bob, Cid and Fay.
    static PredicateRef filter()
    {
        return CompoundPredicate::andPredicate(
            {ComparisonPredicate::withKeyPath("age", PredicateOperatorType::GreaterThanOrEqualTo, 18),
             ComparisonPredicate::withKeyPath("group", PredicateOperatorType::NotEqualTo, QStringLiteral("x"))});
    }
};

// Reads through the "selection." key path, which the controller answers for all selected objects
// at once.
QVariant selectionValue(const ObjectController& controller, const QString& key)
{
    return controller.valueForKeyPath(QStringLiteral("selection.") + key);
}

} // namespace

TEST(ArrayController, FiltersSortsAndKeepsTheSelectionByObject)
{
    SixPeople six;
    QZArrayController controller;
    controller.setContent(six.objects());
    controller.setFilterPredicate(SixPeople::filter());
    controller.setSortDescriptors({by("group"), by("name", false)});
    // Group a holds Bob and Fay, group b Ann and Cid; name descending within each gives Fay, Bob,
    // then Cid, Ann.
    EXPECT_EQ(namesOf(controller.arrangedObjects()), QStringList({"Fay", "Bob", "Cid", "Ann"}));

    controller.setSelectedObjects({six.people[2]}); // Cid
    // The selection was set by object, so after the re-sort the index reported is wherever Cid now
    // sits.
    controller.setSortDescriptors({by("name")});
    EXPECT_EQ(namesOf(controller.arrangedObjects()), QStringList({"Ann", "Bob", "Cid", "Fay"}));
    EXPECT_EQ(controller.selectionIndexes(), IndexSet{2});
    EXPECT_EQ(namesOf(controller.selectedObjects()), QStringList({"Cid"}));

    // Selection indexes beyond the content are dropped.
    controller.setSelectionIndexes(IndexSet{1, 9});
    EXPECT_EQ(controller.selectionIndexes(), IndexSet{1});
}

TEST(ArrayController, TheSelectedObjectsCanBeWrittenByKeyAndObjectsNotArrangedAreLeftOut)
{
    SixPeople six;
    ArrayController controller;
    controller.setContent(six.objects());
    controller.setFilterPredicate(SixPeople::filter());
    controller.setValueForKey(QVariantList{QVariant::fromValue(ObjectRef(six.people[1])), QVariant::fromValue(ObjectRef(six.people[3])),
                                           QVariant::fromValue(ObjectRef(six.people[5]))},
                              QStringLiteral("selectedObjects")); // Dan is filtered out
    // Of the three objects written, only the two still arranged are kept.
    EXPECT_EQ(namesOf(controller.selectedObjects()), QStringList({"Bob", "Fay"}));
    // By default the controller keeps something selected, as the removal test shows, so this is
    // turned off before writing an empty list.
    controller.setAvoidsEmptySelection(false);
    controller.setValueForKey(QVariantList{}, QStringLiteral("selectedObjects"));
    EXPECT_TRUE(controller.selectedObjects().isEmpty());
}

TEST(ArrayController, SelectionProxyAnswersSharedValuesMarkersAndWritesToAll)
{
    SixPeople six;
    ArrayController controller;
    controller.setContent(six.objects());
    controller.setSelectionIndexes(IndexSet{0, 2}); // Ann and Cid, both 60 kg
    // Both selected people weigh 60, so the proxy answers the shared value; their names differ,
    // giving the multiple-values marker.
    EXPECT_EQ(selectionValue(controller, "weight"), QVariant(60.0));
    EXPECT_EQ(selectionValue(controller, "name"), MultipleValuesMarker);

    controller.setSelectionIndexes(IndexSet{0});
    EXPECT_EQ(selectionValue(controller, "name"), QVariant(QStringLiteral("Ann")));
    controller.setSelectionIndexes(IndexSet{0, 1});
    EXPECT_EQ(selectionValue(controller, "name"), MultipleValuesMarker);

    // Writing through the proxy sets the name on each selected object, after which reading gives
    // the one shared value.
    controller.setValueForKeyPath(QStringLiteral("Zoe"), QStringLiteral("selection.name"));
    EXPECT_EQ(six.people[0]->name(), "Zoe");
    EXPECT_EQ(six.people[1]->name(), "Zoe");
    EXPECT_EQ(selectionValue(controller, "name"), QVariant(QStringLiteral("Zoe")));

    // A key no selected object has answers the not-applicable marker, and an empty selection the
    // no-selection marker; the three markers are distinct values.
    EXPECT_EQ(selectionValue(controller, "noSuchKey"), NotApplicableMarker);
    controller.setSelectionIndexes(IndexSet());
    EXPECT_EQ(selectionValue(controller, "name"), NoSelectionMarker);
    EXPECT_NE(MultipleValuesMarker, NoSelectionMarker);
    EXPECT_NE(NoSelectionMarker, NotApplicableMarker);
}

TEST(ArrayController, SelectionObserversHearChangesOfTheSelectedObjects)
{
    SixPeople six;
    ArrayController controller;
    controller.setContent(six.objects());
    QVariantList heard;
    KeyValueObservation token = controller.observe("selection.name", ObservingOptionNew,
                                                   [&](const KeyValueChange& change) { heard.append(change.newValue); });
    // Selecting Bob yields "Bob" and renaming him yields "Ben"; a rename outside the selection
    // yields nothing.
    controller.setSelectionIndexes(IndexSet{1});
    six.people[1]->setName("Ben");
    six.people[0]->setName("Ada"); // not selected
    EXPECT_EQ(heard, QVariantList({QStringLiteral("Bob"), QStringLiteral("Ben")}));
}

TEST(ArrayController, ObserversHearOneChangePerRearrangementAndCanWaitForTheLast)
{
    SixPeople six;
    QZArrayController controller;
    controller.setContent(six.objects());
    int changes = 0;
    int reloads = 0;
    // Counts every arrangedObjects change, and counts it as a reload only when no rearrangement is
    // pending.
    KeyValueObservation token = controller.observe("arrangedObjects", 0, [&](const KeyValueChange&) {
        ++changes;
        if (!controller.willRearrangeLater())
            ++reloads;
    });
    controller.setSortDescriptors({by("name")});
    EXPECT_EQ(changes, 1);

    controller.setWillRearrangeLater(true);
    // While waiting, the filter change is still notified, as the second change, but is not counted
    // as a reload.
    controller.setFilterPredicate(SixPeople::filter());
    controller.rearrangeObjects();
    EXPECT_FALSE(controller.willRearrangeLater());
    // rearrangeObjects clears the waiting flag before it notifies, so its change, the third,
    // counts as the second reload.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(reloads, 2); // the sort, then once after the coalesced rearrangement

    controller.rearrangeObjects();
    EXPECT_FALSE(controller.willRearrangeLater());
}

TEST(ArrayController, InsertionsAndRemovalsAreReportedWithTheirIndexes)
{
    SixPeople six;
    ArrayController controller;
    controller.setContent(six.objects());
    std::vector<std::pair<ChangeKind, IndexSet>> heard;
    KeyValueObservation token = controller.observe("arrangedObjects", 0, [&](const KeyValueChange& change) {
        heard.emplace_back(change.kind, change.indexes);
    });

    const auto gus = Person::make("Gus", "c", 33);
    // The new object lands at arranged index 1, is reported as one insertion at {1}, and becomes
    // the selection.
    controller.insertObjectAtArrangedObjectIndex(gus, 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, ChangeKind::Insertion);
    EXPECT_EQ(heard[0].second, IndexSet{1});
    EXPECT_EQ(namesOf(controller.selectedObjects()), QStringList({"Gus"}));

    // The arrangement is now Ann, Gus, Bob, Cid, Dan, Eve, Fay, so {0, 2} selects Ann and Bob.
    controller.setSelectionIndexes(IndexSet{0, 2});
    controller.remove();
    EXPECT_EQ(heard.back().first, ChangeKind::Removal);
    EXPECT_EQ(heard.back().second, (IndexSet{0, 2}));
    EXPECT_EQ(namesOf(controller.arrangedObjects()), QStringList({"Gus", "Cid", "Dan", "Eve", "Fay"}));
    EXPECT_EQ(controller.selectionIndexes(), IndexSet{0}); // never left empty

    // A filtered list is cleared of its filter when an object is added.
    controller.setFilterPredicate(SixPeople::filter());
    controller.setObjectFactory([] { return Person::make("New", "a", 1); });
    // The factory's object is added, the filter dropped, and the five remaining plus the new one
    // arranged, with the new one selected.
    controller.add();
    EXPECT_EQ(controller.filterPredicate(), nullptr);
    EXPECT_EQ(controller.arrangedObjects().size(), 6);
    EXPECT_EQ(namesOf(controller.selectedObjects()), QStringList({"New"}));
}

TEST(ArrayController, TheArrangedObjectsReadByKeyAreTheCurrentOnesAfterEveryChange)
{
    // Their values are kept between changes: observers of a path through them must read the new
    // arrangement from within every kind of change.
    SixPeople six;
    ArrayController controller;
    QStringList heard;
    KeyValueObservation token = controller.observe("arrangedObjects.name", 0, [&](const KeyValueChange& change) {
        // Only notifications not marked as prior are recorded, and each must already read the new
        // names through the key path.
        if (!change.isPrior)
            heard = controller.valueForKeyPath(QStringLiteral("arrangedObjects.name")).toStringList();
    });
    const auto gus = Person::make("Gus", "c", 33);
    // The changes run in order, each starting from the state the last one left, so later ones act
    // on the earlier arrangement.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"content", [&] { controller.setContent(six.objects()); }},
        {"sort", [&] { controller.setSortDescriptors({by("name", false)}); }},
        {"insertion", [&] { controller.insertObjectAtArrangedObjectIndex(gus, 1); }},
        {"removal", [&] { controller.removeObjectsAtArrangedObjectIndexes(IndexSet{0}); }},
        {"filter", [&] { controller.setFilterPredicate(SixPeople::filter()); }},
        {"rearrangement", [&] {
             // Ann is still arranged at this point; renamed Zed, she moves to the front of the
             // descending sort once rearranged.
             six.people[0]->setValueForKey(QStringLiteral("Zed"), QStringLiteral("name"));
             controller.rearrangeObjects();
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        EXPECT_EQ(heard, namesOf(controller.arrangedObjects()));
        EXPECT_EQ(controller.valueForKeyPath(QStringLiteral("arrangedObjects.name")).toStringList(),
                  namesOf(controller.arrangedObjects()));
    }
}

TEST(ArrayController, MismatchedFilterTypesAndMixedSortValuesNeverThrow)
{
    SixPeople six;
    ArrayController controller;
    controller.setContent(six.objects());
    EXPECT_NO_THROW(controller.setFilterPredicate(
        ComparisonPredicate::withKeyPath("name", PredicateOperatorType::GreaterThan, 12))); // text against a number
    EXPECT_TRUE(controller.arrangedObjects().isEmpty());
    controller.setFilterPredicate(nullptr);
    // Dan's weight is cleared and a key no person has is added to the sort; Dan then comes first,
    // so a missing weight sorts ahead of numbers when ascending.
    six.people[3]->setWeight(std::nullopt);
    EXPECT_NO_THROW(controller.setSortDescriptors({by("weight"), by("noSuchKey")}));
    EXPECT_EQ(controller.arrangedObjects().first(), six.people[3]);
}

TEST(ArrayController, ContentArrayBindingFollowsAndReceivesChanges)
{
    auto owner = Person::make("Owner");
    SixPeople six;
    owner->setChildren(six.people.mid(0, 3));
    ArrayController controller;
    controller.bind(BindingName::ContentArray, owner, "children");
    // Bound to the owner's children, the controller arranges the first three people; a binding
    // never made reports empty info.
    EXPECT_EQ(controller.arrangedObjects().size(), 3);
    EXPECT_EQ(controller.infoForBinding(BindingName::ContentArray).value(ObservedKeyPathKey), QVariant("children"));
    EXPECT_TRUE(controller.infoForBinding(BindingName::Value).isEmpty());

    owner->setChildren(six.people);
    EXPECT_EQ(controller.arrangedObjects().size(), 6);
    // Removing through the controller writes back to the bound children, leaving five.
    controller.removeObject(six.people[5]);
    EXPECT_EQ(owner->children().size(), 5);

    controller.unbind(BindingName::ContentArray);
    owner->setChildren({});
    EXPECT_EQ(controller.arrangedObjects().size(), 5);
}

TEST(TreeController, KeepsTheSameObjectsSelectedThroughAReSort)
{
    // Three levels: two roots, their children, and grandchildren under one child.
    auto root1 = Person::make("North");
    auto root2 = Person::make("East");
    auto a = Person::make("Cedar");
    auto b = Person::make("Alder");
    auto c = Person::make("Birch");
    auto leaf1 = Person::make("Zinnia");
    auto leaf2 = Person::make("Yarrow");
    // North holds Cedar and Alder, East holds Birch, and Alder holds Zinnia and Yarrow.
    root1->setChildren({a, b});
    root2->setChildren({c});
    b->setChildren({leaf1, leaf2});

    TreeController controller;
    controller.setChildrenKeyPath("children");
    controller.setContent({root1, root2});
    const TreeNodeRef& root = controller.arrangedObjects();
    ASSERT_EQ(root->childNodes().size(), 2);
    EXPECT_EQ(controller.selectionIndexPaths(), QList<IndexPath>({{0}})); // avoids an empty selection

    // {0, 1, 0} is Zinnia, {1, 0} is Birch, and {7, 7} names no node and is dropped.
    controller.setSelectionIndexPaths({{0, 1, 0}, {1, 0}, {7, 7}});
    EXPECT_EQ(namesOf(controller.selectedObjects()), QStringList({"Zinnia", "Birch"}));

    controller.setSortDescriptors({by("name")});
    // Sorting by name puts East before North, Alder before Cedar and Yarrow before Zinnia, so
    // Birch moves to {0, 0} and Zinnia to {1, 0, 1}; the selected objects come back in path order.
    EXPECT_EQ(namesOf(controller.selectedObjects()), QStringList({"Birch", "Zinnia"}));
    EXPECT_EQ(controller.selectionIndexPaths(), QList<IndexPath>({{0, 0}, {1, 0, 1}}));
    // Returns a pointer, checked for null before use; Zinnia has no children, so she is a leaf,
    // while her parent Alder is not.
    const TreeNode* node = controller.arrangedObjects()->descendantNodeAtIndexPath({1, 0, 1});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->representedObject(), leaf1);
    EXPECT_TRUE(node->isLeaf());
    EXPECT_EQ(node->parentNode()->representedObject(), b);
    EXPECT_FALSE(node->parentNode()->isLeaf());
}
