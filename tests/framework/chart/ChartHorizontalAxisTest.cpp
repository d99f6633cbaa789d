/*
 * Unit tests for the horizontal chart axis. They cover which numeric, text and timeline entries
 * get labels, the axis height and section row, section band colours, the scroller thumb and the
 * unit label's place. Most tests use RecordingAxis with a measuring function from
 * horizontalMeasure(), so label sizes are fixed numbers and the drawn rectangles can be compared
 * exactly. The usual order is setMinMax(series), then measureSpaceReserveWithAvailableSize() where
 * reserves or sections matter, then buildLabelsForRect(), then reading entries(). Timeline tests
 * use the real axis and switch the default locale only around each build.
 */
#include "framework/chart/QZChartHorizontalAxis.h"
#include "tests/framework/chart/ChartAxisTestSupport.h"

#include "platform/core/DateFormatter.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QTimeZone>

#include <functional>

using platform::Rect;
using tarvik::test::axisTestSeries;
using tarvik::test::RecordingAxis;

namespace {

using HorizontalTestAxis = RecordingAxis<QZChartHorizontalAxis>;

// Integer labels of the x values 1000 to 1100: `labelWidth` wide, the text "0" 7 wide,
// three spaces `spacesWidth` wide, all 12 high.
std::function<QSizeF(const QString&)> horizontalMeasure(std::function<double(const QString&)> labelWidth,
                                                        double spacesWidth = 9.0)
{
    // The "0" and three-space texts get their own widths. Every other text is measured by
    // labelWidth.
    return [labelWidth = std::move(labelWidth), spacesWidth](const QString& text) {
        if (text == QStringLiteral("0"))
            return QSizeF(7.0, 12.0);
        if (text == QStringLiteral("   "))
            return QSizeF(spacesWidth, 12.0);
        return QSizeF(labelWidth(text), 12.0);
    };
}

std::shared_ptr<QZChartSeries> hundredUnitSeries()
{
    // A hundred points starting at unit 1000, so the x range spans 100 units.
    auto series = axisTestSeries(std::vector<double>(100, 1.0));
    series->setUnitStartValue(1000);
    series->setXValueType(1);
    return series;
}

std::vector<double> labelNumbers(const QZChartHorizontalAxis& axis)
{
    std::vector<double> numbers;
    for (const auto& entry : axis.entries()) {
        // Keeps only labelled entries that carry a number. Minor ticks are skipped.
        if (!entry.isMinorTick && entry.number())
            numbers.push_back(*entry.number());
    }
    return numbers;
}

std::vector<int> labelledIndexes(const QZChartHorizontalAxis& axis)
{
    std::vector<int> indexes;
    for (size_t i = 0; i < axis.entries().size(); ++i) {
        // Indexes count every entry, minor ticks included, so they show which steps carry a label.
        if (!axis.entries()[i].isMinorTick)
            indexes.push_back(int(i));
    }
    return indexes;
}

std::vector<double> numbersFrom(double first, double step, double last)
{
    std::vector<double> numbers;
    // The last value is included when the steps reach it exactly. For example, (1000, 12, 1096)
    // gives nine numbers, and 1108 would pass 1100.
    for (double v = first; v <= last; v += step)
        numbers.push_back(v);
    return numbers;
}

} // namespace

