// Segments in the main window: the Strava segment download for the current activity against a
// loopback stand-in of the service, its guards and its no-segments alert, and a new segment
// from the map's selection.
#include "tests/src/views/ViewsTestDocument.h"
#include "tests/src/core/calc/fixtures/SyntheticTrack.h"

#include "src/app/MainMenu.h"
#include "src/app/TarvikWindowController.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentSyncPreferences.h"
#include "src/core/library/TarvikSyncItem.h"

#include "framework/services/QZServiceConfiguration.h"
#include "framework/services/QZStravaAccessController.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Beep.h"
#include "platform/core/Clock.h"
#include "platform/core/Localization.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/UiTestSupport.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <atomic>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace platform;
using namespace tarvik::test;

namespace {

// A fixed client secret set through the test credential override; the second test checks that this
// text never appears in a captured log line.
const QString kSegmentTestClientSecret = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// Five minutes at 10 m/s on a bearing (north by default) from the synthetic tracks' start.
Ref<Activity> segmentTestRun(double start, double bearing = 0.0)
{
    // 300 seconds at 10 m/s give a straight 3 km track; extents are recalculated after the date is
    // set, since the download refuses an activity without valid extents.
    auto run = activityWithTrack(SyntheticTrack().straight(300, 10.0, bearing).build());
    run->setActivityTypeId(QStringLiteral("Running"));
    run->setDate(Date(start));
    run->recalculateExtentsAndStartEndLocation();
    return run;
}

// The map services' encoded polyline (precision 5).
QString encodedSegmentPolyline(const QList<GeoCoordinate>& points)
{
    // Each value is zigzag-signed so that negatives become odd, then written in 5-bit chunks from
    // the lowest, every chunk but the last marked with 0x20, each offset by 63 into a printable
    // character. For example a step of 0.0005 degrees is 50, shifted to 100; its low bits 4 give
    // 36 + 63, 'c', and the remaining 3 gives 66, 'B', so the text is "cB". A step of -1 becomes
    // ~(-2) = 1, written as '@'.
    QString text;
    auto put = [&](qint64 value) {
        value = value < 0 ? ~(value << 1) : (value << 1);
        while (value >= 0x20) {
            text += QChar(char((0x20 | (value & 0x1f)) + 63));
            value >>= 5;
        }
        text += QChar(char(value + 63));
    };
    // Each point is written as its difference from the previous one, starting from zero, so the
    // first point carries its absolute coordinates.
    qint64 lastLatitude = 0;
    qint64 lastLongitude = 0;
    for (const GeoCoordinate& point : points) {
        // Rounding to whole units of 1e-5 degrees keeps each decoded point within half a unit of
        // the given coordinate.
        const qint64 latitude = std::llround(point.latitude() * 1e5);
        const qint64 longitude = std::llround(point.longitude() * 1e5);
        put(latitude - lastLatitude);
        put(longitude - lastLongitude);
        lastLatitude = latitude;
        lastLongitude = longitude;
    }
    return text;
}

QByteArray stravaSegmentJSON(qint64 id, const TarvikSegment& shape)
{
    // Builds the segment detail answer the test server returns: the id, a generated name, starred,
    // the shape's distance or 0 when it has none, and its track as an encoded polyline.
    return QJsonDocument(QJsonObject{{"id", id},
                                     {"name", QStringLiteral("Segment %1").arg(id)},
                                     {"starred", true},
                                     {"distance", shape.distance().value_or(0.0)},
                                     {"map", QJsonObject{{"polyline", encodedSegmentPolyline(shape.track())}}}})
        .toJson();
}

class MainWindowSegmentsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Both credentials come from test overrides that TearDown clears; the first test empties
        // the secret for a while to check that guard.
        QZServiceConfiguration::overrideCredentialForTesting(QZServiceCredential::StravaClientId, QStringLiteral("4711"));
        QZServiceConfiguration::overrideCredentialForTesting(QZServiceCredential::StravaClientSecret, kSegmentTestClientSecret);
        // The run is dated 20 days after the test document's first day and added without undo, so
        // it is simply part of the document.
        run = segmentTestRun(ViewsTestDocument::kFirstDay + 20 * 86400.0);
        doc.data->addActivitiesNotUndoable({run});
    }
    void TearDown() override
    {
        // A running download is waited out before the controllers are released; then the API
        // address default and the credential overrides are dropped.
        waitForDownloadEnd();
        controllers.clear();
        MainQueue::drain();
        UserDefaults::standard().removeObjectForKey(QStringLiteral("QZServiceURL.Strava.API"));
        QZServiceConfiguration::clearCredentialOverrides();
        UiTest::TearDown();
    }

    TarvikWindowController& openWithRunSelected()
    {
        // Controllers are kept in a vector so that waitForDownloadEnd can check every opened
        // window and TearDown can release them together.
        controllers.push_back(std::make_shared<TarvikWindowController>(doc.data, doc.data->preferencesRef()));
        TarvikWindowController& controller = *controllers.back();
        controller.window()->orderFront();
        // Making the window key and patching the responder chains lets menu validation and
        // commands reach this controller; the waits let loading and the selection's effects
        // settle.
        Application::shared().setKeyWindow(controller.window());
        controller.patchViewControllerResponderChains();
        advance(0.5);
        controller.setCurrentActivitySelection({run});
        advance(0.2);
        return controller;
    }
    void authorizeStrava(const QString& serverURL)
    {
        // Points the service's API address at the local test server, and stores access and refresh
        // tokens that expire a day after the manual clock's current time.
        UserDefaults::standard().setObject(serverURL + QStringLiteral("/api/v3"), QStringLiteral("QZServiceURL.Strava.API"));
        const CodedDictionary info{{kQZStravaAccessInfoAccessTokenKey, CodedValue(QStringLiteral("token"))},
                                   {kQZStravaAccessInfoRefreshTokenKey, CodedValue(QStringLiteral("refresh"))},
                                   {kQZStravaAccessInfoExpiryKey, CodedValue(Clock::current().now().addingTimeInterval(86400))}};
        doc.data->preferences()->syncPreferences()->setInfoForType(info, TarvikSyncItemTypeStrava);
    }
    void advance(double seconds)
    {
        // Same stepping as run() in the search tests: sixtieths of a second on the manual clock,
        // with animations and the main queue run each frame.
        for (double done = 0; done < seconds; done += 1.0 / 60) {
            clock.advance(1.0 / 60);
            TimedAnimation::runFrame();
            MainQueue::drain();
        }
    }
    bool waitForDownloadEnd()
    {
        // Replies arrive through real Qt events rather than the manual clock, so the wait spins
        // the event loop in 5 ms slices for at most 30 seconds of wall time and returns false if a
        // download is still running then.
        QDeadlineTimer deadline(30000);
        auto running = [&] {
            for (const auto& controller : controllers)
                if (controller->stravaSegmentsDownloadRunning())
                    return true;
            return false;
        };
        while (running() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        MainQueue::drain();
        return !running();
    }
    // A segment over the run's points 50 to 250.
    TarvikSegment::Ref coveredShape() const { return TarvikSegments::makeSegmentForActivity(*run, 50, 250, false); }

    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    Ref<Activity> run;
    std::vector<std::shared_ptr<TarvikWindowController>> controllers;
};

} // namespace

