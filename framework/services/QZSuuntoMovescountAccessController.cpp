/*
 * Drives the Suunto Movescount account, which uses no tokens. A browser login sends a fresh user
 * key along with the stored email, and afterwards every API request carries the app key, email and
 * user key as query parameters. A download first fetches the user profile. It then collects move
 * ids from listings whose start date moves forward to the newest move seen, drops ids already in
 * the success log, and fetches each move's header plus its track, samples and marks. Moves are
 * either sent one at a time, with the success log saved after each, or gathered and handed over as
 * one wrapped root object. setupRequestWithPath resets the shared request controller before every
 * request.
 */
#include "framework/services/QZSuuntoMovescountAccessController.h"

#include "framework/common/DateParsing.h"
#include "framework/common/ServiceJSONKeys.h"
#include "framework/services/QZRunKeeperAccessController.h"
#include "framework/services/QZServiceConfiguration.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

namespace {

const QString kMovescountService = QStringLiteral("Suunto Movescount");
const QString kMovescountSettingsName = QStringLiteral("Movescount");
// Path of the private move listing, relative to the API base, used for every listing request.
const QString kMovescountListPath = QStringLiteral("moves/private");
// The service's own end of listings; a later "tomorrow" takes over once that date has passed.
const QDate kMovescountFixedEndDate(2028, 1, 1);

QString movescountDebugFolder()
{
    // Debug dumps go only to this folder under the home directory, and only when the folder
    // already exists.
    return QDir(QDir::homePath()).filePath(QStringLiteral("Tarvik-Debug/Movescount/"));
}

} // namespace

QZSuuntoMovescountAccessController::QZSuuntoMovescountAccessController(const QString& appKey, qint64 downloadLimit,
                                                                       qint64 syncDays,
                                                                       QZAuthorizationAccessControllerDelegate* delegate,
                                                                       const QString& callbackURLString)
    : QZCloudAccessController(kMovescountService, downloadLimit, syncDays, appKey, QString(), delegate,
                              callbackURLString, QStringLiteral("code")),
      m_dateFormatter(std::make_unique<platform::DateFormatter>())
{
    // No OAuth 1 signing; this service is authorized by the email and user key alone.
    oauthCtrl().useOAuth = false;
    oauthAuthorizeController().setAuthorizationDelegate(this);
    // Listing start dates are sent as year, month and day only, so any time of day is lost.
    m_dateFormatter->setDateFormat(QStringLiteral("yyyy-MM-dd"));
}

QZSuuntoMovescountAccessController::~QZSuuntoMovescountAccessController() = default;

QString QZSuuntoMovescountAccessController::generateUserkey()
{
    // Id128 gives 32 uppercase hex digits with no braces or hyphens. The result is 64 characters:
    // two copies of one UUID.
    const QString half = QUuid::createUuid().toString(QUuid::Id128).toUpper();
    return half + half;
}

QStringList QZSuuntoMovescountAccessController::requiredCredentials() const
{
    // Only the app key is required; this service has no secret.
    return {const_cast<QZSuuntoMovescountAccessController*>(this)->oauthCtrl().consumerKey()};
}

// ---- Login

void QZSuuntoMovescountAccessController::startAuthorization()
{
    // A new user key is made at the start of every login, so it goes out with the authorize
    // request and is the one used by later API calls.
    m_userKey = generateUserkey();
    // Without a local callback listener no redirect could reach the app, so the login ends as
    // failed.
    const QString callback = oauthAuthorizeController().startCallbackListener();
    if (callback.isEmpty()) {
        platform::logLine(QStringLiteral("Suunto Movescount: no local port for the login callback"));
        tellDelegateLoginEnded(false);
        return;
    }
    setAuthorizationCallbackURLString(callback);
    const QString authorizePage =
        QZServiceConfiguration::serviceURL(kMovescountSettingsName, QStringLiteral("Site")) + QStringLiteral("/auth");
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(authorizePage);
    ctrl.setAuthorizationCallbackURL(callback);
    // A plain GET with query parameters and no bearer header.
    ctrl.useHTTPPost = ctrl.usesJSONTokenResponse = ctrl.useBearerAuthorizationHeaderForRequest = false;
    ctrl.clearToken();
    ctrl.clearUserParameters();
    ctrl.setUserParameter(QStringLiteral("client_id"), ctrl.consumerKey());
    ctrl.setUserParameter(QStringLiteral("redirect_uri"), callback);
    // Cookies for the authorize page are cleared, so the sheet opens without an earlier visit's
    // session.
    clearCookieStorageForURLString(authorizePage);
    // The email is empty unless setAuthorizationInfo supplied one before.
    ctrl.setUserParameter(QStringLiteral("email"), m_userEmail);
    ctrl.setUserParameter(QStringLiteral("userkey"), m_userKey);
    oauthAuthorizeController().displaySheetInWindow(sheetHost(), ctrl.requestURL());
}

