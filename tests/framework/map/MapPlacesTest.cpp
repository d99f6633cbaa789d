/*
 * Tests the density-based clustering of map points and the places controller that uses it. ScanDot
 * wraps a plain point so QZDBScan can cluster it. pointers hands the scan the addresses of the
 * dots, and clustersOf turns each cluster back into index sets by pointer subtraction. The
 * MapPlacesTest fixture builds a 400 by 300 map at zoom 14 centred on 47°N 8°E, a controller over
 * it, and helpers that make a place at a view point and list the shown places. Each test reveals
 * places through the controller, then checks clusters, markers, activation, timed reveals or zoom
 * changes.
 */
#include "framework/map/QZDBScan.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapCoordinatePlaceMarker.h"
#include "framework/map/QZMapPlacesController.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/TransactionGroup.h"
#include "support/LogCapture.h"

#include "MapMarkerFixture.h"

#include <QRandomGenerator>
#include <set>

using platform::Color;

namespace {

// A point to cluster, standing for itself.
struct ScanDot : QZDBScanObject {
    QPointF point;
    explicit ScanDot(QPointF p) : point(p) {}
    // Returns the stored point unchanged, so the scan measures distances between the given points
    // themselves.
    QPointF mapPoint() const override { return point; }
};

// Clusters as sets of indexes into the dots, for comparing scans.
std::set<std::vector<int>> clustersOf(const QZDBScan& scan, const std::vector<ScanDot>& dots)
{
    std::set<std::vector<int>> result;
    for (const QZDBScan::Cluster& cluster : scan.resultClusters()) {
        // The index comes from pointer subtraction, which holds only because every object given to
        // the scan points into the same dots vector.
        std::vector<int> members;
        for (QZDBScanObject* object : cluster)
            members.push_back(int(static_cast<ScanDot*>(object) - dots.data()));
        // The set ignores the order of clusters, but member order inside each vector is kept as
        // the scan yields it, so expected clusters such as {0, 1, 2} also pin that order.
        result.insert(members);
    }
    return result;
}

// The pointers stay valid only while dots is neither resized nor destroyed, so each scan is built
// and read while its vector is unchanged.
std::vector<QZDBScanObject*> pointers(std::vector<ScanDot>& dots)
{
    std::vector<QZDBScanObject*> objects;
    for (ScanDot& dot : dots)
        objects.push_back(&dot);
    return objects;
}

// Two distinct colours, so a cluster's colour mix can be told apart.
const Color kGreen = Color::calibratedRGB(0.2, 0.7, 0.3);
const Color kOrange = Color::calibratedRGB(0.95, 0.6, 0.1);

class MapPlacesTest : public tarvik::test::MapMarkerFixture {
protected:
    std::shared_ptr<QZMap> map = std::make_shared<QZMap>(preferences, QRectF(0, 0, 400, 300));
    std::unique_ptr<QZMapPlacesController> controller;
    // Extents covering nearly the whole globe, passed to reveal and update calls so that no test
    // place falls outside them.
    Ref<QZMapExtents> world = QZMapExtents::mapExtentsWithValues(-80, -179, 80, 179);

