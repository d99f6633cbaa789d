/*
 * A base for markers drawn in a layer the marker owns and serves as delegate for. Subclasses
 * supply the size, frame, transforms and drawing through virtual hooks whose defaults place
 * nothing. Placement takes the content size, lets a hook set the layer frame, then writes it to
 * the layer in a transaction that may carry a completion. Most placement and visibility calls
 * repeat on a companion marker. Group members point back weakly to their master, and text
 * attributes come from shared preferences by tint or type.
 */
#include "framework/controls/QZMarker.h"

#include "framework/drawing/ColorAdditions.h"
#include "framework/drawing/LayerAdditions.h"
#include "platform/core/Geometry.h"
#include "platform/graphics/Transaction.h"

#include <QPainter>

using platform::Color;
using platform::Layer;
using platform::LayerRef;
using platform::TextAttributes;
using platform::Transaction;

namespace {

const QString kContentsKey = QStringLiteral("contents");

// Zero only when both sides are 0, so a 0x5 size still counts as having content.
bool isZeroSize(QSizeF size)
{
    return size.width() == 0.0 && size.height() == 0.0;
}

bool isZeroRect(const QRectF& rect)
{
    return platform::rectEqual(rect, QRectF());
}

} // namespace

QZMarker::QZMarker(std::shared_ptr<QZMarkerPreferences> preferences, Layer* parentLayer, double zPosition)
    : QZMarker(std::move(preferences), parentLayer, zPosition, makeLayer())
{
}

QZMarker::QZMarker(std::shared_ptr<QZMarkerPreferences> preferences, Layer* parentLayer, double zPosition, LayerRef layer)
    : m_preferences(std::move(preferences)), m_layer(std::move(layer)), m_inactiveZPosition(zPosition)
{
    // A marker may have no layer; every layer access below checks for one.
    if (!m_layer)
        return;
    // Set up as it first appears: nothing of this animates.
    platform::ScopedTransaction noAnimation(true);
    m_layer->setDelegate(this);
    m_layer->setZPosition(zPosition);
    // New contents appear at once; geometry keeps its implicit animations.
    m_layer->setActions({{kContentsKey, nullptr}});
    m_layer->setAnchorPoint(QPointF(0.0, 0.0));
    m_layer->setMasksToBounds(true);
    if (parentLayer)
        addSublayerAndUpdateContentsScale(*parentLayer, m_layer);
}

QZMarker::~QZMarker()
{
    // The group is dropped first; the layer then loses its delegate before leaving its superlayer,
    // so it cannot call back into the dying marker.
    m_groupMaster.reset();
    m_group.clear();
    if (m_layer) {
        m_layer->setDelegate(nullptr);
        m_layer->removeFromSuperlayer();
        m_layer.reset();
    }
}

LayerRef QZMarker::makeLayer()
{
    return Layer::make();
}

// Hooks ------------------------------------------------------------------------------

void QZMarker::setNeedsUpdateConditionally() { setNeedsUpdate(); }
// Default hooks: an 11-point margin, a zero content size that stops every placement, no grouping
// and no drawing.
double QZMarker::margin() const { return 11.0; }
QSizeF QZMarker::sizeOfContent() { return QSizeF(0.0, 0.0); }
bool QZMarker::isGroupable() const { return false; }
bool QZMarker::isGroupableWithMarker(const QZMarker&) const { return false; }
QVariant QZMarker::groupId() const { return {}; }
void QZMarker::drawInRect(QPainter&, const QRectF&) {}
QTransform QZMarker::activeTransform() const { return {}; }
QTransform QZMarker::overdriveTransform() const { return {}; }
QTransform QZMarker::underdriveTransform() const { return {}; }
QTransform QZMarker::inactiveTransform() const { return {}; }
QTransform QZMarker::revealStartTransform() const { return {}; }
QTransform QZMarker::revealOverdriveTransform() const { return {}; }
// The default hook clears the frame, so hasFrame is false until a subclass sets one.
void QZMarker::positionLayerFrameWithContentSize(QSizeF) { m_layerFrame = QRectF(); }
bool QZMarker::supportsActivation() const { return false; }
bool QZMarker::supportsRevealing() const { return false; }
double QZMarker::wobbleDeactivationDuration() const { return 0.0; }
void QZMarker::drawGlossyEffectInRect(QPainter&, const QRectF&, const platform::BezierPath&) {}

