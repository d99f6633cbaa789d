/*
 * Strokes a track with a QPainter: the plain line with an optional border, selected ranges drawn
 * wider with their ends forced, and decorations chosen by a preference. Decorations are bands
 * offset beside the track or stroked on it, split into runs of one colour, or fur hairs across
 * each segment. Coordinates are read through coordinateAt, which returns null outside the track,
 * so out-of-range indices are skipped rather than read. Widths and spacings come from the shared
 * preferences; decoration colours come from each coordinate, faded by alpha or turned white in
 * monochrome mode.
 */
#include "framework/map/QZMapTrackDrawer.h"

#include "framework/map/QZMapPreferences.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Color;

namespace {

constexpr double kSelectionExtraWidth = 2.0;
constexpr double kBorderExtraWidth = 2.0;
constexpr double kOnTrackExtraWidth = 0.5;

void applyLineStyle(BezierPath& path, double width)
{
    // Butt caps end the stroke exactly at the path's end points, and round joins smooth the
    // corners.
    path.setLineWidth(width);
    path.setMiterLimit(width);
    path.setLineJoinStyle(BezierPath::LineJoin::Round);
    path.setLineCapStyle(BezierPath::LineCap::Butt);
}

bool sameDecorationColor(const std::optional<QColor>& a, const std::optional<QColor>& b)
{
    // Two absent colours count as the same, while a colour and no colour differ.
    if (a.has_value() != b.has_value())
        return false;
    return !a || *a == *b;
}

// The unit normal to the right of travel from a to b (y up); none when the two coincide.
std::optional<QPointF> rightNormal(QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    // Also rejects NaN lengths, since the comparison is then false.
    if (!(length > 0.0))
        return std::nullopt;
    // Travelling up from (0,0) to (0,2) gives d = (0,2), length 2 and normal (1,0), pointing
    // right.
    return QPointF(d.y() / length, -d.x() / length);
}

} // namespace

QZMapTrackDrawer::QZMapTrackDrawer(std::shared_ptr<QZMapPreferences> preferences, QZMapTrackRef track)
    : QZMapObject(std::move(preferences)), m_track(std::move(track))
{
}

const QZMapCoordinate* QZMapTrackDrawer::coordinateAt(qint64 index) const
{
    // Null for a missing track or any index outside 0 through size minus one.
    if (!m_track || index < 0 || index >= qint64(m_track->size()))
        return nullptr;
    return (*m_track)[size_t(index)].get();
}

QColor QZMapTrackDrawer::decorationColorWithAlpha(const QColor& color, bool monochrome, double alpha)
{
    // Monochrome ignores the colour entirely and returns white at the given alpha.
    if (monochrome)
        return Color::calibratedWhite(1.0, alpha).toQColor();
    if (alpha >= 1.0)
        return color;
    QColor faded = color;
    // Scales the colour's own alpha, clamping negative alpha to 0: alpha 0.5 on a colour with
    // alpha 0.8 gives 0.4.
    faded.setAlphaF(float(color.alphaF() * std::max(alpha, 0.0)));
    return faded;
}

double QZMapTrackDrawer::bandOffset() const
{
    const auto& p = *preferences();
    // Distance from the track's centre line to the band's centre line: spacing 2, band 4 and track
    // 6 give 2 + 5 = 7.
    return p.trackDecorationSpacing() + (p.trackBandThickness() + p.trackThickness()) / 2.0;
}

void QZMapTrackDrawer::drawTrackInRect(QPainter& painter, const QRectF&, qint64 fromIndex, qint64 toIndex,
                                       const Color& lineColor, const Color& borderColor, double lineWidth,
                                       bool mustDrawEnds, bool) const
{
    if (lineColor.isNull() && borderColor.isNull())
        return;
    // Index order does not matter, since the range is walked from the smaller index to the larger.
    const qint64 first = std::min(fromIndex, toIndex);
    const qint64 last = std::max(fromIndex, toIndex);
    BezierPath path;
    for (qint64 index = first; index <= last; ++index) {
        const QZMapCoordinate* coordinate = coordinateAt(index);
        if (!coordinate)
            continue;
        const bool end = mustDrawEnds && (index == first || index == last);
        // Invisible coordinates are dropped, except the two ends when mustDrawEnds is set and the
        // end has a finite position.
        if (!coordinate->visible() && !(end && QZMapCoordinateHasFinitePosition(*coordinate)))
            continue;
        path.lineTo(coordinate->mapPoint()); // the first becomes a move
    }
    if (path.isEmpty())
        return;
    // The border is stroked first and the line on top, so only the border's extra width shows as a
    // rim.
    if (!borderColor.isNull()) {
        applyLineStyle(path, lineWidth + kBorderExtraWidth);
        path.stroke(painter, borderColor);
    }
    if (!lineColor.isNull()) {
        applyLineStyle(path, lineWidth);
        path.stroke(painter, lineColor);
    }
}

