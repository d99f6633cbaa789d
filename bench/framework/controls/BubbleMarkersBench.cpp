// 1,000 bubble markers on one parent layer, as a dense chart or map shows them.
// First placement: every bubble measured, framed and drawn (goal: under 60 ms). Re-placement
// after the anchors moved: frames only, no redraw (goal: under 2 ms). The references do the
// same work with plain calls: text measured and a bubble shape and text painted into a fresh
// bitmap per bubble; the layer positions set directly.
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/controls/QZBubbleTextPointMarker.h"
#include "framework/controls/QZMarkerPreferences.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Shadow.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/graphics/Transaction.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>

using namespace platform;

namespace {

// The checks multiply rounds by this count. With anchorOf's 40 columns it gives 25 rows of
// bubbles.
constexpr int kMarkers = 1000;

// All eight states share the 11-point system font and differ only in colour, so a bubble's
// measured size does not depend on its state.
class Preferences : public QZMarkerPreferences {
public:
    // The plain reference also uses this, so both sides measure and paint text in the same font.
    static TextAttributes attributes(const Color& colour)
    {
        TextAttributes a;
        a.font = Font::systemFont(11);
        a.foregroundColor = colour;
        return a;
    }
    TextAttributes markerBubbleNormalTextAttributes() const override { return attributes(Color::black()); }
    TextAttributes markerBubbleAttentionTextAttributes() const override { return attributes(Color::black()); }
    TextAttributes markerBubbleSelectedTextAttributes() const override { return attributes(Color::white()); }
    TextAttributes markerBubbleBackgroundTextAttributes() const override { return attributes(Color::gray()); }
    TextAttributes markerBubbleNormalTextShadowAttributes() const override { return attributes(Color::white()); }
    TextAttributes markerBubbleAttentionTextShadowAttributes() const override { return attributes(Color::white()); }
    TextAttributes markerBubbleSelectedTextShadowAttributes() const override { return attributes(Color::black()); }
    TextAttributes markerBubbleBackgroundTextShadowAttributes() const override { return attributes(Color::white()); }
};

// Takes its text from a field instead of a data source, and counts how often it is drawn. The
// benchmarks use that count to prove that a round redrew every bubble, or none.
class CountingBubble : public QZBubbleTextPointMarker {
public:
    using QZBubbleTextPointMarker::QZBubbleTextPointMarker;
    QString text;
    int draws = 0;
    QString valueText() const override { return text; }
    void drawInRect(QPainter& painter, const QRectF& rect) override
    {
        // Counted before the base class draws, so a draw is recorded even when the base draws
        // nothing visible.
        ++draws;
        QZBubbleTextPointMarker::drawInRect(painter, rect);
    }
};

QString valueText(int i)
{
    return QStringLiteral("%1 km").arg(i * 0.37, 0, 'f', 1);
}

// Lays the bubbles out in 40 columns 30 apart and in rows 24 apart, starting at (20, 20). For i =
// 999: column 39 gives x = 1190 + shift, and row 24 gives y = 596. This stays inside the 1300 ×
// 700 parent even with the 7.5 shift.
QPointF anchorOf(int i, double shift)
{
    return QPointF(20 + (i % 40) * 30 + shift, 20 + (i / 40) * 24);
}

// Members are built in declaration order, so preferences and parent exist before the constructor
// body makes markers that use them. They are destroyed in reverse order, so the markers go before
// the parent layer they were given.
struct Bubbles {
    Bubbles()
    {
        parent->setBounds(QRectF(0, 0, 1300, 700));
        for (int i = 0; i < kMarkers; ++i) {
            auto bubble = std::make_shared<CountingBubble>(preferences, parent.get(), 0.0);
            bubble->text = valueText(i);
            bubble->setAnchorDimensions(QSizeF(0, 2));
            bubble->setAnchorOrigin(anchorOf(i, 0));
            markers.push_back(bubble);
        }
    }
    // The first benchmark compares this sum with rounds × kMarkers. The re-placement benchmark
    // compares it with kMarkers, the draws of its untimed setup.
    int draws() const
    {
        int total = 0;
        for (const auto& m : markers)
            total += m->draws;
        return total;
    }
    std::shared_ptr<Preferences> preferences = std::make_shared<Preferences>();
    LayerRef parent = Layer::make();
    std::vector<std::shared_ptr<CountingBubble>> markers;
};

// Each round repeats the whole first placement for every bubble: marked for update, placed without
// animation, then drawn at once. Afterwards it checks for exactly one draw per bubble per round
// and for contents on the last layer.
void BM_FirstPlacementMeasuredAndDrawn(benchmark::State& state)
{
    Bubbles bubbles;
    for (auto _ : state) {
        for (const auto& marker : bubbles.markers) {
            // Marked every round so each round redoes the measuring and drawing that the draw
            // count checks for.
            marker->setNeedsUpdate();
            marker->moveIntoPlaceWithAnimation(false);
            // Forces the draw inside the timed loop, so its cost is measured here.
            marker->layer()->displayIfNeeded();
        }
    }
    const int rounds = static_cast<int>(state.iterations());
    if (bubbles.draws() != rounds * kMarkers || bubbles.markers.back()->layer()->contents().isNull())
        state.SkipWithError("every bubble must be drawn once a round");
}
BENCHMARK(BM_FirstPlacementMeasuredAndDrawn)->Unit(benchmark::kMillisecond);

// Placement and drawing happen once, before timing. The timed rounds only move anchors and
// re-place, so any draw during them would lift draws() above kMarkers.
void BM_ReplacementAfterTheAnchorsMoved(benchmark::State& state)
{
    Bubbles bubbles;
    for (const auto& marker : bubbles.markers) {
        marker->moveIntoPlaceWithAnimation(false);
        marker->layer()->displayIfNeeded();
    }
    int round = 0;
    for (auto _ : state) {
        // Rounds alternate: round 1 gives 1 % 2, so 7.5; round 2 gives 0, so 0.0. Every round
        // therefore moves each anchor by 7.5 points and is never a no-op.
        const double shift = ++round % 2 ? 7.5 : 0.0;
        for (int i = 0; i < kMarkers; ++i) {
            bubbles.markers[i]->setAnchorOrigin(anchorOf(i, shift));
            bubbles.markers[i]->moveIntoPlaceWithAnimation(false);
        }
    }
    const auto& last = bubbles.markers.back();
    // The last layer must sit at the frame worked out for its latest anchor.
    const bool moved = last->layer()->position().x() == last->layerFrame().x();
    if (bubbles.draws() != kMarkers || !moved || last->layer()->needsDisplay())
        state.SkipWithError("every bubble must move without a redraw");
}
BENCHMARK(BM_ReplacementAfterTheAnchorsMoved)->Unit(benchmark::kMicrosecond);

// Plain Qt: the text measured, a rounded shape with a blurred shadow and the text painted
// into a fresh bitmap of the bubble's size, for every bubble.
void BM_ReferencePlainMeasureAndPaint(benchmark::State& state)
{
    // Per bubble this measures, sizes, allocates a bitmap, paints a shadowed rounded body with an
    // outline, and paints the text twice: once in the relief colour one point higher, then in the
    // main colour.
    const TextAttributes attributes = Preferences::attributes(Color::black());
    const TextAttributes relief = Preferences::attributes(Color::white());
    int painted = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMarkers; ++i) {
            const QString text = valueText(i);
            const QRectF t = textBoundingRect(text, QSizeF(), UsesLineFragmentOrigin, attributes);
            const QSizeF size(std::ceil(10 + std::max(12.0, t.width())) + 22, std::ceil(t.height() + 23) + 22);
            QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            QPainterPath body;
            body.addRoundedRect(QRectF(11, 11, size.width() - 22, size.height() - 33), 4, 4);
            {
                Shadow shadow;
                shadow.setShadowColor(Color::calibratedWhite(0.3));
                shadow.setShadowBlurRadius(3);
                // The braces end this scope's life before the plain fill and outline below, so
                // those are painted outside it.
                ShadowScope shadowed(painter, shadow, body.boundingRect().adjusted(-1, -1, 1, 1));
                shadowed.painter().fillPath(body, QColor(89, 89, 89));
            }
            painter.fillPath(body, QColor(242, 242, 242));
            painter.strokePath(body, QPen(QColor(89, 89, 89), 1));
            drawText(painter, text, QRectF(QPointF(16, 15), t.size()), relief);
            drawText(painter, text, QRectF(QPointF(16, 16), t.size()), attributes);
            painter.end();
            // The centre pixel lies inside the opaque body fill, so it is non-zero for every
            // bubble painted. In the example above it is (31, 29), inside the body (11..51,
            // 11..36).
            painted += image.pixel(size.width() / 2, size.height() / 2) != 0;
        }
    }
    if (painted != static_cast<int>(state.iterations()) * kMarkers)
        state.SkipWithError("every bubble must be painted");
}
BENCHMARK(BM_ReferencePlainMeasureAndPaint)->Unit(benchmark::kMillisecond);

// Places each marker once without drawing. Each round then sets every layer's position to its
// frame's corner plus the shift, all in one transaction.
void BM_ReferencePlainLayerPositions(benchmark::State& state)
{
    Bubbles bubbles;
    for (const auto& marker : bubbles.markers)
        marker->moveIntoPlaceWithAnimation(false);
    int round = 0;
    for (auto _ : state) {
        const double shift = ++round % 2 ? 7.5 : 0.0;
        Transaction::begin();
        Transaction::setDisableActions(true);
        for (const auto& marker : bubbles.markers)
            marker->layer()->setPosition(marker->layerFrame().topLeft() + QPointF(shift, 0));
        Transaction::commit();
    }
    // Rebuilds the last round's shift from its parity: an odd final round ended at +7.5, an even
    // one at 0.
    if (bubbles.markers.back()->layer()->position().x() != bubbles.markers.back()->layerFrame().x() + (round % 2 ? 7.5 : 0.0))
        state.SkipWithError("every layer must take its position");
}
BENCHMARK(BM_ReferencePlainLayerPositions)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
