/*
 * Maps item and bar states to fixed colours built from 0–255 grey levels. Each item function tests
 * disabled first, so a disabled item gets its disabled colour whatever its other flags are. After
 * that the functions check pressed, selected and highlighted, in that order. A default-constructed
 * Color means nothing is drawn, and parameters left unnamed are ignored.
 */
#include "framework/controls/QZScopeBarColors.h"

using platform::Color;

namespace {

// Builds an opaque RGB grey with equal channels; grey(91) gives about 0.357 in each channel.
Color grey(int value)
{
    return Color::calibratedRGB(value / 255.0, value / 255.0, value / 255.0);
}

Color white(int value, double alpha = 1.0)
{
    return Color::calibratedWhite(value / 255.0, alpha);
}

} // namespace

Color QZScopeBarColors::barBackgroundColor() { return white(50, 0.2); }
Color QZScopeBarColors::barBackgroundBottomLineColor() { return white(100, 0.25); }
Color QZScopeBarColors::barBackgroundSeparatorColor() { return white(201); }

// Example: an item that is both selected and pressed gets grey(91), since pressed is tested first.
// An enabled item with no flag set gets no background.
Color QZScopeBarColors::itemBackgroundColor(bool selected, bool highlighted, bool pressed, bool disabled)
{
    if (disabled)
        return {};
    if (pressed)
        return grey(91);
    if (selected)
        return grey(111);
    if (highlighted)
        return grey(153);
    return {};
}

Color QZScopeBarColors::itemTextColor(bool selected, bool highlighted, bool pressed, bool disabled, bool,
                                      const Color&)
{
    if (disabled)
        return grey(65);
    return selected || pressed || highlighted ? grey(255) : grey(35);
}

Color QZScopeBarColors::itemTextReliefColor(bool, bool, bool, bool) { return {}; }

Color QZScopeBarColors::labelTextColor(bool disabled) { return disabled ? grey(150) : grey(100); }

Color QZScopeBarColors::itemReliefSolidColor(bool selected, bool highlighted, bool pressed, bool disabled)
{
    if (disabled)
        return grey(255);
    return selected || pressed || highlighted ? grey(0) : grey(255);
}

double QZScopeBarColors::itemReliefAlpha(bool, bool, bool, bool disabled) { return disabled ? 1.0 : 0.4; }

Color QZScopeBarColors::itemPopupMenuBackgroundColor(bool, bool, bool popupHighlighted, bool, bool disabled)
{
    return popupHighlighted && !disabled ? white(0, 0.15) : Color();
}

Color QZScopeBarColors::itemPopupMenuBackgroundSeparatorColor(bool, bool highlighted, bool popupHighlighted,
                                                              bool pressed, bool disabled)
{
    if (disabled)
        return {};
    return pressed || highlighted || popupHighlighted ? white(0, 0.25) : Color();
}
