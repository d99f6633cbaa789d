/*
 * Lays out every marker shape, type and tint on one root layer and renders it at twice the scale
 * into a saved gallery image. The root's Backdrop delegate paints the background and the captions,
 * which are collected as each marker is placed. GalleryPreferences gives all markers the same
 * 11-point text colours. Shown and Star move their layer frame onto the anchor after the base
 * positions it. One of two identical bubbles is activated and the clock advanced, and the test
 * then compares their widths, z position and one fill pixel.
 */
#include "framework/controls/QZBadgeMarker.h"
#include "support/Screenshots.h"
#include "framework/controls/QZBubbleTextPointMarker.h"
#include "framework/controls/QZCirclePostTextPointMarker.h"
#include "framework/controls/QZStarPointMarker.h"
#include "framework/controls/QZTagTextPointMarker.h"

#include "MarkerTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

using namespace platform;
using tarvik::test::MarkerTestPreferences;

using tarvik::test::screenshotPath;

namespace {

// Shapes whose frames lie about their own origin, moved to the anchor for the gallery.
template <typename Base>
class Shown : public Base {
public:
    using Base::Base;
    // Returned as the marker's value text, so each shape shows a fixed string.
    QString text;
    QString valueText() const override { return text; }
    void positionLayerFrameWithContentSize(QSizeF size) override
    {
        // The base sets its size-based frame first; the translation then reads that frame. In the
        // other order the base would overwrite the shift.
        Base::positionLayerFrameWithContentSize(size);
        QZMarker::setLayerFrame(QZMarker::layerFrame().translated(QZMarker::anchorOrigin()));
    }
};

class Star : public QZStarPointMarker {
public:
    using QZStarPointMarker::QZStarPointMarker;
    void positionLayerFrameWithContentSize(QSizeF size) override
    {
        QZStarPointMarker::positionLayerFrameWithContentSize(size);
        // The same shift as Shown, without value text.
        setLayerFrame(layerFrame().translated(anchorOrigin()));
    }
};

class GalleryBubble : public QZBubbleTextPointMarker {
public:
    using QZBubbleTextPointMarker::QZBubbleTextPointMarker;
    QString text;
    QString valueText() const override { return text; }
};

// A bubble that grows about its tip when active.
class ActiveBubble : public GalleryBubble {
public:
    using GalleryBubble::GalleryBubble;
    bool supportsActivation() const override { return true; }
    QTransform activeTransform() const override { return aboutTip(1.25); }
    QTransform overdriveTransform() const override { return aboutTip(1.35); }

private:
    // The tip lies at half the frame width plus the layer offset across, and at the margin height.
    // Translate, scale, then translate back leaves that point fixed: with the tip at (30, 6) and a
    // scale of 1.25, (40, 6) maps to (42.5, 6).
    QTransform aboutTip(double scale) const
    {
        const QPointF tip(layerFrame().width() / 2 + layerOffset().x(), margin());
        return QTransform().translate(tip.x(), tip.y()).scale(scale, scale).translate(-tip.x(), -tip.y());
    }
};

// The chart's marker colours, all in one font so that text and relief line up.
class GalleryPreferences : public QZMarkerPreferences {
public:
    // Every colour goes through the same 11-point attributes, so only the grey and alpha differ
    // between types.
    static TextAttributes text(double white, double alpha = 1.0)
    {
        return MarkerTestPreferences::attributes(11, Color::calibratedWhite(white, alpha));
    }
    TextAttributes markerBubbleNormalTextAttributes() const override { return text(0.1); }
    TextAttributes markerBubbleAttentionTextAttributes() const override { return text(0.14); }
    TextAttributes markerBubbleSelectedTextAttributes() const override { return text(0.95); }
    TextAttributes markerBubbleBackgroundTextAttributes() const override { return text(0.3); }
    // The shadows pair light relief with the dark text colours and black with the light selected
    // text.
    TextAttributes markerBubbleNormalTextShadowAttributes() const override { return text(1.0); }
    TextAttributes markerBubbleAttentionTextShadowAttributes() const override { return text(1.0, 0.8); }
    TextAttributes markerBubbleSelectedTextShadowAttributes() const override { return text(0.0); }
    TextAttributes markerBubbleBackgroundTextShadowAttributes() const override { return text(1.0); }
};

// The gallery's backdrop with a caption under every marker.
class Backdrop : public LayerDelegate {
public:
    std::vector<std::pair<QString, QPointF>> captions;
    void drawLayer(Layer& layer, QPainter& painter) override
    {
        painter.fillRect(layer.bounds(), Color::calibratedWhite(0.97).toQColor());
        TextAttributes attributes;
        attributes.font = Font::systemFont(10);
        attributes.foregroundColor = SystemColors::secondaryLabel();
        for (const auto& [text, point] : captions) {
            const QSizeF size = textSize(text, attributes);
            // Each caption is centred on its point by moving left half its measured width; a
            // 40-wide caption at x 285 starts at 265.
            drawTextAtPoint(painter, text, point - QPointF(size.width() / 2, 0), attributes);
        }
    }
};

} // namespace

