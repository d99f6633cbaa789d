/*
 * Handles dragging a series out of a scope bar, with the main area acting as both the drag source
 * and the drop destination. A drag starts from a scope-bar button; the pasteboard gets the main
 * area's drag identity and the series' index, and a desktop dragging session shows an image of the
 * series' area. As destination, the main area decodes that data, accepts only its own identity,
 * shows feedback, and on a drop only records a DraggingCommand. When the session ends, the drag
 * state is cleared and performSeriesRelocationTask carries out the recorded command on a later
 * main-queue turn: a move to an existing area, a move to a new area at an insertion index, or a
 * removal through the delegate.
 */
#include "framework/chart/QZChartMainArea.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/common/GeometryFunctions.h"
#include "framework/drawing/QZColors.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/PoofEffect.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <atomic>
#include <cmath>

namespace {
const QString kDragMainAreaKey = QStringLiteral("mainArea");
const QString kDragIndexKey = QStringLiteral("dragIndex");
constexpr double kDragImageCornerRadius = 4.0;

// The series a scope-bar button stands for, as the main area holds it.
QZChartArea::SeriesRef seriesRepresentedByButton(const std::vector<QZChartArea::SeriesRef>& data, const QZScopeBarButton* button)
{
    // The match is by pointer identity against m_data, so the result is the main area's own shared
    // pointer. The result is null when the button has no object or the object is not in the data.
    if (!button || !button->representedObject())
        return nullptr;
    for (const auto& series : data)
        if (series.get() == button->representedObject().get())
            return series;
    return nullptr;
}

// The command keeps only a weak reference, so a target destroyed before the deferred task runs
// makes the move a no-op.
std::weak_ptr<QZChartArea> dropTargetRef(QZChartArea* area)
{
    return area ? std::static_pointer_cast<QZChartArea>(area->shared_from_this()) : nullptr;
}

std::shared_ptr<QZScopeBarButton> sharedButtonOf(const QZScopeBar& bar, const QZScopeBarButton& button)
{
    // Finds the bar's owning pointer to the button; null if the button is not one of the bar's
    // items.
    for (const auto& item : bar.items())
        if (item.get() == &button)
            return item;
    return nullptr;
}
} // namespace

// A random value of this process in the high bits and a counter below: drag data of another
// process, or of a main area that is gone, never names a live main area here.
qint64 QZChartMainArea::makeDragIdentity()
{
    // The random value has its low 24 bits cleared, and the counter fills only those bits. Bit 63
    // is cleared, so an identity is never negative.
    static const quint64 processValue = QRandomGenerator::system()->generate64() & ~quint64(0xFFFFFF);
    static std::atomic<quint64> counter{0};
    return qint64((processValue | (++counter & 0xFFFFFF)) & ~(quint64(1) << 63));
}

// Drag data

QByteArray QZChartMainArea::dragDataForButton(const QZScopeBarButton* button) const
{
    // An empty result means the button cannot start a drag, and the drag start checks for exactly
    // that.
    const SeriesRef series = seriesRepresentedByButton(m_data, button);
    if (!series)
        return {};
    platform::KeyedArchiver archiver;
    archiver.encodeInt64(m_dragIdentity, kDragMainAreaKey);
    archiver.encodeInt64(qint64(std::find(m_data.begin(), m_data.end(), series) - m_data.begin()), kDragIndexKey);
    archiver.finishEncoding();
    return archiver.encodedData();
}

qint64 QZChartMainArea::decodeDragData(const QByteArray& data) const
{
    // Empty data is rejected before any unarchiving is tried.
    if (data.isEmpty())
        return -1;
    try {
        const auto unarchiver = platform::KeyedUnarchiver::create(data, nullptr, true);
        if (!unarchiver || !unarchiver->containsValueForKey(kDragMainAreaKey) ||
            !unarchiver->containsValueForKey(kDragIndexKey))
            return -1;
        // Any other identity belongs to another main area or another process.
        if (unarchiver->decodeInt64(kDragMainAreaKey) != m_dragIdentity)
            return -1;
        const qint64 index = unarchiver->decodeInt64(kDragIndexKey);
        // The series list may have changed during the drag.
        return index >= 0 && index < qint64(m_data.size()) ? index : -1;
    } catch (const platform::Exception& exception) {
        // Only an invalid-archive exception turns into -1; every other exception is thrown on.
        if (exception.name() != platform::InvalidUnarchiveOperationException)
            throw;
        return -1;
    }
}

