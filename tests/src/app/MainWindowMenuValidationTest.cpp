// The main window's menu validation as the menus see it: items routed through the responder chain
// to the real main window, their enabled state, title and tick checked in each state of the window.
#include "DocumentMainWindowFixture.h"

#include "src/app/MainMenu.h"
#include "src/app/TarvikSyncManager.h"
#include "src/charts/ChartViewController.h"
#include "src/core/library/TarvikDocumentChartPreferences.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/LapMetrics.h"

#include "platform/core/DataHold.h"
#include "platform/core/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "support/Screenshots.h"
#include "support/TestData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

using platform::localized;
using platform::Menu;
using platform::MenuItem;

namespace {

// A run of 40 points 5 s apart going north, with one lap.
platform::Ref<Activity> runWithTrack(double start)
{
    // Each point i is 5 s after the previous one. Latitude rises by 0.0001 per point from 60.39
    // while longitude stays at 5.32, so the track runs north. Point 39 is at start + 195 s and
    // latitude 60.3939. The integer value cycles through 140..148, because i % 9 adds 0..8.
    Track track;
    for (int i = 0; i < 40; ++i)
        track.emplace_back(platform::Date(start + i * 5), i * 5.0, 60.39 + i * 0.0001, 5.32, 20.0 + i,
                           TrackPointNumber(i * 12.0), TrackPointNumber(2.4), TrackPointNumber(),
                           TrackPointNumber(qint64(140 + i % 9)), TrackPointNumber(), TrackPointNumber());
    auto run = Activity::activityWithTrack(std::move(track));
    run->setActivityTypeId(QStringLiteral("Running"));
    run->setDate(platform::Date(start));
    // The run gets one lap, built from the run itself, so lap-related commands have something to
    // act on.
    run->setLaps({LapMetrics::lapMetricsWithActivity(run.get(), -1, -1, 1)});
    return run;
}

class MainWindowMenuValidationTest : public tarvik::test::DocumentMainWindowTest {
protected:
    // Runs before the window is created: the run is added to the document without undo, and the
    // display mode, chart and track preferences are set so that the window opens with both the
    // chart and the map panels.
    TarvikData::Ref initialData() override
    {
        doc.data->addActivitiesNotUndoable({run});
        TarvikDocumentPreferences& preferences = *doc.data->preferences();
        preferences.setDisplayMode(1);
        preferences.setShowChart(true);
        preferences.setShowTrack(true);
        return doc.data;
    }
    // Validation goes through the responder chain, so the window is put in front and made key, and
    // the view controllers are patched into the chain before the run is selected.
    void SetUp() override
    {
        DocumentMainWindowTest::SetUp();
        main->window()->orderFront();
        platform::Application::shared().setKeyWindow(main->window());
        main->patchViewControllerResponderChains();
        select({run});
    }
    void TearDown() override
    {
        // Tests that set modifier flags would otherwise leave them set for the next test, because
        // the flags are a global of the event class.
        platform::Event::setCurrentModifierFlags(0);
        DocumentMainWindowTest::TearDown();
    }
    TarvikDocumentPreferences& preferences() { return *doc.data->preferences(); }
    // Every selection change is followed by a settle, so the menus see the window's updated state.
    void select(const QList<platform::Ref<Activity>>& activities)
    {
        main->setCurrentActivitySelection(activities);
        settle();
    }
    // An item of the menus, validated through the responder chain.
    std::shared_ptr<MenuItem> validated(const QString& action, const QVariant& representedObject = {})
    {
        auto item = MenuItem::make(QString(), action);
        item->setRepresentedObject(representedObject);
        Menu::validate(*item);
        return item;
    }

    // The run is dated 20 days (20 × 86400 s) after the test document's first day.
    platform::Ref<Activity> run = runWithTrack(tarvik::test::ViewsTestDocument::kFirstDay + 20 * 86400.0);
};

// A state of the window: its name is used in the failure trace, and enter puts the window into
// that state.
struct WindowStateCase {
    const char* name;
    std::function<void()> enter;
};

// Whether each action is enabled in the states below, in their order: plain, track editor,
// dashboard, no current activity, focus mode, welcome overlay ('-': not checked there).
struct EnabledRow {
    // The character at index i of enabled belongs to the i-th state in the states table.
    const char* action;
    const char* enabled;
};

} // namespace

