/*
 * Scrolling is made of three parts. Scroller turns a value from 0 to 1 and a knob proportion into
 * slot geometry, and turns mouse events back into values. ClipView shows the document by moving
 * its bounds origin, kept within the document's size. ScrollView lays both out in tile() and keeps
 * them in step both ways. reflectScrolledClipView copies the clip position into the scrollers.
 * Scroller clicks and drags, and wheel events, reach the clip through ScrollView::scrollToPoint,
 * which constrains the point and then reflects it back into the scrollers.
 */
#include "platform/ui/ScrollView.h"

#include "platform/graphics/SystemColors.h"

#include <QPainter>

namespace platform {

namespace {
// The knob is never shorter than this, unless the slot itself is shorter.
constexpr double MinimumKnobLength = 18.0;
}

// Scroller ---------------------------------------------------------------------------------

Scroller::Scroller(bool vertical, const QRectF& frame) : Control(frame), m_vertical(vertical)
{
    // A new scroller starts at the top or left end.
    setDoubleValue(0);
}

double Scroller::scrollerWidthForControlSize(ControlSize size) const
{
    switch (size) {
    case ControlSize::Small:
        return 11.0;
    case ControlSize::Mini:
        return 9.0;
    case ControlSize::Regular:
        break;
    }
    return 15.0;
}

void Scroller::setKnobProportion(double proportion)
{
    // A proportion of 1 means all the content shows: no knob is drawn and testPart reports no
    // part.
    m_proportion = std::clamp(proportion, 0.0, 1.0);
    setNeedsDisplay();
}

QRectF Scroller::rectForPart(ScrollerPart part) const
{
    // The slot is inset 2 points on every side; points in that border hit-test as KnobSlot.
    const QRectF slot = bounds().adjusted(2, 2, -2, -2);
    if (part == ScrollerPart::KnobSlot)
        return slot;
    const double length = m_vertical ? slot.height() : slot.width();
    // Example: slot 100 long, proportion 0.1 → knob max(18, 10) = 18; value 0.5 → start
    // (100−18)×0.5 = 41. The knob covers 41–59, the decrement page 0–41 and the increment page
    // 59–100.
    const double knobLength = std::min(length, std::max(MinimumKnobLength, length * m_proportion));
    const double start = (length - knobLength) * value();
    const auto along = [&](double from, double size) {
        return m_vertical ? QRectF(slot.left(), slot.top() + from, slot.width(), size)
                          : QRectF(slot.left() + from, slot.top(), size, slot.height());
    };
    switch (part) {
    case ScrollerPart::Knob:
        return along(start, knobLength);
    case ScrollerPart::DecrementPage:
        return along(0, start);
    case ScrollerPart::IncrementPage:
        return along(start + knobLength, length - start - knobLength);
    // KnobSlot returns earlier; NoPart gives an empty rect.
    default:
        return {};
    }
}

ScrollerPart Scroller::testPart(QPointF point) const
{
    // When the content fits there is nothing to hit.
    if (m_proportion >= 1.0 || !bounds().contains(point))
        return ScrollerPart::NoPart;
    for (ScrollerPart part : {ScrollerPart::Knob, ScrollerPart::DecrementPage, ScrollerPart::IncrementPage})
        if (rectForPart(part).contains(point))
            return part;
    return ScrollerPart::KnobSlot;
}

void Scroller::drawKnobSlotInRect(QPainter& painter, const QRectF& slotRect, bool)
{
    painter.fillRect(slotRect, SystemColors::windowBackground().toQColor());
}

void Scroller::drawKnob(QPainter& painter)
{
    // A 1-point inset and a radius of half the short side give a pill shape.
    const QRectF knob = rectForPart(ScrollerPart::Knob).adjusted(1, 1, -1, -1);
    const double radius = std::min(knob.width(), knob.height()) / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawRoundedRect(knob, radius, radius);
}

void Scroller::drawRect(QPainter& painter, const QRectF&)
{
    drawKnobSlotInRect(painter, rectForPart(ScrollerPart::KnobSlot), false);
    if (m_proportion < 1.0)
        drawKnob(painter);
}

double Scroller::valueAtPoint(QPointF point) const
{
    const QRectF slot = rectForPart(ScrollerPart::KnobSlot);
    const QRectF knob = rectForPart(ScrollerPart::Knob);
    const double travel = m_vertical ? slot.height() - knob.height() : slot.width() - knob.width();
    // Subtracting the drag offset keeps the spot first grabbed on the knob under the pointer.
    const double position = (m_vertical ? point.y() - slot.top() : point.x() - slot.left()) - m_dragOffset;
    // Travel is zero or less when the knob fills the slot, so the division is skipped.
    return travel <= 0 ? 0 : std::clamp(position / travel, 0.0, 1.0);
}

void Scroller::mouseDown(const Event& event)
{
    const QPointF point = convertPointFromView(event.locationInWindow(), nullptr);
    m_hitPart = testPart(point);
    const QRectF knob = rectForPart(ScrollerPart::Knob);
    // The visible share divided by the hidden share is one page in value units. Example:
    // proportion 0.25 (100 of 400 visible) → 0.25/0.75 ≈ 0.333, and 100/300 of scroll range is the
    // same. The floor is 0.05, and the 1e-9 keeps the divisor non-zero.
    const double page = std::max(0.05, m_proportion / std::max(1e-9, 1 - m_proportion));
    switch (m_hitPart) {
    case ScrollerPart::Knob:
        // A click on the knob only records the grab point; the value changes in mouseDragged.
        m_dragOffset = m_vertical ? point.y() - knob.top() : point.x() - knob.left();
        return;
    case ScrollerPart::DecrementPage:
        setValue(value() - page);
        break;
    case ScrollerPart::IncrementPage:
        setValue(value() + page);
        break;
    default:
        return;
    }
    // Notifies the control's action, then moves the clip view through the scroll view if this
    // scroller sits directly in one.
    userChangedValue(value());
    if (auto* scrollView = dynamic_cast<ScrollView*>(superview()))
        scrollView->scrollerMoved(*this);
}

void Scroller::mouseDragged(const Event& event)
{
    // Only a drag that began on the knob moves the value; page clicks do not repeat while
    // dragging.
    if (m_hitPart != ScrollerPart::Knob)
        return;
    setValue(valueAtPoint(convertPointFromView(event.locationInWindow(), nullptr)));
    userChangedValue(value());
    if (auto* scrollView = dynamic_cast<ScrollView*>(superview()))
        scrollView->scrollerMoved(*this);
}

void Scroller::mouseUp(const Event&)
{
    // Clearing the hit part stops later drags until the next mouse down.
    m_hitPart = ScrollerPart::NoPart;
}

// ClipView ---------------------------------------------------------------------------------

void ClipView::setDocumentView(View* view)
{
    // Setting the same view again returns early, so the current document is not deleted.
    if (m_document == view)
        return;
    if (m_document) {
        m_document->removeFromSuperview();
        // The clip view owns its document: replacing or clearing it deletes the old one.
        delete m_document;
    }
    m_document = view;
    if (view) {
        addSubview(view);
        view->setFrameOrigin(QPointF(0, 0));
    }
    // Starts at the document's top. In an unflipped, y-up document the top is at height minus
    // visible height (500 and 200 give 300). In a flipped document it is at 0.
    scrollToPoint(QPointF(0, isFlipped() || !view ? 0 : view->frame().height() - bounds().height()));
}

QPointF ClipView::constrainBoundsOrigin(QPointF origin) const
{
    // Without a document the origin is pinned to (0,0).
    if (!m_document)
        return {0, 0};
    const QSizeF document = m_document->frame().size();
    const double maxX = std::max(0.0, document.width() - bounds().width());
    const double maxY = std::max(0.0, document.height() - bounds().height());
    // Example: document 500 high, bounds 200 → y is clamped to 0…300; a document smaller than the
    // bounds allows only 0.
    return {std::clamp(origin.x(), 0.0, maxX), std::clamp(origin.y(), 0.0, maxY)};
}

void ClipView::scrollToPoint(QPointF point)
{
    setBoundsOrigin(constrainBoundsOrigin(point));
    setNeedsDisplay();
}

// ScrollView -------------------------------------------------------------------------------

ScrollView::ScrollView(const QRectF& frame) : View(frame), m_clip(new ClipView)
{
    // The clip view is added before the scrollers so they sit above it.
    addSubview(m_clip);
    makeScrollers();
    // tile() reads both scrollers, so makeScrollers must run first.
    tile();
}

void ScrollView::setDocumentView(View* view)
{
    m_clip->setDocumentView(view);
    tile();
}

void ScrollView::setHasVerticalScroller(bool has)
{
    m_hasVertical = has;
    tile();
}

void ScrollView::setHasHorizontalScroller(bool has)
{
    m_hasHorizontal = has;
    tile();
}

void ScrollView::setAutohidesScrollers(bool autohides)
{
    m_autohides = autohides;
    tile();
}

void ScrollView::setScrollerControlSize(ControlSize size)
{
    m_scrollerSize = size;
    tile();
}

void ScrollView::setScrollerFactory(std::function<Scroller*(bool vertical)> factory)
{
    m_factory = std::move(factory);
    // Existing scrollers are removed and deleted, and new ones are made by the factory.
    makeScrollers();
    tile();
}

void ScrollView::makeScrollers()
{
    // Both are null on the first call from the constructor.
    for (Scroller* old : {m_vertical, m_horizontal})
        if (old) {
            old->removeFromSuperview();
            delete old;
        }
    m_vertical = m_factory ? m_factory(true) : new Scroller(true);
    m_horizontal = m_factory ? m_factory(false) : new Scroller(false);
    addSubview(m_vertical);
    addSubview(m_horizontal);
}

void ScrollView::resizeSubviewsWithOldSize(QSizeF)
{
    tile();
}

void ScrollView::tile()
{
    const QSizeF size = bounds().size();
    const QSizeF document = documentView() ? documentView()->frame().size() : QSizeF();
    const double verticalWidth = m_vertical->scrollerWidthForControlSize(m_scrollerSize);
    const double horizontalWidth = m_horizontal->scrollerWidthForControlSize(m_scrollerSize);
    // With autohiding, a bar shows only when the document is longer than the space. The horizontal
    // test already subtracts a shown vertical bar.
    bool showVertical = m_hasVertical && (!m_autohides || document.height() > size.height());
    bool showHorizontal = m_hasHorizontal && (!m_autohides || document.width() > size.width() - (showVertical ? verticalWidth : 0));
    // A shown horizontal bar takes height, so the vertical bar is checked again. Example: size
    // 300×200, widths 15, document 310×190: horizontal shows (310 > 300), then vertical shows too
    // (190 > 185).
    if (showHorizontal && m_hasVertical && m_autohides && !showVertical)
        showVertical = document.height() > size.height() - horizontalWidth;
    const double clipWidth = std::max(0.0, size.width() - (showVertical ? verticalWidth : 0));
    const double clipHeight = std::max(0.0, size.height() - (showHorizontal ? horizontalWidth : 0));
    // y up: the horizontal scroller runs along the bottom.
    const double clipY = showHorizontal ? horizontalWidth : 0;
    // The current origin is kept and constrained again for the new clip size.
    const QPointF origin = m_clip->bounds().topLeft();
    m_clip->setFrame(QRectF(0, clipY, clipWidth, clipHeight));
    m_clip->scrollToPoint(origin);
    m_vertical->setHidden(!showVertical);
    m_horizontal->setHidden(!showHorizontal);
    // The vertical bar sits to the right of the clip and matches its height, and the horizontal
    // bar spans only the clip's width. When both show, the corner at the bottom right stays empty.
    m_vertical->setFrame(QRectF(clipWidth, clipY, verticalWidth, clipHeight));
    m_horizontal->setFrame(QRectF(0, 0, clipWidth, horizontalWidth));
    reflectScrolledClipView();
}

void ScrollView::reflectScrolledClipView()
{
    const QSizeF document = documentView() ? documentView()->frame().size() : QSizeF();
    const QRectF visible = m_clip->bounds();
    const double extraY = document.height() - visible.height();
    const double extraX = document.width() - visible.width();
    // Example: 100 visible of 400 → 0.25. An empty document gives 1, so no knob shows; a ratio
    // above 1 is clamped by setKnobProportion.
    m_vertical->setKnobProportion(document.height() > 0 ? visible.height() / document.height() : 1.0);
    m_horizontal->setKnobProportion(document.width() > 0 ? visible.width() / document.width() : 1.0);
    // The vertical value is 0 at the top, whichever way the document runs.
    const double fromTop = m_clip->isFlipped() ? visible.y() : extraY - visible.y();
    // Example, unflipped: document 400, visible 100, extra 300; visible.y 300 (top) → value 0,
    // visible.y 0 → value 1.
    m_vertical->setValue(extraY > 0 ? fromTop / extraY : 0);
    m_horizontal->setValue(extraX > 0 ? visible.x() / extraX : 0);
}

void ScrollView::scrollToPoint(QPointF point)
{
    m_clip->scrollToPoint(point);
    reflectScrolledClipView();
}

void ScrollView::scrollerMoved(Scroller& scroller)
{
    const QSizeF document = documentView() ? documentView()->frame().size() : QSizeF();
    QPointF origin = m_clip->bounds().topLeft();
    if (&scroller == m_vertical) {
        const double extraY = std::max(0.0, document.height() - m_clip->bounds().height());
        // The inverse of reflectScrolledClipView: value 0 maps to the top in both orientations.
        origin.setY(m_clip->isFlipped() ? scroller.value() * extraY : (1 - scroller.value()) * extraY);
    } else {
        origin.setX(scroller.value() * std::max(0.0, document.width() - m_clip->bounds().width()));
    }
    // Constraining and reflecting here snaps the scrollers to the position actually reached.
    scrollToPoint(origin);
}

void ScrollView::scrollWheel(const Event& event)
{
    const double lineHeight = 10.0;
    // Deltas that are not precise count lines of 10 points.
    const double dx = event.hasPreciseScrollingDeltas() ? event.scrollingDeltaX() : event.scrollingDeltaX() * lineHeight;
    const double dy = event.hasPreciseScrollingDeltas() ? event.scrollingDeltaY() : event.scrollingDeltaY() * lineHeight;
    QPointF origin = m_clip->bounds().topLeft();
    origin.rx() -= dx;
    // Positive dy moves toward the document's top in both orientations: up in y-up bounds, down in
    // flipped ones.
    origin.ry() += m_clip->isFlipped() ? -dy : dy;
    scrollToPoint(origin);
}

} // namespace platform
