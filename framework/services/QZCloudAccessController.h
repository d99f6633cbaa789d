#pragma once

#include "framework/services/QZAuthorizationAccessController.h"
#include "platform/archive/CodedValue.h"
#include "platform/core/Date.h"

#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <optional>

class QZCloudAccessController;

// Posted instead of the step callback when a controller uses progress notifications: the task
// name and the fraction done (0 to 1; 0 while the total is unknown).
inline const QString kQZCloudAccessControllerProgressNotificationName =
    QStringLiteral("kQZCloudAccessControllerProgressNotificationName");
inline const QString kQZCloudAccessControllerProgressTitleKeyName =
    QStringLiteral("kQZCloudAccessControllerProgressTitleKeyName");
inline const QString kQZCloudAccessControllerProgressPercentKeyName =
    QStringLiteral("kQZCloudAccessControllerProgressPercentKeyName");

// What a service downloader reports to its owner. Start, step and end arrive on the main
// thread; each downloaded object arrives on the download thread.
class QZCloudAccessControllerDownloadDelegate {
public:
    virtual ~QZCloudAccessControllerDownloadDelegate() = default;
    virtual void cloudAccessControllerDidStartDownload(QZCloudAccessController& controller) = 0;
    // The receiver reads currentTaskName, progressStep and totalSteps.
    virtual void cloudAccessControllerDidCompleteDownloadStep(QZCloudAccessController& controller) = 0;
    // The last message of a run; the receiver takes outputDataObjects and downloadState.
    virtual void cloudAccessControllerDidFinishDownload(QZCloudAccessController& controller, bool success) = 0;
    // The receiver imports the object (a list, or one object) before it returns.
    virtual void cloudAccessControllerDidFinishDownloadOfObject(QZCloudAccessController& controller,
                                                                const QVariant& object, const QVariant& contextInfo) = 0;
    virtual void cloudAccessControllerDidIgnoreObjects(QZCloudAccessController&, const QVariantList&, const QVariant&)
    {
    }
};

// What every downloading service shares: the background run on the shared queue, progress,
// the hand-over of downloaded objects, the download state (the ids already fetched), the
// success-log filter, debug dumps and small JSON readers.
class QZCloudAccessController : public QZAuthorizationAccessController {
public:
    QZCloudAccessController(const QString& serviceName, qint64 downloadLimit, qint64 syncDays,
                            const QString& consumerKey = {}, const QString& consumerSecret = {},
                            QZAuthorizationAccessControllerDelegate* delegate = nullptr,
                            const QString& callbackURLString = {}, const QString& callbackParameterName = {});
    ~QZCloudAccessController() override;

    // The start of the day `syncDays` days before today; none for 0 days and below.
    static std::optional<platform::Date> cutOffDateForSyncDays(qint64 syncDays);

    // Main thread: runs downloadInBackground on the shared operation queue.
    virtual void startDownload();
    virtual void stopDownload() { m_canceled = true; }
    void downloadInBackground();
    // Each service's download; answers NO when it produced nothing, failed or was cancelled.
    virtual bool doDownload() { return false; }
    virtual QVariantList limitDownloadedItems(const QVariantList& items) { return items; }

    void sendDownloadStartedNotificationOnMainThread();
    void sendDownloadEndedNotificationOnMainThread(bool success);
    void sendDownloadStepCompletedNotificationOnMainThread();
    // Progress of the download thread: waits until the delegate has shown it.
    void sendDownloadStepCompletedNotification(const QString& taskName, qint64 step, qint64 total);
    void sendDownloadedObjectOnBackgroundThread(const QVariant& object, const QVariant& contextInfo = {});
    void sendDownloadedObjectsIgnored(const QVariantList& objects, const QVariant& contextInfo = {});

    // The state with `key` set to `object` (a one-entry dictionary when there was none).
    void updateDownloadStateWithKey(const QString& key, const platform::CodedValue& object);
    // The ids already imported under `key`: empty when resyncing everything or when none.
    QSet<QString> successLogForKey(const QString& key) const;
    static platform::CodedValue codedSuccessLog(const QSet<QString>& ids);
    // Drops the ids in the log and logs how many are left to fetch.
    static QStringList itemsNotInSuccessLog(const QStringList& available, const QSet<QString>& log);

