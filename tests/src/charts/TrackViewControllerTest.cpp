/*
 * The map panel's controller is tested inside a window, with a recording delegate standing in for
 * the main window. SetUp builds the panel from a test document's preferences, athlete, segments
 * and activity types. It then adds the panel's view to the window, sets the recorder as filter
 * delegate and drains the main queue. Each test calls the panel's map-controller callbacks
 * directly. It then checks the calls recorded by the host, the stored startup preferences, or the
 * map's places. TearDown destroys the panel before draining the queue and running UiTest's
 * teardown.
 */
#include "src/charts/TrackViewController.h"

#include "tests/src/views/ViewsTestDocument.h"

#include "src/charts/TrackConfigurationViewController.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include "framework/map/QZMap.h"
#include "framework/map/QZMapController.h"
#include "framework/map/QZMapView.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

// Stands where the main window will: notes what the map panel asks of it.
class RecordingTrackViewHost : public TrackViewControllerDelegate {
public:
    void trackViewControllerRequestsFilterForActivities(TrackViewController&, const ActivityList& activities) override
    {
        // Each request is recorded as a word plus the number of activities, so the test can
        // compare the exact order of calls.
        calls << QStringLiteral("filter %1").arg(activities.size());
    }
    void trackViewControllerRequestsSelectionForActivities(TrackViewController&, const ActivityList& activities) override
    {
        calls << QStringLiteral("select %1").arg(activities.size());
    }
    void trackViewControllerWantsPlacesForActiveFilter(TrackViewController&) override { calls << QStringLiteral("places"); }
    void trackViewControllerWantsToEditSegmentEndingAtCoordinate(TrackViewController&, const Ref<QZMapCoordinate>&,
                                                                 const platform::Ref<TarvikSegmentMatchInfo>&) override
    {
        calls << QStringLiteral("edit segment");
    }
    // Every menu item is reported valid, whatever it is.
    bool trackViewControllerWantsToValidateMenuItem(TrackViewController&, const MenuItem&) override { return true; }
    QStringList calls;
};

class TrackViewControllerTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        TarvikDocumentPreferences& preferences = *doc.data->preferences();
        panel = std::make_unique<TrackViewController>(nullptr, preferences.variableConfiguration(),
                                                      doc.data->athleteRef(), doc.data->segments(),
                                                      doc.data->activityTypeStore(), doc.data->preferencesRef());
        panel->view()->setFrame(window.contentView()->bounds());
        window.contentView()->addSubview(panel->view());
        panel->setFilterDelegate(&host);
        MainQueue::drain();
    }
    void TearDown() override
    {
        panel.reset();
        MainQueue::drain();
        UiTest::TearDown();
    }
    // This is shorthand for the controller of the panel's map view.
    QZMapController& map() const { return *panel->mapView()->controller(); }

    ViewsTestDocument doc;
    Window window{QRectF(0, 0, 600, 400)};
    RecordingTrackViewHost host;
    std::unique_ptr<TrackViewController> panel;
};

} // namespace

TEST_F(TrackViewControllerTest, CentreAndZoomAreStoredOnlyAfterTheInitialLocation)
{
    TarvikDocumentPreferences& preferences = *doc.data->preferences();
    preferences.setStartupMapCoordinate(QZMapCoordinate::mapCoordinateWithLatitude(48.1, 11.6));
    preferences.setStartupMapZoom(7.0);
    // Before the initial location the manager reports to no one.
    EXPECT_EQ(panel->controller().delegate(), nullptr);

    panel->setInitialLocation();
    // The initial location makes the panel the manager's delegate. It also applies the stored zoom
    // of 7 and a centre within 0.01 degrees.
    EXPECT_EQ(panel->controller().delegate(), panel.get());
    EXPECT_DOUBLE_EQ(map().map().zoom(), 7.0);
    const auto centre = map().map().center(false, true);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->latitude(), 48.1, 0.01);
    EXPECT_NEAR(centre->longitude(), 11.6, 0.01);

    // Calling the delegate callback directly stores the new centre and zoom in the document
    // preferences.
    panel->trackViewManagementControllerDidUpdateCenter(panel->controller(),
                                                        QZMapCoordinate::mapCoordinateWithLatitude(40.0, -3.7), 9.0);
    EXPECT_DOUBLE_EQ(preferences.startupMapCoordinate()->latitude(), 40.0);
    EXPECT_DOUBLE_EQ(preferences.startupMapZoom(), 9.0);
}

