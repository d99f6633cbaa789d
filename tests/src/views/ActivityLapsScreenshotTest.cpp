/*
 * Saves a screenshot of the laps popover with seven varied laps on the run. It fixes the clock, a
 * single 1440 by 1000 test screen and metric units, then opens an ActivityLapsWindowController
 * over a shown parent window without animation. It pastes the popover's rendered widget onto a
 * grey canvas with a 16-pixel border and writes it to the screenshot path. The inner block
 * destroys the document and windows before the unit options and test screens are restored.
 */
#include "ViewsTestDocument.h"
#include "support/Screenshots.h"

#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/views/ActivityLapsWindowController.h"
#include "src/views/ActivityListMainWindow.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Clock.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QPainter>

using namespace platform;
using tarvik::test::screenshotPath;
using tarvik::test::ViewsTestDocument;

namespace {

class QuietLapsMainWindow : public ActivityListMainWindow {
public:
    // Ignores lap selections so opening the popover has no effect beyond itself.
    void lapSelectionChanged(LapMetrics&) override {}
};

class ActivityLapsScreenshotTest : public tarvik::test::UiTest {};

} // namespace

TEST_F(ActivityLapsScreenshotTest, SevenLapsOfARunInTwoColumns)
{
    ScopedManualClock clock{Date(900000000.0)};
    Screen::setScreensForTesting({{QRectF(0, 0, 1440, 1000), QRectF(0, 0, 1440, 1000), 1.0}});
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    // Saved so the shared preference can be put back after the test.
    const qint64 units = preferences.unitOptions();
    preferences.setUnitOptions(kMetricUnitOptions);
    {
        ViewsTestDocument doc;
        Ref<Activity> run = doc.activities[3];
        QList<Ref<LapMetrics>> laps;
        for (int i = 0; i < 7; ++i) {
            auto lap = LapMetrics::lapMetricsWithActivity(run.get(), -1, -1, i + 1);
            // The first six laps are 3000.0 long and the last is 2097.0.
            lap->setDistance(i < 6 ? 3000.0 : 2097.0);
            // The duration varies per lap: lap 0 is 870.0, lap 1 is 870 + 9 − 4 = 875.0, and lap 6
            // is 620 + 0 − 24 = 596.0.
            lap->setDuration((i < 6 ? 870.0 : 620.0) + 9 * (i % 3) - 4 * i);
            // Speed is distance over duration, e.g. 3000/870 ≈ 3.45 for lap 0.
            lap->setAverageSpeed(*lap->distance() / *lap->duration());
            lap->setAverageHeartrate(148.0 + 3 * i);
            // Ascent cycles 12, 17, 22, 27, then 12, 17, 22.
            lap->setAscent(12.0 + 5 * (i % 4));
            laps << lap;
        }
        run->setLaps(laps);

        QuietLapsMainWindow mainWindow;
        Window parent(QRectF(100, 60, 600, 900));
        parent.makeKeyAndOrderFront();
        ActivityLapsWindowController popover(doc.data->preferencesRef(), run, doc.data->activityTypeStore(), &mainWindow, &parent,
                                             QRectF(280, 880, 60, 20));
        // Without animation the popover is at its final frame before the grab.
        popover.orderFrontWindowUsingAnimation(false);
        // Lets queued events run so the popover is laid out before it is grabbed.
        QCoreApplication::processEvents();
        Window& shape = *popover.shapeWindow();
        // 32 pixels larger than the widget, leaving a 16-pixel grey margin on each side around the
        // image drawn at (16, 16).
        QImage image(shape.widget()->size() + QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(96, 104, 112));
        QPainter painter(&image);
        painter.drawImage(QPoint(16, 16), shape.widget()->grab().toImage());
        painter.end();
        // Closed before saving and without notifying, so nothing reaches the main window during
        // teardown.
        popover.closeImmediatelyAndDoNotNotify();
        ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("views-laps-popover"))));
    }
    preferences.setUnitOptions(units);
    Screen::setScreensForTesting({});
}
