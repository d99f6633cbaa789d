/*
 * Lays out a wrapping string in a y-up area and checks that textRectsForRange gives one rectangle
 * per line, top line first and below the area's top. Each rectangle's centre must map back through
 * textCharacterIndexAtPoint into the range, points beside or below the text must map to nothing,
 * and an empty range gives no rectangles.
 */
#include "platform/graphics/TextDrawing.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TextGeometry, ARangeWrappedOverTwoLinesHasARectanglePerLineAndItsCharactersAreFoundThere)
{
    TextAttributes attributes;
    attributes.font = Font::systemFont(12);
    const AttributedString text(QStringLiteral("first words then a range that wraps here"), attributes);
    const QRectF area(10, 20, 120, 80); // y up: lines start at y 100
    const int start = text.string().indexOf(QStringLiteral("range"));
    const int length = text.length() - start;

    const std::vector<QRectF> rects = textRectsForRange(text, area, start, length);
    ASSERT_GE(rects.size(), 2u);
    EXPECT_GT(rects[0].y(), rects[1].y()); // the first line above the second
    EXPECT_LE(rects[0].y() + rects[0].height(), 100.0 + 1e-9);
    for (const QRectF& rect : rects) {
        EXPECT_TRUE(area.contains(rect.center()));
        const std::optional<int> index = textCharacterIndexAtPoint(text, area, rect.center());
        ASSERT_TRUE(index.has_value());
        EXPECT_GE(*index, start);
        EXPECT_LT(*index, start + length);
    }
    // (11, 99) is one unit inside the area's top-left corner (x 10…130, y 20…100), over the first
    // character.
    const std::optional<int> first = textCharacterIndexAtPoint(text, area, QPointF(11, 99));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, 0);
    EXPECT_FALSE(textCharacterIndexAtPoint(text, area, QPointF(11, 21)).has_value()); // below the text
    EXPECT_FALSE(textCharacterIndexAtPoint(text, area, QPointF(5, 99)).has_value());  // left of it
    EXPECT_TRUE(textRectsForRange(text, area, 0, 0).empty());
}