TEST_F(MainWindowMenuValidationTest, EachStateEnablesTheCommandsThatCanRunInIt)
{
    // How a row reads: "100011" for toggleFocusMode: means enabled in the plain, focus-mode and
    // welcome-overlay states, and disabled with the track editor open, on the dashboard and
    // without a current activity.
    const EnabledRow rows[] = {
        {"toggleWindowFeatureSidebar:", "100110"},
        {"toggleWindowFeatureActivities:", "10011-"},
        {"toggleWindowFeatureTrack:", "10011-"},
        {"toggleWindowFeatureChart:", "110110"},
        {"toggleFocusMode:", "100011"},
        {"editAthlete:", "101110"},
        {"toggleDashboard:", "101110"},
        {"switchToListDisplay:", "101110"},
        {"showActivityTrackData:", "110000"},
        {"addCustomActivityGroup:", "100110"},
        {"editCustomActivityGroup:", "000000"},
        {"zoomIn:", "10011-"},
        {"makeChartTimeBased:", "110111"},
        {"toggleChartShowGridLines:", "110111"},
        {"showCurrentActivityLaps:", "100011"},
        {"editCurrentActivity:", "100011"},
        {"delete:", "100011"},
        {"shareUsingEmail:", "100111"},
        {"syncAll:", "101111"},
        {"importDataFromFile:", "101111"},
        {"showPlaces:", "110011"},
        {"showNewActivityWindow:", "100111"},
        {"duplicateActivity:", "100000"},
    };
    // The states are entered in order and are not independent. Each branch of the switch below
    // undoes its own state after checking it, so every state starts from plain. The welcome
    // overlay comes last and is never undone.
    const WindowStateCase states[] = {
        {"plain", [] {}},
        {"track editor", [this] { preferences().setEditingTrackData(true); }},
        {"dashboard", [this] { preferences().setDashboardVisible(true); }},
        {"no current activity", [this] { select({}); }},
        {"focus mode", [this] { main->toggleFocusModeWithCompletionHandler({}); }},
        {"welcome overlay", [this] { main->createEmptyDocumentController(false); }},
    };
    for (size_t state = 0; state < std::size(states); ++state) {
        SCOPED_TRACE(states[state].name);
        // Entering a state and then settling lets the window finish reacting before any item is
        // validated.
        states[state].enter();
        settle();
        for (const EnabledRow& row : rows) {
            const char expected = row.enabled[state];
            // A '-' skips the action in that state, for example zoomIn: under the welcome overlay.
            if (expected != '-')
                EXPECT_EQ(validated(QString::fromUtf8(row.action))->isEnabled(), expected == '1') << row.action;
        }
        // Titles and ticks of the state.
        switch (state) {
        case 0:
            EXPECT_EQ(validated(QStringLiteral("toggleWindowFeatureChart:"))->title(), localized(QStringLiteral("Hide Chart")));
            EXPECT_EQ(validated(QStringLiteral("switchToListDisplay:"))->state(), platform::ControlStateValueOn);
            EXPECT_EQ(validated(QStringLiteral("switchToCalendarDisplay:"))->state(), platform::ControlStateValueOff);
            EXPECT_EQ(validated(QStringLiteral("toggleDashboard:"))->state(), platform::ControlStateValueOff);
            EXPECT_EQ(validated(QStringLiteral("toggleFocusMode:"))->title(),
                      localized(QStringLiteral("UI:OSX:Main Menu:Enter Focus Mode")));
            break;
        case 1:
            EXPECT_EQ(validated(QStringLiteral("showActivityTrackData:"))->title(),
                      localized(QStringLiteral("UI:OSX:MainMenu:Close Track Editor")));
            preferences().setEditingTrackData(false);
            break;
        case 2:
            EXPECT_EQ(validated(QStringLiteral("toggleDashboard:"))->state(), platform::ControlStateValueOn);
            preferences().setDashboardVisible(false);
            break;
        case 3:
            // State 3 cleared the selection, so the run is selected again before focus mode is
            // entered.
            select({run});
            break;
        case 4:
            EXPECT_EQ(validated(QStringLiteral("toggleFocusMode:"))->title(),
                      localized(QStringLiteral("UI:OSX:Main Menu:Exit Focus Mode")));
            // Toggling focus mode a second time leaves it, so the welcome overlay is entered from
            // the plain window.
            main->toggleFocusModeWithCompletionHandler({});
            break;
        default: break;
        }
        settle();
    }
}

