#pragma once

#include "src/core/data/ActivityDuplicateIndex.h"
#include "src/core/data/TarvikData.h"
#include "src/import/ImportReaders.h"
#include "src/import/TarvikImportResult.h"

#include <QSet>
#include <QVariantMap>
#include <memory>

class TarvikActivityTypes;

// Keys of the activity info dictionary that are not plain names.
inline const QString kTarvikDataImportActivityInfoIsSuuntoSwimmingKey =
    QStringLiteral("kTarvikDataImportActivityInfoIsSuuntoSwimmingKey");
inline const QString kTarvikDataImportActivityInfoTotalDurationKey =
    QStringLiteral("kTarvikDataImportActivityInfoTotalDurationKey");

// The scratch data set of one import run: a light `TarvikData` that the readers fill with
// activities, plus the run's result, options, known file digests, the activity being
// assembled and the totals that readers share. Serves one thread at a time.
class TarvikDataImport {
public:
    // Totals and bookkeeping that the readers building an activity from a summary share.
    struct StoredProperties {
        double TCXTotalTimeSeconds = 0;
        double TCXDistanceMeters = 0;
        qint64 TCXCalories = 0;
        QVariantList TCXLapData;
        double TCXLapDistanceStart = 0;
        double TCXLapDistanceLast = 0;
        bool TCXLapDataHasSwimLengths = false;
        qint64 TCXSwimInterval = 0;
        qint32 garminFitSport = 1;
        qint32 garminFitSubSport = 1;
        std::optional<QList<platform::Date>> garminFitLapTimestamps;
        std::optional<QVariantMap> suuntoMovescount2LapInfo;
        std::optional<QString> suuntoMovescount2DateTimeString;
    };

    // Fields the stored-property reset leaves alone.
    struct KeptProperties {
        std::optional<platform::Date> TCXStartDate;
        qint64 TCXStopMarkerCounter = 0;
        double TCXLastSwimTime = 0;
        double TCXLastSwimDistance = 0;
        // Gears waiting for a record: front number, front teeth, rear number, rear teeth.
        qint64 pendingGears[4] = {0, 0, 0, 0};
    };

    struct Options {
        bool useActivityTypePreset = true;
        bool importAutoLaps = false;
        bool importEmptyActivities = false;
        quint64 fitlogCategoryImportOption = 0;
        bool importFitlogNameAsRoute = false;
        bool preferBarometricElevationReading = false;
        bool metricUnitsForWeight = true;
    };

    // A new empty data set with the built-in readers.
    TarvikDataImport();
    // With a type store the data set uses it instead of building the built-in types.
    explicit TarvikDataImport(ImportReaders readers, platform::Ref<TarvikActivityTypes> activityTypes = nullptr);

    TarvikData& data() { return *m_data; }
    const TarvikData& data() const { return *m_data; }
    const TarvikData::Ref& dataRef() const { return m_data; }
    TarvikImportResult& importResult() { return m_result; }
    const TarvikImportResult& importResult() const { return m_result; }
    Options& options() { return m_options; }
    const Options& options() const { return m_options; }
    StoredProperties& stored() { return m_stored; }
    KeptProperties& kept() { return m_kept; }
    const ImportReaders& readers() const { return m_readers; }

    // Digests of files the document holds; none: no file counts as known.
    void setExistingFileHashes(std::optional<QSet<QByteArray>> hashes) { m_existingFileHashes = std::move(hashes); }
    const std::optional<QByteArray>& currentImportFileHash() const { return m_currentImportFileHash; }
    void setCurrentImportFileHash(std::optional<QByteArray> hash) { m_currentImportFileHash = std::move(hash); }
    const TarvikData::ActivityRef& lastImportActivity() const { return m_lastImportActivity; }
    const TarvikData::ActivityRef& currentImportActivity() const { return m_currentImportActivity; }
    qint64 importCounter = 0;
    bool firstPointIsSplit = false;

