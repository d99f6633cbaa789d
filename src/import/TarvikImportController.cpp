#include "src/import/TarvikImportController.h"

#include "framework/common/AppPreferences.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/ConcurrentPerform.h"
#include "platform/core/FileWrapper.h"
#include "platform/core/IndexSet.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/OperationQueue.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <dirent.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace {

// Bytes of read files that wait to be taken before the helpers pause.
constexpr qint64 kMaximumHeldBytes = 256 * 1024 * 1024;

struct FolderEntry {
    QString name;
    bool isFile;
};

// A folder's entries as QDir lists them with hidden ones left out, in QDir's name order, each
// with whether it is a file (after links). The walk's head is on every run's critical path: a
// file info per entry costs a few microseconds, while the listing gives most types for nothing.
// Nothing when the folder cannot be opened.
std::optional<QList<FolderEntry>> listFolder(const QString& path)
{
    QList<FolderEntry> entries;
    DIR* folder = ::opendir(QFile::encodeName(path).constData());
    if (!folder)
        return std::nullopt;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        bool isFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            isFile = ::fstatat(::dirfd(folder), entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
        }
        entries.append({QFile::decodeName(entry->d_name), isFile});
    }
    ::closedir(folder);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name.compare(b.name) < 0; });
    return entries;
}

// What QFileInfo::suffix answers for a file name.
QString suffixOfName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

} // namespace

struct TarvikImportController::WalkItem {
    enum Kind { File, LegacyDocument, PackageDocument };
    Kind kind;
    QUrl url;
};

// The files of a run are read apart, each into its own reading state, by helpers on the shared
// queue, which start on the files the walk finds while it goes on, and by the run's thread once
// its walk is done, so that the run advances even when the queue has no free worker. The states
// are merged in walk order as soon as the next one is ready, by whichever thread finished it
// (one thread at a time): the merge runs beside the walk and the reading instead of after them.
class TarvikImportController::ParallelReading {
public:
    // Merges one item (a read file's state, or null for a document); false ends the merging.
    using Merge = std::function<bool(const WalkItem& item, TarvikDataImport* state)>;

    ParallelReading(std::unique_ptr<TarvikDataImport> prototype, int workers, Merge merge)
        : m_prototype(std::move(prototype)), m_window(16 * qsizetype(workers)), m_merge(std::move(merge))
    {
    }

    // The walk found the next items; a document needs no reading and waits only for its turn.
    void append(const std::vector<WalkItem>& items)
    {
        if (items.empty())
            return;
        {
            std::unique_lock lock(m_mutex);
            for (const WalkItem& item : items)
                m_slots.push_back({item, nullptr, 0, item.kind != WalkItem::File});
            if (m_slots[size_t(m_taken)].ready)
                mergeReady(lock);
        }
        if (items.size() == 1)
            m_room.notify_one();
        else
            m_room.notify_all();
    }

    void finishWalk()
    {
        {
            std::lock_guard lock(m_mutex);
            m_walkDone = true;
        }
        m_room.notify_all();
    }

    // Reads unclaimed files until none is left (or the run is over). Helpers keep within the
    // byte cap and some files per worker ahead of the merge (enough to ride out a slow file at
    // the head; the merge keeps pace otherwise), which bounds the reading states built and
    // freed; the run's thread reads whatever the limits. Handing in a read file and claiming
    // the next share one turn of the lock, which every reader takes once per file.
    void readFiles(bool respectLimits)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (!waitForFile(lock, respectLimits)) {
                // No file is left to claim: a thread with nothing more to read frees the spare
                // states now, beside the last reads, rather than an extra thread beside the
                // calculations that follow.
                std::vector<std::unique_ptr<TarvikDataImport>> spare = std::exchange(m_free, {});
                lock.unlock();
                return;
            }
            const qsizetype index = m_next++;
            const QUrl url = m_slots[size_t(index)].item.url;
            std::unique_ptr<TarvikDataImport> state;
            if (!m_free.empty()) {
                state = std::move(m_free.back());
                m_free.pop_back();
            }
            lock.unlock();
            const qint64 bytes = read(url, state);
            lock.lock();
            Slot& slot = m_slots[size_t(index)];
            slot.state = std::move(state);
            slot.bytes = bytes;
            slot.ready = true;
            mergeReady(lock);
        }
    }

    // On the run's thread after the walk: reads what is left, then waits for the last merge.
    void finish()
    {
        readFiles(false);
        std::unique_lock lock(m_mutex);
        m_merged.wait(lock, [&] { return m_cancelled || (!m_merging && m_taken == qsizetype(m_slots.size())); });
    }

    // Ends the run's reading and merging; returns once no merge runs.
    void cancel()
    {
        {
            std::unique_lock lock(m_mutex);
            m_cancelled = true;
            m_merged.wait(lock, [&] { return !m_merging; });
        }
        m_room.notify_all();
    }

