// Draws the lock template images of the editors' lock buttons ("LockLockedTemplate",
// "LockUnlockedTemplate") into resources/images (black shapes on a transparent ground). Run it
// again only when the icons are meant to change:
//   g++ -std=c++20 -fPIC tools/draw_lock_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_lock_icons
//   QT_QPA_PLATFORM=offscreen /tmp/draw_lock_icons resources/images

#include "TemplateIconDrawing.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

// The body with its keyhole, cut out so the template keeps the hole transparent.
void lockBody(QPainter& p)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(14, 30, 36, 26), 4, 4);
    QPainterPath keyhole;
    keyhole.addEllipse(QPointF(32, 40), 4, 4);
    keyhole.addRect(QRectF(30.5, 42, 3, 8));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(body.subtracted(keyhole));
    p.restore();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw_lock_icons <images folder>\n");
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const std::pair<const char*, std::function<void(QPainter&)>> icons[] = {
        {"LockLockedTemplate", [](QPainter& p) { // the shackle closed into the body
             QPainterPath shackle;
             shackle.moveTo(21, 31);
             shackle.lineTo(21, 20);
             shackle.arcTo(QRectF(21, 9, 22, 22), 180, -180);
             shackle.lineTo(43, 31);
             p.drawPath(shackle);
             lockBody(p);
         }},
        {"LockUnlockedTemplate", [](QPainter& p) { // the shackle swung open to the right
             QPainterPath shackle;
             shackle.moveTo(43, 31);
             shackle.lineTo(43, 18);
             shackle.arcTo(QRectF(43, 7, 22, 22), 180, -180);
             shackle.lineTo(65, 22);
             p.save();
             p.translate(-8, 0);
             p.drawPath(shackle);
             p.restore();
             lockBody(p);
         }},
    };
    for (const auto& [name, shape] : icons) {
        const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        if (!template_icons::draw(5, shape).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
