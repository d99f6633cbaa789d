/*
 * Talks to RunKeeper through one shared OAuth request controller that each step reconfigures
 * before use, so requests run one after another. Login opens a browser sheet on the authorize page
 * with a random state. When the sheet finds the returned code, requestAuthorizationTokenUsingCode
 * exchanges it by POST for a token that authorizationInfo and setAuthorizationInfo save and
 * restore. A download runs doDownload, then prepareUser to read the two feed paths from /user/,
 * then downloadActivitiesAndWeight. That step lists each feed page by page, drops URIs already in
 * the saved success logs, and fetches each remaining item. Results are sent one by one on the
 * background thread or returned as one wrapped object.
 */
#include "framework/services/QZRunKeeperAccessController.h"

#include "framework/common/ServiceJSONKeys.h"
#include "framework/services/QZOAuthState.h"
#include "framework/services/QZServiceConfiguration.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

#include <QUrl>

namespace {

const QString kRunKeeperService = QStringLiteral("RunKeeper");
// Items per list page; with a reported size of 60, pages 0, 1 and 2 are fetched, because 25 × 3 =
// 75 ≥ 60.
constexpr qint64 kRunKeeperPageSize = 25;

// Joins the configured base URL and the path by plain concatenation; every path passed in starts
// with a slash.
QString runKeeperURL(const QString& endpointKind, const QString& path)
{
    return QZServiceConfiguration::serviceURL(kRunKeeperService, endpointKind) + path;
}

} // namespace

QZRunKeeperAccessController::QZRunKeeperAccessController(const QString& consumerKey, qint64 downloadLimit,
                                                         qint64 syncDays, const QString& consumerSecret,
                                                         QZAuthorizationAccessControllerDelegate* delegate,
                                                         const QString& callbackURLString)
    : QZCloudAccessController(kRunKeeperService, downloadLimit, syncDays, consumerKey, consumerSecret, delegate,
                              callbackURLString, QStringLiteral("code"))
{
    // Turns off the controller's useOAuth mode; API requests authorize with the bearer header set
    // in setupRequestWithPath.
    oauthCtrl().useOAuth = false;
    // The sheet reports cancel, a found code or a callback without a code back to this object.
    oauthAuthorizeController().setAuthorizationDelegate(this);
}

QZRunKeeperAccessController::~QZRunKeeperAccessController()
{
    // Cancels main-queue calls registered with this object as owner, such as the delayed token
    // request that captures this.
    platform::MainQueue::cancelAll(this);
}

QStringList QZRunKeeperAccessController::requiredCredentials() const
{
    // The cast only lets this const method reach oauthCtrl(); the key and secret are read, in that
    // order, and nothing is changed.
    QZRunKeeperAccessController& self = const_cast<QZRunKeeperAccessController&>(*this);
    return {self.oauthCtrl().consumerKey(), self.oauthCtrl().consumerSecret()};
}

// ---- Login

void QZRunKeeperAccessController::startAuthorization()
{
    // Cookies for both hosts are cleared so the sheet does not carry over an earlier session.
    clearCookieStorageForURLString(runKeeperURL(QStringLiteral("Site"), QStringLiteral("/")));
    clearCookieStorageForURLString(runKeeperURL(QStringLiteral("API"), QStringLiteral("/")));
    const QString callback = oauthAuthorizeController().startCallbackListener();
    // An empty address means no listener could start, so the login ends as failed before any sheet
    // opens.
    if (callback.isEmpty()) {
        platform::logLine(QStringLiteral("RunKeeper: no local port for the login callback"));
        tellDelegateLoginEnded(false);
        return;
    }
    setAuthorizationCallbackURLString(callback);
    // The sheet accepts only a callback that returns this state.
    const QString state = QZOAuthState::makeState();
    oauthAuthorizeController().setExpectedState(state);
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(runKeeperURL(QStringLiteral("Site"), QStringLiteral("/apps/authorize")));
    ctrl.setAuthorizationCallbackURL(callback);
    // The authorize step is only a URL shown in the sheet: no POST, no JSON token reply, no bearer
    // header.
    ctrl.useHTTPPost = ctrl.usesJSONTokenResponse = ctrl.useBearerAuthorizationHeaderForRequest = false;
    // Token and parameters left over from earlier requests would otherwise end up in the authorize
    // URL.
    ctrl.clearToken();
    ctrl.clearUserParameters();
    ctrl.setUserParameter(QStringLiteral("client_id"), ctrl.consumerKey());
    ctrl.setUserParameter(QStringLiteral("response_type"), QStringLiteral("code"));
    ctrl.setUserParameter(QStringLiteral("redirect_uri"), callback);
    ctrl.setUserParameter(QStringLiteral("state"), state);
    // prepare() must run before requestURL() so the URL carries the parameters set above.
    ctrl.prepare();
    oauthAuthorizeController().displaySheetInWindow(sheetHost(), ctrl.requestURL());
}

