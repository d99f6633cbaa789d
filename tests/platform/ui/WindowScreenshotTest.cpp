/*
 * Builds two window scenes, saves each as a screenshot through screenshotPath, and checks the
 * layout they show. The first is a titled window with a main menu and a three-button alert sheet;
 * the second is an icon-only toolbar with its customisation dialog beside the window. desktopShot
 * composes the widgets at their global positions on one backdrop, ActivityRows fills the content
 * with sample rows, and IconDelegate builds toolbar items whose "run:" action goes to a Commands
 * target. The fixture clears the shared main menu before the base teardown.
 */
#include "platform/core/MainQueue.h"
#include "support/Screenshots.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ToolbarCustomizationDialog.h"

#include "UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

using namespace platform;

using tarvik::test::screenshotPath;

namespace {

// The offscreen platform draws no window decorations: each window is drawn where it stands on
// the screen under a plain title bar with its title, as a desktop would frame it.
QImage desktopShot(const std::vector<QWidget*>& windows)
{
    constexpr int kTitleBar = 26;
    constexpr int kMargin = 16;
    // A sheet has no title bar of its own.
    const auto titleBarHeight = [](const QWidget* window) { return window->windowTitle().isEmpty() ? 0 : kTitleBar; };
    QRect area;
    for (QWidget* window : windows)
        area |= window->geometry().adjusted(0, -titleBarHeight(window), 0, 0);
    area.adjust(-kMargin, -kMargin, kMargin, kMargin);
    // For a titled window at Qt (120, 160), the area's top-left becomes (120 - 16, 160 - 26 - 16)
    // = (104, 118).
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(QColor(96, 104, 112));
    QPainter painter(&image);
    // Shifting by the area's top-left lets each window be painted at its global geometry.
    painter.translate(-area.topLeft());
    for (QWidget* window : windows) {
        const QRect frame = window->geometry();
        const QRect titleBar(frame.left(), frame.top() - titleBarHeight(window), frame.width(), titleBarHeight(window));
        painter.fillRect(titleBar, QColor(222, 222, 222));
        painter.setPen(QColor(60, 60, 60));
        painter.drawText(titleBar, Qt::AlignCenter, window->windowTitle());
        // The widget's own rendering goes under the title bar, at the window's top-left.
        painter.drawImage(frame.topLeft(), window->grab().toImage());
        painter.setPen(QColor(150, 150, 150));
        // Shrinking by 1 keeps the 1-pixel outline inside the window and title bar area.
        painter.drawRect(frame.united(titleBar).adjusted(0, 0, -1, -1));
    }
    return image;
}

// Six top-level titles, each with a one-item submenu; the alert test expects six actions on the
// menu bar.
std::shared_ptr<Menu> applicationMenu()
{
    auto mainMenu = Menu::make();
    for (const QString& title : {QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("View"),
                                 QStringLiteral("Activity"), QStringLiteral("Window"), QStringLiteral("Help")}) {
        auto submenu = Menu::make(title);
        submenu->addItem(title + QStringLiteral(" Item"), QStringLiteral("noResponderTakesThis:"));
        mainMenu->addItem(title, QString())->setSubmenu(submenu);
    }
    return mainMenu;
}

// A few rows of activities, as the log's list shows them.
class ActivityRows : public View {
public:
    using View::View;
    void drawRect(QPainter& painter, const QRectF&) override
    {
        const QStringList rows{QStringLiteral("Morning Ride          42.3 km   1:32:10"),
                               QStringLiteral("Tempo Run             12.0 km     54:31"),
                               QStringLiteral("Recovery Ride         25.8 km     58:02"),
                               QStringLiteral("Long Run              21.1 km   1:49:45"),
                               QStringLiteral("Intervals              9.6 km     48:20"),
                               QStringLiteral("Commute                8.2 km     21:13")};
        TextAttributes attributes;
        attributes.font = Font::systemFont(12.0);
        attributes.foregroundColor = SystemColors::label();
        const QRectF b = bounds();
        for (int i = 0; i < rows.size(); ++i) {
            // Rows are laid out down from the top of y-up bounds: row i spans height - (i + 1) ×
            // 24 to height - i × 24, so with height 320 row 0 covers 296 to 320.
            const QRectF row(0, b.height() - (i + 1) * 24.0, b.width(), 24.0);
            // Odd rows get a light band, so the rows alternate.
            if (i % 2)
                painter.fillRect(row, QColor(244, 245, 247));
            // The text starts 12 points in and 5 points above the row's low edge.
            drawTextAtPoint(painter, rows[i], QPointF(12, row.y() + 5), attributes);
        }
    }
};

// Takes every toolbar command, so that the items show enabled.
class Commands : public ActionTarget {
    PLATFORM_ACTION_TABLE
public:
    void run() {}
};

const ActionTable& Commands::staticActionTable()
{
    // The table is built once, on first call, and maps "run:" to run.
    static const ActionTable table = ActionTableBuilder<Commands>(nullptr).action(QStringLiteral("run:"), &Commands::run).build();
    return table;
}

// Toolbar items with small drawn icons, shown without labels.
class IconDelegate : public ToolbarDelegate {
public:
    ToolbarItemRef itemForItemIdentifier(Toolbar&, const QString& identifier, bool) override
    {
        auto item = std::make_shared<ToolbarItem>(identifier);
        item->setLabel(identifier);
        item->setPaletteLabel(identifier);
        item->setToolTip(identifier);
        item->setAction(QStringLiteral("run:"));
        item->setTarget(&commands);
        // Each icon's hue is 60 degrees times the identifier's position in allowed: Import 0,
        // Export 60, Sync 120.
        const int hue = int(allowed.indexOf(identifier)) * 60;
        // A 24 × 24 image at scale 1 with a rounded square inset by 3 points.
        item->setImage(Image::drawn(QSizeF(24, 24), 1.0, [hue](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor::fromHsv(hue, 160, 210));
            painter.setPen(QPen(QColor::fromHsv(hue, 200, 120), 1.5));
            painter.drawRoundedRect(QRectF(3, 3, 18, 18), 5, 5);
        }));
        return item;
    }
    QStringList allowedItemIdentifiers(Toolbar&) override { return allowed; }
    QStringList defaultItemIdentifiers(Toolbar&) override
    {
        // Four default items, which the customisation test expects in the current list.
        return {QStringLiteral("Import"), QStringLiteral("Export"), ToolbarFlexibleSpaceItemIdentifier,
                QStringLiteral("Search")};
    }

