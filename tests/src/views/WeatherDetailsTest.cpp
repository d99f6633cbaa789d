/*
 * Tests the weather popover, in which a WeatherDetailsWindowController holds a
 * WeatherDetailsViewController, and that controller's recordedWeatherController edits one
 * activity's weather record. The fixture starts a local HTTP server that gives one JSON answer to
 * every request. Tests set the status and delay of that answer through answerWith. The fixture
 * also points the forecast URL setting at the server, installs a weather credential override and
 * switches to metric units, and TearDown undoes each of these. Tests build popovers with open(),
 * drive their controls directly and wait for lookups with waitUntil, which pumps the event loop.
 * The last test renders the popover into a screenshot file.
 */
#include "ViewsTestDocument.h"
#include "support/Screenshots.h"
#include "support/TestHttpServer.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/LocalizedNameMap.h"
#include "framework/controls/QZAngleSliderView.h"
#include "framework/controls/QZAutoSwitchTextField.h"
#include "framework/controls/QZBorderedImageView.h"
#include "framework/controls/QZHyperLinkTextField.h"
#include "framework/controls/QZLinkOpener.h"
#include "framework/controls/QZUIProgressView.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/services/QZServiceConfiguration.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/views/WeatherDataViewController.h"
#include "src/views/WeatherDetailsViewController.h"
#include "src/views/WeatherDetailsWindowController.h"

#include "platform/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMutex>
#include <QPainter>

using namespace platform;
using namespace tarvik::test;

namespace {

// Installed in SetUp as the weather credential override, so the forecast service counts as
// configured during the tests.
const QString weatherPopoverKey = QStringLiteral("00112233445566778899aabbccddeeff");
const QByteArray weatherPopoverAnswer =
    R"({"currently":{"time":1,"temperature":11.5,"windBearing":225,"windSpeed":4.5,"humidity":0.72,"cloudCover":0.95,"precipType":"rain","precipIntensity":1.5,"precipProbability":0.8}})";

// Records the addresses that links would open.
class WeatherLinkRecorder : public QZLinkOpener {
public:
    // Registering in the constructor and clearing in the destructor ties the shared opener to this
    // object's scope. Declare it on the stack before any popover whose links should be captured.
    WeatherLinkRecorder() { QZLinkOpener::setShared(this); }
    ~WeatherLinkRecorder() override { QZLinkOpener::setShared(nullptr); }
    // Records the address instead of opening it, so a test can check which page a link would show.
    void openURL(const QUrl& url) override { opened << url; }
    QList<QUrl> opened;
};

// The popover of one activity of the sample document, against a stand-in of the forecast service.
class WeatherDetailsTest : public UiTest {
protected:
    // The order matters: UiTest::SetUp runs first, then the server, then the URL setting that uses
    // the server's base URL.
    void SetUp() override
    {
        UiTest::SetUp();
        // The handler reads status and delay under the same mutex that answerWith writes under. A
        // request therefore never sees a status from one call and a delay from another.
        server = std::make_unique<TestHttpServer>([this](const HttpRequest&) {
            QMutexLocker lock(&answerMutex);
            HttpResponse response = HttpResponse::text(answerBody, answerStatus);
            response.contentType = "application/json";
            response.delayMs = answerDelay;
            return response;
        });
        // The stored forecast URL ends in "/forecast/" on the local server. The attribution test
        // checks that the link uses this server's host and port.
        UserDefaults::standard().setObject(server->baseURL() + QStringLiteral("/forecast/"),
                                           QStringLiteral("QZServiceURL.Weather.Forecast"));
        QZServiceConfiguration::overrideCredentialForTesting(QZServiceCredential::WeatherAPIKey, weatherPopoverKey);
        // Metric units are set so that the field strings in the unit test have fixed values. The
        // value saved in savedUnitOptions is restored in TearDown.
        preferences.setUnitOptions(kMetricUnitOptions);
        // The shared document gives every activity a temperature and the "overcast" condition.
        // Clearing the records lets each popover start on an empty record, which is the case that
        // starts a lookup or offers manual entry.
        for (const auto& activity : doc.activities)
            activity->weatherData()->clear();
    }
    void TearDown() override
    {
        // This restores the unit options read when the fixture was built, before SetUp changed
        // them.
        preferences.setUnitOptions(savedUnitOptions);
        UserDefaults::standard().removeObjectForKey(QStringLiteral("QZServiceURL.Weather.Forecast"));
        QZServiceConfiguration::clearCredentialOverrides();
        // The server is released after its URL setting and credential are removed and before the
        // base fixture tears down.
        server.reset();
        UiTest::TearDown();
    }

