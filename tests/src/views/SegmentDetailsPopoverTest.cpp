/*
 * Tests the segment details popover. It checks that new and existing segments get different
 * buttons, and which delegate message Add, Cancel, Done and Escape each send. It checks the
 * delayed category bar animation and its updates as the segment changes, the location heading and
 * form fields, and takes a screenshot. The fixture pins one 1440 × 900 screen, shows a parent
 * window, forces metric units and restores the saved units in TearDown. A manual clock drives
 * time, so animations move only through clock.advance and TimedAnimation::runFrame. settle
 * advances one second and drains Qt events and the main queue, so that closing can finish.
 */
#include "ViewsTestDocument.h"
#include "support/Screenshots.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZUIProgressView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/Window.h"
#include "src/views/SegmentDetailsWindowController.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>

using namespace platform;
using namespace tarvik::test;

namespace {

// What the popover told its delegate, and whether it had begun to close by then.
struct SegmentPopoverMessage {
    QString kind;
    TarvikSegment* segment = nullptr;
    bool popoverWasClosing = false;
};

class SegmentPopoverDelegateProbe : public SegmentDetailsViewControllerDelegate {
public:
    void segmentDetailsViewControllerDidFinishEditingSegment(SegmentDetailsViewController& controller,
                                                             const TarvikSegment::Ref& segment) override
    {
        record(QStringLiteral("finish"), controller, segment);
    }
    void segmentDetailsViewControllerDidCancelEditingSegment(SegmentDetailsViewController& controller,
                                                             const TarvikSegment::Ref& segment) override
    {
        record(QStringLiteral("cancel"), controller, segment);
    }
    QList<SegmentPopoverMessage> messages;

private:
    void record(const QString& kind, SegmentDetailsViewController& controller, const TarvikSegment::Ref& segment)
    {
        // Captures controllerIsClosing at the moment of the callback; the tests require it to be
        // true, meaning the delegate hears only after closing has begun.
        messages.append({kind, segment.get(), controller.windowController()->controllerIsClosing()});
    }
};

// A segment of 5 km at the given average gradient: 4 % is category 3.
TarvikSegment::Ref segmentPopoverSegment(double gradient)
{
    const GeoCoordinate start(60.39, 5.32, 10.0, 10.0);
    const GeoCoordinate end(60.43, 5.32, 210.0, 10.0);
    // Only the gradient differs between calls. The 5000 m distance is the value a later test
    // clears with setDistance.
    return TarvikSegment::segmentWithName(QStringLiteral("Fløyen"), start, end, GeoMapExtents(start, end), {start, end}, 5000.0,
                                          10.0, 210.0, 200.0, 0.0, gradient, 0.11, std::nullopt, std::nullopt);
}

class SegmentDetailsPopoverTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A single known screen keeps popover placement independent of the machine running the
        // tests.
        Screen::setScreensForTesting({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900), 1.0}});
        parent.makeKeyAndOrderFront();
        // Metric options make the first figure read "5.00 km".
        preferences.setUnitOptions(kMetricUnitOptions);
    }
    void TearDown() override
    {
        preferences.setUnitOptions(savedUnitOptions);
        Screen::setScreensForTesting({});
        UiTest::TearDown();
    }
    // Opens the popover on screen, as the main window does: it releases itself once closed.
    SegmentDetailsWindowController* open(bool newSegment, const std::optional<QString>& location = QStringLiteral("Bergen"))
    {
        // Created with new and never deleted by the tests; setAutoreleasesWhenClosed makes the
        // controller release itself once closed. It is anchored to a 20 × 20 rect on the parent.
        auto* popover = new SegmentDetailsWindowController(doc.data, doc.activities[0], segment, location, newSegment, &delegate,
                                                           &parent, QRectF(400, 300, 20, 20));
        popover->setAutoreleasesWhenClosed(true);
        popover->orderFrontWindowUsingAnimation(false);
        return popover;
    }
    void settle()
    {
        // One second is more than the half-second delay before the category bar starts.
        clock.advance(1.0);
        TimedAnimation::runFrame();
        QCoreApplication::processEvents();
        MainQueue::drain();
    }

    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    // Member initialisers run before SetUp, so this captures the units in use before SetUp
    // switches to metric.
    const qint64 savedUnitOptions = AppPreferences::sharedPreferences().unitOptions();
    Window parent{QRectF(100, 100, 800, 600)};
    TarvikSegment::Ref segment = segmentPopoverSegment(0.04);
    SegmentPopoverDelegateProbe delegate;
};

} // namespace

