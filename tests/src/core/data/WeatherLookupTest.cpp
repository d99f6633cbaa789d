/*
 * Tests weather lookups for activities against a local HTTP server; the fixture points the
 * forecast URL setting at it and overrides the API key with a fixed value. Lookups from
 * gatherWeatherInformation and related calls go through the shared QZWeatherForecastManager, which
 * builds a path from the key, latitude, longitude and time. setForecastIOWeatherInformation reads
 * the answer's "currently" member into a weather record, in either Replace or Complete mode. The
 * handler may run while the test changes the answer, so both sides take handlerMutex. Other tests
 * cover skipped lookups, coordinates taken from region information, answers held back by a data
 * hold, and failures whose log lines must not contain the key.
 */
#include "DataTestSupport.h"

#include "framework/map/QZMapCountryIndex.h"
#include "framework/services/QZServiceConfiguration.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/DataHold.h"
#include "platform/core/Exception.h"
#include "src/core/data/ActivityWeatherLookup.h"
#include "src/core/data/TarvikForecastWeatherLookup.h"
#include "src/core/model/WeatherData.h"

#include "support/LogCapture.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>

using namespace tarvik::test;

namespace {

// The key is asserted to appear in request paths and never in any logged line.
const QString forecastTestKey = QStringLiteral("0123456789abcdef0123456789abcdef");

QJsonValue forecastAnswer(const QByteArray& currently)
{
    // An unparsable fragment makes fromJson return a null document, whose object() is empty. The
    // answer then holds no "currently" member at all.
    return QJsonDocument::fromJson("{\"currently\":" + currently + "}").object();
}

// Events are processed in 20 ms slices until the condition holds or the deadline expires, and the
// helper does not say which happened. Callers check afterwards, and a condition that is never true
// simply waits the whole time.
void waitForForecast(const std::function<bool()>& condition, int milliseconds = 5000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The forecast service's stand-in: answers from a handler, by default one fixed "currently".
class WeatherLookupTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // Every request the server receives is answered by answer, under the fixture's current
        // body, status and delay.
        server = std::make_unique<TestHttpServer>([this](const HttpRequest& request) { return answer(request); });
        platform::UserDefaults::standard().setObject(server->baseURL() + QStringLiteral("/forecast/"),
                                                     QStringLiteral("QZServiceURL.Weather.Forecast"));
        // TearDown removes this URL setting and clears the credential override, so neither leaks
        // into other tests.
        QZServiceConfiguration::overrideCredentialForTesting(QZServiceCredential::WeatherAPIKey, forecastTestKey);
    }
    void TearDown() override
    {
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("QZServiceURL.Weather.Forecast"));
        QZServiceConfiguration::clearCredentialOverrides();
        server.reset();
        DataTest::TearDown();
    }

    HttpResponse answer(const HttpRequest&)
    {
        QMutexLocker lock(&handlerMutex);
        // body, status and delayMs are read under the mutex because answerWith may replace them at
        // the same time.
        HttpResponse response = HttpResponse::text(body, status);
        response.contentType = "application/json";
        response.delayMs = delayMs;
        return response;
    }
    void answerWith(const QByteArray& newBody, int newStatus = 200, int newDelay = 0)
    {
        QMutexLocker lock(&handlerMutex);
        body = newBody;
        status = newStatus;
        delayMs = newDelay;
    }

    platform::Ref<Activity> munichRun(double unixTime = 1330837567)
    {
        // Start and end share one coordinate. The default time equals the "time" in the default
        // body.
        auto made = activity();
        made->setStartLocation(GeoCoordinate(48.137154, 11.576124, 500, 500));
        made->setEndLocation(GeoCoordinate(48.137154, 11.576124, 500, 500));
        made->setDate(platform::Date::fromUnixTime(unixTime));
        return made;
    }

    std::unique_ptr<TestHttpServer> server;
    QMutex handlerMutex;
    // With a cloudCover of 0.05 and no precipitation, the first test expects "clear", and the
    // humidity of 0.5 is expected back as 50.
    QByteArray body = R"({"currently":{"time":1330837567,"temperature":7.5,"windBearing":270,"windSpeed":3.2,"humidity":0.5,"cloudCover":0.05}})";
    int status = 200;
    int delayMs = 0;
};

} // namespace

