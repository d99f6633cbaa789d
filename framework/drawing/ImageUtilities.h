#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <vector>

// Scaled copies, slices, bordered, grey and tinted copies, thumbnail grids, PNG data and
// average colours of images. Each returns a new image, or the receiver where stated.

// A copy scaled down to fit `maximumSize`; the receiver itself when it fits already,
// has no positive size, or would shrink to nothing.
platform::Image shrinkedImageWithMaximumSize(const platform::Image& image, QSizeF maximumSize);
// The part of the image in `rect` (y-up points) as an image of the rect's size. Null when
// the image has no positive size or the rect is larger than it in both directions.
platform::Image sliceWithRect(const platform::Image& image, const QRectF& rect);
platform::Image centerSliceWithSize(const platform::Image& image, QSizeF size);
// The image drawn inset, clipped to a rounded rectangle that is then stroked.
platform::Image borderedImageWithColor(const platform::Image& image, const platform::Color& color, double width,
                                       double radius, double inset);
QImage bestSuitedBitmapImageRepresentation(const platform::Image& image);
// The gray representation at its own size, or the receiver when there is none.
platform::Image grayscaleImage(const platform::Image& image);
// The template scaled to `targetSize` (its own size for a zero size) and, with a colour,
// filled with it where the template is opaque.
platform::Image tintedImageFromTemplate(const platform::Image& templateImage, const platform::Color& color,
                                        QSizeF targetSize);
// One square image with the images in a centred grid of square cells; null for none.
platform::Image imageStackWithImages(const std::vector<platform::Image>& images);
double QZImageStackCellSize(const std::vector<platform::Image>& images);
// PNG of the image at its pixel size, its resolution carrying the size in points; empty on failure.
QByteArray PNGDataRepresentation(const platform::Image& image);
void saveAsPNGToURL(const platform::Image& image, const QString& path);
// The image as a bitmap of its point size in premultiplied-first 32-bit pixels.
QImage CGImageRef_QZUtilities(const platform::Image& image);
// The image's colour averaged over all its pixels, in the default RGB space.
platform::Color averageColor(const platform::Image& image);
// The average of the image's coloured pixels (transparent, pure white and, if asked,
// grey pixels are skipped), with `alpha` when above 0; no colour when none count.
platform::Color averageColorIgnoringWhiteWithAlpha(const platform::Image& image, double alpha, bool ignoreGrays);
