/*
 * Drives one hosted display controller through clicks, drags, modifier keys and application calls.
 * It then checks the selections the controller keeps, the handles its marker controller holds and
 * the calls recorded by the series delegate. Each test passes a series to host(), which lays the
 * controller out in a 600 by 300 frame. Events are aimed at parent-layer points that onPoint() and
 * aboveValues() compute from that layout, so those helpers only work after host(). A click is
 * always a press call followed by an end call, with any drag steps in between. In the delegate
 * log, an entry such as "did-add 12-12" gives the start and end point indexes of the selection.
 */
#include "framework/chart/QZChartMarkerController.h"
#include "framework/chart/QZChartPointSelectionMarker.h"
#include "framework/chart/QZChartSelectionMarkerController.h"
#include "platform/core/Clock.h"
#include "tests/framework/chart/ChartDataDrawerTestSupport.h"
#include "tests/framework/chart/ChartDisplayControllerTestSupport.h"
#include "tests/framework/chart/ChartMarkerTestSupport.h"

#include <gtest/gtest.h>

using tarvik::test::eventWithModifiers;
using tarvik::test::HostedDisplayController;
using tarvik::test::RecordingSeriesDelegate;
using tarvik::test::seriesOfValues;

namespace {

// Low values with one tall point at the end, so that there is room above the line.
std::shared_ptr<QZChartSeries> lowSeries(int displayType, int count = 40)
{
    // One row per point, each with a single value. With the default count of 40, indexes 0 to 38
    // cycle through 20, 21 and 22, and index 39 holds 100.
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < count - 1; ++i)
        rows.push_back({20.0 + (i % 3)});
    rows.push_back({100.0});
    return seriesOfValues(rows, displayType);
}

// Each test calls host() once and then works on the returned controller. The clock, preferences
// and delegate are made before it, so host() can hand them over.
class ChartDisplayControllerSelectionTest : public ::testing::Test {
protected:
    // The delegate is attached to the series before the controller is made from it. Layout runs at
    // once, because onPoint() and aboveValues() read the laid-out geometry.
    HostedDisplayController& host(std::shared_ptr<QZChartSeries> series)
    {
        // A tolerance small enough to keep every point of these short series drawn and hit.
        preferences->setLineEpsilon(0.01);
        series->setDelegate(&delegate);
        // Assigning here destroys any earlier host, so a second call starts a fresh controller on
        // the same preferences.
        m_host = std::make_unique<HostedDisplayController>(std::move(series), preferences);
        m_host->layout(QRectF(0, 0, 600, 300));
        return *m_host;
    }
    // The parent-layer point on value 0 of point `index`: just under the line vertex, or a bar's top centre.
    QPointF onPoint(qint64 index) const
    {
        const auto& point = m_host->controller->series()->pointAtIndex(index);
        const QRectF rect = point->valueRectAtIndex(0);
        // Display type 0 is the bar case, as the bar and line tests use it. The target is the
        // horizontal centre of the value rect, one unit in from its bottom edge. For any other
        // type, it is two units off the value vertex.
        const QPointF at = m_host->controller->series()->displayType() == 0
                               ? QPointF(rect.center().x(), rect.bottom() - 1)
                               : point->valuePointAtIndex(0) - QPointF(0, 2);
        return m_host->parentPoint(at);
    }
    // High above the low values at the x of point `index`.
    QPointF aboveValues(qint64 index) const
    {
        // Only the x comes from the point. The y is fixed 20 units from the content rect's bottom
        // edge, so it does not depend on the point's value.
        return QPointF(onPoint(index).x(), m_host->controller->contentRect().bottom() - 20);
    }

    // Pins the clock at date 0 for the fixture's lifetime, so anything the controller reads from
    // it is the same on every run.
    platform::ScopedManualClock clock{platform::Date(0.0)};
    std::shared_ptr<QZChartPreferences> preferences = std::make_shared<QZChartPreferences>();
    // Collects the delegate calls as strings. Tests clear the log before the step whose calls they
    // want to match exactly.
    RecordingSeriesDelegate delegate;
    std::unique_ptr<HostedDisplayController> m_host;
};

} // namespace

