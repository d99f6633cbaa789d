/*
 * Builds segmented controls for window toolbars from a list of segment specs, and sizes toolbar
 * items to their controls. Segments are numbered in list order. Only image segments get a fixed
 * width; text segments are sized by sizeToFit.
 */
#include "src/windows/base/ToolbarSegmentedControl.h"

#include "framework/drawing/QZImageCache.h"
#include "platform/core/Localization.h"

namespace {
constexpr double kToolbarSegmentWidth = 32.0;
} // namespace

platform::SegmentedControl* makeToolbarSegmentedControl(std::initializer_list<ToolbarSegmentSpec> segments,
                                                        platform::SegmentedControl::TrackingMode mode,
                                                        platform::ActionTarget* target, const QString& action)
{
    // Made with an empty frame; sizeToFit at the end sizes it once all the segments are set.
    auto* control = new platform::SegmentedControl(QRectF());
    control->setTrackingMode(mode);
    control->setSegmentCount(int(segments.size()));
    int index = 0;
    for (const ToolbarSegmentSpec& segment : segments) {
        if (segment.image) {
            // The width is set before the image, so the image segment keeps 32 points however wide
            // the image is.
            control->setWidth(kToolbarSegmentWidth, index);
            control->setImage(QZImageCache::imageNamed(QString::fromLatin1(segment.image)), index);
        }
        if (segment.toolTip)
            control->setToolTip(platform::localized(QString::fromLatin1(segment.toolTip)), index);
        ++index;
    }
    // The target and action apply to the whole control, not to each segment.
    control->setTarget(target);
    control->setAction(action);
    control->sizeToFit();
    return control;
}

void fitToolbarItemToItsControl(platform::ToolbarItem& item)
{
    // An item that already has a minimum size, or whose view is not a platform view, is left
    // alone. Otherwise the minimum and maximum both equal the control's frame, so the toolbar
    // neither stretches nor shrinks it.
    if (auto* control = dynamic_cast<platform::View*>(item.view()); control && item.minSize().isEmpty()) {
        item.setMinSize(control->frame().size());
        item.setMaxSize(control->frame().size());
    }
}
