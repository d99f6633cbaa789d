/*
 * Animates a short pulse of one or more layers. Each factor in the list is one animated
 * transaction that grows or shrinks the layers about their centres, and each transaction's
 * completion starts the next. After the last factor, a closing transaction returns the layers to
 * the base transform and the done block runs. The stop block, asked between steps, can end the
 * sequence early.
 */
#include "framework/drawing/Wobble.h"

#include "platform/graphics/Transaction.h"

#include <algorithm>
#include <cmath>

using platform::LayerRef;
using platform::Transaction;

namespace {

// Grows (positive divisor) or shrinks the layer by up to `pixels` about its centre.
QTransform wobble(bool grow, double pixels, double divisor, const QTransform& base, QSizeF size)
{
    const double w = size.width(), h = size.height(), m = std::max(w, h);
    if (!(m > 0.0) || divisor == 0.0)
        return base;
    // The change is capped at a quarter of the larger side. Example: a 200 by 100 layer, 10 pixels
    // and divisor 2 give d = 5, k = 1.025 and a shift of (−2.5, −1.25); this keeps the centre
    // (100, 50) in place while the width grows by 5.
    const double d = std::min(0.25 * m, pixels) / divisor;
    const double k = grow ? 1.0 + d / m : 1.0 - d / m;
    const double sign = grow ? -1.0 : 1.0;
    QTransform t = base;
    t.translate(sign * w / m * d / 2, sign * h / m * d / 2);
    t.scale(k, k);
    return t;
}

} // namespace

QTransform QZWobbleTransform(bool outward, double pixels, double factor, const QTransform& base, QSizeF size)
{
    return wobble(outward, pixels, factor, base, size);
}

void QZWobbleAnimateLayers(const std::vector<LayerRef>& layers, const std::vector<double>& factors, QZWobbleStopBlock stop,
                           QZWobbleDoneBlock done, double duration, double pixelsUp, double pixelsDown, const QTransform& base)
{
    // Without steps no completion would ever run: the layers return to the base and the wobble is done.
    const bool noSteps = factors.empty();
    QZWobbleLayersStep(layers, factors, 0, stop, done, duration, pixelsUp, pixelsDown, base);
    if (noSteps && done)
        done();
}

void QZWobbleAnimateLayer(const LayerRef& layer, const std::vector<double>& factors, QZWobbleStopBlock stop,
                          QZWobbleDoneBlock done, double duration, double pixelsUp, double pixelsDown, const QTransform& base)
{
    QZWobbleAnimateLayers({layer}, factors, std::move(stop), std::move(done), duration, pixelsUp, pixelsDown, base);
}

void QZWobbleLayersStep(const std::vector<LayerRef>& layers, const std::vector<double>& factors, size_t step,
                        QZWobbleStopBlock stop, QZWobbleDoneBlock done, double duration, double pixelsUp,
                        double pixelsDown, const QTransform& base)
{
    Transaction::begin();
    Transaction::setAnimationDuration(duration);
    Transaction::setAnimationTimingFunction(platform::TimingFunction::easeInEaseOut());
    // Only real steps get a completion block; the closing step past the end sets the base and ends
    // the chain.
    if (step < factors.size()) {
        // The block copies the layers, factors and blocks, since it runs after this call has
        // returned.
        Transaction::setCompletionBlock([=] {
            if (step + 1 == factors.size()) {
                // The last step returns the layers to the base transform.
                QZWobbleLayersStep(layers, factors, step + 1, stop, done, duration, pixelsUp, pixelsDown, base);
                if (done)
                    done();
                return;
            }
            bool stopNow = false;
            if (stop)
                stop(stopNow);
            // When the stop block asks to stop, the layers keep this step's transform and only
            // done runs.
            if (!stopNow)
                QZWobbleLayersStep(layers, factors, step + 1, stop, done, duration, pixelsUp, pixelsDown, base);
            else if (done)
                done();
        });
    }
    for (const LayerRef& layer : layers) {
        const QSizeF size = layer->bounds().size();
        // The steps divide by the larger side: a layer without size keeps its transform.
        if (!(std::max(size.width(), size.height()) > 0.0))
            continue;
        QTransform transform = base;
        if (step < factors.size()) {
            const double f = factors[step];
            // A positive factor grows by pixelsUp and a negative one shrinks by pixelsDown, each
            // divided by the factor's size. A zero factor makes wobble return the base.
            transform = wobble(f > 0, f > 0 ? pixelsUp : pixelsDown, std::abs(f), base, size);
        }
        layer->setTransform(transform);
    }
    // Committing starts the animation; the completion block runs when that animation ends.
    Transaction::commit();
}
