/*
 * Draws a round place marker on the map. It has a shadowed outer disc, and inside it either a
 * colour pie for a mixed cluster or the tint colour. Over that comes either a count badge or a
 * thin ring. The cluster count and colour counts are set from outside. Changing either marks the
 * marker for update, and a count change also clears the cached diameter. That diameter sizes the
 * content via sizeOfContent, and positionLayerFrameWithContentSize centres the frame on the
 * coordinate's rounded map point.
 */
#include "framework/map/QZMapPlaceMarker.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/drawing/QZColors.h"
#include "framework/drawing/QZDrawingUtilities.h"
#include "framework/map/QZMapMarkerGeometry.h"
#include "platform/graphics/Shadow.h"
#include "platform/graphics/TextDrawing.h"

#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Color;

namespace {

// The outer disc is inset by three quarters of the margin, leaving room for its shadow within the
// frame.
constexpr double kOuterDiscInsetShare = 0.75;
constexpr double kRingInset = 7.0;
constexpr double kContentInset = 3.0;
constexpr double kBackgroundShadowBlur = 4.0;

} // namespace

QZMapPlaceMarker::QZMapPlaceMarker(Ref<QZMapCoordinate> coordinate, std::shared_ptr<QZMapPreferences> preferences,
                                   platform::Layer* parentLayer)
    : QZMapStarMarker(std::move(coordinate), preferences, parentLayer, kZPosition)
{
    // The star marker's base is reused here, but with the normal marker type.
    setType(QZMarkerTypeNormal);
    // The cluster count has its own style and no relief under it.
    if (preferences)
        setTextAttributes(preferences->markerPlacesClusterAttributes());
}

void QZMapPlaceMarker::setColorInfo(const QZMapPlaceColorInfo& colorInfo)
{
    // Equal info is skipped, so no redraw is queued.
    if (colorInfo == m_colorInfo)
        return;
    m_colorInfo = colorInfo;
    // The sum is kept to scale the pie slices and to rule out a pie when all counts add to zero.
    m_colorInfoSum = 0;
    for (const auto& [color, count] : m_colorInfo)
        m_colorInfoSum += count;
    setNeedsUpdate();
}

void QZMapPlaceMarker::setNumberOfRepresentingPlaces(qint64 count)
{
    if (count == m_numberOfRepresentingPlaces)
        return;
    // The counter text, and so the diameter, depends on the count, so the cached value is dropped
    // and recomputed on the next diameter call.
    m_diameter.reset();
    m_numberOfRepresentingPlaces = count;
    setNeedsUpdate();
    setLayerNeedsDisplay();
}

QString QZMapPlaceMarker::counterText() const
{
    // Formatted for the current locale, so its width, and with it the diameter, can vary with
    // grouping separators.
    return QLocale().toString(m_numberOfRepresentingPlaces);
}

QSizeF QZMapPlaceMarker::placeMarkerContentSize() const
{
    const QSizeF text = platform::textBoundingRect(counterText(), QSizeF(0.0, 0.0), platform::UsesLineFragmentOrigin,
                                                   bubbleTextAttr().value_or(platform::TextAttributes()))
                            .size();
    // Rounded up to whole points so the diameter stays integral.
    return QSizeF(std::ceil(text.width()), std::ceil(text.height()));
}

double QZMapPlaceMarker::diameter()
{
    if (!m_diameter) {
        const QSizeF content = placeMarkerContentSize();
        // The larger text side, floored at kMinimumContentSide, plus a fixed growth; it is cached
        // until the count changes.
        m_diameter = std::max(kMinimumContentSide, std::max(content.width(), content.height())) + kDiameterGrowth;
    }
    return *m_diameter;
}

QSizeF QZMapPlaceMarker::sizeOfContent()
{
    // A marker without a coordinate takes no space.
    if (!coordinate())
        return QSizeF(0.0, 0.0);
    // A square: the disc plus the margin on each side.
    const double side = diameter() + 2.0 * margin();
    return QSizeF(side, side);
}

void QZMapPlaceMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    // Half the size is truncated, so an odd width of 31 puts the map point 15 points in from the
    // frame's left edge.
    const QPointF origin = QZRoundPoint(coordinate()->mapPoint())
                           - QPointF(std::trunc(contentSize.width() / 2.0), std::trunc(contentSize.height() / 2.0));
    setLayerFrame(QRectF(origin, contentSize));
    // Reapplied with every layout, so the active or inactive scale survives repositioning.
    setLayerTransform(isActive() ? activeTransform() : inactiveTransform());
}

QTransform QZMapPlaceMarker::transformWithScale(double scale) const
{
    const QSizeF size = layerFrame().size();
    QTransform transform;
    // Scales about the frame's truncated centre. For a 40-wide frame at scale 1.5, the translation
    // is 20 × -0.5 = -10, and the centre x is 20 × 1.5 - 10 = 20, so it stays where it was.
    transform.translate(std::trunc(size.width() / 2.0) * (1.0 - scale), std::trunc(size.height() / 2.0) * (1.0 - scale));
    transform.scale(scale, scale);
    return transform;
}

