#pragma once

// Recording delegates and a link recorder shared by the service-client tests.

#include "framework/controls/QZLinkOpener.h"
#include "framework/services/QZCloudAccessController.h"
#include "platform/archive/UserDefaults.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

namespace tarvik::test {

// Login outcomes as words, and the texts handed over as loaded data.
struct RecordingLoginDelegate : QZAuthorizationAccessControllerDelegate {
    QStringList events;
    QVariantList loaded;
    void authorizationAccessControllerDidFinishAuthorization(QZAuthorizationAccessController&) override
    {
        events.append("finished");
    }
    void authorizationAccessControllerDidCancelAuthorization(QZAuthorizationAccessController&) override
    {
        events.append("cancelled");
    }
    void authorizationAccessControllerDidLoadData(QZAuthorizationAccessController&, const QVariant& data) override
    {
        loaded.append(data);
    }
    void authorizationAccessControllerDidUpdateAuthorization(QZAuthorizationAccessController&, bool success) override
    {
        events.append(success ? "updated" : "update failed");
    }
};

// The objects handed over one by one.
struct RecordingObjectsDelegate : QZCloudAccessControllerDownloadDelegate {
    QVariantList objects;
    void cloudAccessControllerDidStartDownload(QZCloudAccessController&) override {}
    void cloudAccessControllerDidCompleteDownloadStep(QZCloudAccessController&) override {}
    void cloudAccessControllerDidFinishDownload(QZCloudAccessController&, bool) override {}
    void cloudAccessControllerDidFinishDownloadOfObject(QZCloudAccessController&, const QVariant& object,
                                                        const QVariant&) override
    {
        objects.append(object);
    }
};

// Keeps the addresses a login opens instead of starting a browser, for the life of the test.
struct ScopedLinkRecorder : QZLinkOpener {
    QList<QUrl> opened;
    ScopedLinkRecorder() { QZLinkOpener::setShared(this); }
    ~ScopedLinkRecorder() override { QZLinkOpener::setShared(nullptr); }
    void openURL(const QUrl& url) override { opened.append(url); }
};

// Points endpoint settings ("QZServiceURL.<service>.<kind>") at a stand-in while it lives.
struct ScopedServiceURLs {
    QStringList keys;
    ScopedServiceURLs(const QString& service, const QList<QPair<QString, QString>>& kindsAndURLs)
    {
        for (const auto& [kind, url] : kindsAndURLs) {
            keys.append(QStringLiteral("QZServiceURL.%1.%2").arg(service, kind));
            platform::UserDefaults::standard().setObject(url, keys.last());
        }
    }
    ~ScopedServiceURLs()
    {
        for (const QString& key : keys)
            platform::UserDefaults::standard().removeObjectForKey(key);
    }
    ScopedServiceURLs(const ScopedServiceURLs&) = delete;
    ScopedServiceURLs& operator=(const ScopedServiceURLs&) = delete;
};

} // namespace tarvik::test
