// Draws the timeline's object template into resources/images ("QZTimelineObject", a rounded
// bar whose 1-pixel side columns are its caps). Run it again only when it is meant to change:
//   g++ -std=c++20 -fPIC tools/draw_control_images.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_control_images
//   QT_QPA_PLATFORM=offscreen /tmp/draw_control_images resources/images

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Opaque in the middle, so a tint fills it; the caps stay crisp when the bar is stretched.
QImage timelineObject()
{
    QImage image = blank(8, 7);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 230));
    painter.drawRoundedRect(QRectF(0.5, 1, 7, 5), 1.5, 1.5);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <resources/images>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const bool ok = timelineObject().save(folder.filePath(QStringLiteral("QZTimelineObject.png")));
    return ok ? 0 : 1;
}