void QZRunKeeperAccessController::requestAuthorizationTokenUsingCode(const QString& code)
{
    // redirect_uri repeats the callback stored by startAuthorization, which the token step expects
    // to match the authorize step.
    oauthAuthorizeController().dismissSheet();
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(runKeeperURL(QStringLiteral("Site"), QStringLiteral("/apps/token")));
    ctrl.setAuthorizationCallbackURL(authorizationCallbackURLString());
    ctrl.useHTTPPost = true;
    ctrl.usesJSONTokenResponse = true;
    ctrl.useBearerAuthorizationHeaderForRequest = false;
    ctrl.clearToken();
    ctrl.clearUserParameters();
    ctrl.setUserParameter(QStringLiteral("client_id"), ctrl.consumerKey());
    ctrl.setUserParameter(QStringLiteral("redirect_uri"), authorizationCallbackURLString());
    ctrl.setUserParameter(QStringLiteral("client_secret"), ctrl.consumerSecret());
    ctrl.setUserParameter(QStringLiteral("code"), code);
    ctrl.setUserParameter(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    ctrl.prepare();
    const bool answered = ctrl.requestToken();
    // Drops the client secret and the code from the shared controller so later API requests do not
    // send them.
    ctrl.clearUserParameters();
    // Any body is an answer; only one with a token finishes the login.
    const bool finished = answered && ctrl.token() && !ctrl.token()->key().isEmpty();
    // A failed exchange leaves no token behind for authorizationInfo to save.
    if (!finished)
        ctrl.clearToken();
    tellDelegateLoginEnded(finished);
}

void QZRunKeeperAccessController::setAuthorizationInfo(const QVariant& info)
{
    // A missing or empty key leaves the current token as it is; the token is restored without a
    // secret.
    const QString key = info.toMap().value(kQZRunKeeperAccessInfoAccessTokenKey).toString();
    if (!key.isEmpty())
        oauthCtrl().setToken(QZOAuthToken::tokenWithKey(key, std::nullopt));
}

QVariant QZRunKeeperAccessController::authorizationInfo() const
{
    const std::optional<QZOAuthToken>& token = const_cast<QZRunKeeperAccessController*>(this)->oauthCtrl().token();
    // With no token, or one with an empty key, an invalid QVariant is returned.
    if (!token || token->key().isEmpty())
        return QVariant();
    return QVariantMap{{kQZRunKeeperAccessInfoAccessTokenKey, token->key()}};
}

void QZRunKeeperAccessController::authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController&)
{
    oauthCtrl().clearToken();
    oauthCtrl().clearUserParameters();
    tellDelegateLoginEnded(false);
}

void QZRunKeeperAccessController::authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController&,
                                                                               const QString&, const QString& value)
{
    // The name is not checked; the value is used as the code. The exchange runs half a second
    // later from the main queue, not inside the sheet's callback. Passing this as owner lets the
    // destructor cancel it.
    platform::MainQueue::after(0.5, [this, value] { requestAuthorizationTokenUsingCode(value); }, this);
}