private:
    struct Slot {
        WalkItem item;
        std::unique_ptr<TarvikDataImport> state;
        qint64 bytes = 0;
        bool ready = false;
    };

    // Whether a file is there to claim, waiting for one (or for room) as the limits ask.
    bool waitForFile(std::unique_lock<std::mutex>& lock, bool respectLimits)
    {
        for (;;) {
            while (m_next < qsizetype(m_slots.size()) && m_slots[size_t(m_next)].item.kind != WalkItem::File)
                ++m_next;
            if (m_cancelled)
                return false;
            if (m_next >= qsizetype(m_slots.size())) {
                if (m_walkDone || !respectLimits)
                    return false;
            } else if (!respectLimits || (m_heldBytes < kMaximumHeldBytes && m_next < m_taken + m_window)) {
                return true;
            }
            m_room.wait(lock);
        }
    }

    // Reads one file into a state (a spare one when given); returns the bytes it holds.
    qint64 read(const QUrl& url, std::unique_ptr<TarvikDataImport>& state)
    {
        // A file gone since the walk listed it is skipped without a word, as the walk skips it.
        struct stat status {};
        const bool present = ::stat(QFile::encodeName(url.toLocalFile()).constData(), &status) == 0;
        const qint64 bytes = present ? qint64(status.st_size) : 0;
        // Only merges lower it, under the lock that waiting helpers hold: they see every drop.
        m_heldBytes.fetch_add(bytes, std::memory_order_relaxed);
        // A merged state serves the next file; building one costs more than reading a small file.
        if (state)
            state->resetReadingState();
        else
            state = m_prototype->makeReadingState();
        if (present)
            state->importFromURL(url);
        return bytes;
    }

    // Merges the ready items at the head unless another thread does already (it then finds them).
    void mergeReady(std::unique_lock<std::mutex>& lock)
    {
        if (m_merging)
            return;
        m_merging = true;
        while (!m_cancelled && m_taken < qsizetype(m_slots.size()) && m_slots[size_t(m_taken)].ready) {
            Slot& slot = m_slots[size_t(m_taken)];
            std::unique_ptr<TarvikDataImport> state = std::move(slot.state);
            m_heldBytes.fetch_sub(slot.bytes, std::memory_order_relaxed);
            // Once every file is claimed no reader needs the state again: it goes right away.
            const bool spare = !m_cancelled && !(m_walkDone && m_next >= qsizetype(m_slots.size()));
            lock.unlock();
            const bool more = m_merge(slot.item, state.get());
            if (!spare)
                state.reset();
            lock.lock();
            if (state)
                m_free.push_back(std::move(state));
            ++m_taken;
            if (!more)
                m_cancelled = true;
            // Room for one more file ahead; more helpers would only find it taken.
            m_room.notify_one();
        }
        m_merging = false;
        if (m_cancelled)
            m_room.notify_all();
        m_merged.notify_all();
    }

    std::unique_ptr<TarvikDataImport> m_prototype;
    // Grows while helpers read: a deque keeps the slots in place.
    std::deque<Slot> m_slots;
    bool m_walkDone = false;
    std::vector<std::unique_ptr<TarvikDataImport>> m_free;
    std::mutex m_mutex;
    // A file was taken, or the walk found one (helpers wait for room ahead); a merge ended.
    std::condition_variable m_room;
    std::condition_variable m_merged;
    qsizetype m_next = 0;
    // Items before this one are merged.
    qsizetype m_taken = 0;
    bool m_merging = false;
    qsizetype m_window;
    std::atomic<qint64> m_heldBytes = 0;
    bool m_cancelled = false;
    Merge m_merge;
};

