// Draws the monochrome template images of the preferences window's toolbar ("pb_*Template")
// into resources/images, in the manner of the main toolbar's. Run it again only when the icons
// are meant to change:
//   g++ -std=c++20 -fPIC tools/draw_preference_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_preference_icons
//   QT_QPA_PLATFORM=offscreen /tmp/draw_preference_icons resources/images

#include "TemplateIconDrawing.h"

#include <QDir>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

void solid(QPainter& p, const QPainterPath& path)
{
    p.save();
    p.setBrush(Qt::black);
    p.drawPath(path);
    p.restore();
}

// A cog: teeth round a ring with a hole.
void cog(QPainter& p, QPointF centre, double radius, int teeth)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const double inner = radius * 0.78;
    for (int i = 0; i < teeth * 2; ++i) {
        const double from = (i * M_PI) / teeth;
        const double to = ((i + 1) * M_PI) / teeth;
        const double r = i % 2 == 0 ? radius : inner;
        const QPointF a = centre + QPointF(std::cos(from) * r, std::sin(from) * r);
        const QPointF b = centre + QPointF(std::cos(to) * r, std::sin(to) * r);
        if (i == 0)
            path.moveTo(a);
        else
            path.lineTo(a);
        path.lineTo(b);
    }
    path.closeSubpath();
    path.addEllipse(centre, radius * 0.32, radius * 0.32);
    solid(p, path);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw_preference_icons <images folder>\n");
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const std::pair<const char*, std::function<void(QPainter&)>> icons[] = {
        {"pb_GeneralTemplate", [](QPainter& p) { // a switch that is on
             p.drawRoundedRect(QRectF(8, 20, 48, 24), 12, 12);
             QPainterPath knob;
             knob.addEllipse(QPointF(44, 32), 8, 8);
             solid(p, knob);
         }},
        {"pb_BehaviorsTemplate", [](QPainter& p) { // three sliders
             const double knobs[] = {22, 42, 30};
             for (int row = 0; row < 3; ++row) {
                 const double y = 16 + row * 16;
                 p.drawLine(QPointF(8, y), QPointF(56, y));
                 QPainterPath knob;
                 knob.addEllipse(QPointF(knobs[row], y), 5, 5);
                 solid(p, knob);
             }
         }},
        {"pb_UnitsTemplate", [](QPainter& p) { // a ruler
             p.drawRoundedRect(QRectF(6, 22, 52, 20), 2, 2);
             for (int mark = 0; mark < 9; ++mark) {
                 const double x = 12 + mark * 5;
                 p.drawLine(QPointF(x, 22), QPointF(x, mark % 2 == 0 ? 32 : 28));
             }
         }},
        {"pb_SidebarTemplate", [](QPainter& p) { // a window with its sidebar
             p.drawRoundedRect(QRectF(6, 12, 52, 40), 4, 4);
             p.save();
             p.setBrush(Qt::black);
             p.setPen(Qt::NoPen);
             p.drawRoundedRect(QRectF(8, 14, 16, 36), 2, 2);
             p.restore();
         }},
        {"pb_WiFiSyncTemplate", [](QPainter& p) { // a phone beside the wireless arcs
             p.drawRoundedRect(QRectF(10, 12, 22, 40), 4, 4);
             p.drawLine(QPointF(18, 46), QPointF(24, 46));
             for (int arc = 0; arc < 3; ++arc) {
                 const double r = 8 + arc * 8;
                 p.drawArc(QRectF(36 - r, 32 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
             }
         }},
        {"pb_ImportTemplate", [](QPainter& p) { // an arrow into a tray
             p.drawPolyline(QPolygonF{{8, 38}, {8, 54}, {56, 54}, {56, 38}});
             p.drawLine(QPointF(32, 8), QPointF(32, 40));
             p.drawPolyline(QPolygonF{{20, 30}, {32, 42}, {44, 30}});
         }},
        {"pb_AdvancedTemplate", [](QPainter& p) { cog(p, QPointF(32, 32), 24, 8); }},
    };
    for (const auto& [name, shape] : icons) {
        const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        if (!template_icons::draw(4, shape).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
