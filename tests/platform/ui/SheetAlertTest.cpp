/*
 * Tests window sheets and Alert. Completion handlers run on the main queue after the sheet is
 * gone, so each test drains MainQueue before checking codes. A parent shows one sheet at a time
 * and queues any later ones. Alert buttons answer AlertFirstButtonReturn plus the order in which
 * they were added. Return and Escape are sent as simulated key events with their matching text.
 */
#include "platform/core/Geometry.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/EventSimulator.h"

#include "UiTestSupport.h"

#include <QCheckBox>
#include <QPushButton>

using namespace platform;

namespace {

class SheetTest : public tarvik::test::UiTest {};

// Adds the message text and the buttons Delete, Cancel and Keep in that order, and returns the
// alert for chaining.
Alert& threeButtons(Alert& alert)
{
    alert.setMessageText(QStringLiteral("Delete 3 activities?"));
    alert.setInformativeText(QStringLiteral("This cannot be undone."));
    alert.addButtonWithTitle(QStringLiteral("Delete"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    alert.addButtonWithTitle(QStringLiteral("Keep"));
    return alert;
}

} // namespace

TEST_F(SheetTest, ASheetSitsAtTheTopCentreOfItsParentAndEndsWithItsCode)
{
    Window parent(QRectF(100, 100, 600, 400));
    parent.makeKeyAndOrderFront();
    Window sheet(QRectF(0, 0, 200, 100));
    std::vector<long> codes;
    parent.beginSheet(&sheet, [&](long code) { codes.push_back(code); });
    EXPECT_EQ(parent.attachedSheet(), &sheet);
    EXPECT_EQ(sheet.sheetParent(), &parent);
    EXPECT_TRUE(sheet.isSheet());
    EXPECT_TRUE(sheet.isVisible());
    // Centred on a parent at x 100 with width 600, the 200-wide sheet starts at x 300; its top
    // meets the parent's top at 100 + 400 = 500 in y-up coordinates, so y = 500 − 100 = 400.
    EXPECT_TRUE(rectEqual(sheet.frame(), QRectF(300, 400, 200, 100))) << sheet.frame().x() << " " << sheet.frame().y();
    EXPECT_EQ(sheet.widget()->windowModality(), Qt::WindowModal);

    parent.endSheet(&sheet, ModalResponseOK);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(codes.empty()); // on the main thread, after the sheet is gone
    MainQueue::drain();
    // ModalResponseOK arrives as code 1.
    EXPECT_EQ(codes, (std::vector<long>{1}));
    EXPECT_EQ(parent.attachedSheet(), nullptr);
}

TEST_F(SheetTest, ASecondSheetWaitsUntilTheFirstEnded)
{
    Window parent(QRectF(100, 100, 600, 400));
    parent.orderFront();
    Window first(QRectF(0, 0, 200, 100));
    Window second(QRectF(0, 0, 300, 120));
    QStringList journal;
    parent.beginSheet(&first, [&](long code) { journal << QStringLiteral("first %1").arg(code); });
    // The first sheet is still attached, so the second one waits hidden.
    parent.beginSheet(&second, [&](long code) { journal << QStringLiteral("second %1").arg(code); });
    EXPECT_TRUE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(parent.attachedSheet(), &first);

    parent.endSheet(&first, ModalResponseStop);
    MainQueue::drain();
    // ModalResponseStop arrives as −1000; after it, the queued second sheet is shown.
    EXPECT_EQ(journal, (QStringList{"first -1000"}));
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(parent.attachedSheet(), &second);
    parent.endSheet(&second, ModalResponseContinue);
    MainQueue::drain();
    EXPECT_EQ(journal, (QStringList{"first -1000", "second -1002"}));
}

TEST_F(SheetTest, AlertButtonsAnswerInTheOrderTheyWereAdded)
{
    Window parent(QRectF(100, 100, 600, 400));
    parent.orderFront();
    for (int index = 0; index < 3; ++index) {
        Alert alert;
        threeButtons(alert);
        long answer = 0;
        alert.beginSheetModalForWindow(parent, [&](long response) { answer = response; });
        ASSERT_EQ(alert.buttons().size(), 3u);
        // Clicking button index must answer AlertFirstButtonReturn + index and hide the alert
        // window.
        alert.buttons()[static_cast<size_t>(index)]->click();
        MainQueue::drain();
        EXPECT_EQ(answer, AlertFirstButtonReturn + index);
        EXPECT_FALSE(alert.window()->isVisible());
    }
}

TEST_F(SheetTest, ReturnPressesTheFirstButtonAndEscapeTheCancelButtonOrNothing)
{
    Window parent(QRectF(100, 100, 600, 400));
    parent.orderFront();
    struct Case {
        int key;
        bool withCancel;
        long expected; // 0: no answer
        bool thirdIsEscape = false;
    };
    // Return answers the first button, and Escape answers a button titled Cancel. With no Cancel
    // button, Escape does nothing and the alert keeps running. An escape button set explicitly
    // (Never) answers as the third button.
    for (const Case& c : {Case{Qt::Key_Return, true, AlertFirstButtonReturn}, Case{Qt::Key_Escape, true, AlertSecondButtonReturn},
                          Case{Qt::Key_Escape, false, 0}, Case{Qt::Key_Escape, true, AlertThirdButtonReturn, true}}) {
        Alert alert;
        alert.setMessageText(QStringLiteral("Question"));
        alert.addButtonWithTitle(QStringLiteral("Go"));
        alert.addButtonWithTitle(c.withCancel ? QStringLiteral("Cancel") : QStringLiteral("Later"));
        if (c.thirdIsEscape)
            alert.setEscapeButton(alert.addButtonWithTitle(QStringLiteral("Never")));
        long answer = 0;
        alert.beginSheetModalForWindow(parent, [&](long response) { answer = response; });
        // The key event carries the matching text as well, the ESC character or a carriage return.
        EventSimulator(*alert.window()).key(c.key, {}, c.key == Qt::Key_Escape ? QString(QChar(0x1B)) : QStringLiteral("\r"));
        MainQueue::drain();
        EXPECT_EQ(answer, c.expected) << c.key;
        // The alert is still running exactly when no answer came.
        EXPECT_EQ(alert.isRunning(), c.expected == 0);
    }
}

TEST_F(SheetTest, AnAlertWithoutButtonsGetsOneOKButtonAndRunsModallyUntilAnswered)
{
    Alert alert;
    alert.setMessageText(QStringLiteral("Import finished"));
    alert.setAlertStyle(AlertStyle::Informational);
    alert.setShowsSuppressionButton(true);
    // With no buttons added, layout() supplies a single OK button, so it can be checked before
    // running.
    alert.layout();
    ASSERT_EQ(alert.buttons().size(), 1u);
    EXPECT_EQ(alert.buttons()[0]->text(), QStringLiteral("OK"));
    EXPECT_TRUE(alert.suppressionButton()->isVisibleTo(alert.window()->widget()));
    // runModal blocks, so the box is ticked and OK clicked from inside its loop; the tick must
    // survive after the alert closes.
    MainQueue::async([&] {
        alert.suppressionButton()->setChecked(true);
        alert.buttons()[0]->click();
    });
    EXPECT_EQ(alert.runModal(), AlertFirstButtonReturn);
    EXPECT_TRUE(alert.suppressionButton()->isChecked());
    EXPECT_FALSE(alert.window()->isVisible());
}
