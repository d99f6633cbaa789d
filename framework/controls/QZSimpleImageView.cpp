/*
 * Shows an image as the contents of its own layer and keeps that layer's bounds at the view's
 * size, at the origin. Filters build up on the layer: each one is appended to the layer's current
 * list and carries a name. animateBlurTo uses the name "blurFilter" to animate the radius of the
 * blur added by setupBlurFilterWithRadius. wobbleAnimate hands the layer to QZWobbleAnimateLayer.
 * When repeating, its completion callback schedules the next round on the main queue through a
 * weak pointer, so rounds run one after another.
 */
#include "framework/controls/QZSimpleImageView.h"

#include "framework/drawing/Wobble.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/Transaction.h"

#include <limits>

using platform::LayerFilter;

const std::vector<double>& QZSimpleImageView::wobbleFactors()
{
    // The factors are passed in this order to QZWobbleAnimateLayer. The static local means every
    // call returns a reference to the same vector, so the reference stays valid for the whole
    // program.
    static const std::vector<double> factors{1, -1, 2, -2, 3, -3, 5, -5, 9, -9, 14, -14, 20, -20};
    return factors;
}

QZSimpleImageView::QZSimpleImageView(const QRectF& frame) : View(frame), m_imageLayer(platform::Layer::make())
{
    // The layer is set up inside a scoped transaction that ends when the constructor returns. The
    // layer's bounds start at (0,0) with the frame's size, so the layer covers the view in its own
    // coordinates.
    platform::ScopedTransaction noAnimation(true);
    m_imageLayer->setContentsGravity(platform::ContentsGravity::ResizeAspect);
    m_imageLayer->setBounds(QRectF(QPointF(), frame.size()));
    setLayer(m_imageLayer);
    setWantsLayer(true);
}

void QZSimpleImageView::setFrameSize(QSizeF size)
{
    // The view resizes first, then the layer follows. Only the size changes and the origin stays
    // at zero, so a 300x200 frame gives layer bounds (0,0,300,200).
    View::setFrameSize(size);
    platform::ScopedTransaction noAnimation(true);
    m_imageLayer->setBounds(QRectF(QPointF(), size));
}

void QZSimpleImageView::setImage(const platform::Image& image)
{
    // The image is kept in m_image so that image() returns it; the layer displays the same image.
    m_image = image;
    platform::ScopedTransaction noAnimation(true);
    m_imageLayer->setContents(image);
}

void QZSimpleImageView::addFilter(const LayerFilter& filter)
{
    enableFilters();
    // The list is read back from the layer, appended to and set again, so existing filters keep
    // their order ahead of the new one. Adding the same filter twice gives two entries.
    std::vector<LayerFilter> filters = m_imageLayer->filters();
    filters.push_back(filter);
    m_imageLayer->setFilters(filters);
}

void QZSimpleImageView::setupBlurFilterWithRadius(double radius)
{
    addFilter(LayerFilter::gaussianBlur(radius, QStringLiteral("blurFilter")));
}

void QZSimpleImageView::animateBlurTo(double radius, bool repeat, bool autoreverse)
{
    // The start value comes from the presented filters, so a blur that is already animating
    // continues from the radius on screen. With no "blurFilter" present it starts at
    // kDefaultRadius, and with several the last match wins.
    double current = LayerFilter::kDefaultRadius;
    for (const LayerFilter& filter : m_imageLayer->presentedFilters())
        if (filter.name == QStringLiteral("blurFilter"))
            current = filter.inputRadius;
    // This key path addresses the filter by the name "blurFilter", so it only drives a filter
    // added under that name.
    auto animation = platform::BasicAnimation::make(QStringLiteral("filters.blurFilter.inputRadius"));
    animation->setFromValue(current);
    animation->setToValue(radius);
    animation->setDuration(kBlurAnimationDuration);
    animation->setTimingFunction(platform::TimingFunction::easeInEaseOut());
    if (repeat)
        animation->setRepeatCount(std::numeric_limits<double>::infinity());
    animation->setAutoreverses(autoreverse);
    m_imageLayer->addAnimation(animation, QStringLiteral("blurAnimation"));
}

void QZSimpleImageView::setupGrayscale()
{
    addFilter(LayerFilter::colorControls(0.0, QStringLiteral("grayscaleFilter")));
}

void QZSimpleImageView::setupLineOverlay()
{
    addFilter(LayerFilter::lineOverlay(QStringLiteral("lineOverlayFilter")));
}

bool QZSimpleImageView::addFilterWithDefaultSettings(const QString& name)
{
    // The requested name also becomes the filter's name, so later lookups by name find it. Unknown
    // names add nothing.
    if (name == QStringLiteral("CIGaussianBlur"))
        addFilter(LayerFilter::gaussianBlur(LayerFilter::kDefaultRadius, name));
    else if (name == QStringLiteral("CIColorControls"))
        addFilter(LayerFilter::colorControls(1.0, name));
    else if (name == QStringLiteral("CILineOverlay"))
        addFilter(LayerFilter::lineOverlay(name));
    else if (name == QStringLiteral("CIPhotoEffectMono"))
        addFilter(LayerFilter::photoEffectMono(name));
    else {
        // An unknown name is logged and reported as false, and the layer's filter list is left
        // untouched.
        platform::logLine(QStringLiteral("Image view: no filter named \"%1\"").arg(name));
        return false;
    }
    return true;
}

void QZSimpleImageView::wobbleAnimate(bool repeat)
{
    // A weak pointer is used because the completion runs after the animation, possibly after this
    // view is gone.
    platform::WeakPtr<QZSimpleImageView> self(this);
    QZWobbleAnimateLayer(m_imageLayer, wobbleFactors(), nullptr,
                         [self, repeat] {
                             // A single round stops here; a repeating round stops too if the view
                             // no longer exists.
                             if (!repeat || !self)
                                 return;
                             // A view destroyed meanwhile simply does not wobble again.
                             platform::MainQueue::after(kWobbleRepeatDelay, [self] {
                                 if (QZSimpleImageView* view = self.get())
                                     view->wobbleAnimate(true);
                             });
                         },
                         kWobbleStep, 16, 12, QTransform());
}
