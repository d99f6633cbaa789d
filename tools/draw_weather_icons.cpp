// Draws the monochrome weather template images into resources/images (black shapes on
// a transparent ground; the image cache tints them): the condition icons and the wind
// direction indicator. Run it again only when the icons are meant to change:
//   g++ -std=c++20 -fPIC tools/draw_weather_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_weather_icons
//   QT_QPA_PLATFORM=offscreen /tmp/draw_weather_icons resources/images [contact-sheet.png]
// The optional second argument writes all icons on one sheet for review.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace {

// Side in pixels of every icon, the wind indicator and each contact-sheet cell before its 8-pixel
// margin; all coordinates below assume a 64-pixel square.
constexpr int kSide = 64;

// Conditions that take "light " and "heavy " variants, as the weather editor lists them.
const QStringList kPrefixable = {
    "drizzle", "rain", "snow", "snow grains", "ice crystals", "ice pellets", "hail", "mist", "fog", "smoke",
    "volcanic ash", "widespread dust", "sand", "haze", "spray", "dust whirls", "sandstorm", "low drifting snow",
    "low drifting widespread dust", "low drifting sand", "blowing snow", "blowing widespread dust", "blowing sand",
    "showers rain", "showers snow", "showers ice pellet", "showers hail", "showers small hail", "thunderstorm",
    "thunderstorms and rain", "thunderstorms and snow", "thunderstorms and ice pellets", "thunderstorms with hail",
    "thunderstorms with small hail", "freezing drizzle", "freezing rain", "freezing fog",
};
// Each name here and in kPrefixable must stay distinct once resourceName strips spaces and
// hyphens.
const QStringList kPlain = {"overcast", "clear", "partly cloudy", "mostly cloudy", "scattered clouds", "unknown"};

enum class Particle { None, Drizzle, Rain, Snow, Grains, Crystals, Pellets, Hail, SmallHail, Dust };

