// Draws the monochrome activity-type template images ("atb_…") into resources/images
// (black shapes on a transparent ground; the image cache tints them). Several types share
// one pictogram through the table at the end. Run it again only when the icons are meant
// to change:
//   g++ -std=c++20 -fPIC tools/draw_activity_type_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_activity_type_icons
//   QT_QPA_PLATFORM=offscreen /tmp/draw_activity_type_icons resources/images [contact-sheet.png]
// The optional second argument writes all icons on one sheet for review.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Side of every icon in pixels; all coordinates below are in this 64 by 64 space, and the contact
// sheet gives each icon a cell of kSide + 8.
constexpr int kSide = 64;

// The distinct pictograms; the table in pictures() maps the image names onto them, several names
// to one.
enum class Picture {
    Bike, EBike, StationaryBike, Unicycle, Motorcycle, Car,
    Runner, Treadmill, Stairs, Walker, Hiker, NordicWalker, DogWalker, SnowShoes, ShoppingBag,
    Swimmer, Diver, Skier, Skater, Skateboard, Scooter, Snowboard, Sled,
    Rowing, Kayak, PaddleBoard, Sailboat, Windsurf, Kite, Surf, Motorboat, Fishing,
    Mountain, ClimbingWall, GolfFlag, Dumbbell, Gymnast, Yoga, Dancers, Horseshoe,
    HangGlider, Paraglider, Parachute, Plane,
    Basketball, AmericanFootball, SoccerBall, VolleyBall, Baseball, CricketBat, BowlingPin, Racket,
    Shuttlecock, TableTennis, Frisbee, HockeyStick, BoxingGlove, Pompom, Other,
};

// Owns one transparent icon and the painter on it; p is public so draw() can reach QPainter calls
// that have no helper here, and finished() must be the last call on it.
class Icon {
public:
    // The painter begins on the image here, once m_image is built, and starts out with the 4-pixel
    // black stroke.
    Icon() : m_image(kSide, kSide, QImage::Format_ARGB32_Premultiplied)
    {
        m_image.fill(Qt::transparent);
        p.begin(&m_image);
        p.setRenderHint(QPainter::Antialiasing);
        stroke(4);
    }

    // Ending the painter flushes every stroke into the image before it is handed back.
    QImage finished()
    {
        p.end();
        return m_image;
    }

    // Outline mode: a black, round-capped pen and no brush, so shapes drawn now are hollow.
    void stroke(double width)
    {
        p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    }
    // Solid mode: a black brush and no pen. Lines and polylines draw nothing in this mode, which
    // is why the cases call stroke() again before their lines.
    void fill()
    {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
    }

    void line(double x1, double y1, double x2, double y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }
    void polyline(std::initializer_list<QPointF> points)
    {
        // Copied into a vector to use QPainter's pointer-and-count overload.
        const std::vector<QPointF> list(points);
        p.drawPolyline(list.data(), static_cast<int>(list.size()));
    }
    // Stroked or filled according to whichever mode is current.
    void circle(double x, double y, double r) { p.drawEllipse(QPointF(x, y), r, r); }
    void dot(double x, double y, double r)
    {
        // save() and restore() keep the caller's pen and brush, so a dot can sit between strokes
        // without switching modes.
        p.save();
        fill();
        circle(x, y, r);
        p.restore();
    }
    void polygon(std::initializer_list<QPointF> points)
    {
        // Always filled, whatever the mode, and like dot() it leaves the caller's mode as it was.
        const std::vector<QPointF> list(points);
        p.save();
        fill();
        p.drawPolygon(list.data(), static_cast<int>(list.size()));
        p.restore();
    }

    // A stick figure: head, then the joints as lines from the neck and the hip.
    void figure(QPointF head, QPointF neck, QPointF hip, QPointF leftHand, QPointF rightHand, QPointF leftFoot,
                QPointF rightFoot, QPointF leftKnee = {}, QPointF rightKnee = {}, QPointF leftElbow = {},
                QPointF rightElbow = {})
    {
        // A filled head of radius 5; the spine joins neck to hip, arms start at the neck and legs
        // at the hip, all drawn with the pen the caller has set.
        dot(head.x(), head.y(), 5);
        line(neck.x(), neck.y(), hip.x(), hip.y());
        limb(neck, leftElbow, leftHand);
        limb(neck, rightElbow, rightHand);
        limb(hip, leftKnee, leftFoot);
        limb(hip, rightKnee, rightFoot);
    }
    void limb(QPointF from, QPointF joint, QPointF to)
    {
        // A default joint is (0,0), which isNull() treats as absent, so the limb becomes one
        // straight line; a joint really placed at (0,0) would be dropped the same way.
        if (joint.isNull())
            polyline({from, to});
        else
            polyline({from, joint, to});
    }

