#pragma once

#include "platform/ui/ScrollView.h"

// A slim scroller: 10 points thick (6 at the mini size), track and knob as thin rounded bars
// in the chart scroll-bar colours, the pressed knob in an opaque grey gradient, the rest in
// the control colour. No arrows.
class QZScroller : public platform::Scroller {
public:
    using Scroller::Scroller;

    static double scrollerWidthForControlSizeAndStyle(platform::ControlSize size);
    double scrollerWidthForControlSize(platform::ControlSize size) const override
    {
        return scrollerWidthForControlSizeAndStyle(size);
    }
    // Slot and knob span the whole thickness; the bars are drawn narrower.
    QRectF rectForPart(platform::ScrollerPart part) const override;
    // The bar drawn for a part's rectangle: 3 points narrower on both long sides, but at least
    // 2 points thick (a mini scroller's 6 points would leave nothing).
    QRectF drawRectForKnobRect(const QRectF& rect) const;
    bool isKnobPressed() const { return hitPart() == platform::ScrollerPart::Knob; }

    void drawBackgroundInRect(QPainter& painter, const QRectF& rect);
    void drawKnob(QPainter& painter) override;
    void drawKnobSlotInRect(QPainter& painter, const QRectF& slotRect, bool highlight) override;
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
};