TarvikImportController::TarvikImportController(ImportReaders readers)
    : m_importData(std::make_unique<TarvikDataImport>(std::move(readers)))
{
    const AppPreferences& preferences = AppPreferences::sharedPreferences();
    m_options.setRegionInfo = preferences.setRegionInfoDuringImport();
    m_options.setRegionInfoForGPSLessActivitiesDuringImport = preferences.setRegionInfoForGPSLessActivitiesDuringImport();
    m_options.findLocations = preferences.findLocationsDuringImport();
    m_options.obtainWeatherInformation = preferences.obtainWeatherInformationDuringImport();
    m_options.activityJoinEnabled = preferences.joinActivitiesDuringImport();
    m_options.activityJoinThreshold = double(preferences.activityJoinThresholdSeconds());
    m_options.activityMergeEnabled = preferences.mergeActivitiesDuringImport();
    m_options.stopDetectionEnabled = preferences.detectStopsDuringImport();
    m_options.elevationCorrectionEnabled = preferences.correctElevationDuringImport();
    m_options.useOriginalLapDataForNewActivities = preferences.useOriginalLapDataForNewActivities();
    m_options.useSpeedSensorDataForNewActivities = preferences.useSpeedSensorDataForNewActivities();
    m_options.preferGarminFITDataDuringSync = preferences.preferGarminFITDataDuringSync();
    m_options.skipImportOfDeletedActivities = preferences.skipImportOfDeletedActivitiesDuringImport();
    m_options.updateTrainingThresholds = preferences.updateTrainingThresholds();
    m_options.shouldCheckFileHash = preferences.checkFileHashesDuringImport();
    m_options.tomTomDeviceName = preferences.tomTomDeviceName();
    m_options.GRaysDeviceName = preferences.GRaysWinTecWBTDeviceName();
    TarvikDataImport::Options& dataOptions = m_importData->options();
    dataOptions.useActivityTypePreset = preferences.useActivityTypePresetDuringImport();
    dataOptions.importAutoLaps = preferences.importAutoLapsDuringImport();
    dataOptions.importEmptyActivities = preferences.importEmptyActivities();
    dataOptions.fitlogCategoryImportOption = preferences.fitlogCategoryImportOption();
    dataOptions.importFitlogNameAsRoute = preferences.importFitlogNameAsRoute();
    dataOptions.preferBarometricElevationReading = preferences.preferBarometricElevationReading();
    dataOptions.metricUnitsForWeight = preferences.metricUnitsForWeight();
}

TarvikImportController::~TarvikImportController() = default;

QSet<QString> TarvikImportController::defaultFileExtensions()
{
    return {QStringLiteral("tcx"),     QStringLiteral("gpx"),      QStringLiteral("xml"),  QStringLiteral("log"),
            QStringLiteral("nmea"),    QStringLiteral("fitlog"),   QStringLiteral("sdf"),  QStringLiteral("hrm"),
            QStringLiteral("fit"),     QStringLiteral("logbook"),  QStringLiteral("logbook3"), QStringLiteral("csv"),
            QStringLiteral("pwx"),     QStringLiteral("json"),     QStringLiteral("sml")};
}

void TarvikImportController::prepareImportWithDelegate(TarvikImportControllerDelegate* delegate)
{
    m_importData->clear();
    m_delegate = delegate;
    TarvikData* document = delegate ? delegate->tarvikDataForTarvikImportController(*this) : nullptr;
    if (!document)
        return;
    if (const auto& types = document->activityTypeStore()) {
        m_importData->setActivityTypes(types->copy());
        const auto& defaultType = types->defaultActivityType();
        m_defaultActivityTypeId = defaultType ? std::optional(defaultType->uniqueId()) : std::nullopt;
    }
    if (document->athleteRef() && m_importData->data().athleteRef())
        m_importData->data().athleteRef()->copyDataForImportFrom(*document->athleteRef());
    m_importData->data().setDeletedActivityImportHashes(document->deletedActivityImportHashes());
    m_importData->data().setWeatherLookup(document->weatherLookup());
    if (m_options.shouldCheckFileHash)
        m_importData->setExistingFileHashes(document->allImportFileHashes());
    if (const auto& preferences = document->preferencesRef()) {
        // A whole copy: the import thread's calculations read it while the user may change the
        // document's. It is our own object, so it is read back without class checks, which would
        // drop every nested object.
        const QByteArray archive = platform::KeyedArchiver::archivedData(platform::CodedValue(preferences));
        m_importData->data().usePreferences(
            platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("TarvikDocumentPreferences")}, archive,
                                                                 QStringLiteral("root"), nullptr, false)
                .objectAs<TarvikDocumentPreferences>());
    }
}

