#pragma once

#include <QPointF>

namespace platform {

// The short puff of smoke that tells the user a dragged-away item is gone. It plays at a
// point in the platform's screen coordinates (y up, as Window::convertPointToScreen gives),
// in a transparent window of its own that lets clicks through, and removes itself when it
// ends. Nothing waits for it.
void showPoofEffect(QPointF screenPoint);

// How many poof effects were started in this process, for tests.
int poofEffectCount();

} // namespace platform
