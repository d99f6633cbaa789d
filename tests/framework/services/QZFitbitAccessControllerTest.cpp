#include "framework/services/QZFitbitAccessController.h"

#include "framework/services/ServiceClientTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "support/TestHttpServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <gtest/gtest.h>

using tarvik::test::HttpRequest;
using tarvik::test::HttpResponse;
using tarvik::test::RecordingLoginDelegate;
using tarvik::test::ScopedLinkRecorder;
using tarvik::test::ScopedServiceURLs;
using tarvik::test::TestHttpServer;

namespace {

// Posts the text as the application delegate does for a "tarvik-fitbit://" address.
void postFitbitAnswer(const QString& text)
{
    // The text is posted under the same name and key the client listens for, with no sender
    // object.
    platform::NotificationCenter::defaultCenter().post(kReceivedFitbitAuthorizationTokenResponseNotificationName, nullptr,
                                                       {{kReceivedFitbitAuthorizationTokenResponseKeyName, text}});
}

QJsonObject fitbitWeight(const QDateTime& when, double weight, qint64 logId)
{
    // Each entry splits date and time into separate strings, and logId is what ties a fat entry to
    // its weight.
    return {{"date", when.toString("yyyy-MM-dd")}, {"time", when.toString("HH:mm:ss")}, {"weight", weight}, {"logId", logId}};
}

// The entries are put under the named key and converted to a QVariantMap, the form
// processFitbitWeightLog takes.
QVariantMap fitbitLog(const char* name, const QJsonArray& entries)
{
    return QJsonObject{{name, entries}}.toVariantMap();
}

} // namespace

TEST(FitbitAccessControllerTest, TheTokenComesOnlyWithThePendingLoginsState)
{
    ScopedLinkRecorder links;
    const struct {
        const char* name;
        bool pending;
        QString text; // "S" stands for the login's state
        const char* token;
        QStringList events;
    } cases[] = {
        {"token before further fields", true, "at#access_token=abc&user_id=1&state=S", "abc", {"finished"}},
        {"token to the end", true, "at#state=S&access_token= abc ", "abc", {"finished"}},
        {"wrong state", true, "at#access_token=abc&state=forged", nullptr, {}},
        {"no state", true, "at#access_token=abc", nullptr, {}},
        {"no pending login", false, "at#access_token=abc&state=S", nullptr, {}},
        {"no token", true, "at#error=access_denied&state=S", nullptr, {"cancelled"}},
    };
    // Each case gets a new client and delegate, so an earlier login or token cannot leak into it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLoginDelegate delegate;
        QZFitbitAccessController client("ABC123", 0, 0, "secret", &delegate);
        QString state = "S";
        // Only pending cases start a login; ScopedLinkRecorder catches the link instead of opening
        // it, and its query must ask for a token with a 22-character state.
        if (c.pending) {
            links.opened.clear();
            client.startAuthorization();
            ASSERT_EQ(links.opened.size(), 1);
            const QUrlQuery query(links.opened[0]);
            EXPECT_EQ(query.queryItemValue("response_type"), "token");
            EXPECT_EQ(query.queryItemValue("client_id"), "ABC123");
            EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), "tarvik-fitbit://at");
            EXPECT_EQ(query.queryItemValue("expires_in"), "31536000");
            state = query.queryItemValue("state");
            EXPECT_EQ(state.size(), 22);
        }
        // "=S" becomes the real state. In the case without a pending login it stays the literal
        // "S", and "=forged" has no "=S" to replace, so neither can match. The case without a
        // token still ends the login with cancelled, and a token with spaces around it comes back
        // trimmed as "abc".
        postFitbitAnswer(QString(c.text).replace("=S", "=" + state));
        EXPECT_EQ(delegate.events, c.events);
        EXPECT_EQ(client.authorizationInfo().toMap().value(kQZFitbitAccessInfoTokenKeyKey2).toString(),
                  c.token ? QString(c.token) : QString());
    }
}

TEST(FitbitAccessControllerTest, ALaterAnswerCannotReplaceATokenOnceTheLoginEnded)
{
    ScopedLinkRecorder links;
    RecordingLoginDelegate delegate;
    QZFitbitAccessController client("ABC123", 0, 0, "secret", &delegate);
    client.startAuthorization();
    const QString state = QUrlQuery(links.opened.at(0)).queryItemValue("state");
    postFitbitAnswer("at#access_token=first&state=" + state);
    // The second answer carries the same valid state but arrives after the login has finished, so
    // the first token stays and the delegate hears finished only once.
    postFitbitAnswer("at#access_token=second&state=" + state);
    EXPECT_EQ(client.authorizationInfo().toMap().value(kQZFitbitAccessInfoTokenKeyKey2), "first");
    EXPECT_EQ(delegate.events, QStringList{"finished"});
}