void QZRunKeeperAccessController::authorizeWindowControllerDidNotFindParameterInCallback(
    QZOAuthAuthorizeWindowController& controller)
{
    controller.dismissSheet();
    tellDelegateLoginEnded(false);
}

// ---- Dates

platform::DateFormatter& QZRunKeeperAccessController::dateFormatter()
{
    // Created on first use with the POSIX locale, so English day and month names parse whatever
    // the user's locale is.
    if (!m_dateFormatter) {
        m_dateFormatter = std::make_unique<platform::DateFormatter>();
        m_dateFormatter->setLocale(QStringLiteral("en_US_POSIX"));
    }
    return *m_dateFormatter;
}

std::optional<platform::Date> QZRunKeeperAccessController::decodeDateFromRunKeeperDate(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // The format is set on every call because encodeRunKeeperBoundaryDate uses the same formatter
    // with another format; e.g. "Tue, 1 Mar 2011 07:00:00" parses, and the pattern has no time
    // zone field.
    dateFormatter().setDateFormat(QStringLiteral("EEE, d MMM yyyy HH:mm:ss"));
    return dateFormatter().dateFromString(text);
}

QString QZRunKeeperAccessController::encodeRunKeeperBoundaryDate(const platform::Date& date)
{
    // A date in March 2011 becomes "2011-03-01", the form sent as noEarlierThan.
    dateFormatter().setDateFormat(QStringLiteral("yyyy-MM-dd"));
    return dateFormatter().stringFromDate(date);
}

// ---- Requests

bool QZRunKeeperAccessController::isPathOnAPIHost(const QString& path)
{
    // A path must be rooted at the host: "/x" passes, while "//example.org/x" would name a new
    // host and is refused.
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QStringLiteral("//")))
        return false;
    // Spaces, control characters, backslash, '@' and '#' are all refused anywhere in the path or
    // query.
    for (const QChar c : path)
        if (c.unicode() < 0x21 || c == QLatin1Char('\\') || c == QLatin1Char('@') || c == QLatin1Char('#'))
            return false;
    // Only the part before the first '?' is checked for a scheme and for path segments.
    const QString pathOnly = path.left(path.indexOf(QLatin1Char('?')) < 0 ? path.size() : path.indexOf(QLatin1Char('?')));
    if (pathOnly.contains(QStringLiteral("://")))
        return false;
    for (const QString& segment : pathOnly.split(QLatin1Char('/'))) {
        // Segments are percent-decoded first, so "/a/%2e%2e/b" decodes to ".." and "/a%2Fb" to a
        // segment holding '/', and both are refused.
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        if (decoded == QLatin1String("..") || decoded.contains(QLatin1Char('/')) || decoded.contains(QLatin1Char('\\')))
            return false;
    }
    return true;
}

void QZRunKeeperAccessController::setupRequestWithPath(const QString& path)
{
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(runKeeperURL(QStringLiteral("API"), path));
    // Clears what login or the previous request left: no callback, no parameters, a GET with the
    // bearer header and the default Accept header.
    ctrl.setAuthorizationCallbackURL(QString());
    ctrl.clearUserParameters();
    ctrl.useHTTPPost = false;
    ctrl.useBearerAuthorizationHeaderForRequest = true;
    ctrl.acceptHeader = QString();
}

bool QZRunKeeperAccessController::prepareUser()
{
    // Paths are set only from string values; the call succeeds when at least one of the two feed
    // paths is known.
    sendDownloadStepCompletedNotification(platform::localized(QStringLiteral("CLOUD:RK:DL_User")), 0, 0);
    setupRequestWithPath(QStringLiteral("/user/"));
    const std::optional<QString> text = requestAPIText();
    const std::optional<QVariantMap> user =
        text ? dictionaryFromJSONData(*text, {QStringLiteral("fitness_activities"), QStringLiteral("weight")}) : std::nullopt;
    if (!user)
        return false;
    const QVariant activities = user->value(QStringLiteral("fitness_activities"));
    const QVariant weight = user->value(QStringLiteral("weight"));
    if (activities.typeId() == QMetaType::QString)
        m_fitnessActivitiesPath = activities.toString();
    if (weight.typeId() == QMetaType::QString)
        m_weightPath = weight.toString();
    return !m_fitnessActivitiesPath.isEmpty() || !m_weightPath.isEmpty();
}

