// Pointer handling, selection, popups and keyboard focus of the scope bar.
#include "framework/controls/QZScopeBar.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"

using namespace platform;

namespace {

// Minimum drag distance before a pressed, selected item starts a drag. It is compared with the
// distance argument using >=, so exactly 4.0 already drags.
constexpr double kDragThreshold = 4.0;

} // namespace

// Pointer messages

void QZScopeBar::respondToClickOrTapAtPoint(QPointF point)
{
    // A disabled bar ignores the press entirely and leaves the pressed and highlight states as
    // they were.
    if (!m_enabled)
        return;
    // Cleared on every event, so it reports only whether this event opened a popup.
    m_didDisplayPopupInResponseToEvent = false;
    const ButtonRef hit = sharedButton(findButtonAtPoint(point));
    QZScopeBarButton* pressed = findPressedButton();
    if (pressed && pressed != hit.get())
        pressed->setPressed(false);
    if (!hit || !hit->enabled())
        return;
    m_clickedButtonPoint = point;
    // Example: with splitPopupButton true, an item with a menu opens its popup only if the point
    // is in the popup part; otherwise the item is pressed and selection waits for the release.
    // With split off, any point on the item opens the popup.
    if (hit->makesPopupRequest() && (!hit->splitPopupButton() || pointInPopupButton(point, *hit))) {
        showPopupForButton(hit.get());
        m_didDisplayPopupInResponseToEvent = true;
    } else {
        hit->setPressed(true);
    }
    hit->setHighlighted(false);
}

// Selection happens only on release over the same item that was pressed; releasing elsewhere just
// unpresses it.
void QZScopeBar::respondToClickOrTapEndAtPoint(QPointF point, double)
{
    if (!m_enabled)
        return;
    m_didDisplayPopupInResponseToEvent = false;
    const ButtonRef pressed = sharedButton(findPressedButton());
    const ButtonRef hit = sharedButton(findButtonAtPoint(point));
    if (pressed) {
        pressed->setPressed(false);
        if (pressed == hit)
            selectButton(pressed.get());
    }
    // The delegate may have removed the item meanwhile.
    if (hit && hit->owner() == this && hit->enabled()) {
        hit->setHighlighted(true);
        hit->setPopupHighlighted(pointInPopupButton(point, *hit));
    }
    m_previouslyPressedButton.reset();
}

void QZScopeBar::respondToMoveAtPoint(QPointF point)
{
    if (!m_enabled)
        return;
    m_didDisplayPopupInResponseToEvent = false;
    QZScopeBarButton* hit = findButtonAtPoint(point);
    QZScopeBarButton* highlighted = findHighlightButton();
    if (highlighted && highlighted != hit)
        highlighted->setHighlighted(false);
    if (hit && hit->enabled()) {
        hit->setHighlighted(true);
        hit->setPopupHighlighted(pointInPopupButton(point, *hit));
    }
}

// First checks whether a drag should start. Otherwise it tracks the pointer leaving and
// re-entering the pressed item, the way a push button does.
void QZScopeBar::respondToMouseDragToPoint(QPointF point, double distance, double)
{
    if (!m_enabled)
        return;
    m_didDisplayPopupInResponseToEvent = false;
    const ButtonRef pressed = sharedButton(findPressedButton());
    if (pressed && m_buttonsDragable && distance >= kDragThreshold && pressed->selected()) {
        pressed->setPressed(false);
        // Converts the original press point into the item's layer to find where the item was
        // grabbed. For example, a press at bar x 50 on an item whose layer starts at x 40 gives
        // grip x 10, and a drag to x 80 reports 70 as the item's origin.
        const QPointF grip = pressed->layer()->convertPointFrom(m_clickedButtonPoint, m_layer.get());
        if (m_delegate)
            m_delegate->QZScopeBarRequestsDragStartForButton(*this, *pressed, point - grip,
                                                             pressed->imageRepresentation());
        return;
    }
    const ButtonRef hit = sharedButton(findButtonAtPoint(point));
    // Leaving the pressed item remembers it and releases it. Coming back over the remembered item
    // presses it again, so a release over it still selects it.
    if (pressed && hit != pressed) {
        m_previouslyPressedButton = pressed;
        pressed->setPressed(false);
    } else if (hit && hit == m_previouslyPressedButton.lock()) {
        hit->setPressed(true);
    }
}

void QZScopeBar::respondToMouseExit()
{
    if (!m_enabled)
        return;
    m_didDisplayPopupInResponseToEvent = false;
    clearHighlights();
}

bool QZScopeBar::isPointInSelectedButton(QPointF point) const
{
    const QZScopeBarButton* button = findButtonAtPoint(point);
    return button && button->selected();
}

bool QZScopeBar::pointInPopupButton(QPointF point, const QZScopeBarButton& button) const
{
    return button.pointInPopupButton(button.layer()->convertPointFrom(point, m_layer.get()));
}

void QZScopeBar::resetHighlightsForButtonAtPoint(QPointF point)
{
    if (QZScopeBarButton* button = findButtonAtPoint(point)) {
        button->setPopupHighlighted(false);
        button->setPopupPressed(false);
        button->setHighlighted(false);
    }
}

void QZScopeBar::clearHighlights()
{
    for (const ButtonRef& item : m_items)
        item->setHighlighted(false);
}

void QZScopeBar::clearPressed()
{
    for (const ButtonRef& item : m_items)
        item->setPressed(false);
}

// Selection

