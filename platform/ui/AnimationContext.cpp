/*
 * Keeps a stack of animation contexts, with a permanent default context at the bottom, and starts
 * timed animations of single properties in whichever context is innermost. beginGrouping pushes a
 * context with a fresh Group. Each PropertyAnimation made under it raises the group's pending
 * count and lowers it once when it ends or is stopped. endGrouping pops the context and closes the
 * group, whose completion runs when the count reaches zero. A table keyed by owner pointer and
 * property key lets a newer animation stop the running one of the same property. The Animator
 * proxies capture the current value and interpolate toward the target.
 */
#include "platform/ui/AnimationContext.h"

#include "platform/core/MainQueue.h"
#include "platform/graphics/Animation.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QPointer>
#include <map>
#include <vector>

namespace platform {

// The animations one group started, counted until its completion may run.
struct AnimationContext::Group {
    // Animations made with this group that have not yet ended or been stopped.
    int pending = 0;
    // Set by endGrouping. Until then a zero count does not finish, because the changes may still
    // add animations.
    bool closed = false;
    // Makes finish idempotent, so the completion runs at most once.
    bool finished = false;
    std::function<void()> completion;

    void animationEnded()
    {
        // Example: three animations started, then the group closed. The count goes 3, 2, 1, 0 as
        // they end, and only the last one finishes the group.
        --pending;
        if (closed && pending == 0)
            finish();
    }
    void close()
    {
        closed = true;
        if (pending == 0) // nothing to wait for: at the next turn, as after any change
            MainQueue::async([self = this->shared()] { self->finish(); });
    }
    void finish()
    {
        if (finished)
            return;
        finished = true;
        if (completion)
            completion();
    }
    std::shared_ptr<Group> shared();
    // Weak link to the shared_ptr that owns this group, set in beginGrouping. close turns it into
    // a strong capture, so the group outlives its popped context until the queued finish runs.
    std::weak_ptr<Group> self;
};

std::shared_ptr<AnimationContext::Group> AnimationContext::Group::shared()
{
    return self.lock();
}

namespace {

// Index 0 is the default context, which has no group, so current() always has an element.
// endGrouping refuses to pop it.
std::vector<std::unique_ptr<AnimationContext>>& contexts()
{
    static std::vector<std::unique_ptr<AnimationContext>> stack = [] {
        std::vector<std::unique_ptr<AnimationContext>> initial;
        initial.push_back(std::make_unique<AnimationContext>()); // outside any group
        return initial;
    }();
    return stack;
}

// One property of one object (a view, a window's widget) moving to a value.
class PropertyAnimation : public TimedAnimation {
public:
    using Apply = std::function<void(double t)>;
    // The group is null for the default context, and then nothing is counted.
    PropertyAnimation(QObject& owner, QString key, Apply apply, std::shared_ptr<AnimationContext::Group> group)
        : m_view(&owner), m_key(std::move(key)), m_apply(std::move(apply)), m_group(std::move(group))
    {
        if (m_group)
            ++m_group->pending;
    }

    void setCurrentProgress(double progress) override
    {
        TimedAnimation::setCurrentProgress(progress);
        // At the end the exact target is applied instead of the eased value. Nothing is applied
        // once the owner is destroyed.
        if (m_view)
            m_apply(progress >= 1.0 ? 1.0 : currentValue());
    }

