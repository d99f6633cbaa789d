/*
 * Shows one line of status text. Each setter stores its value and asks for a redraw only when the
 * value changes. Drawing measures the text and records where it lies in m_textRect, and hit
 * testing and clicks use that rect, so only the text itself is clickable. An animated change fades
 * the view out, sets the text and fades it back in after kFadeInDelay. m_textGeneration and
 * m_fadeGeneration keep a fade that ends late from showing an older text or leaving the view
 * transparent.
 */
#include "framework/controls/QZStatusTextView.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/Event.h"

#include <QPointer>
#include <cmath>

using namespace platform;

// Maps 0 to 3 as listed; any other number, 4 included, gives Natural.
TextAlignment QZTextAlignmentFromPlatform(unsigned alignment)
{
    switch (alignment) {
    case 0: return TextAlignment::Left;
    case 1: return TextAlignment::Right;
    case 2: return TextAlignment::Center;
    case 3: return TextAlignment::Justified;
    default: return TextAlignment::Natural;
    }
}

QZStatusTextView::QZStatusTextView(const QRectF& frame) : View(frame) {}

QZStatusTextView::~QZStatusTextView()
{
    // Cancels main-queue work queued with this view as its owner, which includes the delayed
    // fade-in.
    MainQueue::cancelAll(this);
}

void QZStatusTextView::setText(const QString& text)
{
    // The generation is bumped even when the text is the same, so a fade in flight sees a newer
    // request and does not apply its own text.
    ++m_textGeneration;
    // Strings compare by identity: the same shared data is the same string.
    if (text.constData() == m_text.constData() && text.size() == m_text.size())
        return;
    m_text = text;
    setNeedsDisplay();
}

void QZStatusTextView::setText(const QString& text, bool animated)
{
    if (!animated) {
        setText(text);
        return;
    }
    // The new generation marks this request and also records it as the latest fade.
    const quint64 generation = ++m_textGeneration;
    m_fadeGeneration = generation;
    // QPointer lets the completion tell whether the view was destroyed during the fade-out.
    QPointer<QZStatusTextView> self(this);
    AnimationContext::runAnimationGroup([this](AnimationContext&) { animator(*this).setAlphaValue(0.0); },
                                        [self, text, generation] {
                                            if (!self)
                                                return;
                                            // Example: a fade takes generation 5 and a plain
                                            // setText then makes it 6. When the fade-out ends, 6
                                            // differs from 5 while the fade generation is still 5,
                                            // so the view only fades back in and keeps the plain
                                            // text.
                                            if (self->m_textGeneration != generation) {
                                                // A plain text came since: show it again; a later
                                                // fade shows its own.
                                                if (self->m_fadeGeneration == generation)
                                                    self->doFadeIn();
                                                return;
                                            }
                                            self->setText(text);
                                            QZStatusTextView* view = self.data();
                                            // The view is passed as the owner, so the destructor's
                                            // cancelAll removes this fade-in if it has not run
                                            // yet.
                                            MainQueue::after(kFadeInDelay, [self] {
                                                if (self)
                                                    self->doFadeIn();
                                            }, view);
                                        });
}

void QZStatusTextView::doFadeIn()
{
    AnimationContext::runAnimationGroup([this](AnimationContext&) { animator(*this).setAlphaValue(1.0); });
}

void QZStatusTextView::setFont(const std::optional<Font>& font)
{
    // std::optional compares both presence and value, so setting no font over no font does
    // nothing.
    if (font == m_font)
        return;
    m_font = font;
    setNeedsDisplay();
}

void QZStatusTextView::setTextColor(const Color& color)
{
    // Checking isNull as well means a switch between a null and a non-null colour counts as a
    // change, whatever == says about them.
    if (color == m_textColor && color.isNull() == m_textColor.isNull())
        return;
    m_textColor = color;
    setNeedsDisplay();
}

void QZStatusTextView::setTextAlignment(unsigned alignment)
{
    if (alignment == m_textAlignment)
        return;
    m_textAlignment = alignment;
    setNeedsDisplay();
}

