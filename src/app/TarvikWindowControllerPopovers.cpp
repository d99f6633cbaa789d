// The main window's popovers: where they point, which one stays open (the sticky one), how they
// close, the commands that open them and the calendar events they edit.
#include "src/app/TarvikWindowController.h"

#include "src/charts/TrackViewController.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEvents.h"
#include "src/core/model/Activity.h"
#include "src/core/model/TrackPointMarker.h"
#include "src/views/ActivityCalendarViewController.h"
#include "src/views/ActivityCollectionBaseViewController.h"
#include "src/views/ActivityDetailsWindowController.h"
#include "src/views/ActivityLapDetailsWindowController.h"
#include "src/views/ActivityLapsWindowController.h"
#include "src/views/ActivityOptionsWindowController.h"
#include "src/views/ActivityOutlineViewController.h"
#include "src/views/ActivityTypesChooserController.h"
#include "src/views/EventDetailsWindowController.h"
#include "src/views/SegmentDetailsWindowController.h"
#include "src/views/SegmentOutlineViewController.h"
#include "src/views/TrackPointMarkerWindowController.h"
#include "src/views/WeatherDetailsWindowController.h"
#include "src/windows/ActivityEquipmentViewController.h"
#include "src/windows/AthleteDetailsWindowController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZShapeWindow.h"
#include "framework/map/QZMapCoordinate.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Event.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/View.h"

using platform::ActionArgument;

namespace {

// The action names also act as opener tags. addPopoverActions registers them,
// showAuxiliaryWindowWithController compares the selector it gets against some of them to choose
// the anchor, and anchorFrameForActivities passes the selector on to the display.
const QString kPopoverOpenerEditCurrentActivity = QStringLiteral("editCurrentActivity:");
const QString kPopoverOpenerShowCurrentActivityLaps = QStringLiteral("showCurrentActivityLaps:");
const QString kPopoverOpenerShowCurrentActivityEquipment = QStringLiteral("showCurrentActivityEquipment:");
const QString kPopoverOpenerShowCurrentActivityOptions = QStringLiteral("showCurrentActivityOptions:");
const QString kPopoverOpenerEditCurrentActivityType = QStringLiteral("editCurrentActivityType:");
const QString kPopoverOpenerShowCurrentActivityWeather = QStringLiteral("showCurrentActivityWeather:");
const QString kPopoverOpenerShowCurrentCoordinateWeather = QStringLiteral("showCurrentCoordinateWeather:");
const QString kPopoverOpenerShowAthleteDetails = QStringLiteral("showAthleteDetails:");
const QString kPopoverOpenerSearchFieldSearchButtonClicked = QStringLiteral("searchFieldSearchButtonClicked:");
const QString kPopoverOpenerShowSegmentDetails = QStringLiteral("showSegmentDetails:");
// Matches no special anchor.
const QString kPopoverOpenerNilSymbol = QStringLiteral("nilSymbol");

// The lap popover that the user switched to the other kind opens again this much later.
constexpr double kLapPopoverReopenDelay = 0.01;
// A point inside a display's view that is this size or smaller stays a rectangle.
constexpr double kPopoverFallbackAnchorMaxWidth = 100.0;
constexpr double kPopoverFallbackAnchorMaxHeight = 20.0;
// The toolbar anchors grow by this much above and below.
constexpr double kPopoverToolbarAnchorOutset = 15.0;

// Sticky popovers stay open when key is lost, get this window as their delegate, and are
// remembered in m_currentStickyDetailWindowController. The test goes by dynamic type, so a
// subclass of any of the three kinds counts as sticky too.
bool isStickyPopover(const QZShapeWindowController* controller)
{
    return dynamic_cast<const ActivityDetailsWindowController*>(controller)
           || dynamic_cast<const ActivityLapDetailsBaseWindowController*>(controller)
           || dynamic_cast<const AthleteDetailsWindowController*>(controller);
}

// Precedence: a forced min-Y edge wins, then anchor mode 1 gives max-X for any controller, then
// the controller's type decides. For example, a weather popover opened from the track view's
// coordinate (mode 1) gets max-X, and one opened for an activity in mode 0 gets max-Y.
unsigned preferredEdgeOfPopover(const QZShapeWindowController* controller, int anchorMode, bool forceMinYEdge)
{
    if (forceMinYEdge)
        return QZMinYEdge;
    if (anchorMode == 1)
        return QZMaxXEdge;
    if (dynamic_cast<const ActivityDetailsWindowController*>(controller)
        || dynamic_cast<const ActivityOptionsWindowController*>(controller))
        return QZMaxXEdge;
    if (dynamic_cast<const WeatherDetailsWindowController*>(controller)
        || dynamic_cast<const SegmentDetailsWindowController*>(controller))
        return QZMaxYEdge;
    return QZMinYEdge;
}

// A display's whole view narrowed towards a point, as the anchor of activities it cannot show.
QRectF narrowedFallbackAnchor(QRectF rect)
{
    // Each side is handled on its own, and a rect up to 100 by 20 passes unchanged. Trace: x 20,
    // width 300 moves left by trunc(200 / 2) = 100, so the left edge is 120 and the width is 0. A
    // height of exactly 20 stays as it is.
    if (rect.width() > kPopoverFallbackAnchorMaxWidth) {
        rect.moveLeft(rect.x() + std::trunc((rect.width() - kPopoverFallbackAnchorMaxWidth) / 2.0));
        rect.setWidth(0.0);
    }
    if (rect.height() > kPopoverFallbackAnchorMaxHeight) {
        rect.moveTop(rect.y() + std::trunc((rect.height() - kPopoverFallbackAnchorMaxHeight) / 2.0));
        rect.setHeight(0.0);
    }
    return rect;
}

} // namespace