TEST_F(ChartDisplayControllerSelectionTest, AClickOnEmptyContentRemovesAllSelectionsUnlessCommandIsDown)
{
    auto& h = host(lowSeries(0));
    auto& c = *h.controller;
    // A press and release on point 5 of the bars makes one selection. The later "will-remove-all
    // 1" shows that the remove notice carries the number of selections present.
    ASSERT_TRUE(c.respondToClickOrTapAtPoint(onPoint(5), nullptr));
    c.respondToClickOrTapEndAtPoint(onPoint(5), 0.1);
    ASSERT_EQ(c.selections().size(), 1u);
    // Cleared so the following checks see only what the two empty-space clicks cause.
    delegate.log.clear();

    const platform::Event command = eventWithModifiers(platform::CommandKeyMask);
    // With Command held, a click on empty content keeps the selection and notifies nothing.
    c.respondToClickOrTapAtPoint(aboveValues(8), &command);
    c.respondToClickOrTapEndAtPoint(aboveValues(8), 0.2);
    EXPECT_TRUE(delegate.log.isEmpty());
    EXPECT_EQ(c.selections().size(), 1u);

    c.respondToClickOrTapAtPoint(aboveValues(8), nullptr);
    c.respondToClickOrTapEndAtPoint(aboveValues(8), 0.3);
    EXPECT_EQ(delegate.log, QStringList{QStringLiteral("will-remove-all 1")});
    EXPECT_TRUE(c.selections().empty());
    // Removing the selections also removes their handle markers.
    EXPECT_EQ(c.markerController()->numberOfSelectionMarkers(), 0u);
}

TEST_F(ChartDisplayControllerSelectionTest, DraggingOverALineMakesOneSelectionThatFollowsThePointer)
{
    auto& h = host(lowSeries(1));
    auto& c = *h.controller;
    // The press starts above the values, so nothing is selected until the drag reaches point 12.
    // That point then becomes both ends ("did-add 12-12"), and later steps move only the end. The
    // log expects two empty remove-all notices before the add.
    c.respondToClickOrTapAtPoint(aboveValues(10), nullptr);
    c.respondToMouseDragToPoint(onPoint(12), 0.1, nullptr);
    c.respondToMouseDragToPoint(onPoint(15), 0.2, nullptr);
    c.respondToMouseDragToPoint(onPoint(18), 0.3, nullptr);
    c.respondToClickOrTapEndAtPoint(onPoint(18), 0.4);
    EXPECT_EQ(delegate.log, (QStringList{"will-remove-all 0", "will-remove-all 0", "did-add 12-12", "did-update 12-15",
                                         "did-update 12-18"}));
    ASSERT_EQ(c.selections().size(), 1u);
    auto* handles = c.markerController()->selectionMarkers(c.selections()[0].get());
    ASSERT_TRUE(handles);
    EXPECT_EQ(handles->endMarker()->point(), c.series()->pointAtIndex(18));
    // After the release, no selection is being dragged and no drag is in progress.
    EXPECT_FALSE(c.draggedSelection());
    EXPECT_FALSE(c.dragInProgress());
}

TEST_F(ChartDisplayControllerSelectionTest, DraggingOverBarsMakesNoSelection)
{
    auto& h = host(lowSeries(0));
    auto& c = *h.controller;
    // On bars, the same press-and-drag pattern only yields the remove notice from the press and
    // never creates a selection.
    c.respondToClickOrTapAtPoint(aboveValues(10), nullptr);
    for (int index = 11; index < 20; ++index)
        c.respondToMouseDragToPoint(onPoint(index), 0.1 * index, nullptr);
    c.respondToClickOrTapEndAtPoint(onPoint(19), 3.0);
    EXPECT_EQ(delegate.log, QStringList{QStringLiteral("will-remove-all 0")});
    EXPECT_TRUE(c.selections().empty());
}