TEST(MarkerGalleryScreenshotTest, EveryShapeTypeAndTintAndAnActiveTwin)
{
    // The clock starts at zero and moves only at the advance after activation.
    ScopedManualClock clock{Date(0.0)};
    const double scale = 2.0;
    LayerRef root = Layer::make();
    root->setBounds(QRectF(0, 0, 700, 300));
    root->setContentsScale(scale);
    Backdrop backdrop;
    root->setDelegate(&backdrop);
    // Marks the root for drawing so that the backdrop paints in the render.
    root->setNeedsDisplay();
    const auto preferences = std::make_shared<GalleryPreferences>();
    std::vector<QZMarkerRef> markers;
    const auto caption = [&](const QString& text, QPointF point) { backdrop.captions.emplace_back(text, point); };

    // Top row: the four types, a light and a dark tint.
    const QStringList types{"Normal", "Attention", "Selected", "Background"};
    const std::vector<std::pair<QString, Color>> tints{{"Light tint", Color::calibratedRGB(0.75, 0.88, 1.0)},
                                                       {"Dark tint", Color::calibratedRGB(0.15, 0.3, 0.65)}};
    // The six bubbles sit at x 60, 175, 290, 405, 520 and 635 on y 200. The first four take types
    // 0 to 3 and show 12.4 km to 15.4 km; the last two keep the default type, take a tint, and
    // show 148 bpm.
    for (int i = 0; i < 6; ++i) {
        auto bubble = std::make_shared<GalleryBubble>(preferences, root.get(), 1.0);
        const QPointF anchor(60 + i * 115, 200);
        bubble->text = i < 4 ? QStringLiteral("%1 km").arg(12.4 + i, 0, 'f', 1) : QStringLiteral("148 bpm");
        if (i < 4)
            bubble->setType(i);
        else
            bubble->setTintColor(tints[i - 4].second);
        bubble->setAnchorOrigin(anchor);
        // Without animation the marker lands in place at once, so the render needs no clock step
        // for it.
        bubble->moveIntoPlaceWithAnimation(false);
        // The caption goes 16 points lower than the anchor.
        caption(i < 4 ? QStringLiteral("Type %1: %2").arg(i).arg(types[i]) : tints[i - 4].first, anchor - QPointF(0, 16));
        markers.push_back(bubble);
    }

    // Bottom row: a tag each way, a circle post, a badge, a star, an active bubble and its twin.
    for (int location : {0, 2}) {
        auto tag = std::make_shared<Shown<QZTagTextPointMarker>>(preferences, root.get(), 1.0);
        tag->text = QStringLiteral("Lap %1").arg(location + 1);
        tag->setAnchorLocation(location);
        // The layer hangs from its right middle.
        const QPointF anchor(location == 0 ? 110 : 220, 80);
        tag->setAnchorOrigin(anchor);
        tag->moveIntoPlaceWithAnimation(false);
        caption(location == 0 ? QStringLiteral("Tag") : QStringLiteral("Tag, mirrored"), anchor - QPointF(30, 40));
        markers.push_back(tag);
    }
    auto post = std::make_shared<Shown<QZCirclePostTextPointMarker>>(preferences, root.get(), 1.0);
    post->text = QStringLiteral("7");
    post->setAnchorOrigin(QPointF(285, 60));
    post->moveIntoPlaceWithAnimation(false);
    caption(QStringLiteral("Circle post"), QPointF(285, 40));
    auto badge = std::make_shared<Shown<QZBadgeMarker>>(preferences, root.get(), 1.0);
    badge->text = QStringLiteral("12");
    badge->setAnchorOrigin(QPointF(345, 62));
    badge->moveIntoPlaceWithAnimation(false);
    caption(QStringLiteral("Badge"), QPointF(365, 40));
    auto star = std::make_shared<Star>(preferences, root.get(), 1.0);
    star->setAnchorOrigin(QPointF(440, 80));
    star->moveIntoPlaceWithAnimation(false);
    caption(QStringLiteral("Star"), QPointF(440, 40));
    // The twins share text and differ only in x (535 and 645) and in activation, so any difference
    // in width comes from the active transform.
    std::shared_ptr<ActiveBubble> twins[2];
    for (int i = 0; i < 2; ++i) {
        twins[i] = std::make_shared<ActiveBubble>(preferences, root.get(), 1.0);
        twins[i]->text = QStringLiteral("5:12 /km");
        twins[i]->setAnchorOrigin(QPointF(535 + i * 110, 60));
        twins[i]->moveIntoPlaceWithAnimation(false);
    }
    twins[0]->activate();
    // One second lets the activation animation finish before the render.
    clock.advance(1.0);
    caption(QStringLiteral("Active"), QPointF(535, 40));
    caption(QStringLiteral("Inactive"), QPointF(645, 40));
    // markers keeps every marker alive until the end of the test; markers[0] is the type 0 Normal
    // bubble.
    markers.insert(markers.end(), {post, badge, star, twins[0], twins[1]});

    const QImage image = LayerRenderer::renderToImage(*root, root->bounds().size(), scale);
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("controls-markers"))));
    EXPECT_TRUE(twins[0]->isActive());
    // The active transform scales by 1.25, so 1.2 leaves room for rounding while still catching an
    // unscaled bubble.
    EXPECT_GT(twins[0]->transformedLayerFrame().width(), twins[1]->transformedLayerFrame().width() * 1.2);
    EXPECT_EQ(twins[0]->layerZPosition(), 2.0);
    // The normal bubble's body shows its fill beside the text.
    const QRectF normal = markers[0]->layerFrame();
    // pixelAt maps y-up points at scale 2 to image rows: x = floor(2·px) and y = floor(height −
    // 2·py).
    EXPECT_EQ(tarvik::test::pixelAt(image, scale, QPointF(normal.x() + 13, normal.y() + 25)).rgba(),
              Color::calibratedWhite(0.95).toQColor().rgba());
    // backdrop is declared after root and so is destroyed first; clearing the delegate keeps root
    // from pointing at it.
    root->setDelegate(nullptr);
}
