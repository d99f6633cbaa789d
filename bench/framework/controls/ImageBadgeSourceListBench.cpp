// One screen of a source list as the spinner heartbeat redraws its column 15 times a second:
// 40 rows of image-badge cells, each with an image over a relief image, a spinner and three
// badges, drawn into the column's bitmap (goal: under 4 ms). The reference paints the same
// parts with plain QPainter calls: two images, twelve spokes, three rounded pills with their
// texts and the title, measured with QFontMetrics.
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/controls/QZImageBadgeTextCell.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace platform;

namespace {

// 40 rows of 22 points make an 880-point column that is 260 wide.
constexpr int kRows = 40;
constexpr double kRowHeight = 22;
constexpr double kWidth = 260;

Image icon(QColor colour)
{
    return Image::drawn(QSizeF(16, 16), 2.0, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(1, 1, 14, 14), 4, 4);
    });
}

QString title(int row) { return QStringLiteral("Group %1 of activities").arg(row); }
// For example, row 3 gives "111", "Road", "3".
QVariantList badges(int row) { return {QString::number(row * 37), QStringLiteral("Road"), QString::number(row % 9)}; }

// Samples x = 12 at each row's middle (row × 22 + 11, up to 869 for row 39). Both icons cover that
// point, so every row drawn turns it non-white.
int countPainted(const QImage& image)
{
    int painted = 0;
    for (int row = 0; row < kRows; ++row)
        painted += image.pixel(12, static_cast<int>(row * kRowHeight + kRowHeight / 2)) != qRgb(255, 255, 255);
    return painted;
}

// One cell is reused for every row: its text and badges are set before each draw. The spinner
// steps once per frame, as a heartbeat tick would.
void BM_ImageBadgeCellColumn(benchmark::State& state)
{
    QZImageBadgeTextCell cell;
    cell.setImage(icon(QColor(70, 120, 200)));
    cell.setReliefImage(icon(QColor(255, 255, 255, 150)));
    cell.setShowProgress(true);
    QImage column(static_cast<int>(kWidth), static_cast<int>(kRows * kRowHeight), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        column.fill(Qt::white);
        QPainter painter(&column);
        cell.nextProgressStep();
        for (int row = 0; row < kRows; ++row) {
            cell.setStringValue(title(row));
            cell.setBadges(badges(row));
            cell.drawWithFrame(painter, QRectF(0, row * kRowHeight, kWidth, kRowHeight), nullptr);
        }
    }
    if (countPainted(column) != kRows)
        state.SkipWithError("every row must be drawn");
}
BENCHMARK(BM_ImageBadgeCellColumn)->Unit(benchmark::kMillisecond);

void BM_ReferencePlainPainterColumn(benchmark::State& state)
{
    const Image image = icon(QColor(70, 120, 200));
    const Image relief = icon(QColor(255, 255, 255, 150));
    QImage column(static_cast<int>(kWidth), static_cast<int>(kRows * kRowHeight), QImage::Format_ARGB32_Premultiplied);
    QFont titleFont = Font::systemFont(13).toQFont();
    QFont badgeFont = Font::systemFont(13).toQFont();
    int step = 0;
    for (auto _ : state) {
        column.fill(Qt::white);
        QPainter painter(&column);
        painter.setRenderHint(QPainter::Antialiasing);
        ++step;
        for (int row = 0; row < kRows; ++row) {
            const QRectF frame(0, row * kRowHeight, kWidth, kRowHeight);
            painter.drawImage(QRectF(4, frame.y() + 4, 14, 14), relief.bitmap());
            painter.drawImage(QRectF(4, frame.y() + 3, 14, 14), image.bitmap());
            const QPointF centre(kWidth - 11, frame.y() + 11);
            for (int i = 0; i < 12; ++i) {
                // Spoke i points at 270 + 30·step − 30·i degrees. At step 1 spoke 0 is at 300°,
                // and each later spoke is 30° behind. Its grey level is i/15.
                const double theta = (270.0 + 30.0 * step - 30.0 * i) * M_PI / 180.0;
                const QPointF d(std::cos(theta), std::sin(theta));
                painter.setPen(QPen(QColor::fromRgbF(i / 15.0, i / 15.0, i / 15.0, 0.8), 1.8, Qt::SolidLine, Qt::RoundCap));
                painter.drawLine(centre + 4.9 * d, centre + 8.6 * d);
            }
            // Badges are laid out leftward from x = 235. Each moves x left by its width + 2, where
            // width = ceil(advance) + 9: an advance of 20.3 gives 30, so x goes from 235 to 203.
            double x = kWidth - 22 - 3;
            const QFontMetricsF metrics(badgeFont);
            painter.setFont(badgeFont);
            for (const QVariant& badge : badges(row)) {
                const QString text = badge.toString();
                const double width = std::ceil(metrics.horizontalAdvance(text)) + 9;
                x -= width + 2;
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(50, 100, 220));
                painter.drawRoundedRect(QRectF(x, frame.y() + 2, width, 18), 4, 4);
                painter.setPen(Qt::white);
                painter.drawText(QRectF(x, frame.y() + 2, width, 18), Qt::AlignCenter, text);
            }
            painter.setFont(titleFont);
            painter.setPen(Qt::black);
            // The title gets the space left of the badges, from x 24, elided to x − 30 points.
            const QString elided = QFontMetricsF(titleFont).elidedText(title(row), Qt::ElideRight, x - 30);
            painter.drawText(QRectF(24, frame.y(), x - 30, kRowHeight), Qt::AlignVCenter, elided);
        }
    }
    if (countPainted(column) != kRows)
        state.SkipWithError("every row must be drawn");
}
BENCHMARK(BM_ReferencePlainPainterColumn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
