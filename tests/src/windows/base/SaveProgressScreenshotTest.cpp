/*
 * Renders a document window with a save-progress sheet attached and saves the result as a
 * screenshot. A start-of-long-save notification makes the base window controller create its sheet,
 * and a progress notification from the document's data fills it in. A half-second clock step with
 * one animation frame then attaches it. The window and sheet are grabbed separately and composited
 * by hand, then a finish notification removes the sheet.
 */
#include "src/core/data/TarvikData.h"
#include "src/windows/base/ProgressSheetController.h"
#include "src/windows/base/TarvikBaseWindowController.h"
#include "WindowBasesTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Application.h"
#include "platform/ui/TimedAnimation.h"

#include "platform/ui/UiTestSupport.h"

#include <QDir>
#include <QPainter>

using namespace platform;

namespace {

// Something of a document window to show behind the sheet.
class Backdrop : public View {
public:
    using View::View;
    // Fills the view, then draws 14 text rows with row 0 at y = height − 40 and each next row 22
    // lower in y, giving every odd row a light band.
    void drawRect(QPainter& painter, const QRectF&) override
    {
        painter.fillRect(bounds(), QColor(250, 250, 252));
        TextAttributes attributes;
        attributes.font = Font::systemFont(12.0);
        attributes.foregroundColor = SystemColors::text();
        for (int row = 0; row < 14; ++row) {
            const double y = bounds().height() - 40 - 22 * row;
            if (row % 2)
                painter.fillRect(QRectF(0, y - 5, bounds().width(), 22), QColor(238, 242, 248));
            drawTextAtPoint(painter, QStringLiteral("Morning run %1        10.%2 km        52:%3").arg(row + 1).arg(row).arg(10 + row),
                            QPointF(16, y), attributes);
        }
    }
};

} // namespace

class SaveProgressScreenshotTest : public tarvik::test::UiTest {
protected:
    ScopedManualClock clock{Date(8000.0)};
};

TEST_F(SaveProgressScreenshotTest, ADocumentWindowWithItsSaveProgressSheet)
{
    auto document = std::make_shared<DataDocument>();
    auto controller = std::make_shared<TarvikBaseWindowController>();
    document->addWindowController(controller);
    Window* window = controller->window();
    window->setTitle(QStringLiteral("Training log"));
    window->setFrame(QRectF(100, 100, 600, 360));
    window->setContentView(new Backdrop(QRectF(0, 0, 600, 360)));
    window->orderFront();
    // Making this window the main one lets the sheet attach to it as soon as the save starts.
    Application::shared().setMainWindow(window);
    NotificationCenter::defaultCenter().post(kTarvikDocumentStartingTimeIntensiveSaveOperationNotificationName, document->sender());
    DocumentSaveProgressSheetController* sheet = controller->saveProgressSheetController();
    ASSERT_NE(sheet, nullptr);
    // 150 of 240 activities saved, which the indicator shows as 0.625.
    NotificationCenter::defaultCenter().post(kTarvikDataActivityDocumentSavingProgressNotificationName, document->data.get(),
                                             {{kTarvikDataActivityDocumentLoadingProgressTotalActivitiesKeyName, 240},
                                              {kTarvikDataActivityDocumentLoadingProgressCounterKeyName, 150}});
    MainQueue::drain();
    clock.advance(0.5);
    TimedAnimation::runFrame();
    ASSERT_EQ(window->attachedSheet(), sheet->window());

    // The sheet is its own window, so the two grabs are put together below.
    const QImage back = window->widget()->grab().toImage();
    const QImage front = sheet->window()->widget()->grab().toImage();
    QImage image = back;
    {
        QPainter painter(&image);
        // The sheet hangs from the top of the content, centred.
        const QRectF parent = window->frame(), placed = sheet->window()->frame();
        // A light dark wash over the whole window, then a slightly darker rectangle one pixel
        // wider on each side and one lower, as the sheet's edge.
        painter.fillRect(QRectF(0, 0, image.width(), image.height()), QColor(0, 0, 0, 40));
        // Frames are compared by their top edges, y plus height, and the gap becomes a downward
        // offset in the image; x is just the difference of the left edges.
        const QPointF at(placed.x() - parent.x(), (parent.y() + parent.height()) - (placed.y() + placed.height()));
        painter.fillRect(QRectF(at + QPointF(-1, 0), QSizeF(front.width() + 2, front.height() + 1)), QColor(0, 0, 0, 60));
        painter.drawImage(at, front);
    }
    // The directory is created first, since saving the image fails if it is missing.
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    ASSERT_TRUE(image.save(QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath(QStringLiteral("windows-save-progress-sheet.png"))));
    EXPECT_DOUBLE_EQ(sheet->progressIndicator()->progress(), 0.625);
    // Ending the save lets the controller drop its sheet before the test finishes.
    NotificationCenter::defaultCenter().post(kTarvikDocumentFinishedTimeIntensiveSaveOperationNotificationName, document->sender());
    MainQueue::drain();
}
