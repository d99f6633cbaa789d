/*
 * Checks the progress ring, the status text line, the no-data message view and the pie view by
 * drawing them into images and sampling pixels, and by driving their animations. `renderUpright`
 * flips a `QPainter` so that y points up, as the views draw, and `alphaAt` reads a pixel in the
 * same y-up coordinates. A manual clock starts at a fixed date, so an animation moves only when a
 * test calls `clock.advance` and then `TimedAnimation::runFrame`. `MainQueue::drain` then runs any
 * work queued by a finished animation, such as a text swap. Mouse tests build events with explicit
 * timestamps and record each action send in a `ClickTarget`.
 */
#include "framework/controls/QZApplicationIcon.h"
#include "framework/controls/QZSimplePieView.h"
#include "framework/controls/QZStatusTextView.h"
#include "framework/controls/QZTextMessageView.h"
#include "framework/controls/QZUIProgressView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Event.h"
#include "platform/ui/TimedAnimation.h"

#include "platform/ui/UiTestSupport.h"

#include <QImage>
#include <QPainter>
#include <cmath>

using namespace platform;

namespace {

// Draws into an image with y up, as layers and views draw.
template <class Draw>
QImage renderUpright(QSizeF size, Draw draw)
{
    // The image is premultiplied ARGB and starts fully transparent, so a nonzero alpha means the
    // draw touched that pixel; `isBlank` and `alphaAt` both depend on this.
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Translating by the height and then scaling by -1 maps y to height - y, so (0, 0) lands at
    // the bottom-left corner. Swapping the two calls would push the drawing off the image.
    painter.translate(0, size.height());
    painter.scale(1, -1);
    draw(painter);
    return image;
}

QImage renderProgress(const QZUIProgressView& view, QSizeF size = QSizeF(50, 50))
{
    // The view draws into a rect at the origin with the image's own size, so ring coordinates
    // equal image coordinates.
    return renderUpright(size, [&](QPainter& painter) { view.drawProgressInRect(painter, QRectF(QPointF(0, 0), size)); });
}

// The alpha at a point given y up.
int alphaAt(const QImage& image, QPointF point)
{
    // Rows of a `QImage` count downwards, so the row is height - 1 - y after truncation. For
    // example, y = 37 in a 50-high image reads row 12.
    return qAlpha(image.pixel(static_cast<int>(point.x()), image.height() - 1 - static_cast<int>(point.y())));
}

// A point in the middle of the ring of a 50-point view at an angle (degrees, counterclockwise
// from three o'clock).
QPointF onRing(double degrees)
{
    const double radians = degrees * M_PI / 180.0;
    // With radius 12 about (25, 25): 270 degrees gives (25, 13), the bottom in y-up terms, and 100
    // degrees gives about (22.9, 36.8), just counterclockwise of twelve.
    return QPointF(25 + 12 * std::cos(radians), 25 + 12 * std::sin(radians));
}

// Returns false at the first pixel with any alpha; an image with no pixels counts as blank.
bool isBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Records the sender of each `clicked:` action, so tests can count sends and check which object
// sent them.
class ClickTarget : public ActionTarget {
    PLATFORM_ACTION_TABLE
public:
    void clicked(const ActionArgument& argument) { senders.push_back(argument.sender()); }
    std::vector<Weakable*> senders;
};

const ActionTable& ClickTarget::staticActionTable()
{
    // The table chains to the base `ActionTarget` table and adds `clicked:`. The function-local
    // static builds it once.
    static const ActionTable table =
        ActionTableBuilder<ClickTarget>(&ActionTarget::staticActionTable()).action(QStringLiteral("clicked:"), &ClickTarget::clicked).build();
    return table;
}

Event mouseEvent(EventType type, QPointF location, double timestamp)
{
    Event event(type);
    event.setLocationInWindow(location);
    event.setTimestamp(timestamp);
    return event;
}

} // namespace

