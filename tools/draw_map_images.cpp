// Draws the map's own pictures into resources/images: the configuration gear template
// ("QZMapConfigureImage"), the plus of the add-a-place marker ("QZPlusImage"), the arrows of the
// paging metric bubble ("QZGoLeftTemplate", "QZGoRightTemplate") and one sample of each built-in base map ("QZMapName" + the provider's
// name without spaces), from which the menus cut their thumbnails. Run it again only when they
// are meant to change:
//   g++ -std=c++20 -fPIC tools/draw_map_images.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_map_images
//   QT_QPA_PLATFORM=offscreen /tmp/draw_map_images resources/images

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>

namespace {

// Side in pixels of every base map sample. The tile loops and the fills also use it to cover the
// whole image.
constexpr int kSampleSide = 200;

// Colours of one base map sample. The two flags default to false, so entries that list only
// colours get neither satellite texture nor label.
struct Style {
    // Appended to "QZMapName" to form the output file name.
    const char* name;
    QColor land, water, road, detail;
    bool satellite = false;
    bool streetLabels = false;
};

QImage gear()
{
    // The image is filled with transparent first because a new QImage holds undefined pixels.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QPointF centre(16, 16);
    const int teeth = 8;
    // Sixteen steps alternate between radius 14 (a tooth) and 10.5 (a gap). Each step adds two
    // points at angles (i ∓ 0.32)·π/8, e.g. i = 0 gives ±0.04π at radius 14. The lines between
    // steps become the slanted flanks.
    for (int i = 0; i < teeth * 2; ++i) {
        const double radius = i % 2 == 0 ? 14.0 : 10.5;
        for (double step : {-0.16, 0.16}) {
            const double angle = (i + step * 2.0) * M_PI / teeth;
            const QPointF point = centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
            // The first point opens the subpath; every later point extends it.
            if (path.elementCount() == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
    }
    path.closeSubpath();
    // QPainterPath's default odd-even fill leaves this inner circle empty.
    path.addEllipse(centre, 4.5, 4.5); // the hole, by the odd-even fill
    painter.setPen(Qt::NoPen);
    // Alpha 230 of 255 keeps the gear slightly translucent.
    painter.setBrush(QColor(0, 0, 0, 230));
    painter.drawPath(path);
    return image;
}

// A plus sign of two rounded bars, opaque so that a tint fills it.
QImage plus()
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0));
    // Both bars are 4 wide and centred on 10 (8 to 12), so they cross in the middle.
    painter.drawRoundedRect(QRectF(8, 2, 4, 16), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(2, 8, 16, 4), 1.5, 1.5);
    return image;
}

// A filled triangle pointing left, or right when mirrored.
QImage goArrow(bool right)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0));
    // The mirrored triangle reflects the left one about x = 5: tip (2, 5) becomes (8, 5).
    const QPolygonF left{QPointF(2, 5), QPointF(8, 1), QPointF(8, 9)};
    const QPolygonF mirrored{QPointF(8, 5), QPointF(2, 1), QPointF(2, 9)};
    painter.drawPolygon(right ? mirrored : left);
    return image;
}

void drawSatellite(QPainter& painter, const Style& style)
{
    // The fixed seed makes every run produce the same pixels. Satellite and SatelliteStreets also
    // share one texture.
    QRandomGenerator random(7);
    for (int y = 0; y < kSampleSide; y += 4)
        for (int x = 0; x < kSampleSide; x += 4) {
            // bounded(40) gives 0 to 39, so each 4×4 block is drawn with darker(100) to
            // darker(139), i.e. unchanged up to about 1.39 times darker.
            const int shade = int(random.bounded(40));
            painter.fillRect(x, y, 4, 4, style.land.darker(100 + shade));
        }
    for (int i = 0; i < 14; ++i) {
        // Position values from 0 to 199 can push fields past the edge, where they are clipped.
        // Widths are 20 to 59 and heights 15 to 44.
        const QRectF field(random.bounded(kSampleSide), random.bounded(kSampleSide), 20 + random.bounded(40),
                           15 + random.bounded(30));
        // Factors 90 to 129: below 100, QColor::darker returns a lighter colour, so fields vary
        // both ways around the detail colour.
        painter.fillRect(field, style.detail.darker(90 + int(random.bounded(40))));
    }
}

