#pragma once

#include "framework/chart/QZChartDataDrawerColumns.h"
#include "framework/chart/QZChartObject.h"
#include "framework/common/ChartDataValues.h"
#include "platform/core/Geometry.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QPainter;
class QZChartDataDrawerValueAxis;
class QZChartSeries;
class QZChartSeriesSelection;

using QZChartSeriesSelections = std::vector<std::shared_ptr<QZChartSeriesSelection>>;

// A drawn line: its vertices in drawing coordinates, or a small circle where only one
// vertex was drawn.
struct QZChartLineShape {
    std::vector<QPointF> vertices;
    std::optional<QPointF> circleCenter;
    bool isEmpty() const { return vertices.empty() && !circleCenter; }
};

// One line waiting in a list to be drawn after every fill and zone band.
struct QZChartLinePath {
    QZChartLineShape line;
    platform::Color lineColor;
    double lineWidth = 1.0;
    platform::Color reliefColor;
    platform::BezierPath::LineCap lineCapStyle = platform::BezierPath::LineCap::Butt;
    platform::BezierPath::LineJoin lineJoinStyle = platform::BezierPath::LineJoin::Bevel;
};
using QZChartLinePaths = std::vector<QZChartLinePath>;

// Colours and widths of one call of the line renderer.
struct QZChartLineLook {
    bool drawAsLine = true;
    bool drawAsDots = false;
    platform::Color lineColor;
    platform::Color reliefColor;
    platform::Color fillStartColor;
    platform::Color fillEndColor;
    platform::Color fillDotColor;
    bool drawZones = false;
    platform::Color selectionColor;
    platform::Color selectionBorderColor;
    double reliefLineWidth = 1.6;
    double lineWidth = 2.0;
    platform::BezierPath::LineCap lineCapStyle = platform::BezierPath::LineCap::Butt;
    platform::BezierPath::LineJoin lineJoinStyle = platform::BezierPath::LineJoin::Bevel;
};

// Turns the points of a series into geometry (written into every value of every point,
// where hit tests and markers read it) and draws bars, lines, dots, fills, zone bands and
// pies into a y-up painter, in the content space of the series moved by an origin.
//
// Frame speed: preparing a line series for a width also keeps, per value, the vertices
// that a line drawn in device pixel columns depends on (the first, lowest, highest and
// last of each column); while only the scroll offset changes, frames draw from that list.
// Lines with more than one vertex per four pixel columns are drawn as one span per column,
// fills and zone bands always are (written into a kept buffer that is laid over the device
// in one image draw), so no long path is ever stroked wide or filled antialiased.
//
// Draw modes: 0 content, 1 selection (only the selected points, in selection colours),
// 2 highlight colours (bar colours only).
class QZChartDataDrawer : public QZChartObject {
public:
    QZChartDataDrawer(std::shared_ptr<QZChartPreferences> preferences,
                      std::shared_ptr<QZChartSeriesSelections> selections);
    ~QZChartDataDrawer() override;

    const std::shared_ptr<QZChartSeriesSelections>& selections() const { return m_selections; }
    double animationFactor() const { return m_animationFactor; }
    void setAnimationFactor(double factor) { m_animationFactor = factor; }

    // Preparation (horizontalAxisSeries: the series of the horizontal axis in use)

    void prepareDrawSeriesForAxis(QZChartDataDrawerValueAxis& axis, const QZChartSeries& horizontalAxisSeries,
                                  const platform::Rect& rect, const platform::Rect& clip);
    // False when the horizontal axis has no units: the old draw data and rectangles stay.
    bool prepareForSeries(QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                          const QZChartSeries& horizontalAxisSeries, const platform::Rect& rect,
                          const platform::Rect& clip);
    void determineCoordinatesForSeries(QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                                       const platform::Rect& rect);
    void subDetermineCoordinatesForSeries(QZChartSeries& series, const QZChartSeries& masterSeries,
                                          const QZChartDataDrawerValueAxis& axis, const platform::Rect& rect,
                                          qint64 subIndex, qint64 numberOfSubSeries);
    void determineZeroLinesForSeries(const QZChartSeries& series, QZChartDataDrawerValueAxis& axis,
                                     const platform::Rect& rect);
    void prepareAndDrawSeries(QPainter& painter, QZChartSeries& series, QZChartDataDrawerValueAxis& axis,
                              const QZChartSeries& horizontalAxisSeries, const platform::Rect& rect,
                              const platform::Rect& clip);

    // Drawing

