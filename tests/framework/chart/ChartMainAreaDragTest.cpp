/*
 * Checks dragging series between areas of a real QZChartView that fills an offscreen 800×600
 * window. SetUp installs a TestDragRunner, so each drag session the chart starts lands in
 * runner->started, and sets a RemovalRecorder as the removal delegate; TearDown uninstalls the
 * runner again. pressAndDrag starts a session with simulated mouse events, TestDragSession then
 * replays moves, releases and cancels against the window, and settle runs the queued work that
 * carries a drop out. dragArchive builds data in the shape of the chart's drag archive, so that
 * decodeDragData can be fed both good and damaged input.
 */
#include "framework/chart/QZChartView.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/AnimationFrames.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/PoofEffect.h"
#include "platform/ui/UiTestSupport.h"
#include "tests/framework/chart/ChartAreaTestSupport.h"

#include <QMimeData>
#include <gtest/gtest.h>

using platform::DragOperationDelete;
using platform::DragOperationMove;
using platform::DragOperationNone;
using platform::TestDragSession;

namespace {

using DragSeriesList = std::vector<std::shared_ptr<QZChartSeries>>;

// The series of each leaf, depth first.
void collectDragLeaves(const QZChartArea& area, std::vector<QStringList>& leaves)
{
    // An area with no subareas counts as a leaf even when it has no controllers, and then
    // contributes an empty list.
    if (area.areas().empty()) {
        QStringList identifiers;
        for (const auto& controller : area.displayControllers())
            identifiers.push_back(controller->series()->identifier());
        leaves.push_back(identifiers);
        return;
    }
    for (const auto& subarea : area.areas())
        collectDragLeaves(*subarea, leaves);
}

std::vector<QStringList> dragLeavesOf(const QZChartArea& area)
{
    std::vector<QStringList> leaves;
    collectDragLeaves(area, leaves);
    return leaves;
}

// The recorder only notes the identifiers it is asked to remove and removes nothing, so the tests
// can count the requests.
class RemovalRecorder : public QZChartSeriesRemovalDelegate {
public:
    void chartViewMainAreaRequestsRemovalOfSeries(QZChartMainArea&, const std::shared_ptr<QZChartSeries>& series) override
    {
        removed.push_back(series->identifier());
    }
    QStringList removed;
};

// The keys mainArea and dragIndex are what decodeDragData reads. The refusal test varies them to
// check that only the own identity and a valid index decode.
QByteArray dragArchive(qint64 mainArea, qint64 dragIndex)
{
    platform::KeyedArchiver archiver;
    archiver.encodeInt64(mainArea, QStringLiteral("mainArea"));
    archiver.encodeInt64(dragIndex, QStringLiteral("dragIndex"));
    archiver.finishEncoding();
    return archiver.encodedData();
}

// A chart view filling an offscreen window, its drags handed to the test.
class ChartMainAreaDragTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The raw pointer is kept before ownership of the runner moves into DragRunner::install,
        // so the tests can still read the sessions it started.
        auto installed = std::make_unique<platform::TestDragRunner>();
        runner = installed.get();
        platform::DragRunner::install(std::move(installed));
        view = new QZChartView(QRectF(0, 0, 800, 600));
        window.contentView()->addSubview(view);
        window.makeKeyWindow();
        // The recorder outlives every drag in a test because it is a fixture member, as are the
        // view pointer and the runner pointer.
        main().setSeriesRemovalDelegate(&recorder);
    }
    void TearDown() override
    {
        // Uninstalling the runner keeps it from serving drags in later tests.
        platform::DragRunner::install(nullptr);
        UiTest::TearDown();
    }

    QZChartMainArea& main() { return *view->mainArea(); }

    // Each series has 40 rows of a sine wave around 100 with an amplitude of 30, and is named a,
    // b, c and so on. The layout pass at the end gives the scope-bar buttons frames before
    // pressAndDrag looks for them.
    DragSeriesList arrange(int count)
    {
        DragSeriesList made;
        for (int i = 0; i < count; ++i) {
            std::vector<std::vector<double>> rows;
            for (int j = 0; j < 40; ++j)
                rows.push_back({100.0 + 30.0 * std::sin(j / 5.0)});
            auto series = tarvik::test::seriesOfValues(rows, 1);
            series->setIdentifier(QString(QChar('a' + i)));
            series->setTitle(series->identifier());
            view->addSeries(series);
            made.push_back(series);
        }
        view->displayWithLayout(nullptr);
        return made;
    }

    // Presses the series' scope-bar button and drags it 10 points: answers the session
    // the chart started, or null.
    std::shared_ptr<platform::DraggingSession> pressAndDrag(const std::shared_ptr<QZChartSeries>& series)
    {
        // If the series has no area or its area has no button for it, no events are sent and the
        // result is null.
        QZChartArea* area = main().areaForSeries(series.get());
        QZScopeBarButton* button = area ? area->scopeBar()->buttonRepresentingObject(series.get()) : nullptr;
        if (!button)
            return nullptr;
        area->selectSeriesAndButton(series.get());
        const QRectF inMain = button->layer()->convertRectTo(button->layer()->bounds(), main().layer().get());
        // The button's centre goes from main-layer coordinates to the point the event simulator is
        // given.
        const QPointF press = view->convertPointToView(inMain.center(), nullptr);
        platform::EventSimulator input(window);
        // The number of sessions is counted beforehand, so a session from an earlier call is never
        // returned.
        const size_t before = runner->started.size();
        input.mouseDown(press);
        input.mouseDragged(press + QPointF(10, 0));
        // dragStart is the point the mouse was dragged to; the feedback tests measure their
        // distances from it and compare it with dragStartPoint.
        dragStart = press + QPointF(10, 0);
        input.mouseUp(press + QPointF(10, 0));
        return runner->started.size() > before ? runner->started.back() : nullptr;
    }

    // A point of the chart where `target`'s insertion border `index` lies.
    QPointF borderPoint(QZChartArea* target, qint64 index)
    {
        // The scan runs over the window in steps of 4 points across and 2 down, and returns the
        // first point where the division lookup reports this target and this index. If no point
        // matches, the test fails and the origin is returned.
        for (double y = 1; y < 600; y += 2)
            for (double x = 1; x < 800; x += 4) {
                qint64 found = -1;
                if (main().areaForSubareaInsertDivisionNearPoint(QPointF(x, y), &found) == target && found == index)
                    return QPointF(x, y);
            }
        ADD_FAILURE() << "no border " << index;
        return QPointF();
    }

    QPointF centreOf(const QZChartArea* area) const
    {
        return area->layer()->convertRectTo(area->layer()->bounds(), view->mainArea()->layer().get()).center();
    }

    void settle()
    {
        // Advancing by zero runs whatever is due at the current time without moving the clock, and
        // the drain then runs the queued work, such as a drop carried out one turn later.
        clock.advance(0.0);
        platform::MainQueue::drain();
    }

    // Members are built in declaration order, so the manual clock, starting at date 0, exists
    // before the window and the view.
    platform::ScopedManualClock clock{platform::Date(0.0)};
    platform::Window window{QRectF(0, 0, 800, 600)};
    QZChartView* view = nullptr;
    platform::TestDragRunner* runner = nullptr;
    RemovalRecorder recorder;
    QPointF dragStart;
};

} // namespace

