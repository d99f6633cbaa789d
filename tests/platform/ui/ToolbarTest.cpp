/*
 * Tests Toolbar with a delegate that builds items from identifiers and records item creation and
 * the add and remove notices. SetUp clears the stored configuration for the fixture's identifier.
 * make() then builds a toolbar with autosave on, so a later toolbar with the same identifier reads
 * what an earlier one stored. The tests cover the default items, keeping order, mode and
 * visibility, ignoring damaged stored data, validation through the target, hiding, and the
 * customization dialog.
 */
#include "platform/core/Geometry.h"
#include "platform/archive/UserDefaults.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ToolbarCustomizationDialog.h"
#include "platform/ui/Window.h"

#include "UiTestSupport.h"

#include <QListWidget>

using namespace platform;

namespace {

// Offers import, export, sync and search; starts with import, a space, export and sync.
class Delegate : public ToolbarDelegate {
public:
    // Records an identifier only when the item is about to be inserted. Label and action come from
    // the identifier, so "sync" gets the action "sync:".
    ToolbarItemRef itemForItemIdentifier(Toolbar&, const QString& identifier, bool willBeInserted) override
    {
        if (willBeInserted)
            made << identifier;
        auto item = std::make_shared<ToolbarItem>(identifier);
        item->setLabel(identifier);
        item->setAction(identifier + QLatin1Char(':'));
        return item;
    }
    // allowed is a public member, so a test can narrow it before building a toolbar.
    QStringList allowedItemIdentifiers(Toolbar&) override { return allowed; }
    QStringList defaultItemIdentifiers(Toolbar&) override
    {
        return {QStringLiteral("import"), ToolbarSpaceItemIdentifier, QStringLiteral("export"), QStringLiteral("sync")};
    }
    // The item comes from the notification's userInfo under ToolbarItemKey.
    void toolbarWillAddItem(const Notification& n) override { added << n.userInfo.value(ToolbarItemKey).value<ToolbarItemRef>()->itemIdentifier(); }
    void toolbarDidRemoveItem(const Notification& n) override { removed << n.userInfo.value(ToolbarItemKey).value<ToolbarItemRef>()->itemIdentifier(); }

    QStringList allowed{QStringLiteral("import"), QStringLiteral("export"), QStringLiteral("sync"), QStringLiteral("search"),
                        ToolbarSpaceItemIdentifier, ToolbarFlexibleSpaceItemIdentifier};
    QStringList made, added, removed;
};

// Takes import: and export: through its action table but refuses, during validation, the item
// whose identifier is "export".
class Refusing : public ActionTarget, public ToolbarItemValidation {
    PLATFORM_ACTION_TABLE
public:
    void act() {}
    bool validateToolbarItem(ToolbarItem& item) override { return item.itemIdentifier() != QStringLiteral("export"); }
};

const ActionTable& Refusing::staticActionTable()
{
    // Both selectors map to the empty act(). sync: is not in the table, so this target does not
    // take the sync item's action.
    static const ActionTable table = ActionTableBuilder<Refusing>(nullptr)
                                         .action(QStringLiteral("import:"), &Refusing::act)
                                         .action(QStringLiteral("export:"), &Refusing::act)
                                         .build();
    return table;
}

class ToolbarTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Without this, the configuration autosaved by an earlier test would replace the defaults
        // here.
        UserDefaults::standard().removeObjectForKey(Toolbar::defaultsKey(kIdentifier));
    }
    std::shared_ptr<Toolbar> make(Delegate& delegate)
    {
        auto toolbar = std::make_shared<Toolbar>(kIdentifier);
        toolbar->setAutosavesConfiguration(true);
        toolbar->setDelegate(&delegate);
        return toolbar;
    }
    const QString kIdentifier = QStringLiteral("TestMainToolbar");
};

} // namespace

TEST_F(ToolbarTest, AToolbarStartsWithTheDefaultItemsMadeWhenInsertedAndNotifiesAdditionsAndRemovals)
{
    Delegate delegate;
    auto toolbar = make(delegate);
    EXPECT_EQ(toolbar->itemIdentifiers(), (QStringList{"import", ToolbarSpaceItemIdentifier, "export", "sync"}));
    // Only the delegate's own items are made through it; the standard space item is absent from
    // made.
    EXPECT_EQ(delegate.made, (QStringList{"import", "export", "sync"})); // standard items are the toolbar's own
    // The add notices arrive in the same order as the items.
    EXPECT_EQ(delegate.added, toolbar->itemIdentifiers());
    toolbar->removeItemAtIndex(1);
    EXPECT_EQ(delegate.removed, (QStringList{ToolbarSpaceItemIdentifier}));
    toolbar->insertItemWithItemIdentifier(QStringLiteral("unknown"), 0);
    // "unknown" is not in the allowed list, so the count stays at 3.
    EXPECT_EQ(toolbar->items().size(), 3u); // not allowed: not inserted
}

