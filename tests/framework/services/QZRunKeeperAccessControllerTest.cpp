/*
 * Runs QZRunKeeperAccessController against a local server that plays RunKeeper's API, with the API
 * URL overridden through UserDefaults for each test. The server resolves feed paths from a user
 * record, pages each feed by the page and pageSize query values, and echoes item URIs back as
 * bodies. The tests check the 25-item paging and date filtering, and the refusal of item URIs that
 * would leave the API host. They also check the combined output object versus individual delegate
 * delivery, progress steps across both feeds, and the per-feed download state. A separate test
 * checks isPathOnAPIHost directly.
 */
#include "framework/services/QZRunKeeperAccessController.h"

#include "framework/common/ServiceJSONKeys.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Localization.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <gtest/gtest.h>

using tarvik::test::HttpRequest;
using tarvik::test::HttpResponse;
using tarvik::test::TestHttpServer;

namespace {

// RunKeeper's API: the user record, two feeds in pages of "pageSize", and the items.
struct RunKeeperStandIn {
    // The user record maps each feed to its path. A test can drop a key to check that the feed is
    // then skipped.
    QJsonObject user{{"fitness_activities", "/fitnessActivities"}, {"weight", "/weight"}};
    QList<QJsonObject> activities;
    QList<QJsonObject> weights;

    // Reads the query after the path, skipping the '?' with the +1. It returns items from
    // index*size up to the feed's end and reports the full feed size. For example, page=1 and
    // pageSize=25 on a 26-item feed gives just item 25, with size 26.
    static HttpResponse page(const HttpRequest& r, const QList<QJsonObject>& feed)
    {
        const QUrlQuery query(QString::fromLatin1(r.target.mid(r.path().size() + 1)));
        const int index = query.queryItemValue("page").toInt();
        const int size = query.queryItemValue("pageSize").toInt();
        QJsonArray items;
        for (qsizetype i = qsizetype(index) * size; i < std::min<qsizetype>(feed.size(), qsizetype(index + 1) * size); ++i)
            items.append(feed[i]);
        return HttpResponse::text(QJsonDocument(QJsonObject{{"size", feed.size()}, {"items", items}}).toJson());
    }
    // Every route requires the bearer token that makeClient installs. Single activity and weight
    // routes echo their own path back as "uri", so the output shows which items were fetched.
    HttpResponse operator()(const HttpRequest& r) const
    {
        if (r.header("Authorization") != "Bearer rk-token")
            return HttpResponse::text("no token", 401);
        const QByteArray path = r.path();
        if (path == "/user/")
            return HttpResponse::text(QJsonDocument(user).toJson());
        if (path == "/fitnessActivities")
            return page(r, activities);
        if (path == "/weight")
            return page(r, weights);
        if (path.startsWith("/fitnessActivities/"))
            return HttpResponse::text("{\"type\":\"Running\",\"uri\":\"" + path + "\"}");
        if (path.startsWith("/weight/"))
            return HttpResponse::text("{\"weight\":70.5,\"uri\":\"" + path + "\"}");
        return HttpResponse::text("no route", 404);
    }
};

// The default start time lies far in the future, so the item passes any sync cut-off.
QJsonObject feedItem(const QString& uri, const QString& startTime = "Mon, 1 Jan 2035 07:00:00")
{
    return QJsonObject{{"uri", uri}, {"start_time", startTime}};
}

// Records each completed step as "task step/total" and each object handed over singly. The
// assertions read both lists.
struct RunKeeperProgress : QZCloudAccessControllerDownloadDelegate {
    QStringList steps;
    QVariantList objects;
    QList<qsizetype> weightStateSizes;
    void cloudAccessControllerDidStartDownload(QZCloudAccessController&) override {}
    void cloudAccessControllerDidCompleteDownloadStep(QZCloudAccessController& c) override
    {
        steps.append(QStringLiteral("%1 %2/%3").arg(c.currentTaskName()).arg(c.progressStep()).arg(c.totalSteps()));
    }
    void cloudAccessControllerDidFinishDownload(QZCloudAccessController&, bool) override {}
    void cloudAccessControllerDidFinishDownloadOfObject(QZCloudAccessController&, const QVariant& object,
                                                        const QVariant&) override
    {
        objects.append(object);
    }
};

class RunKeeperTest : public ::testing::Test {
protected:
    // The API URL override lives in shared UserDefaults, so it is removed after each test.
    void TearDown() override
    {
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("QZServiceURL.RunKeeper.API"));
    }
    static std::unique_ptr<QZRunKeeperAccessController> makeClient(const TestHttpServer& server, qint64 syncDays = 0)
    {
        platform::UserDefaults::standard().setObject(server.baseURL(), QStringLiteral("QZServiceURL.RunKeeper.API"));
        auto client = std::make_unique<QZRunKeeperAccessController>("id", 0, syncDays, "secret", nullptr);
        client->setAuthorizationInfo(QVariantMap{{kQZRunKeeperAccessInfoAccessTokenKey, "rk-token"}});
        return client;
    }
    // Output objects wrap their content under kQZRunKeeperRootJSONObjectName, and this returns
    // that inner map.
    static QVariantMap contentOf(const QVariant& wrapper)
    {
        return wrapper.toMap().value(kQZRunKeeperRootJSONObjectName).toMap();
    }
};

} // namespace