TEST_F(WeatherLookupTest, RequestPathBelowTheBaseURL)
{
    auto run = munichRun();
    gatherWeatherInformation(*run);
    waitForForecast([&] { return run->weatherData()->hasCondition(); });
    ASSERT_EQ(server->requests().size(), 1);
    // The key, then latitude and longitude with six decimals, then the unix time, follow the
    // configured "/forecast/" prefix, and the query lists exclusions, language and SI units.
    EXPECT_EQ(server->requests().first().target,
              "/forecast/" + forecastTestKey.toLatin1()
                  + "/48.137154,11.576124,1330837567?exclude=minutely,hourly,daily,flags&lang=en&units=si");
    EXPECT_EQ(run->weatherData()->condition(), QStringLiteral("clear"));
    EXPECT_EQ(run->weatherData()->humidity(), 50.0);

    QZWeatherForecastManager& manager = QZWeatherForecastManager::sharedManager();
    // With no time, exclusions, extension or language, only the units parameter remains. In the
    // next call the time 10.4 appears as 10.
    EXPECT_EQ(manager.urlStringforLatitude(-1.5, 2.25, 0, std::nullopt, std::nullopt, std::nullopt),
              forecastTestKey + QStringLiteral("/-1.500000,2.250000?units=si"));
    EXPECT_EQ(manager.urlStringforLatitude(1, 2, 10.4, QStringList{QStringLiteral("daily")}, QStringLiteral("hourly"),
                                           QStringLiteral("de")),
              forecastTestKey + QStringLiteral("/1.000000,2.000000,10?exclude=daily&extend=hourly&lang=de&units=si"));
    // An empty exclusion list gives no value at all rather than an empty string.
    EXPECT_EQ(QZWeatherForecastManager::stringForExclusions({}), std::nullopt);
    EXPECT_EQ(QZWeatherForecastManager::stringForExclusions({QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("a,b"));
}

TEST_F(WeatherLookupTest, ActivitiesWithoutDateOrPlaceOrKeyAskNothing)
{
    auto undated = munichRun();
    undated->setDate(std::nullopt);
    auto nowhere = activity();
    nowhere->setDate(platform::Date(400000000.0));
    // Neither the undated activity nor the one without a place may send a request.
    gatherWeatherInformation(*undated);
    gatherWeatherInformation(*nowhere);
    completeMissingWeatherInformation(*nowhere);

    // With the key emptied, a lookup for the whole document must log exactly one line, not one
    // line per activity.
    QZServiceConfiguration::overrideCredentialForTesting(QZServiceCredential::WeatherAPIKey, QString());
    LogCapture log;
    data->addActivitiesNotUndoable({munichRun()});
    gatherWeatherInformation(*data);
    EXPECT_EQ(log.lines.size(), 1) << "one line for the missing key";
    // The condition is never true, so this waits the full 200 ms and gives any stray request time
    // to reach the server.
    waitForForecast([] { return false; }, 200);
    EXPECT_EQ(server->requests().size(), 0);

    QZWeatherForecastManager::sharedManager().setAPIKey(QString());
    // Once the manager's own key is emptied, checkForAPIKey throws.
    EXPECT_THROW(QZWeatherForecastManager::sharedManager().checkForAPIKey(), platform::Exception);
}

TEST_F(WeatherLookupTest, RegionInformationAsksAtTheCity)
{
    QZMapCountryIndex* index = QZMapCountryIndex::sharedIndex();
    ASSERT_TRUE(index);
    auto indoor = activity();
    indoor->setDate(platform::Date::fromUnixTime(1330837567));
    indoor->setRegionInfoCountryCode(QStringLiteral("DEU"));
    indoor->setRegionInfoDivision(QStringLiteral("Bayern"));
    indoor->setRegionInfoCity(QStringLiteral("München"));
    const auto city = index->coordinateForCountryCode(QStringLiteral("DEU"), QStringLiteral("Bayern"), QStringLiteral("München"));
    ASSERT_TRUE(city);
    gatherWeatherInformation(*indoor);
    waitForForecast([&] { return indoor->weatherData()->hasCondition(); });
    ASSERT_EQ(server->requests().size(), 1);
    // The request must use the coordinate that the country index gives for the region fields, with
    // six decimals like any other place.
    EXPECT_TRUE(server->requests().first().target.contains(
        QStringLiteral("/%1,%2,1330837567?").arg(city->latitude(), 0, 'f', 6).arg(city->longitude(), 0, 'f', 6).toLatin1()));
}

TEST(WeatherAnswerTest, ConditionsAndModes)
{
    struct Case {
        const char* currently;
        std::optional<QString> condition;
    };
    // Each case starts from the condition "old" and uses Replace mode, so the answer's result must
    // overwrite it, even with no condition. No precipType and an unknown type such as "fog" give
    // none. Low precipitation falls back to cloud cover, as in the first row (0.5 gives "scattered
    // clouds"). The last row, with a string intensity and no probability, yields "overcast" from a
    // cloudCover of 0.95.
    const Case cases[] = {
        {R"({"precipIntensity":0.05,"precipProbability":0.2,"cloudCover":0.5,"precipType":"rain"})", QStringLiteral("scattered clouds")},
        {R"({"precipIntensity":0.3,"precipProbability":0.9,"cloudCover":0.5,"precipType":"rain"})", QStringLiteral("drizzle")},
        {R"({"precipIntensity":0.3,"precipProbability":0.9,"cloudCover":0.8,"precipType":"Rain"})", QStringLiteral("drizzle")},
        {R"({"precipIntensity":1,"precipProbability":0.9,"cloudCover":0.5,"precipType":"rain"})", QStringLiteral("light showers rain")},
        {R"({"precipIntensity":1,"precipProbability":0.9,"cloudCover":0.8,"precipType":"rain"})", QStringLiteral("light rain")},
        {R"({"precipIntensity":12,"precipProbability":0.9,"cloudCover":0.9,"precipType":"snow"})", QStringLiteral("heavy snow")},
        {R"({"precipIntensity":5,"precipProbability":0.9,"cloudCover":0.9,"precipType":"sleet"})", QStringLiteral("ice pellets")},
        {R"({"precipIntensity":5,"precipProbability":0.9,"cloudCover":0.9})", std::nullopt},
        {R"({"precipIntensity":5,"precipProbability":0.9,"cloudCover":0.9,"precipType":"fog"})", std::nullopt},
        {R"({"precipIntensity":"5","cloudCover":0.95,"precipType":"rain"})", QStringLiteral("overcast")},
    };
    for (const Case& entry : cases) {
        TarvikWeatherData weather;
        weather.setCondition(QStringLiteral("old"));
        setForecastIOWeatherInformation(weather, forecastAnswer(entry.currently), TarvikWeatherUpdateMode::Replace);
        EXPECT_EQ(weather.condition(), entry.condition) << entry.currently;
    }

    TarvikWeatherData entered;
    entered.setTemperature(21.0);
    // In Complete mode the entered temperature of 21 survives, while wind speed, humidity and
    // condition are filled in from the answer.
    setForecastIOWeatherInformation(entered, forecastAnswer(R"({"temperature":5,"windSpeed":4,"humidity":0.5,"windBearing":"W"})"),
                                    TarvikWeatherUpdateMode::Complete);
    EXPECT_EQ(entered.temperature(), 21.0) << "mode 1 keeps what the user entered";
    EXPECT_EQ(entered.windSpeed(), 4.0);
    EXPECT_EQ(entered.humidity(), 50.0);
    // windBearing is given as the string "W", not a number, so no wind angle is set.
    EXPECT_EQ(entered.windAngle(), std::nullopt) << "a member of the wrong kind is absent";
    EXPECT_EQ(entered.condition(), QStringLiteral("clear"));
    EXPECT_FALSE(hasAllForecastIOSuppliedWeatherData(entered));
    entered.setWindSpeed(0.0);
    // With a wind speed of 0 the record counts as complete without a wind angle.
    EXPECT_TRUE(hasAllForecastIOSuppliedWeatherData(entered)) << "no angle is needed without wind";

    // These answers have no usable member: only a time, no "currently" member, or a null value. In
    // either mode the temperature stays 3 and no condition appears.
    const QJsonValue knowsNothing[] = {forecastAnswer(R"({"time":1330837567})"),
                                       QJsonDocument::fromJson(R"({"daily":{}})").object(), QJsonValue()};
    for (const QJsonValue& answer : knowsNothing)
        for (TarvikWeatherUpdateMode mode : {TarvikWeatherUpdateMode::Replace, TarvikWeatherUpdateMode::Complete}) {
            TarvikWeatherData weather;
            weather.setTemperature(3.0);
            setForecastIOWeatherInformation(weather, answer, mode);
            EXPECT_EQ(weather.temperature(), 3.0);
            EXPECT_FALSE(weather.hasCondition());
        }
}

TEST_F(WeatherLookupTest, AnswersApplyOnTheMainThroughTheHoldAndUndo)
{
    // Only the address of owner matters; it serves as the token that begins and ends the hold.
    const int owner = 0;
    data->setDataHoldOwner(&owner);
    auto first = munichRun();
    auto second = munichRun(1330900000);
    auto removed = munichRun(1331000000);
    data->addActivitiesNotUndoable({first, second, removed});
    // The 150 ms delay keeps the three requests open together, and lets the removal happen before
    // any answer returns.
    answerWith(body, 200, 150);
    platform::DataHold::begin(&owner);
    gatherWeatherInformation(*data);
    // The activity is removed after its request has started, so its later answer must find it gone
    // and change nothing.
    act([&] { data->removeActivities({removed}); });
    waitForForecast([&] { return server->requests().size() == 3; });
    // All three requests have arrived, and 400 ms are waited on top, so the answers are back by
    // now but must not be applied during the hold.
    waitForForecast([] { return false; }, 400);
    EXPECT_FALSE(first->weatherData()->hasCondition()) << "waits while the data is held";
    EXPECT_GE(server->maxConcurrentRequests(), 2) << "lookups overlap";
    platform::DataHold::end(&owner);
    waitForForecast([&] { return first->weatherData()->hasCondition() && second->weatherData()->hasCondition(); });
    EXPECT_EQ(first->weatherData()->temperature(), 7.5);
    EXPECT_EQ(second->weatherData()->condition(), QStringLiteral("clear"));
    EXPECT_FALSE(removed->weatherData()->hasAnyWeatherInformation()) << "the removed activity stays as it was";
    // The hold owner is cleared so the document keeps no pointer to this local variable.
    data->setDataHoldOwner(nullptr);
}

TEST_F(WeatherLookupTest, FailuresLeaveTheRecordAndHideTheKey)
{
    // Two failures are tried in turn: status 500, and status 200 with an HTML body. Each must call
    // the failure callback once, keep the temperature of 11, add no condition, and log without the
    // key.
    for (const auto& [answerBody, answerStatus] : {std::pair<QByteArray, int>{"{}", 500}, {"<html>no</html>", 200}}) {
        answerWith(answerBody, answerStatus);
        auto run = munichRun();
        run->weatherData()->setTemperature(11.0);
        LogCapture log;
        int failures = 0;
        gatherWeatherInformationForLocation(*run->weatherData(), QZMapCoordinate(48.1, 11.5), *run->date(),
                                            TarvikWeatherUpdateMode::Replace, {},
                                            [&](const platform::Error&, const URLResponse&) { ++failures; });
        waitForForecast([&] { return failures > 0; });
        EXPECT_EQ(failures, 1) << answerStatus;
        EXPECT_EQ(run->weatherData()->temperature(), 11.0);
        EXPECT_FALSE(run->weatherData()->hasCondition());
        ASSERT_FALSE(log.lines.isEmpty());
        EXPECT_TRUE(log.lines.first().startsWith(QStringLiteral("Weather Import: Something went wrong: ")));
        for (const QString& line : log.lines)
            EXPECT_FALSE(line.contains(forecastTestKey)) << line.toStdString();
    }
    // A refused connection: the key stays out of the transport error's text too.
    const QString closedBase = server->baseURL();
    // Dropping the server closes its port while the URL setting still names it, so the next lookup
    // fails at connection time.
    server.reset();
    platform::UserDefaults::standard().setObject(closedBase + QStringLiteral("/forecast/"),
                                                 QStringLiteral("QZServiceURL.Weather.Forecast"));
    LogCapture log;
    bool failed = false;
    auto run = munichRun();
    // The failure callback must be called for a transport error as well, with no server answer.
    gatherWeatherInformationForLocation(*run->weatherData(), QZMapCoordinate(48.1, 11.5), *run->date(),
                                        TarvikWeatherUpdateMode::Replace, {},
                                        [&](const platform::Error&, const URLResponse&) { failed = true; });
    waitForForecast([&] { return failed; });
    EXPECT_TRUE(failed);
    for (const QString& line : log.lines)
        EXPECT_FALSE(line.contains(forecastTestKey)) << line.toStdString();
}