void QZMapTrackDrawer::drawTrackSelectionInRect(QPainter& painter, const QRectF& rect, qint64 selectionStartIndex,
                                                qint64 selectionEndIndex, const Color& lineColor,
                                                const Color& borderColor) const
{
    // Either index at -1 means there is nothing to draw; otherwise the range is drawn wider than
    // the track with its ends forced.
    if (selectionStartIndex == -1 || selectionEndIndex == -1)
        return;
    drawTrackInRect(painter, rect, selectionStartIndex, selectionEndIndex, lineColor, borderColor,
                    preferences()->trackThickness() + kSelectionExtraWidth, true, true);
}

void QZMapTrackDrawer::drawDecorationInRect(QPainter& painter, const QRectF& rect, bool monochrome,
                                            const QRectF& clipRect, qint64 fromIndex, qint64 toIndex,
                                            double alpha) const
{
    const int style = preferences()->trackDecorationStyle();
    // Any other style value draws no decoration.
    if (style == DecorationBand || style == DecorationOnTrack)
        drawBandDecorationInRect(painter, rect, monochrome, clipRect, fromIndex, toIndex, style,
                                 preferences()->trackDecorationOrientation(), false, alpha);
    else if (style == DecorationFur)
        drawFurDecorationInRect(painter, rect, monochrome, clipRect, fromIndex, toIndex, alpha);
}

void QZMapTrackDrawer::drawSecondaryDecorationInRect(QPainter& painter, const QRectF& rect, const QRectF& clipRect,
                                                     qint64 fromIndex, qint64 toIndex, double alpha) const
{
    // The secondary band goes on the other side: orientation 1 gives 0, and any other value gives
    // 1.
    const int opposite = preferences()->trackDecorationOrientation() == 1 ? 0 : 1;
    drawBandDecorationInRect(painter, rect, false, clipRect, fromIndex, toIndex, DecorationBand, opposite, true,
                             alpha);
}

void QZMapTrackDrawer::drawBandDecorationInRect(QPainter& painter, const QRectF&, bool monochrome, const QRectF&,
                                                qint64 fromIndex, qint64 toIndex, int style, int orientation,
                                                bool secondaryDecoration, double alpha) const
{
    if (!m_track || m_track->size() < 2)
        return;
    // A run is a stretch of consecutive visible coordinates sharing one decoration colour; a
    // coordinate without a colour ends the current run and starts none.
    std::optional<QColor> runColor;
    BezierPath run;
    bool runOpen = false;
    const auto drawRun = [&] {
        drawDecorationPath(painter, run, decorationColorWithAlpha(*runColor, false, alpha), monochrome, style,
                           orientation, alpha);
    };
    for (qint64 index = fromIndex; index <= toIndex; ++index) {
        const QZMapCoordinate* coordinate = coordinateAt(index);
        if (!coordinate || !coordinate->visible())
            continue;
        const std::optional<QColor>& color =
            secondaryDecoration ? coordinate->secondaryDecorationColor() : coordinate->decorationColor();
        const QPointF point = coordinate->mapPoint();
        if (!sameDecorationColor(color, runColor)) {
            if (runOpen) {
                // With colours R, R, B, B the red path runs p0, p1, p2 and the blue one p2, p3, so
                // adjacent runs meet without a gap.
                run.lineTo(point); // a run reaches into the first point of the next
                drawRun();
            }
            run.removeAllPoints();
            runColor = color;
            runOpen = color.has_value();
            if (runOpen)
                run.moveTo(point);
        } else if (runOpen) {
            run.lineTo(point);
        }
    }
    // The trailing run is stroked only if it has at least two points; a single point gives nothing
    // to draw.
    if (runOpen && run.elementCount() >= 2)
        drawRun();
}

void QZMapTrackDrawer::drawDecorationPath(QPainter& painter, const BezierPath& path,
                                          const std::optional<QColor>& color, bool monochrome, int style,
                                          int orientation, double alpha) const
{
    if (!color)
        return;
    // Monochrome replaces the already faded colour with white at alpha.
    const QColor shown = monochrome ? decorationColorWithAlpha(*color, true, alpha) : *color;
    if (style == DecorationOnTrack)
        drawOnTrackDecorationPath(painter, path, shown);
    else if (style == DecorationBand)
        drawBandWithBasePath(painter, path, shown, orientation);
}