    void SetUp() override
    {
        // coordinateAtViewPoint assumes this zoom and centre; a test that changes zoom makes its
        // places first.
        map->setZoom(14);
        map->centerTo(QZMapCoordinate(47.0, 8.0));
        controller = std::make_unique<QZMapPlacesController>(map, preferences, parent.get());
    }
    // A place of an object of its own at the view point (x, y) of the current zoom.
    QZMapPlaceRef placeAt(QPointF point, const Color& color = kGreen, const QString& label = QStringLiteral("Run"))
    {
        // Each place gets a fresh shared int as its represented object, so every place counts as a
        // separate object and none is folded into an earlier one.
        const Ref<QZMapCoordinate> coordinate = coordinateAtViewPoint(point);
        return controller->makePlaceAtCoordinate(*coordinate, coordinate->pointExtentsWithApproximateLength(100), label,
                                                 color, std::make_shared<int>(0), false);
    }
    // Inverts the projection linearly: it measures how many device points a 0.001° step east and
    // north moves, then scales the offset from the centre by those steps. Example: if 0.001° east
    // is 20 points, a point 40 points right of the centre gets longitude 8.002.
    Ref<QZMapCoordinate> coordinateAtViewPoint(QPointF point) const
    {
        // Linear enough over a few hundred points at this zoom.
        const QPointF origin = map->devicePointForCoordinate(QZMapCoordinate(47.0, 8.0));
        const QPointF east = map->devicePointForCoordinate(QZMapCoordinate(47.0, 8.001)) - origin;
        const QPointF north = map->devicePointForCoordinate(QZMapCoordinate(47.001, 8.0)) - origin;
        const QPointF d = point - origin;
        // Dividing by the signed north.y() keeps latitude right whether device y grows upward or
        // downward.
        return QZMapCoordinate::mapCoordinateWithLatitude(47.0 + 0.001 * d.y() / north.y(),
                                                          8.0 + 0.001 * d.x() / east.x());
    }
    // Keeps allPlaces order, so tests can compare against an ordered list.
    static std::vector<QZMapPlaceRef> shownPlaces(const QZMapPlacesController& places)
    {
        std::vector<QZMapPlaceRef> shown;
        for (const QZMapPlaceRef& place : places.allPlaces())
            if (place->isVisibleOnMap())
                shown.push_back(place);
        return shown;
    }
};

} // namespace

// Each case runs under both neighbour searches with epsilon 15: points link only when strictly
// closer than 15, exactly 15 does not link, and links chain through shared neighbours.
TEST(QZDBScanTest, LinksStrictlyCloserThanEpsilonAndChainsThem)
{
    struct Case {
        std::vector<QPointF> points;
        std::set<std::vector<int>> clusters;
        std::vector<int> single;
    };
    const Case cases[] = {
        {{{0, 0}, {14.9, 0}}, {{0, 1}}, {}},
        {{{0, 0}, {15.0, 0}}, {}, {0, 1}},
        {{{0, 0}, {10, 0}, {20, 0}}, {{0, 1, 2}}, {}},               // A–B and B–C link A to C
        {{{0, 0}, {NAN, 0}, {5, 0}, {500, 500}}, {{0, 2}}, {1, 3}},  // no point joins nothing
        {{{100, 100}, {0, 0}, {100, 110}, {3, 4}}, {{0, 2}, {1, 3}}, {}},
    };
    for (const Case& c : cases) {
        // One dots vector per case is shared by both searches, so the indexes compare across them.
        std::vector<ScanDot> dots(c.points.begin(), c.points.end());
        for (QZDBScan::NeighborSearch search : {QZDBScan::NeighborSearch::Grid, QZDBScan::NeighborSearch::Pairwise}) {
            QZDBScan scan(pointers(dots));
            scan.makeClustersWithEpsilon(15.0, search);
            // Streams the point count, so a failure names its case.
            EXPECT_EQ(clustersOf(scan, dots), c.clusters) << c.points.size();
            std::vector<int> single;
            for (QZDBScanObject* object : scan.resultUnclustered())
                single.push_back(int(static_cast<ScanDot*>(object) - dots.data()));
            // The expected list is in input order, so the scan must report unclustered points in
            // that order.
            EXPECT_EQ(single, c.single);
        }
    }
}

