/*
 * Hosts a scope bar in a window by making one layer both the view's layer and the bar's drawing
 * surface, with the view as delegate of both. Layout, tooltips and redraws are tied together:
 * updateLayout, which setFrame also calls, drops the tooltip rectangles, lays the bar out, marks
 * the layer dirty and rebuilds the rectangles from the new item frames. Mouse events are converted
 * to view coordinates and passed to the bar. Key focus is given only for Tab or Shift-Tab; Tab,
 * Shift-Tab, arrow and space keys then move focus among the bar's buttons or act on the focused
 * one.
 */
#include "framework/controls/QZScopeBarView.h"

#include "framework/common/GeometryFunctions.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/Window.h"

#include <QPainter>

using namespace platform;

const ActionTable& QZScopeBarView::staticActionTable()
{
    // Built on View's table, so inherited actions still resolve; the Tab and Shift-Tab actions
    // dispatched through interpretKeyEvents reach insertTab and insertBacktab here.
    static const ActionTable table = ActionTableBuilder<QZScopeBarView>(&View::staticActionTable())
                                         .action(QStringLiteral("insertTab:"), &QZScopeBarView::insertTab)
                                         .action(QStringLiteral("insertBacktab:"), &QZScopeBarView::insertBacktab)
                                         .build();
    return table;
}

QZScopeBarView::QZScopeBarView(const QRectF& frame) : View(frame), m_scopeLayer(Layer::make())
{
    // Frame, anchor and other property changes below take effect without animation.
    ScopedTransaction noAnimation(true); // the new layer starts at its size, not growing to it
    m_scopeLayer->setDelegate(this);
    m_scopeLayer->setAnchorPoint(QPointF(0, 0));
    m_scopeLayer->setName(QStringLiteral("scope"));
    m_scopeLayer->setMasksToBounds(true);
    // With the anchor at the origin, the frame's origin is the layer's position, so the layer lies
    // exactly over the view's bounds.
    m_scopeLayer->setFrame(QRectF(QPointF(0, 0), frame.size()));
    m_scopeLayer->setNeedsDisplay();
    // The bar draws into the layer it is given, with separate text attributes for buttons and for
    // smaller labels.
    m_bar = std::make_unique<QZScopeBar>(m_scopeLayer, textAttributes(true), textAttributes(false));
    m_bar->setDelegate(this);
    // The layer is assigned before layer backing is turned on, so the view uses this layer and
    // does not create its own.
    setLayer(m_scopeLayer);
    setWantsLayer(true);
}

QZScopeBarView::~QZScopeBarView()
{
    // Tooltip user data holds raw item pointers, so the rectangles go before the bar that owns the
    // items.
    removeAllToolTips();
    m_bar.reset();
    // Cleared after the bar is gone, so the layer cannot call drawLayer on a view being destroyed.
    m_scopeLayer->setDelegate(nullptr);
}

TextAttributes QZScopeBarView::textAttributes(bool forButtons) const
{
    TextAttributes attributes;
    // Labels get 0.9 of the button size: a size of 10 gives 9.
    const double size = Font::smallSystemFontSize() * (forButtons ? 1.0 : 0.9);
    attributes.font = Font::boldSystemFont(size);
    attributes.foregroundColor = Color::white();
    ParagraphStyle paragraph;
    paragraph.lineBreakMode = m_buttonLineBreakMode;
    attributes.paragraphStyle = paragraph;
    attributes.kern = 0.0;
    return attributes;
}

void QZScopeBarView::setButtonLineBreakMode(LineBreakMode mode)
{
    // An unchanged mode skips rebuilding the button attributes.
    if (mode == m_buttonLineBreakMode)
        return;
    m_buttonLineBreakMode = mode;
    // Only the button attributes are renewed; the label attributes keep the mode they were built
    // with.
    m_bar->setButtonTextAttributes(textAttributes(true));
}

// Layout and drawing ------------------------------------------------------------------------

void QZScopeBarView::updateLayout()
{
    // The old rectangles are removed before layout because they hold the previous item frames.
    removeAllToolTips();
    m_bar->updateLayoutForBounds(bounds());
    m_scopeLayer->setNeedsDisplay();
    // Called after layout, since the rectangles are read from each item layer's new frame.
    setupTooltips();
}

void QZScopeBarView::setFrame(const QRectF& frame)
{
    View::setFrame(frame);
    updateLayout();
}

bool QZScopeBarView::isOpaque() const
{
    // A transparent bar background makes the view non-opaque, so views behind it are drawn.
    return !m_bar->transparentBackground();
}

void QZScopeBarView::setupTooltips()
{
    for (const auto& item : m_bar->items()) {
        // Labels, separators and items without text get no rectangle.
        if (item->isLabel() || item->isSeparator() || item->tooltip().isEmpty())
            continue;
        // The item pointer is the user data; stringForToolTip matches it against the current
        // items.
        addToolTipRect(item->layer()->frame(), this, QVariant::fromValue(static_cast<const void*>(item.get())));
    }
}

QString QZScopeBarView::stringForToolTip(View&, int, QPointF, const QVariant& userData)
{
    // Only items still in the bar answer: the rectangles are rebuilt with every layout.
    const void* wanted = userData.value<const void*>();
    for (const auto& item : m_bar->items())
        if (item.get() == wanted)
            return item->tooltip();
    return {};
}