TEST_F(ChartDisplayControllerSelectionTest, ShiftClickExtendsTheLastSelectionInItsOwnSubSeries)
{
    auto master = std::make_shared<QZChartSeries>();
    master->setDisplayType(1);
    auto upper = lowSeries(1);
    auto lower = seriesOfValues(std::vector<std::vector<double>>(40, {5.0}), 1);
    master->addSubSeries(upper);
    master->addSubSeries(lower);
    // The master's axis spans both lines.
    master->setAxisPoints(upper);
    master->setLinkedPoints({lower});
    auto& h = host(master);
    auto& c = *h.controller;
    // Like onPoint() for lines, two units off the vertex, but it takes the point from a chosen
    // sub-series instead of the controller's series.
    auto pointOf = [&](const std::shared_ptr<QZChartSeries>& series, qint64 index) {
        return h.parentPoint(series->pointAtIndex(index)->valuePointAtIndex(0) - QPointF(0, 2));
    };
    // On the upper line, above the lower one: a selection of the upper line.
    c.respondToClickOrTapAtPoint(pointOf(upper, 6), nullptr);
    c.respondToClickOrTapEndAtPoint(pointOf(upper, 6), 0.1);
    ASSERT_EQ(c.selections().size(), 1u);
    EXPECT_EQ(c.selections()[0]->series(), upper);
    delegate.log.clear();

    // Under the lower line, where a plain click would take the lower line's point: Shift
    // extends the upper line's selection to its own point there.
    const platform::Event shift = eventWithModifiers(platform::ShiftKeyMask);
    c.respondToClickOrTapAtPoint(pointOf(lower, 20), &shift);
    c.respondToClickOrTapEndAtPoint(pointOf(lower, 20), 0.2);
    // The click lands at the lower line's point 20, yet only the end of the upper line's selection
    // moves, to the upper line's own point 20.
    EXPECT_EQ(delegate.log, QStringList{QStringLiteral("did-update 6-20")});
    EXPECT_EQ(c.selections()[0]->endPoint(), upper->pointAtIndex(20));

    // A series whose points are separate datasets is never extended.
    upper->setPointsRepresentIndividualDatasets(true);
    delegate.log.clear();
    c.respondToClickOrTapAtPoint(pointOf(upper, 30), &shift);
    // Only the absence of the extension to 30 is checked, because a shift-click here may still
    // cause other delegate calls.
    EXPECT_FALSE(delegate.log.contains(QStringLiteral("did-update 6-30")));
}

TEST_F(ChartDisplayControllerSelectionTest, SinglePointSelectionsMoveBothEnds)
{
    // Must be set before host(), so the controller is built with single-point selection on.
    preferences->setSinglePointSelection(true);
    auto& h = host(lowSeries(1));
    auto& c = *h.controller;
    c.respondToClickOrTapAtPoint(onPoint(5), nullptr);
    c.respondToMouseDragToPoint(onPoint(9), 0.1, nullptr);
    c.respondToClickOrTapEndAtPoint(onPoint(9), 0.2);
    // With single-point selection, the drag from point 5 to 9 moves both ends together: 5-5
    // becomes 9-9.
    EXPECT_EQ(delegate.log, (QStringList{"will-remove-all 0", "did-add 5-5", "did-update 9-9"}));
}

TEST_F(ChartDisplayControllerSelectionTest, ASectionIsSelectedOnlyWhenPressAndReleaseFallOnIt)
{
    auto series = lowSeries(1, 100);
    // Sections of 20, 30 and 50 units split the 100 points. So section 1 ("B") covers units 20 to
    // 50, which the log below reports as points 19 to 49.
    series->setSections({QZChartSeriesSection::sectionWithUnits(20, "A", "A"),
                         QZChartSeriesSection::sectionWithUnits(30, "B", "B"),
                         QZChartSeriesSection::sectionWithUnits(50, "C", "C")});
    auto& h = host(series);
    auto& c = *h.controller;
    const QRectF axis = c.horizontalAxisPositionRect();
    // The axis must be taller than a few units, so that the point one unit inside its bottom edge
    // really lies on the axis.
    ASSERT_GT(axis.height(), 6);
    // Maps a unit to an x in proportion along the axis rect. For example, 35 units on a 500-wide
    // axis starting at x 0 gives x 175.
    auto atUnits = [&](double units) { return QPointF(axis.x() + units / 100.0 * axis.width(), axis.bottom() - 1); };
    EXPECT_TRUE(c.isPointInSection(atUnits(35)));
    EXPECT_EQ(c.sectionIndexForPointInHorizontalAxis(atUnits(35)), 1);

    c.respondToClickOrTapAtPoint(atUnits(35), nullptr);
    // The press is in section B but the release is at 75 units, in section C. Nothing is selected
    // or highlighted.
    c.respondToClickOrTapEndAtPoint(atUnits(75), 0.1);
    EXPECT_TRUE(delegate.log.isEmpty());
    EXPECT_EQ(c.highlightSectionIndex(), QZChartSeriesDisplayController::kNotFound);

    c.respondToClickOrTapAtPoint(atUnits(35), nullptr);
    // Press and release both fall in section B, so the whole section becomes a selection and
    // section 1 stays highlighted.
    c.respondToClickOrTapEndAtPoint(atUnits(40), 0.2);
    EXPECT_EQ(delegate.log, (QStringList{"will-remove-all 0", "did-add 19-49"}));
    EXPECT_EQ(c.highlightSectionIndex(), 1);
}