TEST(ChartHorizontalAxisTest, NumericLabelsAtNiceSteps)
{
    struct Case {
        const char* name;
        double minIncrease;
        bool multiples;
        double labelWidth;
        std::vector<double> labels;
    };
    const Case cases[] = {
        {"nice step 10 from n = 11", 1, false, 20, numbersFrom(1000, 10, 1100)},
        {"minimum increase 25", 25, false, 20, numbersFrom(1000, 25, 1100)},
        {"multiples of 3 turn 10 into 12", 3, true, 20, numbersFrom(1000, 12, 1096)},
        {"overlapping labels retry with a larger step", 1, false, 35, numbersFrom(1000, 20, 1100)},
    };
    for (const Case& c : cases) {
        HorizontalTestAxis axis(horizontalMeasure([&](const QString&) { return c.labelWidth; }));
        auto series = hundredUnitSeries();
        series->setUnitMinIncrease(c.minIncrease);
        series->setIncreaseUnitsInMultiplesOfUnitMinIncrease(c.multiples);
        axis.setMinMax(series);
        axis.buildLabelsForRect(Rect(0, 0, 300, 20));
        EXPECT_EQ(labelNumbers(axis), c.labels) << c.name;
        for (const auto& entry : axis.entries()) {
            // Centred on its position, as a fraction of the range.
            const double v = *entry.number() - 1000;
            // Every entry, labelled or not, is checked, so minor ticks must carry numbers too. For
            // example, 1050 gives offset 0.5 and a centre at x 150.
            EXPECT_DOUBLE_EQ(entry.yOffset, v / 100) << c.name;
            EXPECT_DOUBLE_EQ(entry.displayRect.x() + entry.displayRect.width() / 2, v * 3) << c.name;
        }
    }
}

TEST(ChartHorizontalAxisTest, NumericLabelLoopsEnd)
{
    // Every label between the ends is too wide: only the two ends remain.
    HorizontalTestAxis axis(horizontalMeasure([](QString text) {
        text.remove(QRegularExpression(QStringLiteral("[^0-9]"))); // group separators of the locale
        return text == QStringLiteral("1000") || text == QStringLiteral("1100") ? 20.0 : 1000.0;
    }));
    axis.setMinMax(hundredUnitSeries());
    axis.buildLabelsForRect(Rect(0, 0, 300, 20));
    EXPECT_EQ(labelNumbers(axis), (std::vector<double>{1000, 1100}));

    // A huge width with small texts stays bounded.
    HorizontalTestAxis wide(horizontalMeasure([](const QString&) { return 1.0; }));
    wide.setMinMax(hundredUnitSeries());
    wide.buildLabelsForRect(Rect(0, 0, 1e9, 20));
    // Even a billion-point width with 1-wide texts gives at most one more entry than the axis
    // maximum.
    EXPECT_LE(wide.entries().size(), QZChartAxis::kMaximumNumberOfEntries + 1);

    // No x range, no labels.
    auto flat = hundredUnitSeries();
    // A unit value of 0 leaves no x range. A new empty series has none either. Both give no
    // entries.
    flat->setUnitValue(0);
    axis.setMinMax(flat);
    axis.buildLabelsForRect(Rect(0, 0, 300, 20));
    EXPECT_TRUE(axis.entries().empty());
    axis.setMinMax(std::make_shared<QZChartSeries>());
    axis.buildLabelsForRect(Rect(0, 0, 300, 20));
    EXPECT_TRUE(axis.entries().empty());
}

TEST(ChartHorizontalAxisTest, TextLabelsShowEveryStepFromTheEnd)
{
    struct Case {
        double spaces;
        std::vector<int> labelled;
    };
    // Ten 50-point labels in 200 points: step 10 / 3 = 3, then 4; 5 or more shows only the ends.
    const Case cases[] = {{5, {0, 3, 6, 9}}, {15, {1, 5, 9}}, {35, {0, 9}}};
    for (const Case& c : cases) {
        HorizontalTestAxis axis(horizontalMeasure([](const QString&) { return 50.0; }, c.spaces));
        auto series = axisTestSeries(std::vector<double>(10, 1.0));
        series->setUseCustomTextLabelsOnXAxis(true);
        for (qint64 i = 0; i < series->count(); ++i)
            series->pointAtIndex(i)->setDisplayName(QStringLiteral("P%1").arg(i));
        axis.setMinMax(series);
        axis.measureSpaceReserveWithAvailableSize(QSizeF(200, 300));
        // Each side reserves half a 50-point label.
        EXPECT_EQ(axis.spaceReserveLeft(), 25);
        EXPECT_EQ(axis.spaceReserveRight(), 25);
        axis.buildLabelsForRect(Rect(0, 0, 200, 20));
        ASSERT_EQ(axis.entries().size(), 10u);
        EXPECT_EQ(axis.entries()[3].text(), QStringLiteral("P3"));
        // The offset is index over count: 3 of 10 entries gives 0.3.
        EXPECT_DOUBLE_EQ(axis.entries()[3].yOffset, 0.3);
        // Labels are counted back from the last entry. Step 3 gives 9, 6, 3, 0, step 4 gives 9, 5,
        // 1, and wider spaces leave only the two ends.
        EXPECT_EQ(labelledIndexes(axis), c.labelled) << c.spaces;
    }
}

