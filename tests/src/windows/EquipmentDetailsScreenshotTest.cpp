#include "EquipmentOutlineTestSupport.h"
#include "support/Screenshots.h"

#include "src/core/data/TarvikSelectionChoices.h"
#include "src/windows/EquipmentDetailsViewController.h"
#include "src/windows/EquipmentDetailsWindowController.h"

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

// Tiles of equipment behind the popover.
class EquipmentTilesBackdrop : public View {
public:
    EquipmentTilesBackdrop(const QRectF& frame, QStringList names) : View(frame), m_names(std::move(names)) {}
    void drawRect(QPainter& painter, const QRectF&) override
    {
        painter.fillRect(bounds(), QColor(246, 247, 249));
        TextAttributes attributes;
        attributes.font = Font::systemFont(12.0);
        attributes.foregroundColor = SystemColors::text();
        for (int index = 0; index < 2 * m_names.size(); ++index) {
            const QRectF tile(24 + (index % 5) * 170, bounds().height() - 420 - (index / 5) * 190, 150, 170);
            painter.setPen(QColor(210, 214, 220));
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(tile, 8, 8);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromHsv((index * 47) % 360, 90, 200));
            painter.drawEllipse(QRectF(tile.center().x() - 40, tile.top() + 50, 80, 80));
            drawTextAtPoint(painter, m_names[index % m_names.size()], QPointF(tile.left() + 14, tile.top() + 18), attributes);
        }
    }

private:
    QStringList m_names;
};

// A road bike drawn on a blue-grey ground.
Image roadBikePicture()
{
    QImage bitmap(240, 240, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(38, 92, 140));
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(245, 245, 245), 9));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(62, 150), 42, 42);
    painter.drawEllipse(QPointF(178, 150), 42, 42);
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
        Screen::setScreensForTesting({{QRectF(0, 0, 1440, 1000), QRectF(0, 0, 1440, 1000), 1.0}});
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
    fixture.roadBike->setPicture(roadBikePicture());
    fixture.roadBike->setUserAssignedPicture(true);
    fixture.roadBike->setPartIds(QStringList{fixture.chain->uniqueId()});
    fixture.roadBike->setTags(QStringList{QStringLiteral("race"), QStringLiteral("summer")});
    fixture.roadBike->setStore(QStringLiteral("Velo Corner"));
    fixture.roadBike->setInitialDistance(120000.0);
    fixture.roadBike->setWeight(7.9);
    fixture.roadBike->setEditable(true);

    Window parent(QRectF(80, 40, 900, 880));
    parent.setTitle(QStringLiteral("Equipment"));
    parent.setContentView(new EquipmentTilesBackdrop(
        QRectF(0, 0, 900, 880), {QStringLiteral("Road Bike"), QStringLiteral("Chain"), QStringLiteral("Trainers"), QStringLiteral("Spikes"),
                                QStringLiteral("Helmet")}));
    parent.makeKeyAndOrderFront();
    EquipmentDetailsWindowController popover(fixture.data, {fixture.roadBike},
                                             std::make_shared<TarvikSelectionChoices>(fixture.data.get()), &parent,
                                             QRectF(24, 460, 150, 170));
    popover.setPreferredAnchorEdge(QZMaxXEdge);
    popover.orderFrontWindowUsingAnimation(false);
    QCoreApplication::processEvents();

    EquipmentDetailsViewContainerController& container = *popover.containerController();
    EXPECT_EQ(container.doneButton()->title(), QStringLiteral("Done"));
    View* topView = nullptr;
    Color topColour;
    ASSERT_TRUE(popover.wantsBackgroundViewColorizationWithTopView(topView, topColour));
    EXPECT_EQ(topView, container.detailsController()->topContainerView());
    EXPECT_GT(topColour.blueComponent(), topColour.redComponent()); // the bike's blue ground
    EXPECT_EQ(container.detailsController()->partIdsField()->displayStrings(), QStringList{QStringLiteral("Chain")});

    const QImage back = parent.widget()->grab().toImage();
    const QImage front = popover.shapeWindow()->widget()->grab().toImage();
    QImage image(back.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.drawImage(QPoint(0, 0), back);
    const QWidget* content = parent.widget();
    const QWidget* shape = popover.shapeWindow()->widget();
    painter.drawImage(shape->mapToGlobal(QPoint(0, 0)) - content->mapToGlobal(QPoint(0, 0)), front);
    painter.end();
    popover.closeImmediatelyAndDoNotNotify();
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("windows-equipment-details"))));
}
