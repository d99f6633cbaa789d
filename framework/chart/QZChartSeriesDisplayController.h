/*
 * Declares the controller that lays out, draws and drives one chart series. It places the series'
 * axes and content into layers, and it turns pointer input into highlights, selections, section
 * picks and horizontal scrolling. Layout leaves a content rect, two axis position rects and a top
 * bar height behind, which hit testing and section mapping then read to pick a layer and map a
 * parent point into value coordinates. A horizontal axis may be borrowed from a provider
 * controller, so zoom and the x scroll offset are read through the effective accessors. Selections
 * sit in one list in insertion order. The series delegate and any measurement controller hear of
 * additions and updates, and the marker controller hears of the additions it shows and of
 * removals.
 */
#pragma once

#include "framework/chart/QZChartDataDrawer.h"
#include "framework/chart/QZChartDataDrawerVerticalAxis.h"
#include "framework/chart/QZChartObject.h"
#include "framework/chart/QZChartSeriesSelection.h"
#include "platform/core/Object.h"
#include "platform/graphics/Layer.h"
#include "platform/ui/TimedAnimation.h"

#include <QPointF>
#include <QRectF>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class QZChartHorizontalAxis;
class QZChartMarkerController;
class QZChartMeasurementController;
class QZChartPoint;
class QZChartSeries;
class QZChartVerticalAxis;
class QZValueAnimation;

namespace platform {
class Event;
class Timer;
} // namespace platform

