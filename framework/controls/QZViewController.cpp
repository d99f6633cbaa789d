/*
 * Places controllers' views and reports their selection changes to a delegate after a delay,
 * collapsing a burst into one report. selectionChanged cancels any pending delivery, stores a
 * fresh record as the current one and schedules performDelayedSelection. That call reports only if
 * its record is still the current one. applySelectionImmediately sends the same record early.
 * QZVisualEffectViewController::loadView wraps the loaded view in a QZVisualEffectView, and
 * optionally in a background view that repaints whenever the preference it reads changes.
 */
#include "framework/controls/QZViewController.h"
#include "framework/common/AppPreferences.h"
#include "framework/controls/QZMultiSplitLayoutArea.h"

#include <QPainter>

using namespace platform;

namespace {

// Both addObserver and removeObserver pass this key with the same context, and the pair must match
// for the observation to be removed.
const QString kEffectViewBackgroundColorKey = QStringLiteral("effectViewBackgroundColor");

} // namespace

// Does nothing if either the view or the container is missing. Otherwise the view takes the
// container's bounds and resizes with it.
void setupViewInContainer(ViewController& controller, View* container, bool hidden)
{
    View* view = controller.view();
    if (!view || !container)
        return;
    view->setFrame(container->bounds());
    view->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    view->setHidden(hidden);
    container->addSubview(view);
}

void setupViewInMultiSplitArea(View* view, QZMultiSplitLayoutArea* area)
{
    if (!view || !area)
        return;
    // Replaces whatever views the area held, leaving this one as the only view.
    area->setViews({view});
    area->setActiveView(view);
    view->setAutoresizingMask(ViewNotSizable); // the split view sets its frames
}

void setupViewInMultiSplitArea(ViewController& controller, QZMultiSplitLayoutArea* area)
{
    setupViewInMultiSplitArea(controller.view(), area);
}

// ---------------------------------------------------------------------------------------------

QZViewController::~QZViewController()
{
    // Stops a pending delivery so that no selection is reported once the controller is being
    // destroyed.
    m_delivery.cancel();
}

void QZViewController::setupViewInContainer(View* container, ActionTarget* target, const QString& changeAction, bool hidden)
{
    ::setupViewInContainer(*this, container, hidden);
    setDelegate(target);
    setChangeAction(changeAction);
}

void QZViewController::setupViewInMultiSplitArea(View* view, QZMultiSplitLayoutArea* area, ActionTarget* target,
                                                 const QString& changeAction)
{
    ::setupViewInMultiSplitArea(view, area);
    setDelegate(target);
    setChangeAction(changeAction);
}

void QZViewController::setupViewInMultiSplitArea(QZMultiSplitLayoutArea* area, ActionTarget* target, const QString& changeAction)
{
    setupViewInMultiSplitArea(view(), area, target, changeAction);
}

void QZViewController::selectionChanged(const QVariant& object)
{
    ActionTarget* target = m_delegate.get();
    // If there is no delegate, no action name, or the delegate doesn't respond to the action,
    // nothing is scheduled. An earlier pending delivery is left as it was.
    if (!target || m_changeAction.isEmpty() || !target->respondsToAction(m_changeAction))
        return;
    m_delivery.cancel(); // the pending record is dropped with it
    // A new record is made for every change, so identity marks the newest one. Two changes with
    // equal objects still get separate records, and only the later one is delivered. For example,
    // changes at 0, 0.1 and 0.2 s give one delivery at about 0.45 s, carrying the third object.
    auto selection = std::make_shared<QZViewControllerDelayedSelection>(object);
    m_currentDelayedSelection = selection;
    // The block keeps only a weak reference. A controller that is gone when the delay ends is
    // simply skipped.
    WeakPtr<QZViewController> self(this);
    m_delivery = MainQueue::after(kSelectionDelay, [self, selection] {
        if (QZViewController* controller = self.get())
            controller->performDelayedSelection(selection);
    });
}

void QZViewController::performDelayedSelection(const std::shared_ptr<QZViewControllerDelayedSelection>& record)
{
    // A stale record is ignored. This covers one that was superseded and one already delivered and
    // reset, so a late timer or a repeated flush delivers nothing.
    if (!record || record != m_currentDelayedSelection)
        return;
    const std::shared_ptr<QZViewControllerDelayedSelection> selection = record; // the argument may be the field
    // The field is cleared before the delegate runs. A delegate that reports a new change from
    // inside performAction therefore starts a fresh cycle and doesn't re-deliver this one.
    m_currentDelayedSelection.reset();
    // Needed when called through applySelectionImmediately while the timer is still pending.
    m_delivery.cancel();
    // The delegate is looked up again because it may have gone during the delay. The action name
    // is read now, not when the change was scheduled.
    if (ActionTarget* target = m_delegate.get())
        target->performAction(m_changeAction, ActionArgument::value(selection->object()));
}

