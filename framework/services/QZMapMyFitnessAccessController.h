/*
 * Declares the MapMyFitness controller, which is both a QZCloudAccessController and the delegate
 * of the browser login sheet. The sheet reaches it through the three overridden delegate hooks.
 * The base class's catch-all hook for all callback parameters is left as it is. Each public
 * download method answers the response text, or no value when the read fails. The private
 * signedGet takes a path and a parameter list and answers the same way.
 */
#pragma once

#include "framework/services/QZCloudAccessController.h"

// Authorization info of the MapMyFitness client: the OAuth 1 access token and its secret.
inline const QString kQZMapMyFitnessAccessInfoTokenKeyKey = QStringLiteral("kQZMapMyFitnessAccessInfoTokenKeyKey");
inline const QString kQZMapMyFitnessAccessInfoTokenSecretKey = QStringLiteral("kQZMapMyFitnessAccessInfoTokenSecretKey");

// The MapMyFitness client: the three-legged OAuth 1.0a login and the service's signed read
// operations. Its download imports nothing: a sync item logs in and ends empty.
class QZMapMyFitnessAccessController : public QZCloudAccessController, public QZOAuthAuthorizeUIControllerDelegate {
public:
    QZMapMyFitnessAccessController(qint64 downloadLimit, qint64 syncDays, const QString& consumerKey,
                                   const QString& consumerSecret, QZAuthorizationAccessControllerDelegate* delegate,
                                   const QString& callbackURLString = {});
    ~QZMapMyFitnessAccessController() override;

    QStringList requiredCredentials() const override;
    void startAuthorization() override;
    void concludeAuthorization(const QString& verifier);
    void setAuthorizationInfo(const QVariant& info) override;
    QVariant authorizationInfo() const override;

    void authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController& controller) override;
    // This hook is the only way a callback's result gets in.
    // authorizeWindowControllerFoundParametersInCallback is not overridden, and its base version
    // declines every set, so a callback must carry the sheet's awaited parameter name to be taken.
    // Otherwise processCallbackURL falls through to
    // authorizeWindowControllerDidNotFindParameterInCallback.
    void authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController& controller,
                                                      const QString& name, const QString& value) override;
    void authorizeWindowControllerDidNotFindParameterInCallback(QZOAuthAuthorizeWindowController& controller) override;

    bool getUserId(QString* userId, QString* userKey);
    std::optional<QString> downloadWorkoutListJSON(qint64 startRecord, qint64 workoutsPerPage);
    std::optional<QString> downloadRouteWithKey(const QString& routeKey, const QString& routeId);
    std::optional<QString> downloadElevationWithKey(const QString& routeKey, const QString& routeId);
    std::optional<QString> downloadTrackDataWithWorkoutKey(const QString& workoutKey, const QString& workoutId);
    QStringList filterItems(const QStringList& items, const QSet<QString>& successLog) const;
    QVariantList limitDownloadedItems(const QVariantList& items) override;
    std::optional<QStringList> downloadActivityList();
    // Nothing to import from this service.
    bool doDownload() override { return false; }

private:
    std::optional<QString> signedGet(const QString& path, const QList<QZURLParameter>& parameters);
    bool hasCompleteToken() const;
};
