/*
 * Helpers shared by the axis tests: a builder for simple one-value series, an axis wrapper that
 * can replace text measurement and records each label it draws, and a pairwise check that label
 * rectangles do not overlap.
 */
#pragma once

#include "framework/chart/QZChartAxis.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"

#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace tarvik::test {

// A series of one-unit points with the values given (NaN for a gap).
inline std::shared_ptr<QZChartSeries> axisTestSeries(const std::vector<double>& values)
{
    auto series = std::make_shared<QZChartSeries>();
    series->setUnitValue(1.0);
    qint64 index = 0;
    for (double value : values) {
        series->addPoint(std::make_shared<QZChartPoint>(QString(), std::vector<std::optional<double>>{value}, 1.0, index,
                                                        index));
        ++index;
    }
    return series;
}

// An axis whose texts measure as the test says (fonts differ between machines) and which
// records the labels it draws.
template <class Axis>
class RecordingAxis : public Axis {
public:
    struct DrawnLabel {
        QString text;
        platform::Rect rect;
    };

    explicit RecordingAxis(std::function<QSizeF(const QString&)> measure = {})
        : Axis(std::make_shared<QZChartPreferences>()), m_measure(std::move(measure))
    {
    }

    // Without a measuring function, or for empty text, the real measurement is used, so an empty
    // string gets the base axis's null rectangle.
    platform::Rect measureText(const QString& text, const platform::TextAttributes& attributes) const override
    {
        if (!m_measure || text.isEmpty())
            return Axis::measureText(text, attributes);
        return platform::Rect(QPointF(0.0, 0.0), m_measure(text));
    }

    void drawAxisLabelText(QPainter& painter, const QString& text, const platform::Rect& rect, int options,
                           const platform::TextAttributes& attributes,
                           const platform::TextAttributes* reliefAttributes) const override
    {
        // Recorded before drawing, so labels outside the image are still counted.
        drawn.push_back({text, rect});
        Axis::drawAxisLabelText(painter, text, rect, options, attributes, reliefAttributes);
    }

    // Mutable because the overriding draw method is const.
    mutable std::vector<DrawnLabel> drawn;

private:
    std::function<QSizeF(const QString&)> m_measure;
};

// No two rectangles share more than an edge.
inline bool labelRectsOverlap(const std::vector<platform::Rect>& rects)
{
    // Compares every pair once; rectangles that only touch give a null or empty intersection and
    // are not counted as overlapping.
    for (size_t i = 0; i < rects.size(); ++i) {
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const platform::Rect overlap = platform::rectIntersection(rects[i], rects[j]);
            if (!platform::rectIsNull(overlap) && !platform::rectIsEmpty(overlap))
                return true;
        }
    }
    return false;
}

} // namespace tarvik::test
