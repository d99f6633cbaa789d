/*
 * Downloads activities from Garmin Connect by signing in with a stored name and password through
 * the single sign-on form. It then pages through the activity list and fetches each activity's
 * summary, details and splits. login_cas clears old cookies, loads the sign-in page, posts the
 * form, takes a ticket from the reply and exchanges it on the site, leaving a session in the
 * shared cookie store for later requests. Every GET passes through rateLimit, whose timestamp is
 * shared by all instances in the process. doDownload runs login, listing, filtering by the success
 * log, download and saving of that log in this order, stopping on cancel or a failed login.
 */
#include "framework/services/QZGarminConnectAccessController.h"

#include "framework/common/DateParsing.h"
#include "framework/common/ServiceJSONKeys.h"
#include "framework/common/StringAdditions.h"
#include "framework/common/WebCookieStore.h"
#include "framework/services/QZServiceConfiguration.h"
#include "platform/core/Clock.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

namespace {

const QString kGarminService = QStringLiteral("Garmin Connect");
const QString kGarminSettingsName = QStringLiteral("GarminConnect");
// A page with fewer items than this ends the paging in downloadActivityList.
constexpr qint64 kGarminPageSize = 100;
constexpr double kGarminRequestSpacing = 1.0;
const QString kGarminActivityPath = QStringLiteral("/modern/proxy/activity-service/activity/%1%2");

// Guards only garminRateLimitStamp; the sleep itself happens outside the lock.
QMutex garminRateLimitMutex;
// Seconds since the reference date at the start of the last call; 0 before the first.
double garminRateLimitStamp = 0.0;

QString garminSiteURL(const QString& path)
{
    return QZServiceConfiguration::serviceURL(kGarminSettingsName, QStringLiteral("Site")) + path;
}

QString garminSignOnURL(const QString& path)
{
    return QZServiceConfiguration::serviceURL(kGarminSettingsName, QStringLiteral("SingleSignOn")) + path;
}

// Waits in the clock's time: a test's manual clock is advanced instead of sleeping.
void garminSleepOnClock(double seconds)
{
    platform::Clock& clock = platform::Clock::current();
    // A real clock sleeps the thread. With a test's ManualClock, the main thread advances the
    // clock itself. Any other thread polls every millisecond until the clock has moved on by the
    // requested amount.
    auto* manual = dynamic_cast<platform::ManualClock*>(&clock);
    if (!manual) {
        QThread::usleep(qulonglong(seconds * 1e6));
        return;
    }
    if (platform::MainQueue::isMainThread()) {
        manual->advance(seconds);
        return;
    }
    const double until = clock.now().timeIntervalSinceReferenceDate() + seconds;
    while (platform::Clock::current().now().timeIntervalSinceReferenceDate() < until)
        QThread::msleep(1);
}

QString garminDebugFolder()
{
    // Dumps are written only when this folder under the home directory already exists.
    return QDir(QDir::homePath()).filePath(QStringLiteral("Tarvik-Debug/GarminConnect/"));
}

// Ids come from the service: each is one path segment whatever it holds.
QString garminPathSegment(const QString& id)
{
    return URLEncodedString(id);
}

// A segment that an HTTP stack would resolve as a step up or in place.
bool isGarminDotSegment(const QString& id)
{
    // Percent-encoding leaves '.' unchanged, so these ids are refused rather than encoded.
    return id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..");
}

// A dump's file name from safe characters only: never a separator or "..".
QString garminSafeFileName(const QString& name)
{
    QString safe;
    // Example: "../x-summary" becomes "___x-summary". Letters, digits, '-' and '_' pass through.
    for (const QChar c : name)
        safe += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) ? c : QLatin1Char('_');
    return safe;
}

} // namespace

QZGarminConnectAccessController::QZGarminConnectAccessController(qint64 downloadLimit, qint64 syncDays)
    : QZCloudAccessController(kGarminService, downloadLimit, syncDays)
{
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.useOAuth = false;
    ctrl.useHTTPPost = false;
    // The sign-in session lives in cookies, so requests share the cookie store instead of being
    // signed.
    ctrl.usesSharedCookieStore = true;
}

