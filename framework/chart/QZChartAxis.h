#pragma once

#include "framework/chart/QZChartAxisEntry.h"
#include "framework/chart/QZChartObject.h"
#include "platform/core/Geometry.h"
#include "platform/graphics/AttributedString.h"

#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QZChartSeries;

// The base of a series' vertical and horizontal axes: the series and its value range, the
// entries (ticks and labels), the text size, the room the labels need around the content, and
// the text measuring and label drawing both axes share.
class QZChartAxis : public QZChartObject {
public:
    using Entries = std::vector<QZChartAxisEntry>;

    // No layout loop builds more entries than this, whatever the range and the text sizes.
    static constexpr size_t kMaximumNumberOfEntries = 2000;

    explicit QZChartAxis(std::shared_ptr<QZChartPreferences> preferences);
    ~QZChartAxis() override;

    // The range of the series' points (stacked sums for a stacked series), widened by its
    // axisPoints and linkedPoints series; no data gives 0 to 0.
    void setMinMax(const std::shared_ptr<QZChartSeries>& series);

    const std::shared_ptr<QZChartSeries>& series() const { return m_series; }
    void setSeries(std::shared_ptr<QZChartSeries> series) { m_series = std::move(series); }
    Entries& entries() { return m_entries; }
    const Entries& entries() const { return m_entries; }
    double minValue() const { return m_minValue; }
    double maxValue() const { return m_maxValue; }
    // Value at the axis' start when it does not start at zero.
    double valueOffset() const { return m_valueOffset; }
    double textSize() const { return m_textSize; }
    void setTextSize(double size) { m_textSize = size; }
    double spaceReserveLeft() const { return m_spaceReserveLeft; }
    double spaceReserveRight() const { return m_spaceReserveRight; }
    double spaceReserveTop() const { return m_spaceReserveTop; }
    double spaceReserveBottom() const { return m_spaceReserveBottom; }
    void setSpaceReserveLeft(double value) { m_spaceReserveLeft = value; }
    void setSpaceReserveRight(double value) { m_spaceReserveRight = value; }
    void setSpaceReserveTop(double value) { m_spaceReserveTop = value; }
    void setSpaceReserveBottom(double value) { m_spaceReserveBottom = value; }
    double scrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(double offset) { m_scrollOffset = offset; }

    // Spacing factor between label texts: 1.0 at height 0 rising linearly to 1.65 at 200.
    static double valueSpacingForAvailableHeight(double height);
    // How many labels of the text height fit into the height (see valueSpacingForAvailableHeight).
    static qint64 findNumStringsForAvailableHeight(double height, double textSize);

    // Bounding rectangle of the text, unbounded and laid out from the top; zero for an empty text.
    virtual platform::Rect measureText(const QString& text, const platform::TextAttributes& attributes) const;
    platform::Rect measureLabel(double number, int valueType, const platform::TextAttributes& attributes) const;
    platform::Rect measureLabel(double number, const QZChartSeries& series,
                                const platform::TextAttributes& attributes) const;

    QZChartAxisEntry& addEntry(double value, double offset);
    QZChartAxisEntry& insertEntry(double value, double offset, size_t index);
    QZChartAxisEntry& addDisplayEntry(const QString& text, double offset);

    // With relief attributes the text is first drawn with them one point lower, then over it.
    virtual void drawAxisLabelText(QPainter& painter, const QString& text, const platform::Rect& rect, int options,
                                   const platform::TextAttributes& attributes,
                                   const platform::TextAttributes* reliefAttributes) const;

protected:
    void setMinValue(double value) { m_minValue = value; }
    void setMaxValue(double value) { m_maxValue = value; }
    void setValueOffset(double value) { m_valueOffset = value; }

private:
    std::shared_ptr<QZChartSeries> m_series;
    Entries m_entries;
    double m_minValue = 0.0;
    double m_maxValue = 0.0;
    double m_valueOffset = 0.0;
    double m_textSize = 0.0;
    double m_spaceReserveLeft = 0.0;
    double m_spaceReserveRight = 0.0;
    double m_spaceReserveTop = 0.0;
    double m_spaceReserveBottom = 0.0;
    double m_scrollOffset = 0.0;
};
