/*
 * Tests the Movescount access controller against a local HTTP server whose handler answers the
 * profile, the move list and each move's header, track and samples, and refuses any request that
 * lacks the user key and app key. The fixture fixes the clock, points the API URL setting at the
 * server before building a client that already holds an email and user key, and removes the
 * setting in TearDown. The tests check how many listings are made and their date windows, how the
 * profile and move parts are assembled, per-object delivery, the user key's format, and how the
 * login callback ends.
 */
#include "framework/services/QZSuuntoMovescountAccessController.h"

#include "framework/common/ServiceJSONKeys.h"
#include "framework/controls/QZLinkOpener.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Clock.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>
#include <gtest/gtest.h>

using tarvik::test::HttpRequest;
using tarvik::test::HttpResponse;
using tarvik::test::TestHttpServer;

namespace {

// Movescount's API: the profile, the move list (the same moves whatever the dates) and each
// move's header, track, samples and marks.
struct MovescountStandIn {
    // Returned in this order by every move listing, whatever dates the query asks for.
    QList<QJsonObject> moves;
    // TrackURI template for each move header, with %1 replaced by the move id; a test can set it
    // to an absolute URL on another host.
    QByteArray trackURI = "moves/%1/track";

    HttpResponse operator()(const HttpRequest& r) const
    {
        // Every request must carry both keys in its target, move parts included, or it gets 403.
        if (!r.target.contains("userkey=KEY") || !r.target.contains("appkey=app"))
            return HttpResponse::text("who?", 403);
        const QByteArray path = r.path();
        if (path == "/members/private")
            return HttpResponse::text(R"({"Username":"runner","Weight":70})");
        if (path == "/moves/private") {
            QJsonArray list;
            for (const QJsonObject& move : moves)
                list.append(move);
            return HttpResponse::text(QJsonDocument(list).toJson());
        }
        // A leading slash gives an empty first element, so "/moves/7" splits into three parts (a
        // header) and "/moves/7/track" into four.
        const QList<QByteArray> parts = path.split('/');
        // Samples and marks URIs are relative to the API base, while the track URI follows
        // trackURI.
        if (parts.size() == 3)
            return HttpResponse::text(QJsonDocument(QJsonObject{{"MoveID", parts[2].toLongLong()},
                                                                {"TrackURI", QString(trackURI).arg(QString(parts[2]))},
                                                                {"SamplesURI", "moves/" + QString(parts[2]) + "/samples"},
                                                                {"MarksURI", "moves/" + QString(parts[2]) + "/marks"}})
                                          .toJson());
        // The track is only served when the query asks for trackpoints; any other track request
        // falls through to 404.
        if (parts.size() == 4 && parts[3] == "track" && r.target.contains("type=trackpoints"))
            return HttpResponse::text(R"({"TrackPoints":[{"Latitude":47.1,"Longitude":8.2}]})");
        // No route serves marks, so every marks request ends in 404.
        if (parts.size() == 4 && parts[3] == "samples")
            return HttpResponse::text(R"({"SampleSets":[{"HeartRate":120}]})");
        return HttpResponse::text("no route", 404);
    }
};

// Without a start time the LocalStartTime key is left out entirely, which is how undated moves are
// made.
QJsonObject move(qint64 id, const QString& start = QString())
{
    QJsonObject object{{"MoveID", id}};
    if (!start.isEmpty())
        object.insert("LocalStartTime", start);
    return object;
}

// Records finish and cancel as words so the login test can compare outcomes; the other two
// callbacks do nothing.
struct MovescountLoginDelegate : QZAuthorizationAccessControllerDelegate {
    QStringList events;
    void authorizationAccessControllerDidFinishAuthorization(QZAuthorizationAccessController&) override
    {
        events.append("finished");
    }
    void authorizationAccessControllerDidCancelAuthorization(QZAuthorizationAccessController&) override
    {
        events.append("cancelled");
    }
    void authorizationAccessControllerDidLoadData(QZAuthorizationAccessController&, const QVariant&) override {}
    void authorizationAccessControllerDidUpdateAuthorization(QZAuthorizationAccessController&, bool) override {}
};

// Collects the objects the client hands over one by one, in delivery order.
struct MovescountObjects : QZCloudAccessControllerDownloadDelegate {
    QVariantList objects;
    void cloudAccessControllerDidStartDownload(QZCloudAccessController&) override {}
    void cloudAccessControllerDidCompleteDownloadStep(QZCloudAccessController&) override {}
    void cloudAccessControllerDidFinishDownload(QZCloudAccessController&, bool) override {}
    void cloudAccessControllerDidFinishDownloadOfObject(QZCloudAccessController&, const QVariant& object,
                                                        const QVariant&) override
    {
        objects.append(object);
    }
};

// Records each URL instead of opening it; the login test installs it as the shared opener.
struct MovescountLinks : QZLinkOpener {
    QList<QUrl> opened;
    void openURL(const QUrl& url) override { opened.append(url); }
};

class MovescountTest : public ::testing::Test {
protected:
    // Removes the override so the endpoint setting does not outlive the test.
    void TearDown() override
    {
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("QZServiceURL.Movescount.API"));
    }
    std::unique_ptr<QZSuuntoMovescountAccessController> makeClient(const TestHttpServer& server, qint64 syncDays)
    {
        // Set before the client is built, so that its calls go to the local server.
        platform::UserDefaults::standard().setObject(server.baseURL() + "/", QStringLiteral("QZServiceURL.Movescount.API"));
        auto client = std::make_unique<QZSuuntoMovescountAccessController>("app", 0, syncDays, nullptr);
        // "KEY" is the user key the server handler demands in every request.
        client->setAuthorizationInfo(QVariantMap{{kQZSuuntoMovescountAccessInfoAccessEmailKey, "runner@example.org"},
                                                 {kQZSuuntoMovescountAccessInfoAccessUserkeyKey, "KEY"}});
        return client;
    }
    // Returns the queries of the listing requests in the order they were sent; mid(path size + 1)
    // skips the path and the '?', so "/moves/private?startdate=…" is cut after 15 characters.
    static QList<QUrlQuery> listings(const TestHttpServer& server)
    {
        QList<QUrlQuery> queries;
        for (const HttpRequest& r : server.requests())
            if (r.path() == "/moves/private")
                queries.append(QUrlQuery(QString::fromLatin1(r.target.mid(r.path().size() + 1))));
        return queries;
    }

