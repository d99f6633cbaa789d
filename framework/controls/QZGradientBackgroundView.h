#pragma once

#include "platform/graphics/Gradient.h"
#include "platform/ui/View.h"

#include <optional>

// An opaque view filled with a vertical gradient of the control background colour, the start
// colour at the top. The gradient is made once, on the first drawing, from the colours the
// class answers; later colour changes need a new view.
class QZGradientBackgroundView : public platform::View {
public:
    explicit QZGradientBackgroundView(const QRectF& frame = QRectF()) : View(frame) {}

    bool isOpaque() const override { return true; }
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
    virtual void drawGradientBackground(QPainter& painter, const QRectF& rect);
    virtual platform::Color backgroundStartColor() const;
    virtual platform::Color backgroundEndColor() const;

protected:
    const platform::Gradient& background();

private:
    std::optional<platform::Gradient> m_background;
};

// The same gradient with the start colour at the bottom.
class QZReverseGradientBackgroundView : public QZGradientBackgroundView {
public:
    using QZGradientBackgroundView::QZGradientBackgroundView;
    void drawGradientBackground(QPainter& painter, const QRectF& rect) override;
};