// Shows one series inside a chart area: owns its vertical axis, a horizontal axis (or uses a
// provider's), the data drawer and, with markers on, the marker controller; draws into five
// layers of the area's layer ("verticalAxis", "horizontalAxes", "chartContent", "selection",
// "highlight"), every one spanning from the parent's origin to the far corner of its part.
//
// Layout runs in five steps, each for every controller of the area before the next:
// prepareFitInFrame, resetHorizontalAxisHeight, prepareVerticalAxisInFrame, fitInFrame,
// applyLayerFrames. Zoom widens the content to the frame width × zoom; the horizontal scroll
// offset runs from w − w × zoom up to 0. Events arrive in the parent layer's coordinates;
// content points are in the points' value coordinates. Timers and the page animation run on
// the platform clock. Made with std::make_shared (the page animation holds it while it runs).
class QZChartSeriesDisplayController : public QZChartObject,
                                       public platform::LayerDelegate,
                                       public platform::AnimationDelegate {
    PLATFORM_KEY_TABLE
public:
    // Stacking order by z, top to bottom: vertical axis 2020, horizontal axes 2000, highlight 300,
    // selection 200, foreground content 145, content 100. Axes therefore cover drawn data, and the
    // highlight covers selections.
    static constexpr double kVerticalAxisZPosition = 2020.0;
    static constexpr double kHorizontalAxisZPosition = 2000.0;
    static constexpr double kContentZPosition = 100.0;
    static constexpr double kForegroundContentZPosition = 145.0;
    static constexpr double kSelectionZPosition = 200.0;
    static constexpr double kHighlightZPosition = 300.0;
    static constexpr double kBackgroundContentOpacity = 0.25;
    static constexpr double kAutoScrollInterval = 0.025;
    static constexpr double kAutoScrollDeceleration = 1.35;
    static constexpr double kFlingReleaseWindow = 0.15;
    static constexpr double kPageStepFraction = 0.75;
    static constexpr double kPageStepDuration = 0.25;
    // Sentinel for "no section". The largest qint64 can never equal a real index, and it is what
    // the highlight and clicked section indices hold while nothing is picked or pending.
    static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();

    QZChartSeriesDisplayController(std::shared_ptr<QZChartSeries> series,
                                   std::shared_ptr<QZChartPreferences> preferences, platform::LayerRef parentLayer,
                                   platform::LayerRef highlightParentLayer);
    ~QZChartSeriesDisplayController() override;

    void cleanup();
    void removeLayers();
    void removeLayersFromSuperlayer();
    const platform::LayerRef& parentLayer() const { return m_parentLayer; }
    void setParentLayer(platform::LayerRef parentLayer);
    void didMoveToNewArea();

    // Layout
    QRectF plainFrameForFrameRect(const QRectF& frame) const;
    void prepareFitInFrame(const QRectF& frame);
    void resetHorizontalAxisHeight(double height);
    void prepareVerticalAxisInFrame(const QRectF& frame);
    void fitInFrame(const QRectF& frame, double verticalAxisWidth, double topBarHeight);
    void applyLayerFrames(bool isForeground, QZChartSeriesDisplayController* foregroundDisplayController);
    static QRectF layerFrameFromPositionRect(const QRectF& rect);
    QRectF contentLayerFrame() const;
    QRectF verticalAxisLayerFrame() const;
    QRectF horizontalAxisLayerFrame() const;
    QRectF verticalAxisFrameFromLayerBounds(const QRectF& bounds) const;
    QRectF contentLayerGeometryForLayer(const platform::Layer& layer, QPointF* origin, QRectF* clipRect) const;
    QRectF contentRect() const { return m_contentRect; }
    QRectF verticalAxisPositionRect() const { return m_verticalAxisPositionRect; }
    QRectF horizontalAxisPositionRect() const { return m_horizontalAxisPositionRect; }
    double topBarHeight() const { return m_topBarHeight; }
    // While on (a divider drag), a fit with the same geometry, axes and data as the last one
    // keeps the thinned points and the drawn layers instead of doing them again.
    void setKeepsUnchangedFit(bool keeps);

    // Visibility
    void setLayerVisibility(bool visible, QZChartSeriesDisplayController* foregroundDisplayController);
    void orderInAxes();
    void orderOutAxesWithNewForegroundDisplayController(QZChartSeriesDisplayController* foregroundDisplayController);
    void orderInMarkers();
    void orderOutMarkers();
    void setNeedsDisplay();
    void applyDraggingIndicator();
    void removeDraggingIndicator();

    // Horizontal axis sharing
    void setHorizontalAxisProvider(std::shared_ptr<QZChartSeriesDisplayController> provider);
    const std::shared_ptr<QZChartSeriesDisplayController>& horizontalAxisProvider() const { return m_horizontalAxisProvider; }
    // A plain flag: the setter only stores it and starts no layout or redraw.
    bool providesEffectiveHorizontalAxis() const { return m_providesEffectiveHorizontalAxis; }
    void setProvidesEffectiveHorizontalAxis(bool provides) { m_providesEffectiveHorizontalAxis = provides; }
    QZChartHorizontalAxis& effectiveHorizontalAxis() const;
    // Hit testing and section mapping use only the x of this value; the y used for content
    // coordinates comes from this controller's own scroll offset.
    QPointF effectiveScrollOffset() const;
    double effectiveHorizontalZoom() const;
    double horizontalAxisFactor() const;

    // Layer delegate
    void drawLayer(platform::Layer& layer, QPainter& context) override;
    void drawContentLayer(platform::Layer& layer, QPainter& context, int drawerMode);
    std::optional<platform::ActionRef> actionForLayer(platform::Layer& layer, const QString& key) override;
    bool displayLayer(platform::Layer& layer) override;
    bool shouldInheritContentsScale(platform::Layer&, double) override { return true; }
    void fillLayer(platform::Layer& layer, QPainter& context, const platform::Color& color, double alpha);
    // Hands the content geometry to an attached measurement controller; none is attached by the chart.
    void drawMeasurementLayer(platform::Layer& layer, QPainter& context);
    const std::shared_ptr<QZChartMeasurementController>& measurementController() const { return m_measurementController; }
    void setMeasurementController(std::shared_ptr<QZChartMeasurementController> controller);

    // Queries
    bool containsSeries(const QZChartSeries* series) const;
    const std::shared_ptr<QZChartSeries>& series() const { return m_series; }
    QZChartVerticalAxis& verticalAxis() const { return *m_verticalAxis; }
    QZChartHorizontalAxis& horizontalAxis() const { return *m_horizontalAxis; }
    QZChartDataDrawer& dataDrawer() { return *m_dataDrawer; }
    const std::shared_ptr<QZChartMarkerController>& markerController() const { return m_markerController; }
    const platform::LayerRef& contentLayer() const { return m_contentLayer; }
    const platform::LayerRef& verticalAxisLayer() const { return m_verticalAxisLayer; }
    const platform::LayerRef& horizontalAxisLayer() const { return m_horizontalAxisLayer; }
    const platform::LayerRef& selectionLayer() const { return m_selectionLayer; }
    const platform::LayerRef& highlightLayer() const { return m_highlightLayer; }
    // Always null, so callers have to cope without a vertical axis background layer.
    platform::Layer* verticalAxisBackgroundLayer() const { return nullptr; }
    // While false, updateSelectionWithId drops every request. setIsVisible only stores the flag
    // and does not touch any layer.
    bool isVisible() const { return m_isVisible; }
    void setIsVisible(bool visible) { m_isVisible = visible; }

    // Zoom and scrolling
    void reduceLineSeriesWithEpsilon(double epsilon);
    void updateChartContentWithEpsilon(double epsilon, double zoomFactor, bool reducePoints);
    void updateHorizontalZoom(double zoom);
    void scrollOffsetLimitsMinX(double* minX, double* maxX) const;
    QPointF limitScrollOffsetToMaxima(QPointF offset) const;
    void adjustScrollOffsetToNewZoom(double newZoom, double oldZoom);
    void setHorizonalAxisCenterPoint(QPointF point);
    QPointF scrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(QPointF offset);
    void setScrollOffsetByHorizontalScrollOffsetFactor(double factor);
    bool setNewScrollOffset(QPointF offset, bool updateDisplay);
    void setNewScrollOffset(QPointF offset) { setNewScrollOffset(offset, true); }
    // Reads the same stored offset as scrollOffset; no separate pending offset is kept.
    QPointF newScrollOffset() const { return m_scrollOffset; }
    void setNewScrollOffsetByDelta(double delta, double timestamp);
    void scrollWithDelta(double delta, bool animated);
    void dragEndedAtTimestamp(double timestamp);
    void autoScrollOffsetWithScrollRate(double rate);
    double autoScrollWithRate(double rate);
    void invalidateAutoScrollOffsetTimer();
    void autoScrollWithDirection(int direction);
    void animationDidEnd(platform::TimedAnimation& animation) override;
    void prepareForAnimatedScrolling() {}
    double dragDeltaPixelsPerSecond() const { return m_dragDeltaPixelsPerSecond; }
    // Tests only whether a timer object is currently held in m_autoScrollOffsetTimer.
    bool hasAutoScrollOffsetTimer() const { return m_autoScrollOffsetTimer != nullptr; }
    const std::shared_ptr<QZValueAnimation>& valueAnimation() const { return m_valueAnimation; }

    // Hit testing
    static bool isPointInLayerFrame(QPointF point, const QRectF& frame) { return frame.contains(point); }
    platform::Layer* layerForPoint(QPointF point, QPointF* convertedPoint) const;
    QPointF convertPointToLayer(QPointF point, const platform::Layer* layer) const;
    std::shared_ptr<QZChartPoint> findChartDataPointByPoint(QPointF point, qint64* valueIndex,
                                                            QZChartSeries** pointSeries) const;
    std::shared_ptr<QZChartPoint> findChartDataPointByPoint(QPointF point, QPointF movementReferencePoint,
                                                            qint64* valueIndex, QZChartSeries* inSeries,
                                                            bool findByXValueOnly, QZChartSeries** pointSeries) const;
    bool handlesClickOrTapInChartAtPoint(QPointF point, const platform::Event* event) const;
    bool isPointInSelectionMarker(QPointF point) const;
    bool isPointInSection(QPointF point) const;

    // Events (parent layer coordinates)
    std::shared_ptr<QZChartPoint> respondToMoveAtPoint(QPointF point);
    bool respondToClickOrTapAtPoint(QPointF point, const platform::Event* event);
    bool respondToDoubleClickOrTapAtPoint(QPointF point, const platform::Event* event);
    void respondToMouseDragToPoint(QPointF point, double timestamp, const platform::Event* event);
    void respondToClickOrTapEndAtPoint(QPointF point, double timestamp);
    void respondToMouseExit();
    void respondToClickOrTapInChartAtPoint(QPointF point, const platform::Event* event);
    void respondToClickOrTapInHorizontalAxisAtPoint(QPointF point, const platform::Event* event);
    // Does nothing, yet a press on the vertical axis still makes it the drag layer. Later drags
    // are then routed there and ignored until release or pointer exit.
    void respondToClickOrTapInVerticalAxisAtPoint(QPointF) {}
    static bool isAddSelectionMaskInEvent(const platform::Event* event);
    static bool isExtendSelectionMaskInEvent(const platform::Event* event);
    // Set by a press that hits the content, a selection marker or either axis, and cleared on
    // release or pointer exit. While set, layerForPoint returns that layer for every point.
    bool dragInProgress() const { return m_dragLayer != nullptr; }

    // Highlight
    void clearHighlightSettingNewHighlight(bool newHighlight, bool animated, bool clearHighlightPoint,
                                           bool clearSelection, const QZChartSeriesSelection* exceptSelection,
                                           bool clearScrollerHighlights, bool clearSectionHighlights);
    void clearHighlightSettingNewHighlight(bool newHighlight, bool animated, bool clearHighlightPoint,
                                           bool clearSelection);
    void clearHighlightsAnimated(bool animated);
    void clearHighlights();
    void updateHighlightMarkerForPoint(const std::shared_ptr<QZChartPoint>& point, qint64 valueIndex, QPointF mousePoint);
    void updateHighlightPoint(const std::shared_ptr<QZChartPoint>& point, qint64 valueIndex);
    void updateHighlightMarker();
    const std::shared_ptr<QZChartPoint>& highlightPoint() const { return m_highlightPoint; }
    qint64 highlightPointIndex() const { return m_highlightPointIndex; }
    // 0 when the pointer is off the scroller thumb, 1 while it hovers the thumb, 2 while the thumb
    // is pressed. In state 2, horizontal-axis drags move the scroll offset directly by zoom ×
    // pointer delta.
    int scrollerState() const { return m_scrollerState; }
    void setScrollerState(int state);
    // kNotFound when no section is highlighted. It is set on hover over a section and on releasing
    // inside the section that was pressed.
    qint64 highlightSectionIndex() const { return m_highlightSectionIndex; }
    void setHighlightSectionIndex(qint64 index);

    // Selections
    void startSelectionWithIdentifier(const QVariant& identifier, const std::shared_ptr<QZChartSeries>& selectedSeries,
                                      const std::shared_ptr<QZChartPoint>& fromPoint,
                                      const std::shared_ptr<QZChartPoint>& toPoint, bool addingNewSelection,
                                      bool highlightingEndPoint, bool showMetrics);
    void startSelectionInSeries(const std::shared_ptr<QZChartSeries>& series, const std::shared_ptr<QZChartPoint>& point,
                                bool addingNewSelection, bool highlightingEndPoint, bool showMetrics);
    void updateSelection(const std::shared_ptr<QZChartSeriesSelection>& selection,
                         const std::shared_ptr<QZChartPoint>& fromPoint, const std::shared_ptr<QZChartPoint>& toPoint);
    void updateSelection(const std::shared_ptr<QZChartSeriesSelection>& selection,
                         const std::shared_ptr<QZChartPoint>& toPoint);
    void moveSelectionEndToPoint(const std::shared_ptr<QZChartPoint>& point);
    void didUpdateSelection(const std::shared_ptr<QZChartSeriesSelection>& selection);
    void removeSelection(const std::shared_ptr<QZChartSeriesSelection>& selection);
    void removeAllSelections();
    // Copies the list only. The copy shares every selection object with the live list, so changing
    // a selection through it changes the live one.
    QZChartSeriesSelections backupSelections() const { return *m_selections; }
    std::shared_ptr<QZChartSeriesSelection> lastSelection() const;
    std::shared_ptr<QZChartSeriesSelection> selectionWithIdentifier(const QVariant& identifier) const;
    const QZChartSeriesSelections& selections() const { return *m_selections; }
    // The selection that drags extend. It is set by a press on a marker handle, by a Shift press
    // and by each new selection, and reset on release and pointer exit.
    const std::shared_ptr<QZChartSeriesSelection>& draggedSelection() const { return m_draggedSelection; }
    // Points that are not the series' own (or its sub-series') are ignored.
    void updateSelectionWithId(const QVariant& identifier, const std::shared_ptr<QZChartSeries>& series,
                               const std::shared_ptr<QZChartPoint>& fromPoint,
                               const std::shared_ptr<QZChartPoint>& toPoint);
    void removeSelectionsWithIds(const QVariantList& identifiers);

    // Sections of the horizontal axis
    bool isPointInSectionRect(QPointF point) const;
    double xUnitsForPointInHorizontalAxis(QPointF point) const;
    // Returns kNotFound when the series has no sections or the point maps outside all of them.
    qint64 sectionIndexForPointInHorizontalAxis(QPointF point) const;
    bool findChartDataPointRangeFromStartUnits(double startUnits, double endUnits,
                                               std::shared_ptr<QZChartPoint>* startPoint,
                                               std::shared_ptr<QZChartPoint>* endPoint) const;
    // Ignores indices outside the section list; otherwise it replaces every selection with one
    // spanning the section.
    void selectSectionWithIndex(qint64 index);

private:
    void makeLayers(platform::Layer& parent);
    platform::LayerRef makeLayer(const QString& name, double zPosition, bool redrawOnBoundsChange);
    void setBoundsOfLayer(platform::Layer* layer, const QRectF& frame);
    void willBeginLayerFrameUpdate();
    void didEndLayerFrameUpdate(bool isForeground);
    void forEachLayer(const std::function<void(platform::Layer&)>& action) const;
    void observePreferencesAndSeries();
    void zoomDidChange(const platform::KeyValueChange& change);
    void providerScrollOffsetDidChange();
    void scrollOffsetFactorDidChange();
    void redrawContentLayers();
    // True only when the point's own index lies inside the series and the series holds that very
    // object at that index.
    bool ownsPoint(const std::shared_ptr<QZChartPoint>& point, const std::shared_ptr<QZChartSeries>& series) const;
    void setLayerOpacity(const platform::LayerRef& layer, double opacity);
    // What the thinned and projected points of a fit depend on.
    struct FitInputs {
        QRectF contentRect, verticalAxisRect, horizontalAxisRect;
        double verticalMin = 0.0, verticalMax = 0.0, verticalZeroOffset = 0.0;
        double horizontalMin = 0.0, horizontalMax = 0.0, zoom = 0.0, epsilon = 0.0, topBarHeight = 0.0;
        // Compared by address in the defaulted equality. A new provider or a new points buffer
        // therefore counts as a change even when the values are equal.
        const void* axisProvider = nullptr;
        const void* pointsData = nullptr;
        qint64 pointCount = 0;
        // A change to either counter makes the inputs unequal, so a fit after it cannot keep the
        // earlier result.
        quint64 pointsGeneration = 0, contentPreparations = 0;
        int displayType = 0;
        // Compares every field member-wise, doubles included, so a NaN in any of them makes two
        // inputs never equal.
        bool operator==(const FitInputs&) const = default;
    };
    FitInputs currentFitInputs() const;

    std::shared_ptr<QZChartSeries> m_series;
    platform::LayerRef m_parentLayer;
    platform::LayerRef m_highlightParentLayer;
    std::unique_ptr<QZChartVerticalAxis> m_verticalAxis;
    std::unique_ptr<QZChartHorizontalAxis> m_horizontalAxis;
    std::unique_ptr<QZChartDataDrawerVerticalAxis> m_verticalAxisReader;
    // Kept in insertion order: new selections are pushed to the back, so lastSelection returns the
    // newest.
    std::shared_ptr<QZChartSeriesSelections> m_selections;
    std::unique_ptr<QZChartDataDrawer> m_dataDrawer;
    std::shared_ptr<QZChartMarkerController> m_markerController;
    std::shared_ptr<QZChartMeasurementController> m_measurementController;
    // A strong reference: the provider stays alive as long as this controller points at it.
    std::shared_ptr<QZChartSeriesDisplayController> m_horizontalAxisProvider;
    bool m_providesEffectiveHorizontalAxis = false;

    QRectF m_contentRect, m_verticalAxisPositionRect, m_horizontalAxisPositionRect;
    double m_topBarHeight = 0.0;
    bool m_keepsUnchangedFit = false;
    bool m_fitUnchanged = false; // the last fit kept what the one before made
    std::optional<FitInputs> m_lastFitInputs;
    platform::LayerRef m_contentLayer, m_verticalAxisLayer, m_horizontalAxisLayer, m_selectionLayer, m_highlightLayer;
    bool m_isVisible = true;

    QPointF m_scrollOffset;
    // Thumb drags write the event timestamp here; release and pointer exit reset it to 0.
    double m_dragTimestamp = 0.0;
    // Thumb drags set this to 0, and dragDeltaPixelsPerSecond exposes it.
    double m_dragDeltaPixelsPerSecond = 0.0;
    // For a content drag, this is the press point in value coordinates and stays fixed. For a
    // horizontal-axis drag it follows the pointer x each event, so every delta is relative to the
    // previous event.
    QPointF m_dragOrigin;
    std::unique_ptr<platform::Timer> m_autoScrollOffsetTimer;
    std::shared_ptr<QZValueAnimation> m_valueAnimation;

    std::shared_ptr<QZChartSeriesSelection> m_draggedSelection;
    // Passed as findByXValueOnly while a content drag extends the dragged selection. It is true
    // after a press on a handle or after a selection started on a hit point.
    bool m_draggingSelectionHandle = false;
    std::shared_ptr<QZChartPoint> m_highlightPoint;
    // 0 whenever no point is highlighted, because the clear path resets it.
    qint64 m_highlightPointIndex = 0;
    // Non-owning: while a press is held it points at one of this controller's own layers.
    platform::Layer* m_dragLayer = nullptr;
    int m_scrollerState = 0;
    qint64 m_highlightSectionIndex = kNotFound;
    // The section under the last press on the horizontal axis. Any drag on that axis resets it to
    // kNotFound, so only a press and release in the same section, without movement, selects it.
    qint64 m_clickedSectionIndex = kNotFound;

    std::vector<platform::KeyValueObservation> m_observations;
    platform::KeyValueObservation m_providerObservation;
};
