/*
 * Renders calendar units to images and checks headings, weekday labels, today's fill and border,
 * deep purple tabs and number greys, and background reuse. It also checks which items reach the
 * scratch area and saves two screenshots. The fixture's root layer draws at contents scale 2, and
 * `LayerRenderer` renders the whole tree at the same scale. `pixelAt` and `darkestGrey` map y-up
 * points onto the image's top-down rows, so colours are sampled where the layers actually put
 * them. A manual clock fixes today as 14 March 2024.
 */
#include "CalendarUnitTestSupport.h"

#include "framework/drawing/LayerAdditions.h"
#include "platform/core/Clock.h"
#include "platform/graphics/LayerRenderer.h"

#include "support/Screenshots.h"
#include <gtest/gtest.h>

using namespace calendartest;

namespace {

class CalendarUnitDrawingTest : public ::testing::Test, public UnitFixture {
protected:
    // Contents scale 2 matches the 2.0 scale passed to the renderer, so one point is two pixels.
    CalendarUnitDrawingTest() { root->setContentsScale(2); }

    // Switches to the deep purple style and re-derives text attributes for each of the week, month
    // and mini configurations.
    void useDeepPurple()
    {
        preferences->setupDeepPurplePreferences();
        for (const auto& configuration : {preferences->weekConfiguration(), preferences->monthConfiguration(), preferences->miniConfiguration()})
            preferences->setupTextAttributesWithConfiguration(*configuration);
    }
    // The whole tree at twice the size, y-up pixel access through pixelAt.
    QImage render(QSizeF size, const QColor& background = Qt::transparent)
    {
        return platform::LayerRenderer::renderToImage(*root, size, 2.0, background);
    }
    static QColor pixelAt(const QImage& image, QPointF point)
    {
        // Points are doubled for pixels, and y is flipped because image rows run top-down. Point
        // (0, 0) is read from pixel row `height − 1`.
        return image.pixelColor(static_cast<int>(point.x() * 2), image.height() - 1 - static_cast<int>(point.y() * 2));
    }
    // The darkest grey (average of the channels) among the opaque pixels of a rectangle.
    static int darkestGrey(const QImage& image, const QRectF& rect)
    {
        // Starts at 255, so a rectangle with no pixel above alpha 250 reports white.
        int darkest = 255;
        for (int y = static_cast<int>(rect.top() * 2); y < static_cast<int>(rect.bottom() * 2); ++y)
            for (int x = static_cast<int>(rect.left() * 2); x < static_cast<int>(rect.right() * 2); ++x) {
                const QColor c = image.pixelColor(x, image.height() - 1 - y);
                if (c.alpha() > 250)
                    darkest = std::min(darkest, (c.red() + c.green() + c.blue()) / 3);
            }
        return darkest;
    }

    platform::ScopedManualClock clock{utcDate(2024, 3, 14, 12)};
};

} // namespace

TEST_F(CalendarUnitDrawingTest, HeadingsFallBackToTheShortFormWhenTooWide)
{
    auto month = makeUnit(utcDate(2024, 3, 1), QZCalendarDisplayModeMonth, QSizeF(420, 320));
    QSizeF size;
    // At full width the long heading is returned, with a size wider than 60 points.
    EXPECT_EQ(month->headingForWidth(420, &size), "March 2024");
    EXPECT_GT(size.width(), 60);
    // At 60 points the long form no longer fits, so option 0's short form is used.
    EXPECT_EQ(month->headingForWidth(60, &size), month->headingWithOption(0));
    EXPECT_EQ(month->headingWithOption(0), "Mar 24");

    auto week = makeUnit(utcDate(2024, 3, 6), QZCalendarDisplayModeWeek, QSizeF(700, 160));
    // Option 2 is the long form containing the month name; the narrow width falls back to option
    // 0, which differs from it.
    const QString full = week->headingWithOption(2);
    EXPECT_TRUE(full.contains("March")) << full.toStdString();
    EXPECT_EQ(week->headingForWidth(700, &size), full);
    EXPECT_EQ(week->headingForWidth(40, &size), week->headingWithOption(0));
    EXPECT_NE(week->headingWithOption(0), full);
}

