// The main window's map area holds a started map view that pans under the mouse.
#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/TarvikWindowController.h"
#include "src/charts/TrackViewController.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include "framework/controls/QZMultiSplitLayoutArea.h"
#include "framework/controls/QZMultiSplitView.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapRulerOverlay.h"
#include "framework/map/QZMapView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

// Fixture for the map tests: each test gets a test document and a window controller built over it,
// with a manual clock in place.
class MainWindowMapTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The track preference is set before the controller is constructed, so the window is built
        // with the map area shown; the first test checks that this area is not hidden.
        doc.data->preferences()->setShowTrack(true);
        controller = std::make_shared<TarvikWindowController>(doc.data, doc.data->preferencesRef());
        // Asking for the window and then draining the main queue lets work queued while the window
        // is set up run before any test looks at its views.
        controller->window();
        MainQueue::drain();
    }
    void TearDown() override
    {
        // The controller is released before the queue is drained, so work its destruction queues
        // runs while the base fixture is still set up.
        controller.reset();
        MainQueue::drain();
        UiTest::TearDown();
    }

    // Members are initialised in declaration order, so the manual clock exists before the test
    // document and the controller are created.
    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    std::shared_ptr<TarvikWindowController> controller;
};

} // namespace

TEST_F(MainWindowMapTest, TheMapAreaShowsAStartedMapWithItsControlsThatPansUnderTheMouse)
{
    QZMapView* view = controller->mapView();
    ASSERT_NE(view, nullptr);
    QZMultiSplitLayoutArea* area = controller->multiSplitView()->areaWithName(QStringLiteral("track"));
    ASSERT_NE(area, nullptr);
    // The map panel's view wraps the map in its visual-effect background.
    ASSERT_NE(controller->trackViewController(), nullptr);
    EXPECT_EQ(area->activeView(), controller->trackViewController()->view());
    EXPECT_TRUE(view->isDescendantOf(area->activeView()));
    EXPECT_FALSE(controller->multiSplitView()->isAreaHidden(QStringLiteral("track")));
    Window* window = controller->window();
    ASSERT_EQ(view->window(), window);
    ASSERT_GT(view->frame().width(), 100.0);
    ASSERT_GT(view->frame().height(), 100.0);

    QZMapController& map = *view->controller();
    // The map's pixel size must equal the view's frame size, so the map was sized along with the
    // view's layout.
    EXPECT_EQ(map.map().pixelSize(), view->frame().size());
    EXPECT_NE(map.zoomControl(), nullptr);
    EXPECT_NE(map.configurationButton(), nullptr);
    ASSERT_NE(map.copyrightOverlay(), nullptr);
    EXPECT_FALSE(map.copyrightOverlay()->text().isEmpty());

    // A press in the middle reaches the map, and a drag pans it.
    map.map().setZoom(6.0);
    map.map().centerTo(QZMapCoordinate(50.0, 8.0));
    // The view's centre is converted into window coordinates, the form that the content view's
    // hitTest and the event simulator are given here.
    const QPointF centre = view->convertPointToView(view->bounds().center(), nullptr);
    EXPECT_EQ(window->contentView()->hitTest(centre), view);
    const QPointF before = map.map().pixelOrigin();
    EventSimulator input(*window);
    input.mouseDown(centre);
    input.mouseDragged(centre - QPointF(40, 0));
    input.mouseUp(centre - QPointF(40, 0));
    // Dragging from the centre to 40 px left of it moves the map's pixel origin by +40 in x and
    // leaves y unchanged: the origin follows the content, which moved left under the mouse.
    EXPECT_EQ(map.map().pixelOrigin() - before, QPointF(40, 0));
}

TEST_F(MainWindowMapTest, ANewDocumentOpensTheMapOverNorthernEuropeAndKeepsItsMoves)
{
    TarvikDocumentPreferences& preferences = *doc.data->preferences();
    // These are the startup values a new document holds: latitude 58.5, longitude 0.0 and zoom
    // 2.0.
    ASSERT_TRUE(preferences.startupMapCoordinate());
    EXPECT_DOUBLE_EQ(preferences.startupMapCoordinate()->latitude(), 58.5);
    EXPECT_DOUBLE_EQ(preferences.startupMapCoordinate()->longitude(), 0.0);
    EXPECT_DOUBLE_EQ(preferences.startupMapZoom(), 2.0);
    TrackViewController* panel = controller->trackViewController();
    ASSERT_NE(panel, nullptr);
    // The initial location is set: the panel records the map's moves from now on.
    EXPECT_EQ(panel->controller().delegate(), panel);
}