// The chart items follow the chart preferences and what the chart can zoom, also while the
// track editor is open; the area toggles keep one of activities and map shown.
TEST_F(MainWindowMenuValidationTest, ChartItemsFollowTheChartAndAreaTogglesKeepOneAreaShown)
{
    // The track editor stays open during the chart checks, which shows that the chart items remain
    // enabled while it is open.
    preferences().setEditingTrackData(true);
    settle();
    TarvikDocumentChartPreferences& chart = *preferences().chartPreferences();
    chart.setChartBasis(1);
    chart.setSubdivision(2);
    chart.setShowGridLines(false);
    chart.setSelectionMetricsHidden(true);
    // The tick each chart item must show for the preferences just set: the time basis and the
    // segments subdivision on, grid lines and metrics off.
    const struct {
        const char* action;
        int state;
    } ticks[] = {
        {"makeChartDistanceBased:", platform::ControlStateValueOff}, {"makeChartTimeBased:", platform::ControlStateValueOn},
        {"setChartSubdivisionNone:", platform::ControlStateValueOff},
        {"setChartSubDivisionsSegments:", platform::ControlStateValueOn},
        {"toggleChartShowGridLines:", platform::ControlStateValueOff}, {"toggleChartShowMetrics:", platform::ControlStateValueOff},
    };
    for (const auto& tick : ticks) {
        const auto item = validated(QString::fromUtf8(tick.action));
        EXPECT_TRUE(item->isEnabled()) << tick.action;
        EXPECT_EQ(item->state(), tick.state) << tick.action;
    }
    ChartViewController& chartView = *main->chartViewController();
    // The zoom items are compared with what the chart view controller reports it can do, not with
    // fixed values, so these checks hold for any zoom state.
    EXPECT_EQ(validated(QStringLiteral("makeChartZoomIn:"))->isEnabled(), chartView.canZoomIn());
    EXPECT_EQ(validated(QStringLiteral("makeChartZoomOut:"))->isEnabled(), chartView.canZoomOut());
    EXPECT_EQ(validated(QStringLiteral("makeChartZoomAll:"))->isEnabled(), chartView.canZoomAll());
    preferences().setShowChart(false);
    settle();
    // With the chart hidden, its items are disabled and the toggle's title changes to Show Chart.
    EXPECT_FALSE(validated(QStringLiteral("makeChartTimeBased:"))->isEnabled());
    EXPECT_EQ(validated(QStringLiteral("toggleWindowFeatureChart:"))->title(), localized(QStringLiteral("Show Chart")));

    preferences().setEditingTrackData(false);
    preferences().setShowTrack(false);
    settle();
    // With the map hidden, the activities toggle is disabled, so the last visible area cannot be
    // hidden too; zoomIn is disabled as well.
    EXPECT_FALSE(validated(QStringLiteral("toggleWindowFeatureActivities:"))->isEnabled());
    EXPECT_FALSE(validated(QStringLiteral("zoomIn:"))->isEnabled());
    EXPECT_EQ(validated(QStringLiteral("toggleWindowFeatureTrack:"))->title(), localized(QStringLiteral("Show Track")));
    preferences().setShowTrack(true);
    preferences().setShowActivities(false);
    settle();
    // The reverse case: with the activities hidden, the track toggle is disabled and the
    // activities toggle offers to show them.
    EXPECT_FALSE(validated(QStringLiteral("toggleWindowFeatureTrack:"))->isEnabled());
    EXPECT_EQ(validated(QStringLiteral("toggleWindowFeatureActivities:"))->title(),
              localized(QStringLiteral("UI:OSX:Main Menu:Show Activities")));
}

