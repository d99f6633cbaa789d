// Selection and input of the tile grid: the selection over the bound selection indexes,
// clicks with modifiers, hit testing, the mouse events handed to the delegate, and keys.
#include "framework/controls/QZCollectionViewController.h"

#include "framework/controls/QZCollectionView.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/ui/Event.h"
#include "platform/ui/TrackingArea.h"

using platform::IndexSet;

namespace {

// Rounds up, so 10 tiles in 4 columns fill 3 rows; a divisor of zero or less yields 0.
qsizetype selectionCeilDivide(qsizetype count, qsizetype divisor)
{
    return divisor > 0 ? (count + divisor - 1) / divisor : 0;
}

constexpr qsizetype kNotFound = IndexSet::NotFound;

} // namespace

// The selection ----------------------------------------------------------------------------

void QZCollectionViewController::updateItemSelection()
{
    // An unbound or absent selection counts as empty. Since lastIndex is the largest index, one
    // check finds any index at or past the arranged count.
    IndexSet selection = selectionIndexes().value_or(IndexSet());
    const qsizetype n = m_arranged.size();
    if (!selection.isEmpty() && selection.lastIndex() >= n) {
        // Shown without them; the bound object keeps what it holds.
        IndexSet valid;
        for (qsizetype index : selection.indexes())
            if (index < n)
                valid.addIndex(index);
        selection = valid;
        platform::logLine(QStringLiteral("QZCollectionView: Selection contained invalid indexes, removed"));
    }
    const IndexSet previous = m_currentSelectionIndexes.value_or(IndexSet());
    // Only tiles whose state changed are redrawn: those newly selected, then those no longer
    // selected.
    const auto redraw = [this, n](const IndexSet& from, const IndexSet& without) {
        for (qsizetype index : from.indexes())
            if (index < n && !without.containsIndex(index))
                setNeedsDisplayItemLayer(m_arranged.at(index).get());
    };
    redraw(selection, previous);
    redraw(previous, selection);
    m_currentSelectionIndexes = selection;
    // After every change, the view scrolls only if no selected tile is visible yet.
    if (!selection.isEmpty())
        ensureVisibilityOfNearestItemInIndexes(selection);
}

void QZCollectionViewController::setSelectionIndex(qsizetype index, bool adding, qsizetype fillFromIndex)
{
    IndexSet selection;
    // kNotFound clears the selection: the set stays empty and the anchor is reset.
    if (index == kNotFound) {
        m_lastSelectionIndex = kNotFound;
    } else {
        // Adding applies only with multi-selection allowed and a current selection present;
        // otherwise the click replaces the selection with this one index.
        if (m_supportsMultiSelection && (adding || m_selectionToggleMode) && m_currentSelectionIndexes) {
            selection = *m_currentSelectionIndexes;
            if (fillFromIndex == kNotFound) {
                if (selection.containsIndex(index))
                    selection.removeIndex(index);
                else
                    selection.addIndex(index);
            } else {
                // A range fills from the anchor to the click in either direction. With an anchor
                // of 7 and a click on 3, indexes 3 to 7, five in all, are added.
                const qsizetype from = std::min(fillFromIndex, index), to = std::max(fillFromIndex, index);
                selection.addIndexesInRange(from, to - from + 1);
            }
        } else {
            selection.addIndex(index);
        }
        // The anchor stays put while a range is extended, so repeated shift-clicks all measure
        // from the same start.
        if (!adding || fillFromIndex == kNotFound)
            m_lastSelectionIndex = index;
    }
    // An empty selection is not written when one is required, and nothing is written without a
    // binding. m_currentSelectionIndexes is not changed here.
    if ((selection.isEmpty() && m_requiresSelection) || !m_selection)
        return;
    try {
        // A key path that rejects the value throws; the failure is logged and the selection stays
        // as it was.
        m_selection.object->setValueForKeyPath(QVariant::fromValue(selection), m_selection.keyPath);
    } catch (const platform::Exception&) {
        platform::logLine(QStringLiteral("Tile grid: the selection key path \"%1\" takes no value").arg(m_selection.keyPath));
    }
}

