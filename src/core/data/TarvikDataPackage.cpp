// The document package: the tree of files the data is read from and saved to.
#include "src/core/data/PackageFileWrappers.h"
#include "src/core/data/PackageTrackFiles.h"
#include "src/core/data/TarvikData.h"
#include "platform/core/ConcurrentPerform.h"
#include "src/core/model/TrackArchiveLimit.h"

#include "src/core/calc/TarvikDataZonesDistributionIndex.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/library/TarvikEvents.h"

#include "platform/archive/CodedValue.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"

#include <QDateTime>
#include <QLocale>
#include <QThread>

#include <exception>
#include <mutex>

using Data = TarvikData;
using platform::CodedValue;
using platform::FileWrapperRef;
namespace ArchiveClass = platform::ArchiveClass;

namespace {

// Names of the entries in the package root. kActivityKey is different: it is the archive key that
// each activity summary is stored and read under, while the summary's file name is the activity's
// id.
const QString kCore = QStringLiteral("core");
const QString kAthlete = QStringLiteral("athlete");
const QString kEquipment = QStringLiteral("equipment");
const QString kEvents = QStringLiteral("events");
const QString kSegments = QStringLiteral("segments");
const QString kZonesIndex = QStringLiteral("zdindex");
const QString kPreferences = QStringLiteral("preferences");
const QString kIdList = QStringLiteral("activityIds.list");
const QString kIdArchive = QStringLiteral("activityIds");
const QString kActivities = QStringLiteral("activities");
const QString kTracks = QStringLiteral("tracks");
const QString kActivityKey = QStringLiteral("activity");

// Steps of a pass over the activities between two progress notifications.
qint64 progressStepSize(qint64 count)
{
    // Worked example: 600 activities give a step of 10, and 6000 give 100. Any count below 60,
    // including 0, gives a step of 1, so every activity posts progress.
    return count >= 60 ? count / 60 : 1;
}

// Posts after the first and the last activity and about 60 times in between.
class ProgressThrottle {
public:
    // Used for one pass only. The counter starts at 0 and the threshold at 0, so the first
    // advance() is always due.
    explicit ProgressThrottle(qint64 count) : m_count(count), m_step(progressStepSize(count)) {}
    // Counts one activity; true when progress is due.
    bool advance()
    {
        // Trace for count 600 and step 10: call 1 is due and sets the threshold to 11. Calls 2 to
        // 10 are not due, call 11 is due and sets it to 21, and so on. Near the end the threshold
        // is capped at 599, so calls 599 and 600 are both due.
        ++m_counter;
        if (m_counter < m_threshold)
            return false;
        // Capping the threshold at count - 1 makes the last activity always due. For count 1 the
        // threshold becomes 0, and the single call has already returned true.
        m_threshold = std::min(m_counter + m_step, m_count - 1);
        return true;
    }
    qint64 counter() const { return m_counter; }

private:
    qint64 m_count;
    qint64 m_step;
    qint64 m_counter = 0;
    qint64 m_threshold = 0;
};

// Decodes one root entry whose archive lives in a directory wrapper of the same name. Only
// className is allowed, and the entry name doubles as the archive key. A missing entry is logged
// and gives null, which the callers either report as an emptied part or replace with an empty
// object.
template <class T>
platform::Ref<T> decodedPart(const FileWrapperRef& root, const QString& name, const QString& className, bool secure)
{
    if (!root->fileWrapperNamed(name)) {
        platform::logLine(QStringLiteral("No data from wrapper: %1").arg(name));
        return nullptr;
    }
    return packagefiles::objectByDecodingArchiveContainedInDirectoryWrapper(root, name, QStringList{className}, name,
                                                                            secure)
        .objectAs<T>();
}

// Outside data, so never read unchecked: the root must be document preferences, whose keys
// each read only values of their own class (a value of another class reads as missing).
platform::Ref<TarvikDocumentPreferences> decodedPreferences(const FileWrapperRef& root)
{
    // The entry must be a non-empty regular file. An absent entry, a directory or an empty file
    // each log and return null, and the document then starts with empty preferences.
    const FileWrapperRef node = root->fileWrapperNamed(kPreferences);
    const std::optional<QByteArray> contents = node && node->isRegularFile() ? node->regularFileContents() : std::nullopt;
    if (!contents || contents->isEmpty()) {
        platform::logLine(QStringLiteral("No data from wrapper: %1").arg(kPreferences));
        return nullptr;
    }
    platform::Error error;
    // The class list always holds only the preferences class, whatever the caller's decodeSecurely
    // flag is.
    const CodedValue value = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
        {QStringLiteral("TarvikDocumentPreferences")}, *contents, kPreferences, &error, false);
    // A decoding error is only logged, never passed to the caller. A value that failed to decode
    // comes back from objectAs as whatever it holds, which the caller treats like missing
    // preferences when it is null.
    if (!error.domain().isEmpty())
        platform::logLine(QStringLiteral("Exception while trying to decode wrapper contents %1\n%2")
                              .arg(kPreferences, error.localizedDescription()));
    return value.objectAs<TarvikDocumentPreferences>();
}