TEST_F(MainWindowMenuValidationTest, IntegrateShowsOnlyWhileCtrlAltShiftAreHeldAndNoImportRuns)
{
    // The item is hidden with no modifiers and also with Command and Option alone; it appears and
    // is enabled only when Shift is added to both.
    EXPECT_TRUE(validated(QStringLiteral("integrateDataFromDocument:"))->isHidden());
    platform::Event::setCurrentModifierFlags(platform::CommandKeyMask | platform::OptionKeyMask);
    EXPECT_TRUE(validated(QStringLiteral("integrateDataFromDocument:"))->isHidden());
    platform::Event::setCurrentModifierFlags(platform::CommandKeyMask | platform::OptionKeyMask | platform::ShiftKeyMask);
    const auto shown = validated(QStringLiteral("integrateDataFromDocument:"));
    EXPECT_FALSE(shown->isHidden());
    EXPECT_TRUE(shown->isEnabled());

    TARVIK_REQUIRE_SAMPLES();
    // An import held before its merge by the document's hold is running.
    TarvikSyncManager& sync = *main->syncManager();
    // The sync manager's UI is suppressed, and the document's data hold is begun before the
    // import, so the import stays running while the items are checked.
    sync.setSuppressUI(true);
    platform::DataHold::begin(document->dataHoldOwner());
    sync.importFromURLs({QUrl::fromLocalFile(tarvik::test::samplePath(QStringLiteral("fit/garmin-fenix-5-run.fit")))},
                        std::nullopt);
    ASSERT_TRUE(sync.isCurrentlyImporting());
    // While the import runs, the integrate item is hidden even though the three modifiers are
    // still held, and sync is disabled.
    EXPECT_TRUE(validated(QStringLiteral("integrateDataFromDocument:"))->isHidden());
    EXPECT_FALSE(validated(QStringLiteral("syncAll:"))->isEnabled());
    // Ending the hold lets the import go on to its merge.
    platform::DataHold::end(document->dataHoldOwner());
    QElapsedTimer waited;
    waited.start();
    // Settling continues until the import finishes, for at most 10000 ms, so an import that never
    // ends fails the next check instead of hanging the test.
    while (sync.isCurrentlyImporting() && waited.elapsed() < 10000)
        settle();
    EXPECT_FALSE(sync.isCurrentlyImporting());
}

TEST_F(MainWindowMenuValidationTest, RetiredEquipmentInUseIsTickedAndCannotBeChosen)
{
    // Only the rides on the retired bike use doc.oldBike, so the cases cover every mix of
    // selections that use it and that do not.
    const auto bike = doc.activities[4]; // rides on the retired bike
    const auto other = doc.activities[1];
    const struct {
        QList<platform::Ref<Activity>> selection;
        platform::Ref<Equipment> equipment;
        int state;
        bool enabled;
    } cases[] = {
        {{bike}, doc.oldBike, platform::ControlStateValueOn, false},
        {{bike, other}, doc.oldBike, platform::ControlStateValueMixed, false},
        {{other}, doc.oldBike, platform::ControlStateValueOff, true},
        {{bike, other}, doc.shoes, platform::ControlStateValueOff, true},
        {{}, doc.shoes, platform::ControlStateValueOff, true},
    };
    for (const auto& c : cases) {
        select(c.selection);
        // The item names the equipment through its unique id as the represented object, which is
        // how the validation tells the items of the menu apart.
        const auto item = validated(QStringLiteral("assignEquipment:"), c.equipment->uniqueId());
        EXPECT_EQ(item->state(), c.state) << c.selection.size() << ' ' << c.equipment->name()->toStdString();
        EXPECT_EQ(item->isEnabled(), c.enabled) << c.selection.size() << ' ' << c.equipment->name()->toStdString();
    }
}

