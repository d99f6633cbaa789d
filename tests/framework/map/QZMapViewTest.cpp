// The map view in a window: the content layout rect under a covering title bar, the tracking
// area, clicks outside the map's content, long presses, keys and the first tiles.
#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/Window.h"

#include "MapTileCacheFixture.h"
#include "platform/ui/UiTestSupport.h"
#include "support/LogCapture.h"

using namespace platform;
using tarvik::test::RecordingView;

namespace {

// Counts its tracking-area rebuilds.
class CountingMapView : public QZMapView {
public:
    using QZMapView::QZMapView;
    void updateTrackingAreas() override
    {
        ++rebuilds;
        QZMapView::updateTrackingAreas();
    }
    int rebuilds = 0;
};

// Notes the long presses and clicks the map reports.
class RecordingInteraction : public QZMapInteractionDelegate {
public:
    void mapControllerDidClickOnCoordinate(QZMapController&, const Ref<QZMapCoordinate>&, QPointF point) override
    {
        note(QStringLiteral("click"), point);
    }
    void mapControllerDidClickOnPlacesRepresentingObjects(QZMapController&,
                                                          const std::vector<QZMapPlaceRepresentedObject>&) override
    {
        log << QStringLiteral("placeClick");
    }
    void mapControllerDidDoubleClickOnPlace(QZMapController&, QZMapPlace&,
                                            const std::vector<QZMapPlaceRepresentedObject>&) override
    {
        log << QStringLiteral("placeDoubleClick");
    }
    void mapControllerDidClickOnNavigationButton(QZMapController&) override { log << QStringLiteral("navigation"); }
    void mapControllerDidLongPressOnCoordinate(QZMapController&, const Ref<QZMapCoordinate>&, QPointF point) override
    {
        note(QStringLiteral("longPressOnCoordinate"), point);
    }
    void mapControllerDidLongPressOnPlace(QZMapController&, QZMapPlace&,
                                          const std::vector<QZMapPlaceRepresentedObject>&) override
    {
        log << QStringLiteral("longPressOnPlace");
    }
    void note(const QString& what, QPointF point)
    {
        log << what;
        lastPoint = point;
    }
    QStringList log;
    QPointF lastPoint;
};

// An 800 × 600 window whose title bar covers the top 52 points of its content; the map fills a
// panel that notes the clicks and keys passed on to it.
class MapViewTest : public tarvik::test::MapTileCacheFixture {
protected:
    void SetUp() override
    {
        MapTileCacheFixture::SetUp();
        window.setTitlebarOverlap(52);
        panel = new RecordingView(QStringLiteral("panel"), QRectF(0, 0, 800, 600));
        window.contentView()->addSubview(panel);
        view = new CountingMapView(QRectF(0, 0, 800, 600));
        connectToServer(*view->preferences(), server.baseURL());
        view->preferences()->setLogRequestURLFormat(QString());
        view->controller()->setInteractionDelegate(&interaction);
        panel->addSubview(view);
        window.makeKeyAndOrderFront();
        MainQueue::drain();
    }
    void TearDown() override
    {
        delete panel;
        MainQueue::drain();
        MapTileCacheFixture::TearDown();
    }
    QRectF contentRect() const { return view->controller()->map().contentLayoutRect(); }

    ScopedManualClock clock{Date(700000000.0)};
    Window window{QRectF(100, 100, 800, 600)};
    EventSimulator input{window};
    RecordingView* panel = nullptr;
    CountingMapView* view = nullptr;
    RecordingInteraction interaction;
};

} // namespace

TEST_F(MapViewTest, TheCoveredTopOfTheViewIsTakenOffTheContentLayoutRectUntilTheMapLiesBelowTheTitleBar)
{
    EXPECT_EQ(contentRect(), QRectF(0, 0, 800, 548));

    // The application's own rect loses the covered part too; an empty one changes nothing.
    view->setContentLayoutRect(QRectF(200, 0, 600, 600));
    EXPECT_EQ(contentRect(), QRectF(200, 0, 600, 548));
    view->setContentLayoutRect(QRectF(0, 0, 0, 300));
    EXPECT_EQ(contentRect(), QRectF(200, 0, 600, 548));
    EXPECT_EQ(view->originalContentLayoutRect(), QRectF(200, 0, 600, 600));

    // A window that covers less, and a split area showing the view again, reapply the application's rect.
    window.setTitlebarOverlap(30);
    EXPECT_EQ(contentRect(), QRectF(200, 0, 600, 570));
    window.setTitlebarOverlap(52);
    view->viewWillAppearInSplitArea();
    EXPECT_EQ(contentRect(), QRectF(200, 0, 600, 548));

    // A frame change resets the rect to the whole view; below the title bar nothing is covered.
    view->setFrame(QRectF(0, 0, 800, 540));
    EXPECT_EQ(contentRect(), QRectF(0, 0, 800, 540));
    EXPECT_EQ(view->originalContentLayoutRect(), QRectF(0, 0, 800, 540));
    EXPECT_EQ(view->controller()->map().pixelBounds().size(), QSizeF(800, 540));
    view->setFrameOrigin(QPointF(0, 40));
    EXPECT_EQ(contentRect(), QRectF(0, 0, 800, 508));
    view->setFrameOrigin(QPointF(0, 0));
    EXPECT_EQ(contentRect(), QRectF(0, 0, 800, 540));
}