// Each opener tag is bound to its handler here. editAthlete, editNewEvent, editCurrentEvent,
// deleteCurrentEvents and assignEquipment use literal names that nothing in the anchor logic
// compares against.
void TarvikWindowController::addPopoverActions(platform::ActionTableBuilder<TarvikWindowController>& builder)
{
    builder.action(kPopoverOpenerEditCurrentActivity, &TarvikWindowController::editCurrentActivity)
        .action(kPopoverOpenerShowCurrentActivityLaps, &TarvikWindowController::showCurrentActivityLaps)
        .action(kPopoverOpenerShowCurrentActivityEquipment, &TarvikWindowController::showCurrentActivityEquipment)
        .action(kPopoverOpenerShowCurrentActivityOptions, &TarvikWindowController::showCurrentActivityOptions)
        .action(kPopoverOpenerEditCurrentActivityType, &TarvikWindowController::editCurrentActivityType)
        .action(kPopoverOpenerShowCurrentActivityWeather, &TarvikWindowController::showCurrentActivityWeather)
        .action(kPopoverOpenerShowCurrentCoordinateWeather, &TarvikWindowController::showCurrentCoordinateWeather)
        .action(kPopoverOpenerShowAthleteDetails, &TarvikWindowController::showAthleteDetails)
        .action(QStringLiteral("editAthlete:"), &TarvikWindowController::editAthlete)
        .action(kPopoverOpenerShowSegmentDetails, &TarvikWindowController::showSegmentDetails)
        .action(QStringLiteral("editNewEvent:"), &TarvikWindowController::editNewEvent)
        .action(QStringLiteral("editCurrentEvent:"), &TarvikWindowController::editCurrentEvent)
        .action(QStringLiteral("deleteCurrentEvents:"), &TarvikWindowController::deleteCurrentEvents)
        .action(QStringLiteral("assignEquipment:"), &TarvikWindowController::assignEquipment);
}

// ---- anchors ----------------------------------------------------------------------------------