std::optional<QVariantMap> QZRunKeeperAccessController::downloadPagedListWithPath(const QString& path,
                                                                                  const std::optional<platform::Date>& since,
                                                                                  qint64 page)
{
    setupRequestWithPath(path);
    // noEarlierThan is sent only when a since date is given; pages are counted from 0.
    if (since)
        oauthCtrl().setUserParameter(QStringLiteral("noEarlierThan"), encodeRunKeeperBoundaryDate(*since));
    oauthCtrl().setUserParameter(QStringLiteral("pageSize"), QString::number(kRunKeeperPageSize));
    oauthCtrl().setUserParameter(QStringLiteral("page"), QString::number(page));
    const std::optional<QString> text = requestAPIText();
    return text ? dictionaryFromJSONData(*text, {QStringLiteral("size"), QStringLiteral("items")}) : std::nullopt;
}

void QZRunKeeperAccessController::addItemsFromList(const QVariantMap& list, QVariantList& items)
{
    const QVariant listed = list.value(QStringLiteral("items"));
    // A reply without an items list adds nothing; entries that are not maps are skipped.
    if (listed.typeId() != QMetaType::QVariantList)
        return;
    for (const QVariant& item : listed.toList()) {
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        // With a cut-off date, items whose start_time parses to an earlier date are dropped; items
        // without a parseable start_time are kept.
        if (cutOffDate()) {
            const QVariant startTime = item.toMap().value(QStringLiteral("start_time"));
            const std::optional<platform::Date> start =
                startTime.typeId() == QMetaType::QString ? decodeDateFromRunKeeperDate(startTime.toString()) : std::nullopt;
            if (start && *start < *cutOffDate())
                continue;
        }
        items.append(item);
    }
}

std::optional<QVariantList> QZRunKeeperAccessController::downloadPagedItemsForPath(const QString& path,
                                                                                   const std::optional<platform::Date>& since)
{
    QVariantList items;
    // An empty feed path gives an empty list, not a failure, and so does a path that leaves the
    // API host.
    if (path.isEmpty())
        return items;
    if (!isPathOnAPIHost(path)) {
        platform::logLine(QStringLiteral("RunKeeper: skipping a feed path that leaves the API host"));
        return items;
    }
    // The size is read only from page 0. If it is missing, it stays 0 and the loop stops after one
    // page, since 25 ≥ 0. A page that fails to load still counts toward the limit.
    double size = 0;
    for (qint64 page = 0;; ++page) {
        const std::optional<QVariantMap> list = downloadPagedListWithPath(path, since, page);
        if (page == 0 && list && isJSONNumber(list->value(QStringLiteral("size"))))
            size = list->value(QStringLiteral("size")).toDouble();
        if (list)
            addItemsFromList(*list, items);
        // Cancelling discards everything listed so far.
        if (canceled())
            return std::nullopt;
        if (double(kRunKeeperPageSize * (page + 1)) >= size)
            break;
    }
    return items;
}

QVariantList QZRunKeeperAccessController::filterItems(const QVariantList& items, const QSet<QString>& successLog) const
{
    QVariantList remaining = items;
    // Walks backwards so removeAt does not shift entries not yet visited; an item is removed when
    // its uri string is in the success log.
    for (qsizetype i = remaining.size() - 1; i >= 0; --i) {
        const QVariant uri = remaining[i].toMap().value(QStringLiteral("uri"));
        if (remaining[i].typeId() == QMetaType::QVariantMap && uri.typeId() == QMetaType::QString
            && successLog.contains(uri.toString()))
            remaining.removeAt(i);
    }
    platform::logLine(QStringLiteral("Items available: %1; already downloaded: %2; will download: %3")
                          .arg(items.size())
                          .arg(items.size() - remaining.size())
                          .arg(remaining.size()));
    return remaining;
}

