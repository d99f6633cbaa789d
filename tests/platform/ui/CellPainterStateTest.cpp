// Tables put back what drawing a cell changed on the painter, as save() and restore() would.
#include "platform/ui/CellPainterState.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Holds each painter property that some entry in the changes table alters, so two snapshots
// compare unequal when any one of them differs.
struct Snapshot {
    QPen pen;
    QBrush brush;
    QFont font;
    QTransform transform;
    double opacity;
    QPainter::RenderHints hints;
    QPainter::CompositionMode mode;
    bool clipping;
    QRegion clip;
    Qt::LayoutDirection direction;
    QPointF brushOrigin;

    // The world transform is read, so the translate and scale of the transform entry show up here.
    explicit Snapshot(const QPainter& p)
        : pen(p.pen()), brush(p.brush()), font(p.font()), transform(p.worldTransform()), opacity(p.opacity()),
          hints(p.renderHints()), mode(p.compositionMode()), clipping(p.hasClipping()), clip(p.clipRegion()),
          direction(p.layoutDirection()), brushOrigin(p.brushOrigin())
    {
    }
    bool operator==(const Snapshot&) const = default;
};

} // namespace

TEST(CellPainterStateTest, PutsBackWhatDrawingACellChanged)
{
    // One entry per property, each changing only that property so a failure names it. The hints
    // entry flips antialiasing from whatever it was, so it changes on any default.
    const std::pair<const char*, std::function<void(QPainter&)>> changes[] = {
        {"pen", [](QPainter& p) { p.setPen(QPen(Qt::red, 4)); }},
        {"brush", [](QPainter& p) { p.setBrush(Qt::blue); }},
        {"font", [](QPainter& p) { p.setFont(QFont(QStringLiteral("Serif"), 31)); }},
        {"transform", [](QPainter& p) { p.translate(3, 4); p.scale(2, 2); }},
        {"opacity", [](QPainter& p) { p.setOpacity(0.25); }},
        {"hints", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing, !p.testRenderHint(QPainter::Antialiasing)); p.setRenderHint(QPainter::SmoothPixmapTransform); }},
        {"composition", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }},
        {"clip", [](QPainter& p) { p.setClipRect(QRect(1, 1, 5, 5), Qt::IntersectClip); }},
        {"direction", [](QPainter& p) { p.setLayoutDirection(Qt::RightToLeft); }},
        {"brush origin", [](QPainter& p) { p.setBrushOrigin(7, 9); }},
    };
    // A painter that already clips keeps its clip, which only save() and restore() can tell apart.
    for (const bool clippedBefore : {false, true})
        for (const auto& [name, change] : changes) {
            SCOPED_TRACE(std::string(name) + (clippedBefore ? " under a clip" : ""));
            QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            if (clippedBefore)
                painter.setClipRect(QRect(0, 0, 30, 30));
            // Taken after the prior clip is set, so restoring must bring that clip back rather
            // than remove clipping.
            const Snapshot before(painter);
            {
                // The state lives only in the inner block; the block's end, before the check
                // below, is where the painter must be put back.
                const CellPainterState state(painter);
                change(painter);
                // Without this check, a change that left the painter as it was would pass the
                // restore check without testing anything.
                EXPECT_FALSE(Snapshot(painter) == before);
            }
            EXPECT_TRUE(Snapshot(painter) == before);
        }
}
