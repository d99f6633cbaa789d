/*
 * Exercises UndoManager through small objects that register their own undo actions. Edits made in
 * one main-queue turn are grouped until MainQueue::drain ends the turn. The tests cover explicit
 * nesting, redo, disabling registration and dropping actions by target, by clearing or by
 * trimming. They also cover a failing action, and objects whose destructors call back into the
 * manager while it is dropping their actions.
 */
#include "platform/core/MainQueue.h"
#include "platform/core/UndoManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// A value whose setter registers its own undo, as model stores do.
struct Counter {
    UndoManager& undo;
    int value = 0;
    // The old value is captured before the change, so the undo closure calls set again. During
    // undo that call registers the inverse, which is how redo gets its action.
    void set(int newValue)
    {
        const int old = value;
        undo.registerUndo(this, [this, old] { set(old); });
        value = newValue;
    }
};

} // namespace

// Setting 1 and then 2 fall in the same turn and form one step, and 3 forms a second. Undo from 3
// therefore goes to 2, then to 0, and redo returns the same way.
TEST(UndoManagerTest, EditsOfOneEventLoopTurnUndoAndRedoAsOneStep)
{
    UndoManager undo;
    Counter counter{undo};
    counter.set(1);
    EXPECT_EQ(undo.groupingLevel(), 1);
    counter.set(2);
    MainQueue::drain();
    EXPECT_EQ(undo.groupingLevel(), 0);
    counter.set(3);
    MainQueue::drain();

    undo.undo();
    EXPECT_EQ(counter.value, 2);
    undo.undo();
    EXPECT_EQ(counter.value, 0);
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(counter.value, 2);
    undo.redo();
    EXPECT_EQ(counter.value, 3);
    EXPECT_EQ(undo.changeCount(), 2);
}

// setActionName at level 2 names the outer group. Undoing that one group reverts both edits, so
// the value falls from 6 past 5 to 0.
TEST(UndoManagerTest, ActionNameSetInsideNestedGroupNamesTheOuterGroup)
{
    UndoManager undo;
    Counter counter{undo};
    undo.beginUndoGrouping();
    undo.beginUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 2);
    counter.set(5);
    undo.setActionName(QStringLiteral("UNDO:Sync"));
    undo.endUndoGrouping();
    counter.set(6);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNDO:Sync"));
    undo.undo();
    EXPECT_EQ(counter.value, 0);
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("UNDO:Sync"));
}

TEST(UndoManagerTest, RegistrationWhileUndoingLandsOnRedoStack)
{
    UndoManager undo;
    Counter counter{undo};
    counter.set(7);
    MainQueue::drain();
    bool sawUndoing = false;
    // Registered in its own turn, this is the top group, so the first undo runs only this action
    // and the second restores the counter.
    undo.registerUndo(&counter, [&] { sawUndoing = undo.isUndoing(); });
    MainQueue::drain();
    undo.undo();
    EXPECT_TRUE(sawUndoing);
    undo.undo();
    EXPECT_EQ(counter.value, 0);
    EXPECT_TRUE(undo.canRedo());
    undo.redo();
    EXPECT_EQ(counter.value, 7);
    EXPECT_TRUE(undo.canUndo());
}

// Disabling is counted. Two disables need two enables, so the set to 2 is still unrecorded, and
// only the set to 3 can be undone, back to 2.
TEST(UndoManagerTest, DisabledRegistrationRecordsNothingUntilEnabledAsOftenAsDisabled)
{
    UndoManager undo;
    Counter counter{undo};
    undo.disableUndoRegistration();
    undo.disableUndoRegistration();
    counter.set(1);
    undo.enableUndoRegistration();
    counter.set(2);
    EXPECT_FALSE(undo.canUndo());
    undo.enableUndoRegistration();
    counter.set(3);
    EXPECT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(counter.value, 2);
}

