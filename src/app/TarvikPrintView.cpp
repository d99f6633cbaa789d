/*
 * Lays out the single printed page as image views. With a current activity, TarvikPrintPageSplit
 * divides the page height twice. The split in points gives the image frames, and the split in
 * 300-dpi pixels gives the size at which each image is rendered. Without a current activity, one
 * map of the collection covers the whole page. Each rendered image is then shrunk to its frame's
 * point size.
 */
#include "src/app/TarvikPrintView.h"

#include "platform/ui/Button.h"
#include "src/charts/TarvikUtilities.h"
#include "src/core/data/TarvikData.h"
#include "src/core/model/Activity.h"

#include <cmath>

using platform::Image;

// Example: a height of 720 gives gap = trunc(18) = 18, map = trunc(702 / 1.5) = 468 and chart =
// 720 − 18 − 468 = 234. A height of zero or below leaves all three at 0.
TarvikPrintPageSplit TarvikPrintPageSplit::forHeight(double height)
{
    TarvikPrintPageSplit split;
    if (height <= 0)
        return split;
    split.gap = std::trunc(height / 40.0);
    split.map = std::trunc((height - split.gap) / 1.5);
    split.chart = height - split.gap - split.map;
    return split;
}

namespace {

// The image drawn at its pixel size, then given the point size it covers (300 dpi).
void addPrintImageView(platform::View& page, Image image, const QRectF& frame)
{
    // When the renderer returns a null image, no view is added for it.
    if (image.isNull())
        return;
    // The pixel-sized image is given the frame's point size, so it draws its 300-dpi pixels into
    // the frame.
    image.setSize(frame.size());
    auto* imageView = new platform::ImageView(frame);
    imageView->setImage(image);
    page.addSubview(imageView);
}

bool hasArea(QSizeF size)
{
    return size.width() > 0 && size.height() > 0;
}

} // namespace

std::unique_ptr<platform::View> TarvikPrintView::printViewWithTarvikData(const TarvikData& data,
                                                                         const std::shared_ptr<Activity>& activity,
                                                                         const QList<std::shared_ptr<Activity>>& collection,
                                                                         const QRectF& pageRect)
{
    auto page = std::make_unique<platform::View>(pageRect);
    const double width = pageRect.width(), height = pageRect.height();
    // kPixelsPerPoint is 300/72; a width of 612 points, for example, becomes 2550 pixels.
    const double pixelWidth = width * kPixelsPerPoint, pixelHeight = height * kPixelsPerPoint;
    // Without a current activity, the map of the whole collection fills the page frame.
    if (!activity) {
        const QSizeF size(pixelWidth, pixelHeight);
        if (hasArea(size))
            addPrintImageView(*page,
                              TarvikUtilities::mapImageForActivities(collection, data.activityTypeStore(),
                                                                     data.preferences(), size),
                              QRectF(0, 0, width, height));
        return page;
    }
    // Each unit is split on its own, so each truncation happens in its own unit instead of scaling
    // the rounded point values.
    const TarvikPrintPageSplit points = TarvikPrintPageSplit::forHeight(height);
    const TarvikPrintPageSplit pixels = TarvikPrintPageSplit::forHeight(pixelHeight);
    const QSizeF chartSize(pixelWidth, pixels.chart);
    if (hasArea(chartSize))
        addPrintImageView(*page,
                          TarvikUtilities::chartImageForActivity(activity, data.athleteRef(), data.preferences(), chartSize),
                          QRectF(0, 0, width, points.chart));
    const QSizeF mapSize(pixelWidth, pixels.map);
    if (hasArea(mapSize))
        addPrintImageView(*page,
                          TarvikUtilities::mapImageForActivity(activity, data.athleteRef(), data.preferences(), mapSize),
                          QRectF(0, points.chart + points.gap, width, points.map));
    return page;
}
