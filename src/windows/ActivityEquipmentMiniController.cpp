/*
 * Draws one equipment item as a tile: the base class lays out the tile, and this subclass supplies
 * the item's name as label text and draws a centred crop of its scaled picture into the space
 * above the label, clipped to the tile's shape. sourceRectForTarget picks a crop that fills that
 * space without stretching.
 */
#include "src/windows/ActivityEquipmentMiniController.h"

#include "platform/graphics/BezierPath.h"

#include "platform/graphics/Image.h"

#include <QPainter>
#include <cmath>

using namespace platform;

CollectionEquipmentMiniController::CollectionEquipmentMiniController(View* host, bool condensedMode, int textSize)
    : CollectionLabeledImageController(host, condensedMode, textSize)
{
    setPrintLabel(true);
}

bool CollectionEquipmentMiniController::hasContent() const
{
    // A tile with only a name, or only a picture, still counts as content.
    return m_equipment && (!m_equipment->scaledPicture().isNull() || m_equipment->name());
}

QString CollectionEquipmentMiniController::imageLabelText() const
{
    return m_equipment ? m_equipment->name().value_or(QString()) : QString();
}

QRectF CollectionEquipmentMiniController::sourceRectForTarget(QSizeF source, QSizeF target)
{
    if (source.isEmpty() || target.isEmpty())
        return {};
    // Example: a 200 by 100 picture into 50 by 50 gives scale min(4, 2) = 2 and the crop (50, 0,
    // 100, 100); taking the smaller ratio keeps the crop inside the picture.
    const double scale = std::min(source.width() / target.width(), source.height() / target.height());
    const double width = std::trunc(target.width() * scale);
    const double height = std::trunc(target.height() * scale);
    return QRectF(std::trunc((source.width() - width) / 2.0), std::trunc((source.height() - height) / 2.0), width, height);
}

void CollectionEquipmentMiniController::drawImageInRect(QPainter& painter, const QRectF&, const QRectF& labelRect,
                                                        const QRectF& outerBounds, const BezierPath& clipPath)
{
    if (!m_equipment || m_equipment->scaledPicture().isNull())
        return;
    // y-up: from the top of the label strip to the top of the tile.
    const double bottom = labelRect.y() + labelRect.height();
    const QRectF target(outerBounds.x(), bottom, outerBounds.width(), outerBounds.y() + outerBounds.height() - bottom);
    const Image& picture = m_equipment->scaledPicture();
    const QRectF source = sourceRectForTarget(picture.size(), target.size());
    if (source.isEmpty())
        return;
    // The clip is undone by restore.
    painter.save();
    clipPath.addClip(painter);
    picture.drawInRect(painter, target, source, CompositeOperation::SourceOver, 1.0);
    painter.restore();
}