class QZProgressViewTest : public tarvik::test::UiTest {
protected:
    // The fixed start date keeps animation timing repeatable across runs.
    ScopedManualClock clock{Date(1000.0)};
};

TEST(QZUIProgressViewGeometry, InsetsStrokeAndBandFollowTheSize)
{
    struct Case {
        QSizeF size;
        double outerSide;
        double outerX;
        double stroke;
        double innerOffset;
    };
    // The expected values are not proportional to the size: a 31-point square gets an 11-point
    // outer square while a 30-point one gets 28. The cases pin each of these results.
    for (const Case& c : {Case{{30, 30}, 28, 1, 1, 5}, Case{{31, 31}, 11, 10, 1, 2}, Case{{50, 50}, 30, 10, 2, 6},
                          Case{{80, 40}, 20, 30, 1, 4}, Case{{1000, 1000}, 980, 10, 2, 40}}) {
        // Tags any failure in the loop with the size being checked.
        SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height());
        const QZUIProgressGeometry g = QZUIProgressView::geometryForRect(QRectF(QPointF(0, 0), c.size));
        EXPECT_EQ(g.outer.width(), c.outerSide);
        EXPECT_EQ(g.outer.height(), c.outerSide);
        EXPECT_EQ(g.outer.x(), c.outerX);
        EXPECT_EQ(g.strokeWidth, c.stroke);
        EXPECT_EQ(g.innerOffset, c.innerOffset);
        // The inner circle is inset by `innerOffset` on each side. For 50 x 50 that is 30 - 2 * 6
        // = 18.
        EXPECT_EQ(g.inner.width(), c.outerSide - 2 * c.innerOffset);
    }
}

TEST_F(QZProgressViewTest, TheSectorGrowsClockwiseFromTwelveAndClampsOutsideZeroToOne)
{
    QZUIProgressView view(QRectF(0, 0, 50, 50));
    // In y-up degrees, 270 is six o'clock. 100 degrees lies just before twelve in a clockwise
    // sweep, so a sector reaches it last.
    const QPointF right = onRing(0), bottom = onRing(270), left = onRing(180), justBeforeTwelve = onRing(100);

    view.setProgress(0.3);
    QImage image = renderProgress(view);
    EXPECT_GT(alphaAt(image, right), 0); // three o'clock is reached first: clockwise
    EXPECT_EQ(alphaAt(image, left), 0);
    // `onRing(0)` minus 12 in x is (25, 25), the centre.
    EXPECT_EQ(alphaAt(image, onRing(0) + QPointF(-12, 0)), 0); // the hole in the middle

    view.setProgress(0.9);
    image = renderProgress(view);
    EXPECT_GT(alphaAt(image, left), 0);
    // At 0.9 the sweep covers 324 degrees clockwise from twelve and stops 36 degrees short of it,
    // at 126 degrees. So 100 degrees is still empty.
    EXPECT_EQ(alphaAt(image, justBeforeTwelve), 0); // a sector, not the ring
    // Values of 1.0 and above draw the same full ring, because the progress is clamped.
    for (double full : {1.0, 1.5}) {
        view.setProgress(full);
        image = renderProgress(view);
        EXPECT_GT(alphaAt(image, justBeforeTwelve), 0);
        EXPECT_GT(alphaAt(image, bottom), 0);
        EXPECT_EQ(alphaAt(image, QPointF(25, 25)), 0); // even-odd: the inner circle stays open
    }
    view.setProgress(0.999);
    // `image` here holds the 1.5 drawing. A progress of 0.999 must still look different, so a full
    // ring appears only at 1 or more.
    EXPECT_NE(renderProgress(view), image);

    // Zero shows a sliver at twelve o'clock; a negative progress draws like zero.
    view.setProgress(0.0);
    const QImage zero = renderProgress(view);
    // (25, 37) is the middle of the ring at twelve o'clock (25 + 12 in y-up).
    EXPECT_GT(alphaAt(zero, QPointF(25, 37)), 0);
    EXPECT_EQ(alphaAt(zero, right), 0);
    view.setProgress(-0.5);
    EXPECT_EQ(renderProgress(view), zero);
    view.setInactive(true);
    // An inactive view draws nothing, and this holds both at -0.5 and at 0.
    EXPECT_TRUE(isBlank(renderProgress(view)));
    view.setProgress(0.0);
    EXPECT_TRUE(isBlank(renderProgress(view)));
}

