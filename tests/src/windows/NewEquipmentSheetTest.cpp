/*
 * Tests the sheet that creates new equipment. It checks which activity type the equipment starts
 * with: the remembered id, else the earliest type in the types list that activities use, else
 * Biking. It also checks that Add stores the chosen type id in the document preferences for later
 * sheets and new activities, and that Add is one undo step. Cancel must leave the store, the
 * remembered type and the undo stack unchanged. Each test opens the sheet through begin() and
 * closes it through end(), which drains the main queue.
 */
#include "EquipmentOutlineTestSupport.h"

#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/windows/EquipmentDetailsViewController.h"
#include "src/windows/NewEquipmentActivityType.h"
#include "src/windows/NewEquipmentSheetController.h"

#include "platform/core/MainQueue.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Document.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::EquipmentOutlineTestData;

namespace {

// Records didAddEquipment() at each close, so a test can check both that the sheet closed once and
// whether it added.
class NewEquipmentSheetReceiver : public NewEquipmentSheetDelegate {
public:
    void newEquipmentSheetDidClose(NewEquipmentSheetController& sheet) override { closed.push_back(sheet.didAddEquipment()); }
    std::vector<bool> closed;
};

class NewEquipmentSheetTest : public tarvik::test::UiTest {
protected:
    // Attaching the test's UndoManager makes the sheet's changes undoable through undo. TearDown
    // detaches it first, because undo is declared after fixture and is therefore destroyed before
    // fixture.data.
    void SetUp() override
    {
        UiTest::SetUp();
        fixture.data->setUndoManager(&undo);
    }
    void TearDown() override
    {
        fixture.data->setUndoManager(nullptr);
        UiTest::TearDown();
    }
    std::unique_ptr<NewEquipmentSheetController> begin()
    {
        auto sheet = std::make_unique<NewEquipmentSheetController>(document.get(), fixture.data);
        sheet->setDelegate(&receiver);
        sheet->displaySheetForWindow(&parent);
        return sheet;
    }
    static void end(NewEquipmentSheetController& sheet, const char* action)
    {
        sheet.performAction(QString::fromLatin1(action), nullptr);
        MainQueue::drain();
    }
    TarvikDocumentPreferences& preferences() { return *fixture.data->preferences(); }
    TarvikActivityTypes& types() { return *fixture.data->activityTypeStore(); }
    // Raising the usage counter by 1 marks the type as used by activities, which is what the
    // starting-type choice looks at.
    void useInActivities(const char* typeId) { types().activityTypeForId(QString::fromLatin1(typeId))->increaseActivityUsageCounterBy(1); }
    // Returns an empty QString when no new-object info is stored at all, or when the info has no
    // type id entry.
    QString storedTypeId()
    {
        const auto& info = preferences().lastNewObjectInfo();
        return info ? info->value(kTarvikDocumentPreferencesLastNewActivityTypeIdKey).toString() : QString();
    }

    EquipmentOutlineTestData fixture;
    UndoManager undo;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    Window parent{QRectF(100, 100, 700, 600)};
    NewEquipmentSheetReceiver receiver;
};

} // namespace