void TarvikImportController::importURLs(const QList<QUrl>& urls, bool isFileImport,
                                        const std::optional<QSet<QString>>& fileExtensions,
                                        bool usingSecurityScopedURLs)
{
    m_urls = urls;
    m_usingSecurityScopedURLs = usingSecurityScopedURLs;
    const QSet<QString> allowed = fileExtensions.value_or(defaultFileExtensions());
    platform::sharedOperationQueue().addOperationWithBlock(
        [this, urls, isFileImport, allowed] { executeImportFiles(urls, isFileImport, allowed); });
}

void TarvikImportController::executeImportFiles(const QList<QUrl>& urls, bool isFileImport,
                                                const QSet<QString>& fileExtensions)
{
    m_importingFromFiles = isFileImport;
    QSet<QString> allowed;
    for (const QString& extension : fileExtensions)
        allowed.insert(extension.toLower());
    // Security-scoped access has no counterpart here.
    std::shared_ptr<ParallelReading> reading = startReading(allowed);
    QSet<QPair<quint64, quint64>> visitedFolders;
    // The walk hands its items on a few at a time: one lock and wake-up for each would keep the
    // helpers waiting on the walk's lock; the first goes at once, so that reading starts.
    std::vector<WalkItem> found;
    bool first = true;
    for (const QUrl& url : urls) {
        collectURL(url, allowed, visitedFolders, [&](const WalkItem& item) {
            found.push_back(item);
            if (std::exchange(first, false) || found.size() >= 8) {
                reading->append(found);
                found.clear();
            }
        });
        if (m_importStopped)
            break;
    }
    // After a stop nothing more is taken: what the walk still held need not be read.
    if (!m_importStopped)
        reading->append(found);
    reading->finishWalk();
    if (!m_importStopped)
        reading->finish();
    reading->cancel();
    // The spare reading states are freed on the queue, beside post-processing.
    platform::sharedOperationQueue().addOperationWithBlock(
        [spare = std::make_shared<std::shared_ptr<ParallelReading>>(std::move(reading))] { spare->reset(); });
    if (!m_importStopped)
        postProcessImportData();
    finishedImporting();
}

bool TarvikImportController::URLIsLegacyDocument(const QUrl& url, const QSet<QString>& allowedExtensions)
{
    const QString extension = QFileInfo(url.toLocalFile()).suffix().toLower();
    return allowedExtensions.contains(extension) && extension == u"tarvik";
}

bool TarvikImportController::URLIsPackageDocument(const QUrl& url, const QSet<QString>& allowedExtensions)
{
    const QFileInfo info(url.toLocalFile());
    const QString extension = info.suffix().toLower();
    return allowedExtensions.contains(extension) && extension == u"tarvik5" && info.isDir();
}

void TarvikImportController::collectURL(const QUrl& url, const QSet<QString>& allowed,
                                        QSet<QPair<quint64, quint64>>& visitedFolders,
                                        const std::function<void(const WalkItem&)>& found)
{
    if (URLIsLegacyDocument(url, allowed)) {
        found({WalkItem::LegacyDocument, url});
        return;
    }
    if (URLIsPackageDocument(url, allowed)) {
        found({WalkItem::PackageDocument, url});
        return;
    }
    const QString path = url.toLocalFile();
    struct stat status {};
    // Nothing there (or a dangling link): skipped without a word.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return;
    if (!S_ISDIR(status.st_mode)) {
        found({WalkItem::File, url});
        return;
    }
    // Each folder once, whatever links lead to it again.
    const QPair<quint64, quint64> key(quint64(status.st_dev), quint64(status.st_ino));
    if (visitedFolders.contains(key))
        return;
    visitedFolders.insert(key);
    const QDir folder(path);
    const std::optional<QList<FolderEntry>> listed = listFolder(path);
    // A folder that cannot be listed goes to the readers like a file: it cannot be opened
    // either, so the run reports it among the files with open errors.
    if (!listed) {
        found({WalkItem::File, url});
        return;
    }
    const QList<FolderEntry>& entries = *listed;
    platform::logLine(QStringLiteral("Processing Folder at %1 (%2 files and folders)").arg(path).arg(entries.size()));
    for (const FolderEntry& entry : entries) {
        const QUrl entryURL = QUrl::fromLocalFile(folder.filePath(entry.name));
        const bool isFile = entry.isFile;
        const QString extension = isFile ? suffixOfName(entry.name).toLower() : QString();
        if (isFile && !allowed.contains(extension))
            platform::logLine(QStringLiteral("Ignoring URL: %1").arg(entryURL.toString()));
        else if (isFile && extension != u"tarvik")
            // What the listing knows already: a plain file that is no document goes to the readers.
            found({WalkItem::File, entryURL});
        else
            collectURL(entryURL, allowed, visitedFolders, found);
        if (m_importStopped)
            return;
    }
}