// One icon in progress: the constructor clears a transparent image and begins painting, shape
// methods paint in call order so later shapes cover earlier ones, and finished() must be the last
// call.
class Icon {
public:
    Icon() : m_image(kSide, kSide, QImage::Format_ARGB32_Premultiplied), m_painter()
    {
        m_image.fill(Qt::transparent);
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing);
    }
    // Ends painting only when finished() was never reached, so a painter is never ended twice.
    ~Icon()
    {
        if (m_painter.isActive())
            m_painter.end();
    }

    QImage finished()
    {
        m_painter.end();
        return m_image;
    }

    QPen pen(double width) const { return QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

    // Eight rays at 45-degree steps from the +x direction, each from radius+4 to radius+9 out: the
    // clear icon's radius 12 at (32,32) puts its right ray at x 48 to 53; haze passes rays as
    // false.
    void sun(QPointF centre, double radius, bool rays = true)
    {
        m_painter.setPen(pen(3));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawEllipse(centre, radius, radius);
        if (!rays)
            return;
        for (int i = 0; i < 8; ++i) {
            const double angle = i * M_PI / 4;
            const QPointF direction(std::cos(angle), std::sin(angle));
            m_painter.drawLine(centre + direction * (radius + 4), centre + direction * (radius + 9));
        }
    }

    // A filled cloud in `box`, with a light outline gap so it stands out over a sun.
    void cloud(QRectF box)
    {
        // The union of a rounded base over the lower 55 percent of the box and two bumps; for box
        // (6,4,52,32) the base spans y 18.4 to 36 with corner radius 8.64.
        const double w = box.width();
        const double h = box.height();
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(QRectF(box.left(), box.top() + h * 0.45, w, h * 0.55), h * 0.27, h * 0.27);
        path.addEllipse(QRectF(box.left() + w * 0.12, box.top() + h * 0.25, w * 0.4, h * 0.6));
        path.addEllipse(QRectF(box.left() + w * 0.35, box.top(), w * 0.5, h * 0.8));
        // Merging the overlaps into one outline keeps the gap stroke on the outer edge instead of
        // cutting lines through the cloud.
        path = path.simplified();
        m_painter.save();
        // Clear mode with a 5-pixel pen erases 2.5 pixels either side of the outline from anything
        // drawn earlier, such as a sun or a back cloud; the fill then covers the inner half.
        // Shapes drawn later are not cut, so call order decides which shape gets the gap.
        m_painter.setCompositionMode(QPainter::CompositionMode_Clear);
        m_painter.strokePath(path, pen(5));
        m_painter.restore();
        m_painter.fillPath(path, Qt::black);
    }

    // Marks sit at slot centres across x 12 to 56, even indices at top+2 and odd ones 45 percent
    // of the way to bottom: count 3, top 40, bottom 60 gives x 19.3, 34, 48.7 at y 42, 49, 42.
    // Count 0 draws nothing.
    void particles(Particle kind, int count, double top, double bottom = 60)
    {
        const double spacing = 44.0 / std::max(count, 1);
        for (int i = 0; i < count; ++i) {
            const double x = 12 + spacing * (i + 0.5);
            const double y = (i % 2 == 0) ? top + 2 : top + (bottom - top) * 0.45;
            particle(kind, QPointF(x, y));
        }
    }

    // p is a reference point that most marks hang 3 to 5 pixels below; each case sets its own pen,
    // and the black brush holds for all but the pellet ring.
    void particle(Particle kind, QPointF p)
    {
        m_painter.setBrush(Qt::black);
        switch (kind) {
        case Particle::None:
            break;
        case Particle::Drizzle:
            m_painter.setPen(Qt::NoPen);
            m_painter.drawEllipse(p + QPointF(0, 3), 2, 2);
            break;
        case Particle::Rain:
            m_painter.setPen(pen(3));
            m_painter.drawLine(p, p + QPointF(-3, 9));
            break;
        case Particle::Snow:
        case Particle::Crystals: {
            const double r = kind == Particle::Snow ? 5 : 3.5;
            m_painter.setPen(pen(2));
            // Three lines at 90, 150 and 210 degrees, each running both ways from the centre, make
            // a six-armed star.
            for (int i = 0; i < 3; ++i) {
                const double angle = M_PI / 2 + i * M_PI / 3;
                const QPointF d(std::cos(angle) * r, std::sin(angle) * r);
                m_painter.drawLine(p + QPointF(0, 5) - d, p + QPointF(0, 5) + d);
            }
            break;
        }
        case Particle::Grains:
            m_painter.setPen(Qt::NoPen);
            m_painter.drawRect(QRectF(p.x() - 2, p.y() + 2, 4, 4));
            break;
        case Particle::Pellets:
            m_painter.setPen(pen(2));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawEllipse(p + QPointF(0, 5), 3.5, 3.5);
            break;
        case Particle::Hail:
            m_painter.setPen(Qt::NoPen);
            m_painter.drawEllipse(p + QPointF(0, 5), 4.5, 4.5);
            break;
        case Particle::SmallHail:
            m_painter.setPen(Qt::NoPen);
            m_painter.drawEllipse(p + QPointF(0, 5), 3, 3);
            break;
        case Particle::Dust:
            m_painter.setPen(Qt::NoPen);
            m_painter.drawEllipse(p + QPointF(0, 3), 1.6, 1.6);
            m_painter.drawEllipse(p + QPointF(4, 8), 1.6, 1.6);
            break;
        }
    }

    // A closed zigzag spanning 9 pixels left and 8 right of top and 26 down; like cloud() it first
    // clears a 2-pixel band, so in the thunderstorm icon (cloud bottom 36, bolt from 30 to 56) it
    // stands apart from the cloud.
    void bolt(QPointF top)
    {
        QPainterPath path;
        path.moveTo(top);
        path.lineTo(top + QPointF(-9, 14));
        path.lineTo(top + QPointF(-2, 14));
        path.lineTo(top + QPointF(-6, 26));
        path.lineTo(top + QPointF(8, 9));
        path.lineTo(top + QPointF(1, 9));
        path.lineTo(top + QPointF(5, 0));
        path.closeSubpath();
        m_painter.save();
        m_painter.setCompositionMode(QPainter::CompositionMode_Clear);
        m_painter.strokePath(path, pen(4));
        m_painter.restore();
        m_painter.fillPath(path, Qt::black);
    }

    // Horizontal lines: fog solid, mist dashed.
    void layers(int count, double top, bool dashed, double width)
    {
        QPen linePen = pen(width);
        // Dash lengths count in pen widths: at width 3 that is 9-pixel dashes and 7.5-pixel gaps.
        if (dashed)
            linePen.setDashPattern({3, 2.5});
        m_painter.setPen(linePen);
        for (int i = 0; i < count; ++i) {
            // Lines lie (44 - top/2) / count apart from top + 4, even ones from x 8 to 50 and odd
            // ones from 14 to 56 so they stagger; plain mist, 5 lines from top 10, gives y 14,
            // 21.8, 29.6, 37.4, 45.2.
            const double y = top + i * (44.0 - top / 2) / std::max(count, 1) + 4;
            const double inset = (i % 2) * 6;
            m_painter.drawLine(QPointF(8 + inset, y), QPointF(56 - (1 - i % 2) * 6, y));
        }
    }

    // Gusts lie 10 pixels apart, each 6 pixels shorter than the one above; arcTo joins the line to
    // a half-turn from the bottom to the top of a 10-pixel circle, so it hooks up and back at its
    // right end.
    void wind(int count, double top)
    {
        m_painter.setPen(pen(3));
        m_painter.setBrush(Qt::NoBrush);
        for (int i = 0; i < count; ++i) {
            const double y = top + i * 10;
            QPainterPath path;
            path.moveTo(6, y);
            path.lineTo(44 - i * 6, y);
            path.arcTo(QRectF(38 - i * 6, y - 10, 10, 10), -90, 180);
            m_painter.drawPath(path);
        }
    }

    void waves(int count)
    {
        m_painter.setPen(pen(3));
        m_painter.setBrush(Qt::NoBrush);
        for (int i = 0; i < count; ++i) {
            // Plumes are centred on x 32 at 12-pixel spacing: count 3 gives x 20, 32 and 44.
            const double x = 32 + (i - (count - 1) / 2.0) * 12;
            QPainterPath path;
            path.moveTo(x, 58);
            path.cubicTo(x - 8, 46, x + 8, 34, x, 22);
            path.cubicTo(x - 6, 14, x + 4, 10, x + 2, 6);
            m_painter.drawPath(path);
        }
    }

    void whirl()
    {
        m_painter.setPen(pen(3));
        m_painter.setBrush(Qt::NoBrush);
        // Four lines, each 10 pixels shorter and 2 pixels further right than the one above, form a
        // funnel; the count is fixed, so light and heavy dust whirls draw alike.
        for (int i = 0; i < 4; ++i) {
            const double y = 12 + i * 11;
            const double half = 22 - i * 5;
            m_painter.drawLine(QPointF(32 - half + i * 2, y), QPointF(32 + half + i * 2, y));
        }
    }

    void mountain()
    {
        QPainterPath path;
        // Base from x 6 to 58 at y 58, flat top from 26 to 38 at y 30, leaving room above for the
        // ash.
        path.moveTo(6, 58);
        path.lineTo(26, 30);
        path.lineTo(38, 30);
        path.lineTo(58, 58);
        path.closeSubpath();
        m_painter.fillPath(path, Qt::black);
    }

    void splash(int count)
    {
        m_painter.setPen(pen(3));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawLine(QPointF(8, 56), QPointF(56, 56));
        for (int i = 0; i < count; ++i) {
            const double x = 32 + (i - (count - 1) / 2.0) * 11;
            // drawArc takes sixteenths of a degree: each drop is an arc from 30 to 150 degrees
            // above its stroke, odd drops 8 pixels higher.
            m_painter.drawArc(QRectF(x - 5, 30 - (i % 2) * 8, 10, 18), 30 * 16, 120 * 16);
            m_painter.drawLine(QPointF(x, 40), QPointF(x, 50));
        }
    }

    void questionMark()
    {
        m_painter.setPen(pen(3.5));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawEllipse(QPointF(32, 32), 26, 26);
        QPainterPath path;
        path.moveTo(23, 24);
        path.cubicTo(23, 12, 41, 12, 41, 24);
        path.cubicTo(41, 32, 32, 31, 32, 39);
        m_painter.setPen(pen(5));
        m_painter.drawPath(path);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(Qt::black);
        m_painter.drawEllipse(QPointF(32, 48), 3.2, 3.2);
    }

private:
    QImage m_image;
    QPainter m_painter;
};

