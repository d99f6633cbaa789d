#pragma once

#include "platform/archive/CodedValue.h"
#include "src/core/library/TarvikSyncItem.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

class QZCloudAccessController;

// What a service downloader reports to its owner. Start, step and end arrive on the main
// thread; each downloaded object arrives on the download thread.
class QZCloudAccessControllerDownloadDelegate {
public:
    virtual ~QZCloudAccessControllerDownloadDelegate() = default;
    virtual void cloudAccessControllerDidStartDownload(QZCloudAccessController& controller) = 0;
    virtual void cloudAccessControllerDidCompleteDownloadStep(QZCloudAccessController& controller) = 0;
    virtual void cloudAccessControllerDidFinishDownload(QZCloudAccessController& controller, bool success) = 0;
    virtual void cloudAccessControllerDidFinishDownloadOfObject(QZCloudAccessController& controller,
                                                                const QVariant& object, const QVariant& contextInfo) = 0;
    virtual void cloudAccessControllerDidIgnoreObjects(QZCloudAccessController&, const QVariantList&, const QVariant&)
    {
    }
};

// The part of an online service's downloader that the sync manager drives. The services'
// own controllers derive from it; a sync item of a service kind gets one through the
// manager's controller factory.
class QZCloudAccessController {
public:
    virtual ~QZCloudAccessController() = default;

    // The sync item kind of the service (TarvikSyncItemType).
    virtual int serviceType() const = 0;
    virtual QString serviceName() const = 0;

    const TarvikSyncItem::Ref& representedObject() const { return m_representedObject; }
    void setRepresentedObject(TarvikSyncItem::Ref item) { m_representedObject = std::move(item); }

    virtual platform::CodedValue downloadState() const { return {}; }
    virtual bool resyncEverything() const { return m_resyncEverything; }
    virtual void setResyncEverything(bool value) { m_resyncEverything = value; }
    virtual void setSendIndividualObjectsOnBackgroundThread(bool value) { m_sendIndividually = value; }
    bool sendsIndividualObjectsOnBackgroundThread() const { return m_sendIndividually; }
    // Not retained.
    void setDownloadDelegate(QZCloudAccessControllerDownloadDelegate* delegate) { m_downloadDelegate = delegate; }
    QZCloudAccessControllerDownloadDelegate* downloadDelegate() const { return m_downloadDelegate; }

    // Runs the download on the shared operation queue.
    virtual void startDownload() = 0;
    virtual void stopDownload() = 0;

    virtual QString currentTaskName() const { return {}; }
    virtual qint64 progressStep() const { return 0; }
    virtual qint64 totalSteps() const { return 0; }
    // Objects the download collected (body measures of the body-data services).
    virtual QVariantList outputDataObjects() const { return {}; }
    // Only the Garmin Connect downloader can fail to log in with stored credentials.
    virtual bool loginFailed() const { return false; }

private:
    TarvikSyncItem::Ref m_representedObject;
    QZCloudAccessControllerDownloadDelegate* m_downloadDelegate = nullptr;
    bool m_resyncEverything = false;
    bool m_sendIndividually = false;
};