QRectF TarvikWindowController::anchorFrameForActivities(const QList<ActivityRef>& activities, const QString& selector,
                                                        bool* primaryAnchorNotAvailable, platform::Image* anchorImage,
                                                        QSizeF* anchorImageOffset) const
{
    // Walks the activities in list order and takes the first one the display gives a non-null
    // frame for. That anchor's primary flag, image and image offset are reported through whichever
    // out-pointers are non-null.
    ActivityCollectionBaseViewController* display = m_currentActivityDisplayController;
    if (display)
        for (const ActivityRef& activity : activities) {
            const ActivityCollectionBaseViewController::Anchor anchor = display->anchorFrameForActivity(activity, selector);
            if (anchor.frame.isNull())
                continue;
            if (primaryAnchorNotAvailable)
                *primaryAnchorNotAvailable = anchor.primaryAnchorNotAvailable;
            if (anchorImage)
                *anchorImage = anchor.image;
            if (anchorImageOffset)
                *anchorImageOffset = anchor.imageOffset;
            return anchor.frame;
        }
    // With no display, or no activity that has a frame, the out-values are reset so a caller never
    // keeps stale ones. The anchor then falls back to the display's whole view in window
    // coordinates, narrowed. With no display or view, the result is a null rect.
    if (primaryAnchorNotAvailable)
        *primaryAnchorNotAvailable = false;
    if (anchorImage)
        *anchorImage = platform::Image();
    if (anchorImageOffset)
        *anchorImageOffset = QSizeF();
    platform::View* view = display ? display->view() : nullptr;
    return view ? narrowedFallbackAnchor(view->convertRectToView(view->bounds(), nullptr)) : QRectF();
}

// Anchor view in order: the preferred one, then the window-features segment, then the view of the
// toolbar's action item. The result is a null rect when none exists or the window or its widget is
// not loaded.
QRectF TarvikWindowController::toolbarPopoverAnchor(platform::View* preferred) const
{
    platform::View* anchor = preferred;
    if (!anchor)
        anchor = m_windowFeaturesSegment.data();
    // The action pop-up is not remembered: found through its toolbar item.
    if (!anchor && m_toolbar)
        if (const platform::ToolbarItemRef item = m_toolbar->itemWithIdentifier(TarvikMainToolbarItem::Action))
            anchor = dynamic_cast<platform::View*>(item->view());
    platform::Window* main = windowIfLoaded();
    if (!anchor || !main || !main->widget())
        return QRectF();
    // Toolbar controls sit outside the content view's hierarchy: their frame in window
    // coordinates (y up from the content's bottom) comes from where Qt placed their widget,
    // also when the toolbar is shown in a window of its own.
    const QPointF windowOrigin = main->qtPointFromWindow(QPointF(0, 0));
    const QPointF topLeft = main->widget()->mapFromGlobal(anchor->mapToGlobal(QPointF(0, 0)));
    // The y axis is flipped against Qt's. Trace: window origin at Qt (0, 500), anchor top-left at
    // (40, 10), height 24. The frame is x 40, y 500 − 10 − 24 = 466, height 24.
    const QRectF frame(topLeft.x() - windowOrigin.x(), windowOrigin.y() - topLeft.y() - anchor->height(), anchor->width(),
                       anchor->height());
    // Continuing the trace: the outset makes y 451 and height 54, 15 more on each side.
    return frame.adjusted(0.0, -kPopoverToolbarAnchorOutset, 0.0, kPopoverToolbarAnchorOutset);
}

QRectF TarvikWindowController::athletePopoverAnchor() const
{
    return toolbarPopoverAnchor(m_athleteToolbarButton.data());
}

QRectF TarvikWindowController::searchPopoverAnchor() const
{
    return toolbarPopoverAnchor(m_searchField.data());
}

// ---- presenting -------------------------------------------------------------------------------