Particle particleOf(const QString& name)
{
    // Substring tests run in order, so "small hail" precedes "hail" and "snow grains" precedes
    // "snow"; the singular "ice pellet" also matches "showers ice pellet". "sandstorm" gives Dust,
    // while "thunderstorm" and "freezing fog" give None.
    if (name.contains("small hail"))
        return Particle::SmallHail;
    if (name.contains("hail"))
        return Particle::Hail;
    if (name.contains("ice pellet"))
        return Particle::Pellets;
    if (name.contains("ice crystals"))
        return Particle::Crystals;
    if (name.contains("snow grains"))
        return Particle::Grains;
    if (name.contains("snow"))
        return Particle::Snow;
    if (name.contains("drizzle"))
        return Particle::Drizzle;
    if (name.contains("rain"))
        return Particle::Rain;
    if (name.contains("dust") || name.contains("sand"))
        return Particle::Dust;
    return Particle::None;
}

// Branch order matters where names overlap: "freezing fog" is tested before the other freezing
// names, and every name starting with "thunderstorm" shares one layout. Drizzle, rain, snow, snow
// grains, ice crystals, ice pellets and hail match no branch and get a cloud with marks below.
QImage draw(const QString& condition)
{
    Icon icon;
    const bool light = condition.startsWith("light ");
    const bool heavy = condition.startsWith("heavy ");
    const QString name = condition.mid(light ? 6 : heavy ? 6 : 0);
    // Light gives 2 marks, plain 3 and heavy 5; layouts add to it, so plain mist draws 5 lines.
    const int count = light ? 2 : heavy ? 5 : 3;
    const Particle particle = particleOf(name);

    if (name == "unknown") {
        icon.questionMark();
    } else if (name == "clear") {
        icon.sun(QPointF(32, 32), 12);
    } else if (name == "partly cloudy" || name == "scattered clouds") {
        icon.sun(QPointF(24, 22), 9);
        icon.cloud(name == "partly cloudy" ? QRectF(22, 28, 38, 26) : QRectF(30, 34, 28, 19));
    } else if (name == "mostly cloudy") {
        icon.sun(QPointF(20, 18), 7);
        icon.cloud(QRectF(8, 20, 52, 34));
    } else if (name == "overcast") {
        // The back cloud goes first so that the front cloud's cleared outline parts them.
        icon.cloud(QRectF(20, 8, 38, 24));
        icon.cloud(QRectF(4, 22, 50, 34));
    } else if (name.startsWith("thunderstorm")) {
        icon.cloud(QRectF(6, 4, 52, 32));
        icon.bolt(QPointF(34, 30));
        // Count is not used here: light and plain draw two marks beside the bolt, heavy adds a
        // third below, and a bare thunderstorm gets only cloud and bolt.
        if (particle != Particle::None) {
            icon.particle(particle, QPointF(14, 40));
            icon.particle(particle, QPointF(50, 42));
            if (heavy)
                icon.particle(particle, QPointF(20, 52));
        }
    } else if (name.startsWith("showers")) {
        icon.sun(QPointF(20, 16), 7);
        icon.cloud(QRectF(14, 10, 44, 28));
        icon.particles(particle, count, 40);
    } else if (name == "freezing fog") {
        // Plain strength gives four lines at y 30, 37.75, 45.5 and 53.25 under a snowflake.
        icon.layers(count + 1, 26, false, 3);
        icon.particle(Particle::Snow, QPointF(32, 6));
    } else if (name.startsWith("freezing")) {
        icon.cloud(QRectF(6, 4, 52, 32));
        icon.particles(particle, count, 40);
        icon.particle(Particle::Crystals, QPointF(54, 48));
    } else if (name == "mist" || name == "fog") {
        icon.layers(count + 2, 10, name == "mist", name == "fog" ? 4 : 3);
    } else if (name == "haze") {
        icon.sun(QPointF(32, 22), 9, false);
        icon.layers(count, 34, true, 3);
    } else if (name == "smoke") {
        icon.waves(count);
    } else if (name == "spray") {
        icon.splash(count);
    } else if (name == "volcanic ash") {
        icon.mountain();
        icon.particles(Particle::Dust, count + 1, 6, 26);
    } else if (name == "dust whirls") {
        icon.whirl();
    } else if (name.startsWith("low drifting")) {
        icon.particles(particle, count, 18, 30);
        icon.wind(1, 50);
    } else if (name.startsWith("blowing") || name == "sandstorm") {
        icon.wind(name == "sandstorm" ? 3 : 2, 14);
        icon.particles(particle == Particle::None ? Particle::Dust : particle, count, 40, 56);
    } else if (name == "widespread dust" || name == "sand") {
        // Three more dust pairs than the count across y 12 to 52, over one solid line at y 58.
        icon.particles(Particle::Dust, count + 3, 12, 52);
        icon.layers(1, 54, false, 3);
    } else {
        icon.cloud(QRectF(6, 4, 52, 32));
        icon.particles(particle, count, 40);
    }
    return icon.finished();
}

