/*
 * Renders the multi-split view and the split view into real windows, saves each picture through
 * screenshotPath, and checks divider pixels and frame sizes in the grabbed images. ScreenshotPanel
 * is a View that fills its bounds with one colour, draws a small sketch chosen by its Kind, and
 * captions itself with its name. screenshotLeaf wraps one panel in a named leaf area. The
 * fixture's manual clock keeps animations still until a test advances it. The multi-split test
 * hides the chart partway and samples it; the split-view test renders twice and stacks both
 * images.
 */
#include "framework/controls/QZMultiSplitView.h"
#include "support/Screenshots.h"
#include "framework/controls/QZSplitView.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Clock.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/TimedAnimation.h"

#include "platform/ui/UiTestSupport.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <cmath>

using namespace platform;

using tarvik::test::screenshotPath;

namespace {

using Area = QZMultiSplitLayoutArea;

// Draws one line of 12-point system text with its baseline origin at the point, in the label
// colour unless another is given.
void caption(QPainter& painter, const QString& text, QPointF point, const Color& colour = SystemColors::label())
{
    TextAttributes attributes;
    attributes.font = Font::systemFont(12.0);
    attributes.foregroundColor = colour;
    drawTextAtPoint(painter, text, point, attributes);
}

// A named panel in a colour, with something of what such a panel shows.
class ScreenshotPanel : public View {
public:
    enum class Kind { Sidebar, List, Chart, Status, Plain };
    ScreenshotPanel(QString name, Color colour, Kind kind) : m_name(std::move(name)), m_colour(colour), m_kind(kind) {}
    void drawRect(QPainter& painter, const QRectF&) override
    {
        const QRectF b = bounds();
        painter.fillRect(b, m_colour.toQColor());
        painter.setRenderHint(QPainter::Antialiasing);
        switch (m_kind) {
        case Kind::Sidebar:
            // Offsets are taken from the top edge because y grows upward here: row 0 sits 52 below
            // the top, and each later row is 22 lower.
            for (int row = 0; row < 6; ++row)
                caption(painter, QStringLiteral("Group %1").arg(row + 1), QPointF(14, b.height() - 52 - 22 * row), SystemColors::secondaryLabel());
            break;
        case Kind::List:
            for (int row = 0; row < 9; ++row) {
                const double y = b.height() - 44 - 20 * row;
                // Odd rows get a 20-high stripe that starts 4 below the text point, so the text
                // sits inside it; for row 1 the stripe spans height−68 to height−48.
                if (row % 2)
                    painter.fillRect(QRectF(0, y - 4, b.width(), 20), QColor(240, 243, 248));
                caption(painter, QStringLiteral("Morning run %1").arg(row + 1), QPointF(10, y), SystemColors::text());
            }
            break;
        case Kind::Chart: {
            BezierPath line;
            for (int i = 0; i <= 40; ++i) {
                // Forty-one points run from x 12 to width−12, and y swings between 0.2 and 0.7 of
                // the height; i/4 sweeps 10 radians, about one and a half waves.
                const QPointF point(12 + i * (b.width() - 24) / 40, b.height() * (0.45 + 0.25 * std::sin(i / 4.0)));
                // Only the first point starts the path; every later one extends it.
                i == 0 ? line.moveTo(point) : line.lineTo(point);
            }
            line.setLineWidth(2.0);
            line.stroke(painter, QZColors::blueColor());
            break;
        }
        case Kind::Status:
        case Kind::Plain: break;
        }
        // The 24-high status bar takes its caption 17 below the top in white over its dark fill;
        // the other kinds use 24 below the top in the label colour.
        caption(painter, m_name, QPointF(10, b.height() - (m_kind == Kind::Status ? 17 : 24)),
                m_kind == Kind::Status ? Color::white() : SystemColors::label());
    }

private:
    QString m_name;
    Color m_colour;
    Kind m_kind;
};

Area::Ref screenshotLeaf(const QString& name, double space, double minimum, double maximum, double preferred, ScreenshotPanel* panel)
{
    // The boolean and the child list stay false and empty, so each leaf holds just its one panel.
    return Area::areaWithName(name, space, minimum, maximum, preferred, false, {}, {panel});
}

} // namespace

class ControlsScreenshotTest : public tarvik::test::UiTest {
protected:
    // Animations advance only when the test moves this clock.
    ScopedManualClock clock{Date(3000.0)};
};

