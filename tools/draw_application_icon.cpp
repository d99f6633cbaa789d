// Draws the application's icon into resources/images/ApplicationIcon.png: a rounded tile in
// the palette's blue with a winding white route and a pulse line across it. Run it again only
// when the icon is meant to change:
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
    const QRectF tile(12, 12, kSide - 24, kSide - 24);

    // A soft shadow under the tile.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(tile.translated(0, 5), 52, 52);

    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0.0, QColor::fromHsvF(0.55, 0.55, 0.98));
    fill.setColorAt(1.0, QColor::fromHsvF(0.62, 0.85, 0.72));
    painter.setBrush(fill);
    painter.drawRoundedRect(tile, 52, 52);

    // The route: from the lower left, winding up to a flag at the upper right.
    QPainterPath route;
    route.moveTo(52, 196);
    route.cubicTo(92, 214, 126, 176, 110, 148);
    route.cubicTo(94, 120, 128, 92, 160, 110);
    route.cubicTo(186, 124, 204, 96, 196, 66);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 235), 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(route);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(52, 196), 15, 15);
    painter.setBrush(QColor::fromHsvF(0.62, 0.85, 0.72));
    painter.drawEllipse(QPointF(52, 196), 7, 7);
    QPainterPath flag;
    flag.moveTo(196, 66);
    flag.lineTo(196, 30);
    flag.lineTo(228, 42);
    flag.lineTo(196, 54);
    painter.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(255, 120, 90));
    painter.drawPath(flag);

    // The pulse.
    QPainterPath pulse;
    pulse.moveTo(34, 126);
    pulse.lineTo(70, 126);
    pulse.lineTo(82, 100);
    pulse.lineTo(96, 152);
    pulse.lineTo(108, 126);
    pulse.lineTo(132, 126);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 120, 90), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(pulse);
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
