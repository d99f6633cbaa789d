/*
 * Keeps a tree of layers with model geometry, appearance and contents, and derives presentation
 * values by applying running animations on top. Setters for animatable keys first capture the
 * presented value, then store the new one and run the action chosen by the delegate, the per-layer
 * actions or the default. The action is copied into a Running entry, and AnimationFrames calls
 * advanceAnimations until none is still running. Every change walks up to the root and notifies
 * its tree observer. Sublayers are owned through shared references in m_sublayers, while each
 * child keeps a raw pointer back to its superlayer.
 */
#include "platform/graphics/Layer.h"

#include "platform/graphics/AnimationFrames.h"
#include "platform/core/Clock.h"
#include "platform/graphics/Transaction.h"
#include "platform/graphics/TransactionGroup.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace platform {
namespace {

const QString kPosition = QStringLiteral("position");
const QString kBounds = QStringLiteral("bounds");
const QString kTransform = QStringLiteral("transform");
const QString kOpacity = QStringLiteral("opacity");
const QString kZPosition = QStringLiteral("zPosition");

// These indexes are stored in Running::property. −1 marks any other key path, such as a filter
// radius.
enum Property { PositionProperty, BoundsProperty, TransformProperty, OpacityProperty, ZPositionProperty };

int propertyForKey(const QString& key)
{
    if (key == kPosition)
        return PositionProperty;
    if (key == kBounds)
        return BoundsProperty;
    if (key == kTransform)
        return TransformProperty;
    if (key == kOpacity)
        return OpacityProperty;
    if (key == kZPosition)
        return ZPositionProperty;
    return -1;
}

bool isAnimatable(const QString& key)
{
    return propertyForKey(key) >= 0;
}

// Applies one animation to a presented value of its kind; a value of another kind is ignored.
template <typename T>
void applyAnimation(const BasicAnimation& animation, double elapsed, T& shown, const T& model)
{
    // The result is kept only when it holds the same alternative as T. If the animation's values
    // are of another type, shown is left unchanged.
    const AnimationValue value = animation.valueAt(elapsed, AnimationValue(shown), AnimationValue(model));
    if (const T* typed = std::get_if<T>(&value))
        shown = *typed;
}

double nowSeconds()
{
    return Clock::current().now().timeIntervalSinceReferenceDate();
}

} // namespace

// The defaults do nothing. A false from displayLayer makes the layer draw itself, and nullopt from
// actionForLayer moves the lookup on to the layer's own actions.
void LayerDelegate::drawLayer(Layer&, QPainter&) {}
bool LayerDelegate::displayLayer(Layer&) { return false; }
std::optional<ActionRef> LayerDelegate::actionForLayer(Layer&, const QString&) { return std::nullopt; }
bool LayerDelegate::shouldInheritContentsScale(Layer&, double) { return true; }
void LayerDelegate::layoutSublayersOfLayer(Layer&) {}

Layer::Layer() = default;

Layer::~Layer()
{
    // Removed from AnimationFrames first, so no frame callback reaches a destroyed layer.
    AnimationFrames::shared().remove(this);
    // Animations end with their layer, so the transactions waiting for them still complete.
    for (Running& running : m_animations)
        endAnimation(running, false, false);
    // Sublayers may outlive this layer through other references, so their back pointers are
    // cleared.
    for (const LayerRef& sublayer : m_sublayers)
        sublayer->m_superlayer = nullptr;
    // Only contents made by display are recycled. An image set from outside is left alone.
    if (m_contentsFromDisplay)
        Image::recycle(std::move(m_contents));
}

// Geometry ---------------------------------------------------------------------------

void Layer::setBounds(const QRectF& bounds)
{
    if (bounds == m_bounds)
        return;
    // Captured before storing, so an action starts from what is on screen, even part way through
    // an earlier animation.
    const AnimationValue before = presentationValue(kBounds);
    const bool resized = bounds.size() != m_bounds.size();
    m_bounds = bounds;
    // Only a size change marks layout, and display when opted in. Moving the bounds origin only
    // shifts the content.
    if (resized && m_needsDisplayOnBoundsChange)
        m_needsDisplay = true;
    if (resized)
        m_needsLayout = true;
    changed(kBounds, before);
}

