// Draws the monochrome sidebar group template images ("ag_*") into resources/images (black
// shapes on a transparent ground; the image cache tints them). Run it again only when the
// icons are meant to change:
//   g++ -std=c++20 -fPIC tools/draw_group_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_group_icons
//   QT_QPA_PLATFORM=offscreen /tmp/draw_group_icons resources/images

#include "TemplateIconDrawing.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

using template_icons::pin;

// Builds each sidebar group icon from a named drawing routine and writes it as a PNG into the
// folder given as the first argument. It stops at the first file that cannot be saved and returns
// 1; files written before that stay on disk.
int main(int argc, char** argv)
{
    // The application object is created before any painting so that Qt loads a platform plugin.
    // The run instructions choose the offscreen one, so no display is needed.
    QGuiApplication application(argc, argv);
    // Without a folder argument nothing is drawn and the tool exits with 1.
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw_group_icons <images folder>\n");
        return 1;
    }
    // The path is decoded with the locale's encoding, as the shell passes it.
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Each entry pairs a file base name with a callable that draws onto the painter handed over by
    // template_icons::draw. The order of the array is the order in which files are written.
    const std::pair<const char*, std::function<void(QPainter&)>> icons[] = {
        {"ag_activity", [](QPainter& p) { // a runner's stride: three chevrons
             // Each chevron is shifted 14 to the right: i = 0 gives x 14, 26, 14 and i = 2 gives x
             // 42, 54, 42.
             for (int i = 0; i < 3; ++i)
                 p.drawPolyline(QPolygonF{{14.0 + i * 14, 18}, {26.0 + i * 14, 32}, {14.0 + i * 14, 46}});
         }},
        {"ag_date", [](QPainter& p) {
             p.drawRoundedRect(QRectF(10, 14, 44, 40), 5, 5);
             p.drawLine(QPointF(10, 26), QPointF(54, 26));
             // The two binding rings run from y 8 to 18, so they cross the top edge of the body at
             // y 14.
             p.drawLine(QPointF(22, 8), QPointF(22, 18));
             p.drawLine(QPointF(42, 8), QPointF(42, 18));
         }},
        {"ag_distance", [](QPainter& p) { // a ruler
             p.drawRect(QRectF(6, 22, 52, 20));
             // Ticks fall at x 16, 26, 36 and 46. x % 20 == 16 holds only for 16 and 36, so those
             // reach y 34 and the others stop at 30.
             for (int x = 16; x < 56; x += 10)
                 p.drawLine(QPointF(x, 22), QPointF(x, x % 20 == 16 ? 34 : 30));
         }},
        {"ag_duration", [](QPainter& p) {
             // The face is centred at y 34 so its top (y 12) leaves room for the button bar drawn
             // at y 6.
             p.drawEllipse(QPointF(32, 34), 22, 22);
             p.drawPolyline(QPolygonF{{32, 20}, {32, 34}, {42, 40}});
             p.drawLine(QPointF(26, 6), QPointF(38, 6));
         }},
        {"ag_regioncountry", [](QPainter& p) { // a globe
             p.drawEllipse(QPointF(32, 32), 24, 24);
             // The same height with a horizontal radius of only 10 draws a meridian inside the
             // outer circle.
             p.drawEllipse(QPointF(32, 32), 10, 24);
             p.drawLine(QPointF(8, 32), QPointF(56, 32));
         }},
        {"ag_regiondivision", [](QPainter& p) { // a folded map
             // The top and bottom edges zig-zag between y 8/14 and y 50/56. The two fold lines sit
             // on the inner corners at x 24 and x 40.
             p.drawPolygon(QPolygonF{{8, 14}, {24, 8}, {40, 14}, {56, 8}, {56, 50}, {40, 56}, {24, 50}, {8, 56}});
             p.drawLine(QPointF(24, 8), QPointF(24, 50));
             p.drawLine(QPointF(40, 14), QPointF(40, 56));
         }},
        {"ag_regioncity", [](QPainter& p) { // skyline
             // The last point repeats the first, so a polyline closes the outline without filling
             // it.
             p.drawPolyline(QPolygonF{{6, 56}, {6, 30}, {20, 30}, {20, 12}, {36, 12}, {36, 36}, {46, 36}, {46, 24}, {58, 24}, {58, 56}, {6, 56}});
         }},
        {"ag_location", [](QPainter& p) {
             p.drawPath(pin(QPointF(32, 58), 15));
             p.drawEllipse(QPointF(32, 25), 5, 5);
         }},
        {"ag_route", [](QPainter& p) {
             QPainterPath path;
             path.moveTo(12, 52);
             // The curve is stroked before a brush is set, so the open path is not filled. Only
             // the two end dots drawn afterwards are solid.
             path.cubicTo(12, 30, 52, 40, 52, 14);
             p.drawPath(path);
             p.setBrush(Qt::black);
             p.drawEllipse(QPointF(12, 52), 5, 5);
             p.drawEllipse(QPointF(52, 14), 5, 5);
         }},
        {"ag_tag", [](QPainter& p) {
             p.drawPolygon(QPolygonF{{8, 8}, {32, 8}, {58, 34}, {34, 58}, {8, 32}});
             // A small ring near the square corner stands for the tag's hole.
             p.drawEllipse(QPointF(20, 20), 4, 4);
         }},
        {"ag_custom", [](QPainter& p) { // a folder with a star
             p.drawPolygon(QPolygonF{{6, 16}, {24, 16}, {30, 22}, {58, 22}, {58, 54}, {6, 54}});
             QPolygonF star;
             for (int i = 0; i < 10; ++i) {
                 // Ten points, 36° apart, starting straight up. Even i uses radius 11 and odd i
                 // radius 5, so i = 0 lands at (32, 28) and i = 1 is an inner notch.
                 const double angle = -M_PI / 2 + i * M_PI / 5;
                 const double radius = i % 2 ? 5.0 : 11.0;
                 star << QPointF(32 + radius * std::cos(angle), 39 + radius * std::sin(angle));
             }
             // Brush and pen change only after the folder outline is drawn, so the folder stays an
             // outline and the star is solid with no stroke.
             p.setBrush(Qt::black);
             p.setPen(Qt::NoPen);
             p.drawPolygon(star);
         }},
        {"ag_equipment", [](QPainter& p) { // a shoe
             p.drawPolygon(QPolygonF{{6, 48}, {6, 22}, {22, 22}, {30, 34}, {54, 40}, {58, 48}});
         }},
        {"ag_brand", [](QPainter& p) { // a badge
             p.drawEllipse(QPointF(32, 26), 18, 18);
             p.drawPolyline(QPolygonF{{20, 40}, {16, 58}, {32, 50}, {48, 58}, {44, 40}});
         }},
        {"ag_usage", [](QPainter& p) { // bars
             // The brush is set first so that all three bars are filled.
             p.setBrush(Qt::black);
             p.drawRect(QRectF(10, 38, 10, 16));
             p.drawRect(QRectF(27, 24, 10, 30));
             p.drawRect(QRectF(44, 10, 10, 44));
         }},
    };
    for (const auto& [name, shape] : icons) {
        const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        // QImage::save picks the format from the ".png" suffix. A false result ends the run at
        // once.
        if (!template_icons::draw(5, shape).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
