/*
 * Shrinks pictures to fit 1024 by 1024 points, passing null images through unchanged, and loads
 * the athlete placeholder once.
 */
#include "src/core/library/AthletePicture.h"

#include "framework/drawing/ImageUtilities.h"
#include "framework/drawing/QZImageCache.h"

namespace {

constexpr QSizeF kMaximumPictureSize(1024.0, 1024.0);

} // namespace

platform::Image shrinkedAthletePicture(const platform::Image& image)
{
    return image.isNull() ? image : shrinkedImageWithMaximumSize(image, kMaximumPictureSize);
}

platform::Image athletePlaceholderImage()
{
    // Loaded on the first call and reused by every later call.
    static const platform::Image placeholder = QZImageCache::imageNamed(QStringLiteral("pl_athlete"));
    return placeholder;
}