    void drawSeries(QPainter& painter, QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                    const platform::Point& origin, const platform::Rect& clip, bool fillCurve, bool drawZones,
                    int drawMode);
    void subDrawSeries(QPainter& painter, QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                       const platform::Point& origin, const platform::Rect& clip, bool fillCurve, bool drawZones,
                       int drawMode, qint64 subIndex, qint64 numberOfSubSeries, QZChartLinePaths* linePaths);
    void drawZeroLineForAxis(QPainter& painter, const QZChartDataDrawerValueAxis& axis, const platform::Point& origin,
                             const platform::Rect& clip, bool mainAxis);
    void drawZeroLineForAxis(QPainter& painter, const QZChartDataDrawerValueAxis& axis, const platform::Point& origin,
                             const platform::Rect& clip, bool mainAxis, bool& drewMinValue, bool& drewMaxValue,
                             bool& drewZeroY);
    void drawZeroLine(QPainter& painter, const QZChartDataDrawerValueAxis& axis, const platform::Point& origin,
                      const platform::Rect& clip, bool mainAxis);
    void drawAverageLineForAxis(QPainter& painter, const QZChartDataDrawerValueAxis& axis,
                                const platform::Point& origin, const platform::Rect& clip);
    void drawHighlightForSeries(QPainter& painter, const QZChartSeries& series,
                                const std::vector<std::shared_ptr<QZChartPoint>>& highlitPoints, qint64 valueIndex,
                                const platform::Point& origin);

    // Bars

    void determineBarCoordinatesForSeries(QZChartSeries& series, const QZChartSeries& masterSeries,
                                          const QZChartDataDrawerValueAxis& axis, const platform::Rect& rect,
                                          qint64 subIndex, qint64 numberOfSubSeries);
    void drawBarsForSeries(QPainter& painter, const QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                           const platform::Point& origin, const platform::Rect& clip, int drawMode, qint64 subIndex,
                           qint64 numberOfSubSeries);
    void drawBarForPoint(QPainter& painter, const QZChartPoint& point, qint64 valueIndex,
                         const platform::Point& origin, const platform::Color& startColor,
                         const platform::Color& endColor, const platform::Color& borderColor,
                         const platform::Color& zoneColor, const platform::Rect& clip);
    platform::BezierPath constructRoundedBarForPoint(const QZChartPoint& point, qint64 valueIndex,
                                                     const platform::Point& origin, bool zoneBar) const;
    static platform::Rect adjustBarRect(const platform::Rect& rect, const platform::Point& origin);
    static double roundingRadiusForRect(const platform::Rect& rect);
    static double barRoundingRadiusForPoint(const QZChartPoint& point, qint64 valueIndex);
    static platform::Color barColorOfBaseColor(const platform::Color& baseColor, bool applyShade, bool selected,
                                               qint64 subIndex, qint64 numberOfSubSeries, int drawMode);
    void drawHighlightBarForPoint(QPainter& painter, const QZChartPoint& point, qint64 valueIndex,
                                  const platform::Point& origin);

    // Lines and dots

    static platform::Point makeLinePointFromValue(double value, const QZChartSeries& series,
                                                  const QZChartDataDrawerValueAxis* axis, double maxHeight,
                                                  double xCoordinate);
    void determineLinePointCoordinatesForSeries(QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                                                const platform::Rect& rect);
    void drawLinesForSeries(QPainter& painter, QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                            const platform::Point& origin, const platform::Rect& clip, bool fillCurve,
                            bool drawZones, int drawMode, bool drawAsDots, qint64 subIndex, qint64 numberOfSubSeries,
                            QZChartLinePaths* linePaths);
    void drawLinesForPoints(QPainter& painter, QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                            const QZChartLineLook& look, const platform::Point& origin, const platform::Rect& clip,
                            int drawMode, qint64 subIndex, qint64 numberOfSubSeries, QZChartLinePaths* linePaths);
    static platform::Point zoneAreaClipPointForPoint(const platform::Point& point, double zeroValueY, bool smallZones);
    static void strokePath(QPainter& painter, const platform::BezierPath& path, double lineWidth,
                           const platform::Color& color, platform::BezierPath::LineCap capStyle,
                           platform::BezierPath::LineJoin joinStyle);
    static void drawLine(QPainter& painter, const QZChartLineShape& line, const platform::Color& color,
                         double lineWidth, const platform::Color& reliefColor,
                         platform::BezierPath::LineCap capStyle, platform::BezierPath::LineJoin joinStyle);
    static void addToLinePaths(QZChartLinePaths& linePaths, const QZChartLineShape& line,
                               const platform::Color& color, double lineWidth, const platform::Color& reliefColor,
                               platform::BezierPath::LineCap capStyle, platform::BezierPath::LineJoin joinStyle);
    static void drawLinePaths(QPainter& painter, const QZChartLinePaths& linePaths, bool inReverseOrder = false);
    void drawHighlightLineForPoint(QPainter& painter, const QZChartPoint& point, qint64 valueIndex,
                                   const platform::Point& origin, bool drawAsDots);
    static void drawHighlightLineAtLinePoint(QPainter& painter, const platform::Point& linePoint,
                                             const platform::Point& zeroPoint);

    // The vertices kept for drawing value `valueIndex` of a prepared line series, in content
    // coordinates: per device pixel column (for the grid of the last frame) its first, lowest,
    // highest and last drawable vertex. Empty for a series that was not prepared as a line.
    const QZChartLineVertices& columnVertexList(const QZChartSeries& series, qint64 valueIndex) const;
    // Whether frames draw lines from the column vertex lists (the default) or walk every
    // visible point of the visible stretch.
    void setUsesColumnVertexLists(bool uses) { m_usesColumnVertexLists = uses; }
    bool usesColumnVertexLists() const { return m_usesColumnVertexLists; }

