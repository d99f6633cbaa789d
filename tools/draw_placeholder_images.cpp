// Draws the placeholder images into resources/images ("pl_athlete": shown where the athlete
// or a log entry has no picture; "pl_equipment": where an equipment item has none). Run it again only when the images are meant to change:
//   g++ -std=c++20 -fPIC tools/draw_placeholder_images.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_placeholder_images
//   QT_QPA_PLATFORM=offscreen /tmp/draw_placeholder_images resources/images

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kSide = 256;

// A head and shoulders in grey on a light ground, like an empty portrait.
QImage athletePlaceholder()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(226, 228, 232));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(164, 168, 176));
    painter.drawEllipse(QPointF(kSide * 0.5, kSide * 0.38), kSide * 0.19, kSide * 0.19);
    QPainterPath shoulders;
    shoulders.moveTo(kSide * 0.12, kSide);
    shoulders.cubicTo(kSide * 0.12, kSide * 0.72, kSide * 0.30, kSide * 0.62, kSide * 0.5, kSide * 0.62);
    shoulders.cubicTo(kSide * 0.70, kSide * 0.62, kSide * 0.88, kSide * 0.72, kSide * 0.88, kSide);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    painter.end();
    return image;
}

// A cog in grey on the same light ground: gear without a picture of its own.
QImage equipmentPlaceholder()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(226, 228, 232));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kSide * 0.5, kSide * 0.5);
    constexpr int kTeeth = 10;
    const double outer = kSide * 0.36;
    const double inner = kSide * 0.29;
    QPainterPath cog;
    for (int tooth = 0; tooth < kTeeth; ++tooth) {
        const double step = 2.0 * M_PI / kTeeth;
        const double start = tooth * step;
        const QList<std::pair<double, double>> corners{
            {start, inner}, {start + step * 0.15, outer}, {start + step * 0.5, outer}, {start + step * 0.65, inner}};
        for (const auto& [angle, radius] : corners) {
            const QPointF point = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
            if (cog.elementCount() == 0)
                cog.moveTo(point);
            else
                cog.lineTo(point);
        }
    }
    cog.closeSubpath();
    cog.addEllipse(centre, kSide * 0.11, kSide * 0.11);
    cog.setFillRule(Qt::OddEvenFill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(164, 168, 176));
    painter.drawPath(cog);
    painter.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <images folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const std::pair<const char*, QImage> images[] = {{"pl_athlete.png", athletePlaceholder()},
                                                     {"pl_equipment.png", equipmentPlaceholder()}};
    for (const auto& [name, image] : images) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