// Returns nullopt only when the value is not an array; that is what sends the loader on to
// rebuilding ids from the summary files. Non-string items are dropped without notice. An empty
// array gives an empty list, which counts as a loaded list.
std::optional<QStringList> stringsOf(const CodedValue& value)
{
    if (value.kind() != CodedValue::Kind::Array)
        return std::nullopt;
    QStringList strings;
    for (const CodedValue& item : value.items())
        if (item.kind() == CodedValue::Kind::String)
            strings.append(item.toString());
    return strings;
}

// The listed ids that could name an activity but gave none (lines of no id are no activity).
QStringList idsNotRead(const QStringList& ids, const TarvikData::ActivityList& activities)
{
    // Builds the set of ids that decoded, then keeps each listed id that is usable, was not
    // decoded and was not already kept. Example: the list abc, abc, x, abd with only abd decoded
    // gives abc once. The id x is skipped because it is too short to name an activity.
    QSet<QString> read;
    read.reserve(activities.size());
    for (const auto& activity : activities)
        read.insert(activity->uniqueId());
    QStringList unread;
    for (const QString& id : ids)
        if (TarvikData::isUsableActivityId(id) && !read.contains(id) && !unread.contains(id))
            unread.append(id);
    return unread;
}

// Only activities that report track points and have a usable id are checked. When the package has
// no tracks folder, every such activity is counted. A path whose last node is a directory also
// counts as having no track file.
QStringList idsWithoutTrackFile(const TarvikData::ActivityList& activities, const FileWrapperRef& tracks)
{
    QStringList without;
    for (const auto& activity : activities) {
        const QString& id = activity->uniqueId();
        if (activity->numberOfTrackPoints() <= 0 || !TarvikData::isUsableActivityId(id))
            continue;
        const auto nodes = tracks ? packagefiles::subWrappersWithPath(tracks, TarvikData::activityDetailWrapperPathForUniqueId(id, true))
                                  : std::nullopt;
        if (!nodes || !nodes->last()->isRegularFile())
            without.append(id);
    }
    if (!without.isEmpty())
        platform::logLine(QStringLiteral("Warning: %1 activities have no track file").arg(without.size()));
    return without;
}

// Without its "core" part a package has no document to open: the error says which way it failed.
void setCoreError(platform::Error* error, const QString& reasonKey)
{
    // The error is filled in only when the caller passed one. The reason text is the localized
    // string for the given key.
    if (error)
        *error = platform::Error(platform::CocoaErrorDomain, platform::FileReadCorruptFileError,
                                 QVariantMap{{platform::LocalizedFailureReasonKey, platform::localized(reasonKey)}});
}

QString trackTooLargeMessage(const Activity& activity)
{
    // An activity without a date gives an empty date in the message; the point count is always
    // included.
    const QString date = activity.date() ? QLocale().toString(activity.date()->toDateTime(), QLocale::ShortFormat)
                                         : QString();
    return platform::localizedFormat(QStringLiteral("ERROR:SAVE:TRACK-TOO-LARGE"), date,
                                     activity.numberOfTrackPoints());
}

} // namespace

// ---- paths ----

bool Data::isUsableActivityId(const QString& uniqueId)
{
    // Ids become file names and their first three characters become folder names. So an id needs
    // at least three characters, no slash and no NUL, and must not be a relative directory name.
    // Example: "abc" passes, while "ab" and "a/c" fail.
    return uniqueId.size() >= 3 && !uniqueId.contains(QLatin1Char('/')) && !uniqueId.contains(QChar(0))
           && uniqueId != QLatin1String(".") && uniqueId != QLatin1String("..");
}

// Worked example: "abcdef" gives the folders a, b, c, with "abcdef" appended when includingId is
// set. An id shorter than three characters raises an assertion, so callers check
// isUsableActivityId first.
QStringList Data::activityDetailWrapperPathForUniqueId(const QString& uniqueId, bool includingId)
{
    if (uniqueId.size() < 3)
        platform::raiseAssertion(QStringLiteral("unique Id is too short"));
    QStringList path{uniqueId.mid(0, 1), uniqueId.mid(1, 1), uniqueId.mid(2, 1)};
    if (includingId)
        path.append(uniqueId);
    return path;
}

// Goes through packagefiles::makeSubWrappersWithPath with the three-folder path only. The caller
// then adds the id's own file to the wrapper that comes back.
FileWrapperRef Data::makeIndexDetailWrapperInRootWrapper(const FileWrapperRef& folder, const QString& uniqueId)
{
    return packagefiles::makeSubWrappersWithPath(folder, activityDetailWrapperPathForUniqueId(uniqueId, false));
}

std::optional<QList<FileWrapperRef>> Data::detailsWrappersWithRoot(const FileWrapperRef& folder, const QString& uniqueId)
{
    // Each absent path is logged with the folder's name, or an empty name when the folder itself
    // is null.
    auto nodes = packagefiles::subWrappersWithPath(folder, activityDetailWrapperPathForUniqueId(uniqueId, true));
    if (!nodes)
        platform::logLine(QStringLiteral("Warning: No %1 wrapper found for activity %2")
                              .arg(folder ? folder->filename() : QString(), uniqueId));
    return nodes;
}