// Without this build's Strava credentials, without a stored Strava login or without the
// activity's extents the command does nothing and its menu item is disabled; a second command
// while one runs does nothing either.
TEST_F(MainWindowSegmentsTest, TheDownloadNeedsCredentialsLoginAndExtentsAndRunsOnceAtATime)
{
    // Every request gets an empty segment list after 300 ms, long enough that the download is
    // still running when the second command and the menu check follow.
    TestHttpServer server([](const HttpRequest&) {
        HttpResponse slow = HttpResponse::text(R"({"segments":[]})");
        slow.delayMs = 300;
        return slow;
    });
    TarvikWindowController& controller = openWithRunSelected();
    // A fresh main menu is built only to find the item whose action is the segment download, which
    // validateMenuItem needs.
    const auto mainMenu = buildMainMenu(nullptr, nullptr);
    Menu* activityMenu = mainMenuSubmenu(*mainMenu, kActivityMenuTitle);
    ASSERT_TRUE(activityMenu);
    MenuItem* item = nullptr;
    for (const auto& candidate : activityMenu->items())
        if (candidate->action() == QStringLiteral("downloadSegmentsFromStravaForCurrentActivity:"))
            item = candidate.get();
    ASSERT_TRUE(item);
    // Each attempt checks that the menu item's enabled state matches whether the command really
    // starts a download.
    auto tryDownload = [&] {
        const bool enabled = controller.validateMenuItem(*item);
        controller.downloadSegmentsFromStravaForCurrentActivity(nullptr);
        const bool started = controller.stravaSegmentsDownloadRunning();
        EXPECT_EQ(enabled, started);
        return started;
    };

    EXPECT_FALSE(tryDownload()) << "no stored login";
    authorizeStrava(server.baseURL());
    QZServiceConfiguration::overrideCredentialForTesting(QZServiceCredential::StravaClientSecret, QString());
    EXPECT_FALSE(tryDownload()) << "no client secret in this build";
    QZServiceConfiguration::overrideCredentialForTesting(QZServiceCredential::StravaClientSecret, kSegmentTestClientSecret);
    // The document's earliest activity has no valid extents, as the next line asserts, so it
    // exercises the extents guard.
    controller.setCurrentActivitySelection({doc.data->activitiesSortedByDate().first()});
    ASSERT_FALSE(controller.currentActivity()->extents().isValid());
    EXPECT_FALSE(tryDownload()) << "no extents";
    controller.setCurrentActivitySelection({run});
    // None of the refused attempts reached the server.
    EXPECT_EQ(server.requestCount(), 0);

    ASSERT_TRUE(tryDownload());
    // Issued while the first download is still running; the count of plain area requests below
    // confirms that it started nothing.
    controller.downloadSegmentsFromStravaForCurrentActivity(nullptr);
    EXPECT_FALSE(controller.validateMenuItem(*item)) << "one download at a time";
    ASSERT_TRUE(waitForDownloadEnd());
    // One download asks for the area without the running flag exactly once.
    int plainAreaRequests = 0;
    for (const HttpRequest& request : server.requests())
        if (request.path() == "/api/v3/segments/explore" && !request.target.contains("activity_type"))
            ++plainAreaRequests;
    EXPECT_EQ(plainAreaRequests, 1);
}