QByteArray QZChartMainArea::pasteboardPropertyListForType(const QString& type) const
{
    // The data exists only while a button is being dragged.
    return type == kSeriesPasteboardType && m_draggedButton ? dragDataForButton(m_draggedButton.get()) : QByteArray();
}

// Starting the drag

void QZChartMainArea::QZScopeBarScopeFrameRequestsDragStartForButton(QZScopeBar& bar, const QRectF& scopeFrame,
                                                                     QZScopeBarButton& button, QPointF location,
                                                                     const platform::Image& dragImage)
{
    // A drag is refused while layout changes are off, a fullview is shown or animating, the
    // carousel is rotating, there is no owner view, or another drag is already running.
    if (!preferences()->allowsLayoutChanges() || hasFullviewArea() || m_animatingFullview || m_carouselRotating ||
        !m_ownerView || m_draggedSeries)
        return;
    if (dragDataForButton(&button).isEmpty())
        return;
    // The button is held by shared pointer for the length of the session.
    m_draggedButton = sharedButtonOf(bar, button);
    m_draggedSeries = seriesRepresentedByButton(m_data, &button);
    const platform::Event* event = platform::Application::shared().currentEvent();
    m_dragStartPoint = event ? chartViewPointForWindowPoint(event->locationInWindow()) : location;
    // When the series is not placed in a subarea, the image is made from the main area itself.
    QZChartArea* source = areaForSeries(m_draggedSeries.get());
    if (!source)
        source = this;
    QPointF offset;
    const platform::Image image = makeDragImageForArea(*source, dragImage, location, &offset);
    // Because offset.x is −location.x, the image's left edge lines up with the scope frame's left
    // edge. With location (30, 5) and the scope frame at (0, 200), x is 0 and y is 205 plus the
    // button height minus the area image height.
    QPointF origin = QZOffsetPoint(location, scopeFrame.x() + offset.x(), scopeFrame.y() + offset.y());
    if (source != this)
        origin = source->layer()->convertPointTo(origin, layer().get());
    origin = QZRoundPoint(origin);
    // Before the session: the desktop's drag runs to its end inside it.
    button.setDraggingIn(true);
    applyDraggingIndicator(source);
    startDragSessionAtPoint(origin, image);
}

platform::Image QZChartMainArea::makeDragImageForArea(const QZChartArea& area, const platform::Image& buttonImage,
                                                      QPointF dragLocation, QPointF* imageOffset) const
{
    // The image is as wide as the wider of the two, falling back to the button's width when the
    // area width is NaN, and as tall as the area image. With an area of 300×200, a button of 80×24
    // and location x 40, the background covers 300×176, the button is drawn at (40, 176), and the
    // area image is drawn over all of it.
    const platform::Image areaImage = area.imageRepresentation();
    const QSizeF a = areaImage.size();
    const QSizeF b = buttonImage.size();
    const double width = std::isnan(a.width()) ? b.width() : std::max(b.width(), a.width());
    if (imageOffset)
        *imageOffset = QPointF(-dragLocation.x(), b.height() - a.height());
    // With no usable area image, the button image alone is dragged.
    if (width <= 0 || a.height() <= 0)
        return buttonImage;
    return platform::Image::drawn(QSizeF(width, a.height()), 1.0, [=](QPainter& painter) {
        QPainterPath background;
        background.addRoundedRect(QRectF(0, 0, width, a.height() - b.height()), kDragImageCornerRadius,
                                  kDragImageCornerRadius);
        painter.fillPath(background, QZColors::chartDragImageBackgroundColor().toQColor());
        buttonImage.drawInRect(painter, QRectF(dragLocation.x(), a.height() - b.height(), b.width(), b.height()));
        areaImage.drawInRect(painter, QRectF(0, 0, a.width(), a.height()));
    });
}