FileWrapperRef Data::detailsWrapperWithRoot(const FileWrapperRef& folder, const QString& uniqueId)
{
    const auto nodes = detailsWrappersWithRoot(folder, uniqueId);
    // The chain must end in a node named exactly like the id. Otherwise the id has no file here
    // and the result is null.
    if (!nodes || nodes->isEmpty() || nodes->last()->filename() != uniqueId)
        return nullptr;
    return nodes->last();
}

FileWrapperRef Data::trackWrapperForUniqueId(const QString& uniqueId) const
{
    if (!isUsableActivityId(uniqueId))
        return nullptr;
    // While a dropped tracks tree is kept, it is consulted instead of the live folder, because its
    // files are not yet copied into the new one.
    if (m_activityTracksWrapper && !m_retiredTracksWrapper)
        return detailsWrapperWithRoot(m_activityTracksWrapper, uniqueId);
    // Between dropping a tree and the next save, the dropped tree still holds the files.
    if (m_retiredTracksWrapper)
        return detailsWrapperWithRoot(m_retiredTracksWrapper, uniqueId);
    // Only a document that has a root but no tracks folder logs here. A document that was never
    // saved returns null quietly.
    if (m_rootFileWrapper)
        platform::logLine(QStringLiteral("Warning: No %1 wrapper found for activity %2").arg(kTracks, uniqueId));
    return nullptr;
}

FileWrapperRef Data::summaryWrapperForUniqueId(const QString& uniqueId) const
{
    // Summaries are only looked up in the live folder; no dropped copy of that folder is kept.
    if (!m_activitySummariesWrapper || !isUsableActivityId(uniqueId))
        return nullptr;
    return detailsWrapperWithRoot(m_activitySummariesWrapper, uniqueId);
}

bool Data::makeActivityDetailWrappers()
{
    bool made = false;
    // Each missing folder is replaced by a new empty directory. A new folder holds no files, so
    // the true result makes the save write every activity into it.
    for (auto [folder, name] : {std::pair{&m_activityTracksWrapper, kTracks}, std::pair{&m_activitySummariesWrapper, kActivities}}) {
        if (*folder)
            continue;
        *folder = platform::FileWrapper::directory();
        (*folder)->setPreferredFilename(name);
        made = true;
    }
    return made;
}

void Data::removeActivityDetailWrappersForUniqueId(const QString& uniqueId, bool* removedTrack, bool* removedSummary)
{
    // Removes the id's file from both folders. The pointers are optional and report which of the
    // two files existed.
    const QStringList path = activityDetailWrapperPathForUniqueId(uniqueId, true);
    const bool track = packagefiles::removeWrapperOnPath(m_activityTracksWrapper, path);
    const bool summary = packagefiles::removeWrapperOnPath(m_activitySummariesWrapper, path);
    if (removedTrack)
        *removedTrack = track;
    if (removedSummary)
        *removedSummary = summary;
}

// ---- state of the tree ----

qsizetype Data::numberOfActivitiesWithChangedWrappers() const
{
    // A missing folder means the next save rewrites every activity, so all of them count.
    if (!m_activityTracksWrapper || !m_activitySummariesWrapper)
        return m_activities.size();
    qsizetype changed = 0;
    for (const ActivityRef& activity : m_activities)
        if (activity->summaryIsDirty() || (activity->hasTrackFileWrapper() && activity->trackIsDirty()))
            ++changed;
    return changed;
}

bool Data::nextSaveOperationWillBeSubstantial() const
{
    // Example: with 21 changed activities, or with no root yet, the save counts as substantial;
    // with 20 changed activities it does not.
    return !m_rootFileWrapper || numberOfActivitiesWithChangedWrappers() > 20;
}

void Data::didCompleteSaveOperationSuccessfully(bool success)
{
    // Both lists are kept after a failed save, so the next save removes the same files again and
    // the activities can still be restored until then.
    if (success && m_removedActivityIds)
        m_removedActivityIds->clear();
    if (success)
        m_restorableRemovedActivities.clear();
}

void Data::loadTrackOfRestorableRemovedActivity(const QString& id)
{
    // The activity is held weakly; once it is gone, nothing is loaded. This is called just before
    // the id's files are taken out of the tree, so a restorable activity gets its track while the
    // file is still reachable.
    const ActivityRef activity = m_restorableRemovedActivities.value(id).lock();
    if (activity && activity->hasTrackAvailableForLoading() && m_trackCoordinator)
        m_trackCoordinator->makeTrackAvailableForActivityImmediately(*activity);
}

void Data::invalidateFileWrappers()
{
    // The old tracks folder is kept as the retired tree, so unloaded tracks can still be found by
    // id and copied over on the next save. A second call while no live folder exists keeps the
    // earlier retired tree. Dropping the root makes the next documentFileWrapper a full save.
    if (m_activityTracksWrapper)
        m_retiredTracksWrapper = m_activityTracksWrapper;
    m_rootFileWrapper.reset();
    m_activityTracksWrapper.reset();
    m_activitySummariesWrapper.reset();
}