    // Wheels of radius 10 centred at x 16 and 48 on row y, with every frame line placed relative
    // to y, so bike(40) draws the same frame 4 pixels higher. The pen is left at 3.5 for the
    // caller.
    void bike(double y = 44, bool rearWheel = true)
    {
        stroke(3.5);
        if (rearWheel)
            circle(16, y, 10);
        circle(48, y, 10);
        polyline({{16, y}, {28, y}, {42, y - 16}, {22, y - 16}, {16, y}});
        line(28, y, 21, y - 20);
        line(17, y - 21, 25, y - 21);
        polyline({{48, y}, {42, y - 16}, {40, y - 22}, {45, y - 23}});
    }

    // Cubic segments 12 pixels wide starting at x 4: x takes 4, 16, 28, 40 and 52, so five
    // segments end at x 64. Their control points sit 2 × amplitude above and below y, 6 pixels
    // with the default.
    void wave(double y, double amplitude = 3, double width = 3)
    {
        stroke(width);
        QPainterPath path(QPointF(4, y));
        for (double x = 4; x < 60; x += 12)
            path.cubicTo(QPointF(x + 3, y - amplitude * 2), QPointF(x + 9, y + amplitude * 2), QPointF(x + 12, y));
        p.drawPath(path);
    }

    // A circle centred in the icon; the default radius 22 spans 10 to 54, the ends that
    // Basketball's cross lines use.
    void ball(double r = 22)
    {
        stroke(3.5);
        circle(32, 32, r);
    }

    QPainter p;

private:
    QImage m_image;
};