void QZGarminConnectAccessController::setAuthorizationInfo(const QVariant& info)
{
    const QVariantMap map = info.toMap();
    // Missing keys set empty strings, which authorizationInfo then reports as no authorization.
    setLoginName(map.value(kQZGarminConnectAccessInfoNameKey).toString());
    setLoginPassword(map.value(kQZGarminConnectAccessInfoPasswordKey).toString());
}

QVariant QZGarminConnectAccessController::authorizationInfo() const
{
    QMutexLocker lock(&m_loginMutex);
    if (m_loginName.isEmpty() || m_loginPassword.isEmpty())
        return QVariant();
    return QVariantMap{{kQZGarminConnectAccessInfoNameKey, m_loginName},
                       {kQZGarminConnectAccessInfoPasswordKey, m_loginPassword}};
}

QString QZGarminConnectAccessController::loginName() const
{
    QMutexLocker lock(&m_loginMutex);
    return m_loginName;
}

void QZGarminConnectAccessController::setLoginName(const QString& name)
{
    QMutexLocker lock(&m_loginMutex);
    m_loginName = name;
}

QString QZGarminConnectAccessController::loginPassword() const
{
    QMutexLocker lock(&m_loginMutex);
    return m_loginPassword;
}

void QZGarminConnectAccessController::setLoginPassword(const QString& password)
{
    QMutexLocker lock(&m_loginMutex);
    m_loginPassword = password;
}

void QZGarminConnectAccessController::rateLimit()
{
    // The stamp records when this call began, before any sleep. Example: previous 100.0 and now
    // 100.3 give wait 0.7 and a 0.7 second sleep. A stamp of 0, on the first call or after
    // resetRateLimit, never waits.
    const double now = platform::Clock::current().now().timeIntervalSinceReferenceDate();
    double previous = 0.0;
    {
        QMutexLocker lock(&garminRateLimitMutex);
        previous = garminRateLimitStamp;
        garminRateLimitStamp = now;
    }
    const double wait = kGarminRequestSpacing - (now - previous);
    if (previous > 0 && wait > 0)
        garminSleepOnClock(wait);
}

void QZGarminConnectAccessController::resetRateLimit()
{
    QMutexLocker lock(&garminRateLimitMutex);
    garminRateLimitStamp = 0.0;
}

std::optional<QString> QZGarminConnectAccessController::rateLimitedGet(const QString& url,
                                                                       const QList<QZURLParameter>& parameters)
{
    rateLimit();
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(url);
    ctrl.clearUserParameters();
    for (const QZURLParameter& parameter : parameters)
        ctrl.setUserParameter(parameter.name, parameter.value);
    // Clearing before and after keeps a ticket or a list range from carrying into the next request
    // on the shared controller.
    const std::optional<QString> text = ctrl.requestData();
    ctrl.clearUserParameters();
    return text;
}

std::optional<QString> QZGarminConnectAccessController::postLoginWithURL(const QUrl& url, const QString& formData)
{
    URLRequest request(url);
    request.httpMethod = "POST";
    request.timeoutInterval = 30.0;
    request.httpBody = formData.toUtf8();
    // The body is form-encoded with an explicit length. The origin header keeps only the sign-on
    // service's scheme and host, without path or query.
    request.setValueForHTTPHeaderField(QByteArray::number(request.httpBody.size()), "Content-Length");
    request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    const QUrl signOn(garminSignOnURL(QString()));
    request.setValueForHTTPHeaderField(signOn.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString().toUtf8(), "origin");
    const QString referer = oauthCtrl().referer;
    if (!referer.isEmpty())
        request.setValueForHTTPHeaderField(referer.toUtf8(), "Referer");
    return oauthCtrl().fetchDataUsingRequest(request);
}

std::optional<QString> QZGarminConnectAccessController::loginTicket() const
{
    // The session ticket is read from the "CASTGC" cookie set for the sign-on "/sso" address. It
    // is nullopt when that cookie is absent.
    for (const QNetworkCookie& cookie : WebCookieStore::cookiesForURL(QUrl(garminSignOnURL(QStringLiteral("/sso")))))
        if (cookie.name() == "CASTGC")
            return QString::fromUtf8(cookie.value());
    return std::nullopt;
}

