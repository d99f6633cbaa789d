#pragma once

#include "framework/controls/QZMultiSplitLayoutArea.h"

#include <functional>

// The sizing pass of a multi-split tree: turns an area's rectangle into the lengths and rectangles
// of its sub-areas, and re-derives the shares after a divider drag. It reads and writes only area
// fields (and the dividers' thickness), so it runs without any view on screen.
class QZMultiSplitSizing {
public:
    // Told of each visible sub-area with its rectangle, its parent, the rectangle of the divider
    // that follows it, its index in the parent's list and its length; answers whether the pass
    // descends into it.
    using Block = std::function<bool(QZMultiSplitLayoutArea& area, const QRectF& rect, QZMultiSplitLayoutArea& parent,
                                     const QRectF& dividerRect, int index, double length)>;

    double dividerWidth() const { return m_dividerWidth; }
    void setDividerWidth(double width) { m_dividerWidth = width; }

    // Lays out the sub-areas of `area` within `rect` (which becomes its frame unless read-only).
    // A hidden sub-area's divider view leaves the screen.
    void walkArea(QZMultiSplitLayoutArea& area, const QRectF& rect, bool readonly, const Block& block) const;

    // The steps of the pass.
    int numberOfVisibleDividersInArea(const QZMultiSplitLayoutArea& area) const;
    // When nothing would be free, the first sub-area that allows it gives up its preferred size.
    void ensureOneSizableAreaInArea(QZMultiSplitLayoutArea& area) const;
    // The length that fixed, animating and pinned sub-areas take out of `areaSize`.
    double reserveSizeInArea(QZMultiSplitLayoutArea& area, double areaSize) const;
    void resetFixedSizesInArea(QZMultiSplitLayoutArea& area) const;
    double reservePreferredSizeInArea(QZMultiSplitLayoutArea& area) const;
    // Pins free sub-areas whose share would pass their minimum or maximum.
    double reserveConstrainedSizeInArea(QZMultiSplitLayoutArea& area, double areaSize) const;
    // Shrinks fixed-size sub-areas towards their minimums; answers the excess left.
    double shrinkPreferredSizesInArea(QZMultiSplitLayoutArea& area, double excess) const;
    // Over the free, unpinned sub-areas.
    double sumOfAllSpacesInArea(const QZMultiSplitLayoutArea& area) const;
    double integralSizeOfNonFixedSpacesInArea(const QZMultiSplitLayoutArea& area, double areaSize,
                                              double sumOfAllSpaces) const;

    // After a drag: the spaces of the sub-areas without a preferred size become their lengths'
    // fractions of the sum.
    double sumOfAllFreeSizesInArea(const QZMultiSplitLayoutArea& area) const;
    void redistributeSpaceInArea(QZMultiSplitLayoutArea& area) const;

    static bool isFree(const QZMultiSplitLayoutArea& area)
    {
        return !area.isHidden() && !area.isAnimating() && !area.prefersFixedSize();
    }
    static bool isFreeAndUnpinned(const QZMultiSplitLayoutArea& area) { return isFree(area) && area.fixedSize() == 0; }

private:
    // One free sub-area's whole share of `freeSize`: by its space, or an equal part when every
    // free space is 0.
    static double shareOf(const QZMultiSplitLayoutArea& area, double freeSize, double sumOfAllSpaces, int freeCount);
    static int freeUnpinnedCount(const QZMultiSplitLayoutArea& area);

    double m_dividerWidth = 1.0;
};
