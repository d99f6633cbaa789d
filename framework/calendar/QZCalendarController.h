/*
 * Declares the calendar controller and the names of its two bindings. The class acts as calendar
 * object, unit owner, bindable, layer delegate, key-value observer and scope-bar delegate, so
 * units, layers, bindings, preferences and the scope bar all call back into this one object. Units
 * read items, the selection, the item date range and cached background images through the
 * unit-owner overrides. The private members hold the item indexes, the live and cached units,
 * scroll and drag state, hover tracking and the day marker.
 */
#pragma once

#include "framework/calendar/QZCalendarDateRange.h"
#include "framework/calendar/QZCalendarDayDelegate.h"
#include "framework/calendar/QZCalendarItems.h"
#include "framework/calendar/QZCalendarObject.h"
#include "framework/calendar/QZCalendarUnitController.h"
#include "framework/calendar/QZCalendarUnitOwner.h"
#include "framework/controls/QZScopeBar.h"
#include "platform/core/Calendar.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Layer.h"
#include "platform/ui/Binding.h"

#include <QHash>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class QZCalendarDayMarker;
class QZDateRangeFormatter;
namespace platform {
class DateFormatter;
class Event;
} // namespace platform

// Names of the calendar's two bindings.
inline const QString kQZCalendarContentBinding = QStringLiteral("content");
// exposedBindings returns both names, and bind, unbind and boundValueChanged compare against them.
inline const QString kQZCalendarSelectedObjectsBinding = QStringLiteral("selectedObjects");

