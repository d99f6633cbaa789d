#pragma once

#include "framework/controls/QZCollectionBadgeMarker.h"
#include "platform/core/Object.h"
#include "platform/graphics/Layer.h"

#include <QSizeF>
#include <memory>

class QZCollectionViewController;

// The layer of one tile: which content object it shows, and how often it drew since.
class QZCollectionItemLayer : public platform::Layer {
public:
    // Not retained: the content holds the object (null once it is gone).
    platform::ObjectRef representedObject() const { return m_representedObject.lock(); }
    void setRepresentedObject(const platform::ObjectRef& object) { m_representedObject = object; }
    qsizetype representedObjectIndex() const { return m_representedObjectIndex; }
    void setRepresentedObjectIndex(qsizetype index) { m_representedObjectIndex = index; }
    qsizetype drawCounter() const { return m_drawCounter; }
    void setDrawCounter(qsizetype counter) { m_drawCounter = counter; }

private:
    std::weak_ptr<platform::Object> m_representedObject;
    qsizetype m_representedObjectIndex = -1;
    qsizetype m_drawCounter = 0;
};

// The layer of one section header; its index is the section's ordinal.
class QZCollectionSectionLayer : public platform::Layer {
public:
    qsizetype representedObjectIndex() const { return m_representedObjectIndex; }
    void setRepresentedObjectIndex(qsizetype index) { m_representedObjectIndex = index; }
    qsizetype drawCounter() const { return m_drawCounter; }
    void setDrawCounter(qsizetype counter) { m_drawCounter = counter; }

private:
    qsizetype m_representedObjectIndex = -1;
    qsizetype m_drawCounter = 0;
};

// One tile of the grid: its layer (z 5) and its badge (z 10, in the tile's top-left corner).
class QZCollectionViewItem {
public:
    QZCollectionViewItem(QZCollectionViewController* owner, platform::Layer& parentLayer, QSizeF size);
    ~QZCollectionViewItem();
    QZCollectionViewItem(const QZCollectionViewItem&) = delete;
    QZCollectionViewItem& operator=(const QZCollectionViewItem&) = delete;

    QZCollectionViewController* owner() const { return m_owner; }
    const std::shared_ptr<QZCollectionItemLayer>& layer() const { return m_layer; }
    const std::shared_ptr<QZCollectionBadgeMarker>& badgeMarker() const { return m_badgeMarker; }
    bool isUsed() const { return m_isUsed; }
    void setUsed(bool used) { m_isUsed = used; }

    void setSize(QSizeF size);
    // A null or empty text removes the badge.
    void setBadge(const QString& text);

private:
    QZCollectionViewController* m_owner;
    std::shared_ptr<QZCollectionItemLayer> m_layer;
    std::shared_ptr<QZCollectionBadgeMarker> m_badgeMarker;
    bool m_isUsed = false;
};

// One section header: a layer at z 20 that blurs the tiles scrolling under it and never animates.
class QZCollectionViewSection {
public:
    QZCollectionViewSection(QZCollectionViewController* owner, platform::Layer& parentLayer);
    ~QZCollectionViewSection();
    QZCollectionViewSection(const QZCollectionViewSection&) = delete;
    QZCollectionViewSection& operator=(const QZCollectionViewSection&) = delete;

    QZCollectionViewController* owner() const { return m_owner; }
    const std::shared_ptr<QZCollectionSectionLayer>& layer() const { return m_layer; }
    bool isUsed() const { return m_isUsed; }
    void setUsed(bool used) { m_isUsed = used; }

    void setSectionIndex(qsizetype index);
    void setFrame(const QRectF& frame);
    void prepareRemove();

private:
    QZCollectionViewController* m_owner;
    std::shared_ptr<QZCollectionSectionLayer> m_layer;
    bool m_isUsed = false;
};
