/*
 * Builds a controller's view lazily, deletes that view only when no Qt parent owns it, and can
 * splice the controller into the view's responder chain.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/View.h"

namespace platform {

ViewController::~ViewController()
{
    View* view = dynamic_cast<View*>(m_view.data());
    // Unpatches the chain, so the view does not keep pointing at a destroyed controller.
    if (view && view->nextResponder() == this)
        view->setNextResponder(nextResponder());
    if (view && !view->parentWidget())
        delete view;
}

View* ViewController::view()
{
    if (!m_view) {
        loadView();
        // A loadView override that sets no view still yields an empty View.
        if (!m_view)
            setView(new View);
        viewDidLoad();
    }
    return dynamic_cast<View*>(m_view.data());
}

void ViewController::setView(View* view)
{
    View* old = dynamic_cast<View*>(m_view.data());
    if (old == view)
        return;
    if (old && !old->parentWidget())
        delete old;
    m_view = view;
}

void ViewController::loadView()
{
    auto* view = new View;
    if (m_form) {
        m_form(*view);
        // A form sizes the widget it fills; a widget not yet shown hears of that only later.
        view->setFrameSize(QSizeF(view->size()));
    }
    setView(view);
}

void ViewController::viewDidLoad() {}

void ViewController::patchResponderChain()
{
    View* view = this->view();
    // Without this check, a second call would make the controller its own next responder.
    if (!view || view->nextResponder() == this)
        return;
    setNextResponder(view->nextResponder());
    view->setNextResponder(this);
}

} // namespace platform