void QZCollectionViewController::setSelectionIndexAddingRange(qsizetype index, bool adding, bool addRange)
{
    // A range needs both adding and addRange; a plain add toggles one index.
    setSelectionIndex(index, adding, adding && addRange ? m_lastSelectionIndex : kNotFound);
}

void QZCollectionViewController::clearSelection()
{
    setSelectionIndex(kNotFound, false, kNotFound);
}

bool QZCollectionViewController::setSelectionAndScrollToIndex(qsizetype index, bool adding, bool addRange)
{
    // Indexes outside the arranged items, including kNotFound and -1 from an empty grid, select
    // nothing and return false for key handling.
    if (index < 0 || index >= m_arranged.size())
        return false;
    // The scroll is started before the selection is written.
    ensureVisiblilityOfItemWithIndex(index);
    setSelectionIndexAddingRange(index, adding, addRange);
    return true;
}

qsizetype QZCollectionViewController::rowForIndex(qsizetype index) const
{
    // With no column count, each index forms its own row and lies in column 0.
    return m_columns > 0 ? index / m_columns : index;
}

qsizetype QZCollectionViewController::columnForIndex(qsizetype index) const
{
    return m_columns > 0 ? index % m_columns : 0;
}

qsizetype QZCollectionViewController::limitIndexToBounds(qsizetype index) const
{
    // Clamps into the arranged range; when the grid is empty, any non-negative index becomes -1.
    return index < 0 ? 0 : std::min(index, m_arranged.size() - 1);
}

qsizetype QZCollectionViewController::indexForItemInSeparateRowNoSectionsForIndex(qsizetype index,
                                                                                 qsizetype deltaRows) const
{
    const qsizetype columns = std::max<qsizetype>(1, m_columns);
    // Moves by whole rows and clamps to the ends. A target still in the same row means there is no
    // row to go to, so kNotFound is returned.
    const qsizetype target = limitIndexToBounds(index + deltaRows * columns);
    if (rowForIndex(target) == rowForIndex(index))
        return kNotFound;
    // A clamped target in another column is pulled back to the start column. For 11 tiles in 4
    // columns, index 5 moved 3 rows down clamps to 10 and returns 9.
    if (columnForIndex(target) != columnForIndex(index))
        return limitIndexToBounds(rowForIndex(target) * columns + columnForIndex(index));
    return target;
}

qsizetype QZCollectionViewController::indexForItemInSeparateRowForIndex(qsizetype index, qsizetype deltaRows) const
{
    const qsizetype n = m_arranged.size();
    const qsizetype columns = std::max<qsizetype>(1, m_columns);
    // Start becomes the first index of the section holding index, previous the start of the
    // section before it, and next the start of the one after. Without sections the whole grid is
    // one section.
    qsizetype start = 0, previous = kNotFound, next = n;
    if (m_supportsSections && m_sectionIndexes) {
        bool found = false;
        for (qsizetype s : m_sectionIndexes->indexes()) {
            if (s > index) {
                next = s;
                break;
            }
            if (found)
                previous = start;
            start = s;
            found = true;
        }
    }
    // Only the sign of deltaRows matters here; one row is moved.
    if (deltaRows < 0) {
        if (index - columns >= start)
            return index - columns;
        if (previous == kNotFound)
            return start < index ? start : kNotFound;
        // Leaving a section upward lands in the previous section's last row, in the same column,
        // capped at that section's last tile. With 4 columns, sections at 0 and 10, and index 11,
        // the result is 9.
        const qsizetype target = previous + (selectionCeilDivide(start - previous, columns) - 1) * columns + (index - start);
        return std::min(target, start - 1);
    }
    if (deltaRows == 0)
        return kNotFound;
    if (index + columns < next)
        return index + columns;
    // Going down from a row above a short last row lands on the section's last tile. From the last
    // row, it lands in the next section's first row in the same column, or else on the grid's last
    // tile.
    const qsizetype lastRow = start + (selectionCeilDivide(next - start, columns) - 1) * columns;
    if (index < lastRow)
        return next - 1;
    if (next + (index - lastRow) < n)
        return next + (index - lastRow);
    return index < n - 1 ? n - 1 : kNotFound;
}

