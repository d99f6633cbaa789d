/*
 * Talks to Strava over OAuth 2. Login goes through an authorization sheet and a local callback
 * listener, then exchanges the code for a token, which is later refreshed. Authenticated API calls
 * download either the athlete's activities since a cut-off date or segments for an activity or a
 * map extent. doDownload first checks authorization, which may refresh or upgrade the token. It
 * then takes the segment path when prepareForDownloadingSegmentsForExtent has stored an extent,
 * and the activity path otherwise. The single oauthCtrl() request controller is reconfigured by
 * each step (authorize page, token endpoint, API), so every request resets its URL, parameters and
 * flags before use, and activity ids already fetched are kept in the download state so later runs
 * skip them.
 */
#include "framework/services/QZStravaAccessController.h"

#include "framework/common/ServiceJSONKeys.h"
#include "framework/common/StringAdditions.h"
#include "framework/map/QZMapExtents.h"
#include "framework/services/QZOAuthState.h"
#include "framework/services/QZServiceConfiguration.h"
#include "platform/core/Clock.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

const QString kStravaService = QStringLiteral("Strava");
const QString kStravaActivityListPath = QStringLiteral("/athlete/activities");
// A page that comes back shorter than this ends the paging loop in downloadActivitiesForPath.
constexpr qint64 kStravaPageSize = 30;
// A token closer than this to its expiry is refreshed before a run.
constexpr double kStravaRefreshMargin = 1800.0;
// Joined by commas and percent-encoded as one path segment in downloadActivityStreamsWithId.
const QString kStravaStreamTypes =
    QStringLiteral("time,latlng,distance,altitude,velocity_smooth,heartrate,cadence,watts,temp,moving");

// The base address comes from the user defaults for the endpoint kind ("Authorization", "Token" or
// "API"), so a configured host changes every request of that kind; the path is appended unchanged.
QString stravaURL(const QString& endpointKind, const QString& path)
{
    return QZServiceConfiguration::serviceURL(kStravaService, endpointKind) + path;
}

// Only tested for existence here; the dump itself is written through writeDebugDump.
QString stravaDebugFolder()
{
    return QDir(QDir::homePath()).filePath(QStringLiteral("Tarvik-Debug/Strava/"));
}

// Only characters that keep a dump inside its folder.
QString stravaSafeFileNamePart(const QString& text)
{
    // Stricter than safeFileName in the helpers: dots also become underscores, e.g. "12:30.5"
    // becomes "12_30_5".
    QString safe;
    for (const QChar c : text)
        safe += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) ? c : QLatin1Char('_');
    return safe;
}

} // namespace

QZStravaAccessController::QZStravaAccessController(const QString& consumerKey, qint64 downloadLimit, qint64 syncDays,
                                                   const QString& consumerSecret,
                                                   QZAuthorizationAccessControllerDelegate* delegate,
                                                   const QString& callbackURLString)
    : QZCloudAccessController(kStravaService, downloadLimit, syncDays, consumerKey, consumerSecret, delegate,
                              callbackURLString, QStringLiteral("code"))
{
    // Token answers carry "expires_at" as an absolute time rather than a lifetime, and an answer
    // holding only a token is accepted. Registering as the sheet's delegate routes its callbacks
    // to the methods below.
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.useOAuth = false;
    ctrl.expiryTokenResponseFieldName = QStringLiteral("expires_at");
    ctrl.expiryTokenIsRelative = false;
    ctrl.acceptTokenOnlyResponses = true;
    oauthAuthorizeController().setAuthorizationDelegate(this);
}

QZStravaAccessController::~QZStravaAccessController()
{
    // Removes a pending concludeAuthorization posted by
    // authorizeWindowControllerFoundParameterNamed, whose lambda captures this.
    platform::MainQueue::cancelAll(this);
}

void QZStravaAccessController::prepareForDownloadingSegmentsForExtent(std::shared_ptr<QZMapExtents> extent,
                                                                      const QSet<qint64>& excludeIds, bool forRunning,
                                                                      const QList<qint64>& activitySegmentIds)
{
    // Only stores the request. A non-null extent makes doDownload take the segment path, and
    // non-empty activitySegmentIds are tried before the extent.
    m_segmentExtents = std::move(extent);
    m_excludedIds = excludeIds;
    m_segmentsForRunning = forRunning;
    m_activitySegmentIds = activitySegmentIds;
}