void Layer::setPosition(QPointF position)
{
    if (position == m_position)
        return;
    const AnimationValue before = presentationValue(kPosition);
    m_position = position;
    changed(kPosition, before);
}

void Layer::setAnchorPoint(QPointF anchorPoint)
{
    if (anchorPoint == m_anchorPoint)
        return;
    m_anchorPoint = anchorPoint;
    // Not an animatable key, so no action runs.
    didChange();
}

void Layer::setTransform(const QTransform& transform)
{
    if (transform == m_transform)
        return;
    const AnimationValue before = presentationValue(kTransform);
    m_transform = transform;
    changed(kTransform, before);
}

void Layer::setSublayerTransform(const QTransform& transform)
{
    if (transform == m_sublayerTransform)
        return;
    m_sublayerTransform = transform;
    didChange();
}

void Layer::setZPosition(double z)
{
    if (z == m_zPosition)
        return;
    const AnimationValue before = presentationValue(kZPosition);
    m_zPosition = z;
    changed(kZPosition, before);
}

QRectF Layer::frame() const
{
    return transformToSuperlayer().mapRect(m_bounds);
}

void Layer::setFrame(const QRectF& frame)
{
    const QRectF normalized = frame.normalized();
    // The position is the frame origin plus the anchor fraction of its size. Frame (10, 20, 100,
    // 50) with anchor (0.5, 0.5) gives (60, 45). The bounds keep their origin and take the new
    // size.
    setPosition(QPointF(normalized.x() + m_anchorPoint.x() * normalized.width(),
                        normalized.y() + m_anchorPoint.y() * normalized.height()));
    setBounds(QRectF(m_bounds.topLeft(), normalized.size()));
}

// Appearance -------------------------------------------------------------------------

void Layer::setOpacity(double opacity)
{
    // Clamped before comparing, so setting 1.5 when the opacity is already 1 is no change.
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    const AnimationValue before = presentationValue(kOpacity);
    m_opacity = opacity;
    changed(kOpacity, before);
}

// Each generated setter compares, stores and notifies, and runs no action.
#define TARVIK_LAYER_SETTER(Setter, member, Type)                                                                  \
    void Layer::Setter(Type value)                                                                                 \
    {                                                                                                              \
        if (value == member)                                                                                       \
            return;                                                                                                \
        member = value;                                                                                            \
        didChange();                                                                                               \
    }
TARVIK_LAYER_SETTER(setHidden, m_hidden, bool)
TARVIK_LAYER_SETTER(setMasksToBounds, m_masksToBounds, bool)
TARVIK_LAYER_SETTER(setBackgroundColor, m_backgroundColor, const Color&)
TARVIK_LAYER_SETTER(setBorderColor, m_borderColor, const Color&)
TARVIK_LAYER_SETTER(setBorderWidth, m_borderWidth, double)
TARVIK_LAYER_SETTER(setCornerRadius, m_cornerRadius, double)
TARVIK_LAYER_SETTER(setContentsGravity, m_contentsGravity, ContentsGravity)
TARVIK_LAYER_SETTER(setFilters, m_filters, const std::vector<LayerFilter>&)
TARVIK_LAYER_SETTER(setBackgroundFilters, m_backgroundFilters, const std::vector<LayerFilter>&)
TARVIK_LAYER_SETTER(setCompositingFilter, m_compositingFilter, CompositingFilter)
#undef TARVIK_LAYER_SETTER

void Layer::setContents(const Image& image)
{
    // Looked up before replacing, because contentsFadeAction checks the old contents. The old
    // image is kept only when a fade will run.
    const std::shared_ptr<ContentsFadeTransition> fade = contentsFadeAction();
    Image before = fade ? m_contents : Image();
    m_contents = image;
    // Marked as not drawn, so display and the destructor never recycle an outside image.
    m_contentsFromDisplay = false;
    if (fade)
        runContentsFade(fade, std::move(before));
    didChange();
}

void Layer::setContentsScale(double scale)
{
    // Non-positive scales are ignored.
    if (scale <= 0.0 || scale == m_contentsScale)
        return;
    m_contentsScale = scale;
    // Drawn content is drawn again at the new scale; an image set as contents stays.
    if (m_contentsFromDisplay && !m_contents.isNull())
        m_needsDisplay = true;
    didChange();
}