void TarvikWindowController::showAuxiliaryWindowWithController(QZShapeWindowController* controller,
                                                               const QList<ActivityRef>& activities,
                                                               const QString& invokedBySelector)
{
    if (!controller)
        return;
    QRectF anchorFrame;
    bool primaryAnchorNotAvailable = false;
    platform::Image anchorImage;
    QSizeF anchorImageOffset;
    int anchorMode = 0;
    bool centerTip = false;
    bool forceMinYEdge = false;
    // With activities, the anchor comes from them. Without activities, the selector decides.
    // Athlete and search use the toolbar anchors with a centred tip and a forced min-Y edge.
    // Coordinate weather and segment details use the track view's window frame from its context
    // info. Any other selector keeps a null frame.
    if (!activities.isEmpty()) {
        anchorFrame = anchorFrameForActivities(activities, invokedBySelector, &primaryAnchorNotAvailable, &anchorImage,
                                               &anchorImageOffset);
    } else if (invokedBySelector == kPopoverOpenerShowAthleteDetails || invokedBySelector == kPopoverOpenerSearchFieldSearchButtonClicked) {
        anchorFrame = invokedBySelector == kPopoverOpenerShowAthleteDetails ? athletePopoverAnchor() : searchPopoverAnchor();
        anchorMode = 1;
        centerTip = true;
        forceMinYEdge = true;
    } else if (invokedBySelector == kPopoverOpenerShowCurrentCoordinateWeather || invokedBySelector == kPopoverOpenerShowSegmentDetails) {
        // Without a track view controller the frame stays null, but the mode and tip are still
        // set.
        if (m_trackViewController)
            anchorFrame = m_trackViewController->contextInfo().value(kTrackViewManagementControllerWindowFrameContextInfoKey).toRectF();
        anchorMode = 1;
        centerTip = true;
    }
    ActivityCollectionBaseViewController* display = m_currentActivityDisplayController;
    const bool listDisplay = display
                             && (display == m_activityOutlineViewController.get()
                                 || display == m_segmentOutlineViewController.get());
    // Mode 1 is also forced for the two outline displays, when the display lacks its primary
    // anchor, when there are no activities, and for the edit-activity opener. So mode 0 remains
    // only for another opener's primary anchor in a non-outline display.
    if (listDisplay || primaryAnchorNotAvailable || activities.isEmpty() || invokedBySelector == kPopoverOpenerEditCurrentActivity)
        anchorMode = 1;

    // The controller is configured fully before it is shown. The preferred edge is computed only
    // after anchorMode has its final value, because preferredEdgeOfPopover depends on it.
    const bool sticky = isStickyPopover(controller);
    controller->setParentWindow(windowIfLoaded());
    controller->setPreferredAnchorEdge(preferredEdgeOfPopover(controller, anchorMode, forceMinYEdge));
    controller->setAnchorFrame(anchorFrame);
    controller->setAnchorImage(anchorImage);
    controller->setAnchorImageOffset(anchorImageOffset);
    // The openers pass a controller made with new and keep no owning pointer to it; this flag is
    // set for every popover shown here.
    controller->setAutoreleasesWhenClosed(true);
    controller->setClosesWhenLoosingKey(!sticky);
    controller->setAnchorMode(anchorMode);
    controller->setDrawsRoundAnchorBorder(false);
    controller->setCenterTip(centerTip);
    // The activity-types popover gets border 0.0 and every other popover −1.0.
    controller->setWindowViewBorder(dynamic_cast<ActivityTypesWindowController*>(controller) ? 0.0 : -1.0);
    // Only sticky popovers get this window as delegate and become the remembered sticky popover. A
    // newer sticky popover overwrites the pointer, and this method does not close the earlier one.
    if (sticky) {
        becomePopoverDelegate(*controller);
        m_currentStickyDetailWindowController = controller;
    }
    controller->orderFrontWindow();
}

// Event popovers take a fixed setup: max-X edge, mode 1, no closing on key loss, and always
// registered as delegate and sticky pointer. The anchor is the event's frame in the calendar, or a
// null rect without a calendar view. Centre tip and window border are left as the controller has
// them.
void TarvikWindowController::showAuxiliaryCalendarWindowWithController(QZShapeWindowController* controller,
                                                                       const std::shared_ptr<TarvikEvent>& event)
{
    if (!controller)
        return;
    controller->setParentWindow(windowIfLoaded());
    controller->setPreferredAnchorEdge(QZMaxXEdge);
    controller->setAnchorFrame(m_calendarViewController ? m_calendarViewController->anchorFrameForEvent(event) : QRectF());
    controller->setAnchorImage(platform::Image());
    controller->setAnchorImageOffset(QSizeF());
    controller->setAutoreleasesWhenClosed(true);
    controller->setClosesWhenLoosingKey(false);
    controller->setAnchorMode(1);
    controller->setDrawsRoundAnchorBorder(false);
    becomePopoverDelegate(*controller);
    m_currentStickyDetailWindowController = controller;
    controller->orderFrontWindow();
}