std::optional<QString> QZRunKeeperAccessController::downloadFeedDetailsWithPath(const QString& path,
                                                                                const QString& acceptHeader)
{
    // Item URIs come from the service: the token goes to the configured API host only.
    if (!isPathOnAPIHost(path)) {
        platform::logLine(QStringLiteral("RunKeeper: skipping an item URI that leaves the API host"));
        return std::nullopt;
    }
    setupRequestWithPath(path);
    // The Accept header is set for this one request only and reset afterwards.
    oauthCtrl().acceptHeader = acceptHeader;
    const std::optional<QString> text = requestAPIText();
    oauthCtrl().acceptHeader = QString();
    return text;
}

std::optional<QVariantList> QZRunKeeperAccessController::downloadDataForURISInItems(
    const QVariantList& items, QSet<QString>& successLog, const QString& acceptHeader, const QString& stepName,
    qint64 progressOffset, qint64 progressTotal, bool allowSendIndividually, const QString& downloadStateKey)
{
    QVariantList collected;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Progress counts from progressOffset, so a second feed continues where the first one
        // stopped.
        sendDownloadStepCompletedNotification(stepName, progressOffset + i, progressTotal);
        const QVariant uriValue = items[i].toMap().value(QStringLiteral("uri"));
        const QString uri = uriValue.typeId() == QMetaType::QString ? uriValue.toString() : QString();
        const std::optional<QString> text = uri.isEmpty() ? std::nullopt : downloadFeedDetailsWithPath(uri, acceptHeader);
        if (text) {
            platform::logLine(QStringLiteral("Downloaded item: %1").arg(uri));
            // The uri counts as retrieved once text arrives, even if the text then fails to parse
            // as JSON.
            successLog.insert(uri);
            if (const std::optional<QVariantMap> record = dictionaryFromJSONData(*text)) {
                if (allowSendIndividually && sendsIndividualObjectsOnBackgroundThread()) {
                    // The state is saved before the item is sent, so the stored log already holds
                    // the item being sent.
                    if (!downloadStateKey.isEmpty())
                        updateDownloadStateWithKey(downloadStateKey, codedSuccessLog(successLog));
                    sendDownloadedObjectOnBackgroundThread(makeRunKeeperJSONRootWithActivities(QVariantList{*record}, std::nullopt));
                } else {
                    collected.append(*record);
                }
            }
        } else {
            // An item without a uri string is logged as "(null)".
            platform::logLine(QStringLiteral("Error: Failed to download item: %1").arg(uri.isEmpty() ? QStringLiteral("(null)") : uri));
        }
        if (canceled())
            return std::nullopt;
    }
    return collected;
}

QVariant QZRunKeeperAccessController::makeRunKeeperJSONRootWithActivities(const std::optional<QVariantList>& activities,
                                                                          const std::optional<QVariantList>& weightEntries)
{
    // Only when both lists are absent is the result invalid; empty lists still produce a root of
    // the form {root: {activities, weight}}.
    if (!activities && !weightEntries)
        return QVariant();
    QVariantMap content;
    if (activities)
        content.insert(kQZRunKeeperActivitiesJSONObjectName, *activities);
    if (weightEntries)
        content.insert(kQZRunKeeperWeightJSONObjectName, *weightEntries);
    return QVariantMap{{kQZRunKeeperRootJSONObjectName, content}};
}

