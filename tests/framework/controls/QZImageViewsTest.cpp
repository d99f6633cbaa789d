/*
 * Tests the bordered, plain and simple image views by rendering them and sampling pixels.
 * threeBands gives a 90 × 60 picture whose colour bands show which part was cropped, and render
 * grabs a view as an ARGB image. Target acts as both delegate and action target and counts drops,
 * double clicks and actions. The tests check the bordered view's layout (margin, centred crop,
 * spill alignment) and drawing with no picture, with fill-frame and with hints. They also check
 * file drags through a test drag session and a direct drop, and click forwarding on both views.
 * The last tests cover the simple view's filter list, its blur animation and its repeating wobble.
 */
#include "framework/controls/QZBorderedImageView.h"
#include "framework/controls/QZImageView.h"
#include "framework/controls/QZSimpleImageView.h"
#include "platform/core/Clock.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

using namespace platform;

namespace {

// A 3:2 picture: red left third, green middle, blue right third.
Image threeBands()
{
    return Image::drawn(QSizeF(90, 60), 1.0, [](QPainter& painter) {
        painter.fillRect(QRectF(0, 0, 30, 60), Qt::red);
        painter.fillRect(QRectF(30, 0, 30, 60), Qt::green);
        painter.fillRect(QRectF(60, 0, 30, 60), Qt::blue);
    });
}

QImage render(View& view)
{
    // Converted to plain ARGB so pixelColor returns unpremultiplied colours for exact comparisons.
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

struct Target : QZBorderedImageViewDelegate, ActionTarget {
    std::vector<Image> dropped;
    int doubleClicks = 0;
    int actions = 0;
    void QZBorderedImageViewDidReceiveDroppedImage(QZBorderedImageView&, const Image& image) override { dropped.push_back(image); }
    void QZBorderedImageViewDidReceiveDoubleClick(QZBorderedImageView&) override { ++doubleClicks; }
    // Only the picked: action is claimed, and only it is counted.
    bool respondsToAction(const QString& action) const override { return action == "picked:"; }
    bool performAction(const QString& action, const ActionArgument&) override
    {
        actions += action == "picked:";
        return true;
    }
};

Event click(int count)
{
    // A mouse-down event that carries only a click count, enough for the click-forwarding checks.
    Event event(EventType::LeftMouseDown);
    event.setClickCount(count);
    return event;
}

struct RecordingView : View {
    // Counts mouse-downs passed on from a child, to show which clicks the image view hands to its
    // next responder.
    int downs = 0;
    void mouseDown(const Event&) override { ++downs; }
};

} // namespace

class QZImageViewsTest : public tarvik::test::UiTest {};

TEST_F(QZImageViewsTest, ASquareViewCropsTheSidesOfAWidePictureAndTheSpillLinesUp)
{
    QZBorderedImageView view(QRectF(0, 0, 100, 100));
    const QZBorderedImageView::Layout plain = view.layoutForPictureSize(QSizeF(90, 60));
    // Without spill the margin is 2 + 6 + 1 = 9. A 90 × 60 picture in a square crops to a 60 × 60
    // source at x = (90 − 60) / 2 = 15.
    EXPECT_EQ(plain.margin, 2 + 6 + 1);
    EXPECT_EQ(plain.source, QRectF(15, 0, 60, 60)); // centred crop of the middle
    view.setImage(threeBands());
    QImage image = render(view);
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(14, 50), QColor(Qt::red)); // the red band is cut to 5 of its 30 points

    view.setSpillOverBorder(true);
    const QZBorderedImageView::Layout spill = view.layoutForPictureSize(QSizeF(90, 60));
    // Spilling over the border widens the margin to 5 + 6 + 1 = 12; the spill uses the same
    // centred source.
    EXPECT_EQ(spill.margin, 5 + 6 + 1);
    EXPECT_EQ(spill.spillSource, QRectF(15, 0, 60, 60));
    // The picture in A and its greyed copy in B show the same point at the same place.
    const double scale = spill.area.width() / spill.source.width();
    // The picture drawn in the area and its spill drawn over the full bounds at 100 / 60 must put
    // source x 0 at the same view x, so the two line up.
    EXPECT_NEAR(spill.area.x() - spill.source.x() * scale, spill.bounds.x() - spill.spillSource.x() * 100 / 60.0, 1e-9);
    image = render(view);
    // Just outside A the grey spill shows the red band's grey; inside it the red itself.
    const QColor grey = image.pixelColor(static_cast<int>(spill.area.left()) - 3, 50);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_LT(grey.alpha(), 255);
    EXPECT_EQ(image.pixelColor(static_cast<int>(spill.area.left()) + 3, 50), QColor(Qt::red));
}