void QZViewController::applySelectionImmediately()
{
    // The field itself is passed, which is why performDelayedSelection copies it before resetting.
    if (m_currentDelayedSelection)
        performDelayedSelection(m_currentDelayedSelection);
}

void QZViewController::patchResponderChain()
{
    // Repeated calls do nothing, so the controller is never inserted into the chain twice.
    if (m_responderChainPatched)
        return;
    ViewController::patchResponderChain();
    m_responderChainPatched = true;
}

// ---------------------------------------------------------------------------------------------

void QZVisualEffectView::viewWillAppearInSplitArea(QZMultiSplitLayoutArea* area)
{
    // Starts the walk at this view's direct subviews.
    recursiveNotifyViewDidAppearInSplitArea(area, subviews());
}

void QZVisualEffectView::recursiveNotifyViewDidAppearInSplitArea(QZMultiSplitLayoutArea* area, const std::vector<View*>& subviews)
{
    const std::vector<View*> views = subviews; // a view told may change the tree
    for (View* view : views) {
        // Any subview that implements QZSplitAreaAppearing is told, whatever its depth in the
        // walk.
        if (auto* appearing = dynamic_cast<QZSplitAreaAppearing*>(view))
            appearing->viewWillAppearInSplitArea(area);
        // The walk descends only through background views. Content that loadView placed inside one
        // is still reached, but other subtrees are not searched.
        if (dynamic_cast<QZVisualEffectViewBackgroundView*>(view))
            recursiveNotifyViewDidAppearInSplitArea(area, view->subviews());
    }
}

QZVisualEffectViewBackgroundView::QZVisualEffectViewBackgroundView(const QRectF& frame) : View(frame)
{
    // The context pointer lets observeValueForKeyPath tell this observation apart from others
    // delivered to the same method.
    AppPreferences::sharedPreferences().addObserver(this, kEffectViewBackgroundColorKey, ObservingOptionNew,
                                                    kQZVisualEffectViewBackgroundViewBackgroundColorChangeContext);
}

QZVisualEffectViewBackgroundView::~QZVisualEffectViewBackgroundView()
{
    AppPreferences::sharedPreferences().removeObserver(this, kEffectViewBackgroundColorKey,
                                                       kQZVisualEffectViewBackgroundViewBackgroundColorChangeContext);
}

void QZVisualEffectViewBackgroundView::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&, const void* context)
{
    if (context == kQZVisualEffectViewBackgroundViewBackgroundColorChangeContext)
        setNeedsDisplay();
}

void QZVisualEffectViewBackgroundView::drawRect(QPainter& painter, const QRectF& dirtyRect)
{
    // The colour is read at draw time, so the redraw requested by the observer picks up the new
    // value. With no colour nothing is painted and what lies below shows through.
    const Color colour = AppPreferences::sharedPreferences().effectViewBackgroundColor();
    if (!colour)
        return;
    painter.save();
    // Source mode replaces the pixels underneath, alpha included, instead of blending over them.
    // save and restore keep this mode from leaking into later drawing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(dirtyRect, colour.toQColor());
    painter.restore();
}

// ---------------------------------------------------------------------------------------------

void QZVisualEffectViewController::loadView()
{
    // The base loader runs only when no view exists yet, so a view a subclass set earlier is kept.
    if (!isViewLoaded())
        ViewController::loadView();
    View* content = view();
    // Recorded even when no wrapper is built; contentView then equals view().
    m_contentView = content;
    if (!content || !wantsVisualEffectsBackground())
        return;
    auto* effect = new QZVisualEffectView(content->frame());
    effect->setBlendingMode(effectiveVisualEffectsBlendingMode());
    effect->setState(VisualEffectView::State::Active);
    // The wrapper takes over the content's resizing behaviour inside whatever container it is
    // later placed in.
    effect->setAutoresizingMask(content->autoresizingMask());
    if (m_usesAppearanceBackgroundColor) {
        auto* background = new QZVisualEffectViewBackgroundView(content->frame());
        background->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        effect->addSubview(background);
        // The chain is effect, then background, then content. The background stretches with the
        // effect view, so the colour fills the whole area behind the content.
        background->addSubview(content);
    } else {
        effect->addSubview(content);
    }
    // From here on, view() returns the wrapper, so the setup helpers place the effect view rather
    // than the content.
    setView(effect);
    // Events from the content skip the wrappers: its next responder is the controller, which
    // patchResponderChain places before the effect view's superview.
    content->setNextResponder(this);
}