bool QZRunKeeperAccessController::downloadActivitiesAndWeight()
{
    // lastStep holds the name of the last stage begun, used for the final full-progress report.
    QString lastStep = platform::localized(QStringLiteral("CLOUD:RK:DL_List"));
    sendDownloadStepCompletedNotification(lastStep, 0, 0);
    // Logs loaded from the saved download state keep items fetched in earlier runs from being
    // fetched again.
    QSet<QString> activitiesLog = successLogForKey(kQZRunKeeperDownloadStateSuccessfullyRetrievedActivities);
    QSet<QString> weightsLog = successLogForKey(kQZRunKeeperDownloadStateSuccessfullyRetrievedWeights);
    QVariantList activityItems;
    QVariantList weightItems;
    if (!canceled()) {
        platform::logLine(QStringLiteral("Getting activity list"));
        if (const std::optional<QVariantList> listed = downloadPagedItemsForPath(m_fitnessActivitiesPath, std::nullopt))
            activityItems = limitDownloadedItems(filterItems(*listed, activitiesLog));
    }
    if (!canceled()) {
        platform::logLine(QStringLiteral("Getting weight list"));
        if (const std::optional<QVariantList> listed = downloadPagedItemsForPath(m_weightPath, std::nullopt))
            weightItems = limitDownloadedItems(filterItems(*listed, weightsLog));
    }
    // With 3 activities and 2 weights, the total is 5: the weights report from 3 of 5, and the run
    // ends at 5 of 5.
    const qint64 total = activityItems.size() + weightItems.size();
    std::optional<QVariantList> activities;
    std::optional<QVariantList> weights;
    if (!activityItems.isEmpty() && !canceled()) {
        lastStep = platform::localized(QStringLiteral("CLOUD:RK:DL_Activities"));
        activities = downloadDataForURISInItems(activityItems, activitiesLog, QString(), lastStep, 0, total, true,
                                                kQZRunKeeperDownloadStateSuccessfullyRetrievedActivities);
        // In individual-send mode the state was saved per item already; otherwise it is saved once
        // here.
        if (!canceled() && !sendsIndividualObjectsOnBackgroundThread())
            updateDownloadStateWithKey(kQZRunKeeperDownloadStateSuccessfullyRetrievedActivities,
                                       codedSuccessLog(activitiesLog));
    }
    if (!weightItems.isEmpty() && !canceled()) {
        lastStep = platform::localized(QStringLiteral("CLOUD:RK:DL_Weight"));
        weights = downloadDataForURISInItems(weightItems, weightsLog, QString(), lastStep, activityItems.size(), total,
                                             false, QString());
        if (!canceled()) {
            updateDownloadStateWithKey(kQZRunKeeperDownloadStateSuccessfullyRetrievedWeights, codedSuccessLog(weightsLog));
            // Weight records go over once, after all were fetched.
            if (weights && sendsIndividualObjectsOnBackgroundThread())
                sendDownloadedObjectOnBackgroundThread(makeRunKeeperJSONRootWithActivities(std::nullopt, *weights));
        }
    }
    if (canceled())
        return false;
    sendDownloadStepCompletedNotification(lastStep, total, total);
    const QVariant wrapper = makeRunKeeperJSONRootWithActivities(activities, weights);
    // In individual-send mode the objects already went over, so no output is set and false is
    // returned; the same happens when both lists are absent.
    if (sendsIndividualObjectsOnBackgroundThread() || !wrapper.isValid())
        return false;
    setOutputDataObjects({wrapper});
    return true;
}

bool QZRunKeeperAccessController::doDownload()
{
    platform::logLine(QStringLiteral("Starting RunKeeper download"));
    bool success = false;
    // Authorization is checked before any request, and prepareUser must succeed before the feeds
    // are read.
    if (needsAuthorization())
        platform::logLine(QStringLiteral(
            "Error: RunKeeper download not authorized, use \"Login and Import from RunKeeper…\" to authorize."));
    else if (prepareUser())
        success = downloadActivitiesAndWeight();
    else
        platform::logLine(QStringLiteral("Error: Could not get user data"));
    platform::logLine(QStringLiteral("RunKeeper download finished"));
    return success;
}