bool Data::updateRootFileWrapperFromURL(const QUrl& url, platform::Error* error)
{
    // Without a root this returns false and leaves the error untouched.
    if (!m_rootFileWrapper)
        return false;
    if (!m_rootFileWrapper->readFromPath(url.toLocalFile(), error))
        return false;
    // Folders of another kind on disk were replaced by new nodes.
    const FileWrapperRef tracks = m_rootFileWrapper->fileWrapperNamed(kTracks);
    const FileWrapperRef summaries = m_rootFileWrapper->fileWrapperNamed(kActivities);
    // A folder entry that is not a directory leaves its pointer null, so the next save creates
    // that folder anew and writes every activity into it.
    m_activityTracksWrapper = tracks && tracks->isDirectory() ? tracks : nullptr;
    m_activitySummariesWrapper = summaries && summaries->isDirectory() ? summaries : nullptr;
    return true;
}

FileWrapperRef Data::preferencesFileWrapper() const
{
    return packagefiles::fileWrapperByArchivingUsingKey(CodedValue(m_preferences), kPreferences, kPreferences);
}

FileWrapperRef Data::orderedActivityIdsFileWrapper() const
{
    // The ids are written in the order of m_activities, and loading decodes in list order. So this
    // file keeps the document's activity order across saves.
    QStringList ids;
    ids.reserve(m_activities.size());
    for (const ActivityRef& activity : m_activities)
        ids.append(activity->uniqueId());
    return packagefiles::fileWrapperByEncodingAsSimpleTextFileNamed(ids, kIdList);
}

// ---- progress ----

void Data::postLoadingProgressNotificationWithURL(const std::optional<QUrl>& url, qint64 counter, qint64 total) const
{
    if (!m_postProgressNotifications)
        return;
    // Without a URL the notification is still posted, but with an empty info map.
    QVariantMap info;
    if (url)
        info = {{kTarvikDataActivityDocumentLoadingProgressURLKeyName, *url},
                {kTarvikDataActivityDocumentLoadingProgressTotalActivitiesKeyName, total},
                {kTarvikDataActivityDocumentLoadingProgressCounterKeyName, counter}};
    platform::NotificationCenter::defaultCenter().post(kTarvikDataActivityDocumentLoadingProgressNotificationName,
                                                       nullptr, info);
}

void Data::postSavingProgressNotificationWithCounter(qint64 counter, qint64 total) const
{
    if (!m_postProgressNotifications)
        return;
    // Unlike loading, saving posts with this object as the sender.
    platform::NotificationCenter::defaultCenter().post(
        kTarvikDataActivityDocumentSavingProgressNotificationName, this,
        {{kTarvikDataActivityDocumentLoadingProgressTotalActivitiesKeyName, total},
         {kTarvikDataActivityDocumentLoadingProgressCounterKeyName, counter}});
}

// ---- writing ----

