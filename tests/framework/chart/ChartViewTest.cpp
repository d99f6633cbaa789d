/*
 * Tests how a chart view hosts its main area: the frame follows the view's bounds, and layout runs
 * only when the bounds change. Series calls are forwarded to the main area, and the view shares
 * its layer. Mouse moves arrive only while the window is key and are converted into view
 * coordinates. The fixture supplies a manual clock and a helper that adds a four-value line series
 * under a given identifier.
 */
#include "framework/chart/QZChartView.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/UiTestSupport.h"
#include "tests/framework/chart/ChartAreaTestSupport.h"

#include <gtest/gtest.h>

using platform::EventSimulator;
using platform::Window;

namespace {

class ChartViewTest : public tarvik::test::UiTest {
protected:
    platform::ScopedManualClock clock{platform::Date(0.0)};

    static std::shared_ptr<QZChartSeries> addLineSeries(QZChartView& view, const QString& identifier)
    {
        auto series = tarvik::test::seriesOfValues({{1.0}, {3.0}, {2.0}, {4.0}}, 1);
        series->setIdentifier(identifier);
        view.addSeries(series);
        return series;
    }
};

// A chart view whose main area notes the points it is handed.
class RecordingChartView : public QZChartView {
public:
    using QZChartView::QZChartView;
    void mouseMoved(const platform::Event& event) override
    {
        // Each move is recorded in view coordinates before it is passed on.
        moves.push_back(convertPointFromView(event.locationInWindow(), nullptr));
        QZChartView::mouseMoved(event);
    }
    std::vector<QPointF> moves;
};

} // namespace

TEST_F(ChartViewTest, TheMainAreaFollowsTheBoundsAndLaysOutOnlyWhenTheyChange)
{
    QZChartView view;
    addLineSeries(view, "a");
    view.displayWithLayout(nullptr);
    // Before the view has a frame, both the main area and the leaf have empty frames.
    EXPECT_EQ(view.mainArea()->frame(), QRectF());
    const auto leaf = view.mainArea()->areas()[0];
    EXPECT_EQ(leaf->frame(), QRectF());

    view.setFrame(QRectF(10, 20, 600, 400));
    // The main area takes the view's bounds at the origin, not the view's offset frame.
    EXPECT_EQ(view.mainArea()->frame(), QRectF(0, 0, 600, 400));
    EXPECT_EQ(leaf->frame().size(), QSizeF(600, 400));
    // The same bounds again: no second layout (the leaf keeps a frame set behind its back).
    leaf->setFrame(QRectF());
    view.setFrame(QRectF(30, 40, 600, 400));
    EXPECT_EQ(leaf->frame(), QRectF());
    view.setFrameSize(QSizeF(500, 400));
    EXPECT_EQ(leaf->frame().size(), QSizeF(500, 400));
}

TEST_F(ChartViewTest, ForwardsToItsMainAreaAndHostsItsLayer)
{
    QZChartView view(QRectF(0, 0, 400, 300));
    EXPECT_EQ(view.layer(), view.mainArea()->layer());
    EXPECT_EQ(view.mainArea()->ownerView(), &view);
    const auto a = addLineSeries(view, "a");
    auto copy = view.series();
    // Clearing the copy leaves the view's series untouched.
    copy.clear();
    EXPECT_EQ(view.allSeriesIdentifiers(), QStringList{"a"});
    EXPECT_EQ(view.seriesWithId("a"), a);
    view.displayWithLayout(nullptr);
    EXPECT_NE(view.controllerForSeries(a.get()), nullptr);
    view.removeSeries(a);
    EXPECT_TRUE(view.series().empty());

    EXPECT_TRUE(view.isOpaque());
    view.preferences()->setTransparentBackground(true);
    EXPECT_FALSE(view.isOpaque());
    EXPECT_FALSE(view.acceptsFirstResponder());
}

TEST_F(ChartViewTest, MovesArriveOnlyWhileTheWindowIsKeyAndDragsMeasureFromTheLastMouseDown)
{
    Window window(QRectF(0, 0, 400, 300));
    Window other(QRectF(500, 0, 100, 100));
    auto* view = new RecordingChartView(QRectF(50, 50, 300, 200));
    window.contentView()->addSubview(view);
    EventSimulator input(window);

    other.makeKeyWindow();
    input.mouseMoved(QPointF(100, 100));
    input.mouseMoved(QPointF(120, 100));
    EXPECT_TRUE(view->moves.empty());

    window.makeKeyWindow();
    input.mouseMoved(QPointF(100, 100));
    input.mouseMoved(QPointF(120, 110));
    ASSERT_FALSE(view->moves.empty());
    // Window point (120, 110) minus the view origin (50, 50) gives (70, 60).
    EXPECT_EQ(view->moves.back(), QPointF(70, 60)); // view coordinates

    input.mouseDown(QPointF(100, 100));
    // The press at (100, 100) in the window is (50, 50) in view coordinates.
    EXPECT_EQ(view->lastMouseDownPoint(), QPointF(50, 50));
    input.mouseUp(QPointF(100, 100));
}
