#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "src/views/SegmentDetailsViewController.h"

#include <optional>

// The segment popover: a new segment made from a stretch of an activity's track, or an existing
// one opened from the map.
class SegmentDetailsWindowController : public QZShapeWindowController {
public:
    SegmentDetailsWindowController(TarvikData::Ref data, platform::Ref<Activity> activity, TarvikSegment::Ref segment,
                                   const std::optional<QString>& location, bool newSegment,
                                   SegmentDetailsViewControllerDelegate* delegate, platform::Window* parentWindow = nullptr,
                                   const QRectF& anchorFrame = QRectF());

    SegmentDetailsViewController* segmentViewController() const;

    // "New in <location>"; empty (no heading) without a location.
    static QString headingForLocation(const std::optional<QString>& location);
};