    // 11 June 2024, noon local time: 10 sync days give a cut-off of 1 June.
    platform::ScopedManualClock clock{platform::Date::fromDateTime(QDateTime(QDate(2024, 6, 11), QTime(12, 0)))};
};

} // namespace

// One move is dated after the cut-off, one before it, and one carries no start time.
TEST_F(MovescountTest, ListsFromTheDayBeforeTheCutOffUntilNothingIsNew)
{
    MovescountStandIn standIn;
    standIn.moves = {move(1, "2024-06-05T08:00:00"), move(2, "2024-05-20T08:00:00"), move(3)};
    TestHttpServer server(standIn);
    auto client = makeClient(server, 10);
    // With moves found the result holds their ids; the listing is repeated until a pass adds no
    // new move.
    const std::optional<QList<qint64>> ids = client->downloadMovesIds();
    ASSERT_TRUE(ids);
    // Move 2 starts before the cut-off and is dropped, and the undated move 3 is kept. The second
    // listing returns the same moves again, yet each id appears once.
    EXPECT_EQ(*ids, (QList<qint64>{1, 3}));
    const QList<QUrlQuery> queries = listings(server);
    // The second listing adds nothing new, so the loop stops after two.
    ASSERT_EQ(queries.size(), 2);
    // The first window opens one day before the cut-off and ends at a fixed far date.
    EXPECT_EQ(queries[0].queryItemValue("startdate"), "2024-05-31");
    EXPECT_EQ(queries[0].queryItemValue("enddate"), "2028-01-01");
    // The next window starts on the day of the newest start time seen so far, which is move 1's.
    EXPECT_EQ(queries[1].queryItemValue("startdate"), "2024-06-05");
}

// With no dated move no newer start can be found, so the second listing repeats the first window
// and, adding nothing, ends the loop.
TEST_F(MovescountTest, UndatedMovesLeadToExactlyOneMoreListing)
{
    MovescountStandIn standIn;
    standIn.moves = {move(1), move(2)};
    TestHttpServer server(standIn);
    auto client = makeClient(server, 10);
    EXPECT_EQ(client->downloadMovesIds(), (QList<qint64>{1, 2}));
    const QList<QUrlQuery> queries = listings(server);
    ASSERT_EQ(queries.size(), 2);
    EXPECT_EQ(queries[1].queryItemValue("startdate"), "2024-05-31");
}

TEST_F(MovescountTest, TheListingEndsNoEarlierThanTomorrow)
{
    // Ten years in seconds, 10 × 365.25 × 86400 = 315,576,000, moves today past the fixed far end
    // date, so the end has to become tomorrow.
    clock.advance(10 * 365.25 * 86400);
    MovescountStandIn standIn;
    TestHttpServer server(standIn);
    // Zero sync days means no cut-off, and the window opens at the fixed earliest start.
    auto client = makeClient(server, 0);
    // An empty move list gives no value, not an empty list, and there is no second listing.
    EXPECT_FALSE(client->downloadMovesIds());
    const QList<QUrlQuery> queries = listings(server);
    ASSERT_EQ(queries.size(), 1);
    EXPECT_EQ(queries[0].queryItemValue("startdate"), "2000-01-01");
    EXPECT_EQ(queries[0].queryItemValue("enddate"),
              platform::Clock::current().now().toDateTime().date().addDays(1).toString(Qt::ISODate));
}