TEST_F(QZProgressViewTest, TheLightLineColourIsForDarkBackgroundsAndRedrawsDoNotFade)
{
    QZUIProgressView view(QRectF(0, 0, 50, 50));
    view.setProgress(1.0);
    const QImage light = renderProgress(view);
    view.setDarkBackground(true);
    // The dark-background flag changes the line colour. A default-constructed view supplies the
    // light colour to compare against.
    EXPECT_NE(renderProgress(view), light);
    EXPECT_NE(view.lineColor(), QZUIProgressView().lineColor());
    const std::optional<ActionRef> contents = view.actionForLayer(*view.layer(), QStringLiteral("contents"));
    ASSERT_TRUE(contents.has_value());
    // For `contents` the view returns an engaged optional holding a null action, so content
    // redraws are not animated.
    EXPECT_EQ(*contents, nullptr);
    // For `bounds` it returns an empty optional, which the test tells apart from an explicit null.
    EXPECT_FALSE(view.actionForLayer(*view.layer(), QStringLiteral("bounds")).has_value());
}

TEST_F(QZProgressViewTest, IndeterminateModeTurnsAnEighthEverySecondAndWraps)
{
    QZUIProgressView view(QRectF(0, 0, 50, 50));
    // With false as the second argument the view becomes indeterminate without starting to turn,
    // as the next checks show.
    view.setIndeterminate(true, false);
    EXPECT_TRUE(view.isIndeterminate());
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(view.progress(), 0.0);
    const QImage still = renderProgress(view);
    // Even at phase 0 the indeterminate drawing is not empty.
    EXPECT_FALSE(isBlank(still));

    view.startAnimation();
    const auto running = view.progressAnimation();
    ASSERT_TRUE(running);
    EXPECT_EQ(running->duration(), 1.0);
    // The test pins the animation's curve identifier as well as its one-second duration.
    EXPECT_EQ(running->valueAnimationCurve(), 2u);
    view.startAnimation(); // does not restart
    view.setIndeterminate(true); // unchanged: nothing happens
    // A second `startAnimation` call and an unchanged `setIndeterminate` both keep the same
    // animation object.
    EXPECT_EQ(view.progressAnimation(), running);

    std::vector<double> phases;
    // Each one-second advance completes one step of 0.125, and the next step starts from the value
    // just reached.
    for (int second = 1; second <= 10; ++second) {
        clock.advance(1.0);
        TimedAnimation::runFrame();
        phases.push_back(view.progress());
    }
    // Each step ends on its target and the next starts from there; the step after a whole turn
    // starts from 0 again.
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(phases[i], 0.125 * (i + 1), 1e-9) << i;
    // After seven steps the phase is 0.875. The eighth step lands on a whole turn and is stored as
    // exactly 0, so later steps restart from 0.
    EXPECT_EQ(phases[7], 0.0);
    EXPECT_NEAR(phases[8], 0.125, 1e-9);
    EXPECT_NEAR(phases[9], 0.25, 1e-9);

    // Leaving the mode stops the turning and resets the phase.
    view.setIndeterminate(false);
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(view.progress(), 0.0);
    // Two more seconds leave the progress at 0, so no turning animation survives leaving the mode.
    clock.advance(2.0);
    TimedAnimation::runFrame();
    EXPECT_EQ(view.progress(), 0.0);
}

