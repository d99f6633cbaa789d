/*
 * Declares the Suunto Movescount client together with the string keys it shares with its callers.
 * The class is both a cloud access controller and the delegate of the OAuth authorize window, so
 * login callbacks and downloads pass through the same object and share its user e-mail and user
 * key. The public download steps (profile, move ids, move header, wrapper dictionary) are declared
 * next to doDownload, the override that runs a download. The private helpers set up requests, page
 * through move ids and fetch per-move details.
 */
#pragma once

#include "framework/services/QZCloudAccessController.h"

#include <memory>

namespace platform {
class DateFormatter;
}

// Each key's string value is spelled exactly like the constant's own name.
inline const QString kQZSuuntoMovescountAccessInfoAccessEmailKey =
    QStringLiteral("kQZSuuntoMovescountAccessInfoAccessEmailKey");
inline const QString kQZSuuntoMovescountAccessInfoAccessUserkeyKey =
    QStringLiteral("kQZSuuntoMovescountAccessInfoAccessUserkeyKey");
// A download-state key, declared next to the two authorization keys.
inline const QString kQZSuuntoMovescountDownloadStateSuccessfullyRetrievedActivities =
    QStringLiteral("kQZSuuntoMovescountDownloadStateSuccessfullyRetrievedActivities");

// The Suunto Movescount client: every request names the app (app key) and the user (e-mail and
// a user key generated at login). A run fetches the profile, lists the moves from a day before
// the cut-off, and hands each new move (header, track, samples, marks) over with the profile.
class QZSuuntoMovescountAccessController : public QZCloudAccessController, public QZOAuthAuthorizeUIControllerDelegate {
public:
    QZSuuntoMovescountAccessController(const QString& appKey, qint64 downloadLimit, qint64 syncDays,
                                       QZAuthorizationAccessControllerDelegate* delegate,
                                       const QString& callbackURLString = {});
    // Declared out of line because m_dateFormatter is a unique_ptr to the forward-declared
    // DateFormatter, and its deleter needs the complete type wherever the destructor is defined.
    ~QZSuuntoMovescountAccessController() override;

    static QString generateUserkey();
    QStringList requiredCredentials() const override;
    void startAuthorization() override;
    void setAuthorizationInfo(const QVariant& info) override;
    QVariant authorizationInfo() const override;

    void authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController& controller) override;
    void authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController& controller,
                                                      const QString& name, const QString& value) override;
    bool authorizeWindowControllerFoundParametersInCallback(QZOAuthAuthorizeWindowController& controller,
                                                            const QMap<QString, QString>& parameters) override;
    void authorizeWindowControllerDidNotFindParameterInCallback(QZOAuthAuthorizeWindowController& controller) override;

    std::optional<QVariantMap> retrieveUserProfile();
    std::optional<QList<qint64>> downloadMovesIds();
    std::optional<QVariantMap> downloadMoveHeaderForId(qint64 moveId);
    // Static, so it builds the wrapper from its arguments alone without reading controller state;
    // the profile may be absent.
    static QVariantMap rootWrapperDictionaryWithMoves(const QVariantList& moves, const std::optional<QVariantMap>& profile);
    bool downloadActivitiesWithProfile(const std::optional<QVariantMap>& profile);
    bool doDownload() override;

    const QString& userEmail() const { return m_userEmail; }
    void setUserEmail(const QString& email) { m_userEmail = email; }
    const QString& userKey() const { return m_userKey; }
    void setUserKey(const QString& key) { m_userKey = key; }

private:
    void setupRequestWithPath(const QString& path);
    // allMoveIds and latestMoveDate are taken by non-const reference, so the caller's set and date
    // are updated by the call; start may be empty.
    std::optional<QList<qint64>> downloadMovesIdsStartWith(const std::optional<platform::Date>& start,
                                                          QSet<qint64>& allMoveIds,
                                                          std::optional<platform::Date>& latestMoveDate);
    QVariant downloadMoveDetailWithURI(const QVariant& uri, const QList<QZURLParameter>& parameters, bool isDictionary,
                                       const QString& resultKey);
    // successLog is also a non-const reference and is updated in place by the call.
    std::optional<QVariantList> downloadMovesWithIds(const QList<qint64>& ids, QSet<qint64>& successLog,
                                                     const QString& stepName, qint64 progressOffset,
                                                     qint64 progressTotal, const std::optional<QVariantMap>& profile);
    QSet<qint64> storedSuccessLog() const;
    // Static, so it depends only on the id set it is given.
    static platform::CodedValue codedMoveIds(const QSet<qint64>& ids);
    void debugDumpContentAsJSONForMove(const QVariantMap& move, qint64 moveId, const std::optional<QVariantMap>& profile) const;

    // Owned solely by the controller and destroyed with it.
    std::unique_ptr<platform::DateFormatter> m_dateFormatter;
    QString m_userEmail;
    QString m_userKey;
};