TEST_F(MovescountTest, MovesCarryTheirPartsAndTheProfile)
{
    MovescountStandIn standIn;
    standIn.moves = {move(1, "2024-06-05T08:00:00"), move(2, "2024-06-06T08:00:00")};
    // Every header now names an absolute track URI on another host.
    standIn.trackURI = "https://elsewhere/%1/track";
    TestHttpServer server(standIn);
    auto client = makeClient(server, 10);
    tarvik::test::LogCapture log;
    // The download still succeeds, though every marks request fails and every track is skipped.
    ASSERT_TRUE(client->doDownload());
    const QVariantMap content =
        client->outputDataObjects().value(0).toMap().value(kQZSuuntoMovescountRootJSONObjectName).toMap();
    EXPECT_EQ(content.value("userProfile").toMap().value("Username"), "runner");
    const QVariantList moves = content.value(kQZSuuntoMovescountActivitiesJSONObjectName).toList();
    ASSERT_EQ(moves.size(), 2);
    const QVariantMap first = moves[0].toMap();
    EXPECT_TRUE(first.contains("pv-node-samples"));
    // The marks failed and the track named another host: both left out, the other host never asked.
    EXPECT_FALSE(first.contains("pv-node-marks"));
    EXPECT_FALSE(first.contains("pv-node-track"));
    // One skip line per move whose track leaves the API host, so two.
    EXPECT_EQ(log.lines.count("Suunto Movescount: skipping a move URI that leaves the API host"), 2);
    // The download state stores the retrieved moves; its first item is kept as a number.
    EXPECT_EQ(client->downloadState()
                  .valueForKey(kQZSuuntoMovescountDownloadStateSuccessfullyRetrievedActivities)
                  .items()[0]
                  .kind(),
              platform::CodedValue::Kind::Number);
}

TEST_F(MovescountTest, SendingIndividuallyStillAnswersYesWithAnEmptyWrapper)
{
    MovescountStandIn standIn;
    standIn.moves = {move(1, "2024-06-05T08:00:00")};
    TestHttpServer server(standIn);
    auto client = makeClient(server, 10);
    MovescountObjects objects;
    client->setDownloadDelegate(&objects);
    // In this mode each move goes to the download delegate instead of into the output list.
    client->setSendIndividualObjectsOnBackgroundThread(true);
    ASSERT_TRUE(client->doDownload());
    // One move on the server gives exactly one delivery.
    EXPECT_EQ(objects.objects.size(), 1);
    const QVariantList output = client->outputDataObjects();
    // The output is still one wrapper, but its list of moves is empty.
    ASSERT_EQ(output.size(), 1);
    EXPECT_TRUE(output[0].toMap().value(kQZSuuntoMovescountRootJSONObjectName).toMap()
                    .value(kQZSuuntoMovescountActivitiesJSONObjectName).toList().isEmpty());
}

TEST_F(MovescountTest, TheUserKeyIsOneUuidWrittenTwice)
{
    const QString key = QZSuuntoMovescountAccessController::generateUserkey();
    // Exactly 64 upper-case hex digits.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{64}$").match(key).hasMatch()) << key.toStdString();
    // The two 32-digit halves are the same value written twice.
    EXPECT_EQ(key.left(32), key.mid(32));
    // Two calls give different keys.
    EXPECT_NE(key, QZSuuntoMovescountAccessController::generateUserkey());
}

TEST_F(MovescountTest, TheLoginEndsAtTheCallbackUnlessItCarriesAnError)
{
    MovescountLinks links;
    // Installed so startAuthorization records its link instead of launching a browser; it is
    // cleared after the loop.
    QZLinkOpener::setShared(&links);
    const struct {
        const char* query;
        const char* outcome;
    } cases[] = {{"?code=1", "finished"}, {"?x=1", "finished"}, {"?error=access_denied", "cancelled"}};
    for (const auto& c : cases) {
        MovescountLoginDelegate delegate;
        QZSuuntoMovescountAccessController client("app", 0, 0, &delegate);
        client.setUserEmail("runner@example.org");
        client.startAuthorization();
        // takeFirst empties the list again, so each case sees only its own link.
        ASSERT_EQ(links.opened.size(), 1);
        const QUrlQuery query(links.opened.takeFirst());
        // The login link carries the client's own generated user key.
        EXPECT_EQ(query.queryItemValue("userkey"), client.userKey());
        client.oauthAuthorizeController().processCallbackURL(client.authorizationCallbackURLString() + c.query);
        // Each callback produces exactly one outcome.
        EXPECT_EQ(delegate.events, QStringList{c.outcome}) << c.query;
    }
    QZLinkOpener::setShared(nullptr);
}
