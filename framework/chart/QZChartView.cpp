/*
 * Hosts a chart's main area as a thin view. The constructor creates the shared preferences and the
 * main area, sizes the area to the frame, installs mouse tracking and adopts the area's layer.
 * After that, frame changes, mouse and gesture events and drag-destination calls are passed on to
 * the main area. Event locations are converted from window to view coordinates first, and the view
 * remembers the last mouse-down point so that drags can report their distance from it. The
 * tracking area is the only thing the view itself installs and removes.
 */
#include "framework/chart/QZChartView.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/common/GeometryFunctions.h"
#include "platform/ui/Event.h"
#include "platform/ui/TrackingArea.h"

// The main area is built from m_preferences, so that member must be declared before m_mainArea in
// the class; declaration order, not the order of this list, decides which is initialised first.
QZChartView::QZChartView(const QRectF& frame)
    : View(frame), m_preferences(std::make_shared<QZChartPreferences>()),
      m_mainArea(QZChartMainArea::make(m_preferences, this, nullptr))
{
    m_mainArea->setFrame(frame);
    // Tracking is set up for the initial bounds before the view adopts the layer.
    updateTrackingAreas();
    // Host the main area's layer: set it first, so that the view draws nothing of its own.
    setLayer(m_mainArea->layer());
    setWantsLayer(true);
    // Only drags that carry the main area's series pasteboard type are offered to this view.
    registerForDraggedTypes({QZChartMainArea::kSeriesPasteboardType});
}

QZChartView::~QZChartView()
{
    // Takes down the tracking area that updateTrackingAreas installed.
    removeChartTrackingArea();
}

QZChartArea::SeriesRef QZChartView::makeSeriesWithIdentifier(const QString& identifier) const
{
    return QZChartMainArea::makeSeriesWithIdentifier(identifier);
}

QZChartArea::SeriesRef QZChartView::seriesWithId(const QString& identifier) const
{
    return m_mainArea->seriesWithId(identifier);
}

QZChartSeriesDisplayController* QZChartView::controllerForSeries(const QZChartSeries* series) const
{
    return m_mainArea->controllerForSeries(series);
}

void QZChartView::updateLayoutForSeries(const QZChartArea::SeriesRef& series, QZChartArea* relativeToArea)
{
    m_mainArea->updateLayoutForSeries(series, relativeToArea);
}

void QZChartView::setPlaceholderImage(const platform::Image& image, bool needingDisplay)
{
    m_mainArea->setPlaceholderImage(image, needingDisplay);
}

// View

void QZChartView::setFrame(const QRectF& frame)
{
    View::setFrame(frame);
    updateMainAreaFrame();
}

void QZChartView::setFrameSize(QSizeF size)
{
    View::setFrameSize(size);
    updateMainAreaFrame();
}

void QZChartView::awakeFromNib()
{
    m_mainArea->setFrame(bounds());
    // Unlike updateMainAreaFrame, this lays out even when the frame has not changed.
    m_mainArea->layout(true);
}

// Resizing lays out only when the bounds really changed.
void QZChartView::updateMainAreaFrame()
{
    if (bounds() == m_mainArea->frame())
        return;
    m_mainArea->setFrame(bounds());
    m_mainArea->layout(true);
}

bool QZChartView::isOpaque() const
{
    return !m_preferences->transparentBackground();
}

void QZChartView::updateTrackingAreas()
{
    removeChartTrackingArea();
    // Removing the old area first keeps at most one chart tracking area. The new one covers the
    // current bounds and reports enter, exit and moves only while the window is key.
    m_trackingArea = platform::TrackingArea::make(bounds(),
                                                  platform::TrackingMouseEnteredAndExited |
                                                      platform::TrackingMouseMoved |
                                                      platform::TrackingActiveInKeyWindow,
                                                  this);
    addTrackingArea(m_trackingArea);
}

void QZChartView::removeChartTrackingArea()
{
    // Does nothing when no area is installed, so repeated calls are harmless.
    if (!m_trackingArea)
        return;
    removeTrackingArea(m_trackingArea.get());
    m_trackingArea.reset();
}

// Events

QPointF QZChartView::viewPointOf(const platform::Event& event) const
{
    // A null source view converts from window coordinates, where locationInWindow is given.
    return convertPointFromView(event.locationInWindow(), nullptr);
}

void QZChartView::mouseDown(const platform::Event& event)
{
    // Stored before forwarding, so that each later mouseDragged measures its distance from this
    // point.
    m_lastMouseDownPoint = viewPointOf(event);
    m_mainArea->mouseClickedAtPoint(m_lastMouseDownPoint, &event);
}

void QZChartView::mouseUp(const platform::Event& event)
{
    m_mainArea->mouseClickEndedAtPoint(viewPointOf(event), event.timestamp());
}

// The distance counts from the last mouse-down, also while the pointer is outside the view.
void QZChartView::mouseDragged(const platform::Event& event)
{
    const QPointF point = viewPointOf(event);
    m_mainArea->mouseDraggedToPoint(point, QZPointDistance(m_lastMouseDownPoint, point), event.timestamp(), &event);
}

void QZChartView::mouseMoved(const platform::Event& event)
{
    m_mainArea->mouseMovedAtPoint(viewPointOf(event));
}

void QZChartView::mouseEntered(const platform::Event&)
{
}

void QZChartView::mouseExited(const platform::Event&)
{
    m_mainArea->respondToMouseExit();
}

void QZChartView::scrollWheel(const platform::Event& event)
{
    m_mainArea->scrollWheelWithEvent(event, viewPointOf(event));
}

void QZChartView::magnify(const platform::Event& event)
{
    m_mainArea->magnifyWithEvent(event, viewPointOf(event), 0.0);
}

// Dragging destination

unsigned QZChartView::draggingEntered(platform::DraggingInfo& info)
{
    // Entered and updated share one main-area call, so the answer is computed the same way whether
    // the drag has just arrived or has moved.
    return m_mainArea->draggingEnteredOrUpdated(info);
}

unsigned QZChartView::draggingUpdated(platform::DraggingInfo& info)
{
    return m_mainArea->draggingEnteredOrUpdated(info);
}

void QZChartView::draggingExited(platform::DraggingInfo* info)
{
    m_mainArea->draggingExited(info);
}

bool QZChartView::prepareForDragOperation(platform::DraggingInfo& info)
{
    return m_mainArea->prepareForDragOperation(info);
}

bool QZChartView::performDragOperation(platform::DraggingInfo& info)
{
    return m_mainArea->performDragOperation(info);
}

void QZChartView::concludeDragOperation(platform::DraggingInfo* info)
{
    m_mainArea->concludeDragOperation(info);
}

void QZChartView::draggingEnded(platform::DraggingInfo* info)
{
    m_mainArea->draggingEnded(info);
}