void QZChartMainArea::startDragSessionAtPoint(QPointF point, const platform::Image& image)
{
    platform::DraggingItem item;
    // The pasteboard data is made when the session writes the item, from m_draggedButton at that
    // moment.
    item.write = [this](platform::Pasteboard& pasteboard) {
        pasteboard.setData(pasteboardPropertyListForType(kSeriesPasteboardType), kSeriesPasteboardType);
    };
    item.draggingFrame = QZMakeRect(point.x(), point.y(), image.size().width(), image.size().height());
    item.image = image;
    const platform::Event* event = platform::Application::shared().currentEvent();
    // Without a current event, the window point is worked out from the recorded start point.
    const QPointF windowPoint =
        event ? event->locationInWindow() : m_ownerView->convertPointToView(m_dragStartPoint, nullptr);
    std::vector<platform::DraggingItem> items;
    items.push_back(std::move(item));
    platform::beginDraggingSession(*m_ownerView, std::move(items), windowPoint, *this);
}

// Source side

unsigned QZChartMainArea::draggingSourceOperationMask(platform::DraggingSession&, platform::DraggingContext context)
{
    // Inside the application a series can be moved or deleted; outside it, it can only be deleted.
    return context == platform::DraggingContext::WithinApplication
               ? platform::DragOperationMove | platform::DragOperationDelete
               : platform::DragOperationDelete;
}

void QZChartMainArea::draggingSessionMovedToPoint(platform::DraggingSession&, QPointF screenPoint)
{
    (isScreenPointInsideChartView(screenPoint) ? platform::Cursor::arrow() : platform::Cursor::disappearingItem())
        .set();
}

void QZChartMainArea::draggingSessionEnded(platform::DraggingSession&, QPointF screenPoint, unsigned)
{
    // The end point is kept for the poof effect shown if the series is removed.
    m_dragEndScreenPoint = screenPoint;
    // Released away from every window of ours: no destination heard the end.
    prepareRemovalWhenDroppedOutside(!isScreenPointInsideChartView(screenPoint));
    if (m_draggedButton)
        m_draggedButton->setDraggingIn(false);
    m_draggedButton.reset();
    removeDraggingIndicator();
    m_draggedSeries.reset();
    hideDragFeedback(true);
    // This runs after the removal check above, so a concluded drag does not carry over to the next
    // one.
    m_draggingConcluded = false;
    const std::weak_ptr<QZChartArea> weakSelf = weakArea();
    // Running after a zero-delay hop lets this session's callbacks finish before the tree changes;
    // the weak reference skips the task if the main area is gone.
    platform::MainQueue::after(0.0, [weakSelf] {
        if (const auto self = weakSelf.lock())
            static_cast<QZChartMainArea&>(*self).performSeriesRelocationTask();
    });
}

// Destination side

unsigned QZChartMainArea::draggingEnteredOrUpdated(platform::DraggingInfo& info)
{
    m_draggingConcluded = false;
    // A hot border answers Move, a foreign drag answers None, the series' own area answers Delete,
    // and any other area answers Move.
    if (showDragFeedback(info))
        return platform::DragOperationMove;
    if (draggedSeriesIndexFromInfo(info) < 0)
        return platform::DragOperationNone;
    const QZChartArea* area = areaFromDraggingInfo(info);
    return area && area == draggedSeriesArea() ? platform::DragOperationDelete : platform::DragOperationMove;
}

void QZChartMainArea::draggingExited(platform::DraggingInfo*)
{
    m_draggingConcluded = false;
    hideDragFeedback(false);
}