QImage draw(Picture picture)
{
    // A fresh Icon for each call, so no mode, transform, clip or composition leaks from one
    // picture into the next; within a case the mode carries on from step to step.
    Icon i;
    using P = QPointF;
    switch (picture) {
    case Picture::Bike:
        i.bike();
        // Both hands, both feet and both knees share points, so each pair of limbs overlaps as one
        // side-on limb; the feet at (29,44) sit beside the frame point (28,44).
        i.figure({24, 9}, {27, 15}, {22, 26}, {41, 22}, {41, 22}, {29, 44}, {29, 44}, {33, 34}, {33, 34});
        break;
    case Picture::EBike:
        i.bike();
        // No rider here; a filled seven-point polygon stands above the frame.
        i.polygon({{30, 2}, {22, 16}, {29, 16}, {25, 28}, {37, 12}, {30, 12}, {34, 2}});
        break;
    case Picture::StationaryBike:
        // The frame is raised to row 40 without its rear wheel, and stroke(4) sets the width of
        // the stand lines that follow.
        i.bike(40, false);
        i.stroke(4);
        i.line(10, 58, 54, 58);
        i.line(22, 24, 16, 58);
        i.line(48, 50, 48, 58);
        break;
    case Picture::Unicycle:
        i.stroke(3.5);
        i.circle(32, 48, 12);
        i.line(32, 48, 32, 18);
        i.line(24, 16, 40, 16);
        // Feet placed at the hip point give the legs no length.
        i.figure({32, 4}, {32, 10}, {32, 14}, {20, 10}, {44, 10}, {32, 14}, {32, 14});
        break;
    case Picture::Motorcycle:
        // Thicker 5-pixel wheels; the body is filled, then stroke(4) returns to outlines so the
        // lines after it show.
        i.stroke(5);
        i.circle(14, 46, 9);
        i.circle(50, 46, 9);
        i.fill();
        i.p.drawRoundedRect(QRectF(18, 30, 24, 12), 4, 4);
        i.stroke(4);
        i.polyline({{50, 46}, {44, 26}, {38, 22}});
        i.line(14, 46, 22, 36);
        i.line(22, 28, 36, 28);
        break;
    case Picture::Car:
        // Everything here is solid: the body, the cabin polygon and two wheel dots of radius 7.
        i.fill();
        i.p.drawRoundedRect(QRectF(6, 30, 52, 16), 5, 5);
        i.polygon({{16, 32}, {22, 18}, {42, 18}, {50, 32}});
        i.dot(18, 48, 7);
        i.dot(46, 48, 7);
        break;
    case Picture::Runner:
        // All four joints are given, so every limb bends.
        i.figure({38, 8}, {35, 16}, {28, 34}, {22, 22}, {48, 24}, {12, 44}, {44, 56}, {20, 42}, {36, 44}, {26, 16},
                 {44, 28});
        break;
    case Picture::Treadmill:
        i.figure({34, 6}, {32, 13}, {28, 30}, {20, 20}, {44, 20}, {18, 46}, {40, 46}, {22, 38}, {34, 38});
        i.stroke(4);
        i.line(6, 52, 58, 52);
        i.line(52, 52, 56, 20);
        i.line(56, 20, 48, 20);
        break;
    case Picture::Stairs:
        i.stroke(4);
        i.polyline({{4, 60}, {4, 50}, {18, 50}, {18, 40}, {32, 40}, {32, 30}, {46, 30}, {46, 20}, {60, 20}});
        i.figure({36, 4}, {34, 10}, {32, 20}, {28, 14}, {42, 14}, {26, 30}, {40, 28});
        break;
    case Picture::Walker:
    case Picture::DogWalker:
    case Picture::ShoppingBag:
        // Walker, DogWalker and ShoppingBag share this figure; the latter two add to it below.
        i.figure({30, 7}, {30, 15}, {30, 34}, {22, 30}, {38, 30}, {20, 56}, {40, 56}, {25, 45}, {34, 44}, {24, 22},
                 {36, 22});
        if (picture == Picture::DogWalker) {
            i.stroke(2);
            // The lead starts at the figure's right hand, (38,30).
            i.line(38, 30, 50, 40);
            i.fill();
            i.p.drawRoundedRect(QRectF(44, 42, 16, 7), 3, 3);
            i.stroke(3);
            i.line(46, 48, 46, 56);
            i.line(58, 48, 58, 56);
            i.dot(59, 40, 4);
        } else if (picture == Picture::ShoppingBag) {
            i.fill();
            i.p.drawRect(QRectF(40, 30, 18, 20));
            i.stroke(2.5);
            // Qt measures arcs in sixteenths of a degree: 0 to 180 × 16 is the upper half of the
            // ellipse, the loop above the bag.
            i.p.drawArc(QRectF(44, 24, 10, 12), 0, 180 * 16);
        }
        break;
    case Picture::Hiker:
    case Picture::NordicWalker:
    case Picture::SnowShoes:
        // The same figure as the walker except for the hands, (20,32) and (40,30), which are where
        // the Nordic poles start.
        i.figure({30, 7}, {30, 15}, {30, 34}, {20, 32}, {40, 30}, {20, 56}, {40, 56}, {25, 45}, {34, 44}, {24, 24},
                 {36, 22});
        // stroke(3) serves the poles and the snowshoe ellipses; the Hiker branch fills and so has
        // to switch back before its line.
        i.stroke(3);
        if (picture == Picture::Hiker) {
            i.fill();
            i.p.drawRoundedRect(QRectF(18, 14, 10, 16), 3, 3);
            i.stroke(3);
            i.line(42, 22, 46, 58);
        } else if (picture == Picture::NordicWalker) {
            i.line(20, 32, 10, 58);
            i.line(40, 30, 50, 58);
        } else {
            i.p.drawEllipse(QRectF(12, 54, 16, 6));
            i.p.drawEllipse(QRectF(32, 54, 16, 6));
        }
        break;
    case Picture::Swimmer:
    case Picture::Diver:
        // The swimmer is built from a dot, two polylines and two waves; the diver is a horizontal
        // figure with a filled rounded rectangle across it and two small circles above.
        if (picture == Picture::Swimmer) {
            i.dot(44, 26, 5);
            i.stroke(4);
            i.polyline({{8, 38}, {26, 34}, {38, 32}});
            i.polyline({{26, 34}, {34, 18}, {50, 14}});
            i.wave(46);
            i.wave(56);
        } else {
            i.figure({14, 30}, {20, 31}, {38, 33}, {6, 24}, {6, 38}, {58, 26}, {58, 40});
            i.fill();
            i.p.drawRoundedRect(QRectF(22, 22, 14, 7), 3, 3);
            i.stroke(2);
            i.circle(46, 14, 3);
            i.circle(52, 6, 2);
        }
        break;
    case Picture::Skier:
        i.figure({36, 6}, {33, 13}, {28, 30}, {20, 24}, {46, 24}, {26, 48}, {40, 48}, {34, 40}, {44, 40});
        i.stroke(3);
        i.line(8, 52, 58, 58);
        // The poles begin at the figure's hands, (20,24) and (46,24).
        i.line(20, 24, 14, 50);
        i.line(46, 24, 44, 52);
        break;
    case Picture::Skater:
        i.figure({34, 6}, {32, 13}, {28, 30}, {16, 20}, {48, 18}, {22, 48}, {50, 36}, {32, 40}, {40, 34});
        i.stroke(3);
        i.line(14, 52, 30, 52);
        break;
    case Picture::Skateboard:
        i.figure({32, 6}, {31, 13}, {30, 30}, {16, 18}, {46, 20}, {20, 46}, {42, 46}, {26, 38}, {38, 38});
        i.stroke(4);
        i.polyline({{8, 46}, {12, 50}, {52, 50}, {56, 46}});
        i.dot(18, 56, 3.5);
        i.dot(46, 56, 3.5);
        break;
    case Picture::Scooter:
        i.figure({30, 6}, {30, 13}, {30, 30}, {44, 14}, {44, 14}, {26, 48}, {38, 48}, {28, 40}, {36, 40});
        i.stroke(4);
        i.line(10, 50, 48, 50);
        i.line(48, 50, 44, 12);
        i.dot(12, 56, 4);
        i.dot(48, 56, 4);
        break;
    case Picture::Snowboard:
        i.figure({30, 6}, {30, 13}, {30, 30}, {14, 22}, {46, 18}, {20, 46}, {42, 44}, {22, 36}, {38, 36});
        // The board is drawn around the origin after moving to (32,50) and turning by -8 degrees;
        // restore() removes the transform and the fill mode together.
        i.p.save();
        i.p.translate(32, 50);
        i.p.rotate(-8);
        i.fill();
        i.p.drawRoundedRect(QRectF(-26, -3, 52, 7), 3.5, 3.5);
        i.p.restore();
        break;
    case Picture::Sled:
        i.figure({22, 14}, {24, 20}, {30, 36}, {40, 30}, {40, 30}, {50, 38}, {50, 38}, {42, 30}, {42, 30});
        i.stroke(4);
        i.line(14, 42, 54, 42);
        i.polyline({{10, 52}, {50, 52}, {58, 44}});
        i.line(20, 42, 20, 52);
        i.line(44, 42, 44, 52);
        break;
    case Picture::Rowing:
    case Picture::Kayak:
        i.fill();
        // Rowing and Kayak share the filled hull and the head; polygon() would fill even without
        // the fill() before it.
        i.polygon({{4, 40}, {60, 40}, {50, 48}, {14, 48}});
        i.dot(30, 20, 5);
        i.stroke(4);
        i.line(30, 26, 30, 38);
        if (picture == Picture::Rowing) {
            i.line(30, 30, 46, 34);
            i.line(40, 28, 58, 58);
        } else {
            i.line(14, 22, 48, 46);
            i.fill();
            i.p.drawEllipse(QRectF(8, 16, 8, 12));
            i.p.drawEllipse(QRectF(46, 40, 8, 12));
        }
        break;
    case Picture::PaddleBoard:
        i.figure({30, 6}, {30, 13}, {30, 32}, {40, 16}, {40, 28}, {24, 50}, {36, 50}, {26, 42}, {34, 42});
        i.stroke(3);
        i.line(42, 10, 46, 58);
        i.fill();
        i.p.drawRoundedRect(QRectF(6, 51, 52, 5), 2.5, 2.5);
        break;
    case Picture::Sailboat:
        // Three filled polygons; polygon() needs no mode set beforehand.
        i.polygon({{30, 4}, {30, 42}, {8, 42}});
        i.polygon({{34, 10}, {34, 42}, {54, 42}});
        i.polygon({{6, 46}, {58, 46}, {50, 56}, {14, 56}});
        break;
    case Picture::Windsurf:
        i.polygon({{26, 4}, {48, 44}, {24, 44}});
        i.figure({14, 22}, {16, 28}, {20, 42}, {28, 24}, {28, 34}, {14, 52}, {26, 52});
        i.fill();
        i.p.drawRoundedRect(QRectF(4, 52, 54, 5), 2.5, 2.5);
        break;
    case Picture::Kite:
        i.stroke(4);
        i.p.drawArc(QRectF(30, 2, 30, 20), 0, 180 * 16);
        i.stroke(1.5);
        i.line(30, 12, 20, 36);
        i.line(60, 12, 20, 36);
        i.figure({14, 28}, {15, 34}, {18, 46}, {22, 36}, {22, 36}, {10, 54}, {22, 54});
        i.fill();
        i.p.drawRoundedRect(QRectF(4, 54, 30, 5), 2.5, 2.5);
        i.wave(60, 1.5, 2);
        break;
    case Picture::Surf:
        i.stroke(5);
        i.p.drawArc(QRectF(24, 10, 44, 56), 90 * 16, 120 * 16);
        i.figure({22, 12}, {22, 19}, {24, 34}, {10, 24}, {36, 22}, {16, 48}, {32, 48}, {18, 40}, {30, 40});
        i.fill();
        i.p.drawRoundedRect(QRectF(6, 50, 36, 5), 2.5, 2.5);
        break;
    case Picture::Motorboat:
    case Picture::Fishing:
        i.polygon({{4, 36}, {60, 36}, {52, 48}, {12, 48}});
        i.fill();
        i.p.drawRect(QRectF(16, 26, 16, 10));
        if (picture == Picture::Motorboat) {
            i.wave(56, 2, 2.5);
        } else {
            i.stroke(2.5);
            i.line(36, 34, 58, 6);
            i.stroke(1.5);
            i.line(58, 6, 58, 56);
            i.stroke(2.5);
            i.p.drawArc(QRectF(54, 52, 8, 8), 180 * 16, 180 * 16);
        }
        break;
    case Picture::Mountain:
        i.polygon({{2, 58}, {24, 14}, {36, 36}, {44, 24}, {62, 58}});
        i.p.save();
        // Clear mode makes whatever the next shape covers transparent, so the smaller polygon at
        // the peak cuts a notch out of the filled mountain; restore() returns to normal painting.
        i.p.setCompositionMode(QPainter::CompositionMode_Clear);
        i.polygon({{18, 26}, {24, 14}, {30, 26}, {26, 23}, {22, 27}});
        i.p.restore();
        break;
    case Picture::ClimbingWall:
        i.stroke(4);
        i.line(52, 2, 52, 62);
        i.figure({36, 14}, {38, 20}, {40, 36}, {48, 8}, {50, 28}, {46, 52}, {30, 50}, {48, 42}, {32, 42});
        i.dot(56, 12, 3);
        i.dot(56, 34, 3);
        break;
    case Picture::GolfFlag:
        i.stroke(3);
        i.line(30, 6, 30, 50);
        i.polygon({{31, 6}, {52, 13}, {31, 20}});
        i.fill();
        i.p.drawEllipse(QRectF(8, 48, 48, 10));
        i.p.save();
        i.p.setCompositionMode(QPainter::CompositionMode_Clear);
        // The cleared ellipse inside the filled one leaves a hole.
        i.p.drawEllipse(QRectF(26, 50, 8, 4));
        i.p.restore();
        i.dot(16, 42, 3);
        break;
    case Picture::Dumbbell:
        i.stroke(5);
        i.line(10, 32, 54, 32);
        i.fill();
        i.p.drawRoundedRect(QRectF(8, 16, 8, 32), 2, 2);
        i.p.drawRoundedRect(QRectF(48, 16, 8, 32), 2, 2);
        i.p.drawRoundedRect(QRectF(2, 22, 6, 20), 2, 2);
        i.p.drawRoundedRect(QRectF(56, 22, 6, 20), 2, 2);
        break;
    case Picture::Gymnast:
        i.figure({32, 12}, {32, 19}, {32, 38}, {18, 4}, {46, 4}, {20, 58}, {44, 58}, {26, 48}, {38, 48}, {24, 12},
                 {40, 12});
        break;
    case Picture::Yoga:
        i.figure({32, 8}, {32, 15}, {32, 34}, {10, 16}, {54, 16}, {16, 44}, {48, 44}, {14, 40}, {50, 40}, {20, 18},
                 {44, 18});
        i.stroke(4);
        i.line(6, 50, 58, 50);
        break;
    case Picture::Dancers:
        i.figure({20, 8}, {20, 15}, {20, 34}, {8, 22}, {32, 16}, {12, 56}, {28, 56}, {14, 46}, {24, 46});
        i.figure({44, 10}, {44, 17}, {44, 34}, {32, 16}, {56, 24}, {38, 56}, {54, 54}, {40, 46}, {52, 44});
        break;
    case Picture::Horseshoe:
        i.stroke(9);
        // A negative span runs clockwise: from 200 degrees over the top round to -20, leaving a
        // 140-degree gap at the bottom; width 9 gives the thick band.
        i.p.drawArc(QRectF(12, 10, 40, 44), 200 * 16, -220 * 16);
        i.p.save();
        i.p.setCompositionMode(QPainter::CompositionMode_Clear);
        // dot() saves and restores inside the outer save, so Clear stays in force for all four
        // holes.
        for (const P& hole : {P(17, 24), P(47, 24), P(14, 36), P(50, 36)})
            i.dot(hole.x(), hole.y(), 1.6);
        i.p.restore();
        break;
    case Picture::HangGlider:
        i.polygon({{2, 24}, {32, 10}, {62, 24}, {32, 20}});
        i.stroke(2);
        i.line(32, 20, 32, 36);
        i.line(22, 40, 42, 40);
        i.figure({28, 44}, {30, 46}, {44, 48}, {24, 40}, {40, 40}, {56, 50}, {56, 50});
        break;
    case Picture::Paraglider:
    case Picture::Parachute:
        i.fill();
        // drawChord from 0 to 180 degrees fills the upper half of the ellipse. The four lines
        // below meet at (32,42), just above the figure's head at (32,44).
        i.p.drawChord(QRectF(4, 4, 56, 30), 0, 180 * 16);
        i.stroke(1.5);
        i.line(6, 19, 32, 42);
        i.line(58, 19, 32, 42);
        i.line(22, 19, 32, 42);
        i.line(42, 19, 32, 42);
        if (picture == Picture::Paraglider)
            i.figure({32, 44}, {32, 48}, {32, 54}, {26, 48}, {38, 48}, {38, 60}, {40, 58});
        else
            i.figure({32, 44}, {32, 48}, {32, 54}, {24, 42}, {40, 42}, {26, 62}, {38, 62});
        break;
    case Picture::Plane:
        // One filled outline, mirrored about x = 32: (30,4) pairs with (34,4), and (28,24) with
        // (36,24).
        i.polygon({{30, 4}, {34, 4}, {36, 24}, {60, 36}, {60, 40}, {36, 34}, {35, 50}, {44, 56}, {44, 59},
                   {32, 56}, {20, 59}, {20, 56}, {29, 50}, {28, 34}, {4, 40}, {4, 36}, {28, 24}});
        break;
    case Picture::Basketball:
        i.ball();
        i.line(32, 10, 32, 54);
        i.line(10, 32, 54, 32);
        // The ellipse rectangles reach past the image; arcs from -60 to 60 degrees take only the
        // inner side, so the left curve reaches at most x 24.
        i.p.drawArc(QRectF(-4, 14, 28, 36), -60 * 16, 120 * 16);
        i.p.drawArc(QRectF(40, 14, 28, 36), 120 * 16, 120 * 16);
        break;
    case Picture::AmericanFootball:
        i.fill();
        i.p.save();
        i.p.translate(32, 32);
        // Drawn around the origin after moving to the centre and turning by -35 degrees.
        i.p.rotate(-35);
        i.p.drawEllipse(QRectF(-28, -15, 56, 30));
        i.stroke(2.5);
        // Under Clear the pen colour is ignored and only its width and cap count, so the lace
        // lines erase the filled ellipse.
        i.p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        i.p.setCompositionMode(QPainter::CompositionMode_Clear);
        i.line(-12, 0, 12, 0);
        // x runs -8, -4, 0, 4 and 8: five cross lines over the long one.
        for (int x = -8; x <= 8; x += 4)
            i.line(x, -4, x, 4);
        i.p.restore();
        break;
    case Picture::SoccerBall:
        i.ball();
        i.polygon({{32, 22}, {41, 29}, {38, 40}, {26, 40}, {23, 29}});
        i.stroke(3);
        // Each spoke runs from a vertex of the pentagon to the ball's edge: (32,22) to (32,10),
        // the top of a ball of radius 22.
        i.line(32, 22, 32, 10);
        i.line(41, 29, 52, 24);
        i.line(38, 40, 46, 50);
        i.line(26, 40, 18, 50);
        i.line(23, 29, 12, 24);
        break;
    // The braces give this case a scope of its own, since a switch may not jump past the
    // initialisation of inside into the later cases.
    case Picture::VolleyBall: {
        i.ball();
        QPainterPath inside;
        inside.addEllipse(QPointF(32, 32), 22, 22);
        // Clipped to the ball so that the seam arcs stop at its outline; the clip is never undone,
        // which matters only within this Icon.
        i.p.setClipPath(inside);
        i.p.drawArc(QRectF(20, -6, 40, 44), 180 * 16, 110 * 16);
        i.p.drawArc(QRectF(2, 20, 44, 40), 60 * 16, 110 * 16);
        i.p.drawArc(QRectF(18, 26, 44, 40), 0, 120 * 16);
        break;
    }
    case Picture::Baseball:
        i.ball();
        i.p.drawArc(QRectF(-6, 12, 28, 40), -55 * 16, 110 * 16);
        i.p.drawArc(QRectF(42, 12, 28, 40), 125 * 16, 110 * 16);
        break;
    case Picture::CricketBat:
        i.p.save();
        i.p.translate(28, 34);
        // Blade and handle are turned 35 degrees about (28,34); the dot after restore() is placed
        // in plain icon coordinates.
        i.p.rotate(35);
        i.fill();
        i.p.drawRoundedRect(QRectF(-6, -10, 12, 36), 3, 3);
        i.p.drawRect(QRectF(-2, -28, 4, 20));
        i.p.restore();
        i.dot(50, 16, 6);
        break;
    case Picture::BowlingPin:
        i.fill();
        i.p.drawEllipse(QRectF(24, 4, 16, 16));
        i.p.drawEllipse(QRectF(18, 26, 28, 34));
        // This rectangle joins head and body; the cleared band below cuts a stripe across them.
        i.p.drawRect(QRectF(28, 14, 8, 16));
        i.p.save();
        i.p.setCompositionMode(QPainter::CompositionMode_Clear);
        i.p.drawRect(QRectF(24, 22, 16, 2.5));
        i.p.restore();
        break;
    case Picture::Racket:
        i.stroke(4);
        i.p.drawEllipse(QRectF(18, 4, 28, 34));
        i.stroke(1.5);
        // Verticals at x 24, 29, 34 and 39, and horizontals at y 10 to 30 in steps of 5, all
        // within the oval's rows 4 to 38.
        for (int x = 24; x <= 40; x += 5)
            i.line(x, 6, x, 36);
        for (int y = 10; y <= 32; y += 5)
            i.line(19, y, 45, y);
        i.stroke(6);
        i.line(32, 40, 32, 60);
        break;
    case Picture::Shuttlecock:
        i.polygon({{18, 8}, {46, 8}, {38, 40}, {26, 40}});
        i.dot(32, 48, 9);
        break;
    case Picture::TableTennis:
        i.fill();
        i.p.drawEllipse(QRectF(6, 6, 34, 34));
        // stroke(7) brings the pen back; in fill mode the handle would not show.
        i.stroke(7);
        i.line(36, 36, 52, 52);
        i.dot(52, 14, 6);
        break;
    case Picture::Frisbee:
        i.fill();
        i.p.drawEllipse(QRectF(4, 22, 56, 20));
        i.p.save();
        i.p.setCompositionMode(QPainter::CompositionMode_Clear);
        // The pen erases a thin ring; with no brush the inside of the ring stays filled.
        i.stroke(2);
        i.p.drawEllipse(QRectF(12, 25, 40, 10));
        i.p.restore();
        break;
    case Picture::HockeyStick:
        i.stroke(5);
        i.polyline({{44, 4}, {26, 50}, {8, 50}});
        i.fill();
        i.p.drawRoundedRect(QRectF(36, 48, 18, 8), 3, 3);
        break;
    case Picture::BoxingGlove:
        i.fill();
        i.p.drawRoundedRect(QRectF(14, 6, 36, 38), 16, 16);
        i.p.drawRect(QRectF(20, 44, 24, 14));
        i.p.save();
        i.p.setCompositionMode(QPainter::CompositionMode_Clear);
        i.stroke(3);
        i.p.drawArc(QRectF(8, 20, 20, 20), 90 * 16, 90 * 16);
        i.line(20, 46, 44, 46);
        i.p.restore();
        break;
    case Picture::Pompom:
        // Empty knees keep the legs straight, while the given elbows bend the raised arms.
        i.figure({32, 20}, {32, 27}, {32, 44}, {12, 10}, {52, 10}, {24, 60}, {40, 60}, {}, {}, {22, 18}, {42, 18});
        for (const P& centre : {P(10, 8), P(54, 8)})
            for (int k = 0; k < 8; ++k) {
                // Eight spokes 45 degrees apart, each 7 long, around points close to the two hands
                // at (12,10) and (52,10).
                const double a = k * M_PI / 4;
                i.stroke(2.5);
                i.line(centre.x(), centre.y(), centre.x() + 7 * std::cos(a), centre.y() + 7 * std::sin(a));
            }
        break;
    case Picture::Other:
        i.stroke(4);
        // A ring of radius 26 with three dots 12 apart along its middle row.
        i.circle(32, 32, 26);
        for (double x : {20.0, 32.0, 44.0})
            i.dot(x, 32, 4.5);
        break;
    }
    return i.finished();
}