TEST_F(CalendarUnitDrawingTest, WeekdayLabelsStartWithTheFirstWeekdayAndShortenToFit)
{
    auto unit = makeUnit(utcDate(2024, 3, 1), QZCalendarDisplayModeMonth, QSizeF(700, 320));
    // Labels start on Monday; at 30 points they shorten to three letters, at 4 points to one.
    EXPECT_EQ(unit->weekdayLabelsForWidth(200),
              QStringList({"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}));
    EXPECT_EQ(unit->weekdayLabelsForWidth(30).first(), "Mon");
    EXPECT_EQ(unit->weekdayLabelsForWidth(4), QStringList({"M", "T", "W", "T", "F", "S", "S"}));

    useDeepPurple(); // upper-cased names in the deep purple style, but never the very short ones
    auto deep = makeUnit(utcDate(2024, 3, 4), QZCalendarDisplayModeWeek, QSizeF(700, 200));
    EXPECT_EQ(deep->weekdayLabelsForWidth(30).first(), "MON");
}

TEST_F(CalendarUnitDrawingTest, APlainTransparentUnitFillsOnlyTodaysCell)
{
    auto unit = makeUnit(utcDate(2024, 3, 1), QZCalendarDisplayModeMonth, QSizeF(420, 320));
    const QImage image = render(QSizeF(420, 320));
    int filled = 0;
    for (const auto& day : unit->dayLayers()) {
        // Sampled 3 points in from each cell's frame origin, away from its border.
        const QColor inside = pixelAt(image, day->frame().topLeft() + QPointF(3, 3));
        if (inside.alpha() > 0) {
            ++filled;
            // Only 14 March, the clock's today, may have an opaque fill.
            EXPECT_EQ(day->date(), utcDate(2024, 3, 14));
            EXPECT_GT(inside.red(), inside.blue()); // orange-tinted
        }
    }
    EXPECT_EQ(filled, 1);
    // Today's cell carries the dark orange border.
    const auto& today = *std::find_if(unit->dayLayers().begin(), unit->dayLayers().end(),
                                      [](const auto& day) { return day->date() == utcDate(2024, 3, 14); });
    // Within a quarter point of the cell's edge, the pixel lies on today's border.
    const QColor border = pixelAt(image, today->frame().topLeft() + QPointF(0.25, 10));
    EXPECT_GT(border.red(), 150);
    EXPECT_LT(border.blue(), 60);
}

TEST_F(CalendarUnitDrawingTest, DeepPurpleDaysShowTheirTabAndTheNoItemsNumberWhenEmpty)
{
    useDeepPurple();
    owner.add(utcDate(2024, 3, 5, 9));
    auto unit = makeUnit(utcDate(2024, 3, 4), QZCalendarDisplayModeWeek, QSizeF(700, 200));
    const QImage image = render(QSizeF(700, 200));
    QZCalendarDayLayer& monday = *unit->dayLayers()[0];
    QZCalendarDayLayer& tuesday = *unit->dayLayers()[1];
    EXPECT_EQ(monday.highlightState(), QZCalendarDayHighlightNone);
    // Monday has no highlight state, yet its tab bounds are not empty.
    const QRectF tab = monday.highlightBounds();
    ASSERT_FALSE(tab.isEmpty());
    const QPointF tabPoint = monday.frame().topLeft() + QPointF(tab.left() + 2, tab.top() + 2);
    const QColor tabColour = pixelAt(image, tabPoint);
    EXPECT_GT(tabColour.blue(), 200); // the pale purple fill of state 0
    EXPECT_GT(tabColour.blue(), tabColour.green());
    // The empty day's number is the no-items grey; the day with items has black numbers.
    const QRectF mondayNumber = tab.translated(monday.frame().topLeft()).adjusted(4, 1, -2, -1);
    const QRectF tuesdayNumber = tuesday.highlightBounds().translated(tuesday.frame().topLeft()).adjusted(4, 1, -2, -1);
    // Monday has no items, so its number is drawn in the no-items grey, about 51. Tuesday holds
    // the 5 March item, so its number is near black.
    EXPECT_NEAR(darkestGrey(image, mondayNumber), 51, 8);
    EXPECT_LT(darkestGrey(image, tuesdayNumber), 12);
}

TEST_F(CalendarUnitDrawingTest, TheDeepPurpleBackgroundIsDrawnOncePerUnitSize)
{
    useDeepPurple();
    // Two units of the same 700 × 200 size make only one background image.
    auto first = makeUnit(utcDate(2024, 3, 4), QZCalendarDisplayModeWeek, QSizeF(700, 200));
    auto second = makeUnit(utcDate(2024, 3, 11), QZCalendarDisplayModeWeek, QSizeF(700, 200));
    first->layer()->displayIfNeeded();
    second->layer()->displayIfNeeded();
    EXPECT_EQ(owner.backgroundImagesMade, 1);
    // A 180-point height is a new size and so needs a second image.
    auto third = makeUnit(utcDate(2024, 3, 18), QZCalendarDisplayModeWeek, QSizeF(700, 180));
    third->layer()->displayIfNeeded();
    EXPECT_EQ(owner.backgroundImagesMade, 2);
    // Renders the second unit's layer alone at scale 1 to sample the background body colour.
    const QImage image = platform::LayerRenderer::renderToImage(*second->layer(), QSizeF(700, 200), 1.0);
    const QColor body = image.pixelColor(350, 190);
    EXPECT_GT(body.alpha(), 200);
    EXPECT_LT(body.green(), 40); // the dark purple body
}

TEST_F(CalendarUnitDrawingTest, TheScratchAreaGetsTheItemsOfEveryDayOfTheGrid)
{
    // 28 February lies in March's grid but outside March's range; 8 March is inside it.
    const QZCalendarItem leading = owner.add(utcDate(2024, 2, 28, 9));
    const QZCalendarItem inside = owner.add(utcDate(2024, 3, 8, 9));
    auto unit = makeUnit(utcDate(2024, 3, 1), QZCalendarDisplayModeMonth, QSizeF(420, 320));
    // Displaying the scratch layer draws once, and that draw gets both items.
    unit->scratchLayer()->displayIfNeeded();
    EXPECT_EQ(probe.scratchDraws, 1);
    EXPECT_EQ(probe.scratchItems, (QZCalendarItems{leading, inside}));
    EXPECT_EQ(probe.enumerations.back(), QZCalendarItems{inside}); // while the unit's own list keeps to its range
}

TEST_F(CalendarUnitDrawingTest, Screenshots)
{
    // An opaque background, and items on five March days plus one in February, for the month
    // screenshot.
    preferences->setTransparentBackground(false);
    for (const auto& [day, hour] : {std::pair(4, 7), std::pair(6, 18), std::pair(12, 6), std::pair(12, 17), std::pair(23, 9)})
        owner.add(utcDate(2024, 3, day, hour));
    owner.add(utcDate(2024, 2, 10)); // the span of all items starts before March
    auto month = makeUnit(utcDate(2024, 3, 1), QZCalendarDisplayModeMonth, QSizeF(560, 400));
    const QImage monthImage = render(QSizeF(560, 400));
    ASSERT_TRUE(monthImage.save(tarvik::test::screenshotPath(QStringLiteral("calendar-month-unit"))));
    // Destroys the month unit before the week unit is made.
    month.reset();

    // The deep purple week adds six items on 13 March and two on 15 March.
    useDeepPurple();
    for (int hour = 6; hour < 12; ++hour)
        owner.add(utcDate(2024, 3, 13, hour));
    owner.add(utcDate(2024, 3, 15, 8));
    owner.add(utcDate(2024, 3, 15, 17));
    auto week = makeUnit(utcDate(2024, 3, 11), QZCalendarDisplayModeWeek, QSizeF(700, 200));
    const QImage weekImage = render(QSizeF(700, 200), QColor(235, 235, 240));
    ASSERT_TRUE(weekImage.save(tarvik::test::screenshotPath(QStringLiteral("calendar-week-unit-deep-purple"))));
}
