#pragma once

#include "src/core/library/LockedValue.h"

#include "platform/archive/Coding.h"
#include "platform/core/Object.h"

#include <QUrl>
#include <atomic>
#include <optional>

namespace platform {
class KeyedUnarchiver;
} // namespace platform

// Settings of the static HTML publishing of activities: output folder, file naming,
// which images and files are made and their sizes. Changed on the main thread; the
// publishing reads it from the shared background queue, so every field is read and
// written whole.
class TarvikDocumentPublishingPreferences : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikDocumentPublishingPreferences>;

    // The user's home folder, dated file names, icons, chart, page, style sheet and track.
    TarvikDocumentPublishingPreferences();
    Ref copy() const;

    // The output folder: a local folder with an absolute path, else none.
    std::optional<QUrl> URL() const { return m_URL.get(); }
    void setURL(const std::optional<QUrl>& url);
    // 0 by start date and time, 1 adding the location.
    int baseFilenameKind() const { return m_baseFilenameKind; }
    void setBaseFilenameKind(int value) { setField(m_baseFilenameKind, value, QStringLiteral("baseFilenameKind")); }
    std::optional<QString> filenamePrefix() const { return m_filenamePrefix.get(); }
    void setFilenamePrefix(const std::optional<QString>& prefix);
    bool publishAll() const { return m_publishAll; }
    void setPublishAll(bool value) { setField(m_publishAll, value, QStringLiteral("publishAll")); }
    bool createActivityIcon() const { return m_createActivityIcon; }
    void setCreateActivityIcon(bool value) { setField(m_createActivityIcon, value, QStringLiteral("createActivityIcon")); }
    bool createLapIcons() const { return m_createLapIcons; }
    void setCreateLapIcons(bool value) { setField(m_createLapIcons, value, QStringLiteral("createLapIcons")); }
    bool createChart() const { return m_createChart; }
    void setCreateChart(bool value) { setField(m_createChart, value, QStringLiteral("createChart")); }
    qint64 chartSizeX() const { return m_chartSizeX; }
    void setChartSizeX(qint64 value) { setField(m_chartSizeX, value, QStringLiteral("chartSizeX")); }
    qint64 chartSizeY() const { return m_chartSizeY; }
    void setChartSizeY(qint64 value) { setField(m_chartSizeY, value, QStringLiteral("chartSizeY")); }
    bool createHTMLFile() const { return m_createHTMLFile; }
    void setCreateHTMLFile(bool value) { setField(m_createHTMLFile, value, QStringLiteral("createHTMLFile")); }
    bool createCSSFile() const { return m_createCSSFile; }
    void setCreateCSSFile(bool value) { setField(m_createCSSFile, value, QStringLiteral("createCSSFile")); }
    bool overwriteCSSFile() const { return m_overwriteCSSFile; }
    void setOverwriteCSSFile(bool value) { setField(m_overwriteCSSFile, value, QStringLiteral("overwriteCSSFile")); }
    bool addTrack() const { return m_addTrack; }
    void setAddTrack(bool value) { setField(m_addTrack, value, QStringLiteral("addTrack")); }
    qint64 trackSizeX() const { return m_trackSizeX; }
    void setTrackSizeX(qint64 value) { setField(m_trackSizeX, value, QStringLiteral("trackSizeX")); }
    qint64 trackSizeY() const { return m_trackSizeY; }
    void setTrackSizeY(qint64 value) { setField(m_trackSizeY, value, QStringLiteral("trackSizeY")); }

    // Archive class "TarvikDocumentPublishingPreferences", plain keyed coding.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentPublishingPreferences"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    template <class T, class U>
    void setField(std::atomic<T>& field, U value, const QString& key)
    {
        willChangeValueForKey(key);
        field = T(value);
        didChangeValueForKey(key);
    }
    static std::optional<QUrl> localFolder(const std::optional<QUrl>& url);

    LockedValue<std::optional<QUrl>> m_URL;
    std::atomic<int> m_baseFilenameKind = 0;
    LockedValue<std::optional<QString>> m_filenamePrefix;
    std::atomic<bool> m_publishAll = false;
    std::atomic<bool> m_createActivityIcon = true;
    std::atomic<bool> m_createLapIcons = true;
    std::atomic<bool> m_createChart = true;
    std::atomic<qint64> m_chartSizeX = 500;
    std::atomic<qint64> m_chartSizeY = 200;
    std::atomic<bool> m_createHTMLFile = true;
    std::atomic<bool> m_createCSSFile = true;
    std::atomic<bool> m_overwriteCSSFile = false;
    std::atomic<bool> m_addTrack = true;
    std::atomic<qint64> m_trackSizeX = 500;
    std::atomic<qint64> m_trackSizeY = 350;
};
