/*
 * Draws one activity type as a tile through the labeled-image base class. The label strip shows
 * the type's localized name, and the flap colour comes from the override colour or else from the
 * type. Round mode replaces both the tile outline and the selection outline with ovals.
 * drawImageInRect asks drawsLightIcon, which needs the tile to be selected and its flap colour to
 * be dark, whether to draw a white or a black icon with the opposite colour as relief.
 */
#include "src/views/CollectionActivityTypeController.h"

#include "src/core/library/TarvikActivityType.h"

using platform::BezierPath;
using platform::Color;

CollectionActivityTypeController::CollectionActivityTypeController(platform::View* host, bool condensedMode, int textSize)
    : CollectionLabeledImageController(host, condensedMode, textSize)
{
}

Color CollectionActivityTypeController::primaryIconFlapColor() const
{
    // A non-null override colour wins over the type's own colour. With neither an override nor a
    // type, a null colour is returned.
    if (m_overrideColor)
        return m_overrideColor;
    return m_activityType ? m_activityType->color() : Color();
}

QString CollectionActivityTypeController::imageLabelText() const
{
    return m_activityType ? m_activityType->localizedName() : QString();
}

BezierPath CollectionActivityTypeController::collectionItemPathWithRect(const QRectF& rect, double radius) const
{
    // In round mode the oval fills the whole rect and the corner radius is ignored.
    return m_roundItems ? BezierPath::ovalInRect(rect) : CollectionLabeledImageController::collectionItemPathWithRect(rect, radius);
}

BezierPath CollectionActivityTypeController::selectionIndicatorPathWithRect(const QRectF& rect, double radius) const
{
    return m_roundItems ? BezierPath::ovalInRect(rect)
                        : CollectionLabeledImageController::selectionIndicatorPathWithRect(rect, radius);
}

bool CollectionActivityTypeController::drawsLightIcon() const
{
    // primaryIconFlapColor includes the override colour, so a dark override also switches a
    // selected tile to the light icon.
    return selected() && isDarkBackground(primaryIconFlapColor());
}

void CollectionActivityTypeController::drawImageInRect(QPainter& painter, const QRectF& imageRect, const QRectF&,
                                                       const QRectF&, const BezierPath&)
{
    // With no type, or a rect with no width or height, nothing is drawn.
    if (!m_activityType || imageRect.width() <= 0 || imageRect.height() <= 0)
        return;
    const bool light = drawsLightIcon();
    const Color color = light ? Color::white() : Color::black();
    const Color relief = light ? Color::black() : Color::white();
    // The type image is requested twice at the same size, once in the icon colour and once in the
    // relief colour, and doDrawIcon gets both as a pair.
    doDrawIcon(painter, m_activityType->imageWithColor(color, imageRect.size()),
               m_activityType->imageWithColor(relief, imageRect.size()), imageRect);
}
