#pragma once

#include "framework/controls/QZCollectionViewDelegate.h"
#include "src/views/ActivityCollectionBaseViewController.h"
#include "src/views/ActivityCollectionSections.h"
#include "src/views/CollectionActivityController.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <memory>

class QZCollectionView;
namespace platform {
class QZArrayController;
}
class TarvikDocumentPreferences;

// The tile grid of the main window: one layer-drawn tile per activity, in sections by the
// group-by key. One renderer draws every tile and header; only on-screen tiles hold their
// activity's track. Windows place view() (the tile view, wrapped like every list display):
// the view tree owns it from then on, and the grid stops following the data when it is gone.
class ActivityCollectionViewController : public ActivityCollectionBaseViewController,
                                         public QZCollectionViewDelegate,
                                         public CollectionItemControllerDelegate,
                                         private platform::KeyValueObserver {
    PLATFORM_ACTION_TABLE
public:
    explicit ActivityCollectionViewController(std::shared_ptr<TarvikData> data);
    ~ActivityCollectionViewController() override;

    QZCollectionView* collectionV() const { return m_collectionView.data(); }
    CollectionActivityController& activityController() { return *m_activityController; }
    platform::View* collectionContainerView() const override;
    platform::ArrayController* contentObjectsController() const override;
    platform::ObjectRef currentObject() const override;
    QList<platform::ObjectRef> currentSelection() const override;
    void setCurrentSelection(const QList<platform::ObjectRef>& objects) override;
    QList<platform::ObjectRef> currentObjectCollection() const override;
    // The popover anchor of a tile button in window coordinates: the button the action
    // edits, or the tile's content with primaryAnchorNotAvailable; empty when off screen.
    Anchor anchorFrameForActivity(const platform::ObjectRef& activity, const QString& action) const override;
    static int buttonForAction(const QString& action);

    // The document's grid settings: group-by and sort keys and orders, the display mode.
    TarvikDocumentPreferences* preferences() const { return m_preferences; }
    void setPreferences(TarvikDocumentPreferences* preferences);
    const QList<platform::SortDescriptorRef>& sortDescriptors() const { return m_sortDescriptors; }
    void updateCurrentSortDescriptor();
    // Menu commands: a one-time animation and selection scroll, then the stored mode.
    void setStandardDisplayMode(const platform::ActionArgument& = {}) { storeDisplayMode(0); }
    void setCompactDisplayMode(const platform::ActionArgument& = {}) { storeDisplayMode(1); }
    void setEssentialDisplayMode(const platform::ActionArgument& = {}) { storeDisplayMode(2); }
    std::shared_ptr<platform::Menu> displayModeMenu() const;
    void addCustomMenuItemsToMenu(platform::Menu& menu) override;
    bool validateMenuItem(platform::MenuItem& item) override;

    bool wantsGroupByMenu() const override { return true; }
    bool wantsSortOrderMenu() const override { return true; }
    bool wantsSortDescriptorMenu() const override { return true; }
    bool wantsActivityLapsMenuItem() const override { return true; }
    std::optional<QString> currentGroupByDescriptorKey() const override;
    void setCurrentGroupByDescriptorKey(const std::optional<QString>& key) override;
    bool currentGroupByOrderAscending() const override;
    void setCurrentGroupByOrderAscending(bool ascending) override;
    std::optional<QString> currentSortDescriptorKey() const override;
    void setCurrentSortDescriptorKey(const std::optional<QString>& key) override;
    bool currentSortOrderAscending() const override;
    void setCurrentSortOrderAscending(bool ascending) override;

    // 0 standard, 1 compact, 2 essential; other modes are ignored.
    void setDisplayMode(int mode);
    static QSizeF itemSizeForDisplayMode(int mode);
    void setGroupByKey(const std::optional<QString>& key);
    const ActivityCollectionSectionIndex& sectionIndex() const { return m_sections; }
    qsizetype observedActivityCount() const { return m_observedActivities.size(); }
    // The action a tile button sends up the responder chain; empty for other numbers.
    static QString actionForButton(int button);

    // QZCollectionViewDelegate
    void collectionViewWillDisplayItem(QZCollectionView* view, const platform::ObjectRef& item, qsizetype index,
                                       QZCollectionItemLayer* layer) override;
    void collectionViewWillRemoveItem(QZCollectionView* view, const platform::ObjectRef& item, qsizetype index) override;
    bool collectionViewNeedsDisplayOfItem(QZCollectionView* view, const platform::ObjectRef& item, qsizetype index,
                                          QZCollectionItemLayer* layer, bool isSelected, QPainter& painter) override;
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
    bool collectionViewShouldStartScrolling(QZCollectionView*) override { return true; }
    void collectionViewWillStartScrolling(QZCollectionView*) override {}
    void collectionViewDidEndScrolling(QZCollectionView*) override {}
    void collectionViewDidSelectItem(QZCollectionView*, const platform::ObjectRef&, QZCollectionItemLayer*, bool) override {}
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
    void loadView() override;

private:
    void storeDisplayMode(int mode);
    void stopFollowingData();
    void collectionViewDestroyed();
    void startObservingActivity(Activity& activity);
    void stopObservingActivity(Activity& activity);
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    template <typename Work>
    void withRenderer(const platform::ObjectRef& item, platform::Layer* layer, bool selected, Work&& work) const;

    std::shared_ptr<platform::QZArrayController> m_arrayController;
    // Ours until a window's view tree takes it; null once that tree has deleted it.
    QPointer<QZCollectionView> m_collectionView;
    QMetaObject::Connection m_collectionViewDestroyed;
    bool m_observingSelection = false;
    bool m_observingUnitOptions = false;
    std::unique_ptr<CollectionActivityController> m_activityController;
    ActivityCollectionSectionIndex m_sections;
    QSet<Activity*> m_observedActivities;
    TarvikDocumentPreferences* m_preferences = nullptr;
    QList<platform::SortDescriptorRef> m_sortDescriptors;
    // The weather record each observed activity had when its observation began: a record
    // replaced meanwhile still has its observations removed, and from the right object.
    QHash<Activity*, platform::Ref<platform::Object>> m_observedWeather;
};
