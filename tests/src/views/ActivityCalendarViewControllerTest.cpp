/*
 * Checks the activity calendar's controller inside a real window, on a manual clock set to 15
 * January 2026 14:37. The fixture document's activities and two added events feed the calendar.
 * The tests inspect week summaries, scratch-layer pixels, menu validation, double-click and delete
 * routing, redraw marking, observation cleanup on scrolling, new events made from a day's tab,
 * calendar preferences stored in the document, and the event editor popover with undo.
 * CalendarWindowDouble is the controller's delegate and next responder and records the actions
 * that reach it. After each change, settle() runs queued work, advances the clock and draws, so
 * the layers are current before anything is checked. Two tests save screenshots.
 */
#include "ProbeTileRenderer.h"
#include "ViewsTestDocument.h"

#include "tests/framework/calendar/CalendarViewTestSupport.h"

#include "framework/calendar/QZCalendarView.h"
#include "framework/common/AppPreferences.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include "platform/graphics/LayerRenderer.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Responder.h"
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/Window.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEvent.h"
#include "src/core/library/TarvikEvents.h"
#include "src/views/ActivityCalendarViewController.h"
#include "src/views/EventDetailsWindowController.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

using calendarviewtest::dayLayerOf;
using calendarviewtest::displayTree;
using calendarviewtest::localDate;
using platform::Date;
using platform::ObjectRef;
using tarvik::test::ViewsTestDocument;

namespace {

// Stands where the main window will: records the actions that reach it and the delayed selection.
class CalendarWindowDouble : public platform::Responder {
    // Declares the staticActionTable defined below.
    PLATFORM_ACTION_TABLE
public:
    QStringList actions;
    int selectionReports = 0;
};

const platform::ActionTable& CalendarWindowDouble::staticActionTable()
{
    // Built once, chained to Responder's table. Selection changes are only counted, while the six
    // named actions are appended by selector, so tests compare exact selector strings.
    static const platform::ActionTable table = [] {
        platform::ActionTable made(&platform::Responder::staticActionTable());
        made.add(QStringLiteral("calendarSelectionChanged:"), [](platform::ActionTarget& target, const platform::ActionArgument&) {
            ++static_cast<CalendarWindowDouble&>(target).selectionReports;
        });
        for (const char* name : {"editCurrentActivity:", "editCurrentEvent:", "editNewEvent:", "delete:",
                                 "deleteCurrentEvents:", "showCurrentActivityWeather:"}) {
            const QString action = QString::fromUtf8(name);
            // The selector is captured by value because the loop's pointer changes on every pass.
            made.add(action, [action](platform::ActionTarget& target, const platform::ActionArgument&) {
                static_cast<CalendarWindowDouble&>(target).actions << action;
            });
        }
        return made;
    }();
    return table;
}

// The fixture's activities (1 to 13 January 2026) and two events: one in the week of 5 January
// beside two activities, one alone in the week of 19 January. A calendar in a key window on the
// test clock, Monday first, in week mode.
class ActivityCalendarTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Units are set metric before the calendar exists, so the summaries use them; TearDown
        // restores the value saved in unitOptions.
        AppPreferences::sharedPreferences().setUnitOptions(kMetricUnitOptions);
        meeting->setName(QStringLiteral("Club meeting"));
        meeting->setLocation(QStringLiteral("Clubhouse"));
        trip->setName(QStringLiteral("Ski trip"));
        // Events go into the document before makeCalendar, so the controller sees them from its
        // creation.
        doc.data->events()->addEvent(meeting);
        doc.data->events()->addEvent(trip);
        doc.data->preferences()->setCalendarDisplayMode(0);
        makeCalendar(QSizeF(900, 900));
    }
    void TearDown() override
    {
        // The calendar goes first, while the window its view sits in still exists.
        calendar.reset();
        window.reset();
        AppPreferences::sharedPreferences().setUnitOptions(unitOptions);
        UiTest::TearDown();
    }
    void makeCalendar(QSizeF size)
    {
        // Callable again to stand for reopening. The old controller is released before the window
        // it was shown in is replaced.
        calendar.reset();
        window = std::make_unique<platform::Window>(QRectF(50, 50, size.width(), size.height()));
        window->setAcceptsMouseMovedEvents(true);
        calendar = std::make_unique<ActivityCalendarViewController>(doc.data, doc.data->preferences());
        // Delegate, change action and next responder all lead to host, so actions the controller
        // does not handle itself land in host.actions.
        calendar->setDelegate(&host);
        calendar->setChangeAction(QStringLiteral("calendarSelectionChanged:"));
        calendar->setNextResponder(&host);
        platform::View* shown = calendar->view();
        shown->setFrame(QRectF(QPointF(), size));
        window->contentView()->addSubview(shown);
        window->makeKeyWindow();
        window->makeFirstResponder(calendar->calendarView());
        calendar->activateView(true, nullptr, std::nullopt);
        settle();
    }
    QZCalendarController& controller() const { return calendar->calendarView()->controller(); }
    void settle(double seconds = 1.0)
    {
        // Flushes pending layer changes and runs queued work. It then advances the clock so
        // delayed work comes due, runs what that queued, and draws the tree, which clears
        // needsDisplay flags, as the redraw test expects.
        platform::Transaction::flush();
        platform::MainQueue::drain();
        clock.advance(seconds);
        platform::MainQueue::drain();
        displayTree(*controller().rootLayer());
    }
    QZCalendarUnitController* unitOf(Date day) const { return controller().unitForDate(day); }
    StatusProperties summaryOfUnit(Date day) const
    {
        QZCalendarUnitController* unit = unitOf(day);
        // Returns empty properties when no unit shows the day.
        return unit ? calendar->unitSummaryForStartDate(unit->unitRange().from()) : StatusProperties();
    }
    QPointF toWindow(const platform::Layer& layer, QPointF point) const
    {
        // Layer point to root layer, then to the calendar view, then to window coordinates (a null
        // view means the window), as EventSimulator expects.
        return calendar->calendarView()->convertPointToView(layer.convertPointTo(point, controller().rootLayer().get()),
                                                            nullptr);
    }

    // Members initialise in declaration order. The unit option is read before SetUp changes it,
    // and the comma expressions set first weekday and locale before doc and the events are built.
    const qint64 unitOptions = AppPreferences::sharedPreferences().unitOptions();
    platform::ScopedManualClock clock{localDate(2026, 1, 15, 14, 37)};
    bool mondayFirst = (setCustomFirstWeekDay(2), true);
    bool englishLocale = (QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)), true);
    ViewsTestDocument doc;
    // Meeting on 7 January at 19:00, trip on 21 January at 07:00.
    TarvikEvent::Ref meeting = TarvikEvent::initWithDate(localDate(2026, 1, 7, 19));
    TarvikEvent::Ref trip = TarvikEvent::initWithDate(localDate(2026, 1, 21, 7));
    CalendarWindowDouble host;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<ActivityCalendarViewController> calendar;
};

