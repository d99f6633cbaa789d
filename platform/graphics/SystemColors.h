#pragma once

#include "platform/graphics/Color.h"

namespace platform {

// The desktop platform's named system colours in its light look, as one fixed table: no
// desktop theme is read, so that rendered pixels are the same on every machine.
namespace SystemColors {

Color label();              // primary text
Color secondaryLabel();     // captions, less important text
Color text();               // text in text fields and views
Color textBackground();     // behind editable text
Color control();            // the face of controls
Color controlBackground();  // behind lists and tables
Color controlText();        // text on controls
Color controlShadow();      // the dark edge of a bevel, embossed text
Color controlDarkShadow();  // the darkest edge of a bevel
Color controlHighlight();   // the light edge of a bevel, the highlight copy of embossed text
Color selectedControl();    // the selection highlight behind selected items
Color alternateSelectedControl(); // the selection highlight of a focused list
Color windowBackground();   // window and panel backgrounds
Color grid();               // table grid lines
Color keyboardFocusIndicator(); // the focus ring
Color systemRed();

} // namespace SystemColors
} // namespace platform
