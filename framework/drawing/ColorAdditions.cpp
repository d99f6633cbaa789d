/*
 * Colour helpers for brightness tests, contrast colours and inversion, built on conversion to
 * calibrated white or on the raw components of RGB and grey colours.
 */
#include "framework/drawing/ColorAdditions.h"

using platform::Color;

bool isDarkerThan(const Color& color, double threshold)
{
    const Color white = color.toCalibratedWhite();
    // A colour that cannot be converted to white counts as not dark, so whiteContrastColor gives
    // black for it.
    return !white.isNull() && threshold > white.whiteComponent();
}

Color desaturatedColor(const Color& color)
{
    return color.toCalibratedWhite().toCalibratedRGB();
}

Color whiteContrastColor(const Color& color)
{
    return Color::calibratedWhite(isDarkerThan(color, 0.5) ? 1.0 : 0.0, 1.0);
}

Color invertedColor(const Color& color)
{
    // This takes at least four components in the RGB model, meaning red, green, blue and alpha;
    // the grey case needs exactly white and alpha.
    if (color.numberOfComponents() >= 4 && color.colorSpaceModel() == Color::ModelRGB)
        return Color::calibratedRGB(1 - color.component(0), 1 - color.component(1), 1 - color.component(2), color.alphaComponent());
    if (color.numberOfComponents() == 2 && color.colorSpaceModel() == Color::ModelGray)
        return Color::calibratedWhite(1 - color.component(0), color.alphaComponent());
    return color;
}
