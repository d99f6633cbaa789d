/*
 * Screenshot test for the equipment details popover. It loads a fixture document, gives its road
 * bike a painted picture, a chain part and extra fields, and shows the equipment window. The
 * popover is anchored at the bike's edit button. The test checks the Done button, the
 * picture-driven top colour and the parts field, then draws both windows into one image. SetUp
 * pins a single screen and metric units, and TearDown restores the previous units before clearing
 * the screens.
 */
#include "EquipmentOutlineTestSupport.h"
#include "support/Screenshots.h"

#include "src/core/data/TarvikSelectionChoices.h"
#include "src/windows/EquipmentDetailsViewController.h"
#include "src/windows/EquipmentDetailsWindowController.h"
#include "src/windows/TarvikEquipmentWindowController.h"
#include "src/core/library/TarvikEquipment.h"
#include "platform/core/FileWrapper.h"
#include "support/TestData.h"
#include "support/WaitForEvents.h"

#include "framework/common/AppPreferences.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <QPainter>
#include <QPainterPath>

using namespace platform;
using tarvik::test::EquipmentOutlineTestData;
using tarvik::test::screenshotPath;

namespace {

// A road bike drawn on a blue-grey ground.
Image equipmentDetailsBikePicture()
{
    // A 240×240 bitmap: a blue ground, two white wheels and a red frame path. The blue ground is
    // what the popover's top colour is later compared against.
    QImage bitmap(240, 240, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(38, 92, 140));
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(245, 245, 245), 9));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(62, 150), 42, 42);
    painter.drawEllipse(QPointF(178, 150), 42, 42);
    // The frame path runs from the rear hub over the top tube to the front hub, then back through
    // the seat tube and down tube.
    painter.setPen(QPen(QColor(230, 70, 50), 8, Qt::SolidLine, Qt::RoundCap));
    QPainterPath frame;
    frame.moveTo(62, 150);
    frame.lineTo(105, 95);
    frame.lineTo(165, 95);
    frame.lineTo(178, 150);
    frame.moveTo(105, 95);
    frame.lineTo(120, 150);
    frame.lineTo(165, 95);
    painter.drawPath(frame);
    painter.end();
    return Image::fromBitmap(bitmap);
}

class EquipmentDetailsScreenshotTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // One fixed 1440×1000 screen at scale 1 keeps window placement and pixel sizes independent
        // of the host display.
        Screen::setScreensForTesting({{QRectF(0, 0, 1440, 1000), QRectF(0, 0, 1440, 1000), 1.0}});
        // Unit options live in the app-wide shared preferences. The previous value is saved here
        // so TearDown can put it back for later tests.
        m_units = AppPreferences::sharedPreferences().unitOptions();
        AppPreferences::sharedPreferences().setUnitOptions(kMetricUnitOptions);
    }
    void TearDown() override
    {
        AppPreferences::sharedPreferences().setUnitOptions(m_units);
        Screen::setScreensForTesting({});
        UiTest::TearDown();
    }

    EquipmentOutlineTestData fixture;
    qint64 m_units = 0;
};

} // namespace

TEST_F(EquipmentDetailsScreenshotTest, TheDetailsPopoverOfAnItemWithAPart)
{
    // The equipment window of the three-runs document, its road bike with a part.
    const QString package = tarvik::test::fixturePath(QStringLiteral("documents/three-runs.tarvik5"));
    // Loads the fixture package from disk. The test stops here if the document cannot be read.
    const TarvikData::Ref data =
        TarvikData::tarvikDataWithFileWrapper(FileWrapper::fromPath(package), QUrl::fromLocalFile(package), false, true);
    ASSERT_TRUE(data);
    Equipment::Ref bike, chain;
    // Looks items up by name. If either is missing, the assertion below stops the test before any
    // dereference.
    for (const Equipment::Ref& item : data->equipmentStore()->items()) {
        if (item->name() == QStringLiteral("Road bike"))
            bike = item;
        else if (item->name() == QStringLiteral("Chain"))
            chain = item;
    }
    ASSERT_TRUE(bike && chain);
    bike->setPicture(equipmentDetailsBikePicture());
    bike->setUserAssignedPicture(true);
    // Linking the chain's unique id makes it a part, which the parts field shows by the chain's
    // name.
    bike->setPartIds(QStringList{chain->uniqueId()});
    bike->setTags(QStringList{QStringLiteral("race"), QStringLiteral("summer")});
    bike->setStore(QStringLiteral("Velo Corner"));
    bike->setInitialDistance(120000.0);
    bike->setWeight(7.9);
    // Marks the bike as editable so the popover shows its fields in editable form.
    bike->setEditable(true);

    TarvikEquipmentWindowController window(data, data->preferences());
    Window& parent = *window.window();
    parent.setFrame(QRectF(80, 40, 1040, 880));
    parent.makeKeyAndOrderFront();
    // The tiles fade in as they first show.
    tarvik::test::runEventsFor(800);
    // The popover is anchored at the frame of the bike's edit button in the grid.
    const QRectF anchor = window.anchorFrameForEquipment({bike}, QStringLiteral("editCurrentEquipment:")).frame;
    EquipmentDetailsWindowController popover(data, {bike}, std::make_shared<TarvikSelectionChoices>(data.get()), &parent,
                                             anchor);
    // Asks the popover to sit at the anchor's right edge.
    popover.setPreferredAnchorEdge(QZMaxXEdge);
    popover.orderFrontWindowUsingAnimation(false);
    // Processes pending events so the popover is laid out before its controls are checked.
    QCoreApplication::processEvents();

    EquipmentDetailsViewContainerController& container = *popover.containerController();
    EXPECT_EQ(container.doneButton()->title(), QStringLiteral("Done"));
    View* topView = nullptr;
    Color topColour;
    // Fills topView and topColour through its out-parameters, and reports whether colourisation
    // applies.
    ASSERT_TRUE(popover.wantsBackgroundViewColorizationWithTopView(topView, topColour));
    EXPECT_EQ(topView, container.detailsController()->topContainerView());
    EXPECT_GT(topColour.blueComponent(), topColour.redComponent()); // the bike's blue ground
    EXPECT_EQ(container.detailsController()->partIdsField()->displayStrings(), QStringList{QStringLiteral("Chain")});

    // Both windows on one picture large enough for the popover, which may reach past the window.
    QWidget* content = parent.widget();
    QWidget* shape = popover.shapeWindow()->widget();
    // Both rectangles are in global coordinates, so their union covers the popover even where it
    // extends past the window. The 16-pixel padding on each side leaves a margin.
    const QRect backRect(content->mapToGlobal(QPoint(0, 0)), content->size());
    const QRect frontRect(shape->mapToGlobal(QPoint(0, 0)), shape->size());
    const QRect all = backRect.united(frontRect).adjusted(-16, -16, 16, 16);
    QImage image(all.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(236, 238, 242));
    QPainter painter(&image);
    // Each grab is drawn at its offset from the union's top-left, with the popover drawn last so
    // it lies on top.
    painter.drawImage(backRect.topLeft() - all.topLeft(), content->grab().toImage());
    painter.drawImage(frontRect.topLeft() - all.topLeft(), shape->grab().toImage());
    painter.end();
    // The popover is closed before saving, without notifying, once the picture already holds its
    // pixels.
    popover.closeImmediatelyAndDoNotNotify();
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("windows-equipment-details"))));
}