bool QZChartMainArea::performDragOperation(platform::DraggingInfo& info)
{
    const SeriesRef series = draggedSeriesFromInfo(info);
    if (!series || series != m_draggedSeries)
        return false;
    const QPointF point = chartViewPointForWindowPoint(info.draggingLocation());
    qint64 index = -1;
    // An insertion border takes priority over dropping onto an area, and a drop back onto the
    // series' own area is refused. Either way only a command is recorded here.
    if (QZChartArea* target = areaForSubareaInsertDivisionNearPoint(point, &index);
        target && allowRelocationOfSeriesToNewArea(series, target, index)) {
        prepareRelocationOfSeriesToNewArea(series, target, index);
        return true;
    }
    QZChartArea* area = areaFromDraggingInfo(info);
    if (!area || area == draggedSeriesArea())
        return false;
    prepareRelocationOfSeriesToExistingArea(series, area);
    return true;
}

void QZChartMainArea::concludeDragOperation(platform::DraggingInfo*)
{
    // Setting this flag stops prepareRemovalWhenDroppedOutside from removing the series after a
    // completed drop.
    m_draggingConcluded = true;
    hideDragFeedback(true);
}

void QZChartMainArea::draggingEnded(platform::DraggingInfo* info)
{
    prepareRemovalWhenDroppedOutside(info && !isWindowPointInsideChartView(info->draggingLocation()));
    hideDragFeedback(true);
}

// A drag that a key press ended (the user cancelled) removes nothing.
void QZChartMainArea::prepareRemovalWhenDroppedOutside(bool outside)
{
    // Nothing is done when the drop was concluded, the pointer is inside the chart, nothing is
    // being dragged, or a move has already been recorded.
    if (m_draggingConcluded || !outside || !m_draggedSeries || m_draggingCommand)
        return;
    const platform::Event* event = platform::Application::shared().currentEvent();
    if (event && event->isKey())
        return;
    prepareRemovalOfSeries(m_draggedSeries);
}

qint64 QZChartMainArea::draggedSeriesIndexFromInfo(const platform::DraggingInfo& info) const
{
    const platform::Pasteboard& pasteboard = info.draggingPasteboard();
    if (!pasteboard.types().contains(kSeriesPasteboardType))
        return -1;
    return decodeDragData(pasteboard.dataForType(kSeriesPasteboardType));
}

QZChartArea::SeriesRef QZChartMainArea::draggedSeriesFromInfo(const platform::DraggingInfo& info) const
{
    const qint64 index = draggedSeriesIndexFromInfo(info);
    // decodeDragData has already checked that the index is within m_data.
    return index < 0 ? nullptr : m_data[size_t(index)];
}

QZChartArea* QZChartMainArea::areaFromDraggingInfo(const platform::DraggingInfo& info)
{
    QPointF converted;
    return areaAndConvertedPointForViewPoint(chartViewPointForWindowPoint(info.draggingLocation()), &converted);
}

QZChartArea* QZChartMainArea::draggedSeriesArea() const
{
    return m_draggedSeries ? areaForSeries(m_draggedSeries.get()) : nullptr;
}

QPointF QZChartMainArea::chartViewPointForWindowPoint(QPointF point) const
{
    return m_ownerView ? m_ownerView->convertPointFromView(point, nullptr) : point;
}

bool QZChartMainArea::isWindowPointInsideChartView(QPointF point) const
{
    // This uses window coordinates; the screen variant below also needs the view to be in a
    // window.
    return m_ownerView && m_ownerView->convertRectToView(m_ownerView->bounds(), nullptr).contains(point);
}

bool QZChartMainArea::isScreenPointInsideChartView(QPointF point) const
{
    return m_ownerView && m_ownerView->window() &&
           m_ownerView->convertRectToScreen(m_ownerView->bounds()).contains(point);
}

// Relocation