// The engine behind QZCalendarView: indexes the bound items by the start of their day, fills the
// visible area with week or month units and reuses them, keeps the selection of items (written
// through the "selectedObjects" binding) or of one day, routes the mouse to units and to the
// delegate, scrolls by rows, by drag and by wheel with snapping, moves the selection with the
// keyboard and answers its scope bar. Root-layer coordinates are y-up; the view has the same
// bounds. Unit layout is in QZCalendarControllerLayout.cpp, scrolling in …Scrolling.cpp, keys,
// scope bar and display mode in …Navigation.cpp, mouse in …Mouse.cpp, chrome in …Chrome.cpp.
class QZCalendarController : public QZCalendarObject,
                             public QZCalendarUnitOwner,
                             public platform::Bindable,
                             public platform::LayerDelegate,
                             public platform::KeyValueObserver,
                             public QZScopeBarDelegate {
public:
    using Date = platform::Date;
    using UnitRef = QZCalendarUnitControllerRef;

    // Without a container layer the controller makes its own root layer.
    QZCalendarController(QZCalendarPreferencesRef preferences, platform::LayerRef containerLayer, QZCalendarView* containerView);
    ~QZCalendarController() override;
    // Not copyable: the controller registers its own address as an observer and as a layer
    // delegate.
    QZCalendarController(const QZCalendarController&) = delete;
    QZCalendarController& operator=(const QZCalendarController&) = delete;

    // What units ask.
    QZCalendarItems itemsForDay(Date day, bool sorted) const override;
    QZCalendarView* containerView() const override { return m_containerView; }
    const QZCalendarItemSet& currentSelectedObjects() const override { return m_currentSelectedObjects; }
    std::optional<QZCalendarDateRange> itemDateRange() const override { return m_itemDateRange; }
    // The controller itself is the object whose item date range changes are announced.
    platform::Object& itemDateRangeSubject() override { return *this; }
    // Images are keyed by exact size; a miss gives a default image.
    platform::Image unitBackgroundImageForSize(QSizeF size) const override;
    void setUnitBackgroundImage(const platform::Image& image, QSizeF size) override;

    // The view is not owned. The delegate receives it when a day is selected.
    void setContainerView(QZCalendarView* view) { m_containerView = view; }
    const platform::LayerRef& rootLayer() const { return m_rootLayer; }
    const platform::LayerRef& scopeLayer() const { return m_scopeLayer; }
    const platform::LayerRef& topFadeLayer() const { return m_topFadeLayer; }
    const platform::LayerRef& bottomFadeLayer() const { return m_bottomFadeLayer; }
    // Both dereference their pointer without a check, so the scope bar and the marker must exist.
    QZScopeBar& scopeBar() const { return *m_scopeBar; }
    QZCalendarDayMarker& dayMarker() const { return *m_dayMarker; }
    const platform::Calendar& calendar() const { return m_calendar; }
    bool isFirstResponder() const { return m_isFirstResponder; }
    // Only stored; setting it does not move focus.
    void setIsFirstResponder(bool first) { m_isFirstResponder = first; }
    QZCalendarDayDelegate* delegate() const { return m_delegate; }
    // The delegate is also handed to every live and cached unit.
    void setDelegate(QZCalendarDayDelegate* delegate);

    // Bindings "content" and "selectedObjects"; other names are ignored.
    QStringList exposedBindings() const override;
    void bind(const QString& binding, const platform::ObjectRef& object, const QString& keyPath,
              const QVariantMap& options = {}) override;
    void unbind(const QString& binding) override;
    // Both are empty when their binding is absent.
    QZCalendarItems arrangedObjects() const;
    QZCalendarItemSet selectedObjects() const;

    // Item index.
    const QZCalendarItemSet& itemIndex() const { return m_itemIndex; }
    // Keys are start-of-day dates, and days without items have no entry.
    const std::map<Date, QZCalendarItemSet>& dayItemIndex() const { return m_dayItemIndex; }
    Date dayIndexKeyForItemDate(Date date) const;
    // Compares the bound content with the index, updates the item date range and tells the units.
    void updateItems();
    // Unobserves and forgets every item, and tells the units they were removed.
    void removeAllItems();
    // Rescans every item to find the range. The overload below stores a given range and notifies
    // only when it changes.
    void setItemDateRange();
    void setItemDateRange(std::optional<QZCalendarDateRange> range);
    // How often the range was recomputed from every item (tests count it).
    int itemDateRangeRecomputations() const { return m_itemDateRangeRecomputations; }
    // Moves an indexed item between day sets when its date changes; either date may be missing.
    void observeDateChangeForItem(const QZCalendarItem& item, std::optional<Date> from, std::optional<Date> to);
    // Looks only at live units and returns null when no unit shows the date.
    QZCalendarUnitController* unitForDate(Date date) const;
    void setNeedsDisplayItem(const QZCalendarItem& item);
    QZCalendarDayLayer* layerRepresentingItem(const QZCalendarItem& item) const;

    // Selection.
    void setSelectedObject(const QZCalendarItem& item, bool addingToSelection);
    // Redraws the days whose selection changed, then makes the selection visible.
    void updateItemSelection();
    void clearSelection();
    void showDayMarkerAtLayer(QZCalendarDayLayer* dayLayer, QZCalendarUnitController* unit);
    void hideDayMarker();
    void clearDayLayerMarker() { hideDayMarker(); }
    void updateDayMarkerFrame();
    // Moves the marker to the layer and scrolls its unit fully into view. With notifyDelegate and
    // an event it also tells the delegate. A null layer or unit hides the marker.
    void setSelectedDayLayer(QZCalendarDayLayer* dayLayer, QZCalendarUnitController* unit, const platform::Event* event,
                             bool notifyDelegate);

    // Mouse (points in container-view coordinates; every handler answers false).
    QPointF pointInViewFromEvent(const platform::Event& event) const;
    platform::Layer* layerForPoint(QPointF point, QZCalendarUnitController** unit, QPointF* convertedPoint) const;
    bool mouseDown(const platform::Event& event);
    bool mouseUp(const platform::Event& event);
    bool mouseMoved(const platform::Event& event);
    bool mouseEntered(const platform::Event& event);
    bool mouseExited(const platform::Event& event);
    bool mouseDragged(const platform::Event& event);
    void respondToClickOrTapAtPoint(QPointF point, const platform::Event& event);
    void respondToClickOrTapEndAtPoint(QPointF point, double timestamp, const platform::Event& event);
    void respondToMoveAtPoint(QPointF point, const platform::Event& event);
    void respondToMouseExit(const platform::Event* event, bool animated);
    // True when the drag scrolls the units.
    bool respondToMouseDragToPoint(QPointF point, double distance, double timestamp, const platform::Event& event);
    void selectItemAtPoint(QPointF point, const platform::Event& event);

    // Unit geometry and dates.
    QSizeF unitSizeForContentSize(QSizeF size) const;
    QSizeF numberOfUnitsForContentSize(QSizeF size, int* columns, int* rows, int* topRows) const;
    double topRowsHeight() const;
    Date unitReferenceDateRelativeToDate(Date date, qint64 offset) const;
    Date unitReferenceDateRelativeToDate(Date date, int direction, int unitsPerRow, int column, int row) const;
    // The reference date one unit after date.
    Date nextUnitReferenceDateFromDate(Date date) const { return unitReferenceDateRelativeToDate(date, 1); }
    void normalizeAndSetReferenceDate(std::optional<Date> date);

    // Unit life.
    const std::vector<UnitRef>& units() const { return m_units; }
    const std::vector<UnitRef>& unitCache() const { return m_unitCache; }
    std::optional<Date> referenceDate() const { return m_calendarReferenceDate; }
    // Always rebuilds the units inside a transaction.
    void setReferenceDate(Date date) { updateUnitsWithNewReferenceDate(date, true); }
    void updateReferenceDate();
    void updateUnitsWithNewReferenceDate(std::optional<Date> date, bool usingTransaction);
    void layoutUnits(bool usingTransaction);
    UnitRef makeUnit(const QRectF& frame, Date date, bool hidden, bool usingTransaction);
    UnitRef makeNewUnit(const QRectF& frame, Date date, bool hidden);
    UnitRef unitByDate(Date date) const;
    UnitRef removeUnitFromCacheByDate(Date date);
    void moveUnitsToCache();
    void moveOffscreenUnitsToCache();
    void cleanCache();
    void cleanupUnits(bool usingTransaction);
    void hideOffScreenUnits(bool usingTransaction);
    void makeScratchLayerVisible(bool visible);
    void deactivateScratchLayersExceptInUnit(QZCalendarUnitController* unit, bool animated);

    // Scrolling (QZCalendarControllerScrolling.cpp).
    void scrollUp();
    void scrollDown();
    // Aliases for scrollUp and scrollDown.
    void goBackward() { scrollUp(); }
    void goForward() { scrollDown(); }
    void scrollToToday();
    bool scrollWithDirection(int direction, int rows, std::function<void()> completion);
    bool autoScroll(int direction, double offset, int rows, int startRow, std::function<void()> completion);
    void insertUnitsForScrollDirection(int direction, Date referenceDate, const QRectF& referenceFrame, int rows, int startRow);
    void stopScrolling();
    void addToScrollOffset(double offset);
    void finalizeUnitDrag();
    bool scrollInProgress() const { return m_scrollInProgress; }
    bool isDraggingUnits() const { return m_draggingUnits; }
    bool dragInProgress() const { return m_dragInProgress; }
    QZCalendarUnitController* referenceUnitForScrollDirection(int direction, bool inUnitsFrame) const;
    QZCalendarUnitController* topUnit() const { return referenceUnitForScrollDirection(-1, true); }
    bool isFramePartiallyCutOffAndAtTop(const QRectF& frame) const;
    bool isFramePartiallyCutOffAndNotAtTop(const QRectF& frame) const;
    bool isUnitFullyVisible(const QZCalendarUnitController& unit) const;
    void makeUnitFullyVisible(const QZCalendarUnitController& unit);
    int scrollDirectionAndReferenceFrameForTargetDate(Date target, Date* referenceDate, QRectF* frame) const;
    qint64 numberOfUnitsFromDate(Date from, Date to) const;
    qint64 numberOfRowsFromDate(Date from, Date to) const;
    void scrollToDate(std::optional<Date> date, std::function<void()> completion);
    void scrollToUnitContainingDate(std::optional<Date> date);
    void makeSelectionVisible(bool force);
    void makeSelectionVisibleWithDelay(double seconds);
    void makeItemRangeVisible(std::function<void()> completion);
    bool scrollWheel(const platform::Event& event);

    // Keyboard, scope bar and display mode (QZCalendarControllerNavigation.cpp).
    bool keyDown(const platform::Event& event);
    bool moveSelectionWithDirection(int direction);
    QZCalendarItem nextItemForSelectionWithCursorDirection(int direction) const;
    void changeDisplayMode();
    void QZScopeBarDidSelectButton(QZScopeBar& bar, QZScopeBarButton& button) override;
    // Popups and button drags are not handled: both callbacks do nothing.
    void QZScopeBarDidSelectPopupForButton(QZScopeBar&, QZScopeBarButton&) override {}
    void QZScopeBarRequestsDragStartForButton(QZScopeBar&, QZScopeBarButton&, QPointF, const platform::Image&) override {}
    QZScopeBarButton* weekButton() const { return m_weekButton; }
    QZScopeBarButton* monthButton() const { return m_monthButton; }
    QZScopeBarButton* miniButton() const { return m_miniButton; }
    QZScopeBarButton* scratchAreaButton() const { return m_scratchAreaButton; }
    QZScopeBarButton* backButton() const { return m_backButton; }
    QZScopeBarButton* forwardButton() const { return m_forwardButton; }
    QZScopeBarButton* todayButton() const { return m_todayButton; }

    // Chrome (QZCalendarControllerChrome.cpp).
    void setFrame(const QRectF& frame);
    double topBorder() const { return m_currentTopBorder; }
    void setTopBorder(double border, bool willLayoutLater);
    void updateComponentsWithBounds(const QRectF& bounds, bool animated);
    void layoutComponentsWithBounds(const QRectF& bounds);
    QRectF currentUnitsFrame() const { return m_currentUnitsFrame; }
    QRectF scopeBarFrame() const { return m_scopeBarFrame; }
    QRectF currentVisibleUnitsFrame() const;
    void drawLayer(platform::Layer& layer, QPainter& painter) override;
    std::optional<platform::ActionRef> actionForLayer(platform::Layer& layer, const QString& key) override;
    // Every layer inherits the contents scale.
    bool shouldInheritContentsScale(platform::Layer&, double) override { return true; }
    void drawFadeLayerInRect(QPainter& painter, const QRectF& rect, double angle) const;
    // How many unit layouts ran (tests count them).
    int layoutCount() const { return m_layoutCount; }

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

protected:
    void boundValueChanged(const QString& binding) override;

private:
    const QZCalendarVisualConfigurationValues& values() const;
    double rowDuration() const;
    void setupScopeBar();
    void addItemToIndex(const QZCalendarItem& item);
    void removeItemFromIndex(const QZCalendarItem& item);
    void addItem(const QZCalendarItem& item, Date key);
    void removeItem(const QZCalendarItem& item, Date key);
    void notifyUnitsOfRemovedItems(const QZCalendarItems& removed, const QZCalendarItems& added);
    void forEachUnitAndCachedUnit(const std::function<void(QZCalendarUnitController&)>& work) const;
    void setBoundsOfLayer(const platform::LayerRef& layer, const QRectF& frame);
    void mouseMovedToUnit(QZCalendarUnitController* unit, const QZCalendarItem& item, QZCalendarDayLayer* itemLayer,
                          const platform::Event* event, QPointF convertedPoint);
    void deactivateAllScratchLayers(bool animated) { deactivateScratchLayersExceptInUnit(nullptr, animated); }
    void delayedMakeSelectionVisibleExpired(qint64 request);
    bool referenceData(int direction, bool inUnitsFrame, Date* date, QRectF* frame) const;
    void scheduleFinalizeUnitDrag();

    // Not owned, and may be null.
    QZCalendarView* m_containerView = nullptr;
    // Makes the day keys; it comes from the current calendar with a custom first weekday.
    platform::Calendar m_calendar;
    std::shared_ptr<platform::DateFormatter> m_dateFormatter;
    std::shared_ptr<QZDateRangeFormatter> m_dateRangeFormatter;
    platform::LayerRef m_rootLayer;
    platform::LayerRef m_scopeLayer;
    platform::LayerRef m_topFadeLayer;
    platform::LayerRef m_bottomFadeLayer;
    platform::Layer* m_dragLayer = nullptr;
    QZCalendarDayDelegate* m_delegate = nullptr;
    // Released explicitly in the destructor, after the units and the marker.
    std::unique_ptr<QZScopeBar> m_scopeBar;
    // Each button starts null. The scratch-area button is dereferenced whenever the scratch-layer
    // preferences change.
    QZScopeBarButton* m_miniButton = nullptr;
    QZScopeBarButton* m_monthButton = nullptr;
    QZScopeBarButton* m_weekButton = nullptr;
    QZScopeBarButton* m_scratchAreaSeparator = nullptr;
    QZScopeBarButton* m_scratchAreaButton = nullptr;
    QZScopeBarButton* m_backButton = nullptr;
    QZScopeBarButton* m_forwardButton = nullptr;
    QZScopeBarButton* m_todayButton = nullptr;
    // The selection last shown. updateItemSelection compares the bound selection with it to find
    // the days to redraw.
    QZCalendarItemSet m_currentSelectedObjects;
    QZCalendarItemSet m_itemIndex;
    // Items whose date became nil: observed, in no day set, until they have a date again.
    QZCalendarItemSet m_undatedItems;
    // Ordered by day, each set holding the items filed under that start of day.
    std::map<Date, QZCalendarItemSet> m_dayItemIndex;
    // Unset until a range is computed; a later scan that finds no dated item keeps the old range.
    std::optional<QZCalendarDateRange> m_itemDateRange;
    // Counts full rescans and first ranges taken from added items.
    int m_itemDateRangeRecomputations = 0;
    bool m_isFirstResponder = false;
    QRectF m_currentUnitsFrame;
    QRectF m_scopeBarFrame;
    std::vector<UnitRef> m_units;
    std::vector<UnitRef> m_unitCache;
    std::optional<Date> m_calendarReferenceDate;
    bool m_scrollInProgress = false;
    quint64 m_scrollGeneration = 0;
    bool m_draggingUnits = false;
    QPointF m_lastMouseDownPoint;
    QPointF m_lastDragPoint;
    bool m_dragInProgress = false;
    // Cleared in the destructor before the units are released.
    QZCalendarUnitController* m_mouseMovedUnit = nullptr;
    QZCalendarItem m_mouseMovedItem;
    QZCalendarDayLayerRef m_mouseMovedItemLayer;
    // Keys are exact (width, height) pairs.
    std::map<std::pair<double, double>, platform::Image> m_unitBackgroundImages;
    // The destructor detaches it from its unit and day layer and removes its layer.
    std::shared_ptr<QZCalendarDayMarker> m_dayMarker;
    QRectF m_currentFrameRect;
    double m_currentTopBorder = 0;
    qint64 m_delayedMakeSelectionVisibleCounter = 0;
    // Cancelled in the destructor, before the items are unobserved.
    platform::DelayedCall m_pendingFinalizeUnitDrag;
    int m_layoutCount = 0;
    // Set while bind() indexes the content, which runs even when a rearrangement is pending.
    bool m_bindingContent = false;
    // Lets delayed work find out that the controller went away.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
