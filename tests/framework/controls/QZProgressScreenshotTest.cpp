/*
 * Builds screenshots of the progress views and the about panel, saves them under `screenshotPath`,
 * and checks a few properties. The first test fills a `Gallery` view with progress rings in nine
 * states, each with a caption, plus four small rings and a status line. It advances the manual
 * clock one frame, grabs the window and saves the image. It then compares pixels on either side of
 * the half-filled ring. The second test grabs the about window, draws it onto an opaque backdrop,
 * saves it and checks the panel's controls and window settings.
 */
#include "framework/controls/QZAboutWindowController.h"
#include "support/Screenshots.h"
#include "framework/controls/QZStatusViewController.h"
#include "framework/controls/QZUIProgressView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/TimedAnimation.h"

#include "platform/ui/UiTestSupport.h"

#include <QDir>
#include <QPainter>

using namespace platform;

using tarvik::test::screenshotPath;

namespace {

// A plain panel with a caption under each of its progress views.
class Gallery : public View {
public:
    using View::View;
    // `at` is the top-left of a 70 x 30 caption box. `light` selects white text for captions over
    // the dark band.
    struct Caption {
        QString text;
        QPointF at;
        bool light;
    };
    std::vector<Caption> captions;
    QRectF darkArea;
    void drawRect(QPainter& painter, const QRectF&) override
    {
        // The background is filled first and the dark band second, so the band stays visible under
        // the captions drawn afterwards.
        painter.fillRect(bounds(), SystemColors::windowBackground().toQColor());
        painter.fillRect(darkArea, QColor(52, 56, 64));
        for (const Caption& caption : captions) {
            TextAttributes attributes;
            attributes.font = Font::systemFont(11.0);
            attributes.foregroundColor = caption.light ? Color::white() : SystemColors::secondaryLabel();
            ParagraphStyle paragraph;
            paragraph.alignment = TextAlignment::Center;
            attributes.paragraphStyle = paragraph;
            // Each caption is centred within its 70 x 30 box.
            drawText(painter, caption.text, QRectF(caption.at, QSizeF(70, 30)), attributes);
        }
    }
};

} // namespace

class QZProgressScreenshotTest : public tarvik::test::UiTest {
protected:
    // The fixed clock keeps the screenshot repeatable.
    ScopedManualClock clock{Date(7000.0)};
};

TEST_F(QZProgressScreenshotTest, ProgressViewsInEveryStateBesideAStatusLine)
{
    Window window(QRectF(100, 100, 680, 200));
    window.setTitle(QStringLiteral("Progress views"));
    auto* gallery = new Gallery(QRectF(0, 0, 680, 200));
    window.setContentView(gallery);
    struct State {
        QString caption;
        double progress;
        bool indeterminate;
        bool inactive;
        bool dark;
    };
    const std::vector<State> states{{QStringLiteral("0"), 0.0, false, false, false},
                                    {QStringLiteral("0.25"), 0.25, false, false, false},
                                    {QStringLiteral("0.5"), 0.5, false, false, false},
                                    {QStringLiteral("1"), 1.0, false, false, false},
                                    {QStringLiteral("turning"), 0.3, true, false, false},
                                    {QStringLiteral("inactive, 0"), 0.0, false, true, false},
                                    {QStringLiteral("inactive, 0.6"), 0.6, false, true, false},
                                    {QStringLiteral("dark, 0.7"), 0.7, false, false, true},
                                    {QStringLiteral("dark, turning"), 0.1, true, false, true}};
    // Worked value: x = 10 + 504 - 6 = 508 and width 152, covering columns 7 and 8, the two dark
    // states.
    gallery->darkArea = QRectF(10 + 7 * 72 - 6, 44, 2 * 72 + 8, 150);
    for (size_t i = 0; i < states.size(); ++i) {
        const State& s = states[i];
        // Columns are 72 points apart for 70-point views.
        auto* view = new QZUIProgressView(QRectF(10 + 72.0 * i, 110, 70, 70));
        view->setDarkBackground(s.dark);
        view->setInactive(s.inactive);
        if (s.indeterminate)
            view->setIndeterminate(true, false);
        view->setProgress(s.progress);
        gallery->addSubview(view);
        gallery->captions.push_back({s.caption, QPointF(10 + 72.0 * i, 74), s.dark});
    }
    // Small ones as the status line and the sheets use them.
    for (int i = 0; i < 4; ++i) {
        // The four small rings show 0.25, 0.5, 0.75 and 1.
        auto* small = new QZUIProgressView(QRectF(30 + 40.0 * i, 56, 18, 18));
        small->setProgress(0.25 * (i + 1));
        gallery->addSubview(small);
    }
    QZStatusViewController status(true);
    status.view()->setFrame(QRectF(0, 0, 680, 22));
    gallery->addSubview(status.view());
    status.setStatus(QStringLiteral("Importing 12 of 48 activities…"), false);
    status.showProgress();
    // Advances the clock and runs one frame before the grab, so animations started by
    // `showProgress` have moved on.
    clock.advance(2.4);
    TimedAnimation::runFrame();
    window.orderFront();
    const QImage image = window.widget()->grab().toImage();
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("controls-progress-views"))));
    // The filled sector of 0.5 lies right of the centre, the empty half left of it.
    const QPoint centre(10 + 72 * 2 + 35, 200 - 110 - 35);
    EXPECT_NE(image.pixel(centre + QPoint(18, 0)), image.pixel(centre - QPoint(18, 0)));
    status.hideProgress();
}

TEST_F(QZProgressScreenshotTest, TheAboutPanel)
{
    QZAboutInfo info = QZAboutInfo::mainBundle();
    // The name is set so that the screenshot shows it instead of the test program's own name.
    info.name = QStringLiteral("Tarvik"); // the test program has its own name
    QZAboutWindowController controller(info);
    Window* window = controller.window();
    window->orderFront();
    const QImage panel = window->widget()->grab().toImage();
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    // Transparent parts of the grabbed panel show this backdrop colour in the saved image.
    image.fill(QColor(214, 220, 228));
    {
        QPainter painter(&image);
        painter.drawImage(0, 0, panel);
    }
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("controls-about-panel"))));
    // Checks that the credits label is shown, the close button's title, that the window can be
    // moved by its background, and that it floats.
    EXPECT_FALSE(controller.creditsLabel()->isHidden());
    EXPECT_EQ(controller.closeButton()->title(), QStringLiteral("Close"));
    EXPECT_TRUE(window->isMovableByWindowBackground());
    EXPECT_EQ(window->level(), WindowLevel::Floating);
}
