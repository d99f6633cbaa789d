#pragma once

#include "framework/services/QZCloudAccessController.h"
#include "framework/services/QZFitbitAuthorizationNotification.h"

#include "platform/core/NotificationCenter.h"

#include <memory>

namespace platform {
class DateFormatter;
}

// Authorization info of the Fitbit client: the access token alone.
inline const QString kQZFitbitAccessInfoTokenKeyKey2 = QStringLiteral("kQZFitbitAccessInfoTokenKeyKey2");

// The Fitbit client: the OAuth 2 implicit grant in the user's browser, the token coming back
// through the application's URL scheme, and the weight and body-fat logs of the last month
// handed over as one list of measure dictionaries for the athlete log.
class QZFitbitAccessController : public QZCloudAccessController, public QZOAuthAuthorizeUIControllerDelegate {
public:
    QZFitbitAccessController(const QString& consumerKey, qint64 downloadLimit, qint64 syncDays,
                             const QString& consumerSecret, QZAuthorizationAccessControllerDelegate* delegate,
                             const QString& callbackURLString = {});
    ~QZFitbitAccessController() override;

    QStringList requiredCredentials() const override;
    // Opens the login in the browser; the token arrives later through the notification.
    void startAuthorization() override;
    void fitbitAuthorizationTokenResponseNotification(const platform::Notification& notification);
    void concludeAuthorization(const QString&) {}
    void setAuthorizationInfo(const QVariant& info) override;
    QVariant authorizationInfo() const override;
    bool isLoginPending() const { return !m_pendingState.isEmpty(); }

    void authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController& controller) override;
    void authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController& controller,
                                                      const QString& name, const QString& value) override;
    void authorizeWindowControllerDidNotFindParameterInCallback(QZOAuthAuthorizeWindowController& controller) override;

    // Kind 0 the weight log, 1 the fat log.
    std::optional<QString> getMeasurementData(int kind);
    static std::optional<QVariant> fatFromLog(const QVariantMap& fatLog, const QVariant& logId);
    void processFitbitWeightLog(const QVariantMap& weightLog, const std::optional<QVariantMap>& fatLog);
    void importHistoryEntry(const QVariantMap& entry);
    bool doDownload() override;

    const QVariantList& history() const { return m_history; }
    const std::optional<platform::Date>& latestEntryDate() const { return m_latestEntryDate; }

private:

    std::unique_ptr<platform::DateFormatter> m_dateFormatter;
    QVariantList m_history;
    std::optional<platform::Date> m_latestEntryDate;
    // The state of the login this controller started; empty while none is pending.
    QString m_pendingState;
    platform::NotificationObservation m_tokenObservation;
};
