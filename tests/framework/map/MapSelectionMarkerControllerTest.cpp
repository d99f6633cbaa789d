/*
 * Tests the controller that keeps a track selection's start handle, end handle and metric marker
 * in step with the selection. The fixture's track has six coordinates on one line, 40 points apart
 * from x = 40, with the third hidden. markersFor builds a selection and its controller, gives the
 * metric marker the rows delegate and object 1, then updates indexes and highlights before
 * anything is read. The tests then change the selection and check where each marker stands, which
 * neighbour it faces, and when it moves or hides.
 */
#include "MapMarkerFixture.h"

#include "framework/map/QZMapSelectionMarker.h"
#include "framework/map/QZMapSelectionMarkerController.h"
#include "framework/map/QZMapSelectionMultilineMetricMarker.h"

namespace {

using namespace tarvik::test;

// Six points along a line, 40 points apart; the third hidden by the thinning.
class MapSelectionMarkerControllerTest : public MapMarkerFixture {
protected:
    QZMapTrackRef track = makeTrack();
    static QZMapTrackRef makeTrack()
    {
        auto made = std::make_shared<QZMapExtents::Track>();
        for (int i = 0; i < 6; ++i)
            made->push_back(coordinateAt(40.0 + 40.0 * i, 150.0));
        (*made)[2]->setVisible(false);
        return made;
    }
    std::shared_ptr<QZMapSelectionMarkerController> markersFor(qint64 start, qint64 end)
    {
        // Replaces the fixture's selection, which the tests later change directly.
        selection = QZMapTrackSelection::mapTrackSelectionWithStartIndex(start, end);
        auto made = QZMapSelectionMarkerController::mapSelectionMarkersWithMapTrack(track, selection, preferences,
                                                                                   parent.get(), true);
        // The delegate supplies the metric marker's row text for represented object 1.
        made->metricMarker()->setDelegate(&rows);
        made->metricMarker()->setRepresentedObject(1);
        // Both updates run before the test reads the markers, so the first state already reflects
        // the selection.
        made->updateIndexes();
        made->updateHighlights();
        return made;
    }
    const Ref<QZMapCoordinate>& at(size_t index) const { return (*track)[index]; }
    QZMapTrackSelectionRef selection;
    MapMetricRows rows = makeRows();
    static MapMetricRows makeRows()
    {
        MapMetricRows made;
        made.rows[1] = {MapMetricRows::row(QStringLiteral("4.56 km"))};
        return made;
    }
};

TEST_F(MapSelectionMarkerControllerTest, HandlesTurnTowardsTheInsideOfTheSelection)
{
    struct Case {
        qint64 start, end;
        size_t startReference, endReference;
        bool inverted;
    };
    const Case cases[] = {
        {1, 4, 3, 3, false}, // forwards, the hidden third point skipped
        {4, 1, 3, 3, true},  // backwards
        {3, 3, 4, 1, false}, // one point in the middle: onward for the start, back for the end
        {0, 0, 1, 1, false}, // one point at the start: the end falls back to the next point
    };
    for (const Case& c : cases) {
        const auto markers = markersFor(c.start, c.end);
        // The start handle sits on the start point; its previous coordinate is the point it faces.
        EXPECT_EQ(markers->startMarker()->coordinate(), at(size_t(c.start))) << c.start << "-" << c.end;
        EXPECT_EQ(markers->startMarker()->previousCoordinate(), at(c.startReference)) << c.start << "-" << c.end;
        EXPECT_EQ(markers->endMarker()->coordinate(), at(size_t(c.end)));
        EXPECT_EQ(markers->endMarker()->previousCoordinate(), at(c.endReference)) << c.start << "-" << c.end;
        // The metric marker stands at the end point in every case.
        EXPECT_EQ(markers->metricMarker()->coordinate(), at(size_t(c.end)));
        // Orientation is inverted exactly when the selection runs backwards.
        EXPECT_EQ(markers->metricMarker()->invertTrackOrientation(), c.inverted);
        // Each controller leaves the map before the next case builds another on the same parent.
        markers->prepareRemovalFromMap();
    }
}

TEST_F(MapSelectionMarkerControllerTest, MarkersFollowTheSelectionAndMoveOnlyWhenAHandleChanged)
{
    const auto markers = markersFor(1, 4);
    const QRectF metricFrame = markers->metricMarker()->layerFrame();
    ASSERT_FALSE(metricFrame.isEmpty());
    // Point 4 is moved after the frame is captured, so the frame stays equal only if the marker is
    // not placed again.
    at(4)->setMapPoint(at(4)->mapPoint() + QPointF(0, 30)); // would show if the marker moved

    // Highlighting the start changes only the start handle.
    selection->setStartHighlit(true);
    EXPECT_TRUE(markers->startMarker()->highlit());
    EXPECT_FALSE(markers->endMarker()->highlit());
    EXPECT_EQ(markers->metricMarker()->layerFrame(), metricFrame);
    EXPECT_EQ(markers->startMarker()->coordinate(), at(1));

    selection->setEndIndex(4); // the same index again: the same coordinates, nothing moves
    EXPECT_EQ(markers->metricMarker()->layerFrame(), metricFrame);

    // A new end index moves the end handle and the metric marker to point 5.
    selection->setEndIndex(5);
    EXPECT_EQ(markers->endMarker()->coordinate(), at(5));
    EXPECT_EQ(markers->metricMarker()->coordinate(), at(5));
    EXPECT_NE(markers->metricMarker()->layerFrame(), metricFrame);
}

TEST_F(MapSelectionMarkerControllerTest, HiddenMarkersStayUntilTheNextPlacement)
{
    const auto markers = markersFor(1, 4);
    markers->hide();
    EXPECT_TRUE(markers->isHidden());
    EXPECT_TRUE(markers->endMarker()->isHidden());
    selection->setEndIndex(5);
    // While hidden, a new end does not show the marker; only updateMarkerLocation does.
    EXPECT_TRUE(markers->endMarker()->isHidden());
    markers->updateMarkerLocation();
    EXPECT_FALSE(markers->isHidden());
    EXPECT_FALSE(markers->endMarker()->isHidden());
    EXPECT_FALSE(markers->metricMarker()->isHidden());

    // An index outside the track has nothing to stand on.
    selection->setEndIndex(9);
    // Index 9 is past the six points, so the end handle has no coordinate and stays hidden.
    EXPECT_EQ(markers->endMarker()->coordinate(), nullptr);
    EXPECT_TRUE(markers->endMarker()->isHidden());
}

} // namespace
