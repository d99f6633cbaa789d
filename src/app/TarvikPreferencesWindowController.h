#pragma once

#include "framework/common/AppPreferences.h"
#include "platform/core/Object.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Action.h"
#include "platform/ui/Button.h"
#include "platform/ui/TabView.h"
#include "platform/ui/View.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Validation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QPointer>

// The window of the preferences: its toolbar can be neither hidden nor customised.
class TarvikPreferencesWindow : public platform::Window {
    PLATFORM_ACTION_TABLE
public:
    explicit TarvikPreferencesWindow(const QRectF& contentRect);
    void toggleToolbarShown() {}
    bool validateMenuItem(platform::MenuItem& item) override;
};

// The application-wide settings in seven panes, picked from a toolbar over a tab view without
// tabs. The panes' controls are bound to the shared preferences; the controller adds the
// message of the join threshold, the panel colour with its reset, and forgetting the phone
// pairings. Made with make_shared: the bindings observe it.
class TarvikPreferencesWindowController : public platform::WindowController,
                                          public platform::Object,
                                          public platform::ToolbarDelegate {
    PLATFORM_ACTION_TABLE
    PLATFORM_KEY_TABLE
public:
    struct Pane {
        const char* identifier;
        const char* labelKey;
        const char* imageName;
    };
    // In toolbar order; a pane's tag is its tab index.
    static const std::vector<Pane>& panes();
    static QStringList allToolbarIdentifiers();

    TarvikPreferencesWindowController();
    ~TarvikPreferencesWindowController() override;

    AppPreferences& preferences() const { return m_preferences; }
    // "Accept stops of up to <threshold>."; changes with the chosen threshold.
    QString activityJoinMessage() const;
    // The stored colour, or a fully transparent white without one.
    platform::Color effectViewBackgroundColor() const;
    // A null colour removes the stored one.
    void setEffectViewBackgroundColor(const platform::Color& color);

    void toolbarItemSelected(const platform::ActionArgument& sender);
    // Shows the pane of a tab index and names the window after it.
    void selectPane(int index);
    void resetEffectViewBackgroundColor(const platform::ActionArgument& sender = {});
    // Opens the shared colour panel (with opacity) on the panel colour.
    void orderFrontEffectViewColorPanel(const platform::ActionArgument& sender = {});
    void changeEffectViewBackgroundColor(const platform::ActionArgument& sender);
    // Every phone must pair again: the known and refused services are forgotten and every
    // open document drops the passcodes it issued.
    void forgetIPhoneSyncPreferences(const platform::ActionArgument& sender = {});

    // Toolbar delegate.
    platform::ToolbarItemRef itemForItemIdentifier(platform::Toolbar& toolbar, const QString& identifier, bool willBeInserted) override;
    QStringList allowedItemIdentifiers(platform::Toolbar&) override { return allToolbarIdentifiers(); }
    QStringList defaultItemIdentifiers(platform::Toolbar&) override { return allToolbarIdentifiers(); }
    QStringList selectableItemIdentifiers(platform::Toolbar&) override { return allToolbarIdentifiers(); }

    platform::Toolbar* toolbar() const { return m_toolbar.get(); }
    platform::TabView* tabView() const { return m_tabView; }
    platform::Button* effectViewBackgroundResetButton() const { return m_effectViewBackgroundResetButton; }
    platform::View* effectViewColorWell() const { return m_colorWell; }
    // The advanced pane hands over the controls the controller updates.
    void adoptAdvancedPaneControls(platform::Button* resetButton, platform::View* colorWell);

protected:
    void loadWindow() override;
    void awakeFromNib() override;

private:
    AppPreferences& m_preferences;
    std::shared_ptr<platform::Toolbar> m_toolbar;
    QPointer<platform::TabView> m_tabView;
    QPointer<platform::Button> m_effectViewBackgroundResetButton;
    QPointer<platform::View> m_colorWell;
};