// Drawing ----------------------------------------------------------------------------

void Layer::setNeedsDisplay()
{
    m_needsDisplay = true;
    didChange();
}

void Layer::setNeedsDisplayInRect(const QRectF& rect)
{
    if (rect.isEmpty())
        return;
    m_needsDisplayRect = m_needsDisplayRect.isEmpty() ? rect : m_needsDisplayRect.united(rect);
    setNeedsDisplay();
}

void Layer::displayIfNeeded()
{
    if (!m_needsDisplay)
        return;
    m_needsDisplay = false;
    m_needsDisplayRect = QRectF();
    display();
}

void Layer::display()
{
    // A delegate that displays the layer itself is taken to have set the contents. They still
    // count as drawn, so they may be recycled later.
    if (m_delegate && m_delegate->displayLayer(*this)) {
        m_contentsFromDisplay = true;
        return;
    }
    m_contentsFromDisplay = true;
    // Empty bounds release the drawn contents to the recycler.
    if (m_bounds.isEmpty()) {
        Image::recycle(std::move(m_contents));
        m_contents = Image();
        return;
    }
    const QPointF origin = m_bounds.topLeft();
    // Only a fade keeps the old contents (their buffer is otherwise drawn over in place).
    const std::shared_ptr<ContentsFadeTransition> fade = contentsFadeAction();
    Image before = fade ? m_contents : Image();
    m_contents = Image::redrawn(fade ? Image() : std::move(m_contents), m_bounds.size(), m_contentsScale,
                                [&](QPainter& painter) {
                                    // The drawing uses bounds coordinates, so the bounds' top-left
                                    // lands at the image origin.
                                    painter.translate(-origin);
                                    drawInContext(painter);
                                });
    if (fade)
        runContentsFade(fade, std::move(before));
}

const QString Layer::kContentsKey = QStringLiteral("contents");

std::shared_ptr<ContentsFadeTransition> Layer::contentsFadeAction()
{
    // The first contents have nothing to fade from.
    if (Transaction::disableActions() || m_contents.isNull())
        return nullptr;
    // Only a ContentsFadeTransition under the contents key counts. Any other action yields null,
    // and the contents change without animation.
    return std::dynamic_pointer_cast<ContentsFadeTransition>(actionForKey(Layer::kContentsKey));
}

void Layer::runContentsFade(const std::shared_ptr<ContentsFadeTransition>& fade, Image before)
{
    // A fade that is still running starts over from what it shows: its old contents are kept.
    if (!animationForKey(Layer::kContentsKey))
        m_fadeFromContents = std::move(before);
    // addAnimation replaces any fade running under the same key and copies the action once more.
    ActionRef animation = fade->copy();
    if (!animation->timingFunction())
        animation->setTimingFunction(Transaction::animationTimingFunction().value_or(TimingFunction::systemDefault()));
    addAnimation(animation, Layer::kContentsKey);
}

std::optional<Layer::ContentsFade> Layer::presentedContentsFade() const
{
    // Only the first unfinished animation under the contents key decides. If it is not a fade, no
    // fade is presented.
    for (const Running& running : m_animations) {
        if (running.key != Layer::kContentsKey || running.finished)
            continue;
        if (!dynamic_cast<const ContentsFadeTransition*>(running.animation.get()))
            return std::nullopt;
        // Over once its time is up, though the next animation frame removes it.
        const double elapsed = nowSeconds() - running.begin;
        if (elapsed >= running.animation->activeDuration())
            return std::nullopt;
        // For example, a fade that began at 10.0 s and lasting 0.25 s, read at 10.1 s, presents
        // progressAt(0.1). A begin in the future clamps to 0.
        return ContentsFade{&m_fadeFromContents, running.animation->progressAt(std::max(0.0, elapsed))};
    }
    return std::nullopt;
}

void Layer::drawInContext(QPainter& context)
{
    if (m_delegate)
        m_delegate->drawLayer(*this, context);
}

void Layer::drawUncached(QPainter&) {}

void Layer::setNeedsLayout()
{
    m_needsLayout = true;
    didChange();
}

