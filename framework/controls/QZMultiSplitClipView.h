#pragma once

#include "platform/ui/View.h"

// Holds the views of one multi-split area and clips them to the area's rectangle, so that a view
// keeps its size while its area is hidden or revealed.
class QZMultiSplitClipView : public platform::View {
public:
    using View::View;
};