TEST(QZDBScanTest, TheGridFindsThePairwiseClustersWithFarFewerDistances)
{
    // A fixed seed keeps the 5000 points the same on every run.
    QRandomGenerator random(84);
    std::vector<ScanDot> base;
    for (int i = 0; i < 5000; ++i)
        base.emplace_back(QPointF(random.bounded(4000.0), random.bounded(3000.0)));
    // The same places at several zooms: each level halves the distances.
    for (double scale : {0.125, 0.25, 0.5, 1.0, 2.0}) {
        std::vector<ScanDot> dots;
        for (const ScanDot& dot : base)
            dots.emplace_back(dot.point * scale);
        QZDBScan grid(pointers(dots)), pairwise(pointers(dots));
        grid.makeClustersWithEpsilon(15.0, QZDBScan::NeighborSearch::Grid);
        pairwise.makeClustersWithEpsilon(15.0, QZDBScan::NeighborSearch::Pairwise);
        EXPECT_EQ(clustersOf(grid, dots), clustersOf(pairwise, dots)) << scale;
        // Unclustered lists must match element by element, not only as sets.
        EXPECT_EQ(grid.resultUnclustered(), pairwise.resultUnclustered()) << scale;
        // Pairwise measures each unordered pair once: 5000 × 4999 / 2 = 12,497,500 distances at
        // every scale.
        EXPECT_EQ(pairwise.pointDistanceMeasurements(), 5000LL * 4999 / 2);
        // The grid must need under a twentieth of that at every scale, from the densest (0.125) to
        // the sparsest (2.0, spread over 8000 by 6000).
        EXPECT_LT(grid.pointDistanceMeasurements() * 20, pairwise.pointDistanceMeasurements()) << scale;
        if (scale == 1.0) { // a mix of clusters and single places
            EXPECT_GT(grid.resultClusters().size(), 100u);
            EXPECT_GT(grid.resultUnclustered().size(), 1000u);
        }
    }
}

TEST_F(MapPlacesTest, ClustersShowTheirFirstPlaceWithTheCountAndTheColourMix)
{
    // a, b and c are 10 points apart, so they chain into one cluster; alone is at least 95 points
    // from every other place.
    const QZMapPlaceRef a = placeAt({100, 100}, kGreen), b = placeAt({110, 100}, kOrange),
                        c = placeAt({120, 100}, kGreen), alone = placeAt({300, 200}, kOrange);
    // same and sameToo are 5 points apart and share one colour.
    const QZMapPlaceRef same = placeAt({200, 200}, kGreen), sameToo = placeAt({205, 200}, kGreen);
    controller->revealPlaces({a, b, c, alone, same, sameToo}, *world, false);

    ASSERT_NE(a->cluster(), nullptr);
    // The cluster keeps place order, and its first place, a, stands for it.
    EXPECT_EQ(*a->cluster(), (QZMapPlaceCluster{a, b, c}));
    EXPECT_TRUE(a->representsCluster());
    EXPECT_FALSE(b->representsCluster());
    EXPECT_EQ(alone->cluster(), nullptr);
    // Only each cluster's first place and the unclustered place are shown.
    EXPECT_EQ(shownPlaces(*controller), (std::vector<QZMapPlaceRef>{a, alone, same}));
    EXPECT_EQ(a->marker()->numberOfRepresentingPlaces(), 3);
    // The mix counts members per colour: two green, one orange.
    EXPECT_EQ(a->marker()->colorInfo(), (QZMapPlaceColorInfo{{kGreen, 2}, {kOrange, 1}}));
    EXPECT_EQ(same->marker()->numberOfRepresentingPlaces(), 2);
    EXPECT_TRUE(same->marker()->colorInfo().empty()); // one colour: no mix
    // A place outside any cluster shows no count.
    EXPECT_EQ(alone->marker()->numberOfRepresentingPlaces(), 0);

    // A click on the cluster answers all its objects, in place order.
    controller->activatePlaceAtMapPoint(QPointF(100, 100));
    ASSERT_EQ(controller->activePlace(), a.get());
    std::vector<QZMapPlaceRepresentedObject> objects;
    // A point one off the centre still hits the active place, which fills objects with all three
    // members' represented objects, b second.
    ASSERT_TRUE(controller->isActivePlaceAtPoint(QPointF(101, 99), &objects));
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[1], b->representedObject());
    // The hidden members lie under the pointer too, but only what is shown can be hovered.
    controller->activatePlaceAtMapPoint(QPointF(300, 200));
    EXPECT_EQ(controller->activePlace(), alone.get());
    // Clears the active place so the next check starts from none.
    controller->deactivatePlace();
    // The point (133, 100) is 13 from the hidden c but 33 from a, the only shown member, so no
    // place activates.
    controller->activatePlaceAtMapPoint(QPointF(120, 100) + QPointF(13, 0));
    EXPECT_EQ(controller->activePlace(), nullptr);
}