bool QZGarminConnectAccessController::login_cas()
{
    const QString siteRoot = garminSiteURL(QStringLiteral("/"));
    const QString signInPage = garminSignOnURL(QStringLiteral("/sso/signin"));
    // Old cookies for the site and the sign-in page are cleared so an earlier session does not mix
    // into this login.
    clearCookieStorageForURLString(siteRoot);
    clearCookieStorageForURLString(signInPage);
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.referer = QZServiceConfiguration::serviceURL(kGarminSettingsName, QStringLiteral("Referer"));

    // The site root is requested first and its reply ignored. A failure here does not stop the
    // login.
    rateLimitedGet(siteRoot);
    const QList<QZURLParameter> signInParameters = {
        {QStringLiteral("service"), garminSiteURL(QStringLiteral("/modern"))},
        {QStringLiteral("clientId"), QStringLiteral("GarminConnect")},
        {QStringLiteral("gauthHost"), garminSignOnURL(QStringLiteral("/sso"))},
        {QStringLiteral("consumeServiceTicket"), QStringLiteral("false")}};
    // Only a failed sign-in page load ends the login at this step.
    if (!rateLimitedGet(signInPage, signInParameters)) {
        platform::logLine(QStringLiteral("Garmin Connect Error: Loading the login page failed!"));
        return false;
    }
    // The form goes only to the configured sign-on host, and only over https (or loopback).
    const QUrl formURL(signInPage + QLatin1Char('?') + QZOAuthRequestController::URLParametersWithParameters(signInParameters, true));
    const QString form = QZOAuthRequestController::URLParametersWithParameters(
        {{QStringLiteral("username"), loginName()},
         {QStringLiteral("password"), loginPassword()},
         {QStringLiteral("_eventId"), QStringLiteral("submit")},
         {QStringLiteral("embed"), QStringLiteral("true")}},
        true);
    const std::optional<QString> answer = postLoginWithURL(formURL, form);
    std::optional<QString> ticket;
    if (answer) {
        // Example: in a reply holding `x?ticket=AB"`, "ticket=" starts at 2, the value at 9 and
        // the next quote is at 11, so the ticket is "AB". With no closing quote after it there is
        // no ticket.
        const qsizetype start = answer->indexOf(QStringLiteral("ticket="));
        const qsizetype end = start < 0 ? -1 : answer->indexOf(QLatin1Char('"'), start + 7);
        if (end >= 0)
            ticket = answer->mid(start + 7, end - start - 7);
    }
    // The ticket is a credential: the log only says whether there was one.
    platform::logLine(QStringLiteral("Garmin Connect: Ticket=\"%1\"").arg(ticket ? QStringLiteral("…") : QStringLiteral("(null)")));
    if (!ticket || ticket->isEmpty()) {
        platform::logLine(QStringLiteral("Garmin Connect Error: No ticket found, login failed!"));
        return false;
    }
    const QString modern = garminSiteURL(QStringLiteral("/modern"));
    const std::optional<QString> exchanged = rateLimitedGet(modern, {{QStringLiteral("ticket"), *ticket}});
    // A missing reply or any status from 400 up fails the login. The ticket itself is never
    // written to the log.
    if (!exchanged || ctrl.lastHTTPResponseStatusCode() > 399) {
        platform::logLine(QStringLiteral("Garmin Connect Error: %1 with ticket %2 returned status %3, login failed!")
                              .arg(modern, QStringLiteral("…"))
                              .arg(ctrl.lastHTTPResponseStatusCode()));
        return false;
    }
    // Only the first non-empty location header is followed, resolved against the /modern address,
    // and fetched once.
    for (const auto& [field, value] : ctrl.responseHeaders())
        if (field.compare(QStringLiteral("location"), Qt::CaseInsensitive) == 0 && !value.isEmpty()) {
            rateLimitedGet(QUrl(modern).resolved(QUrl(value)).toString());
            break;
        }
    return true;
}

