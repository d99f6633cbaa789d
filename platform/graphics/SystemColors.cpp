/*
 * Returns one fixed colour for each named system colour. label and controlBackground come from
 * Color's own values; the others are calibrated greys or RGB components from 0 to 1.
 */
#include "platform/graphics/SystemColors.h"

namespace platform::SystemColors {

// Label and control background are the palette's own values (Color::label, Color::controlBackground).
Color label() { return Color::label(); }
// The second argument of calibratedWhite is alpha, so secondaryLabel is black at half alpha while
// text is opaque black.
Color secondaryLabel() { return Color::calibratedWhite(0.0, 0.5); }
Color text() { return Color::calibratedWhite(0.0); }
Color textBackground() { return Color::calibratedWhite(1.0); }
Color control() { return Color::calibratedWhite(1.0); }
Color controlBackground() { return Color::controlBackground(); }
Color controlText() { return Color::calibratedWhite(0.0, 0.85); }
Color controlShadow() { return Color::calibratedWhite(0.5); }
Color controlDarkShadow() { return Color::calibratedWhite(1.0 / 3.0); }
Color controlHighlight() { return Color::calibratedWhite(1.0); }
Color selectedControl() { return Color::calibratedRGB(0.70, 0.84, 1.0); }
Color alternateSelectedControl() { return Color::calibratedRGB(0.0, 0.39, 0.88); }
Color windowBackground() { return Color::calibratedWhite(0.925); }
Color grid() { return Color::calibratedWhite(0.9); }
Color keyboardFocusIndicator() { return Color::calibratedRGB(0.23, 0.56, 0.98, 0.5); }
Color systemRed() { return Color::calibratedRGB(1.0, 0.23, 0.19); }

} // namespace platform::SystemColors