FileWrapperRef Data::documentFileWrapper(bool invalidateFirst, bool postProgressNotifications)
{
    // The flag stays set after this call and also governs the progress posted from the activity
    // loop below.
    m_postProgressNotifications = postProgressNotifications;
    if (invalidateFirst)
        invalidateFileWrappers();
    // Every track file is made before the tree changes: a track too large to be read back
    // refuses the save while the tree, the flags and the files on disk are all as they were.
    const bool allTracks = !m_rootFileWrapper || !m_activityTracksWrapper || !m_activitySummariesWrapper;
    ActivityList tracked;
    for (const ActivityRef& activity : std::as_const(m_activities))
        if (activity->hasTrackFileWrapper() && (allTracks || activity->trackIsDirty()))
            tracked.append(activity);
    // Archiving and compressing the points is most of the work of a first save: on every core.
    const std::vector<FileWrapperRef> made =
        packagefiles::makeTrackFileWrappers(tracked, std::max(QThread::idealThreadCount(), 1));
    QHash<const Activity*, FileWrapperRef> trackFiles;
    for (qsizetype i = 0; i < tracked.size(); ++i) {
        const ActivityRef& activity = tracked.at(i);
        // Loaded points that give no file are too many for the reader.
        if (!made[size_t(i)] && activity->track())
            throw platform::Exception(kTrackTooLargeToStoreException, trackTooLargeMessage(*activity));
        trackFiles.insert(activity.get(), made[size_t(i)]);
    }
    bool full = false;
    // A first save, or one after invalidation, builds the whole package, so every part is written
    // regardless of its dirty flag.
    if (!m_rootFileWrapper) {
        m_rootFileWrapper = platform::FileWrapper::directory();
        full = true;
    }
    // Written in place, the parts name the activity files: those go first, "core" last.
    m_rootFileWrapper->setWritesInPlace(
        {kIdList, kAthlete, kEquipment, kEvents, kSegments, kZonesIndex, kPreferences, kCore});

    // The dirty flag is read once when the list is built, before anything is written. clearDirty
    // runs only after that part's file is in the tree.
    struct Part {
        QString name;
        CodedValue object;
        bool dirty;
        std::function<void()> clearDirty;
    };
    const QList<Part> parts{
        {kAthlete, CodedValue(m_athlete), m_athlete->isDirty(), [this] { m_athlete->setIsDirty(false); }},
        {kEquipment, CodedValue(m_equipment), m_equipment->isDirty(), [this] { m_equipment->setIsDirty(false); }},
        {kEvents, CodedValue(m_events), m_events->isDirty(), [this] { m_events->setIsDirty(false); }},
        {kSegments, CodedValue(m_segments), m_segments->isDirty(), [this] { m_segments->setIsDirty(false); }},
        {kZonesIndex, CodedValue(m_zonesDistributionIndex), m_zonesDistributionIndex->isDirty(),
         [this] { m_zonesDistributionIndex->setIsDirty(false); }},
        {kPreferences, CodedValue(m_preferences), m_preferences->isDirty(), [this] { m_preferences->setIsDirty(false); }},
        {kCore, CodedValue(), isDirty(), [this] { setIsDirty(false); }},
    };
    // Progress counts one step per activity plus one per part to write. Example: 1000 activities
    // with only the athlete and core dirty give a total of 1002; a full save gives 1007.
    const qint64 count = m_activities.size();
    qint64 total = count;
    for (const Part& part : parts)
        total += (full || part.dirty) ? 1 : 0;
    postSavingProgressNotificationWithCounter(0, total);

    // Activity files.
    const bool activitiesFull = makeActivityDetailWrappers() || full;
    qint64 updatedTracks = 0, removedTracks = 0, updatedSummaries = 0, removedSummaries = 0;
    ProgressThrottle progress(count);
    for (const ActivityRef& activity : std::as_const(m_activities)) {
        const QString& id = activity->uniqueId();
        if (activity->hasTrackFileWrapper() && (activitiesFull || activity->trackIsDirty())) {
            FileWrapperRef track = trackFiles.value(activity.get());
            // A track never loaded since its tree was dropped still has its file there.
            if (!track && !activity->trackIsDirty() && m_retiredTracksWrapper)
                track = detailsWrapperWithRoot(m_retiredTracksWrapper, id);
            // With no file from either source, nothing is written and the track stays dirty for
            // the next save.
            if (track) {
                packagefiles::addFileWrapperReplacingExistingWrapper(
                    makeIndexDetailWrapperInRootWrapper(m_activityTracksWrapper, id), track);
                ++updatedTracks;
                // Rewritten points need their summary's fingerprint rewritten with them.
                if (activity->trackIsDirty())
                    activity->setSummaryIsDirty(true);
                activity->setTrackIsDirty(false);
            }
        }
        // The summary is written on a full save or when dirty, which includes a summary just
        // marked dirty by its rewritten track above.
        if (activitiesFull || activity->summaryIsDirty()) {
            try {
                FileWrapperRef summary = packagefiles::fileWrapperByArchivingUsingKey(CodedValue(activity), kActivityKey, id);
                packagefiles::addFileWrapperReplacingExistingWrapper(
                    makeIndexDetailWrapperInRootWrapper(m_activitySummariesWrapper, id), summary);
                ++updatedSummaries;
                activity->setSummaryIsDirty(false);
            } catch (const platform::Exception& exception) {
                platform::logLine(QStringLiteral("Activity %1 could not be archived: %2").arg(id, exception.reason()));
            }
        }
        // Progress is posted per activity, whether or not its files changed.
        if (m_postProgressNotifications && progress.advance())
            postSavingProgressNotificationWithCounter(progress.counter(), total);
    }

    // Removed activities.
    qint64 removedIds = 0;
    if (m_removedActivityIds) {
        for (const QString& id : std::as_const(*m_removedActivityIds)) {
            // Every listed id counts toward the logged total, including unusable ones. Those are
            // skipped because building their path would raise an assertion.
            ++removedIds;
            if (!isUsableActivityId(id))
                continue;
            loadTrackOfRestorableRemovedActivity(id);
            bool track = false, summary = false;
            removeActivityDetailWrappersForUniqueId(id, &track, &summary);
            removedTracks += track ? 1 : 0;
            removedSummaries += summary ? 1 : 0;
        }
    }
    platform::logLine(QStringLiteral("Wrappers: Tracks +%1/-%2; Summaries: +%3/-%4; Total: -%5")
                          .arg(updatedTracks)
                          .arg(removedTracks)
                          .arg(updatedSummaries)
                          .arg(removedSummaries)
                          .arg(removedIds));
    // Any added or removed activity file counts as a change, and that is what decides below
    // whether the id list and the summaries folder are re-added.
    const bool activityFilesChanged = updatedTracks + removedTracks + updatedSummaries + removedSummaries > 0;
    // Tracks from the retired tree were copied into the live folder in the loop above, and the
    // tree is not consulted after this.
    m_retiredTracksWrapper.reset();

    // The tracks folder is re-added on every save. The id list and the summaries folder are
    // re-added only on a full save or when activity files changed.
    packagefiles::addFileWrapperReplacingExistingWrapper(m_rootFileWrapper, m_activityTracksWrapper);
    if (full || activityFilesChanged) {
        packagefiles::addFileWrapperReplacingExistingWrapper(m_rootFileWrapper, orderedActivityIdsFileWrapper());
        packagefiles::addFileWrapperReplacingExistingWrapper(m_rootFileWrapper, m_activitySummariesWrapper);
    }

    // Part steps continue after the activity steps, so for 1000 activities the first written part
    // posts 1001.
    qint64 step = count;
    for (const Part& part : parts) {
        if (!full && !part.dirty)
            continue;
        // Core is stored as raw bytes from coreArchiveData(). Every other part is archived with
        // its entry name as both archive key and file name.
        FileWrapperRef node = part.name == kCore
                                  ? platform::FileWrapper::regularFile(coreArchiveData(), kCore)
                                  : packagefiles::fileWrapperByArchivingUsingKey(part.object, part.name, part.name);
        packagefiles::addFileWrapperReplacingExistingWrapper(m_rootFileWrapper, node);
        // If archiving a part throws, that part and every part after it, core last, keep their
        // dirty flags.
        part.clearDirty();
        postSavingProgressNotificationWithCounter(++step, total);
    }
    return m_rootFileWrapper;
}