TEST_F(QZProgressViewTest, AnimatedChangesTakeAQuarterSecondAndStartFromTheValueReached)
{
    QZUIProgressView view(QRectF(0, 0, 50, 50));
    view.setProgress(0.8, true);
    ASSERT_TRUE(view.progressAnimation());
    EXPECT_EQ(view.progressAnimation()->duration(), 0.25);
    // After 0.1 of a 0.25-second animation, the progress lies strictly between the start (0) and
    // the target (0.8).
    clock.advance(0.1);
    TimedAnimation::runFrame();
    const double reached = view.progress();
    EXPECT_GT(reached, 0.0);
    EXPECT_LT(reached, 0.8);
    view.setProgress(0.2, true);
    // Retargeting starts from the value already shown, not from 0 or 0.8, so the ring does not
    // jump.
    EXPECT_EQ(view.progressAnimation()->startValue(), reached);
    // A further 0.3 seconds passes the 0.25-second duration, so the value settles on 0.2 and the
    // animation ends.
    clock.advance(0.3);
    TimedAnimation::runFrame();
    EXPECT_DOUBLE_EQ(view.progress(), 0.2);
    EXPECT_FALSE(view.isAnimating());
}

// ---------------------------------------------------------------------------------------------

class QZStatusTextViewTest : public tarvik::test::UiTest {
protected:
    ScopedManualClock clock{Date(1000.0)};
    // The window is 300 x 40 and the view sits at (10, 10) in its content view. Window points and
    // content-view points differ only by the window's own frame.
    Window window{QRectF(100, 100, 300, 40)};
    QZStatusTextView* view = nullptr;
    ClickTarget target;

    void SetUp() override
    {
        UiTest::SetUp();
        window.setContentView(new View(QRectF(0, 0, 300, 40)));
        view = new QZStatusTextView(QRectF(10, 10, 200, 20));
        // Target and action are set before any click, so a qualifying mouse-up has somewhere to
        // send `clicked:`.
        view->setTarget(&target);
        view->setAction(QStringLiteral("clicked:"));
        window.contentView()->addSubview(view);
    }
    void draw()
    {
        // The image is discarded. The call exists only so that `drawRect` runs, because the view
        // computes its text rect while drawing.
        renderUpright(QSizeF(200, 20), [&](QPainter& painter) { view->drawRect(painter, view->bounds()); });
    }
    void click(QPointF inWindow, double heldFor)
    {
        // Both events carry fixed timestamps, so the hold time is exactly `heldFor`.
        view->mouseDown(mouseEvent(EventType::LeftMouseDown, inWindow, 5.0));
        view->mouseUp(mouseEvent(EventType::LeftMouseUp, inWindow, 5.0 + heldFor));
    }
};

TEST_F(QZStatusTextViewTest, AViewThatNeverDrewIsTransparentAndAnEmptyTextKeepsTheLastClickArea)
{
    view->setText(QStringLiteral("Saving"));
    // Before the first draw there is no text rect, so a hit test finds nothing and a click sends
    // nothing.
    EXPECT_EQ(view->hitTest(QPointF(110, 20)), nullptr); // not drawn yet
    click(QPointF(110, 20), 0.05);
    EXPECT_TRUE(target.senders.empty());

    draw();
    const QRectF area = view->textRect();
    ASSERT_FALSE(area.isEmpty());
    const QPointF middle = view->convertPointToView(area.center(), window.contentView());
    EXPECT_EQ(view->hitTest(middle), view);
    // (12, 12) is inside the view's frame but beside the centred text, so only the text rect is
    // clickable.
    EXPECT_EQ(view->hitTest(QPointF(12, 12)), nullptr); // beside the centred text

    view->setText(QString());
    draw();
    // Drawing an empty text leaves the previous text rect in place.
    EXPECT_EQ(view->textRect(), area);
}

