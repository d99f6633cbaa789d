#include "src/core/library/ArchivedPicture.h"

#include "framework/common/CoderAdditions.h"
#include "framework/drawing/ImageUtilities.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "platform/graphics/ArchivedImage.h"

namespace {

const QString kPicturePngKey = QStringLiteral("picture_png");
const QString kLegacyPictureKey = QStringLiteral("picture");

} // namespace

std::optional<QByteArray> decodePicturePng(platform::KeyedUnarchiver& coder)
{
    if (!coder.containsValueForKey(kPicturePngKey))
        return std::nullopt;
    return decodeDataForKey(coder, kPicturePngKey).toData();
}

platform::Image decodeLegacyPicture(platform::KeyedUnarchiver& coder)
{
    return platform::archivedImage(decodeImageForKey(coder, kLegacyPictureKey));
}

platform::Image pictureFromPng(const QByteArray& png, const QString& owner)
{
    if (png.isEmpty())
        return {};
    platform::Image image = platform::Image::fromData(png);
    if (image.isNull())
        platform::logLine(
            QStringLiteral("%1: skipped a picture that does not decode (%2 bytes)").arg(owner).arg(png.size()));
    return image;
}

void encodePicture(platform::KeyedArchiver& coder, const platform::Image& image, QByteArray& png)
{
    if (png.isEmpty() && !image.isNull())
        png = PNGDataRepresentation(image);
    // Our archives have no writer of the platform's image objects: a bitmap that gives no
    // PNG (it cannot happen short of running out of memory) is left out.
    if (!png.isEmpty())
        coder.encodeObject(platform::CodedValue(png), kPicturePngKey);
}