TEST_F(QZImageViewsTest, AZeroSizePictureDrawsBorderZonesAndHintOnly)
{
    QZBorderedImageView view(QRectF(0, 0, 100, 100));
    view.setImage(Image());
    view.setBorderWidth(2);
    view.setBorderColor(Color::calibratedRGB(0, 0, 1));
    view.setTopZoneHeight(30);
    const QZBorderedImageView::Layout layout = view.layoutForPictureSize(QSizeF());
    // A picture of zero size has no source rect. The top zone is shortened by the margin to 30 −
    // margin.
    EXPECT_TRUE(layout.source.isNull());
    EXPECT_EQ(layout.topZone.height(), 30 - layout.margin);
    const QImage image = render(view);
    EXPECT_EQ(image.pixelColor(50, static_cast<int>(layout.margin)), QColor(0, 0, 255)); // the border
    // The top zone is whitened most at the top edge and fades downwards; below it the inside stays
    // transparent.
    EXPECT_GT(image.pixelColor(50, 10).alpha(), 220); // the whitened top zone, most opaque at the edge
    EXPECT_LT(image.pixelColor(50, 25).alpha(), image.pixelColor(50, 10).alpha());
    EXPECT_EQ(image.pixelColor(50, 80).alpha(), 0);                                      // nothing else inside
}

TEST_F(QZImageViewsTest, FillsFrameDrawsUnclippedAndNeverSelected)
{
    QZBorderedImageView view(QRectF(0, 0, 90, 60));
    // Not centred and filling the frame, the picture covers the full 90 × 60 bounds. The corners
    // are drawn unclipped even though selected is set.
    view.setCentersImage(false);
    view.setFillsFrame(true);
    view.setSelected(true);
    view.setImage(threeBands());
    const QZBorderedImageView::Layout layout = view.layoutForPictureSize(QSizeF(90, 60));
    EXPECT_EQ(layout.area, QRectF(0, 0, 90, 60));
    const QImage image = render(view);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red)); // the corner is not clipped away
    EXPECT_EQ(image.pixelColor(89, 59), QColor(Qt::blue));
}

TEST_F(QZImageViewsTest, HintsDrawOnlyWithTextAndInBlackWithoutABorderColour)
{
    QZBorderedImageView view(QRectF(0, 0, 100, 100));
    view.setImageHint("");
    const QImage empty = render(view);
    view.setImageHint("Drop a picture");
    const QImage hinted = render(view);
    int dark = 0;
    for (int y = 50; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            EXPECT_EQ(empty.pixelColor(x, y).alpha(), 0);
            const QColor c = hinted.pixelColor(x, y);
            // Counts opaque dark pixels in the lower half. The empty hint draws nothing there, and
            // the text hint draws in black because no border colour is set.
            dark += c.alpha() > 128 && c.lightness() < 80;
        }
    EXPECT_GT(dark, 10); // black text in the lower half
}

TEST_F(QZImageViewsTest, DropsGoToTheTargetWhichDecides)
{
    QTemporaryDir dir;
    // A real PNG and a text file also named .png, so acceptance depends on the content and not on
    // the extension.
    const QString picture = dir.filePath("p.png"), text = dir.filePath("t.png");
    ASSERT_TRUE(threeBands().writePng(picture));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image at all");
    }
    Window window(QRectF(100, 100, 200, 200));
    auto* view = new QZBorderedImageView(QRectF(50, 50, 100, 100));
    window.contentView()->addSubview(view);
    view->registerForImageDrops();
    view->setImage(Image::drawn(QSizeF(10, 10), 1, [](QPainter& p) { p.fillRect(QRectF(0, 0, 10, 10), Qt::black); }));
    window.orderFront();

    const auto fileDrag = [](const QString& path) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls({QUrl::fromLocalFile(path)});
        return std::make_unique<TestDragSession>(std::move(data));
    };
    // No target: refused on entering.
    auto refused = fileDrag(picture);
    // Without a target the view refuses the drag on entering.
    EXPECT_EQ(refused->moveTo(window, QPointF(100, 100)), DragOperationNone);
    refused->cancel();

    Target target;
    view->setTarget(&target);
    auto drag = fileDrag(picture);
    EXPECT_EQ(drag->moveTo(window, QPointF(100, 100)), DragOperationCopy);
    // While hovering, the view holds the dragged picture; leaving or dropping clears it.
    EXPECT_EQ(view->dragImage().size(), QSizeF(90, 60));
    drag->moveTo(window, QPointF(5, 5)); // leaves the view
    EXPECT_TRUE(view->dragImage().isNull());
    drag->moveTo(window, QPointF(100, 100));
    EXPECT_EQ(drag->release(), DragOperationCopy);
    ASSERT_EQ(target.dropped.size(), 1u);
    EXPECT_EQ(target.dropped[0].size(), QSizeF(90, 60));
    // The drop reaches the target, which decides what to do; the view's own image is unchanged.
    EXPECT_EQ(view->image().size(), QSizeF(10, 10)); // the view never sets its own image
    EXPECT_TRUE(view->dragImage().isNull());

    // A file that is not an image is refused on entering; dropped anyway it reports null.
    auto bad = fileDrag(text);
    EXPECT_EQ(bad->moveTo(window, QPointF(100, 100)), DragOperationNone);
    bad->cancel();
    Pasteboard pasteboard;
    pasteboard.writeFileURLs({QUrl::fromLocalFile(text)});
    // Calling performDragOperation directly skips the entry check. A file that is not an image is
    // still delivered to the target, as a null image.
    DraggingInfo info(pasteboard, nullptr, DragOperationEvery, &window, QPointF(100, 100));
    EXPECT_TRUE(view->performDragOperation(info));
    ASSERT_EQ(target.dropped.size(), 2u);
    EXPECT_TRUE(target.dropped[1].isNull());
}

