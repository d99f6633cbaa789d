/*
 * Runs a service's download on the shared operation queue and reports it back to a download
 * delegate. startDownload clears the cancel flag and queues downloadInBackground, which announces
 * the start synchronously on the main thread, runs doDownload only when the service is configured,
 * and posts the end asynchronously. Progress goes out either as a notification or through the
 * delegate, and in the delegate case the download thread waits for the main thread. The download
 * state is a coded dictionary whose values are sets of ids already fetched; downloadListedFiles
 * reads it to skip those ids and writes it back. Fields both threads touch sit behind m_mutex or
 * are atomic.
 */
#include "framework/services/QZCloudAccessController.h"

#include "framework/common/WebCookieStore.h"
#include "framework/services/QZServiceConfiguration.h"
#include "platform/core/Calendar.h"
#include "platform/core/Clock.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

// The service name is also the base's service key, and the cut-off day is fixed once here, not at
// each download.
QZCloudAccessController::QZCloudAccessController(const QString& serviceName, qint64 downloadLimit, qint64 syncDays,
                                                 const QString& consumerKey, const QString& consumerSecret,
                                                 QZAuthorizationAccessControllerDelegate* delegate,
                                                 const QString& callbackURLString, const QString& callbackParameterName)
    : QZAuthorizationAccessController(consumerKey, consumerSecret, delegate, callbackURLString, callbackParameterName,
                                      serviceName),
      m_serviceName(serviceName),
      m_downloadLimit(downloadLimit),
      m_cutOffDate(cutOffDateForSyncDays(syncDays))
{
}

QZCloudAccessController::~QZCloudAccessController() = default;

// Example: syncDays 7 at 15:30 today keeps only year, month and day, so the date is midnight
// today, then midnight seven days earlier.
std::optional<platform::Date> QZCloudAccessController::cutOffDateForSyncDays(qint64 syncDays)
{
    if (syncDays <= 0)
        return std::nullopt;
    const platform::Calendar calendar = platform::Calendar::current();
    const platform::DateComponents today = calendar.components(platform::Clock::current().now());
    platform::DateComponents day;
    day.year = today.year;
    day.month = today.month;
    day.day = today.day;
    return calendar.dateByAddingUnit(platform::CalendarUnitDay, -syncDays, calendar.dateFromComponents(day));
}

void QZCloudAccessController::startDownload()
{
    // Reset before queuing so a stop from an earlier run does not end this one at once; the queued
    // block holds only this pointer, so the controller must outlive it.
    m_canceled = false;
    platform::sharedOperationQueue().addOperationWithBlock([this] { downloadInBackground(); });
}

void QZCloudAccessController::downloadInBackground()
{
    // Synchronous, so the delegate hears of the start before any step from this thread.
    platform::MainQueue::sync([this] { sendDownloadStartedNotificationOnMainThread(); });
    bool success = false;
    if (isConfigured()) {
        success = doDownload();
    } else {
        const QString message = QZServiceConfiguration::notConfiguredMessage(m_serviceName);
        // With no credentials the run reports one step whose task name is the user's message, then
        // ends with false.
        sendDownloadStepCompletedNotification(message, 0, 0);
    }
    // Not waited for: the controller may be let go in the callback.
    platform::MainQueue::async([this, success] { sendDownloadEndedNotificationOnMainThread(success); });
}

void QZCloudAccessController::sendDownloadStartedNotificationOnMainThread()
{
    if (QZCloudAccessControllerDownloadDelegate* delegate = downloadDelegate())
        delegate->cloudAccessControllerDidStartDownload(*this);
}

void QZCloudAccessController::sendDownloadEndedNotificationOnMainThread(bool success)
{
    if (QZCloudAccessControllerDownloadDelegate* delegate = downloadDelegate())
        delegate->cloudAccessControllerDidFinishDownload(*this, success);
}

void QZCloudAccessController::sendDownloadStepCompletedNotificationOnMainThread()
{
    if (QZCloudAccessControllerDownloadDelegate* delegate = downloadDelegate())
        delegate->cloudAccessControllerDidCompleteDownloadStep(*this);
}

// With notifications, step 3 of 12 posts 0.25, a total of 0 posts 0, and a step past the total is
// clamped to 1; that path leaves the task name, step and total fields unchanged.
void QZCloudAccessController::sendDownloadStepCompletedNotification(const QString& taskName, qint64 step, qint64 total)
{
    if (m_usesProgressNotifications) {
        const double fraction = total < 1 ? 0.0 : std::clamp(double(step) / double(total), 0.0, 1.0);
        platform::NotificationCenter::defaultCenter().post(
            kQZCloudAccessControllerProgressNotificationName, nullptr,
            {{kQZCloudAccessControllerProgressTitleKeyName, taskName},
             {kQZCloudAccessControllerProgressPercentKeyName, fraction}});
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_currentTaskName = taskName;
    }
    m_progressStep = step;
    m_totalSteps = total;
    // Called directly on the main thread instead of being dispatched to the thread already
    // running.
    if (platform::MainQueue::isMainThread())
        sendDownloadStepCompletedNotificationOnMainThread();
    else
        platform::MainQueue::sync([this] { sendDownloadStepCompletedNotificationOnMainThread(); });
}