// The wind direction indicator of the weather editor's angle slider: an arrow for wind from
// the north, blowing from the top edge down through the centre; the slider turns it.
QImage drawWindIndicator()
{
    // Same size and pen as the icons: a shaft from y 8 to 44, tail strokes meeting it at y 14 and
    // a filled head pointing down to y 58.
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(32, 8), QPointF(32, 44));
    painter.drawLine(QPointF(24, 6), QPointF(32, 14));
    painter.drawLine(QPointF(40, 6), QPointF(32, 14));
    QPainterPath head;
    head.moveTo(32, 58);
    head.lineTo(22, 42);
    head.lineTo(42, 42);
    head.closeSubpath();
    painter.fillPath(head, Qt::black);
    painter.end();
    return image;
}

QString resourceName(const QString& condition)
{
    QString simplified = condition;
    simplified.remove(' ').remove('-');
    return "wib_" + simplified.toLower();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/images");
    QDir().mkpath(folder);
    // Plain names come first, then each prefixable base with its light and heavy forms: 6 + 37 × 3
    // = 117 conditions.
    QStringList conditions = kPlain;
    for (const QString& base : kPrefixable)
        conditions << base << "light " + base << "heavy " + base;
    for (const QString& condition : conditions) {
        const QString path = QDir(folder).filePath(resourceName(condition) + ".png");
        // The first failed save ends the run with status 1, leaving earlier files written.
        if (!draw(condition).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const QString indicatorPath = QDir(folder).filePath(QStringLiteral("wdb_n.png"));
    if (!drawWindIndicator().save(indicatorPath)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(indicatorPath));
        return 1;
    }
    if (argc > 2) {
        const int columns = 12;
        // Rows round up: 117 icons in 12 columns take 10 rows, giving a sheet of 864 by 720 pixels
        // with each icon 4 pixels into its 72-pixel cell; the icons are drawn again, not read
        // back.
        const int rows = (static_cast<int>(conditions.size()) + columns - 1) / columns;
        QImage sheet(columns * (kSide + 8), rows * (kSide + 8), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        for (int i = 0; i < conditions.size(); ++i)
            painter.drawImage((i % columns) * (kSide + 8) + 4, (i / columns) * (kSide + 8) + 4, draw(conditions[i]));
        painter.end();
        sheet.save(QString::fromLocal8Bit(argv[2]));
    }
    std::printf("%lld icons in %s\n", static_cast<long long>(conditions.size()), qPrintable(folder));
    return 0;
}
