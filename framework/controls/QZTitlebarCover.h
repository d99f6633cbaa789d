#pragma once

namespace platform {
class View;
}

// How many points of the view's top the window's title bar or toolbar covers: windows that lay
// their content out under the title bar report a content layout rect smaller than their content
// view. 0 outside a window, when nothing is covered or when the view lies below the cover.
double coveredTitlebarHeight(const platform::View& view);
