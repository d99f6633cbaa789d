/*
 * Supplies one shared 1×1 image set to 72 dpi. It is built on the first call, never freed, and
 * text is laid out on it.
 */
#include "platform/TextLayoutDevice.h"

#include <QImage>

namespace platform {

QPaintDevice* textLayoutDevice()
{
    static QImage* device = [] {
        auto* image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = 2835; // 72 dpi
        image->setDotsPerMeterX(dotsPerMeter);
        image->setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

} // namespace platform
