// Drawing of a track controller's three layers and the forwarding of its markers.

#include "framework/drawing/ColorAdditions.h"
#include "framework/map/QZMapPreferences.h"
#include "framework/map/QZMapTrackAnnotationMarker.h"
#include "framework/map/QZMapTrackController.h"
#include "framework/map/QZMapTrackDrawer.h"
#include "framework/map/QZMapTrackMarkerController.h"
#include "platform/graphics/Transaction.h"

#include <QPainter>

#include <algorithm>

using platform::Color;

namespace {

// Shade factor for the darker border drawn around the track line and around each selection.
constexpr double kTrackBorderShadowLevel = 0.4;
// Margin added on every side of the layer bounds to get the decoration clip; a 100 by 100 bounds
// gives a 180 by 180 clip.
constexpr double kDecorationClipMargin = 40.0;
// Seconds the transaction animates the concealing of removed markers before the completion block
// removes them.
constexpr double kMarkerRemovalDuration = 0.25;

} // namespace

// Chooses what to draw by comparing the layer with the controller's three layers; a layer that
// matches none gets no drawing, and an empty track leaves every layer blank.
void QZMapTrackController::drawLayer(platform::Layer& layer, QPainter& context)
{
    if (m_track->empty())
        return;
    context.save();
    // A layer moved with pans since it was placed draws the current map points where it was placed.
    const QPointF moved = layer.position() - layer.bounds().topLeft();
    // A layer placed at (0,0) and panned to (30,20) gives a shift of (30,20); the painter moves
    // back by it and the bounds move forward by it, so map points inside that rect land where the
    // layer now shows them.
    context.translate(-moved);
    const QRectF bounds = layer.bounds().translated(moved);
    if (&layer == m_trackLayer.get())
        drawTrackLayer(context, bounds);
    else if (&layer == m_selectionLayer.get())
        drawSelectionLayer(context, bounds);
    else if (&layer == m_decorationLayerOverlay.get())
        drawDecorationLayer(context, bounds);
    // Pairs with save() so the translation does not stay on the painter after this call.
    context.restore();
}

// The answer is the same for every layer and every scale.
bool QZMapTrackController::shouldInheritContentsScale(platform::Layer&, double)
{
    return true;
}

void QZMapTrackController::drawTrackLayer(QPainter& painter, const QRectF& bounds) const
{
    const qint64 last = numberOfTrackCoordinates() - 1;
    // An unset highlight end stands for the whole track; with a highlight of 10 to 50 on 101
    // coordinates, 0 to 10 and 50 to 100 are drawn grey and 10 to 50 in colour, the shared end
    // indexes in both.
    const qint64 h0 = m_trackHighlightStartIndex == kNotFound ? 0 : m_trackHighlightStartIndex;
    const qint64 h1 = m_trackHighlightEndIndex == kNotFound ? last : m_trackHighlightEndIndex;
    // A null track colour means the preferences' colour is used.
    Color line = m_trackColor.isNull() ? preferences()->trackColor() : m_trackColor;
    Color border = line.shadow(kTrackBorderShadowLevel);
    const double alpha = preferences()->trackAlpha();
    // Below full opacity both line and border take the preference's alpha; at 1.0 the colours keep
    // their own alpha.
    if (alpha < 1.0) {
        line = line.withAlpha(alpha);
        border = border.withAlpha(alpha);
    }
    const double width = preferences()->trackThickness();
    // Outside the highlight the track is grey; the highlight is drawn last, over it.
    if (h0 > 0)
        m_drawer->drawTrackInRect(painter, bounds, 0, h0, desaturatedColor(line), desaturatedColor(border), width,
                                  false, false);
    if (h1 < last)
        m_drawer->drawTrackInRect(painter, bounds, h1, last, desaturatedColor(line), desaturatedColor(border), width,
                                  false, false);
    // Drawn after the grey parts so the coloured range covers them where they meet.
    m_drawer->drawTrackInRect(painter, bounds, h0, h1, line, border, width, false, false);
}

void QZMapTrackController::drawSelectionLayer(QPainter& painter, const QRectF& bounds) const
{
    const qint64 last = numberOfTrackCoordinates() - 1;
    const Color color = preferences()->trackSelectionColor();
    for (const auto& selection : m_selections) {
        // A selection dragged backwards has its start after its end; start 40 and end 12 are drawn
        // as 12 to 40.
        qint64 first = std::min(selection->startIndex(), selection->endIndex());
        qint64 end = std::max(selection->startIndex(), selection->endIndex());
        if (first < 0 || end > last)
            continue; // a selection outside the track is not drawn
        // The border is the selection colour darkened with the same shade factor as the track's
        // border.
        m_drawer->drawTrackSelectionInRect(painter, bounds, first, end, color, color.shadow(kTrackBorderShadowLevel));
    }
}