// Every built-in image name and "atb_other", with the pictogram it shows.
const std::vector<std::pair<const char*, Picture>>& pictures()
{
    using P = Picture;
    // Built once, on the first call. Its order sets the order of the files and of the contact
    // sheet, and a picture shared by several names is drawn again for each of them.
    static const std::vector<std::pair<const char*, Picture>> table = {
        {"biking", P::Bike}, {"crosscountryskiing", P::Skier}, {"hiking", P::Hiker},
        {"inlineskating", P::Skater}, {"mountainbiking", P::Bike}, {"nordicwalking", P::NordicWalker},
        {"rowing", P::Rowing}, {"running", P::Runner}, {"trackrunning", P::Runner},
        {"trailrunning", P::Runner}, {"mountainrunning", P::Runner}, {"sailing", P::Sailboat},
        {"shopping", P::ShoppingBag}, {"skiing", P::Skier}, {"skitouring", P::Skier},
        {"snowshoeing", P::SnowShoes}, {"swimming", P::Swimmer}, {"walking", P::Walker},
        {"climbing", P::ClimbingWall}, {"golfing", P::GolfFlag}, {"gymnastics", P::Gymnast},
        {"horsebackriding", P::Horseshoe}, {"iceskating", P::Skater}, {"mountaineering", P::Mountain},
        {"paddling", P::Kayak}, {"power", P::Dumbbell}, {"sledging", P::Sled},
        {"hanggliding", P::HangGlider}, {"paragliding", P::Paraglider}, {"workout", P::Dumbbell},
        {"exercisebiking", P::StationaryBike}, {"treadmill", P::Treadmill}, {"kickboarding", P::Scooter},
        {"flying", P::Plane}, {"snowboarding", P::Snowboard}, {"surfing", P::Surf},
        {"windsurfing", P::Windsurf}, {"powerboating", P::Motorboat}, {"fishing", P::Fishing},
        {"motorcycling", P::Motorcycle}, {"waterskiing", P::Surf}, {"driving", P::Car},
        {"basketball", P::Basketball}, {"football", P::AmericanFootball}, {"soccer", P::SoccerBall},
        {"bicycletouring", P::Bike}, {"badminton", P::Shuttlecock}, {"squash", P::Racket},
        {"tennis", P::Racket}, {"pilates", P::Yoga}, {"yoga", P::Yoga},
        {"weightlifting", P::Dumbbell}, {"elliptical", P::Treadmill}, {"rollerbiking", P::StationaryBike},
        {"coupledancing", P::Dancers}, {"dancing", P::Dancers}, {"frisbee", P::Frisbee},
        {"icehockey", P::HockeyStick}, {"skateboarding", P::Skateboard}, {"skyrunning", P::Runner},
        {"snorkeling", P::Diver}, {"scubadiving", P::Diver}, {"tabletennis", P::TableTennis},
        {"baseball", P::Baseball}, {"volleyball", P::VolleyBall}, {"beachvolleyball", P::VolleyBall},
        {"handball", P::SoccerBall}, {"bmx", P::Bike}, {"spinning", P::StationaryBike},
        {"freerunning", P::Runner}, {"trackcycling", P::Bike}, {"roadcycling", P::Bike},
        {"aerobics", P::Gymnast}, {"bowling", P::BowlingPin}, {"boxing", P::BoxingGlove},
        {"canoeing", P::Kayak}, {"cheerleading", P::Pompom}, {"circuittraining", P::Dumbbell},
        {"combatsport", P::BoxingGlove}, {"cricket", P::CricketBat}, {"fieldhockey", P::HockeyStick},
        {"freediving", P::Diver}, {"indoorrowing", P::Rowing}, {"kayaking", P::Kayak},
        {"kitesurfing", P::Kite}, {"openwaterswimming", P::Swimmer}, {"orienteering", P::Runner},
        {"racquetball", P::Racket}, {"rollerskiing", P::Skier}, {"rugby", P::AmericanFootball},
        {"softball", P::Baseball}, {"standuppaddling", P::PaddleBoard}, {"stretching", P::Yoga},
        {"telemarkskiing", P::Skier}, {"trackandfield", P::Runner}, {"unicycling", P::Unicycle},
        {"cyclocross", P::Bike}, {"handcycling", P::Bike}, {"recumbentcycling", P::Bike},
        {"stairclimbing", P::Stairs}, {"geocaching", P::Hiker}, {"indoorskiing", P::Skier},
        {"crossfit", P::Dumbbell}, {"ebiking", P::EBike}, {"skydiving", P::Parachute},
        {"snowmobiling", P::Sled}, {"wakeboarding", P::Surf}, {"rafting", P::Rowing},
        {"floorclimbing", P::Stairs}, {"hydrofoiling", P::Sailboat}, {"gravelbiking", P::Bike},
        {"dogwalking", P::DogWalker}, {"other", P::Other},
    };
    return table;
}

} // namespace