bool QZCollectionViewController::setSelectionByRowDelta(qsizetype rowDelta, qsizetype columnDelta, bool adding)
{
    const qsizetype n = m_arranged.size();
    qsizetype target = kNotFound;
    const IndexSet selection = m_currentSelectionIndexes.value_or(IndexSet());
    if (n <= 0) {
        target = kNotFound;
    } else if (selection.isEmpty()) {
        const qsizetype sum = rowDelta + columnDelta;
        // With nothing selected, any move forward selects the first tile and any move backward the
        // last.
        target = sum < 0 ? n - 1 : sum > 0 ? 0 : kNotFound;
    } else if (rowDelta != 0) {
        // Upward moves start from the first selected index and downward ones from the last, so a
        // multiple selection is left from its edge.
        const qsizetype from = rowDelta < 0 ? selection.firstIndex() : selection.lastIndex();
        // Single-row steps, and all steps with sections, go through the section-aware walk.
        // Multi-row pages without sections jump by whole rows.
        target = std::abs(rowDelta) == 1 || m_supportsSections ? indexForItemInSeparateRowForIndex(from, rowDelta)
                                                                : indexForItemInSeparateRowNoSectionsForIndex(from, rowDelta);
    } else if (columnDelta < 0) {
        // Column moves step by index and wrap across row ends; they stop at either end of the
        // grid.
        target = selection.firstIndex() + columnDelta >= 0 ? selection.firstIndex() + columnDelta : kNotFound;
    } else if (columnDelta > 0) {
        target = selection.lastIndex() + columnDelta < n ? selection.lastIndex() + columnDelta : kNotFound;
    }
    // The same flag asks for both adding and a range, so shift extends from the anchor.
    return setSelectionAndScrollToIndex(target, adding, adding);
}

// Hit testing and the mouse -------------------------------------------------------------------

QPointF QZCollectionViewController::pointOfEventLocation(const platform::Event& event) const
{
    // A null view argument converts from window coordinates; without a view the window location is
    // used as it is.
    return m_view ? m_view->convertPointFromView(event.locationInWindow(), nullptr) : event.locationInWindow();
}

platform::Layer* QZCollectionViewController::layerAtPoint(QPointF point) const
{
    // Layers that are detached or hidden never take a hit.
    const auto hits = [this, point](const platform::Layer& layer) {
        return layer.superlayer() && !layer.isHidden()
               && layer.containsPoint(layer.convertPointFrom(point, m_containerLayer.get()));
    };
    // The bar takes precedence, but only inside its track and not in the padding around it.
    // Section headers come next, then tiles.
    if (hits(*m_scrollerLayer)
        && scrollerRect().contains(m_scrollerLayer->convertPointFrom(point, m_containerLayer.get())))
        return m_scrollerLayer.get();
    if (m_supportsSections)
        for (const auto& [ordinal, section] : m_sectionIndex)
            if (hits(*section->layer()))
                return section->layer().get();
    for (const auto& [object, item] : m_itemIndex)
        if (hits(*item->layer()))
            return item->layer().get();
    return nullptr;
}

void QZCollectionViewController::setMouseMoveLayer(platform::LayerRef layer)
{
    if (layer == m_mouseMoveLayer)
        return;
    // The previous tile is told the pointer left it, but only if it still stands for an object
    // with an index.
    if (auto* tile = dynamic_cast<QZCollectionItemLayer*>(m_mouseMoveLayer.get())) {
        const platform::ObjectRef object = tile->representedObject();
        const qsizetype index = tile->representedObjectIndex();
        if (object && index != -1 && m_delegate)
            m_delegate->collectionViewMouseMovedAway(m_view, nullptr, object, index, tile,
                                                     m_currentSelectionIndexes && m_currentSelectionIndexes->containsIndex(index));
    }
    m_mouseMoveLayer = std::move(layer);
}