TEST(ChartHorizontalAxisTest, HeightAndSectionRow)
{
    // The axis fits when its height is at most 40 of the 100 available.
    EXPECT_TRUE(QZChartHorizontalAxis::doesAxisSize(QSizeF(0, 40), QSizeF(0, 100)));
    EXPECT_FALSE(QZChartHorizontalAxis::doesAxisSize(QSizeF(0, 41), QSizeF(0, 100)));

    HorizontalTestAxis axis(horizontalMeasure([](const QString&) { return 20.0; }));
    auto series = hundredUnitSeries();
    series->setSections({QZChartSeriesSection::sectionWithUnits(50, QStringLiteral("Lap 1"), QStringLiteral("1")),
                         QZChartSeriesSection::sectionWithUnits(50, QStringLiteral("Lap 2"), QStringLiteral("2"))});
    axis.setMinMax(series);
    axis.measureSpaceReserveWithAvailableSize(QSizeF(300, 100)); // 12 + 18 is below 41
    EXPECT_TRUE(axis.showingSections());
    EXPECT_EQ(axis.sectionTextHeight(), 18);
    // The 12-high labels plus the 18-high section row give 30, and 13 more makes 43. Without
    // sections, the same 13 on top of 12 gives 25.
    EXPECT_EQ(axis.height(), std::ceil(30 + 13.0));
    EXPECT_EQ(axis.textSize(), 4 * 30);
    // Half of a 20-wide label.
    EXPECT_EQ(axis.spaceReserveLeft(), 10);
    axis.buildLabelsForRect(Rect(0, 0, 300, 20));
    ASSERT_EQ(axis.sectionEntries().size(), 2u);
    // The first lap covers 50 of 100 units, so the second starts at offset 0.5.
    EXPECT_EQ(axis.sectionEntries()[1].yOffset, 0.5);
    EXPECT_EQ(axis.sectionEntries()[1].sectionTexts, (QStringList{QStringLiteral("Lap 2"), QStringLiteral("2")}));

    axis.measureSpaceReserveWithAvailableSize(QSizeF(300, 70)); // 30 is not below 29
    EXPECT_FALSE(axis.showingSections());
    EXPECT_EQ(axis.sectionTextHeight(), 0);
    EXPECT_EQ(axis.height(), 25);
}

namespace {

// Noon UTC of a day, as a date of the timeline.
platform::Date timelineNoon(int year, int month, int day)
{
    // Noon UTC keeps the same calendar day in any time zone within twelve hours of UTC.
    return platform::Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc()));
}

std::shared_ptr<QZChartSeries> dailyTimeline(int type, int days)
{
    auto series = axisTestSeries(std::vector<double>(size_t(days), 1.0));
    series->setIsTimeline(true);
    series->setTimelineType(type);
    // One unit is 86400 seconds. The unit start is the first point's date, so point i is i days
    // after it.
    series->setUnitValue(86400);
    for (qint64 i = 0; i < series->count(); ++i)
        series->pointAtIndex(i)->date = timelineNoon(2012, 3, 4 + int(i));
    series->setUnitStartValue(series->pointAtIndex(0)->date->timeIntervalSinceReferenceDate());
    return series;
}

