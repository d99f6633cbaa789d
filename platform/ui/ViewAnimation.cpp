/*
 * Drives several views through frame moves and fades as a timed animation advances. The first
 * progress step, or any step at zero, resolves each entry's start and end frames from the views as
 * they are then. Every later step sets each live view's frame to the eased mix of those frames and
 * sets its alpha for fades. didEnd hides faded-out views and clears the started flag, so a rerun
 * resolves afresh.
 */
#include "platform/ui/ViewAnimation.h"

#include "platform/graphics/Animation.h"
#include "platform/ui/View.h"

namespace platform {

View* ViewAnimation::Entry::view() const
{
    // Null when the target was destroyed or is not a View; every loop here skips such entries.
    return dynamic_cast<View*>(target.data());
}

ViewAnimation::ViewAnimation(std::vector<Entry> entries) : TimedAnimation(0.25, AnimationCurve::EaseInOut), m_entries(std::move(entries)) {}

// Start and end frames are taken when the animation starts: unset ones are where the view is.
void ViewAnimation::resolve()
{
    m_resolved.clear();
    for (const Entry& entry : m_entries) {
        const View* view = entry.view();
        const QRectF current = view ? view->frame() : QRectF();
        m_resolved.push_back({entry.startFrame.value_or(current), entry.endFrame.value_or(current)});
        // A fading-in view is made transparent before it is shown, so it never flashes at full
        // alpha.
        if (View* v = entry.view(); v && entry.effect == Effect::FadeIn) {
            v->setAlphaValue(0.0);
            v->setHidden(false);
        }
    }
}

void ViewAnimation::setCurrentProgress(double progress)
{
    // Re-resolving at zero means a restarted animation begins from where the views stand at that
    // moment.
    if (progress <= 0.0 || !m_started) {
        resolve();
        m_started = true;
    }
    TimedAnimation::setCurrentProgress(progress);
    const double t = currentValue();
    // Both sizes bound the loop because setViewAnimations can replace the entries without
    // resolving them again.
    for (size_t i = 0; i < m_entries.size() && i < m_resolved.size(); ++i) {
        View* view = m_entries[i].view();
        if (!view)
            continue;
        // The last frame lands exactly on the end frame, whatever rounding the mix does.
        const QRectF frame = t >= 1.0 ? m_resolved[i].end : std::get<QRectF>(interpolate(m_resolved[i].start, m_resolved[i].end, t));
        view->setFrame(frame);
        if (m_entries[i].effect == Effect::FadeIn)
            view->setAlphaValue(t);
        else if (m_entries[i].effect == Effect::FadeOut)
            view->setAlphaValue(1.0 - t);
    }
}

void ViewAnimation::didEnd()
{
    // Cleared so the next run takes its frames afresh.
    m_started = false;
    for (const Entry& entry : m_entries) {
        if (View* view = entry.view(); view && entry.effect == Effect::FadeOut) {
            view->setHidden(true);
            // Alpha is reset to 1 so that showing the view again makes it visible.
            view->setAlphaValue(1.0);
        }
    }
}

} // namespace platform