TEST_F(MapPlacesTest, OnePlacePerObjectAndPlacesWithoutAPositionStayOff)
{
    // first and second share one object, so the controller is expected to keep only the first
    // place for it.
    auto object = std::make_shared<int>(7);
    const Ref<QZMapCoordinate> here = coordinateAtViewPoint({50, 50});
    const QZMapPlaceRef first = controller->makePlaceAtCoordinate(*here, nullptr, "A", kGreen, object, false);
    const QZMapPlaceRef second = controller->makePlaceAtCoordinate(*here, nullptr, "B", kGreen, object, false);
    auto nowhere = QZMapCoordinate::mapCoordinateWithLatitude(47, 8);
    // A NaN latitude leaves the place with no usable position.
    nowhere->setLatitude(NAN);
    const QZMapPlaceRef lost = std::make_shared<QZMapPlace>(nowhere, nullptr, "C", kGreen, std::make_shared<int>(1),
                                                            preferences, parent.get());
    controller->revealPlaces({first, second, lost}, *world, false);
    // second is not kept as its own place: allPlaces holds first and lost.
    EXPECT_EQ(controller->allPlaces(), (std::vector<QZMapPlaceRef>{first, lost}));
    EXPECT_FALSE(lost->isVisibleOnMap());
    EXPECT_EQ(lost->cluster(), nullptr);
    EXPECT_TRUE(first->isVisibleOnMap());
    // The known object brings back its place, moved when asked.
    const Ref<QZMapCoordinate> there = coordinateAtViewPoint({80, 50});
    // Asking again for the known object with moving set returns first and moves it to the new
    // coordinate.
    EXPECT_EQ(controller->makePlaceAtCoordinate(*there, nullptr, "A", kGreen, object, true), first);
    EXPECT_DOUBLE_EQ(first->coordinate()->longitude(), there->longitude());

    // Without a handler, removal must empty the controller, drop the full extents and detach every
    // marker layer from the parent.
    controller->removeAllWithCompletionHandler();
    EXPECT_FALSE(controller->hasPlaces());
    EXPECT_EQ(controller->fullExtentsForPlaces(), nullptr);
    // With no places left, this check reports true.
    EXPECT_TRUE(controller->containsOnlyPlacesRepresentingCoordinates());
    EXPECT_TRUE(parent->sublayers().empty());

    // A handler runs once the removal ends, and leaves no transaction open behind it.
    controller->makePlaceAtCoordinate(*here, nullptr, "A", kGreen, object, false);
    int handled = 0;
    controller->removeAllWithCompletionHandler([&handled] { ++handled; });
    // Draining the main queue runs the deferred completion, so the count can be read.
    platform::MainQueue::drain();
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(platform::TransactionGroup::openGroups().empty());
}

TEST_F(MapPlacesTest, APickedCoordinateGetsTheAddPlaceMarker)
{
    const Ref<QZMapCoordinate> picked = coordinateAtViewPoint({150, 150});
    // The coordinate itself is passed as the represented object; the test expects such a place to
    // get the coordinate marker.
    const QZMapPlaceRef place = controller->makePlaceAtCoordinate(*picked, nullptr, QString(), kOrange, picked, false);
    controller->revealPlaces({place}, *world, false);
    EXPECT_NE(dynamic_cast<QZMapCoordinatePlaceMarker*>(place->marker().get()), nullptr);
    EXPECT_TRUE(controller->containsOnlyPlacesRepresentingCoordinates());
    // Adding a place for an ordinary object makes the check false.
    controller->revealPlaces({place, placeAt({20, 20})}, *world, false);
    EXPECT_FALSE(controller->containsOnlyPlacesRepresentingCoordinates());
}