TEST_F(ChartMainAreaDragTest, NoDragStartsWithoutLayoutChangesOrInFullView)
{
    const auto series = arrange(3);
    // With layout changes disallowed, pressing and dragging starts no session.
    view->preferences()->setAllowsLayoutChanges(false);
    EXPECT_EQ(pressAndDrag(series[0]), nullptr);
    view->preferences()->setAllowsLayoutChanges(true);

    // In full view no session starts, neither during the transition nor after it ends, and no
    // series is left marked as dragged.
    main().toggleFullviewForArea(main().areaForSeries(series[1].get()));
    EXPECT_EQ(pressAndDrag(series[1]), nullptr);
    for (int i = 0; i < 40 && main().animatingFullview(); ++i) {
        clock.advance(0.05);
        platform::AnimationFrames::shared().tick();
        platform::MainQueue::drain();
    }
    EXPECT_EQ(pressAndDrag(series[1]), nullptr);
    EXPECT_EQ(main().draggedSeries(), nullptr);
}

TEST_F(ChartMainAreaDragTest, TheDragCarriesThisMainAreasTokenAndShowsFeedbackOnlyBeyondSixPoints)
{
    const auto series = arrange(3);
    const auto session = pressAndDrag(series[1]);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(main().draggedSeries(), series[1]);
    EXPECT_EQ(main().dragStartPoint(), dragStart);
    // The drag data decodes to index 1, the position of series b among the three.
    EXPECT_EQ(main().decodeDragData(session->draggingPasteboard().dataForType(QZChartMainArea::kSeriesPasteboardType)),
              1);
    EXPECT_FALSE(session->items().front().image.isNull());

    TestDragSession drag(session);
    const QPointF near = dragStart + QPointF(3, 4); // 5 points away
    drag.moveTo(window, near);
    EXPECT_EQ(main().dragFeedbackLayer(), nullptr);
    // This point is about 6.08 points from the start (√37), past the six-point limit, so the
    // feedback layer appears.
    drag.moveTo(window, dragStart + QPointF(6, 1));
    ASSERT_NE(main().dragFeedbackLayer(), nullptr);
    // The feedback layer sits on the main layer at z 5000 with a 2-point blur and covers the whole
    // 800×600 frame.
    const auto& feedback = *main().dragFeedbackLayer();
    EXPECT_EQ(feedback.superlayer(), main().layer().get());
    EXPECT_EQ(feedback.zPosition(), 5000.0);
    ASSERT_EQ(feedback.backgroundFilters().size(), 1u);
    EXPECT_EQ(feedback.backgroundFilters()[0], platform::LayerFilter::gaussianBlur(2.0));
    EXPECT_EQ(feedback.frame(), QRectF(0, 0, 800, 600));

    // Cancelling removes the feedback layer and clears the dragged series.
    drag.cancel();
    EXPECT_EQ(main().dragFeedbackLayer(), nullptr);
    EXPECT_EQ(main().draggedSeries(), nullptr);
}

