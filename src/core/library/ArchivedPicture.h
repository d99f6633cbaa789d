#pragma once

#include "platform/graphics/Image.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// Pictures of the athlete, log entries and equipment items are archived as PNG under
// "picture_png"; older archives hold the platform's image object under "picture".

// The PNG data under "picture_png"; nothing when the key is absent.
std::optional<QByteArray> decodePicturePng(platform::KeyedUnarchiver& coder);
// The legacy image object under "picture"; null when absent or unreadable.
platform::Image decodeLegacyPicture(platform::KeyedUnarchiver& coder);
// The image of PNG data; null, with a log line naming `owner`, when it does not decode.
platform::Image pictureFromPng(const QByteArray& png, const QString& owner);
// Writes the PNG form under "picture_png", made from the image when `png` is empty
// (and kept there). Nothing is written without a picture or when no PNG can be made.
void encodePicture(platform::KeyedArchiver& coder, const platform::Image& image, QByteArray& png);
