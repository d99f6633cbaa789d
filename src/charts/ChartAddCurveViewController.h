/*
 * Declares the add-curve chooser together with its grid content object, its delegate interface and
 * the string keys shared by the category buttons and the filter. The controller owns the items and
 * the array controller, reaches its views through QPointer, and either borrows or owns its
 * delegate. Callbacks from the grid, the scope bar and key-value observing all arrive at the same
 * controller.
 */
#pragma once

#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewDelegate.h"
#include "framework/controls/QZScopeBar.h"
#include "framework/controls/QZScopeBarView.h"
#include "framework/controls/QZShapeWindowController.h"
#include "platform/core/Predicate.h"
#include "platform/ui/Button.h"
#include "src/charts/ChartAddCurveSection.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class ChartAddCurveViewController;
class ChartViewManagementController;
class CollectionItemController;
class QZChartArea;
class QZChartPreferences;
namespace platform {
class ArrayController;
}

// The represented object of a category button: its context and, for a section, its filter.
inline const QString kChartAddCurveViewControllerContextKey = QStringLiteral("kChartAddCurveViewControllerContextKey");
// Under this key, only section buttons carry a PredicateRef wrapped in a QVariant.
inline const QString kChartAddCurveViewControllerObjectKey = QStringLiteral("kChartAddCurveViewControllerObjectKey");
inline const QString kChartAddCurveViewControllerAllButtonContext =
    QStringLiteral("kChartAddCurveViewControllerAllButtonContext");
inline const QString kChartAddCurveViewControllerSectionButtonContext =
    QStringLiteral("kChartAddCurveViewControllerSectionButtonContext");
// Observing compares this array's address as the context, not its text.
inline const char kChartAddCurveCollectionSelectedObjectsChangeContext[] =
    "kChartAddCurveCollectionSelectedObjectsChangeContext";

// An offered curve as the grid's content object; the key "sectionTitle" is what the
// category filter compares.
class ChartAddCurveItemObject : public platform::Object {
public:
    // The item is held by value. The non-const item() lets the controller make and release the
    // preview in place.
    explicit ChartAddCurveItemObject(ChartAddCurveItem item) : m_item(std::move(item)) {}
    static const platform::KeyTable& staticKeyTable();
    const platform::KeyTable& keyTable() const override { return staticKeyTable(); }

    ChartAddCurveItem& item() { return m_item; }
    const ChartAddCurveItem& item() const { return m_item; }
    // These return copies and are what the key table reads.
    QString title() const { return m_item.title; }
    QString sectionTitle() const { return m_item.sectionTitle; }

private:
    ChartAddCurveItem m_item;
};

class ChartAddCurveViewControllerDelegate {
public:
    virtual ~ChartAddCurveViewControllerDelegate() = default;
    // Called from doneEdit with a copy of the chosen item whose mainArea is null, before the
    // chooser closes.
    virtual void chartAddCurveViewControllerSelectedItem(ChartAddCurveViewController& controller,
                                                         const ChartAddCurveItem& item) = 0;
};

