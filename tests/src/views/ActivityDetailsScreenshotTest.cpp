/*
 * Renders the activity details popover for screenshots. The fixture sets a single 1440 by 1000
 * test screen and gives every activity the same time zone and country code, so output does not
 * depend on the machine. The render helper opens the popover beside a parent window, grabs its
 * shape window's widget, paints it with a 16-pixel margin over a plain backdrop and closes it
 * without notifying. Each test sets some activity fields, then saves the image under its
 * screenshot name.
 */
#include "ViewsTestDocument.h"
#include "support/Screenshots.h"

#include "src/core/data/TarvikSelectionChoices.h"
#include "src/views/ActivityDetailsViewController.h"
#include "src/views/ActivityDetailsWindowController.h"

#include "framework/controls/QZFixedBindingComboBox.h"
#include "platform/core/Clock.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <QLineEdit>
#include <QPainter>

using namespace platform;
using tarvik::test::screenshotPath;
using tarvik::test::ViewsTestDocument;

namespace {

class ActivityDetailsScreenshotTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Screen::setScreensForTesting({{QRectF(0, 0, 1440, 1000), QRectF(0, 0, 1440, 1000), 1.0}});
        for (const auto& activity : doc.activities) {
            activity->setTimeZoneName(QStringLiteral("Europe/Oslo"));
            activity->setRegionInfoCountryCode(QStringLiteral("NOR"));
        }
    }
    void TearDown() override
    {
        // Clears the test screens so that later tests see none of them.
        Screen::setScreensForTesting({});
        UiTest::TearDown();
    }
    // The popover over a plain backdrop, as it stands beside its parent window.
    QImage render(const TarvikData::ActivityList& activities)
    {
        Window parent(QRectF(100, 60, 600, 900));
        parent.makeKeyAndOrderFront();
        ActivityDetailsWindowController popover(doc.data, activities, std::make_shared<TarvikSelectionChoices>(doc.data.get()), &parent,
                                                QRectF(280, 880, 60, 20));
        popover.orderFrontWindowUsingAnimation(false);
        // Events are processed so the popover is laid out before its widget is grabbed.
        QCoreApplication::processEvents();
        Window& shape = *popover.shapeWindow();
        // The image is 32 larger in each direction: a 16-pixel margin on each side of the grab.
        QImage image(shape.widget()->size() + QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(96, 104, 112));
        QPainter painter(&image);
        painter.drawImage(QPoint(16, 16), shape.widget()->grab().toImage());
        painter.end();
        popover.closeImmediatelyAndDoNotNotify();
        return image;
    }

    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
};

} // namespace

TEST_F(ActivityDetailsScreenshotTest, OneRunningActivityWithItsTypeColouredTop)
{
    Activity& run = *doc.activities[3];
    run.setMood(QStringLiteral("fine"));
    run.setIntensity(QStringLiteral("race"));
    run.setConstitution(QStringLiteral("strong"));
    run.setRoute(QStringLiteral("Harbour and back"));
    run.setTags({QStringLiteral("race"), QStringLiteral("half")});
    run.setMinSpeed(2.9);
    run.setMaxSpeed(4.4);
    run.setNotes(QStringLiteral("Windy on the bridge, strong finish."));
    const QImage image = render({doc.activities[3]});
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("views-activity-details"))));
}

TEST_F(ActivityDetailsScreenshotTest, TwoActivitiesShowTheirMultipleValuesPlaceholders)
{
    doc.activities[0]->setMood(QStringLiteral("fine"));
    // Differing moods make the inspector show its multiple-values placeholders.
    doc.activities[3]->setMood(QStringLiteral("poor"));
    const QImage image = render({doc.activities[0], doc.activities[3]});
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("views-activity-details-multiple"))));
}
