/*
 * Builds, measures, places and draws a chart value's info card from its marker info map. With a
 * layer host, the card's layer sits in the host's container layer and parentLayer is kept only as
 * the reference for placing the host window. applyLayerFrame shows that window each time the frame
 * is applied. sizeOfContent must run before drawInRect, since drawing uses the text rectangle and
 * offset it stores.
 */
#include "framework/chart/QZChartAnnotationInfoMarker.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/common/ChartDataValues.h"
#include "framework/controls/QZLayerHostWindow.h"
#include "framework/controls/QZTextAttributesManager.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr double kCardCornerRadius = 8.0;
constexpr double kCardShadowBlurRadius = 3.0;
constexpr double kHostScale = 1.1;
constexpr double kNegativeAnchorDrop = 44.0;

// shared_from_this needs the layer to be owned by a shared pointer already; a null layer gives a
// null reference.
platform::LayerRef layerRefOf(platform::Layer* layer)
{
    return layer ? layer->shared_from_this() : nullptr;
}

} // namespace

QZChartAnnotationInfoMarker::QZChartAnnotationInfoMarker(std::shared_ptr<QZChartPreferences> preferences,
                                                         platform::Layer* parentLayer, bool supportsActivation)
    : QZMarker(preferences, parentLayer, kZPosition), m_supportsActivation(supportsActivation)
{
    setUpCard(preferences);
}

QZChartAnnotationInfoMarker::QZChartAnnotationInfoMarker(std::shared_ptr<QZChartPreferences> preferences,
                                                         platform::Layer* parentLayer,
                                                         std::shared_ptr<QZLayerHostWindowController> layerHost)
    : QZMarker(preferences, layerHost ? layerHost->containerLayer().get() : nullptr, kZPosition),
      m_layerHost(std::move(layerHost)), m_layerHostRelativeParent(layerRefOf(parentLayer))
{
    setUpCard(preferences);
}

QZChartAnnotationInfoMarker::~QZChartAnnotationInfoMarker()
{
    if (m_layerHost)
        m_layerHost->removeFromView();
}

void QZChartAnnotationInfoMarker::setUpCard(const std::shared_ptr<QZChartPreferences>& preferences)
{
    setType(QZMarkerTypeNormal);
    // Anchor point (0.5, 0) ties the layer's position to the middle of its y-zero edge.
    setLayerAnchorPoint(QPointF(0.5, 0.0));
    setTextAttributes(QZTextAttributesManager::attributesWithFontSize(
        preferences->valueMarkerFontsize(), false, QZColors::gray20(), platform::TextAlignment::Center,
        platform::LineBreakMode::TruncateTail, platform::Color()));
}

QString QZChartAnnotationInfoMarker::valueText() const
{
    return m_markerInfo.value(kQZChartAnnotationInfoMarkerTextKey).toString();
}

platform::Image QZChartAnnotationInfoMarker::valueImage() const
{
    return m_markerInfo.value(kQZChartAnnotationInfoMarkerImageKey).value<platform::Image>();
}

platform::Color QZChartAnnotationInfoMarker::valueColor() const
{
    return m_markerInfo.value(kQZChartAnnotationInfoMarkerColorKey).value<platform::Color>();
}

platform::Color QZChartAnnotationInfoMarker::valueTextTintColor() const
{
    return m_markerInfo.value(kQZChartAnnotationInfoMarkerTextTintColorKey).value<platform::Color>();
}

QSizeF QZChartAnnotationInfoMarker::measureSizeWithValueText(const QString& text)
{
    if (text.isEmpty()) {
        // Empty text still yields a 1 by 10 box so the card keeps a height; the offset is cleared.
        m_textRect = QRectF(0.0, 0.0, 1.0, 10.0);
        m_textOffset = QPointF(0.0, 0.0);
        return m_textRect.size();
    }
    m_textRect = platform::textBoundingRect(text, QSizeF(0.0, 0.0), platform::UsesLineFragmentOrigin,
                                            bubbleTextAttr().value_or(platform::TextAttributes()));
    // Sizes round up to whole points; the offset centres the unrounded text in the rounded box,
    // e.g. width 37.4 becomes 38 with x offset 0.3.
    const QSizeF rounded(std::ceil(m_textRect.width()), std::ceil(m_textRect.height()));
    m_textOffset = QPointF((rounded.width() - m_textRect.width()) / 2.0, (rounded.height() - m_textRect.height()) / 2.0);
    return rounded;
}