int TarvikImportController::workerCount() const
{
    return m_maximumParallelReads > 0 ? m_maximumParallelReads : std::max(QThread::idealThreadCount(), 1);
}

std::shared_ptr<TarvikImportController::ParallelReading>
TarvikImportController::startReading(const QSet<QString>& allowed)
{
    // The readers share the run's types, which only an integrated document changes; when the walk
    // may find one they read a copy taken now, so that a file sees the same types wherever it lies.
    platform::Ref<TarvikActivityTypes> readerTypes;
    if ((allowed.contains(QStringLiteral("tarvik")) || allowed.contains(QStringLiteral("tarvik5"))) &&
        m_importData->activityTypes())
        readerTypes = m_importData->activityTypes()->copy();
    // The merge's own state, on whichever thread merges (one at a time); a stop before the first
    // merge takes nothing, a stop after any merge drops the rest.
    auto known = std::make_shared<std::optional<ActivityDuplicateIndex>>(std::in_place,
                                                                          m_importData->data().activities());
    auto first = std::make_shared<bool>(true);
    ParallelReading::Merge merge = [this, known, first](const WalkItem& item, TarvikDataImport* state) {
        if (std::exchange(*first, false) && m_importStopped)
            return false;
        if (item.kind == WalkItem::LegacyDocument || item.kind == WalkItem::PackageDocument) {
            if (item.kind == WalkItem::LegacyDocument)
                importLegacyDocumentFromURL(item.url);
            else
                importPackageDocumentFromURL(item.url);
            known->emplace(m_importData->data().activities());
        } else if (state) {
            m_importData->takeReadingState(*state, &**known);
        }
        return !m_importStopped;
    };
    const int workers = workerCount();
    auto reading =
        std::make_shared<ParallelReading>(m_importData->makeReadingState(readerTypes), workers, std::move(merge));
    platform::startHelpers(workers - 1, [reading] {
        reading->readFiles(true);
    });
    return reading;
}

bool TarvikImportController::importLegacyDocumentFromURL(const QUrl& url)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray archive = file.readAll();
    for (const char* key : {"data20", "data", "tarvikData"})
        if (const TarvikData::Ref document = TarvikData::dataFromLegacyArchive(archive, QString::fromLatin1(key))) {
            importDocumentData(*document);
            return true;
        }
    return false;
}

bool TarvikImportController::importPackageDocumentFromURL(const QUrl& url)
{
    const platform::FileWrapperRef root = platform::FileWrapper::fromPath(url.toLocalFile());
    if (!root)
        return false;
    const TarvikData::Ref document = TarvikData::tarvikDataWithFileWrapper(root, url, false, true);
    if (!document)
        return false;
    importDocumentData(*document);
    return true;
}

void TarvikImportController::importDocumentData(TarvikData& document)
{
    for (const TarvikData::ActivityRef& activity : document.activities())
        activity->makeTrackAvailableImmediately();
    document.stopObservingData();
    m_importData->data().addTarvikData(document, false);
    m_importingFromTarvikDocument = true;
}

void TarvikImportController::importData(const QList<QVariant>& objects, bool onBackgroundThread)
{
    if (onBackgroundThread)
        executeImportData(objects);
    else
        platform::sharedOperationQueue().addOperationWithBlock([this, objects] { executeImportData(objects); });
}

void TarvikImportController::executeImportData(const QList<QVariant>& objects)
{
    for (const QVariant& object : objects) {
        if (object.canConvert<TarvikData::ActivityRef>() && object.typeId() == qMetaTypeId<TarvikData::ActivityRef>()) {
            if (const auto activity = object.value<TarvikData::ActivityRef>())
                m_importData->data().addActivity(activity);
        } else if (object.typeId() == QMetaType::QByteArray) {
            m_importData->importFromData(object.toByteArray());
        } else {
            m_importData->importFromObject(object);
        }
        if (m_importStopped)
            break;
    }
    if (!m_importStopped)
        postProcessImportData();
    finishedImporting();
}