void QZMapTrackController::drawDecorationLayer(QPainter& painter, const QRectF& bounds) const
{
    const qint64 last = numberOfTrackCoordinates() - 1;
    const qint64 h0 = m_trackHighlightStartIndex == kNotFound ? 0 : m_trackHighlightStartIndex;
    const qint64 h1 = m_trackHighlightEndIndex == kNotFound ? last : m_trackHighlightEndIndex;
    // The decorations may be cut off only outside this enlarged rect, not at the layer's own edge.
    const QRectF clip = bounds.adjusted(-kDecorationClipMargin, -kDecorationClipMargin, kDecorationClipMargin,
                                        kDecorationClipMargin);
    const double alpha = preferences()->trackAlpha();
    // Only the highlighted range is decorated.
    m_drawer->drawDecorationInRect(painter, bounds, false, clip, h0, h1, alpha);
    // Secondary decorations use the same highlighted range, clip and alpha as the primary ones.
    m_drawer->drawSecondaryDecorationInRect(painter, bounds, clip, h0, h1, alpha);
}

// Markers.

Ref<QZMapCoordinate> QZMapTrackController::previousForMarker(qint64 index) const
{
    // Gives the reference coordinate handed to the marker controller with every marker that needs
    // one.
    return previousCoordinateForCoordinate(index, true);
}

// An index with no coordinate returns null and adds no marker; the other marker adders below
// behave the same way.
std::shared_ptr<QZMapMultilineMetricMarker> QZMapTrackController::addMultilineMetricMarkerAtCoordinate(
    qint64 coordinateIndex, double zOffset)
{
    const auto coordinate = coordinateAtIndex(coordinateIndex);
    if (!coordinate)
        return nullptr;
    return m_markerController->addMultilineMetricMarkerForCoordinate(coordinate, previousForMarker(coordinateIndex),
                                                                     zOffset);
}

std::shared_ptr<QZMapPagingMultilineMetricMarker> QZMapTrackController::addPagingMultilineMetricMarkerAtCoordinate(
    qint64 coordinateIndex, double zOffset)
{
    const auto coordinate = coordinateAtIndex(coordinateIndex);
    if (!coordinate)
        return nullptr;
    return m_markerController->addPagingMultilineMetricMarkerForCoordinate(coordinate,
                                                                           previousForMarker(coordinateIndex), zOffset);
}

std::shared_ptr<QZMapStarMarker> QZMapTrackController::addStarMarkerForCoordinate(qint64 coordinateIndex,
                                                                                  const Color& color)
{
    const auto coordinate = coordinateAtIndex(coordinateIndex);
    if (!coordinate)
        return nullptr;
    // Unlike the other markers, a star marker gets no reference coordinate.
    return m_markerController->addStarMarkerForCoordinate(coordinate, color);
}

std::shared_ptr<QZMapPointHighlightMarker>
QZMapTrackController::addHighlightMarkerForCoordinate(qint64 coordinateIndex, const QString& text, const Color& color)
{
    const auto coordinate = coordinateAtIndex(coordinateIndex);
    if (!coordinate)
        return nullptr;
    return m_markerController->addHighlightMarkerForCoordinate(coordinate, previousForMarker(coordinateIndex), text,
                                                               color);
}

std::shared_ptr<QZMapTrackAnnotationMarker>
QZMapTrackController::addAnnotationMarkerAtCoordinate(qint64 coordinateIndex, const QString& label, const Color& color)
{
    const auto coordinate = coordinateAtIndex(coordinateIndex);
    if (!coordinate)
        return nullptr;
    auto reference = previousForMarker(coordinateIndex);
    // When there is no previous coordinate, the next one becomes the reference and the marker is
    // drawn with its orientation flipped.
    const bool flipped = !reference;
    if (flipped)
        reference = nextCoordinateForCoordinate(coordinateIndex);
    auto marker = m_markerController->addAnnotationMarkerForCoordinate(coordinate, reference, label, color);
    marker->setOrientationFlipped(flipped);
    return marker;
}

void QZMapTrackController::revealMarkers(const std::vector<std::shared_ptr<QZMarker>>& markers)
{
    m_markerController->revealMarkers(markers);
}

void QZMapTrackController::removeMarkers(const std::vector<std::shared_ptr<QZMarker>>& markers)
{
    // The duration set next applies to the concealing done before commit; the completion block
    // runs once those animations end.
    platform::Transaction::begin();
    platform::Transaction::setAnimationDuration(kMarkerRemovalDuration);
    // The block may run after this controller went away: it then has nothing left to drop from.
    QZMapTrackMarkerController* markerController = m_markerController.get();
    // The markers vector is copied into the block, so its shared pointers keep the markers until
    // the block has run.
    platform::Transaction::setCompletionBlock([markerController, alive = std::weak_ptr<bool>(m_lifetime), markers] {
        if (!alive.expired())
            markerController->removeMarkers(markers);
    });
    // Markers are only concealed here; they are removed in the completion block after the fade.
    m_markerController->concealMarkers(markers);
    platform::Transaction::commit();
}
