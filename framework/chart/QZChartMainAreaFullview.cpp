/*
 * Animates a sub-area into and out of full view by moving its layer between its super-area's layer
 * and the main layer through chained transactions. toggleFullviewForArea starts either direction
 * and sets m_animatingFullview, which blocks further toggles until the last completion clears it.
 * Going in, the layer moves instantly to the same on-screen frame on the main layer, and after a
 * short delay an animated layout grows it. Going out follows the three steps of
 * restoreFullviewLayerToSuperAreaOf. Completions hold weak pointers, so a chart or area that no
 * longer exists ends the chain.
 */
#include "framework/chart/QZChartMainArea.h"

#include "platform/core/MainQueue.h"
#include "platform/graphics/Transaction.h"

using platform::Transaction;

namespace {
// Z position given to the layer while it sits on the main layer. It is set back to kAreaZPosition
// on return.
constexpr double kFullviewZPosition = 25.0;
// The grown layer waits this long after landing on the main layer, so that the move is drawn first.
constexpr double kFullviewLayoutDelay = 0.01;

// Runs `changes` in a transaction whose completion runs `then`.
void inFullviewTransaction(bool disableActions, const std::function<void()>& changes, std::function<void()> then)
{
    Transaction::begin();
    // true makes the changes instant; false lets them animate.
    Transaction::setDisableActions(disableActions);
    // The completion is registered before the changes and the commit, so it follows this
    // transaction's changes.
    Transaction::setCompletionBlock(std::move(then));
    changes();
    Transaction::commit();
}

std::weak_ptr<QZChartArea> weakAreaOf(QZChartArea* area)
{
    // The area must already be owned by a std::shared_ptr for shared_from_this to work.
    return std::static_pointer_cast<QZChartArea>(area->shared_from_this());
}
} // namespace

void QZChartMainArea::toggleFullviewForArea(QZChartArea* area)
{
    // Toggles are ignored until the running animation chain finishes.
    if (m_animatingFullview)
        return;
    // Any toggle leaves an existing full view, whatever area is passed.
    if (QZChartArea* previous = m_fullviewArea) {
        m_animatingFullview = true;
        previous->setIsFullviewArea(false);
        m_fullviewArea = nullptr;
        restoreFullviewLayerToSuperAreaOf(previous);
    } else if (area && area != this && area->superArea()) {
        m_animatingFullview = true;
        m_fullviewArea = area;
        moveFullviewLayerToMainLayer();
    }
}

void QZChartMainArea::moveFullviewLayerToMainLayer()
{
    // Markers are hidden before any layer is moved.
    orderOutAllMarkers();
    QZChartArea& area = *m_fullviewArea;
    const std::weak_ptr<QZChartArea> weakSelf = weakAreaOf(this);
    inFullviewTransaction(
        true,
        [&] {
            const platform::LayerRef& moving = area.layer();
            // The frame is converted from the super-area's layer into main-layer coordinates, so
            // the layer appears unmoved after reparenting. Bounds restart at the origin with the
            // same size.
            const QRectF frame = area.superArea()->layer()->convertRectTo(moving->frame(), layer().get());
            moving->removeFromSuperlayer();
            moving->setPosition(frame.topLeft());
            moving->setBounds(QRectF(QPointF(0, 0), frame.size()));
            moving->setZPosition(kFullviewZPosition);
            layer()->addSublayer(moving);
        },
        [weakSelf] {
            // The animated layout runs after the delay on the main queue, only if the chart still
            // exists.
            platform::MainQueue::after(kFullviewLayoutDelay, [weakSelf] {
                if (const auto self = weakSelf.lock())
                    static_cast<QZChartMainArea&>(*self).fullviewDoApplyLayout();
            });
        });
}

void QZChartMainArea::fullviewDoApplyLayout()
{
    const std::weak_ptr<QZChartArea> weakSelf = weakAreaOf(this);
    inFullviewTransaction(
        false,
        [&] {
            // Actions are enabled here, so the layout animates the area growing to fill the view.
            layout(false);
            if (m_fullviewArea)
                m_fullviewArea->setIsFullviewArea(true);
            showLayersForFullviewMode(hasFullviewArea());
        },
        [weakSelf] {
            // Only after the grow animation completes can another toggle run.
            if (const auto self = weakSelf.lock())
                static_cast<QZChartMainArea&>(*self).m_animatingFullview = false;
        });
}

// Back in three steps: the other areas reappear, the area shrinks to its place while still on
// the main layer, then its layer returns to its super-area's.
void QZChartMainArea::restoreFullviewLayerToSuperAreaOf(QZChartArea* area)
{
    orderOutAllMarkers();
    const std::weak_ptr<QZChartArea> weakSelf = weakAreaOf(this);
    const std::weak_ptr<QZChartArea> weakArea = weakAreaOf(area);
    // The early exits and the last step all call finished, so the guard flag is cleared even when
    // the chain is cut short.
    auto finished = [weakSelf] {
        if (const auto self = weakSelf.lock())
            static_cast<QZChartMainArea&>(*self).m_animatingFullview = false;
    };
    auto returnLayer = [weakSelf, weakArea, finished] {
        const auto self = weakSelf.lock();
        const auto area = weakArea.lock();
        // If the chart or area is gone, or the area has been detached, the chain stops.
        if (!self || !area || !area->superArea()) {
            finished();
            return;
        }
        inFullviewTransaction(
            true,
            [&] {
                // Reparenting is instant. The offset is turned off and the area's normal z
                // position restored while layout places it in its super-area.
                area->setOffsetLayerFromMain(false);
                area->layer()->removeFromSuperlayer();
                area->superArea()->layer()->addSublayer(area->layer());
                area->layer()->setZPosition(QZChartArea::kAreaZPosition);
                self->layout(false);
            },
            finished);
    };
    auto shrink = [weakSelf, weakArea, returnLayer, finished] {
        const auto self = weakSelf.lock();
        const auto area = weakArea.lock();
        if (!self || !area || !area->superArea()) {
            finished();
            return;
        }
        inFullviewTransaction(
            false,
            [&] {
                // While the layer is still on the main layer, the offset flag makes the animated
                // layout shrink it to its normal place.
                area->setOffsetLayerFromMain(true);
                self->layout(false);
            },
            returnLayer);
    };
    // The first step instantly shows the other areas' layers again, then the shrink step runs.
    inFullviewTransaction(true, [&] { showLayersForFullviewMode(false); }, shrink);
}