std::optional<QString> QZGarminConnectAccessController::downloadActivityListJSON(qint64 start, qint64 pageSize)
{
    // start is the zero-based offset into the list, pageSize the number of items asked for.
    return rateLimitedGet(garminSiteURL(QStringLiteral("/modern/proxy/activitylist-service/activities/search/activities")),
                          {{QStringLiteral("start"), QString::number(start)}, {QStringLiteral("limit"), QString::number(pageSize)}});
}

std::optional<QString> QZGarminConnectAccessController::downloadActivityJSONDataForActivityId(const QString& activityId,
                                                                                              bool details, bool splits)
{
    // Empty, "." and ".." ids are refused before any request is made.
    if (isGarminDotSegment(activityId)) {
        platform::logLine(QStringLiteral("Garmin Connect: skipping the unusable activity id \"%1\"").arg(activityId));
        return std::nullopt;
    }
    const QString segment = garminPathSegment(activityId);
    // details wins over splits. With details the details path is asked with a large chart size;
    // otherwise splits picks the splits path or the bare summary path.
    if (details)
        return rateLimitedGet(garminSiteURL(kGarminActivityPath.arg(segment, QStringLiteral("/details"))),
                              {{QStringLiteral("maxChartSize"), QStringLiteral("999999")}});
    return rateLimitedGet(garminSiteURL(kGarminActivityPath.arg(segment, splits ? QStringLiteral("/splits") : QString())));
}