TEST_F(SegmentDetailsPopoverTest, ButtonsAndEndingsFollowWhetherTheSegmentIsNew)
{
    struct Case {
        const char* name;
        bool newSegment;
        // Empty: Escape.
        QString button;
        QString expectedMessage;
    };
    // The two Escape cases expect no message at all.
    const Case cases[] = {
        {"new, Add", true, QStringLiteral("done"), QStringLiteral("finish")},
        {"new, Cancel", true, QStringLiteral("cancel"), QStringLiteral("cancel")},
        {"new, Escape", true, QString(), QString()},
        {"existing, Done", false, QStringLiteral("done"), QStringLiteral("finish")},
        {"existing, Escape", false, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.messages.clear();
        // Each case opens a fresh popover; the previous one has already closed and released itself
        // during settle.
        SegmentDetailsWindowController* popover = open(c.newSegment);
        SegmentDetailsViewController& details = *popover->segmentViewController();
        EXPECT_EQ(details.isNewSegment(), c.newSegment);
        // Only new segments show Cancel, and their done button reads "Add" instead of "Done".
        EXPECT_EQ(details.cancelButton()->isHidden(), !c.newSegment);
        EXPECT_EQ(details.doneButton()->title(), c.newSegment ? QStringLiteral("Add") : QStringLiteral("Done"));
        if (c.newSegment) {
            EXPECT_EQ(details.cancelButton()->title(), QStringLiteral("Cancel"));
        }
        if (c.button.isEmpty())
            popover->cancelOperation();
        else
            (c.button == QStringLiteral("done") ? details.doneButton() : details.cancelButton())->performClick();
        settle();
        if (c.expectedMessage.isEmpty()) {
            EXPECT_TRUE(delegate.messages.isEmpty());
            continue;
        }
        ASSERT_EQ(delegate.messages.size(), 1);
        EXPECT_EQ(delegate.messages[0].kind, c.expectedMessage);
        EXPECT_EQ(delegate.messages[0].segment, segment.get());
        // Each message must arrive after the popover began closing, and it must name the fixture's
        // segment.
        EXPECT_TRUE(delegate.messages[0].popoverWasClosing);
    }
}

TEST_F(SegmentDetailsPopoverTest, TheCategoryBarFillsHalfASecondAfterOpeningAndFollowsTheSegment)
{
    SegmentDetailsWindowController* popover = open(true);
    SegmentDetailsViewController& details = *popover->segmentViewController();
    QZUIProgressView& bar = *details.categoryView();
    EXPECT_EQ(details.categoryLabel()->stringValue(), QStringLiteral("Category 3"));
    // The bar starts empty and does not move until the delay has passed.
    EXPECT_EQ(bar.progress(), 0.0);

    clock.advance(0.49);
    EXPECT_FALSE(bar.isAnimating());
    clock.advance(0.01);
    // The animation starts at exactly 0.5 s: 0.49 s is too early, and 0.5 s is on time.
    EXPECT_TRUE(bar.isAnimating());
    clock.advance(0.3);
    TimedAnimation::runFrame();
    // 0.3 s into the animation, the bar is already at 0.4 for category 3; the screenshot test
    // shows the same value after a full second.
    EXPECT_DOUBLE_EQ(bar.progress(), 0.4);

    segment->setGradientAverage(0.2); // 5 km at 20 %: the highest category
    // Changing the gradient relabels the bar at once, and within another 0.3 s it reaches 1.0.
    EXPECT_EQ(details.categoryLabel()->stringValue(), QStringLiteral("HC"));
    clock.advance(0.3);
    TimedAnimation::runFrame();
    EXPECT_DOUBLE_EQ(bar.progress(), 1.0);
    segment->setDistance(std::nullopt);
    // Without a distance there is no category, and the bar falls back to 0.
    EXPECT_EQ(details.categoryLabel()->stringValue(), QStringLiteral("No category"));
    clock.advance(0.3);
    TimedAnimation::runFrame();
    EXPECT_DOUBLE_EQ(bar.progress(), 0.0);

    popover->closeWindowAndMakeParentKey(false);
    settle();
    // The closed popover no longer listens to the segment.
    segment->setDistance(5000.0);
}

TEST_F(SegmentDetailsPopoverTest, TheHeadingNamesTheLocationAndTheFormShowsTheSegment)
{
    // With no location there is no heading text; with one, the heading names it.
    EXPECT_EQ(SegmentDetailsWindowController::headingForLocation(std::nullopt), QString());
    EXPECT_EQ(SegmentDetailsWindowController::headingForLocation(QStringLiteral("Bergen")), QStringLiteral("New Segment in Bergen"));

    SegmentDetailsWindowController& located = *open(true);
    SegmentDetailsViewController& withHeading = *located.segmentViewController();
    EXPECT_FALSE(withHeading.headingField()->isHidden());
    EXPECT_EQ(withHeading.headingField()->stringValue(), QStringLiteral("New Segment in Bergen"));
    EXPECT_EQ(withHeading.nameField()->stringValue(), QStringLiteral("Fløyen"));
    // A hair space (U+200A) separates the number from the unit.
    EXPECT_EQ(withHeading.figureFields().front()->stringValue(), QStringLiteral("5.00\u200Akm"));
    // A name being typed reaches the segment when Add ends the editing.
    QLineEdit* nameEditor = withHeading.nameField()->lineEditor();
    nameEditor->setText(QStringLiteral("Fløyen climb"));
    // setText alone does not emit textEdited, so the test emits it the way typing would.
    Q_EMIT nameEditor->textEdited(nameEditor->text());
    // Kept so the form without a heading can be shown to be shorter.
    const double headedHeight = withHeading.view()->frame().height();
    withHeading.doneButton()->performClick();
    settle();
    EXPECT_EQ(segment->name(), QStringLiteral("Fløyen climb"));

    SegmentDetailsWindowController& unlocated = *open(false, std::nullopt);
    SegmentDetailsViewController& withoutHeading = *unlocated.segmentViewController();
    EXPECT_TRUE(withoutHeading.headingField()->isHidden());
    // Hiding the heading field shrinks the form's height, not just its contents.
    EXPECT_LT(withoutHeading.view()->frame().height(), headedHeight);
    unlocated.closeWindowAndMakeParentKey(false);
    settle();
}

TEST_F(SegmentDetailsPopoverTest, ScreenshotOfANewSegment)
{
    // This one is on the stack and does not auto-release, so closeImmediatelyAndDoNotNotify ends
    // it before scope exit without a delegate message.
    SegmentDetailsWindowController popover(doc.data, doc.activities[0], segment, QStringLiteral("Bergen, Vestland"), true, &delegate,
                                           &parent, QRectF(400, 500, 20, 20));
    popover.orderFrontWindowUsingAnimation(false);
    clock.advance(1.0);
    TimedAnimation::runFrame();
    QCoreApplication::processEvents();
    Window& shape = *popover.shapeWindow();
    QImage image(shape.widget()->size() + QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
    // A 16-pixel grey margin on each side makes the popover's shape visible in the saved image.
    image.fill(QColor(96, 104, 112));
    QPainter painter(&image);
    painter.drawImage(QPoint(16, 16), shape.widget()->grab().toImage());
    painter.end();
    popover.closeImmediatelyAndDoNotNotify();
    // After one second of animation the bar holds category 3's value of 0.4.
    EXPECT_DOUBLE_EQ(popover.segmentViewController()->categoryView()->progress(), 0.4);
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("views-segment-popover"))));
}