// Plays the main window's part: adds the edited event to the document when its popover has
// closed wanting it.
class EventAddingOpener : public QZShapeWindowControllerDelegate {
public:
    // Holds only a reference, so it must not outlive the document's data.
    explicit EventAddingOpener(TarvikData& data) : m_data(data) {}
    void shapeWindowControllerWindowWillCloseOutOfOrder(QZShapeWindowController&) override {}
    void shapeWindowControllerWindowDidClose(QZShapeWindowController& controller) override
    {
        // Assumes every controller it serves is an event editor.
        auto& editor = static_cast<EventDetailsWindowController&>(controller);
        if (editor.wantsEventAdded())
            m_data.events()->addEvent(editor.event());
    }

private:
    TarvikData& m_data;
};

// The window with its child windows drawn where they stand.
QImage composeWithChildren(platform::Window& parent)
{
    // Union of the parent's and children's screen geometry plus a 12-pixel margin. For a lone
    // parent at (50,50) the area starts at (38,38), and the parent is drawn at (12,12).
    QRect area = parent.widget()->geometry();
    for (platform::Window* child : parent.childWindows())
        area |= child->widget()->geometry();
    area.adjust(-12, -12, 12, 12);
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(96, 104, 112));
    QPainter painter(&image);
    painter.drawImage(parent.widget()->geometry().topLeft() - area.topLeft(), parent.widget()->grab().toImage());
    for (platform::Window* child : parent.childWindows())
        painter.drawImage(child->widget()->geometry().topLeft() - area.topLeft(), child->widget()->grab().toImage());
    return image;
}

} // namespace