// ---- closing ----------------------------------------------------------------------------------

void TarvikWindowController::becomePopoverDelegate(QZShapeWindowController& controller)
{
    // Dead weak entries are pruned before appending, so the list does not grow with closed
    // popovers. A controller registered twice appears twice.
    m_popoversDelegatingHere.removeIf([](const platform::WeakPtr<QZShapeWindowController>& popover) { return !popover; });
    m_popoversDelegatingHere.append(platform::WeakPtr<QZShapeWindowController>(&controller));
    controller.setDelegate(this);
}

// Only the sticky pointer is cleared here. Delegate removal and the lap and event handling happen
// in shapeWindowControllerWindowDidClose.
void TarvikWindowController::shapeWindowControllerWindowWillCloseOutOfOrder(QZShapeWindowController& controller)
{
    if (m_currentStickyDetailWindowController.get() == &controller)
        m_currentStickyDetailWindowController = nullptr;
}

void TarvikWindowController::shapeWindowControllerWindowDidClose(QZShapeWindowController& controller)
{
    // A closing lap popover removes the track's lap highlight only while its activity is still the
    // current one. It may then queue a reopen for the same activity.
    if (auto* laps = dynamic_cast<ActivityLapDetailsBaseWindowController*>(&controller)) {
        const ActivityRef activity = laps->activity();
        if (activity && activity == currentActivity())
            removeTrackLapHighlightForActivity(activity);
        if (laps->reopenWithAlternateWindowController() && activity) {
            const platform::WeakPtr<ActivityListMainWindow> self(this);
            // The reopen runs through a weak pointer, so nothing happens if the window is gone.
            // showLapsForActivity then picks the popover kind from the preference and the Option
            // key at that moment.
            platform::MainQueue::after(kLapPopoverReopenDelay, [self, activity] {
                if (auto* window = dynamic_cast<TarvikWindowController*>(self.get()))
                    window->showLapsForActivity(activity);
            });
        }
    } else if (auto* eventPopover = dynamic_cast<EventDetailsWindowController*>(&controller)) {
        // An event popover adds its event to the store on close only when wantsEventAdded is true,
        // the data and its events store exist, and the event is non-null.
        if (eventPopover->wantsEventAdded() && m_tarvikData && m_tarvikData->events())
            if (const std::shared_ptr<TarvikEvent> event = eventPopover->event())
                m_tarvikData->events()->addEvent(event);
    }
    // The delegate link is cut on every close. The sticky pointer is cleared only if it still
    // points at this controller, so closing an older sticky popover leaves the newer one
    // remembered.
    controller.setDelegate(nullptr);
    if (m_currentStickyDetailWindowController.get() == &controller)
        m_currentStickyDetailWindowController = nullptr;
}

// ---- openers ----------------------------------------------------------------------------------

void TarvikWindowController::editActivities(const QList<ActivityRef>& activities)
{
    if (!m_tarvikData)
        return;
    // Every opener here except editSegment calls notifyActivityControllersToClose before it
    // creates its controller.
    notifyActivityControllersToClose();
    // The choices belong to the data: the popover keeps the data alive while it shows them.
    std::shared_ptr<TarvikSelectionChoices> choices(m_tarvikData, m_tarvikData->selectionChoices());
    // The edit-activity tag forces anchor mode 1, so the edge is max-X.
    showAuxiliaryWindowWithController(new ActivityDetailsWindowController(m_tarvikData, activities, choices), activities,
                                      kPopoverOpenerEditCurrentActivity);
}

void TarvikWindowController::editCurrentActivity(const ActionArgument&)
{
    // An empty selection does nothing at all, not even the close notification.
    const QList<ActivityRef> selection = currentActivitySelection();
    if (!selection.isEmpty())
        editActivities(selection);
}

