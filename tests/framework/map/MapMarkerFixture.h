#pragma once

// Markers on a bare parent layer under the test clock: map preferences, coordinates placed at
// chosen map points, the animation steps run on demand, and renders of the parent layer.

#include "framework/controls/QZMultiLineMetricMarker.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapPreferences.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/AnimationFrames.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"

#include <QImage>
#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace tarvik::test {

// A coordinate whose map point is set as the track controller would have set it.
inline Ref<QZMapCoordinate> coordinateAt(double x, double y)
{
    auto coordinate = QZMapCoordinate::mapCoordinateWithLatitude(47.0, 8.0);
    coordinate->setMapPoint(QPointF(x, y));
    return coordinate;
}

// Metric rows by represented object (an integer).
class MapMetricRows : public QZMultilineMetricMarkerDelegate {
public:
    std::map<int, QZMarkerMetrics> rows;
    std::optional<QZMarkerMetrics> multiLineMetricMarkerNeedsMetricsForRepresentedObject(QZMultiLineMetricMarker&,
                                                                                         const QVariant& object) override
    {
        const auto it = rows.find(object.toInt());
        return it == rows.end() ? std::nullopt : std::optional<QZMarkerMetrics>(it->second);
    }
    static QZMarkerMetric row(const QString& text) { return QZMarkerMetric{{QZMarkerMetricTextInfoKey, text}}; }
};

inline bool transformNear(const QTransform& a, const QTransform& b, double tolerance = 1e-6)
{
    return std::abs(a.m11() - b.m11()) < tolerance && std::abs(a.m12() - b.m12()) < tolerance &&
           std::abs(a.m21() - b.m21()) < tolerance && std::abs(a.m22() - b.m22()) < tolerance &&
           std::abs(a.dx() - b.dx()) < tolerance && std::abs(a.dy() - b.dy()) < tolerance;
}

class MapMarkerFixture : public ::testing::Test {
protected:
    platform::ScopedManualClock clock{platform::Date(0.0)};
    std::shared_ptr<QZMapPreferences> preferences = std::make_shared<QZMapPreferences>();
    platform::LayerRef parent = makeParent(QSizeF(400, 300));

    static platform::LayerRef makeParent(QSizeF size)
    {
        platform::LayerRef layer = platform::Layer::make();
        platform::ScopedTransaction noAnimation(true);
        layer->setBounds(QRectF(QPointF(), size));
        return layer;
    }
    // Lets `seconds` pass, then runs the frames and the completions that fall due.
    void elapse(double seconds)
    {
        clock.advance(seconds);
        for (int turn = 0; turn < 4; ++turn) {
            platform::AnimationFrames::shared().tick();
            platform::MainQueue::drain();
        }
    }
    // Runs the completions of steps that animated nothing.
    static void turn()
    {
        for (int i = 0; i < 4; ++i)
            platform::MainQueue::drain();
    }
    // The parent layer as shown now, at scale 1, over white.
    QImage render() const
    {
        return platform::LayerRenderer::renderToImage(*parent, parent->bounds().size(), 1.0, Qt::white);
    }
};

// The pixel under a y-up point of an image rendered at scale 1.
inline QColor pixelAtPoint(const QImage& image, QPointF point)
{
    return image.pixelColor(int(std::floor(point.x())), int(std::floor(image.height() - point.y())));
}

} // namespace tarvik::test
