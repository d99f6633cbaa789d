#pragma once

#include "src/import/TarvikDataImport.h"
#include "src/import/TarvikDeviceFolders.h"

#include <QSet>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>

class TarvikImportController;

inline const QString kTarvikImportControllerIsFileImportKey = QStringLiteral("kTarvikImportControllerIsFileImportKey");
inline const QString kTarvikImportControllerFileExtensionsImportKey =
    QStringLiteral("kTarvikImportControllerFileExtensionsImportKey");

// The owner of an import (the sync manager).
class TarvikImportControllerDelegate {
public:
    virtual ~TarvikImportControllerDelegate() = default;
    // The document's data the import is meant for; asked on the main thread only.
    virtual TarvikData* tarvikDataForTarvikImportController(TarvikImportController& controller) = 0;
    // Once per run, on the thread that ran the import.
    virtual void tarvikImportControllerDidFinishImportingData(TarvikImportController& controller,
                                                              TarvikDataImport& data) = 0;
};

// Runs one import: files, folders, other documents or downloaded objects are read into a scratch
// data set on a background thread and handed to the delegate, which merges them into the
// document. Never changes the document itself, and reads it only on the main thread.
class TarvikImportController {
public:
    // Options, read once from the application preferences.
    struct Options {
        bool setRegionInfo = true;
        bool setRegionInfoForGPSLessActivitiesDuringImport = true;
        bool findLocations = true;
        bool obtainWeatherInformation = true;
        bool activityJoinEnabled = false;
        double activityJoinThreshold = 3600;
        bool activityMergeEnabled = false;
        bool stopDetectionEnabled = true;
        bool elevationCorrectionEnabled = true;
        bool useOriginalLapDataForNewActivities = false;
        bool useSpeedSensorDataForNewActivities = false;
        bool preferGarminFITDataDuringSync = true;
        bool skipImportOfDeletedActivities = true;
        bool updateTrainingThresholds = true;
        bool shouldCheckFileHash = true;
        QString tomTomDeviceName = QStringLiteral("TomTom GPS Watch");
        QString GRaysDeviceName;
    };

    explicit TarvikImportController(ImportReaders readers = ImportReaders::builtIn());
    ~TarvikImportController();

    static QSet<QString> defaultFileExtensions();

    TarvikDataImport& importData() { return *m_importData; }
    Options& options() { return m_options; }
    const QList<QUrl>& URLs() const { return m_urls; }
    bool importingFromFiles() const { return m_importingFromFiles; }
    bool importingFromTarvikDocument() const { return m_importingFromTarvikDocument; }
    const std::optional<QString>& defaultActivityTypeId() const { return m_defaultActivityTypeId; }
    // The run-wide result this import adds its own to (on the main thread) when it finishes.
    void setImportResult(std::shared_ptr<TarvikImportResult> result) { m_runResult = std::move(result); }
    const std::shared_ptr<TarvikImportResult>& importResult() const { return m_runResult; }
    // Files read at once, and threads of the per-activity calculations; 0 means one per core.
    // 1 reads one file after the other and calculates on the import thread.
    void setMaximumParallelReads(int count) { m_maximumParallelReads = count; }

    // On the main thread, before every run.
    void prepareImportWithDelegate(TarvikImportControllerDelegate* delegate);
    // Queues the run on the shared background queue and returns at once.
    void importURLs(const QList<QUrl>& urls, bool isFileImport, const std::optional<QSet<QString>>& fileExtensions,
                    bool usingSecurityScopedURLs);
    // The run itself, on the calling (background) thread.
    void executeImportFiles(const QList<QUrl>& urls, bool isFileImport, const QSet<QString>& fileExtensions);
    // Downloaded objects: activities, byte buffers, maps, paths or URLs.
    void importData(const QList<QVariant>& objects, bool onBackgroundThread);
    void executeImportData(const QList<QVariant>& objects);
    void resetData();
    void stopImport() { m_importStopped = true; }
    bool importStopped() const { return m_importStopped; }

    // Post-processing against the document, on the import thread; every read of the document
    // runs on the main thread while this thread waits.
    void postProcessImportData();
    void prefilterImportedActivities();
    void filterImportedActivities(TarvikData& document);
    void setImportParameters();
    void setImportParametersForActivity(Activity& activity) const;
    void filterImportedAthleteLogs(TarvikData& document);
    void cleanupImportData();

    // Device sync: the mounted device volumes, else the device software's folders.
    void syncDevice();
    void executeSyncWithDevice();
    // True when at least one file was handed to the readers.
    bool readDataFromDeviceUsingFilesystem(bool local);
    TarvikDeviceFolders deviceFolders() const;

    static bool URLIsLegacyDocument(const QUrl& url, const QSet<QString>& allowedExtensions);
    static bool URLIsPackageDocument(const QUrl& url, const QSet<QString>& allowedExtensions);
    // False when nothing could be integrated.
    bool importLegacyDocumentFromURL(const QUrl& url);
    bool importPackageDocumentFromURL(const QUrl& url);
    void importDocumentData(TarvikData& document);

private:
    struct WalkItem;
    class ParallelReading;
    void collectURL(const QUrl& url, const QSet<QString>& allowed, QSet<QPair<quint64, quint64>>& visitedFolders,
                    const std::function<void(const WalkItem&)>& found);
    std::shared_ptr<ParallelReading> startReading(const QSet<QString>& allowed);
    void finishedImporting();
    TarvikData* documentData();
    int workerCount() const;

    std::unique_ptr<TarvikDataImport> m_importData;
    Options m_options;
    TarvikImportControllerDelegate* m_delegate = nullptr;
    QList<QUrl> m_urls;
    bool m_usingSecurityScopedURLs = false;
    bool m_importingFromFiles = false;
    bool m_importingFromTarvikDocument = false;
    std::optional<QString> m_defaultActivityTypeId;
    std::shared_ptr<TarvikImportResult> m_runResult;
    std::atomic<bool> m_importStopped = false;
    int m_maximumParallelReads = 0;
};