bool QZChartMainArea::allowRelocationOfSeriesToNewArea(const SeriesRef& series, QZChartArea* target, qint64 index)
{
    QZChartArea* source = series ? areaContainingSeries(series.get()) : nullptr;
    if (!source || !target)
        return false;
    // When the source area holds more than one controller, the series always leaves for a new
    // area.
    if (source->displayControllers().size() != 1)
        return true;
    QZChartArea* sourceSuper = source->superArea();
    // Reinserting right before or after the source's own slot would rebuild the same layout. With
    // the source at index 2, indexes 2 and 3 are refused and 0, 1 and 4 are allowed.
    if (target == sourceSuper) {
        const qint64 own = sourceSuper->indexOfArea(source);
        return index != own && index != own + 1;
    }
    if ((sourceSuper && sourceSuper->areas().size() > 1) || target != this)
        return true;
    // When the source is the only subarea of its super area and the drop is at the main area's top
    // level, the same check applies to the super area's slot in the main area.
    const qint64 own = sourceSuper ? indexOfArea(sourceSuper) : -1;
    return index != own && index != own + 1;
}

void QZChartMainArea::prepareRelocationOfSeriesToExistingArea(const SeriesRef& series, QZChartArea* area)
{
    // Each prepare call replaces any earlier command, so only the last one recorded runs.
    m_draggingCommand = DraggingCommand{DraggingCommand::Kind::MoveToArea, series, dropTargetRef(area), -1};
}

void QZChartMainArea::prepareRelocationOfSeriesToNewArea(const SeriesRef& series, QZChartArea* area, qint64 index)
{
    m_draggingCommand = DraggingCommand{DraggingCommand::Kind::MoveToNewArea, series, dropTargetRef(area), index};
}

void QZChartMainArea::prepareRemovalOfSeries(const SeriesRef& series)
{
    m_draggingCommand = DraggingCommand{DraggingCommand::Kind::Remove, series, {}, -1};
}

void QZChartMainArea::performSeriesRelocationTask()
{
    if (!m_draggingCommand)
        return;
    // The command is taken out and cleared before it runs, so a second call finds nothing to
    // repeat.
    const DraggingCommand command = *std::exchange(m_draggingCommand, std::nullopt);
    switch (command.kind) {
    case DraggingCommand::Kind::MoveToNewArea:
        relocateSeriesToNewArea(command);
        break;
    case DraggingCommand::Kind::Remove:
        // Without a removal delegate, the series stays and no effect is shown.
        if (m_seriesRemovalDelegate) {
            m_seriesRemovalDelegate->chartViewMainAreaRequestsRemovalOfSeries(*this, command.series);
            platform::showPoofEffect(m_dragEndScreenPoint);
        }
        break;
    case DraggingCommand::Kind::MoveToArea:
        relocateSeriesToExistingArea(command);
        break;
    }
}

void QZChartMainArea::relocateSeriesToExistingArea(const DraggingCommand& command)
{
    const AreaRef target = command.area.lock();
    QZChartArea* source = command.series ? areaContainingSeries(command.series.get()) : nullptr;
    // Nothing happens if the target is gone, the series is no longer found, or it is already in
    // the target.
    if (!target || !source || source == target.get())
        return;
    source->moveSeries(command.series, target.get(), true, true);
    // A subarea left empty is taken off the display, but the main area itself never is.
    if (source->isEmpty() && source != this) {
        source->removeFromDisplay();
        layout(false);
    }
}

void QZChartMainArea::relocateSeriesToNewArea(const DraggingCommand& command)
{
    const AreaRef target = command.area.lock();
    QZChartArea* source = command.series ? areaContainingSeries(command.series.get()) : nullptr;
    if (!target || !source)
        return;
    const bool targetIsMain = target.get() == this;
    AreaRef container = target;
    // At the top level, a new vertically split area is inserted at insertIndex, and the series'
    // subarea is then added inside it at that same index.
    if (targetIsMain) {
        container = addAreaAtIndex(command.insertIndex);
        redistributeSpaceToNewArea(container.get());
        container->setSplitSubareasVertically(true);
    }
    const AreaRef subarea = container->addAreaAtIndex(command.insertIndex);
    container->redistributeSpaceToNewArea(subarea.get());
    // The third argument is true only when the target is neither the main area nor the source's
    // own super area.
    source->moveSeries(command.series, subarea.get(), !targetIsMain && target.get() != source->superArea(), false);
    if (source->isEmpty() && source != this) {
        source->removeFromDisplay();
        layout(false);
    } else {
        target->layout(false);
    }
}
