#pragma once

#include <QString>
#include <memory>

namespace platform {
class ActionTarget;
class Menu;
class MenuDelegate;
} // namespace platform

// Titles of the main menu's entries; later windows find their menus by these.
inline const QString kApplicationMenuTitle = QStringLiteral("Tarvik");
inline const QString kFileMenuTitle = QStringLiteral("File");
inline const QString kEditMenuTitle = QStringLiteral("Edit");
inline const QString kViewMenuTitle = QStringLiteral("View");
inline const QString kActivityMenuTitle = QStringLiteral("Activity");
inline const QString kWindowMenuTitle = QStringLiteral("Window");
inline const QString kHelpMenuTitle = QStringLiteral("Help");

// The application's main menu (application, File, Edit, View, Activity, Window, Help). Quit
// goes to `quitTarget` (the application's delegate, which marks the quit); the Open Recent
// submenu is filled by `recentDocuments`. Every other item travels the responder chain.
std::shared_ptr<platform::Menu> buildMainMenu(platform::ActionTarget* quitTarget, platform::MenuDelegate* recentDocuments);

// The submenu of the entry titled `title`, or null.
platform::Menu* mainMenuSubmenu(const platform::Menu& mainMenu, const QString& title);
