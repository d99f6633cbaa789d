// Draws the application's icon into resources/images/ApplicationIcon.png, the picture of the
// desktop icon (resources/desktop/tarvik.svg) at 256 pixels, for the views that show the icon
// inside the application. Run it again when either is meant to change:
//   g++ -std=c++20 -fPIC tools/draw_application_icon.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_application_icon
//   QT_QPA_PLATFORM=offscreen /tmp/draw_application_icon resources/images

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr int kSide = 256;

QImage icon()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kSide / 128.0, kSide / 128.0); // the desktop icon's 128-unit view box

    QPainterPath tile;
    tile.addRoundedRect(QRectF(8, 8, 112, 112), 24, 24);
    QLinearGradient sky(0, 8, 0, 120);
    sky.setColorAt(0.0, QColor(0x2f, 0x7f, 0xd8));
    sky.setColorAt(1.0, QColor(0x1b, 0x4f, 0x96));
    painter.fillPath(tile, sky);

    QPainterPath hills;
    hills.moveTo(8, 92);
    for (const QPointF& p : {QPointF(34, 60), QPointF(50, 74), QPointF(74, 42), QPointF(98, 70), QPointF(120, 54), QPointF(120, 96)})
        hills.lineTo(p);
    hills.quadTo(120, 120, 96, 120);
    hills.lineTo(32, 120);
    hills.quadTo(8, 120, 8, 96);
    hills.closeSubpath();
    painter.fillPath(hills.intersected(tile), QColor(0x17, 0x3f, 0x78));

    QPainterPath route;
    route.moveTo(20, 86);
    for (const QPointF& p : {QPointF(38, 66), QPointF(52, 78), QPointF(74, 50), QPointF(96, 74), QPointF(110, 62)})
        route.lineTo(p);
    painter.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(route);
    painter.setPen(QPen(Qt::white, 3));
    painter.setBrush(QColor(0xff, 0x8a, 0x1f));
    painter.drawEllipse(QPointF(110, 62), 8, 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(20, 86), 5, 5);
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
    const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("ApplicationIcon.png"));
    if (!icon().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
