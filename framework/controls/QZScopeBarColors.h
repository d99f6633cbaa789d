/*
 * Declares only static colour lookups with no state, so callers need no instance and get a freshly
 * built value from each call.
 */
#pragma once

#include "platform/graphics/Color.h"

// Every colour of the scope bar, by item state. A null colour means "draw nothing".
class QZScopeBarColors {
public:
    static platform::Color barBackgroundColor();
    static platform::Color barBackgroundBottomLineColor();
    static platform::Color barBackgroundSeparatorColor();
    static platform::Color itemBackgroundColor(bool selected, bool highlighted, bool pressed, bool disabled);
    // standaloneImage and windowTintColor are accepted but not used by the implementation; the
    // text colour depends on the four state flags alone.
    static platform::Color itemTextColor(bool selected, bool highlighted, bool pressed, bool disabled,
                                         bool standaloneImage, const platform::Color& windowTintColor);
    static platform::Color itemTextReliefColor(bool selected, bool highlighted, bool pressed, bool disabled);
    static platform::Color labelTextColor(bool disabled);
    static platform::Color itemReliefSolidColor(bool selected, bool highlighted, bool pressed, bool disabled);
    // Returns 1.0 when disabled and 0.4 otherwise; the other three flags do not change it.
    static double itemReliefAlpha(bool selected, bool highlighted, bool pressed, bool disabled);
    static platform::Color itemPopupMenuBackgroundColor(bool selected, bool highlighted, bool popupHighlighted,
                                                        bool pressed, bool disabled);
    static platform::Color itemPopupMenuBackgroundSeparatorColor(bool selected, bool highlighted,
                                                                 bool popupHighlighted, bool pressed, bool disabled);
};