    const QObject* view() const { return m_view.data(); }
    const QString& key() const { return m_key; }

protected:
    // Stopping also counts as finishing, so a replaced animation still releases its group's count.
    void didEnd() override { finished(); }
    void didStop() override { finished(); }

private:
    void finished();
    QPointer<QObject> m_view;
    QString m_key;
    Apply m_apply;
    std::shared_ptr<AnimationContext::Group> m_group;
    bool m_finished = false;
};

// The running animation of each view property: a newer one replaces it.
std::map<std::pair<const QObject*, QString>, std::weak_ptr<PropertyAnimation>>& running()
{
    static std::map<std::pair<const QObject*, QString>, std::weak_ptr<PropertyAnimation>> animations;
    return animations;
}

void PropertyAnimation::finished()
{
    if (m_finished)
        return;
    // The guard makes sure each animation lowers its group's count only once.
    m_finished = true;
    auto& table = running();
    // The slot is erased only while it still names this animation; a different animation holding
    // the slot is left in place.
    if (auto found = table.find({view(), m_key}); found != table.end() && found->second.lock().get() == this)
        table.erase(found);
    if (m_group)
        m_group->animationEnded();
}

} // namespace

void animateProperty(QObject& owner, const QString& key, const std::function<void(double t)>& apply)
{
    // Any running animation of the same owner and key is stopped first, so its group sees it end.
    // With a duration of zero or less, apply(1.0) runs synchronously and nothing is recorded.
    const std::pair<const QObject*, QString> slot(&owner, key);
    if (auto found = running().find(slot); found != running().end())
        if (std::shared_ptr<PropertyAnimation> previous = found->second.lock())
            previous->stopAnimation();
    AnimationContext& context = AnimationContext::current();
    if (context.duration() <= 0.0) {
        apply(1.0);
        return;
    }
    // The group is taken from the context current at the call, so the animation counts against
    // that group.
    auto animation = std::make_shared<PropertyAnimation>(owner, key, apply, context.group());
    animation->setDuration(context.duration());
    animation->setTimingFunction(context.timingFunction());
    // The table holds the animation only weakly.
    running()[slot] = animation;
    animation->startAnimation();
}

namespace {

// A view's property, applied while the view lives.
void animate(View& view, const QString& key, const std::function<void(View& view, double t)>& apply)
{
    // The closure checks the view's lifetime itself before every apply.
    QPointer<View> guarded(&view);
    animateProperty(view, key, [guarded, apply](double t) {
        if (guarded)
            apply(*guarded, t);
    });
}

template <typename T>
T mixed(const T& from, const T& to, double t)
{
    // Returns the target unchanged at t ≥ 1. Otherwise it extracts T from the variant that
    // interpolate returns.
    return t >= 1.0 ? to : std::get<T>(interpolate(from, to, t));
}

} // namespace

void AnimationContext::runAnimationGroup(const std::function<void(AnimationContext&)>& changes, std::function<void()> completion)
{
    // The completion is stored on the new context before the changes run. If they start no
    // animations, or all run with zero duration, close queues it for the next main-queue turn
    // instead of calling it synchronously.
    beginGrouping();
    current().setCompletionHandler(std::move(completion));
    if (changes)
        changes(current());
    endGrouping();
}

void AnimationContext::beginGrouping()
{
    auto context = std::make_unique<AnimationContext>();
    context->m_group = std::make_shared<Group>();
    // Required before any close, since Group::shared locks this link.
    context->m_group->self = context->m_group;
    contexts().push_back(std::move(context));
}

void AnimationContext::endGrouping()
{
    if (contexts().size() <= 1)
        return; // unbalanced: the default context stays
    // Copying the group before the pop keeps it alive after its context is destroyed.
    std::shared_ptr<Group> group = contexts().back()->m_group;
    contexts().pop_back();
    group->close();
}

AnimationContext& AnimationContext::current()
{
    return *contexts().back();
}

void AnimationContext::setCompletionHandler(std::function<void()> completion)
{
    // On the default context there is no group, so the completion is dropped.
    if (m_group)
        m_group->completion = std::move(completion);
}

void Animator::setFrame(const QRectF& frame)
{
    // The start is the frame as it is now, mid-flight if an animation of it is running. The
    // replacement therefore continues without a jump.
    const QRectF from = m_view.frame();
    animate(m_view, QStringLiteral("frame"), [from, frame](View& view, double t) { view.setFrame(mixed(from, frame, t)); });
}

void Animator::setFrameOrigin(QPointF origin)
{
    const QPointF from = m_view.frame().topLeft();
    animate(m_view, QStringLiteral("frameOrigin"),
            [from, origin](View& view, double t) { view.setFrameOrigin(mixed(from, origin, t)); });
}

void Animator::setFrameSize(QSizeF size)
{
    // Sizes go through QRectF at the origin and come back out through size().
    const QRectF from(QPointF(), m_view.frame().size());
    const QRectF to(QPointF(), size);
    animate(m_view, QStringLiteral("frameSize"), [from, to](View& view, double t) { view.setFrameSize(mixed(from, to, t).size()); });
}

void Animator::setAlphaValue(double alpha)
{
    const double from = m_view.alphaValue();
    animate(m_view, QStringLiteral("alphaValue"), [from, alpha](View& view, double t) { view.setAlphaValue(mixed(from, alpha, t)); });
}

void WindowAnimator::setFrame(const QRectF& frame)
{
    const QRectF from = m_window.frame();
    // The animation is keyed to the window's widget, so apply stops when that widget is destroyed.
    // The raw Window pointer is used without its own check.
    Window* window = &m_window;
    animateProperty(*window->widget(), QStringLiteral("frame"),
                    [window, from, frame](double t) { window->setFrame(mixed(from, frame, t), true); });
}

void WindowAnimator::setAlphaValue(double alpha)
{
    const double from = m_window.alphaValue();
    Window* window = &m_window;
    animateProperty(*window->widget(), QStringLiteral("alphaValue"),
                    [window, from, alpha](double t) { window->setAlphaValue(mixed(from, alpha, t)); });
}

void Animator::setValue(const QString& property, double value)
{
    // A property the view never registered is ignored, and no animation starts.
    if (!m_view.hasAnimatableProperty(property))
        return;
    const double from = m_view.animatableProperty(property);
    animate(m_view, property, [property, from, value](View& view, double t) {
        view.setAnimatableProperty(property, mixed(from, value, t));
    });
}

} // namespace platform
