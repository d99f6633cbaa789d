/*
 * Tests the menu the configuration controller builds for a variable configuration: the entries it
 * lists, how it marks the active one, the editing commands, and how choosing an item reaches the
 * delegate. The first group runs against a plain popup model. The second uses a real pop-up button
 * in a window, with a recording menu runner whose choose function picks the item.
 * RecordingDelegate logs each request; when switches is set, it also switches and rebuilds the
 * menu from inside the call, which the pull-down test depends on.
 */
#include "DocumentPreferencesTestSupport.h"

#include "src/core/library/TarvikDocumentVariableConfigurationController.h"

#include "platform/ui/UiTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPainter>

namespace {

class RecordingDelegate : public TarvikDocumentVariableConfigurationControllerDelegate {
public:
    void variableConfigurationControllerRequestsEditConfigurationItemWithKey(
        TarvikDocumentVariableConfigurationController&, const QString& key, const QString& name, bool isNewItem) override
    {
        // Each request becomes one line, so a test can compare the whole sequence of calls.
        calls << QStringLiteral("edit %1 %2 %3").arg(key, name, isNewItem ? "YES" : "NO");
    }
    void variableConfigurationControllerRequestsNewConfiguration(TarvikDocumentVariableConfigurationController&) override
    {
        calls << QStringLiteral("new");
    }
    void variableConfigurationControllerRequestsRemovalOfActiveConfiguration(
        TarvikDocumentVariableConfigurationController&) override
    {
        calls << QStringLiteral("remove");
    }
    void variableConfigurationControllerRequestsSetActiveConfigurationKey(TarvikDocumentVariableConfigurationController& controller,
                                                                          const std::optional<QString>& key) override
    {
        calls << QStringLiteral("set %1").arg(key.value_or(QStringLiteral("<none>")));
        if (switches && key) { // as the host does: switch, then rebuild the menu
            controller.configuration()->setActiveConfigurationKey(*key);
            controller.setupConfigurationsMenu();
        }
    }
    QStringList calls;
    // Off by default, so that set requests are only logged and leave the configuration and the
    // menu unchanged.
    bool switches = false;
};

// Named configurations under keys "b", "r", "a" and an unnamed default.
TarvikDocumentVariableConfiguration::Ref threeConfigurations()
{
    auto configuration = std::make_shared<TarvikDocumentVariableConfiguration>();
    // Each configuration is made from the default one and then named; the default itself keeps no
    // name.
    const auto base = configuration->defaultConfiguration();
    for (const auto& [key, name] : {std::pair{"b", "Bike"}, {"r", "run"}, {"a", "Alpha"}}) {
        configuration->makeConfigurationForKey(QString::fromLatin1(key), base);
        configuration->renameConfigurationWithKey(QString::fromLatin1(key), QString::fromLatin1(name));
    }
    return configuration;
}

// Titles in order; a hidden item in brackets, a separator as "-", the item that is on with "*".
QStringList linesOf(const platform::Menu& menu)
{
    QStringList lines;
    for (const auto& item : menu.items()) {
        QString line = item->isSeparatorItem() ? QStringLiteral("-") : item->title();
        if (item->isHidden())
            line = QStringLiteral("[%1]").arg(line);
        if (item->state() == platform::ControlStateValueOn)
            line += QLatin1Char('*');
        lines << line;
    }
    return lines;
}

struct Menu {
    // Members are built in declaration order, so delegate and popup exist before controller takes
    // them. Editing and the popup are set before the menu is built.
    explicit Menu(TarvikDocumentVariableConfiguration::Ref configuration, bool editing)
        : controller(std::move(configuration), &delegate)
    {
        controller.setCanEditConfigurations(editing);
        controller.setPopupButton(popup);
        controller.setupConfigurationsMenu();
    }
    QStringList lines() const { return linesOf(popup->menu()); }
    platform::MenuItem* item(const QString& title) const { return popup->menu().itemWithTitle(title); }
    // Sends the item's action to the controller, with the item passed along as sender.
    void choose(const QString& title) { controller.tryToPerform(item(title)->action(), item(title)); }

    RecordingDelegate delegate;
    std::shared_ptr<ConfigurationPopupModel> popup = std::make_shared<ConfigurationPopupModel>();
    TarvikDocumentVariableConfigurationController controller;
};

} // namespace

TEST(VariableConfigurationMenu, EditingListsTitleEntriesAndCommands)
{
    auto configuration = threeConfigurations();
    configuration->setActiveConfigurationKey(QStringLiteral("b"));
    const Menu menu(configuration, true);
    // With editing, a hidden first item holds the active name plus a trailing space as the
    // pull-down title. It is followed by the named entries sorted by name, a separator, and the
    // three commands.
    EXPECT_EQ(menu.lines(), (QStringList{"[Bike ]", "Alpha", "Bike*", "run", "-", "New Configuration…",
                                         "Rename Configuration…", "Delete Configuration"}));
    EXPECT_EQ(menu.popup->title(), "Bike ");
    // The pull-down selects no item, because its title comes from the hidden first item.
    EXPECT_FALSE(menu.popup->selectedItem());
    // Tags follow the sorted order, so Alpha is 0 and run is 2.
    EXPECT_EQ(menu.item("Alpha")->tag(), 0);
    EXPECT_EQ(menu.item("run")->tag(), 2);
    EXPECT_EQ(menu.item("Rename Configuration…")->action(), "renameActiveConfiguration:");
}

