#pragma once

// What the template-image tools share: a square of black strokes on a transparent ground (the
// image cache tints them), the map pin and the sync arrows.

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace template_icons {

constexpr int kSide = 64;

inline QImage draw(double penWidth, const std::function<void(QPainter&)>& shape)
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    shape(painter);
    return image;
}

// A pin standing on `tip`; its head's centre lies `lift` radii above the tip.
inline QPainterPath pin(QPointF tip, double radius, double lift = 2.2)
{
    QPainterPath path;
    const QPointF centre = tip - QPointF(0, radius * lift);
    path.moveTo(tip);
    path.arcTo(QRectF(centre - QPointF(radius, radius), QSizeF(radius * 2, radius * 2)), -60, 300);
    path.closeSubpath();
    return path;
}

// Two arrows chasing each other round a circle.
inline void syncArrows(QPainter& p)
{
    const QRectF circle(12, 12, 40, 40);
    p.drawArc(circle, 30 * 16, 140 * 16);
    p.drawArc(circle, 210 * 16, 140 * 16);
    p.save();
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF{{9, 26}, {19, 26}, {14, 36}});
    p.drawPolygon(QPolygonF{{45, 38}, {55, 38}, {50, 28}});
    p.restore();
}

} // namespace template_icons
