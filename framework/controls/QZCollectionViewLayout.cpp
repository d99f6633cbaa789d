// Layout of the tile grid: the content rectangle, columns and rows, section heights, the
// first visible tile, and the layout pass with its pool of tile layers.
#include "framework/controls/QZCollectionViewController.h"

#include "platform/graphics/Transaction.h"

#include <algorithm>
#include <cmath>
#include <vector>

using platform::ObjectRef;

namespace {

// Rounds count/divisor up: 7 tiles in 3 columns need 3 rows, and 0 tiles need 0. A divisor of zero
// or less gives 0 rows instead of dividing by it.
qsizetype ceilDivide(qsizetype count, qsizetype divisor)
{
    return divisor > 0 ? (count + divisor - 1) / divisor : 0;
}

} // namespace

// The view's bounds less the content spacing and the scroll bar's width on the right. Since y
// grows upward, the rect starts at the bottom spacing.
QRectF QZCollectionViewController::itemsContentRect() const
{
    const QRectF v = viewBounds();
    const QZEdgeInsets& s = m_contentSpacing;
    QRectF rect(v.x() + s.left, v.y() + s.bottom, v.width() - kScrollBarWidth - s.left - s.right,
                v.height() - s.top - s.bottom);
    // Without sections, the rect may shrink to the rows the objects need and move to the middle.
    // For example, 5 objects in 2 columns of 100-high tiles with 10 spacing take 3 rows,
    // 3*100+2*10 = 320. In a 500-high rect it rises by trunc(180*0.5) = 90.
    if (!m_supportsSections && m_centersItemsVerticallyIfPossible && m_columns > 0) {
        const qsizetype r = ceilDivide(m_arranged.size(), m_columns);
        const double needed = r * m_itemSize.height() + (r - 1) * m_itemSpacing.height();
        if (rect.height() > needed) {
            rect.moveTop(rect.y() + std::trunc((rect.height() - needed) * 0.5));
            rect.setHeight(needed);
        }
    }
    return rect;
}

// An empty or null item size leaves columns, rows and visible rows at 1, so later divisions by
// columns stay defined.
void QZCollectionViewController::prepareViewGeometry()
{
    m_columns = m_rows = m_visibleRows = 1;
    if (m_itemSize.isNull() || m_itemSize.isEmpty())
        return;
    const QRectF c = itemsContentRect();
    const double iw = m_itemSize.width(), ih = m_itemSize.height();
    const double sw = m_itemSpacing.width(), sh = m_itemSpacing.height();
    const double h = c.height() + m_contentSpacing.top + m_contentSpacing.bottom;
    // NaN (such as 0/0) and values below 1 both become 1.
    const auto atLeastOne = [](double value) {
        return std::isnan(value) ? qsizetype(1) : std::max<qsizetype>(1, static_cast<qsizetype>(value));
    };
    // Columns that fit with a spacing between each pair. At 430 wide, with 100-wide tiles and 10
    // spacing, (430+10)/110 = 4.
    m_columns = atLeastOne(std::trunc((c.width() + sw) / (sw + iw)));
    const double q = (h + sh) / (sh + ih);
    // q counts the rows spanning the full height. At 500 high with 100-high tiles and 10 spacing,
    // q = 510/110 = 4.6. That gives 4 fully visible rows and 6 rows to place, since a scroll
    // position between rows shows one more row partly.
    m_rows = atLeastOne(std::ceil(q)) + 1;
    m_visibleRows = atLeastOne(std::trunc(q));
}

// Binary search needs the section starts ascending. With starts {0, 5, 12}, index 5 gives 12 and
// index 12 gives the fallback. Without section indexes, the fallback is returned as well.
qsizetype QZCollectionViewController::nextSectionStartAfter(qsizetype index, qsizetype fallback) const
{
    if (!m_sectionIndexes)
        return fallback;
    const std::vector<qsizetype>& starts = m_sectionIndexes->indexes();
    const auto it = std::upper_bound(starts.begin(), starts.end(), index);
    return it == starts.end() ? fallback : *it;
}