void QZCollectionViewController::respondToEventForItemRepresentedByLayer(QZCollectionItemLayer& layer,
                                                                         QPointF viewPoint, const platform::Event& event,
                                                                         bool select, bool sendMouseDown, bool sendMouseUp)
{
    // The delegate gets the point in the tile's own coordinates.
    const QPointF location = layer.convertPointFrom(viewPoint, m_containerLayer.get());
    const qsizetype index = layer.representedObjectIndex();
    if (select) {
        const platform::EventModifierFlags flags = event.modifierFlags();
        // Shift or Command adds to the selection; Shift alone also fills a range from the anchor.
        setSelectionAndScrollToIndex(index, (flags & (platform::ShiftKeyMask | platform::CommandKeyMask)) != 0,
                                     (flags & platform::ShiftKeyMask) != 0);
    }
    if (!m_delegate)
        return;
    const platform::ObjectRef object = objectAtIndex(index);
    const std::optional<IndexSet> bound = selectionIndexes();
    // The selected flag is read from the bound indexes after the selection was written, not from
    // m_currentSelectionIndexes.
    const bool selected = bound && bound->containsIndex(index);
    if (sendMouseDown)
        m_delegate->collectionViewMouseDown(m_view, event, location, object, index, &layer, selected);
    if (sendMouseUp)
        m_delegate->collectionViewMouseUp(m_view, event, location, object, index, &layer, selected);
}

void QZCollectionViewController::selectItemAtPoint(QPointF point)
{
    auto* tile = dynamic_cast<QZCollectionItemLayer*>(layerAtPoint(point));
    if (!tile)
        return;
    const qsizetype index = tile->representedObjectIndex();
    // A tile already selected is not reselected, so an existing multiple selection survives.
    if (!m_currentSelectionIndexes || !m_currentSelectionIndexes->containsIndex(index))
        setSelectionAndScrollToIndex(index, false, false);
    if (m_delegate)
        m_delegate->collectionViewDidSelectItem(m_view, objectAtIndex(index), tile, true);
}

void QZCollectionViewController::mouseDown(const platform::Event& event)
{
    const QPointF point = pointOfEventLocation(event);
    platform::Layer* hit = layerAtPoint(point);
    // A strong reference is kept, so mouseDragged and mouseUp still reach the same layer even if
    // it is detached meanwhile.
    m_clickedLayer = hit ? hit->shared_from_this() : nullptr;
    if (dynamic_cast<QZCollectionSectionLayer*>(hit)) {
        sectionHeaderClickedForScrollingAtPoint(point);
    } else if (auto* tile = dynamic_cast<QZCollectionItemLayer*>(hit)) {
        respondToEventForItemRepresentedByLayer(*tile, point, event, true, true, false);
    } else if (hit == m_scrollerLayer.get() && hit) {
        scrollerClickedAtPoint(m_scrollerLayer->convertPointFrom(point, m_containerLayer.get()));
    } else {
        // A click on empty space clears the selection.
        clearSelection();
    }
    // Reset after every press; only later drags of content or the thumb set it again.
    m_isDraggingItems = false;
}

