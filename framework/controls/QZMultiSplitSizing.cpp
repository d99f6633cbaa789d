/*
 * Sizes one level of the area tree at a time and reaches deeper levels through the caller's block.
 * walkArea takes the area's length along its axis and removes the dividers. It lets
 * ensureOneSizableAreaInArea free one sub-area if none is free, then reserves what fixed,
 * animating and pinned sub-areas need, and splits the rest among the free ones by space. The
 * reserve steps write fixedSize and effectivePreferredSize on the sub-areas and the loop reads
 * them back, so that order of calls is required. redistributeSpaceInArea works the other way,
 * turning laid-out lengths back into spaces.
 */
#include "framework/controls/QZMultiSplitSizing.h"

#include "framework/controls/QZMultiSplitDividerView.h"

#include <algorithm>
#include <cmath>

void QZMultiSplitSizing::walkArea(QZMultiSplitLayoutArea& area, const QRectF& rect, bool readonly, const Block& block) const
{
    if (!readonly)
        area.setFrame(rect);
    if (area.subAreas().empty())
        return;
    const bool vertical = area.dividesVertically();
    // Example: a height of 301 with three visible sub-areas and 1-point dividers leaves 299 to
    // share.
    const double available = (vertical ? rect.height() : rect.width()) - m_dividerWidth * numberOfVisibleDividersInArea(area);
    // Must run before the reserve step: the override flag it sets changes prefersFixedSize, which
    // decides which sub-areas reserve and which share.
    ensureOneSizableAreaInArea(area);
    // Pinned and fixed lengths that overrun the area leave nothing for the free ones, never less.
    const double freeSize = std::max(0.0, available - reserveSizeInArea(area, available));
    // Taken after the reserve, so sub-areas pinned there are left out of both the sum and the
    // count.
    const double spaces = sumOfAllSpacesInArea(area);
    const int freeCount = freeUnpinnedCount(area);
    // With three free sub-areas of space 1 and 299 free, each truncated share is 99, so 2 points
    // remain and the first two get 100.
    double remainder = freeSize - integralSizeOfNonFixedSpacesInArea(area, freeSize, spaces);

    double position = vertical ? rect.y() : rect.x();
    int index = -1;
    for (const QZMultiSplitLayoutArea::Ref& sub : area.subAreas()) {
        ++index;
        if (sub->isHidden()) {
            if (QZMultiSplitDividerView* divider = sub->dividerView(); divider && divider->superview())
                divider->removeFromSuperview();
            continue;
        }
        double length;
        // Set in this pass by the pinning step, since every fixed size was reset to 0 first.
        if (sub->fixedSize() > 0) {
            length = sub->fixedSize();
        } else if (sub->prefersFixedSize() || sub->isAnimating()) {
            length = sub->effectivePreferredSize();
        } else {
            // The rounding loss goes a point at a time to the first free sub-areas.
            length = shareOf(*sub, freeSize, spaces, freeCount);
            if (remainder >= 1.0) {
                length += 1.0;
                remainder -= 1.0;
            }
        }
        const QRectF subRect = vertical ? QRectF(rect.x(), position, rect.width(), length)
                                        : QRectF(position, rect.y(), length, rect.height());
        const QRectF dividerRect = vertical ? QRectF(rect.x(), position + length, rect.width(), m_dividerWidth)
                                            : QRectF(position + length, rect.y(), m_dividerWidth, rect.height());
        // The block decides whether to descend; the position moves on either way, past the length
        // and one divider.
        if (block(*sub, subRect, area, dividerRect, index, length))
            walkArea(*sub, subRect, readonly, block);
        position += length + m_dividerWidth;
    }
}

int QZMultiSplitSizing::numberOfVisibleDividersInArea(const QZMultiSplitLayoutArea& area) const
{
    const auto visible = std::count_if(area.subAreas().begin(), area.subAreas().end(),
                                       [](const QZMultiSplitLayoutArea::Ref& sub) { return !sub->isHidden(); });
    // Zero visible sub-areas gives 0, not -1.
    return std::max(0, static_cast<int>(visible) - 1);
}