TarvikDeviceFolders TarvikImportController::deviceFolders() const
{
    return TarvikDeviceFolders(
        {m_options.preferGarminFITDataDuringSync, m_options.tomTomDeviceName, m_options.GRaysDeviceName});
}

void TarvikImportController::syncDevice()
{
    platform::sharedOperationQueue().addOperationWithBlock([this] { executeSyncWithDevice(); });
}

void TarvikImportController::executeSyncWithDevice()
{
    const TarvikDeviceFolders folders = deviceFolders();
    if (folders.isVolumeMountedDevice()) {
        if (readDataFromDeviceUsingFilesystem(false) && !m_importStopped)
            postProcessImportData();
        else
            cleanupImportData();
    } else if (folders.isLocalSyncPathsAvailable()) {
        m_importData->importResult().GPSDeviceNotAvailable = false;
        readDataFromDeviceUsingFilesystem(true);
        if (m_importStopped)
            cleanupImportData();
        else
            postProcessImportData();
    } else {
        cleanupImportData();
    }
    finishedImporting();
}

bool TarvikImportController::readDataFromDeviceUsingFilesystem(bool local)
{
    bool handedOn = false;
    for (const QString& folder : deviceFolders().historyFilePaths(local).value_or(QStringList())) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
            if (name != u".DS_Store" && name != u"Laps") {
                const QFileInfo entry(dir.filePath(name));
                if (entry.exists() && !entry.isDir() && TarvikDeviceFolders::isAllowedFilename(name, folder)) {
                    m_importData->importFromURL(QUrl::fromLocalFile(entry.filePath()));
                    handedOn = true;
                }
            }
            if (m_importStopped)
                break;
        }
        if (m_importStopped)
            break;
    }
    if (!handedOn)
        m_importData->importResult().noDataToImport = true;
    return handedOn;
}

void TarvikImportController::resetData() { m_importData->clear(); }

TarvikData* TarvikImportController::documentData()
{
    TarvikData* document = nullptr;
    if (m_delegate)
        platform::MainQueue::sync([&] { document = m_delegate->tarvikDataForTarvikImportController(*this); });
    return document;
}

void TarvikImportController::prefilterImportedActivities()
{
    TarvikData& data = m_importData->data();
    const TarvikData::ActivityList& activities = data.activities();
    QList<bool> marked(activities.size(), false);
    for (qsizetype first = 0; first + 1 < activities.size(); ++first) {
        if (marked.at(first) || !(activities.at(first)->importFlags() & 1))
            continue;
        const Activity& fit = *activities.at(first);
        for (qsizetype second = first + 1; second < activities.size(); ++second) {
            const Activity& other = *activities.at(second);
            if (!(other.importFlags() & 1) && other.numberOfTrackPoints() == fit.numberOfTrackPoints() &&
                other.date() == fit.date())
                marked[second] = true;
        }
    }
    platform::IndexSet indexes;
    for (qsizetype index = 0; index < marked.size(); ++index)
        if (marked.at(index))
            indexes.addIndex(index);
    data.removeActivitiesWithIndexesNotUndoable(indexes);
}

void TarvikImportController::filterImportedActivities(TarvikData& document)
{
    TarvikData& data = m_importData->data();
    TarvikImportResult& result = m_importData->importResult();
    const auto& deleted = data.deletedActivityImportHashes();
    platform::IndexSet indexes;
    // The document is read, and a duplicate of it completed, on the main thread only.
    platform::MainQueue::sync([&] {
        const TarvikData::ActivityList& activities = data.activities();
        for (qsizetype index = 0; index < activities.size(); ++index) {
            Activity& activity = *activities.at(index);
            if (const auto existing = document.existingActivityMatchingActivity(activity, true)) {
                indexes.addIndex(index);
                result.increaseNumberOfExistingActivitiesBy(1);
                if (existing->updateActivityUsingDataFromActivity(activity))
                    result.increaseNumberOfUpdatedActivitiesBy(1);
            } else if (m_options.skipImportOfDeletedActivities && deleted && activity.importHash() &&
                       !m_importingFromFiles && deleted->contains(*activity.importHash())) {
                indexes.addIndex(index);
                result.increaseNumberOfExistingActivitiesBy(1);
            }
        }
    });
    data.removeActivitiesWithIndexesNotUndoable(indexes);
}

