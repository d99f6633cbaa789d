/*
 * Draws a picture inside a rounded or oval border and takes image drops for its delegate.
 * layoutForPictureSize works out every rectangle from the flags and the picture size, and drawRect
 * paints layer by layer from that layout. While a drag is over the view, the dragged image
 * replaces the shown one until the drag ends. Drops are read from the pasteboard as a file URL
 * first, then as TIFF or PNG data, and only a performed drop reaches the target.
 */
#include "framework/controls/QZBorderedImageView.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZTextAttributesManager.h"
#include "framework/drawing/ColorAdditions.h"
#include "framework/drawing/ImageUtilities.h"
#include "framework/drawing/QZColors.h"
#include "framework/drawing/QZDrawingUtilities.h"
#include "platform/core/Log.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Event.h"

#include <QImageReader>
#include <QPainter>
#include <cmath>

using platform::Color;
using platform::Image;

QZBorderedImageView::QZBorderedImageView(const QRectF& frame) : View(frame) {}

void QZBorderedImageView::setImage(const Image& image)
{
    m_image = image;
    setNeedsDisplay();
}

void QZBorderedImageView::setBorderColor(const Color& color)
{
    m_borderColor = color;
    setNeedsDisplay();
}

void QZBorderedImageView::setImageHint(const QString& hint)
{
    // Both checks are needed because a null and an empty string compare equal; switching between
    // them still redraws.
    if (hint == m_imageHint && hint.isNull() == m_imageHint.isNull())
        return;
    m_imageHint = hint;
    setNeedsDisplay();
}

void QZBorderedImageView::registerForImageDrops()
{
    registerForDraggedTypes({platform::FilenamesPboardType, platform::PasteboardTypeTIFF});
}

QZBorderedImageView::Layout QZBorderedImageView::layoutForPictureSize(QSizeF picture) const
{
    Layout layout;
    QRectF b = bounds();
    // Unselected views are drawn 2 points inside each edge when shrinking is on.
    if (m_shrinkUnselected && !m_selected)
        b.adjust(2, 2, -2, -2);
    layout.bounds = b;
    if (m_fillsFrame)
        layout.margin = 0;
    else if (m_roundBorder)
        layout.margin = std::ceil(m_borderWidth / 2) + 1;
    else {
        // Large size gives 2 + 6 + 1 = 9 with radius 10 (12 when spilling); small size gives 1 + 3
        // + 1 = 5 with radius 5.
        layout.margin = borderSpacing() + shadowSize() + 1;
        layout.radius = borderRadius();
    }
    const double m = layout.margin;
    QRectF a = b.adjusted(m, m, -m, -m);
    if (picture.width() > 0 && picture.height() > 0) {
        if (m_centersImage)
            a = QZCenteredSquareInRect(a);
        const QRectF whole(QPointF(0, 0), picture);
        // The spill fits the picture to the whole bounds, and the sharp source is that fit shrunk
        // by the margin in the same proportion; bounds 100 wide, margin 10 and a fit 200 wide give
        // dx = 20.
        if (m_spillOverBorder) {
            const QRectF c = QZIntegralAspectFitRect(whole, b);
            layout.spillSource = c;
            const double dx = m / b.width() * c.width(), dy = m / b.height() * c.height();
            layout.source = c.adjusted(dx, dy, -dx, -dy);
        } else {
            layout.source = QZIntegralAspectFitRect(whole, a);
        }
    }
    layout.area = a;
    layout.border = m_roundBorder ? platform::BezierPath::ovalInRect(a)
                                  : platform::BezierPath::roundedRect(a, layout.radius, layout.radius);
    // Zone heights count from the outer bounds, so the margin comes off; a height no larger than
    // the margin gives an empty rectangle, which drawRect skips.
    if (m_topZoneHeight > 0) // y up: the top is the maximum y
        layout.topZone = QRectF(a.x(), a.y() + a.height() - (m_topZoneHeight - m), a.width(), m_topZoneHeight - m);
    if (m_bottomZoneHeight > 0)
        layout.bottomZone = QRectF(a.x(), a.y(), a.width(), m_bottomZoneHeight - m);
    return layout;
}