// The add-curve chooser: every curve the chart can add as a live preview tile, in sections by
// group with a category bar on top. Add (or a double click) hands the chosen curve to the
// delegate for the context area; previews exist only for tiles on screen.
class ChartAddCurveViewController : public QZShapeWindowViewController,
                                    public QZCollectionViewDelegate,
                                    public QZCollectionViewLayoutTransactionDelegate,
                                    public QZScopeBarDelegate,
                                    private platform::KeyValueObserver {
    // Declares the action table that maps doneEdit: and cancelEdit: to their methods.
    PLATFORM_ACTION_TABLE
public:
    using ScopeObject = std::shared_ptr<QVariantMap>;
    using ItemRef = std::shared_ptr<ChartAddCurveItemObject>;
    // Every section reports this height. kItemHeight is the fixed tile height returned by
    // chartItemSize.
    static constexpr double kSectionHeight = 30.0;
    static constexpr double kItemHeight = 100.0;

    ChartAddCurveViewController(const ChartAddCurveItems& items,
                                std::shared_ptr<ChartViewManagementController> chartViewManagementController);
    ~ChartAddCurveViewController() override;

    const QList<ItemRef>& items() const { return m_items; }
    ChartAddCurveViewControllerDelegate* delegate() const { return m_delegate; }
    // Borrows the delegate without touching m_ownedDelegate, so a previously owned delegate stays
    // alive but is no longer called.
    void setDelegate(ChartAddCurveViewControllerDelegate* delegate) { m_delegate = delegate; }
    // A delegate the chooser keeps for as long as it lives (a forwarder made by its opener).
    void setOwnedDelegate(std::unique_ptr<ChartAddCurveViewControllerDelegate> delegate)
    {
        m_ownedDelegate = std::move(delegate);
        // m_delegate then points into the owned object.
        m_delegate = m_ownedDelegate.get();
    }
    QZChartArea* contextArea() const { return m_contextArea; }
    // The area is stored as a plain pointer and is not owned.
    void setContextArea(QZChartArea* area) { m_contextArea = area; }
    const std::shared_ptr<QZChartPreferences>& chartPreferences() const { return m_chartPreferences; }
    const std::shared_ptr<ChartViewManagementController>& chartViewManagementController() const
    {
        return m_chartViewManagementController;
    }

    // The category bar.
    ScopeObject updateCategories();
    static platform::PredicateRef categoryPredicateWithSectionTitle(const QString& title);
    static ScopeObject representedObjectForContext(const QString& context, const platform::PredicateRef& object);
    void selectCategoryPredicate(const platform::PredicateRef& predicate);

    // disconnectObject commits and releases the items; cancelEdits discards pending edits.
    void disconnectObject() override;
    void cancelEdits() override;
    // The sender defaults to null so these can be called directly, as collectionViewMouseUp does.
    void doneEdit(const platform::ActionArgument& sender = nullptr);
    void cancelEdit(const platform::ActionArgument& sender = nullptr);

    // Rebuilt on every section enumeration by the grid.
    const QList<ChartAddCurveSection>& sections() const { return m_sections; }
    // Items whose tiles are on screen, by object identity.
    const QHash<const ChartAddCurveItemObject*, platform::Layer*>& visibleItems() const { return m_visibleItems; }
    QSizeF chartItemSize() const;

    platform::ArrayController* arrayController() const { return m_arrayController.get(); }
    // Returns null once the view tree has destroyed the grid.
    QZCollectionView* collectionV() const { return m_collectionView.data(); }
    QZScopeBarView* scopeBarView() const { return m_scopeBarView.data(); }
    platform::Button* addButton() const { return m_addButton.data(); }
    platform::Button* cancelButton() const { return m_cancelButton.data(); }

    // QZCollectionViewDelegate
    void collectionViewWillDisplayItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype,
                                       QZCollectionItemLayer* layer) override;
    void collectionViewWillRemoveItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype) override;
    bool collectionViewNeedsDisplayOfItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype,
                                          QZCollectionItemLayer* layer, bool isSelected, QPainter& painter) override;
    // Tiles show no badge.
    QString collectionViewNeedsBadgeForItem(QZCollectionView*, const platform::ObjectRef&, qsizetype,
                                            QZCollectionItemLayer*) override
    {
        return {};
    }
    // Mouse down, move, drag and move-away are ignored; only a double click on mouse up acts.
    void collectionViewMouseDown(QZCollectionView*, const platform::Event&, QPointF, const platform::ObjectRef&,
                                 qsizetype, QZCollectionItemLayer*, bool) override
    {
    }
    void collectionViewMouseUp(QZCollectionView* view, const platform::Event& event, QPointF, const platform::ObjectRef&,
                               qsizetype, QZCollectionItemLayer*, bool) override;
    void collectionViewMouseMoved(QZCollectionView*, const platform::Event&, QPointF, const platform::ObjectRef&,
                                  qsizetype, QZCollectionItemLayer*, bool) override
    {
    }
    void collectionViewMouseDragged(QZCollectionView*, const platform::Event&, QPointF, const platform::ObjectRef&,
                                    qsizetype, QZCollectionItemLayer*, bool) override
    {
    }
    void collectionViewMouseMovedAway(QZCollectionView*, const platform::Event*, const platform::ObjectRef&, qsizetype,
                                      QZCollectionItemLayer*, bool) override
    {
    }
    // Scrolling is always allowed, with no work at its start or end.
    bool collectionViewShouldStartScrolling(QZCollectionView*) override { return true; }
    void collectionViewWillStartScrolling(QZCollectionView*) override {}
    void collectionViewDidEndScrolling(QZCollectionView*) override {}
    // Selection arrives through the selectionIndexes binding instead of this callback.
    void collectionViewDidSelectItem(QZCollectionView*, const platform::ObjectRef&, QZCollectionItemLayer*, bool) override {}
    void collectionViewWillBeginEnumeratingSection(QZCollectionView*) override;
    qint64 collectionViewNeedsSectionIndexForItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype) override;
    double collectionViewHeightOfSectionWithIndex(QZCollectionView*, qsizetype) override { return kSectionHeight; }
    bool collectionViewNeedsDisplayOfSectionWithIndex(QZCollectionView* view, qsizetype section,
                                                      const platform::ObjectRef& firstItem, qsizetype firstItemIndex,
                                                      QZCollectionSectionLayer* layer, QPainter& painter) override;
    // Previews are built here, once the grid has placed its tiles.
    void collectionViewDidCompleteLayoutTransaction(QZCollectionView* view) override;

    // QZScopeBarDelegate
    void QZScopeBarDidSelectButton(QZScopeBar& bar, QZScopeBarButton& button) override;
    // Popups and drags from category buttons are ignored.
    void QZScopeBarDidSelectPopupForButton(QZScopeBar&, QZScopeBarButton&) override {}
    void QZScopeBarRequestsDragStartForButton(QZScopeBar&, QZScopeBarButton&, QPointF, const platform::Image&) override {}

