// Bubble colours of QZMarker by type, or shades of its tint.

#include "framework/controls/QZMarker.h"

using platform::Color;

namespace {

Color white(double w, double alpha = 1.0)
{
    return Color::calibratedWhite(w, alpha);
}

Color rgb255(double r, double g, double b)
{
    return Color::calibratedRGB(r / 255.0, g / 255.0, b / 255.0);
}

// One colour per marker type (normal, attention, selected, background); none for any other.
Color byType(int type, const Color& normal, const Color& attention, const Color& selected, const Color& background)
{
    switch (type) {
    case QZMarkerTypeNormal: return normal;
    case QZMarkerTypeAttention: return attention;
    case QZMarkerTypeSelected: return selected;
    case QZMarkerTypeBackground: return background;
    default: return {};
    }
}

// An opaque tint darkened by type (each level is 1 minus the white of the untinted fill);
// a tint with any other alpha is used as it is.
Color tinted(const Color& tint, int type, double normalLevel, double selectedLevel, double backgroundLevel)
{
    if (!tint)
        return {};
    if (tint.alphaComponent() != 1.0)
        return tint;
    switch (type) {
    case QZMarkerTypeNormal:
    case QZMarkerTypeAttention: return tint.shadow(normalLevel);
    case QZMarkerTypeSelected: return tint.shadow(selectedLevel);
    case QZMarkerTypeBackground: return tint.shadow(backgroundLevel);
    default: return tint;
    }
}

// The fill's end and its tip share one colour.
Color untintedFillEnd(int type)
{
    return byType(type, white(0.75), rgb255(255, 199, 63), white(0.17), white(0.8));
}

Color tintedFillEnd(const Color& tint, int type)
{
    return tinted(tint, type, 0.25, 0.83, 0.2);
}

} // namespace

Color QZMarker::bubbleBorderColor() const
{
    return byType(type(), white(0.35), rgb255(255, 170, 34), white(0.1), white(0.45));
}

Color QZMarker::bubbleContentColor() const
{
    return byType(type(), white(0.22), rgb255(77, 48, 1), white(0.85), white(0.45));
}

Color QZMarker::bubbleFillStartColor() const
{
    if (tintColor())
        return tintedFillStartColor();
    return byType(type(), white(0.95), rgb255(255, 238, 102), white(0.55), white(0.9));
}

Color QZMarker::bubbleFillEndColor() const
{
    return tintColor() ? tintedFillEndColor() : untintedFillEnd(type());
}

Color QZMarker::bubbleFillTipColor() const
{
    return tintColor() ? tintedFillTipColor() : untintedFillEnd(type());
}

Color QZMarker::bubbleShadowColor() const
{
    return byType(type(), white(0.3), white(0.3), white(0.3), {});
}

Color QZMarker::tintedFillStartColor() const
{
    return tinted(tintColor(), type(), 0.05, 0.45, 0.1);
}

Color QZMarker::tintedFillEndColor() const
{
    return tintedFillEnd(tintColor(), type());
}

Color QZMarker::tintedFillTipColor() const
{
    return tintedFillEnd(tintColor(), type());
}

Color QZMarker::magnifyingGlassRimColor() const
{
    return white(0.2, 0.8);
}

Color QZMarker::magnifyingGlassFillColor() const
{
    return white(1.0, 0.5);
}
