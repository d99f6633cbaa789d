/*
 * Declares the RunKeeper client together with the keys under which it saves its access token and
 * its two success logs of retrieved item URIs.
 */
#pragma once

#include "framework/services/QZCloudAccessController.h"

#include <memory>

namespace platform {
class DateFormatter;
}

// Key of the access token inside the map that authorizationInfo returns and setAuthorizationInfo
// reads.
inline const QString kQZRunKeeperAccessInfoAccessTokenKey = QStringLiteral("kQZRunKeeperAccessInfoAccessTokenKey");
// Download-state key for the set of activity URIs already retrieved.
inline const QString kQZRunKeeperDownloadStateSuccessfullyRetrievedActivities =
    QStringLiteral("kQZRunKeeperDownloadStateSuccessfullyRetrievedActivities");
// Download-state key for the set of weight URIs already retrieved.
inline const QString kQZRunKeeperDownloadStateSuccessfullyRetrievedWeights =
    QStringLiteral("kQZRunKeeperDownloadStateSuccessfullyRetrievedWeights");

// The RunKeeper client: OAuth 2 code-grant login, then a bearer token without expiry. A run
// reads the user record for the two feed paths, lists both feeds, fetches the new fitness
// activities and weight records and hands them over under the "RunKeeper" root.
class QZRunKeeperAccessController : public QZCloudAccessController, public QZOAuthAuthorizeUIControllerDelegate {
public:
    // callbackURLString may be empty; startAuthorization replaces it with the listener's address.
    QZRunKeeperAccessController(const QString& consumerKey, qint64 downloadLimit, qint64 syncDays,
                                const QString& consumerSecret, QZAuthorizationAccessControllerDelegate* delegate,
                                const QString& callbackURLString = {});
    ~QZRunKeeperAccessController() override;

    QStringList requiredCredentials() const override;
    void startAuthorization() override;
    // Runs from the delayed sheet callback, after the sheet has delivered the code.
    void requestAuthorizationTokenUsingCode(const QString& code);
    void setAuthorizationInfo(const QVariant& info) override;
    QVariant authorizationInfo() const override;

    void authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController& controller) override;
    void authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController& controller,
                                                      const QString& name, const QString& value) override;
    void authorizeWindowControllerDidNotFindParameterInCallback(QZOAuthAuthorizeWindowController& controller) override;

    // Both date methods share one lazily created formatter and reset its format on every call.
    std::optional<platform::Date> decodeDateFromRunKeeperDate(const QString& text);
    QString encodeRunKeeperBoundaryDate(const platform::Date& date);
    // True for a path that stays on the configured API host (no scheme, host, user info or "..").
    static bool isPathOnAPIHost(const QString& path);

    // Must succeed before the download methods, since it sets the two feed paths they read.
    bool prepareUser();
    const QString& fitnessActivitiesPath() const { return m_fitnessActivitiesPath; }
    const QString& weightPath() const { return m_weightPath; }
    // Returns an empty list for an empty path or one that leaves the API host, and nullopt when
    // cancelled.
    std::optional<QVariantList> downloadPagedItemsForPath(const QString& path, const std::optional<platform::Date>& since);
    // Returns the items whose uri is not in successLog.
    QVariantList filterItems(const QVariantList& items, const QSet<QString>& successLog) const;
    // Returns an invalid QVariant when both lists are absent.
    static QVariant makeRunKeeperJSONRootWithActivities(const std::optional<QVariantList>& activities,
                                                        const std::optional<QVariantList>& weightEntries);
    bool downloadActivitiesAndWeight();
    bool doDownload() override;

private:
    void setupRequestWithPath(const QString& path);
    std::optional<QVariantMap> downloadPagedListWithPath(const QString& path, const std::optional<platform::Date>& since,
                                                         qint64 page);
    void addItemsFromList(const QVariantMap& list, QVariantList& items);
    std::optional<QString> downloadFeedDetailsWithPath(const QString& path, const QString& acceptHeader);
    std::optional<QVariantList> downloadDataForURISInItems(const QVariantList& items, QSet<QString>& successLog,
                                                           const QString& acceptHeader, const QString& stepName,
                                                           qint64 progressOffset, qint64 progressTotal,
                                                           bool allowSendIndividually, const QString& downloadStateKey);
    platform::DateFormatter& dateFormatter();

    // Feed paths as read from the user record; they stay empty until prepareUser finds them.
    QString m_fitnessActivitiesPath;
    QString m_weightPath;
    std::unique_ptr<platform::DateFormatter> m_dateFormatter;
};