protected:
    // Both are defined in the interface source.
    void loadView() override;
    void viewDidLoad() override;

private:
    void layoutScopeBar();
    void stopObservingSelection();
    void releaseItems();
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    // Keeps every wrapper alive. m_visibleItems uses raw pointers into this list, so its entries
    // are valid only while the list holds the objects.
    QList<ItemRef> m_items;
    std::shared_ptr<platform::ArrayController> m_arrayController;
    QList<ChartAddCurveSection> m_sections;
    // Section titles in order of appearance; an item without one has the null string.
    QStringList m_sectionIndex;
    std::shared_ptr<ChartViewManagementController> m_chartViewManagementController;
    std::shared_ptr<QZChartPreferences> m_chartPreferences;
    // The layers are borrowed from the grid and are dropped from the map when their tiles go away.
    QHash<const ChartAddCurveItemObject*, platform::Layer*> m_visibleItems;
    std::unique_ptr<CollectionItemController> m_collectionItemController;
    // When null, a chosen curve reaches no one.
    ChartAddCurveViewControllerDelegate* m_delegate = nullptr;
    std::unique_ptr<ChartAddCurveViewControllerDelegate> m_ownedDelegate;
    QZChartArea* m_contextArea = nullptr;
    // Inside the view tree, which may go first.
    QPointer<QZCollectionView> m_collectionView;
    QPointer<QZScopeBarView> m_scopeBarView;
    QPointer<platform::Button> m_addButton;
    QPointer<platform::Button> m_cancelButton;
    // True from the registration in viewDidLoad until stopObservingSelection.
    bool m_observingSelection = false;
};
