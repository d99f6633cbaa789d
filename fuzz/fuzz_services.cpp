// What the services read from outside: token response bodies (form and JSON), the address a
// browser returns to after a login, the request heads the login listener receives, and the
// Withings and Fitbit measure replies.
#include "framework/services/QZFitbitAccessController.h"
#include "framework/services/QZOAuthAuthorizeWindowController.h"
#include "framework/services/QZOAuthToken.h"
#include "framework/services/QZWithingsAPI.h"
#include "platform/ui/LoopbackRedirectListener.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

namespace {

// Every measure dictionary handed over has its date.
struct FuzzWithingsDelegate : QZWithingsAPIDelegate {
    // parseMeasures calls this for each measure dictionary it hands over; one without "date" stops
    // the run.
    void QZWithingsAPIReceivedMeasures(QZWithingsAPI&, const QVariantMap& measures) override
    {
        if (!measures.contains(QStringLiteral("date")))
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(input);

    // The token parsers run only to catch crashes; their results are dropped.
    QZOAuthToken::tokenWithHTTPOAuthResponseBody(text);
    QZOAuthToken::tokenWithHTTPFacebookResponseBody(text);
    QZOAuthToken::tokenWithJSONBody(text);
    // The two flags follow the input size: size 6 sets both, size 4 only the first, size 9 only
    // the second.
    QZOAuthToken::tokenWithJSONBody(text, QStringLiteral("access_token"), QStringLiteral("expires_in"), size % 2 == 0,
                                    QStringLiteral("refresh_token"), size % 3 == 0, QStringLiteral("user_id"));

    const QString callback = QStringLiteral("http://127.0.0.1:4000/Strava/callback");
    bool withoutParameters = false;
    // An accepted callback must start with the expected address, and its parameter names must
    // already be lowercase.
    if (const auto parameters = QZOAuthAuthorizeWindowController::callbackParameters(text, callback, &withoutParameters)) {
        if (!text.startsWith(callback))
            std::abort();
        for (const auto& [name, value] : *parameters)
            if (name != name.toLower())
                std::abort();
    }

    bool malformed = false;
    // A request that parses must not also be flagged malformed, and its target must begin with '/'
    // and hold no space.
    if (const auto request = platform::parseLoopbackRequest(input, &malformed)) {
        if (malformed || !request->target.startsWith('/') || request->target.contains(' '))
            std::abort();
    }

    QZWithingsAPI withings;
    FuzzWithingsDelegate withingsDelegate;
    if (const auto body = withings.getUserMeasuresFromBody(text))
        withings.parseMeasures(*body, &withingsDelegate);

    const QJsonDocument log = QJsonDocument::fromJson(input);
    if (log.isObject()) {
        // Only input that parses to a JSON object reaches the Fitbit weight log, and the same map
        // is given as both arguments.
        QZFitbitAccessController fitbit(QStringLiteral("id"), 0, 0, QString(), nullptr);
        const QVariantMap map = log.object().toVariantMap();
        fitbit.processFitbitWeightLog(map, map);
    }
    return 0;
}