void QZScopeBarView::drawLayer(Layer& layer, QPainter& context)
{
    // Save and restore keep any painter state the bar changes from leaking into later drawing.
    context.save();
    m_bar->drawInRect(context, layer.bounds());
    context.restore();
}

std::optional<ActionRef> QZScopeBarView::actionForLayer(Layer&, const QString& key)
{
    if (key == QStringLiteral("contents"))
        return ActionRef(); // new contents show at once
    return std::nullopt;
}

void QZScopeBarView::updateTrackingAreas()
{
    // The previous area is removed first, so one area at the current bounds remains after each
    // update.
    if (m_trackingArea)
        removeTrackingArea(m_trackingArea.get());
    // Enter, exit and move events are tracked only while the window is key; without them
    // mouseMoved and mouseExited would never reach the bar.
    m_trackingArea = TrackingArea::make(bounds(),
                                        TrackingMouseEnteredAndExited | TrackingMouseMoved | TrackingActiveInKeyWindow,
                                        this);
    addTrackingArea(m_trackingArea);
    View::updateTrackingAreas();
}

void QZScopeBarView::popupMenuForButton(QZScopeBarButton& button, MenuItem* menuItem)
{
    m_bar->popupMenuForButton(button, menuItem, this, *m_scopeLayer, QRectF());
}

void QZScopeBarView::QZScopeBarDidSelectPopupForButton(QZScopeBar&, QZScopeBarButton& button)
{
    popupMenuForButton(button, nullptr);
}

// Pointer -----------------------------------------------------------------------------------

QPointF QZScopeBarView::pointOf(const Event& event) const
{
    // Passing no view converts from window coordinates.
    return convertPointFromView(event.locationInWindow(), nullptr);
}

void QZScopeBarView::mouseDown(const Event& event)
{
    // Kept so each drag can report how far the pointer has moved from the press.
    m_lastMouseDownPoint = pointOf(event);
    m_bar->respondToClickOrTapAtPoint(m_lastMouseDownPoint);
}

void QZScopeBarView::mouseDragged(const Event& event)
{
    const QPointF point = pointOf(event);
    m_bar->respondToMouseDragToPoint(point, QZPointDistance(m_lastMouseDownPoint, point), event.timestamp());
}

void QZScopeBarView::mouseUp(const Event& event)
{
    m_bar->respondToClickOrTapEndAtPoint(pointOf(event), event.timestamp());
}

void QZScopeBarView::mouseMoved(const Event& event)
{
    m_bar->respondToMoveAtPoint(pointOf(event));
}

void QZScopeBarView::mouseExited(const Event&)
{
    m_bar->respondToMouseExit();
}

// Keyboard ----------------------------------------------------------------------------------

bool QZScopeBarView::acceptOrBecomeFirstResponder(bool testOnly) const
{
    // A disabled bar never takes focus.
    if (!m_bar->enabled())
        return false;
    const Event* current = Application::shared().currentEvent();
    // Only a key event can give focus, so a click never focuses the bar.
    if (!current || (current->type() != EventType::KeyDown && current->type() != EventType::KeyUp))
        return false;
    const QString characters = current->charactersIgnoringModifiers();
    // Empty or multi-character input is refused.
    if (characters.size() != 1)
        return false;
    // Tab focuses the first button and Shift-Tab the last; testOnly is passed on so
    // acceptsFirstResponder can ask without moving focus.
    if (characters[0] == QChar(KeyCharacter::Tab))
        return m_bar->setFocusToFirstButton(testOnly);
    if (characters[0] == QChar(KeyCharacter::BackTab))
        return m_bar->setFocusToLastButton(testOnly);
    return false;
}

bool QZScopeBarView::acceptsFirstResponder() const
{
    return acceptOrBecomeFirstResponder(true);
}

bool QZScopeBarView::becomeFirstResponder()
{
    return acceptOrBecomeFirstResponder(false);
}

bool QZScopeBarView::resignFirstResponder()
{
    // Focus is always given up, and no button stays drawn as focused.
    m_bar->setFocusedButton(nullptr);
    return true;
}

void QZScopeBarView::keyDown(const Event& event)
{
    const QString characters = event.charactersIgnoringModifiers();
    const QZScopeBarButton* focused = m_bar->focusedButton();
    // Up or Down on a focused button with a menu opens it; other keys go through
    // interpretKeyEvents to the action table or insertText.
    if (focused && focused->menu() && characters.size() == 1
        && (characters[0] == QChar(FunctionKey::UpArrow) || characters[0] == QChar(FunctionKey::DownArrow))) {
        m_bar->selectFocusedButton();
        return;
    }
    interpretKeyEvents({event});
}

void QZScopeBarView::insertTab()
{
    // Once the bar has no next button, focus leaves to the window's next key view; without a
    // window nothing happens.
    if (!m_bar->moveFocusToNextButton())
        if (Window* owner = window())
            owner->selectNextKeyView();
}

void QZScopeBarView::insertBacktab()
{
    // Once the bar has no previous button, focus leaves to the window's previous key view.
    if (!m_bar->moveFocusToPreviousButton())
        if (Window* owner = window())
            owner->selectPreviousKeyView();
}

void QZScopeBarView::insertText(const QString& text)
{
    // Space selects the focused button; other text goes to View.
    if (text == QStringLiteral(" "))
        m_bar->selectFocusedButton();
    else
        View::insertText(text);
}
