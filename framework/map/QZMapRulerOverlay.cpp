/*
 * Draws a scale ruler ahead of the overlay's text. The ruler's length and label come from the
 * geodesic north-south extent of the map along its middle longitude, set against the view's pixel
 * height. sizeOfContent stores the ruler size in m_rulerSize, and drawInnerRect reads it back, so
 * sizing must happen before drawing. A change of the metricUnitsForDistance preference triggers a
 * redraw and repositions the overlay without animation.
 */
#include "framework/map/QZMapRulerOverlay.h"

#include "framework/common/NumberFunctions.h"
#include "framework/map/QZMap.h"
#include "framework/map/QZMapMarkerGeometry.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/graphics/Transaction.h"

#include <QLocale>
#include <QPainter>
#include <cmath>

using platform::BezierPath;

namespace {

// Target ruler length in points before rounding to a nice number.
constexpr double kRulerTargetPoints = 100.0;
// Dividing metres by this gives thousandths of a mile, so 1000 units is one mile, just as 1000
// metres is one kilometre.
constexpr double kMetresPerThousandthMile = 1.609344;
constexpr double kRulerTickLength = 5.0;
constexpr double kRulerLabelGap = 2.0;

} // namespace

QZMapRulerOverlay::QZMapRulerOverlay(std::shared_ptr<QZMapPreferences> preferences, std::shared_ptr<QZMap> map,
                                     platform::Layer* parentLayer, bool drawsOnMap)
    : QZMapTextOverlay(preferences, std::move(map), parentLayer, drawsOnMap, false)
{
    if (preferences)
        m_unitsObservation = preferences->observe(QStringLiteral("metricUnitsForDistance"), platform::ObservingOptionNew,
                                                  [this](const platform::KeyValueChange&) {
                                                      platform::ScopedTransaction noAnimation(true);
                                                      setNeedsUpdate();
                                                      moveIntoPlaceWithAnimation(false);
                                                  });
}

QZMapRulerOverlay::~QZMapRulerOverlay()
{
    m_unitsObservation.reset();
}

bool QZMapRulerOverlay::normalizedRulerWidth(double metres, double heightPoints, const QZMapPreferences& preferences,
                                             double* width, QString* text)
{
    // A view without a north-south extent or height has no scale to show.
    if (!(std::isfinite(metres) && metres > 0.0 && std::isfinite(heightPoints) && heightPoints > 0.0))
        return false;
    const bool metric = preferences.metricUnitsForDistance();
    const double distance = metric ? metres : metres / kMetresPerThousandthMile;
    // Worked example: 5000 m over 500 points is 10 m per point, so the target is 1000. If
    // QZNiceNumber returns 1000, the width is 500 × 1000 / 5000 = 100 points and the label reads
    // "1 km".
    const double length = QZNiceNumber(distance / heightPoints * kRulerTargetPoints);
    // Guards against a rounding result that is zero or not finite, which would give a zero or
    // meaningless width.
    if (!(std::isfinite(length) && length > 0.0))
        return false;
    if (width)
        *width = heightPoints * length / distance;
    if (text) {
        const QLocale locale;
        // Lengths under 1000 m are shown in metres, otherwise in kilometres with no decimals; the
        // number is formatted with the current locale.
        if (metric)
            *text = length < 1000.0 ? locale.toString(length, 'f', 0) + u' ' + preferences.metricUnitsMeters()
                                    : locale.toString(length / 1000.0, 'f', 0) + u' ' + preferences.metricUnitsKilometers();
        else {
            // Lengths under a mile keep two decimals, e.g. a length of 500 reads "0.50" in miles;
            // longer ones show whole miles.
            const double miles = length / 1000.0;
            *text = locale.toString(miles, 'f', miles < 1.0 ? 2 : 0) + u' ' + preferences.imperialUnitsMiles();
        }
    }
    return true;
}

bool QZMapRulerOverlay::normalizedRulerWidth(double* width, QString* text) const
{
    // Fails when there is no map, no preferences or no extents, and then the ruler takes no space.
    const QZMapPreferences* preferences = QZMapMarkerPreferences(*this);
    if (!map() || !preferences)
        return false;
    const Ref<QZMapExtents> extents = map()->extents();
    if (!extents)
        return false;
    // The distance from the south-west latitude to the north-east latitude is measured along the
    // middle longitude, which gives the visible north-south extent.
    const double middle = (extents->southWestLongitude() + extents->northEastLongitude()) / 2.0;
    const double metres =
        QZMapGeodesicDistance(extents->southWestLatitude(), middle, extents->northEastLatitude(), middle);
    return normalizedRulerWidth(metres, map()->pixelBounds().height(), *preferences, width, text);
}