void QZMapTrackDrawer::drawBandWithBasePath(QPainter& painter, const BezierPath& basePath, const QColor& color,
                                            int orientation) const
{
    // Orientation 0 gives a negative offset and any other value a positive one.
    const double offset = orientation == 0 ? -bandOffset() : bandOffset();
    BezierPath band = basePath.parallelOffsetPath(offset);
    applyLineStyle(band, preferences()->trackBandThickness());
    band.stroke(painter, color);
}

void QZMapTrackDrawer::drawOnTrackDecorationPath(QPainter& painter, const BezierPath& path, const QColor& color) const
{
    // Styles a copy, so the caller's path keeps its own line settings.
    BezierPath onTrack = path;
    applyLineStyle(onTrack, preferences()->trackThickness() + kOnTrackExtraWidth);
    onTrack.stroke(painter, color);
}

void QZMapTrackDrawer::drawFurDecorationInRect(QPainter& painter, const QRectF&, bool monochrome,
                                               const QRectF& clipRect, qint64 fromIndex, qint64 toIndex,
                                               double alpha) const
{
    if (toIndex < fromIndex)
        return;
    const QZMapCoordinate* previous = nullptr;
    // Each hair belongs to the segment between two consecutive visible coordinates and takes the
    // later one's colour, so the first visible coordinate gets no hair.
    for (qint64 index = fromIndex; index <= toIndex; ++index) {
        const QZMapCoordinate* coordinate = coordinateAt(index);
        if (!coordinate || !coordinate->visible())
            continue;
        if (previous)
            drawFurDecorationForCoordinate(painter, *coordinate, *previous, monochrome, clipRect, alpha);
        previous = coordinate;
    }
}

void QZMapTrackDrawer::drawFurDecorationForCoordinate(QPainter& painter, const QZMapCoordinate& coordinate,
                                                      const QZMapCoordinate& previousCoordinate, bool monochrome,
                                                      const QRectF& clipRect, double alpha) const
{
    if (!coordinate.decorationColor())
        return;
    const QPointF c = coordinate.mapPoint();
    const QPointF p = previousCoordinate.mapPoint();
    const auto normal = rightNormal(p, c);
    if (!normal)
        return; // coincident points have no direction for a hair
    const auto& prefs = *preferences();
    const double minimum = prefs.trackDecorationFurMinimumLength();
    // Strength interpolates between the two lengths: minimum 2, maximum 10 and strength 0.25 give
    // 4.
    const double length = minimum + coordinate.decorationStrength() * (prefs.trackDecorationFurMaximumLength() - minimum);
    // Orientation 0 puts hairs on the right-hand normal and any other value on the left.
    const double side = prefs.trackDecorationOrientation() == 0 ? 1.0 : -1.0;
    const QPointF middle = (p + c) / 2.0;
    // The hair starts just outside the track's edge, at half its thickness plus the spacing from
    // the segment's midpoint, and reaches out to the full length.
    const QPointF inner = middle + *normal * (side * (prefs.trackThickness() / 2.0 + prefs.trackDecorationSpacing()));
    const QPointF outer = middle + *normal * (side * length);
    // The hair is skipped only when none of its ends or the segment's end points lies inside
    // clipRect.
    if (!clipRect.contains(inner) && !clipRect.contains(outer) && !clipRect.contains(c) && !clipRect.contains(p))
        return;
    // The hair is as thick as the segment is long, so hairs of neighbouring segments meet edge to
    // edge.
    const double thickness = std::hypot(c.x() - p.x(), c.y() - p.y());
    drawFurDecorationHairPathWithThickness(painter, thickness, decorationColorWithAlpha(*coordinate.decorationColor(), false, alpha),
                                           inner, outer, monochrome, alpha);
}

void QZMapTrackDrawer::drawFurDecorationHairPathWithThickness(QPainter& painter, double thickness,
                                                              const QColor& baseColor, QPointF start, QPointF end,
                                                              bool monochrome, double alpha) const
{
    BezierPath hair;
    hair.moveTo(start);
    hair.lineTo(end);
    hair.setLineWidth(thickness);
    hair.setLineCapStyle(BezierPath::LineCap::Butt);
    // Butt caps keep the hair exactly between start and end; in monochrome the given colour is
    // replaced with white at alpha.
    hair.stroke(painter, monochrome ? decorationColorWithAlpha(baseColor, true, alpha) : baseColor);
}