QSizeF QZChartAnnotationInfoMarker::sizeOfContent()
{
    const double m = margin();
    const QZEdgeInsets& s = m_contentSpacing;
    const QSizeF text = measureSizeWithValueText(valueText());
    // With an image the width ignores the text and fits the 56-point image, and drawInRect narrows
    // long text instead.
    if (!valueImage().isNull())
        return QSizeF(s.left + 2 * m + kImageSide + s.right, text.height() + 2 * s.bottom + 2 * m + kImageSide + s.top);
    return QSizeF(text.width() + s.left + s.right + 2 * m, text.height() + s.top + s.bottom + 2 * m);
}

void QZChartAnnotationInfoMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    const QPointF top = anchorOrigin() + QPointF(anchorDimensions().width() / 2.0, anchorDimensions().height());
    setLayerFrame(QRectF(QZRoundPoint(top), contentSize));
    // A card that cannot be activated starts at its full-size active transform instead of the
    // shrunken inactive one.
    setLayerTransform(m_supportsActivation ? inactiveTransform() : activeTransform());
}

QTransform QZChartAnnotationInfoMarker::annotationTransformWithScale(double scale) const
{
    // Qt applies the later translate inside the scale, so the shift on screen is lift times scale.
    // Smaller scales move only cards over negative anchors, by frame height plus 44 after dividing
    // by scale. Example: height 30 at scale 0.15 gives lift 493.3 and a shift of 74.
    double lift = 0.0;
    if (scale >= 1.0)
        lift = maxOffsets().height();
    else if (anchorDimensions().height() < 0.0)
        lift = (layerFrame().height() + kNegativeAnchorDrop) / scale;
    QTransform transform;
    transform.scale(scale, scale);
    transform.translate(0.0, lift);
    return transform;
}

void QZChartAnnotationInfoMarker::applyLayerFrame()
{
    // Without a host, or before a layer exists, only the base class applies the frame.
    if (m_layerHost && layer()) {
        const QRectF unmoved = layerFrame();
        QRectF frame = unmoved;
        // For an anchor extending toward negative y, the hosted frame moves back by its height
        // plus 44 points.
        if (anchorDimensions().height() < 0.0)
            frame.translate(0.0, -(frame.height() + kNegativeAnchorDrop));
        const QPointF anchor = layerAnchorPoint();
        m_layerHost->showWindowForLayer(layer().get(), frame, m_layerHostRelativeParent.get(), anchor, maxOffsets(),
                                        kHostScale);
        // The offset is the anchor point times the frame size at the host's 1.1 scale, truncated,
        // less the unmoved origin: anchor (0.5, 0) and width 60 give x 33.
        setLayerPositionOffset(QPointF(std::trunc(anchor.x() * frame.width() * kHostScale),
                                       std::trunc(anchor.y() * frame.height() * kHostScale)) -
                               unmoved.topLeft());
    }
    QZMarker::applyLayerFrame();
}

void QZChartAnnotationInfoMarker::drawInRect(QPainter& painter, const QRectF& rect)
{
    const double m = margin();
    const QZEdgeInsets& s = m_contentSpacing;
    const QRectF r = rect.adjusted(m, m, -m, -m);
    const platform::BezierPath card = platform::BezierPath::roundedRect(r, kCardCornerRadius, kCardCornerRadius);
    drawMarkerWithStrokePath(painter, &card, card, true, kCardShadowBlurRadius, 0.0);

    // Uses the rectangle stored by the last measurement, rounded the same way.
    const QSizeF text(std::ceil(m_textRect.width()), std::ceil(m_textRect.height()));
    const platform::Image image = valueImage();
    if (!image.isNull()) {
        const QRectF destination(r.x() + s.left, r.y() + 2 * s.bottom + text.height(), r.width() - s.left - s.right,
                                 r.height() - (2 * s.bottom + s.top + text.height()));
        const QSizeF size = image.size();
        const double side = std::min(size.width(), size.height());
        // The source is the image's centred square, e.g. 80 by 60 gives 60 by 60 from x 10; the
        // clip keeps it inside the rounded card.
        const QRectF source((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
        painter.save();
        painter.setClipPath(card.toPainterPath(), Qt::IntersectClip);
        image.drawInRect(painter, destination, source);
        painter.restore();
    }
    const QString value = valueText();
    if (value.isEmpty())
        return;
    QRectF box(r.x() + std::trunc((r.width() - text.width()) / 2.0), r.y() + s.bottom, text.width(), text.height());
    const double room = r.width() - s.left - s.right;
    // Text wider than the room between the side spacings gets only that room, so the tail
    // truncation set in setUpCard applies.
    if (text.width() > room) {
        box.setX(r.x() + s.left);
        box.setWidth(room);
    }
    drawText(painter, value, box.translated(m_textOffset), bubbleTextAttr(), std::nullopt);
}