TEST(FitbitAccessControllerTest, WeightsTakeTheLastMatchingFatAndSkipUnreadableEntries)
{
    // Of the five weights, the impossible date, the missing time and the weight given as a string
    // are skipped, leaving the entries with logId 7 and 8.
    const QDateTime when = QDateTime::currentDateTime().addDays(-1);
    const QVariantMap weights = fitbitLog(
        "weight", {fitbitWeight(when, 72.5, 7), fitbitWeight(when.addSecs(60), 73.0, 8),
                   QJsonObject{{"date", "2020-13-45"}, {"time", "07:00:00"}, {"weight", 70}},
                   QJsonObject{{"date", when.toString("yyyy-MM-dd")}, {"weight", 70}},
                   QJsonObject{{"date", when.toString("yyyy-MM-dd")}, {"time", "07:00:00"}, {"weight", "70"}}});
    // logId 7 has two fat entries, 14.0 and then 15.5, and the later one wins; logId 9 has no
    // weight, so it is never used.
    const QVariantMap fat = fitbitLog("fat", {QJsonObject{{"logId", 7}, {"fat", 14.0}}, QJsonObject{{"logId", 9}, {"fat", 1.0}},
                                              QJsonObject{{"logId", 7}, {"fat", 15.5}}});
    QZFitbitAccessController client("ABC123", 0, 0, "secret", nullptr);
    client.processFitbitWeightLog(weights, fat);
    ASSERT_EQ(client.history().size(), 2);
    const QVariantMap first = client.history()[0].toMap();
    EXPECT_EQ(first.value("weight").toDouble(), 72.5);
    EXPECT_EQ(first.value("fatpct").toDouble(), 15.5);
    // The history date combines the entry's date and time, compared in whole seconds.
    EXPECT_EQ(qint64(first.value("date").value<platform::Date>().timeIntervalSince1970()), when.toSecsSinceEpoch());
    // The entry with logId 8 has no fat entry, so it gets no fatpct key at all rather than a zero.
    EXPECT_FALSE(client.history()[1].toMap().contains("fatpct"));
}

TEST(FitbitAccessControllerTest, TheRunReadsOneMonthAndDropsWhatLiesBeforeTheSyncDays)
{
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray fatAnswer = R"({"fat":[{"logId":1,"fat":20.5}]})";
    // Any request without "Bearer abc" gets a 401. Weight paths get entries from 20 days and 2
    // days ago; every other request gets fatAnswer, which is captured by reference so the loop
    // below can change it.
    TestHttpServer server([&](const HttpRequest& r) {
        if (r.header("Authorization") != "Bearer abc")
            return HttpResponse::text("who?", 401);
        if (r.path().contains("/body/log/weight/"))
            return HttpResponse::text(QJsonDocument(QJsonObject{{"weight", QJsonArray{fitbitWeight(now.addDays(-20), 70, 1),
                                                                                      fitbitWeight(now.addDays(-2), 71, 2)}}})
                                          .toJson());
        return HttpResponse::text(fatAnswer);
    });
    const ScopedServiceURLs urls("Fitbit", {{"API", server.baseURL()}});
    // With 7 sync days, the 20-day-old weight is dropped and only the one from 2 days ago, 71, is
    // output.
    QZFitbitAccessController client("ABC123", 0, 7, "secret", nullptr);
    client.setAuthorizationInfo(QVariantMap{{kQZFitbitAccessInfoTokenKeyKey2, "abc"}});
    ASSERT_TRUE(client.doDownload());
    const QString today = now.date().toString("yyyy-MM-dd");
    const QString monthAgo = now.date().addMonths(-1).toString("yyyy-MM-dd");
    ASSERT_EQ(server.requestCount(), 2);
    // The weight request comes first, then the fat one, both covering one month before today
    // through today.
    EXPECT_EQ(server.requests()[0].target, QStringLiteral("/1/user/-/body/log/weight/date/%1/%2.json").arg(monthAgo, today).toUtf8());
    EXPECT_EQ(server.requests()[1].target, QStringLiteral("/1/user/-/body/log/fat/date/%1/%2.json").arg(monthAgo, today).toUtf8());
    ASSERT_EQ(client.outputDataObjects().size(), 1);
    EXPECT_EQ(client.outputDataObjects()[0].toMap().value("weight").toDouble(), 71.0);

    // A fat reply that is an array stops all processing; one that does not read does not.
    for (const auto& [answer, succeeds] : {std::pair{QByteArray("[]"), false}, std::pair{QByteArray("<html>"), true}}) {
        // "[]" makes doDownload fail with no output at all; "<html>" cannot be read but still
        // succeeds, and with 0 sync days both weights are kept.
        fatAnswer = answer;
        QZFitbitAccessController again("ABC123", 0, 0, "secret", nullptr);
        again.setAuthorizationInfo(QVariantMap{{kQZFitbitAccessInfoTokenKeyKey2, "abc"}});
        EXPECT_EQ(again.doDownload(), succeeds) << answer.constData();
        EXPECT_EQ(again.outputDataObjects().size(), succeeds ? 2 : 0);
    }
}
