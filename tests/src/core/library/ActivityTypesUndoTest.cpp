/*
 * Checks that edits to the activity-type store and its types become undo steps, restore their old
 * values and mark the store dirty. It also checks that nothing is recorded without an undo
 * manager, or for types the store no longer observes. The fixture sets the undo manager before
 * calling startObservingData and turns off grouping by event, so each act call forms one explicit
 * top-level undo group.
 */
#include "LibraryTestSupport.h"

#include "framework/drawing/QZColors.h"
#include "platform/core/UndoManager.h"

#include <gtest/gtest.h>

using platform::Color;

namespace {

class ActivityTypesUndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this, each event would close a group; the tests open and close groups
        // themselves.
        undo.setGroupsByEvent(false);
        store->setUndoManager(&undo);
        store->startObservingData();
    }

    // One user action: a top-level undo group around `edit`.
    template <class Edit>
    void act(Edit edit)
    {
        undo.beginUndoGrouping();
        edit();
        undo.endUndoGrouping();
    }

    // Looks a type up by id in the fixture's store; it returns null once the type is removed.
    TarvikActivityType::Ref type(const char* id) const { return store->activityTypeForId(QString::fromLatin1(id)); }

    platform::UndoManager undo;
    platform::Ref<TarvikActivityTypes> store = std::make_shared<TarvikActivityTypes>();
};

TEST_F(ActivityTypesUndoTest, AdditionUndoesAndRedoes)
{
    TarvikActivityType::Ref added;
    act([&] { added = store->addNewType(); });
    EXPECT_TRUE(store->isDirty());
    undo.undo();
    EXPECT_FALSE(store->items().contains(added));
    EXPECT_FALSE(store->activityTypeForId(added->uniqueId()));
    undo.redo();
    EXPECT_EQ(store->items().last(), added);
    EXPECT_EQ(store->activityTypeForId(added->uniqueId()), added);

    // The type is observed again after the redo.
    act([&] { added->setIntensityAssignment(4); });
    undo.undo();
    EXPECT_EQ(added->intensityAssignment(), 0);
}

TEST_F(ActivityTypesUndoTest, PropertyChangesRestoreTheirOldValues)
{
    const auto kayaking = type("Kayaking");
    kayaking->setColor(Color()); // shows its category's colour, has none of its own
    // Five changes in one group undo and redo as a single step.
    act([&] {
        kayaking->setColor(Color::calibratedRGB(1, 0, 0));
        kayaking->setUsesNauticalUnits(true);
        kayaking->setLocalizedExerciseName(QStringLiteral("Stroke"));
        kayaking->setPendingAchievements({kTarvikActivityTypeAchievementDistanceKey});
        kayaking->setImportCounter(std::make_shared<TarvikActivityTypeAchievementCounter>(1, 2, 3));
    });
    undo.undo();
    EXPECT_TRUE(kayaking->storedColor().isNull());
    EXPECT_EQ(kayaking->color(), QZColors::blueColor());
    EXPECT_FALSE(kayaking->usesNauticalUnits());
    // The exercise name goes back to its prior text, "Description".
    EXPECT_EQ(kayaking->localizedExerciseName(), QStringLiteral("Description"));
    EXPECT_TRUE(kayaking->pendingAchievements().isEmpty());
    EXPECT_FALSE(kayaking->importCounter());
    undo.redo();
    EXPECT_EQ(kayaking->storedColor(), Color::calibratedRGB(1, 0, 0));
    EXPECT_TRUE(kayaking->usesNauticalUnits());
    ASSERT_TRUE(kayaking->importCounter());
}

TEST_F(ActivityTypesUndoTest, RemovingTheDefaultTypeClearsTheDefaultAndOneUndoRestoresBoth)
{
    const auto hiking = type("Hiking");
    // Making Hiking the default takes the flag from the null placeholder.
    act([&] { hiking->setIsDefault(true); });
    EXPECT_TRUE(hiking->isDefault());
    EXPECT_FALSE(store->nullPlaceHolder()->isDefault());

    act([&] { store->removeActivityType(hiking); });
    EXPECT_FALSE(store->activityTypeForId(QStringLiteral("Hiking")));
    // Removing the default type leaves no default at all, not even the placeholder.
    EXPECT_EQ(store->defaultActivityType(), nullptr);

    undo.undo();
    EXPECT_EQ(store->activityTypeForId(QStringLiteral("Hiking")), hiking);
    EXPECT_EQ(store->defaultActivityType(), hiking);
    EXPECT_TRUE(hiking->isDefault());

    undo.redo();
    EXPECT_FALSE(store->activityTypeForId(QStringLiteral("Hiking")));
    EXPECT_EQ(store->defaultActivityType(), nullptr);

    undo.undo();
    // The second undo reverses setting the default, which gives the flag back to the placeholder.
    undo.undo(); // back to the placeholder
    EXPECT_EQ(store->defaultActivityType(), store->nullPlaceHolder());
}

TEST_F(ActivityTypesUndoTest, DefaultChangesTellBothTypes)
{
    const auto hiking = type("Hiking");
    const auto walking = type("Walking");
    act([&] { store->setActivityType(hiking, true); });
    QStringList told;
    auto h = hiking->observe(QStringLiteral("isDefault"), platform::ObservingOptionNew,
                             [&](const platform::KeyValueChange& c) { told << QStringLiteral("hiking %1").arg(c.newValue.toBool()); });
    auto w = walking->observe(QStringLiteral("isDefault"), platform::ObservingOptionNew,
                              [&](const platform::KeyValueChange& c) { told << QStringLiteral("walking %1").arg(c.newValue.toBool()); });
    // Switching the default tells the new type first and the old type second.
    act([&] { store->setActivityType(walking, true); });
    EXPECT_EQ(told, (QStringList{QStringLiteral("walking 1"), QStringLiteral("hiking 0")}));

    store->setActivityType(hiking, false); // not the default: nothing happens
    store->setActivityType(walking, true);
    EXPECT_EQ(told.size(), 2);
    // The untracked calls changed nothing, so this undoes the switch to Walking.
    undo.undo();
    EXPECT_EQ(store->defaultActivityType(), hiking);
}

TEST_F(ActivityTypesUndoTest, WithoutUndoManagerNothingIsRecordedOrDirty)
{
    // Cleared before the group, so the changes still apply but none is recorded or dirties the
    // store.
    store->setUndoManager(nullptr);
    act([&] {
        store->addNewType();
        type("Rowing")->setActive(false);
        store->removeActivityType(type("Yoga"));
    });
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(store->isDirty());
    EXPECT_FALSE(type("Rowing")->isActive());
    EXPECT_FALSE(type("Yoga"));
}

TEST_F(ActivityTypesUndoTest, RemovedAndUnobservedTypesRecordNothing)
{
    const auto yoga = type("Yoga");
    act([&] { store->removeActivityType(yoga); });
    // Cleared so that only changes made after the removal are checked.
    store->setIsDirty(false);
    yoga->setActive(false);
    EXPECT_FALSE(store->isDirty());

    // After this, even a type still in the store records nothing.
    store->stopObservingData();
    type("Rowing")->setActive(false);
    EXPECT_FALSE(store->isDirty());
}

} // namespace