double QZCollectionViewController::totalHeightNeeded() const
{
    const qsizetype n = m_arranged.size();
    const double ih = m_itemSize.height(), sh = m_itemSpacing.height();
    const qsizetype columns = std::max<qsizetype>(1, m_columns);
    // With sections on, each section starts its own rows and adds its header's effective height
    // plus one spacing per row. For example, 6 tiles in 4 columns with header 34 add 34 + 2*110.
    if (!m_supportsSections || !m_sectionIndexes || m_sectionIndexes->isEmpty()) {
        const qsizetype r = ceilDivide(n, columns);
        return r * ih + (r - 1) * sh;
    }
    double total = 0.0;
    const std::vector<qsizetype>& starts = m_sectionIndexes->indexes();
    for (size_t k = 0; k < starts.size(); ++k) {
        const qsizetype end = k + 1 < starts.size() ? starts[k + 1] : n;
        const qsizetype r = ceilDivide(end - starts[k], columns);
        total += effectiveHeightForSectionWithIndex(static_cast<qsizetype>(k)) + r * ih + r * sh;
    }
    return total;
}

// Zero without sections or without a delegate; otherwise the delegate's answer, unchecked.
double QZCollectionViewController::heightForSectionWithIndex(qsizetype section) const
{
    if (!m_supportsSections || !m_delegate)
        return 0.0;
    return m_delegate->collectionViewHeightOfSectionWithIndex(m_view, section);
}

double QZCollectionViewController::effectiveHeightForSectionWithIndex(qsizetype section) const
{
    const double height = heightForSectionWithIndex(section);
    // Zero, negative or NaN heights come back as they are, so a section without a header also adds
    // no spacing.
    if (!(height > 0.0))
        return height;
    // With height 30, top spacing 8 and bottom spacing 4, section 0 takes 34 and each later
    // section takes 42.
    return height + (section > 0 ? m_sectionTopSpacing : 0.0) + m_sectionBottomSpacing;
}

QRectF QZCollectionViewController::sectionRectForSectionIndex(qsizetype section, double totalHeight, double yOrigin,
                                                              double itemHeight, bool isLastRow,
                                                              bool* sectionVisible) const
{
    const QRectF v = viewBounds();
    // totalHeight is the effective height, so the spacings are taken off again to get the header's
    // own height.
    const double h = totalHeight - m_sectionBottomSpacing - (section > 0 ? m_sectionTopSpacing : 0.0);
    // In y-up coordinates, yOrigin + itemHeight is the top of the section's row, and the header's
    // lower edge sits the bottom spacing above it.
    double hy = yOrigin + itemHeight + m_sectionBottomSpacing;
    if (m_pinSectionsToTop) {
        // When pinned, the header's top may not rise past the content's top edge, so it hangs from
        // that edge instead.
        const double top = v.y() + v.height() - m_contentSpacing.top;
        if (hy + h > top) {
            hy = top - h;
            // The section's last row and the next header push a pinned header up.
            if (isLastRow)
                hy = std::max(hy, yOrigin - m_sectionTopSpacing);
        }
    }
    // Visible when the header's span overlaps the view's height, edges included.
    if (sectionVisible)
        *sectionVisible = v.y() + v.height() >= hy && hy + h >= v.y();
    return QRectF(v.x(), hy, v.width() - kScrollBarWidth, h);
}

// Walks the sections from the top, taking each header and its rows off the offset, until the rest
// lands in a header or in its rows. Returns the tiles above, the depth into that header or row,
// and the section holding the first tile. Example: 4 columns, pitch 110, first header 34, next
// section at 10. Offset 200 leaves 166 past the header. That is one row, so 4 tiles are above, 56
// is left over, and the section is 0.
qsizetype QZCollectionViewController::firstVisibleItemIndexForScrollOffset(double scrollOffset,
                                                                           qsizetype totalNumberOfItems,
                                                                           double* effectiveScrollOffset,
                                                                           qsizetype* sectionIndex) const
{
    double o = scrollOffset;
    qsizetype count = 0, k = 0, start = 0;
    const qsizetype n = totalNumberOfItems;
    const qsizetype columns = std::max<qsizetype>(1, m_columns);
    const double p = m_itemSize.height() + m_itemSpacing.height();
    double leftOver = o;
    if (n >= 1) {
        for (;;) {
            const double e = effectiveHeightForSectionWithIndex(k);
            // The offset ends inside this header (or at its edge), so the first tile is the
            // section's start and the rest is the depth into the header.
            if (o <= e) {
                count = start;
                leftOver = o;
                break;
            }
            const qsizetype next = nextSectionStartAfter(start, n);
            const double rem = o - e;
            // s is the number of whole rows of this section passed; a pitch of zero passes none.
            const qsizetype s = p > 0.0 ? static_cast<qsizetype>(std::trunc(std::max(0.0, rem) / p)) : 0;
            const qsizetype rk = ceilDivide(next - start, columns);
            if (s <= rk) {
                count += std::min(columns * s, next - start);
                leftOver = s > 0 ? rem - s * p : o;
                // When all the section's rows are passed, the first tile starts the next section,
                // so its ordinal is the one reported.
                if (s > 0 && s == rk)
                    ++k;
                break;
            }
            // The whole section lies above the offset: its header and rows are dropped and the
            // walk moves on. Past the last section the walk stops, with every tile counted.
            o -= e + rk * p;
            count += next - start;
            ++k;
            start = next;
            leftOver = o;
            if (next >= n)
                break;
        }
    }
    if (effectiveScrollOffset)
        *effectiveScrollOffset = leftOver;
    if (sectionIndex)
        *sectionIndex = n >= 1 ? k : 0;
    return count;
}