TEST_F(ToolbarTest, ACustomisedOrderSurvivesInANewToolbarAndIdentifiersNoLongerAllowedAreDropped)
{
    {
        Delegate delegate;
        auto toolbar = make(delegate);
        toolbar->removeItemAtIndex(1);   // the space
        // After the space is removed the items are import, export, sync, so moving index 2 to 0
        // puts sync first.
        toolbar->moveItem(2, 0);         // sync first
        toolbar->setDisplayMode(ToolbarDisplayMode::IconOnly);
        EXPECT_EQ(toolbar->itemIdentifiers(), (QStringList{"sync", "import", "export"}));
    }
    {
        Delegate delegate;
        auto toolbar = make(delegate);
        EXPECT_EQ(toolbar->itemIdentifiers(), (QStringList{"sync", "import", "export"}));
        EXPECT_EQ(toolbar->displayMode(), ToolbarDisplayMode::IconOnly);
    }
    {
        Delegate delegate;
        delegate.allowed.removeAll(QStringLiteral("import"));
        auto toolbar = make(delegate);
        // The stored order sync, import, export loses import, which is no longer allowed, and
        // keeps the rest in order.
        EXPECT_EQ(toolbar->itemIdentifiers(), (QStringList{"sync", "export"}));
    }
}

TEST_F(ToolbarTest, AStoredConfigurationThatDoesNotParseIsIgnored)
{
    // The damaged cases are a bare string, items that are not a list, a display mode of 9, and
    // items that are numbers. Each one falls back to the default items and mode.
    for (const QVariant& damaged : {QVariant(QStringLiteral("nonsense")),
                                    QVariant(QVariantMap{{"items", 5}, {"displayMode", 2}, {"visible", true}}),
                                    QVariant(QVariantMap{{"items", QStringList{"sync"}}, {"displayMode", 9}, {"visible", true}}),
                                    QVariant(QVariantMap{{"items", QVariantList{1, 2}}, {"displayMode", 1}, {"visible", true}})}) {
        UserDefaults::standard().setObject(damaged, Toolbar::defaultsKey(kIdentifier));
        Delegate delegate;
        auto toolbar = make(delegate);
        EXPECT_EQ(toolbar->itemIdentifiers(), (QStringList{"import", ToolbarSpaceItemIdentifier, "export", "sync"}));
        EXPECT_EQ(toolbar->displayMode(), ToolbarDisplayMode::Default);
    }
}

TEST_F(ToolbarTest, ItemsAreValidatedByTheirTargetAndWithoutATakerDisabled)
{
    Delegate delegate;
    auto toolbar = make(delegate);
    Refusing target;
    for (const ToolbarItemRef& item : toolbar->items())
        item->setTarget(&target);
    toolbar->validateVisibleItems();
    EXPECT_TRUE(toolbar->itemWithIdentifier(QStringLiteral("import"))->isEnabled());
    EXPECT_FALSE(toolbar->itemWithIdentifier(QStringLiteral("export"))->isEnabled());
    // Validation turns off export, which the target refuses, and sync, which no target takes,
    // while import stays enabled.
    EXPECT_FALSE(toolbar->itemWithIdentifier(QStringLiteral("sync"))->isEnabled()); // the target does not answer sync:
}

TEST_F(ToolbarTest, HidingTheToolbarNotifiesItsObserversAndGivesTheContentTheRoom)
{
    Delegate delegate;
    auto toolbar = make(delegate);
    Window window(QRectF(100, 100, 500, 300));
    window.setToolbar(toolbar);
    // While the toolbar shows, the content view loses the toolbar's height.
    EXPECT_EQ(window.contentView()->frame().height(), 300 - toolbar->height());
    int changes = 0;
    auto token = toolbar->observe(QStringLiteral("visible"), 0, [&](const KeyValueChange&) { ++changes; });
    // Sent through the window, the action flips visibility once; the observer sees a single
    // change.
    window.tryToPerform(QStringLiteral("toggleToolbarShown:"), nullptr);
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(window.contentView()->frame().height(), 300);
    // The window frame stays the same, and the content view grows back to the full 300.
    EXPECT_TRUE(rectEqual(window.frame(), QRectF(100, 100, 500, 300)));
    // Visibility is part of the stored configuration.
    Delegate again;
    // A new toolbar with the same identifier starts hidden, because visibility was autosaved.
    EXPECT_FALSE(make(again)->isVisible());
}

TEST_F(ToolbarTest, TheCustomisationDialogAddsRemovesReordersAndRestoresTheDefaultSet)
{
    Delegate delegate;
    auto toolbar = make(delegate);
    toolbar->setAllowsUserCustomization(true);
    toolbar->runCustomizationPalette();
    ToolbarCustomizationDialog* dialog = toolbar->customizationDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->allowedList()->count(), delegate.allowed.size());
    dialog->currentList()->setCurrentRow(3);
    // With row 3 (sync) current, the added item goes after it, giving import, space, export, sync,
    // search. Removing index 0 and moving index 2 to the front then gives sync, space, export,
    // search.
    dialog->addAllowedItem(3); // search, after sync
    dialog->removeItem(0);     // import
    dialog->moveItem(2, 0);    // sync to the front
    EXPECT_EQ(toolbar->itemIdentifiers(), (QStringList{"sync", ToolbarSpaceItemIdentifier, "export", "search"}));
    EXPECT_EQ(dialog->currentList()->item(3)->text(), QStringLiteral("search"));
    // The items return to the delegate's default set.
    dialog->restoreDefaults();
    EXPECT_EQ(toolbar->itemIdentifiers(), (QStringList{"import", ToolbarSpaceItemIdentifier, "export", "sync"}));
}
