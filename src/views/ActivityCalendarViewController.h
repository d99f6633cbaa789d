#pragma once

#include "framework/calendar/QZCalendarDayDelegate.h"
#include "src/core/calc/TarvikDataStatus.h"
#include "src/views/ActivityCollectionBaseViewController.h"
#include "src/views/CollectionActivityController.h"
#include "src/views/CollectionEventController.h"

#include <QHash>
#include <QPointer>
#include <memory>

class QZCalendarView;
class TarvikDocumentPreferences;
class TarvikEvent;
namespace platform {
class QZArrayController;
}

// The calendar display of the main window: the filtered activities and all of the document's
// events as tiles on the days of a calendar, a summary of each unit's activities in its
// scratch area, and a new event from a click on a day's tab. The calendar's mode, order and
// scratch setting live in the document preferences. Windows place view(); the view tree owns
// the calendar from then on.
class ActivityCalendarViewController : public ActivityCollectionBaseViewController,
                                       public QZCalendarDayDelegate,
                                       public CollectionItemControllerDelegate,
                                       private platform::KeyValueObserver {
    PLATFORM_ACTION_TABLE
public:
    ActivityCalendarViewController(std::shared_ptr<TarvikData> data, TarvikDocumentPreferences* preferences);
    ~ActivityCalendarViewController() override;

    QZCalendarView* calendarView() const;
    TarvikDocumentPreferences* preferences() const { return m_preferences; }
    platform::ArrayController* combinedController() const;
    platform::ArrayController* eventController() const;
    const QList<platform::ObjectRef>& combinedContent() const { return m_combinedContent; }
    const platform::Ref<TarvikEvent>& contextEvent() const { return m_contextEvent; }
    void setContextEvent(const platform::Ref<TarvikEvent>& event) { m_contextEvent = event; }
    QRectF contextEventFrame() const { return m_contextEventFrame; }
    // The cached summary of the unit starting at the date; empty when there is none.
    StatusProperties unitSummaryForStartDate(platform::Date start) const { return m_unitSummaries.value(start.timeIntervalSinceReferenceDate()); }
    qsizetype observedItemCount() const { return m_observedCalendarItems.size(); }
    Activity* activityForWeatherData(const platform::Object* weather) const;

    // ---- base overrides ----
    platform::ArrayController* contentObjectsController() const override;
    void setupArrayController(bool activate, const platform::PredicateRef& predicate,
                              const std::optional<QList<platform::ObjectRef>>& selection) override;
    platform::ObjectRef currentObject() const override;
    QList<platform::ObjectRef> currentSelection() const override;
    void setCurrentSelection(const QList<platform::ObjectRef>& objects) override;
    QList<platform::ObjectRef> currentObjectCollection() const override;
    platform::View* collectionContainerView() const override;
    bool wantsSortOrderMenu() const override { return true; }
    bool wantsSortDescriptorMenu() const override { return false; }
    bool wantsActivityLapsMenuItem() const override { return true; }
    bool currentSortOrderAscending() const override;
    void setCurrentSortOrderAscending(bool ascending) override;
    bool validateMenuItem(platform::MenuItem& item) override;
    Anchor anchorFrameForActivity(const platform::ObjectRef& activity, const QString& action) const override;

    // The selection with the objects of one kind removed, or whole with `mixed` telling
    // whether it holds activities and events together.
    enum class ItemKind { None, Activities, Events };
    QList<platform::ObjectRef> currentSelectionExcludingItemKind(ItemKind excluded, bool* mixed = nullptr) const;
    platform::Ref<TarvikEvent> currentEvent() const;
    QList<platform::ObjectRef> currentEvents() const;
    // Edit and delete go to the events' or the activities' actions, for an unmixed selection only.
    void editCurrentActivity(const platform::ActionArgument& sender = nullptr);
    void deleteSelection(const platform::ActionArgument& sender = nullptr);
    // Anchors of popovers, in window coordinates; the zero rectangle for what is not shown.
    QRectF anchorFrameForEvent(const platform::Ref<TarvikEvent>& event) const;
    // A new event on the layer's day at the current time of day, handed to editNewEvent:.
    void editNewEventAtDayLayer(QZCalendarDayLayer& layer);
    static QList<platform::Ref<Activity>> filteredItemsRemovingEventsFromArray(const QZCalendarItems& items);
    void rearrangeCombinedContent();

    // QZCalendarDayDelegate
    void calendarViewWillDisplayItem(QZCalendarView* view, const QZCalendarItem& item, int index) override;
    void calendarViewWillRemoveItem(QZCalendarView* view, const QZCalendarItem& item, int index) override;
    void calendarViewDrawItem(QZCalendarView* view, const QZCalendarItem& item, QZCalendarDayLayer& layer,
                              QPainter& painter, const QRectF& rect, bool highlit, bool selected, int dayIndex) override;
    void calendarViewDidEnumerateUnit(QZCalendarView* view, QZCalendarUnitController& unit,
                                      const QZCalendarItems& items) override;
    void calendarViewDrawScratchArea(QZCalendarView* view, QPainter& painter, const QRectF& rect,
                                     QZCalendarUnitController& unit, const QZCalendarItems& unitItems) override;
    void calendarViewMouseDown(QZCalendarView* view, const platform::Event& event, QPointF location,
                               const QZCalendarItem& item, int index, QZCalendarDayLayer& layer, bool isSelected) override;
    void calendarViewMouseUp(QZCalendarView* view, const platform::Event& event, QPointF location,
                             const QZCalendarItem& item, int index, QZCalendarDayLayer& layer, bool isSelected,
                             const QRectF& itemRect) override;
    void calendarViewMouseMoved(QZCalendarView* view, const platform::Event& event, QPointF location,
                                const QZCalendarItem& item, int index, QZCalendarDayLayer& layer, bool isSelected) override;
    void calendarViewMouseDragged(QZCalendarView* view, const platform::Event& event, QPointF location,
                                  const QZCalendarItem& item, int index, QZCalendarDayLayer& layer, bool isSelected) override;
    void calendarViewMouseMovedAway(QZCalendarView* view, const platform::Event& event, const QZCalendarItem& item,
                                    int index, QZCalendarDayLayer& layer, bool isSelected) override;
    void calendarViewMouseDownAtDayActionLocation(QZCalendarView*, const platform::Event&, QZCalendarDayLayer&) override {}
    void calendarViewMouseUpAtDayActionLocation(QZCalendarView* view, const platform::Event& event,
                                                QZCalendarDayLayer& layer) override;
    void calendarViewDidSelectDay(QZCalendarView*, platform::Date, const platform::Event&, QZCalendarDayLayer&) override {}
    bool calendarViewShouldStartScrolling(QZCalendarView*) override { return true; }
    void calendarViewWillStartScrolling(QZCalendarView*) override {}
    void calendarViewDidEndScrolling(QZCalendarView*) override {}
    void calendarViewDidSelectItem(QZCalendarView*, const QZCalendarItem&, QZCalendarDayLayer&, const QRectF&) override {}

    // CollectionItemControllerDelegate
    void collectionItemControllerDidPressButton(CollectionItemController* controller, int button) override;

    // The renderers (for drawing the same tiles elsewhere, as the benchmark does).
    CollectionActivityController& activityRenderer() { return *m_collectionActivityController; }
    CollectionEventController& eventRenderer() { return *m_collectionEventController; }

protected:
    void loadView() override;

private:
    void setupCalendar();
    void stopFollowingData();
    void calendarViewDestroyed();
    void startObservingCalendarItem(const QZCalendarItem& item);
    void stopObservingCalendarItem(const QZCalendarItem& item);
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    // Points the renderer of the item's kind at it; answers that renderer (none for other items).
    CollectionItemController* setupItemControllerForItem(const QZCalendarItem& item, platform::Layer* layer, bool selected);
    void resetActivityController();
    template <typename Work>
    void withItemController(const QZCalendarItem& item, platform::Layer* layer, bool selected, Work&& work);
    // The rectangle of the item's layer in window coordinates, cut to the calendar; empty when hidden.
    QRectF anchorFrameInController(platform::Layer* layer, const QRectF& rect) const;
    bool selectionIsEditable() const;
    void sendUpResponderChain(const QString& action, const platform::ActionArgument& sender);

    TarvikDocumentPreferences* m_preferences = nullptr;
    QPointer<QZCalendarView> m_calendarView;
    QMetaObject::Connection m_calendarViewDestroyed;
    std::shared_ptr<platform::QZArrayController> m_activityController;
    std::shared_ptr<platform::ArrayController> m_eventController;
    std::shared_ptr<platform::ArrayController> m_combinedController;
    // Weak: an item gone meanwhile took its observations with it.
    QHash<platform::Object*, std::weak_ptr<platform::Object>> m_observedCalendarItems;
    // The weather record each observed activity had when its observation began: a record
    // replaced meanwhile still has its observations removed, and from the right object.
    QHash<Activity*, platform::Ref<platform::Object>> m_observedWeather;
    CollectionItemController* m_collectionItemController = nullptr;
    std::unique_ptr<CollectionActivityController> m_collectionActivityController;
    std::unique_ptr<CollectionEventController> m_collectionEventController;
    QList<platform::ObjectRef> m_combinedContent;
    platform::Ref<TarvikEvent> m_contextEvent;
    QRectF m_contextEventFrame;
    // Unit range start (seconds since the reference date) → the summary of its activities.
    QHash<double, StatusProperties> m_unitSummaries;
    bool m_observing = false;
};