void QZBorderedImageView::drawRect(QPainter& painter, const QRectF&)
{
    // While a drag is in progress, its image previews in place of the stored one.
    const Image& picture = m_dragInProgress && !m_dragImage.isNull() ? m_dragImage : m_image;
    const QSizeF pictureSize = picture.isNull() ? QSizeF() : picture.size();
    const Layout layout = layoutForPictureSize(pictureSize);
    const bool hasPicture = pictureSize.width() > 0 && pictureSize.height() > 0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The greyed spill is drawn first, at half opacity, over the whole bounds, so everything drawn
    // later covers it inside the border.
    if (m_spillOverBorder && hasPicture)
        grayscaleImage(picture).drawInRect(painter, layout.bounds, layout.spillSource, platform::CompositeOperation::SourceOver, 0.5,
                                           platform::ImageInterpolation::High);
    // Selection look: a white, then yellow-to-orange rounded square behind the border, a grey
    // outline, and a white gradient inside the border for the picture to cover.
    if (!m_fillsFrame && m_selected) {
        const QRectF square = QZCenteredSquareInRect(layout.bounds).adjusted(1, 1, -1, -1);
        const platform::BezierPath selection = platform::BezierPath::roundedRect(square, borderRadius() + 5, borderRadius() + 5);
        selection.fill(painter, Color::white());
        platform::Gradient(QZColors::yellowColor(), QZColors::orangeColor()).drawInBezierPath(painter, selection, 270);
        platform::BezierPath outline = layout.border;
        outline.setLineWidth(1);
        outline.stroke(painter, Color::calibratedWhite(0.4));
        platform::Gradient(Color::white(), Color::calibratedWhite(0.85)).drawInBezierPath(painter, layout.border, 270);
    }
    // Only the picture, the drag tint and the zones are clipped to the border; after the restore,
    // the border stroke and the hint draw unclipped.
    painter.save();
    if (!m_fillsFrame)
        layout.border.addClip(painter);
    if (hasPicture)
        picture.drawInRect(painter, layout.area, layout.source, platform::CompositeOperation::SourceOver, 1.0,
                           platform::ImageInterpolation::High);
    if (m_dragInProgress)
        layout.border.fill(painter, platform::SystemColors::selectedControl().withAlpha(0.5));
    const platform::Gradient zone({Color::calibratedWhite(1, 1.0), Color::calibratedWhite(1, 0.85), Color::calibratedWhite(1, 0.65),
                                   Color::calibratedWhite(1, 0.55), Color::calibratedWhite(1, 0.75)},
                                  {0, 0.1, 0.5, 0.95, 1.0});
    if (!layout.topZone.isEmpty())
        zone.drawInRect(painter, layout.topZone, 270);
    if (!layout.bottomZone.isEmpty())
        zone.drawInRect(painter, layout.bottomZone, 90);
    painter.restore();
    if (m_borderColor && m_borderWidth > 0) {
        platform::BezierPath border = layout.border;
        border.setLineWidth(m_borderWidth);
        border.stroke(painter, m_borderColor);
    }
    drawHint(painter, layout);
    painter.restore();
}

void QZBorderedImageView::drawHint(QPainter& painter, const Layout& layout) const
{
    if (m_imageHint.isEmpty())
        return;
    // The hint is white on a dark border colour and black otherwise, including when no border
    // colour is set.
    const Color textColor = m_borderColor && isDarkerThan(m_borderColor, 0.5) ? Color::white() : Color::black();
    const double size = platform::systemFontSizeForControlSize(platform::ControlSize::Small);
    const QRectF a = layout.area;
    if (m_roundBorder) {
        const double inset = layout.margin / 2;
        drawTextOnArcWithRect(painter, m_imageHint, platform::Font::systemFont(size), textColor, m_borderColor,
                              a.adjusted(inset, inset, -inset, -inset));
        return;
    }
    const auto attributes = QZTextAttributesManager::attributesWithFontSize(size, false, textColor, platform::TextAlignment::Center,
                                                                            platform::LineBreakMode::WordWrap,
                                                                            Color::calibratedWhite(1.0, 0.5));
    // The hint takes at most 80% of the width and half the height, centred across and within the
    // lower half, since y grows upward.
    const QRectF needed = platform::textBoundingRect(m_imageHint, QSizeF(0.8 * a.width(), 0.5 * a.height()),
                                                     platform::UsesLineFragmentOrigin, attributes);
    const QRectF rect(a.x() + std::trunc((a.width() - needed.width()) / 2),
                      a.y() + std::trunc((a.height() / 2 - needed.height()) / 2), needed.width(), needed.height());
    platform::drawText(painter, m_imageHint, rect, attributes);
}

