/*
 * The panel's root view forwards each frame or origin change to its owner's updateBlurViewFrame.
 * The background view is layer-backed and does not clip its layer, while the blurred backdrop is
 * rounded and clipped.
 */
#include "src/app/TarvikEmptyDocumentOverlayViews.h"

#include "src/app/TarvikEmptyDocumentOverlayController.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/LayerFilter.h"

using namespace platform;

void TarvikEmptyDocumentOverlayHostView::setFrame(const QRectF& frame)
{
    // The frame is set first so that updateBlurViewFrame reads the new one; there is no owner
    // until viewDidLoad sets it.
    View::setFrame(frame);
    if (m_owner)
        m_owner->updateBlurViewFrame();
}

void TarvikEmptyDocumentOverlayHostView::setFrameOrigin(QPointF origin)
{
    View::setFrameOrigin(origin);
    if (m_owner)
        m_owner->updateBlurViewFrame();
}

TarvikEmptyDocumentOverlayContainerView::TarvikEmptyDocumentOverlayContainerView(const QRectF& frame) : View(frame)
{
    setWantsLayer(true);
    // Without clipping, content can stay visible past the panel's edges.
    layer()->setMasksToBounds(false);
}

TarvikEmptyDocumentOverlayBackgroundBlurView::TarvikEmptyDocumentOverlayBackgroundBlurView(const QRectF& frame) : View(frame)
{
    setWantsLayer(true);
    layer()->setBackgroundColor(Color::calibratedWhite(1.0, 0.4));
    layer()->setCornerRadius(kCornerRadius);
    // Clipping keeps the colour and the blur inside the rounded corners.
    layer()->setMasksToBounds(true);
    layer()->setBackgroundFilters({LayerFilter::gaussianBlur(kBlurRadius)});
}