TEST_F(NewEquipmentSheetTest, TheStartingTypeIsTheRememberedOneElseTheFirstUsedElseBiking)
{
    // Equipment that uses a type does not make it a type of activities.
    EXPECT_EQ(TarvikActivityTypeForNewObject(*fixture.data)->uniqueId(), QStringLiteral("Biking"));

    // Of the types activities use, the one first in the types list.
    const TarvikActivityTypes::TypeList& list = types().items();
    // Gives the index of the type with that id in the types list, or the list size if there is
    // none.
    const auto position = [&](const char* id) {
        return std::find_if(list.begin(), list.end(), [&](const auto& type) { return type->uniqueId() == QLatin1String(id); }) - list.begin();
    };
    useInActivities("Swimming");
    useInActivities("Hiking");
    // The expected type is whichever of the two used types comes first in the list, not the one
    // marked first.
    const QString firstUsed = QString::fromLatin1(position("Swimming") < position("Hiking") ? "Swimming" : "Hiking");

    struct Case {
        const char* stored;
        QString expected;
    };
    // Nothing stored falls back to the first used type. A known stored id wins. An unknown stored
    // id also falls back to the first used type.
    const Case cases[] = {
        {nullptr, firstUsed},
        {"Running", QStringLiteral("Running")},
        {"NoSuchType", firstUsed},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.stored ? each.stored : "nothing stored");
        // Stored info is cleared each round, so one case's remembered id cannot carry over into
        // the next.
        preferences().setLastNewObjectInfo(std::nullopt);
        if (each.stored)
            TarvikStoreActivityTypeIdOfNewObject(preferences(), QString::fromLatin1(each.stored));
        auto sheet = begin();
        EXPECT_EQ(sheet->equipment()->activityTypeId().value_or(QString()), each.expected);
        // A new item is always editable, so the details view hides its lock button.
        EXPECT_TRUE(sheet->equipment()->editable());
        EXPECT_TRUE(sheet->detailsController()->lockButton()->isHidden());
        end(*sheet, "cancelAddingActivity:");
    }
}

TEST_F(NewEquipmentSheetTest, AddRemembersTheTypeForTheNextItemAndActivityAndIsOneUndoStep)
{
    // An unrelated key is stored first. After Add the dictionary holds 2 entries, that key plus
    // the type id, which shows that storing the type merges into the info instead of replacing it.
    preferences().setLastNewObjectInfo(CodedDictionary{{QStringLiteral("kTarvikDocumentPreferencesLastNewActivityCountryKey"),
                                                        CodedValue(QStringLiteral("NO"))}});
    const qsizetype before = fixture.data->equipmentStore()->items().size();
    auto sheet = begin();
    EXPECT_EQ(sheet->headingLabel()->stringValue(), QStringLiteral("New Equipment"));
    // The country key holds no type, and no type is used by activities yet, so the start is
    // Biking.
    ASSERT_EQ(sheet->equipment()->activityTypeId(), QStringLiteral("Biking"));
    sheet->equipment()->setName(QStringLiteral("Gravel Bike"));
    sheet->equipment()->setActivityTypeId(QStringLiteral("Running"));
    end(*sheet, "doneAddingActivity:");

    EXPECT_EQ(receiver.closed, std::vector<bool>{true});
    const auto& items = fixture.data->equipmentStore()->items();
    ASSERT_EQ(items.size(), before + 1);
    EXPECT_EQ(items.last(), sheet->equipment());
    EXPECT_EQ(storedTypeId(), QStringLiteral("Running"));
    EXPECT_EQ(preferences().lastNewObjectInfo()->size(), 2); // the other remembered values stay
    // The next new item, and the next new activity, which reads the same entry.
    EXPECT_EQ(begin()->equipment()->activityTypeId(), QStringLiteral("Running"));
    EXPECT_EQ(TarvikActivityTypeForNewObject(*fixture.data)->uniqueId(), QStringLiteral("Running"));

    // One undo removes the added equipment, restoring the count taken before the sheet opened.
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(fixture.data->equipmentStore()->items().size(), before);
}

TEST_F(NewEquipmentSheetTest, CancelLeavesTheDocumentAndTheRememberedTypeAlone)
{
    TarvikStoreActivityTypeIdOfNewObject(preferences(), QStringLiteral("Hiking"));
    const qsizetype before = fixture.data->equipmentStore()->items().size();
    auto sheet = begin();
    sheet->equipment()->setName(QStringLiteral("Poles"));
    sheet->equipment()->setActivityTypeId(QStringLiteral("Running"));
    end(*sheet, "cancelAddingActivity:");

    EXPECT_EQ(receiver.closed, std::vector<bool>{false});
    EXPECT_EQ(fixture.data->equipmentStore()->items().size(), before);
    // The cancelled equipment never entered the store, so a lookup by its id finds nothing.
    EXPECT_FALSE(fixture.data->equipmentStore()->findEquipmentWithId(sheet->equipment()->uniqueId()));
    EXPECT_EQ(storedTypeId(), QStringLiteral("Hiking"));
    EXPECT_FALSE(undo.canUndo());
}
