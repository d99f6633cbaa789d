/*
 * Declares the controller behind the equipment tile grid. It feeds the shared menus and commands
 * of ActivityCollectionBaseViewController, acts as the QZCollectionView delegate for drawing,
 * mouse handling and sections, and receives tile button presses from the renderer. Its own state
 * is the array controller, the guarded tile view pointer, the shared renderer, the last applied
 * sort descriptors, the section index and the set of observed items.
 */
#pragma once

#include "framework/controls/QZCollectionViewDelegate.h"
#include "src/views/ActivityCollectionBaseViewController.h"
#include "src/views/CollectionEquipmentController.h"
#include "src/windows/EquipmentCollectionSection.h"

#include <QPointer>
#include <QSet>
#include <memory>

class QZCollectionView;
class TarvikDocumentPreferences;
namespace platform {
class QZArrayController;
}

// The tile grid of the equipment window: one tile per item, in sections by the group-by
// key with a status text and a pie of activity-type colours. One renderer draws every tile
// and header; items are observed only while their tiles are on screen. Windows place view():
// the view tree owns the tile view from then on.
class EquipmentCollectionViewController : public ActivityCollectionBaseViewController,
                                          public QZCollectionViewDelegate,
                                          public CollectionItemControllerDelegate,
                                          private platform::KeyValueObserver {
    // Pairs with staticActionTable in the source, which routes the two display-mode actions.
    PLATFORM_ACTION_TABLE
public:
    // Without preferences the data's own document preferences are used.
    explicit EquipmentCollectionViewController(std::shared_ptr<TarvikData> data,
                                               TarvikDocumentPreferences* preferences = nullptr);
    ~EquipmentCollectionViewController() override;

    // Null after the view tree has deleted the tile view.
    QZCollectionView* collectionV() const { return m_collectionView.data(); }
    // Dereferences without a check; the renderer exists from construction on.
    CollectionEquipmentController& equipmentController() { return *m_equipmentController; }
    // Null when none were found at construction, and again after teardown.
    TarvikDocumentPreferences* preferences() const { return m_preferences; }
    platform::ArrayController* contentObjectsController() const override;
    QString contentKeyPath() const override { return QStringLiteral("equipment.items"); }
    platform::View* collectionContainerView() const override;
    platform::ObjectRef currentObject() const override;
    platform::ObjectRef currentEquipment() const { return currentObject(); }
    QList<platform::ObjectRef> currentObjectCollection() const override;
    QList<platform::ObjectRef> currentSelection() const override;
    void setCurrentSelection(const QList<platform::ObjectRef>& objects) override;

    // ---- menus ----
    bool wantsActivityContextMenuItems() const override { return false; }
    bool wantsEquipmentContextMenuItems() const override { return true; }
    bool wantsGroupByMenu() const override { return true; }
    bool wantsSortOrderMenu() const override { return true; }
    bool wantsSortDescriptorMenu() const override { return true; }
    QList<ActivityCollectionDescriptor> groupByDescriptorInfo() const override;
    QList<ActivityCollectionDescriptor> sortDescriptorInfo() const override;
    std::optional<QString> currentGroupByDescriptorKey() const override;
    void setCurrentGroupByDescriptorKey(const std::optional<QString>& key) override;
    bool currentGroupByOrderAscending() const override;
    void setCurrentGroupByOrderAscending(bool ascending) override;
    std::optional<QString> currentSortDescriptorKey() const override;
    void setCurrentSortDescriptorKey(const std::optional<QString>& key) override;
    bool currentSortOrderAscending() const override;
    void setCurrentSortOrderAscending(bool ascending) override;
    std::shared_ptr<platform::Menu> displayModeMenu() const;
    void addCustomMenuItemsToMenu(platform::Menu& menu) override;
    bool validateMenuItem(platform::MenuItem& item) override;

    // ---- tiles and order ----
    // 0 standard, 1 compact; every other mode draws standard tiles.
    void setDisplayMode(int mode);
    static QSizeF itemSizeForDisplayMode(int mode);
    // Menu commands: a one-time animation and selection scroll, then the stored mode.
    void setStandardDisplayMode(const platform::ActionArgument& = {}) { storeDisplayMode(0); }
    void setCompactDisplayMode(const platform::ActionArgument& = {}) { storeDisplayMode(1); }
    // The last descriptors applied to the array controller; empty until they are first applied
    // with preferences present.
    const QList<platform::SortDescriptorRef>& sortDescriptors() const { return m_sortDescriptors; }
    QList<platform::SortDescriptorRef> buildSortDescriptors() const;
    // Called after any group-by or sort preference change; it does nothing unless the descriptors
    // or the grouping actually changed.
    void updateCurrentSortDescriptor();
    const EquipmentCollectionSectionIndex& sectionIndex() const { return m_sections; }
    // The number of items whose tiles were displayed and not yet removed, each with live
    // observers.
    qsizetype observedEquipmentCount() const { return m_observedEquipment.size(); }
    // The action a tile button sends up the responder chain; empty for other numbers.
    static QString actionForButton(int button);
    // The inverse of actionForButton except for button 1, whose action maps back to 0; unknown
    // actions also give 0.
    static int buttonForAction(const QString& action);
    // The popover anchor of a tile button in window coordinates; empty when off screen.
    Anchor anchorFrameForEquipment(const platform::ObjectRef& equipment, const QString& action) const override;

    // QZCollectionViewDelegate
    void collectionViewWillDisplayItem(QZCollectionView* view, const platform::ObjectRef& item, qsizetype index,
                                       QZCollectionItemLayer* layer) override;
    void collectionViewWillRemoveItem(QZCollectionView* view, const platform::ObjectRef& item, qsizetype index) override;
    bool collectionViewNeedsDisplayOfItem(QZCollectionView* view, const platform::ObjectRef& item, qsizetype index,
                                          QZCollectionItemLayer* layer, bool isSelected, QPainter& painter) override;
    // No tile shows a badge.
    QString collectionViewNeedsBadgeForItem(QZCollectionView*, const platform::ObjectRef&, qsizetype,
                                            QZCollectionItemLayer*) override
    {
        return {};
    }
    void collectionViewMouseDown(QZCollectionView* view, const platform::Event& event, QPointF location,
                                 const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                 bool isSelected) override;
    void collectionViewMouseUp(QZCollectionView* view, const platform::Event& event, QPointF location,
                               const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                               bool isSelected) override;
    void collectionViewMouseMoved(QZCollectionView* view, const platform::Event& event, QPointF location,
                                  const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                  bool isSelected) override;
    void collectionViewMouseDragged(QZCollectionView* view, const platform::Event& event, QPointF location,
                                    const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                    bool isSelected) override;
    void collectionViewMouseMovedAway(QZCollectionView* view, const platform::Event* event,
                                      const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                      bool isSelected) override;
    // Scrolling is always allowed, and the scrolling and selection callbacks below need no work.
    bool collectionViewShouldStartScrolling(QZCollectionView*) override { return true; }
    void collectionViewWillStartScrolling(QZCollectionView*) override {}
    void collectionViewDidEndScrolling(QZCollectionView*) override {}
    void collectionViewDidSelectItem(QZCollectionView*, const platform::ObjectRef&, QZCollectionItemLayer*, bool) override {}
    // Each section enumeration starts from an empty index, which
    // collectionViewNeedsSectionIndexForItem fills item by item and
    // collectionViewDidEndEnumeratingSection completes.
    void collectionViewWillBeginEnumeratingSection(QZCollectionView*) override { m_sections.reset(); }
    void collectionViewDidEndEnumeratingSection(QZCollectionView*) override;
    qint64 collectionViewNeedsSectionIndexForItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype) override;
    double collectionViewHeightOfSectionWithIndex(QZCollectionView*, qsizetype) override;
    bool collectionViewNeedsDisplayOfSectionWithIndex(QZCollectionView* view, qsizetype section,
                                                      const platform::ObjectRef& firstItem, qsizetype firstItemIndex,
                                                      QZCollectionSectionLayer* layer, QPainter& painter) override;

    // CollectionItemControllerDelegate
    void collectionItemControllerDidPressButton(CollectionItemController* controller, int button) override;