TEST_F(MapPlacesTest, HundredPlacesAppearFivePerTickOverTwentyTicks)
{
    std::vector<QZMapPlaceRef> places;
    for (int i = 0; i < 100; ++i)
        places.push_back(placeAt(QPointF(20 + (i % 10) * 36, 20 + (i / 10) * 26)));
    tarvik::test::LogCapture log;
    // Animated reveal: nothing is shown until the timer fires.
    controller->revealPlaces(places, *world, true);
    EXPECT_EQ(controller->numberOfPlacesToRevealAtOnce(), 5);
    EXPECT_TRUE(shownPlaces(*controller).empty());
    for (int tick = 1; tick <= 20; ++tick) {
        // Each tick advances the fixture's clock by 0.05 and calls turn, after which five more
        // places are expected.
        clock.advance(0.05);
        turn();
        EXPECT_EQ(shownPlaces(*controller).size(), size_t(5 * tick)) << tick;
    }
    EXPECT_FALSE(controller->isRevealing());
    // The timer fires once per tick, twenty times in all.
    EXPECT_EQ(log.lines.count(QStringLiteral("Fired revealTimer")), 20);

    // One reveal at a time.
    controller->scheduleRevealNextPlaceInPlaces({places[0]}, 0.05);
    // A second schedule while the first timer runs only logs a warning and starts no second timer.
    controller->scheduleRevealNextPlaceInPlaces({places[1]}, 0.05);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("QZMap: RevealTimer already running!")));
    // Cancelling leaves no timer running after the test.
    controller->cancelRevealTimer();
}

TEST_F(MapPlacesTest, ZoomingOutMergesPlacesIntoAWobblingCluster)
{
    // At zoom 14 these are 25 points apart, too far to merge.
    const QZMapPlaceRef a = placeAt({100, 100}, kGreen), b = placeAt({125, 100}, kOrange),
                        c = placeAt({150, 100}, kGreen);
    controller->revealPlaces({a, b, c}, *world, false);
    EXPECT_EQ(shownPlaces(*controller).size(), 3u);
    // A weak pointer watches b's marker, so the test can tell it was released.
    const std::weak_ptr<QZMapPlaceMarker> hiddenMarker = b->marker();

    map->setZoom(13); // halves the distances: 12.5 points apart
    // Passing true lets a's marker animate as it takes on the count.
    controller->updateCoordinatesAndClusters(true);
    EXPECT_TRUE(a->marker()->layer()->hasAnimations()); // the wobble of its new count
    EXPECT_EQ(a->marker()->numberOfRepresentingPlaces(), 3);
    // Updating places in the extents hides b and c and frees their markers.
    controller->updatePlacesInExtents(*world);
    EXPECT_EQ(shownPlaces(*controller), (std::vector<QZMapPlaceRef>{a}));
    EXPECT_TRUE(hiddenMarker.expired());
    EXPECT_EQ(b->marker(), nullptr);

    // Zooming back in while the map moves only marks the clusters stale until it settles.
    map->setZoom(14);
    // With false the clusters are only marked stale: a keeps its three members until the update in
    // extents.
    controller->updateCoordinatesAndClusters(false);
    controller->setNeedsClusterUpdate(true);
    EXPECT_EQ(a->cluster()->size(), 3u);
    controller->updatePlacesInExtents(*world);
    EXPECT_EQ(a->cluster(), nullptr);
    // Three ticks of 0.05 show the places again, all three apart.
    for (int tick = 0; tick < 3; ++tick) {
        clock.advance(0.05);
        turn();
    }
    EXPECT_EQ(shownPlaces(*controller).size(), 3u);
}