    // The data set's own types, which type assignment and the calculations read (the controller
    // gives it a copy of the document's).
    void setActivityTypes(platform::Ref<TarvikActivityTypes> types) { m_data->useActivityTypes(std::move(types)); }
    const platform::Ref<TarvikActivityTypes>& activityTypes() const { return m_data->activityTypeStore(); }

    // A fresh data set for reading one file apart from this one: same readers, options, types
    // and known digests, nothing read yet. It shares this set's type store (readers only look
    // types up) unless given one. Its new activities get the system zone as read when the first
    // state of a run was made, instead of asking for it again for every activity.
    std::unique_ptr<TarvikDataImport> makeReadingState(platform::Ref<TarvikActivityTypes> activityTypes = nullptr) const;
    // Takes a reading state's activities in order (dropping those this set already holds),
    // its result and its last file digest.
    // With an index of this set's activities the duplicate test looks up instead of walking;
    // the index grows with what is taken.
    void takeReadingState(TarvikDataImport& state, ActivityDuplicateIndex* index = nullptr);

    // Back to a fresh reading state (after its activities were taken), keeping the built stores.
    void resetReadingState();

    // ---- entry points ----
    // A map goes to the JSON reader, a path text or file URL to importFromURL.
    bool importFromObject(const QVariant& object);
    // A file that cannot be read (gone, too large, refused by its header, or a reader that threw)
    // is an open error; what was read of it is rolled back and the run goes on.
    bool importFromURL(const QUrl& url);
    // Larger files are refused unread: the readers hold a file's bytes and their tree at once.
    static constexpr qint64 kMaximumFileSize = qint64(1) << 30;
    bool importFromData(const QByteArray& data);
    bool isUniqueFileData(const QByteArray& data);
    // The SHA-512 digest by which files are known.
    static QByteArray fileDigest(const QByteArray& data);
    // What the readers' preparer made of exactly these bytes (same storage), taken once; null
    // when nothing was prepared for them.
    std::shared_ptr<void> takePreparedData(const QByteArray& data);
    bool importLineOrientedData(const QByteArray& data, const std::optional<QUrl>& fileURL);
    // Drops leading blank lines; unchanged when the first line is not blank or all are.
    static QStringList cleanLinesData(const QStringList& lines);
    // Decoded as UTF-8, else as strict 7-bit ASCII, split at every newline character (a CR LF pair
    // gives an empty line between); empty when undecodable.
    static QStringList linesFromData(const QByteArray& data);
    // The text of line-oriented data: UTF-8, else strict 7-bit ASCII; none when it is neither.
    static std::optional<QString> decodedLineText(const QByteArray& data);
    // The same into `text`, whose memory is reused when it has the room; false when undecodable.
    static bool decodeLineText(const QByteArray& data, QString& text);
    // The text split at every newline character. As views the lines share the text's characters
    // (no copy each) and must not outlive it.
    static QStringList splitLineText(const QString& text, bool asViews);
    // The same into `lines`, whose memory is reused when it has the room.
    static void splitLineText(const QString& text, bool asViews, QStringList& lines);