void drawMap(QPainter& painter, const Style& style)
{
    // This fill is the only thing that covers the uninitialised image from sample(), so it must
    // come first.
    painter.fillRect(0, 0, kSampleSide, kSampleSide, style.land);
    if (style.satellite)
        drawSatellite(painter, style);
    else {
        painter.setPen(QPen(style.detail, 1));
        // Nine ellipses around (60, 70), widening by 9 horizontally and 7 vertically each time.
        for (int i = 0; i < 9; ++i) // contour-like lines
            painter.drawEllipse(QPointF(60, 70), 12.0 + i * 9, 8.0 + i * 7);
    }
    QPainterPath river;
    river.moveTo(0, 140);
    river.cubicTo(60, 120, 90, 190, 200, 160);
    // No brush has been set yet, so the river is only stroked.
    painter.setPen(QPen(style.water, 9, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(river);
    painter.setBrush(style.water);
    painter.setPen(Qt::NoPen);
    // The lake is filled with the water brush, with the pen switched off.
    painter.drawEllipse(QPointF(150, 45), 28, 18);
    // Three separate roads in one path, each started by moveTo.
    QPainterPath roads;
    roads.moveTo(0, 30);
    roads.cubicTo(80, 50, 120, 20, 200, 90);
    roads.moveTo(40, 200);
    roads.lineTo(120, 0);
    roads.moveTo(0, 100);
    roads.lineTo(200, 120);
    // The brush is cleared because it still holds the water colour, which would otherwise fill the
    // areas enclosed by the road curves.
    painter.setBrush(Qt::NoBrush);
    // A 6-pixel darker stroke drawn under a 4-pixel stroke leaves a 1-pixel casing on each side.
    // Swapping the two calls would hide the road colour.
    painter.setPen(QPen(style.road.darker(140), 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(roads);
    painter.setPen(QPen(style.road, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(roads);
    if (style.streetLabels) {
        QFont font = painter.font();
        font.setPixelSize(9);
        painter.setFont(font);
        // Light text on the dark satellite ground, dark grey on the others.
        painter.setPen(style.satellite ? QColor(250, 250, 250) : QColor(60, 60, 60));
        painter.drawText(QPointF(128, 112), QStringLiteral("Main St"));
    }
}

QImage sample(const Style& style)
{
    // Left unfilled on purpose; drawMap paints every pixel.
    QImage image(kSampleSide, kSampleSide, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawMap(painter, style);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <resources/images>\n", argv[0]);
        // A missing argument returns 2, unlike a failed save, which returns 1.
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Each later save is written before "&& ok" so that it runs even after an earlier failure. The
    // reverse order would short-circuit and skip it.
    bool ok = gear().save(folder.filePath(QStringLiteral("QZMapConfigureImage.png")));
    ok = plus().save(folder.filePath(QStringLiteral("QZPlusImage.png"))) && ok;
    ok = goArrow(false).save(folder.filePath(QStringLiteral("QZGoLeftTemplate.png"))) && ok;
    ok = goArrow(true).save(folder.filePath(QStringLiteral("QZGoRightTemplate.png"))) && ok;
    // Trailing flags follow member order: the first is satellite, the second streetLabels. For
    // example, SatelliteStreets sets both.
    const Style styles[] = {
        {"OutdoorsNew", QColor(232, 238, 214), QColor(150, 196, 230), QColor(250, 250, 250), QColor(196, 178, 140)},
        {"Satellite", QColor(92, 110, 70), QColor(40, 62, 80), QColor(150, 140, 120), QColor(120, 128, 78), true},
        {"SatelliteStreets", QColor(92, 110, 70), QColor(40, 62, 80), QColor(250, 214, 110), QColor(120, 128, 78), true,
         true},
        {"StreetsNew", QColor(240, 238, 232), QColor(160, 200, 232), QColor(255, 208, 120), QColor(226, 222, 214), false,
         true},
        {"BrightNew", QColor(248, 246, 236), QColor(136, 200, 240), QColor(255, 170, 90), QColor(230, 236, 200)},
        {"OpenStreetMap", QColor(242, 239, 233), QColor(170, 211, 223), QColor(252, 214, 164), QColor(205, 235, 176),
         false, true},
        {"Monochrome", QColor(236, 236, 236), QColor(200, 200, 200), QColor(255, 255, 255), QColor(218, 218, 218)},
        {"Circulation", QColor(244, 244, 240), QColor(180, 210, 230), QColor(230, 90, 80), QColor(226, 226, 220)},
        {"Cartogram", QColor(238, 230, 210), QColor(170, 190, 200), QColor(200, 170, 130), QColor(216, 204, 176)},
        {"Landscape", QColor(214, 230, 190), QColor(140, 186, 214), QColor(246, 240, 220), QColor(150, 180, 120)},
    };
    // All samples are attempted. The exit code is 1 if any of the saves failed.
    for (const Style& style : styles)
        ok = sample(style).save(folder.filePath(QStringLiteral("QZMapName%1.png").arg(QLatin1String(style.name)))) && ok;
    return ok ? 0 : 1;
}
