// The state sequences of QZMarker: activation, deactivation, reveal, conceal and wobble.
// Every step is one transaction; each sequence chains its steps through completion blocks,
// which hold the marker weakly so that a marker released mid-sequence simply stops.

#include "framework/controls/QZMarker.h"

#include "platform/graphics/Transaction.h"

using platform::TimingFunction;
using platform::Transaction;

namespace {

// Step lengths handed to Transaction::setAnimationDuration. Activation overshoots and then
// settles. Deactivation with an underdrive reuses the same two lengths. The reveal lengths are the
// defaults that reveal() passes to revealMultipleMarkers.
constexpr double kActivationOverdriveDuration = 0.11;
constexpr double kActivationSettleDuration = 0.04;
constexpr double kDeactivationDuration = 0.07;
constexpr double kRevealGrowDuration = 0.15;
constexpr double kRevealShrinkDuration = 0.1;
// Each amplitude is passed twice to QZWobbleAnimateLayers. A single marker wobbles wider than a
// set wobbled together.
constexpr double kWobbleAmplitude = 12.0;
constexpr double kMultipleWobbleAmplitude = 8.0;

// Both wobble entry points share this one factor sequence. As a function-local static it is built
// once, on the first call.
const std::vector<double>& wobbleFactors()
{
    static const std::vector<double> factors{1, -1, 2, -2, 3, -3, 5, -5, 9, -9};
    return factors;
}

// Opens a transaction of one animation step.
void beginStep(double duration, const TimingFunction& timing, std::function<void()> completion)
{
    // The caller sets the layer changes and then commits. The completion is attached before any
    // change, so it fires when this transaction's animations end. An empty completion is not
    // installed.
    Transaction::begin();
    Transaction::setAnimationDuration(duration);
    Transaction::setAnimationTimingFunction(timing);
    if (completion)
        Transaction::setCompletionBlock(std::move(completion));
}

void beginStepWithoutActions(std::function<void()> completion)
{
    Transaction::begin();
    // With actions disabled, the changes in this transaction jump to their values instead of
    // animating.
    Transaction::setDisableActions(true);
    if (completion)
        Transaction::setCompletionBlock(std::move(completion));
}

// Runs `step` on the marker if it still exists.
template <typename Step>
std::function<void()> whileAlive(const std::weak_ptr<QZMarker>& weak, Step step)
{
    // The closure keeps only a weak reference and locks it when it fires. A marker released in the
    // meantime makes the step a no-op, which ends the chain.
    return [weak, step] {
        if (QZMarkerRef marker = weak.lock())
            step(*marker);
    };
}

QTransform restingTransform(const QZMarker& marker)
{
    // Markers with activation rest in their inactive transform. All others rest in the active one.
    return marker.supportsActivation() ? marker.inactiveTransform() : marker.activeTransform();
}

void setTransform(QZMarker& marker, const QTransform& transform)
{
    // A marker without a layer ignores transform changes.
    if (marker.layer())
        marker.layer()->setTransform(transform);
}

// Asks a companion to follow the marker's activation state.
void companionFollows(QZMarker& marker, bool activate)
{
    QZMarker* companion = marker.companionMarker();
    if (!companion)
        return;
    // A companion without activation states has nothing to animate, so it is only redrawn to
    // reflect the new state.
    if (!companion->supportsActivation())
        companion->setLayerNeedsDisplay();
    else if (activate)
        companion->activate();
    else
        companion->deactivate();
}

} // namespace

// Activation ---------------------------------------------------------------------------

void QZMarker::activate()
{
    // A second activate while already active does nothing, so an activation sequence never
    // restarts midway.
    if (m_isActive)
        return;
    m_isActive = true;
    // While this flag is set, deactivate() only clears m_isActive and leaves the settle step to
    // finish the job.
    m_activationAnimationIsRunning = true;
    beginStep(kActivationOverdriveDuration, TimingFunction::easeIn(),
              whileAlive(weakSelf(), [](QZMarker& marker) { marker.runActivationSecondStep(); }));
    // The overshoot transform is set after beginStep so that it animates within this first
    // transaction.
    setTransform(*this, overdriveTransform());
    companionFollows(*this, true);
    Transaction::commit();
}

void QZMarker::runActivationSecondStep()
{
    // Settle step. Its completion is where a deactivate() issued during the sequence takes effect,
    // because m_isActive is already false by then.
    beginStep(kActivationSettleDuration, TimingFunction::linear(), whileAlive(weakSelf(), [](QZMarker& marker) {
                  // A deactivation during the sequence waited for its end.
                  if (!marker.m_isActive)
                      marker.deactivateAnimation();
                  marker.m_activationAnimationIsRunning = false;
              }));
    setTransform(*this, activeTransform());
    // An active marker lies above its inactive siblings.
    setLayerZPosition(m_inactiveZPosition + 1.0);
    Transaction::commit();
}

void QZMarker::deactivate()
{
    // The animation is running, so only the wish is recorded. The completion of
    // runActivationSecondStep sees it and calls deactivateAnimation.
    if (m_activationAnimationIsRunning) {
        m_isActive = false;
        return;
    }
    if (!m_isActive)
        return;
    deactivateAnimation();
    m_isActive = false;
}

