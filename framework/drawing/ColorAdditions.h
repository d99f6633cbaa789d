#pragma once

#include "platform/graphics/Color.h"

// Brightness tests, contrast and inversion of colours.

// True when `threshold` is above the colour's white (after conversion to calibrated white).
bool isDarkerThan(const platform::Color& color, double threshold);
// The colour's grey, as calibrated RGB.
platform::Color desaturatedColor(const platform::Color& color);
// Opaque white for a colour darker than 0.5, else opaque black.
platform::Color whiteContrastColor(const platform::Color& color);
// RGB and grey colours inverted (alpha kept); any other colour unchanged.
platform::Color invertedColor(const platform::Color& color);
