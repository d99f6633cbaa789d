#pragma once

#include "platform/graphics/Layer.h"
#include "platform/ui/Action.h"
#include "platform/ui/View.h"

#include <vector>

// An image shown as the contents of its own layer, aspect-fitted, with optional named layer
// filters (blur, animated blur, grey) and a wobble.
class QZSimpleImageView : public platform::View {
public:
    static constexpr double kBlurAnimationDuration = 1.5;
    static constexpr double kWobbleStep = 0.08;
    static constexpr double kWobbleRepeatDelay = 1.5;
    static const std::vector<double>& wobbleFactors();

    explicit QZSimpleImageView(const QRectF& frame = QRectF());

    const platform::Image& image() const { return m_image; }
    void setImage(const platform::Image& image);
    // Kept for the owner; the view sends no action itself.
    platform::ActionTarget* target() const { return m_target.get(); }
    void setTarget(platform::ActionTarget* target) { m_target = target; }
    const QString& action() const { return m_action; }
    void setAction(const QString& action) { m_action = action; }
    const platform::LayerRef& imageLayer() const { return m_imageLayer; }

    void enableFilters() {}
    void addFilter(const platform::LayerFilter& filter);
    // "blurFilter", whose radius animates under "filters.blurFilter.inputRadius".
    void setupBlurFilterWithRadius(double radius);
    // 1.5 s, ease in and out, from the radius shown now; the filter's own radius stays.
    void animateBlurTo(double radius, bool repeat, bool autoreverse);
    void setupGrayscale();
    // Accepted for the interface's sake: it draws nothing.
    void setupLineOverlay();
    // "CIGaussianBlur", "CIColorControls", "CILineOverlay" or "CIPhotoEffectMono"; false for others.
    bool addFilterWithDefaultSettings(const QString& filterName);
    // Grows and shrinks the image in 0.08 s steps; with `repeat` again 1.5 s after each end.
    void wobbleAnimate(bool repeat);

    bool acceptsFirstResponder() const override { return false; }
    void setFrameSize(QSizeF size) override;

private:
    platform::LayerRef m_imageLayer;
    platform::Image m_image;
    platform::WeakPtr<platform::ActionTarget> m_target;
    QString m_action;
};