TEST_F(RunKeeperTest, ListsAFeedInPagesOfTwentyFive)
{
    // With 25 items one page request is enough. With 26 a second page is needed, which shows the
    // page size is 25.
    for (const qsizetype size : {qsizetype(25), qsizetype(26)}) {
        RunKeeperStandIn standIn;
        for (qsizetype i = 0; i < size; ++i)
            standIn.activities.append(feedItem(QStringLiteral("/fitnessActivities/%1").arg(i)));
        TestHttpServer server(standIn);
        auto client = makeClient(server);
        const std::optional<QVariantList> items = client->downloadPagedItemsForPath("/fitnessActivities", std::nullopt);
        ASSERT_TRUE(items);
        EXPECT_EQ(items->size(), size);
        EXPECT_EQ(server.requestCount("/fitnessActivities?"), size == 25 ? 1 : 2);
        // With no earliest date passed, the request carries no noEarlierThan filter.
        EXPECT_FALSE(server.requests()[0].target.contains("noEarlierThan"));
    }
}

// With a 30-day sync window, activity 2 from 2011 is dropped. Activity 3, whose date cannot be
// parsed, is still fetched. The three foreign or escaping URIs are skipped, each with one log line
// and no request.
TEST_F(RunKeeperTest, DownloadsNewActivitiesAndWeightsAndSkipsForeignURIs)
{
    RunKeeperStandIn standIn;
    standIn.activities = {feedItem("/fitnessActivities/1"), feedItem("/fitnessActivities/2", "Tue, 1 Mar 2011 07:00:00"),
                          feedItem("/fitnessActivities/3", "yesterday"), feedItem("https://elsewhere/x"),
                          feedItem("@elsewhere/x"), feedItem("/fitnessActivities/../../x")};
    standIn.weights = {feedItem("/weight/1"), feedItem("/weight/2")};
    TestHttpServer server(standIn);
    auto client = makeClient(server, 30);
    tarvik::test::LogCapture log;
    ASSERT_TRUE(client->doDownload());
    const QVariantList output = client->outputDataObjects();
    ASSERT_EQ(output.size(), 1);
    const QVariantMap content = contentOf(output[0]);
    QStringList uris;
    for (const QVariant& activity : content.value(kQZRunKeeperActivitiesJSONObjectName).toList())
        uris.append(activity.toMap().value("uri").toString());
    EXPECT_EQ(uris, (QStringList{"/fitnessActivities/1", "/fitnessActivities/3"}));
    EXPECT_EQ(content.value(kQZRunKeeperWeightJSONObjectName).toList().size(), 2);
    EXPECT_EQ(log.lines.count("RunKeeper: skipping an item URI that leaves the API host"), 3);
    for (const HttpRequest& r : server.requests())
        EXPECT_FALSE(r.target.contains("elsewhere") || r.target.contains("..")) << r.target.constData();
    // The download state records the two fetched activities and both weights.
    EXPECT_EQ(client->downloadState().valueForKey(kQZRunKeeperDownloadStateSuccessfullyRetrievedActivities).items().size(), 2);
    EXPECT_EQ(client->downloadState().valueForKey(kQZRunKeeperDownloadStateSuccessfullyRetrievedWeights).items().size(), 2);
}