TEST(UndoManagerTest, NewEditClearsRedoAndTargetRemovalForgetsItsActions)
{
    UndoManager undo;
    Counter a{undo}, b{undo};
    a.set(1);
    b.set(1);
    MainQueue::drain();
    a.set(2);
    MainQueue::drain();
    undo.undo();
    EXPECT_TRUE(undo.canRedo());
    // A fresh edit after an undo empties the redo stack.
    a.set(9);
    MainQueue::drain();
    EXPECT_FALSE(undo.canRedo());

    // After removal the oldest group keeps only b's action, and the group holding a's set to 9 is
    // empty. One undo therefore resets b to 0, leaves a at 9 and leaves nothing to undo.
    undo.removeAllActionsWithTarget(&a);
    undo.undo();
    EXPECT_EQ(a.value, 9);
    EXPECT_EQ(b.value, 0);
    EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManagerTest, EventGroupWaitsForExplicitGroupsThatSpanTurns)
{
    UndoManager undo;
    Counter counter{undo};
    counter.set(1); // opens the event's group
    // The explicit group keeps the turn's group open across the drain, raising the level to 2.
    // Everything up to the matching end stays one step.
    undo.beginUndoGrouping();
    MainQueue::drain();
    EXPECT_EQ(undo.groupingLevel(), 2);
    counter.set(2);
    undo.endUndoGrouping();
    MainQueue::drain();
    EXPECT_EQ(undo.groupingLevel(), 0);
    undo.undo();
    EXPECT_EQ(counter.value, 0);
}

TEST(UndoManagerTest, FailingUndoActionLeavesManagerUsable)
{
    UndoManager undo;
    Counter counter{undo};
    counter.set(5);
    // Shares the counter's turn, so it runs first on undo and throws before the counter's action.
    undo.registerUndo(&counter, [] { throw std::runtime_error("undo failed"); });
    MainQueue::drain();

    // Actions run last-registered first: the failing one aborts before the counter's.
    EXPECT_THROW(undo.undo(), std::runtime_error);
    EXPECT_FALSE(undo.isUndoing());
    EXPECT_EQ(undo.groupingLevel(), 0);

    // The manager is still usable: this edit forms its own step, which undoes 9 back to 5 and
    // redoes it.
    counter.set(9);
    MainQueue::drain();
    undo.undo();
    EXPECT_EQ(counter.value, 5);
    undo.redo();
    EXPECT_EQ(counter.value, 9);
}

TEST(UndoManagerTest, ManagerDestroyedWithTurnStillOpenIsNotTouchedLater)
{
    int value = 0;
    {
        UndoManager undo;
        // This opens a turn group on a manager that dies before the drain. The action never runs,
        // so value stays 0.
        undo.registerUndo(&value, [&] { value = 1; });
        EXPECT_EQ(undo.groupingLevel(), 1);
    }
    MainQueue::drain(); // the pending end of the turn finds the manager gone
    EXPECT_EQ(value, 0);
}

namespace {

// Owned only by an undo action; as it dies it forgets its own actions, as model objects do.
struct SelfForgetting {
    SelfForgetting(UndoManager* undo, int* deaths) : undo(undo), deaths(deaths) {}
    UndoManager* undo;
    int* deaths;
    // Calls back into the manager from inside whatever is destroying the action that owned it.
    ~SelfForgetting()
    {
        undo->removeAllActionsWithTarget(this);
        ++*deaths;
    }
};

// Each round makes one turn group with two actions. One targets the object; the other targets the
// manager, and its closure holds the only shared_ptr. Freeing that second action destroys the
// object, whose destructor then removes the first.
void registerOwningActions(UndoManager& undo, int* deaths)
{
    for (int i = 0; i < 3; ++i) {
        auto owned = std::make_shared<SelfForgetting>(&undo, deaths);
        undo.registerUndo(owned.get(), [] {});
        undo.registerUndo(&undo, [owned] {});
        MainQueue::drain();
    }
}

} // namespace

TEST(UndoManagerTest, ActionsWhoseObjectsCallBackAsTheyDieAreDroppedSafely)
{
    // With three one-turn groups and a limit of one level, trimming frees two objects. The
    // remove-by-target that follows frees the third.
    const std::vector<std::pair<const char*, void (*)(UndoManager&)>> drops = {
        {"by target", [](UndoManager& undo) { undo.removeAllActionsWithTarget(&undo); }},
        {"all", [](UndoManager& undo) { undo.removeAllActions(); }},
        {"trimmed", [](UndoManager& undo) { undo.setLevelsOfUndo(1); }},
    };
    for (const auto& [name, drop] : drops) {
        SCOPED_TRACE(name);
        int deaths = 0;
        UndoManager undo;
        registerOwningActions(undo, &deaths);
        drop(undo);
        undo.removeAllActionsWithTarget(&undo);
        EXPECT_EQ(deaths, 3);
        EXPECT_FALSE(undo.canUndo());
    }
    int deaths = 0;
    {
        UndoManager undo;
        registerOwningActions(undo, &deaths);
    }
    // Destroying the manager also frees the objects held by its actions.
    EXPECT_EQ(deaths, 3);
}