void QZCollectionViewController::mouseDragged(const platform::Event& event)
{
    const QPointF point = pointOfEventLocation(event);
    platform::Layer* clicked = m_clickedLayer.get();
    if (!clicked)
        return;
    if (clicked == m_scrollerLayer.get()) {
        const QPointF inScroller = m_scrollerLayer->convertPointFrom(point, m_containerLayer.get());
        // While grabbed, the thumb follows the pointer. Otherwise the drag only moves the point
        // that a repeating page aims at.
        if (m_scrollerState == 2)
            scrollerDraggedToPoint(inScroller);
        else
            scrollerClickedPointUpdatedToPoint(inScroller);
    } else if (dynamic_cast<QZCollectionSectionLayer*>(clicked)) {
        sectionHeaderDraggedToPoint(point);
    } else if (auto* tile = dynamic_cast<QZCollectionItemLayer*>(clicked)) {
        const qsizetype index = tile->representedObjectIndex();
        // A layer between passes may stand for no tile of the content.
        if (index < 0 || index >= m_arranged.size())
            return;
        // The dragged tile becomes the hover layer, so leaving it later reports a moved-away
        // event.
        setMouseMoveLayer(m_clickedLayer);
        if (m_delegate)
            m_delegate->collectionViewMouseDragged(m_view, event, tile->convertPointFrom(point, m_containerLayer.get()),
                                                   objectAtIndex(index), index, tile,
                                                   m_currentSelectionIndexes && m_currentSelectionIndexes->containsIndex(index));
    }
}

void QZCollectionViewController::fadeScrollBarIfOutside(QPointF point)
{
    if (m_fadesScrollBar && !viewBounds().contains(point))
        setScrollBarFaded(true);
}

void QZCollectionViewController::mouseUp(const platform::Event& event)
{
    const QPointF point = pointOfEventLocation(event);
    platform::Layer* hit = layerAtPoint(point);
    if (m_scrollerState != 0) {
        // After a press on the bar, the state returns to hover if the release is over the bar,
        // otherwise to idle, and the bar may fade out.
        setScrollerState(hit == m_scrollerLayer.get() && hit ? 1 : 0);
        m_scrollerClickedPoint = QPointF();
        fadeScrollBarIfOutside(point);
    }
    stopScrollerPagingRepeat();
    if (const platform::LayerRef clicked = m_clickedLayer) {
        if (auto* tile = dynamic_cast<QZCollectionItemLayer*>(clicked.get())) {
            // A release on a tile past the end stands for nothing either.
            const qsizetype index = tile->representedObjectIndex();
            // A drag replaces the click, so no mouse-up reaches the delegate.
            if (!m_isDraggingItems && index >= 0 && index < m_arranged.size())
                respondToEventForItemRepresentedByLayer(*tile, point, event, false, false, true);
        } else if (dynamic_cast<QZCollectionSectionLayer*>(clicked.get())) {
            // A released header drag springs any rubber-banded overscroll back within 0.15 s.
            bounceContentBackToValidOffsetWithDuration(0.15);
        }
        m_clickedLayer.reset();
    }
    // Ending a drag of content or the thumb reports that scrolling ended.
    if (m_isDraggingItems) {
        m_isDraggingItems = false;
        if (m_delegate)
            m_delegate->collectionViewDidEndScrolling(m_view);
    }
}

void QZCollectionViewController::mouseMoved(const platform::Event& event)
{
    const QPointF point = pointOfEventLocation(event);
    platform::Layer* hit = layerAtPoint(point);
    auto* tile = dynamic_cast<QZCollectionItemLayer*>(hit);
    if (!tile) {
        // Over the bar the state becomes hover, elsewhere idle. Redraws happen only on a change.
        setScrollerState(hit && hit == m_scrollerLayer.get() ? 1 : 0);
        setMouseMoveLayer(nullptr);
        return;
    }
    setMouseMoveLayer(tile->shared_from_this());
    const qsizetype index = tile->representedObjectIndex();
    if (m_delegate && index >= 0 && index < m_arranged.size())
        m_delegate->collectionViewMouseMoved(m_view, event, tile->convertPointFrom(point, m_containerLayer.get()),
                                             objectAtIndex(index), index, tile,
                                             m_currentSelectionIndexes && m_currentSelectionIndexes->containsIndex(index));
}

