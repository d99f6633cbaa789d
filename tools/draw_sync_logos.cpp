// Draws the logos of the import sources into resources/images ("logo_…"): a rounded tile
// in the source's colour with its initials, and "logo_folder", the folder shown where the
// desktop theme has no folder icon; and the sync buttons' templates "tb_SyncTemplate" (two
// arrows chasing each other round) and "tb_SyncEverythingTemplate" (the same round a bar,
// for downloading everything again). Run it again only when the images are meant to change:
//   g++ -std=c++20 -fPIC tools/draw_sync_logos.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_sync_logos
//   QT_QPA_PLATFORM=offscreen /tmp/draw_sync_logos resources/images

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kSide = 128;

QImage tile(const QColor& colour, const QString& initials)
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(4, 4, kSide - 8, kSide - 8), 24, 24);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(initials.size() > 1 ? 46 : 64);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, kSide, kSide), Qt::AlignCenter, initials);
    painter.end();
    return image;
}

QImage folder()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(92, 152, 214));
    QPainterPath back;
    back.addRoundedRect(QRectF(10, 26, 44, 24), 6, 6);
    back.addRoundedRect(QRectF(10, 36, 108, 74), 8, 8);
    painter.drawPath(back);
    painter.setBrush(QColor(122, 178, 232));
    painter.drawRoundedRect(QRectF(10, 48, 108, 62), 8, 8);
    painter.end();
    return image;
}

// Black on transparent: the button tints it.
QImage syncTemplate(bool everything)
{
    constexpr int side = 20;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(3, 3, side - 6, side - 6);
    painter.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // Two arcs of 140 degrees, each ending in an arrow head.
    for (int half = 0; half < 2; ++half) {
        const double start = 20.0 + half * 180.0;
        painter.drawArc(ring, int(start * 16), int(140 * 16));
        const double end = (start + 140.0) * M_PI / 180.0;
        const QPointF tip(side / 2.0 + std::cos(end) * ring.width() / 2, side / 2.0 - std::sin(end) * ring.height() / 2);
        const QPointF along(-std::sin(end), -std::cos(end));
        const QPointF across(std::cos(end), -std::sin(end));
        QPainterPath head;
        head.moveTo(tip + along * 3.5);
        head.lineTo(tip + across * 3.0);
        head.lineTo(tip - across * 3.0);
        head.closeSubpath();
        painter.fillPath(head, Qt::black);
    }
    if (everything)
        painter.fillRect(QRectF(side / 2.0 - 1.0, side / 2.0 - 3.5, 2, 7), Qt::black);
    painter.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QDir folderPath(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/images"));
    const struct {
        const char* name;
        QColor colour;
        const char* initials;
    } logos[] = {
        {"logo_device", QColor(96, 104, 118), "D"},        {"logo_garminconnect", QColor(0, 124, 195), "GC"},
        {"logo_movescount", QColor(34, 34, 34), "MC"},     {"logo_strava", QColor(252, 76, 2), "S"},
        {"logo_runkeeper", QColor(0, 170, 210), "RK"},     {"logo_mapmyfitness", QColor(0, 92, 170), "MM"},
        {"logo_withings", QColor(0, 160, 150), "W"},       {"logo_fitbit", QColor(0, 176, 185), "F"},
        {"logo_suuntoapp", QColor(12, 12, 12), "SA"},      {"logo_polar", QColor(216, 0, 40), "P"},
    };
    for (const auto& logo : logos) {
        const QString path = folderPath.filePath(QString::fromLatin1(logo.name) + QStringLiteral(".png"));
        if (!tile(logo.colour, QString::fromLatin1(logo.initials)).save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return folder().save(folderPath.filePath(QStringLiteral("logo_folder.png")))
                   && syncTemplate(false).save(folderPath.filePath(QStringLiteral("tb_SyncTemplate.png")))
                   && syncTemplate(true).save(folderPath.filePath(QStringLiteral("tb_SyncEverythingTemplate.png")))
               ? 0
               : 1;
}