TEST_F(MapViewTest, ABurstOfContentRectChangesRebuildsTheTrackingAreaOnceAfterAQuarterSecond)
{
    clock.advance(1.0);
    view->rebuilds = 0;
    for (int step = 0; step < 10; ++step) {
        view->setContentLayoutRect(QRectF(step * 10, 0, 600, 500));
        clock.advance(0.02);
    }
    clock.advance(0.2);
    EXPECT_EQ(view->rebuilds, 0);
    clock.advance(0.06);
    EXPECT_EQ(view->rebuilds, 1);
    clock.advance(1.0);
    EXPECT_EQ(view->rebuilds, 1);

    ASSERT_EQ(view->trackingAreas().size(), 1u);
    const TrackingArea& area = *view->trackingAreas().front();
    EXPECT_EQ(area.rect(), QRectF(90, 0, 600, 448));
    EXPECT_EQ(area.options(), 39u);
    EXPECT_EQ(area.owner(), view);
}

TEST_F(MapViewTest, ClicksOnTheCoveredTopReachThePanelBehindTheMap)
{
    input.click(QPointF(400, 580));
    EXPECT_EQ(panel->log, QStringList({"down", "up"}));
    panel->log.clear();
    input.click(QPointF(400, 300));
    EXPECT_TRUE(panel->log.isEmpty());
    EXPECT_EQ(window.contentView()->hitTest(QPointF(400, 300)), view);
}

TEST_F(MapViewTest, APressHeldStillForOneAndAHalfSecondsIsALongPressAndOnePointOfMovementCancelsIt)
{
    tarvik::test::LogCapture log;
    input.mouseDown(QPointF(300, 200));
    clock.advance(1.49);
    EXPECT_TRUE(interaction.log.isEmpty());
    EXPECT_TRUE(view->isLongPressPending());
    clock.advance(0.01);
    EXPECT_EQ(interaction.log, QStringList({"longPressOnCoordinate"}));
    EXPECT_EQ(interaction.lastPoint, QPointF(300, 200));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Long Press Timer: 1500ms"))) << log.lines.join('\n').toStdString();
    input.mouseUp(QPointF(300, 200));

    interaction.log.clear();
    input.mouseDown(QPointF(300, 200));
    clock.advance(1.0);
    input.mouseDragged(QPointF(301, 200));
    EXPECT_FALSE(view->isLongPressPending());
    clock.advance(2.0);
    input.mouseUp(QPointF(301, 200));
    EXPECT_FALSE(interaction.log.contains(QStringLiteral("longPressOnCoordinate")));
}

TEST_F(MapViewTest, AViewThatGoesAwayDuringAPressLeavesNoLongPressBehind)
{
    input.mouseDown(QPointF(300, 200));
    delete view;
    clock.advance(2.0);
    EXPECT_TRUE(interaction.log.isEmpty());
}

TEST_F(MapViewTest, KeysTheMapDoesNotUseReachTheNextResponder)
{
    window.makeFirstResponder(view);
    const QPointF origin = view->controller()->map().pixelBounds().topLeft();
    input.key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_TRUE(panel->log.isEmpty());
    EXPECT_NE(view->controller()->map().pixelBounds().topLeft(), origin);
    input.key(Qt::Key_X, {}, QStringLiteral("x"));
    EXPECT_EQ(panel->log, QStringList({"keyDown"}));
}

TEST_F(MapViewTest, AViewMadeInCodeRequestsItsFirstTilesAtItsFirstBoundsChange)
{
    QZMapView* made = new QZMapView();
    connectToServer(*made->preferences(), server.baseURL());
    made->preferences()->setLogRequestURLFormat(QString());
    panel->addSubview(made);
    MainQueue::drain();
    QThread::msleep(50);
    MainQueue::drain();
    const int before = server.tileRequests();
    made->setFrame(QRectF(0, 0, 400, 300));
    EXPECT_TRUE(runUntil([&] { return server.tileRequests() > before; }));
}