QStringList QZStravaAccessController::requiredCredentials() const
{
    // oauthCtrl() is non-const; the const_cast is used only to read the consumer key and secret.
    QZStravaAccessController& self = const_cast<QZStravaAccessController&>(*this);
    return {self.oauthCtrl().consumerKey(), self.oauthCtrl().consumerSecret()};
}

// ---- Login

void QZStravaAccessController::startAuthorization()
{
    const QString authorizePage = stravaURL(QStringLiteral("Authorization"), QStringLiteral("/oauth/authorize"));
    // Cookies for both the authorize and token pages are cleared, so the sheet starts without an
    // earlier session.
    clearCookieStorageForURLString(authorizePage);
    clearCookieStorageForURLString(stravaURL(QStringLiteral("Token"), QStringLiteral("/oauth/token")));
    // Empty when no local port could be bound; the login then ends as failed without showing the
    // sheet.
    const QString callback = oauthAuthorizeController().startCallbackListener();
    if (callback.isEmpty()) {
        platform::logLine(QStringLiteral("Strava: no local port for the login callback"));
        tellDelegateLoginEnded(false);
        return;
    }
    // Kept because the token exchange in concludeAuthorization must send this same redirect_uri.
    setAuthorizationCallbackURLString(callback);
    // A fresh random state that the sheet checks in the callback.
    const QString state = QZOAuthState::makeState();
    oauthAuthorizeController().setExpectedState(state);

    // The controller still holds the settings of whatever ran last, so every flag is reset; the
    // authorize page is a plain GET with query parameters.
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(authorizePage);
    ctrl.clearUserParameters();
    // A previous token is dropped so the new login does not mix with it.
    ctrl.clearToken();
    ctrl.setAuthorizationCallbackURL(callback);
    ctrl.useOAuth = ctrl.useOAuthHeaderForRequest = ctrl.useCallbackURLInOAuthRequestHeader = false;
    ctrl.useHTTPPost = ctrl.usesJSONTokenResponse = ctrl.useBearerAuthorizationHeaderForRequest = false;
    ctrl.setUserParameter(QStringLiteral("response_type"), QStringLiteral("code"));
    ctrl.setUserParameter(QStringLiteral("client_id"), ctrl.consumerKey());
    ctrl.setUserParameter(QStringLiteral("state"), state);
    ctrl.setUserParameter(QStringLiteral("scope"), QStringLiteral("activity:read_all,read_all"));
    ctrl.setUserParameter(QStringLiteral("redirect_uri"), callback);
    ctrl.setUserParameter(QStringLiteral("approval_prompt"), QStringLiteral("force"));
    ctrl.prepare();
    // requestURL() is the authorize page with the parameters above; the sheet reports back through
    // the delegate methods below.
    oauthAuthorizeController().displaySheetInWindow(sheetHost(), ctrl.requestURL());
}

// Shared by the code exchange and every refresh: a POST of the given form parameters to the token
// endpoint, whose answer is read as JSON with an expiry.
bool QZStravaAccessController::performAuthorizationRequest(const QList<QZURLParameter>& parameters)
{
    QZOAuthRequestController& ctrl = oauthCtrl();
    // Saved so that a failed or partial answer puts the earlier token back. For example, a refresh
    // answer without a refresh_token leaves the old token in use.
    const std::optional<QZOAuthToken> previous = ctrl.token();
    ctrl.setURLString(stravaURL(QStringLiteral("Token"), QStringLiteral("/oauth/token")));
    ctrl.clearUserParameters();
    ctrl.useOAuth = ctrl.useOAuthHeaderForRequest = ctrl.useCallbackURLInOAuthRequestHeader = false;
    ctrl.useBearerAuthorizationHeaderForRequest = false;
    ctrl.useHTTPPost = true;
    ctrl.usesJSONTokenExpiryRefreshResponse = true;
    for (const QZURLParameter& parameter : parameters)
        ctrl.setUserParameter(parameter.name, parameter.value);
    ctrl.prepare();
    const bool answered = ctrl.requestToken();
    // These parameters include the client secret; clearing them keeps the next request from
    // inheriting them.
    ctrl.clearUserParameters();
    // Any body counts as an answer; only a complete token (the authorization info needs all
    // three parts) is a success, and a useless answer keeps the token we had.
    const std::optional<QZOAuthToken>& token = ctrl.token();
    const bool complete = answered && token && !token->key().isEmpty() && !token->refreshToken().isEmpty()
        && token->expiry().has_value();
    if (!complete)
        ctrl.setToken(previous);
    return complete;
}

