#pragma once

#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "src/core/model/ActivityServices.h"
#include "src/core/model/GeoMapExtents.h"
#include "src/core/model/Track.h"

#include <QPainterPath>
#include <QRectF>
#include <span>

class Activity;
class LapMetrics;
class QPainter;

// Maps geographic coordinates linearly onto a rectangle (y up, north at the top).
namespace ActivityTrackGeometry {
QPointF mapCoordinateToMap(double latitude, double longitude, const QRectF& rect, const GeoMapExtents& extents);
QPointF mapTrackPointToMap(const TrackPoint& point, const QRectF& rect, const GeoMapExtents& extents);
// The origin when the index is outside the track.
QPointF mapTrackPointIndexToMap(std::span<const TrackPoint> track, qint64 index, const QRectF& rect,
                                const GeoMapExtents& extents);
// The first valid point from index + direction onwards; the origin when there is none.
QPointF mapNextTrackPointIndexToMap(std::span<const TrackPoint> track, qint64 index, int direction,
                                    const QRectF& rect, const GeoMapExtents& extents);
// A short line across the track at an index, normalStart to the right of travel. False for an
// index outside the track or a track of fewer than three points.
bool crossSectionPointsAtIndex(std::span<const TrackPoint> track, qint64 index, const QRectF& rect,
                               const GeoMapExtents& extents, double vectorLength, QPointF* normalStart,
                               QPointF* normalCenter, QPointF* normalEnd);
} // namespace ActivityTrackGeometry

// Draws the track of an activity or of one lap as a bordered line. Short-lived: one per drawing.
// Walks the track by index and never copies it.
class ActivityTrackDrawer {
public:
    // The size the box covers on the ground, in degrees of latitude; empty without a positive span.
    static QSizeF projectedRectSizeForExtents(const GeoMapExtents& extents);

    static void drawActivity(QPainter& painter, const LapMetrics* lap, std::span<const TrackPoint> track,
                             const QRectF& rect, const GeoMapExtents& extents, const platform::Color& color,
                             qint64 granularity, double scale);
    static void drawActivityInAdjustedRect(QPainter& painter, const LapMetrics* lap, std::span<const TrackPoint> track,
                                           const QRectF& rect, const GeoMapExtents& extents,
                                           const platform::Color& color, qint64 granularity, double scale);

    // The path drawn for an inclusive index range, before stroking.
    QPainterPath pathForTrack(std::span<const TrackPoint> track, qint64 fromIndex, qint64 toIndex, double scale) const;
    void drawActivityTrack(QPainter& painter, std::span<const TrackPoint> track, qint64 fromIndex, qint64 toIndex,
                           const platform::Color& color, double scale) const;
    static void drawActivityPath(QPainter& painter, const QPainterPath& path, const platform::Color& color,
                                 double scale);
    static qint64 lastValidPointIndexFromIndex(qint64 index, std::span<const TrackPoint> track);

    QRectF rect;
    GeoMapExtents extents;
    qint64 suggestedGranularity = 1;

private:
    static bool distanceIsDrawable(QPointF from, QPointF to, double scale);
    static bool addTrackPoint(QPointF point, QPointF lastDrawnPoint, QPainterPath& path, bool lastPoint, double scale);
};

// Small track pictures that activities keep: 3 pt margins over a bitmap of twice the point size.
class TrackThumbnailRenderer : public ActivityThumbnailRenderer {
public:
    platform::Image thumbnailWithTrack(const Track& track, QSizeF size) override;
    static platform::Image thumbnail(std::span<const TrackPoint> track, QSizeF size);
};
