#pragma once

#include "platform/graphics/Image.h"
#include "platform/graphics/Layer.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

namespace tarvik::test {

inline const platform::Color kRed = platform::Color::calibratedRGB(1, 0, 0);
inline const platform::Color kBlue = platform::Color::calibratedRGB(0, 0, 1);

// Where rendered pictures go for a person to look at.
inline QString renderedPicturePath(const QString& name)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("tarvik-rendered"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

inline void saveRendered(const QImage& image, const QString& name)
{
    image.save(renderedPicturePath(name));
}

// Pixel of an image at (x, y) counted from the bottom-left corner, in device pixels.
inline QColor pixelYUp(const QImage& image, int x, int y)
{
    return image.pixelColor(x, image.height() - 1 - y);
}

inline QColor pixelYUp(const platform::Image& image, int x, int y)
{
    return pixelYUp(image.bitmap(), x, y);
}

// Number of pixels in a row (top-down index) with alpha above half.
inline int inkInRow(const QImage& image, int row)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += image.pixelColor(x, row).alpha() > 127 ? 1 : 0;
    return count;
}

// A layer with a frame and a background colour.
inline platform::LayerRef solid(const QRectF& frame, const platform::Color& color)
{
    platform::LayerRef layer = platform::Layer::make();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

} // namespace tarvik::test