QTransform QZMarker::wobbleEndTransform() const
{
    // A marker that activates ends a wobble inactive; any other ends it active.
    return supportsActivation() ? inactiveTransform() : activeTransform();
}

void QZMarker::setTintColor(const Color& tintColor)
{
    // An unchanged tint skips recomputing the dark and translucent flags.
    if (tintColor == m_tintColor)
        return;
    m_tintColor = tintColor;
    const Color end = tintedFillEndColor();
    // Dark only when there is a fill end colour and it is darker than 0.5; a null tint makes both
    // flags false.
    m_tintColorIsDark = end && isDarkerThan(end, 0.5);
    m_tintColorIsTranslucent = tintColor && tintColor.alphaComponent() < 1.0;
}

void QZMarker::setGlossyClippingPath(const platform::BezierPath& path, const QRectF& rect)
{
    m_glossyClippingPath = path;
    m_glossyRect = rect;
}

// Parent layer and visibility ----------------------------------------------------------

Layer* QZMarker::parentLayer() const
{
    return m_layer ? m_layer->superlayer() : nullptr;
}

void QZMarker::setParentLayer(Layer* parentLayer)
{
    // A null parent detaches this layer and the companion's.
    if (!parentLayer) {
        removeLayer();
        return;
    }
    if (m_layer)
        addSublayerAndUpdateContentsScale(*parentLayer, m_layer);
}

void QZMarker::removeLayer()
{
    if (m_layer)
        m_layer->removeFromSuperlayer();
    if (QZMarker* companion = companionMarker())
        companion->removeLayer();
}

void QZMarker::setLayerHidden(bool hidden)
{
    if (m_layer)
        m_layer->setHidden(hidden);
}

bool QZMarker::isHidden() const
{
    return m_layer && m_layer->isHidden();
}

void QZMarker::hide()
{
    {
        platform::ScopedTransaction noAnimation(true);
        setLayerHidden(true);
    }
    if (QZMarker* companion = companionMarker())
        companion->hide();
}

void QZMarker::setOpacity(double opacity)
{
    if (m_layer)
        m_layer->setOpacity(opacity);
    if (QZMarker* companion = companionMarker())
        companion->setOpacity(opacity);
}

void QZMarker::setLayerNeedsDisplay()
{
    if (m_layer)
        m_layer->setNeedsDisplay();
}

// Placement ----------------------------------------------------------------------------

QSizeF QZMarker::contentSize()
{
    // The cached size is reused unless an update is pending; a zero result is cached too, yet gets
    // recomputed on every call.
    if (!m_needsUpdate && !isZeroSize(m_contentSize))
        return m_contentSize;
    m_contentSize = sizeOfContent();
    return m_contentSize;
}

void QZMarker::moveIntoPlaceWithAnimation(bool animation, QZMarkerCompletion completion)
{
    const QSizeF size = contentSize();
    // A zero size has nothing to show: no frame, no redraw, and the completion never runs.
    if (!isZeroSize(size)) {
        positionLayerFrameWithContentSize(size);
        applyLayerFrameWithAnimation(animation, true, std::move(completion));
        if (m_needsUpdate)
            setLayerNeedsDisplay();
    }
    // Cleared even for a zero size, so a later placement redraws only if something marks it again.
    m_needsUpdate = false;
    if (QZMarker* companion = companionMarker())
        companion->moveIntoPlaceWithAnimation(animation);
}

