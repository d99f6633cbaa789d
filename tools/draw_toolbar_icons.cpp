// Draws the monochrome template images of the main window's toolbar ("tb_*Template") into
// resources/images (black shapes on a transparent ground). Run it again only when the icons are
// meant to change:
//   g++ -std=c++20 -fPIC tools/draw_toolbar_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_toolbar_icons
//   QT_QPA_PLATFORM=offscreen /tmp/draw_toolbar_icons resources/images

#include "TemplateIconDrawing.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Fills a rounded rectangle in solid black. save/restore keep the caller's pen and brush, so
// outlines drawn afterwards are unchanged.
void fill(QPainter& p, const QRectF& rect, double radius = 2)
{
    p.save();
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(rect, radius, radius);
    p.restore();
}

// A window frame with its panes: the sidebar, list, map and chart icons share it.
void frame(QPainter& p)
{
    // The frame spans x 6 to 58 and y 12 to 52. Panes drawn from (8, 14) sit just inside it.
    p.drawRoundedRect(QRectF(6, 12, 52, 40), 4, 4);
}

// Every pin in this file passes the same third argument, 2.1, to template_icons::pin.
QPainterPath pin(QPointF tip, double radius)
{
    return template_icons::pin(tip, radius, 2.1);
}

} // namespace

// Same flow as the other icon tools: draw each entry with template_icons::draw and save it. The
// first failed save returns 1.
int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw_toolbar_icons <images folder>\n");
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const std::pair<const char*, std::function<void(QPainter&)>> icons[] = {
        {"tb_CollectionTemplate", [](QPainter& p) { // tiles
             // Tiles are 20 wide on a 24 step, leaving a 4-pixel gap and covering 10 to 54.
             for (int row = 0; row < 2; ++row)
                 for (int column = 0; column < 2; ++column)
                     fill(p, QRectF(10 + column * 24, 10 + row * 24, 20, 20), 3);
         }},
        {"tb_TableTemplate", [](QPainter& p) { // rows of a list
             // Rows start at y 12, 23, 34 and 45, each 6 high: a short bullet followed by a long
             // bar.
             for (int row = 0; row < 4; ++row) {
                 fill(p, QRectF(8, 12 + row * 11, 8, 6), 1);
                 fill(p, QRectF(20, 12 + row * 11, 36, 6), 1);
             }
         }},
        {"tb_CalendarTemplate", [](QPainter& p) {
             p.drawRoundedRect(QRectF(8, 12, 48, 42), 4, 4);
             // The solid header overlaps the top of the outline just drawn.
             fill(p, QRectF(8, 12, 48, 10), 2);
             p.drawLine(QPointF(20, 6), QPointF(20, 14));
             p.drawLine(QPointF(44, 6), QPointF(44, 14));
             // A 3 × 4 grid of 5-pixel dots at x 14 to 44 and y 27 to 45.
             for (int row = 0; row < 3; ++row)
                 for (int column = 0; column < 4; ++column)
                     fill(p, QRectF(14 + column * 10, 27 + row * 9, 5, 5), 1);
         }},
        {"tb_SegmentsTemplate", [](QPainter& p) { // a stretch of road between two flags
             QPainterPath road;
             road.moveTo(8, 50);
             road.cubicTo(24, 50, 22, 22, 40, 24);
             road.cubicTo(50, 25, 52, 16, 56, 14);
             p.drawPath(road);
             // The flags sit at the road's two ends, (8, 50) and (56, 14).
             fill(p, QRectF(6, 44, 6, 12), 1);
             fill(p, QRectF(52, 8, 6, 12), 1);
         }},
        {"tb_SidebarTemplate", [](QPainter& p) {
             frame(p);
             fill(p, QRectF(8, 14, 14, 36), 2);
         }},
        {"tb_ActivitiesTemplate", [](QPainter& p) {
             frame(p);
             fill(p, QRectF(40, 14, 16, 36), 2);
         }},
        {"tb_TrackTemplate", [](QPainter& p) { // the map: a route with a pin
             frame(p);
             QPainterPath route;
             route.moveTo(12, 46);
             route.cubicTo(22, 30, 34, 44, 40, 28);
             p.drawPath(route);
             // The route is stroked before the brush is set so it is not filled. Only the pin is
             // solid.
             p.save();
             p.setBrush(Qt::black);
             p.drawPath(pin(QPointF(44, 30), 6));
             p.restore();
         }},
        {"tb_ChartTemplate", [](QPainter& p) {
             frame(p);
             QPainterPath curve;
             curve.moveTo(10, 44);
             curve.cubicTo(20, 20, 28, 46, 36, 30);
             curve.cubicTo(42, 20, 48, 32, 54, 24);
             p.drawPath(curve);
         }},
        {"tb_FocusModeTemplate", [](QPainter& p) { // four corners closing in
             // a and b are the inner bounds and l the bracket length. For example, the top-left
             // bracket runs (10, 22) → (10, 10) → (22, 10).
             const double a = 10, b = 54, l = 12;
             p.drawPolyline(QPolygonF{{a, a + l}, {a, a}, {a + l, a}});
             p.drawPolyline(QPolygonF{{b - l, a}, {b, a}, {b, a + l}});
             p.drawPolyline(QPolygonF{{a, b - l}, {a, b}, {a + l, b}});
             p.drawPolyline(QPolygonF{{b - l, b}, {b, b}, {b, b - l}});
             fill(p, QRectF(24, 24, 16, 16), 3);
         }},
        {"tb_SyncTemplate", template_icons::syncArrows},
        {"tb_MapPlacesTemplate", [](QPainter& p) {
             // The pin is only outlined, with a ring for its head.
             p.drawPath(pin(QPointF(32, 56), 13));
             p.drawEllipse(QPointF(32, 29), 5, 5);
         }},
        {"tb_EquipmentTemplate", [](QPainter& p) { // a bicycle
             p.drawEllipse(QPointF(16, 40), 10, 10);
             p.drawEllipse(QPointF(48, 40), 10, 10);
             p.drawPolyline(QPolygonF{{16, 40}, {26, 22}, {42, 22}, {48, 40}});
             p.drawPolyline(QPolygonF{{26, 22}, {32, 40}, {42, 22}});
             p.drawLine(QPointF(22, 16), QPointF(30, 16));
         }},
        {"tb_SummaryTemplate", [](QPainter& p) { // bars of a summary
             // Bars stand on y 54, e.g. i = 3 is 40 high and spans y 14 to 54. Their x positions
             // are 10, 22, 34 and 46.
             const double heights[] = {18, 30, 22, 40};
             for (int i = 0; i < 4; ++i)
                 fill(p, QRectF(10 + i * 12, 54 - heights[i], 8, heights[i]), 1);
             // The baseline lies at y 56, just below the bars.
             p.drawLine(QPointF(6, 56), QPointF(58, 56));
         }},
    };
    for (const auto& [name, shape] : icons) {
        const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        // Files written before a failed save remain on disk.
        if (!template_icons::draw(4, shape).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