void QZStatusTextView::setTextKern(double kern)
{
    if (kern == m_textKern)
        return;
    m_textKern = kern;
    setNeedsDisplay();
}

void QZStatusTextView::setCenterTextVertically(bool on)
{
    if (on == m_centerTextVertically)
        return;
    m_centerTextVertically = on;
    setNeedsDisplay();
}

TextAttributes QZStatusTextView::textAttributes(const Color& color) const
{
    TextAttributes attributes;
    // Without a set font, the small system label font is used.
    attributes.font = m_font ? *m_font : Font::labelFont(Font::smallSystemFontSize());
    attributes.foregroundColor = color;
    ParagraphStyle paragraph;
    paragraph.alignment = QZTextAlignmentFromPlatform(m_textAlignment);
    // The text stays on one line, and text that is too long is cut at the tail.
    paragraph.lineBreakMode = LineBreakMode::TruncateTail;
    attributes.paragraphStyle = paragraph;
    TextShadow shadow;
    shadow.color = Color::white().withAlpha(0.8);
    shadow.blurRadius = 1.0;
    shadow.offset = QPointF(0, -1);
    attributes.shadow = shadow;
    attributes.kern = m_textKern;
    return attributes;
}

void QZStatusTextView::drawRect(QPainter& painter, const QRectF&)
{
    // Empty text draws nothing and leaves m_textRect as it was last drawn.
    if (m_text.isEmpty())
        return;
    drawText(painter, bounds());
}

void QZStatusTextView::drawText(QPainter& painter, const QRectF& rect)
{
    const Color colour = m_textColor ? m_textColor : SystemColors::label();
    const TextAttributes attributes = textAttributes(colour);
    const QRectF b = bounds();
    const QRectF measured = textBoundingRect(m_text, b.size(), 0, attributes);
    const double w = measured.width(), h = measured.height();
    m_textRect = QRectF(b.x(), b.y(), w, h);
    // The rect follows the alignment horizontally: in a 440-wide view, 100-wide centred text
    // starts at x + 170. Justified and natural alignments stay at the left.
    if (m_textAlignment == AlignRight)
        m_textRect.translate(b.width() - w, 0);
    else if (m_textAlignment == AlignCenter)
        m_textRect.translate((b.width() - w) / 2.0, 0);
    // Centred text is drawn in the measured rect, moved down by half the spare height, truncated.
    // Otherwise the text is drawn in the whole rect, and m_textRect is stretched to the full
    // height so a click anywhere in that column hits it.
    if (m_centerTextVertically) {
        m_textRect.translate(0, std::trunc((rect.height() - h) / 2.0));
        platform::drawText(painter, m_text, m_textRect, attributes);
    } else {
        m_textRect.setHeight(b.height());
        platform::drawText(painter, m_text, rect, attributes);
    }
}

View* QZStatusTextView::hitTest(QPointF point)
{
    if (isHidden())
        return nullptr;
    // The point arrives in the superview's coordinates. A point outside the last drawn text
    // returns null, so the click goes to the views behind.
    const QPointF local = superview() ? convertPointFromView(point, superview()) : point;
    return m_textRect.contains(local) ? this : nullptr;
}

void QZStatusTextView::mouseDown(const Event& event)
{
    m_mouseDownTimestamp = event.timestamp();
    View::mouseDown(event);
}

void QZStatusTextView::mouseUp(const Event& event)
{
    if (m_ignoreMouseEvents) {
        View::mouseUp(event);
        return;
    }
    // Only a release within the double-click interval of the press, and inside the text, counts as
    // a click. Anything else returns without reaching View::mouseUp.
    const bool quick = event.timestamp() - m_mouseDownTimestamp <= Event::doubleClickInterval();
    const QPointF local = convertPointFromView(event.locationInWindow(), nullptr);
    if (!quick || !m_textRect.contains(local))
        return;
    ActionTarget* target = m_target.get();
    // The action is sent only if the target still exists, an action is set and the target answers
    // to it; the view is passed as the argument.
    if (target && !m_action.isEmpty() && target->respondsToAction(m_action))
        target->performAction(m_action, ActionArgument(this));
}