void Layer::layoutIfNeeded()
{
    if (!m_needsLayout)
        return;
    // Cleared before laying out, so a layout that asks for layout again leaves the flag set for
    // the next pass.
    m_needsLayout = false;
    layoutSublayers();
}

void Layer::layoutSublayers()
{
    if (m_delegate)
        m_delegate->layoutSublayersOfLayer(*this);
}

// Tree -------------------------------------------------------------------------------

void Layer::attach(const LayerRef& layer, std::vector<LayerRef>::const_iterator where)
{
    // Refuses null, this layer, or any of its ancestors, any of which would make a cycle.
    if (!layer || layer.get() == this || isDescendantOf(layer.get()))
        return; // a layer cannot contain itself
    // Holds the layer while it is removed from a list that may be its only owner.
    const LayerRef keep = layer;
    // The index is taken before any erase, which would invalidate where.
    const auto index = where - m_sublayers.cbegin();
    if (layer->m_superlayer == this) {
        const auto current = std::find(m_sublayers.begin(), m_sublayers.end(), layer) - m_sublayers.begin();
        m_sublayers.erase(m_sublayers.begin() + current);
        // After the erase, positions past current shift down by one. With A, B, C, moving A to
        // index 3 erases it (leaving B, C) and inserts it at min(2, 2), giving B, C, A.
        m_sublayers.insert(m_sublayers.begin() + std::min<std::ptrdiff_t>(current < index ? index - 1 : index,
                                                                          static_cast<std::ptrdiff_t>(m_sublayers.size())),
                           keep);
    } else {
        // Detaching from the old superlayer notifies the old tree. The clamp keeps the insert
        // within the list.
        layer->removeFromSuperlayer();
        layer->m_superlayer = this;
        m_sublayers.insert(m_sublayers.begin() + std::min<std::ptrdiff_t>(index, static_cast<std::ptrdiff_t>(m_sublayers.size())),
                           keep);
    }
    didChange();
}

void Layer::addSublayer(const LayerRef& layer)
{
    attach(layer, m_sublayers.cend());
}

void Layer::insertSublayer(const LayerRef& layer, int index)
{
    // Negative indexes insert at the front and indexes past the end append.
    attach(layer, m_sublayers.cbegin() + std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(m_sublayers.size())));
}

void Layer::insertSublayerBelow(const LayerRef& layer, const Layer* sibling)
{
    auto it = std::find_if(m_sublayers.cbegin(), m_sublayers.cend(), [&](const LayerRef& l) { return l.get() == sibling; });
    // An unknown sibling puts the layer at the back. insertSublayerAbove below puts it on top.
    attach(layer, it == m_sublayers.cend() ? m_sublayers.cbegin() : it);
}

void Layer::insertSublayerAbove(const LayerRef& layer, const Layer* sibling)
{
    auto it = std::find_if(m_sublayers.cbegin(), m_sublayers.cend(), [&](const LayerRef& l) { return l.get() == sibling; });
    attach(layer, it == m_sublayers.cend() ? m_sublayers.cend() : it + 1);
}

void Layer::replaceSublayer(const Layer* old, const LayerRef& replacement)
{
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](const LayerRef& l) { return l.get() == old; });
    if (it == m_sublayers.end() || !replacement)
        return;
    // The slot is recorded before removal, so the replacement takes the same position.
    const int index = static_cast<int>(it - m_sublayers.begin());
    (*it)->removeFromSuperlayer();
    insertSublayer(replacement, index);
}

void Layer::setSublayers(const std::vector<LayerRef>& layers)
{
    // Copied before the loop empties m_sublayers, so the new order survives even when it shares
    // layers with the old list.
    const std::vector<LayerRef> keep = layers;
    while (!m_sublayers.empty())
        m_sublayers.back()->removeFromSuperlayer();
    for (const LayerRef& layer : keep)
        addSublayer(layer);
}

void Layer::removeFromSuperlayer()
{
    Layer* parent = m_superlayer;
    if (!parent)
        return;
    auto it = std::find_if(parent->m_sublayers.begin(), parent->m_sublayers.end(),
                           [this](const LayerRef& l) { return l.get() == this; });
    m_superlayer = nullptr;
    if (it != parent->m_sublayers.end()) {
        const LayerRef keep = *it; // this layer may be owned only by its superlayer
        parent->m_sublayers.erase(it);
        // The old superlayer's tree is notified. This layer is now a root of its own.
        parent->didChange();
    }
}

