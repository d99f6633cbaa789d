#pragma once

#include "framework/chart/QZChartAxis.h"
#include "platform/graphics/Color.h"

#include <QColor>
#include <QSet>

#include <memory>

// The value axis left of a series' content: the axis range with its zero line (or a raised
// start), ticks at nice steps counted outward from the zero line, their labels, the unit
// label, the axis line, a gradient strip in the series colour, the dashed grid, and the
// axis' width. For a pie series it lays out and draws the pie legend instead.
//
// Per layout pass: setMinMax(series, …), measureSpaceReserveWithAvailableSize (resetSpaceReserve
// for a pie), buildLabelsForMaximumSize, then the drawing calls. Entry positions are fractions of
// the axis height from the bottom; drawing is into a y-up painter.
class QZChartVerticalAxis : public QZChartAxis {
public:
    static constexpr double kAxisRulerWidth = 14.0;
    static constexpr double kTickLength = 10.0;
    static constexpr double kLabelGap = 4.0;
    static constexpr double kBackgroundStripWidth = 10.0;
    static constexpr double kRaisedStartThreshold = 0.3;
    static constexpr double kPieLegendGap = 4.0;
    static constexpr double kPieLegendColumnGap = 6.0;
    static constexpr double kPieLegendMinimumTextWidth = 10.0;

    explicit QZChartVerticalAxis(std::shared_ptr<QZChartPreferences> preferences);

    // The axis range of the series with presets, raised start and the axis factors; the flag is not used.
    void setMinMax(const std::shared_ptr<QZChartSeries>& series, bool normalizeValues);
    void setZeroOffsetAccordingToMinMaxValue();
    // Moves the zero line to z (0 bottom, 1 top) by widening one side of the range.
    void adjustMinMaxForNewZeroOffset(double zeroOffset);
    void adjustZeroOffsetToUnifiedMinValue(double minValue, double maxValue);
    // Points above (or, for negative values, below) the zero line for the part of the frame height given.
    double projectedHeight(double value, double height) const;
    // The value at a fraction of the axis height.
    double valueAtOffset(double fraction) const;

    void buildAxisEntriesForHeight(double height, double textHeight);
    void buildAxisEntriesPartWithStep(qint64 count, double stepSize, int direction);
    void measureSpaceReserveWithAvailableSize(const platform::Size& size);
    void resetSpaceReserve();
    // Each entry's displayRect becomes its measured text; answers the widest.
    double measureLabels(const platform::TextAttributes& attributes);
    double axisRulerWidth() const { return kAxisRulerWidth; }
    void buildLabelsForMaximumSize(const platform::Size& size);
    // Empty when the series has none.
    QString unitLabel() const;
    platform::Size verticalAxisUnitLabelSize() const;

    // The background strip, then the pie legend or the labels with ticks, the axis line and the unit label.
    void drawVerticalAxis(QPainter& painter, const platform::Rect& axisRect, const platform::Rect& unitLabelRect) const;
    void drawVerticalAxisLabelsInRect(QPainter& painter, const platform::Rect& rect, bool withTicks) const;
    // Dashed lines across the content rectangle at the entries; the dashes follow the scroll offset.
    void drawVerticalAxisGridInRect(QPainter& painter, const platform::Rect& contentRect, double offset) const;
    void drawVerticalAxisUnitLabel(QPainter& painter, const platform::Rect& unitLabelRect) const;
    void drawVerticalAxisLine(QPainter& painter, const platform::Rect& rect) const;
    void drawVerticalAxisBackground(QPainter& painter, const platform::Rect& rect) const;
    void drawVerticalAxisBackground(QPainter& painter, const platform::Rect& rect, const platform::Color& color) const;

    // One legend row per distinct colour of the named points of the series and its sub-series.
    void buildAxisPieEntriesForSeries(const QZChartSeries& series, QSet<QRgb>& uniqueColors, double& maxItemHeight,
                                      double& maxItemWidth);
    // Lays the legend out in columns for the size; answers its width (0: no legend).
    double buildAxisPieEntriesForSize(const platform::Size& size);
    void drawPieLegendInRect(QPainter& painter, const platform::Rect& rect) const;

    double zeroOffset() const { return m_zeroOffset; }
    void setZeroOffset(double offset) { m_zeroOffset = offset; }
    // Set and the series has no axisPoints.
    bool visible() const;
    void setVisible(bool visible) { m_visible = visible; }
    bool printLabels() const { return m_printLabels; }
    void setPrintLabels(bool print) { m_printLabels = print; }
    const platform::Point& zeroLineStartPoint() const { return m_zeroLineStartPoint; }
    void setZeroLineStartPoint(const platform::Point& point) { m_zeroLineStartPoint = point; }
    double zeroLineWidth() const { return m_zeroLineWidth; }
    void setZeroLineWidth(double width) { m_zeroLineWidth = width; }
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }

private:
    bool skipsEntry(const QZChartAxisEntry& entry) const;
    double entryY(const QZChartAxisEntry& entry, const platform::Rect& rect) const;

    double m_zeroOffset = 0.0;
    bool m_visible = true;
    bool m_printLabels = true;
    platform::Point m_zeroLineStartPoint;
    double m_zeroLineWidth = 0.0;
    double m_width = 0.0;
};