void QZCloudAccessController::sendDownloadedObjectOnBackgroundThread(const QVariant& object, const QVariant& contextInfo)
{
    if (QZCloudAccessControllerDownloadDelegate* delegate = downloadDelegate())
        delegate->cloudAccessControllerDidFinishDownloadOfObject(*this, object, contextInfo);
}

void QZCloudAccessController::sendDownloadedObjectsIgnored(const QVariantList& objects, const QVariant& contextInfo)
{
    if (QZCloudAccessControllerDownloadDelegate* delegate = downloadDelegate())
        delegate->cloudAccessControllerDidIgnoreObjects(*this, objects, contextInfo);
}

// The whole read and rewrite is under the lock so concurrent updates lose no keys. Non-dictionary
// state counts as empty. Example: {a: X} with key b gives {a: X, b: obj}; with key a gives {a:
// obj}; key order is kept and a new key goes last.
void QZCloudAccessController::updateDownloadStateWithKey(const QString& key, const platform::CodedValue& object)
{
    QMutexLocker lock(&m_mutex);
    QList<platform::CodedValue> keys;
    QList<platform::CodedValue> values;
    if (m_downloadState.kind() == platform::CodedValue::Kind::Dictionary) {
        keys = m_downloadState.items();
        values = m_downloadState.values();
    }
    const qsizetype at = keys.indexOf(platform::CodedValue(key));
    if (at < 0) {
        keys.append(platform::CodedValue(key));
        values.append(object);
    } else {
        values[at] = object;
    }
    m_downloadState = platform::CodedValue::dictionary(keys, values);
}

// Only a list or set under the key counts; string and number ids become strings (12345 gives
// "12345") and other items are skipped.
QSet<QString> QZCloudAccessController::successLogForKey(const QString& key) const
{
    QSet<QString> log;
    if (m_resyncEverything)
        return log;
    const platform::CodedValue state = downloadState();
    const platform::CodedValue ids = state.kind() == platform::CodedValue::Kind::Dictionary ? state.valueForKey(key)
                                                                                           : platform::CodedValue();
    if (ids.isCollection() && ids.kind() != platform::CodedValue::Kind::Dictionary)
        for (const platform::CodedValue& id : ids.items())
            if (id.kind() == platform::CodedValue::Kind::String || id.kind() == platform::CodedValue::Kind::Number)
                log.insert(id.scalar().toString());
    return log;
}

// Sorted so the same ids always code in the same order: {"b", "a"} gives the set ["a", "b"].
platform::CodedValue QZCloudAccessController::codedSuccessLog(const QSet<QString>& ids)
{
    QStringList sorted(ids.begin(), ids.end());
    sorted.sort();
    QList<platform::CodedValue> items;
    for (const QString& id : sorted)
        items.append(platform::CodedValue(id));
    return platform::CodedValue::set(items);
}

// Example: available [1, 2, 3] with log {2} gives [1, 3] in the original order and logs 3, 1 and
// 2.
QStringList QZCloudAccessController::itemsNotInSuccessLog(const QStringList& available, const QSet<QString>& log)
{
    QStringList remaining;
    for (const QString& id : available)
        if (!log.contains(id))
            remaining.append(id);
    platform::logLine(QStringLiteral("Items available: %1; already downloaded: %2; will download: %3")
                          .arg(available.size())
                          .arg(available.size() - remaining.size())
                          .arg(remaining.size()));
    return remaining;
}