TEST_F(ActivityCalendarTest, UnitsSummariseTheirActivitiesOnlyAndDrawTheSummaryInTheScratchArea)
{
    // Activities first, then every event; the undated activity is in the content but on no day.
    EXPECT_EQ(calendar->combinedContent().size(), doc.activities.size() + 2);
    EXPECT_EQ(calendar->combinedContent().last(), trip);
    EXPECT_EQ(controller().layerRepresentingItem(doc.undated), nullptr);
    ASSERT_NE(controller().layerRepresentingItem(meeting), nullptr);

    ASSERT_TRUE(unitOf(localDate(2026, 1, 7)) && unitOf(localDate(2026, 1, 21)));
    const StatusProperties twoActivities = summaryOfUnit(localDate(2026, 1, 7));
    EXPECT_EQ(twoActivities, TarvikDataStatus(doc.data->athlete())
                                 .activityStatusPropertiesWithActivities({doc.activities[3], doc.activities[4]}, false, nullptr));
    EXPECT_TRUE(summaryOfUnit(localDate(2026, 1, 21)).isEmpty()) << "a week of events only has no summary";

    // The scratch area of the week with a summary has ink; that of the events-only week none.
    auto scratchInk = [&](Date day) {
        platform::Layer& scratch = *unitOf(day)->scratchLayer();
        const QImage image = platform::LayerRenderer::renderToImage(scratch, scratch.bounds().size());
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qAlpha(image.pixel(x, y)) > 0 && qGray(image.pixel(x, y)) < 120;
        return ink;
    };
    EXPECT_GT(scratchInk(localDate(2026, 1, 7)), 50);
    EXPECT_EQ(scratchInk(localDate(2026, 1, 21)), 0);

    // The events leave: the week keeps its summary; the activities leave: it loses it.
    doc.data->events()->removeEvents({meeting});
    settle();
    EXPECT_EQ(summaryOfUnit(localDate(2026, 1, 7)), twoActivities);
    calendar->activateView(false, nullptr, std::nullopt);
    // Reactivating with a Hiking filter leaves activity 5 as the only content, so the 7 January
    // week keeps no activity to summarise.
    calendar->activateView(true, tarvik::test::ofType("Hiking"), std::nullopt);
    settle();
    EXPECT_TRUE(summaryOfUnit(localDate(2026, 1, 7)).isEmpty());
    EXPECT_EQ(calendar->currentObjectCollection(), QList<ObjectRef>{doc.activities[5]});
}

TEST_F(ActivityCalendarTest, EditAndDeleteNeedAnUnmixedSelectionAndDoubleClicksPickTheEditor)
{
    const auto run = doc.activities[3];
    QZCalendarDayLayer* runDay = controller().layerRepresentingItem(run);
    QZCalendarDayLayer* meetingDay = controller().layerRepresentingItem(meeting);
    ASSERT_TRUE(runDay && meetingDay);
    platform::MenuItem edit(QString(), QStringLiteral("editCurrentActivity:"));
    platform::MenuItem remove(QString(), QStringLiteral("delete:"));
    const auto doubleClick = [&](const ObjectRef& item, QZCalendarDayLayer& day) {
        // A left mouse-up with click count 2 on the given item and day stands in for a double
        // click.
        calendar->calendarViewMouseUp(calendar->calendarView(), tarvik::test::mouseEvent(platform::EventType::LeftMouseUp, 2),
                                      QPointF(5, 5), item, -1, day, true, QRectF());
    };
    struct Case {
        const char* label;
        QList<ObjectRef> selection;
        bool enabled;
        QStringList doubleClickActions, deleteActions;
    } cases[] = {
        {"mixed", {run, meeting}, false, {}, {}},
        {"empty", {}, false, {}, {}},
        {"an event", {meeting}, true, {"editCurrentEvent:"}, {"deleteCurrentEvents:"}},
        {"an activity", {run}, true, {"editCurrentActivity:"}, {"delete:"}},
    };
    for (const Case& c : cases) {
        calendar->setCurrentSelection(c.selection);
        EXPECT_EQ(calendar->validateMenuItem(edit), c.enabled) << c.label;
        EXPECT_EQ(calendar->validateMenuItem(remove), c.enabled) << c.label;
        host.actions.clear();
        // Falls back to run on its day when the selection is empty. A mixed selection starts with
        // run, yet must still send nothing.
        doubleClick(c.selection.value(0, run), c.selection.value(0) == meeting ? *meetingDay : *runDay);
        EXPECT_EQ(host.actions, c.doubleClickActions) << c.label;
        host.actions.clear();
        // Deleting routes events to deleteCurrentEvents: and activities to delete:, and sends
        // nothing for a mixed or empty selection.
        calendar->deleteSelection(nullptr);
        EXPECT_EQ(host.actions, c.deleteActions) << c.label;
    }
    // The selection seen by the window holds the activities only; the event is the current event.
    calendar->setCurrentSelection({run, meeting});
    EXPECT_EQ(calendar->currentSelection(), QList<ObjectRef>{run});
    EXPECT_EQ(calendar->currentEvent(), meeting);
    EXPECT_EQ(calendar->currentObject(), run);
}