    // The run of the services that list their activities and fetch each as one file: progress
    // per item, the success log under `stateKey`, a dump of each file, and the files handed over
    // one by one (the state saved first) or kept as the output. `list` answers the items still
    // to fetch, nothing when listing failed; `fetch` answers an item's id and file, when it has
    // them. Answers NO when cancelled or when the files went out one by one.
    struct ListedFile {
        std::optional<QString> id;
        std::optional<QByteArray> data;
    };
    bool downloadListedFiles(const QString& stateKey, const std::function<std::optional<QVariantList>(const QSet<QString>&)>& list,
                             const std::function<ListedFile(const QVariantMap&)>& fetch,
                             const std::function<void(const QString&, const QByteArray&)>& dump);

    // Writes raw service data to "Tarvik-Debug/<service>/<name>" in the home folder, only when
    // that folder exists; errors are ignored.
    void writeDebugDump(const QString& name, const QByteArray& data) const;

    // JSON readers: no value for malformed text or the wrong kind at the top.
    static std::optional<QVariantMap> dictionaryFromJSONData(const QString& text);
    static std::optional<QVariantMap> dictionaryFromJSONData(const QString& text, const QStringList& keys);
    static std::optional<QVariantList> arrayFromJSONData(const QString& text);
    // JSON numbers, and booleans, which JSON readers give as numbers too.
    static bool isJSONNumber(const QVariant& value);
    static void clearCookieStorageForURLString(const QString& url);

    const QString& serviceName() const { return m_serviceName; }
    QString serviceDisplayName() const override { return m_serviceName; }
    qint64 downloadLimit() const { return m_downloadLimit; }
    const std::optional<platform::Date>& cutOffDate() const { return m_cutOffDate; }
    QString currentTaskName() const;
    qint64 progressStep() const { return m_progressStep; }
    qint64 totalSteps() const { return m_totalSteps; }
    bool canceled() const { return m_canceled; }
    QVariantList outputDataObjects() const;
    void setOutputDataObjects(const QVariantList& objects);
    platform::CodedValue downloadState() const;
    void setDownloadState(const platform::CodedValue& state);
    QVariantMap extraData() const;
    void setExtraData(const QVariantMap& data);
    bool resyncEverything() const { return m_resyncEverything; }
    void setResyncEverything(bool value) { m_resyncEverything = value; }
    bool sendsIndividualObjectsOnBackgroundThread() const { return m_sendIndividually; }
    void setSendIndividualObjectsOnBackgroundThread(bool value) { m_sendIndividually = value; }
    bool usesProgressNotifications() const { return m_usesProgressNotifications; }
    void setUsesProgressNotifications(bool value) { m_usesProgressNotifications = value; }
    // Not retained.
    void setDownloadDelegate(QZCloudAccessControllerDownloadDelegate* delegate) { m_downloadDelegate = delegate; }
    QZCloudAccessControllerDownloadDelegate* downloadDelegate() const { return m_downloadDelegate; }
    // Only a service that logs in with stored credentials can fail to do so.
    virtual bool loginFailed() const { return false; }

private:
    QString m_serviceName;
    qint64 m_downloadLimit;
    std::optional<platform::Date> m_cutOffDate;
    std::atomic<QZCloudAccessControllerDownloadDelegate*> m_downloadDelegate = nullptr;
    mutable QMutex m_mutex; // the fields below that both threads touch
    QString m_currentTaskName;
    std::atomic<qint64> m_progressStep = 0;
    std::atomic<qint64> m_totalSteps = 0;
    std::atomic<bool> m_canceled = false;
    QVariantList m_outputDataObjects;
    platform::CodedValue m_downloadState;
    QVariantMap m_extraData;
    std::atomic<bool> m_resyncEverything = false;
    std::atomic<bool> m_sendIndividually = false;
    bool m_usesProgressNotifications = false;
};
