/*
 * Builds and tears down the layers of one grid tile and one section header inside the controller's
 * container layer. A tile's layer clips to its bounds and is anchored at its corner. Its badge
 * marker is made on the first non-empty text, reused for later texts and dropped on an empty one.
 * A header's layer lies above the tiles, blurs what scrolls behind it and has its contents,
 * position and bounds actions cleared so those changes do not animate. Both destructors clear the
 * layer's delegate before taking it out of its superlayer.
 */
#include "framework/controls/QZCollectionViewItem.h"

#include "framework/controls/QZCollectionViewController.h"
#include "framework/drawing/LayerAdditions.h"

namespace {
// Among sibling layers a higher z draws in front, so headers (20) cover the tiles (5) that scroll
// under them.
constexpr double kItemZPosition = 5.0;
constexpr double kBadgeZPosition = 10.0;
constexpr double kSectionZPosition = 20.0;
constexpr double kSectionBlurRadius = 12.0;
} // namespace

QZCollectionViewItem::QZCollectionViewItem(QZCollectionViewController* owner, platform::Layer& parentLayer, QSizeF size)
    : m_owner(owner), m_layer(std::make_shared<QZCollectionItemLayer>())
{
    m_layer->setZPosition(kItemZPosition);
    m_layer->setBounds(QRectF(QPointF(), size));
    m_layer->setMasksToBounds(true);
    // With the anchor at the origin, a position set later places the tile's corner, not its
    // centre.
    m_layer->setAnchorPoint(QPointF(0.0, 0.0));
    addSublayerAndUpdateContentsScale(parentLayer, m_layer);
}

QZCollectionViewItem::~QZCollectionViewItem()
{
    // The badge was built on this tile's layer, so it goes before that layer is detached.
    m_badgeMarker.reset();
    m_layer->setDelegate(nullptr);
    m_layer->removeFromSuperlayer();
}

void QZCollectionViewItem::setSize(QSizeF size)
{
    m_layer->setBounds(QRectF(QPointF(), size));
    // New bounds need a new drawing at the new size.
    m_layer->setNeedsDisplay();
}

void QZCollectionViewItem::setBadge(const QString& text)
{
    // An empty text would show an empty bubble: it counts as none.
    if (text.isEmpty()) {
        if (m_badgeMarker)
            m_badgeMarker->removeLayer();
        m_badgeMarker.reset();
        return;
    }
    if (!m_badgeMarker) {
        // The owner outlives its tiles: the badge refers to it without owning it.
        std::shared_ptr<QZMarkerPreferences> preferences(std::shared_ptr<void>(), m_owner);
        m_badgeMarker = std::make_shared<QZCollectionBadgeMarker>(preferences, m_layer.get(), kBadgeZPosition);
    }
    m_badgeMarker->setBadgeText(text);
    // Placed without animation: the badge appears at its place at once.
    m_badgeMarker->moveIntoPlaceWithAnimation(false);
}

QZCollectionViewSection::QZCollectionViewSection(QZCollectionViewController* owner, platform::Layer& parentLayer)
    : m_owner(owner), m_layer(std::make_shared<QZCollectionSectionLayer>())
{
    m_layer->setZPosition(kSectionZPosition);
    m_layer->setMasksToBounds(true);
    m_layer->setAnchorPoint(QPointF(0.0, 0.0));
    // Tiles scrolling under a pinned header show blurred.
    m_layer->setBackgroundFilters({platform::LayerFilter::gaussianBlur(kSectionBlurRadius)});
    m_layer->setActions({{QStringLiteral("contents"), nullptr},
                         {QStringLiteral("position"), nullptr},
                         {QStringLiteral("bounds"), nullptr}});
    addSublayerAndUpdateContentsScale(parentLayer, m_layer);
}

QZCollectionViewSection::~QZCollectionViewSection()
{
    prepareRemove();
}

void QZCollectionViewSection::setSectionIndex(qsizetype index)
{
    // An unchanged ordinal keeps the drawn header; only a change of section redraws it.
    if (m_layer->representedObjectIndex() == index)
        return;
    m_layer->setRepresentedObjectIndex(index);
    m_layer->setNeedsDisplay();
}

void QZCollectionViewSection::setFrame(const QRectF& frame)
{
    const QRectF bounds(QPointF(), frame.size());
    // A header whose size did not change keeps its drawing; a pure move only updates its position.
    if (m_layer->bounds() != bounds) {
        m_layer->setBounds(bounds);
        m_layer->setNeedsDisplay();
    }
    if (m_layer->position() != frame.topLeft())
        m_layer->setPosition(frame.topLeft());
}

void QZCollectionViewSection::prepareRemove()
{
    m_layer->setDelegate(nullptr);
    m_layer->removeFromSuperlayer();
}
