/*
 * Checks view geometry by building windows, placing views and reading geometry back or grabbing
 * pixels. It covers y-up frames in unflipped superviews and top-down frames in flipped ones, and
 * how autoresizing masks share a superview's size change. It also covers point and rect
 * conversions between views, the window and the screen, and subview order for both drawing and
 * hit-testing. Further tests cover the order of move callbacks and views hosted by layers.
 * FilledView paints a colour with a black corner mark, so a grabbed pixel shows which way a view
 * is oriented, while MovingView records the callbacks it receives.
 */
#include "platform/core/Geometry.h"
#include "platform/graphics/LayerHostWidget.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include "UiTestSupport.h"

#include <QPainter>

using namespace platform;

namespace {

// Fills its bounds with one colour, and marks its bottom-left 4 × 4 corner black.
class FilledView : public View {
public:
    // The flipped flag drives both the orientation the view reports and the edge of its bounds
    // where drawRect puts the black mark.
    FilledView(const QRectF& frame, QColor color, bool flipped = false) : View(frame), m_color(color), m_flipped(flipped) {}
    bool isFlipped() const override { return m_flipped; }
    void drawRect(QPainter& painter, const QRectF&) override
    {
        painter.fillRect(bounds(), m_color);
        const QRectF b = bounds();
        // Unflipped, the lowest y of the bounds is the bottom edge; flipped, the bottom is y +
        // height - 4. For flipped 50 × 100 bounds the mark covers y 96 to 100, so both cases mark
        // the bottom-left corner on screen.
        painter.fillRect(QRectF(b.x(), m_flipped ? b.y() + b.height() - 4 : b.y(), 4, 4), Qt::black);
    }

private:
    QColor m_color;
    bool m_flipped;
};

// Changes only the orientation, so it can act as a superview whose subview frames are measured
// down from its top.
class FlippedView : public View {
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

// Notes the moves it is told of.
class MovingView : public View {
public:
    using View::View;
    // A null target means the view is leaving, and the "(null)" suffix lets the tests tell
    // departures from arrivals.
    void viewWillMoveToSuperview(View* view) override { log << (view ? QStringLiteral("willSuper") : QStringLiteral("willSuper(null)")); }
    void viewDidMoveToSuperview() override { log << QStringLiteral("didSuper"); }
    void viewWillMoveToWindow(Window* window) override { log << (window ? QStringLiteral("willWindow") : QStringLiteral("willWindow(null)")); }
    void viewDidMoveToWindow() override { log << QStringLiteral("didWindow"); }
    QStringList log;
};

QImage grab(Window& window)
{
    // Renders the window's widget off screen, so pixel rows run y-down from the content's top in
    // Qt terms.
    return window.widget()->grab().toImage();
}

} // namespace

class ViewGeometryTest : public tarvik::test::UiTest {};

TEST_F(ViewGeometryTest, FramesAreYUpInTheirSuperviewAndFollowItWhenItGrows)
{
    Window window(QRectF(0, 0, 480, 20));
    window.orderFront();
    auto* status = new FilledView(QRectF(20, 4, 440, 16), Qt::red);
    // Width flexible and top margin flexible, so growth goes to the width and the space above
    // while the 4-point bottom margin stays fixed.
    status->setAutoresizingMask(ViewWidthSizable | ViewMaxYMargin); // keeps its distance from the bottom
    window.contentView()->addSubview(status);

    // With content 20 tall, a frame at y 4 with height 16 has its Qt top at 20 - 4 - 16 = 0.
    EXPECT_EQ(status->geometry(), QRect(20, 0, 440, 16)); // Qt's y-down terms: 4 points above the bottom
    QImage image = grab(window);
    EXPECT_EQ(image.pixelColor(100, 15), QColor(Qt::red));
    // The view covers Qt rows 0 to 15, so row 16 is the first row of the 4-point margin.
    EXPECT_NE(image.pixelColor(100, 16), QColor(Qt::red)); // the 4 points below it are not the view's
    // Rows 12 to 15 and columns 20 to 23 hold the mark, so (21, 14) falls inside it.
    EXPECT_EQ(image.pixelColor(21, 14), QColor(Qt::black)); // its own bottom-left corner

    window.setContentSize(QSizeF(480, 40));
    EXPECT_TRUE(rectEqual(status->frame(), QRectF(20, 4, 440, 16)));
    // After the content grows to 40, the Qt top becomes 40 - 4 - 16 = 20.
    EXPECT_EQ(status->geometry(), QRect(20, 20, 440, 16)); // still 4 above the bottom edge

    window.setContentSize(QSizeF(520, 40));
    // The width takes the full 40-point growth, 440 + 40 = 480, while x stays 20.
    EXPECT_TRUE(rectEqual(status->frame(), QRectF(20, 4, 480, 16))); // only the width was flexible
}

TEST_F(ViewGeometryTest, AFlippedSuperviewPlacesFramesFromTheTop)
{
    Window window(QRectF(0, 0, 480, 40));
    auto* flipped = new FlippedView(QRectF(0, 0, 480, 40));
    window.contentView()->addSubview(flipped);
    auto* status = new View(QRectF(20, 4, 440, 16));
    flipped->addSubview(status);
    // In a flipped superview the frame's y already counts from the top, so the Qt geometry equals
    // the frame.
    EXPECT_EQ(status->geometry(), QRect(20, 4, 440, 16)); // 4 points below the top
    // The bottom of status lies 4 + 16 = 20 below the flipped view's top, which in the 40-tall
    // y-up window is 40 - 20 = 20 from the bottom.
    EXPECT_EQ(status->convertPointToView(QPointF(0, 0), nullptr), QPointF(20, 20)); // its bottom-left, in the window
}

TEST_F(ViewGeometryTest, AutoresizingSharesTheChangeAmongTheFlexibleParts)
{
    struct Case {
        const char* name;
        AutoresizingMask mask;
        QRectF expected;
    };
    // A 100 × 100 superview grows to 200 × 160; the view starts at (10, 20, 30, 40).
    const Case cases[] = {
        {"fixed", ViewNotSizable, QRectF(10, 20, 30, 40)},
        {"stretches", ViewWidthSizable | ViewHeightSizable, QRectF(10, 20, 130, 100)},
        {"follows the right and top edges", ViewMinXMargin | ViewMinYMargin, QRectF(110, 80, 30, 40)},
        {"keeps the bottom margin", ViewMaxYMargin, QRectF(10, 20, 30, 40)},
        // Width 30 and right margin 60 share 100 as 1 : 2; bottom 20 and top 40 share 60 as 1 : 2.
        {"width and right margin", ViewWidthSizable | ViewMaxXMargin | ViewMinYMargin | ViewMaxYMargin,
         QRectF(10, 40, 30 + 100.0 / 3.0, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are the frame, the mask, the superview's old size and its new size. In
        // "stretches", width 30 + 100 = 130 and height 40 + 60 = 100. In "follows the right and
        // top edges", the left margin takes 100 and the bottom takes 60, giving (110, 80).
        const QRectF result = autoresizedFrame(QRectF(10, 20, 30, 40), c.mask, QSizeF(100, 100), QSizeF(200, 160));
        // A tolerance is used because the third-of-100 share cannot be matched exactly in floating
        // point.
        EXPECT_NEAR(result.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(result.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(result.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(result.height(), c.expected.height(), 1e-9);
    }
    // Flexible parts that are all zero share the change equally.
    EXPECT_TRUE(rectEqual(autoresizedFrame(QRectF(0, 0, 0, 10), ViewMinXMargin | ViewWidthSizable, QSizeF(0, 10), QSizeF(10, 10)),
                          QRectF(5, 0, 5, 10)));
}

TEST_F(ViewGeometryTest, ConversionsBetweenViewsWindowAndScreenRoundTrip)
{
    Window window(QRectF(300, 200, 400, 300));
    auto* outer = new FlippedView(QRectF(50, 40, 300, 200));
    // The bounds origin shifts outer's contents, so a subview's x is drawn 10 left and its y is
    // moved by 5.
    outer->setBoundsOrigin(QPointF(10, 5));
    auto* inner = new View(QRectF(20, 30, 100, 80));
    auto* other = new View(QRectF(200, 10, 150, 60));
    window.contentView()->addSubview(outer);
    outer->addSubview(inner);
    window.contentView()->addSubview(other);

    // Inner's bottom-left corner: outer is flipped, so inner's frame bottom is at y 30 + 80 from outer's top.
    const QPointF corner = inner->convertPointToView(QPointF(0, 0), nullptr);
    // Traced: x = 50 + 20 - 10 = 60. Outer's top sits at 40 + 200 = 240 in the content, and
    // inner's bottom is 30 + 80 - 5 = 105 below it, so y = 240 - 105 = 135.
    EXPECT_EQ(corner, QPointF(50 + 20 - 10, 40 + 200 - (30 + 80 - 5)));
    const QPointF points[] = {{0, 0}, {12.5, 7.25}, {100, 80}, {-3, 200}};
    for (QPointF p : points) {
        // A null view means window coordinates, so this goes from inner to the window to other and
        // back, covering both directions of each conversion.
        const QPointF viaOther = other->convertPointFromView(inner->convertPointToView(p, nullptr), nullptr);
        EXPECT_EQ(inner->convertPointFromView(other->convertPointToView(viaOther, nullptr), nullptr), p);
        EXPECT_EQ(inner->convertPointFromView(inner->convertPointToView(p, other), other), p);
        // The screen conversions add the window's frame origin, (300, 200) here, on top of the
        // window conversion.
        const QPointF onScreen = inner->convertPointToScreen(p);
        EXPECT_EQ(inner->convertPointFromScreen(onScreen), p);
    }
    EXPECT_EQ(window.convertPointToScreen(QPointF(0, 0)), QPointF(300, 200)); // the window's bottom-left on screen
    const QRectF rect(5, 6, 20, 10);
    EXPECT_TRUE(rectEqual(inner->convertRectFromView(inner->convertRectToView(rect, other), other), rect));
    EXPECT_TRUE(rectEqual(inner->convertRectFromScreen(inner->convertRectToScreen(rect)), rect));
    EXPECT_TRUE(rectEqual(window.frame(), QRectF(300, 200, 400, 300)));
}

TEST_F(ViewGeometryTest, DrawRectPaintsInTheViewsOrientation)
{
    Window window(QRectF(0, 0, 100, 100));
    window.orderFront();
    // The left half is a green y-up view and the right half a blue flipped one, so one grab
    // compares both orientations.
    window.contentView()->addSubview(new FilledView(QRectF(0, 0, 50, 100), Qt::green));
    window.contentView()->addSubview(new FilledView(QRectF(50, 0, 50, 100), Qt::blue, true));
    const QImage image = grab(window);
    // Row 98 lies in the bottom four rows (96 to 99) of the 100-tall grab.
    EXPECT_EQ(image.pixelColor(1, 98), QColor(Qt::black)); // y up: the mark lands at the bottom
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::green));
    // The flipped view draws its mark at bounds y + height - 4, which also lands on the screen's
    // bottom rows.
    EXPECT_EQ(image.pixelColor(51, 98), QColor(Qt::black)); // flipped: bounds' far y is the bottom too
    EXPECT_EQ(image.pixelColor(51, 50), QColor(Qt::blue));
}

TEST_F(ViewGeometryTest, SubviewsKeepTheirOrderForDrawingAndHitTesting)
{
    Window window(QRectF(0, 0, 100, 100));
    window.orderFront();
    View* content = window.contentView();
    auto* back = new FilledView(QRectF(0, 0, 60, 60), Qt::red);
    auto* front = new FilledView(QRectF(20, 20, 60, 60), Qt::blue);
    content->addSubview(back);
    content->addSubview(front);
    // The later subview is drawn on top, so at (40, 40), where both views overlap, it wins the hit
    // test.
    EXPECT_EQ(content->hitTest(QPointF(40, 40)), front);
    // Moving front below back reorders the list, which runs back to front.
    content->addSubviewBelow(front, back);
    EXPECT_EQ(content->subviews(), (std::vector<View*>{front, back}));
    EXPECT_EQ(content->hitTest(QPointF(40, 40)), back);
    // Qt row 60 is about y 40 in y-up terms, which is inside both views, so red means back now
    // draws over front.
    EXPECT_EQ(grab(window).pixelColor(40, 60), QColor(Qt::red));
    content->addSubviewAbove(front, back);
    EXPECT_EQ(grab(window).pixelColor(40, 60), QColor(Qt::blue));
    // Only back covers (5, 5), and no subview covers (95, 95), so the content view answers that
    // point itself.
    EXPECT_EQ(content->hitTest(QPointF(5, 5)), back);
    EXPECT_EQ(content->hitTest(QPointF(95, 95)), content);
    delete front; // a deleted subview leaves the list
    EXPECT_EQ(content->subviews(), (std::vector<View*>{back}));
}

TEST_F(ViewGeometryTest, MovesBetweenSuperviewsAndWindowsAreAnnounced)
{
    Window window(QRectF(0, 0, 100, 100));
    auto* view = new MovingView(QRectF(0, 0, 10, 10));
    auto* child = new MovingView(QRectF(0, 0, 5, 5));
    view->addSubview(child);
    // Drops the entries the child logged when it was added to view, before the window existed.
    child->log.clear();
    window.contentView()->addSubview(view);
    // The will-callbacks arrive superview first, then window; the did-callbacks arrive in the
    // reverse order.
    EXPECT_EQ(view->log, (QStringList{"willSuper", "willWindow", "didWindow", "didSuper"}));
    // The child keeps its superview, so only its window change is announced, and it propagates
    // down the tree.
    EXPECT_EQ(child->log, (QStringList{"willWindow", "didWindow"}));
    EXPECT_EQ(child->window(), &window);
    view->log.clear();
    view->removeFromSuperview();
    // On removal both targets are null, yet the did-callbacks are still logged in the same order.
    EXPECT_EQ(view->log, (QStringList{"willSuper(null)", "willWindow(null)", "didWindow", "didSuper"}));
    EXPECT_EQ(child->window(), nullptr);
    delete view; // removed views belong to the caller
}

TEST_F(ViewGeometryTest, ALayerSetBeforeWantsLayerIsHostedAtTheScreensScale)
{
    ScopedTransaction noAnimation(true);
    Window window(QRectF(0, 0, 100, 80));
    window.orderFront();
    auto* view = new View(QRectF(10, 10, 80, 60));
    window.contentView()->addSubview(view);
    LayerRef root = Layer::make();
    LayerRef dot = Layer::make();
    dot->setFrame(QRectF(5, 5, 10, 10));
    dot->setBackgroundColor(Color::calibratedRGB(1, 0, 0));
    root->addSublayer(dot);
    // The layer is assigned before the view wants one, and the checks below show the view's host
    // then adopts it as the root.
    view->setLayer(root);
    view->setWantsLayer(true);
    ASSERT_NE(view->layerHost(), nullptr);
    EXPECT_EQ(view->layerHost()->rootLayer(), root);
    // The root's contents scale is taken from the window's backing scale factor.
    EXPECT_EQ(root->contentsScale(), window.backingScaleFactor());
    // The root is resized to the view's bounds, 80 × 60 at the origin.
    EXPECT_TRUE(rectEqual(root->frame(), QRectF(0, 0, 80, 60)));
    // The dot sits at (5, 5) in the root, so its own point (5, 5) is (10, 10) in the view.
    EXPECT_EQ(view->convertPointFromLayer(QPointF(5, 5), dot.get()), QPointF(10, 10));
    EXPECT_TRUE(rectEqual(view->convertRectFromLayer(dot->bounds(), dot.get()), QRectF(5, 5, 10, 10)));
    // The layer shows y up: the dot sits 15 to 25 points above the window's bottom.
    const QImage image = grab(window);
    // The view at (10, 10) plus the dot at (5, 5) puts the dot over x 15 to 25 and 15 to 25 up. Qt
    // row 60 is 20 up, so it is inside; row 50 is 30 up, so it is outside.
    EXPECT_EQ(image.pixelColor(20, 80 - 20), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(20, 80 - 30), QColor(Qt::red));
}

TEST_F(ViewGeometryTest, ALayerBackedViewDrawsIntoItsBackingLayerUnderItsSubviews)
{
    Window window(QRectF(0, 0, 100, 100));
    window.orderFront();
    auto* backed = new FilledView(QRectF(0, 0, 100, 100), Qt::green);
    window.contentView()->addSubview(backed);
    backed->setWantsLayer(true);
    ASSERT_TRUE(backed->layer());
    // Square corners keep the black mark at (1, 98) visible for the check below.
    backed->layer()->setCornerRadius(0);
    backed->addSubview(new FilledView(QRectF(40, 40, 20, 20), Qt::blue));
    const QImage image = grab(window);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(1, 98), QColor(Qt::black));
    // The blue subview draws over the green backing layer at its centre.
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::blue));
    backed->setWantsLayer(false);
    EXPECT_FALSE(backed->layer());
    EXPECT_EQ(grab(window).pixelColor(10, 10), QColor(Qt::green)); // drawn directly again
}