protected:
    // Installs the prebuilt tile view as view().
    void loadView() override;

private:
    void storeDisplayMode(int mode);
    void setGroupByKey(const std::optional<QString>& key);
    void stopFollowingData();
    void collectionViewDestroyed();
    void startObservingEquipment(Equipment& equipment);
    void stopObservingEquipment(Equipment& equipment);
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    // Defined in the source and used only there.
    template <typename Work>
    void withRenderer(const platform::ObjectRef& item, platform::Layer* layer, bool selected, Work&& work) const;

    // Holds the items; the tile view binds to its arrangedObjects and selectionIndexes.
    std::shared_ptr<platform::QZArrayController> m_arrayController;
    // Ours until a window's view tree takes it; null once that tree has deleted it.
    QPointer<QZCollectionView> m_collectionView;
    // The connection to the tile view's destroyed signal, cut first in the destructor.
    QMetaObject::Connection m_collectionViewDestroyed;
    // The single renderer for all tiles and headers.
    std::unique_ptr<CollectionEquipmentController> m_equipmentController;
    // Not owned; observed under the preference contexts until stopFollowingData clears it.
    TarvikDocumentPreferences* m_preferences = nullptr;
    // Whether the selectedObjects observer is still registered.
    bool m_observingSelection = false;
    bool m_observingUnitOptions = false;
    QList<platform::SortDescriptorRef> m_sortDescriptors;
    // Tells never-applied descriptors apart from applied but empty ones.
    bool m_hasSortDescriptors = false;
    // Rebuilt on each grouping change and reset at each section enumeration.
    EquipmentCollectionSectionIndex m_sections;
    // Items keyed by address, each with observers that must be removed before its entry is
    // dropped.
    QSet<Equipment*> m_observedEquipment;
};