TEST_F(QZStatusTextViewTest, OnlyAQuickReleaseOnTheTextSendsTheActionOnceWithTheView)
{
    view->setText(QStringLiteral("12 activities"));
    draw();
    // Converting to a null view gives window coordinates, which is what `setLocationInWindow`
    // expects.
    const QPointF onText = view->convertPointToView(view->textRect().center(), nullptr);
    // A hold longer than the double-click interval sends nothing.
    click(onText, Event::doubleClickInterval() + 0.1); // held too long
    EXPECT_TRUE(target.senders.empty());
    view->mouseDown(mouseEvent(EventType::LeftMouseDown, onText, 5.0));
    // A press on the text that is released at (15, 12), off the text, sends nothing.
    view->mouseUp(mouseEvent(EventType::LeftMouseUp, QPointF(15, 12), 5.05)); // released outside
    EXPECT_TRUE(target.senders.empty());
    click(onText, 0.05);
    ASSERT_EQ(target.senders.size(), 1u);
    EXPECT_EQ(target.senders[0], view);
    // With mouse events ignored, even a quick click on the text sends nothing.
    view->setIgnoreMouseEvents(true);
    click(onText, 0.05);
    EXPECT_EQ(target.senders.size(), 1u);
}

TEST_F(QZStatusTextViewTest, AlignmentAndVerticalCentringPlaceTheClickArea)
{
    view->setText(QStringLiteral("Right"));
    view->setTextAlignment(QZStatusTextView::AlignRight);
    draw();
    QRectF area = view->textRect();
    // Right alignment puts the text's right edge at the view width of 200.
    EXPECT_DOUBLE_EQ(area.right(), 200.0);
    // Without vertical centring the clickable rect spans the full 20-point height.
    EXPECT_EQ(area.height(), 20.0); // the full height without vertical centring
    view->setCenterTextVertically(true);
    draw();
    area = view->textRect();
    EXPECT_LT(area.height(), 20.0);
    // The top is floored. For example, a 15-point-high text gives trunc(2.5) = 2.
    EXPECT_EQ(area.y(), std::trunc((20.0 - area.height()) / 2.0));
    view->setTextAlignment(QZStatusTextView::AlignLeft);
    draw();
    EXPECT_EQ(view->textRect().x(), 0.0);
}

TEST_F(QZStatusTextViewTest, TheSameStringDoesNotRedrawAnEqualCopyDoes)
{
    const QString text = QStringLiteral("Ready");
    view->setText(text);
    view->setNeedsDisplay(false);
    // Setting the very same `QString` object does not mark the view for display.
    view->setText(text);
    EXPECT_FALSE(view->needsDisplay());
    // A copy built from the raw characters has its own buffer. It marks the view for display
    // although its content is equal, so the check does not compare contents.
    view->setText(QString(text.data(), text.size())); // equal, made apart
    EXPECT_TRUE(view->needsDisplay());
    view->setNeedsDisplay(false);
    // Setting the kern to 0 leaves the view unmarked, while 1.5 marks it.
    view->setTextKern(0.0);
    EXPECT_FALSE(view->needsDisplay());
    view->setTextKern(1.5);
    EXPECT_TRUE(view->needsDisplay());
    // The drawing attributes carry the kern, tail truncation and a shadow one point below the
    // text.
    const TextAttributes attributes = view->textAttributes(Color::black());
    EXPECT_EQ(attributes.kern, 1.5);
    EXPECT_EQ(attributes.effectiveParagraphStyle().lineBreakMode, LineBreakMode::TruncateTail);
    ASSERT_TRUE(attributes.shadow);
    EXPECT_EQ(attributes.shadow->offset, QPointF(0, -1));
}