void QZScopeBar::selectButton(QZScopeBarButton* button)
{
    // Selection depends on m_buttonMode: 1 toggles just this item, 0 deselects the previous item
    // and selects this one, and any other value only deselects the previous item. Non-selectable
    // items change nothing, but the delegate hears of every call made with a non-null item.
    const ButtonRef item = sharedButton(button);
    if (!item)
        return;
    if (item->selectable()) {
        if (m_buttonMode == 1) {
            item->setSelected(!item->selected());
        } else {
            QZScopeBarButton* selected = findSelectedButton();
            if (selected && selected != item.get())
                selected->setSelected(false);
            if (m_buttonMode == 0)
                item->setSelected(true);
        }
    }
    if (m_delegate)
        m_delegate->QZScopeBarDidSelectButton(*this, *item);
}

void QZScopeBar::setSelectedButton(QZScopeBarButton* button)
{
    // Unlike selectButton, this ignores selectable and the mode and does not notify the delegate;
    // a null button leaves the current selection alone.
    if (!button)
        return;
    if (QZScopeBarButton* selected = findSelectedButton())
        selected->setSelected(false);
    button->setSelected(true);
}

void QZScopeBar::selectButtonRepresentingObject(const void* object)
{
    setSelectedButton(buttonRepresentingObject(object));
}

// Popups

void QZScopeBar::showPopupForButton(QZScopeBarButton* button)
{
    // The item shows as pressed while the delegate handles the popup and is released afterwards.
    // popupPressed stays true until a later call such as resetHighlightsForButtonAtPoint clears
    // it.
    const ButtonRef item = sharedButton(button);
    if (!item)
        return;
    item->setPopupPressed(true);
    item->setPressed(true);
    if (m_delegate)
        m_delegate->QZScopeBarDidSelectPopupForButton(*this, *item);
    item->setPressed(false);
}

// The small system font is used only for this popup and the previous font is restored afterwards;
// the minimum width is set to the item's width. With a menu item, x is origin.x - ((indent + 1) *
// 12 + 9) + 8, so indent 0 gives origin.x - 13, and y is origin.y plus the frame height less 1.
// Without one, the menu sits at origin.x + 1, origin.y - 4.
void QZScopeBar::popupMenuForButton(QZScopeBarButton& button, MenuItem* menuItem, View* view, const Layer& layer,
                                    const QRectF&)
{
    const std::shared_ptr<Menu> menu = button.menu();
    if (!menu)
        return;
    const std::optional<QFont> previousFont = menu->font();
    menu->setFont(Font::systemFont(Font::smallSystemFontSize()).toQFont());
    const QRectF frame = button.layer()->frame();
    menu->setMinimumWidth(frame.width());
    const QPointF origin = button.layer()->convertPointTo(QPointF(0, 0), &layer);
    const double height = frame.height() - 1;
    QPointF location;
    if (menuItem)
        location = QPointF(origin.x() - ((menuItem->indentationLevel() + 1) * 12 + 9) + 8, origin.y() + height);
    else
        location = QPointF(origin.x() + 1, origin.y() - 4);
    menu->popUpMenuPositioningItem(menuItem, location, view);
    menu->setFont(previousFont);
}

// Keyboard focus

int QZScopeBar::focusableButtonIndexBeginningAtIndex(int index, int direction) const
{
    // Walks from index in steps of direction and returns the first item that canFocus, or -1 once
    // the walk leaves the list; a negative start or one past the end finds nothing. Example: for
    // items label, button, separator, index 0 with direction 1 gives 1.
    if (index < 0)
        return -1;
    for (int i = index; i >= 0 && i < int(m_items.size()); i += direction)
        if (m_items[size_t(i)]->canFocus())
            return i;
    return -1;
}

bool QZScopeBar::setFocusToButtonBeginningAtIndex(int index, int direction, bool testOnly)
{
    const int found = focusableButtonIndexBeginningAtIndex(index, direction);
    if (found < 0)
        return false;
    if (!testOnly)
        setFocusedButton(m_items[size_t(found)].get());
    return true;
}

bool QZScopeBar::setFocusToFirstButton(bool testOnly) { return setFocusToButtonBeginningAtIndex(0, 1, testOnly); }

bool QZScopeBar::setFocusToLastButton(bool testOnly)
{
    // On an empty bar the start index is -1, so this returns false.
    return setFocusToButtonBeginningAtIndex(int(m_items.size()) - 1, -1, testOnly);
}

void QZScopeBar::setFocusedButton(QZScopeBarButton* button)
{
    // Passing null just removes focus from the current item.
    if (QZScopeBarButton* focused = focusedButton())
        focused->setFocused(false);
    if (button)
        button->setFocused(true);
}

bool QZScopeBar::moveFocusToNextButtonWithDirection(int direction)
{
    const int focused = findFocusedButtonIndex();
    if (focused < 0)
        return false;
    // Starts one step past the focused item so the same item is not found again; at either end the
    // call returns false and focus stays where it is.
    return setFocusToButtonBeginningAtIndex(focused + direction, direction, false);
}

bool QZScopeBar::moveFocusToNextButton() { return moveFocusToNextButtonWithDirection(1); }
bool QZScopeBar::moveFocusToPreviousButton() { return moveFocusToNextButtonWithDirection(-1); }

void QZScopeBar::selectFocusedButton()
{
    QZScopeBarButton* focused = focusedButton();
    if (!focused)
        return;
    // Keyboard activation opens the popup only for non-split items, whose whole body is the popup.
    // Split items are selected instead, as a click outside their popup part would do.
    if (focused->makesPopupRequest() && !focused->splitPopupButton())
        showPopupForButton(focused);
    else
        selectButton(focused);
}