bool Layer::isDescendantOf(const Layer* ancestor) const
{
    for (const Layer* layer = m_superlayer; layer; layer = layer->m_superlayer)
        if (layer == ancestor)
            return true;
    return false;
}

std::vector<Layer*> Layer::sublayersInDrawingOrder() const
{
    std::vector<Layer*> order;
    order.reserve(m_sublayers.size());
    bool sorted = true;
    double lastZ = -std::numeric_limits<double>::infinity();
    for (const LayerRef& layer : m_sublayers) {
        const double z = layer->presentedZPosition();
        // Sorting happens only when the presented z positions are not already non-decreasing. The
        // stable sort keeps array order among equal values, so with z 0, 1, 0 the order becomes
        // first, third, second.
        sorted = sorted && z >= lastZ;
        lastZ = z;
        order.push_back(layer.get());
    }
    if (!sorted)
        std::stable_sort(order.begin(), order.end(), [](Layer* a, Layer* b) {
            return a->presentedZPosition() < b->presentedZPosition();
        });
    return order;
}

Layer* Layer::rootLayer()
{
    Layer* layer = this;
    while (layer->m_superlayer)
        layer = layer->m_superlayer;
    return layer;
}

void Layer::didChange()
{
    Layer* root = rootLayer();
    // Only the root's observer hears of changes. A tree whose root has none changes silently.
    if (root->m_treeObserver)
        root->m_treeObserver->layerTreeChanged();
}

// Hit testing and conversion -----------------------------------------------------------

QTransform Layer::transformToSuperlayer() const
{
    // Composed left to right in Qt's row-vector order. First the anchor point of the bounds moves
    // to the origin, then the transform applies, then the result moves to position. Last comes the
    // superlayer's sublayerTransform about its anchor. With bounds (0, 0, 100, 50), anchor (0.5,
    // 0.5), position (200, 100) and identity transforms, (50, 25) maps to (200, 100).
    QTransform t = QTransform::fromTranslate(-m_bounds.x() - m_anchorPoint.x() * m_bounds.width(),
                                             -m_bounds.y() - m_anchorPoint.y() * m_bounds.height());
    if (!m_transform.isIdentity())
        t *= m_transform;
    t *= QTransform::fromTranslate(m_position.x(), m_position.y());
    if (m_superlayer && !m_superlayer->m_sublayerTransform.isIdentity()) {
        const QRectF& b = m_superlayer->m_bounds;
        const QPointF a(b.x() + m_superlayer->m_anchorPoint.x() * b.width(), b.y() + m_superlayer->m_anchorPoint.y() * b.height());
        t *= QTransform::fromTranslate(-a.x(), -a.y()) * m_superlayer->m_sublayerTransform * QTransform::fromTranslate(a.x(), a.y());
    }
    return t;
}

bool Layer::containsPoint(QPointF point) const
{
    // Half-open, so a point on a shared edge belongs to only one of two adjoining layers.
    return point.x() >= m_bounds.left() && point.x() < m_bounds.right() && point.y() >= m_bounds.top()
           && point.y() < m_bounds.bottom();
}

Layer* Layer::hitTest(QPointF point)
{
    // The point is in superlayer coordinates. Hidden or fully transparent layers miss, together
    // with all their sublayers. These checks use model values, not presented ones.
    if (m_hidden || m_opacity <= 0.0)
        return nullptr;
    bool invertible = false;
    const QPointF local = transformToSuperlayer().inverted(&invertible).map(point);
    // A transform that cannot be inverted, such as a zero scale, misses.
    if (!invertible)
        return nullptr;
    const bool inside = containsPoint(local);
    if (m_masksToBounds && !inside)
        return nullptr;
    const std::vector<Layer*> order = sublayersInDrawingOrder();
    // Tried topmost first in local coordinates. Sublayers outside the bounds can still be hit
    // unless masksToBounds is set.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (Layer* hit = (*it)->hitTest(local))
            return hit;
    return inside ? this : nullptr;
}