BezierPath QZMapPlaceMarker::placeShapePathInRect(const QRectF& rect) const
{
    return BezierPath::ovalInRect(rect);
}

void QZMapPlaceMarker::drawPlaceCircleInRect(QPainter& painter, const QRectF& rect, bool fill, const Color& color) const
{
    BezierPath circle = placeShapePathInRect(rect);
    if (fill) {
        circle.fill(painter, color);
    } else {
        // An outline is 1.5 points wide; a fill has no stroke.
        circle.setLineWidth(1.5);
        circle.stroke(painter, color);
    }
}

void QZMapPlaceMarker::drawPlaceMarkerBackgroundWithPath(QPainter& painter, const BezierPath& path,
                                                         const Color& /*backgroundColor*/) const
{
    platform::Shadow shadow;
    shadow.setShadowColor(Color::calibratedWhite(0.0, 0.8));
    shadow.setShadowBlurRadius(kBackgroundShadowBlur);
    shadow.setShadowOffset(QSizeF(0.0, 0.0));
    // The shadow's drawing area is the path's bounds grown by one point each side.
    platform::ShadowScope shadowed(painter, shadow, path.bounds().adjusted(-1.0, -1.0, 1.0, 1.0));
    path.fill(shadowed.painter(), Color::calibratedWhite(0.0, 0.8));
}

bool QZMapPlaceMarker::drawsColorPie() const
{
    // Needs a count, at least two colours, and a non-zero sum to divide by.
    return m_numberOfRepresentingPlaces > 0 && m_colorInfo.size() > 1 && m_colorInfoSum != 0;
}

void QZMapPlaceMarker::drawInRect(QPainter& painter, const QRectF& rect)
{
    const double m = margin();
    const Color aqua = QZColors::extremeLightAquaColor();
    const double outerInset = kOuterDiscInsetShare * m;
    BezierPath outer = placeShapePathInRect(rect.adjusted(outerInset, outerInset, -outerInset, -outerInset));
    // The shadow is drawn first, then the aqua fill and white edge over it.
    drawPlaceMarkerBackgroundWithPath(painter, outer, aqua);
    outer.fill(painter, aqua);
    outer.setLineWidth(1.0);
    outer.stroke(painter, Color::white());

    const QRectF innerRect = rect.adjusted(m, m, -m, -m);
    const BezierPath inner = placeShapePathInRect(innerRect);
    // A pie for mixed colours takes precedence over the tint; with neither, the inner disc is left
    // unfilled.
    if (drawsColorPie()) {
        std::vector<std::pair<Color, double>> slices;
        slices.reserve(m_colorInfo.size());
        for (const auto& [color, count] : m_colorInfo)
            slices.emplace_back(color, double(count));
        QZDrawPie(painter, slices, double(m_colorInfoSum), innerRect);
    } else if (tintColor()) {
        inner.fill(painter, tintColor());
    }

    // Either the count badge, inset 3 points, or an empty aqua ring inset 7 points is drawn.
    if (drawsPlaceMarkerContent())
        drawPlaceMarkerContentInRect(painter,
                                     innerRect.adjusted(kContentInset, kContentInset, -kContentInset, -kContentInset),
                                     aqua);
    else
        drawPlaceCircleInRect(painter, innerRect.adjusted(kRingInset, kRingInset, -kRingInset, -kRingInset), false,
                              aqua);
    // The glossy effect is clipped to the inner disc.
    setGlossyClippingPath(inner, rect);
}

void QZMapPlaceMarker::drawPlaceMarkerContentInRect(QPainter& painter, const QRectF& rect, const Color&)
{
    const QString text = counterText();
    const std::optional<platform::TextAttributes> attributes = bubbleTextAttr();
    const QSizeF size = platform::textBoundingRect(text, rect.size(), platform::UsesLineFragmentOrigin,
                                                   attributes.value_or(platform::TextAttributes()))
                            .size();
    const QPointF centre = rect.center();
    const QRectF textRect(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(),
                          size.height());
    // A round badge: the shorter side widened to the longer, on both sides equally.
    const double side = std::max(size.width(), size.height());
    QRectF badge(centre.x() - side / 2.0, centre.y() - side / 2.0, side, side);
    if (text.size() > 1)
        badge.adjust(-2.0, -2.0, 2.0, 2.0);
    BezierPath oval = BezierPath::ovalInRect(badge);
    oval.fill(painter, Color::white());
    oval.setLineWidth(1.0);
    oval.stroke(painter, Color::white());
    // The text keeps its measured size, centred on the same point as the badge.
    drawText(painter, text, textRect, attributes, std::nullopt);
}

Color QZMapPlaceMarker::bubbleBorderColor() const
{
    return Color::calibratedWhite(1.0, 0.85);
}

Color QZMapPlaceMarker::bubbleFillStartColor() const
{
    // A mixed-colour cluster starts its fill with black. Otherwise the star marker's colour is
    // used.
    return m_numberOfRepresentingPlaces > 0 && m_colorInfo.size() > 1 ? Color::black()
                                                                       : QZMapStarMarker::bubbleFillStartColor();
}

Color QZMapPlaceMarker::bubbleShadowColor() const
{
    return Color::calibratedRGB(1.0, 0.0, 0.0);
}
