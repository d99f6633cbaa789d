#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace platform {

class Button;
class Menu;

// This desktop has no menu bar that stays when the last window closes: while no document
// window is shown, this small window carries the main menu and the commands New, Open… and
// Open Recent, so that a program running with no document can still be reached. Closing it
// quits. The application makes and shows it; nothing else needs to.
class ApplicationWindow : public Window, private WindowDelegate {
    PLATFORM_ACTION_TABLE
public:
    ApplicationWindow();
    ~ApplicationWindow() override;

    Button* newButton() const { return m_newButton; }
    Button* openButton() const { return m_openButton; }
    Button* openRecentButton() const { return m_openRecentButton; }

    // Brings it to the front at the size of its buttons below the menu bar.
    void show();

    // "showOpenRecentMenu:": the document controller's Open Recent menu under its button.
    void showOpenRecentMenu();

private:
    void windowWillClose(Window& window) override;

    Button* m_newButton = nullptr;
    Button* m_openButton = nullptr;
    Button* m_openRecentButton = nullptr;
    std::shared_ptr<Menu> m_recentMenu;
};

} // namespace platform
