#pragma once

#include "framework/services/QZCloudAccessController.h"

#include <QSet>

// Authorization info and download state of the Suunto App client.
inline const QString kQZSuuntoAppAccessInfoAccessTokenKey = QStringLiteral("kQZSuuntoAppAccessInfoAccessTokenKey");
inline const QString kQZSuuntoAppAccessInfoRefreshTokenKey = QStringLiteral("kQZSuuntoAppAccessInfoRefreshTokenKey");
inline const QString kQZSuuntoAppAccessInfoExpiryKey = QStringLiteral("kQZSuuntoAppAccessInfoExpiryKey");
inline const QString kQZSuuntoAppDownloadStateSuccessfullyRetrievedActivities =
    QStringLiteral("kQZSuuntoAppDownloadStateSuccessfullyRetrievedActivities");

// The Suunto App client: OAuth 2 code-grant login (the client answers the token endpoint's
// Basic challenge), token refresh, workouts listed in pages of 50 and downloaded as FIT files.
// Every API request carries the raw token and the build's subscription key.
class QZSuuntoAppAccessController : public QZCloudAccessController, public QZOAuthAuthorizeUIControllerDelegate {
public:
    QZSuuntoAppAccessController(const QString& consumerKey, qint64 downloadLimit, qint64 syncDays,
                                const QString& consumerSecret, QZAuthorizationAccessControllerDelegate* delegate,
                                const QString& callbackURLString = {});
    ~QZSuuntoAppAccessController() override;

    QStringList requiredCredentials() const override;
    void startAuthorization() override;
    void concludeAuthorization();
    bool refreshAuthorizationWithRefreshToken(const QString& refreshToken);
    bool refreshAuthorization();
    // May refresh the token (on the download thread), hence not truly const.
    bool needsAuthorization() const override;
    void setAuthorizationInfo(const QVariant& info) override;
    QVariant authorizationInfo() const override;
    const QString& stravaAuthorizationCode() const { return m_stravaAuthorizationCode; }

    void authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController& controller) override;
    void authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController& controller,
                                                      const QString& name, const QString& value) override;
    void authorizeWindowControllerDidNotFindParameterInCallback(QZOAuthAuthorizeWindowController& controller) override;

    // "since": the ceiling of the date's seconds, in milliseconds.
    static QString sinceParameter(const platform::Date& date);
    std::optional<QVariantList> downloadActivitiesSince(const std::optional<platform::Date>& date);
    std::optional<QByteArray> activityFitDataForActivitySummary(const QVariantMap& summary);
    QVariantList filterItems(const QVariantList& items, const QSet<QString>& successLog) const;
    bool downloadActivities();
    bool doDownload() override;

private:
    bool performTokenRequest(const QList<QZURLParameter>& parameters);
    bool refreshNeeded();
    void setupRequestWithPath(const QString& path);
    std::optional<QVariantList> downloadActivitiesWithPath(const QString& path, qint64 page,
                                                           const std::optional<platform::Date>& date);
    std::optional<QVariantList> downloadActivitiesForPath(const QString& path, const std::optional<platform::Date>& date);
    std::optional<QByteArray> downloadActivityDetailsWithWorkoutKey(const QString& workoutKey);

    QString m_stravaAuthorizationCode;
};
