#pragma once

#include <QSizeF>

namespace platform {
class View;
}
class TarvikPreferencesWindowController;

// The view of one pane (by tab index) with its controls bound to the shared preferences and
// to the controller's own keys.
platform::View* makePreferencesPane(int index, TarvikPreferencesWindowController& controller, QSizeF size);