TEST_F(ControlsScreenshotTest, AThreeLevelMultiSplitLayoutAndTheChartHalfHidden)
{
    Window window(QRectF(100, 100, 720, 420));
    window.setTitle(QStringLiteral("Multi-split view"));
    auto* split = new QZMultiSplitView(QRectF(0, 0, 720, 420));
    window.setContentView(split);
    // Sidebar | main; main stacks the status line under the content; the content is list | chart.
    auto content = Area::areaWithName(QStringLiteral("content"), 1, 0, 0, 0, false,
                                      {screenshotLeaf("list", 0.45, 160, 0, 0, new ScreenshotPanel("List", Color::white(), ScreenshotPanel::Kind::List)),
                                       screenshotLeaf("chart", 0.55, 160, 0, 0, new ScreenshotPanel("Chart", Color::calibratedWhite(0.97), ScreenshotPanel::Kind::Chart))});
    // A minimum, maximum and preferred height of 24 pin the status line at 24. The sidebar below
    // prefers 190 within 140 to 320, which is where the first divider check looks.
    auto status = screenshotLeaf("status", 0.01, 24, 24, 24, new ScreenshotPanel("12 activities, 164.2 km", Color::calibratedWhite(0.35), ScreenshotPanel::Kind::Status));
    auto main = Area::areaWithName(QStringLiteral("main"), 1, 0, 0, 0, true, {status, content});
    split->addAreas({screenshotLeaf("sidebar", 0.01, 140, 320, 190, new ScreenshotPanel("Sidebar", Color::calibratedRGB(0.90, 0.92, 0.95), ScreenshotPanel::Kind::Sidebar)), main},
                    false);
    window.orderFront();

    const QImage whole = window.widget()->grab().toImage();
    ASSERT_TRUE(whole.save(screenshotPath(QStringLiteral("controls-multi-split"))));
    const QRgb divider = QZColors::multiSplitViewDividerColor().toQColor().rgb();
    EXPECT_EQ(whole.pixel(190, 200), divider);                    // sidebar | main
    // Image rows count down from the top, so y 395 is the row just above the 24-pixel status line
    // at the bottom of the 420-high window.
    EXPECT_EQ(whole.pixel(500, 420 - 24 - 1), divider);           // status line under the content
    // The list's right edge is read back rather than computed, because the list and chart split
    // what is left by 0.45 to 0.55 under their 160 minimums.
    const double listEnd = split->areaWithName("list")->frame().right();
    EXPECT_EQ(whole.pixel(static_cast<int>(listEnd), 100), divider); // list | chart

    // The width is taken before hiding so that the halfway frame can be compared with it.
    const double chartWidth = split->areaWithName("chart")->frame().width();
    split->hideAreasWithNames({QStringLiteral("chart")}, 0.25);
    // This is half of the 0.25-second hide. runFrame then applies the frame at that time before
    // the grab.
    clock.advance(0.125);
    TimedAnimation::runFrame();
    const QImage hiding = window.widget()->grab().toImage();
    ASSERT_TRUE(hiding.save(screenshotPath(QStringLiteral("controls-multi-split-hiding-chart"))));
    // At half the time the chart keeps 0.875 of its width rather than 0.5, so the hide does not
    // shrink it linearly; a 400-point chart would be 350 here.
    EXPECT_EQ(split->areaWithName("chart")->frame().width(), std::round(0.875 * chartWidth));
    // Moves the clock past the end of the 0.25-second hide.
    clock.advance(0.2);
}

TEST_F(ControlsScreenshotTest, ASplitViewWithItsPaneExpandedAndCollapsed)
{
    // Each call builds its own window and split view, so the expanded and collapsed renders share
    // no state.
    const auto render = [this](bool collapsed) {
        Window window(QRectF(100, 100, 360, 160));
        auto* split = new QZSplitView(QRectF(0, 0, 360, 160));
        split->setDividerColor(QZColors::multiSplitViewDividerColor());
        window.setContentView(split);
        auto* permanent = new ScreenshotPanel(QStringLiteral("Activity"), Color::white(), ScreenshotPanel::Kind::Chart);
        auto* inspector = new ScreenshotPanel(QStringLiteral("Inspector"), Color::calibratedRGB(0.90, 0.92, 0.95), ScreenshotPanel::Kind::Plain);
        split->addSubview(permanent);
        split->addSubview(inspector);
        split->setCollapsibleView(inspector);
        split->setMinimumPosition(150);
        split->setMaximumPosition(80);
        split->adjustSubviews();
        // Puts the divider at x 230, which the expanded pixel check reads.
        split->restorePosition(230);
        if (collapsed) {
            split->toggleCollapsedView();
            // The advance of 0.3 lets the collapse run before the grab.
            clock.advance(0.3);
        }
        window.orderFront();
        EXPECT_EQ(split->isSubviewCollapsed(inspector), collapsed);
        return window.widget()->grab().toImage();
    };
    const QImage expanded = render(false), collapsed = render(true);
    // The canvas holds a 30-high caption band over each image. A 160-pixel grab gives a 380-high
    // canvas, with the second copy starting at y 220.
    QImage both(expanded.width(), expanded.height() * 2 + 60, QImage::Format_ARGB32_Premultiplied);
    both.fill(SystemColors::windowBackground().toQColor());
    {
        QPainter painter(&both);
        painter.drawImage(0, 30, expanded);
        painter.drawImage(0, expanded.height() + 60, collapsed);
        painter.setFont(Font::systemFont(12.0).toQFont());
        painter.drawText(QPointF(8, 20), QStringLiteral("Expanded"));
        painter.drawText(QPointF(8, expanded.height() + 50), QStringLiteral("Collapsed"));
    }
    ASSERT_TRUE(both.save(screenshotPath(QStringLiteral("controls-split-view"))));
    EXPECT_EQ(expanded.pixel(230, 80), QZColors::multiSplitViewDividerColor().toQColor().rgb());
    // Once the inspector collapses, the white Activity panel reaches x 300.
    EXPECT_EQ(collapsed.pixel(300, 80), QColor(Qt::white).rgb());
}
