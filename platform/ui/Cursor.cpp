/*
 * Named cursors, made from Qt's standard shapes or from bitmaps drawn here, plus a process-wide
 * current cursor and a stack of saved ones. set records the cursor as current and applies it to
 * the widget of every application window. push saves the current cursor first. pop restores the
 * most recently saved cursor, or the arrow when none is saved. The four one-way resize cursors are
 * one left-pointing shape turned about the centre of a 24-pixel square.
 */
#include "platform/ui/Cursor.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <QPixmap>
#include <vector>

namespace platform {
namespace {

// The side of each drawn cursor in pixels; its centre, 12,12, is both the point of rotation and
// the hot spot.
constexpr int kSize = 24;

// Draws a shape black with a white outline, as desktop cursors are, onto a transparent square.
QPixmap outlined(const QPainterPath& shape)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke comes before the fill: the 3-pixel white pen reaches 1.5 pixels out from the
    // outline, the black fill covers its inner half, and a white rim is left.
    painter.strokePath(shape, QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(shape, Qt::black);
    return pixmap;
}

// A one-way resize cursor pointing left: a bar on the right (the edge that cannot move
// further) and an arrow leaving it. The other directions are this shape turned.
QPainterPath oneWayLeft()
{
    QPainterPath path;
    path.addRect(15, 5, 2, 14);                            // the edge
    path.addRect(8, 11, 7, 2);                             // the shaft
    path.addPolygon(QPolygonF({QPointF(3, 12), QPointF(9, 6.5), QPointF(9, 17.5)})); // the head
    path.closeSubpath();
    // Merging the bar, shaft and head into a single outline means the stroke follows only their
    // joint edge, with no seams where they overlap.
    return path.simplified();
}

QCursor turned(double degrees)
{
    // Translated to the centre, rotated and translated back, so the hot spot stays at 12,12. In
    // y-down coordinates, 90 degrees turns the left arrow to point up and 180 turns it to point
    // right.
    const QPainterPath path = QTransform().translate(12, 12).rotate(degrees).translate(-12, -12).map(oneWayLeft());
    return QCursor(outlined(path), 12, 12);
}

// The arrow with a puff of smoke: what is dropped here disappears.
QCursor poof()
{
    QPainterPath arrow;
    arrow.addPolygon(QPolygonF({QPointF(1, 1), QPointF(1, 14), QPointF(4.5, 10.5), QPointF(7, 16), QPointF(9, 15),
                                QPointF(6.5, 9.5), QPointF(11, 9.5), QPointF(1, 1)}));
    QPainterPath cloud;
    cloud.addEllipse(QPointF(14, 17), 4, 4);
    cloud.addEllipse(QPointF(19, 16), 4, 4);
    cloud.addEllipse(QPointF(17, 20), 4, 3.5);
    QPixmap pixmap = outlined(arrow);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath puff = cloud.simplified();
    // The puff is drawn over the arrow in the opposite colours: a white fill with a thin black
    // edge.
    painter.fillPath(puff, Qt::white);
    painter.strokePath(puff, QPen(Qt::black, 1.0));
    // The hot spot 1,1 is the arrow's tip.
    return QCursor(pixmap, 1, 1);
}

std::vector<Cursor>& pushed()
{
    static std::vector<Cursor> stack;
    return stack;
}

Cursor& currentCursor()
{
    static Cursor cursor = Cursor::arrow();
    return cursor;
}

} // namespace

Cursor Cursor::arrow() { return {QStringLiteral("arrow"), QCursor(Qt::ArrowCursor)}; }
Cursor Cursor::IBeam() { return {QStringLiteral("IBeam"), QCursor(Qt::IBeamCursor)}; }
Cursor Cursor::pointingHand() { return {QStringLiteral("pointingHand"), QCursor(Qt::PointingHandCursor)}; }
Cursor Cursor::openHand() { return {QStringLiteral("openHand"), QCursor(Qt::OpenHandCursor)}; }
Cursor Cursor::closedHand() { return {QStringLiteral("closedHand"), QCursor(Qt::ClosedHandCursor)}; }
Cursor Cursor::crosshair() { return {QStringLiteral("crosshair"), QCursor(Qt::CrossCursor)}; }
Cursor Cursor::resizeLeftRight() { return {QStringLiteral("resizeLeftRight"), QCursor(Qt::SizeHorCursor)}; }
Cursor Cursor::resizeUpDown() { return {QStringLiteral("resizeUpDown"), QCursor(Qt::SizeVerCursor)}; }
// The bitmaps are drawn once.
Cursor Cursor::resizeLeft()
{
    // A static local, so the bitmap is drawn on the first call only.
    static const QCursor cursor = turned(0);
    return {QStringLiteral("resizeLeft"), cursor};
}
Cursor Cursor::resizeRight()
{
    static const QCursor cursor = turned(180);
    return {QStringLiteral("resizeRight"), cursor};
}
Cursor Cursor::resizeUp()
{
    static const QCursor cursor = turned(90);
    return {QStringLiteral("resizeUp"), cursor};
}
Cursor Cursor::resizeDown()
{
    static const QCursor cursor = turned(270);
    return {QStringLiteral("resizeDown"), cursor};
}
Cursor Cursor::disappearingItem()
{
    static const QCursor cursor = poof();
    return {QStringLiteral("disappearingItem"), cursor};
}

void Cursor::set() const
{
    // The current cursor is recorded before any window is updated, so current() reports it even
    // when there are no windows.
    currentCursor() = *this;
    for (Window* window : Application::shared().windows())
        window->widget()->setCursor(m_cursor);
}

void Cursor::push() const
{
    // The cursor saved is the current one, whether or not it came from the stack.
    pushed().push_back(current());
    set();
}

void Cursor::pop()
{
    // Popping an empty stack falls back to the arrow rather than failing.
    if (pushed().empty()) {
        arrow().set();
        return;
    }
    const Cursor previous = pushed().back();
    pushed().pop_back();
    previous.set();
}

Cursor Cursor::current()
{
    return currentCursor();
}

} // namespace platform
