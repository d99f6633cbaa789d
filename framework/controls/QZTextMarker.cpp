/*
 * Measures text for markers with the marker's bubble text attributes, or an empty attribute set
 * when there are none.
 */
#include "framework/controls/QZTextMarker.h"

#include "platform/graphics/TextDrawing.h"

QRectF QZTextMarker::measureText(const QString& text, QSizeF bounds) const
{
    return platform::textBoundingRect(text, bounds, platform::UsesLineFragmentOrigin,
                                      bubbleTextAttr().value_or(platform::TextAttributes()));
}
