/*
 * Drives the tile grid. It observes the bound content and selection key paths, caches the arranged
 * objects, and builds section starts through its delegate. As their layer delegate, it owns and
 * draws the container, fade and scroller layers. Content notices are dropped while
 * beginChangingContent calls are open or while an array controller will rearrange later; the last
 * finishedChangingContent lays out instead. drawLayer picks a routine by the layer's identity or
 * type and hands tiles and section headers to the delegate. The view calls cleanupView before it
 * is destroyed, so the controller stops using it.
 */
#include "framework/controls/QZCollectionViewController.h"

#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZTextAttributesManager.h"
#include "framework/controls/QZValueAnimation.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/graphics/Gradient.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Cell.h"
#include "platform/ui/QZArrayController.h"

#include <QPainter>

using platform::ObjectRef;

// Observation contexts: observeValueForKeyPath compares them by address, so only these objects
// match, not equal strings.
const char* const kQZCollectionViewContentBindingChange = "kQZCollectionViewContentBindingChange";
const char* const kQZCollectionViewSelectionIndexesBindingChange = "kQZCollectionViewSelectionIndexesBindingChange";
const char* const kQZCollectionViewScrollOffsetChange = "kQZCollectionViewScrollOffsetChange";

namespace {

// Fade layers sit above the own container's z of 0 and below the scroller at 50.
constexpr double kFadeZPosition = 30.0;
constexpr double kScrollerZPosition = 50.0;

// Each own layer draws through the delegate, redraws when its bounds change and gets a fixed z.
platform::LayerRef makeOwnLayer(platform::LayerDelegate* delegate, double z)
{
    platform::LayerRef layer = platform::Layer::make();
    layer->setNeedsDisplayOnBoundsChange(true);
    layer->setDelegate(delegate);
    layer->setZPosition(z);
    return layer;
}

} // namespace

QZCollectionViewController::QZCollectionViewController(QZCollectionView* view, platform::LayerRef containerLayer,
                                                       const QRectF& frame)
    : m_view(view), m_containerLayer(std::move(containerLayer))
{
    // A given container only gets redisplay on bounds change; an own one also clips its sublayers
    // and is marked for display.
    if (m_containerLayer) {
        m_containerLayer->setNeedsDisplayOnBoundsChange(true);
    } else {
        m_containerLayer = makeOwnLayer(this, 0.0);
        m_containerLayer->setNeedsDisplay();
        m_containerLayer->setMasksToBounds(true);
    }
    m_topFadeLayer = makeOwnLayer(this, kFadeZPosition);
    m_bottomFadeLayer = makeOwnLayer(this, kFadeZPosition);
    m_scrollerLayer = makeOwnLayer(this, kScrollerZPosition);
    m_scrollerLayer->setNeedsDisplay();
    // The scroller frame is set from the frame before the scroller joins the container.
    updateScrollerFrameForFrame(frame);
    m_containerLayer->addSublayer(m_scrollerLayer);

    const double size = platform::systemFontSizeForControlSize(platform::ControlSize::Regular);
    // White badge text and a black copy for its shadow, both at the regular control font size and
    // truncated at the tail.
    m_badgeTextAttributes = QZTextAttributesManager::attributesWithFontSize(
        size, true, platform::Color::calibratedWhite(1.0, 1.0), platform::LineBreakMode::TruncateTail);
    m_badgeTextShadowAttributes = QZTextAttributesManager::attributesWithFontSize(
        size, true, platform::Color::calibratedWhite(0.0, 1.0), platform::LineBreakMode::TruncateTail);
}

QZCollectionViewController::~QZCollectionViewController()
{
    stopScrollerPagingRepeat();
    // The delegate is cleared before stopping, so the animation calls nothing on the controller
    // being destroyed.
    if (m_scrollAnimation) {
        m_scrollAnimation->setDelegate(nullptr);
        m_scrollAnimation->stopAnimation();
    }
    // Unbinding removes the key-path observers and the tile layers.
    unbind(platform::BindingName::Content);
    unbind(platform::BindingName::SelectionIndexes);
    removeAllSections();
    removeAllItemLayers();
    m_topFadeLayer->removeFromSuperlayer();
    m_bottomFadeLayer->removeFromSuperlayer();
    m_scrollerLayer->removeFromSuperlayer();
    // Only layers still delegating to this controller are cleared.
    for (const platform::LayerRef& layer : {m_topFadeLayer, m_bottomFadeLayer, m_scrollerLayer, m_containerLayer})
        if (layer->delegate() == this)
            layer->setDelegate(nullptr);
}

void QZCollectionViewController::cleanupView()
{
    // Called by the view's destructor; afterwards viewBounds reads as an empty rect.
    if (m_view && m_trackingArea)
        m_view->removeTrackingArea(m_trackingArea.get());
    m_trackingArea.reset();
    stopScrollAnimation(true);
    stopScrollerPagingRepeat();
    m_view = nullptr;
}