TEST_F(QZStatusTextViewTest, AnAnimatedChangeFadesOutSetsTheTextAndFadesInAfterAPause)
{
    view->setText(QStringLiteral("Old"));
    view->setText(QStringLiteral("New"), true);
    // An animated change keeps showing the old text while it fades out.
    EXPECT_EQ(view->text(), QStringLiteral("Old"));
    clock.advance(0.3);
    TimedAnimation::runFrame();
    // Draining the main queue runs the step queued by the finished fade-out, which swaps in the
    // new text while alpha is 0.
    MainQueue::drain();
    EXPECT_EQ(view->alphaValue(), 0.0);
    EXPECT_EQ(view->text(), QStringLiteral("New"));
    EXPECT_FALSE(view->isHidden());
    // The 0.11-second pause and the 0.3-second fade-in are advanced separately, and one frame then
    // runs. After that the view is fully opaque again.
    clock.advance(0.11);
    clock.advance(0.3);
    TimedAnimation::runFrame();
    MainQueue::drain();
    EXPECT_EQ(view->alphaValue(), 1.0);
}

// ---------------------------------------------------------------------------------------------

class QZTextMessageViewTest : public tarvik::test::UiTest {
protected:
    void TearDown() override
    {
        // The application icon is shared state, so it is cleared after each test to keep tests
        // apart.
        QZSetApplicationIcon(std::nullopt);
        UiTest::TearDown();
    }
    QImage draw(QZTextMessageView& view)
    {
        // Calls `drawNoDataMessage` directly, bypassing the view's normal display path.
        return renderUpright(view.bounds().size(), [&](QPainter& painter) { view.drawNoDataMessage(painter, view.bounds()); });
    }
};

TEST_F(QZTextMessageViewTest, TheSimpleMessageIsCentredAndEmbossedOnlyWhenAsked)
{
    QZTextMessageView view(QRectF(0, 0, 400, 300));
    // With no message set, nothing is drawn.
    EXPECT_TRUE(isBlank(draw(view))); // no message
    view.setNoSelectionMessage(QStringLiteral("No Activity"));
    view.setTextColor(Color::black());
    // A red shadow makes the emboss copy easy to detect next to black text.
    view.setShadowColor(Color::calibratedRGB(1, 0, 0));
    const QImage embossed = draw(view);
    const QRectF text = view.lastMessageRect();
    EXPECT_NEAR(text.center().x(), 200.0, 0.01);
    EXPECT_NEAR(text.center().y(), 150.0, 0.01);
    view.setEmbossEffect(false);
    const QImage plain = draw(view);
    // Turning the emboss off does not move the message rect.
    EXPECT_EQ(view.lastMessageRect(), text);
    // Without emboss no red highlight copy is left.
    auto hasRed = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Counts a pixel as reddish when its red channel exceeds twice its green plus 20.
                // Black text and its antialiasing keep red close to green.
                if (qAlpha(p) > 0 && qRed(p) > 2 * qGreen(p) + 20)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(hasRed(embossed));
    EXPECT_FALSE(hasRed(plain));
}

TEST_F(QZTextMessageViewTest, TheExtendedMessageStandsAboveTheIconOrInASquareWithoutOne)
{
    QZTextMessageView view(QRectF(0, 0, 500, 400));
    view.setShowsExtendedMessage(true);
    view.setNoSelectionMessage(QStringLiteral("Import\nactivities"));

    // With an empty icon image the text is expected inside a 240-wide band centred in the 500-wide
    // view.
    QZSetApplicationIcon(Image());
    draw(view);
    QRectF text = view.lastMessageRect();
    // A short message keeps its own line break.
    EXPECT_EQ(view.lastExtendedText(), QStringLiteral("Import\nactivities")); // short: keeps its break
    EXPECT_GE(text.x(), 130.0);
    EXPECT_LE(text.right(), 370.0);
    EXPECT_NEAR(text.center().x(), 250.0, 1.0);
    EXPECT_NEAR(text.center().y(), 200.0, 1.0);

    view.setFrame(QRectF(0, 0, 300, 400));
    // With a 96-point icon and long text, the message is re-wrapped at spaces and loses its break.
    QZSetApplicationIcon(Image(QSizeF(96, 96)));
    const QString longer = QStringLiteral("Drop exported workout files here or use the import button to add\nyour activities "
                                          "from a device, a folder or an online service");
    view.setNoSelectionMessage(longer);
    draw(view);
    text = view.lastMessageRect();
    EXPECT_FALSE(view.lastExtendedText().contains(QLatin1Char('\n'))); // re-wrapped at spaces
    EXPECT_GE(text.x(), 36.0);
    EXPECT_LE(text.right(), 264.0);
    // Worked value: trunc(200 - 48) + 0.5 + 96 = 248.5. The text is expected below this and
    // centred near (248.5 + 400) / 2 = 324.25.
    const double iconTop = std::trunc(400 / 2.0 - 48.0) + 0.5 + 96;
    EXPECT_GE(text.y(), iconTop);
    EXPECT_NEAR(text.center().y(), (iconTop + 400) / 2.0, 1.0);
}

