/*
 * Connects to Fitbit through the OAuth 2 implicit grant in the user's browser and downloads the
 * last month of weight and body-fat logs. startAuthorization records a fresh state and opens the
 * login address. The application later posts the returned address as a notification, which is
 * accepted only when its state matches, and its token goes on the shared request controller.
 * doDownload fetches both logs and pairs each weight entry with the fat entry of the same log id.
 * Each dated measure then passes through importHistoryEntry into the list handed on as output.
 */
#include "framework/services/QZFitbitAccessController.h"

#include "framework/controls/QZLinkOpener.h"
#include "framework/services/QZOAuthState.h"
#include "framework/services/QZServiceConfiguration.h"
#include "platform/core/Calendar.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

#include <QJsonDocument>

namespace {

const QString kFitbitService = QStringLiteral("Fitbit");

// A JSON reply read as the readers do: an object or an array, nothing else.
QVariant fitbitJSONValue(const std::optional<QString>& text)
{
    // No text, a parse error or a null document all give an invalid QVariant, which doDownload
    // treats as no log.
    if (!text)
        return QVariant();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return QVariant();
    return document.toVariant();
}

// The value of one field of the callback's fragment ("name=value" pairs after "#").
std::optional<QString> fitbitFragmentValue(const QString& text, const QString& name)
{
    // Example: for "x#access_token=abc&state=s1" and name "state", the pairs are
    // "access_token=abc" and "state=s1", giving "s1". Text with no '#' gives nullopt.
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return std::nullopt;
    for (const QString& pair : text.mid(hash + 1).split(QLatin1Char('&'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // Only the first '=' splits, so "a=b=c" gives "b=c" for "a". A pair starting with '=' or
        // lacking one is skipped, and the first match wins.
        if (equals > 0 && pair.left(equals) == name)
            return pair.mid(equals + 1);
    }
    return std::nullopt;
}

} // namespace

QZFitbitAccessController::QZFitbitAccessController(const QString& consumerKey, qint64 downloadLimit, qint64 syncDays,
                                                   const QString& consumerSecret,
                                                   QZAuthorizationAccessControllerDelegate* delegate,
                                                   const QString& callbackURLString)
    : QZCloudAccessController(kFitbitService, downloadLimit, syncDays, consumerKey, consumerSecret, delegate,
                              callbackURLString, QStringLiteral("oauth_verifier")),
      m_dateFormatter(std::make_unique<platform::DateFormatter>())
{
    // Reads the joined "date time" text that processFitbitWeightLog builds from each entry.
    m_dateFormatter->setDateFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    oauthCtrl().useOAuth = false;
    oauthAuthorizeController().setAuthorizationDelegate(this);
    // The observation is held in a member so the callback reaches this object only while it lives.
    // The destructor resets it before cancelling queued calls.
    m_tokenObservation = platform::NotificationCenter::defaultCenter().observe(
        kReceivedFitbitAuthorizationTokenResponseNotificationName, nullptr,
        [this](const platform::Notification& notification) { fitbitAuthorizationTokenResponseNotification(notification); });
}

QZFitbitAccessController::~QZFitbitAccessController()
{
    m_tokenObservation.reset();
    platform::MainQueue::cancelAll(this);
}

QStringList QZFitbitAccessController::requiredCredentials() const
{
    return {const_cast<QZFitbitAccessController*>(this)->oauthCtrl().consumerKey()};
}

// ---- Login

void QZFitbitAccessController::startAuthorization()
{
    // A new state replaces any earlier one, so an answer to an older login no longer matches.
    m_pendingState = QZOAuthState::makeState();
    // Joined, not formatted: the encoded redirect holds "%2"-like escapes.
    const QString address = QZServiceConfiguration::serviceURL(kFitbitService, QStringLiteral("Site"))
        + QStringLiteral("/oauth2/authorize?response_type=token&client_id=")
        + QString::fromLatin1(QUrl::toPercentEncoding(oauthCtrl().consumerKey()))
        + QStringLiteral("&redirect_uri=tarvik-fitbit%3A%2F%2Fat&scope=weight&expires_in=31536000&state=") + m_pendingState;
    // If the link cannot be opened, clearing the state makes later notifications be ignored, and
    // the login ends as failed.
    if (!QZLinkOpener::openLink(address)) {
        m_pendingState.clear();
        tellDelegateLoginEnded(false);
    }
}

void QZFitbitAccessController::fitbitAuthorizationTokenResponseNotification(const platform::Notification& notification)
{
    // Any local program can open a "tarvik-fitbit:" address: only the answer to this
    // controller's own pending login counts.
    if (m_pendingState.isEmpty())
        return;
    const QString text = notification.userInfo.value(kReceivedFitbitAuthorizationTokenResponseKeyName).toString();
    const std::optional<QString> state = fitbitFragmentValue(text, QStringLiteral("state"));
    if (!state || !QZOAuthState::statesMatch(m_pendingState, *state)) {
        platform::logLine(QStringLiteral("Fitbit: authorization answer without this login's state ignored"));
        return;
    }
    // Cleared before the token is read, so a second answer to the same login is ignored.
    m_pendingState.clear();
    // The token field may open the fragment or follow another field.
    const std::optional<QString> token = fitbitFragmentValue(text, QStringLiteral("access_token"));
    if (token && !token->trimmed().isEmpty())
        oauthCtrl().setToken(QZOAuthToken::tokenWithKey(token->trimmed(), std::nullopt));
    // Success means any token is held afterwards. That includes one set before this login when the
    // answer carried none.
    tellDelegateLoginEnded(authorizationInfo().isValid());
}

void QZFitbitAccessController::setAuthorizationInfo(const QVariant& info)
{
    // Only a non-empty token replaces the current one, and it never carries an expiry.
    const QString token = info.toMap().value(kQZFitbitAccessInfoTokenKeyKey2).toString();
    if (!token.isEmpty())
        oauthCtrl().setToken(QZOAuthToken::tokenWithKey(token, std::nullopt));
}

QVariant QZFitbitAccessController::authorizationInfo() const
{
    const std::optional<QZOAuthToken>& token = const_cast<QZFitbitAccessController*>(this)->oauthCtrl().token();
    if (!token || token->key().isEmpty())
        return QVariant();
    return QVariantMap{{kQZFitbitAccessInfoTokenKeyKey2, token->key()}};
}

void QZFitbitAccessController::authorizeWindowControllerDidCancel(QZOAuthAuthorizeWindowController&)
{
    oauthCtrl().clearToken();
    oauthCtrl().clearUserParameters();
    tellDelegateLoginEnded(false);
}

void QZFitbitAccessController::authorizeWindowControllerFoundParameterNamed(QZOAuthAuthorizeWindowController&,
                                                                            const QString& name, const QString& value)
{
    oauthCtrl().setUserParameter(name, value);
    // The parameter stays on the request controller, and concludeAuthorization is queued half a
    // second later with this as owner.
    platform::MainQueue::after(0.5, [this, value] { concludeAuthorization(value); }, this);
}

void QZFitbitAccessController::authorizeWindowControllerDidNotFindParameterInCallback(
    QZOAuthAuthorizeWindowController& controller)
{
    controller.dismissSheet();
    tellDelegateLoginEnded(false);
}

// ---- Logs

std::optional<QString> QZFitbitAccessController::getMeasurementData(int kind)
{
    if (needsAuthorization())
        return std::nullopt;
    const platform::Calendar calendar = platform::Calendar::current();
    const platform::Date now = platform::Clock::current().now();
    // The range runs one calendar month back to now. Kind 1 asks for ".../body/log/fat/date/<month
    // ago>/<today>.json"; any other kind asks for the weight log.
    const platform::Date monthAgo = calendar.dateByAddingUnit(platform::CalendarUnitMonth, -1, now);
    platform::DateFormatter day;
    day.setDateFormat(QStringLiteral("yyyy-MM-dd"));
    QZOAuthRequestController& ctrl = oauthCtrl();
    ctrl.setURLString(QZServiceConfiguration::serviceURL(kFitbitService, QStringLiteral("API"))
                      + QStringLiteral("/1/user/-/body/log/%1/date/%2/%3.json")
                            .arg(kind == 1 ? QStringLiteral("fat") : QStringLiteral("weight"),
                                 day.stringFromDate(monthAgo), day.stringFromDate(now)));
    ctrl.clearUserParameters();
    ctrl.setAuthorizationCallbackURL(QString());
    // The token goes in a bearer Authorization header: no signing, no POST, no callback address.
    ctrl.useOAuth = ctrl.useHTTPPost = false;
    ctrl.useBearerAuthorizationHeaderForRequest = true;
    return requestAPIText();
}

std::optional<QVariant> QZFitbitAccessController::fatFromLog(const QVariantMap& fatLog, const QVariant& logId)
{
    const QVariant entries = fatLog.value(QStringLiteral("fat"));
    // A non-numeric log id or a "fat" value that is not a list gives nullopt.
    if (!isJSONNumber(logId) || entries.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    std::optional<QVariant> fat;
    for (const QVariant& entry : entries.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = entry.toMap();
        const QVariant id = map.value(QStringLiteral("logId"));
        // Ids compare as doubles, and each later match overwrites the earlier one, so the last
        // match wins.
        if (isJSONNumber(id) && id.toDouble() == logId.toDouble())
            fat = map.value(QStringLiteral("fat"));
    }
    return fat;
}

void QZFitbitAccessController::processFitbitWeightLog(const QVariantMap& weightLog,
                                                      const std::optional<QVariantMap>& fatLog)
{
    const QVariant entries = weightLog.value(QStringLiteral("weight"));
    if (entries.typeId() != QMetaType::QVariantList)
        return;
    for (const QVariant& entryValue : entries.toList()) {
        if (entryValue.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap entry = entryValue.toMap();
        const QVariant date = entry.value(QStringLiteral("date"));
        const QVariant time = entry.value(QStringLiteral("time"));
        const QVariant weight = entry.value(QStringLiteral("weight"));
        // Entries lacking a text date, a text time or a numeric weight are skipped. So are those
        // whose joined "date time" the formatter cannot read.
        if (date.typeId() != QMetaType::QString || time.typeId() != QMetaType::QString || !isJSONNumber(weight))
            continue;
        const std::optional<platform::Date> when =
            m_dateFormatter->dateFromString(QStringLiteral("%1 %2").arg(date.toString(), time.toString()));
        if (!when)
            continue;
        QVariantMap measure{{QStringLiteral("date"), QVariant::fromValue(*when)}, {QStringLiteral("weight"), weight}};
        // "fatpct" is added only when a fat log exists and its match for this entry's logId is
        // numeric.
        if (fatLog)
            if (const std::optional<QVariant> fat = fatFromLog(*fatLog, entry.value(QStringLiteral("logId")));
                fat && isJSONNumber(*fat))
                measure.insert(QStringLiteral("fatpct"), *fat);
        importHistoryEntry(measure);
    }
}

void QZFitbitAccessController::importHistoryEntry(const QVariantMap& entry)
{
    const platform::Date date = entry.value(QStringLiteral("date")).value<platform::Date>();
    // An entry at or before the cut-off date is dropped; only later ones are kept.
    if (cutOffDate() && date.timeIntervalSinceDate(*cutOffDate()) <= 0)
        return;
    // Tracks the newest accepted date whatever order the entries arrive in.
    if (!m_latestEntryDate || date.timeIntervalSinceDate(*m_latestEntryDate) > 0)
        m_latestEntryDate = date;
    m_history.append(entry);
}

bool QZFitbitAccessController::doDownload()
{
    sendDownloadStepCompletedNotification(platform::localized(QStringLiteral("CLOUD:FB:DL_Data")), 0, 0);
    const std::optional<QString> weightText = getMeasurementData(0);
    // Without a weight reply the download fails at once, and the fat log is never requested.
    if (!weightText)
        return false;
    const std::optional<QString> fatText = getMeasurementData(1);
    const QVariant weight = fitbitJSONValue(weightText);
    const QVariant fat = fitbitJSONValue(fatText);
    // With a fat object the weight log is read with fat values. With a missing or unreadable fat
    // reply it is read without them. A fat reply that parses to an array leaves the weight log
    // unread.
    if (weight.typeId() == QMetaType::QVariantMap) {
        if (fat.typeId() == QMetaType::QVariantMap)
            processFitbitWeightLog(weight.toMap(), fat.toMap());
        else if (!fat.isValid())
            processFitbitWeightLog(weight.toMap(), std::nullopt);
    }
    // Nothing imported, whether filtered out, empty or unreadable, counts as a failed download.
    if (m_history.isEmpty())
        return false;
    setOutputDataObjects(m_history);
    return true;
}