void QZMultiSplitSizing::ensureOneSizableAreaInArea(QZMultiSplitLayoutArea& area) const
{
    // Cleared on every pass, so an override from an earlier layout does not outlive the case that
    // needed it.
    for (const QZMultiSplitLayoutArea::Ref& sub : area.subAreas())
        sub->setOverridePreferredSizing(false);
    const auto& subs = area.subAreas();
    if (std::any_of(subs.begin(), subs.end(), [](const QZMultiSplitLayoutArea::Ref& sub) { return isFree(*sub); }))
        return;
    for (const QZMultiSplitLayoutArea::Ref& sub : subs) {
        // Only the first match is overridden, which is enough to give the free length somewhere to
        // go.
        if (sub->allowsPreferredSizingOverride() && !sub->isAnimating() && !sub->isHidden()) {
            sub->setOverridePreferredSizing(true);
            return;
        }
    }
}

double QZMultiSplitSizing::reserveSizeInArea(QZMultiSplitLayoutArea& area, double areaSize) const
{
    // Example: 500 long, fixed sub-areas preferring 300 (minimum 250) and 200, and a free one with
    // minimum 100. Preferred gives 500, the pinning step with 0 left pins the free one at 100, the
    // excess of 100 shrinks the first to 250 and the second to 150, and the reserve comes to 500.
    resetFixedSizesInArea(area);
    double preferred = reservePreferredSizeInArea(area);
    const double constrained = reserveConstrainedSizeInArea(area, areaSize - preferred);
    if (preferred > 0 && preferred + constrained > areaSize) {
        const double excess = preferred + constrained - areaSize;
        // Whatever excess the shrinking could not absorb stays in the reserve, so the result can
        // exceed areaSize.
        preferred -= excess - shrinkPreferredSizesInArea(area, excess);
    }
    return constrained + preferred;
}

void QZMultiSplitSizing::resetFixedSizesInArea(QZMultiSplitLayoutArea& area) const
{
    for (const QZMultiSplitLayoutArea::Ref& sub : area.subAreas())
        sub->setFixedSize(0);
}

double QZMultiSplitSizing::reservePreferredSizeInArea(QZMultiSplitLayoutArea& area) const
{
    double reserved = 0;
    for (const QZMultiSplitLayoutArea::Ref& sub : area.subAreas()) {
        // An animating sub-area reserves its animated length even when it would otherwise be free.
        if (sub->isAnimating()) {
            sub->setEffectivePreferredSize(sub->animatedFixedSize());
            reserved += sub->animatedFixedSize();
        } else if (!sub->isHidden() && sub->prefersFixedSize()) {
            sub->setEffectivePreferredSize(sub->preferredSize());
            reserved += sub->preferredSize();
        }
    }
    return reserved;
}

double QZMultiSplitSizing::reserveConstrainedSizeInArea(QZMultiSplitLayoutArea& area, double areaSize) const
{
    double available = areaSize;
    double constrained = 0;
    double spaces = sumOfAllSpacesInArea(area);
    // Every pin changes the others' shares: start over until a whole scan pins nothing.
    bool pinned = true;
    while (pinned) {
        pinned = false;
        for (const QZMultiSplitLayoutArea::Ref& sub : area.subAreas()) {
            // Sub-areas with a space of 0 or less are never pinned here.
            if (!isFreeAndUnpinned(*sub) || sub->space() <= 0)
                continue;
            // Rounded here, while the final shares are truncated. Example: 300 available and
            // spaces 1, 1, 1 give a share of 100; a minimum of 150 pins the first at 150, leaving
            // 150 and a space sum of 2 for the rescan.
            const double share = std::round(sub->space() * available / spaces);
            // A share exactly equal to the minimum or maximum also pins.
            if (sub->minimumSize() > 0 && share <= sub->minimumSize())
                sub->setFixedSize(sub->minimumSize());
            else if (sub->maximumSize() > 0 && share >= sub->maximumSize())
                sub->setFixedSize(sub->maximumSize());
            else
                continue;
            available -= sub->fixedSize();
            constrained += sub->fixedSize();
            // Recomputed because the pinned sub-area is no longer free and unpinned.
            spaces = sumOfAllSpacesInArea(area);
            pinned = true;
            // Each pin removes one candidate, so the scans end after at most one pin per sub-area.
            break;
        }
    }
    return constrained;
}

