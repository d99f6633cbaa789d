#pragma once

#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZCollectionViewDelegate.h"
#include "framework/controls/QZCollectionViewItem.h"
#include "framework/controls/QZKeptImages.h"
#include "framework/controls/QZMarkerPreferences.h"
#include "platform/core/IndexSet.h"
#include "platform/core/Object.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Layer.h"
#include "platform/ui/TimedAnimation.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

class QZCollectionView;
class QZValueAnimation;
namespace platform {
class Event;
class TrackingArea;
}

// Observation contexts; each one's value is its name.
extern const char* const kQZCollectionViewContentBindingChange;
extern const char* const kQZCollectionViewSelectionIndexesBindingChange;
extern const char* const kQZCollectionViewScrollOffsetChange;

// The engine of the tile grid: equally sized tiles, optionally in sections with a header
// each, fed by the "content" and "selectionIndexes" bindings and drawn tile by tile by the
// delegate. Only the tiles in view have layers; a layout pass hands the layers of tiles that
// leave the view to tiles that enter it. The container layer is y-up: a scroll offset of 0
// shows the top of the content. Tiles are keyed by their content object's identity.
// Main thread only.
class QZCollectionViewController : public platform::Object,
                                   public platform::KeyValueObserver,
                                   public platform::LayerDelegate,
                                   public platform::AnimationDelegate,
                                   public QZMarkerPreferences {
public:
    static constexpr double kScrollBarWidth = 12.0;
    // Rows kept below the view, hidden, and how many of their tiles and headers a layout pass
    // draws early.
    static constexpr qsizetype kPreparedRowsBelow = 2;
    static constexpr qsizetype kPreparedDrawsPerPass = 1;

    // A null container: the controller makes its own (the host view adopts it).
    QZCollectionViewController(QZCollectionView* view, platform::LayerRef containerLayer, const QRectF& frame);
    ~QZCollectionViewController() override;

    QZCollectionView* view() const { return m_view; }
    const platform::LayerRef& containerLayer() const { return m_containerLayer; }
    const platform::LayerRef& scrollerLayer() const { return m_scrollerLayer; }
    const platform::LayerRef& topFadeLayer() const { return m_topFadeLayer; }
    const platform::LayerRef& bottomFadeLayer() const { return m_bottomFadeLayer; }
    QZCollectionViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(QZCollectionViewDelegate* delegate) { m_delegate = delegate; }
    // Forgets the view before the host releases the controller.
    void cleanupView();

    // Bindings: "content" (the arranged objects) and "selectionIndexes"; other names are ignored.
    void bind(const QString& binding, const platform::ObjectRef& object, const QString& keyPath,
              const QVariantMap& options = {});
    void unbind(const QString& binding);
    QVariantMap infoForBinding(const QString& binding) const;
    // The bound content (empty when unbound, or when the bound value is not a list).
    QList<platform::ObjectRef> arrangedObjects() const;
    std::optional<platform::IndexSet> selectionIndexes() const;
    // Content changes in between update the tiles once, at the end.
    void beginChangingContent();
    void finishedChangingContent();
    int contentUpdateCounter() const { return m_contentUpdateCounter; }
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    // Sections: their starts are the items where the delegate's identifier changes.
    void updateSectionIndexes();
    const std::optional<platform::IndexSet>& sectionIndexes() const { return m_sectionIndexes; }
    qsizetype itemIndexForSectionIndex(qsizetype section) const;

    // Geometry.
    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(QSizeF size);
    QSizeF itemSpacing() const { return m_itemSpacing; }
    void setItemSpacing(QSizeF spacing, bool updateImmediately = true);
    const QZEdgeInsets& contentSpacing() const { return m_contentSpacing; }
    void setContentSpacing(const QZEdgeInsets& spacing);
    const QZEdgeInsets& scrollerSpacing() const { return m_scrollerSpacing; }
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);
    bool supportsSections() const { return m_supportsSections; }
    void setSupportsSections(bool supports);
    bool centersContent() const { return m_centersContent; }
    void setCentersContent(bool centers) { m_centersContent = centers; }
    bool centersItemsVerticallyIfPossible() const { return m_centersItemsVerticallyIfPossible; }
    void setCentersItemsVerticallyIfPossible(bool centers) { m_centersItemsVerticallyIfPossible = centers; }
    bool pinSectionsToTop() const { return m_pinSectionsToTop; }
    void setPinSectionsToTop(bool pin) { m_pinSectionsToTop = pin; }
    double sectionTopSpacing() const { return m_sectionTopSpacing; }
    void setSectionTopSpacing(double spacing) { m_sectionTopSpacing = spacing; }
    double sectionBottomSpacing() const { return m_sectionBottomSpacing; }
    void setSectionBottomSpacing(double spacing) { m_sectionBottomSpacing = spacing; }
    bool requiresSelection() const { return m_requiresSelection; }
    void setRequiresSelection(bool required) { m_requiresSelection = required; }
    bool supportsMultiSelection() const { return m_supportsMultiSelection; }
    void setSupportsMultiSelection(bool supports) { m_supportsMultiSelection = supports; }
    bool selectionToggleMode() const { return m_selectionToggleMode; }
    void setSelectionToggleMode(bool toggles) { m_selectionToggleMode = toggles; }
    qsizetype columns() const { return m_columns; }
    qsizetype rows() const { return m_rows; }
    qsizetype visibleRows() const { return m_visibleRows; }
    double scrollBarWidth() const { return kScrollBarWidth; }

    // Scrolling (QZCollectionViewScrolling.cpp): 0 shows the top of the content; every change
    // places the layers again. The checked setters round and clamp to 0 … scrollOffsetMax.
    double scrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(double offset);
    double scrollOffsetMax() const { return m_scrollOffsetMax; }
    void setScrollOffsetMax(double max);
    void updateScroller();
    double limitScrollOffset(double offset) const;
    // Answers true only when the offset was changed at once.
    bool setScrollOffsetChecked(double offset, bool animated = false, unsigned curve = 0, double duration = 0.15);
    double scrollOffsetAnimatedTargetValue() const { return m_scrollOffsetAnimatedTargetValue; }
    void animatedScrollToNewOffset(double offset, double duration, unsigned curve);
    // Silently: no collectionViewDidEndScrolling.
    void stopScrollAnimation(bool silently);
    void releaseScrollAnimationAndNotifyDelegate(bool notify);
    bool isScrolling() const { return m_scrollAnimation != nullptr; }
    const std::shared_ptr<QZValueAnimation>& scrollAnimation() const { return m_scrollAnimation; }
    double currentScrollAnimationDelta() const;
    double accumulatedScrollDelta() const { return m_accumulatedScrollDelta; }
    void animationDidEnd(platform::TimedAnimation& animation) override;
    void animationDidStop(platform::TimedAnimation& animation) override;
    void scrollWheel(const platform::Event& event);
    // -1 up, +1 down: one content height.
    void scrollByPageWithDirection(int direction);
    // Header drags stretch the offset beyond its range by a damped amount, then bounce back.
    double rubberBandScrollOffset(double offset, double maximum) const;
    bool setScrollOffsetCheckedUsingRubberBand(double offset, bool rubberBand = true);
    bool needsBounceBackAfterScroll() const;
    bool bounceContentBackToValidOffsetWithDuration(double duration);
    void sectionHeaderClickedForScrollingAtPoint(QPointF point);
    void sectionHeaderDraggedToPoint(QPointF point);
    void contentDraggedToPoint(QPointF point);
    bool isDraggingItems() const { return m_isDraggingItems; }
    bool wasScrollingBeforeMouseDown() const { return false; }

    // The scroll bar, on its own layer at the right edge; points in that layer's coordinates.
    void updateScrollerFrameForFrame(const QRectF& frame);
    void setScrollerSpacing(const QZEdgeInsets& spacing);
    QRectF scrollerRectForLayerBounds(const QRectF& bounds) const;
    QRectF scrollerRect() const;
    QRectF scrollerThumbRectForScrollerRect(const QRectF& track, double offset) const;
    QRectF scrollerThumbRectForScrollerRect(const QRectF& track) const;
    void drawScrollerInRect(QPainter& painter, const QRectF& rect);
    // 0 idle, 1 mouse over the bar, 2 tracking a thumb or header drag.
    int scrollerState() const { return m_scrollerState; }
    void setScrollerState(int state);
    QPointF scrollerClickedPoint() const { return m_scrollerClickedPoint; }
    void scrollerClickedAtPoint(QPointF point);
    void repeatScrollerPaging();
    void stopScrollerPagingRepeat();
    bool isRepeatingScrollerPaging() const { return m_repeatingScrollerPaging; }
    void scrollerDraggedToPoint(QPointF point);
    void scrollerClickedPointUpdatedToPoint(QPointF point);
    void setScrollBarFaded(bool faded);
    bool fadesScrollBar() const { return m_fadesScrollBar; }
    void setFadesScrollBar(bool fades);
    bool showsFadeLayers() const { return m_showsFadeLayers; }
    void setShowsFadeLayers(bool shows);
    void updateFadeFramesForFrame(const QRectF& frame);
    void drawFadeLayerInRect(QPainter& painter, const QRectF& rect, bool top);

    // Keeping tiles in view.
    bool scrollOffsetsForItemWithIndex(qsizetype index, double* minimum, double* maximum) const;
    // A negative index: the object's index in the arranged objects.
    bool isScrollingRequiredForItem(const platform::Object* item, qsizetype index, double* offset) const;
    void ensureVisiblilityOfItemWithIndex(qsizetype index);
    void ensureVisibilityOfNearestItemInIndexes(const platform::IndexSet& indexes);
    void triggerDelayedEnsureVisibilityOfNearestSelectedItem();
    void delayedEnsureVisibilityOfNearestSelectedItem(int generation);
    int frameResizeCounter() const { return m_frameResizeCounter; }
    void scrollItemToTop(const platform::Object* item);

    // Selection, mouse and keys (QZCollectionViewSelection.cpp). Indexes are those of the
    // arranged objects; NotFound clears.
    const std::optional<platform::IndexSet>& currentSelectionIndexes() const { return m_currentSelectionIndexes; }
    qsizetype lastSelectionIndex() const { return m_lastSelectionIndex; }
    void setSelectionIndex(qsizetype index, bool adding, qsizetype fillFromIndex);
    void setSelectionIndexAddingRange(qsizetype index, bool adding, bool addRange);
    void clearSelection();
    bool setSelectionAndScrollToIndex(qsizetype index, bool adding, bool addRange);
    bool setSelectionByRowDelta(qsizetype rowDelta, qsizetype columnDelta, bool adding);
    qsizetype rowForIndex(qsizetype index) const;
    qsizetype columnForIndex(qsizetype index) const;
    qsizetype limitIndexToBounds(qsizetype index) const;
    qsizetype indexForItemInSeparateRowNoSectionsForIndex(qsizetype index, qsizetype deltaRows) const;
    qsizetype indexForItemInSeparateRowForIndex(qsizetype index, qsizetype deltaRows) const;
    QPointF pointOfEventLocation(const platform::Event& event) const;
    platform::Layer* layerAtPoint(QPointF point) const;
    platform::Layer* clickedLayer() const { return m_clickedLayer.get(); }
    void setClickedLayer(platform::LayerRef layer) { m_clickedLayer = std::move(layer); }
    platform::Layer* mouseMoveLayer() const { return m_mouseMoveLayer.get(); }
    void setMouseMoveLayer(platform::LayerRef layer);
    void respondToEventForItemRepresentedByLayer(QZCollectionItemLayer& layer, QPointF viewPoint,
                                                 const platform::Event& event, bool select, bool sendMouseDown,
                                                 bool sendMouseUp);
    void selectItemAtPoint(QPointF point);
    void mouseDown(const platform::Event& event);
    void mouseUp(const platform::Event& event);
    void mouseDragged(const platform::Event& event);
    void mouseMoved(const platform::Event& event);
    void mouseEntered(const platform::Event& event);
    void mouseExited(const platform::Event& event);
    // Whether the key was handled; an unhandled key goes on up the responder chain.
    bool keyDown(const platform::Event& event);
    bool acceptsFirstResponder() const { return true; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isOpaque() const { return m_drawsBackground; }
    void updateTrackingAreas();
    void didBecomeMainNotification();
    void didResignMainNotification();

    // Layout (QZCollectionViewLayout.cpp).
    QRectF itemsContentRect() const;
    void prepareViewGeometry();
    double totalHeightNeeded() const;
    double heightForSectionWithIndex(qsizetype section) const;
    double effectiveHeightForSectionWithIndex(qsizetype section) const;
    QRectF sectionRectForSectionIndex(qsizetype section, double totalHeight, double yOrigin, double itemHeight,
                                      bool isLastRow, bool* sectionVisible) const;
    qsizetype firstVisibleItemIndexForScrollOffset(double scrollOffset, qsizetype totalNumberOfItems,
                                                   double* effectiveScrollOffset, qsizetype* sectionIndex) const;
    void distributeItemsAndPositionLayers(bool update);
    void updateItemLayers(bool update);
    void setFrameSize(QSizeF size);

    // Tiles and headers.
    QZCollectionViewItem* viewItemForItem(const platform::Object* item) const;
    QZCollectionItemLayer* layerRepresentingItem(const platform::Object* item) const;
    std::optional<platform::IndexSet> visibleItemIndexes() const;
    qsizetype numberOfItemLayers() const { return static_cast<qsizetype>(m_itemIndex.size()); }
    QList<QZCollectionViewItem*> items() const;
    qsizetype reusedLayers() const { return m_reusedLayers; }
    void setBadge(const QString& badge, const platform::Object* item);
    bool isSectionVisibileWithIndex(qsizetype section) const;
    QZCollectionViewSection* sectionWithIndex(qsizetype section) const;
    void removeAllItemLayers();
    void removeAllSections();
    void setNeedsDisplayItemLayers();
    void setNeedsDisplayItemLayer(const platform::Object* item);
    void setNeedsDisplaySectionLayers();
    void oneTimeShowLayerAnimation(bool show) { m_showLayerAnimation = show; }
    void oneTimeNeedsEnsureSelectionVisibility(bool ensure) { m_needsEnsureSelectionVisibility = ensure; }

    // Drawing: the controller is the delegate of every layer it makes.
    void drawLayer(platform::Layer& layer, QPainter& context) override;
    std::optional<platform::ActionRef> actionForLayer(platform::Layer& layer, const QString& key) override;
    bool shouldInheritContentsScale(platform::Layer& layer, double scale) override;
    void drawContainerBackgroundInRect(QPainter& painter, const QRectF& rect);
    void drawItemLayer(QZCollectionItemLayer& layer, QPainter& painter);
    void drawSectionLayer(QZCollectionSectionLayer& layer, QPainter& painter);

    // Badge text for the tiles: white bold text over a black relief.
    platform::TextAttributes markerBubbleNormalTextAttributes() const override { return m_badgeTextAttributes; }
    platform::TextAttributes markerBubbleAttentionTextAttributes() const override { return m_badgeTextAttributes; }
    platform::TextAttributes markerBubbleSelectedTextAttributes() const override { return m_badgeTextAttributes; }
    platform::TextAttributes markerBubbleBackgroundTextAttributes() const override { return m_badgeTextAttributes; }
    platform::TextAttributes markerBubbleNormalTextShadowAttributes() const override { return m_badgeTextShadowAttributes; }
    platform::TextAttributes markerBubbleAttentionTextShadowAttributes() const override { return m_badgeTextShadowAttributes; }
    platform::TextAttributes markerBubbleSelectedTextShadowAttributes() const override { return m_badgeTextShadowAttributes; }
    platform::TextAttributes markerBubbleBackgroundTextShadowAttributes() const override { return m_badgeTextShadowAttributes; }

protected:
    // The selection changed in the bound object; the selection rules apply it.
    virtual void updateItemSelection();
    // After a layout pass with the animation flag: the check that keeps the selection in view.
    virtual void startDelayedSelectionCheck() { triggerDelayedEnsureVisibilityOfNearestSelectedItem(); }

private:
    struct BoundObject {
        platform::ObjectRef object;
        QString keyPath;
        explicit operator bool() const { return object != nullptr; }
    };
    using ItemIndex = std::unordered_map<const platform::Object*, std::unique_ptr<QZCollectionViewItem>>;

    void reloadArrangedObjects();
    void prepareLayerIndexAndPoolForItemStartIndex(qsizetype start);
    QZCollectionViewItem* makeViewItemForItem(const platform::ObjectRef& item, qsizetype index);
    std::unique_ptr<QZCollectionViewItem> makeCollectionViewItem();
    void moveUnusedItemsToPool();
    void removeLayerPool();
    void notifyDelegateOfUsedItem(QZCollectionViewItem& item, const platform::ObjectRef& object, qsizetype index);
    void notifyDelegateOfUnusedItem(QZCollectionViewItem& item);
    void makeSectionForSectionIndex(qsizetype section, const QRectF& frame, bool sectionUpdateRequired);
    void prepareSectionsForReuse();
    void removeUnusedSections();
    qsizetype nextSectionStartAfter(qsizetype index, qsizetype fallback) const;
    platform::ObjectRef objectAtIndex(qsizetype index) const;
    QVariant valueForUndefinedKey(const QString& key) const override;
    void setValueForUndefinedKey(const QVariant& value, const QString& key) override;
    void scheduleScrollerPagingRepeat(double delay);
    void fadeScrollBarIfOutside(QPointF point);
    QRectF viewBounds() const;

    QZCollectionView* m_view = nullptr;
    platform::LayerRef m_containerLayer;
    platform::LayerRef m_scrollerLayer;
    platform::LayerRef m_topFadeLayer;
    platform::LayerRef m_bottomFadeLayer;
    QZCollectionViewDelegate* m_delegate = nullptr;

    ItemIndex m_itemIndex;
    std::optional<std::deque<std::unique_ptr<QZCollectionViewItem>>> m_itemPool;
    qsizetype m_reusedLayers = 0;
    std::map<qsizetype, std::unique_ptr<QZCollectionViewSection>> m_sectionIndex;
    std::optional<platform::IndexSet> m_sectionIndexes;

    BoundObject m_content;
    BoundObject m_selection;
    std::optional<platform::IndexSet> m_currentSelectionIndexes;
    int m_contentUpdateCounter = 0;
    qsizetype m_lastSelectionIndex = 0;
    // The arranged objects as last read: a pass does not read the binding again.
    QList<platform::ObjectRef> m_arranged;

    QSizeF m_itemSize{0.0, 0.0};
    QSizeF m_itemSpacing{0.0, 0.0};
    QZEdgeInsets m_contentSpacing;
    QZEdgeInsets m_scrollerSpacing;
    qsizetype m_columns = 0;
    qsizetype m_rows = 0;
    qsizetype m_visibleRows = 0;
    bool m_centersContent = false;
    bool m_centersItemsVerticallyIfPossible = false;
    bool m_supportsSections = false;
    bool m_pinSectionsToTop = true;
    double m_sectionTopSpacing = 0.0;
    double m_sectionBottomSpacing = 0.0;

    double m_scrollOffset = 0.0;
    double m_scrollOffsetMax = 0.0;
    double m_scrollOffsetAnimatedTargetValue = 0.0;
    std::shared_ptr<QZValueAnimation> m_scrollAnimation;
    double m_accumulatedScrollDelta = 0.0;
    int m_scrollerState = 0;
    QZKeptImages m_scrollerImages{4 * 1024};
    QPointF m_scrollerClickedPoint;
    bool m_repeatingScrollerPaging = false;
    platform::DelayedCall m_pagingRepeat;
    bool m_isDraggingItems = false;
    int m_frameResizeCounter = 0;
    bool m_showsFadeLayers = false;
    bool m_fadesScrollBar = false;
    platform::LayerRef m_clickedLayer;
    platform::LayerRef m_mouseMoveLayer;
    std::shared_ptr<platform::TrackingArea> m_trackingArea;

    bool m_drawsBackground = true;
    platform::TextAttributes m_badgeTextAttributes;
    platform::TextAttributes m_badgeTextShadowAttributes;
    bool m_requiresSelection = false;
    bool m_supportsMultiSelection = true;
    bool m_selectionToggleMode = false;
    bool m_showLayerAnimation = false;
    bool m_needsEnsureSelectionVisibility = false;
};
