/*
 * Renders the activity outline over the test document in a 1280 by 600 window and saves two
 * screenshots. The first shows the table with activity 3 expanded into its laps and activity 4
 * selected. The second shows the same window with the header's context menu open. A manual clock
 * fixes the date so date-dependent text is the same on every run.
 */
#include "ViewsTestDocument.h"
#include "support/Screenshots.h"

#include "src/views/ActivityListMainWindow.h"
#include "src/views/ActivityOutlineViewController.h"

#include "platform/core/Clock.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <QDir>
#include <QHeaderView>
#include <QTreeView>

using namespace platform;
using tarvik::test::ViewsTestDocument;

using tarvik::test::screenshotPath;

namespace {

class SilentMainWindow : public ActivityListMainWindow {
public:
    void lapSelectionChanged(LapMetrics&) override {}
};

class ActivityOutlineScreenshotTest : public tarvik::test::UiTest {
protected:
    // Members are initialised in declaration order, so the clock is fixed before the document and
    // window are made.
    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    SilentMainWindow mainWindow;
};

} // namespace

TEST_F(ActivityOutlineScreenshotTest, TheFixtureWithLapsBadgesAndTheHeaderMenu)
{
    ActivityOutlineViewController outline(doc.data, doc.data->preferences(), &mainWindow);
    Window window(QRectF(100, 100, 1280, 600));
    outline.view()->setFrame(QRectF(0, 0, 1280, 600));
    window.setContentView(outline.view());
    outline.activateView(true, nullptr, doc.objects({4}));
    OutlineView& table = *outline.outlineView();
    table.expandItem(QVariant::fromValue(ObjectRef(doc.activities[3])));
    window.orderFront();
    // Processing pending events lets the window lay out and paint before it is grabbed.
    QCoreApplication::processEvents();

    const QImage plain = window.widget()->grab().toImage();
    ASSERT_FALSE(plain.isNull());
    ASSERT_TRUE(plain.save(screenshotPath(QStringLiteral("views-activity-outline"))));
    // Seven activity rows plus the five lap rows of the expanded activity 3.
    EXPECT_EQ(table.numberOfRows(), 7 + 5);

    QHeaderView* header = table.qtView()->header();
    // The lambda opens the menu, and the helper composes the popup with the window. The point lies
    // 10 points into the section at visual position 2 (the third shown column), halfway down the
    // header.
    const QImage composed = tarvik::test::grabWindowWithPopup(window.widget(), [&] {
        Q_EMIT header->customContextMenuRequested(
            QPoint(header->sectionPosition(header->logicalIndex(2)) + 10, header->height() / 2));
    });
    ASSERT_FALSE(composed.isNull());
    ASSERT_TRUE(composed.save(screenshotPath(QStringLiteral("views-activity-outline-header-menu"))));
}