platform::TextAttributes QZMapRulerOverlay::rulerTextAttributes() const
{
    const QZMapPreferences* preferences = QZMapMarkerPreferences(*this);
    return preferences ? preferences->markerRulerOverlayTextAttributes() : platform::TextAttributes();
}

QSizeF QZMapRulerOverlay::sizeOfRuler() const
{
    double ruler = 0.0;
    QString label;
    if (!normalizedRulerWidth(&ruler, &label))
        return QSizeF(0.0, 0.0);
    const QSizeF text =
        platform::textBoundingRect(label, QSizeF(0.0, 0.0), platform::UsesLineFragmentOrigin, rulerTextAttributes()).size();
    // The box is as wide as the wider of ruler and label, and as tall as the label plus the gap
    // holding the bracket bar.
    const double width = std::max(ruler, text.width()), height = text.height() + kRulerLabelGap;
    if (!(width > 0.0 || height > 0.0))
        return QSizeF(0.0, 0.0);
    const double m = margin();
    const QZEdgeInsets inner = innerMargin();
    // Adds the outer margin on both sides and the inner insets, then rounds up to whole points.
    return QSizeF(std::ceil(width + 2 * m + inner.left + inner.right), std::ceil(height + 2 * m + inner.top + inner.bottom));
}

void QZMapRulerOverlay::updateContentAndPosition()
{
    // Marks the overlay for redraw before the base update, which recomputes the content size and
    // with it the ruler.
    setNeedsUpdate();
    QZMapTextOverlay::updateContentAndPosition();
}

QSizeF QZMapRulerOverlay::sizeOfContent()
{
    const QSizeF text = QZMapTextOverlay::sizeOfContent();
    m_rulerSize = sizeOfRuler();
    // The ruler sits before the text, so the widths add while the height is the larger of the two.
    return QSizeF(text.width() + m_rulerSize.width(), std::max(text.height(), m_rulerSize.height()));
}

void QZMapRulerOverlay::drawRulerInRect(QPainter& painter, const QRectF& rect, QPointF offset,
                                        const platform::Color& color) const
{
    const QRectF r = rect.translated(offset);
    // Half-point offsets put the 1-point line on pixel centres; the bar runs along the bottom edge
    // of the rect.
    const double left = r.x() - 0.5, right = r.x() + r.width() + 0.5, bar = r.y() + r.height() - 0.5;
    BezierPath bracket;
    // The path forms a bracket: a left tick rising from the bar, the bar itself, then a right tick
    // rising from it.
    bracket.moveTo(QPointF(left, bar - kRulerTickLength));
    bracket.lineTo(QPointF(left, bar));
    bracket.lineTo(QPointF(right, bar));
    bracket.lineTo(QPointF(right, bar - kRulerTickLength));
    bracket.setLineWidth(1.0);
    bracket.setLineCapStyle(BezierPath::LineCap::Butt);
    bracket.stroke(painter, color);
}

void QZMapRulerOverlay::drawRulerInRect(QPainter& painter, const QRectF& rect, const QRectF&)
{
    double ruler = 0.0;
    QString label;
    if (!normalizedRulerWidth(&ruler, &label))
        return;
    const platform::TextAttributes attributes = rulerTextAttributes();
    // The ruler is centred horizontally, truncated to whole points, and spans the full height of
    // the rect.
    drawRulerInRect(painter, QRectF(rect.x() + std::trunc((rect.width() - ruler) / 2.0), rect.y(), ruler, rect.height()),
                    QPointF(), attributes.effectiveColor());
    const QSizeF text =
        platform::textBoundingRect(label, QSizeF(0.0, 0.0), platform::UsesLineFragmentOrigin, attributes).size();
    // The label is centred in the height that remains above the label gap.
    drawText(painter, label,
             QRectF(rect.x() + std::trunc((rect.width() - text.width()) / 2.0),
                    rect.y() + std::trunc((rect.height() - kRulerLabelGap - text.height()) / 2.0), text.width(),
                    text.height()),
             attributes, std::nullopt);
}

void QZMapRulerOverlay::drawInnerRect(QPainter& painter, const QRectF& contentRect, const QRectF& boundsRect)
{
    const QZEdgeInsets inner = innerMargin();
    const double rulerWidth = m_rulerSize.width();
    // The rect is the stored ruler size without the inner insets. A zero width means
    // normalizedRulerWidth failed during sizing, and then no ruler is drawn.
    if (rulerWidth > 0.0)
        drawRulerInRect(painter,
                        QRectF(contentRect.x(), contentRect.y(), rulerWidth - inner.left - inner.right,
                               m_rulerSize.height() - inner.top - inner.bottom),
                        boundsRect);
    // The base texts start after the full stored ruler width.
    drawTexts(painter, QRectF(contentRect.x() + rulerWidth, contentRect.y(), contentRect.width() - rulerWidth,
                              contentRect.height()));
}
