#pragma once

#include "platform/core/Error.h"
#include "platform/core/MainQueue.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <memory>

// Downloads the maker's notice file and decides whether to show it, with a retry after
// `repeatInterval` seconds when the file is missing or not acceptable. Subclasses check and
// show the notice. Main thread only; one download at a time.
class QZRemoteNotificationController {
public:
    QZRemoteNotificationController(QString skipCheckDefaultsName, QString showMenuDefaultsName);
    virtual ~QZRemoteNotificationController();
    QZRemoteNotificationController(const QZRemoteNotificationController&) = delete;
    QZRemoteNotificationController& operator=(const QZRemoteNotificationController&) = delete;

    // Brings an opened notice forward; else, when forced or the skip key is not YES, downloads
    // the file. An empty address is logged and checks nothing. Cancels a pending retry first.
    void checkForRemoteNotificationUsingURLString(const QString& urlString, const QVariantMap& parameters, bool force,
                                                  double repeatInterval);

    const QString& skipCheckDefaultsName() const { return m_skipCheckDefaultsName; }
    const QString& showMenuDefaultsName() const { return m_showMenuDefaultsName; }
    const QString& URLString() const { return m_URLString; }
    const QVariantMap& parameters() const { return m_parameters; }
    double repeatInterval() const { return m_repeatInterval; }
    bool notificationShown() const { return m_notificationShown; }
    bool isDownloading() const { return m_downloading; }
    int httpStatus() const { return m_httpStatus; }
    bool isRetryPending() const { return m_retry.isPending(); }

protected:
    virtual bool checkDownloadedData(const QByteArray& data);
    virtual void showNotificationWithData(const QByteArray& data);
    virtual void orderFrontNotification() {}

private:
    void downloadURL(const QString& urlString);
    void repeatDownload();
    void downloadFinished(int status, const QByteArray& data, const platform::Error& error);

    QString m_skipCheckDefaultsName;
    QString m_showMenuDefaultsName;
    bool m_downloading = false;
    int m_httpStatus = -1;
    bool m_notificationShown = false;
    QString m_URLString;
    QVariantMap m_parameters;
    double m_repeatInterval = 0.0;
    platform::DelayedCall m_retry;
    // Completions that arrive after the controller is gone do nothing.
    std::shared_ptr<QZRemoteNotificationController*> m_self;
};