void QZMarker::deactivateAnimation()
{
    // A positive wobble duration replaces the transform animation with a wobble. Zero or less uses
    // the underdrive/inactive transforms.
    const double wobbleDuration = wobbleDeactivationDuration();
    if (wobbleDuration > 0.0) {
        // With a wobble, the marker drops back to its inactive z when the wobble begins.
        setLayerZPosition(m_inactiveZPosition);
        const std::weak_ptr<QZMarker> weak = weakSelf();
        wobbleWithDuration(
            wobbleDuration,
            [weak](bool& stop) {
                const QZMarkerRef marker = weak.lock();
                stop = !marker || marker->isActive(); // activated again: the wobble gives way
            },
            whileAlive(weak, [](QZMarker& marker) {
                if (marker.isActive())
                    marker.activate();
            }));
    } else {
        runDeactivationTransforms();
    }
    companionFollows(*this, false);
}

void QZMarker::runDeactivationTransforms()
{
    // An identity underdrive means a single ease-in step straight to the inactive transform. Any
    // other underdrive first overshoots the other way, then settles to inactive in a nested step.
    const QTransform underdrive = underdriveTransform();
    if (underdrive.isIdentity()) {
        beginStep(kDeactivationDuration, TimingFunction::easeIn(), {});
        setTransform(*this, inactiveTransform());
    } else {
        // The nested settle step opens and commits its own transaction from inside the completion,
        // after the underdrive has finished.
        beginStep(kActivationOverdriveDuration, TimingFunction::easeIn(), whileAlive(weakSelf(), [](QZMarker& marker) {
                      beginStep(kActivationSettleDuration, TimingFunction::linear(), {});
                      setTransform(marker, marker.inactiveTransform());
                      Transaction::commit();
                  }));
        setTransform(*this, underdrive);
    }
    // The z change goes into the outer transaction, so the marker sinks as soon as the first step
    // starts.
    setLayerZPosition(m_inactiveZPosition);
    Transaction::commit();
}

// Reveal and conceal -------------------------------------------------------------------

void QZMarker::reveal()
{
    revealMultipleMarkers({shared_from_this()}, kRevealGrowDuration, kRevealShrinkDuration, {});
}

void QZMarker::revealMultipleMarkers(const std::vector<QZMarkerRef>& markers, double growDuration,
                                     double shrinkDuration, QZMarkerCompletion completion)
{
    // The steps keep weak copies, so a marker released during the reveal is skipped instead of
    // being held alive.
    std::vector<std::weak_ptr<QZMarker>> weak(markers.begin(), markers.end());
    const auto forEach = [weak](const auto& step) {
        for (const auto& w : weak)
            if (QZMarkerRef marker = w.lock())
                step(*marker);
    };
    // The flags are set for the whole reveal, so a deactivate() during it only clears m_isActive.
    for (const QZMarkerRef& marker : markers)
        marker->m_activationAnimationIsRunning = true;

    // The chain is built backwards, each stage capturing the next by value. The run order is:
    // place, start (jump), grow, shrink, settle. Settle clears the flags and then calls the
    // caller's completion.
    const auto settle = [forEach, completion] {
        forEach([](QZMarker& marker) { marker.m_activationAnimationIsRunning = false; });
        if (completion)
            completion();
    };
    const auto shrink = [forEach, shrinkDuration, settle] {
        beginStep(shrinkDuration, TimingFunction::easeInEaseOut(), settle);
        forEach([](QZMarker& marker) { setTransform(marker, restingTransform(marker)); });
        Transaction::commit();
    };
    const auto grow = [forEach, growDuration, shrink] {
        beginStep(growDuration, TimingFunction::easeInEaseOut(), shrink);
        forEach([](QZMarker& marker) { setTransform(marker, marker.revealOverdriveTransform()); });
        Transaction::commit();
    };
    const auto start = [forEach, grow] {
        // Jumps without animation to the start transform. Its completion then launches the
        // animated grow.
        beginStepWithoutActions(grow);
        forEach([](QZMarker& marker) { setTransform(marker, marker.revealStartTransform()); });
        Transaction::commit();
    };
    // Placed and shown at once, then popped in from the start transform.
    beginStepWithoutActions(start);
    // The placement animation is requested here, but actions are disabled in this transaction.
    for (const QZMarkerRef& marker : markers)
        marker->moveIntoPlaceWithAnimation(true);
    Transaction::commit();
}

void QZMarker::conceal()
{
    // In the caller's transaction: the layer stays in the tree, only turned and faded.
    if (m_layer) {
        m_layer->setTransform(revealStartTransform());
        m_layer->setOpacity(0.0);
    }
    // The companion is concealed in the same transaction, and its own companion after it.
    if (QZMarker* companion = companionMarker())
        companion->conceal();
}

// Wobble -------------------------------------------------------------------------------

void QZMarker::wobbleWithDuration(double duration, QZWobbleStopBlock interruption, QZWobbleDoneBlock completion)
{
    // A marker without a layer hands an empty list to the wobble.
    std::vector<platform::LayerRef> layers;
    if (m_layer)
        layers.push_back(m_layer);
    QZWobbleAnimateLayers(layers, wobbleFactors(), std::move(interruption), std::move(completion), duration,
                          kWobbleAmplitude, kWobbleAmplitude, wobbleEndTransform());
}

void QZMarker::wobbleAnimateMultipleMarkers(const std::vector<QZMarkerRef>& markers, double duration)
{
    // An empty list returns early. The front marker supplies the end transform for every layer.
    if (markers.empty())
        return;
    // The steps hold the layers until the wobble ends.
    std::vector<platform::LayerRef> layers;
    // Null markers and markers without a layer are skipped.
    for (const QZMarkerRef& marker : markers)
        if (marker && marker->layer())
            layers.push_back(marker->layer());
    QZWobbleAnimateLayers(layers, wobbleFactors(), {}, {}, duration, kMultipleWobbleAmplitude,
                          kMultipleWobbleAmplitude, markers.front()->wobbleEndTransform());
}
