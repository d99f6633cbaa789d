/*
 * Declares the Strava cloud client, which takes download machinery from QZCloudAccessController
 * and the login-sheet callbacks from QZOAuthAuthorizeUIControllerDelegate. The key strings name
 * entries of the authorization info map and the download state. The four segment fields match the
 * parameters of prepareForDownloadingSegmentsForExtent one for one. Each public download step
 * returns a std::optional, so a caller can tell a result from no result.
 */
#pragma once

#include "framework/services/QZCloudAccessController.h"

#include <QSet>
#include <memory>

// A forward declaration is enough here because the extent is only held and passed through
// std::shared_ptr.
class QZMapExtents;

// Authorization info and download state of the Strava client.
inline const QString kQZStravaAccessInfoAccessTokenKey = QStringLiteral("kQZStravaAccessInfoAccessTokenKey");
// Each key's value is the same text as its own name, so stored maps read the same as the code.
inline const QString kQZStravaAccessInfoRefreshTokenKey = QStringLiteral("kQZStravaAccessInfoRefreshTokenKey");
inline const QString kQZStravaAccessInfoExpiryKey = QStringLiteral("kQZStravaAccessInfoExpiryKey");
inline const QString kQZStravaDownloadStateSuccessfullyRetrievedActivities =
    QStringLiteral("kQZStravaDownloadStateSuccessfullyRetrievedActivities");

// The Strava client: OAuth 2 code-grant login, token refresh and the upgrade of a bare stored
// token, and two downloads: activities (with laps and streams) for the importer, or segment
// descriptions for one activity or map area.
class QZStravaAccessController : public QZCloudAccessController, public QZOAuthAuthorizeUIControllerDelegate {
public:
    QZStravaAccessController(const QString& consumerKey, qint64 downloadLimit, qint64 syncDays,
                             const QString& consumerSecret, QZAuthorizationAccessControllerDelegate* delegate,
                             const QString& callbackURLString = {});
    ~QZStravaAccessController() override;

    // The extent is shared, not owned alone. Exclusions are 64-bit ids, and the activity segment
    // ids keep their list order.
    void prepareForDownloadingSegmentsForExtent(std::shared_ptr<QZMapExtents> extent, const QSet<qint64>& excludeIds,
                                                bool forRunning, const QList<qint64>& activitySegmentIds);

    QStringList requiredCredentials() const override;
    void startAuthorization() override;
    void concludeAuthorization();
    // Takes the refresh token explicitly, while refreshAuthorization has no parameter.
    bool refreshAuthorizationWithRefreshToken(const QString& refreshToken);
    bool refreshAuthorization();
    bool upgradeAuthorizationFromOauth1();
    // May refresh or upgrade the token (on the download thread), hence not truly const.
    bool needsAuthorization() const override;
    void setAuthorizationInfo(const QVariant& info) override;
    QVariant authorizationInfo() const override;
    const QVariantMap& oldStravaCredentials() const { return m_oldStravaCredentials; }
    const QString& stravaAuthorizationCode() const { return m_stravaAuthorizationCode; }

    void authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController& controller) override;
    void authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController& controller,
                                                      const QString& name, const QString& value) override;
    void authorizeWindowControllerDidNotFindParameterInCallback(QZOAuthAuthorizeWindowController& controller) override;

    // The date is optional, so a call can be made with no date at all.
    std::optional<QVariantList> downloadActivitiesSince(const std::optional<platform::Date>& date);
    std::optional<QVariantMap> downloadActivityDetailsWithId(qint64 activityId);
    std::optional<QVariantList> downloadActivityLapsWithId(qint64 activityId);
    std::optional<QVariantList> downloadActivityStreamsWithId(qint64 activityId);
    std::optional<QVariantMap> activityDataForActivitySummary(const QVariantMap& summary);
    // Unlike the Suunto App client, the success log here is a set of 64-bit ids rather than
    // strings.
    QVariantList filterItems(const QVariantList& items, const QSet<qint64>& successLog) const;
    static QVariant makeStravaJSONRootWithActivities(const QVariantList& activities);
    // A Strava id as the exact 64-bit integer (never rounded through a double); none otherwise.
    static std::optional<qint64> idOfItem(const QVariant& item);

    bool downloadActivities();
    bool downloadSegments();
    bool doDownload() override;

private:
    bool performAuthorizationRequest(const QList<QZURLParameter>& parameters);
    bool refreshNeeded();
    void setupRequestWithPath(const QString& path);
    std::optional<QVariantList> downloadActivitiesWithPath(const QString& path, qint64 page,
                                                           const std::optional<platform::Date>& date);
    std::optional<QVariantList> downloadActivitiesForPath(const QString& path, const std::optional<platform::Date>& date);
    // successLog is passed by non-const reference, so this step can add to the caller's set. The
    // progress offset and total let several steps share one progress count.
    std::optional<QVariantList> downloadDataForItems(const QVariantList& items, QSet<qint64>& successLog,
                                                     const QString& stepName, qint64 progressOffset,
                                                     qint64 progressTotal, bool allowSendIndividually,
                                                     const QString& downloadStateKey);
    QSet<qint64> storedSuccessLog() const;
    // Static conversion of an id set into the coded value used for stored state.
    static platform::CodedValue codedIds(const QSet<qint64>& ids);
    std::optional<QVariantList> downloadSegmentsForExtents(bool forRunning);
    std::optional<QVariantList> downloadSegmentDetailsForSegmentIds(const QList<qint64>& ids, bool starredOnly);
    std::optional<QVariantList> downloadSegmentDetailsForSegmentSummaries(const QVariantList& summaries,
                                                                          bool starredOnly);
    std::optional<QVariantList> downloadSegmentDetailsForExtents(bool starredOnly);
    void debugDumpFilename(const QString& name, const QString& body) const;
    void debugDumpContentForActivityId(qint64 activityId, const QVariantMap& activityData) const;

    // Shared with whoever passed it to prepareForDownloadingSegmentsForExtent.
    std::shared_ptr<QZMapExtents> m_segmentExtents;
    QSet<qint64> m_excludedIds;
    bool m_segmentsForRunning = false;
    QList<qint64> m_activitySegmentIds;
    QString m_stravaAuthorizationCode;
    // Kept as a map and returned by const reference through oldStravaCredentials.
    QVariantMap m_oldStravaCredentials;
};
