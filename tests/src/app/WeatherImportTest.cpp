/*
 * Imports a sample run through a real document's sync manager while a local HTTP server answers
 * the forecast requests, then checks the weather stored on the activity and that undo removes only
 * that weather. SetUp points the forecast service URL preference at the local server and overrides
 * the weather API credential before the document and its manager are built. TearDown undoes these
 * steps in roughly reverse order. It drains the main queue after the manager is released and
 * before the document goes, so work the manager posted runs while the document still exists.
 */
#include "SyncManagerTestSupport.h"
#include "src/app/TarvikDocument.h"

#include "framework/services/QZServiceConfiguration.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/UndoManager.h"
#include "src/core/model/WeatherData.h"
#include "support/TestHttpServer.h"

using namespace tarvik::test;

namespace {

const QString importForecastKey = QStringLiteral("fedcba9876543210fedcba9876543210");

// A real document importing through its sync manager, with the forecast service's stand-in.
class WeatherImportTest : public SyncManagerTest {
protected:
    void SetUp() override
    {
        SyncManagerTest::SetUp();
        // Every request gets the same JSON reading; the test later expects the condition
        // "overcast" with this cloudCover of 0.95, and the temperature 14.5 as given.
        forecast = std::make_unique<TestHttpServer>([](const HttpRequest&) {
            HttpResponse response = HttpResponse::text(
                R"({"currently":{"time":1,"temperature":14.5,"windBearing":90,"windSpeed":2,"humidity":0.6,"cloudCover":0.95}})");
            response.contentType = "application/json";
            return response;
        });
        // The base URL ends in "/forecast/", so the request target starts with "/forecast/", then
        // the key and a slash, which is what the test checks.
        platform::UserDefaults::standard().setObject(forecast->baseURL() + QStringLiteral("/forecast/"),
                                                     QStringLiteral("QZServiceURL.Weather.Forecast"));
        // This key is the one expected in the request path; clearCredentialOverrides in TearDown
        // removes it again.
        QZServiceConfiguration::overrideCredentialForTesting(QZServiceCredential::WeatherAPIKey, importForecastKey);
        document = std::make_shared<TarvikDocument>();
        platform::Error error;
        ASSERT_TRUE(document->initWithType(kTarvikCurrentDocumentType, &error));
        documentSync = std::make_unique<TarvikSyncManager>(document->tarvikData(), document.get());
        documentSync->setSuppressUI(true);
    }
    void TearDown() override
    {
        // The manager goes first and the queue is drained before the document is released, since
        // the manager was created over the document's data.
        documentSync.reset();
        platform::MainQueue::drain();
        document.reset();
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("QZServiceURL.Weather.Forecast"));
        QZServiceConfiguration::clearCredentialOverrides();
        forecast.reset();
        SyncManagerTest::TearDown();
    }

    std::unique_ptr<TestHttpServer> forecast;
    std::shared_ptr<TarvikDocument> document;
    std::unique_ptr<TarvikSyncManager> documentSync;
};

} // namespace

TEST_F(WeatherImportTest, ImportedRunGetsItsWeatherUndoably)
{
    TARVIK_REQUIRE_SAMPLES();
    const TarvikData::Ref& documentData = document->tarvikData();
    documentSync->importFromURLs({sample(QStringLiteral("fit/garmin-fenix-5-run.fit"))}, std::nullopt);
    // The import runs asynchronously; the weather arrives later still, hence the second wait on
    // hasCondition.
    ASSERT_TRUE(waitUntil([&] { return !documentSync->isCurrentlyImporting(); }));
    ASSERT_EQ(documentData->activities().size(), 1);
    const auto run = documentData->activities().first();
    ASSERT_TRUE(waitUntil([&] { return run->weatherData()->hasCondition(); }));
    // One imported activity leads to exactly one forecast request.
    ASSERT_EQ(forecast->requests().size(), 1);
    EXPECT_TRUE(forecast->requests().first().target.startsWith("/forecast/" + importForecastKey.toLatin1() + '/'));
    EXPECT_EQ(run->weatherData()->condition(), QStringLiteral("overcast"));
    EXPECT_EQ(run->weatherData()->temperature(), 14.5);

    platform::UndoManager* undoManager = document->undoManager();
    ASSERT_TRUE(undoManager->canUndo());
    // The weather is recorded as its own undo step, so one undo removes the weather while the
    // activity stays in the document.
    EXPECT_EQ(undoManager->undoActionName(), QStringLiteral("UNDO:Weather"));
    undoManager->undo();
    // Drained so that updates queued by the undo have been applied before the weather is checked.
    platform::MainQueue::drain();
    EXPECT_FALSE(run->weatherData()->hasCondition());
    EXPECT_EQ(documentData->activities().size(), 1) << "only the weather is undone";
}
