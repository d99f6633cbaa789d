/*
 * Declares the activity equipment picker: string keys and filter contexts shared with the scope
 * bar and the preferences, the view controller that fills tiles from a sorted, filtered array
 * controller and writes tile selections back to the activity, and the window controller that shows
 * it as a popover. The filters turn a context into a predicate; outlets are QPointers into the
 * view tree, while the array controller and tile renderer are owned by the view controller.
 * m_changingFilterPredicate and m_observingSelection guard the selection observer, and the two
 * closedFor flags carry the Manage or Add choice to the window controller.
 */
#pragma once

#include "framework/controls/QZCollectionViewDelegate.h"
#include "framework/controls/QZScopeBar.h"
#include "framework/controls/QZShapeWindowController.h"
#include "platform/core/Predicate.h"
#include "platform/core/SortDescriptor.h"
#include "src/core/library/Equipment.h"

#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <memory>
#include <optional>

// Declared only; used here through pointers and references.
class Activity;
class CollectionEquipmentMiniController;
class QZCollectionView;
class QZScopeBarView;
class TarvikDocumentPreferences;
class TarvikEquipment;

namespace platform {
class Button;
class QZArrayController;
class TextField;
} // namespace platform

// The represented object of a filter button: its context and its predicate (when it has one).
inline const QString kActivityEquipmentWindowControllerContextKey = QStringLiteral("kActivityEquipmentWindowControllerContextKey");
// Holds a PredicateRef in a QVariant; absent from the map when the filter has no predicate.
inline const QString kActivityEquipmentWindowControllerObjectKey = QStringLiteral("kActivityEquipmentWindowControllerObjectKey");
// The filters; the last one chosen is remembered in the application preferences.
inline const QString kActivityEquipmentFilterAllContext = QStringLiteral("kActivityEquipmentFilterAllContext");
// Each context maps to a predicate in representedObjectForContext; the All context has no branch
// of its own and gets the non-retired filter.
inline const QString kActivityEquipmentFilterUsedContext = QStringLiteral("kActivityEquipmentFilterUsedContext");
inline const QString kActivityEquipmentFilterGroupsContext = QStringLiteral("kActivityEquipmentFilterGroupsContext");
inline const QString kActivityEquipmentFilterItemsContext = QStringLiteral("kActivityEquipmentFilterItemsContext");
// Used as the observation context and compared by address, so its characters do not matter.
inline const char kActivityEquipmentViewControllerSelectedObjectsChangeContext[] =
    "kActivityEquipmentViewControllerSelectedObjectsChangeContext";