std::optional<QStringList> QZGarminConnectAccessController::activityChildIdsForActivityId(const QString& activityId)
{
    const std::optional<QString> text = downloadActivityJSONDataForActivityId(activityId, false, false);
    if (!text)
        return std::nullopt;
    debugDumpContentForActivityId(activityId, *text, QStringLiteral("-summary"));
    const std::optional<QVariantMap> summary = dictionaryFromJSONData(*text);
    // A summary that is not an object with a numeric activityId gives nullopt. So does one without
    // a metadataDTO object holding a childIds list.
    if (!summary || !isJSONNumber(summary->value(QStringLiteral("activityId"))))
        return std::nullopt;
    const QVariant metadata = summary->value(QStringLiteral("metadataDTO"));
    const QVariant childIds = metadata.toMap().value(QStringLiteral("childIds"));
    if (metadata.typeId() != QMetaType::QVariantMap || childIds.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList ids;
    // Booleans are not taken as ids. Doubles are written without decimals or exponent, so
    // 12345678901.0 becomes "12345678901" where the default format would give "1.23457e+10".
    for (const QVariant& child : childIds.toList()) {
        if (child.typeId() == QMetaType::QString)
            ids.append(child.toString());
        else if (isJSONNumber(child) && child.typeId() != QMetaType::Bool)
            ids.append(child.typeId() == QMetaType::Double ? QString::number(child.toDouble(), 'f', 0) : child.toString());
    }
    // An empty child list counts as none, so the caller keeps the parent id.
    if (ids.isEmpty())
        return std::nullopt;
    return ids;
}

std::optional<QString> QZGarminConnectAccessController::downloadActivityJSONForId(const QString& activityId)
{
    const std::optional<QString> summary = downloadActivityJSONDataForActivityId(activityId, false, false);
    if (!summary)
        return std::nullopt;
    // The summary is required. Details and splits are fetched anyway, each waiting on rateLimit.
    const std::optional<QString> details = downloadActivityJSONDataForActivityId(activityId, true, false);
    const std::optional<QString> splits = downloadActivityJSONDataForActivityId(activityId, false, true);
    // Without details, the wrapper holds only the summary and the splits reply is dropped. With
    // details, missing splits become JSON null. Replies are inserted as raw text, so the wrapper
    // parses only if each is valid JSON.
    if (!details)
        return QStringLiteral("{ \"%1\" : { \"%2\" : %3 } }")
            .arg(kQZGarminConnectRootJSONObjectName, kQZGarminConnectActivitySummaryJSONObjectName, *summary);
    return QStringLiteral("{ \"%1\" : { \"%2\" : %3, \"%4\" : %5, \"%6\" : %7 } }")
        .arg(kQZGarminConnectRootJSONObjectName, kQZGarminConnectActivitySummaryJSONObjectName, *summary,
             kQZGarminConnectActivitySplitsJSONObjectName, splits ? *splits : QStringLiteral("null"),
             kQZGarminConnectActivityDetailsJSONObjectName, *details);
}

QStringList QZGarminConnectAccessController::filterItems(const QStringList& items, const QSet<QString>& successLog) const
{
    return itemsNotInSuccessLog(items, successLog);
}

std::optional<platform::Date> QZGarminConnectAccessController::startDateOfListItem(const QVariantMap& item)
{
    const QVariant begin = item.value(QStringLiteral("beginTimestamp"));
    // beginTimestamp is in milliseconds: 1500 becomes 1.5 seconds after the Unix epoch.
    if (isJSONNumber(begin))
        return platform::Date::fromUnixTime(begin.toDouble() / 1000.0);
    const QVariant startTime = item.value(QStringLiteral("startTimeGMT"));
    if (startTime.typeId() != QMetaType::QString)
        return std::nullopt;
    QString text = startTime.toString();
    // When the eleventh character is a space, every space becomes 'T', so the 'T'-joined form
    // reaches dateWithGPSTimeStamp.
    if (text.size() > 10 && text[10] == QLatin1Char(' '))
        text.replace(QLatin1Char(' '), QLatin1Char('T'));
    return dateWithGPSTimeStamp(text, false);
}

std::optional<QStringList> QZGarminConnectAccessController::downloadActivityList()
{
    QSet<QString> ids;
    // Offsets run 0, 100, 200 and so on. A failed request or a short page ends the loop.
    for (qint64 start = 0;; start += kGarminPageSize) {
        qsizetype pageItems = 0;
        std::optional<QString> text = downloadActivityListJSON(start, kGarminPageSize);
        const int status = oauthCtrl().lastHTTPResponseStatusCode();
        // 401 or 403 marks the login failed and drops the reply, so the check after the page
        // returns nullopt.
        if (status == 401 || status == 403) {
            setLoginFailed(true);
            text.reset();
        }
        if (text) {
            // "%.3lld" pads the offset to at least three digits: offset 0 gives "000-100".
            debugDumpContentForActivityId(QStringLiteral("list"), *text,
                                          QString::asprintf("%.3lld-%lld", start, kGarminPageSize));
            const QVariantList items = arrayFromJSONData(*text).value_or(QVariantList());
            pageItems = items.size();
            for (const QVariant& entry : items) {
                if (entry.typeId() != QMetaType::QVariantMap)
                    continue;
                const QVariantMap item = entry.toMap();
                const QVariant activityId = item.value(QStringLiteral("activityId"));
                if (!isJSONNumber(activityId) || activityId.typeId() == QMetaType::Bool)
                    continue;
                const QString id = activityId.typeId() == QMetaType::Double ? QString::number(activityId.toDouble(), 'f', 0)
                                                                            : activityId.toString();
                // With a cut-off date, items with no readable start or starting before it are
                // skipped. Items exactly at the cut-off are kept.
                if (cutOffDate()) {
                    const std::optional<platform::Date> date = startDateOfListItem(item);
                    if (!date || *date < *cutOffDate())
                        continue;
                }
                // Each listed item costs one summary request to look for children, and children
                // replace their parent. The set drops duplicates, and the returned order is not
                // defined.
                if (const std::optional<QStringList> children = activityChildIdsForActivityId(id))
                    for (const QString& child : *children)
                        ids.insert(child);
                else
                    ids.insert(id);
            }
        }
        if (canceled() || loginFailed())
            return std::nullopt;
        if (pageItems < kGarminPageSize)
            break;
    }
    if (ids.isEmpty())
        return std::nullopt;
    return QStringList(ids.begin(), ids.end());
}

std::optional<QVariantList> QZGarminConnectAccessController::downloadActivities(const QStringList& ids,
                                                                                QSet<QString>& successLog)
{
    const QString step = platform::localized(QStringLiteral("CLOUD:GC:DL_Activities"));
    QVariantList collected;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        sendDownloadStepCompletedNotification(step, i, ids.size());
        const QString& id = ids[i];
        if (const std::optional<QString> wrapper = downloadActivityJSONForId(id)) {
            platform::logLine(QStringLiteral("Downloaded item: %1").arg(id));
            debugDumpContentForActivityId(id, *wrapper, QString());
            const QByteArray bytes = wrapper->toUtf8();
            successLog.insert(id);
            // In background mode each activity is sent as it arrives and the success log saved
            // after each one. Nothing is collected then, so the result is nullopt. Otherwise the
            // UTF-8 bytes are gathered for doDownload.
            if (sendsIndividualObjectsOnBackgroundThread()) {
                updateDownloadStateWithKey(kQZGarminConnectDownloadStateSuccessfullyRetrievedActivities,
                                           codedSuccessLog(successLog));
                sendDownloadedObjectOnBackgroundThread(bytes);
            } else {
                collected.append(bytes);
            }
        } else {
            // A failed item stays out of the success log, so a later download asks for it again.
            platform::logLine(QStringLiteral("Error: Failed to download item: %1").arg(id));
        }
        // Cancelling discards what was collected. Items already sent in background mode stay sent
        // and logged.
        if (canceled())
            return std::nullopt;
    }
    sendDownloadStepCompletedNotification(step, ids.size(), ids.size());
    if (collected.isEmpty())
        return std::nullopt;
    return collected;
}

