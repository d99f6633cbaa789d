#pragma once

#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZCollectionViewDelegate.h"
#include "framework/controls/QZCollectionViewItem.h"
#include "framework/controls/QZMarkerPreferences.h"
#include "platform/core/IndexSet.h"
#include "platform/core/Object.h"
#include "platform/graphics/Layer.h"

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
                                   public QZMarkerPreferences {
public:
    static constexpr double kScrollBarWidth = 12.0;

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
    bool supportsMultiSelection() const { return m_supportsMultiSelection; }
    bool selectionToggleMode() const { return m_selectionToggleMode; }
    qsizetype columns() const { return m_columns; }
    qsizetype rows() const { return m_rows; }
    qsizetype visibleRows() const { return m_visibleRows; }
    double scrollBarWidth() const { return kScrollBarWidth; }

    // Scrolling: every change places the layers again.
    double scrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(double offset);
    double scrollOffsetMax() const { return m_scrollOffsetMax; }
    void updateScroller();
    void updateScrollerFrameForFrame(const QRectF& frame);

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
    virtual void startDelayedSelectionCheck() {}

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

    bool m_drawsBackground = true;
    platform::TextAttributes m_badgeTextAttributes;
    platform::TextAttributes m_badgeTextShadowAttributes;
    bool m_requiresSelection = false;
    bool m_supportsMultiSelection = true;
    bool m_selectionToggleMode = false;
    bool m_showLayerAnimation = false;
    bool m_needsEnsureSelectionVisibility = false;
};