TEST_F(ChartDisplayControllerSelectionTest, TheScrollerThumbIsHoveredPressedAndLeft)
{
    auto& h = host(lowSeries(1, 300));
    auto& c = *h.controller;
    // Zooming 300 points by 3 makes the content wider than the view, which gives the axis a
    // scroller thumb.
    preferences->setHorizontalZoom(3);
    // Drawing the layers is what lays out the thumb rect read on the next line.
    h.displayLayers();
    const QPointF thumb = c.horizontalAxis().scrollerThumbRect().center();
    std::vector<int> states;
    c.respondToMoveAtPoint(thumb);
    states.push_back(c.scrollerState());
    c.respondToClickOrTapAtPoint(thumb, nullptr);
    states.push_back(c.scrollerState());
    c.respondToClickOrTapEndAtPoint(thumb, 0.5);
    states.push_back(c.scrollerState());
    c.respondToMouseExit();
    states.push_back(c.scrollerState());
    // The states recorded after hover, press, release and exit are 1, 2, 1 and 0: the release
    // returns to the hovered state, and leaving clears it.
    EXPECT_EQ(states, (std::vector<int>{1, 2, 1, 0}));
}

TEST_F(ChartDisplayControllerSelectionTest, TheApplicationsSelectionsByIdentifierSkipForeignPointsAndInvisibleControllers)
{
    auto& h = host(lowSeries(1));
    auto& c = *h.controller;
    auto series = c.series();
    const QVariant lap = QStringLiteral("lap 3");
    // The first call with a new identifier adds a selection. A later call with the same identifier
    // updates that selection in place, so only one selection exists.
    c.updateSelectionWithId(lap, series, series->pointAtIndex(3), series->pointAtIndex(9));
    EXPECT_EQ(delegate.log, QStringList{QStringLiteral("did-add 3-9")});
    c.updateSelectionWithId(lap, series, series->pointAtIndex(4), series->pointAtIndex(9));
    EXPECT_EQ(delegate.log.last(), QStringLiteral("did-update 4-9"));
    EXPECT_EQ(c.selections().size(), 1u);
    // Handles follow the application's change; the selection keeps no metrics bubble.
    auto* handles = c.markerController()->selectionMarkers(c.selections()[0].get());
    EXPECT_EQ(handles->startMarker()->point(), series->pointAtIndex(4));

    auto stranger = lowSeries(1);
    // These three calls must all be ignored: end points from another series, a series the
    // controller does not show, and a new identifier sent while the controller is invisible. The
    // log stays at two entries, and the start stays at point 4.
    c.updateSelectionWithId(lap, series, stranger->pointAtIndex(1), stranger->pointAtIndex(2));
    c.updateSelectionWithId(lap, stranger, stranger->pointAtIndex(1), stranger->pointAtIndex(2));
    c.setIsVisible(false);
    c.updateSelectionWithId(QStringLiteral("lap 4"), series, series->pointAtIndex(1), series->pointAtIndex(2));
    EXPECT_EQ(delegate.log.size(), 2);
    EXPECT_EQ(c.selections()[0]->startPoint(), series->pointAtIndex(4));

    // Removing by identifier deletes the selection together with its handle markers.
    c.removeSelectionsWithIds({lap});
    EXPECT_TRUE(c.selections().empty());
    EXPECT_EQ(c.markerController()->numberOfSelectionMarkers(), 0u);
}

TEST_F(ChartDisplayControllerSelectionTest, PressingAHandleDragsThatEndAndHoveringItHighlightsIt)
{
    auto& h = host(lowSeries(1));
    auto& c = *h.controller;
    auto series = c.series();
    c.updateSelectionWithId(QStringLiteral("a"), series, series->pointAtIndex(5), series->pointAtIndex(15));
    auto selection = c.selections()[0];
    auto* handles = c.markerController()->selectionMarkers(selection.get());
    const QPointF startHandle = handles->startMarker()->layerFrame().center();
    // Hovering a handle returns no object but highlights that end, both on the selection and on
    // its start marker.
    EXPECT_EQ(c.respondToMoveAtPoint(startHandle), nullptr);
    EXPECT_TRUE(selection->startHighlit());
    EXPECT_TRUE(handles->startMarker()->highlit());
    delegate.log.clear();
    c.respondToClickOrTapAtPoint(startHandle, nullptr);
    // Pressing on the start handle makes that selection the dragged one, so the drag moves the
    // start end only: 5-15 becomes 2-15.
    EXPECT_EQ(c.draggedSelection(), selection);
    c.respondToMouseDragToPoint(onPoint(2), 0.1, nullptr);
    c.respondToClickOrTapEndAtPoint(onPoint(2), 0.2);
    EXPECT_EQ(delegate.log, QStringList{QStringLiteral("did-update 2-15")});
    // The release clears the start highlight set by the hover.
    EXPECT_FALSE(selection->startHighlit());
}
