#pragma once

#include "framework/controls/QZValueAnimation.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Layer.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/View.h"

#include <memory>

class QPainter;

// Where a progress ring is drawn within a rectangle.
struct QZUIProgressGeometry {
    QRectF outer;
    QRectF inner;
    double radius = 0.0;
    double innerOffset = 0.0;
    double strokeWidth = 1.0;
};

// The framework's round progress indicator, drawn by its own layer: a ring sector growing
// clockwise from twelve o'clock, or two open arcs that turn in opposite directions while the
// progress is unknown.
class QZUIProgressView : public platform::View, public platform::LayerDelegate, public platform::AnimationDelegate {
public:
    // One step of the turning arcs, in turns; a step takes kIndeterminateStepDuration.
    static constexpr double kIndeterminateStep = 0.125;
    static constexpr double kIndeterminateStepDuration = 1.0;
    static constexpr double kDeterminateDuration = 0.25;

    explicit QZUIProgressView(const QRectF& frame = QRectF());
    ~QZUIProgressView() override;

    double progress() const { return m_progress; }
    void setProgress(double progress);
    void setProgress(double progress, bool animated);
    bool isInactive() const { return m_inactive; }
    void setInactive(bool inactive);
    bool isIndeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool indeterminate) { setIndeterminate(indeterminate, true); }
    void setIndeterminate(bool indeterminate, bool startAnimation);
    bool darkBackground() const { return m_darkBackground; }
    // Shown by the next redraw.
    void setDarkBackground(bool dark) { m_darkBackground = dark; }

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_progressAnimation != nullptr; }
    const std::shared_ptr<QZValueAnimation>& progressAnimation() const { return m_progressAnimation; }

    platform::Color lineColor() const;
    static QZUIProgressGeometry geometryForRect(const QRectF& bounds);
    // Draws into a y-up painter.
    void drawProgressInRect(QPainter& painter, const QRectF& rect) const;

    bool isOpaque() const override { return false; }
    void drawLayer(platform::Layer& layer, QPainter& context) override;
    std::optional<platform::ActionRef> actionForLayer(platform::Layer& layer, const QString& key) override;
    bool shouldInheritContentsScale(platform::Layer& layer, double scale) override;
    void animationDidEnd(platform::TimedAnimation& animation) override;

private:
    void redraw();
    void startNextIndeterminateStep();
    void drawDiscreteProgress(QPainter& painter, const QZUIProgressGeometry& g) const;
    void drawIndeterminateProgress(QPainter& painter, const QZUIProgressGeometry& g) const;
    void drawPath(QPainter& painter, platform::BezierPath& path, double strokeWidth, const platform::Color& stroke,
                  const platform::Color& fill) const;

    double m_progress = 0.0;
    bool m_inactive = false;
    bool m_indeterminate = false;
    bool m_darkBackground = false;
    std::shared_ptr<QZValueAnimation> m_progressAnimation;
};
