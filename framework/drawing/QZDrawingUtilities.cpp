/*
 * Draws chart pieces with a painter: a scrollbar, a pie and a caption bent along a circle. Each
 * function saves the painter state, turns on antialiasing and restores the state at the end, so
 * callers see no change. Shapes are built as platform BezierPaths and filled in one colour. The
 * arc caption first splits its text into per-glyph fonts, indexes and advances through a one-line
 * text layout, then places every glyph by hand around the circle.
 */
#include "framework/drawing/QZDrawingUtilities.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextDrawing.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>

using platform::BezierPath;
using platform::Color;

void QZDrawChartScrollbar(QPainter& painter, int /*state*/, const QRectF& trackRect, const QRectF& thumbRect)
{
    // Half the shorter side makes the track a capsule; the thumb reuses the same radius, so its
    // ends match the track's.
    const double r = std::min(trackRect.width(), trackRect.height()) / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    BezierPath::roundedRect(trackRect, r, r).fill(painter, QZColors::chartScrollbarBackgroundColor());
    if (thumbRect != QRectF(0, 0, 0, 0))
        BezierPath::roundedRect(thumbRect, r, r).fill(painter, QZColors::chartScrollbarThumbGradientEndColor());
    painter.restore();
}

double QZDrawPie(QPainter& painter, const std::vector<std::pair<Color, double>>& slices, double total, const QRectF& rect)
{
    if (total == 0.0 || slices.empty())
        return 0.0;
    const QPointF center = QZRectCenter(rect);
    const double radius = std::min(rect.width(), rect.height()) / 2;
    // Angles are in degrees with 90 at the top, and each slice runs from a down to a smaller b, so
    // slices go clockwise. With total 4 and values 1 then 3, the first slice runs 90→0 and the
    // second 0→−270, and −270 is returned.
    double a = 90.0, b = 90.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& [color, value] : slices) {
        b = a - value / total * 360.0;
        BezierPath slice;
        slice.moveTo(center);
        slice.appendArc(center, radius, a, b, true);
        slice.closePath();
        slice.fill(painter, color);
        a = b;
    }
    painter.restore();
    return b;
}

namespace {

struct Glyph {
    QRawFont font;
    quint32 index;
    double advance;
};

std::vector<Glyph> glyphsOf(const QString& text, const platform::Font& font)
{
    QTextLayout layout(text, font.toQFont());
    layout.beginLayout();
    // A very wide single line keeps the whole text on one line, so no glyph is wrapped onto a line
    // that is never created.
    layout.createLine().setLineWidth(1.0e7);
    layout.endLayout();
    std::vector<Glyph> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(indexes);
        for (qsizetype i = 0; i < indexes.size(); ++i)
            glyphs.push_back(Glyph{run.rawFont(), indexes[i], advances[i].x()});
    }
    return glyphs;
}

} // namespace

void drawTextOnArcWithRect(QPainter& painter, const QString& text, const std::optional<platform::Font>& font,
                           const Color& textColor, const Color& backgroundColor, const QRectF& rect)
{
    if (text.isNull() || !font)
        return;
    // The radius is a whole number of pixels; a 100 by 60 rect gives r = 30.
    const double r = std::trunc(std::min(rect.width(), rect.height()) / 2);
    const std::vector<Glyph> glyphs = glyphsOf(text, *font);
    const int n = static_cast<int>(glyphs.size());
    if (n == 0 || r <= 0.0)
        return;
    // Example: a 22-point font on r = 150 gives 0.11 radians, about 6.3 degrees. Larger fonts
    // spread the glyphs and larger circles bring them closer.
    const double step = (font->pointSize() / 22.0) * 0.11 * 150.0 / r; // radians between glyph centres
    const QPointF center = QZRectCenter(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (backgroundColor) {
        platform::TextAttributes attributes;
        attributes.font = *font;
        const double height = platform::textSize(text, attributes).height();
        // q is half the angular span of the glyph centres in degrees. The band adds 8 degrees at
        // each end and runs from 3 outside the baseline circle inward by the text height.
        const double q = (n - 1) * step / 2 * 180.0 / M_PI;
        BezierPath band;
        band.appendArc(center, r + 3, 270 - q - 8, 270 + q + 8);
        band.appendArc(center, r - height + 3, 270 + q + 8, 270 - q - 8, true);
        band.closePath();
        band.fill(painter, backgroundColor);
    }
    painter.setPen(textColor.toQColor());
    const bool yUp = platform::isYUp(painter);
    for (int j = 0; j < n; ++j) {
        // Glyphs are centred on 3π/2, the lowest point with y up; for n = 3 the offsets are −step,
        // 0 and +step.
        const double angle = 3 * M_PI / 2 + (j - (n - 1) / 2.0) * step;
        painter.save();
        painter.translate(center + QPointF(r * std::cos(angle), r * std::sin(angle)));
        // Rotating by the offset from the bottom keeps the middle glyph upright and tilts the
        // others along the tangent.
        painter.rotate((angle - 3 * M_PI / 2) * 180.0 / M_PI);
        if (yUp)
            painter.scale(1, -1); // glyphs draw y-down: their top toward the centre
        QGlyphRun run;
        run.setRawFont(glyphs[static_cast<size_t>(j)].font);
        run.setGlyphIndexes({glyphs[static_cast<size_t>(j)].index});
        // Shifting left by half the advance centres the glyph on its point of the circle.
        run.setPositions({QPointF(-glyphs[static_cast<size_t>(j)].advance / 2, 0)});
        painter.drawGlyphRun(QPointF(0, 0), run);
        painter.restore();
    }
    painter.restore();
}