void QZSuuntoMovescountAccessController::authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController&)
{
    oauthCtrl().clearToken();
    oauthCtrl().clearUserParameters();
    tellDelegateLoginEnded(false);
}

void QZSuuntoMovescountAccessController::authorizeWindowControllerFoundParameterNamed(
    QZOAuthAuthorizeWindowController& controller, const QString&, const QString&)
{
    // Any named parameter ends the login as a success. Its value is not used, since authorization
    // rests on the email and user key.
    controller.dismissSheet();
    tellDelegateLoginEnded(true);
}

// Returns true only when the callback carried "error" and this method ended the login as failed;
// otherwise it returns false and does nothing.
bool QZSuuntoMovescountAccessController::authorizeWindowControllerFoundParametersInCallback(
    QZOAuthAuthorizeWindowController& controller, const QMap<QString, QString>& parameters)
{
    // The service may return without a code, which still ends the login; a refusal does not.
    if (!parameters.contains(QStringLiteral("error")))
        return false;
    controller.dismissSheet();
    tellDelegateLoginEnded(false);
    return true;
}

void QZSuuntoMovescountAccessController::authorizeWindowControllerDidNotFindParameterInCallback(
    QZOAuthAuthorizeWindowController& controller)
{
    controller.dismissSheet();
    // A callback without the expected parameter still counts as a finished login.
    tellDelegateLoginEnded(true);
}

void QZSuuntoMovescountAccessController::setAuthorizationInfo(const QVariant& info)
{
    const QVariantMap map = info.toMap();
    // Both keys must be present, or the current email and key stay. Present but empty values are
    // stored, and authorizationInfo then reports no info.
    if (map.contains(kQZSuuntoMovescountAccessInfoAccessEmailKey) && map.contains(kQZSuuntoMovescountAccessInfoAccessUserkeyKey)) {
        m_userEmail = map.value(kQZSuuntoMovescountAccessInfoAccessEmailKey).toString();
        m_userKey = map.value(kQZSuuntoMovescountAccessInfoAccessUserkeyKey).toString();
    }
}

QVariant QZSuuntoMovescountAccessController::authorizationInfo() const
{
    // Returns no info when either value is empty; doDownload treats that as not authorized.
    if (m_userEmail.isEmpty() || m_userKey.isEmpty())
        return QVariant();
    return QVariantMap{{kQZSuuntoMovescountAccessInfoAccessEmailKey, m_userEmail},
                       {kQZSuuntoMovescountAccessInfoAccessUserkeyKey, m_userKey}};
}

// ---- Requests

void QZSuuntoMovescountAccessController::setupRequestWithPath(const QString& path)
{
    QZOAuthRequestController& ctrl = oauthCtrl();
    // Each request starts from a clean controller: the configured API base plus the path, no
    // callback, and fresh parameters.
    ctrl.setURLString(QZServiceConfiguration::serviceURL(kMovescountSettingsName, QStringLiteral("API")) + path);
    ctrl.setAuthorizationCallbackURL(QString());
    ctrl.clearUserParameters();
    ctrl.useHTTPPost = ctrl.usesJSONTokenResponse = ctrl.useBearerAuthorizationHeaderForRequest = false;
    ctrl.acceptHeader = QString();
    // Every request declares a JSON content type.
    ctrl.contentTypeHeader = QStringLiteral("application/json");
    // These three parameters go with every call. Callers add their own parameters after this
    // method returns.
    ctrl.setUserParameter(QStringLiteral("appkey"), ctrl.consumerKey());
    ctrl.setUserParameter(QStringLiteral("email"), m_userEmail);
    ctrl.setUserParameter(QStringLiteral("userkey"), m_userKey);
}

std::optional<QVariantMap> QZSuuntoMovescountAccessController::retrieveUserProfile()
{
    // On failure or a non-object answer this returns none, and the download still goes on without
    // a profile.
    setupRequestWithPath(QStringLiteral("members/private"));
    const std::optional<QString> text = oauthCtrl().requestData();
    return text ? dictionaryFromJSONData(*text) : std::nullopt;
}

