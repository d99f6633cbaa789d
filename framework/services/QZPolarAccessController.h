#pragma once

#include "framework/services/QZCloudAccessController.h"

#include <QSet>

// Authorization info and download state of the Polar AccessLink client.
inline const QString kQZPolarAccessInfoAccessTokenKey = QStringLiteral("kQZPolarAccessInfoAccessTokenKey");
inline const QString kQZPolarAccessInfoExpiryKey = QStringLiteral("kQZPolarAccessInfoExpiryKey");
inline const QString kQZPolarAccessInfoUserIdKey = QStringLiteral("kQZPolarAccessInfoUserIdKey");
inline const QString kQZPolarDownloadStateSuccessfullyRetrievedActivities =
    QStringLiteral("kQZPolarDownloadStateSuccessfullyRetrievedActivities");

// The Polar AccessLink client: OAuth 2 code-grant login (the client authenticated by Basic
// credentials) followed by the user's registration under the document's id, then exercises
// downloaded as FIT files. Tokens are not refreshed: after expiry the user logs in again.
class QZPolarAccessController : public QZCloudAccessController, public QZOAuthAuthorizeUIControllerDelegate {
public:
    QZPolarAccessController(const QString& consumerKey, qint64 downloadLimit, qint64 syncDays,
                            const QString& consumerSecret, QZAuthorizationAccessControllerDelegate* delegate,
                            const QString& callbackURLString, const QString& documentId);
    ~QZPolarAccessController() override;

    QStringList requiredCredentials() const override;
    void startAuthorization() override;
    void concludeAuthorization(const QString& code);
    bool registerUser();
    bool refreshAuthorizationWithRefreshToken(const QString&) { return false; }
    bool refreshAuthorization();
    bool needsAuthorization() const override;
    void setAuthorizationInfo(const QVariant& info) override;
    QVariant authorizationInfo() const override;
    const QString& documentId() const { return m_documentId; }

    void authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController& controller) override;
    void authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController& controller,
                                                      const QString& name, const QString& value) override;
    void authorizeWindowControllerDidNotFindParameterInCallback(QZOAuthAuthorizeWindowController& controller) override;

    // The registration text with the document id.
    static QString registrationBody(const QString& documentId);
    std::optional<QVariantList> downloadActivitiesSince(const std::optional<platform::Date>& date);
    QVariantList filterItems(const QVariantList& items, const QSet<QString>& successLog) const;
    std::optional<QByteArray> fitDataForExercise(const QString& exerciseId);
    bool downloadActivities();
    bool doDownload() override;

private:
    void setupAPIRequest(const QString& path, const QString& accept);
    void debugDumpContentForWorkoutKey(const QString& exerciseId, const QByteArray& data) const;

    QString m_documentId;
};