QRectF QZCollectionViewController::viewBounds() const
{
    return m_view ? m_view->bounds() : QRectF();
}

// Bindings -----------------------------------------------------------------------------

void QZCollectionViewController::bind(const QString& binding, const ObjectRef& object, const QString& keyPath,
                                      const QVariantMap&)
{
    if (binding == platform::BindingName::Content) {
        // Unbinding first keeps one observer per binding; a null object leaves the binding empty.
        unbind(binding);
        if (!object)
            return;
        object->addObserver(this, keyPath, platform::ObservingOptionNew, kQZCollectionViewContentBindingChange);
        m_content = {object, keyPath};
        updateItemLayers(true);
    } else if (binding == platform::BindingName::SelectionIndexes) {
        unbind(binding);
        if (!object)
            return;
        object->addObserver(this, keyPath, platform::ObservingOptionNew, kQZCollectionViewSelectionIndexesBindingChange);
        m_selection = {object, keyPath};
        updateItemSelection();
    }
}

void QZCollectionViewController::unbind(const QString& binding)
{
    if (binding == platform::BindingName::Content) {
        // Tiles are removed even when nothing was bound.
        removeAllItemLayers();
        if (!m_content)
            return;
        m_content.object->removeObserver(this, m_content.keyPath, kQZCollectionViewContentBindingChange);
        m_content = {};
        m_arranged.clear();
    } else if (binding == platform::BindingName::SelectionIndexes) {
        if (!m_selection)
            return;
        m_selection.object->removeObserver(this, m_selection.keyPath, kQZCollectionViewSelectionIndexesBindingChange);
        m_selection = {};
        m_currentSelectionIndexes.reset();
    }
}

QVariantMap QZCollectionViewController::infoForBinding(const QString& binding) const
{
    const BoundObject* bound = binding == platform::BindingName::Content            ? &m_content
                               : binding == platform::BindingName::SelectionIndexes ? &m_selection
                                                                                    : nullptr;
    // Unknown names and unbound bindings give an empty map.
    if (!bound || !*bound)
        return {};
    return {{platform::ObservedKeyPathKey, bound->keyPath},
            {platform::ObservedObjectKey, QVariant::fromValue(bound->object)}};
}

QList<ObjectRef> QZCollectionViewController::arrangedObjects() const
{
    QList<ObjectRef> objects;
    if (!m_content)
        return objects;
    QVariant value;
    // Reads the key path afresh on each call; reloadArrangedObjects is what caches the result.
    try {
        value = m_content.object->valueForKeyPath(m_content.keyPath);
    } catch (const platform::Exception&) {
        platform::logLine(QStringLiteral("Tile grid: the content key path \"%1\" answers nothing").arg(m_content.keyPath));
        return objects;
    }
    if (!value.isValid())
        return objects;
    // A string list also passes; its entries go through toObject like any other entries.
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) {
        platform::logLine(QStringLiteral("Tile grid: the content at \"%1\" is not a list").arg(m_content.keyPath));
        return objects;
    }
    const QVariantList list = value.toList();
    objects.reserve(list.size());
    // Entries that are not objects keep their place but get no tile.
    for (const QVariant& entry : list)
        objects.append(platform::kvc::toObject(entry));
    return objects;
}

std::optional<platform::IndexSet> QZCollectionViewController::selectionIndexes() const
{
    if (!m_selection)
        return std::nullopt;
    // An exception and a value that is not an index set both read as no selection.
    try {
        const QVariant value = m_selection.object->valueForKeyPath(m_selection.keyPath);
        if (value.canConvert<platform::IndexSet>())
            return value.value<platform::IndexSet>();
    } catch (const platform::Exception&) {
    }
    return std::nullopt;
}

void QZCollectionViewController::reloadArrangedObjects()
{
    m_arranged = arrangedObjects();
}

ObjectRef QZCollectionViewController::objectAtIndex(qsizetype index) const
{
    // Example: with 5 cached objects, both -1 and 5 give a null reference.
    return index >= 0 && index < m_arranged.size() ? m_arranged.at(index) : ObjectRef();
}

void QZCollectionViewController::beginChangingContent()
{
    // Calls nest: two begins need two finishes, and only the second finish lays out.
    ++m_contentUpdateCounter;
}

void QZCollectionViewController::finishedChangingContent()
{
    if (m_contentUpdateCounter <= 0) {
        // Unbalanced: going below zero would drop every later content change.
        platform::logLine(QStringLiteral("Tile grid: finishedChangingContent without beginChangingContent"));
        // Resetting to zero and laying out recovers from an extra finish.
        m_contentUpdateCounter = 0;
        updateItemLayers(true);
        return;
    }
    if (--m_contentUpdateCounter == 0)
        updateItemLayers(true);
}

