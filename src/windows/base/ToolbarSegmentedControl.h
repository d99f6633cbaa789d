#pragma once

#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ToolbarItem.h"

#include <initializer_list>

// One segment of a window toolbar's segmented control: an image name (none for a text
// segment) and a localisation key of its tool tip (none for no tip).
struct ToolbarSegmentSpec {
    const char* image;
    const char* toolTip;
};

// A segmented control for a toolbar item, image segments 32 points wide, sized to fit. A null
// target sends the action along the responder chain.
platform::SegmentedControl* makeToolbarSegmentedControl(std::initializer_list<ToolbarSegmentSpec> segments,
                                                        platform::SegmentedControl::TrackingMode mode,
                                                        platform::ActionTarget* target, const QString& action);

// The toolbar lays a control out at its own size: an item without a size of its own takes its
// control's frame size as its minimum and maximum.
void fitToolbarItemToItsControl(platform::ToolbarItem& item);