TEST_F(ActivityCalendarTest, ItemChangesRedrawTheirDayAndUnitsScrolledAwayLeaveNoObservationBehind)
{
    const auto run = doc.activities[3];
    QZCalendarDayLayer* day = controller().layerRepresentingItem(run);
    ASSERT_NE(day, nullptr);
    ASSERT_FALSE(day->needsDisplay());
    // A property change marks the item's day for redraw at once, before any settle; weather and
    // event changes do the same.
    run->setDistance(25000);
    EXPECT_TRUE(day->needsDisplay());
    settle();
    run->weatherData()->setCondition(QStringLiteral("rain"));
    EXPECT_TRUE(day->needsDisplay());
    settle();
    meeting->setLocation(QStringLiteral("Boathouse"));
    EXPECT_TRUE(controller().layerRepresentingItem(meeting)->needsDisplay());

    // Scrolled away, the tile leaves no observation behind on the activity or its weather record.
    const auto weather = run->weatherData();
    EXPECT_EQ(calendar->activityForWeatherData(weather.get()), run.get());
    // Scrolling far away and settling for 2 s lets the January tiles go. Their observations of
    // activity and weather record must go with them.
    calendar->calendarView()->scrollToDate(localDate(2028, 6, 1));
    settle(2.0);
    EXPECT_EQ(controller().layerRepresentingItem(run), nullptr);
    EXPECT_EQ(calendar->observedItemCount(), 0);
    EXPECT_EQ(calendar->activityForWeatherData(weather.get()), nullptr);
}

TEST_F(ActivityCalendarTest, AClickInADaysTabPreparesANewEventThatTheDocumentGetsOnlyLater)
{
    QZCalendarDayLayer* day = dayLayerOf(controller(), localDate(2026, 1, 16));
    ASSERT_NE(day, nullptr);
    platform::EventSimulator input(*window);
    // Hovering 6 points below the top of the day, at mid-width, shows its tab highlight after a
    // second.
    input.mouseMoved(toWindow(*day, QPointF(day->bounds().width() / 2, 6)));
    settle(1.0);
    ASSERT_NE(day->highlightState(), QZCalendarDayHighlightNone);
    const QPointF tab = toWindow(*day, day->highlightBounds().center());
    const qsizetype eventsBefore = doc.data->events()->items().size();
    input.click(tab);

    ASSERT_EQ(host.actions, QStringList{QStringLiteral("editNewEvent:")});
    const TarvikEvent::Ref made = calendar->contextEvent();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), QStringLiteral("New Event"));
    // The new event takes the clicked day with the clock's time of day, 14:37.
    EXPECT_EQ(made->date(), localDate(2026, 1, 16, 14, 37));
    EXPECT_EQ(doc.data->events()->items().size(), eventsBefore) << "not in the document yet";
    const QRectF dayInWindow =
        calendar->calendarView()->convertRectToView(calendar->calendarView()->convertRectFromLayer(day->bounds(), day), nullptr);
    // The context event anchors to its whole day in window coordinates, while an event not shown
    // anchors to an empty rectangle.
    EXPECT_EQ(calendar->anchorFrameForEvent(made), dayInWindow);
    EXPECT_EQ(calendar->anchorFrameForEvent(TarvikEvent::initWithDate(localDate(2026, 1, 16))), QRectF());

    // Shown items anchor inside their day; an activity not shown has the zero rectangle.
    const auto dayFrameOf = [&](const ObjectRef& item) {
        const QZCalendarDayLayer* itemDay = controller().layerRepresentingItem(item);
        return calendar->calendarView()->convertRectToView(calendar->calendarView()->convertRectFromLayer(itemDay->bounds(), itemDay),
                                                           nullptr);
    };
    const QRectF shown = calendar->anchorFrameForEvent(meeting);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(dayFrameOf(meeting).contains(shown));
    // Each action anchors to its own rectangle inside the activity's day. An activity with no day
    // gets an empty frame.
    const QRectF weather = calendar->anchorFrameForActivity(doc.activities[3], QStringLiteral("showCurrentActivityWeather:")).frame;
    EXPECT_FALSE(weather.isEmpty());
    EXPECT_TRUE(dayFrameOf(doc.activities[3]).contains(weather));
    EXPECT_NE(weather, calendar->anchorFrameForActivity(doc.activities[3], QStringLiteral("editCurrentActivityType:")).frame);
    EXPECT_TRUE(calendar->anchorFrameForActivity(doc.undated, QStringLiteral("editCurrentActivityType:")).frame.isEmpty());
}