// Segments that the run's track covers join the document's segments; when Strava has only
// segments elsewhere the starred variant of the alert tells so for an activity with segment
// ids. The client secret never reaches the log.
TEST_F(MainWindowSegmentsTest, CoveredSegmentsAreAddedAndOtherwiseTheNoSegmentsAlertShows)
{
    // Eastward, off the run's track.
    const auto far = TarvikSegments::makeSegmentForActivity(*segmentTestRun(0, 90.0), 100, 250, false);
    ASSERT_TRUE(far);
    const auto covered = coveredShape();
    ASSERT_TRUE(covered);
    // Atomic because the server's handler reads the flag that the test sets before the last
    // download.
    std::atomic<bool> serviceDown = false;
    // The area query always names segment 5, whose detail is the covered shape; segment 77 is
    // served when asked for by id, and any other path gets 404.
    TestHttpServer server([&](const HttpRequest& r) {
        if (serviceDown)
            return HttpResponse::text("down", 503);
        if (r.path() == "/api/v3/segments/explore")
            return HttpResponse::text(R"({"segments":[{"id":5}]})");
        if (r.path() == "/api/v3/segments/5")
            return HttpResponse::text(stravaSegmentJSON(5, *covered));
        if (r.path() == "/api/v3/segments/77")
            return HttpResponse::text(stravaSegmentJSON(77, *far));
        return HttpResponse::text("{}", 404);
    });
    authorizeStrava(server.baseURL());
    TarvikWindowController& controller = openWithRunSelected();
    // Logging is captured from here through all three downloads for the final secret check.
    LogCapture log;
    const qsizetype before = doc.data->segments()->items().size();

    controller.downloadSegmentsFromStravaForCurrentActivity(nullptr);
    ASSERT_TRUE(waitForDownloadEnd());
    // Exactly one segment is added, segment 5, whose track lies over the run.
    ASSERT_EQ(doc.data->segments()->items().size(), before + 1);
    EXPECT_EQ(doc.data->segments()->items().last()->stravaId(), 5);
    // After a successful addition no alert appears, even once the alert's delay has passed.
    advance(0.3);
    EXPECT_EQ(controller.stravaNoSegmentsAlert(), nullptr);

    // Starred segment 77 lies elsewhere.
    run->setStravaSegmentIds(QList<qint64>{77});
    controller.downloadSegmentsFromStravaForCurrentActivity(nullptr);
    ASSERT_TRUE(waitForDownloadEnd());
    // Segment 77 is fetched but lies east of the run, so the segment count stays where it was.
    EXPECT_EQ(doc.data->segments()->items().size(), before + 1);
    EXPECT_EQ(controller.stravaNoSegmentsAlert(), nullptr) << "the alert waits a moment";
    advance(0.2);
    Alert* alert = controller.stravaNoSegmentsAlert();
    ASSERT_TRUE(alert);
    // The run now has segment ids, so the starred wording is used for both the title and the
    // description.
    EXPECT_EQ(alert->messageText(), localized(QStringLiteral("UI:OSX:ALERT:NO:STARRED_SEGMENTS:TITLE")));
    EXPECT_EQ(alert->informativeText(), localized(QStringLiteral("UI:OSX:ALERT:NO:STARRED_SEGMENTS:DESC")));
    // Answering the alert clears the controller's reference to it after a short wait.
    alert->respond(AlertFirstButtonReturn);
    advance(0.2);
    EXPECT_EQ(controller.stravaNoSegmentsAlert(), nullptr);

    // A failing service is no error: the plain alert.
    run->setStravaSegmentIds(std::nullopt);
    // With the ids cleared the plain wording is expected; every request now gets 503, yet the
    // download still ends and the alert is shown.
    serviceDown = true;
    controller.downloadSegmentsFromStravaForCurrentActivity(nullptr);
    ASSERT_TRUE(waitForDownloadEnd());
    advance(0.2);
    ASSERT_TRUE(controller.stravaNoSegmentsAlert());
    EXPECT_EQ(controller.stravaNoSegmentsAlert()->messageText(), localized(QStringLiteral("UI:OSX:ALERT:NO:SEGMENTS:TITLE")));
    controller.stravaNoSegmentsAlert()->respond(AlertFirstButtonReturn);
    advance(0.2);

    // The log must hold lines so that the secret check below cannot pass on an empty capture.
    EXPECT_FALSE(log.lines.isEmpty());
    for (const QString& line : log.lines)
        EXPECT_FALSE(line.contains(kSegmentTestClientSecret)) << line.toStdString();
}

// A new segment from the map beeps unless exactly one activity is selected.
TEST_F(MainWindowSegmentsTest, ANewSegmentFromTheMapNeedsExactlyOneSelectedActivity)
{
    TarvikWindowController& controller = openWithRunSelected();
    // Counting from the current total keeps the beep checks independent of earlier beeps.
    const int beeps = beepCount();
    controller.setCurrentActivitySelection({run, doc.data->activitiesSortedByDate().first()});
    // With two activities selected the command beeps once; the test-only variant refuses the same
    // selection without a beep.
    controller.makeNewSegmentFromSelection(nullptr);
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_FALSE(controller.makeNewSegmentFromSelectionTestOnly(true));
    EXPECT_EQ(beepCount(), beeps + 1) << "the test mode is silent";

    controller.setCurrentActivitySelection({run});
    // One selected activity gives no beep, yet nothing opens: there is no detail window, and the
    // test-only variant still returns false.
    controller.makeNewSegmentFromSelection(nullptr);
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(controller.currentStickyDetailWindowController(), nullptr);
    EXPECT_FALSE(controller.makeNewSegmentFromSelectionTestOnly(true)) << "the map has no selection";
}