void TarvikWindowController::showLapsForActivity(const ActivityRef& activity)
{
    if (!activity || !m_tarvikData)
        return;
    notifyActivityControllersToClose();
    const bool optionHeld = platform::Event::currentModifierFlags() & platform::OptionKeyMask;
    QZShapeWindowController* controller = nullptr;
    // The Option key inverts the preference. With the preference on, no Option gives lap details
    // and Option gives the lap list. With the preference off it is the reverse.
    if (m_appPreferences->showActivityLapDetailsWindow() != optionHeld)
        controller = new ActivityLapDetailsWindowController(m_documentPreferences, m_tarvikData, activity);
    else
        controller = new ActivityLapsWindowController(m_documentPreferences, activity, m_tarvikData->activityTypeStore(), this);
    // The single activity is wrapped in a list, so the popover anchors on that activity in the
    // current display.
    showAuxiliaryWindowWithController(controller, {activity}, kPopoverOpenerShowCurrentActivityLaps);
}

void TarvikWindowController::showCurrentActivityLaps(const ActionArgument&)
{
    if (const ActivityRef activity = currentActivity())
        showLapsForActivity(activity);
}

void TarvikWindowController::showEquipmentForActivity(const ActivityRef& activity)
{
    if (!activity || !m_tarvikData)
        return;
    notifyActivityControllersToClose();
    // The preferences go in as a raw pointer from get(), so the controller does not share their
    // ownership.
    showAuxiliaryWindowWithController(new ActivityEquipmentWindowController(m_tarvikData->equipmentStore(), activity,
                                                                            m_documentPreferences.get()),
                                      {activity}, kPopoverOpenerShowCurrentActivityEquipment);
}

void TarvikWindowController::showCurrentActivityEquipment(const ActionArgument&)
{
    if (const ActivityRef activity = currentActivity())
        showEquipmentForActivity(activity);
}

void TarvikWindowController::showCurrentActivityOptions(const ActionArgument&)
{
    if (!m_tarvikData)
        return;
    // The close notification happens before the selection check, so an empty selection still
    // notifies but opens nothing.
    notifyActivityControllersToClose();
    const QList<ActivityRef> selection = currentActivitySelection();
    if (selection.isEmpty())
        return;
    showAuxiliaryWindowWithController(new ActivityOptionsWindowController(selection, m_tarvikData), selection,
                                      kPopoverOpenerShowCurrentActivityOptions);
}

void TarvikWindowController::editTypesForActivities(const QList<ActivityRef>& activities)
{
    if (!m_tarvikData)
        return;
    notifyActivityControllersToClose();
    showAuxiliaryWindowWithController(new ActivityTypesWindowController(m_tarvikData->activityTypeStore(), activities),
                                      activities, kPopoverOpenerEditCurrentActivityType);
}

void TarvikWindowController::editCurrentActivityType(const ActionArgument&)
{
    const QList<ActivityRef> selection = currentActivitySelection();
    if (!selection.isEmpty())
        editTypesForActivities(selection);
}

void TarvikWindowController::showActivityWeather(const ActivityRef& activity)
{
    if (!activity)
        return;
    notifyActivityControllersToClose();
    showAuxiliaryWindowWithController(new WeatherDetailsWindowController(*m_appPreferences, activity), {activity},
                                      kPopoverOpenerShowCurrentActivityWeather);
}

void TarvikWindowController::showCurrentActivityWeather(const ActionArgument&)
{
    const QList<ActivityRef> selection = currentActivitySelection();
    // Only the first selected activity's weather is shown, even when several are selected.
    if (!selection.isEmpty())
        showActivityWeather(selection.first());
}

void TarvikWindowController::showCurrentCoordinateWeather(const ActionArgument&)
{
    notifyActivityControllersToClose();
    // Without a track view the context map is empty. The coordinate is then a default, null
    // shared_ptr, since QVariant::value of an invalid variant gives a default-constructed value,
    // and location is nullopt.
    const QVariantMap info = m_trackViewController ? m_trackViewController->contextInfo() : QVariantMap();
    const auto coordinate =
        info.value(kTrackViewManagementControllerCoordinateContextInfoKey).value<std::shared_ptr<QZMapCoordinate>>();
    const QVariant name = info.value(kTrackViewManagementControllerRegionDisplayNameContextInfoKey);
    // A missing region name becomes nullopt rather than an empty string.
    const std::optional<QString> location = name.isValid() ? std::optional<QString>(name.toString()) : std::nullopt;
    showAuxiliaryWindowWithController(new WeatherDetailsWindowController(*m_appPreferences, coordinate, location), {},
                                      kPopoverOpenerShowCurrentCoordinateWeather);
}