void QZStravaAccessController::concludeAuthorization()
{
    // Runs from the main queue after the sheet found the code. Clearing the token first means
    // performAuthorizationRequest restores nothing on failure, so a failed exchange leaves no
    // token.
    oauthAuthorizeController().dismissSheet();
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.clearToken();
    const bool finished = performAuthorizationRequest({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                                       {QStringLiteral("client_id"), ctrl.consumerKey()},
                                                       {QStringLiteral("client_secret"), ctrl.consumerSecret()},
                                                       {QStringLiteral("code"), m_stravaAuthorizationCode},
                                                       {QStringLiteral("redirect_uri"), authorizationCallbackURLString()}});
    // The code is used once and cleared whatever the outcome.
    m_stravaAuthorizationCode.clear();
    tellDelegateLoginEnded(finished);
}

bool QZStravaAccessController::refreshAuthorizationWithRefreshToken(const QString& refreshToken)
{
    QZOAuthRequestController& ctrl = oauthCtrl();
    const bool success = performAuthorizationRequest({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                                      {QStringLiteral("client_id"), ctrl.consumerKey()},
                                                      {QStringLiteral("client_secret"), ctrl.consumerSecret()},
                                                      {QStringLiteral("refresh_token"), refreshToken}});
    // The delegate hears the outcome of every refresh, whether it succeeded or not.
    if (QZAuthorizationAccessControllerDelegate* d = delegate())
        d->authorizationAccessControllerDidUpdateAuthorization(*this, success);
    return success;
}

bool QZStravaAccessController::refreshAuthorization()
{
    const std::optional<QZOAuthToken>& token = oauthCtrl().token();
    // Without a token an empty refresh token is sent; the answer decides, and on failure the token
    // stays as it was.
    return refreshAuthorizationWithRefreshToken(token ? token->refreshToken() : QString());
}

bool QZStravaAccessController::upgradeAuthorizationFromOauth1()
{
    // The single stored access token is offered as the refresh token; on success the full token
    // from the answer replaces it.
    return refreshAuthorizationWithRefreshToken(m_oldStravaCredentials.value(kQZStravaAccessInfoAccessTokenKey).toString());
}

bool QZStravaAccessController::refreshNeeded()
{
    // Returns true when the user must log in. With authorization present, a token with at least
    // kStravaRefreshMargin seconds left needs nothing. For example, with 3600 s left the call
    // returns false; with 600 s left, or with no expiry, it refreshes and returns whether the
    // refresh failed.
    if (!QZCloudAccessController::needsAuthorization()) {
        const std::optional<QZOAuthToken>& token = oauthCtrl().token();
        const std::optional<platform::Date> expiry = token ? token->expiry() : std::nullopt;
        if (expiry && expiry->timeIntervalSinceDate(platform::Clock::current().now()) >= kStravaRefreshMargin)
            return false;
        return !refreshAuthorization();
    }
    // Without authorization, single-token credentials get one upgrade attempt and are then
    // discarded, so the next call asks for a login.
    if (m_oldStravaCredentials.isEmpty())
        return true;
    // One attempt only, whatever its outcome.
    const bool upgraded = upgradeAuthorizationFromOauth1();
    m_oldStravaCredentials.clear();
    return !upgraded;
}

bool QZStravaAccessController::needsAuthorization() const
{
    // Not a pure query: it may refresh or upgrade the token, making network calls and notifying
    // the delegate. The const_cast allows that from a const method.
    return const_cast<QZStravaAccessController*>(this)->refreshNeeded();
}

