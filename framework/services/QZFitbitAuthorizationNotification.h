#pragma once

#include <QString>

// Posted by the application when the browser hands back the Fitbit login's "tarvik-fitbit:"
// address; the user info holds the text after the scheme's prefix. The waiting login checks it.
inline const QString kReceivedFitbitAuthorizationTokenResponseNotificationName =
    QStringLiteral("kReceivedFitbitAuthorizationTokenResponseNotificationName");
inline const QString kReceivedFitbitAuthorizationTokenResponseKeyName =
    QStringLiteral("kReceivedFitbitAuthorizationTokenResponseKeyName");
