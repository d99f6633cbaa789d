// The dashboard page: its empty variant, the periods and type selection it restores and
// stores, the updates while it is open, and Escape.

#include "AthleteTestSupport.h"

#include "src/windows/DashboardDataController.h"
#include "src/windows/DashboardHostView.h"
#include "src/windows/DashboardViewController.h"

#include "framework/common/DateAdditions.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZStatusTextView.h"
#include "framework/controls/QZTimelineView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/Window.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikDocumentDashboardPreferences.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace platform;
using tarvik::test::AthleteTestData;

namespace {

// Tests the dashboard page controller against a test document. It covers what the page shows
// without activities, how it picks, stores and restores its A and B periods and its deselected
// activity types through the dashboard preferences, how an open page follows imports, and that
// Escape asks the delegate to close. Tests add activities before opening a page, because the page
// reads the document when it is built. settle advances the manual clock and drains the queues so
// the timeline's delayed notices reach the page. These ids name the two activity types used.
const QString kDashboardRunning = QStringLiteral("Running");
const QString kDashboardBiking = QStringLiteral("Biking");

// Records each close request, so tests can count them and check which page sent them.
class DashboardPageCloseRecorder : public DashboardViewControllerDelegate {
public:
    void dashboardViewControllerRequestsClosing(DashboardViewController* controller) override { requests << controller; }
    QList<DashboardViewController*> requests;
};

class DashboardPageTest : public tarvik::test::UiTest {
protected:
    static constexpr double kDay = AthleteTestData::kDay;

    // Places an hour-long, 10000-distance activity some days, fractions allowed, before the last
    // entry.
    Ref<Activity> addActivity(double daysBeforeLastEntry, const QString& type)
    {
        auto activity = std::make_shared<Activity>();
        activity->setDate(Date(AthleteTestData::kLastEntry - daysBeforeLastEntry * kDay));
        activity->setActivityTypeId(type);
        activity->setDuration(3600);
        activity->setDistance(10000);
        doc.data->addActivity(activity);
        // As an import does: the groups count the type's use.
        doc.data->activityGroups()->makeGroupsForActivities({activity});
        return activity;
    }
    // Runs on days 40 and 10 and a ride on day 40, five hours later than the first run.
    void addThreeActivities()
    {
        addActivity(40, kDashboardRunning);
        addActivity(40 - 5.0 / 24, kDashboardBiking);
        addActivity(10, kDashboardRunning);
    }
    std::unique_ptr<DashboardViewController> openDashboard()
    {
        // The 1500 × 1100 frame leaves 1400 × 1000 of content inside 50-point margins.
        auto page = std::make_unique<DashboardViewController>(doc.data, &delegate);
        page->view()->setFrame(QRectF(0, 0, 1500, 1100));
        return page;
    }
    static Date dayStart(double daysBeforeLastEntry)
    {
        return startOfDay(Date(AthleteTestData::kLastEntry - daysBeforeLastEntry * kDay));
    }
    // The timeline tells its delegate 0.1 s after a change.
    void settle()
    {
        // Five steps make half a second, past the timeline's 0.1 s delay.
        for (int turn = 0; turn < 5; ++turn) {
            clock.advance(0.1);
            MainQueue::drain();
            QCoreApplication::processEvents();
        }
    }
    TarvikDocumentDashboardPreferences& dashboard() const { return *doc.data->preferences()->dashboardPreferences(); }
    static QStringList typeIds(const QList<ObjectRef>& objects)
    {
        QStringList ids;
        for (const ObjectRef& object : objects)
            ids << std::static_pointer_cast<TarvikActivityType>(object)->uniqueId();
        // Sorted, so comparisons don't depend on the controller's order.
        ids.sort();
        return ids;
    }
    template <class List>
    static qsizetype count(const List& activities)
    {
        // Returns any container's size as qsizetype, so counts compare with plain integers.
        return qsizetype(activities.size());
    }

    ScopedManualClock clock{Date(AthleteTestData::kLastEntry + AthleteTestData::kDay)};
    AthleteTestData doc;
    DashboardPageCloseRecorder delegate;
};

} // namespace