std::optional<QList<qint64>> QZSuuntoMovescountAccessController::downloadMovesIdsStartWith(
    const std::optional<platform::Date>& start, QSet<qint64>& allMoveIds, std::optional<platform::Date>& latestMoveDate)
{
    // Reset first, so the caller never sees a date left over from an earlier call.
    latestMoveDate.reset();
    // With no start date, the listing begins at a fixed early date.
    const QString startText = start ? m_dateFormatter->stringFromDate(*start) : QStringLiteral("2000-01-01");
    const QDate tomorrow = platform::Clock::current().now().toDateTime().date().addDays(1);
    // The end is the later of the fixed end date and tomorrow, sent in ISO form.
    const QDate end = std::max(kMovescountFixedEndDate, tomorrow);
    setupRequestWithPath(kMovescountListPath);
    oauthCtrl().setUserParameter(QStringLiteral("startdate"), startText);
    oauthCtrl().setUserParameter(QStringLiteral("enddate"), end.toString(Qt::ISODate));
    const std::optional<QString> text = oauthCtrl().requestData();
    // A failed request, invalid JSON or an empty array all give an empty list. That is logged as
    // an error and none is returned, which downloadMovesIds reads as the end.
    const QVariantList moves = text ? arrayFromJSONData(*text).value_or(QVariantList()) : QVariantList();
    if (moves.isEmpty()) {
        platform::logLine(QStringLiteral("Error: No activities found starting from %1").arg(startText));
        return std::nullopt;
    }
    QList<qint64> ids;
    for (const QVariant& entry : moves) {
        const QVariantMap move = entry.toMap();
        const QVariant moveId = move.value(QStringLiteral("MoveID"));
        // Skips entries that are not objects, ids that are not numbers, and ids seen in earlier
        // calls. That last check is what lets a repeated window end the loop.
        if (entry.typeId() != QMetaType::QVariantMap || !isJSONNumber(moveId) || allMoveIds.contains(moveId.toLongLong()))
            continue;
        const QVariant startTime = move.value(QStringLiteral("LocalStartTime"));
        const std::optional<platform::Date> date =
            startTime.typeId() == QMetaType::QString ? dateWithGPSTimeStamp(startTime.toString(), true) : std::nullopt;
        if (date) {
            // Moves before the exact cut-off are dropped and not remembered as seen. A move with
            // no readable start time is kept but does not move latestMoveDate.
            if (cutOffDate() && *date < *cutOffDate())
                continue;
            if (!latestMoveDate || *latestMoveDate < *date)
                latestMoveDate = date;
        }
        ids.append(moveId.toLongLong());
        allMoveIds.insert(moveId.toLongLong());
    }
    // Returns none when nothing new was found, for example when every entry was already in
    // allMoveIds.
    if (ids.isEmpty())
        return std::nullopt;
    return ids;
}

std::optional<QList<qint64>> QZSuuntoMovescountAccessController::downloadMovesIds()
{
    std::optional<platform::Date> start;
    if (cutOffDate())
        start = platform::Date(cutOffDate()->timeIntervalSinceReferenceDate() - 86400.0);
    QSet<qint64> allMoveIds;
    QList<qint64> collected;
    // Each pass starts at the newest move date seen so far, so it returns that day's moves
    // (already seen and skipped) plus later ones. A pass with nothing new ends the loop. If no
    // move had a readable date, the start stays put, the next pass repeats the same window, finds
    // nothing new, and stops.
    while (!canceled()) {
        std::optional<platform::Date> latest;
        const std::optional<QList<qint64>> ids = downloadMovesIdsStartWith(start, allMoveIds, latest);
        if (!ids)
            break;
        collected.append(*ids);
        if (latest)
            start = latest;
    }
    // Returns none when nothing was collected, including a cancel before the first listing.
    if (collected.isEmpty())
        return std::nullopt;
    return collected;
}

std::optional<QVariantMap> QZSuuntoMovescountAccessController::downloadMoveHeaderForId(qint64 moveId)
{
    setupRequestWithPath(QStringLiteral("moves/%1").arg(moveId));
    const std::optional<QString> text = oauthCtrl().requestData();
    return text ? dictionaryFromJSONData(*text) : std::nullopt;
}

