// Draws the logos of the import sources into resources/images ("logo_…"): a rounded tile
// in the source's colour with its initials, and "logo_folder", the folder shown where the
// desktop theme has no folder icon; and "tb_SyncEverythingTemplate", the sync button's image
// for downloading everything again. Run it again only when the images are meant to change:
//   g++ -std=c++20 -fPIC tools/draw_sync_logos.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_sync_logos
//   QT_QPA_PLATFORM=offscreen /tmp/draw_sync_logos resources/images

#include "TemplateIconDrawing.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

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

// The toolbar's sync arrows round a bar.
QImage syncEverythingTemplate()
{
    return template_icons::draw(4, [](QPainter& p) {
        template_icons::syncArrows(p);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(29, 21, 6, 22), 2, 2);
    });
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
                   && syncEverythingTemplate().save(folderPath.filePath(QStringLiteral("tb_SyncEverythingTemplate.png")))
               ? 0
               : 1;
}
