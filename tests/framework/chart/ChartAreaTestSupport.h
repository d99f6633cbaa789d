#pragma once

#include "framework/chart/QZChartMainArea.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "platform/core/Clock.h"
#include "platform/graphics/LayerHostWidget.h"
#include "tests/framework/chart/ChartDataDrawerTestSupport.h"

#include <cmath>
#include <memory>
#include <vector>

namespace tarvik::test {

// A main area on a container layer of its own (as the application's previews are), hosted
// offscreen, with the platform clock standing still.
struct ChartAreaHost {
    explicit ChartAreaHost(QSizeF size = QSizeF(600, 400), platform::View* ownerView = nullptr)
        : container(platform::Layer::make()), mainArea(QZChartMainArea::make(preferences, ownerView, container))
    {
        resize(size);
        widget.setRootLayer(container);
    }
    void resize(QSizeF size)
    {
        container->setAnchorPoint(QPointF(0, 0));
        container->setBounds(QRectF(QPointF(0, 0), size));
        mainArea->setFrame(QRectF(QPointF(0, 0), size));
        widget.resize(size.toSize());
    }
    // A line series of `count` values around `level`, known to the main area by `identifier`.
    std::shared_ptr<QZChartSeries> series(const QString& identifier, int count = 40, double level = 100.0,
                                          int displayType = 1)
    {
        std::vector<std::vector<double>> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back({level + level * 0.3 * std::sin(i / 5.0)});
        auto made = seriesOfValues(rows, displayType);
        made->setIdentifier(identifier);
        made->setTitle(identifier);
        made->addColor(platform::Color::calibratedRGB(0.8, 0.2, 0.2));
        mainArea->addSeries(made);
        return made;
    }

    platform::ScopedManualClock clock{platform::Date(0.0)};
    std::shared_ptr<QZChartPreferences> preferences = std::make_shared<QZChartPreferences>();
    platform::LayerRef container;
    std::shared_ptr<QZChartMainArea> mainArea;
    platform::LayerHostWidget widget;
};

} // namespace tarvik::test
