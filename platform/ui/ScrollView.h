#pragma once

#include "platform/ui/Control.h"

#include <functional>

namespace platform {

enum class ScrollerPart { NoPart, DecrementPage, Knob, IncrementPage, KnobSlot };

// The bar beside a scrolled view: its value (0 at the top or left, 1 at the end) and the
// share of the content that shows (knob proportion). Subclasses replace the thickness per
// control size and the knob and slot drawing.
class Scroller : public Control {
public:
    Scroller(bool vertical, const QRectF& frame = QRectF());

    bool isVertical() const { return m_vertical; }
    virtual double scrollerWidthForControlSize(ControlSize size) const;
    double knobProportion() const { return m_proportion; }
    void setKnobProportion(double proportion);
    // The value, 0…1.
    double value() const { return doubleValue(); }
    void setValue(double value) { setDoubleValue(std::clamp(value, 0.0, 1.0)); }

    virtual QRectF rectForPart(ScrollerPart part) const;
    ScrollerPart testPart(QPointF point) const;
    ScrollerPart hitPart() const { return m_hitPart; }

    virtual void drawKnob(QPainter& painter);
    virtual void drawKnobSlotInRect(QPainter& painter, const QRectF& slotRect, bool highlight);
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
    bool isFlipped() const override { return true; }

    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

private:
    double valueAtPoint(QPointF point) const;
    bool m_vertical;
    double m_proportion = 1.0;
    ScrollerPart m_hitPart = ScrollerPart::NoPart;
    double m_dragOffset = 0;
};

// The view that shows the visible part of a scroll view's document.
class ClipView : public View {
public:
    using View::View;
    View* documentView() const { return m_document; }
    void setDocumentView(View* view);
    QRectF documentVisibleRect() const { return convertRectToView(bounds(), m_document); }
    bool isFlipped() const override { return m_document && m_document->isFlipped(); }
    // Scrolls so that `point` (in the clip view's bounds) is its origin, kept within the document.
    void scrollToPoint(QPointF point);
    QPointF constrainBoundsOrigin(QPointF origin) const;

private:
    View* m_document = nullptr;
};

// Scrolls a document view inside a clip view, with vertical and horizontal scrollers that
// may hide while the document fits.
class ScrollView : public View {
public:
    explicit ScrollView(const QRectF& frame = QRectF());

    View* documentView() const { return m_clip->documentView(); }
    void setDocumentView(View* view);
    ClipView* contentView() const { return m_clip; }
    QRectF documentVisibleRect() const { return m_clip->documentVisibleRect(); }

    bool hasVerticalScroller() const { return m_hasVertical; }
    void setHasVerticalScroller(bool has);
    bool hasHorizontalScroller() const { return m_hasHorizontal; }
    void setHasHorizontalScroller(bool has);
    bool autohidesScrollers() const { return m_autohides; }
    void setAutohidesScrollers(bool autohides);
    ControlSize scrollerControlSize() const { return m_scrollerSize; }
    void setScrollerControlSize(ControlSize size);
    // Makes the scrollers, replacing the present ones: a subclass of Scroller.
    void setScrollerFactory(std::function<Scroller*(bool vertical)> factory);
    Scroller* verticalScroller() const { return m_vertical; }
    Scroller* horizontalScroller() const { return m_horizontal; }

    // Scrolls the document so that `point` of it is at the visible rectangle's origin.
    void scrollToPoint(QPointF point);
    // Lays out the clip view and scrollers and shows the scroll position in the scrollers.
    void tile();
    void reflectScrolledClipView();

    void scrollWheel(const Event& event) override;
    void resizeSubviewsWithOldSize(QSizeF oldSize) override;

    // For the scrollers: the user moved one to a value.
    void scrollerMoved(Scroller& scroller);

private:
    void makeScrollers();
    ClipView* m_clip;
    Scroller* m_vertical = nullptr;
    Scroller* m_horizontal = nullptr;
    bool m_hasVertical = true;
    bool m_hasHorizontal = false;
    bool m_autohides = true;
    ControlSize m_scrollerSize = ControlSize::Regular;
    std::function<Scroller*(bool vertical)> m_factory;
};

} // namespace platform