namespace {

// Maps a layer's bounds coordinates into its root's superlayer space.
QTransform toRootSpace(const Layer* layer)
{
    QTransform t;
    // This layer's transform applies first, then each ancestor's, including the root's.
    for (; layer; layer = layer->superlayer())
        t *= layer->transformToSuperlayer();
    return t;
}

} // namespace

QPointF Layer::convertPointTo(QPointF point, const Layer* layer) const
{
    const QPointF inRoot = toRootSpace(this).map(point);
    // A null layer means the root's superlayer space.
    return layer ? toRootSpace(layer).inverted().map(inRoot) : inRoot;
}

QPointF Layer::convertPointFrom(QPointF point, const Layer* layer) const
{
    const QPointF inRoot = layer ? toRootSpace(layer).map(point) : point;
    return toRootSpace(this).inverted().map(inRoot);
}

QRectF Layer::convertRectTo(const QRectF& rect, const Layer* layer) const
{
    // Composed into one transform, so mapRect returns the bounding box of the whole transformed
    // rectangle.
    const QTransform t = toRootSpace(this) * (layer ? toRootSpace(layer).inverted() : QTransform());
    return t.mapRect(rect);
}

QRectF Layer::convertRectFrom(const QRectF& rect, const Layer* layer) const
{
    const QTransform t = (layer ? toRootSpace(layer) : QTransform()) * toRootSpace(this).inverted();
    return t.mapRect(rect);
}

// Actions and animations ---------------------------------------------------------------

ActionRef Layer::defaultActionForKey(const QString& key)
{
    return isAnimatable(key) ? BasicAnimation::make(key) : nullptr;
}

ActionRef Layer::actionForKey(const QString& key)
{
    // An engaged answer from the delegate ends the search even when it holds null, and then no
    // action runs.
    if (m_delegate)
        if (std::optional<ActionRef> answer = m_delegate->actionForLayer(*this, key))
            return *answer;
    auto found = m_actions.constFind(key);
    if (found != m_actions.constEnd())
        return *found;
    return defaultActionForKey(key);
}

void Layer::changed(const QString& key, const AnimationValue& before)
{
    // Keeps this layer alive while actions and observers run, since they may remove it from its
    // tree.
    const LayerRef self = keepAlive();
    runAction(key, before);
    didChange();
}

void Layer::runAction(const QString& key, const AnimationValue& before)
{
    if (Transaction::disableActions())
        return;
    const ActionRef action = actionForKey(key);
    if (!action)
        return;
    ActionRef animation = action->copy();
    if (auto* basic = dynamic_cast<BasicAnimation*>(animation.get())) {
        // An empty key path takes the changed key. An unset from value takes the value presented
        // before the change.
        if (basic->keyPath().isEmpty())
            basic->setKeyPath(key);
        if (std::holds_alternative<std::monostate>(basic->fromValue()))
            basic->setFromValue(before);
    }
    if (!animation->timingFunction())
        animation->setTimingFunction(Transaction::animationTimingFunction().value_or(TimingFunction::systemDefault()));
    addAnimation(animation, key);
}

void Layer::addAnimation(const ActionRef& animation, const QString& key)
{
    if (!animation)
        return;
    const LayerRef self = keepAlive();
    ActionRef copy = animation->copy();
    // A non-positive duration takes the transaction's duration. The timing function may still be
    // empty after this.
    if (copy->duration() <= 0.0)
        copy->setDuration(Transaction::animationDuration());
    if (!copy->timingFunction())
        copy->setTimingFunction(Transaction::animationTimingFunction());
    // Unnamed animations get "animation-1", "animation-2" and so on. A named one ends any running
    // animation under the same key as not finished.
    const QString runningKey = key.isEmpty() ? QStringLiteral("animation-%1").arg(++m_nextAnimationKey) : key;
    removeAnimation(runningKey);
    // A positive beginTime is used as an absolute time. Open transaction groups are recorded and
    // told, so they wait for this animation to end.
    Running running{runningKey, copy, nullptr, -1, copy->beginTime() > 0.0 ? copy->beginTime() : nowSeconds(), false,
                    TransactionGroup::openGroups()};
    if (const auto* basic = dynamic_cast<const BasicAnimation*>(copy.get())) {
        running.basic = basic;
        running.property = propertyForKey(basic->keyPath());
    }
    for (const auto& group : running.groups)
        group->animationAdded();
    m_animations.push_back(std::move(running));
    AnimationFrames::shared().add(this);
    didChange();
}