TEST_F(ActivityCalendarTest, TheCalendarsModeOrderAndScratchSettingLiveInTheDocument)
{
    QZCalendarPreferences& shown = *calendar->calendarView()->preferences();
    EXPECT_TRUE(shown.transparentBackground());
    // Changes made through the view's preferences write straight into the document's calendar
    // preferences.
    shown.setDisplayMode(QZCalendarDisplayModeMonth);
    EXPECT_EQ(doc.data->preferences()->calendarDisplayMode(), 1);
    calendar->setCurrentSortOrderAscending(true);
    EXPECT_FALSE(doc.data->preferences()->calendarOrderedDescending());
    shown.setAutoHideScratchLayer(false);
    EXPECT_FALSE(doc.data->preferences()->autoHideActivitySummary());

    // The rebuilt calendar reads mode, order and scratch setting back from the document.
    makeCalendar(QSizeF(900, 700));
    const QZCalendarPreferences& reopened = *calendar->calendarView()->preferences();
    EXPECT_EQ(reopened.displayMode(), QZCalendarDisplayModeMonth);
    EXPECT_FALSE(reopened.orderedDescending());
    EXPECT_FALSE(reopened.autoHideScratchLayer());
    EXPECT_TRUE(calendar->currentSortOrderAscending());
}

// The screenshot: the fixture document in month mode with its week summaries shown.
TEST_F(ActivityCalendarTest, Screenshot)
{
    // Set before makeCalendar, so the calendar opens in month mode with summaries showing.
    doc.data->preferences()->setCalendarDisplayMode(1);
    doc.data->preferences()->setAutoHideActivitySummary(false);
    makeCalendar(QSizeF(1100, 760));
    calendar->setCurrentSelection({doc.activities[3]});
    settle(2.0);
    const QImage image = platform::LayerRenderer::renderToImage(*controller().rootLayer(), QSizeF(1100, 760), 2.0,
                                                                QColor(236, 236, 236));
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(tarvik::test::screenshotPath(QStringLiteral("views-activity-calendar"))));
}