TEST_F(QZImageViewsTest, DoubleClicksGoToTheTargetOnlyWhenForwarded)
{
    QZBorderedImageView view(QRectF(0, 0, 50, 50));
    Target target;
    view.setTarget(&target);
    // With forwarding off a double click is ignored. With it on, a double click reaches the target
    // and a single click does not.
    view.mouseDown(click(2));
    EXPECT_EQ(target.doubleClicks, 0);
    view.setForwardClicks(true);
    view.mouseDown(click(2));
    view.mouseDown(click(1));
    EXPECT_EQ(target.doubleClicks, 1);
}

TEST_F(QZImageViewsTest, TheImageViewActsOnForwardedSingleClicksOnly)
{
    RecordingView parent;
    auto* view = new QZImageView(QRectF(0, 0, 40, 40));
    parent.addSubview(view);
    Target target;
    view->setTarget(&target);
    view->setAction("picked:");
    // QZImageView acts only on single clicks with forwarding on.
    view->mouseDown(click(1));
    EXPECT_EQ(target.actions, 0); // forwardClicks off
    view->setForwardClicks(true);
    view->mouseDown(click(2));
    EXPECT_EQ(target.actions, 0);
    // Two mouse-downs reached the parent: the click made with forwarding off and the forwarded
    // double click.
    EXPECT_EQ(parent.downs, 2); // the double click went to the next responder
    view->mouseDown(click(1));
    EXPECT_EQ(target.actions, 1);
}

TEST_F(QZImageViewsTest, FiltersAndTheBlurAnimation)
{
    ScopedManualClock clock;
    QZSimpleImageView view(QRectF(0, 0, 60, 40));
    view.setImage(threeBands());
    EXPECT_EQ(view.imageLayer()->contentsGravity(), ContentsGravity::ResizeAspect);
    view.setupBlurFilterWithRadius(4);
    view.setupGrayscale();
    view.setupLineOverlay();
    // An unknown filter name is rejected and not added, so the list keeps its three filters in the
    // order they were set up.
    EXPECT_FALSE(view.addFilterWithDefaultSettings("CIUnknown"));
    const auto& filters = view.imageLayer()->filters();
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].name, "blurFilter");
    EXPECT_EQ(filters[0].inputRadius, 4);
    EXPECT_EQ(filters[1].name, "grayscaleFilter");
    EXPECT_EQ(filters[1].inputSaturation, 0);
    EXPECT_EQ(filters[2].name, "lineOverlayFilter");

    // The animation runs from the filter's radius 4 towards 10 and back, easing in and out; at
    // 0.75 s it is near 7, half way between 4 and 10.
    view.animateBlurTo(10, false, false);
    clock.advance(0.75);
    const double halfway = view.imageLayer()->presentedFilters()[0].inputRadius;
    EXPECT_NEAR(halfway, 7, 0.01); // ease in and out: half way at half the time
    clock.advance(1.0);
    // Afterwards the presented radius returns to 4, as the animation leaves the filter's own
    // radius unchanged.
    EXPECT_EQ(view.imageLayer()->presentedFilters()[0].inputRadius, 4); // back at the filter's own radius
}

TEST_F(QZImageViewsTest, ARepeatingWobbleStartsAgainOneAndAHalfSecondsAfterEachEnd)
{
    ScopedManualClock clock;
    QZSimpleImageView view(QRectF(0, 0, 60, 40));
    view.setImage(threeBands());
    view.wobbleAnimate(true);
    // One wobble lasts the number of factors times the step. The checks show it restarting about
    // 1.5 s after each end: not yet at 1.44 s after the end, but running by 1.59 s.
    const double length = QZSimpleImageView::wobbleFactors().size() * QZSimpleImageView::kWobbleStep;
    const auto wobbling = [&] { return !view.imageLayer()->presentation().transform.isIdentity(); };
    clock.advance(0.04);
    EXPECT_TRUE(wobbling());
    clock.advance(length + 0.1);
    EXPECT_FALSE(wobbling());
    clock.advance(1.3);
    EXPECT_FALSE(wobbling());
    clock.advance(0.15);
    EXPECT_TRUE(wobbling()); // again
    clock.advance(length + 1.2);
    EXPECT_FALSE(wobbling());
    clock.advance(0.5);
    EXPECT_TRUE(wobbling());
}