int main(int argc, char** argv)
{
    // Created before any painting; the usage line runs it with the offscreen platform, so no
    // display is needed.
    QGuiApplication app(argc, argv);
    // Without an argument the folder is resources/images under the current directory.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/images");
    QDir().mkpath(folder);
    for (const auto& [name, picture] : pictures()) {
        // "running" becomes atb_running.png in the folder.
        const QString path = QDir(folder).filePath(QStringLiteral("atb_%1.png").arg(QLatin1String(name)));
        // The format comes from the .png suffix; the first failed save ends the run with status 1,
        // leaving the icons already written in place.
        if (!draw(picture).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    if (argc > 2) {
        const int count = static_cast<int>(pictures().size());
        const int columns = 12;
        // Rows are rounded up: the table's 113 entries over 12 columns give 10 rows, the last
        // holding 5 icons.
        const int rows = (count + columns - 1) / columns;
        // Each cell is kSide + 8 = 72 pixels and each icon sits 4 pixels in, leaving a 4-pixel
        // margin on every side of it.
        QImage sheet(columns * (kSide + 8), rows * (kSide + 8), QImage::Format_ARGB32_Premultiplied);
        // A white ground so that the black shapes on transparency can be seen.
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        for (int k = 0; k < count; ++k)
            painter.drawImage((k % columns) * (kSide + 8) + 4, (k / columns) * (kSide + 8) + 4,
                              draw(pictures()[std::size_t(k)].second));
        // Ended before saving, so every icon is in the sheet.
        painter.end();
        sheet.save(QString::fromLocal8Bit(argv[2]));
    }
    // The count is of table entries, not of distinct pictograms.
    std::printf("%zu icons in %s\n", pictures().size(), qPrintable(folder));
    return 0;
}
