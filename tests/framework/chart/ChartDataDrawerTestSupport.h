#pragma once

#include "framework/chart/QZChartDataDrawer.h"
#include "framework/chart/QZChartDataDrawerValueAxis.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace tarvik::test {

// A value axis with a fixed range, projecting values the way the vertical axis does.
class FixedValueAxis : public QZChartDataDrawerValueAxis {
public:
    FixedValueAxis(QZChartSeries* series, double minValue, double maxValue, double valueOffset = 0.0)
        : m_series(series), m_min(minValue), m_max(maxValue), m_valueOffset(valueOffset)
    {
        // The zero line between the ends, else at the bottom (or the top when all is negative).
        if (minValue < 0 && maxValue > 0)
            m_zeroOffset = -minValue / (maxValue - minValue);
        else
            m_zeroOffset = minValue < 0 ? 1.0 : 0.0;
    }
    QZChartSeries* series() const override { return m_series; }
    double zeroOffset() const override { return m_zeroOffset; }
    double valueOffset() const override { return m_valueOffset; }
    double projectedHeight(double value, double maxHeight) const override
    {
        if (std::isnan(value))
            return 0.0;
        if (value >= 0 && m_max != m_valueOffset)
            return (value - m_valueOffset) / (m_max - m_valueOffset) * maxHeight;
        return m_min != 0 ? value / m_min * maxHeight : 0.0;
    }
    platform::Point zeroLineStartPoint() const override { return m_zeroLineStart; }
    void setZeroLineStartPoint(const platform::Point& point) override { m_zeroLineStart = point; }
    double zeroLineWidth() const override { return m_zeroLineWidth; }
    void setZeroLineWidth(double width) override { m_zeroLineWidth = width; }

private:
    QZChartSeries* m_series;
    double m_min, m_max, m_valueOffset, m_zeroOffset;
    platform::Point m_zeroLineStart;
    double m_zeroLineWidth = 0.0;
};

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A series of one point per row of values, each `units` wide.
inline std::shared_ptr<QZChartSeries> seriesOfValues(const std::vector<std::vector<double>>& rows, int displayType,
                                                     double units = 1.0)
{
    auto series = std::make_shared<QZChartSeries>();
    series->setDisplayType(displayType);
    qint64 index = 0;
    for (const std::vector<double>& row : rows) {
        std::vector<std::optional<double>> numbers(row.begin(), row.end());
        series->addNamedPoint(QString(), numbers, units, index, index);
        ++index;
    }
    return series;
}

// An image drawn through a y-up painter, as a layer delegate gets it.
struct YUpCanvas {
    YUpCanvas(int width, int height, double scale = 1.0)
        : image(int(width * scale), int(height * scale), QImage::Format_ARGB32_Premultiplied), scale(scale)
    {
        image.fill(Qt::transparent);
        painter = std::make_unique<QPainter>(&image);
        painter->scale(scale, scale);
        painter->translate(0, height);
        painter->scale(1, -1);
    }
    // The pixel under a point of the y-up drawing space.
    QColor at(double x, double y) const
    {
        return image.pixelColor(int(std::floor(x * scale)), int(std::floor(image.height() - y * scale)));
    }
    QImage finished()
    {
        painter->end();
        return image;
    }

    QImage image;
    double scale;
    std::unique_ptr<QPainter> painter;
};

inline bool sameColor(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace tarvik::test
