/*
 * Declares the dashboard page's controller and how it holds everything the page uses. The
 * controller is itself the delegate of the type-tile collection view, the timeline view controller
 * and the variable-configuration pop-up. It also receives key-value observation callbacks through
 * a private base. Document data, preferences and the data, chart, interval and status controllers
 * are held as shared_ptr. Helpers used only here are held as unique_ptr. Views are reached through
 * QPointers because the view tree owns them, so the view accessors return null both before loading
 * and after the tree deletes a view.
 */
#pragma once

#include "framework/chart/QZChartView.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewDelegate.h"
#include "framework/controls/QZStatusTextView.h"
#include "framework/controls/QZTimelineObjectsBackgroundDrawer.h"
#include "framework/controls/QZTimelineView.h"
#include "framework/controls/QZTimelineViewController.h"
#include "platform/core/Calendar.h"
#include "platform/core/Object.h"
#include "platform/core/Predicate.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Weak.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentVariableConfigurationController.h"
#include "src/windows/DashboardViewControllerDelegate.h"

#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

class ChartViewManagementController;
class CollectionActivityTypeController;
class DashboardDataController;
class DashboardHostView;
class DashboardIntervalViewController;
class DashboardStatusViewController;
class DashboardViewLayoutManager;
class TarvikData;
class TarvikDocumentDashboardPreferences;

namespace platform {
class ArrayController;
} // namespace platform

// Declared inline, so every translation unit sees one array at one address; a pointer to it can be
// compared against the context argument of observeValueForKeyPath.
inline const char kDashboardViewControllerActivitiesChangeContext[] = "kDashboardViewControllerActivitiesChangeContext";
inline const char kDashboardViewControllerSelectedActivityTypesChangeContext[] =
    "kDashboardViewControllerSelectedActivityTypesChangeContext";

