/*
 * Tests the marker popover. The fixture fakes a single screen, fixes a manual clock and shows a
 * parent window. Each title edit then builds a popover, types into its title field and ends it by
 * cancelling, by clicking Done or by closing the window. Advancing the clock, processing events
 * and draining the main queue after each ending lets deferred closing work finish before the
 * marker's title is checked. A second test drives the check boxes in both directions and checks
 * that disconnecting the editor drops its marker.
 */
#include "src/views/TrackPointMarkerWindowController.h"

#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QLineEdit>

using namespace platform;

namespace {

class TrackPointMarkerEditorTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // One 1440 by 900 screen at scale 1 gives the popover's placement fixed bounds.
        Screen::setScreensForTesting({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900), 1.0}});
        parent.makeKeyAndOrderFront();
        marker->setTitle(QStringLiteral("Summit"));
    }
    void TearDown() override
    {
        // Clears the fake screens so later tests see the real ones.
        Screen::setScreensForTesting({});
        UiTest::TearDown();
    }
    // Opens the editor, types a title and ends the way asked.
    void editTitle(const QString& title, const std::function<void(TrackPointMarkerWindowController&)>& end)
    {
        auto* popover = new TrackPointMarkerWindowController(marker, 12, QRectF(200, 200, 10, 10), &parent,
                                                             QRectF(400, 300, 20, 20));
        // The popover deletes itself once it is closed, so editTitle never deletes it.
        popover->setAutoreleasesWhenClosed(true);
        popover->orderFrontWindowUsingAnimation(false);
        QLineEdit* field = popover->markerViewController()->titleField()->lineEditor();
        field->setText(title);
        // Emitted by hand because setText alone does not emit textEdited.
        Q_EMIT field->textEdited(title);
        end(*popover);
        clock.advance(1.0);
        QCoreApplication::processEvents();
        MainQueue::drain();
    }

    ScopedManualClock clock{Date(900000000.0)};
    Window parent{QRectF(100, 100, 800, 600)};
    Ref<TrackPointMarker> marker = TrackPointMarker::markerWithIndex(12);
};

} // namespace

TEST_F(TrackPointMarkerEditorTest, EscapeKeepsTheOldTitleWhileDoneAndClosingCommit)
{
    editTitle(QStringLiteral("Typo"), [](TrackPointMarkerWindowController& popover) { popover.cancelOperation(); });
    EXPECT_EQ(marker->title(), QStringLiteral("Summit"));
    editTitle(QStringLiteral("Top"), [](TrackPointMarkerWindowController& popover) {
        popover.markerViewController()->doneButton()->performClick();
    });
    EXPECT_EQ(marker->title(), QStringLiteral("Top"));
    editTitle(QStringLiteral("Col"), [](TrackPointMarkerWindowController& popover) { popover.closeWindowAndMakeParentKey(true); });
    EXPECT_EQ(marker->title(), QStringLiteral("Col"));
}

TEST_F(TrackPointMarkerEditorTest, TheCheckBoxesSwitchTheMarkersFigures)
{
    // Lives on the stack, so there is no autorelease here.
    TrackPointMarkerWindowController popover(marker, 12, QRectF(), &parent, QRectF(400, 300, 20, 20));
    TrackPointMarkerViewController& editor = *popover.markerViewController();
    // Called only for its effect of building the view before its switch buttons are used.
    editor.view();
    ASSERT_FALSE(marker->showPower());
    editor.switchButton(TrackPointMarker::ShowPower)->performClick();
    EXPECT_TRUE(marker->showPower());
    // Setting the flag on the marker updates the button, so the binding works in both directions.
    marker->setShowHeartrate(true);
    EXPECT_EQ(editor.switchButton(TrackPointMarker::ShowHeartrate)->state(), ControlStateValueOn);
    editor.disconnectObject();
    // After disconnecting, the editor holds no marker.
    EXPECT_EQ(editor.marker(), nullptr);
}
