/*
 * Draws the add-place marker's content: a plus sign tinted from a cached template image, centred
 * in the content rect over an oval filled with the given background colour. The tinted image is
 * made at construction and remade on each tint change, so drawing never tints.
 */
#include "framework/map/QZMapCoordinatePlaceMarker.h"

#include "framework/drawing/ImageUtilities.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Geometry.h"

#include <cmath>

namespace {

const QString kPlusImageName = QStringLiteral("QZPlusImage");
// The oval reaches this far past the plus image on every side, so a 20 by 20 image gets a 28 by 28
// oval.
constexpr double kPlusBackgroundGrowth = 4.0;

platform::Image plusImageTinted(const platform::Color& color)
{
    const QSizeF side(QZMapCoordinatePlaceMarker::kPlusImageSide, QZMapCoordinatePlaceMarker::kPlusImageSide);
    return tintedImageFromTemplate(QZImageCache::imageNamed(kPlusImageName), color, side);
}

} // namespace

QZMapCoordinatePlaceMarker::QZMapCoordinatePlaceMarker(Ref<QZMapCoordinate> coordinate,
                                                       std::shared_ptr<QZMapPreferences> preferences,
                                                       platform::Layer* parentLayer)
    : QZMapPlaceMarker(std::move(coordinate), std::move(preferences), parentLayer),
      m_plusImage(plusImageTinted(platform::Color()))
{
}

// The base class takes the colour first, then the plus sign is tinted again from the template, so
// the next draw uses the new colour.
void QZMapCoordinatePlaceMarker::setTintColor(const platform::Color& tintColor)
{
    QZMapPlaceMarker::setTintColor(tintColor);
    m_plusImage = plusImageTinted(tintColor);
}

void QZMapCoordinatePlaceMarker::drawPlaceMarkerContentInRect(QPainter& painter, const QRectF& rect,
                                                              const platform::Color& backgroundColor)
{
    const QSizeF size = m_plusImage.size();
    QRectF imageRect = rect;
    // When the rect differs from the image size, the image keeps its own size and is centred with
    // truncated offsets: a 25-wide rect and a 20-wide image give an x offset of trunc(2.5) = 2.
    if (!platform::sizeEqual(rect.size(), size))
        imageRect = QRectF(rect.x() + std::trunc((rect.width() - size.width()) / 2.0),
                           rect.y() + std::trunc((rect.height() - size.height()) / 2.0), size.width(), size.height());
    const double g = kPlusBackgroundGrowth;
    platform::BezierPath::ovalInRect(imageRect.adjusted(-g, -g, g, g)).fill(painter, backgroundColor);
    m_plusImage.drawInRect(painter, imageRect);
}