TEST_F(MainWindowMenuValidationTest, SetupItemsNameTheTypeAndNeedOneTypeSelected)
{
    const QStringList setups{QStringLiteral("switchActivityBasedSetupToCommon:"),
                             QStringLiteral("switchActivityBasedSetupToCategory:"),
                             QStringLiteral("switchActivityBasedSetupToActivityType:")};
    // Two runs: one type.
    select({run, doc.activities[0]});
    for (const QString& action : setups) {
        const auto item = validated(action);
        EXPECT_TRUE(item->isEnabled()) << action.toStdString();
        EXPECT_FALSE(item->isHidden()) << action.toStdString();
    }
    // The common setup is ticked because neither the category nor the activity type has custom
    // settings yet.
    EXPECT_EQ(validated(setups[0])->state(), platform::ControlStateValueOn); // nothing customised yet
    EXPECT_TRUE(validated(setups[2])->title().contains(QStringLiteral("Running"))) << validated(setups[2])->title().toStdString();
    EXPECT_TRUE(validated(QStringLiteral("activityBasedSetupDescriptionItem:"))->title().contains(QStringLiteral("Running")));
    // The description item names the type but only labels the menu, so it is always disabled.
    EXPECT_FALSE(validated(QStringLiteral("activityBasedSetupDescriptionItem:"))->isEnabled());

    // A run and a ride: two types.
    select({run, doc.activities[1]});
    for (const QString& action : setups)
        EXPECT_FALSE(validated(action)->isEnabled()) << action.toStdString();

    // With no selection, the common item stays visible but is disabled and titled No Selection,
    // the other two are hidden, and the description falls back to its generic title.
    select({});
    const auto common = validated(setups[0]);
    EXPECT_FALSE(common->isHidden());
    EXPECT_FALSE(common->isEnabled());
    EXPECT_EQ(common->title(), localized(QStringLiteral("UI:No Selection")));
    EXPECT_EQ(common->state(), platform::ControlStateValueOff);
    EXPECT_TRUE(validated(setups[1])->isHidden());
    EXPECT_TRUE(validated(setups[2])->isHidden());
    EXPECT_EQ(validated(QStringLiteral("activityBasedSetupDescriptionItem:"))->title(),
              localized(QStringLiteral("UI:Customized Chart, Track and Zones")));
}

TEST_F(MainWindowMenuValidationTest, OnlyEmailSharingIsOffered)
{
    // These share actions are validated by calling the window controller directly: each validation
    // returns false and marks the item hidden.
    for (const char* action : {"shareUsingFacebook:", "shareUsingTwitter:", "shareUsingMessage:", "shareUsingFlickr:"}) {
        const auto item = MenuItem::make(QString(), QString::fromUtf8(action));
        EXPECT_FALSE(main->validateMenuItem(*item)) << action;
        EXPECT_TRUE(item->isHidden()) << action;
    }
    EXPECT_FALSE(validated(QStringLiteral("shareUsingEmail:"))->isHidden());
}

// The Activity menu of a window with two runs selected, as it opens.
TEST_F(MainWindowMenuValidationTest, TheActivityMenuAsItOpens)
{
    select({run, doc.activities[0]});
    // The full main menu is built and installed, so the Activity submenu is validated as it would
    // be when opened from the menu bar.
    const auto mainMenu = buildMainMenu(nullptr, nullptr);
    platform::Application::shared().setMainMenu(mainMenu);
    Menu& activity = *mainMenuSubmenu(*mainMenu, kActivityMenuTitle);
    QImage picture;
    // The check after the call expects the picture to have been taken, so this zero-delay timer
    // has to fire while the pop-up menu is showing. It grabs the active pop-up and closes it,
    // which ends the menu. An ASSERT here returns only from the lambda, so a missing pop-up then
    // shows up as a null picture.
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        picture = popup->grab().toImage();
        popup->close();
    });
    activity.popUpMenuPositioningItem(nullptr, QPointF(40, 40), main->window()->contentView());
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(picture.save(tarvik::test::screenshotPath(QStringLiteral("app-activity-menu"))));
    // The expected title is the localized format with %@ replaced by the localized Running type
    // name, matching the type of the two selected runs.
    const MenuItem* setup = activity.itemWithTitle(platform::localizedFormat(QStringLiteral("UI:Use Custom Settings for \"%@\" Activities"),
                                                                   localized(QStringLiteral("Running"))));
    ASSERT_TRUE(setup);
    EXPECT_TRUE(setup->isEnabled());
}
