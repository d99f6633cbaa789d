#pragma once

#include "platform/ui/View.h"

// The strip between two sibling areas of a multi-split view, in the palette's divider colour. It
// takes no clicks itself: the multi-split view handles dragging.
class QZMultiSplitDividerView : public platform::View {
public:
    using View::View;
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
    bool isOpaque() const override { return false; }
};