// Builds a timeline axis under a locale and answers its first entry.
QZChartAxisEntry firstTimelineEntry(const QString& locale, int type)
{
    // The default locale is restored before returning, so later tests build under the locale they
    // started with. No entries yields an entry with empty text.
    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    QZChartHorizontalAxis axis(std::make_shared<QZChartPreferences>());
    axis.setMinMax(dailyTimeline(type, 3));
    axis.measureSpaceReserveWithAvailableSize(QSizeF(600, 300));
    axis.buildLabelsForRect(Rect(0, 0, 600, 20));
    QLocale::setDefault(previous);
    return axis.entries().empty() ? QZChartAxisEntry(QString()) : axis.entries().front();
}

} // namespace

TEST(ChartHorizontalAxisTest, TimelineTextsFollowTheLocale)
{
    // Sunday 4 March 2012: the label template has the weekday and the day, the first section level month and year.
    const QZChartAxisEntry english = firstTimelineEntry(QStringLiteral("en_US"), 1);
    const QZChartAxisEntry german = firstTimelineEntry(QStringLiteral("de_DE"), 1);
    // The two checks per locale only ask for the day and weekday texts in each order, not an exact
    // string.
    EXPECT_TRUE(english.text().startsWith(QStringLiteral("4"))) << english.text().toStdString();
    EXPECT_TRUE(english.text().contains(QStringLiteral("Sun"))) << english.text().toStdString();
    EXPECT_TRUE(german.text().startsWith(QStringLiteral("So"))) << german.text().toStdString();
    EXPECT_TRUE(german.text().contains(QStringLiteral("4"))) << german.text().toStdString();
    ASSERT_EQ(english.sectionTexts.size(), 7);
    EXPECT_EQ(english.sectionTexts.front(), QStringLiteral("March 2012"));
    EXPECT_EQ(german.sectionTexts.front(), QStringLiteral("März 2012"));
    // Templates are localised for the locale; formats are used as they stand.
    EXPECT_EQ(firstTimelineEntry(QStringLiteral("en_US"), 3).text(), QStringLiteral("Mar"));
}

TEST(ChartHorizontalAxisTest, TimelineTypes)
{
    QZChartHorizontalAxis years(std::make_shared<QZChartPreferences>());
    auto series = dailyTimeline(5, 3);
    years.setMinMax(series);
    years.measureSpaceReserveWithAvailableSize(QSizeF(600, 300));
    EXPECT_EQ(years.sectionTextHeight(), 0);
    years.buildLabelsForRect(Rect(0, 0, 600, 20));
    ASSERT_EQ(years.entries().size(), 3u);
    EXPECT_EQ(years.entries()[0].text(), QStringLiteral("2012"));
    EXPECT_TRUE(years.entries()[0].sectionTexts.isEmpty());
    // Type 5 gets one formatter and no section row, so each entry's text is its year and its
    // section texts are empty.
    EXPECT_EQ(years.timelineFormatters().size(), 1u);
    EXPECT_DOUBLE_EQ(years.entries()[1].yOffset, 1.0 / 3.0);
    EXPECT_FALSE(years.entries()[2].isMinorTick); // the last entry always has a label

    // Entries are kept while the range stays; formatters are made once.
    const auto* formatter = years.timelineFormatters().front().get();
    // Rebuilding for a narrower rect with the same range keeps the three entries and reuses the
    // same formatter object.
    years.buildLabelsForRect(Rect(0, 0, 100, 20));
    EXPECT_EQ(years.entries().size(), 3u);
    EXPECT_EQ(years.timelineFormatters().front().get(), formatter);
    EXPECT_EQ(years.axisTotalUnits(), 3);

    QZChartHorizontalAxis unknown(std::make_shared<QZChartPreferences>());
    unknown.setMinMax(dailyTimeline(9, 3));
    unknown.measureSpaceReserveWithAvailableSize(QSizeF(600, 300));
    unknown.buildLabelsForRect(Rect(0, 0, 600, 20));
    // Type 9 gets no formatters and therefore no entries. Drawing such an axis still completes and
    // gives a 600-wide image.
    EXPECT_TRUE(unknown.timelineFormatters().empty());
    EXPECT_TRUE(unknown.entries().empty());
    const platform::Image image = platform::Image::drawn(QSizeF(600, 40), 1.0, [&](QPainter& painter) {
        unknown.drawHorizontalAxis(painter, Rect(0, 0, 600, 40), Rect(0, 0, 600, 40), Rect(0, 0, 600, 40), 0, 0, -1);
    });
    EXPECT_EQ(image.bitmap().width(), 600);
}