    // Changes only the status and delay. The body stays as weatherPopoverAnswer. The new values
    // apply to requests that arrive after this call.
    void answerWith(int status, int delayMs = 0)
    {
        QMutexLocker lock(&answerMutex);
        answerStatus = status;
        answerDelay = delayMs;
    }
    // Pumps events in 20 ms slices until the condition holds or the deadline passes. It does not
    // fail on timeout, so the expectations that follow report any wait that ran out.
    static void waitUntil(const std::function<bool()>& condition, int milliseconds = 5000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // An activity of the document without region information, optionally with a start location.
    Activity& poolSwim(bool withStart)
    {
        // Index 2 is the one activity that the document leaves without region information. Its
        // heading therefore falls back to the start coordinate, or to "Location unknown".
        Activity& swim = *doc.activities[2];
        if (withStart) {
            // The start and end are set to the same point. The lookup test expects the request
            // path to carry this point with six decimals, "60.392990,5.324150".
            swim.setStartLocation(GeoCoordinate(60.39299, 5.32415, 10, 10));
            swim.setEndLocation(GeoCoordinate(60.39299, 5.32415, 10, 10));
        }
        return swim;
    }
    std::unique_ptr<WeatherDetailsWindowController> open(Activity& activity)
    {
        // The controller is given a shared reference to the activity taken from the document's own
        // object, so the document and the popover share one activity.
        auto controller = std::make_unique<WeatherDetailsWindowController>(
            preferences, std::static_pointer_cast<Activity>(activity.shared_from_this()));
        // Accessing view() makes the controller build its controls before the test reads them. The
        // lookup test expects that, for an empty record with a place, a fetch is already running
        // once open returns.
        controller->weatherViewController()->view();
        return controller;
    }
    static int groupIndexOf(const QString& name)
    {
        // The carousel data is a list of groups, each a list of entries. The popup shows one item
        // per group, so a group's index here is its popup index.
        const auto& groups = AppPreferences::sharedPreferences().weatherCarouselData();
        for (int i = 0; i < groups.size(); ++i)
            for (const auto& entry : groups[i])
                if (entry->name() == name)
                    return i;
        // A return of -1 means no group holds the name.
        return -1;
    }

    ViewsTestDocument doc;
    AppPreferences& preferences = AppPreferences::sharedPreferences();
    // This is read when the fixture is built, which happens before SetUp switches to metric units.
    const qint64 savedUnitOptions = AppPreferences::sharedPreferences().unitOptions();
    std::unique_ptr<TestHttpServer> server;
    QMutex answerMutex;
    // Each test starts with the shared answer body. Only status and delay change through
    // answerWith.
    QByteArray answerBody = weatherPopoverAnswer;
    int answerStatus = 200;
    int answerDelay = 0;
};

} // namespace

// The swim has no place and an empty record, so nothing can be looked up. No request reaches the
// server, and only manual entry is offered.
TEST_F(WeatherDetailsTest, AnActivityWithoutWeatherOrPlaceAsksNothingAndOffersManualEntry)
{
    auto popover = open(poolSwim(false));
    WeatherDetailsViewController& details = *popover->weatherViewController();
    EXPECT_TRUE(details.heading().endsWith(QStringLiteral(" in Location unknown"))) << details.heading().toStdString();
    EXPECT_TRUE(details.heading().startsWith(QStringLiteral("Conditions on ")));
    EXPECT_FALSE(details.fetchingData());
    EXPECT_FALSE(details.manualButton()->isHidden());
    EXPECT_TRUE(details.refetchButton()->isHidden()) << "nothing to ask about without a place";
    EXPECT_TRUE(details.progressIndicator()->isHidden());
    EXPECT_FALSE(details.recordedWeatherController().notAvailableLabel()->isHidden());
    // This lets any queued work run, so that a request sent late would still show up in the check
    // below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server->requests().isEmpty());

    // Manual entry fills the record with defaults: the test expects the condition "clear" and the
    // wind direction "NONE". It also hides the manual button and the not-available label.
    details.enterDataManually();
    const TarvikWeatherData& weather = *details.weatherData();
    EXPECT_EQ(weather.condition(), QStringLiteral("clear"));
    EXPECT_EQ(weather.windDirection(), QStringLiteral("NONE"));
    EXPECT_TRUE(details.manualButton()->isHidden());
    EXPECT_TRUE(details.recordedWeatherController().notAvailableLabel()->isHidden());
}

// The heading prefers the region, then the start coordinate, then no place. Without a date it
// drops the "on <date>" part.
TEST_F(WeatherDetailsTest, HeadingsNameTheRegionElseTheStartCoordinateElseNoPlace)
{
    Activity& run = *doc.activities[0]; // Bergen, Vestland, Norway
    const QString regional = WeatherDetailsWindowController::headingForActivity(run);
    EXPECT_TRUE(regional.contains(QStringLiteral("Bergen, "))) << regional.toStdString();
    Activity& swim = poolSwim(true);
    const QString coordinate = WeatherDetailsWindowController::headingForActivity(swim);
    // The coordinate heading is built from the same date and coordinate formatters that the
    // controller offers, so the test does not depend on locale formats.
    EXPECT_EQ(coordinate, QStringLiteral("Conditions on %1 in %2")
                              .arg(*WeatherDetailsWindowController::formatActivityDate(swim),
                                   *WeatherDetailsWindowController::formattedCoordinate(
                                       std::make_shared<QZMapCoordinate>(60.39299, 5.32415).get())));
    swim.setDate(std::nullopt);
    swim.setStartLocation(std::nullopt);
    EXPECT_EQ(WeatherDetailsWindowController::headingForActivity(swim), QStringLiteral("Conditions in Location unknown"));
    // A null coordinate gives no text. A map-point heading without a name gives an empty string.
    EXPECT_EQ(WeatherDetailsWindowController::formattedCoordinate(nullptr), std::nullopt);
    EXPECT_EQ(WeatherDetailsWindowController::headingForLocation(QStringLiteral("Oslo")), QStringLiteral("Current Conditions in Oslo"));
    EXPECT_EQ(WeatherDetailsWindowController::headingForLocation(std::nullopt), QString());
}

TEST_F(WeatherDetailsTest, ConditionGroupsAndTheModifierSetTheCondition)
{
    auto popover = open(poolSwim(false));
    WeatherDataViewController& view = popover->weatherViewController()->recordedWeatherController();
    TarvikWeatherData& weather = *view.weatherData();
    // 43 groups in all, matching the 43 items that the conditions popup must list.
    ASSERT_EQ(preferences.weatherCarouselData().size(), 5 + 37 + 1);
    EXPECT_EQ(view.conditionsPopupButton()->numberOfItems(), 43);
    EXPECT_TRUE(view.conditionField()->isHidden());

    // Choosing a group sets its base condition. For "rain" the modifier segment appears, and
    // choosing Heavy prefixes the condition to "heavy rain".
    view.conditionsPopupButton()->chooseItemAtIndex(groupIndexOf(QStringLiteral("rain")));
    EXPECT_EQ(weather.condition(), QStringLiteral("rain"));
    EXPECT_FALSE(view.conditionsModifierSegment()->isHidden());
    view.conditionsModifierSegment()->clickSegment(WeatherDataViewController::ModifierHeavy);
    EXPECT_EQ(weather.condition(), QStringLiteral("heavy rain"));
    EXPECT_FALSE(view.conditionImage()->image().isNull());

    // A group with no modifiers writes its bare name and hides the segment.
    view.conditionsPopupButton()->chooseItemAtIndex(groupIndexOf(QStringLiteral("clear")));
    EXPECT_EQ(weather.condition(), QStringLiteral("clear"));
    EXPECT_TRUE(view.conditionsModifierSegment()->isHidden());

    // A condition of no group shows "unknown" and is kept.
    weather.setCondition(QStringLiteral("tornado"));
    // The popup falls back to the "unknown" group for a condition that belongs to no group. The
    // stored text is left unchanged.
    EXPECT_EQ(view.conditionsPopupButton()->indexOfSelectedItem(), groupIndexOf(QStringLiteral("unknown")));
    EXPECT_EQ(weather.condition(), QStringLiteral("tornado"));
    EXPECT_TRUE(view.conditionsModifierSegment()->isHidden());
}

// "light snow" is split into the snow group and the Light modifier when the popover opens. The
// popup title is the localized name of entry 1 of that group.
TEST_F(WeatherDetailsTest, ARecordOpensOnItsGroupAndModifier)
{
    Activity& swim = poolSwim(false);
    swim.weatherData()->setCondition(QStringLiteral("light snow"));
    swim.weatherData()->setTemperature(-2.0);
    auto popover = open(swim);
    WeatherDataViewController& view = popover->weatherViewController()->recordedWeatherController();
    EXPECT_EQ(view.conditionsPopupButton()->indexOfSelectedItem(), groupIndexOf(QStringLiteral("snow")));
    EXPECT_EQ(view.conditionsPopupButton()->titleOfSelectedItem(), preferences.weatherCarouselData()[groupIndexOf(QStringLiteral("snow"))][1]->localizedName());
    EXPECT_FALSE(view.conditionsModifierSegment()->isHidden());
    EXPECT_EQ(view.conditionsModifierSegment()->selectedSegment(), WeatherDataViewController::ModifierLight);
    EXPECT_TRUE(popover->weatherViewController()->manualButton()->isHidden());
    EXPECT_TRUE(view.notAvailableLabel()->isHidden());
    EXPECT_FALSE(view.conditionImage()->image().isNull());
}

// With metric units, a wind speed of 10 shows as "36", which reads the stored value as metres per
// second: 10 × 3.6 = 36.
TEST_F(WeatherDetailsTest, UnitsFollowTheOptionsAndNauticalTypes)
{
    Activity& swim = poolSwim(false);
    swim.weatherData()->setTemperature(20.0);
    swim.weatherData()->setWindSpeed(10.0);
    swim.weatherData()->setWindGust(20.0);
    swim.weatherData()->setHumidity(40.0);
    auto popover = open(swim);
    WeatherDataViewController& view = popover->weatherViewController()->recordedWeatherController();
    EXPECT_EQ(view.temperatureField()->stringValue(), QStringLiteral("20"));
    EXPECT_EQ(view.windSpeedField()->stringValue(), QStringLiteral("36"));
    EXPECT_EQ(view.humidityField()->stringValue(), QStringLiteral("40"));
    EXPECT_TRUE(view.feelsLikeLabel()->stringValue().startsWith(QStringLiteral("Feels like ")));
    // In the heat the felt temperature follows the humidity.
    swim.weatherData()->setTemperature(32.0);
    const QString dry = view.feelsLikeLabel()->stringValue();
    swim.weatherData()->setHumidity(90.0);
    EXPECT_NE(view.feelsLikeLabel()->stringValue(), dry);
    swim.weatherData()->setTemperature(20.0);
    swim.weatherData()->setHumidity(40.0);

    // Clearing every unit option switches the open view at once: 20 °C shows as 68 °F, 10 m/s as
    // 22.4 mph and 20 m/s as 44.7 mph.
    preferences.setUnitOptions(0);
    EXPECT_EQ(view.temperatureField()->stringValue(), QStringLiteral("68"));
    EXPECT_EQ(view.windSpeedField()->stringValue(), QStringLiteral("22.4"));
    EXPECT_EQ(view.windGustField()->stringValue(), QStringLiteral("44.7"));

    // The nautical flag is read when a popover opens, so a new popover is opened after setting it.
    // It shows 10 m/s as 19.4 knots. The flag is turned back off before the test ends.
    auto type = doc.data->activityTypeStore()->activityTypeForId(*swim.activityTypeId());
    type->setUsesNauticalUnits(true);
    auto nautical = open(swim);
    WeatherDataViewController& knots = nautical->weatherViewController()->recordedWeatherController();
    EXPECT_TRUE(knots.usesNauticalUnits());
    EXPECT_EQ(knots.speedUnitName(), preferences.nauticalSpeedUnitName());
    EXPECT_EQ(knots.windSpeedField()->stringValue(), QStringLiteral("19.4"));
    type->setUsesNauticalUnits(false);
}

// The slider and the record follow each other in both directions until disconnectObject. After
// that, moving the slider no longer writes to the record.
TEST_F(WeatherDetailsTest, TheAngleSliderFollowsAndSetsTheWindAngle)
{
    Activity& swim = poolSwim(false);
    swim.weatherData()->setWindAngle(90.0);
    auto popover = open(swim);
    QZAngleSliderView& slider = *popover->weatherViewController()->recordedWeatherController().windAngleSlider();
    EXPECT_TRUE(slider.editable());
    EXPECT_FALSE(slider.indicatorImage().isNull());
    EXPECT_DOUBLE_EQ(slider.angle(), 90.0);
    swim.weatherData()->setWindAngle(180.0);
    EXPECT_DOUBLE_EQ(slider.angle(), 180.0);
    slider.setAngle(270.0);
    EXPECT_EQ(swim.weatherData()->windAngle(), 270.0);

    popover->weatherViewController()->disconnectObject();
    slider.setAngle(10.0);
    EXPECT_EQ(swim.weatherData()->windAngle(), 270.0) << "a closed popover edits nothing";
}

TEST_F(WeatherDetailsTest, ClosingCommitsTheFieldBeingEditedAndEscapeDropsIt)
{
    Activity& swim = poolSwim(false);
    swim.weatherData()->setTemperature(10.0);
    // setText alone does not emit textEdited, because Qt emits that signal only for user edits.
    // The lambda emits it by hand so the field counts as being edited.
    auto type = [](TextField& field, const QString& text) {
        field.lineEditor()->setText(text);
        Q_EMIT field.lineEditor()->textEdited(text);
    };
    auto escaped = open(swim);
    type(*escaped->weatherViewController()->recordedWeatherController().temperatureField(), QStringLiteral("3"));
    // cancelEdits throws away the pending "3" before the disconnect, so the record keeps 10.
    escaped->weatherViewController()->cancelEdits();
    escaped->weatherViewController()->disconnectObject();
    EXPECT_EQ(swim.weatherData()->temperature(), 10.0);

    auto closed = open(swim);
    type(*closed->weatherViewController()->recordedWeatherController().temperatureField(), QStringLiteral("4.5"));
    // Disconnecting without cancelling commits the field being edited, so 4.5 reaches the record.
    closed->weatherViewController()->disconnectObject();
    EXPECT_EQ(swim.weatherData()->temperature(), 4.5);
}

// An empty record with a place starts a lookup as soon as it opens. A failed lookup leaves the
// record empty and offers both refetch and manual entry. A refetch after the server recovers fills
// the record.
TEST_F(WeatherDetailsTest, ALookupFillsTheRecordAndAFailedOneKeepsRefetch)
{
    Activity& swim = poolSwim(true);
    auto popover = open(swim);
    WeatherDetailsViewController& details = *popover->weatherViewController();
    EXPECT_TRUE(details.fetchingData()) << "an empty record with a place is looked up at once";
    EXPECT_FALSE(details.progressIndicator()->isHidden());
    EXPECT_TRUE(details.manualButton()->isHidden());
    EXPECT_TRUE(details.refetchButton()->isHidden());
    waitUntil([&] { return !details.fetchingData(); });
    EXPECT_TRUE(details.didGatherWeatherData());
    EXPECT_EQ(swim.weatherData()->condition(), QStringLiteral("light rain"));
    EXPECT_EQ(swim.weatherData()->temperature(), 11.5);
    EXPECT_TRUE(details.progressIndicator()->isHidden());
    EXPECT_TRUE(details.refetchButton()->isHidden());
    EXPECT_EQ(details.recordedWeatherController().conditionsModifierSegment()->selectedSegment(), WeatherDataViewController::ModifierLight);
    // Exactly one request is expected. Its target carries the start coordinate with six decimals.
    ASSERT_EQ(server->requests().size(), 1);
    EXPECT_TRUE(server->requests().first().target.contains("/60.392990,5.324150,"));

    swim.weatherData()->clear();
    // A 500 status makes the second lookup fail.
    answerWith(500);
    auto failing = open(swim);
    WeatherDetailsViewController& second = *failing->weatherViewController();
    waitUntil([&] { return !second.fetchingData(); });
    EXPECT_FALSE(second.didGatherWeatherData());
    EXPECT_FALSE(second.refetchButton()->isHidden());
    EXPECT_FALSE(second.manualButton()->isHidden());
    EXPECT_TRUE(second.progressIndicator()->isHidden());
    EXPECT_FALSE(swim.weatherData()->hasAnyWeatherInformation());

    answerWith(200);
    // Refetching sets fetchingData at once and hides the refetch button until the answer arrives.
    second.refetchWeatherData();
    EXPECT_TRUE(second.fetchingData());
    EXPECT_TRUE(second.refetchButton()->isHidden());
    waitUntil([&] { return !second.fetchingData(); });
    EXPECT_TRUE(second.didGatherWeatherData());
    EXPECT_EQ(swim.weatherData()->condition(), QStringLiteral("light rain"));
}

// A 300 ms delay makes the answers arrive after both popovers are gone. One popover is closed but
// still alive; the other is destroyed. The record still gets filled.
TEST_F(WeatherDetailsTest, AnAnswerAfterClosingFillsTheRecordButTouchesNoInterface)
{
    Activity& swim = poolSwim(true);
    answerWith(200, 300);
    auto kept = open(swim);
    WeatherDetailsViewController& closed = *kept->weatherViewController();
    ASSERT_TRUE(closed.fetchingData());
    closed.disconnectAndClose();
    // Closing drops the view's reference to the record, so the late answer has no weather view to
    // update.
    EXPECT_EQ(closed.recordedWeatherController().weatherData(), nullptr);

    auto released = open(swim);
    released.reset(); // the popover is gone before its answer
    // The wait ends once both requests have been made and the record has a condition.
    waitUntil([&] { return server->requests().size() == 2 && swim.weatherData()->hasCondition(); });
    // This pumps events for another 400 ms, longer than the 300 ms delay, so that both late
    // answers have landed before the closed popover's controls are checked.
    waitUntil([] { return false; }, 400);
    EXPECT_EQ(swim.weatherData()->condition(), QStringLiteral("light rain"));
    // The closed popover is left as it was at closing: still marked as fetching, with its progress
    // indicator showing.
    EXPECT_TRUE(closed.fetchingData()) << "the closed popover's controls stay as they were";
    EXPECT_FALSE(closed.progressIndicator()->isHidden());
    EXPECT_FALSE(closed.didGatherWeatherData());
}

// A popover for a map point with a name shows current conditions, read-only. The condition appears
// as text in conditionField, not in the popup.
TEST_F(WeatherDetailsTest, TheMapPointPopoverIsReadOnly)
{
    auto point = std::make_shared<QZMapCoordinate>(59.91273, 10.74609);
    WeatherDetailsWindowController popover(preferences, point, QStringLiteral("Oslo"));
    WeatherDetailsViewController& details = *popover.weatherViewController();
    details.view();
    WeatherDataViewController& view = details.recordedWeatherController();
    EXPECT_EQ(details.heading(), QStringLiteral("Current Conditions in Oslo"));
    EXPECT_FALSE(view.editable());
    EXPECT_TRUE(details.manualButton()->isHidden());
    EXPECT_TRUE(view.conditionsModifierSegment()->isHidden());
    EXPECT_TRUE(view.conditionsPopupButton()->isHidden());
    EXPECT_FALSE(view.conditionField()->isHidden());
    EXPECT_FALSE(view.windAngleSlider()->editable());
    EXPECT_FALSE(view.temperatureField()->isEditable());
    // The lookup still runs for the point. Once it finishes, the condition appears as text and the
    // modifier segment stays hidden.
    waitUntil([&] { return !details.fetchingData(); });
    EXPECT_EQ(view.weatherData()->condition(), QStringLiteral("light rain"));
    EXPECT_TRUE(view.conditionsModifierSegment()->isHidden());
    EXPECT_FALSE(view.conditionField()->stringValue().isEmpty());
    EXPECT_TRUE(details.manualButton()->isHidden());
}

// The attribution link points to "/poweredby/" on the host and port of the configured forecast
// URL.
TEST_F(WeatherDetailsTest, TheAttributionLinkOpensThePageOnTheServicesHost)
{
    // Declared before the popovers so that it is the shared opener for the whole test.
    WeatherLinkRecorder recorder;
    auto popover = open(poolSwim(false));
    WeatherDetailsViewController& details = *popover->weatherViewController();
    ASSERT_FALSE(details.linkTextField()->isHidden());
    EXPECT_EQ(details.linkTextField()->stringValue(), QStringLiteral("Powered by Dark Sky"));
    details.linkTextField()->sendAction();
    ASSERT_EQ(recorder.opened.size(), 1);
    const QUrl endpoint(server->baseURL());
    EXPECT_EQ(recorder.opened.first().host(), endpoint.host());
    EXPECT_EQ(recorder.opened.first().port(), endpoint.port());
    EXPECT_EQ(recorder.opened.first().path(), QStringLiteral("/poweredby/"));

    // An endpoint setting without a host leaves nothing to point at.
    UserDefaults::standard().setObject(QStringLiteral("forecast/"), QStringLiteral("QZServiceURL.Weather.Forecast"));
    // A forecast setting without a host hides the link. Calling providerLinkClicked directly then
    // opens nothing, so the count stays at 1.
    auto unconfigured = open(poolSwim(false));
    EXPECT_TRUE(unconfigured->weatherViewController()->linkTextField()->isHidden());
    unconfigured->weatherViewController()->providerLinkClicked();
    EXPECT_EQ(recorder.opened.size(), 1);
}

TEST_F(WeatherDetailsTest, ScreenshotOfAnActivitysWeather)
{
    // One fixed 1440×1000 screen at scale 1.0, and a manual clock, keep the screenshot the same
    // from run to run.
    Screen::setScreensForTesting({{QRectF(0, 0, 1440, 1000), QRectF(0, 0, 1440, 1000), 1.0}});
    ScopedManualClock clock{Date(900000000.0)};
    Activity& run = *doc.activities[0];
    TarvikWeatherData& weather = *run.weatherData();
    // "light showers rain" keeps the modifier segment visible, which is checked after closing.
    weather.setCondition(QStringLiteral("light showers rain"));
    weather.setTemperature(6.5);
    weather.setHumidity(81.0);
    weather.setWindSpeed(6.2);
    weather.setWindGust(11.0);
    weather.setWindAngle(240.0);
    weather.setWindDirection(QStringLiteral("WSW"));
    {
        Window parent(QRectF(100, 60, 600, 900));
        parent.makeKeyAndOrderFront();
        // The popover is anchored to a 60×20 rectangle near the bottom of the 600×900 parent
        // window.
        WeatherDetailsWindowController popover(preferences, std::static_pointer_cast<Activity>(run.shared_from_this()), &parent,
                                               QRectF(280, 880, 60, 20));
        popover.orderFrontWindowUsingAnimation(false);
        QCoreApplication::processEvents();
        Window& shape = *popover.shapeWindow();
        // The grab is drawn 16 px in from each edge of a grey backing that is 32 px larger in each
        // dimension, so the shaped window's outline stays visible.
        QImage image(shape.widget()->size() + QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(96, 104, 112));
        QPainter painter(&image);
        painter.drawImage(QPoint(16, 16), shape.widget()->grab().toImage());
        painter.end();
        // The popover is closed without notification only after the grab.
        popover.closeImmediatelyAndDoNotNotify();
        EXPECT_FALSE(popover.weatherViewController()->recordedWeatherController().conditionsModifierSegment()->isHidden());
        ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("views-weather-popover"))));
    }
    Screen::setScreensForTesting({});
}
