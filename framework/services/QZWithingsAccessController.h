#pragma once

#include "framework/services/QZCloudAccessController.h"
#include "framework/services/QZWithingsAPI.h"

// Authorization info of the Withings client: the OAuth 2 token, and the OAuth 1 pair of an
// older login (read only, for its one upgrade).
inline const QString kQZNokiaWithingsAccessInfoAccessTokenKey = QStringLiteral("kQZNokiaWithingsAccessInfoAccessTokenKey");
inline const QString kQZNokiaWithingsAccessInfoRefreshTokenKey =
    QStringLiteral("kQZNokiaWithingsAccessInfoRefreshTokenKey");
inline const QString kQZNokiaWithingsAccessInfoExpiryKey = QStringLiteral("kQZNokiaWithingsAccessInfoExpiryKey");
inline const QString kQZWithingsAccessInfoTokenKeyKey = QStringLiteral("kQZWithingsAccessInfoTokenKeyKey");
inline const QString kQZWithingsAccessInfoTokenSecretKey = QStringLiteral("kQZWithingsAccessInfoTokenSecretKey");
inline const QString kQZWithingsAccessInfoUseridKey = QStringLiteral("kQZWithingsAccessInfoUseridKey");

// The Withings client: OAuth 2 code-grant login, token refresh, the one upgrade of a stored
// OAuth 1 pair, and the body measures ("getmeas") handed over as one list of measure
// dictionaries for the athlete log.
class QZWithingsAccessController : public QZCloudAccessController,
                                   public QZOAuthAuthorizeUIControllerDelegate,
                                   public QZWithingsAPIDelegate {
public:
    QZWithingsAccessController(const QString& consumerKey, qint64 downloadLimit, qint64 syncDays,
                               const QString& consumerSecret, QZAuthorizationAccessControllerDelegate* delegate,
                               const QString& callbackURLString = {});
    ~QZWithingsAccessController() override;

    QStringList requiredCredentials() const override;
    void startAuthorization() override;
    void concludeAuthorization(const QString& code);
    bool refreshAuthorizationWithRefreshToken(const QString& refreshToken);
    bool refreshAuthorization();
    bool upgradeAuthorizationFromOauth1();
    // May refresh or upgrade the token (on the download thread), hence not truly const.
    bool needsAuthorization() const override;
    void setAuthorizationInfo(const QVariant& info) override;
    QVariant authorizationInfo() const override;
    const QVariantMap& oldWithingsCredentials() const { return m_oldWithingsCredentials; }

    void authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController& controller) override;
    void authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController& controller,
                                                      const QString& name, const QString& value) override;
    void authorizeWindowControllerDidNotFindParameterInCallback(QZOAuthAuthorizeWindowController& controller) override;

    std::optional<QString> getMeasurementData();
    void importHistoryEntry(const QVariantMap& entry);
    void QZWithingsAPIReceivedMeasures(QZWithingsAPI& api, const QVariantMap& measures) override;
    bool doDownload() override;
    // Logs the texts of a failed reply's status; answers the user's words for its category
    // (none for 0).
    static QString printStatusToConsole(int status);

    const QVariantList& history() const { return m_history; }
    const std::optional<platform::Date>& latestEntryDate() const { return m_latestEntryDate; }

private:
    bool performTokenRequest(const QList<QZURLParameter>& parameters);
    bool refreshNeeded();

    QVariantMap m_oldWithingsCredentials;
    QVariantList m_history;
    std::optional<platform::Date> m_latestEntryDate;
};