void QZCollectionViewController::updateItemLayers(bool update)
{
    if (update)
        reloadArrangedObjects();
    prepareViewGeometry();
    // Section starts are recomputed from the reloaded objects before the pass that places their
    // headers; that pass also redraws each header.
    if (update && m_supportsSections)
        updateSectionIndexes();
    distributeItemsAndPositionLayers(update && m_supportsSections);
    const double before = m_scrollOffset;
    updateScroller();
    // Updating the scroller can change the scroll offset; if it did, the tiles are placed again
    // for the new offset, without forcing header redraws.
    if (m_scrollOffset != before)
        distributeItemsAndPositionLayers(false);
}

void QZCollectionViewController::setFrameSize(QSizeF size)
{
    platform::ScopedTransaction transaction(true);
    // The completion block checks the selection after the frame changes commit. The weak reference
    // skips it if the controller is gone by then, since this is captured raw.
    std::weak_ptr<platform::Object> self = weak_from_this();
    platform::Transaction::setCompletionBlock([self, this] {
        if (self.lock())
            startDelayedSelectionCheck();
    });
    updateScrollerFrameForFrame(QRectF(QPointF(), size));
    updateFadeFramesForFrame(QRectF(QPointF(), size));
    updateItemLayers(false);
}

void QZCollectionViewController::distributeItemsAndPositionLayers(bool update)
{
    const qsizetype n = m_arranged.size();
    const QRectF c = itemsContentRect();
    const double iw = m_itemSize.width(), ih = m_itemSize.height();
    const double sw = m_itemSpacing.width(), p = ih + m_itemSpacing.height();
    const double top = m_contentSpacing.top;
    // A NaN offset shows the top until a real one replaces it.
    const double offset = std::isnan(m_scrollOffset) ? 0.0 : m_scrollOffset;
    const bool sections = m_supportsSections && m_sectionIndexes && !m_sectionIndexes->isEmpty();
    // The width the columns leave over is split equally on both sides. At 450 wide, with 4 columns
    // of 100 and 10 spacing, (450-400-30)/2 = 10.
    const double cx = m_centersContent && m_columns > 0
                          ? std::trunc((c.width() - m_columns * iw - (m_columns - 1) * sw) * 0.5)
                          : 0.0;

    // The first tile, how far its row is shifted up, and the section it lies in.
    qsizetype first = 0, k = 0;
    double shift = 0.0;
    if (sections) {
        double leftOver = 0.0;
        // The top spacing is taken off before walking the sections and added back as part of the
        // shift.
        first = firstVisibleItemIndexForScrollOffset(offset - top, n, &leftOver, &k);
        shift = top + leftOver;
    } else if (p > 0.0) {
        // Example without sections: offset 250, pitch 110 and top spacing 40 give row 2, rowTop
        // 220. Since 40-30 = 10 > 0, one more row shows, so the pass starts at row 1 with rowTop
        // 110, shift 140, and first = columns*1.
        qsizetype row = static_cast<qsizetype>(std::trunc(offset / p));
        double rowTop = row * p;
        // Rows above the first still show in the top margin.
        if (top - (offset - rowTop) > 0.0) {
            const qsizetype more = std::min(row, static_cast<qsizetype>(std::ceil((top - (offset - rowTop)) / p)));
            row -= more;
            rowTop -= more * p;
        }
        shift = offset - rowTop;
        first = m_columns * row;
    }

    // Counts the pooled layers that makeViewItemForItem hands out again in this pass.
    m_reusedLayers = 0;
    // Tiles in the rows about to show keep their layers; the rest go to the pool. Every header is
    // marked unused, so only those placed again survive removeUnusedSections.
    prepareLayerIndexAndPoolForItemStartIndex(first);
    prepareSectionsForReuse();

    platform::Transaction::begin();
    // Layer changes animate only when an animated pass was asked for.
    platform::Transaction::setDisableActions(!m_showLayerAnimation);
    {
        std::weak_ptr<platform::Object> self = weak_from_this();
        const bool ensureSelection = m_showLayerAnimation && m_needsEnsureSelectionVisibility;
        platform::Transaction::setCompletionBlock([self, this, ensureSelection] {
            if (!self.lock())
                return;
            // Reaches only a delegate that also implements the layout transaction interface.
            if (auto* observer = dynamic_cast<QZCollectionViewLayoutTransactionDelegate*>(m_delegate))
                observer->collectionViewDidCompleteLayoutTransaction(m_view);
            if (ensureSelection)
                startDelayedSelectionCheck();
        });
    }
    // Both flags hold for one pass; the completion block already captured what it needs.
    m_showLayerAnimation = false;
    m_needsEnsureSelectionVisibility = false;

    // In y-up coordinates the first row's bottom edge lies one tile height below the content's
    // top. The shift raises it, so partly scrolled rows run off the top.
    double y = c.y() + c.height() - ih + shift;
    // The row below the view is placed hidden and drawn a few tiles per pass ahead of time, so
    // that a row scrolling in does not draw all its tiles in one frame.
    const double preparedBelow = kPreparedRowsBelow * p;
    std::vector<platform::Layer*> prepared;
    qsizetype newlyShown = 0;
    // Tiles without a size are not placed.
    if (n > 0 && !m_itemSize.isEmpty() && y + ih >= 0.0 && first < n) {
        const double left = c.x() + cx;
        double x = left;
        qsizetype column = 0;
        for (qsizetype i = first; i < n; ++i) {
            if (sections) {
                const bool startsSection = m_sectionIndexes->containsIndex(i);
                bool placeHeader = false;
                double e = 0.0;
                // A section start takes its header's full effective height off y. If the previous
                // section's last row is partly filled, the section also moves down to a new row.
                if (startsSection) {
                    e = effectiveHeightForSectionWithIndex(k);
                    y -= e;
                    if (column > 0) {
                        // Every section starts a new row.
                        x = left;
                        y -= p;
                        column = 0;
                    }
                    placeHeader = true;
                } else if (i == first && m_pinSectionsToTop) {
                    e = effectiveHeightForSectionWithIndex(k);
                    placeHeader = true;
                }
                if (placeHeader) {
                    const qsizetype next = nextSectionStartAfter(i, -1);
                    // The next section starts within one row of this tile, so this row is the
                    // section's last and carries the pinned header up with it.
                    const bool last = next >= 0 && next <= i + m_columns;
                    const QRectF headerFrame = sectionRectForSectionIndex(k, e, y, ih, last, nullptr);
                    makeSectionForSectionIndex(k, headerFrame, update);
                    platform::Layer& header = *sectionWithIndex(k)->layer();
                    // A header wholly below the view's bottom edge is hidden but listed for
                    // drawing ahead.
                    const bool below = headerFrame.y() + headerFrame.height() < 0.0;
                    if (header.isHidden() != below)
                        header.setHidden(below);
                    if (below)
                        prepared.push_back(&header);
                    if (i == first && startsSection && k > 0 && m_pinSectionsToTop) {
                        // The previous header, on its way out above.
                        bool visible = false;
                        const QRectF frame = sectionRectForSectionIndex(k - 1, effectiveHeightForSectionWithIndex(k - 1),
                                                                        e + ih + y, ih, true, &visible);
                        if (visible)
                            makeSectionForSectionIndex(k - 1, frame, update);
                    }
                    // The header is placed, so the next header met gets the next ordinal.
                    ++k;
                }
            }
            // A null entry leaves its cell empty but still takes its column.
            if (const ObjectRef& object = m_arranged.at(i)) {
                QZCollectionViewItem* item = makeViewItemForItem(object, i);
                item->layer()->setPosition(QPointF(x, y));
                // A tile wholly below the bottom edge is hidden and drawn ahead. A visible one
                // still waiting to draw counts as newly shown for the budget below.
                const bool below = y + ih < 0.0;
                if (item->layer()->isHidden() != below)
                    item->layer()->setHidden(below);
                if (below)
                    prepared.push_back(item->layer().get());
                else if (item->layer()->needsDisplay())
                    ++newlyShown;
            }
            if (++column < m_columns) {
                x += iw + sw;
            } else {
                x = left;
                y -= p;
                column = 0;
            }
            // Stops once a row lies below the band of prepared rows.
            if (y + ih < -preparedBelow)
                break;
        }
    }
    // After a jump the frame draws a whole screen anyway; the rows below come with it.
    const qsizetype budget = newlyShown > m_columns ? qsizetype(prepared.size()) : kPreparedDrawsPerPass;
    qsizetype drawn = 0;
    // Only layers that still needed display count against the budget.
    for (platform::Layer* layer : prepared) {
        if (drawn == budget)
            break;
        if (layer->needsDisplay()) {
            layer->displayIfNeeded();
            ++drawn;
        }
    }

    // This order is kept: unplaced tiles join the pool, then every pooled tile is detached, then
    // unplaced headers go, all before the commit.
    moveUnusedItemsToPool();
    removeLayerPool();
    removeUnusedSections();
    platform::Transaction::commit();
}