// The listing step goes out as 0 of 0. Each fetched item is added to the log, dumped, then either
// handed over at once or collected; a failed item is only logged, so its id stays out of the log
// and is fetched again next run. A cancel stops the loop before the next item.
bool QZCloudAccessController::downloadListedFiles(
    const QString& stateKey, const std::function<std::optional<QVariantList>(const QSet<QString>&)>& list,
    const std::function<ListedFile(const QVariantMap&)>& fetch, const std::function<void(const QString&, const QByteArray&)>& dump)
{
    const QString activitiesStep = platform::localized(QStringLiteral("CLOUD:SV:DL_Activities"));
    sendDownloadStepCompletedNotification(platform::localized(QStringLiteral("CLOUD:SV:DL_List")), 0, 0);
    QSet<QString> successLog = successLogForKey(stateKey);
    std::optional<QVariantList> items;
    if (!canceled()) {
        platform::logLine(QStringLiteral("Getting activity list"));
        items = list(successLog);
    }
    QVariantList files;
    for (qsizetype i = 0; items && i < items->size() && !canceled(); ++i) {
        sendDownloadStepCompletedNotification(activitiesStep, i, items->size());
        const ListedFile file = fetch(items->at(i).toMap());
        if (file.id && file.data) {
            platform::logLine(QStringLiteral("Downloaded item: %1").arg(*file.id));
            successLog.insert(*file.id);
            dump(*file.id, *file.data);
            if (sendsIndividualObjectsOnBackgroundThread()) {
                // Saved before the hand-over, so the state already holds this id when the delegate
                // gets the file.
                updateDownloadStateWithKey(stateKey, codedSuccessLog(successLog));
                sendDownloadedObjectOnBackgroundThread(*file.data);
            } else {
                files.append(*file.data);
            }
        } else {
            platform::logLine(
                QStringLiteral("Error: Failed to download item: %1").arg(file.id.value_or(QStringLiteral("(null)"))));
        }
    }
    // In collect mode a cancelled or failed listing keeps the old log, since the collected files
    // are never handed over and must be fetched again.
    if (items && !canceled() && !sendsIndividualObjectsOnBackgroundThread())
        updateDownloadStateWithKey(stateKey, codedSuccessLog(successLog));
    if (canceled())
        return false;
    if (items)
        sendDownloadStepCompletedNotification(activitiesStep, items->size(), items->size());
    if (sendsIndividualObjectsOnBackgroundThread())
        return false;
    setOutputDataObjects(files);
    return true;
}

void QZCloudAccessController::writeDebugDump(const QString& name, const QByteArray& data) const
{
    // The folder is never created: dumps happen only when someone has made it.
    const QDir folder(QDir(QDir::homePath()).filePath(QStringLiteral("Tarvik-Debug/") + m_serviceName));
    if (!QFileInfo(folder.path()).isDir())
        return;
    // Only a plain name inside the folder: ids from the service may hold anything.
    QString safe;
    for (const QChar c : name)
        safe += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.')) ? c
                                                                                                                  : QLatin1Char('_');
    // Leading dots become underscores, so "..x" gives "__x" and no hidden or parent name results;
    // "a/b:c" already gave "a_b_c".
    while (safe.startsWith(QLatin1Char('.')))
        safe.replace(0, 1, QLatin1Char('_'));
    if (safe.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so no
    // half-written dump is left.
    QSaveFile file(folder.filePath(safe.left(200)));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(data);
        file.commit();
    }
}

std::optional<QVariantMap> QZCloudAccessController::dictionaryFromJSONData(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A valid JSON array at the top also gives no value here.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

std::optional<QVariantMap> QZCloudAccessController::dictionaryFromJSONData(const QString& text, const QStringList& keys)
{
    const std::optional<QVariantMap> all = dictionaryFromJSONData(text);
    if (!all)
        return std::nullopt;
    QVariantMap picked;
    for (const QString& key : keys)
        if (all->contains(key))
            picked.insert(key, all->value(key));
    // No value rather than an empty map when none of the keys is there: {"id": 1, "x": 2} with
    // [id, name] gives {id: 1}, with [name] nothing.
    if (picked.isEmpty())
        return std::nullopt;
    return picked;
}

std::optional<QVariantList> QZCloudAccessController::arrayFromJSONData(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array().toVariantList();
}

bool QZCloudAccessController::isJSONNumber(const QVariant& value)
{
    // Numbers read from JSON arrive as Double and booleans as Bool; Int and LongLong cover values
    // set from code. A numeric string is not a number.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return true;
    default:
        return false;
    }
}

void QZCloudAccessController::clearCookieStorageForURLString(const QString& url)
{
    WebCookieStore::deleteCookiesForURL(QUrl(url));
}

// These accessors copy under the lock, so the main thread gets a whole value while the download
// thread may be writing.
QString QZCloudAccessController::currentTaskName() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentTaskName;
}

QVariantList QZCloudAccessController::outputDataObjects() const
{
    QMutexLocker lock(&m_mutex);
    return m_outputDataObjects;
}

void QZCloudAccessController::setOutputDataObjects(const QVariantList& objects)
{
    QMutexLocker lock(&m_mutex);
    m_outputDataObjects = objects;
}

platform::CodedValue QZCloudAccessController::downloadState() const
{
    QMutexLocker lock(&m_mutex);
    return m_downloadState;
}

void QZCloudAccessController::setDownloadState(const platform::CodedValue& state)
{
    QMutexLocker lock(&m_mutex);
    m_downloadState = state;
}

QVariantMap QZCloudAccessController::extraData() const
{
    QMutexLocker lock(&m_mutex);
    return m_extraData;
}

void QZCloudAccessController::setExtraData(const QVariantMap& data)
{
    QMutexLocker lock(&m_mutex);
    m_extraData = data;
}
