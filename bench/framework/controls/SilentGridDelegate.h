/*
 * A delegate base for the tile-grid benchmarks: every hook is overridden to do nothing, so a
 * benchmark measures only the grid's own work, and a subclass overrides just the hook it counts or
 * times.
 */
#pragma once
// A tile-grid delegate for benchmarks: answers everything and does nothing; subclasses
// override what they measure.
#include "framework/controls/QZCollectionViewDelegate.h"

#include <QString>

namespace tarvik::bench {

// Each override has an empty body or returns a constant, so no call into this delegate does any
// work or keeps any state between calls.
class SilentGridDelegate : public QZCollectionViewDelegate {
public:
    void collectionViewWillDisplayItem(QZCollectionView*, const platform::ObjectRef&, qsizetype, QZCollectionItemLayer*) override {}
    void collectionViewWillRemoveItem(QZCollectionView*, const platform::ObjectRef&, qsizetype) override {}
    // Answers true for every item, so the grid is never told to skip painting a tile.
    bool collectionViewNeedsDisplayOfItem(QZCollectionView*, const platform::ObjectRef&, qsizetype, QZCollectionItemLayer*, bool, QPainter&) override { return true; }
    QString collectionViewNeedsBadgeForItem(QZCollectionView*, const platform::ObjectRef&, qsizetype, QZCollectionItemLayer*) override { return {}; }
    void collectionViewMouseDown(QZCollectionView*, const platform::Event&, QPointF, const platform::ObjectRef&, qsizetype, QZCollectionItemLayer*, bool) override {}
    void collectionViewMouseUp(QZCollectionView*, const platform::Event&, QPointF, const platform::ObjectRef&, qsizetype, QZCollectionItemLayer*, bool) override {}
    void collectionViewMouseMoved(QZCollectionView*, const platform::Event&, QPointF, const platform::ObjectRef&, qsizetype, QZCollectionItemLayer*, bool) override {}
    void collectionViewMouseDragged(QZCollectionView*, const platform::Event&, QPointF, const platform::ObjectRef&, qsizetype, QZCollectionItemLayer*, bool) override {}
    void collectionViewMouseMovedAway(QZCollectionView*, const platform::Event*, const platform::ObjectRef&, qsizetype, QZCollectionItemLayer*, bool) override {}
    // Scrolling is always allowed to start, so a scroll benchmark is never stopped by this
    // delegate.
    bool collectionViewShouldStartScrolling(QZCollectionView*) override { return true; }
    void collectionViewWillStartScrolling(QZCollectionView*) override {}
    void collectionViewDidEndScrolling(QZCollectionView*) override {}
    void collectionViewDidSelectItem(QZCollectionView*, const platform::ObjectRef&, QZCollectionItemLayer*, bool) override {}
};

} // namespace tarvik::bench