void Layer::endAnimation(Running& running, bool finished, bool fromAnimationFrame)
{
    // The flag makes ending happen at most once, so each didStop handler and group end runs only
    // once.
    if (running.finished)
        return;
    running.finished = true;
    if (running.animation->didStop())
        running.animation->didStop()(finished);
    for (const auto& group : running.groups)
        group->animationEnded(fromAnimationFrame);
    running.groups.clear();
}

void Layer::removeAnimation(const QString& key)
{
    auto it = std::find_if(m_animations.begin(), m_animations.end(), [&](const Running& r) { return r.key == key; });
    if (it == m_animations.end())
        return;
    const LayerRef self = keepAlive();
    Running running = std::move(*it);
    m_animations.erase(it);
    endAnimation(running, false, false);
    didChange();
}

void Layer::removeAllAnimations()
{
    const LayerRef self = keepAlive();
    // Moved out first, so handlers see an empty list and can add animations without disturbing the
    // loop.
    std::vector<Running> removed = std::move(m_animations);
    m_animations.clear();
    for (Running& running : removed)
        endAnimation(running, false, false);
    if (!removed.empty())
        didChange();
}

ActionRef Layer::animationForKey(const QString& key) const
{
    for (const Running& running : m_animations)
        if (running.key == key)
            return running.animation;
    return nullptr;
}

QStringList Layer::animationKeys() const
{
    QStringList keys;
    for (const Running& running : m_animations)
        keys << running.key;
    return keys;
}

void Layer::advanceAnimations(double now)
{
    // Stop handlers and completions may change this layer's animations: collect first, end after.
    const LayerRef self = keepAlive();
    std::vector<Running> ended;
    bool running = false;
    for (auto it = m_animations.begin(); it != m_animations.end();) {
        if (!it->finished && now - it->begin >= it->animation->activeDuration()) {
            if (it->animation->isRemovedOnCompletion()) {
                ended.push_back(std::move(*it));
                it = m_animations.erase(it);
                continue;
            }
            // The copy in ended still carries its groups and the unfinished flag, so endAnimation
            // runs its handlers. The entry left in place is marked finished with no groups, and
            // presentation keeps applying it.
            ended.push_back(*it); // kept, holding its last value
            it->finished = true;
            it->groups.clear();
        }
        running = running || !it->finished;
        ++it;
    }
    // Frame callbacks stop once nothing unfinished remains. The old fade image is released when no
    // fade is shown.
    if (!running)
        AnimationFrames::shared().remove(this);
    if (!m_fadeFromContents.isNull() && !presentedContentsFade())
        m_fadeFromContents = Image();
    didChange();
    // Handlers run last, after the observer has seen this frame. Each is told the animation
    // finished.
    for (Running& r : ended)
        endAnimation(r, true, true);
}

namespace {

const QString kFiltersPrefix = QStringLiteral("filters.");
const QString kBackgroundFiltersPrefix = QStringLiteral("backgroundFilters.");
const QString kInputRadiusSuffix = QStringLiteral(".inputRadius");

// The filter named in a key path "<prefix><name>.inputRadius", or null.
const LayerFilter* filterForKeyPath(const std::vector<LayerFilter>& filters, const QString& prefix, const QString& keyPath)
{
    if (!keyPath.startsWith(prefix) || !keyPath.endsWith(kInputRadiusSuffix))
        return nullptr;
    // "filters.blur.inputRadius" with prefix "filters." gives "blur". Only the first filter with
    // that name is found.
    const QString name = keyPath.mid(prefix.size(), keyPath.size() - prefix.size() - kInputRadiusSuffix.size());
    for (const LayerFilter& filter : filters)
        if (filter.name == name)
            return &filter;
    return nullptr;
}

} // namespace