// The pool ------------------------------------------------------------------------------

void QZCollectionViewController::prepareLayerIndexAndPoolForItemStartIndex(qsizetype start)
{
    ItemIndex kept;
    // The tiles the pass can place: m_rows rows from start plus kPreparedRowsBelow rows below, cut
    // at the last object.
    const qsizetype end = std::min<qsizetype>(m_arranged.size(), start + m_columns * (m_rows + kPreparedRowsBelow));
    for (qsizetype i = std::max<qsizetype>(0, start); i < end; ++i) {
        const platform::Object* object = m_arranged.at(i).get();
        const auto it = m_itemIndex.find(object);
        // An address taken over by a new object is not the same tile.
        if (it == m_itemIndex.end() || it->second->layer()->representedObject().get() != object)
            continue;
        // Kept tiles start unused; makeViewItemForItem marks each one it places again.
        it->second->setUsed(false);
        kept.emplace(object, std::move(it->second));
        m_itemIndex.erase(it);
    }
    // Starts an empty pool, replacing any left over.
    m_itemPool.emplace();
    // Each tile outside the window leaves the index: the delegate hears of its removal, and its
    // layer waits in the pool for reuse.
    for (auto& [object, item] : m_itemIndex) {
        notifyDelegateOfUnusedItem(*item);
        m_itemPool->push_back(std::move(item));
    }
    m_itemIndex = std::move(kept);
}

