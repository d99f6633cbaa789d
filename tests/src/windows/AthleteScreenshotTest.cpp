/*
 * Renders two athlete windows into screenshot files under a single fixed 1440×1000 screen at scale
 * 1: the details popover and the new log entry sheet over a window. SetUp fills the fixture with a
 * named athlete, a drawn portrait, 56 log entries, a maximum heart rate on each entry and a VO2max
 * on the current one. Each test grabs the live widgets and composes them onto a QImage. The
 * popover is placed on a grey margin. The sheet is placed over the dimmed parent window at its
 * frame offset. Each window is closed or its sheet ended before the image is saved.
 */
#include "AthleteTestSupport.h"
#include "support/Screenshots.h"

#include "src/windows/AthleteDetailsWindowController.h"
#include "src/windows/NewAthleteItemSheetController.h"

#include "platform/core/Clock.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Document.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <QPainter>
#include <QRadialGradient>

using namespace platform;
using tarvik::test::AthleteTestData;
using tarvik::test::screenshotPath;

namespace {

// Rows of a training log behind the sheet.
class AthleteLogBackdrop : public View {
public:
    using View::View;
    // Draws 24 rows upward from 40 points above the bottom, 22 points apart, with a band behind
    // every odd row. Row 0 reads 28 February, 78.4 kg, 50 bpm. Row 23 reads 5 February, 80.7 kg,
    // 53 bpm.
    void drawRect(QPainter& painter, const QRectF&) override
    {
        painter.fillRect(bounds(), QColor(250, 250, 252));
        TextAttributes attributes;
        attributes.font = Font::systemFont(12.0);
        attributes.foregroundColor = SystemColors::text();
        for (int row = 0; row < 24; ++row) {
            const double y = bounds().height() - 40 - 22 * row;
            if (row % 2)
                painter.fillRect(QRectF(0, y - 5, bounds().width(), 22), QColor(238, 242, 248));
            drawTextAtPoint(painter, QStringLiteral("%1 February 2026        %2 kg        %3 bpm").arg(28 - row).arg(78.4 + row * 0.1, 0, 'f', 1).arg(50 + row % 4),
                            QPointF(16, y), attributes);
        }
    }
};

// A portrait-like picture: a warm face on a teal ground.
Image athletePortrait()
{
    // A 256-pixel square filled teal. A gradient ellipse centred at (128, 110) forms the face, and
    // a dark ellipse starting at y 190 runs past the bottom edge as shoulders.
    QImage bitmap(256, 256, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(40, 130, 140));
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient face(QPointF(128, 110), 70);
    face.setColorAt(0, QColor(250, 210, 170));
    face.setColorAt(1, QColor(220, 160, 120));
    painter.setBrush(face);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(128, 110), 62, 74);
    painter.setBrush(QColor(60, 60, 80));
    painter.drawEllipse(QRectF(48, 190, 160, 120));
    painter.end();
    return Image::fromBitmap(bitmap);
}

class AthleteScreenshotTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A single fixed screen keeps the window placement and the saved image sizes the same on
        // every machine running the test.
        Screen::setScreensForTesting({{QRectF(0, 0, 1440, 1000), QRectF(0, 0, 1440, 1000), 1.0}});
        fixture.athlete->setName(QStringLiteral("Ingrid"));
        fixture.athlete->setSize(1.72);
        fixture.athlete->setPicture(athletePortrait());
        fixture.addLongLog(56);
        for (const auto& item : fixture.athlete->weightHistory())
            item->setMaximumHeartrate(qint64(188));
        fixture.athlete->currentHistoryItem()->setVO2max(qint64(54));
    }
    void TearDown() override
    {
        // Clears the screen override so later tests see the real screens again.
        Screen::setScreensForTesting({});
        UiTest::TearDown();
    }

    ScopedManualClock clock{Date(AthleteTestData::kLastEntry + AthleteTestData::kDay)};
    AthleteTestData fixture;
};

} // namespace

TEST_F(AthleteScreenshotTest, TheDetailsPopoverWithAYearOfEntries)
{
    Window parent(QRectF(100, 60, 700, 900));
    parent.makeKeyAndOrderFront();
    AthleteDetailsWindowController popover(fixture.data, &parent, QRectF(320, 880, 60, 20));
    // Shown without animation, and pending events are processed, so the shape window is laid out
    // at its final size before the grab.
    popover.orderFrontWindowUsingAnimation(false);
    QCoreApplication::processEvents();
    Window& shape = *popover.shapeWindow();
    // The canvas is 32 pixels larger than the widget, and the grab is drawn at (16, 16), leaving a
    // 16-pixel grey margin on every side.
    QImage image(shape.widget()->size() + QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(96, 104, 112));
    QPainter painter(&image);
    painter.drawImage(QPoint(16, 16), shape.widget()->grab().toImage());
    painter.end();
    // The image is already captured, so the popover is closed without notifying anyone before the
    // file is written.
    popover.closeImmediatelyAndDoNotNotify();
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("windows-athlete-details"))));
}

TEST_F(AthleteScreenshotTest, TheNewLogEntrySheetOverAWindow)
{
    auto document = std::make_shared<Document>();
    Window window(QRectF(100, 100, 640, 620));
    window.setTitle(QStringLiteral("Training log"));
    window.setContentView(new AthleteLogBackdrop(QRectF(0, 0, 640, 620)));
    window.orderFront();
    NewAthleteItemSheetController sheet(document.get(), fixture.data);
    sheet.displaySheetForWindow(&window);
    QCoreApplication::processEvents();
    ASSERT_EQ(window.attachedSheet(), sheet.window());

    // The sheet is a separate window, so the parent and the sheet are grabbed separately and
    // combined by hand.
    const QImage back = window.widget()->grab().toImage();
    const QImage front = sheet.window()->widget()->grab().toImage();
    QImage image = back;
    {
        QPainter painter(&image);
        const QRectF parentFrame = window.frame(), placed = sheet.window()->frame();
        painter.fillRect(QRectF(0, 0, image.width(), image.height()), QColor(0, 0, 0, 40));
        // Frame y counts upward here, so the sheet's top edge is subtracted from the parent's top
        // edge. For example, a parent at y 100 with height 620 has its top at 720, and a sheet
        // whose top is at 700 lands 20 pixels down.
        const QPointF at(placed.x() - parentFrame.x(), (parentFrame.y() + parentFrame.height()) - (placed.y() + placed.height()));
        // A darker band one pixel wider on each side and one pixel taller, painted under the sheet
        // as its outline.
        painter.fillRect(QRectF(at + QPointF(-1, 0), QSizeF(front.width() + 2, front.height() + 1)), QColor(0, 0, 0, 60));
        painter.drawImage(at, front);
    }
    // Ends the sheet before saving, so the window is not left with an attached sheet.
    sheet.endSheetWithReturnCode(0);
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("windows-new-log-entry-sheet"))));
}
