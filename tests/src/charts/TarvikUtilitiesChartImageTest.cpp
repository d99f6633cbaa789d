// The chart image of an activity: drawn without any window, at the requested size, with its curves.

#include "ChartManagerTestSupport.h"

#include "src/charts/TarvikUtilities.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include <QApplication>
#include <QColor>

namespace tarvik::test {
namespace {

// Curves are drawn in colours; the chart's frame, grid and texts are greys.
int colouredPixels(const QImage& image)
{
    // Only pixels that are mostly opaque (alpha over 128), clearly saturated (over 0.4) and not
    // dark (value over 0.2) count, so anti-aliased curve edges that fade towards grey drop out.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.alpha() > 128 && colour.hsvSaturationF() > 0.4 && colour.valueF() > 0.2)
                ++count;
        }
    return count;
}

class ChartImageTest : public ChartManagerTest {
protected:
    // The base set-up must run first, because data is read straight after it; the chart items are
    // chosen only once the configuration is taken.
    void SetUp() override
    {
        ChartManagerTest::SetUp();
        // The image reads the document's own chart settings.
        variableConfiguration = data->preferences()->variableConfiguration();
        useItems({lineItem(PVChartTypeHeartRate), lineItem(PVChartTypeElevation)});
    }
};

TEST_F(ChartImageTest, ActivityChartHasTheRequestedSizeAndCurvesWithoutAWindow)
{
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    // Top-level widgets are counted before and after, so the test shows that rendering opened no
    // window of its own.
    const auto windowsBefore = QApplication::topLevelWidgets().size();

    const platform::Image image =
        TarvikUtilities::chartImageForActivity(run, nullptr, data->preferences(), QSizeF(640, 320));

    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSizeF(640, 320));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    const QImage bitmap = image.bitmap();
    // The curve needs only over 400 of the 640 × 320 = 204,800 pixels, which is enough to tell a
    // drawn line from a bare frame.
    EXPECT_GT(colouredPixels(bitmap), 400) << "no curve drawn";
}

TEST_F(ChartImageTest, ActivityWithoutDataGivesAnImageWithoutCurves)
{
    const auto empty = addActivity(chartIndoorTrack(), "Running", 0);
    // Only elevation is charted here, replacing the fixture's heart rate and elevation items.
    useItems({lineItem(PVChartTypeElevation)});

    const platform::Image image =
        TarvikUtilities::chartImageForActivity(empty, nullptr, data->preferences(), QSizeF(300, 200));

    EXPECT_EQ(image.size(), QSizeF(300, 200));
    // Below 50 coloured pixels leaves room for small coloured marks while ruling out a drawn
    // curve.
    EXPECT_LT(colouredPixels(image.bitmap()), 50);
}

TEST_F(ChartImageTest, NoImageForAnEmptySizeOrNoActivity)
{
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    // A zero size and a null activity each give a null image, not an empty one of some size.
    EXPECT_TRUE(TarvikUtilities::chartImageForActivity(run, nullptr, data->preferences(), QSizeF(0, 0)).isNull());
    EXPECT_TRUE(TarvikUtilities::chartImageForActivity(nullptr, nullptr, data->preferences(), QSizeF(100, 100)).isNull());
}

} // namespace
} // namespace tarvik::test