// Fetches one detail resource named by a URI in the move header. It returns an invalid QVariant
// for a non-string URI, a path off the API host, a failed request or unexpected JSON, so callers
// insert only what arrived.
QVariant QZSuuntoMovescountAccessController::downloadMoveDetailWithURI(const QVariant& uri,
                                                                       const QList<QZURLParameter>& parameters,
                                                                       bool isDictionary, const QString& resultKey)
{
    if (uri.typeId() != QMetaType::QString)
        return QVariant();
    // URIs come from the service: they name paths on the configured API host, nothing else.
    const QString path = uri.toString();
    // The host check gets the path with a leading slash, while the request appends the path as
    // given to the API base.
    if (!QZRunKeeperAccessController::isPathOnAPIHost(QLatin1Char('/') + path)) {
        platform::logLine(QStringLiteral("Suunto Movescount: skipping a move URI that leaves the API host"));
        return QVariant();
    }
    setupRequestWithPath(path);
    for (const QZURLParameter& parameter : parameters)
        oauthCtrl().setUserParameter(parameter.name, parameter.value);
    const std::optional<QString> text = oauthCtrl().requestData();
    if (!text)
        return QVariant();
    // A dictionary answer gives the value under resultKey, such as "TrackPoints"; otherwise the
    // answer must be a JSON array.
    if (isDictionary) {
        const std::optional<QVariantMap> answer = dictionaryFromJSONData(*text);
        return answer ? answer->value(resultKey) : QVariant();
    }
    const std::optional<QVariantList> answer = arrayFromJSONData(*text);
    return answer ? QVariant(*answer) : QVariant();
}

QVariantMap QZSuuntoMovescountAccessController::rootWrapperDictionaryWithMoves(const QVariantList& moves,
                                                                               const std::optional<QVariantMap>& profile)
{
    // Resulting shape: the root name maps to the activities list plus "userProfile" when a profile
    // is present.
    QVariantMap content{{kQZSuuntoMovescountActivitiesJSONObjectName, moves}};
    if (profile)
        content.insert(QStringLiteral("userProfile"), *profile);
    return {{kQZSuuntoMovescountRootJSONObjectName, content}};
}

platform::CodedValue QZSuuntoMovescountAccessController::codedMoveIds(const QSet<qint64>& ids)
{
    // Ids are sorted so the same set is always stored in the same order.
    QList<qint64> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    QList<platform::CodedValue> items;
    for (const qint64 id : sorted)
        items.append(platform::CodedValue(id));
    return platform::CodedValue::set(items);
}

QSet<qint64> QZSuuntoMovescountAccessController::storedSuccessLog() const
{
    QSet<qint64> log;
    // Stored ids come back as strings; any that do not parse as a 64-bit integer are dropped.
    for (const QString& id : successLogForKey(kQZSuuntoMovescountDownloadStateSuccessfullyRetrievedActivities)) {
        bool ok = false;
        const qint64 value = id.toLongLong(&ok);
        if (ok)
            log.insert(value);
    }
    return log;
}

std::optional<QVariantList> QZSuuntoMovescountAccessController::downloadMovesWithIds(
    const QList<qint64>& ids, QSet<qint64>& successLog, const QString& stepName, qint64 progressOffset,
    qint64 progressTotal, const std::optional<QVariantMap>& profile)
{
    QVariantList moves;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // Progress is reported before each move: the third of ten moves at offset 0 is reported as
        // step 2 of 10.
        sendDownloadStepCompletedNotification(stepName, progressOffset + i, progressTotal);
        const qint64 moveId = ids[i];
        std::optional<QVariantMap> move = downloadMoveHeaderForId(moveId);
        // A failed header is logged and skipped. It stays out of the success log, so a later run
        // tries it again.
        if (!move) {
            platform::logLine(QStringLiteral("Error: Failed to download item: %1").arg(moveId));
        } else {
            // The track is asked for with type=trackpoints. All three details are optional, and a
            // failed one just leaves its node out.
            const QVariant track = downloadMoveDetailWithURI(move->value(QStringLiteral("TrackURI")),
                                                             {{QStringLiteral("type"), QStringLiteral("trackpoints")}},
                                                             true, QStringLiteral("TrackPoints"));
            const QVariant samples = downloadMoveDetailWithURI(move->value(QStringLiteral("SamplesURI")), {}, true,
                                                               QStringLiteral("SampleSets"));
            const QVariant marks = downloadMoveDetailWithURI(move->value(QStringLiteral("MarksURI")), {}, false, QString());
            if (track.isValid())
                move->insert(QStringLiteral("pv-node-track"), track);
            if (samples.isValid())
                move->insert(QStringLiteral("pv-node-samples"), samples);
            if (marks.isValid())
                move->insert(QStringLiteral("pv-node-marks"), marks);
            platform::logLine(QStringLiteral("Downloaded item: %1").arg(moveId));
            // The move counts as downloaded even when some of its details failed.
            successLog.insert(moveId);
            if (sendsIndividualObjectsOnBackgroundThread()) {
                // In one-at-a-time mode the whole success log is saved before the move is sent, so
                // progress survives a later cancel.
                updateDownloadStateWithKey(kQZSuuntoMovescountDownloadStateSuccessfullyRetrievedActivities,
                                           codedMoveIds(successLog));
                sendDownloadedObjectOnBackgroundThread(rootWrapperDictionaryWithMoves({*move}, profile));
            } else {
                moves.append(*move);
            }
            debugDumpContentAsJSONForMove(*move, moveId, profile);
        }
        // Cancel is checked after each move. Returning none discards the moves gathered so far in
        // batch mode.
        if (canceled())
            return std::nullopt;
    }
    return moves;
}

