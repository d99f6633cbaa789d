/*
 * Draws a tab label greyed when the item is marked disabled, and otherwise leaves drawing to the
 * base tab item. The greyed label uses the tab view's font, gray ink, centred text and tail
 * truncation inside the given label rectangle.
 */
#include "src/views/ActivityDetailsDisabledTabViewItem.h"

#include "platform/graphics/TextDrawing.h"

void ActivityDetailsDisabledTabViewItem::drawLabel(QPainter& painter, const QRectF& labelRect, const platform::TabView& tabView,
                                                   bool selected) const
{
    if (!m_drawDisabled) {
        TabViewItem::drawLabel(painter, labelRect, tabView, selected);
        return;
    }
    platform::TextAttributes attributes;
    attributes.font = tabView.font();
    attributes.foregroundColor = platform::Color::gray();
    platform::ParagraphStyle style;
    style.alignment = platform::TextAlignment::Center;
    style.lineBreakMode = platform::LineBreakMode::TruncateTail;
    attributes.paragraphStyle = style;
    platform::drawText(painter, label, labelRect, attributes);
}