    // Pies

    static platform::Rect layoutRectForRect(const platform::Rect& rect, qint64 subIndex, qint64 numberOfSubSeries);
    void determinePiePointCoordinatesForSeries(QZChartSeries& series, const platform::Rect& rect, qint64 subIndex,
                                               qint64 numberOfSubSeries);
    static void determinePieCoordinatesForPoint(QZChartPoint& point, double startValue, double sliceEnd,
                                                double total, const platform::Point& center, double radius);
    void drawPieForSeries(QPainter& painter, const QZChartSeries& series, const platform::Point& origin,
                          const platform::Rect& clip, int drawMode, qint64 subIndex, qint64 numberOfSubSeries);
    static void drawPieWithCenter(QPainter& painter, const platform::Point& center, double radius, double startAngle,
                                  double endAngle, const platform::Color& color, const platform::Color& borderColor,
                                  bool fillPattern);
    static void drawPatternAtCenter(QPainter& painter, const platform::Point& center, double radius,
                                    const platform::Color& color);
    static void drawPatternSteps(QPainter& painter, int steps, platform::Point& fromPoint, platform::Point& toPoint,
                                 const platform::Point& fromIncrease, const platform::Point& toIncrease);
    void drawHighlightPieForPoint(QPainter& painter, const QZChartPoint& point, qint64 valueIndex,
                                  const platform::Point& origin);

    // Other operations

    bool isPointSelected(const QZChartPoint& point, const QZChartSeries& series) const;
    // The index ranges of the series' selected points within [first, last], sorted and merged.
    std::vector<std::pair<qint64, qint64>> selectedStretches(const QZChartSeries& series, qint64 first,
                                                             qint64 last) const;
    static platform::Rect pointRectToViewRect(const platform::Rect& rect);
    static platform::Color subSeriesColorForBaseColor(const platform::Color& color, qint64 subIndex,
                                                      qint64 numberOfSubSeries);
    static void drawHighlightBackgroundInRect(QPainter& painter, const platform::Rect& rect, double highlightStartX,
                                              double highlightEndX);
    static bool isPointInsideClipArea(const platform::Point& point, const platform::Rect& rect);

    // A value as the drawer sees it: NaN when missing, not a finite number or beyond the
    // point's values (an absent number counts as 0).
    static double drawnValue(const QZChartPoint& point, qint64 valueIndex)
    {
        if (valueIndex < 0 || valueIndex >= point.numberOfValues())
            return std::numeric_limits<double>::quiet_NaN();
        const double value = point.valueAtIndex(valueIndex);
        return std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
    }

private:
    struct SeriesVertexLists {
        QZChartColumnGrid grid;
        std::vector<QZChartLineVertices> values;
    };
    void buildColumnVertexLists(const QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                                const QZChartColumnGrid& grid);
    const SeriesVertexLists* vertexListsForFrame(const QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                                                 const QZChartColumnGrid& grid);
    // Every drawable vertex of the points from the last one at or left of `left` to the first
    // at or right of `right` (content coordinates).
    QZChartLineVertices drawableVertices(const QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                                         qint64 valueIndex, double left, double right) const;
    QZChartLineLook valueLook(const QZChartSeries& series, const QZChartLineLook& look, qint64 valueIndex,
                              qint64 subIndex, qint64 numberOfSubSeries) const;
    void drawContentLines(QPainter& painter, QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                          const QZChartLineLook& look, const platform::Point& origin, const platform::Rect& clip,
                          qint64 subIndex, qint64 numberOfSubSeries, QZChartLinePaths* linePaths);
    void drawZoneBand(QPainter& painter, const QZChartSeries& series, const std::vector<QPointF>& points,
                      const QZChartLineVertices& vertices, double baseY, bool smallZones,
                      const platform::Rect& clip) const;
    void drawSelectedLines(QPainter& painter, const QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                           const QZChartLineLook& look, const platform::Point& origin, const platform::Rect& clip);
    void drawDots(QPainter& painter, const QZChartSeries& series, const QZChartDataDrawerValueAxis& axis,
                  const QZChartLineLook& look, const platform::Point& origin, const platform::Rect& clip,
                  int drawMode, qint64 subIndex, qint64 numberOfSubSeries);

    std::shared_ptr<QZChartSeriesSelections> m_selections;
    double m_animationFactor = 1.0;
    bool m_usesColumnVertexLists = true;
    // Column vertex lists of the prepared line series, built for the grid of the last frame.
    std::unordered_map<const QZChartSeries*, SeriesVertexLists> m_vertexLists;
    QZChartColumnGrid m_lastGrid;
    // Lists given up by earlier preparations, kept for their capacity: a zoom or resize
    // builds them again, and lists grown anew are fresh memory on every step.
    std::vector<QZChartLineVertices> m_spareVertexLists;
    void recycleVertexLists(SeriesVertexLists& lists);
    void recycleAllVertexLists();
    QZChartLineVertices spareVertexList();
};