// The content of the activity equipment picker ("ActivityEquipmentView"): the document's
// equipment as small tiles under a filter bar (all, used by the activity, groups, single
// items). A click on a tile assigns or removes that item at once, through the activity's
// own undoable change and only within the items the filter shows; choosing a filter never
// changes the activity.
class ActivityEquipmentViewController : public QZShapeWindowViewController,
                                        public QZCollectionViewDelegate,
                                        public QZScopeBarDelegate,
                                        private platform::KeyValueObserver {
    // Pairs with staticActionTable in the .cpp, which maps doneEdit: and manageEquipment: on top
    // of the base table.
    PLATFORM_ACTION_TABLE
public:
    using ScopeObject = std::shared_ptr<QVariantMap>;
    static constexpr QSizeF kItemSpacing{1, 1};
    // Part of a third row shown when there are more items than two rows hold.
    static constexpr double kPartRowFraction = 0.65;

    // A null equipment leaves the array controller empty.
    ActivityEquipmentViewController(platform::Ref<TarvikEquipment> equipment, platform::Ref<Activity> activity,
                                    TarvikDocumentPreferences* preferences);
    ~ActivityEquipmentViewController() override;

    const platform::Ref<TarvikEquipment>& equipment() const { return m_equipment; }
    const platform::Ref<Activity>& activity() const { return m_activity; }
    // Only swaps the pointer; the selection is not recomputed here.
    void setActivity(const platform::Ref<Activity>& activity) { m_activity = activity; }
    TarvikDocumentPreferences* preferences() const { return m_preferences; }
    const QList<platform::SortDescriptorRef>& sortDescriptors() const { return m_sortDescriptors; }
    // Set by manageEquipment, one of the two per call, and read by the window controller after
    // closing.
    bool closedForManagingEquipment() const { return m_closedForManagingEquipment; }
    bool closedForAddingEquipment() const { return m_closedForAddingEquipment; }

    // ---- filters ----
    platform::PredicateRef usedEquipmentFilter() const;
    // Keeps items whose retired value is not true.
    static platform::PredicateRef nonRetiredItemsFilter();
    // true selects groups (parts counted above zero), false selects single items.
    static platform::PredicateRef equipmentFilterWithGroups(bool groups);
    // ANDs the given predicate with the non-retired filter.
    static platform::PredicateRef predicateCombinedWithNonRetiredItemsFilter(const platform::PredicateRef& predicate);
    // Builds a scope-bar button's represented object for a context and, when filterPredicate is
    // non-null, also returns the predicate through it.
    ScopeObject representedObjectForContext(const QString& context, platform::PredicateRef* filterPredicate) const;
    void setupFilterBar();
    void adjustViewSize();
    // Applies the predicate, re-sorts and reselects the activity's items while the observer is
    // suppressed.
    void selectFilterPredicate(const platform::PredicateRef& predicate);
    // Selects exactly those of the activity's items that the equipment finds by id.
    void updateSelectedObjects();
    // In selection order; none when nothing is selected.
    std::optional<QStringList> selectedEquipmentIds() const;
    // Of the items the filter shows; none when it shows none.
    std::optional<QSet<QString>> arrangedObjectsIds() const;

    // ---- actions ----
    void editActivity(const platform::Ref<Activity>& activity) { setActivity(activity); }
    void disconnectObject() override;
    // Nothing to undo here: each click is already applied to the activity.
    void cancelEdits() override {}
    // Finishes editing with neither closedFor flag set, so the close sends no follow-up action.
    void doneEdit(const platform::ActionArgument& sender = nullptr);
    // Sets one closedFor flag, then finishes editing.
    void manageEquipment(const platform::ActionArgument& sender = nullptr);

    // ---- outlets ----
    platform::QZArrayController* arrayController() const { return m_arrayController.get(); }
    // Null once the view tree has deleted the view.
    QZCollectionView* collectionV() const { return m_collectionView.data(); }
    QZScopeBarView* scopeBarView() const { return m_scopeBarView.data(); }
    platform::Button* doneButton() const { return m_doneButton.data(); }
    platform::Button* manageButton() const { return m_manageButton.data(); }
    platform::TextField* noEquipmentInfo() const { return m_noEquipmentInfo.data(); }
    // Owned by this controller.
    CollectionEquipmentMiniController* equipmentController() const { return m_equipmentController.get(); }

    // ---- QZScopeBarDelegate ----
    void QZScopeBarDidSelectButton(QZScopeBar& bar, QZScopeBarButton& button) override;
    // Popups and drags from the scope bar do nothing.
    void QZScopeBarDidSelectPopupForButton(QZScopeBar&, QZScopeBarButton&) override {}
    void QZScopeBarRequestsDragStartForButton(QZScopeBar&, QZScopeBarButton&, QPointF, const platform::Image&) override {}

    // ---- QZCollectionViewDelegate ----
    void collectionViewWillDisplayItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype,
                                       QZCollectionItemLayer*) override;
    void collectionViewWillRemoveItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype) override;
    bool collectionViewNeedsDisplayOfItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype index,
                                          QZCollectionItemLayer* layer, bool isSelected, QPainter& painter) override;
    // Tiles get no badge.
    QString collectionViewNeedsBadgeForItem(QZCollectionView*, const platform::ObjectRef&, qsizetype,
                                            QZCollectionItemLayer*) override
    {
        return {};
    }
    void collectionViewMouseDown(QZCollectionView*, const platform::Event& event, QPointF location,
                                 const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                 bool isSelected) override;
    void collectionViewMouseUp(QZCollectionView*, const platform::Event& event, QPointF location,
                               const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                               bool isSelected) override;
    void collectionViewMouseMoved(QZCollectionView*, const platform::Event& event, QPointF location,
                                  const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                  bool isSelected) override;
    void collectionViewMouseDragged(QZCollectionView*, const platform::Event& event, QPointF location,
                                    const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                    bool isSelected) override;
    void collectionViewMouseMovedAway(QZCollectionView*, const platform::Event* event, const platform::ObjectRef& item,
                                      qsizetype index, QZCollectionItemLayer* layer, bool isSelected) override;
    // Scrolling is allowed; its start and end need no handling.
    bool collectionViewShouldStartScrolling(QZCollectionView*) override { return true; }
    void collectionViewWillStartScrolling(QZCollectionView*) override {}
    void collectionViewDidEndScrolling(QZCollectionView*) override {}
    void collectionViewDidSelectItem(QZCollectionView*, const platform::ObjectRef&, QZCollectionItemLayer*, bool) override {}

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // Reacts to selectedObjects changes tagged with the selection context.
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    // Removes the selection observer if it was added and clears the flag.
    void stopObservingSelection();
    template <typename Work>
    void withRenderer(const platform::ObjectRef& item, platform::Layer* layer, bool selected, Work&& work);

    platform::Ref<TarvikEquipment> m_equipment;
    platform::Ref<Activity> m_activity;
    // Not owned.
    TarvikDocumentPreferences* m_preferences = nullptr;
    // Holds one ActivityEquipmentTileOrder, set on the array controller.
    QList<platform::SortDescriptorRef> m_sortDescriptors;
    std::shared_ptr<platform::QZArrayController> m_arrayController;
    std::unique_ptr<CollectionEquipmentMiniController> m_equipmentController;
    // Inside the view tree, which may go first.
    QPointer<QZCollectionView> m_collectionView;
    QPointer<QZScopeBarView> m_scopeBarView;
    QPointer<platform::Button> m_doneButton;
    QPointer<platform::Button> m_manageButton;
    QPointer<platform::TextField> m_noEquipmentInfo;
    // True while the controller changes the filter or selection itself; the observer then ignores
    // selection changes.
    bool m_changingFilterPredicate = false;
    // Whether the observer is registered, so removal happens once.
    bool m_observingSelection = false;
    bool m_closedForManagingEquipment = false;
    bool m_closedForAddingEquipment = false;
};

// The picker popover for one activity; closed through Manage or Add, it asks the first
// responder (the document) to open the equipment window once the close animation has ended.
class ActivityEquipmentWindowController : public QZShapeWindowController {
public:
    // Creates and owns the view controller for the given equipment and activity.
    ActivityEquipmentWindowController(platform::Ref<TarvikEquipment> equipment, platform::Ref<Activity> activity,
                                      TarvikDocumentPreferences* preferences, platform::Window* parentWindow = nullptr,
                                      const QRectF& anchorFrame = QRectF());

    ActivityEquipmentViewController* equipmentViewController() const;
    // Sends the manage or add action after the base class has handled the close.
    void shapeWindowDidFinishCloseAnimation(QZShapeWindow& window) override;
};