void TarvikWindowController::showAthleteDetails(const ActionArgument&)
{
    // No second athlete popover opens while one is the remembered sticky popover. The check uses
    // only that pointer.
    if (!m_tarvikData || dynamic_cast<AthleteDetailsWindowController*>(m_currentStickyDetailWindowController.get()))
        return;
    notifyActivityControllersToClose();
    showAuxiliaryWindowWithController(new AthleteDetailsWindowController(m_tarvikData), {}, kPopoverOpenerShowAthleteDetails);
}

void TarvikWindowController::editAthlete(const ActionArgument& sender)
{
    // editAthlete behaves exactly like showAthleteDetails, including the toolbar anchor chosen by
    // its tag.
    showAthleteDetails(sender);
}

void TarvikWindowController::editTrackPointMarker(const std::shared_ptr<TrackPointMarker>& marker, qint64 trackIndex,
                                                  const QRectF& mapLocation)
{
    notifyActivityControllersToClose();
    // The nil tag with no activities matches no anchor branch. The frame stays null, the mode
    // becomes 1 and the edge max-X. The map location reaches only the marker controller.
    showAuxiliaryWindowWithController(new TrackPointMarkerWindowController(marker, trackIndex, mapLocation), {},
                                      kPopoverOpenerNilSymbol);
}

void TarvikWindowController::editSegment(const std::shared_ptr<TarvikSegment>& segment, const ActivityRef& activity,
                                         const std::optional<QString>& location, bool newSegment)
{
    if (!segment || !m_tarvikData)
        return;
    // This opens without the close notification. The segment-details tag takes the track view's
    // context frame as anchor, with mode 1 and a centred tip.
    showAuxiliaryWindowWithController(
        new SegmentDetailsWindowController(m_tarvikData, activity, segment, location, newSegment, this), {},
        kPopoverOpenerShowSegmentDetails);
}

// ---- calendar events --------------------------------------------------------------------------

void TarvikWindowController::editEvent(const std::shared_ptr<TarvikEvent>& event, bool isNewEvent)
{
    if (!event || !m_tarvikData)
        return;
    notifyActivityControllersToClose();
    // This goes through the calendar path, so the event popover is sticky and is added to the
    // store, if it asks, in shapeWindowControllerWindowDidClose.
    showAuxiliaryCalendarWindowWithController(new EventDetailsWindowController(m_tarvikData, event, isNewEvent), event);
}

void TarvikWindowController::editNewEvent(const ActionArgument&)
{
    // A new event comes from the calendar's context event and an edit from its current event.
    // Without a calendar view, or without such an event, nothing opens.
    if (m_calendarViewController)
        if (const std::shared_ptr<TarvikEvent> event = m_calendarViewController->contextEvent())
            editEvent(event, true);
}

void TarvikWindowController::editCurrentEvent(const ActionArgument&)
{
    if (m_calendarViewController)
        if (const std::shared_ptr<TarvikEvent> event = m_calendarViewController->currentEvent())
            editEvent(event, false);
}

void TarvikWindowController::deleteCurrentEvents(const ActionArgument&)
{
    if (!m_calendarViewController || !m_tarvikData || !m_tarvikData->events())
        return;
    TarvikEvents::ItemList events;
    // Objects in the calendar's selection that are not TarvikEvent are skipped. If none remain,
    // nothing is removed.
    for (const platform::ObjectRef& object : m_calendarViewController->currentEvents())
        if (auto event = std::dynamic_pointer_cast<TarvikEvent>(object))
            events.append(std::move(event));
    if (!events.isEmpty())
        m_tarvikData->events()->removeEvents(events);
}