std::vector<LayerFilter> Layer::presented(const std::vector<LayerFilter>& filters, const QString& keyPrefix) const
{
    std::vector<LayerFilter> shown = filters;
    if (m_animations.empty() || filters.empty())
        return shown;
    const double now = nowSeconds();
    for (const Running& running : m_animations) {
        // Only basic animations on key paths that are not layer properties can target a filter.
        if (!running.basic || running.property >= 0)
            continue;
        const LayerFilter* model = filterForKeyPath(filters, keyPrefix, running.basic->keyPath());
        const double elapsed = now - running.begin;
        if (!model || elapsed < 0.0 || (elapsed >= running.basic->activeDuration() && running.basic->isRemovedOnCompletion()))
            continue;
        // shown is a copy of filters in the same order, so the model's index locates its copy.
        LayerFilter& target = shown[static_cast<size_t>(model - filters.data())];
        applyAnimation(*running.basic, elapsed, target.inputRadius, model->inputRadius);
    }
    return shown;
}

std::vector<LayerFilter> Layer::presentedFilters() const
{
    return presented(m_filters, kFiltersPrefix);
}

std::vector<LayerFilter> Layer::presentedBackgroundFilters() const
{
    return presented(m_backgroundFilters, kBackgroundFiltersPrefix);
}

AnimationValue Layer::modelValue(const QString& key) const
{
    // Filter key paths are checked first. An unknown key gives an empty value.
    if (const LayerFilter* filter = filterForKeyPath(m_filters, kFiltersPrefix, key))
        return filter->inputRadius;
    if (const LayerFilter* filter = filterForKeyPath(m_backgroundFilters, kBackgroundFiltersPrefix, key))
        return filter->inputRadius;
    if (key == kPosition)
        return m_position;
    if (key == kBounds)
        return m_bounds;
    if (key == kTransform)
        return m_transform;
    if (key == kOpacity)
        return m_opacity;
    if (key == kZPosition)
        return m_zPosition;
    return {};
}

AnimationValue Layer::presentationValue(const QString& key) const
{
    const LayerPresentation p = presentation();
    switch (propertyForKey(key)) {
    case PositionProperty: return p.position;
    case BoundsProperty: return p.bounds;
    case TransformProperty: return p.transform;
    case OpacityProperty: return p.opacity;
    case ZPositionProperty: return p.zPosition;
    default: break;
    }
    // For other keys both presented filter lists are built and searched in turn.
    for (const auto& [filters, prefix] : {std::pair(presentedFilters(), kFiltersPrefix),
                                          std::pair(presentedBackgroundFilters(), kBackgroundFiltersPrefix)})
        if (const LayerFilter* filter = filterForKeyPath(filters, prefix, key))
            return filter->inputRadius;
    return {};
}

double Layer::presentedZPosition() const
{
    // Skips presentation when no zPosition animation exists. This matters because drawing order
    // reads the z position for every sublayer and every comparison.
    const bool animated = std::any_of(m_animations.begin(), m_animations.end(),
                                      [](const Running& r) { return r.property == ZPositionProperty; });
    return animated ? presentation().zPosition : m_zPosition;
}

LayerPresentation Layer::presentation() const
{
    LayerPresentation p{m_position, m_bounds, m_transform, m_opacity, m_zPosition};
    if (m_animations.empty())
        return p;
    const double now = nowSeconds();
    // Animations apply in list order, so a later one on the same key sees the earlier one's result
    // as the shown value. Finished animations that are not removed keep applying past their end,
    // holding their last value.
    for (const Running& running : m_animations) {
        if (!running.basic || running.property < 0)
            continue;
        const double elapsed = now - running.begin;
        if (elapsed < 0.0 || (elapsed >= running.basic->activeDuration() && running.basic->isRemovedOnCompletion()))
            continue;
        switch (running.property) {
        case PositionProperty: applyAnimation(*running.basic, elapsed, p.position, m_position); break;
        case BoundsProperty: applyAnimation(*running.basic, elapsed, p.bounds, m_bounds); break;
        case TransformProperty: applyAnimation(*running.basic, elapsed, p.transform, m_transform); break;
        case OpacityProperty: applyAnimation(*running.basic, elapsed, p.opacity, m_opacity); break;
        case ZPositionProperty: applyAnimation(*running.basic, elapsed, p.zPosition, m_zPosition); break;
        }
    }
    return p;
}

} // namespace platform
