/*
 * Drives the document's equipment window through the same action messages the menus send, and
 * checks who owns the windows afterwards. It opens and reuses a single equipment window, which
 * selects the item asked for, and closing it or hiding the document features leaves the main
 * window and the document open. SetUp builds a TarvikDocument over the shared test data and its
 * main window controller. TearDown closes every window controller, drains the main queue, and
 * detaches the data before releasing the document.
 */
#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/TarvikDocument.h"
#include "src/app/TarvikWindowController.h"
#include "src/windows/TarvikEquipmentWindowController.h"

#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "tests/support/LogCapture.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

class DocumentEquipmentTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        document = std::make_shared<TarvikDocument>();
        document->setTarvikData(doc.data);
        // The main controller must be made before controller() can return it, and it must be the
        // application's own main window class.
        document->makeTarvikWindowController();
        mainWindow = document->controller();
        ASSERT_TRUE(dynamic_cast<TarvikWindowController*>(mainWindow));
    }
    void TearDown() override
    {
        // The loop runs over a copy of the list, because closing a controller removes it from the
        // document's list.
        for (const auto& controller : std::vector(document->windowControllers()))
            controller->close();
        // Draining lets any close work left on the queue run while the data is still attached.
        MainQueue::drain();
        document->setTarvikData(nullptr); // the data outlives the document's undo manager here
        document.reset();
        MainQueue::drain();
        UiTest::TearDown();
    }
    QList<Equipment::Ref> selected() const
    {
        // With no equipment window open, the selection is an empty list.
        return document->equipmentController() ? document->equipmentController()->currentSelection()
                                               : QList<Equipment::Ref>();
    }

    tarvik::test::ViewsTestDocument doc;
    std::shared_ptr<TarvikDocument> document;
    WindowController* mainWindow = nullptr;
};

TEST_F(DocumentEquipmentTest, TheMenuCommandOpensOneEquipmentWindowThatLeavesTheDocumentOpenWhenClosed)
{
    EXPECT_EQ(document->equipmentController(), nullptr);
    // Sent as the menu item does, from the key main window up to the document.
    mainWindow->showWindow();
    // sendAction returns true only when something in the responder chain handled the action.
    ASSERT_TRUE(Application::shared().sendAction(QStringLiteral("toggleTarvikEquipment:"), nullptr, nullptr));
    TarvikEquipmentWindowController* equipment = document->equipmentController();
    ASSERT_NE(equipment, nullptr);
    EXPECT_TRUE(equipment->window()->isVisible());
    EXPECT_EQ(equipment->document(), document.get());
    // Closing this window must not close the document.
    EXPECT_FALSE(equipment->shouldCloseDocument());

    // Toggling with the window already open keeps the same controller, so there are still two: the
    // main window and the equipment window.
    document->toggleTarvikEquipment();
    EXPECT_EQ(document->equipmentController(), equipment);
    EXPECT_EQ(document->windowControllers().size(), 2u);

    equipment->window()->performClose();
    // The checks come after draining, so any work the close queued has run.
    MainQueue::drain();
    EXPECT_EQ(document->equipmentController(), nullptr);
    EXPECT_EQ(document->controller(), mainWindow);
    EXPECT_TRUE(mainWindow->window()->isVisible());
}

TEST_F(DocumentEquipmentTest, DisplayingAnItemOpensTheWindowWithItSelectedOrPresentsItInTheOpenOne)
{
    // With no equipment window open, displaying an item opens one with that item selected.
    document->displayEquipmentWithId(doc.oldBike->uniqueId());
    ASSERT_NE(document->equipmentController(), nullptr);
    EXPECT_EQ(selected(), QList<Equipment::Ref>{doc.oldBike});

    TarvikEquipmentWindowController* equipment = document->equipmentController();
    // With the window already open, the same controller is reused and its selection moves to the
    // new item.
    document->displayEquipmentWithId(doc.shoes->uniqueId());
    EXPECT_EQ(document->equipmentController(), equipment);
    EXPECT_EQ(selected(), QList<Equipment::Ref>{doc.shoes});

    tarvik::test::LogCapture log;
    // An id the data does not hold leaves the selection as it was and is only logged.
    document->displayEquipmentWithId(QStringLiteral("gone"));
    EXPECT_EQ(selected(), QList<Equipment::Ref>{doc.shoes});
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Equipment ID \"gone\" not found in this document")));
}

TEST_F(DocumentEquipmentTest, HidingTheDocumentFeaturesClosesTheEquipmentAndSummaryWindowsAndLeavesTheMainWindow)
{
    mainWindow->showWindow();
    document->toggleTarvikEquipment();
    auto summary = std::make_shared<WindowController>();
    summary->setWindow(std::make_unique<Window>(QRectF(0, 0, 300, 200)));
    // Registered under the kind "summary", this window counts as the third controller, after the
    // main and equipment windows.
    document->addWindowControllerOfKind(summary, QStringLiteral("summary"));
    summary->showWindow();
    ASSERT_EQ(document->windowControllers().size(), 3u);

    ASSERT_TRUE(Application::shared().sendAction(QStringLiteral("hideDocumentFeatues:"), nullptr, nullptr));
    MainQueue::drain();
    EXPECT_EQ(document->equipmentController(), nullptr);
    EXPECT_FALSE(summary->window()->isVisible());
    // Of the three controllers, only the main window is left.
    ASSERT_EQ(document->windowControllers().size(), 1u);
    EXPECT_EQ(document->controller(), mainWindow);
    EXPECT_TRUE(mainWindow->window()->isVisible());
}

} // namespace

TEST_F(DocumentEquipmentTest, TheNewEquipmentCommandOpensTheWindowWithItsNewItemSheet)
{
    mainWindow->showWindow();
    ASSERT_TRUE(Application::shared().sendAction(QStringLiteral("showTarvikEquipmentAndOpenNewEquipmentSheet:"), nullptr,
                                                  nullptr));
    TarvikEquipmentWindowController* equipment = document->equipmentController();
    ASSERT_NE(equipment, nullptr);
    // The new-item sheet exists as soon as the action returns, with no draining needed.
    EXPECT_NE(equipment->newEquipmentSheetController(), nullptr);
}