    // ---- assembly ----
    Activity& createCurrentImportActivity();
    // The current activity's track makes room for this many more points at its next one.
    void expectTrackPoints(qint64 count) { m_currentTrackHold.expectedPoints = count; }
    void importTrackPointWithTimestamp(std::optional<platform::Date> timeStamp, double offset, double latitude,
                                       double longitude, double altitude, TrackPointNumber distance,
                                       TrackPointNumber speed, TrackPointNumber temperature,
                                       TrackPointNumber heartrate, TrackPointNumber cadence, TrackPointNumber power,
                                       bool isSplit, bool forcedStop);
    void importTrackPointWithGPSData(const QString& gpsTimeStamp, std::optional<platform::Date> offsetRelativeTo,
                                     const QVariant& latitude, const QVariant& longitude, const QVariant& altitude,
                                     TrackPointNumber distance, TrackPointNumber speed, TrackPointNumber temperature,
                                     TrackPointNumber heartrate, TrackPointNumber cadence, TrackPointNumber power,
                                     bool withSplit, bool forcedStop);
    void updateCurrentTrackpointWithVerticalOscillation(double verticalOscillation, double stanceTime,
                                                        qint64 leftRightBalance);
    void updateCurrentTrackpointWithPendingGearInfo();
    void addImportedActivityWithSplits(const QVariantList& splits, const QVariantList& stops, const QVariantMap& info,
                                       const QList<QVariant>& heartrateInfo = {});
    TarvikData::ActivityRef addTrackDataLessActivityForDate(std::optional<platform::Date> date,
                                                            const QVariantMap& info, bool ignoringDuration,
                                                            const std::optional<QVariantList>& overrideLapData = {});
    void setActivityInfo(const QVariantMap& info, Activity& activity) const;
    void setTrackMarkers(const QVariantList& markers, bool isSplits, bool isStops);
    qint64 trackPointIndexForSplit(platform::Date date) const;
    void setTrackHeartrate(const QList<QVariant>& heartrates);
    static void addNotes(const std::optional<QString>& notes, Activity* activity);
    void resetTCXStoredProperties() { m_stored = StoredProperties(); }
    // The base's clear, the result's reset and the stored-property reset.
    void clear();
    void updateImportHashes();
    // Logs the time and hex digest of four hash functions over the data.
    static void hashtest(const QByteArray& data);
    static bool trackPointTimeIsOnSplit(platform::Date time, platform::Date startTime, const QVariantList& splits);
    void setSplits__old(const QVariantList& splits);

private:
    TarvikData::ActivityRef makeActivity() const;
    struct ForReading {};
    TarvikDataImport(ForReading, const ImportReaders& readers, platform::Ref<TarvikActivityTypes> activityTypes);

    // What a reader attempt may change; restored when the reader answers no.
    struct Checkpoint {
        qsizetype activityCount;
        qsizetype athleteLogCount;
        TarvikData::ActivityRef currentActivity;
        TarvikData::ActivityRef lastActivity;
        StoredProperties stored;
        KeptProperties kept;
        qint64 importCounter;
        bool firstPointIsSplit;
    };
    Checkpoint checkpoint() const;
    void rollBack(const Checkpoint& point);
    // Runs one reader; what it added is dropped when it answers no.
    template <typename Read> bool attempt(Read&& read);
    bool importFromData(const QByteArray& data, const std::optional<QUrl>& fileURL);
    // A file's bytes through the digest test and the readers.
    bool importFileData(const QByteArray& contents, const QUrl& url);
    void addOpenError(const QUrl& url);
    // Records the digest as the current file's; false when the document already knows it.
    bool acceptFileDigest(QByteArray digest);
    std::optional<double> markerTime(const QVariant& marker) const;
    // Each point of the open activity's track with the activity's date, while `visit` answers
    // true; nothing without an open, dated activity.
    template <typename Visit> void forEachPointOfDatedTrack(Visit&& visit);

    TarvikData::Ref m_data;
    ImportReaders m_readers;
    TarvikImportResult m_result;
    Options m_options;
    StoredProperties m_stored;
    KeptProperties m_kept;
    std::optional<QSet<QByteArray>> m_existingFileHashes;
    std::optional<QByteArray> m_currentImportFileHash;
    const char* m_preparedFor = nullptr;
    std::shared_ptr<void> m_prepared;
    TarvikData::ActivityRef m_lastImportActivity;
    TarvikData::ActivityRef m_currentImportActivity;
    // The zone of new activities in a reading state; the system's, read each time, elsewhere.
    std::optional<QString> m_newActivityTimeZoneName;
    // The track that points go to, held between points (a stale hold is taken anew).
    Activity::TrackHold m_currentTrackHold;
};
