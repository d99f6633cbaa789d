// What the services read from outside: token response bodies (form and JSON), the address a
// browser returns to after a login, and the request heads the login listener receives.
#include "framework/services/QZOAuthAuthorizeWindowController.h"
#include "framework/services/QZOAuthToken.h"
#include "platform/ui/LoopbackRedirectListener.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(input);

    QZOAuthToken::tokenWithHTTPOAuthResponseBody(text);
    QZOAuthToken::tokenWithHTTPFacebookResponseBody(text);
    QZOAuthToken::tokenWithJSONBody(text);
    QZOAuthToken::tokenWithJSONBody(text, QStringLiteral("access_token"), QStringLiteral("expires_in"), size % 2 == 0,
                                    QStringLiteral("refresh_token"), size % 3 == 0, QStringLiteral("user_id"));

    const QString callback = QStringLiteral("http://127.0.0.1:4000/Strava/callback");
    bool withoutParameters = false;
    if (const auto parameters = QZOAuthAuthorizeWindowController::callbackParameters(text, callback, &withoutParameters)) {
        if (!text.startsWith(callback))
            std::abort();
        for (const auto& [name, value] : *parameters)
            if (name != name.toLower())
                std::abort();
    }

    bool malformed = false;
    if (const auto request = platform::parseLoopbackRequest(input, &malformed)) {
        if (malformed || !request->target.startsWith('/') || request->target.contains(' '))
            std::abort();
    }
    return 0;
}
