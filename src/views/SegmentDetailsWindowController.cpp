/*
 * Wraps a SegmentDetailsViewController in a popover anchored to a frame in the parent window and
 * turns an optional location into the heading. The view controller is created once, in the
 * constructor, and segmentViewController casts back to that type.
 */
#include "src/views/SegmentDetailsWindowController.h"

#include "platform/core/Localization.h"
#include "src/core/model/Activity.h"

using namespace platform;

SegmentDetailsWindowController::SegmentDetailsWindowController(TarvikData::Ref data, Ref<Activity> activity,
                                                               TarvikSegment::Ref segment, const std::optional<QString>& location,
                                                               bool newSegment, SegmentDetailsViewControllerDelegate* delegate,
                                                               Window* parentWindow, const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame)
{
    setViewController(std::make_unique<SegmentDetailsViewController>(std::move(data), std::move(activity), std::move(segment),
                                                                     headingForLocation(location), newSegment, delegate));
}

SegmentDetailsViewController* SegmentDetailsWindowController::segmentViewController() const
{
    return static_cast<SegmentDetailsViewController*>(viewController());
}

QString SegmentDetailsWindowController::headingForLocation(const std::optional<QString>& location)
{
    // No location gives an empty heading; otherwise the localized format inserts the location.
    if (!location)
        return QString();
    return localizedFormat(QStringLiteral("UI:OSX:Segment:New in %@"), *location);
}