TEST_F(ChartMainAreaDragTest, TheBorderTurnsHotOnTheFourthUpdateAndAnotherAreasBorderRestartsTheCount)
{
    // With four series the automatic arrangement makes two groups of two, and main border 2 lies
    // after the second group.
    const auto series = arrange(4); // two groups of two
    const auto session = pressAndDrag(series[0]);
    ASSERT_NE(session, nullptr);
    TestDragSession drag(session);
    QZChartArea* secondGroup = main().areas()[1].get();
    const QPointF mainBorder = borderPoint(&main(), 2);
    for (int update = 1; update <= 3; ++update) {
        // Alternating x by 0 and 1 keeps the point on the same border while still sending a fresh
        // update. Each update raises the hit counter, and the insert index stays -1 for the first
        // three.
        EXPECT_EQ(drag.moveTo(window, mainBorder + QPointF(update % 2, 0)), DragOperationMove) << update;
        EXPECT_EQ(main().lastTargetSuperAreaHitCounter(), update);
        EXPECT_EQ(main().lastTargetSuperAreaInsertIndex(), -1);
    }
    // The fourth update on the same border makes it the target, with insert index 2.
    EXPECT_EQ(drag.moveTo(window, mainBorder), DragOperationMove);
    EXPECT_EQ(main().lastTargetSuperArea(), &main());
    EXPECT_EQ(main().lastTargetSuperAreaInsertIndex(), 2);

    // A border of another area resets the hit counter to 1 and clears the insert index again.
    drag.moveTo(window, borderPoint(secondGroup, 0));
    EXPECT_EQ(main().lastTargetSuperArea(), secondGroup);
    EXPECT_EQ(main().lastTargetSuperAreaHitCounter(), 1);
    EXPECT_EQ(main().lastTargetSuperAreaInsertIndex(), -1);

    // Over another area: its fill turns hot; over the own area the drop would delete.
    drag.moveTo(window, centreOf(main().areaForSeries(series[2].get())));
    EXPECT_EQ(main().draggingTargetDropArea(), main().areaForSeries(series[2].get()));
    // Over the dragged series' own area the operation becomes delete, and no drop area is marked.
    EXPECT_EQ(drag.moveTo(window, centreOf(main().areaForSeries(series[0].get()))), DragOperationDelete);
    EXPECT_EQ(main().draggingTargetDropArea(), nullptr);
}

