#pragma once

#include "platform/graphics/AttributedString.h"

// Where markers take the text attributes of their bubbles and of the relief drawn under the
// text, one pair per marker type. Chart, map, value-range and tile-grid settings answer it.
class QZMarkerPreferences {
public:
    virtual ~QZMarkerPreferences() = default;
    virtual platform::TextAttributes markerBubbleNormalTextAttributes() const = 0;
    virtual platform::TextAttributes markerBubbleAttentionTextAttributes() const = 0;
    virtual platform::TextAttributes markerBubbleSelectedTextAttributes() const = 0;
    virtual platform::TextAttributes markerBubbleBackgroundTextAttributes() const = 0;
    virtual platform::TextAttributes markerBubbleNormalTextShadowAttributes() const = 0;
    virtual platform::TextAttributes markerBubbleAttentionTextShadowAttributes() const = 0;
    virtual platform::TextAttributes markerBubbleSelectedTextShadowAttributes() const = 0;
    // Background markers draw no relief, so markers never ask for this one.
    virtual platform::TextAttributes markerBubbleBackgroundTextShadowAttributes() const = 0;
};