bool QZSuuntoMovescountAccessController::downloadActivitiesWithProfile(const std::optional<QVariantMap>& profile)
{
    sendDownloadStepCompletedNotification(platform::localized(QStringLiteral("CLOUD:SM:DL_List")), 0, 0);
    // Starts from the ids already saved in the download state.
    QSet<qint64> successLog = storedSuccessLog();
    QList<qint64> ids;
    if (!canceled()) {
        platform::logLine(QStringLiteral("Getting activity list"));
        const std::optional<QList<qint64>> listed = downloadMovesIds();
        QList<qint64> remaining;
        // A failed listing is treated as an empty list.
        for (const qint64 id : listed.value_or(QList<qint64>()))
            if (!successLog.contains(id))
                remaining.append(id);
        const qsizetype available = listed ? listed->size() : 0;
        // For example, 8 listed moves with 5 already in the log are reported as 8, 5 and 3.
        platform::logLine(QStringLiteral("Items available: %1; already downloaded: %2; will download: %3")
                              .arg(available)
                              .arg(available - remaining.size())
                              .arg(remaining.size()));
        ids = remaining;
    }
    const QString step = platform::localized(QStringLiteral("CLOUD:SM:DL_Activities"));
    std::optional<QVariantList> moves;
    // When no ids remain, nothing is fetched; moves then stays none and the method returns false.
    if (!ids.isEmpty() && !canceled()) {
        moves = downloadMovesWithIds(ids, successLog, step, 0, ids.size(), profile);
        // In batch mode the success log is saved once, at the end, and only when not canceled.
        if (!canceled() && !sendsIndividualObjectsOnBackgroundThread())
            updateDownloadStateWithKey(kQZSuuntoMovescountDownloadStateSuccessfullyRetrievedActivities,
                                       codedMoveIds(successLog));
    }
    if (canceled())
        return false;
    if (moves)
        sendDownloadStepCompletedNotification(step, ids.size(), ids.size());
    if (!moves)
        return false;
    // In one-at-a-time mode moves is an empty list, so the output is a root object with no moves.
    setOutputDataObjects({rootWrapperDictionaryWithMoves(*moves, profile)});
    return true;
}

bool QZSuuntoMovescountAccessController::doDownload()
{
    platform::logLine(QStringLiteral("Starting Suunto Movescount download"));
    bool success = false;
    // Authorization here means only that an email and a user key are present; no request checks
    // them.
    if (!authorizationInfo().isValid()) {
        platform::logLine(QStringLiteral("Error: Suunto Movescount download not authorized, use \"Login and Import from "
                                         "Suunto Movescount…\" to authorize."));
    } else {
        // A missing profile does not stop the download. "Could not get user data" is logged
        // whenever the download returns false.
        success = downloadActivitiesWithProfile(retrieveUserProfile());
        if (!success)
            platform::logLine(QStringLiteral("Error: Could not get user data"));
    }
    platform::logLine(QStringLiteral("Suunto Movescount download finished"));
    return success;
}

void QZSuuntoMovescountAccessController::debugDumpContentAsJSONForMove(const QVariantMap& move, qint64 moveId,
                                                                       const std::optional<QVariantMap>& profile) const
{
    const QString folder = movescountDebugFolder();
    // Nothing is written when the debug folder is absent.
    if (!QFileInfo(folder).isDir())
        return;
    const QString path = folder + QStringLiteral("%1.json").arg(moveId);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a partly
    // written dump never replaces an earlier one.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // Uses the same root shape as the objects sent out, holding one move.
        file.write(QJsonDocument(QJsonObject::fromVariantMap(rootWrapperDictionaryWithMoves({move}, profile))).toJson());
        file.commit();
    }
    platform::logLine(QStringLiteral("Suunto Movescount Download: File saved at path: %1").arg(path));
}