TEST_F(DashboardPageTest, ADocumentWithoutActivitiesShowsOnlyTheCentredMessageAndObservesNothing)
{
    auto page = openDashboard();
    DashboardHostView* host = page->hostView();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->subviews().size(), 1u);
    QZStatusTextView* message = page->emptyStatusView();
    ASSERT_EQ(host->subviews().front(), message);
    EXPECT_EQ(message->text(), QStringLiteral("No activities"));
    EXPECT_EQ(message->textAlignment(), unsigned(QZStatusTextView::AlignCenter));
    EXPECT_TRUE(message->centerTextVertically());
    EXPECT_EQ(message->frame(), host->bounds()) << "the message fills the page as it grows";
    // Without activities, no timeline or activities controller is made.
    EXPECT_EQ(page->timelineView(), nullptr);
    EXPECT_EQ(page->activitiesController(), nullptr);

    // An activity added later changes nothing until the dashboard is opened again.
    addActivity(3, kDashboardRunning);
    EXPECT_EQ(host->subviews().size(), 1u);
}

TEST_F(DashboardPageTest, WithoutStoredPeriodsAIsTheWholeHistoryAndBTheFirstDay)
{
    addThreeActivities();
    auto page = openDashboard();
    QZTimelineView& timeline = *page->timelineView();
    // A runs from the first activity's day to the start of the day after the last one, day 9. B
    // starts and ends on the first day.
    EXPECT_EQ(timeline.selectionStartDate(), std::optional(dayStart(40)));
    EXPECT_EQ(timeline.selectionEndDate(), std::optional(dayStart(9)));
    EXPECT_EQ(timeline.selectionBStartDate(), std::optional(dayStart(40)));
    EXPECT_EQ(timeline.selectionBEndDate(), std::optional(dayStart(40)));
    const DashboardDataController& data = *page->dataController();
    EXPECT_EQ(count(data.filteredActivities()), 3);
    EXPECT_EQ(count(data.comparisonActivities()), 2) << "B of zero length holds the whole first day";

    // The page is laid out by its host's size: the timeline tops the 1400 × 1000 content.
    EXPECT_EQ(timeline.frame().y(), 940);
    // 940 + 110 = 1050, the top edge of the content that starts 50 points up.
    EXPECT_EQ(timeline.frame().height(), 110);
    EXPECT_EQ(timeline.frame().x(), 50);
}

TEST_F(DashboardPageTest, AChangedPeriodIsStoredWithAnOpenEndAndRestoredOnReopening)
{
    addThreeActivities();
    {
        auto page = openDashboard();
        QZTimelineView& timeline = *page->timelineView();
        // Up to the range end: no end is stored, so the period follows later imports.
        timeline.setSelectionABegin(dayStart(20), dayStart(9), dayStart(40), dayStart(30), false);
        settle();
        EXPECT_EQ(dashboard().startDate(), std::optional(dayStart(20)));
        EXPECT_EQ(dashboard().endDate(), std::nullopt);
        EXPECT_EQ(dashboard().comparisonStartDate(), std::optional(dayStart(40)));
        EXPECT_EQ(dashboard().comparisonEndDate(), std::optional(dayStart(30)));
        // With A starting on day 20, only day 10's run falls in it; both day-40 activities fall in
        // B.
        EXPECT_EQ(count(page->dataController()->filteredActivities()), 1);
        EXPECT_EQ(count(page->dataController()->comparisonActivities()), 2);

        timeline.setSelectionABegin(dayStart(35), dayStart(15), dayStart(40), dayStart(36), false);
        settle();
        // An end before the range end is stored as given.
        EXPECT_EQ(dashboard().endDate(), std::optional(dayStart(15)));
    }
    // The first page was destroyed at the closing brace, so this one has only the stored
    // preferences to go on.
    auto reopened = openDashboard();
    EXPECT_EQ(reopened->timelineView()->selectionStartDate(), std::optional(dayStart(35)));
    EXPECT_EQ(reopened->timelineView()->selectionEndDate(), std::optional(dayStart(15)));
    EXPECT_EQ(reopened->timelineView()->selectionBStartDate(), std::optional(dayStart(40)));
}