// A new object takes the front pooled tile, with its draw counter reset, or a new tile. Either way
// it is sized, bound to the object and announced to the delegate. Each tile returned is marked
// used and given its current index, because an object's index can change between passes.
QZCollectionViewItem* QZCollectionViewController::makeViewItemForItem(const ObjectRef& object, qsizetype index)
{
    QZCollectionViewItem* item = viewItemForItem(object.get());
    if (!item) {
        std::unique_ptr<QZCollectionViewItem> taken;
        if (m_itemPool && !m_itemPool->empty()) {
            taken = std::move(m_itemPool->front());
            m_itemPool->pop_front();
            taken->layer()->setDrawCounter(0);
            ++m_reusedLayers;
        } else {
            taken = makeCollectionViewItem();
        }
        item = taken.get();
        item->setSize(m_itemSize);
        item->layer()->setRepresentedObject(object);
        m_itemIndex.emplace(object.get(), std::move(taken));
        notifyDelegateOfUsedItem(*item, object, index);
    }
    // A tile whose size is out of date is resized, which also redraws it.
    if (item->layer()->bounds().size() != m_itemSize)
        item->setSize(m_itemSize);
    item->setUsed(true);
    item->layer()->setRepresentedObjectIndex(index);
    return item;
}

std::unique_ptr<QZCollectionViewItem> QZCollectionViewController::makeCollectionViewItem()
{
    auto item = std::make_unique<QZCollectionViewItem>(this, *m_containerLayer, m_itemSize);
    // The controller draws the tile's contents as its layer's delegate.
    item->layer()->setDelegate(this);
    return item;
}

