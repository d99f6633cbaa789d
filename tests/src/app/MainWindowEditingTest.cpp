// The main window's commands on the activities and its life with the shared preferences.
#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/TarvikWindowController.h"
#include "src/views/ActivityOutlineViewController.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

// Passes every question on to the list and counts the reloads (each asks for the top level).
class ReloadCountingOutlineSource : public OutlineViewDataSource {
public:
    explicit ReloadCountingOutlineSource(ActivityOutlineViewController& list) : m_list(list) {}
    int numberOfChildrenOfItem(OutlineView& view, const QVariant& item) override
    {
        if (!item.isValid())
            ++reloads;
        return m_list.numberOfChildrenOfItem(view, item);
    }
    QVariant child(OutlineView& view, int index, const QVariant& item) override { return m_list.child(view, index, item); }
    bool isItemExpandable(OutlineView& view, const QVariant& item) override { return m_list.isItemExpandable(view, item); }
    QVariant objectValueForTableColumn(OutlineView& view, TableColumn* column, const QVariant& item) override
    {
        return m_list.objectValueForTableColumn(view, column, item);
    }
    int reloads = 0;

private:
    ActivityOutlineViewController& m_list;
};

class MainWindowEditingTest : public tarvik::test::UiTest {
protected:
    void TearDown() override
    {
        controllers.clear();
        MainQueue::drain();
        AppPreferences::sharedPreferences().setUnitOptions(m_units);
        UiTest::TearDown();
    }

    TarvikWindowController& open()
    {
        controllers.push_back(std::make_shared<TarvikWindowController>(doc.data, doc.data->preferencesRef()));
        TarvikWindowController& controller = *controllers.back();
        controller.window();
        MainQueue::drain();
        return controller;
    }

    const qint64 m_units = AppPreferences::sharedPreferences().unitOptions();
    ViewsTestDocument doc;
    std::vector<std::shared_ptr<TarvikWindowController>> controllers;
};

} // namespace

// The list follows the shared unit options once per change, and a change after its window has
// gone reaches nothing of it.
TEST_F(MainWindowEditingTest, TheListFollowsEachUnitChangeOnceAndNothingOfItOutlivesItsWindow)
{
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    TarvikWindowController& controller = open();
    ActivityOutlineViewController* list = controller.activityOutlineViewController();
    ASSERT_TRUE(list && list->outlineView());
    ReloadCountingOutlineSource counting(*list);
    list->outlineView()->setDataSource(&counting);
    counting.reloads = 0; // taking the source reloads once
    preferences.setUnitOptions(m_units ^ UnitOptionDistance);
    EXPECT_EQ(counting.reloads, 1);
    preferences.setUnitOptions(m_units);
    EXPECT_EQ(counting.reloads, 2);
    list->outlineView()->setDataSource(list);

    controllers.clear();
    MainQueue::drain();
    preferences.setUnitOptions(m_units ^ UnitOptionDistance);
    preferences.setUnitOptions(m_units);
}

