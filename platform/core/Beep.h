#pragma once

#include <functional>

namespace platform {

// The alert sound of a refused command. The user-interface layer installs the desktop bell;
// without one (a model-only program, a test) a beep is silent but still counted.
void beep();

// Replaces what a beep does; an empty function restores the silent default. Tests install a
// counter here.
using BeepHandler = std::function<void()>;
void setBeepHandler(BeepHandler handler);

// Beeps since the process started, whatever handler ran.
int beepCount();

} // namespace platform
