#pragma once

#include "platform/core/Object.h"

#include <QPointF>
#include <limits>

class QPainter;
class QZCollectionView;
class QZCollectionItemLayer;
class QZCollectionSectionLayer;
namespace platform {
class Event;
}

// A section identifier that matches no other: the item before the first has it.
inline constexpr qint64 kQZCollectionViewNoSectionIdentifier = std::numeric_limits<qint64>::max();

// What the tile grid asks of the application: drawing, badges and hit handling of one tile,
// told with the content object ("item") and its index in the arranged objects. Locations are
// in the tile layer's coordinates; painters are the layer's, y-up. The section methods are
// sent whenever sections are on, so a delegate that turns sections on answers them.
class QZCollectionViewDelegate {
public:
    virtual ~QZCollectionViewDelegate() = default;

    virtual void collectionViewWillDisplayItem(QZCollectionView* view, const platform::ObjectRef& item, qsizetype index,
                                               QZCollectionItemLayer* layer) = 0;
    virtual void collectionViewWillRemoveItem(QZCollectionView* view, const platform::ObjectRef& item, qsizetype index) = 0;
    // The answer is not used.
    virtual bool collectionViewNeedsDisplayOfItem(QZCollectionView* view, const platform::ObjectRef& item, qsizetype index,
                                                  QZCollectionItemLayer* layer, bool isSelected, QPainter& painter) = 0;
    // A null text: no badge.
    virtual QString collectionViewNeedsBadgeForItem(QZCollectionView* view, const platform::ObjectRef& item,
                                                    qsizetype index, QZCollectionItemLayer* layer) = 0;
    virtual void collectionViewMouseDown(QZCollectionView* view, const platform::Event& event, QPointF location,
                                         const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                         bool isSelected) = 0;
    virtual void collectionViewMouseUp(QZCollectionView* view, const platform::Event& event, QPointF location,
                                       const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                       bool isSelected) = 0;
    virtual void collectionViewMouseMoved(QZCollectionView* view, const platform::Event& event, QPointF location,
                                          const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                          bool isSelected) = 0;
    virtual void collectionViewMouseDragged(QZCollectionView* view, const platform::Event& event, QPointF location,
                                            const platform::ObjectRef& item, qsizetype index,
                                            QZCollectionItemLayer* layer, bool isSelected) = 0;
    // The event is always null.
    virtual void collectionViewMouseMovedAway(QZCollectionView* view, const platform::Event* event,
                                              const platform::ObjectRef& item, qsizetype index,
                                              QZCollectionItemLayer* layer, bool isSelected) = 0;
    // Declared for delegates; the grid does not send these two.
    virtual bool collectionViewShouldStartScrolling(QZCollectionView* view) = 0;
    virtual void collectionViewWillStartScrolling(QZCollectionView* view) = 0;
    virtual void collectionViewDidEndScrolling(QZCollectionView* view) = 0;
    virtual void collectionViewDidSelectItem(QZCollectionView* view, const platform::ObjectRef& item,
                                             QZCollectionItemLayer* layer, bool longPress) = 0;

    // Sections.
    virtual void collectionViewWillBeginEnumeratingSection(QZCollectionView*) {}
    virtual void collectionViewDidEndEnumeratingSection(QZCollectionView*) {}
    // Items whose answers differ from the item before start a section.
    virtual qint64 collectionViewNeedsSectionIndexForItem(QZCollectionView*, const platform::ObjectRef&, qsizetype)
    {
        return 0;
    }
    virtual double collectionViewHeightOfSectionWithIndex(QZCollectionView*, qsizetype) { return 0.0; }
    virtual bool collectionViewNeedsDisplayOfSectionWithIndex(QZCollectionView*, qsizetype /*section*/,
                                                              const platform::ObjectRef& /*firstItem*/,
                                                              qsizetype /*firstItemIndex*/, QZCollectionSectionLayer*,
                                                              QPainter&)
    {
        return false;
    }
};

// Sent only to delegates that implement it: the layer transaction of a layout pass completed.
class QZCollectionViewLayoutTransactionDelegate {
public:
    virtual ~QZCollectionViewLayoutTransactionDelegate() = default;
    virtual void collectionViewDidCompleteLayoutTransaction(QZCollectionView* view) = 0;
};
