// The dashboard page's arithmetic: the content rectangle, the gaps and the type-tile column.

#include "src/windows/DashboardViewLayoutManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The dashboard's tile settings, with a scroll bar of 10 points and a dozen types.
DashboardLayoutMetrics dashboardTileMetrics(qsizetype types = 12)
{
    DashboardLayoutMetrics metrics;
    metrics.itemSize = QSizeF(60, 60);
    metrics.itemSpacing = QSizeF(4, 4);
    metrics.contentSpacing = QZEdgeInsetsMake(0, 8, 0, 8);
    metrics.scrollBarWidth = 10;
    metrics.numberOfTypes = types;
    return metrics;
}

bool hasUsableDashboardFrame(const QRectF& frame)
{
    return std::isfinite(frame.x()) && std::isfinite(frame.y()) && std::isfinite(frame.width()) &&
           std::isfinite(frame.height()) && frame.width() >= 0 && frame.height() >= 0;
}

} // namespace

TEST(DashboardLayout, ContentIsAtMost1400By1000CentredAndTheGapFollowsTheFreeHeight)
{
    // The free height is the content height less 433 (status grid 155, timeline and header 144,
    // chart reserve 90, chart gap 20, pop-up 24); the content is the host less 25 on each side.
    struct Case {
        QSizeF host;
        QRectF content;
        double gap;
    } cases[] = {
        {{1500, 1100}, {50, 50, 1400, 1000}, 92},  // f 567: 30 + trunc(377 / 6)
        {{3000, 2000}, {800, 500, 1400, 1000}, 92}, // far wider and taller: still centred
        {{1000, 543}, {25, 25, 950, 493}, 10},      // f 60: 30 - trunc(60 / 3)
        {{1000, 552}, {25, 25, 950, 502}, 13},      // f 69: 30 - trunc(51 / 3)
        {{1000, 603}, {25, 25, 950, 553}, 30},      // f 120
        {{1000, 673}, {25, 25, 950, 623}, 30},      // f 190
        {{1000, 678}, {25, 25, 950, 628}, 30},      // f 195: less than six points above 190
        {{1000, 679}, {25, 25, 950, 629}, 31},      // f 196
        {{1451, 800}, {25, 25, 1400, 750}, 51},     // one point too wide: trunc keeps it at the margin
    };
    for (const Case& c : cases) {
        const auto frames = DashboardViewLayoutManager::framesForBounds(QRectF(QPointF(), c.host), dashboardTileMetrics());
        EXPECT_EQ(frames.content, c.content) << c.host.width() << "x" << c.host.height();
        EXPECT_EQ(frames.gap, c.gap) << c.host.width() << "x" << c.host.height();
    }
}

TEST(DashboardLayout, PartsStackFromTheTopOfTheContentWithTheTypeTilesOnTheRight)
{
    const auto frames = DashboardViewLayoutManager::framesForBounds(QRectF(0, 0, 1500, 1100), dashboardTileMetrics());
    // 15 rows of 64 points fit 1000: one column, 8 + 60 + 8 + 10 wide, reaching 18 into the margin.
    EXPECT_EQ(frames.typeRows, 15);
    EXPECT_EQ(frames.typeColumns, 1);
    EXPECT_EQ(frames.typeTiles, QRectF(1382, 50, 86, 1000));
    // The left column: 1400 - (86 + 50 - 18) wide.
    EXPECT_EQ(frames.timeline, QRectF(50, 940, 1282, 110));
    EXPECT_EQ(frames.interval, QRectF(50, 814, 1282, 34));
    EXPECT_EQ(frames.status, QRectF(50, 567, 1282, 155));
    // The chart area is 425 high; the pop-up sits centred on its top, 20 above the chart.
    EXPECT_EQ(frames.popup, QRectF(621, 451, 140, 24));
    EXPECT_EQ(frames.chart, QRectF(50, 50, 1282, 381));

    // More types than one column holds take further columns and narrow the left one.
    const auto wide = DashboardViewLayoutManager::framesForBounds(QRectF(0, 0, 1500, 1100), dashboardTileMetrics(31));
    EXPECT_EQ(wide.typeColumns, 3);
    EXPECT_EQ(wide.typeTiles.width(), 4 * 2 + 60 * 3 + 10 + 16);
    EXPECT_EQ(wide.timeline.width(), 1400 - (214 + 50 - 18));
}

TEST(DashboardLayout, AWindowTooShortForOneRowOrWithoutTypesStillLaysOut)
{
    struct Case {
        QSizeF host;
        qsizetype types;
        qsizetype rows;
        qsizetype columns;
        double tilesWidth;
    } cases[] = {
        {{1000, 60}, 12, 1, 12, 4 * 11 + 60 * 12 + 10 + 16}, // 10 points of content: one row all the same
        {{1000, 0}, 12, 1, 12, 4 * 11 + 60 * 12 + 10 + 16},  // no height at all
        {{1500, 1100}, 0, 15, 0, 10 + 16},                 // no types: only the spacing and the scroll bar
    };
    for (const Case& c : cases) {
        const auto frames =
            DashboardViewLayoutManager::framesForBounds(QRectF(QPointF(), c.host), dashboardTileMetrics(c.types));
        EXPECT_EQ(frames.typeRows, c.rows) << c.host.height();
        EXPECT_EQ(frames.typeColumns, c.columns) << c.host.height();
        EXPECT_EQ(frames.typeTiles.width(), c.tilesWidth) << c.host.height();
        for (const QRectF& frame : {frames.typeTiles, frames.timeline, frames.interval, frames.status, frames.popup,
                                    frames.chart})
            EXPECT_TRUE(hasUsableDashboardFrame(frame)) << c.host.height();
    }
}
