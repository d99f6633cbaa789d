#pragma once

#include <QStringList>
#include <optional>

// Which folders a device sync reads and which files in them: mounted device volumes (Garmin,
// navi2coach, amod, iPod) or the folders the makers' desktop software fills (Suunto Moveslink,
// Garmin ANT and Connect, TomTom). Computed afresh on every call; reads the file system only.
class TarvikDeviceFolders {
public:
    struct Settings {
        bool preferGarminFITDataDuringSync = true;
        QString tomTomDeviceName;
        QString GRaysDeviceName;
    };
    explicit TarvikDeviceFolders(Settings settings) : m_settings(std::move(settings)) {}

    // Each answers none when it finds nothing.
    std::optional<QStringList> garminVolumePaths() const;
    std::optional<QStringList> garminVolumePathsAtPath(const QString& volume) const;
    std::optional<QStringList> o_synceVolumePaths() const;
    std::optional<QStringList> amodGPSTrackerPaths() const;
    std::optional<QStringList> iPodHistoryPaths() const;
    std::optional<QStringList> suuntoMoveslinkPaths() const;
    std::optional<QStringList> garminANTPaths() const;
    std::optional<QStringList> garminConnectPaths() const;
    std::optional<QStringList> tomTomPaths() const;
    void addANTPathsForDevicePath(const QString& device, QStringList& paths) const;
    static void addConnectPathsForDeviceUploadPath(const QString& upload, QStringList& paths);

    // Device volumes (the first kind found), or the software folders together.
    std::optional<QStringList> historyFilePaths(bool local) const;
    bool isVolumeMountedDevice() const { return historyFilePaths(false).has_value(); }
    bool isLocalSyncPathsAvailable() const { return historyFilePaths(true).has_value(); }

    static bool isAllowedFilename(const QString& name, const QString& folder);
    static bool isAllowedGarminDeviceFile(const QString& name, const QString& folder);
    static bool isAllowedSuuntoMoveslinkFile(const QString& name, const QString& folder);
    static bool isAllowedTomTomFile(const QString& name, const QString& folder);
    static bool isSuuntoMovesCountFile(const QString& path);
    static bool isSuuntoMovesCount2File(const QString& path);

    // Arguments for the external converter; nothing here starts it.
    static QStringList GPSBabelForGarminAccessCommandLineArguments();
    std::optional<QStringList> GPSBabelForWinRaysCommandLineArguments(const QString& deviceFolder = QStringLiteral("/dev")) const;

private:
    Settings m_settings;
};