// ---- reading ----

std::optional<QStringList> Data::reconstructActivityIdsFromSummariesInWrapper(const FileWrapperRef& folder)
{
    // A fallback for when the id list cannot be read. Each regular file anywhere below the folder
    // is taken as an id, in the folder's iteration order. Nothing is checked here; ids that name
    // no activity fail later in decoding. An empty result gives nullopt.
    if (!folder)
        return std::nullopt;
    QStringList ids;
    for (auto it = folder->fileWrappers().begin(); it != folder->fileWrappers().end(); ++it) {
        if (it.value()->isDirectory()) {
            if (const auto found = reconstructActivityIdsFromSummariesInWrapper(it.value()); found && !found->isEmpty())
                ids.append(*found);
        } else {
            ids.append(it.key());
        }
    }
    if (ids.isEmpty())
        return std::nullopt;
    return ids;
}

QStringList Data::unlistedActivityIdsInSummaries(const FileWrapperRef& folder, const QStringList& listed)
{
    if (!folder || !folder->isDirectory())
        return {};
    // Only files exactly four levels down are considered, and their three folders must match the
    // id's first three characters. Example: a/b/c/abcx counts, but a/b/d/abcx does not, since
    // decoding would look for that id under a/b/c.
    const QSet<QString> known(listed.begin(), listed.end());
    QStringList unlisted;
    for (const auto& [c0, first] : folder->fileWrappers().asKeyValueRange())
        for (const auto& [c1, second] : first->fileWrappers().asKeyValueRange())
            for (const auto& [c2, third] : second->fileWrappers().asKeyValueRange())
                for (const auto& [id, summary] : third->fileWrappers().asKeyValueRange())
                    if (summary->isRegularFile() && isUsableActivityId(id) && !known.contains(id)
                        && activityDetailWrapperPathForUniqueId(id, false) == QStringList{c0, c1, c2})
                        unlisted.append(id);
    return unlisted;
}

Data::ActivityRef Data::decodeActivityFromFileWrappersForId(const QString& uniqueId, bool decodeSecurely) const
{
    // With no summary file, or an unusable id, the result is null and the caller logs the id as
    // damaged.
    const FileWrapperRef summary = summaryWrapperForUniqueId(uniqueId);
    if (!summary)
        return nullptr;
    // Only the Activity class is allowed, and the summary is read under the same key it was
    // archived with.
    return packagefiles::objectByDecodingArchiveInFileWrapper(summary, QStringList{QStringLiteral("Activity")},
                                                              kActivityKey, decodeSecurely)
        .objectAs<Activity>();
}

Data::ActivityList Data::decodeActivitiesFromFilewappersForIds(const QStringList& ids, qint64 numberOfAdditionalLoadingSteps,
                                                               qint64 numberOfCompletedLoadingSteps,
                                                               const std::optional<QUrl>& documentURL,
                                                               bool decodeSecurely) const
{
    ActivityList activities;
    activities.reserve(ids.size());
    QSet<QString> seen;
    seen.reserve(ids.size());
    // The total is the caller's extra steps plus one step per id, so progress keeps counting after
    // the activities.
    const qint64 total = numberOfAdditionalLoadingSteps + ids.size();
    ProgressThrottle progress(ids.size());
    // The summaries are independent files: they decode on every core, a chunk at a time so that
    // progress goes on and each chunk's temporaries are gone before the next. What is kept, in
    // which order, is decided one by one as before.
    constexpr qsizetype kChunk = 256;
    const int width = std::max(QThread::idealThreadCount(), 1);
    // The buffer is sized for one chunk and reused. Example: 600 ids decode in chunks of 256, 256
    // and 88, and a 10-id load allocates only 10 slots.
    std::vector<ActivityRef> decoded(size_t(std::min(kChunk, ids.size())));
    for (qsizetype from = 0; from < ids.size(); from += kChunk) {
        const qsizetype count = std::min(kChunk, ids.size() - from);
        std::mutex failureLock;
        std::exception_ptr failure;
        // Each worker writes only its own slot k of decoded. The lock guards only the shared
        // failure pointer.
        platform::concurrentPerform(count, width, [&]() -> platform::ConcurrentBody {
            return [&](qsizetype k) {
                const QString& id = ids.at(from + k);
                try {
                    decoded[size_t(k)] = isUsableActivityId(id) ? decodeActivityFromFileWrappersForId(id, decodeSecurely)
                                                                : nullptr;
                } catch (...) {
                    // Only the first exception is kept. It is rethrown after the whole chunk
                    // finishes, and activities decoded so far are then dropped with the exception.
                    std::lock_guard lock(failureLock);
                    if (!failure)
                        failure = std::current_exception();
                }
            };
        });
        if (failure)
            std::rethrow_exception(failure);
        for (qsizetype k = 0; k < count; ++k) {
            const QString& id = ids.at(from + k);
            ActivityRef activity = std::move(decoded[size_t(k)]);
            // A summary filed under another activity's id would make a second activity of that id.
            if (activity && !seen.contains(id) && !seen.contains(activity->uniqueId())) {
                seen.insert(id);
                seen.insert(activity->uniqueId());
                activities.append(std::move(activity));
            } else {
                // Unusable ids, missing files, failed decodes and duplicates all end up here.
                platform::logLine(QStringLiteral("Warning: Activity %1 is damaged and could not be loaded.").arg(id));
            }
            // Damaged ids also advance progress, which is offset by the steps completed before
            // this call.
            if (m_postProgressNotifications && progress.advance())
                postLoadingProgressNotificationWithURL(documentURL, numberOfCompletedLoadingSteps + progress.counter(),
                                                       total);
        }
    }
    return activities;
}

