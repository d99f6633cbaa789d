/*
 * Slides a DashboardBackgroundView holding a content view controller's view down over a parent
 * view, and back up again. orderInDashboard moves the content view into the backdrop, adds the
 * backdrop to the parent one height higher, can fade it in, and animates it onto the parent's
 * bounds. orderOutDashboard animates it back up and removes it. Completion blocks hold only a weak
 * reference, so the controller may be destroyed during an animation. m_orderingOut blocks a second
 * order-out while one is running.
 */
#include "src/windows/DashboardBaseController.h"

#include "platform/ui/AnimationContext.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

using namespace platform;

namespace {

// A rectangle moved by its own height to just above where it was (the top is the larger y
// unless the parent is flipped).
QRectF above(const QRectF& rect, const View& parent)
{
    // Example: in a y-up parent, rect (0, 0, 400, 300) becomes (0, 300, 400, 300).
    return rect.translated(0, parent.isFlipped() ? -rect.height() : rect.height());
}

} // namespace

DashboardBaseController::DashboardBaseController(std::shared_ptr<ViewController> viewController, View* parentView,
                                                 VisualEffectView::Material material, bool dragsWindow)
    : m_contentViewController(std::move(viewController)), m_parentView(parentView),
      m_backgroundView(new DashboardBackgroundView(QRectF(), material, dragsWindow))
{
    // The backdrop only keeps a plain pointer; this controller's shared pointer keeps the content
    // controller alive.
    m_backgroundView->setContentViewController(m_contentViewController.get());
}

void DashboardBaseController::setContentViewController(std::shared_ptr<ViewController> viewController)
{
    m_contentViewController = std::move(viewController);
    m_backgroundView->setContentViewController(m_contentViewController.get());
}

DashboardBaseController::~DashboardBaseController()
{
    // Without a backdrop there is nothing left to detach or delete.
    if (!m_backgroundView)
        return; // went with the window's views
    m_backgroundView->removeFromSuperview();
    // The content view is taken out only if it is still inside the backdrop, so a view that has
    // been moved elsewhere is left where it is.
    if (m_contentViewController && m_contentViewController->isViewLoaded()
        && m_contentViewController->view()->superview() == m_backgroundView)
        m_contentViewController->view()->removeFromSuperview(); // back to its controller
    // This controller created the backdrop and deletes it after detaching it.
    delete m_backgroundView.data();
}

void DashboardBaseController::orderInDashboard(bool)
{
    if (!m_parentView || !m_backgroundView || !m_contentViewController)
        return;
    DashboardBackgroundView& background = *m_backgroundView;
    View* content = m_contentViewController->view();
    // Starts just above the parent's visible area (y up) and slides down onto it.
    const QRectF parentBounds = m_parentView->bounds();
    // Parent bounds (0, 0, 800, 600) give a starting frame at y 600.
    background.setFrame(above(parentBounds, *m_parentView));
    background.setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    content->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    // The content view is moved only when it is not already in the backdrop, so a repeated
    // order-in keeps it in place.
    if (content->superview() != &background) {
        content->removeFromSuperview();
        background.addSubview(content);
    }
    // The backdrop is added only when it has no superview, so a repeated order-in never adds it
    // twice.
    if (!background.superview())
        m_parentView->addSubviewAbove(&background, nullptr);
    // The content is laid out before willOrderIn and before the animation starts.
    background.setupDashboardViewFrame();
    willOrderIn();

    // The fade starts at alpha 0 and runs alongside the slide, over kFadeInDuration.
    if (wantsFadeInAnimation()) {
        background.setAlphaValue(0.0);
        AnimationContext::runAnimationGroup([&](AnimationContext& context) {
            context.setDuration(kFadeInDuration);
            animator(background).setAlphaValue(1.0);
        });
    }
    // A weak pointer, because the completion may run after the controller has been destroyed.
    const WeakPtr<DashboardBaseController> self(this);
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(kSlideDuration);
            context.setTimingFunction(TimingFunction::easeOut());
            animator(background).setAlphaValue(1.0);
            animator(background).setFrame(parentBounds);
        },
        [self] {
            // The delegate is told first, then the subclass hook runs.
            if (self && self->m_delegate)
                self->m_delegate->dashboardControllerDidFinishOrderIn(*self.get());
            if (self)
                self->didFinishOrderIn();
        });
}

void DashboardBaseController::orderOutDashboard()
{
    // Does nothing when there is no backdrop, an order-out is already running, or the backdrop is
    // not shown.
    if (!m_backgroundView || m_orderingOut || !m_backgroundView->superview())
        return;
    m_orderingOut = true;
    DashboardBackgroundView& background = *m_backgroundView;
    // The end frame is one height above the current frame, taken from the frame the backdrop has
    // now.
    const QRectF end = above(background.frame(), *background.superview());
    willOrderOut();
    const WeakPtr<DashboardBaseController> self(this);
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(kSlideDuration);
            context.setTimingFunction(TimingFunction::easeIn());
            animator(background).setFrame(end);
        },
        [self] {
            if (!self)
                return;
            // The flag is cleared in the completion, so a later order-out can run again.
            self->m_orderingOut = false;
            if (self->m_backgroundView)
                self->m_backgroundView->removeFromSuperview();
            if (self->m_delegate)
                self->m_delegate->dashboardControllerDidFinishOrderOut(*self.get());
            if (self)
                self->didFinishOrderOut();
        });
}