// The dashboard page of a document, built in code: a timeline of the whole history with the
// shown period (A) and the compared one (B), the interval header and status tiles comparing
// them, a history chart of the shown period and a column of activity-type tiles that filters
// everything. Periods, tile order and type selection live in the document's dashboard
// preferences, so a reopened page shows what the last one did. A document without
// activities gets only a centred message and observes nothing.
class DashboardViewController : public platform::ViewController,
                                public QZCollectionViewDelegate,
                                public QZTimelineViewControllerDelegate,
                                public TarvikDocumentVariableConfigurationControllerDelegate,
                                private platform::KeyValueObserver {
public:
    using OptionalDate = std::optional<platform::Date>;
    // DashboardLayoutMetrics starts from the same 60 × 60 size and 4 × 4 spacing. The layout
    // manager replaces those defaults with the collection view's own values whenever a collection
    // view is registered, so the view's settings are what the layout actually uses.
    static constexpr QSizeF kTypeItemSize{60, 60};
    static constexpr QSizeF kTypeItemSpacing{4, 4};
    // Only the column count of the status grid. DashboardViewLayoutManager computes the grid's
    // height from its own kStatusRows (3), so changing this value alone leaves the reserved height
    // unchanged.
    static constexpr int kStatusColumns = 3;

    // The data pointer is shared with the caller, while the delegate pointer is stored in a
    // platform::WeakPtr rather than as an owning reference.
    DashboardViewController(std::shared_ptr<TarvikData> data, DashboardViewControllerDelegate* delegate);
    // Defined out of line, where the forward-declared types held by std::unique_ptr
    // (CollectionActivityTypeController, DashboardViewLayoutManager) are complete. Their deleters
    // need the full definitions at that point.
    ~DashboardViewController() override;

    // Returns a reference to the stored shared_ptr, so reading it adds no owner; copy the pointer
    // to keep the data beyond the page's lifetime.
    const std::shared_ptr<TarvikData>& tarvikData() const { return m_data; }
    DashboardViewControllerDelegate* delegate() const { return m_delegate.get(); }
    const std::shared_ptr<TarvikDocumentDashboardPreferences>& preferences() const { return m_preferences; }
    DashboardDataController* dataController() const { return m_dataController.get(); }
    ChartViewManagementController* chartController() const { return m_chartController.get(); }
    const platform::Calendar& calendar() const { return m_calendar; }
    const std::optional<TarvikActivityTypes::TypeList>& usedActivityTypes() const { return m_usedActivityTypes; }
    // Raw access to a controller owned only by this page: it is destroyed with the page and must
    // not be deleted or kept longer by callers.
    TarvikDocumentVariableConfigurationController* variableConfigurationController() const
    {
        return m_variableConfigurationController.get();
    }
    static QStringList defaultStatusKeys();

    // ---- views (loaded on first use of view()) ----
    DashboardHostView* hostView() const;
    // Each of these reads a QPointer, so it yields null until the view is built and again once the
    // view tree has deleted that view; callers must check before use.
    QZTimelineView* timelineView() const { return m_timelineView.data(); }
    QZCollectionView* collectionV() const { return m_collectionView.data(); }
    platform::PopUpButton* configurationsPopup() const { return m_configurationsPopup.data(); }
    QZChartView* chartView() const { return m_chartView.data(); }
    QZStatusTextView* emptyStatusView() const { return m_emptyStatusView.data(); }
    platform::ArrayController* activitiesController() const { return m_activitiesController.get(); }
    platform::ArrayController* activityTypesArrayController() const { return m_activityTypesController.get(); }
    DashboardIntervalViewController* intervalController() const { return m_intervalController.get(); }
    DashboardStatusViewController* statusController() const { return m_statusController.get(); }
    DashboardViewLayoutManager* layoutManager() const { return m_layoutManager.get(); }

    // Makes the host the window's first responder, so that Escape reaches it.
    void viewDidAppear();

    // ---- state ----
    TarvikActivityTypes::TypeList selectedActivityTypes() const;
    void saveActivityTypeSelection();
    void setupTimeline();
    void updateActivityInfo();
    void updateChart();
    static platform::PredicateRef predicateWithDateNotNil();

    // ---- QZCollectionViewDelegate ----
    void collectionViewWillDisplayItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype,
                                       QZCollectionItemLayer*) override;
    void collectionViewWillRemoveItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype) override;
    bool collectionViewNeedsDisplayOfItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype index,
                                          QZCollectionItemLayer* layer, bool isSelected, QPainter& painter) override;
    // Every tile gets an empty badge string, so no badge is drawn.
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
    // The tile column may always scroll, and neither the start nor the end of scrolling needs any
    // reaction here.
    bool collectionViewShouldStartScrolling(QZCollectionView*) override { return true; }
    void collectionViewWillStartScrolling(QZCollectionView*) override {}
    void collectionViewDidEndScrolling(QZCollectionView*) override {}
    // The selection reaches the page through the bindings.
    void collectionViewDidSelectItem(QZCollectionView*, const platform::ObjectRef&, QZCollectionItemLayer*, bool) override {}

    // ---- QZTimelineViewControllerDelegate ----
    void timelineViewControllerSelectionDidChange(QZTimelineViewController& controller, platform::Date start,
                                                  platform::Date end) override;
    void timelineViewControllerSelectionBDidChange(QZTimelineViewController& controller, platform::Date start,
                                                   platform::Date end) override;
    void timelineViewControllerWantsBackgroundDrawnInRect(QZTimelineViewController& controller, QPainter& painter,
                                                          const QRectF& rect) override;

    // ---- TarvikDocumentVariableConfigurationControllerDelegate ----
    // The pop-up offers no editing: only switching the active configuration does anything.
    void variableConfigurationControllerRequestsEditConfigurationItemWithKey(TarvikDocumentVariableConfigurationController&,
                                                                            const QString&, const QString&, bool) override
    {
    }
    void variableConfigurationControllerRequestsNewConfiguration(TarvikDocumentVariableConfigurationController&) override {}
    void variableConfigurationControllerRequestsRemovalOfActiveConfiguration(TarvikDocumentVariableConfigurationController&) override
    {
    }
    void variableConfigurationControllerRequestsSetActiveConfigurationKey(TarvikDocumentVariableConfigurationController& controller,
                                                                        const std::optional<QString>& key) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    bool hasActivities() const;
    void loadEmptyMessage(DashboardHostView& host);
    void setupTypeTiles();
    void setupChartView();
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    template <typename Work>
    void withTileController(const platform::ObjectRef& item, QZCollectionItemLayer* layer, bool selected, Work&& work);

    std::shared_ptr<TarvikData> m_data;
    platform::WeakPtr<DashboardViewControllerDelegate> m_delegate;
    std::shared_ptr<TarvikDocumentDashboardPreferences> m_preferences;
    std::shared_ptr<DashboardDataController> m_dataController;
    std::shared_ptr<ChartViewManagementController> m_chartController;
    platform::Calendar m_calendar;
    std::optional<TarvikActivityTypes::TypeList> m_usedActivityTypes;
    // The unique_ptr members from here on are owned by this page alone and destroyed with it;
    // their accessors hand out raw pointers that must not outlive the page.
    std::unique_ptr<TarvikDocumentVariableConfigurationController> m_variableConfigurationController;
    std::shared_ptr<platform::ArrayController> m_activitiesController;
    std::shared_ptr<platform::ArrayController> m_activityTypesController;
    std::unique_ptr<CollectionActivityTypeController> m_activityTypeController;
    std::unique_ptr<QZTimelineObjectsBackgroundDrawer> m_timelineBackgroundDrawer;
    // Held as shared_ptr because DashboardViewLayoutManager keeps its own shared reference to
    // each, through setIntervalController and setStatusController. Each controller therefore lives
    // as long as either owner holds it.
    std::shared_ptr<DashboardIntervalViewController> m_intervalController;
    std::shared_ptr<DashboardStatusViewController> m_statusController;
    // The manager installs a frame-change handler on the host that captures its own this, and its
    // destructor removes that handler. Destroying the manager before the host therefore leaves no
    // dangling callback.
    std::unique_ptr<DashboardViewLayoutManager> m_layoutManager;
    // Inside the view tree, which may go first.
    QPointer<QZTimelineView> m_timelineView;
    QPointer<QZCollectionView> m_collectionView;
    QPointer<platform::PopUpButton> m_configurationsPopup;
    QPointer<QZChartView> m_chartView;
    QPointer<QZStatusTextView> m_emptyStatusView;
    bool m_observing = false;
};