bool Data::decodeObjectsFromFileWrapper(const FileWrapperRef& root, const std::optional<QUrl>& documentURL,
                                        bool decodeSecurely, platform::Error* error)
{
    // A root that is not a directory is corrupt, and nothing else is read.
    if (!root || !root->isDirectory()) {
        if (error)
            *error = platform::Error(platform::CocoaErrorDomain, platform::FileReadCorruptFileError, QVariantMap());
        return false;
    }
    m_rootFileWrapper = root;
    // Posted before the real count is known, as step 0 of a nominal 10.
    postLoadingProgressNotificationWithURL(documentURL, 0, 10);
    PackageParts parts;
    PackageReadReport report;
    qint64 n = 0;
    qint64 total = 0;
    bool hasSummariesFolder = false;
    const FileWrapperRef summaries = root->fileWrapperNamed(kActivities);
    // The current layout is a directory of per-activity summary files. The ids come first from the
    // text list, then from the older id archive, and last from the summary file names.
    if (summaries && summaries->isDirectory()) {
        m_activitySummariesWrapper = summaries;
        hasSummariesFolder = true;
        std::optional<QStringList> ids;
        if (root->fileWrapperNamed(kIdList))
            ids = packagefiles::objectByDecodingSimpleTextFileContainedInFileWrapper(root, kIdList);
        // The archive form is only tried when the text list is absent or unreadable. Its decoding
        // always runs with checked classes, limited to arrays and strings.
        if (!ids && root->fileWrapperNamed(kIdArchive))
            ids = stringsOf(packagefiles::objectByDecodingArchiveContainedInDirectoryWrapper(
                root, kIdArchive,
                QStringList{ArchiveClass::Array, ArchiveClass::MutableArray, ArchiveClass::String, ArchiveClass::MutableString},
                kIdArchive, true));
        if (!ids) {
            platform::logLine(QStringLiteral(
                "Activity Ids could not be loaded, possibly corrupt archive, reconstructing activity Ids from summaries"));
            // A folder with no files gives an empty list, so the loader still goes on to the other
            // parts.
            ids = reconstructActivityIdsFromSummariesInWrapper(summaries).value_or(QStringList());
            platform::logLine(QStringLiteral("%1 activity ids recovered through summary files").arg(ids->size()));
        } else {
            // A list cut short must not hide activities whose files are all there.
            report.unlistedActivityIds = unlistedActivityIdsInSummaries(summaries, *ids);
            if (!report.unlistedActivityIds.isEmpty())
                platform::logLine(QStringLiteral("%1 activities missing from the activity id list are read from their summary files")
                                      .arg(report.unlistedActivityIds.size()));
            // Unlisted ids come after the listed ones, so listed activities keep their saved
            // order.
            ids->append(report.unlistedActivityIds);
        }
        n = ids->size();
        // Worked example: with 100 ids, step 1 is posted now, activities run through 101, and the
        // four parts post 102 to 105 of 105.
        total = n + 5;
        postLoadingProgressNotificationWithURL(documentURL, 1, total);
        parts.activities = decodeActivitiesFromFilewappersForIds(*ids, 5, 1, documentURL, decodeSecurely);
        // Ids that were listed but did not decode are reported. They are also taken out of the
        // unlisted list, which then names only activities actually recovered from files.
        report.unreadActivityIds = idsNotRead(*ids, parts.activities);
        for (const QString& id : std::as_const(report.unreadActivityIds))
            report.unlistedActivityIds.removeOne(id);
    } else if (summaries) {
        // An older package: all activities in one archive, read with checked classes.
        const CodedValue stored = packagefiles::objectByDecodingArchiveInFileWrapper(
            summaries, QStringList{ArchiveClass::Array, ArchiveClass::MutableArray, QStringLiteral("Activity")},
            kActivities, true);
        // A stored value that is not an array gives no activities. Array items of another class
        // are dropped. n and total stay 0 in this branch.
        for (const CodedValue& item : stored.kind() == CodedValue::Kind::Array ? stored.items() : QList<CodedValue>())
            if (auto activity = item.objectAs<Activity>())
                parts.activities.append(std::move(activity));
    }

    // Athlete and equipment may stay null and are reported as emptied. Events, segments and the
    // zones index fall back to new empty objects instead.
    parts.athlete = decodedPart<TarvikAthlete>(root, kAthlete, QStringLiteral("TarvikAthlete"), decodeSecurely);
    postLoadingProgressNotificationWithURL(documentURL, n + 2, total);
    parts.equipment = decodedPart<TarvikEquipment>(root, kEquipment, QStringLiteral("TarvikEquipment"), decodeSecurely);
    postLoadingProgressNotificationWithURL(documentURL, n + 3, total);
    parts.events = decodedPart<TarvikEvents>(root, kEvents, QStringLiteral("TarvikEvents"), decodeSecurely);
    if (!parts.events)
        parts.events = std::make_shared<TarvikEvents>();
    postLoadingProgressNotificationWithURL(documentURL, n + 4, total);
    // Segments and the zones index are always decoded with checked classes, whatever
    // decodeSecurely is.
    parts.segments = decodedPart<TarvikSegments>(root, kSegments, QStringLiteral("TarvikSegments"), true);
    if (!parts.segments)
        parts.segments = std::make_shared<TarvikSegments>();
    parts.zonesDistributionIndex = decodedPart<TarvikDataZonesDistributionIndex>(
        root, kZonesIndex, QStringLiteral("TarvikDataZonesDistributionIndex"), true);
    if (!parts.zonesDistributionIndex)
        parts.zonesDistributionIndex = std::make_shared<TarvikDataZonesDistributionIndex>();
    postLoadingProgressNotificationWithURL(documentURL, n + 5, total);
    parts.preferences = decodedPreferences(root);
    const FileWrapperRef tracks = root->fileWrapperNamed(kTracks);
    // A tracks entry that is not a directory is ignored, and every activity with points is then
    // reported without a track file.
    m_activityTracksWrapper = tracks && tracks->isDirectory() ? tracks : nullptr;

    // Parts of the user's settings start empty when they are gone: the activities are worth more.
    if (!parts.athlete)
        report.emptiedParts << kAthlete;
    if (!parts.equipment)
        report.emptiedParts << kEquipment;
    if (!parts.preferences)
        report.emptiedParts << kPreferences;
    // Only athlete, equipment and preferences are reported. Parts that fell back to empty objects
    // above are not listed.
    if (!report.emptiedParts.isEmpty())
        platform::logLine(QStringLiteral("The package file \"%1\" lacks parts that start empty: { %2 }")
                              .arg(root->filename(), report.emptiedParts.join(QStringLiteral(", "))));
    report.activityIdsWithoutTrack = idsWithoutTrackFile(parts.activities, m_activityTracksWrapper);

    QStringList missing;
    // A directory of summaries is enough even if it yields no activities. An older single-file
    // archive that yields none, or no summaries entry at all, makes the package corrupt.
    if (parts.activities.isEmpty() && !hasSummariesFolder)
        missing << kActivities;
    // The parts and the report are stored even when the package is then reported as corrupt.
    setPackageParts(std::move(parts));
    m_packageReadReport = std::move(report);
    if (missing.isEmpty())
        return true;
    platform::logLine(QStringLiteral("The package file \"%1\" is corrupt: Missing package parts: { %2 }")
                          .arg(root->filename(), missing.join(QStringLiteral(", "))));
    if (error)
        *error = platform::Error(platform::CocoaErrorDomain, platform::FileReadCorruptFileError, QVariantMap());
    return false;
}

