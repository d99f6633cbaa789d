#include "src/views/ActivityTrackDrawer.h"

#include "src/core/model/TrackPoint.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

TrackPoint point(double latitude, double longitude)
{
    return TrackPoint(std::nullopt, 0, latitude, longitude, 0, {}, {}, {}, {}, {}, {});
}

// Points along a diagonal far enough apart that none is dropped for its distance.
Track diagonal(int count)
{
    Track track;
    for (int i = 0; i < count; ++i)
        track.push_back(point(10.0 + i * 0.01, 20.0 + i * 0.01));
    return track;
}

ActivityTrackDrawer drawerFor(const Track& track, QRectF rect, qint64 granularity = 1)
{
    ActivityTrackDrawer drawer;
    drawer.rect = rect;
    drawer.extents = GeoMapExtents::geoMapExtentsWithTrack(track);
    drawer.suggestedGranularity = granularity;
    return drawer;
}

QList<QPointF> pathPoints(const QPainterPath& path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(QPointF(path.elementAt(i).x, path.elementAt(i).y));
    return points;
}

} // namespace

TEST(ActivityTrackDrawer, ProjectedSizeShrinksLongitudeAwayFromTheEquator)
{
    const GeoMapExtents equator(GeoCoordinate(-1, -1, 0, 0), GeoCoordinate(1, 1, 0, 0));
    const QSizeF atEquator = ActivityTrackDrawer::projectedRectSizeForExtents(equator);
    EXPECT_NEAR(atEquator.width(), 2.0 * (111.41288 - 0.0935 + 0.00012) / 111.3195, 1e-9);
    EXPECT_DOUBLE_EQ(atEquator.height(), 2.0);
    const GeoMapExtents north(GeoCoordinate(59, 10, 0, 0), GeoCoordinate(61, 12, 0, 0));
    EXPECT_NEAR(ActivityTrackDrawer::projectedRectSizeForExtents(north).width(), 1.0, 0.01);
    // One meridian or one parallel: nothing to draw, no thumbnail.
    const Track meridian{point(10, 20), point(11, 20), point(12, 20)};
    EXPECT_TRUE(ActivityTrackDrawer::projectedRectSizeForExtents(GeoMapExtents::geoMapExtentsWithTrack(meridian))
                    .isEmpty());
    EXPECT_TRUE(TrackThumbnailRenderer::thumbnail(meridian, QSizeF(100, 100)).isNull());
}

TEST(ActivityTrackDrawer, GranularityStepsAndOffersTheLastValidPointOnce)
{
    const QRectF rect(0, 0, 1000, 1000);
    const Track track25 = diagonal(25);
    const ActivityTrackDrawer drawer = drawerFor(track25, rect, 10);
    const QList<QPointF> points = pathPoints(drawer.pathForTrack(track25, 0, 24, 1));
    ASSERT_EQ(points.size(), 4);
    const GeoMapExtents& extents = drawer.extents;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(points[i], ActivityTrackGeometry::mapTrackPointIndexToMap(track25, i * 10, rect, extents));
    EXPECT_EQ(points[3], ActivityTrackGeometry::mapTrackPointIndexToMap(track25, 24, rect, extents));

    // Fewer points than the step: every point, the last one not twice.
    const Track track8 = diagonal(8);
    EXPECT_EQ(drawerFor(track8, rect, 10).pathForTrack(track8, 0, 7, 1).elementCount(), 8);
    // A granularity below 1 counts as 1.
    EXPECT_EQ(drawerFor(track8, rect, 0).pathForTrack(track8, 0, 7, 1).elementCount(), 8);
}