void QZCollectionViewController::observeValueForKeyPath(const QString&, platform::Object* object,
                                                        const platform::KeyValueChange& change, const void* context)
{
    // Only the notice after a change counts.
    if (change.isPrior)
        return;
    if (context == kQZCollectionViewContentBindingChange) {
        // Changes made while a begin is open are picked up by the final finishedChangingContent.
        if (m_contentUpdateCounter != 0)
            return;
        // A rearrangement follows and reports again.
        if (auto* controller = dynamic_cast<platform::QZArrayController*>(object);
            controller && controller->willRearrangeLater())
            return;
        updateItemLayers(true);
    } else if (context == kQZCollectionViewSelectionIndexesBindingChange) {
        updateItemSelection();
    } else if (context == kQZCollectionViewScrollOffsetChange) {
        distributeItemsAndPositionLayers(false);
    }
}


// Sections -----------------------------------------------------------------------------

void QZCollectionViewController::updateSectionIndexes()
{
    // Cleared first, so a grid without sections, or with no starts found, leaves it empty.
    m_sectionIndexes.reset();
    if (!m_supportsSections)
        return;
    if (m_delegate)
        m_delegate->collectionViewWillBeginEnumeratingSection(m_view);
    // Item 0 starts a section unless its identifier equals the no-section identifier.
    qint64 previous = kQZCollectionViewNoSectionIdentifier;
    for (qsizetype i = 0; i < m_arranged.size(); ++i) {
        const qint64 identifier = m_delegate ? m_delegate->collectionViewNeedsSectionIndexForItem(m_view, m_arranged.at(i), i) : 0;
        // Example: identifiers 5, 5, 7, 7, 7, 5 give starts 0, 2 and 5. Without a delegate every
        // identifier is 0.
        if (identifier != previous) {
            if (!m_sectionIndexes)
                m_sectionIndexes.emplace();
            m_sectionIndexes->addIndex(i);
        }
        previous = identifier;
    }
    if (m_delegate)
        m_delegate->collectionViewDidEndEnumeratingSection(m_view);
}

qsizetype QZCollectionViewController::itemIndexForSectionIndex(qsizetype section) const
{
    if (!m_sectionIndexes || section < 0 || section >= m_sectionIndexes->count())
        return platform::IndexSet::NotFound;
    // Example: starts 0, 2, 5 and section 1 give item 2.
    return m_sectionIndexes->indexes()[static_cast<size_t>(section)];
}

// Properties ---------------------------------------------------------------------------

void QZCollectionViewController::setItemSize(QSizeF size)
{
    if (size == m_itemSize)
        return;
    m_itemSize = size;
    // With no tiles there is no layout to redo; the new size applies at the next update.
    if (!m_itemIndex.empty())
        updateItemLayers(false);
}

void QZCollectionViewController::setItemSpacing(QSizeF spacing, bool updateImmediately)
{
    if (spacing == m_itemSpacing)
        return;
    m_itemSpacing = spacing;
    // With updateImmediately false, the old layout stays until another update.
    if (updateImmediately && !m_itemIndex.empty())
        updateItemLayers(false);
}

void QZCollectionViewController::setContentSpacing(const QZEdgeInsets& spacing)
{
    if (QZEdgeInsetsEqual(spacing, m_contentSpacing))
        return;
    m_contentSpacing = spacing;
    if (!m_itemIndex.empty()) {
        updateItemLayers(false);
        // The delayed selection check follows the relayout, and only when tiles exist.
        startDelayedSelectionCheck();
    }
}

void QZCollectionViewController::setDrawsBackground(bool draws)
{
    if (draws == m_drawsBackground)
        return;
    m_drawsBackground = draws;
    m_containerLayer->setNeedsDisplay();
}

void QZCollectionViewController::setSupportsSections(bool supports)
{
    if (supports == m_supportsSections)
        return;
    m_supportsSections = supports;
    // Turning sections on builds nothing here; updateSectionIndexes does that.
    if (!supports)
        m_sectionIndexes.reset();
}

// Tiles --------------------------------------------------------------------------------

QZCollectionViewItem* QZCollectionViewController::viewItemForItem(const platform::Object* item) const
{
    const auto it = m_itemIndex.find(item);
    // Tiles are looked up by object address.
    return it == m_itemIndex.end() ? nullptr : it->second.get();
}

QZCollectionItemLayer* QZCollectionViewController::layerRepresentingItem(const platform::Object* item) const
{
    QZCollectionViewItem* viewItem = viewItemForItem(item);
    return viewItem ? viewItem->layer().get() : nullptr;
}

