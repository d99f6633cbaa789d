#include "DocumentPreferencesTestSupport.h"

#include "src/core/library/TarvikDocumentVariableConfigurationController.h"

namespace {

class RecordingDelegate : public TarvikDocumentVariableConfigurationControllerDelegate {
public:
    void variableConfigurationControllerRequestsEditConfigurationItemWithKey(
        TarvikDocumentVariableConfigurationController&, const QString& key, const QString& name, bool isNewItem) override
    {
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
    void variableConfigurationControllerRequestsSetActiveConfigurationKey(TarvikDocumentVariableConfigurationController&,
                                                                          const std::optional<QString>& key) override
    {
        calls << QStringLiteral("set %1").arg(key.value_or(QStringLiteral("<none>")));
    }
    QStringList calls;
};

// Named configurations under keys "b", "r", "a" and an unnamed default.
TarvikDocumentVariableConfiguration::Ref threeConfigurations()
{
    auto configuration = std::make_shared<TarvikDocumentVariableConfiguration>();
    const auto base = configuration->defaultConfiguration();
    for (const auto& [key, name] : {std::pair{"b", "Bike"}, {"r", "run"}, {"a", "Alpha"}}) {
        configuration->makeConfigurationForKey(QString::fromLatin1(key), base);
        configuration->renameConfigurationWithKey(QString::fromLatin1(key), QString::fromLatin1(name));
    }
    return configuration;
}

struct Menu {
    explicit Menu(TarvikDocumentVariableConfiguration::Ref configuration, bool editing)
        : controller(std::move(configuration), &delegate)
    {
        controller.setCanEditConfigurations(editing);
        controller.setPopupButton(popup);
        controller.setupConfigurationsMenu();
    }
    // Titles in order; a hidden item in brackets, a separator as "-", the item that is on with "*".
    QStringList lines() const
    {
        QStringList lines;
        for (const auto& item : popup->menu().items()) {
            QString line = item->isSeparatorItem() ? QStringLiteral("-") : item->title();
            if (item->isHidden())
                line = QStringLiteral("[%1]").arg(line);
            if (item->state() == platform::ControlStateValueOn)
                line += QLatin1Char('*');
            lines << line;
        }
        return lines;
    }
    platform::MenuItem* item(const QString& title) const { return popup->menu().itemWithTitle(title); }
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
    EXPECT_EQ(menu.lines(), (QStringList{"[Bike ]", "Alpha", "Bike*", "run", "-", "New Configuration…",
                                         "Rename Configuration…", "Delete Configuration"}));
    EXPECT_EQ(menu.popup->title(), "Bike ");
    EXPECT_FALSE(menu.popup->selectedItem());
    EXPECT_EQ(menu.item("Alpha")->tag(), 0);
    EXPECT_EQ(menu.item("run")->tag(), 2);
    EXPECT_EQ(menu.item("Rename Configuration…")->action(), "renameActiveConfiguration:");
}

TEST(VariableConfigurationMenu, WithoutActiveKeyTheNamedDefaultIsOn)
{
    auto configuration = threeConfigurations();
    configuration->renameConfigurationWithKey(QString(), QStringLiteral("Default"));
    const Menu menu(configuration, false);
    EXPECT_EQ(menu.lines(), (QStringList{"Alpha", "Bike", "Default*", "run"}));
    EXPECT_EQ(menu.popup->selectedItem(), menu.item("Default"));
}

TEST(VariableConfigurationMenu, UnnamedConfigurationsGiveNoEntriesAndNoSelection)
{
    const Menu menu(std::make_shared<TarvikDocumentVariableConfiguration>(), false);
    EXPECT_TRUE(menu.lines().isEmpty());
    EXPECT_FALSE(menu.popup->selectedItem());
}

TEST(VariableConfigurationMenu, ActionsGoToTheDelegate)
{
    auto configuration = threeConfigurations();
    configuration->setActiveConfigurationKey(QStringLiteral("r"));
    Menu menu(configuration, true);
    menu.choose(QStringLiteral("Alpha"));
    menu.choose(QStringLiteral("Rename Configuration…"));
    menu.choose(QStringLiteral("New Configuration…"));
    menu.choose(QStringLiteral("Delete Configuration"));
    EXPECT_EQ(menu.delegate.calls, (QStringList{"set a", "edit r run NO", "new", "remove"}));

    menu.delegate.calls.clear();
    const auto stray = platform::MenuItem::make(QStringLiteral("stray"));
    stray->setTag(7);
    menu.controller.setActiveConfiguration(stray.get());
    menu.controller.setActiveConfiguration(nullptr);
    EXPECT_EQ(menu.delegate.calls, QStringList{"set <none>"});
}

TEST(VariableConfigurationMenu, ATakenTitleReplacesTheEarlierItem)
{
    auto configuration = std::make_shared<TarvikDocumentVariableConfiguration>();
    for (const char* key : {"x", "y"}) {
        configuration->makeConfigurationForKey(QString::fromLatin1(key), configuration->defaultConfiguration());
        configuration->renameConfigurationWithKey(QString::fromLatin1(key), QStringLiteral("Same"));
    }
    const Menu menu(configuration, false);
    EXPECT_EQ(menu.lines(), QStringList{"Same"});
    EXPECT_EQ(menu.item("Same")->tag(), 1);
}