// ---------------------------------------------------------------------------------------------

TEST_F(QZProgressViewTest, APieRedrawsForEverySetAlsoOfTheSameShares)
{
    QZSimplePieView pie(QRectF(0, 0, 40, 40));
    // Shares of 1 and 3 over a sum of 4 give red a quarter of the pie and blue the other three
    // quarters.
    const QZSimplePieView::ColorInfo shares{{Color::calibratedRGB(1, 0, 0), 1.0}, {Color::calibratedRGB(0, 0, 1), 3.0}};
    pie.setColorInfo(shares, 4.0);
    EXPECT_TRUE(pie.layer()->needsDisplay());
    pie.layer()->displayIfNeeded();
    EXPECT_EQ(pie.drawCount(), 1);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // This is the same y-up flip as `renderUpright`, done by hand for a layer draw.
        painter.translate(0, 40);
        painter.scale(1, -1);
        pie.drawLayer(*pie.layer(), painter);
    }
    // The first share runs clockwise from twelve: the upper right quarter is red.
    const QRgb upperRight = image.pixel(28, 12), lowerLeft = image.pixel(12, 28);
    EXPECT_GT(qRed(upperRight), 200);
    EXPECT_GT(qBlue(lowerLeft), 200);
    // The corner lies outside the circle and stays transparent.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_FALSE(pie.layer()->needsDisplay());
    pie.setColorInfo(shares, 4.0);
    EXPECT_TRUE(pie.layer()->needsDisplay());
    pie.layer()->displayIfNeeded();
    // Drawing the layer by hand counted as the second draw, so redisplaying after the identical
    // reset makes 3.
    EXPECT_EQ(pie.drawCount(), 3);
    EXPECT_EQ(pie.pieSum(), 4.0);
}

TEST_F(QZStatusTextViewTest, AFadeThatEndsAfterANewerTextKeepsTheNewerOne)
{
    // Runs 90 frames of 1/60 second, 1.5 seconds in all, and drains the main queue after each so
    // queued text swaps happen.
    auto settle = [&] {
        for (int frame = 0; frame < 90; ++frame) {
            clock.advance(1.0 / 60);
            TimedAnimation::runFrame();
            MainQueue::drain();
        }
    };
    view->setText(QStringLiteral("7 activities"), false);
    view->setText(QStringLiteral("2 activities"), true);
    // A plain set made while a fade is still running must survive that fade's later completion.
    view->setText(QStringLiteral("3 activities"), false); // before the fade has ended
    settle();
    EXPECT_EQ(view->text(), QStringLiteral("3 activities"));
    EXPECT_DOUBLE_EQ(view->alphaValue(), 1.0);

    // Two fades: the later one's text stays.
    view->setText(QStringLiteral("a"), true);
    // A second animated change overrides the first, and the earlier fade must not restore its own
    // text.
    view->setText(QStringLiteral("b"), true);
    settle();
    EXPECT_EQ(view->text(), QStringLiteral("b"));
    EXPECT_DOUBLE_EQ(view->alphaValue(), 1.0);
}