void QZCollectionViewController::notifyDelegateOfUsedItem(QZCollectionViewItem& item, const ObjectRef& object,
                                                          qsizetype index)
{
    if (!m_delegate)
        return;
    QZCollectionItemLayer* layer = item.layer().get();
    m_delegate->collectionViewWillDisplayItem(m_view, object, index, layer);
    // The badge is asked for after the display notice; a null or empty answer leaves the tile
    // without one.
    item.setBadge(m_delegate->collectionViewNeedsBadgeForItem(m_view, object, index, layer));
}

void QZCollectionViewController::notifyDelegateOfUnusedItem(QZCollectionViewItem& item)
{
    // The layer holds its object weakly, so the item passed here is null once the content dropped
    // it.
    if (m_delegate)
        m_delegate->collectionViewWillRemoveItem(m_view, item.layer()->representedObject(),
                                                 item.layer()->representedObjectIndex());
}

void QZCollectionViewController::moveUnusedItemsToPool()
{
    if (!m_itemPool)
        m_itemPool.emplace();
    // erase returns the following entry, so the walk stays valid while it removes.
    for (auto it = m_itemIndex.begin(); it != m_itemIndex.end();) {
        if (it->second->isUsed()) {
            ++it;
            continue;
        }
        notifyDelegateOfUnusedItem(*it->second);
        m_itemPool->push_back(std::move(it->second));
        it = m_itemIndex.erase(it);
    }
}

void QZCollectionViewController::removeLayerPool()
{
    if (!m_itemPool)
        return;
    // Pooled tiles not taken in this pass are unbound and detached; resetting the pool then
    // destroys them.
    for (const auto& item : *m_itemPool) {
        QZCollectionItemLayer& layer = *item->layer();
        layer.setRepresentedObject(nullptr);
        layer.setRepresentedObjectIndex(-1);
        layer.setDelegate(nullptr);
        layer.removeFromSuperlayer();
    }
    m_itemPool.reset();
}

void QZCollectionViewController::removeAllItemLayers()
{
    // The index is empty before the delegate is told, so calls back during notification find no
    // tiles.
    ItemIndex items = std::move(m_itemIndex);
    m_itemIndex.clear();
    for (const auto& [object, item] : items)
        notifyDelegateOfUnusedItem(*item);
    // The items' destruction clears the layers' delegate and removes them.
    items.clear();
    // Pooled tiles were already reported when they entered the pool.
    m_itemPool.reset();
}

// Headers -------------------------------------------------------------------------------

void QZCollectionViewController::makeSectionForSectionIndex(qsizetype section, const QRectF& frame,
                                                            bool sectionUpdateRequired)
{
    // operator[] inserts an empty slot for a new ordinal, which the next line fills.
    std::unique_ptr<QZCollectionViewSection>& slot = m_sectionIndex[section];
    if (!slot) {
        slot = std::make_unique<QZCollectionViewSection>(this, *m_containerLayer);
        slot->layer()->setDelegate(this);
        slot->layer()->setNeedsDisplay();
    } else if (sectionUpdateRequired) {
        slot->layer()->setNeedsDisplay();
    }
    slot->setSectionIndex(section);
    slot->setUsed(true);
    slot->setFrame(frame);
}

bool QZCollectionViewController::isSectionVisibileWithIndex(qsizetype section) const
{
    const auto it = m_sectionIndex.find(section);
    // A header counts as visible only if it was placed in the last pass and is not hidden below
    // the view.
    return it != m_sectionIndex.end() && it->second->isUsed() && !it->second->layer()->isHidden();
}

QZCollectionViewSection* QZCollectionViewController::sectionWithIndex(qsizetype section) const
{
    const auto it = m_sectionIndex.find(section);
    return it == m_sectionIndex.end() ? nullptr : it->second.get();
}

void QZCollectionViewController::prepareSectionsForReuse()
{
    // Together with removeUnusedSections, this marks every header before a pass and sweeps the
    // ones the pass did not place.
    for (auto& [ordinal, section] : m_sectionIndex)
        section->setUsed(false);
}

void QZCollectionViewController::removeUnusedSections()
{
    // The header's layer is detached before its entry, and with it the header, is destroyed.
    for (auto it = m_sectionIndex.begin(); it != m_sectionIndex.end();) {
        if (it->second->isUsed()) {
            ++it;
        } else {
            it->second->prepareRemove();
            it = m_sectionIndex.erase(it);
        }
    }
}

void QZCollectionViewController::removeAllSections()
{
    // Each header's layer is detached first, then clearing the map destroys the headers.
    for (auto& [ordinal, section] : m_sectionIndex)
        section->prepareRemove();
    m_sectionIndex.clear();
}
