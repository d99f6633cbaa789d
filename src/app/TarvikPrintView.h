#pragma once

#include "platform/ui/View.h"

#include <QList>
#include <QRectF>
#include <memory>

class Activity;
class TarvikData;

// How a printed page of one activity divides its height: the map on top, a gap, the chart
// below. The same rule serves points and the pixels of the 300-dpi images.
struct TarvikPrintPageSplit {
    double gap = 0;
    double map = 0;
    double chart = 0;
    static TarvikPrintPageSplit forHeight(double height);
};

// The one page that a document prints: the current activity's map over its chart, or, without
// a current activity, the map of the activities shown. The images are rendered at 300 dpi.
class TarvikPrintView {
public:
    static constexpr double kDotsPerInch = 300.0;
    static constexpr double kPixelsPerPoint = kDotsPerInch / 72.0;

    TarvikPrintView() = delete;

    // A view whose frame is the page rectangle (points) with an image view for each image that
    // was made; a side of zero size requests no image.
    static std::unique_ptr<platform::View> printViewWithTarvikData(const TarvikData& data,
                                                                   const std::shared_ptr<Activity>& activity,
                                                                   const QList<std::shared_ptr<Activity>>& collection,
                                                                   const QRectF& pageRect);
};
