/*
 * Declares the chart view, which holds the chart's preferences, its main area and a tracking area.
 * Nearly every public method passes straight through to the main area, so the view itself adds
 * only frame syncing, event coordinate conversion and mouse tracking. The preferences are created
 * with the view and shared with the main area, and the accessors hand out references to the view's
 * own shared pointers. Drag-destination calls are passed on unchanged.
 */
#pragma once

#include "framework/chart/QZChartMainArea.h"
#include "platform/ui/DragAndDrop.h"
#include "platform/ui/View.h"

#include <memory>

class QZChartPreferences;

namespace platform {
class TrackingArea;
}

// The view that shows one chart. It owns the chart's preferences and main area, hosts the
// main area's layer as its own, and passes its events on to the main area in view coordinates.
class QZChartView : public platform::View, public platform::DraggingDestination {
public:
    explicit QZChartView(const QRectF& frame = QRectF());
    ~QZChartView() override;

    // Returns a reference to the view's own pointer, which stays valid only while the view lives.
    const std::shared_ptr<QZChartPreferences>& preferences() const { return m_preferences; }
    const std::shared_ptr<QZChartMainArea>& mainArea() const { return m_mainArea; }

    // Forwarded to the main area
    void clear() { m_mainArea->clear(); }
    QZChartArea::SeriesRef makeSeriesWithIdentifier(const QString& identifier) const;
    void addSeries(const QZChartArea::SeriesRef& series) { m_mainArea->addSeries(series); }
    void removeSeries(const QZChartArea::SeriesRef& series) { m_mainArea->removeSeries(series); }
    // series() and allSeries() give the same list, and each call returns a new vector.
    std::vector<QZChartArea::SeriesRef> series() const { return m_mainArea->allSeries(); }
    std::vector<QZChartArea::SeriesRef> allSeries() const { return m_mainArea->allSeries(); }
    QZChartArea::SeriesRef seriesWithId(const QString& identifier) const;
    QStringList allSeriesIdentifiers() const { return m_mainArea->allSeriesIdentifiers(); }
    QZChartSeriesDisplayController* controllerForSeries(const QZChartSeries* series) const;
    // The layout pointer is passed through unchanged, null included.
    void displayWithLayout(const platform::CodedValue* layout) { m_mainArea->arrangeSeriesUsingLayout(layout); }
    platform::CodedValue saveLayout() const { return m_mainArea->saveLayout(); }
    void restoreLayout(const platform::CodedValue& layout) { m_mainArea->restoreLayout(layout); }
    // Lays out unconditionally, even when the bounds did not change.
    void updateSeriesLayout() { m_mainArea->layout(true); }
    void updateZonesForSeries(const QZChartSeries* series) { m_mainArea->updateZonesForSeries(series); }
    void updateLayoutForSeries(const QZChartArea::SeriesRef& series, QZChartArea* relativeToArea);
    const QZChartArea::AreaRef& menuArea() const { return m_mainArea->menuArea(); }
    void zoomIn() { m_mainArea->zoomIn(); }
    void zoomOut() { m_mainArea->zoomOut(); }
    void zoomAll() { m_mainArea->zoomAll(); }
    bool canZoomIn() const { return m_mainArea->canZoomIn(); }
    bool canZoomOut() const { return m_mainArea->canZoomOut(); }
    bool canZoomAll() const { return m_mainArea->canZoomAll(); }
    platform::Image imageRepresentation() const { return m_mainArea->imageRepresentation(); }
    void setPlaceholderImage(const platform::Image& image, bool needingDisplay);
    const std::shared_ptr<platform::Menu>& toolButtonMenu() const { return m_mainArea->toolButtonMenu(); }
    void setToolButtonMenu(std::shared_ptr<platform::Menu> menu) { m_mainArea->setToolButtonMenu(std::move(menu)); }
    const platform::Image& toolButtonImage() const { return m_mainArea->toolButtonImage(); }
    void setToolButtonImage(const platform::Image& image) { m_mainArea->setToolButtonImage(image); }
    const QString& toolButtonTitle() const { return m_mainArea->toolButtonTitle(); }
    void setToolButtonTitle(const QString& title) { m_mainArea->setToolButtonTitle(title); }

    // View
    void setFrame(const QRectF& frame) override;
    void setFrameSize(QSizeF size) override;
    void awakeFromNib() override;
    bool isOpaque() const override;
    // The view never takes keyboard focus.
    bool acceptsFirstResponder() const override { return false; }
    void updateTrackingAreas() override;
    // Can be called before destruction; a later updateTrackingAreas installs a fresh area.
    void removeChartTrackingArea();
    // In view coordinates; (0,0) until the first mouse-down.
    QPointF lastMouseDownPoint() const { return m_lastMouseDownPoint; }

    // Events
    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseMoved(const platform::Event& event) override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void scrollWheel(const platform::Event& event) override;
    void magnify(const platform::Event& event) override;

    // Series drags: every destination call goes to the main area.
    unsigned draggingEntered(platform::DraggingInfo& info) override;
    unsigned draggingUpdated(platform::DraggingInfo& info) override;
    void draggingExited(platform::DraggingInfo* info) override;
    bool prepareForDragOperation(platform::DraggingInfo& info) override;
    bool performDragOperation(platform::DraggingInfo& info) override;
    void concludeDragOperation(platform::DraggingInfo* info) override;
    void draggingEnded(platform::DraggingInfo* info) override;
    // Updates come only when the pointer moves.
    bool wantsPeriodicDraggingUpdates() const { return false; }

private:
    // The window-to-view conversion that every event handler uses.
    QPointF viewPointOf(const platform::Event& event) const;
    void updateMainAreaFrame();

    // Must stay declared before m_mainArea, because the constructor builds the main area from it.
    std::shared_ptr<QZChartPreferences> m_preferences;
    // Its layer is the view's layer.
    std::shared_ptr<QZChartMainArea> m_mainArea;
    // Null while no tracking area is installed.
    std::shared_ptr<platform::TrackingArea> m_trackingArea;
    QPointF m_lastMouseDownPoint;
};