double QZMultiSplitSizing::shrinkPreferredSizesInArea(QZMultiSplitLayoutArea& area, double excess) const
{
    // Sub-areas shrink in list order: the first takes as much of the excess as its minimum allows
    // before the next is touched.
    for (const QZMultiSplitLayoutArea::Ref& sub : area.subAreas()) {
        if (sub->isHidden() || sub->isAnimating() || !sub->prefersFixedSize())
            continue;
        const double candidate = sub->preferredSize() - excess;
        sub->setEffectivePreferredSize(std::max(candidate, sub->minimumSize()));
        if (candidate >= sub->minimumSize())
            excess = 0;
        else
            excess -= sub->preferredSize() - sub->minimumSize();
        if (excess <= 0)
            break;
    }
    return excess;
}

double QZMultiSplitSizing::sumOfAllSpacesInArea(const QZMultiSplitLayoutArea& area) const
{
    double sum = 0;
    for (const QZMultiSplitLayoutArea::Ref& sub : area.subAreas())
        if (isFreeAndUnpinned(*sub))
            sum += sub->space();
    return sum;
}

double QZMultiSplitSizing::integralSizeOfNonFixedSpacesInArea(const QZMultiSplitLayoutArea& area, double areaSize,
                                                              double sumOfAllSpaces) const
{
    // The sum of the truncated shares; freeSize minus this is the rounding loss that walkArea
    // hands out a point at a time.
    const int freeCount = freeUnpinnedCount(area);
    double sum = 0;
    for (const QZMultiSplitLayoutArea::Ref& sub : area.subAreas())
        if (isFreeAndUnpinned(*sub))
            sum += shareOf(*sub, areaSize, sumOfAllSpaces, freeCount);
    return sum;
}

double QZMultiSplitSizing::sumOfAllFreeSizesInArea(const QZMultiSplitLayoutArea& area) const
{
    double sum = 0;
    for (const QZMultiSplitLayoutArea::Ref& sub : area.subAreas())
        if (!sub->prefersFixedSize())
            sum += sub->sizeInArea(area);
    return sum;
}

void QZMultiSplitSizing::redistributeSpaceInArea(QZMultiSplitLayoutArea& area) const
{
    const double total = sumOfAllFreeSizesInArea(area);
    if (total <= 0)
        return; // nothing to take fractions of: the shares stay as they were
    // Example: free lengths 100 and 300 become spaces 0.25 and 0.75; since shares depend only on
    // the ratio of spaces, the next pass gives the same split for the same free length.
    for (const QZMultiSplitLayoutArea::Ref& sub : area.subAreas())
        if (!sub->prefersFixedSize())
            sub->setSpace(sub->sizeInArea(area) / total);
}

double QZMultiSplitSizing::shareOf(const QZMultiSplitLayoutArea& area, double freeSize, double sumOfAllSpaces, int freeCount)
{
    // Example: space 2 of a sum of 3 with 100 free gives trunc(66.67) = 66; with every space 0 and
    // three free sub-areas, each gets 33.
    if (sumOfAllSpaces > 0)
        return std::trunc(area.space() * freeSize / sumOfAllSpaces);
    return freeCount > 0 ? std::trunc(freeSize / freeCount) : 0.0;
}

int QZMultiSplitSizing::freeUnpinnedCount(const QZMultiSplitLayoutArea& area)
{
    // Read after the reserve step, this leaves out the sub-areas pinned there.
    return static_cast<int>(std::count_if(area.subAreas().begin(), area.subAreas().end(),
                                          [](const QZMultiSplitLayoutArea::Ref& sub) { return isFreeAndUnpinned(*sub); }));
}
