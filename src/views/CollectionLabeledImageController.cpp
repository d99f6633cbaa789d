/*
 * Lays out a tile's content as an inset image area. When label printing is on, the image becomes a
 * square above a translucent black strip that holds a centred, tail-truncated label.
 * drawContentInRect takes the rectangles from layoutForContentRect and lets the subclass hook draw
 * the picture first. It then paints the strip clipped to the tile's path and draws the text last,
 * so the strip and label lie over the picture.
 */
#include "src/views/CollectionLabeledImageController.h"

#include "framework/controls/QZTextAttributesManager.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>
#include <cmath>

using platform::Color;

CollectionLabeledImageController::CollectionLabeledImageController(platform::View* host, bool condensedMode, int textSize)
    : CollectionItemController(host, condensedMode, textSize),
      m_labelAttributes(QZTextAttributesManager::attributesWithFontSize(0.55 * platform::Font::smallSystemFontSize(), true,
                                                                        Color::white(),
                                                                        platform::LineBreakMode::TruncateTail))
{
}

CollectionLabeledImageController::Layout
CollectionLabeledImageController::layoutForContentRect(const QRectF& contentRect, const QRectF& outerBounds) const
{
    Layout layout;
    // The image is inset 2 points on every side; without a label it keeps this rectangle's full
    // shape.
    QRectF image = contentRect.adjusted(2, 2, -2, -2);
    if (m_printLabel) {
        // The square sits at the top (y-up: its bottom moves up), the strip fills the rest.
        const double lift = image.height() - image.width();
        image = QRectF(image.x(), image.y() + lift, image.width(), image.width());
        layout.label = QRectF(outerBounds.x(), outerBounds.y(), outerBounds.width(),
                              std::trunc(image.y() - outerBounds.y() - 3));
    }
    layout.image = image;
    return layout;
}

void CollectionLabeledImageController::drawContentInRect(QPainter& painter, const QRectF& contentRect,
                                                         const QRectF& outerBounds, const platform::BezierPath& clipPath)
{
    const Layout layout = layoutForContentRect(contentRect, outerBounds);
    drawImageInRect(painter, layout.image, layout.label, outerBounds, clipPath);
    // A strip height of zero or less skips both the strip and the text, for example when the inset
    // content is wider than tall and the lift is negative.
    if (!m_printLabel || layout.label.height() <= 0)
        return;
    // save/restore keeps the tile clip from applying to the text drawn afterwards.
    painter.save();
    clipPath.addClip(painter);
    painter.fillRect(layout.label, Color::black().withAlpha(0.5).toQColor());
    painter.restore();
    const QString text = imageLabelText();
    if (text.isEmpty())
        return;
    // The text gets 3 points of padding on each side. Its measured width is capped at that room,
    // so long labels fill it and truncate, while shorter ones are centred with offsets truncated
    // to whole points.
    const QRectF room = layout.label.adjusted(3, 0, -3, 0);
    const QSizeF size = platform::textBoundingRect(text, QSizeF(room.width(), 0), platform::UsesLineFragmentOrigin,
                                                   m_labelAttributes)
                            .size();
    const double width = std::min(size.width(), room.width());
    const QRectF at(room.x() + std::trunc((room.width() - width) / 2), room.y() + std::trunc((room.height() - size.height()) / 2),
                    width, size.height());
    platform::drawText(painter, text, at, m_labelAttributes);
}