TEST_F(RunKeeperTest, SendingIndividuallyContinuesTheProgressAndKeepsBothStates)
{
    RunKeeperStandIn standIn;
    // Here the user record lists the weight feed first. Activities are still reported before
    // weights.
    standIn.user = QJsonObject{{"weight", "/weight"}, {"fitness_activities", "/fitnessActivities"}};
    standIn.activities = {feedItem("/fitnessActivities/1"), feedItem("/fitnessActivities/2")};
    standIn.weights = {feedItem("/weight/1")};
    TestHttpServer server(standIn);
    auto client = makeClient(server);
    RunKeeperProgress progress;
    client->setDownloadDelegate(&progress);
    client->setSendIndividualObjectsOnBackgroundThread(true);
    EXPECT_FALSE(client->doDownload());
    EXPECT_TRUE(client->outputDataObjects().isEmpty());
    // The third object wraps only the weight content, so each feed's items are delivered apart.
    ASSERT_EQ(progress.objects.size(), 3);
    EXPECT_EQ(contentOf(progress.objects[2]).keys(), QStringList{kQZRunKeeperWeightJSONObjectName});
    const QString weightStep = platform::localized("CLOUD:RK:DL_Weight");
    const QString activityStep = platform::localized("CLOUD:RK:DL_Activities");
    // The first two steps are skipped. After them one running count of 3 spans both feeds: two
    // activity items, then one weight item.
    EXPECT_EQ(progress.steps.mid(2), (QStringList{activityStep + " 0/3", activityStep + " 1/3", weightStep + " 2/3",
                                                  weightStep + " 3/3"}));
    EXPECT_EQ(client->downloadState().valueForKey(kQZRunKeeperDownloadStateSuccessfullyRetrievedWeights).items().size(), 1);
    EXPECT_EQ(client->downloadState().valueForKey(kQZRunKeeperDownloadStateSuccessfullyRetrievedActivities).items().size(), 2);
}

// When the user record lacks fitness_activities, that feed is never requested, and the weights
// still download.
TEST_F(RunKeeperTest, AUserRecordWithOnlyTheWeightFeedStillDownloads)
{
    RunKeeperStandIn standIn;
    standIn.user = QJsonObject{{"weight", "/weight"}};
    standIn.weights = {feedItem("/weight/1")};
    TestHttpServer server(standIn);
    auto client = makeClient(server);
    ASSERT_TRUE(client->doDownload());
    EXPECT_EQ(contentOf(client->outputDataObjects().value(0)).value(kQZRunKeeperWeightJSONObjectName).toList().size(), 1);
    EXPECT_EQ(server.requestCount("/fitnessActivities"), 0);
}

TEST_F(RunKeeperTest, PathsThatLeaveTheAPIHostAreRefused)
{
    // These paths are refused: full URLs, a leading "@" or "//", a ".." segment whether plain or
    // percent-encoded, an encoded slash, a space, a relative path and an empty string.
    for (const char* path : {"https://elsewhere/x", "@elsewhere/x", "//elsewhere/x", "/a/../b", "/a/%2E%2E/b", "/a/%2Fb",
                             "/a b", "x/y", ""})
        EXPECT_FALSE(QZRunKeeperAccessController::isPathOnAPIHost(path)) << path;
    // A query string is allowed. "..b" passes because it is not a whole ".." segment.
    for (const char* path : {"/fitnessActivities/1", "/weight/2?x=1", "/a/..b/c"})
        EXPECT_TRUE(QZRunKeeperAccessController::isPathOnAPIHost(path)) << path;
}
