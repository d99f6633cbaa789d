/*
 * Panels start titled, closable and resizable; one set to become key only if needed becomes key
 * only while its first responder is a view that accepts first responder.
 */
#include "platform/ui/Panel.h"

#include "platform/ui/View.h"

namespace platform {

Panel::Panel(const QRectF& contentRect) : Window(contentRect)
{
    setStyleMask(WindowStyleTitled | WindowStyleClosable | WindowStyleResizable);
}

bool Panel::canBecomeKeyWindow() const
{
    if (!m_becomesKeyOnlyIfNeeded)
        return true;
    auto* view = dynamic_cast<View*>(firstResponder());
    return view && view->acceptsFirstResponder();
}

} // namespace platform