TEST(VariableConfigurationMenu, WithoutActiveKeyTheNamedDefaultIsOn)
{
    auto configuration = threeConfigurations();
    // Naming the default gives it an entry, and with no active key that entry is on and selected.
    configuration->renameConfigurationWithKey(QString(), QStringLiteral("Default"));
    const Menu menu(configuration, false);
    EXPECT_EQ(menu.lines(), (QStringList{"Alpha", "Bike", "Default*", "run"}));
    EXPECT_EQ(menu.popup->selectedItem(), menu.item("Default"));
}

TEST(VariableConfigurationMenu, UnnamedConfigurationsGiveNoEntriesAndNoSelection)
{
    // A configuration holding only the unnamed default yields an empty menu.
    const Menu menu(std::make_shared<TarvikDocumentVariableConfiguration>(), false);
    EXPECT_TRUE(menu.lines().isEmpty());
    EXPECT_FALSE(menu.popup->selectedItem());
}

TEST(VariableConfigurationMenu, ActionsGoToTheDelegate)
{
    auto configuration = threeConfigurations();
    configuration->setActiveConfigurationKey(QStringLiteral("r"));
    Menu menu(configuration, true);
    // Alpha sends set with its key a. Rename asks to edit the active configuration r under its
    // name as an existing item.
    menu.choose(QStringLiteral("Alpha"));
    menu.choose(QStringLiteral("Rename Configuration…"));
    menu.choose(QStringLiteral("New Configuration…"));
    menu.choose(QStringLiteral("Delete Configuration"));
    EXPECT_EQ(menu.delegate.calls, (QStringList{"set a", "edit r run NO", "new", "remove"}));

    menu.delegate.calls.clear();
    // A tag that matches no entry sends nothing, while null asks to clear the active key.
    const auto stray = platform::MenuItem::make(QStringLiteral("stray"));
    stray->setTag(7);
    menu.controller.setActiveConfiguration(stray.get());
    menu.controller.setActiveConfiguration(nullptr);
    EXPECT_EQ(menu.delegate.calls, QStringList{"set <none>"});
}

TEST(VariableConfigurationMenu, ATakenTitleReplacesTheEarlierItem)
{
    auto configuration = std::make_shared<TarvikDocumentVariableConfiguration>();
    // Two configurations given the same name produce one entry; the later one, y, keeps it with
    // tag 1.
    for (const char* key : {"x", "y"}) {
        configuration->makeConfigurationForKey(QString::fromLatin1(key), configuration->defaultConfiguration());
        configuration->renameConfigurationWithKey(QString::fromLatin1(key), QStringLiteral("Same"));
    }
    const Menu menu(configuration, false);
    EXPECT_EQ(menu.lines(), QStringList{"Same"});
    EXPECT_EQ(menu.item("Same")->tag(), 1);
}

namespace {

class VariableConfigurationPopUpButton : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The runner records every menu it is asked to show and answers with the pick from its
        // choose function.
        runner = tarvik::test::installRecordingMenuRunner();
    }

    // The menu on a real pop-up button in a window: a pull-down with editing.
    void build(TarvikDocumentVariableConfiguration::Ref configuration, bool editing)
    {
        // The editing flag also makes the button a pull-down, so the button's form matches the
        // controller's mode.
        button = new platform::PopUpButton(QRectF(16, 262, 170, 26), editing);
        window.contentView()->addSubview(button);
        controller = std::make_unique<TarvikDocumentVariableConfigurationController>(std::move(configuration), &delegate);
        controller->setCanEditConfigurations(editing);
        controller->setPopupButton(std::make_shared<PopUpButtonConfigurationPopup>(button));
        controller->setupConfigurationsMenu();
    }
    QStringList lines() const { return linesOf(*button->menu()); }
    // The text the hosted combo box shows, which is the title visible on the button.
    QString shownTitle() const { return static_cast<const QComboBox*>(button->hostedWidget())->currentText(); }

    std::shared_ptr<tarvik::test::MenuRunnerLog> runner;
    platform::Window window{QRectF(100, 100, 320, 300)};
    platform::PopUpButton* button = nullptr;
    RecordingDelegate delegate;
    std::unique_ptr<TarvikDocumentVariableConfigurationController> controller;
};

// The person's pick from the menu as the runner shows it, by title.
std::function<platform::MenuItem*(const platform::MenuRunner::Request&)> pick(const QString& title)
{
    return [title](const platform::MenuRunner::Request& request) { return request.menu->itemWithTitle(title); };
}

} // namespace