void QZCollectionViewController::mouseEntered(const platform::Event&)
{
    // The bar appears only when there is something to scroll.
    if (m_fadesScrollBar && m_scrollOffsetMax > 0.0)
        setScrollBarFaded(false);
}

void QZCollectionViewController::mouseExited(const platform::Event&)
{
    setMouseMoveLayer(nullptr);
    // A bar being pressed or hovered stays visible until mouseUp.
    if (m_fadesScrollBar && m_scrollerState == 0)
        setScrollBarFaded(true);
}

// Keys and the responder ----------------------------------------------------------------------

bool QZCollectionViewController::keyDown(const platform::Event& event)
{
    const QString& characters = event.charactersIgnoringModifiers();
    // Only single-character keys are handled; anything else is passed on unhandled.
    if (characters.size() != 1)
        return false;
    const char16_t key = characters.at(0).unicode();
    const platform::EventModifierFlags flags = event.modifierFlags();
    const bool shift = (flags & platform::ShiftKeyMask) != 0;
    const bool pad = (flags & platform::NumericPadKeyMask) != 0;
    const qsizetype n = m_arranged.size();
    switch (key) {
    case platform::FunctionKey::UpArrow:
        // Arrow keys are handled only when the event carries the numeric-pad flag.
        return pad && setSelectionByRowDelta(-1, 0, shift);
    case platform::FunctionKey::DownArrow:
        return pad && setSelectionByRowDelta(1, 0, shift);
    case platform::FunctionKey::LeftArrow:
        return pad && setSelectionByRowDelta(0, -1, shift);
    case platform::FunctionKey::RightArrow:
        return pad && setSelectionByRowDelta(0, 1, shift);
    case platform::FunctionKey::Home:
        return setSelectionAndScrollToIndex(0, shift, shift);
    case platform::FunctionKey::End:
        // With an empty grid, End asks for -1 and reports the key as unhandled.
        return setSelectionAndScrollToIndex(n - 1, shift, shift);
    case platform::FunctionKey::PageUp:
    case platform::FunctionKey::PageDown: {
        const int direction = key == platform::FunctionKey::PageUp ? -1 : 1;
        // With sections, page keys scroll the view and leave the selection alone. Otherwise they
        // move the selection by the visible row count, at least one row.
        if (m_supportsSections) {
            scrollByPageWithDirection(direction);
            return true;
        }
        return setSelectionByRowDelta(direction * std::max<qsizetype>(1, m_visibleRows), 0, shift);
    }
    case platform::KeyCharacter::Space:
        // Space pages down, or up with Shift, without touching the selection, and is always
        // handled.
        scrollByPageWithDirection(shift ? -1 : 1);
        return true;
    default:
        return false;
    }
}

bool QZCollectionViewController::becomeFirstResponder()
{
    // The container and the headers are redrawn so their look follows the change of focus.
    m_containerLayer->setNeedsDisplay();
    setNeedsDisplaySectionLayers();
    return true;
}

bool QZCollectionViewController::resignFirstResponder()
{
    // Losing focus redraws the same layers and always accepts.
    return becomeFirstResponder();
}

void QZCollectionViewController::updateTrackingAreas()
{
    if (!m_view)
        return;
    // The old area is replaced, so the tracked region follows the view's current bounds.
    if (m_trackingArea)
        m_view->removeTrackingArea(m_trackingArea.get());
    m_trackingArea = platform::TrackingArea::make(
        m_view->bounds(),
        platform::TrackingMouseEnteredAndExited | platform::TrackingMouseMoved | platform::TrackingCursorUpdate
            | platform::TrackingActiveInKeyWindow,
        m_view);
    m_view->addTrackingArea(m_trackingArea);
}

void QZCollectionViewController::didBecomeMainNotification()
{
    // Tiles are redrawn when the window's main status changes, which can alter how they are drawn.
    setNeedsDisplayItemLayers();
}

void QZCollectionViewController::didResignMainNotification()
{
    setNeedsDisplayItemLayers();
}