TEST_F(DashboardPageTest, ImportsUpdateTheOpenPageAndAnOpenEndReachesThemOnReopening)
{
    addThreeActivities();
    auto page = openDashboard();
    addActivity(2, kDashboardRunning);
    settle();
    EXPECT_EQ(count(page->dataController()->unfilteredActivities()), 4) << "the open page followed the import";
    EXPECT_EQ(count(page->dataController()->filteredActivities()), 3) << "the timeline keeps its range until reopened";

    // Destroying the page before reopening makes the new one read the stored periods again.
    page.reset();
    auto reopened = openDashboard();
    // The open end now reaches the day after the new activity on day 2.
    EXPECT_EQ(reopened->timelineView()->selectionEndDate(), std::optional(dayStart(1)));
    EXPECT_EQ(count(reopened->dataController()->filteredActivities()), 4);
}

TEST_F(DashboardPageTest, TheStoredDeselectedTypesComeUpUnselectedUnlessTheyCoverEveryType)
{
    addThreeActivities();
    struct Case {
        std::optional<QSet<QString>> stored;
        QStringList selected;
    } cases[] = {
        {std::nullopt, {kDashboardBiking, kDashboardRunning}},
        {QSet<QString>{kDashboardBiking}, {kDashboardRunning}},
        {QSet<QString>{kDashboardBiking, kDashboardRunning}, {kDashboardBiking, kDashboardRunning}},
        {QSet<QString>{QStringLiteral("Unknown")}, {kDashboardBiking, kDashboardRunning}},
    };
    // Each case stores its set, opens a fresh page, then reads back the selection and the stored
    // value. A set naming every type, or only unknown ids, leaves all types selected.
    for (const Case& c : cases) {
        dashboard().setDeselectedActivityTypeIds(c.stored);
        auto page = openDashboard();
        EXPECT_EQ(typeIds(page->activityTypesArrayController()->selectedObjects()), c.selected);
        EXPECT_EQ(dashboard().deselectedActivityTypeIds(), c.stored) << "opening stores nothing";
    }
}

TEST_F(DashboardPageTest, ChangingTheTypeSelectionRecomputesAndStoresOnlyTheDeselectedTypes)
{
    addThreeActivities();
    auto page = openDashboard();
    ArrayController& types = *page->activityTypesArrayController();
    QList<ObjectRef> running;
    for (const ObjectRef& type : types.arrangedObjects())
        if (std::static_pointer_cast<TarvikActivityType>(type)->uniqueId() == kDashboardRunning)
            running << type;
    // Selecting only runs stores the one deselected type and drops rides from both the filtered
    // and the unfiltered lists.
    types.setSelectedObjects(running);
    EXPECT_EQ(dashboard().deselectedActivityTypeIds(), std::optional(QSet<QString>{kDashboardBiking}));
    EXPECT_EQ(count(page->dataController()->filteredActivities()), 2);
    EXPECT_EQ(count(page->dataController()->unfilteredActivities()), 2) << "an unselected type counts nowhere";

    // Selecting every type stores no set at all.
    types.setSelectedObjects(types.arrangedObjects());
    EXPECT_EQ(dashboard().deselectedActivityTypeIds(), std::nullopt);
    EXPECT_EQ(count(page->dataController()->filteredActivities()), 3);
}

TEST_F(DashboardPageTest, EscapeOnThePageInAWindowAsksTheDelegateToClose)
{
    addThreeActivities();
    Window window(QRectF(40, 40, 1200, 800));
    auto* content = new View(QRectF(0, 0, 1200, 800));
    window.setContentView(content);
    auto page = std::make_unique<DashboardViewController>(doc.data, &delegate);
    page->view()->setFrame(content->bounds());
    content->addSubview(page->view());
    window.makeKeyAndOrderFront();
    EXPECT_EQ(window.firstResponder(), page->hostView()) << "the page takes the keyboard once it is in the window";
    // The key is sent to the window, not to the view directly.
    EventSimulator(window).key(Qt::Key_Escape, {}, QString(QChar(0x1B)));
    ASSERT_EQ(delegate.requests.size(), 1);
    // The request names the page that received Escape.
    EXPECT_EQ(delegate.requests.front(), page.get());
    // Detaches the host view before the page and the window go out of scope.
    page->hostView()->removeFromSuperview();
}
