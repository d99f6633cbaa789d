/*
 * Sizes and draws a map overlay button made of an image box of fixed size and an optional text
 * label. setText asks for a new layout and redraw only when the text really changes. sizeOfContent
 * builds the overlay's size from the margins, the image box and the measured label. drawInnerRect
 * puts the label against the right edge of the content rect and gives the rest to the image. Label
 * attributes come from the overlay's marker preferences, or are the defaults when there are none.
 */
#include "framework/map/QZMapButton.h"

#include "framework/map/QZMapMarkerGeometry.h"
#include "platform/graphics/TextDrawing.h"

#include <cmath>

QZMapButton::QZMapButton(std::shared_ptr<QZMapPreferences> preferences, std::shared_ptr<QZMap> map,
                         platform::Layer* parentLayer, QSizeF size)
    : QZMapInfoOverlay(std::move(preferences), std::move(map), parentLayer), m_size(size)
{
}

void QZMapButton::setText(const QString& text)
{
    // QString's == treats a null string and an empty one as equal, so the isNull test is needed
    // for a switch between the two to count as a change.
    if (text.isNull() == m_text.isNull() && text == m_text)
        return;
    m_text = text;
    setNeedsUpdate();
}

platform::TextAttributes QZMapButton::labelAttributes() const
{
    // With no preferences the label is measured and drawn with default text attributes.
    const QZMapPreferences* preferences = QZMapMarkerPreferences(*this);
    return preferences ? preferences->markerButtonOverlayTextAttributes() : platform::TextAttributes();
}

QSizeF QZMapButton::sizeOfContent()
{
    const double m = margin();
    // With no text the size is just the image box plus the margin on each side, rounded up: a 26
    // by 26 box with a margin of 2 gives 30 by 30.
    if (m_text.isEmpty())
        return QSizeF(std::ceil(m_size.width() + 2 * m), std::ceil(m_size.height() + 2 * m));
    const QSizeF label =
        platform::textBoundingRect(m_text, QSizeF(0.0, 0.0), platform::UsesLineFragmentOrigin, labelAttributes()).size();
    // The gap is added only when there is an image to keep the label apart from.
    double width = m_size.width() + label.width() + (m_image.isNull() ? 0.0 : kLabelGap);
    if (m_image.isNull())
        width += innerMargin().left + innerMargin().right;
    // Label and image share one row, so the taller of the two sets the height.
    const double height = std::max(label.height(), m_size.height());
    const QZEdgeInsets inner = innerMargin();
    // Traced with an image: box 26 wide, label 40, gap 4, margin 2, inner margins 3 and 3 give
    // width 70 and ceil(70 + 4 + 6) = 80.
    return QSizeF(std::ceil(width + 2 * m + inner.left + inner.right), std::ceil(height + 2 * m));
}

void QZMapButton::drawInnerRect(QPainter& painter, const QRectF& contentRect, const QRectF&)
{
    QRectF rect = contentRect;
    if (!m_text.isEmpty()) {
        platform::TextAttributes attributes = labelAttributes();
        // Only pressed, without the mouse over it, the label keeps its own colour.
        if (highlit())
            attributes.foregroundColor = foregroundColorHovering(true, pressed());
        else if (!pressed())
            attributes.foregroundColor = foregroundColorHovering(false, false);
        const QSizeF label =
            platform::textBoundingRect(m_text, QSizeF(0.0, 0.0), platform::UsesLineFragmentOrigin, attributes).size();
        // The x offset is rounded so the label starts on a whole pixel at the right edge; it is
        // centred vertically in the content rect.
        drawText(painter, m_text,
                 QRectF(rect.x() + std::round(rect.width() - label.width()),
                        rect.y() + (rect.height() - label.height()) / 2.0, label.width(), label.height()),
                 attributes, std::nullopt);
        // The label's width and the gap are taken off the right, so the image draws in what is
        // left at the left.
        rect.setWidth(rect.width() - label.width() - kLabelGap);
    }
    drawImage(painter, m_image, rect, highlit(), pressed());
}

void QZMapButton::drawButtonInBounds(QPainter& painter, const QRectF& bounds, bool hovering, bool active) const
{
    const QZMapPreferences* preferences = QZMapMarkerPreferences(*this);
    if (!preferences)
        return;
    const QZEdgeInsets inner = innerMargin();
    // The bounds are shrunk by the inner margins (3 on each side here) before the image is drawn
    // with the given hover and active state.
    drawImage(painter, preferences->configurationButtonImage(),
              bounds.adjusted(inner.left, inner.bottom, -inner.right, -inner.top), hovering, active);
}