void TarvikImportController::setImportParameters()
{
    for (const TarvikData::ActivityRef& activity : m_importData->data().activities())
        setImportParametersForActivity(*activity);
}

void TarvikImportController::setImportParametersForActivity(Activity& activity) const
{
    if (m_defaultActivityTypeId && (!activity.activityTypeId() || activity.activityTypeId()->isEmpty()))
        activity.setActivityTypeId(m_defaultActivityTypeId);
    activity.setUsesStopDetection(m_options.stopDetectionEnabled);
    activity.setUsesElevationCorrection(m_options.elevationCorrectionEnabled);
    activity.setUsesOriginalLapData(m_options.useOriginalLapDataForNewActivities);
    activity.setUsesSpeedSensorDataIfAvailable(m_options.useSpeedSensorDataForNewActivities);
}

void TarvikImportController::filterImportedAthleteLogs(TarvikData& document)
{
    const auto& athlete = m_importData->data().athleteRef();
    if (!athlete)
        return;
    TarvikAthlete::ItemList fresh;
    platform::MainQueue::sync([&] {
        if (document.athleteRef())
            fresh = document.athleteRef()->filterHistoryItems(athlete->weightHistory(), nullptr);
    });
    athlete->setWeightHistory(fresh);
    m_importData->importResult().increaseNumberOfImportedAthleteLogEntriesBy(fresh.size());
}

void TarvikImportController::cleanupImportData()
{
    if (TarvikData* document = documentData())
        filterImportedAthleteLogs(*document);
}

void TarvikImportController::postProcessImportData()
{
    TarvikData& data = m_importData->data();
    // The passes that treat each activity on its own run on up to one thread per worker.
    data.setConcurrentCalculationWidth(workerCount());
    prefilterImportedActivities();
    TarvikData* document = documentData();
    if (m_options.activityJoinEnabled)
        data.autoJoinActivities(m_options.activityJoinThreshold);
    if (m_options.activityMergeEnabled)
        data.autoMergeActivities();
    m_importData->updateImportHashes();
    if (document)
        filterImportedActivities(*document);
    m_importData->importResult().increaseNumberOfImportedActivitiesBy(data.countOfActivities());
    // Track flags, import parameters, properties, effort and region are each the activity's own
    // affair and share its passes; only the threshold updates between properties and effort
    // follow the run's order. Region information goes by the start place, never by figures
    // that the other steps set, and the athlete log stays whole until every effort is known.
    std::optional<TarvikData::RegionInfoIndex> regionIndex;
    if (m_options.setRegionInfo && document && m_options.setRegionInfoForGPSLessActivitiesDuringImport)
        platform::MainQueue::sync([&] { regionIndex = document->regionActivityTypeIndex(); });
    const QString systemZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    const TarvikActivityTypes* types = m_importData->activityTypes().get();
    TarvikData::ActivityPassSteps steps;
    steps.beforeProperties = [this](Activity& activity) { setImportParametersForActivity(activity); };
    if (m_options.setRegionInfo)
        steps.afterEffort = [&](Activity& activity, const Track* track) {
            TarvikData::updateRegionInformationForActivity(activity, track, false, regionIndex, true, types,
                                                           systemZone);
        };
    // The calculations read the data set's own copies (athlete data taken in preparation), never
    // the document from this thread.
    for (const TarvikData::ActivityRef& activity : data.activities())
        activity->setTarvikData(&data);
    data.calculatePropertiesForActivities(data.activities(), m_options.updateTrainingThresholds, steps);
    for (const TarvikData::ActivityRef& activity : data.activities())
        activity->setTarvikData(nullptr);
    if (document)
        filterImportedAthleteLogs(*document);
    if (m_options.findLocations && document)
        platform::MainQueue::sync([&] { data.automaticallyFindLocationAndRoutesUsingTarvikData(*document); });
    if (m_options.obtainWeatherInformation && !m_importingFromTarvikDocument)
        data.gatherWeatherInformation();
}

void TarvikImportController::finishedImporting()
{
    if (!m_importStopped && m_runResult) {
        // The run-wide result belongs to the main thread.
        const std::shared_ptr<TarvikImportResult> runResult = m_runResult;
        const TarvikImportResult own = m_importData->importResult();
        platform::MainQueue::sync([runResult, own] { runResult->addResult(own); });
    }
    if (m_delegate)
        m_delegate->tarvikImportControllerDidFinishImportingData(*this, *m_importData);
}