TEST(ChartHorizontalAxisTest, SectionBandsMergeEqualNames)
{
    // Three 10-unit sections over 30 points give 100-point bands in a 300-wide rect: "A" at x 0 to
    // 100, "A" at 100 to 200, "B" at 200 to 300. The pixel is read 30 rows up from the bottom of
    // the 40-high image.
    const auto bandColourAt = [](bool allowDuplicates, double x) {
        HorizontalTestAxis axis(horizontalMeasure([](const QString& text) { return 6.0 * double(text.size()); }));
        auto series = axisTestSeries(std::vector<double>(30, 1.0));
        series->setAllowsDuplicateSectionLabels(allowDuplicates);
        series->setSections({QZChartSeriesSection::sectionWithUnits(10, QStringLiteral("A"), QStringLiteral("a")),
                             QZChartSeriesSection::sectionWithUnits(10, QStringLiteral("A"), QStringLiteral("a")),
                             QZChartSeriesSection::sectionWithUnits(10, QStringLiteral("B"), QStringLiteral("b"))});
        axis.setMinMax(series);
        axis.measureSpaceReserveWithAvailableSize(QSizeF(300, 300));
        axis.buildLabelsForRect(Rect(0, 0, 300, 40));
        const platform::Image image = platform::Image::drawn(QSizeF(300, 40), 1.0, [&](QPainter& painter) {
            axis.drawHorizontalAxisEntrySections(painter, Rect(0, 0, 300, 40), Rect(0, 0, 300, 40), -1);
        });
        return image.bitmap().pixelColor(int(x), 40 - 1 - 30);
    };
    const QColor even = bandColourAt(false, 30);
    const QColor odd = bandColourAt(false, 250);
    // An alpha near 153 is about 60% of 255.
    EXPECT_NEAR(even.alpha(), 153, 1);
    EXPECT_LT(even.red(), odd.red()); // the even colour is the darker one
    // When duplicates are not allowed, the two "A" sections merge into one band, so x 170 keeps
    // the first band's colour. When duplicates are allowed, the second "A" is a band of its own
    // and takes the other colour.
    EXPECT_EQ(bandColourAt(false, 170), even); // "A", "A" form one band
    EXPECT_EQ(bandColourAt(true, 170), odd);
}

TEST(ChartHorizontalAxisTest, SectionLabelRepeatsAcrossWideBands)
{
    HorizontalTestAxis axis(horizontalMeasure([](const QString&) { return 30.0; }));
    const platform::Color grey = platform::Color::calibratedWhite(0.7);
    platform::Image::drawn(QSizeF(400, 20), 1.0, [&](QPainter& painter) {
        axis.drawHorizontalAxisSection(painter, QStringLiteral("Week"), Rect(0, 0, 400, 20), Rect(0, 0, 400, 20), grey,
                                       true, false);
        // A band outside the clip draws nothing.
        axis.drawHorizontalAxisSection(painter, QStringLiteral("Off"), Rect(0, 0, 400, 20), Rect(500, 0, 10, 10), grey,
                                       true, false);
    });
    // Only the first call draws: three copies of the 30-wide "Week" label, 120 points apart across
    // the 400-wide band.
    ASSERT_EQ(axis.drawn.size(), 3u);
    EXPECT_EQ(axis.drawn[0].rect.x(), 65);
    EXPECT_EQ(axis.drawn[1].rect.x(), 185);
    EXPECT_EQ(axis.drawn[2].rect.x(), 305);
}

