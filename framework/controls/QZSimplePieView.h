#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Layer.h"
#include "platform/ui/View.h"

#include <utility>
#include <vector>

// A pie of coloured shares drawn by its own layer, slices clockwise from twelve o'clock in the
// order given.
class QZSimplePieView : public platform::View, public platform::LayerDelegate {
public:
    using ColorInfo = std::vector<std::pair<platform::Color, double>>;

    explicit QZSimplePieView(const QRectF& frame = QRectF());
    ~QZSimplePieView() override;

    const ColorInfo& colorInfo() const { return m_colorInfo; }
    double pieSum() const { return m_pieSum; }
    // Always redraws, also for the same shares (the sum may differ).
    void setColorInfo(ColorInfo colorInfo, double pieSum);

    // Into a y-up painter: the pie in the rectangle inset by 1 point.
    void drawInRect(QPainter& painter, const QRectF& rect) const;

    bool isOpaque() const override { return false; }
    void drawLayer(platform::Layer& layer, QPainter& context) override;
    std::optional<platform::ActionRef> actionForLayer(platform::Layer& layer, const QString& key) override;
    bool shouldInheritContentsScale(platform::Layer& layer, double scale) override;

    // How many times the layer drew (for callers that check redraws).
    int drawCount() const { return m_drawCount; }

private:
    ColorInfo m_colorInfo;
    double m_pieSum = 0.0;
    int m_drawCount = 0;
};
