/*
 * Hands double clicks to the next responder and skips the image view's own handling; single clicks
 * get the base handling, then the action is sent to a target that accepts it, but only when
 * enabled and forwarding.
 */
#include "framework/controls/QZImageView.h"

#include "platform/ui/Event.h"

void QZImageView::mouseDown(const platform::Event& event)
{
    if (event.clickCount() == 2) {
        if (platform::Responder* next = nextResponder())
            next->mouseDown(event);
        return;
    }
    ImageView::mouseDown(event);
    platform::ActionTarget* receiver = target();
    if (isEnabled() && m_forwardClicks && event.clickCount() == 1 && !action().isEmpty() && receiver
        && receiver->respondsToAction(action()))
        receiver->performAction(action(), this);
}