void QZBorderedImageView::mouseDown(const platform::Event& event)
{
    // Double clicks are swallowed when forwarding is on, even with no target; all other clicks
    // reach the base view.
    if (event.clickCount() == 2 && m_forwardClicks) {
        if (QZBorderedImageViewDelegate* target = m_target.get())
            target->QZBorderedImageViewDidReceiveDoubleClick(*this);
        return;
    }
    View::mouseDown(event);
}

// Drops ----------------------------------------------------------------------------------------

QZBorderedImageView::DraggedObject QZBorderedImageView::draggedObject(platform::DraggingInfo& info)
{
    platform::Pasteboard& pasteboard = info.draggingPasteboard();
    // File URLs win over image data, and only the first URL is used.
    if (const QList<QUrl> urls = pasteboard.readFileURLs(); !urls.isEmpty())
        return urls.first();
    for (const QString& type : {platform::PasteboardTypeTIFF, platform::PasteboardTypePNG}) {
        const QByteArray data = pasteboard.dataForType(type);
        if (!data.isEmpty())
            return Image::fromData(data);
    }
    return {};
}

Image QZBorderedImageView::imageFromFile(const QString& path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    // The pixel count comes from the file header before decoding and is multiplied in 64 bits;
    // when the size is unknown, this check is skipped.
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > kMaximumDroppedPixels) {
        platform::logLine(QStringLiteral("Dropped image \"%1\" is too large (%2 x %3)").arg(path).arg(size.width()).arg(size.height()));
        return {};
    }
    QImage bitmap;
    if (!reader.read(&bitmap)) {
        platform::logLine(QStringLiteral("Dropped file \"%1\" is not a readable image: %2").arg(path, reader.errorString()));
        return {};
    }
    return Image::fromBitmap(bitmap);
}

Image QZBorderedImageView::imageFromDraggedObject(const DraggedObject& object)
{
    if (const auto* url = std::get_if<QUrl>(&object))
        return url->isLocalFile() ? imageFromFile(url->toLocalFile()) : Image();
    if (const auto* image = std::get_if<Image>(&object))
        return *image;
    return {};
}

unsigned QZBorderedImageView::draggingEntered(platform::DraggingInfo& info)
{
    // Reset first, so draggingUpdated reports no operation for every drag refused here: one with
    // no target or with no readable image.
    m_lastOperation = platform::DragOperationNone;
    if (!m_target)
        return m_lastOperation;
    const Image image = imageFromDraggedObject(draggedObject(info));
    if (image.isNull())
        return m_lastOperation;
    m_dragImage = image;
    m_dragInProgress = true;
    setNeedsDisplay();
    m_lastOperation = platform::DragOperationCopy;
    return m_lastOperation;
}

void QZBorderedImageView::endDrag()
{
    m_dragImage = Image();
    m_dragInProgress = false;
    setNeedsDisplay();
}

void QZBorderedImageView::draggingExited(platform::DraggingInfo*)
{
    if (m_dragInProgress)
        endDrag();
}

bool QZBorderedImageView::prepareForDragOperation(platform::DraggingInfo& info)
{
    // Accepts any URL or image on the pasteboard, even a file that later fails to read; the target
    // then receives a null image.
    return !std::holds_alternative<std::monostate>(draggedObject(info));
}

bool QZBorderedImageView::performDragOperation(platform::DraggingInfo& info)
{
    const DraggedObject object = draggedObject(info);
    QZBorderedImageViewDelegate* target = m_target.get();
    if (std::holds_alternative<std::monostate>(object) || !target)
        return false;
    target->QZBorderedImageViewDidReceiveDroppedImage(*this, imageFromDraggedObject(object));
    return true;
}

void QZBorderedImageView::concludeDragOperation(platform::DraggingInfo*)
{
    // Clears the preview after every concluded drop, whether the target took it or not.
    endDrag();
}