QList<QZCollectionViewItem*> QZCollectionViewController::items() const
{
    QList<QZCollectionViewItem*> list;
    // The order follows m_itemIndex, not the item indexes.
    for (const auto& [object, item] : m_itemIndex)
        list.append(item.get());
    return list;
}

std::optional<platform::IndexSet> QZCollectionViewController::visibleItemIndexes() const
{
    if (m_itemIndex.empty())
        return std::nullopt;
    // Tiles prepared below the view are hidden and not in view.
    qsizetype first = std::numeric_limits<qsizetype>::max(), shown = 0;
    for (const auto& [object, item] : m_itemIndex) {
        if (item->layer()->isHidden())
            continue;
        first = std::min(first, item->layer()->representedObjectIndex());
        ++shown;
    }
    if (shown == 0)
        return std::nullopt;
    return platform::IndexSet::range(first, shown);
}

void QZCollectionViewController::setBadge(const QString& badge, const platform::Object* item)
{
    if (QZCollectionViewItem* viewItem = viewItemForItem(item))
        viewItem->setBadge(badge);
}

void QZCollectionViewController::setNeedsDisplayItemLayers()
{
    for (const auto& [object, item] : m_itemIndex)
        item->layer()->setNeedsDisplay();
}

void QZCollectionViewController::setNeedsDisplayItemLayer(const platform::Object* item)
{
    if (QZCollectionItemLayer* layer = layerRepresentingItem(item))
        layer->setNeedsDisplay();
}

void QZCollectionViewController::setNeedsDisplaySectionLayers()
{
    for (const auto& [ordinal, section] : m_sectionIndex)
        section->layer()->setNeedsDisplay();
}

// Drawing ------------------------------------------------------------------------------

void QZCollectionViewController::drawLayer(platform::Layer& layer, QPainter& context)
{
    // Save and restore keep the delegate's painter changes from reaching the next layer.
    context.save();
    if (&layer == m_containerLayer.get()) {
        if (m_drawsBackground)
            drawContainerBackgroundInRect(context, layer.bounds());
    } else if (&layer == m_scrollerLayer.get()) {
        drawScrollerInRect(context, layer.bounds());
    } else if (&layer == m_topFadeLayer.get() || &layer == m_bottomFadeLayer.get()) {
        drawFadeLayerInRect(context, layer.bounds(), &layer == m_topFadeLayer.get());
    } else if (auto* item = dynamic_cast<QZCollectionItemLayer*>(&layer)) {
        drawItemLayer(*item, context);
    } else if (auto* section = dynamic_cast<QZCollectionSectionLayer*>(&layer)) {
        drawSectionLayer(*section, context);
    }
    context.restore();
}

void QZCollectionViewController::drawContainerBackgroundInRect(QPainter& painter, const QRectF& rect)
{
    // The gradient runs at 270 degrees between the two light background colours.
    platform::Gradient(QZColors::lightViewBackgroundGradientStartColor(), QZColors::lightViewBackgroundGradientEndColor())
        .drawInRect(painter, rect, 270.0);
}

void QZCollectionViewController::drawItemLayer(QZCollectionItemLayer& layer, QPainter& painter)
{
    // Counted even without a delegate, so the count tracks draws, not delegate calls.
    layer.setDrawCounter(layer.drawCounter() + 1);
    if (!m_delegate)
        return;
    const qsizetype index = layer.representedObjectIndex();
    // Selection comes from the cached indexes, not from a fresh read of the binding.
    const bool selected = m_currentSelectionIndexes && m_currentSelectionIndexes->containsIndex(index);
    m_delegate->collectionViewNeedsDisplayOfItem(m_view, objectAtIndex(index), index, &layer, selected, painter);
}

void QZCollectionViewController::drawSectionLayer(QZCollectionSectionLayer& layer, QPainter& painter)
{
    layer.setDrawCounter(layer.drawCounter() + 1);
    if (!m_delegate)
        return;
    const qsizetype section = layer.representedObjectIndex();
    // An unknown section passes NotFound as its first item.
    const qsizetype first = itemIndexForSectionIndex(section);
    m_delegate->collectionViewNeedsDisplayOfSectionWithIndex(m_view, section, objectAtIndex(first), first, &layer, painter);
}

std::optional<platform::ActionRef> QZCollectionViewController::actionForLayer(platform::Layer& layer, const QString& key)
{
    // A redraw never cross-fades.
    if (key == QLatin1String("contents")
        && (&layer == m_containerLayer.get() || &layer == m_scrollerLayer.get()
            || dynamic_cast<QZCollectionItemLayer*>(&layer)))
        return platform::ActionRef();
    // Every other key and layer, including section and fade layers, gets nullopt rather than an
    // empty action.
    return std::nullopt;
}

bool QZCollectionViewController::shouldInheritContentsScale(platform::Layer&, double)
{
    // Every layer takes the scale it is given.
    return true;
}
