// Draws the placeholder images into resources/images ("pl_athlete": shown where the athlete
// or a log entry has no picture). Run it again only when the images are meant to change:
//   g++ -std=c++20 -fPIC tools/draw_placeholder_images.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_placeholder_images
//   QT_QPA_PLATFORM=offscreen /tmp/draw_placeholder_images resources/images

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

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

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <images folder>\n", argv[0]);
        return 2;
    }
    const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("pl_athlete.png"));
    if (!athletePlaceholder().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