TEST_F(ChartMainAreaDragTest, ASeriesAloneCannotLandWhereItIsButOneSharingItsAreaCan)
{
    struct Case {
        int target; // 0 the main area, 1 the series' group
        qint64 index;
        bool allowed;
    };
    {
        // Three series: one group per series, one leaf per group.
        const auto series = arrange(3);
        QZChartArea* group = main().areas()[1].get();
        for (const Case& c : {Case{0, 0, true}, Case{0, 1, false}, Case{0, 2, false}, Case{0, 3, true},
                              Case{1, 0, false}, Case{1, 1, false}})
            EXPECT_EQ(main().allowRelocationOfSeriesToNewArea(series[1], c.target ? group : &main(), c.index),
                      c.allowed)
                << c.target << " " << c.index;
    }
    {
        // Four series in two groups of two leaves: the group keeps another leaf.
        view->clear();
        const auto series = arrange(4);
        QZChartArea* group = main().areas()[0].get();
        for (const Case& c : {Case{0, 0, true}, Case{0, 1, true}, Case{1, 0, true}, Case{1, 1, false},
                              Case{1, 2, false}})
            EXPECT_EQ(main().allowRelocationOfSeriesToNewArea(series[1], c.target ? group : &main(), c.index),
                      c.allowed)
                << c.target << " " << c.index;
    }
    // Sharing an area: any border will do.
    view->clear();
    // Grouping by zero makes both series share one leaf, so a drop on either border of that leaf
    // moves a series out of a shared area and is allowed.
    view->preferences()->setAutoLayoutGroupByNumber(0);
    const auto shared = arrange(2);
    QZChartArea* leaf = main().areaForSeries(shared[0].get());
    ASSERT_EQ(leaf->displayControllers().size(), 2u);
    EXPECT_TRUE(main().allowRelocationOfSeriesToNewArea(shared[0], leaf->superArea(), 0));
    EXPECT_TRUE(main().allowRelocationOfSeriesToNewArea(shared[0], leaf->superArea(), 1));
}

TEST_F(ChartMainAreaDragTest, ADropOnAMainAreaBorderMakesANewVerticallySplitContainer)
{
    const auto series = arrange(4);
    const auto session = pressAndDrag(series[0]);
    ASSERT_NE(session, nullptr);
    TestDragSession drag(session);
    const QPointF border = borderPoint(&main(), 2);
    // Four updates on the same border make it hot before the release.
    for (int update = 0; update < 4; ++update)
        drag.moveTo(window, border);
    EXPECT_EQ(drag.release(), DragOperationMove);
    // The drop is carried out one turn later, so the tree still has two top-level areas until
    // settle runs the queued work.
    EXPECT_EQ(main().areas().size(), 2u); // carried out one turn later
    settle();
    ASSERT_EQ(main().areas().size(), 3u);
    // The new third top-level area is a vertically split container with one leaf. That leaf holds
    // a's controller itself rather than a subarea for it, and a's old leaf has gone, giving the
    // order b, c, d, a.
    const auto& container = main().areas()[2];
    EXPECT_TRUE(container->splitSubareasVertically());
    ASSERT_EQ(container->areas().size(), 1u);
    EXPECT_EQ(container->areas()[0]->areaForSeries(series[0].get()), nullptr);
    EXPECT_TRUE(container->areas()[0]->containsDisplayControllerForSeries(series[0].get()));
    EXPECT_EQ(dragLeavesOf(main()), (std::vector<QStringList>{{"b"}, {"c"}, {"d"}, {"a"}}));
    EXPECT_FALSE(main().draggingCommandInfo().has_value());
}

TEST_F(ChartMainAreaDragTest, DroppingOnTheOwnAreaChangesNothingAndMovingTheOnlySeriesOutRemovesItsArea)
{
    const auto series = arrange(3);
    {
        const auto session = pressAndDrag(series[0]);
        ASSERT_NE(session, nullptr);
        TestDragSession drag(session);
        // A release over the series' own area gives no operation, leaves the layout as it was and
        // asks for no removal.
        drag.moveTo(window, centreOf(main().areaForSeries(series[0].get())));
        EXPECT_EQ(drag.release(), DragOperationNone);
        settle();
        EXPECT_EQ(dragLeavesOf(main()), (std::vector<QStringList>{{"a"}, {"b"}, {"c"}}));
        EXPECT_TRUE(recorder.removed.isEmpty());
    }
    {
        const auto session = pressAndDrag(series[0]);
        ASSERT_NE(session, nullptr);
        TestDragSession drag(session);
        // Dropped on c's area, a joins c's leaf after c. a's old group is removed, leaving two
        // top-level areas, and a ends up selected.
        drag.moveTo(window, centreOf(main().areaForSeries(series[2].get())));
        EXPECT_EQ(drag.release(), DragOperationMove);
        settle();
        EXPECT_EQ(dragLeavesOf(main()), (std::vector<QStringList>{{"b"}, {"c", "a"}}));
        EXPECT_EQ(main().areas().size(), 2u);
        EXPECT_TRUE(series[0]->selected());
    }
}