    // Items keep a pointer to this member, so the delegate must outlive the toolbar; the test
    // declares it first.
    Commands commands;
    QStringList allowed{QStringLiteral("Import"), QStringLiteral("Export"), QStringLiteral("Sync"),
                        QStringLiteral("Search"), QStringLiteral("Inspector"), ToolbarSpaceItemIdentifier,
                        ToolbarFlexibleSpaceItemIdentifier, ToolbarSeparatorItemIdentifier};
};

class WindowScreenshotTest : public tarvik::test::UiTest {
protected:
    void TearDown() override
    {
        // Clears the menu set by the alert test so that it does not carry over into later tests.
        Application::shared().setMainMenu(nullptr);
        UiTest::TearDown();
    }
};

} // namespace

TEST_F(WindowScreenshotTest, ATitledWindowWithAnAttachedAlertSheetOfThreeButtons)
{
    Application::shared().setMainMenu(applicationMenu());
    Window window(QRectF(120, 160, 560, 320));
    window.setTitle(QStringLiteral("Training Log"));
    window.setContentView(new ActivityRows(QRectF(0, 0, 560, 320)));
    window.makeKeyAndOrderFront();
    ASSERT_NE(window.menuBar(), nullptr);

    Alert alert;
    alert.setMessageText(QStringLiteral("Delete 3 activities?"));
    alert.setInformativeText(QStringLiteral("Their tracks and notes are removed from the log."));
    alert.addButtonWithTitle(QStringLiteral("Delete"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    alert.addButtonWithTitle(QStringLiteral("Keep Tracks"));
    long response = 0;
    // The handler only records the code of the button that ended the sheet.
    alert.beginSheetModalForWindow(window, [&](long code) { response = code; });
    // Lets the sheet show before its widget is checked and grabbed.
    QCoreApplication::processEvents();
    QWidget* sheet = alert.window()->widget();
    ASSERT_TRUE(sheet->isVisible());

    // The sheet has no title, so desktopShot gives it no title bar.
    const QImage image = desktopShot({window.widget(), sheet});
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("platform-ui-alert-sheet"))));
    // The sheet hangs from the content's top edge, below the menu bar, centred.
    const QRect parent = window.widget()->geometry();
    EXPECT_NEAR(sheet->geometry().center().x(), parent.center().x(), 1);
    // The sheet's top sits exactly the menu bar's height below the window widget's top.
    EXPECT_EQ(sheet->geometry().top(), parent.top() + window.menuBar()->height());
    EXPECT_EQ(window.menuBar()->actions().size(), 6);
    for (QPushButton* button : alert.buttons())
        EXPECT_TRUE(button->isVisible());

    // Clicking the third button yields 1002 once the main queue is drained and the queued handler
    // has run.
    alert.buttons()[2]->click();
    MainQueue::drain();
    EXPECT_EQ(response, 1002);
}

TEST_F(WindowScreenshotTest, AnIconOnlyToolbarWithItsCustomisationDialog)
{
    IconDelegate delegate;
    auto toolbar = std::make_shared<Toolbar>(QStringLiteral("ScreenshotToolbar"));
    toolbar->setDelegate(&delegate);
    toolbar->setDisplayMode(ToolbarDisplayMode::IconOnly);
    toolbar->setAllowsUserCustomization(true);
    Window window(QRectF(120, 120, 520, 240));
    window.setTitle(QStringLiteral("Training Log"));
    window.setContentView(new ActivityRows(QRectF(0, 0, 520, 240)));
    window.setToolbar(toolbar);
    window.makeKeyAndOrderFront();
    toolbar->runCustomizationPalette();
    ToolbarCustomizationDialog* dialog = toolbar->customizationDialog();
    ASSERT_NE(dialog, nullptr);
    // Beside the window, so that both show whole.
    const QRect parent = window.widget()->geometry();
    // Places the dialog 24 pixels right of the window, aligned with its top.
    dialog->move(parent.right() + 24, parent.top());
    QCoreApplication::processEvents();

    const QImage image = desktopShot({window.widget(), dialog});
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("platform-ui-toolbar-customization"))));
    const auto buttons = toolbar->widget()->findChildren<QToolButton*>();
    // Four default items give three buttons, so the check expects the flexible space to add none.
    ASSERT_EQ(buttons.size(), 3);
    for (const QToolButton* button : buttons) {
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_TRUE(button->isVisible());
    }
    // The allowed list shows every identifier the delegate allows, including the space and
    // separator kinds.
    EXPECT_EQ(dialog->allowedList()->count(), delegate.allowed.size());
    EXPECT_EQ(dialog->currentList()->count(), 4);
}
