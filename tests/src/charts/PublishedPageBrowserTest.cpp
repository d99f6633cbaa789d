/*
 * Publishes one synthetic run with the generator, then opens the page in headless Chromium to see
 * how it behaves in a real browser. A local test HTTP server answers the page's maps script
 * request with the fixture stub read in SetUp. The stub records what the page asks of the maps API
 * and writes a JSON report into a pre element, which probeFromDom pulls out of the DOM that
 * Chromium dumps. The test compares that report with the track, checks image loading and box
 * layout, confirms the server saw a single request, and then saves a screenshot of the page.
 */
#include "fixtures/SyntheticTrack.h"

#include "src/charts/TarvikPublishingGenerator.h"
#include "src/core/calc/TarvikActivityCalculations.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/ModelRegistration.h"

#include "support/Screenshots.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using tarvik::test::HttpRequest;
using tarvik::test::HttpResponse;
using tarvik::test::HttpRoutes;
using tarvik::test::TestHttpServer;

namespace {

// SetUp skips every test in this file when this executable is missing, so these checks need
// Chromium at exactly this path.
const QString kChromium = QStringLiteral("/usr/bin/chromium");

QString browserFixturePath(const QString& name)
{
    // Repo files are found two folders above the screenshot directory macro, so fixtures and the
    // style sheet resolve wherever that directory is.
    return QStringLiteral(TARVIK_SCREENSHOT_DIR "/../../") + name;
}

// Headless Chromium as this machine runs it: no sandbox (root), no GPU, nothing fetched on its own.
QByteArray runChromium(const QStringList& arguments, QString* errors)
{
    // Each run gets a fresh empty profile, removed when this function returns, so nothing carries
    // over between the dump run and the screenshot run.
    QTemporaryDir profile;
    QProcess chromium;
    // The fixed flags come first and the caller's arguments (mode and page URL) are appended after
    // them; the virtual time budget gives the page's scripts time to run before Chromium dumps or
    // captures.
    chromium.start(kChromium, QStringList{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                          QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
                                          QStringLiteral("--no-first-run"),
                                          QStringLiteral("--disable-background-networking"),
                                          QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                                          QStringLiteral("--hide-scrollbars"),
                                          QStringLiteral("--user-data-dir=") + profile.path(),
                                          QStringLiteral("--virtual-time-budget=5000")} +
                                  arguments);
    // Waits up to 120000 ms; on timeout the process is killed and reaped, and whatever it wrote is
    // still read below, which then usually holds no report.
    if (!chromium.waitForFinished(120000)) {
        chromium.kill();
        chromium.waitForFinished();
    }
    *errors = QString::fromUtf8(chromium.readAllStandardError()).right(2000);
    return chromium.readAllStandardOutput();
}

// The report the maps stub writes into the page once it has loaded.
QJsonObject probeFromDom(const QByteArray& dom)
{
    // Non-greedy with dot matching newlines, so a report spanning lines is taken up to the first
    // closing pre and no further.
    static const QRegularExpression pre(QStringLiteral("<pre id=\"tarvik-probe\"[^>]*>(.*?)</pre>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pre.match(QString::fromUtf8(dom));
    if (!match.hasMatch())
        return {};
    QString json = match.captured(1);
    // Undoes the HTML escaping of the text node; &amp; is replaced last so an escaped "&amp;lt;"
    // becomes "&lt;" rather than "<".
    json.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // Text that is not a JSON object yields an empty object, the same as no match, which the test
    // reports together with Chromium's stderr.
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

class PublishedPageBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so nothing is registered and the test body does not run.
        if (!QFile::exists(kChromium))
            GTEST_SKIP() << "no Chromium at /usr/bin/chromium (scripts/setup installs it)";
        // Registration and the calculations come before makeNew, so the new document and the
        // activities added to it are built with them in place.
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
        TarvikActivityCalculations::install();
        data = TarvikData::makeNew();
        preferences = std::make_shared<TarvikDocumentPreferences>();
        // The stub is read once here and served from memory by the test's route.
        QFile stub(browserFixturePath(QStringLiteral("tests/src/charts/fixtures/maps-stub.js")));
        ASSERT_TRUE(stub.open(QIODevice::ReadOnly));
        stubScript = stub.readAll();
        ASSERT_TRUE(folder.isValid());
    }
    // Resets the activity services' calculations to none so the next test starts without them.
    void TearDown() override { ActivityServices::installCalculations(nullptr); }

    // A 20-minute run round a lake with three laps, two points without a position.
    platform::Ref<Activity> lakeRun()
    {
        Track track = tarvik::test::SyntheticTrack()
                          .straight(1200, 3.2)
                          .heartrate(tarvik::test::constant(150))
                          .build();
        // Points are spread evenly round an ellipse of 0.006 degrees latitude by 0.012 longitude,
        // with a small third-harmonic wobble in longitude; point 0 (angle 0) lands at 59.91,
        // 10.752, altitude 150.
        for (qsizetype index = 0; index < qsizetype(track.size()); ++index) {
            const double angle = 2.0 * M_PI * double(index) / double(track.size());
            const double latitude = 59.91 + 0.006 * std::sin(angle);
            const double longitude = 10.74 + 0.012 * std::cos(angle) + 0.002 * std::sin(3 * angle);
            track[index].coordinate() = GeoCoordinate::geoCoordinateWithLatitude(latitude, longitude, 150.0);
        }
        // Two adjacent points lose their position; every drawn line is later expected to hold
        // exactly size minus two points.
        track[50].coordinate() = GeoCoordinate();
        track[51].coordinate() = GeoCoordinate();
        auto activity = tarvik::test::activityWithTrack(std::move(track));
        activity->setActivityTypeId(QStringLiteral("Running"));
        activity->setLocation(QStringLiteral("Sognsvann"));
        activity->setRoute(QStringLiteral("Round the lake"));
        // Runs after the coordinates are set, so extents and start/end locations come from the
        // ellipse.
        activity->recalculateExtentsAndStartEndLocation();
        // Totals are set by hand and agree with the track: 1200 s at 3.2 m/s is 3840 m.
        activity->setDistance(3840.0);
        activity->setDuration(1200.0);
        activity->setAverageSpeed(3.2);
        activity->setAverageHeartrate(150.0);
        QList<platform::Ref<LapMetrics>> laps;
        for (int lap = 0; lap < 3; ++lap) {
            // Point ranges 0–400, 400–800 and 800–1200 each cover a third of the run, 1280 m in
            // 400 s; lap heart rates 145, 150 and 155 average to the activity's 150.
            auto one = LapMetrics::lapMetricsWithActivity(activity.get(), lap * 400, lap * 400 + 400, lap + 1);
            one->setDistance(1280.0);
            one->setDuration(400.0);
            one->setAverageSpeed(3.2);
            one->setAverageHeartrate(145.0 + 5.0 * lap);
            laps << one;
        }
        activity->setLaps(laps);
        data->addActivitiesNotUndoable({activity});
        return activity;
    }

    TarvikData::Ref data;
    TarvikDocumentPreferences::Ref preferences;
    QTemporaryDir folder;
    QByteArray stubScript;
};

} // namespace

TEST_F(PublishedPageBrowserTest, ThePageRendersWithItsImagesAndTheMapScriptDrawsTheTrack)
{
    // Only the maps script path is routed, and the generator is pointed at this server, so any
    // other request the page made would show up in server.requests().
    TestHttpServer server(HttpRoutes().on("GET", "/maps/api/js", [this](const HttpRequest&) {
        HttpResponse response = HttpResponse::text(stubScript);
        response.contentType = "text/javascript";
        return response;
    }));
    const auto activity = lakeRun();
    TarvikPublishingGenerator generator(preferences, nullptr, data->activityTypeStore().get());
    generator.setMapsServiceURL(QUrl(server.baseURL()));
    // Both calls return a count of failed files, so zero means everything was written; the
    // conclude step copies the style sheet the page links to.
    ASSERT_EQ(generator.generateOutputForActivity(activity, folder.path()), 0);
    ASSERT_EQ(generator.concludeOutputForActivities({activity}, folder.path(),
                                                    browserFixturePath(QStringLiteral("resources/tarvik_activity.css"))),
              0);
    const QString base = generator.baseNameForActivity(*activity);
    const QString page = QUrl::fromLocalFile(QDir(folder.path()).filePath(base + ".html")).toString();

    QString errors;
    const QJsonObject probe = probeFromDom(runChromium({QStringLiteral("--dump-dom"), page}, &errors));
    ASSERT_FALSE(probe.isEmpty()) << "no report in the dumped page; Chromium said:\n" << errors.toStdString();

    // The map script ran without errors and drew both lines with every valid point.
    EXPECT_TRUE(probe[QStringLiteral("errors")].toArray().isEmpty())
        << QJsonDocument(probe[QStringLiteral("errors")].toArray()).toJson().toStdString();
    const Track& track = *activity->track();
    const auto valid = std::count_if(track.begin(), track.end(), [](const TrackPoint& p) { return p.coordinate().isValid(); });
    // Guards the fixture: the two cleared points are the only ones without a position.
    ASSERT_EQ(valid, qsizetype(track.size()) - 2);
    EXPECT_EQ(probe[QStringLiteral("maps")].toInt(), 1);
    EXPECT_EQ(probe[QStringLiteral("fitBounds")].toInt(), 1);
    const QJsonObject options = probe[QStringLiteral("mapOptions")].toObject();
    EXPECT_EQ(options[QStringLiteral("elementId")].toString(), QStringLiteral("map_canvas"));
    EXPECT_EQ(options[QStringLiteral("zoom")].toInt(), 5);
    EXPECT_TRUE(options[QStringLiteral("centered")].toBool());
    const QJsonArray lines = probe[QStringLiteral("polylines")].toArray();
    ASSERT_EQ(lines.size(), 2);
    // The first line is wider and lower (weight 6, z-index 10) and the second narrower and above
    // it (weight 4, z-index 20), each with its own colour.
    const struct {
        const char* color;
        int weight;
        int zIndex;
    } expectedLines[] = {{"#78a120", 6, 10}, {"#beff33", 4, 20}};
    for (int index = 0; index < 2; ++index) {
        const QJsonObject line = lines[index].toObject();
        // Each polyline must hold every valid point and neither of the two positionless ones.
        EXPECT_EQ(line[QStringLiteral("points")].toInteger(), valid) << index;
        EXPECT_TRUE(line[QStringLiteral("allLatLng")].toBool());
        EXPECT_TRUE(line[QStringLiteral("onMap")].toBool());
        EXPECT_EQ(line[QStringLiteral("color")].toString(), QLatin1String(expectedLines[index].color));
        EXPECT_EQ(line[QStringLiteral("weight")].toInt(), expectedLines[index].weight);
        EXPECT_EQ(line[QStringLiteral("zIndex")].toInt(), expectedLines[index].zIndex);
    }

    // No broken image; the chart at its size under the heading, the figures below the chart and map.
    const QJsonArray images = probe[QStringLiteral("images")].toArray();
    // The chart is the page's only image; the activity and lap tiles written beside the page are
    // not referenced as img elements.
    ASSERT_EQ(images.size(), 1);
    const QJsonObject chart = images[0].toObject();
    EXPECT_EQ(chart[QStringLiteral("src")].toString(), base + "_chart.png");
    EXPECT_TRUE(chart[QStringLiteral("complete")].toBool());
    EXPECT_EQ(chart[QStringLiteral("naturalWidth")].toInt(), 500);
    EXPECT_EQ(chart[QStringLiteral("naturalHeight")].toInt(), 200);
    const QJsonObject boxes = probe[QStringLiteral("boxes")].toObject();
    const auto box = [&](const char* name) { return boxes[QLatin1String(name)].toObject(); };
    // Boxes are compared by the top and bottom edges the stub recorded.
    const auto edge = [](const QJsonObject& object, const char* side) { return object[QLatin1String(side)].toDouble(); };
    EXPECT_LE(edge(box("heading"), "bottom"), edge(chart, "top"));
    EXPECT_GE(edge(chart, "top"), edge(box("container"), "top"));
    EXPECT_LE(edge(chart, "bottom"), edge(box("container"), "bottom"));
    EXPECT_GE(edge(box("googlemap"), "top"), edge(box("container"), "top"));
    // The activity figures start at or below the container's bottom, and the laps at or below the
    // activity figures.
    EXPECT_GE(edge(box("activity"), "top"), edge(box("container"), "bottom"));
    EXPECT_GE(edge(box("laps"), "top"), edge(box("activity"), "top"));
    EXPECT_GE(probe[QStringLiteral("activityRows")].toInt(), 5);

    // The page asked the machine for nothing but the maps script.
    const QList<HttpRequest> requests = server.requests();
    // One request only: the maps script, with the sensor=false query the page adds.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].target, QByteArray("/maps/api/js?sensor=false"));

    const QString screenshot = tarvik::test::screenshotPath(QStringLiteral("charts-published-page"));
    // A second Chromium run at 1000x1700; the image must have exactly the window size, and stderr
    // is shown if no file was written.
    runChromium({QStringLiteral("--screenshot=") + screenshot, QStringLiteral("--window-size=1000,1700"), page}, &errors);
    const QImage shot(screenshot);
    ASSERT_FALSE(shot.isNull()) << errors.toStdString();
    EXPECT_EQ(shot.size(), QSize(1000, 1700));
}