void QZStravaAccessController::setAuthorizationInfo(const QVariant& info)
{
    // A full token needs all three values. A map with an access token and neither other key is
    // kept as single-token credentials for refreshNeeded to upgrade. Anything else leaves the
    // current token unchanged, e.g. an access token with an empty refresh token.
    const QVariantMap map = info.toMap();
    const QString accessToken = map.value(kQZStravaAccessInfoAccessTokenKey).toString();
    const QString refreshToken = map.value(kQZStravaAccessInfoRefreshTokenKey).toString();
    // The expiry comes back from the document as a date of either kind.
    const QVariant expiryValue = map.value(kQZStravaAccessInfoExpiryKey);
    std::optional<platform::Date> expiry;
    if (expiryValue.typeId() == qMetaTypeId<platform::Date>())
        expiry = expiryValue.value<platform::Date>();
    else if (expiryValue.typeId() == QMetaType::QDateTime && expiryValue.toDateTime().isValid())
        expiry = platform::Date::fromDateTime(expiryValue.toDateTime());
    if (!accessToken.isEmpty() && !refreshToken.isEmpty() && expiry) {
        oauthCtrl().setToken(QZOAuthToken::tokenWithKeyRefreshToken(accessToken, refreshToken, expiry));
    } else if (!accessToken.isEmpty() && !map.contains(kQZStravaAccessInfoRefreshTokenKey)
               && !map.contains(kQZStravaAccessInfoExpiryKey)) {
        m_oldStravaCredentials = {{kQZStravaAccessInfoAccessTokenKey, accessToken}};
    }
}

QVariant QZStravaAccessController::authorizationInfo() const
{
    // Mirrors setAuthorizationInfo: a full token is stored with its expiry as a QDateTime, and a
    // bare key in the one-key form. A partial token (a refresh token without an expiry, or the
    // reverse) is stored as nothing.
    const std::optional<QZOAuthToken>& token = const_cast<QZStravaAccessController*>(this)->oauthCtrl().token();
    if (!token || token->key().isEmpty())
        return QVariant();
    if (!token->refreshToken().isEmpty() && token->expiry())
        return QVariantMap{{kQZStravaAccessInfoAccessTokenKey, token->key()},
                           {kQZStravaAccessInfoRefreshTokenKey, token->refreshToken()},
                           {kQZStravaAccessInfoExpiryKey, token->expiry()->toDateTime()}};
    if (token->refreshToken().isEmpty() && !token->expiry())
        return QVariantMap{{kQZStravaAccessInfoAccessTokenKey, token->key()}};
    return QVariant();
}

void QZStravaAccessController::authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController&)
{
    // A cancelled login drops the token and parameters, so nothing half-finished remains.
    oauthCtrl().clearToken();
    oauthCtrl().clearUserParameters();
    tellDelegateLoginEnded(false);
}

void QZStravaAccessController::authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController&,
                                                                            const QString&, const QString& value)
{
    // The parameter name is not checked; the base was set up to look for "code". Concluding is
    // posted half a second later on the main queue instead of running inside the sheet's callback,
    // and the destructor's cancelAll removes it.
    m_stravaAuthorizationCode = value;
    platform::MainQueue::after(0.5, [this] { concludeAuthorization(); }, this);
}

void QZStravaAccessController::authorizeWindowControllerDidNotFindParameterInCallback(
    QZOAuthAuthorizeWindowController& controller)
{
    // A callback without the code closes the sheet and ends the login as failed.
    controller.dismissSheet();
    tellDelegateLoginEnded(false);
}

// ---- Requests

void QZStravaAccessController::setupRequestWithPath(const QString& path)
{
    // Resets the shared controller for a bearer-authenticated GET to the API host. Any callback
    // URL or parameters left from login or an earlier request are cleared, and callers add their
    // own parameters after this.
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(stravaURL(QStringLiteral("API"), path));
    ctrl.setAuthorizationCallbackURL(QString());
    ctrl.clearUserParameters();
    ctrl.useOAuth = false;
    ctrl.useHTTPPost = false;
    ctrl.useBearerAuthorizationHeaderForRequest = true;
    ctrl.acceptHeader = QString();
}

