/*
 * Draws and drives the map's zoom overlay: zoom-in, zoom-out and zoom-all buttons with a slider
 * between them, or the zoom-all button alone when the preferences ask for it. Each drawing and
 * mouse method recomputes the part rects with the same layout routine. Button clicks go to the
 * zoom commands object. Dragging the thumb runs the map's continuous autozoom, and an observation
 * of the map's autozoomDelta updates the overlay as it changes.
 */
#include "framework/map/QZMapZoomControl.h"

#include "framework/map/QZMap.h"
#include "framework/map/QZMapMarkerGeometry.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

using platform::BezierPath;

namespace {

constexpr double kZoomAllGap = 12.0;     // between zoom out and zoom all
constexpr double kTrackWidth = 2.0;
constexpr double kTrackInset = 10.0;     // of the track from the buttons' left edge
constexpr double kThumbWidth = 18.0;
constexpr double kThumbHeight = 12.0;
constexpr double kThumbTravelInset = 12.0;
constexpr int kZoomAllOption = 2;

// A Qt path as a Bezier path: lines and cubic curves carry over unchanged.
BezierPath bezierPathFromPainterPath(const QPainterPath& source)
{
    BezierPath path;
    // A Qt cubic is one curve element, the first control point, followed by two data elements, the
    // second control point and the end point. Here they are reordered as end then both controls. A
    // curve missing its data elements is dropped.
    for (int i = 0; i < source.elementCount(); ++i) {
        const QPainterPath::Element e = source.elementAt(i);
        if (e.isMoveTo()) {
            path.moveTo(e);
        } else if (e.isLineTo()) {
            path.lineTo(e);
        } else if (e.isCurveTo() && i + 2 < source.elementCount()) {
            path.curveTo(source.elementAt(i + 2), e, source.elementAt(i + 1));
            i += 2;
        }
    }
    return path;
}

QPainterPath roundedRectPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

QZMapZoomControl::QZMapZoomControl(std::shared_ptr<QZMapPreferences> preferences, std::shared_ptr<QZMap> map,
                                   QZMapZoomCommands* controller, platform::Layer* parentLayer)
    : QZMapInfoOverlay(std::move(preferences), std::move(map), parentLayer), m_controller(controller)
{
    // Observed only when a map exists. The callback captures this, so the destructor ends the
    // observation before anything else is torn down.
    if (this->map())
        m_autozoomObservation = this->map()->observe(QStringLiteral("autozoomDelta"), platform::ObservingOptionNew,
                                                     [this](const platform::KeyValueChange&) { updateContentAndPosition(); });
}

std::shared_ptr<QZMapZoomControl> QZMapZoomControl::make(std::shared_ptr<QZMapPreferences> preferences,
                                                         std::shared_ptr<QZMap> map, QZMapZoomCommands* controller,
                                                         platform::Layer* parentLayer)
{
    auto control = std::make_shared<QZMapZoomControl>(std::move(preferences), std::move(map), controller, parentLayer);
    // Activation chains its steps through the shared marker, so it cannot run in the constructor.
    control->activate();
    return control;
}

QZMapZoomControl::~QZMapZoomControl()
{
    m_autozoomObservation.reset();
}

bool QZMapZoomControl::zoomAllButtonOnly() const
{
    const QZMapPreferences* preferences = QZMapMarkerPreferences(*this);
    return preferences && preferences->zoomAllButtonOnly();
}

void QZMapZoomControl::zoomIn()
{
    if (m_controller)
        m_controller->zoomIn();
}

void QZMapZoomControl::zoomOut()
{
    if (m_controller)
        m_controller->zoomOut();
}

void QZMapZoomControl::zoomAll()
{
    if (m_controller)
        m_controller->zoomAllWithOption(kZoomAllOption, nullptr);
}

QTransform QZMapZoomControl::inactiveTransform() const
{
    return QTransform::fromTranslate(-layerFrame().width(), 0.0);
}

QSizeF QZMapZoomControl::sizeOfContent()
{
    const double m = margin();
    return QSizeF(std::ceil(2 * m + kButtonSide),
                  std::ceil(2 * m + (zoomAllButtonOnly() ? kButtonSide : kFullContentHeight)));
}

QZMapZoomControl::PartRects QZMapZoomControl::controlPartRectsWithRect(const QRectF& r) const
{
    PartRects parts;
    // Along y, zoom-all sits at the rect's minimum y and zoom-out one gap beyond it, the track
    // starts at zoom-out's far edge, and zoom-in sits at maximum y. With zoom-all alone, it moves
    // to maximum y and every other part stays an empty rect.
    parts.zoomAllButton = QRectF(r.x(), r.y(), kButtonSide, kButtonSide);
    if (zoomAllButtonOnly()) {
        parts.zoomAllButton.moveTop(r.y() + r.height() - kButtonSide);
        return parts;
    }
    parts.topButton = QRectF(r.x(), r.y() + r.height() - kButtonSide, kButtonSide, kButtonSide);
    parts.bottomButton = QRectF(r.x(), r.y() + kButtonSide + kZoomAllGap, kButtonSide, kButtonSide);
    const double available = r.height() - 3 * kButtonSide - kZoomAllGap;
    // The track spans what the three buttons and the gap leave. The thumb centre travels that
    // length minus the inset at each end.
    const double travel = available - 2 * kThumbTravelInset;
    parts.slider = QRectF(parts.bottomButton.x() + kTrackInset, parts.bottomButton.y() + kButtonSide, kTrackWidth,
                          available);
    const double delta = map() ? map()->autozoomDelta() : 0.0;
    // A delta of minus the maximum puts the thumb at travel 0, zero puts it in the middle, and
    // plus the maximum puts it at the end. Example: travel 60 and half the maximum delta give
    // trunc(15 + 30) = 45.
    const double p = std::trunc(delta / kMaximumAutozoomDelta * travel / 2.0 + travel / 2.0);
    parts.thumb = QRectF(parts.slider.x() - (kThumbWidth - kTrackWidth) / 2.0,
                         parts.slider.y() + kThumbTravelInset - kThumbHeight / 2.0 + p, kThumbWidth, kThumbHeight);
    const double inset = std::trunc((kThumbWidth - kTrackWidth) / 2.0);
    parts.thumbInner = parts.thumb.adjusted(inset, 0.0, -inset, 0.0);
    return parts;
}

double QZMapZoomControl::autozoomDeltaFromThumbPoint(QPointF point, const QRectF& slider) const
{
    const QRectF inner = slider.adjusted(0.0, kThumbTravelInset, 0.0, -kThumbTravelInset);
    // The grab offset from mouse down is added so the thumb does not jump to the cursor, and
    // beyond either end the delta clamps to plus or minus the maximum. Example: inner y 100,
    // height 60 and y 115 give (115 - 100 - 30) / 30 = -0.5 of the maximum, the inverse of the
    // layout formula.
    const double y = point.y() + m_thumbClickYOffset;
    if (y > inner.y() + inner.height())
        return kMaximumAutozoomDelta;
    if (y < inner.y())
        return -kMaximumAutozoomDelta;
    const double half = inner.height() / 2.0;
    return half > 0.0 ? (y - inner.y() - half) / half * kMaximumAutozoomDelta : 0.0;
}

BezierPath QZMapZoomControl::backgroundPathWithSliderInRect(const QRectF& rect) const
{
    const PartRects parts = controlPartRectsWithRect(rect);
    const double r = cornerRadius();
    QPainterPath outline;
    // The track is lengthened a point at each end so it overlaps both buttons, and the union with
    // the thumb becomes one outline. Zoom-all is added as its own subpath, separated by the gap,
    // and simplified merges any overlap.
    if (!parts.topButton.isEmpty() && !parts.bottomButton.isEmpty()) {
        outline = roundedRectPath(parts.topButton, r)
                      .united(roundedRectPath(parts.bottomButton, r))
                      .united(roundedRectPath(parts.slider.adjusted(0.0, -1.0, 0.0, 1.0), 0.0))
                      .united(roundedRectPath(parts.thumb, thumbCornerRadius()));
    }
    if (!parts.zoomAllButton.isEmpty())
        outline.addRoundedRect(parts.zoomAllButton, r, r);
    return bezierPathFromPainterPath(outline.simplified());
}

std::vector<QZMapInfoOverlay::BackgroundPath> QZMapZoomControl::backgroundPathsWithRect(const QRectF& rect) const
{
    // The base draws the box inset by the margin less half a point; the parts lie in the box.
    const double half = 0.5;
    return {BackgroundPath{backgroundPathWithSliderInRect(rect.adjusted(half, half, -half, -half)), backgroundColor(),
                           borderColor(), highlightColor()}};
}

platform::Color QZMapZoomControl::partColor(bool partHighlit) const
{
    // A part takes the hover or pressed colour only when the whole control is in that state and
    // the mouse is over this part.
    return foregroundColorHovering(highlit() && partHighlit, pressed() && partHighlit);
}

void QZMapZoomControl::drawInnerRect(QPainter& painter, const QRectF&, const QRectF& boundsRect)
{
    // The visible bounds are laid out when non-empty, since that is the rect the mouse handlers
    // test; the passed bounds are used otherwise.
    const PartRects parts = controlPartRectsWithRect(visibleBounds().isEmpty() ? boundsRect : visibleBounds());
    if (!parts.topButton.isEmpty() && !parts.bottomButton.isEmpty()) {
        BezierPath plus = BezierPath::ovalInRect(parts.topButton.adjusted(5, 5, -5, -5));
        plus.setLineWidth(1.0);
        plus.stroke(painter, partColor(m_topButtonHighlit));
        BezierPath minus = BezierPath::ovalInRect(parts.bottomButton.adjusted(8, 8, -8, -8));
        minus.setLineWidth(1.0);
        minus.stroke(painter, partColor(m_bottomButtonHighlit));
    }
    if (!parts.zoomAllButton.isEmpty()) {
        const QRectF z = parts.zoomAllButton.adjusted(5.5, 5.5, -5.5, -5.5);
        // Each corner gets an L-shaped bracket pointing inward, with arms a third of the inset
        // box's width; a 15-point box gives 5-point arms.
        const double k = z.width() / 3.0;
        const double left = z.x(), right = z.x() + z.width(), bottom = z.y(), top = z.y() + z.height();
        BezierPath brackets;
        for (const auto& [corner, dx, dy] : {std::tuple{QPointF(left, bottom), k, k}, std::tuple{QPointF(right, bottom), -k, k},
                                             std::tuple{QPointF(left, top), k, -k}, std::tuple{QPointF(right, top), -k, -k}}) {
            brackets.moveTo(corner + QPointF(dx, 0.0));
            brackets.lineTo(corner);
            brackets.lineTo(corner + QPointF(0.0, dy));
        }
        brackets.setLineWidth(2.0);
        brackets.stroke(painter, partColor(m_zoomAllButtonHighlit));
    }
    if (!parts.thumb.isEmpty()) {
        BezierPath thumb = BezierPath::roundedRect(parts.thumb.adjusted(3, 3, -3, -3), 1.0, 1.0);
        const platform::Color color = partColor(m_thumbHighlit);
        thumb.fill(painter, color);
        thumb.setLineWidth(1.0);
        thumb.stroke(painter, color);
    }
}

bool QZMapZoomControl::mouseDownAtPoint(QPointF point)
{
    m_thumbClicked = false;
    m_thumbClickYOffset = 0.0;
    if (map())
        map()->stopAutozoom();
    // Every press first stops any running autozoom. Buttons are tested before the thumb. The
    // pressed part's rect is kept so the release can be matched to it, and false means no part was
    // hit.
    const PartRects parts = controlPartRectsWithRect(visibleBounds());
    for (const QRectF& part : {parts.topButton, parts.bottomButton, parts.zoomAllButton}) {
        if (!part.isEmpty() && platform::rectContainsPoint(part, point)) {
            m_mouseDownRect = part;
            setPressed(true);
            return true;
        }
    }
    if (!parts.thumb.isEmpty() && platform::rectContainsPoint(parts.thumb, point)) {
        m_mouseDownRect = parts.thumb;
        m_thumbClickYOffset = parts.thumb.center().y() - point.y();
        m_thumbClicked = true;
        setPressed(true);
        return true;
    }
    m_mouseDownRect = QRectF();
    return false;
}

bool QZMapZoomControl::mouseDraggedToPoint(QPointF point)
{
    // Only a drag that began on the thumb changes the autozoom, using the delta for the current
    // point. False is returned for every drag.
    if (m_thumbClicked && map())
        map()->startAutozoomWithDelta(autozoomDeltaFromThumbPoint(point, controlPartRectsWithRect(visibleBounds()).slider));
    return false;
}

bool QZMapZoomControl::mouseUpAtPoint(QPointF point)
{
    const bool wasThumb = m_thumbClicked;
    m_thumbClicked = false;
    // Releasing always stops the autozoom, so letting go of the thumb ends the continuous zoom
    // without a command.
    if (map())
        map()->stopAutozoom();
    const PartRects parts = controlPartRectsWithRect(visibleBounds());
    // A command only when the press and the release fall on the same button.
    if (wasThumb || m_mouseDownRect.isEmpty() || !platform::rectContainsPoint(m_mouseDownRect, point))
        return false;
    // The stored rect is compared with freshly laid-out rects. If the layout changed since the
    // press, none matches and no command runs.
    if (m_mouseDownRect == parts.topButton)
        zoomIn();
    else if (m_mouseDownRect == parts.bottomButton)
        zoomOut();
    else if (m_mouseDownRect == parts.zoomAllButton)
        zoomAll();
    else
        return false;
    return true;
}

bool QZMapZoomControl::mouseMoveAtPoint(QPointF point)
{
    const PartRects parts = controlPartRectsWithRect(visibleBounds());
    const auto over = [&](const QRectF& part) { return !part.isEmpty() && platform::rectContainsPoint(part, point); };
    const bool top = over(parts.topButton), bottom = over(parts.bottomButton), all = over(parts.zoomAllButton),
               thumb = over(parts.thumb);
    // Redraws only when some part's highlight changes. Returns true while the mouse is over any
    // part.
    if (top != m_topButtonHighlit || bottom != m_bottomButtonHighlit || all != m_zoomAllButtonHighlit ||
        thumb != m_thumbHighlit)
        setLayerNeedsDisplay();
    m_topButtonHighlit = top;
    m_bottomButtonHighlit = bottom;
    m_zoomAllButtonHighlit = all;
    m_thumbHighlit = thumb;
    return top || bottom || all || thumb;
}