TEST_F(VariableConfigurationPopUpButton, APullDownShowsTheActiveNameAndSwitchesOnAPick)
{
    auto configuration = threeConfigurations();
    configuration->setActiveConfigurationKey(QStringLiteral("b"));
    // The delegate switches and rebuilds the menu from within the pick, so the menu reflects the
    // new active entry afterwards.
    delegate.switches = true;
    build(configuration, true);
    EXPECT_EQ(lines(), (QStringList{"[Bike ]", "Alpha", "Bike*", "run", "-", "New Configuration…",
                                    "Rename Configuration…", "Delete Configuration"}));
    EXPECT_EQ(shownTitle(), "Bike ");
    EXPECT_EQ(button->indexOfSelectedItem(), -1);

    runner->choose = pick(QStringLiteral("Alpha"));
    button->popUpMenu();
    ASSERT_EQ(runner->shown.size(), 1u);
    // The runner is given the hidden title item along with enabled entries.
    EXPECT_TRUE(runner->shown[0].items[0].hidden);
    EXPECT_TRUE(runner->shown[0].items[1].enabled);
    EXPECT_EQ(delegate.calls, QStringList{"set a"});
    // The host rebuilt the menu from within the pick.
    EXPECT_EQ(lines().mid(0, 4), (QStringList{"[Alpha ]", "Alpha*", "Bike", "run"}));
    EXPECT_EQ(shownTitle(), "Alpha ");

    runner->choose = pick(QStringLiteral("Rename Configuration…"));
    button->popUpMenu();
    EXPECT_EQ(delegate.calls.last(), "edit a Alpha NO");
}

TEST_F(VariableConfigurationPopUpButton, APopUpListSelectsTheActiveEntry)
{
    auto configuration = threeConfigurations();
    configuration->setActiveConfigurationKey(QStringLiteral("r"));
    build(configuration, false);
    // Without editing there is no title item and there are no commands, and the active entry is
    // the button's selection.
    EXPECT_EQ(lines(), (QStringList{"Alpha", "Bike", "run*"}));
    EXPECT_EQ(button->titleOfSelectedItem(), "run");
    EXPECT_EQ(shownTitle(), "run");
    QString opensAt;
    runner->choose = [&](const platform::MenuRunner::Request& request) {
        // A pop-up list opens positioned at its selected entry.
        opensAt = request.positioningItem->title();
        return request.menu->itemWithTitle(QStringLiteral("Bike"));
    };
    button->popUpMenu();
    EXPECT_EQ(opensAt, "run");
    EXPECT_EQ(delegate.calls, QStringList{"set b"});
    // Without switches the delegate only records the request, yet the button itself still selects
    // the picked entry.
    EXPECT_EQ(button->titleOfSelectedItem(), "Bike");
}

TEST_F(VariableConfigurationPopUpButton, UnnamedConfigurationsLeaveAnEmptyPopUp)
{
    build(std::make_shared<TarvikDocumentVariableConfiguration>(), false);
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(button->indexOfSelectedItem(), -1);
    EXPECT_EQ(shownTitle(), "");
    // With no items, the runner is never asked to show a menu.
    button->popUpMenu();
    EXPECT_TRUE(runner->shown.empty());
}

TEST_F(VariableConfigurationPopUpButton, AButtonThatIsGoneTakesTheMenuIntoASpare)
{
    build(threeConfigurations(), true);
    delete button;
    // After the button is deleted, rebuilding still fills a menu of all eight items on the popup
    // the controller holds.
    controller->setupConfigurationsMenu();
    EXPECT_EQ(controller->popupButton()->menu().numberOfItems(), 8);
}

TEST_F(VariableConfigurationPopUpButton, ScreenshotOfTheOpenPullDown)
{
    auto configuration = threeConfigurations();
    configuration->setActiveConfigurationKey(QStringLiteral("b"));
    build(configuration, true);
    QImage menuImage;
    // Instead of choosing, the runner renders the menu it was given into an image and returns no
    // pick, so the delegate receives nothing.
    runner->choose = [&](const platform::MenuRunner::Request& request) -> platform::MenuItem* {
        std::unique_ptr<QMenu> menu(request.menu->makeQMenu());
        menu->adjustSize();
        menuImage = menu->grab().toImage();
        return nullptr;
    };
    // Showing the window and running pending events lets the grab below draw a laid-out button.
    window.orderFront();
    QCoreApplication::processEvents();
    button->popUpMenu();
    ASSERT_FALSE(menuImage.isNull());

    QImage image = window.widget()->grab().toImage();
    QPainter painter(&image);
    // The menu opens under the button.
    const QPoint under = button->qtGlobalPoint(QPointF(0, 0)) - window.widget()->mapToGlobal(QPoint(0, 0));
    ASSERT_LE(under.y() + menuImage.height(), image.height());
    painter.drawImage(under, menuImage);
    painter.end();
    // TARVIK_SCREENSHOT_DIR comes from the build, and the folder is created if it does not exist
    // yet.
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_DIR));
    ASSERT_TRUE(image.save(QDir(QStringLiteral(TARVIK_SCREENSHOT_DIR)).filePath("library-configuration-menu.png")));
}