TEST(ActivityTrackDrawer, SkipsInvalidPointsAndKeepsAShortStretch)
{
    const QRectF rect(0, 0, 100, 100);
    Track track = diagonal(6);
    track[2] = point(0, 20.5); // latitude zero: invalid
    track[5] = point(10.3, 0); // the last point invalid too
    const ActivityTrackDrawer drawer = drawerFor(diagonal(6), rect);
    const QList<QPointF> points = pathPoints(drawer.pathForTrack(track, 0, 5, 1));
    ASSERT_EQ(points.size(), 4);
    EXPECT_EQ(points.last(), ActivityTrackGeometry::mapTrackPointIndexToMap(track, 4, rect, drawer.extents));

    // All points within 4 pt of the first: still a line from the first to the last valid point.
    Track tight;
    for (int i = 0; i < 5; ++i)
        tight.push_back(point(10.0 + i * 0.0001, 20.0 + i * 0.0001));
    tight.push_back(point(0, 0));
    ActivityTrackDrawer tightDrawer = drawerFor(diagonal(6), rect);
    const QList<QPointF> line = pathPoints(tightDrawer.pathForTrack(tight, 0, 5, 1));
    ASSERT_EQ(line.size(), 2);
    EXPECT_EQ(line[1], ActivityTrackGeometry::mapTrackPointIndexToMap(tight, 4, rect, tightDrawer.extents));
    // A single point draws no line; a range without valid points an empty path.
    const Track one{point(10, 20)};
    EXPECT_EQ(tightDrawer.pathForTrack(one, 0, 0, 1).elementCount(), 1);
    const Track invalid{point(0, 0), point(0, 0)};
    EXPECT_EQ(tightDrawer.pathForTrack(invalid, 0, 1, 1).elementCount(), 0);
    EXPECT_EQ(ActivityTrackDrawer::lastValidPointIndexFromIndex(1, invalid), -1);
}

TEST(ActivityTrackDrawer, ThumbnailFitsTheTrackInsideMargins)
{
    // Twice as wide as high on the ground, at the equator.
    const double factor = (111.41288 - 0.0935 + 0.00012) / 111.3195;
    const Track wide{point(0.001, 0.001), point(1.001, 0.001 + 2.0 / factor), point(0.5, 1.0)};
    const platform::Image square = TrackThumbnailRenderer::thumbnail(wide, QSizeF(100, 100));
    EXPECT_EQ(square.size(), QSizeF(100, 53));
    EXPECT_EQ(square.pixelSize(), QSize(200, 106));
    EXPECT_DOUBLE_EQ(square.scale(), 2.0);

    // Any other size keeps the track's aspect ratio instead of distorting it.
    const platform::Image oblong = TrackThumbnailRenderer::thumbnail(wide, QSizeF(200, 100));
    EXPECT_EQ(oblong.size().height(), 100);
    EXPECT_NEAR(oblong.size().width(), 6 + 2 * 94, 1.0);

    // The line is drawn: the border colour at the start point, ink across the picture.
    const QImage bitmap = square.bitmap();
    int inked = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x)
            inked += qAlpha(bitmap.pixel(x, y)) > 0;
    }
    EXPECT_GT(inked, 100);
}

TEST(ActivityTrackDrawer, CrossSectionsUseTheNeighbourAndLieRightOfTravel)
{
    // Eastwards along one parallel band (y up): right of travel is south, lower y.
    const Track track{point(10.0, 20.0), point(10.0, 20.1), point(10.0, 20.2), point(10.1, 20.3)};
    const QRectF rect(0, 0, 300, 100);
    const GeoMapExtents extents = GeoMapExtents::geoMapExtentsWithTrack(track);
    for (qint64 index : {0, 1, 2}) {
        QPointF start;
        QPointF center;
        QPointF end;
        ASSERT_TRUE(ActivityTrackGeometry::crossSectionPointsAtIndex(track, index, rect, extents, 5, &start, &center,
                                                                     &end))
            << index;
        EXPECT_EQ(center, ActivityTrackGeometry::mapTrackPointIndexToMap(track, index, rect, extents));
        EXPECT_NEAR(start.y(), center.y() - 5, 1e-9) << index;
        EXPECT_NEAR(end.y(), center.y() + 5, 1e-9) << index;
        EXPECT_NEAR(start.x(), center.x(), 1e-9) << index;
    }
    QPointF start;
    EXPECT_FALSE(ActivityTrackGeometry::crossSectionPointsAtIndex(track, 4, rect, extents, 5, &start, nullptr, nullptr));
    EXPECT_FALSE(ActivityTrackGeometry::crossSectionPointsAtIndex(track, -1, rect, extents, 5, &start, nullptr, nullptr));
    const Track two{point(10, 20), point(11, 21)};
    EXPECT_FALSE(ActivityTrackGeometry::crossSectionPointsAtIndex(two, 0, rect, extents, 5, &start, nullptr, nullptr));
}
