// The item's picture, kept as archived PNG until first shown, and its thumbnails.
#include "src/core/library/Equipment.h"

#include "src/core/library/ArchivedPicture.h"

#include "framework/drawing/ImageUtilities.h"
#include "framework/drawing/QZImageCache.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kThumbnailSide = 144.0;
// Thumbnails are drawn for screens of two pixels per point.
constexpr double kThumbnailScale = 2.0;

// The whole picture fitted into the thumbnail box, aspect kept, sizes in whole points.
platform::Image thumbnailOf(const platform::Image& picture)
{
    const QSizeF size = picture.size();
    const double factor = std::min(kThumbnailSide / size.width(), kThumbnailSide / size.height());
    const QSizeF fitted(std::max(1.0, std::trunc(size.width() * factor)),
                        std::max(1.0, std::trunc(size.height() * factor)));
    return platform::Image::drawn(fitted, kThumbnailScale, [&](QPainter& painter) {
        picture.drawInRect(painter, QRectF(QPointF(0, 0), fitted), {}, platform::CompositeOperation::Copy, 1.0,
                           platform::ImageInterpolation::High);
    });
}

} // namespace

platform::Image Equipment::picture() const
{
    if (m_picture.isNull() && !m_picturePng.isEmpty())
        m_picture = pictureFromPng(m_picturePng, QStringLiteral("Equipment"));
    return m_picture;
}

void Equipment::setPicture(const platform::Image& picture)
{
    willChangeValueForKey(QStringLiteral("picture"));
    m_picture = picture;
    m_picturePng.clear();
    // Before the announcement, so that observers of the thumbnails read the new ones.
    updateScaledPictures();
    didChangeValueForKey(QStringLiteral("picture"));
}

platform::Image Equipment::pictureOrPlaceHolder() const
{
    const platform::Image image = picture();
    if (!image.isNull())
        return image;
    static const platform::Image placeholder = QZImageCache::imageNamed(QStringLiteral("pl_equipment"));
    return placeholder;
}

void Equipment::updateScaledPictures()
{
    m_scaledPicture = {};
    m_scaledGrayscalePicture = {};
    // A picture made from the PNG for this is not kept: it is made again when shown.
    const platform::Image source = m_picture.isNull() && !m_picturePng.isEmpty()
                                       ? pictureFromPng(m_picturePng, QStringLiteral("Equipment"))
                                       : m_picture;
    if (source.isNull())
        return;
    m_scaledPicture = thumbnailOf(source);
    m_scaledGrayscalePicture = grayscaleImage(m_scaledPicture);
}
