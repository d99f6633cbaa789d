/*
 * Renders the equipment list with three items selected in turn and saves the window as a
 * screenshot. The fixture sets the clock and restores the shared unit preference, which the test
 * switches to metric.
 */
#include "EquipmentOutlineTestSupport.h"
#include "support/Screenshots.h"

#include "src/windows/EquipmentOutlineViewController.h"
#include "src/windows/base/TarvikBaseWindowController.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Clock.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::EquipmentOutlineTestData;
using tarvik::test::screenshotPath;

namespace {

class EquipmentOutlineScreenshotTest : public tarvik::test::UiTest {
protected:
    // Unit options are shared application preferences, so the value captured when the fixture was
    // built is put back after each test.
    void TearDown() override { AppPreferences::sharedPreferences().setUnitOptions(previousUnits); }

    const qint64 previousUnits = AppPreferences::sharedPreferences().unitOptions();
    ScopedManualClock clock{Date(900000000.0)};
    EquipmentOutlineTestData doc;
};

} // namespace

TEST_F(EquipmentOutlineScreenshotTest, ThreeSelectedItemsWithTheirBadges)
{
    AppPreferences::sharedPreferences().setMetricUnitsForDistance(true);
    EquipmentOutlineViewController outline(doc.data, doc.data->preferences());
    Window window(QRectF(100, 100, 1000, 200));
    outline.view()->setFrame(QRectF(0, 0, 1000, 200));
    window.setContentView(outline.view());

    // Selected one after another, as the window numbers them.
    TarvikBaseWindowController windowController;
    TarvikBaseWindowController::Selection order;
    // Recording the selection one item at a time gives trainers, chain and road bike the badges 1,
    // 2 and 3.
    for (const Equipment::Ref& item : {doc.trainers, doc.chain, doc.roadBike}) {
        order.push_back(item);
        windowController.updateSelectionOrderWithNewSelection(order);
    }
    outline.activateView(true, nullptr, QList<ObjectRef>{doc.trainers, doc.chain, doc.roadBike});
    window.orderFront();
    QCoreApplication::processEvents();

    EXPECT_EQ(outline.currentSelection().size(), 3);
    const QImage image = window.widget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("windows-equipment-outline"))));
}