Data::Ref Data::tarvikDataWithFileWrapper(const FileWrapperRef& root, const std::optional<QUrl>& documentURL,
                                          bool postProgressNotifications, bool decodeSecurely, platform::Error* error)
{
    // The core entry must be a non-empty regular file. An empty file gives the empty-core reason;
    // an absent entry or a directory gives the missing-core reason.
    const FileWrapperRef core = root && root->isDirectory() ? root->fileWrapperNamed(kCore) : nullptr;
    const std::optional<QByteArray> contents = core && core->isRegularFile() ? core->regularFileContents() : std::nullopt;
    if (!contents || contents->isEmpty()) {
        platform::logLine(QStringLiteral("No data from wrapper: %1").arg(kCore));
        setCoreError(error, contents ? QStringLiteral("PACKAGE:ERROR:Core Empty") : QStringLiteral("PACKAGE:ERROR:Core Missing"));
        return nullptr;
    }
    platform::Error coreError;
    // The detailed decoding error is only logged. The caller receives the generic damaged-core
    // reason.
    Ref data = dataFromCoreArchive(*contents, &coreError);
    if (!data) {
        platform::logLine(QStringLiteral("Exception while trying to decode wrapper contents %1\n%2")
                              .arg(kCore, coreError.localizedDescription()));
        setCoreError(error, QStringLiteral("PACKAGE:ERROR:Core Damaged"));
        return nullptr;
    }
    // Set before the parts are decoded, so loading progress is posted when the caller asked for
    // it.
    data->setPostProgressNotifications(postProgressNotifications);
    if (!data->decodeObjectsFromFileWrapper(root, documentURL, decodeSecurely, error))
        return nullptr;
    // Runs only after every part decoded; a failed package returns null, with the error already
    // set by decodeObjectsFromFileWrapper.
    data->finalizeDecodingSetupConnectionsAndStartObservingData();
    return data;
}
