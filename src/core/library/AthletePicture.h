#pragma once

#include "platform/graphics/Image.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// Pictures of the athlete and of log entries: kept at most 1024 by 1024 points and
// archived as PNG under "picture_png"; older archives hold the platform's image object
// under "picture".

platform::Image shrinkedAthletePicture(const platform::Image& image);
// The bundle image "pl_athlete", shown where there is no picture.
platform::Image athletePlaceholderImage();

// The PNG data under "picture_png"; nothing when the key is absent.
std::optional<QByteArray> decodeAthletePicturePng(platform::KeyedUnarchiver& coder);
// The legacy image object under "picture"; null when absent or unreadable.
platform::Image decodeLegacyAthletePicture(platform::KeyedUnarchiver& coder);
// The image of PNG data; null, with a log line naming `owner`, when it does not decode.
platform::Image athletePictureFromPng(const QByteArray& png, const QString& owner);
// Writes the PNG form under "picture_png", made from the image when `png` is empty
// (and kept there). Nothing is written without a picture or when no PNG can be made.
void encodeAthletePicture(platform::KeyedArchiver& coder, const platform::Image& image, QByteArray& png);