// Sets the frame without writing it to the layer; commitLocationWithAnimation writes it later.
void QZMarker::moveIntoPlaceNotCommittingLocation()
{
    const QSizeF size = contentSize();
    if (!isZeroSize(size))
        positionLayerFrameWithContentSize(size);
}

void QZMarker::commitLocationWithAnimation(bool animation)
{
    applyLayerFrameWithAnimation(animation, true, {});
    if (m_needsUpdate && hasFrame())
        setLayerNeedsDisplay();
    m_needsUpdate = false;
    // The companion gets a full placement, not a commit of a frame set earlier.
    if (QZMarker* companion = companionMarker())
        companion->moveIntoPlaceWithAnimation(animation);
}

void QZMarker::updatePositionWithAnimation(bool animation, bool showIfHidden)
{
    // Reuses the current frame size as content size, so a marker without a frame stays where it
    // is.
    applyLayerFrameWithContentSize(m_layerFrame.size(), animation, showIfHidden, {});
    if (QZMarker* companion = companionMarker())
        companion->updatePositionWithAnimation(animation, showIfHidden);
}

void QZMarker::applyLayerFrameWithContentSize(QSizeF contentSize, bool animation, bool showIfHidden,
                                              QZMarkerCompletion completion)
{
    if (isZeroSize(contentSize))
        return;
    positionLayerFrameWithContentSize(contentSize);
    applyLayerFrameWithAnimation(animation, showIfHidden, std::move(completion));
}

void QZMarker::applyLayerFrameWithAnimation(bool animation, bool showIfHidden, QZMarkerCompletion completion)
{
    if (animation) {
        // With a completion, the changes get a transaction of their own so the completion runs
        // once they finish; otherwise they join the current transaction with implicit animations.
        const bool ownTransaction = static_cast<bool>(completion);
        if (ownTransaction) {
            Transaction::begin();
            Transaction::setCompletionBlock(std::move(completion));
        }
        applyLayerFrame();
        if (showIfHidden && isHidden())
            setLayerHidden(false);
        if (ownTransaction)
            Transaction::commit();
        return;
    }
    // Without animation, actions are off, and a pending redraw runs only when the frame has a
    // positive width and height.
    Transaction::begin();
    Transaction::setDisableActions(true);
    if (completion)
        Transaction::setCompletionBlock(std::move(completion));
    applyLayerFrame();
    if (showIfHidden && isHidden())
        setLayerHidden(false);
    if (m_needsUpdate && !m_layerFrame.size().isEmpty()) {
        setLayerNeedsDisplay();
        m_needsUpdate = false;
    }
    Transaction::commit();
}

void QZMarker::applyLayerFrame()
{
    if (!m_layer)
        return;
    // Each property is written only when it changed, so a placement that moved nothing causes
    // no layer work and starts no implicit animation.
    if (!platform::pointEqual(m_layer->anchorPoint(), m_layerAnchorPoint))
        m_layer->setAnchorPoint(m_layerAnchorPoint);
    if (!platform::sizeEqual(m_layer->bounds().size(), m_layerFrame.size()))
        m_layer->setBounds(QRectF(QPointF(0.0, 0.0), m_layerFrame.size()));
    // The layer sits at the frame's corner moved by the offset; the anchor point set just above
    // decides which point of the layer that is.
    const QPointF position = m_layerFrame.topLeft() + m_layerPositionOffset;
    if (!platform::pointEqual(m_layer->position(), position))
        m_layer->setPosition(position);
    if (m_layer->transform() != m_layerTransform)
        m_layer->setTransform(m_layerTransform);
}

bool QZMarker::hasFrame() const
{
    // A frame counts as present unless it equals the null rect.
    return !isZeroRect(m_layerFrame);
}

QPointF QZMarker::layerPosition() const
{
    return m_layer ? m_layer->position() : QPointF();
}

QSizeF QZMarker::layerSize() const
{
    return m_layer ? m_layer->bounds().size() : QSizeF(0.0, 0.0);
}

