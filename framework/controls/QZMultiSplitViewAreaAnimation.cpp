// Hiding and revealing areas of a multi-split view with an animated change of their length.
#include "framework/controls/QZMultiSplitView.h"
#include "platform/core/Log.h"

#include <cmath>

namespace {

// Used by hideAreaNamed and revealAreaNamed, and in place of any negative duration.
constexpr double kDefaultAreaAnimationDuration = 0.25;
constexpr unsigned kHideCurve = 1;   // cubic ease-in
constexpr unsigned kRevealCurve = 2; // cubic ease-out

} // namespace

// What a running hide or reveal moves: each area from its full length times `from` to times `to`.
struct QZMultiSplitView::SizingContext {
    // One area being animated and its full length: its current size when hiding, or the length the
    // layout gives it when revealing.
    struct AreaInfo {
        Area* area;
        double size;
    };
    // Hiding keeps these defaults and shrinks from the full length to nothing; revealing sets them
    // to 0 and 1.
    double from = 1.0;
    double to = 0.0;
    std::vector<AreaInfo> infos;
    // Run once by finishSizingAnimation, after the last step has been laid out.
    Completion completion;
};

void QZMultiSplitView::hideAreasWithNames(const QStringList& names, double duration, Completion completion)
{
    animateAreasWithNames(names, true, false, duration, std::move(completion));
}

void QZMultiSplitView::revealAreasWithNames(const QStringList& names, double duration, Completion completion)
{
    animateAreasWithNames(names, false, true, duration, std::move(completion));
}

void QZMultiSplitView::hideAreaNamed(const QString& name)
{
    hideAreasWithNames({name}, kDefaultAreaAnimationDuration);
}

void QZMultiSplitView::revealAreaNamed(const QString& name)
{
    revealAreasWithNames({name}, kDefaultAreaAnimationDuration);
}

void QZMultiSplitView::animateAreasWithNames(const QStringList& names, bool hide, bool reveal, double duration,
                                             Completion completion)
{
    // Only one hide or reveal runs at a time; a second request is dropped and its completion never
    // runs.
    if (m_areaSizingAnimation) {
        platform::logLine(QStringLiteral("QZMultiSplitView - Warning: Attempt to restart areaSizingAnimation while it is still running"));
        return;
    }
    if (!hide && !reveal)
        return;
    // Shared so that the animation's QVariant context and both callbacks reach the same areas and
    // completion.
    auto context = std::make_shared<SizingContext>();
    for (const QString& name : names)
        if (Area* area = areaWithName(name))
            context->infos.push_back({area, 0.0});
    // When no named area is found, no animation starts and the completion is not called.
    if (context->infos.empty())
        return;
    if (duration < 0)
        duration = kDefaultAreaAnimationDuration;

    unsigned curve = kHideCurve;
    if (hide) {
        // A hidden area's full length is the size it has now, before any step has shrunk it.
        for (SizingContext::AreaInfo& info : context->infos)
            info.size = info.area->currentSize();
    } else {
        // Towards the length the tree gives the areas now, not the one they had before.
        for (const SizingContext::AreaInfo& info : context->infos)
            info.area->setHidden(false);
        // Lays the tree out with the areas shown to learn their lengths; each found area gets its
        // active view sized to the full rectangle, its current size set, and that length stored as
        // the target.
        m_sizing.walkArea(*m_root, m_root->frame(), true,
                          [&context](Area& area, const QRectF& rect, Area&, const QRectF&, int, double length) {
                              for (SizingContext::AreaInfo& info : context->infos) {
                                  if (info.area != &area)
                                      continue;
                                  if (View* view = area.activeView())
                                      view->setFrame(QRectF(QPointF(0, 0), rect.size()));
                                  area.setCurrentSize(length);
                                  info.size = length;
                              }
                              return true;
                          });
        curve = kRevealCurve;
        context->from = 0.0;
        context->to = 1.0;
    }
    for (const SizingContext::AreaInfo& info : context->infos) {
        // Revealed areas start at a fixed length of 0; areas being hidden keep their length until
        // the first step.
        info.area->setAnimating(true);
        if (reveal && !hide)
            info.area->setAnimatedFixedSize(0);
    }
    if (reveal && !hide) {
        layoutAll(); // the areas come in at length 0, their views already at full size inside
        for (const SizingContext::AreaInfo& info : context->infos)
            if (auto* appearing = dynamic_cast<QZSplitAreaAppearing*>(info.area->activeView()))
                appearing->viewWillAppearInSplitArea(info.area);
    }
    context->completion = std::move(completion);
    // This view is both the value delegate, which gets each step in valueAnimation, and the
    // animation delegate, which is told when the animation ends.
    m_areaSizingAnimation = QZValueAnimation::makeWithTarget(duration, curve, static_cast<QZValueAnimationDelegate*>(this),
                                                             QVariant::fromValue(context));
    m_areaSizingAnimation->setDelegate(this);
    m_areaSizingAnimation->startAnimation();
}

void QZMultiSplitView::valueAnimation(QZValueAnimation&, double progress, const QVariant& contextValue)
{
    const auto context = contextValue.value<std::shared_ptr<SizingContext>>();
    if (!context)
        return;
    // Example: hiding an area of 240 at progress 0.25 gives ratio 0.75 and length 180; revealing
    // it at progress 0.5 gives 120.
    const double ratio = context->from + (context->to - context->from) * progress;
    for (const SizingContext::AreaInfo& info : context->infos)
        info.area->setAnimatedFixedSize(std::round(info.size * ratio));
    layoutAll();
}

void QZMultiSplitView::finishSizingAnimation()
{
    // Moved out first, so isSizingAnimationRunning is false again by the time the completion runs,
    // and a new hide or reveal may start from it.
    const std::shared_ptr<QZValueAnimation> animation = std::move(m_areaSizingAnimation);
    const auto context = animation->context().value<std::shared_ptr<SizingContext>>();
    if (!context)
        return;
    for (const SizingContext::AreaInfo& info : context->infos) {
        info.area->setAnimating(false);
        // Areas that ended at length 0, as a hide does at its end, become hidden; revealed areas
        // end at their full length and stay shown.
        if (info.area->animatedFixedSize() == 0)
            info.area->setHidden(true);
    }
    layoutAll();
    // Dividers next to areas that appeared or vanished get their tracking areas rebuilt.
    updateTrackingAreas();
    if (context->completion)
        context->completion();
}