TEST_F(TrackViewControllerTest, ALongPressWithPlacesSetsThePinAndTheEndingClickIsIgnored)
{
    const auto spot = QZMapCoordinate::mapCoordinateWithLatitude(47.0, 8.0);
    // Without activities for the places view a long press does nothing.
    panel->mapControllerDidLongPressOnCoordinate(map(), spot, QPointF(100, 100));
    EXPECT_FALSE(panel->ignoresNextCoordinateClick());

    panel->setActivities({doc.activities[0]});
    // With one activity set, the long press places a coordinate pin and sets the flag to ignore
    // the next click.
    panel->mapControllerDidLongPressOnCoordinate(map(), spot, QPointF(100, 100));
    EXPECT_TRUE(panel->ignoresNextCoordinateClick());
    EXPECT_TRUE(map().containsOnlyPlacesRepresentingCoordinates());
    // This click uses up the flag without changing the places or filling the context info.
    panel->mapControllerDidClickOnCoordinate(map(), spot, QPointF(100, 100));
    EXPECT_FALSE(panel->ignoresNextCoordinateClick());
    // The click neither reset the places nor made coordinate information.
    EXPECT_TRUE(map().containsOnlyPlacesRepresentingCoordinates());
    EXPECT_TRUE(panel->contextInfo().isEmpty());
}

TEST_F(TrackViewControllerTest, PlaceClicksAndTheNavigationButtonGoToTheHost)
{
    // The activities are wrapped as shared_ptr<void>, the form in which places carry their
    // objects. A single click on the two asks the host to filter them.
    const std::vector<QZMapPlaceRepresentedObject> two{std::shared_ptr<void>(doc.activities[0]),
                                                       std::shared_ptr<void>(doc.activities[1])};
    panel->mapControllerDidClickOnPlacesRepresentingObjects(map(), two);
    const std::vector<QZMapPlaceRepresentedObject> pin{QZMapCoordinate::mapCoordinateWithLatitude(1.0, 2.0)};
    // The pin place represents a coordinate, not an activity.
    auto place = map().makePlaceAtCoordinate(QZMapCoordinate(1.0, 2.0), nullptr, QString(), Color(), pin.front(), false);
    ASSERT_TRUE(place);
    // A double click on the pin does nothing; on activities it asks to select them.
    panel->mapControllerDidDoubleClickOnPlace(map(), *place, pin);
    panel->mapControllerDidDoubleClickOnPlace(map(), *place, two);
    panel->mapControllerDidClickOnNavigationButton(map());
    // The double click on the pin adds nothing. The host's calls must come in exactly this order.
    EXPECT_EQ(host.calls, (QStringList{"filter 2", "select 2", "places"}));
}

TEST_F(TrackViewControllerTest, TheConfigurationButtonOpensTheProvidersOnlyWithoutTracksOrWhileEditing)
{
    // No activities are shown, so the popover is a configuration controller limited to map
    // providers. It uses the panel's map preferences and current configuration.
    auto popover = panel->mapControllerNeedsAccessoryWindowViewController(map());
    auto* configuration = dynamic_cast<TrackConfigurationViewController*>(popover.get());
    ASSERT_NE(configuration, nullptr);
    EXPECT_TRUE(configuration->showMapProviderOnly());
    EXPECT_EQ(configuration->mapPreferences(), panel->mapView()->preferences());
    EXPECT_EQ(configuration->configurationItem(), panel->controller().currentConfiguration());
    panel->setEditing(true);
    EXPECT_TRUE(panel->isEditing());
    popover = panel->mapControllerNeedsAccessoryWindowViewController(map());
    // In editing mode the popover is again limited to map providers.
    EXPECT_TRUE(static_cast<TrackConfigurationViewController&>(*popover).showMapProviderOnly());
}