bool QZGarminConnectAccessController::doDownload()
{
    platform::logLine(QStringLiteral("Starting Garmin Connect download"));
    sendDownloadStepCompletedNotification(platform::localized(QStringLiteral("CLOUD:GC:DL_User")), 0, 0);
    bool success = false;
    // A failed login is recorded rather than returned, so the loginFailed() checks below cover
    // both this and the 401/403 case from the list.
    if (!login_cas())
        setLoginFailed(true);
    if (!canceled() && !loginFailed()) {
        sendDownloadStepCompletedNotification(platform::localized(QStringLiteral("CLOUD:GC:DL_List")), 0, 0);
        QSet<QString> successLog = successLogForKey(kQZGarminConnectDownloadStateSuccessfullyRetrievedActivities);
        platform::logLine(QStringLiteral("Getting activity list"));
        const std::optional<QStringList> listed = downloadActivityList();
        if (!loginFailed() && !canceled()) {
            // Items already in the success log are left out. An empty remainder downloads nothing
            // and leaves success false.
            const QStringList wanted = listed ? filterItems(*listed, successLog) : QStringList();
            if (!wanted.isEmpty()) {
                const std::optional<QVariantList> objects = downloadActivities(wanted, successLog);
                if (!canceled()) {
                    setOutputDataObjects(objects.value_or(QVariantList()));
                    success = objects.has_value();
                }
            }
            // In collected mode the success log is saved once here, even when nothing was
            // downloaded.
            if (!canceled() && !sendsIndividualObjectsOnBackgroundThread())
                updateDownloadStateWithKey(kQZGarminConnectDownloadStateSuccessfullyRetrievedActivities,
                                           codedSuccessLog(successLog));
        }
    }
    // A failed login overrides any result and is logged with a hint for the user.
    if (loginFailed()) {
        platform::logLine(QStringLiteral(
            "Error: Login failed, use \"Login and Import from Garmin Connect…\" and check your user credentials."));
        success = false;
    }
    platform::logLine(QStringLiteral("Garmin Connect download finished"));
    return success;
}

void QZGarminConnectAccessController::debugDumpContentForActivityId(const QString& activityId, const QString& json,
                                                                    const QString& suffix) const
{
    const QString folder = garminDebugFolder();
    // QSaveFile replaces the target only on commit. The path is logged even if opening failed.
    if (!QFileInfo(folder).isDir())
        return;
    const QString path = folder + garminSafeFileName(activityId + suffix) + QStringLiteral(".json");
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(json.toUtf8());
        file.commit();
    }
    platform::logLine(QStringLiteral("Garmin Connect Download: File saved at path: %1").arg(path));
}
