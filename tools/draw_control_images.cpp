// Draws the timeline's object template into resources/images ("QZTimelineObject", a rounded
// bar whose 1-pixel side columns are its caps) and the calendar's background texture
// ("QZCalendarBackgroundTexture-white", faint white grain that tiles without seams) and the
// calendar's scope-bar arrows ("QZCalendar-Button-Up" and "-Down", dark chevrons) and the mark
// of the chosen item among menu items that exclude each other ("mi_radio", a dark dot) and the
// chart's full-view button ("QZMaximizeImage", corner arrows pointing out; "QZMinimizeImage",
// pointing in) and the scope-bar steps to the previous and next item ("LeftFacingTriangleTemplate",
// "RightFacingTriangleTemplate", solid triangles a tint fills) and the track editor's point fixer
// button ("bi_editorTemplate", table rows under a pencil, a template a tint fills). Run it
// again only when they are meant to change:
//   g++ -std=c++20 -fPIC tools/draw_control_images.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_control_images
//   QT_QPA_PLATFORM=offscreen /tmp/draw_control_images resources/images

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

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

// Grain from a fixed linear congruential sequence, so every run draws the same tile; each pixel
// is white at a low alpha, and a tile repeats seamlessly because its pixels are independent.
QImage calendarBackgroundTexture()
{
    constexpr int kSide = 64;
    QImage image = blank(kSide, kSide);
    quint32 state = 20240314u;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            state = state * 1664525u + 1013904223u;
            const int alpha = static_cast<int>((state >> 24) % 28); // at most 11 % white
            image.setPixelColor(x, y, QColor(255, 255, 255, alpha));
        }
    }
    return image;
}

// A chevron pointing up or down in a 14 × 12 image, dark grey so that it reads on the bar.
QImage calendarButtonArrow(bool up)
{
    QImage image = blank(14, 12);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double top = 3.5, bottom = 8.5;
    if (up)
        painter.drawPolyline(QPolygonF({QPointF(3, bottom), QPointF(7, top), QPointF(11, bottom)}));
    else
        painter.drawPolyline(QPolygonF({QPointF(3, top), QPointF(7, bottom), QPointF(11, top)}));
    return image;
}

// A dot centred in a 16 × 16 image, shown in place of a check mark beside the chosen item.
QImage menuRadio()
{
    QImage image = blank(16, 16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 40));
    painter.drawEllipse(QPointF(8, 8), 3.5, 3.5);
    return image;
}

// Two arrows along the diagonal of a 14 × 14 image, their heads at the corners (out) or at the
// middle (in), dark grey like the scope bar's other marks.
QImage fullViewArrows(bool outward)
{
    QImage image = blank(14, 14);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF corners[2] = {QPointF(2.5, 11.5), QPointF(11.5, 2.5)};
    const QPointF middles[2] = {QPointF(6.0, 8.0), QPointF(8.0, 6.0)};
    for (int i = 0; i < 2; ++i) {
        const QPointF head = outward ? corners[i] : middles[i];
        const QPointF tail = outward ? middles[i] : corners[i];
        painter.drawLine(tail, head);
        // The head's two strokes run back along the image's axes, away from the head.
        const double back = (tail.x() > head.x()) ? 4.0 : -4.0;
        painter.drawPolyline(QPolygonF({QPointF(head.x() + back, head.y()), head, QPointF(head.x(), head.y() - back)}));
    }
    return image;
}

// A solid triangle in a 10 × 10 image, its tip at the left or right edge; a template, so
// only its alpha counts and the scope bar tints it like its text.
QImage facingTriangle(bool right)
{
    QImage image = blank(10, 10);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0));
    const double back = right ? 2.0 : 8.0, tip = right ? 8.5 : 1.5;
    painter.drawPolygon(QPolygonF({QPointF(back, 1.5), QPointF(tip, 5.0), QPointF(back, 8.5)}));
    return image;
}

QImage editorTemplate()
{
    QImage image = blank(18, 18);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0));
    // Three table rows, shortened where the pencil crosses them.
    painter.drawRect(QRectF(1, 3, 9, 2));
    painter.drawRect(QRectF(1, 8, 6, 2));
    painter.drawRect(QRectF(1, 13, 4, 2));
    // The pencil: a slanted body with a pointed tip towards the lower left.
    painter.translate(12.5, 10.5);
    painter.rotate(45);
    painter.drawRoundedRect(QRectF(-1.75, -7.5, 3.5, 10.5), 0.8, 0.8);
    painter.drawPolygon(QPolygonF({QPointF(-1.75, 3.8), QPointF(1.75, 3.8), QPointF(0, 7.0)}));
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
    const bool ok = timelineObject().save(folder.filePath(QStringLiteral("QZTimelineObject.png")))
                    && calendarBackgroundTexture().save(folder.filePath(QStringLiteral("QZCalendarBackgroundTexture-white.png")))
                    && calendarButtonArrow(true).save(folder.filePath(QStringLiteral("QZCalendar-Button-Up.png")))
                    && calendarButtonArrow(false).save(folder.filePath(QStringLiteral("QZCalendar-Button-Down.png")))
                    && menuRadio().save(folder.filePath(QStringLiteral("mi_radio.png")))
                    && fullViewArrows(true).save(folder.filePath(QStringLiteral("QZMaximizeImage.png")))
                    && fullViewArrows(false).save(folder.filePath(QStringLiteral("QZMinimizeImage.png")))
                    && facingTriangle(false).save(folder.filePath(QStringLiteral("LeftFacingTriangleTemplate.png")))
                    && facingTriangle(true).save(folder.filePath(QStringLiteral("RightFacingTriangleTemplate.png")))
                    && editorTemplate().save(folder.filePath(QStringLiteral("bi_editorTemplate.png")));
    return ok ? 0 : 1;
}
