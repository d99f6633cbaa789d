#pragma once

// What the map benchmarks share: the machine's load beside each figure, tiles to fill the cache
// with, and tracks that wander like runs.
#include "framework/map/QZMap.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapExtents.h"
#include "framework/map/QZMapTrack.h"
#include "platform/graphics/Image.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

namespace tarvik::bench {

inline double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0.0;
}

// A tile of its own colour, labelled with its column and row.
inline platform::Image tileImage(qint64 x, qint64 y)
{
    QImage bitmap(256, 256, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor::fromHsv(int((x * 37 + y * 91) % 360), 120, 220));
    QPainter painter(&bitmap);
    painter.drawText(QRect(0, 0, 256, 256), Qt::AlignCenter, QStringLiteral("%1/%2").arg(x).arg(y));
    painter.end();
    return platform::Image::fromBitmap(bitmap);
}

// A walk of about a metre and a half per point (a run at one point per second), wandering
// within its own part of a 1920 × 1080 view, with decoration colours in runs.
inline QZMapTrackRef wanderingTrack(QRandomGenerator& random, const QZMap& map, int points)
{
    auto track = std::make_shared<QZMapExtents::Track>();
    const QPointF start(random.bounded(1700.0) + 100.0, random.bounded(900.0) + 90.0);
    platform::Ref<QZMapCoordinate> origin = map.coordinateAtPoint(start);
    double latitude = origin->latitude(), longitude = origin->longitude();
    double heading = random.bounded(2.0 * M_PI);
    for (int i = 0; i < points; ++i) {
        heading += random.bounded(0.2) - 0.1;
        latitude += 1.4e-5 * std::sin(heading);
        longitude += 2.1e-5 * std::cos(heading);
        auto coordinate = QZMapCoordinate::mapCoordinateWithLatitude(latitude, longitude);
        coordinate->setDecorationColor(QColor::fromHsv((i / 500) * 40 % 360, 200, 230));
        track->push_back(std::move(coordinate));
    }
    return track;
}

} // namespace tarvik::bench