TEST_F(ChartMainAreaDragTest, ReleasedOutsideTheChartAsksOnceForRemovalUnlessAKeyEndedTheDrag)
{
    const auto series = arrange(3);
    // The far point is in screen coordinates, well outside the window.
    const QPointF faraway = window.convertPointToScreen(QPointF(-400, -400));
    {
        const int poofs = platform::poofEffectCount();
        const auto session = pressAndDrag(series[1]);
        ASSERT_NE(session, nullptr);
        TestDragSession drag(session);
        drag.moveTo(window, QPointF(400, 300));
        drag.moveOutside(faraway);
        drag.release();
        settle();
        // The second settle runs a further turn, which shows that the single release asks for
        // removal only once.
        settle();
        EXPECT_EQ(recorder.removed, QStringList{"b"});
        EXPECT_EQ(platform::poofEffectCount(), poofs + 1);
    }
    {
        const int poofs = platform::poofEffectCount();
        const auto session = pressAndDrag(series[2]);
        ASSERT_NE(session, nullptr);
        TestDragSession drag(session);
        drag.moveOutside(faraway);
        const platform::Event escape(platform::EventType::KeyDown);
        // The key-down event is the current event while the cancel happens, which counts as a key
        // ending the drag: no removal is asked for and no puff shows.
        platform::Application::CurrentEvent during(escape);
        drag.cancel();
        settle();
        EXPECT_EQ(recorder.removed, QStringList{"b"});
        EXPECT_EQ(platform::poofEffectCount(), poofs);
    }
    // Without a removal delegate the series stays, and no puff shows.
    main().setSeriesRemovalDelegate(nullptr);
    const int poofs = platform::poofEffectCount();
    const auto session = pressAndDrag(series[0]);
    ASSERT_NE(session, nullptr);
    TestDragSession drag(session);
    drag.moveOutside(faraway);
    drag.release();
    settle();
    EXPECT_EQ(platform::poofEffectCount(), poofs);
    EXPECT_EQ(main().allSeries().size(), 3u);
}

TEST_F(ChartMainAreaDragTest, DataOfAnotherProcessOrDamagedDataIsRefused)
{
    const auto series = arrange(3);
    const qint64 own = main().dragIdentity();
    struct Case {
        QByteArray data;
        qint64 index;
    };
    // Only the own identity with index 2 decodes. A different identity, index 3 (out of range for
    // three series), a negative index, an archive cut to 30 bytes, junk bytes and empty data all
    // give -1.
    for (const Case& c : {Case{dragArchive(own, 2), 2}, Case{dragArchive(own + 1, 2), -1},
                          Case{dragArchive(own, 3), -1}, Case{dragArchive(own, -2), -1},
                          Case{dragArchive(own, 2).left(30), -1}, Case{QByteArray("bplist00junk"), -1}, Case{{}, -1}})
        EXPECT_EQ(main().decodeDragData(c.data), c.index);
    // Another chart view's main area has a token of its own.
    QZChartView other(QRectF(0, 0, 10, 10));
    EXPECT_NE(other.mainArea()->dragIdentity(), own);

    // Another program's drag of the type: no feedback, no drop.
    auto data = std::make_unique<QMimeData>();
    data->setData(platform::Pasteboard::mimeTypeForType(QZChartMainArea::kSeriesPasteboardType),
                  dragArchive(own + 7, 0));
    TestDragSession foreign(std::move(data));
    EXPECT_EQ(foreign.moveTo(window, centreOf(main().areaForSeries(series[1].get()))), DragOperationNone);
    EXPECT_EQ(main().dragFeedbackLayer(), nullptr);
    EXPECT_EQ(foreign.release(), DragOperationNone);
    settle();
    EXPECT_EQ(dragLeavesOf(main()), (std::vector<QStringList>{{"a"}, {"b"}, {"c"}}));
}
