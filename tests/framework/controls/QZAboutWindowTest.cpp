/*
 * Tests the about-panel controller. Its labels are filled from a QZAboutInfo, and the credits stay
 * hidden unless the credits file holds HTML with visible text. Loaded credits keep their bold and
 * link attributes. The window is borderless and rounded, with a corner close button. A shared
 * controller exists only while the panel is open. The fixture owns a temporary folder for credits
 * files, and it drains the main queue before the base teardown so that deferred releases run
 * inside the test.
 */
#include "framework/controls/QZAboutWindowController.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Layer.h"

#include "platform/ui/UiTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace platform;

namespace {

QZAboutInfo info(const QString& creditsPath)
{
    return QZAboutInfo{QStringLiteral("Tarvik"), QStringLiteral("2.0"), QStringLiteral("100"), QStringLiteral("© The authors"),
                       creditsPath};
}

} // namespace

class QZAboutWindowTest : public tarvik::test::UiTest {
protected:
    void TearDown() override
    {
        MainQueue::drain();
        UiTest::TearDown();
    }
    QTemporaryDir folder;
};

TEST_F(QZAboutWindowTest, ThePanelShowsNameVersionBuildAndCopyrightAndHidesMissingCredits)
{
    // An empty path, a file that does not exist and a folder: none of them can be read as a
    // credits file, so the credits must stay hidden in each case.
    for (const QString& credits : {QString(), folder.filePath(QStringLiteral("absent.html")), folder.path()}) {
        SCOPED_TRACE(credits.toStdString());
        QZAboutWindowController controller(info(credits));
        // The panel is built through window() before any label is read.
        controller.window();
        EXPECT_EQ(controller.nameLabel()->stringValue(), QStringLiteral("Tarvik"));
        EXPECT_EQ(controller.versionLabel()->stringValue(), QStringLiteral("2.0 (100)"));
        EXPECT_EQ(controller.copyrightLabel()->stringValue(), QStringLiteral("© The authors"));
        EXPECT_TRUE(controller.creditsLabel()->isHidden());
        EXPECT_FALSE(controller.nameLabel()->isHidden());
        EXPECT_FALSE(controller.iconView()->image().isNull());
    }
}

TEST_F(QZAboutWindowTest, TheCreditsKeepTheirEmphasisAndLinks)
{
    const QString path = folder.filePath(QStringLiteral("Credits.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The markup holds a bold run and a link, which the checks below look for by character index.
    file.write("<p><b>Maps</b> by <a href=\"https://example.org/maps\">the map makers</a></p>");
    file.close();
    QZAboutWindowController controller(info(path));
    controller.window();
    EXPECT_FALSE(controller.creditsLabel()->isHidden());
    const std::optional<AttributedString>& credits = controller.creditsLabel()->attributedStringValue();
    ASSERT_TRUE(credits);
    // The tags are dropped from the text. Index 0 is "M" in the bold "Maps", index 5 is "b" in the
    // plain "by", and index 10 is "e" in "the", inside the link.
    EXPECT_EQ(credits->string(), QStringLiteral("Maps by the map makers"));
    EXPECT_TRUE(credits->attributesAt(0).font->isBold());
    EXPECT_FALSE(credits->attributesAt(5).font->isBold());
    EXPECT_EQ(credits->attributesAt(10).link, QStringLiteral("https://example.org/maps"));

    QFile empty(folder.filePath(QStringLiteral("Empty.html")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("<html><body> </body></html>");
    empty.close();
    // A body that holds only whitespace gives an empty optional, not an empty string.
    EXPECT_FALSE(QZAttributedStringFromHTMLFile(empty.fileName()));
}

TEST_F(QZAboutWindowTest, TheRoundedPanelHasItsCloseButtonInTheCorner)
{
    QZAboutWindowController controller(info(QString()));
    Window* window = controller.window();
    EXPECT_EQ(window->styleMask(), WindowStyleBorderless);
    EXPECT_FALSE(window->isOpaque());
    EXPECT_TRUE(window->hasShadow());
    const LayerRef& layer = window->contentView()->layer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->cornerRadius(), 12.0);
    EXPECT_TRUE(layer->masksToBounds());
    QZWindowCloseButton* close = controller.windowCloseButton();
    ASSERT_NE(close, nullptr);
    const QRectF s = close->superview()->bounds();
    // In the superview's y-up coordinates, a superview 200 high puts the button's origin at (5,
    // 181).
    EXPECT_EQ(close->frame().topLeft(), QPointF(5, s.height() - 14 - 5));
    EXPECT_EQ(close->superview(), controller.iconView()->superview());
    // The corner button and the regular close button share one action, so both close the panel the
    // same way.
    EXPECT_EQ(close->action(), controller.closeButton()->action());
}

TEST_F(QZAboutWindowTest, OneSharedPanelWhileItIsOpen)
{
    // No shared controller exists before the first showAboutWindow.
    EXPECT_EQ(QZAboutWindowController::sharedController(), nullptr);
    QZAboutWindowController::showAboutWindow();
    QZAboutWindowController* first = QZAboutWindowController::sharedController();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->window()->isVisible());
    QZAboutWindowController::showAboutWindow();
    // A second show reuses the open panel rather than making another.
    EXPECT_EQ(QZAboutWindowController::sharedController(), first);
    QPointer<QWidget> panel(first->window()->widget());
    first->performAction(QStringLiteral("closeWindowButtonClicked:"), nullptr);
    // Closing clears the shared controller at once, while the widget itself survives until queued
    // work runs.
    EXPECT_EQ(QZAboutWindowController::sharedController(), nullptr);
    EXPECT_FALSE(panel.isNull()); // released only after the current event
    MainQueue::drain();
    // The QPointer turns null when the widget is deleted during the drain.
    EXPECT_TRUE(panel.isNull());
    QZAboutWindowController::showAboutWindow();
    ASSERT_NE(QZAboutWindowController::sharedController(), nullptr);
    // The panel is closed again so that no shared controller is left for later tests.
    QZAboutWindowController::sharedController()->closeWindowButtonClicked(nullptr);
}