QRectF QZMarker::transformedLayerFrame() const
{
    return m_layer ? m_layer->frame() : QRectF();
}

bool QZMarker::isPointInTransformedFrame(QPointF point) const
{
    return hasFrame() && platform::rectContainsPoint(transformedLayerFrame(), point);
}

// Z order and grouping -------------------------------------------------------------------

double QZMarker::layerZPosition() const
{
    return m_layer ? m_layer->zPosition() : 0.0;
}

void QZMarker::setLayerZPosition(double z)
{
    if (m_layer)
        m_layer->setZPosition(z);
}

// weak_from_this is empty unless this marker is owned by a shared_ptr, and then the member sees no
// master.
void QZMarker::addGroupMarker(const QZMarkerRef& marker)
{
    if (!marker)
        return;
    m_group.push_back(marker);
    marker->m_groupMaster = weak_from_this();
}

void QZMarker::resetGrouping()
{
    // Dropping a non-empty group marks the marker for a redraw.
    if (!m_group.empty())
        m_needsUpdate = true;
    m_group.clear();
    m_groupMaster.reset();
}

// Text attributes ----------------------------------------------------------------------

std::optional<TextAttributes> QZMarker::bubbleTextAttr() const
{
    // Attributes set explicitly override both tint and type.
    if (m_textAttributes)
        return m_textAttributes;
    if (!m_preferences)
        return std::nullopt;
    const QZMarkerPreferences& p = *m_preferences;
    // A dark tint takes the relief colours for the text, so the text stays legible on it.
    if (m_tintColor)
        return m_tintColorIsDark ? p.markerBubbleNormalTextShadowAttributes() : p.markerBubbleNormalTextAttributes();
    switch (m_type) {
    case QZMarkerTypeNormal: return p.markerBubbleNormalTextAttributes();
    case QZMarkerTypeAttention: return p.markerBubbleAttentionTextAttributes();
    case QZMarkerTypeSelected: return p.markerBubbleSelectedTextAttributes();
    case QZMarkerTypeBackground: return p.markerBubbleBackgroundTextAttributes();
    default: return std::nullopt;
    }
}

std::optional<TextAttributes> QZMarker::bubbleShadowAttr() const
{
    // Explicit attributes and background markers draw no relief.
    if (m_textAttributes || !m_preferences)
        return std::nullopt;
    const QZMarkerPreferences& p = *m_preferences;
    // The roles swap against bubbleTextAttr, so a dark tint takes normal text as its relief.
    if (m_tintColor)
        return m_tintColorIsDark ? p.markerBubbleNormalTextAttributes() : p.markerBubbleNormalTextShadowAttributes();
    switch (m_type) {
    case QZMarkerTypeNormal: return p.markerBubbleNormalTextShadowAttributes();
    case QZMarkerTypeAttention: return p.markerBubbleAttentionTextShadowAttributes();
    case QZMarkerTypeSelected: return p.markerBubbleSelectedTextShadowAttributes();
    default: return std::nullopt; // background markers draw no relief
    }
}

double QZMarker::bubbleReliefOffset() const
{
    // The relief falls 1 point below on a dark tint and 1 point above otherwise.
    return m_tintColor && m_tintColorIsDark ? 1.0 : -1.0;
}

// Layer delegate -----------------------------------------------------------------------

void QZMarker::drawLayer(Layer& layer, QPainter& context)
{
    context.save();
    drawInRect(context, layer.bounds());
    // The glossy path is used once: it is cleared before drawing, so the next display has no gloss
    // unless setGlossyClippingPath is called again.
    if (m_glossyClippingPath) {
        const platform::BezierPath path = std::move(*m_glossyClippingPath);
        const QRectF rect = m_glossyRect;
        m_glossyClippingPath.reset();
        m_glossyRect = QRectF();
        drawGlossyEffectInRect(context, rect, path);
    }
    context.restore();
}

bool QZMarker::shouldInheritContentsScale(Layer&, double)
{
    return true;
}
