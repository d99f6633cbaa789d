/*
 * Exercises the chart point value container through one helper that builds every point with the
 * same label and settings. It covers how empty points, NaN gaps and absent numbers differ in min,
 * max, sums and the NaN test. It also covers stacked and signed sums, reads and writes outside the
 * stored indexes, and the backup, temporary and restore cycle for one value and for a whole point.
 * The last test covers value rectangles, represented objects and when a point needs to be
 * displayed.
 */
#include "framework/common/ChartDataValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A quiet NaN is a gap: the tests expect sums and min/max to skip it, and a point counts as a NaN
// point only when no value is a number.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The 3 and 7 show up as "Indexes: { 3 - 7 }" in the description test below.
QZChartPoint point(std::vector<std::optional<double>> numbers)
{
    return QZChartPoint(QStringLiteral("p"), numbers, 1.0, 3, 7);
}

} // namespace

TEST(ChartDataValues, EmptyPointAndSecondaryValues)
{
    // An empty point reads 0 for min and max, unlike the all-gap point further down, which keeps
    // the extreme limits.
    QZChartPoint empty = point({});
    EXPECT_EQ(empty.valueAtIndex(0), 0);
    EXPECT_EQ(empty.minValue(), 0);
    EXPECT_EQ(empty.maxValue(), 0);
    EXPECT_EQ(empty.pointValuesSum(), 0);
    EXPECT_TRUE(empty.isNanPoint());
    // The added secondary value lands at index 0, which ends the NaN state; it starts visible and
    // linked to no stack neighbour (both indexes -1).
    empty.addSecondaryValue(5.0);
    EXPECT_EQ(empty.valueAtIndex(0), 5);
    EXPECT_FALSE(empty.isNanPoint());
    EXPECT_TRUE(empty.visible);
    EXPECT_EQ(empty.pointValues()[0]->previousStackIndex, -1);
    EXPECT_EQ(empty.pointValues()[0]->nextStackIndex, -1);
}

TEST(ChartDataValues, GapsAndSums)
{
    const QZChartPoint mixed = point({kNoValue, 3.0});
    EXPECT_EQ(mixed.minValue(), 3);
    EXPECT_EQ(mixed.maxValue(), 3);
    EXPECT_EQ(mixed.pointValuesSum(), 3);
    EXPECT_FALSE(mixed.isNanPoint());

    const QZChartPoint gaps = point({kNoValue, kNoValue});
    // Min starts at the largest double and max at its negation; with only gaps nothing replaces
    // them.
    EXPECT_EQ(gaps.minValue(), std::numeric_limits<double>::max());
    EXPECT_EQ(gaps.maxValue(), -std::numeric_limits<double>::max());
    EXPECT_TRUE(gaps.isNanPoint());
    // An absent number counts as 0, not as a gap; min and max skip it.
    const QZChartPoint absent = point({std::nullopt});
    EXPECT_FALSE(absent.isNanPoint());
    EXPECT_EQ(absent.minValue(), std::numeric_limits<double>::max());

    const QZChartPoint stacked = point({1.0, kNoValue, 4.0, -2.0});
    // Index 2 stacks 1 + gap + 4 = 5; the sums split 1 + 4 = 5 and -2, for a total of 3.
    EXPECT_EQ(stacked.stackedValueAtIndex(2), 5);
    EXPECT_EQ(stacked.stackedValueAtIndex(-1), 0);
    EXPECT_EQ(stacked.positivePointValuesSum(), 5);
    EXPECT_EQ(stacked.negativePointValuesSum(), -2);
    EXPECT_EQ(stacked.pointValuesSum(), 3);
}

TEST(ChartDataValues, IndexesOutsideTheValues)
{
    QZChartPoint p = point({1.0, 2.0});
    EXPECT_EQ(p.valueAtIndex(-1), 0);
    EXPECT_EQ(p.valueAtIndex(2), 0);
    // Writes at -1 and 2 fall outside the two values and are ignored, as the reads that follow
    // show.
    p.setValue(9, -1);
    p.setValue(9, 2);
    EXPECT_EQ(p.valueAtIndex(0), 1);
    EXPECT_EQ(p.valueAtIndex(1), 2);
    p.setValue(9, 0);
    EXPECT_EQ(p.valueAtIndex(0), 9);
    EXPECT_EQ(p.description(), QStringLiteral("{ Indexes: { 3 - 7 } Values: { 9, 2 } }"));
}

TEST(ChartDataValues, SmoothingBackupAndRestore)
{
    QZChartDataPointValue value(10.0);
    // Restoring before any backup leaves the value unchanged.
    value.restoreValueFromBackup();
    EXPECT_EQ(value.value(), 10.0);
    value.backupValue();
    value.setValue(11.0);
    // A second backup does not replace the first: the original stays 10 after the value became 11.
    value.backupValue();
    EXPECT_EQ(value.originalValue(), 10.0);
    // Copying before any temporary value is set leaves the value at 11.
    value.copyTemporaryValue();
    EXPECT_EQ(value.value(), 11.0);
    value.setTempValue(12.0);
    value.copyTemporaryValue();
    EXPECT_EQ(value.value(), 12.0);
    value.restoreValueFromBackup();
    EXPECT_EQ(value.value(), 10.0);

    QZChartPoint p = point({1.0, 2.0});
    p.backupValues();
    p.pointValues()[0]->setTempValue(5.0);
    p.copyTemporaryValues();
    EXPECT_EQ(p.valueAtIndex(0), 5);
    p.restoreValuesFromBackup();
    EXPECT_EQ(p.valueAtIndex(0), 1);
}

TEST(ChartDataValues, RectanglesAndRepresentedObjects)
{
    QZChartPoint p = point({1.0});
    // A height of -4 at y 10 normalizes to y 6, height 4; the value point is x 2 + 6/2 = 5 at the
    // normalized y 6.
    p.setValueRect(platform::Rect(2, 10, 6, -4), 0);
    const platform::Rect normalized = p.normalizedValueRectAtIndex(0);
    EXPECT_EQ(normalized.y(), 6);
    EXPECT_EQ(normalized.height(), 4);
    EXPECT_TRUE(platform::pointEqual(p.valuePointAtIndex(0), platform::Point(5, 6)));
    p.resetRects();
    EXPECT_TRUE(platform::rectEqual(p.valueRectAtIndex(0), platform::Rect()));

    p.setRepresentedObject(QStringLiteral("best"), 0);
    EXPECT_EQ(p.representedObjectForValueAtIndex(0).toString(), QStringLiteral("best"));
    // An invalid QVariant clears the object, and with no annotation the point is not displayed.
    p.setRepresentedObject(QVariant(), 0);
    EXPECT_FALSE(p.representedObjectForValueAtIndex(0).isValid());
    EXPECT_FALSE(p.needsToBeDisplayed());
    p.annotation = QStringLiteral("Lap 1");
    EXPECT_TRUE(p.needsToBeDisplayed());
}
