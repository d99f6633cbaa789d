#pragma once

#include "framework/map/QZMapObject.h"
#include "framework/map/QZMapTrack.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"

#include <QColor>
#include <QRectF>
#include <optional>

class QPainter;

// Draws a map track into a y-up painter at its coordinates' map points: the line with its
// border, selections as a wider line, and the decoration the application paints along the track
// (bands beside the line, colour on it, or fur). Only coordinates left visible by the thinning
// are drawn, except a selection's two ends. Sizes come from the map preferences.
class QZMapTrackDrawer : public QZMapObject {
public:
    // Decoration styles (trackDecorationStyle).
    enum DecorationStyle { DecorationNone = 0, DecorationBand = 1, DecorationFur = 2, DecorationOnTrack = 3 };

    QZMapTrackDrawer(std::shared_ptr<QZMapPreferences> preferences, QZMapTrackRef track);

    // The line between the two indexes (either order), its border (when given) stroked 2 wider
    // underneath. With `mustDrawEnds` the walk's first and last points are drawn even when hidden.
    void drawTrackInRect(QPainter& painter, const QRectF& rect, qint64 fromIndex, qint64 toIndex,
                         const platform::Color& lineColor, const platform::Color& borderColor, double lineWidth,
                         bool mustDrawEnds, bool isSelection) const;
    // A selection: the line 2 wider than the track, its ends always drawn; nothing for an index -1.
    void drawTrackSelectionInRect(QPainter& painter, const QRectF& rect, qint64 selectionStartIndex,
                                  qint64 selectionEndIndex, const platform::Color& lineColor,
                                  const platform::Color& borderColor) const;
    // The primary decoration in the preferences' style.
    void drawDecorationInRect(QPainter& painter, const QRectF& rect, bool monochrome, const QRectF& clipRect,
                              qint64 fromIndex, qint64 toIndex, double alpha) const;
    // Bands of the secondary decoration colours, on the side away from the primary decoration.
    void drawSecondaryDecorationInRect(QPainter& painter, const QRectF& rect, const QRectF& clipRect,
                                       qint64 fromIndex, qint64 toIndex, double alpha) const;

    // Steps of the decorations.
    void drawBandDecorationInRect(QPainter& painter, const QRectF& rect, bool monochrome, const QRectF& clipRect,
                                  qint64 fromIndex, qint64 toIndex, int style, int orientation,
                                  bool secondaryDecoration, double alpha) const;
    void drawDecorationPath(QPainter& painter, const platform::BezierPath& path, const std::optional<QColor>& color,
                            bool monochrome, int style, int orientation, double alpha) const;
    void drawBandWithBasePath(QPainter& painter, const platform::BezierPath& basePath, const QColor& color,
                              int orientation) const;
    void drawOnTrackDecorationPath(QPainter& painter, const platform::BezierPath& path, const QColor& color) const;
    void drawFurDecorationInRect(QPainter& painter, const QRectF& rect, bool monochrome, const QRectF& clipRect,
                                 qint64 fromIndex, qint64 toIndex, double alpha) const;
    void drawFurDecorationForCoordinate(QPainter& painter, const QZMapCoordinate& coordinate,
                                        const QZMapCoordinate& previousCoordinate, bool monochrome,
                                        const QRectF& clipRect, double alpha) const;
    void drawFurDecorationHairPathWithThickness(QPainter& painter, double thickness, const QColor& baseColor,
                                                QPointF start, QPointF end, bool monochrome, double alpha) const;

    // The distance of a band's centre line from the track's centre line.
    double bandOffset() const;

private:
    // A decoration colour with the alpha applied (multiplied) when it is below 1, or white with
    // the alpha in monochrome.
    static QColor decorationColorWithAlpha(const QColor& color, bool monochrome, double alpha);
    const QZMapCoordinate* coordinateAt(qint64 index) const;

    QZMapTrackRef m_track;
};