TEST(ChartHorizontalAxisTest, ScrollerThumb)
{
    QZChartHorizontalAxis axis(std::make_shared<QZChartPreferences>());
    platform::Image::drawn(QSizeF(300, 40), 1.0, [&](QPainter& painter) {
        // The thumb scales the visible part onto the 250-point track. An offset of 500 in 1000
        // puts it at x 125, and a view of 250 in 1000 makes it 62.5 wide.
        EXPECT_TRUE(axis.drawHorizontalAxisScroller(painter, Rect(0, 0, 1000, 30), Rect(0, 0, 250, 30),
                                                    Rect(0, 0.6, 250, 30), -500, 0));
        EXPECT_EQ(axis.scrollerThumbRect(), Rect(125, 0, 62.5, 5));
        // When the content is no wider than the view, nothing is drawn, the call returns false and
        // the thumb rect is cleared.
        EXPECT_FALSE(axis.drawHorizontalAxisScroller(painter, Rect(0, 0, 250, 30), Rect(0, 0, 250, 30),
                                                     Rect(0, 0, 250, 30), 0, 0));
        EXPECT_EQ(axis.scrollerThumbRect(), Rect());
    });
}

TEST(ChartHorizontalAxisTest, UnitLabelBesideOrAboveTheLastLabel)
{
    HorizontalTestAxis axis(horizontalMeasure([](const QString&) { return 12.0; }));
    axis.setUnitLabel(QStringLiteral("km"));
    const Rect axisRect(0, 0, 300, 30);
    const auto unitLabelFor = [&](const Rect& lastLabel) {
        axis.drawn.clear();
        platform::Image::drawn(QSizeF(300, 30), 1.0, [&](QPainter& painter) {
            axis.drawHorizontalAxisUnitLabel(painter, axisRect, lastLabel);
        });
        return axis.drawn.empty() ? Rect() : axis.drawn.front().rect;
    };
    // The 12-wide unit label sits against the right edge at x 288. Beside the last label, it is
    // centred in the 30-high axis at y 9. A last label reaching x 290 overlaps it, which moves it
    // up to y 17.5.
    EXPECT_EQ(unitLabelFor(Rect(100, 11, 20, 12)), Rect(288, 9, 12, 12));    // beside, centred in the axis
    EXPECT_EQ(unitLabelFor(Rect(270, 5, 20, 12)), Rect(288, 17.5, 12, 12));  // above the last label
    EXPECT_EQ(unitLabelFor(Rect(280, 11, 20, 12)), Rect());                   // no room beside or above
    EXPECT_EQ(unitLabelFor(Rect(285, 5, 20, 12)), Rect());                    // 5 points or less beside its centre
    axis.setUnitLabel(QString());
    // An empty unit label draws nothing.
    EXPECT_EQ(unitLabelFor(Rect(100, 11, 20, 12)), Rect());
}

TEST(ChartHorizontalAxisTest, KeptTimelineTextsAreTheFormattersOwn)
{
    // Texts are kept per pattern across axes: each type, and a type again, must still show what
    // its own formatters write for each date.
    for (const int type : {2, 3, 0, 2, 5}) {
        SCOPED_TRACE(type);
        QZChartHorizontalAxis axis(std::make_shared<QZChartPreferences>());
        axis.setMinMax(dailyTimeline(type, 40));
        axis.measureSpaceReserveWithAvailableSize(QSizeF(600, 300));
        axis.buildLabelsForRect(Rect(0, 0, 600, 20));
        const auto& formatters = axis.timelineFormatters();
        ASSERT_EQ(axis.entries().size(), 40u);
        ASSERT_FALSE(formatters.empty());
        for (const QZChartAxisEntry& entry : axis.entries()) {
            ASSERT_TRUE(entry.date);
            // The entry's text comes from the first formatter, and its section texts come from the
            // remaining formatters in order, one per level.
            EXPECT_EQ(entry.text(), formatters.front()->stringFromDate(*entry.date));
            ASSERT_EQ(size_t(entry.sectionTexts.size()), formatters.size() - 1);
            for (size_t level = 1; level < formatters.size(); ++level)
                EXPECT_EQ(entry.sectionTexts[qsizetype(level - 1)], formatters[level]->stringFromDate(*entry.date));
        }
    }
}