std::optional<qint64> QZStravaAccessController::idOfItem(const QVariant& item)
{
    // JSON numbers arrive as different variant types; each is accepted only when it fits qint64
    // exactly. An unsigned value above the qint64 maximum gives none, as does a string like "4".
    switch (item.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return item.toLongLong();
    case QMetaType::ULongLong:
        return item.toULongLong() > quint64(std::numeric_limits<qint64>::max()) ? std::nullopt
                                                                                 : std::optional<qint64>(item.toLongLong());
    case QMetaType::Double: {
        // Only a whole number that a double holds exactly.
        const double value = item.toDouble();
        constexpr double exactLimit = 9007199254740992.0;
        // E.g. 4.0 gives 4; 4.5 fails the floor test and gives none.
        if (value != std::floor(value) || std::fabs(value) > exactLimit)
            return std::nullopt;
        return qint64(value);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QVariantList> QZStravaAccessController::downloadActivitiesWithPath(const QString& path, qint64 page,
                                                                                 const std::optional<platform::Date>& date)
{
    setupRequestWithPath(path);
    QZOAuthRequestController& ctrl = oauthCtrl();
    // The page is zero-based here and one-based on the wire: page 0 asks for page=1. "after" is
    // the cut-off in whole seconds since 1970.
    ctrl.setUserParameter(QStringLiteral("page"), QString::number(page + 1));
    ctrl.setUserParameter(QStringLiteral("per_page"), QString::number(kStravaPageSize));
    if (date)
        ctrl.setUserParameter(QStringLiteral("after"), QString::asprintf("%.0f", date->timeIntervalSince1970()));
    const std::optional<QString> text = requestAPIText();
    if (!text)
        return std::nullopt;
    // With a cut-off, the dump name includes its UTC ISO time with ':' turned into '_'; every page
    // of one run uses the same name.
    debugDumpFilename(date ? QStringLiteral("activitylist-%1.json")
                                 .arg(stravaSafeFileNamePart(date->toDateTime().toUTC().toString(Qt::ISODate)))
                           : QStringLiteral("activitylist.json"),
                      *text);
    return arrayFromJSONData(*text);
}

std::optional<QVariantList> QZStravaAccessController::downloadActivitiesForPath(const QString& path,
                                                                                const std::optional<platform::Date>& date)
{
    QVariantList all;
    // Stops on a failed page or a short one. E.g. 65 activities arrive as pages of 30, 30 and 5,
    // and the short third page ends the loop with 65. With exactly 60, a third, empty page is
    // fetched to find the end. A failed page ends the list with what was gathered; only a cancel
    // gives none.
    for (qint64 page = 0;; ++page) {
        const std::optional<QVariantList> items = downloadActivitiesWithPath(path, page, date);
        if (canceled())
            return std::nullopt;
        if (items)
            all.append(*items);
        if (!items || items->size() < kStravaPageSize)
            break;
    }
    return all;
}

std::optional<QVariantList> QZStravaAccessController::downloadActivitiesSince(const std::optional<platform::Date>& date)
{
    return downloadActivitiesForPath(kStravaActivityListPath, date);
}

std::optional<QVariantMap> QZStravaAccessController::downloadActivityDetailsWithId(qint64 activityId)
{
    setupRequestWithPath(QStringLiteral("/activities/%1").arg(activityId));
    const std::optional<QString> text = requestAPIText();
    return text ? dictionaryFromJSONData(*text) : std::nullopt;
}

std::optional<QVariantList> QZStravaAccessController::downloadActivityLapsWithId(qint64 activityId)
{
    setupRequestWithPath(QStringLiteral("/activities/%1/laps").arg(activityId));
    const std::optional<QString> text = requestAPIText();
    return text ? arrayFromJSONData(*text) : std::nullopt;
}

std::optional<QVariantList> QZStravaAccessController::downloadActivityStreamsWithId(qint64 activityId)
{
    setupRequestWithPath(QStringLiteral("/activities/%1/streams/%2").arg(activityId).arg(URLEncodedString(kStravaStreamTypes)));
    const std::optional<QString> text = requestAPIText();
    return text ? arrayFromJSONData(*text) : std::nullopt;
}

std::optional<QVariantMap> QZStravaAccessController::activityDataForActivitySummary(const QVariantMap& summary)
{
    // Details, laps and streams are three separate requests, and only a missing id makes this
    // fail. Failed details fall back to the list summary, and failed laps or streams are left out
    // of the wrapper.
    const std::optional<qint64> activityId = idOfItem(summary.value(QStringLiteral("id")));
    if (!activityId)
        return std::nullopt;
    const std::optional<QVariantMap> details = downloadActivityDetailsWithId(*activityId);
    const std::optional<QVariantList> laps = downloadActivityLapsWithId(*activityId);
    const std::optional<QVariantList> streams = downloadActivityStreamsWithId(*activityId);
    QVariantMap wrapper{{kQZStravaActivityDetailsJSONObjectName, details ? *details : summary}};
    if (laps)
        wrapper.insert(kQZStravaActivityLapsJSONObjectName, *laps);
    if (streams)
        wrapper.insert(kQZStravaActivityStreamsJSONObjectName, *streams);
    return wrapper;
}

QVariantList QZStravaAccessController::filterItems(const QVariantList& items, const QSet<qint64>& successLog) const
{
    QVariantList remaining = items;
    // Walks backward so removeAt does not shift entries still to be checked. Non-map entries and
    // entries without a usable id are kept. E.g. 5 items with 2 already logged logs "5; 2; 3".
    for (qsizetype i = remaining.size() - 1; i >= 0; --i) {
        if (remaining[i].typeId() != QMetaType::QVariantMap)
            continue;
        const std::optional<qint64> id = idOfItem(remaining[i].toMap().value(QStringLiteral("id")));
        if (id && successLog.contains(*id))
            remaining.removeAt(i);
    }
    platform::logLine(QStringLiteral("Items available: %1; already downloaded: %2; will download: %3")
                          .arg(items.size())
                          .arg(items.size() - remaining.size())
                          .arg(remaining.size()));
    return remaining;
}

QVariant QZStravaAccessController::makeStravaJSONRootWithActivities(const QVariantList& activities)
{
    // Every sent object and output has this shape: a root object holding an activities list of
    // wrappers.
    return QVariantMap{{kQZStravaRootJSONObjectName, QVariantMap{{kQZStravaActivitiesJSONObjectName, activities}}}};
}

platform::CodedValue QZStravaAccessController::codedIds(const QSet<qint64>& ids)
{
    // Sorted so the same set always encodes in the same order.
    QList<qint64> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    QList<platform::CodedValue> items;
    for (const qint64 id : sorted)
        items.append(platform::CodedValue(id));
    return platform::CodedValue::set(items);
}

QSet<qint64> QZStravaAccessController::storedSuccessLog() const
{
    // Empty when the user asked to resync everything or the state has no usable list, so every
    // listed activity is fetched again. Only a collection that is not a dictionary is read, and
    // ids that idOfItem rejects are skipped.
    QSet<qint64> log;
    const platform::CodedValue state = downloadState();
    if (resyncEverything() || state.kind() != platform::CodedValue::Kind::Dictionary)
        return log;
    const platform::CodedValue ids = state.valueForKey(kQZStravaDownloadStateSuccessfullyRetrievedActivities);
    if (!ids.isCollection() || ids.kind() == platform::CodedValue::Kind::Dictionary)
        return log;
    for (const platform::CodedValue& id : ids.items())
        if (const std::optional<qint64> value = idOfItem(id.scalar()))
            log.insert(*value);
    return log;
}

std::optional<QVariantList> QZStravaAccessController::downloadDataForItems(const QVariantList& items,
                                                                           QSet<qint64>& successLog,
                                                                           const QString& stepName,
                                                                           qint64 progressOffset, qint64 progressTotal,
                                                                           bool allowSendIndividually,
                                                                           const QString& downloadStateKey)
{
    QVariantList wrappers;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The progress notice goes out before each item, counting offset plus the items already
        // handled.
        sendDownloadStepCompletedNotification(stepName, progressOffset + i, progressTotal);
        const QVariantMap summary = items[i].toMap();
        const std::optional<qint64> activityId = idOfItem(summary.value(QStringLiteral("id")));
        const QString shownId = activityId ? QString::number(*activityId) : QStringLiteral("(null)");
        if (const std::optional<QVariantMap> wrapper = activityDataForActivitySummary(summary)) {
            platform::logLine(QStringLiteral("Downloaded item: %1").arg(shownId));
            // activityDataForActivitySummary returns a wrapper only for a valid id, so activityId
            // is set here.
            successLog.insert(*activityId);
            debugDumpContentForActivityId(*activityId, *wrapper);
            if (allowSendIndividually && sendsIndividualObjectsOnBackgroundThread()) {
                // When sending individually, the state is saved before each send, so it already
                // includes the item when the item goes out; otherwise wrappers are collected for
                // one output.
                if (!downloadStateKey.isEmpty())
                    updateDownloadStateWithKey(downloadStateKey, codedIds(successLog));
                sendDownloadedObjectOnBackgroundThread(makeStravaJSONRootWithActivities({*wrapper}));
            } else {
                wrappers.append(*wrapper);
            }
        } else {
            platform::logLine(QStringLiteral("Error: Failed to download item: %1").arg(shownId));
        }
        // Cancel is checked after each item, so the item in progress finishes first; the result is
        // then none.
        if (canceled())
            return std::nullopt;
    }
    return wrappers;
}

bool QZStravaAccessController::downloadActivities()
{
    const QString listStep = platform::localized(QStringLiteral("CLOUD:SV:DL_List"));
    const QString activitiesStep = platform::localized(QStringLiteral("CLOUD:SV:DL_Activities"));
    // Returns true only when wrappers were collected for a single output. When objects are sent
    // individually, or the list failed, it returns false. A failed list also skips the activity
    // step and leaves the state unchanged.
    sendDownloadStepCompletedNotification(listStep, 0, 0);
    QSet<qint64> successLog = storedSuccessLog();
    std::optional<QVariantList> items;
    if (!canceled()) {
        platform::logLine(QStringLiteral("Getting activity list"));
        if (const std::optional<QVariantList> listed = downloadActivitiesSince(cutOffDate()))
            items = limitDownloadedItems(filterItems(*listed, successLog));
    }
    std::optional<QVariantList> wrappers;
    if (items && !canceled()) {
        wrappers = downloadDataForItems(*items, successLog, activitiesStep, 0, items->size(), true,
                                        kQZStravaDownloadStateSuccessfullyRetrievedActivities);
        // Outside individual sending, the state is saved once after all items.
        if (!canceled() && !sendsIndividualObjectsOnBackgroundThread())
            updateDownloadStateWithKey(kQZStravaDownloadStateSuccessfullyRetrievedActivities, codedIds(successLog));
    }
    if (canceled())
        return false;
    if (items)
        sendDownloadStepCompletedNotification(activitiesStep, items->size(), items->size());
    if (sendsIndividualObjectsOnBackgroundThread() || !wrappers)
        return false;
    setOutputDataObjects({makeStravaJSONRootWithActivities(*wrappers)});
    return true;
}

// ---- Segments

std::optional<QVariantList> QZStravaAccessController::downloadSegmentsForExtents(bool forRunning)
{
    if (!m_segmentExtents)
        return std::nullopt;
    setupRequestWithPath(QStringLiteral("/segments/explore"));
    const QZMapExtents& extents = *m_segmentExtents;
    // Bounds are south-west latitude and longitude, then north-east, with six decimals each.
    oauthCtrl().setUserParameter(QStringLiteral("bounds"),
                                 QString::asprintf("%.6f,%.6f,%.6f,%.6f", extents.southWestLatitude(),
                                                   extents.southWestLongitude(), extents.northEastLatitude(),
                                                   extents.northEastLongitude()));
    if (forRunning)
        oauthCtrl().setUserParameter(QStringLiteral("activity_type"), QStringLiteral("running"));
    const std::optional<QString> text = requestAPIText();
    const std::optional<QVariantMap> answer = text ? dictionaryFromJSONData(*text) : std::nullopt;
    const QVariant segments = answer ? answer->value(QStringLiteral("segments")) : QVariant();
    // A failed request, or an answer without a "segments" list, gives none.
    if (segments.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return segments.toList();
}

std::optional<QVariantList> QZStravaAccessController::downloadSegmentDetailsForSegmentIds(const QList<qint64>& ids,
                                                                                          bool starredOnly)
{
    QVariantList kept;
    for (const qint64 segmentId : ids) {
        // Excluded ids are skipped without a request.
        if (m_excludedIds.contains(segmentId)) {
            platform::logLine(QStringLiteral("Ignoring Strava segment %1").arg(segmentId));
            continue;
        }
        setupRequestWithPath(QStringLiteral("/segments/%1").arg(segmentId));
        const std::optional<QString> text = requestAPIText();
        const std::optional<QVariantMap> details = text ? dictionaryFromJSONData(*text) : std::nullopt;
        if (!details)
            continue;
        const QVariant starred = details->value(QStringLiteral("starred"));
        // With starredOnly, a segment is kept only when "starred" passes isJSONNumber and is
        // non-zero.
        if (starredOnly && !(isJSONNumber(starred) && starred.toBool()))
            continue;
        kept.append(*details);
    }
    // An empty result is none, so the caller can fall back to another search.
    if (kept.isEmpty())
        return std::nullopt;
    return kept;
}

std::optional<QVariantList> QZStravaAccessController::downloadSegmentDetailsForSegmentSummaries(
    const QVariantList& summaries, bool starredOnly)
{
    QList<qint64> ids;
    for (const QVariant& summary : summaries)
        if (summary.typeId() == QMetaType::QVariantMap)
            if (const std::optional<qint64> id = idOfItem(summary.toMap().value(QStringLiteral("id"))))
                ids.append(*id);
    if (ids.isEmpty())
        return std::nullopt;
    return downloadSegmentDetailsForSegmentIds(ids, starredOnly);
}

std::optional<QVariantList> QZStravaAccessController::downloadSegmentDetailsForExtents(bool starredOnly)
{
    std::optional<QVariantList> summaries = downloadSegmentsForExtents(m_segmentsForRunning);
    // A running-only search that finds nothing is repeated for all activity types.
    if ((!summaries || summaries->isEmpty()) && m_segmentsForRunning) {
        platform::logLine(QStringLiteral("Strava Download: No segments found with running flag set, trying without"));
        summaries = downloadSegmentsForExtents(false);
    }
    return summaries ? downloadSegmentDetailsForSegmentSummaries(*summaries, starredOnly) : std::nullopt;
}

bool QZStravaAccessController::downloadSegments()
{
    sendDownloadStepCompletedNotification(platform::localized(QStringLiteral("CLOUD:SV:DL_List")), 0, 0);
    std::optional<QVariantList> segments;
    // Starred segments from the activity come first; if none remain, the extent is searched
    // without the starred filter.
    if (!m_activitySegmentIds.isEmpty())
        segments = downloadSegmentDetailsForSegmentIds(m_activitySegmentIds, true);
    if (!segments)
        segments = downloadSegmentDetailsForExtents(false);
    if (!segments) {
        platform::logLine(QStringLiteral("Strava Download: No segments available for requested area"));
        return false;
    }
    setOutputDataObjects(*segments);
    platform::logLine(QStringLiteral("Strava Download: %1 segments available for requested activity or area").arg(segments->size()));
    return true;
}

bool QZStravaAccessController::doDownload()
{
    platform::logLine(QStringLiteral("Starting Strava download"));
    bool success = false;
    // needsAuthorization may refresh the token first, so a token near expiry is renewed before any
    // API call.
    if (needsAuthorization())
        platform::logLine(QStringLiteral(
            "Error: Strava download not authorized, use \"Login and Import from Strava…\" to authorize."));
    else
        success = m_segmentExtents ? downloadSegments() : downloadActivities();
    platform::logLine(QStringLiteral("Strava download finished"));
    return success;
}

// ---- Debug dumps

void QZStravaAccessController::debugDumpFilename(const QString& name, const QString& body) const
{
    const QString folder = stravaDebugFolder();
    // Nothing is written unless the user created the Strava debug folder; the logged path is that
    // folder plus the name.
    if (!QFileInfo(folder).isDir())
        return;
    writeDebugDump(name, body.toUtf8());
    platform::logLine(QStringLiteral("Strava Download: File saved at path: %1").arg(folder + name));
}

void QZStravaAccessController::debugDumpContentForActivityId(qint64 activityId, const QVariantMap& activityData) const
{
    const QString folder = stravaDebugFolder();
    if (!QFileInfo(folder).isDir())
        return;
    // The dump has the same root shape as a sent object, written as indented JSON under the
    // activity id.
    const QJsonObject root = QJsonObject::fromVariantMap(makeStravaJSONRootWithActivities({activityData}).toMap());
    const QString name = QStringLiteral("%1.json").arg(activityId);
    writeDebugDump(name, QJsonDocument(root).toJson(QJsonDocument::Indented));
    platform::logLine(QStringLiteral("Strava Download: File saved at path: %1").arg(folder + name));
}
