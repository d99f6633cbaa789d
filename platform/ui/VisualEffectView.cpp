#include "platform/ui/VisualEffectView.h"

#include "platform/graphics/Blur.h"
#include "platform/graphics/SystemColors.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

namespace platform {

namespace {

// Blurs what is already painted beneath `rect` when the painter draws straight into an image
// (the window's backing store or a rendering into an image). Through an opacity effect the
// view paints into a fresh pixmap with nothing beneath, so there is nothing to blur.
void blurBeneath(QPainter& painter, const QRectF& rect, double sigma)
{
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return;
    auto* image = static_cast<QImage*>(engine->paintDevice());
    if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
        return;
    const QRect area = painter.deviceTransform().mapRect(rect).toAlignedRect().intersected(image->rect());
    if (!area.isEmpty())
        gaussianBlur(*image, area, sigma * image->devicePixelRatio());
}

} // namespace

bool VisualEffectView::isTranslucent(Material material)
{
    return material == Material::Light || material == Material::Dark || material == Material::UltraDark;
}

QColor VisualEffectView::fillColor(Material material)
{
    switch (material) {
    case Material::Light:
        return QColor(246, 246, 246, 214);
    case Material::Dark:
        return QColor(40, 40, 40, 204);
    case Material::UltraDark:
        return QColor(12, 12, 14, 230);
    default:
        return SystemColors::windowBackground().toQColor();
    }
}

void VisualEffectView::drawRect(QPainter& painter, const QRectF& dirtyRect)
{
    if (isTranslucent(m_material))
        blurBeneath(painter, dirtyRect, kBackgroundBlurSigma);
    painter.fillRect(dirtyRect, fillColor(m_material));
}

} // namespace platform