TEST_F(ActivityCalendarTest, TheEventEditorAddsANewEventOnceOnlyWhenConfirmed)
{
    // One fake screen gives the popover a place to position itself.
    platform::Screen::setScreensForTesting({{QRectF(0, 0, 1440, 1000), QRectF(0, 0, 1440, 1000), 1.0}});
    platform::UndoManager undo;
    doc.data->setUndoManager(&undo);
    EventAddingOpener opener(*doc.data);
    const auto open = [&](const TarvikEvent::Ref& event, bool isNew) {
        // Heap-allocated and freed by itself on closing, so the test never deletes it. It stays
        // open when losing key, since the window's focus here is synthetic.
        auto* popover = new EventDetailsWindowController(doc.data, event, isNew, window.get(), calendar->anchorFrameForEvent(event));
        popover->setAutoreleasesWhenClosed(true);
        popover->setClosesWhenLoosingKey(false);
        popover->setPreferredAnchorEdge(2);
        popover->setDelegate(&opener);
        popover->orderFrontWindowUsingAnimation(false);
        return popover;
    };
    // Lets the close animation, the delegate call and the work they queue finish.
    const auto closed = [&] {
        settle(1.0);
        QCoreApplication::processEvents();
        platform::MainQueue::drain();
    };
    QZCalendarDayLayer* day = dayLayerOf(controller(), localDate(2026, 1, 16));
    ASSERT_NE(day, nullptr);
    calendar->editNewEventAtDayLayer(*day);
    const TarvikEvent::Ref made = calendar->contextEvent();
    // Counts occurrences rather than presence, so adding the event twice would show.
    const auto inDocument = [&] { return doc.data->events()->items().count(made); };

    // Cancel and Escape drop the new event.
    EventDetailsWindowController* popover = open(made, true);
    EXPECT_EQ(popover->eventViewController()->saveButton()->title(), QStringLiteral("Add Event"));
    popover->eventViewController()->cancelButton()->performClick();
    closed();
    EXPECT_EQ(inDocument(), 0);
    open(made, true)->cancelOperation();
    closed();
    EXPECT_EQ(inDocument(), 0);

    // Add Event: in the document once, as one undo step, with the name typed.
    undo.removeAllActions();
    popover = open(made, true);
    QLineEdit* name = popover->eventViewController()->nameField()->lineEditor();
    name->setText(QStringLiteral("Track session"));
    // setText emits no textEdited, so the edit signal is emitted by hand for the controller to
    // take the name.
    Q_EMIT name->textEdited(name->text());
    popover->eventViewController()->saveButton()->performClick();
    closed();
    EXPECT_EQ(inDocument(), 1);
    EXPECT_EQ(made->name(), QStringLiteral("Track session"));
    ASSERT_TRUE(undo.canUndo());
    // A single undo removes the event and leaves nothing else to undo, proving the add was one
    // step.
    undo.undo();
    EXPECT_EQ(inDocument(), 0);
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(inDocument(), 1);

    // Confirming an existing event adds nothing.
    settle();
    popover = open(meeting, false);
    EXPECT_EQ(popover->eventViewController()->saveButton()->title(), QStringLiteral("Done"));
    popover->eventViewController()->saveButton()->performClick();
    // An existing event does not want adding, so the opener adds no second copy.
    EXPECT_FALSE(popover->wantsEventAdded());
    closed();
    EXPECT_EQ(doc.data->events()->items().count(meeting), 1);
    // The undo manager is detached and the fake screens cleared before the stack objects go away.
    doc.data->setUndoManager(nullptr);
    platform::Screen::setScreensForTesting({});
}

// The screenshot: the editor of a new event, anchored at its day.
TEST_F(ActivityCalendarTest, EventEditorScreenshot)
{
    platform::Screen::setScreensForTesting({{QRectF(0, 0, 1440, 1000), QRectF(0, 0, 1440, 1000), 1.0}});
    makeCalendar(QSizeF(1000, 640));
    window->makeKeyAndOrderFront();
    QZCalendarDayLayer* day = dayLayerOf(controller(), localDate(2026, 1, 16));
    ASSERT_NE(day, nullptr);
    calendar->editNewEventAtDayLayer(*day);
    // The new location must show up among the editor's location choices.
    doc.activities[0]->setLocation(QStringLiteral("Riverside park"));
    EventDetailsWindowController popover(doc.data, calendar->contextEvent(), true, window.get(),
                                         calendar->anchorFrameForEvent(calendar->contextEvent()));
    popover.setPreferredAnchorEdge(2);
    popover.setAnchorMode(1);
    popover.orderFrontWindowUsingAnimation(false);
    settle();
    EXPECT_TRUE(popover.eventViewController()->locationChoices().contains(QStringLiteral("Riverside park")));
    const QImage image = composeWithChildren(*window);
    EXPECT_TRUE(image.save(tarvik::test::screenshotPath(QStringLiteral("views-event-editor"))));
    // The popover lives on the stack, so it is closed without notifying before it goes out of
    // scope.
    popover.closeImmediatelyAndDoNotNotify();
    platform::Screen::setScreensForTesting({});
}
